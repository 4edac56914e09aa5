#include "TintedArea.h"

#include <QEvent>

TintedArea::TintedArea(Tint tint, QWidget *parent) : QWidget(parent), m_tint(tint)
{
    setAutoFillBackground(true);
    useTint();
}

void TintedArea::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Setting the same colour again changes nothing and sends no new event.
    if (event->type() == QEvent::PaletteChange)
        useTint();
}

void TintedArea::useTint()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, m_tint(colours));
    setPalette(colours);
}
