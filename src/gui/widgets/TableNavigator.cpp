/*
 * Puts five tool buttons in a row, each made by addButton(), which also appends it to the layout,
 * so the order of the calls is the order on screen. The buttons belong to this widget and start
 * disabled; nothing is connected to them here.
 */
#include "TableNavigator.h"

#include <QHBoxLayout>
#include <QStyle>

TableNavigator::TableNavigator(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    btnInsert =
        addButton(QStringLiteral("btnInsert"), QStringLiteral("Neuen Datensatz einfügen (Einfg)"),
                  QStyle::SP_FileDialogNewFolder);
    btnDelete = addButton(QStringLiteral("btnDelete"), QStringLiteral("Datensatz löschen (Entf)"),
                          QStyle::SP_TrashIcon);
    btnPost =
        addButton(QStringLiteral("btnPost"), QStringLiteral("Datensatz speichern (Strg+Eingabe)"),
                  QStyle::SP_DialogApplyButton);
    // Not the "discard" picture: in many styles it is a waste bin, a second
    // delete to the eye.
    btnCancel =
        addButton(QStringLiteral("btnCancel"), QStringLiteral("Bearbeitung abbrechen (Esc)"),
                  QStyle::SP_DialogCancelButton);
    btnRefresh = addButton(QStringLiteral("btnRefresh"),
                           QStringLiteral("Tabelle neu anzeigen (F5)"), QStyle::SP_BrowserReload);
    // Takes the spare width, so the buttons stay together at the left.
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
    // Uses the layout set on this widget, so the constructor must create it before the first
    // button.
    layout()->addWidget(button);
    return button;
}
