/*
 * Builds the page as one group with a form of three text fields; no signal is connected and no
 * value is filled in.
 */
#include "ZipPage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

ZipPage::ZipPage(QWidget *parent)
    : PageFrame(QStringLiteral("zipPage"), QStringLiteral("ZIP-Einstellungen"), parent),
      edZipDatei(new QLineEdit), edZipVerz(new QLineEdit), edZipPasswort(new QLineEdit)
{
    edZipDatei->setObjectName(QStringLiteral("edZipDatei"));
    edZipVerz->setObjectName(QStringLiteral("edZipVerz"));
    edZipPasswort->setObjectName(QStringLiteral("edZipPasswort"));
    // Masks the display only; text() still returns what was typed.
    edZipPasswort->setEchoMode(QLineEdit::Password);

    auto *group = new QGroupBox(this);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Ziel-ZIP-Datei"), edZipDatei);
    form->addRow(QStringLiteral("Zu packendes Verz."), edZipVerz);
    form->addRow(QStringLiteral("ZIP-Passwort"), edZipPasswort);
    contentLayout()->addWidget(group);
    // The stretch takes the spare height, so the group stays at the top.
    contentLayout()->addStretch(1);
}
