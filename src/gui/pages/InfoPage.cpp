/*
 * Lays out the product name in large type above a version label. The label stays empty here; its
 * text has to be set from outside through lblVersion.
 */
#include "InfoPage.h"

#include <QLabel>
#include <QVBoxLayout>

InfoPage::InfoPage(QWidget *parent)
    : PageFrame(QStringLiteral("infoPage"), QStringLiteral("Info über Zielwerk"), parent),
      lblVersion(new QLabel(this))
{
    auto *lblProduct = new QLabel(QStringLiteral("Zielwerk"), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(27);
    font.setBold(true);
    lblProduct->setFont(font);
    lblProduct->setAlignment(Qt::AlignHCenter);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignHCenter);
    // Lets the user select the version with the mouse and copy it.
    lblVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);

    contentLayout()->addSpacing(40);
    contentLayout()->addWidget(lblProduct);
    contentLayout()->addWidget(lblVersion);
    // The stretch takes the remaining height and keeps both labels near the top.
    contentLayout()->addStretch(1);
}
