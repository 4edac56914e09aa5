#include "OkCancelButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

// Both buttons take the action role: every horizontal layout Qt has for
// Windows, KDE and GNOME puts action buttons right of the stretch in the order
// they were added, while the accept and reject roles trade places on GNOME.
QDialogButtonBox *OkCancelButtons(QDialog *dialog, QPushButton *ok, QPushButton *cancel)
{
    auto *box = new QDialogButtonBox(Qt::Horizontal, dialog);
    box->setObjectName(QStringLiteral("buttonBox"));
    box->addButton(ok, QDialogButtonBox::ActionRole);
    box->addButton(cancel, QDialogButtonBox::ActionRole);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}
