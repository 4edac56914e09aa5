#include "TableNavigator.h"

#include <QHBoxLayout>
#include <QStyle>

TableNavigator::TableNavigator(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    btnInsert = addButton(QStringLiteral("btnInsert"), QStringLiteral("Einfügen (Einfg)"),
                          QStyle::SP_FileDialogNewFolder);
    btnDelete = addButton(QStringLiteral("btnDelete"), QStringLiteral("Löschen (Entf)"),
                          QStyle::SP_TrashIcon);
    btnPost = addButton(QStringLiteral("btnPost"), QStringLiteral("Speichern (Strg+Eingabe)"),
                        QStyle::SP_DialogApplyButton);
    btnCancel = addButton(QStringLiteral("btnCancel"), QStringLiteral("Abbrechen (Esc)"),
                          QStyle::SP_DialogDiscardButton);
    btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("Aktualisieren (F5)"),
                           QStyle::SP_BrowserReload);
    layout->addStretch(1);
}

QToolButton *TableNavigator::addButton(const QString &name, const QString &toolTip,
                                       QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setIcon(style()->standardIcon(icon));
    button->setEnabled(false);
    layout()->addWidget(button);
    return button;
}
