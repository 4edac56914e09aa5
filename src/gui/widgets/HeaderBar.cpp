/*
 * Sets up a label once with its font, padding and left-to-right gradient; the style sheet selects
 * by object name, so another name would lose the colours.
 */
#include "HeaderBar.h"

HeaderBar::HeaderBar(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("headerBar"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    setFont(font);
    setMinimumHeight(30);
    setContentsMargins(10, 4, 10, 4);
    setStyleSheet(QStringLiteral("QLabel#headerBar { color: white; background: qlineargradient("
                                 "x1:0, y1:0, x2:1, y2:0, stop:0 #2D5BB5, stop:1 #7EA7E4); }"));
}
