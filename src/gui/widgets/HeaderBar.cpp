#include "HeaderBar.h"

#include "Colours.h"

#include <QPainter>

HeaderBar::HeaderBar(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("headerBar"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    setFont(font);
    setMinimumHeight(30);
    setContentsMargins(10, 4, 10, 4);
    setForegroundRole(QPalette::HighlightedText);
}

// Painted from the palette of the moment, so a changed desktop scheme shows at once.
void HeaderBar::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), Colours::barGradient(palette(), rect()));
    }
    QLabel::paintEvent(event);
}
