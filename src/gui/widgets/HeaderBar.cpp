#include "HeaderBar.h"

#include <QVBoxLayout>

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

PageFrame::PageFrame(const QString &objectName, const QString &header, QWidget *parent)
    : QWidget(parent), m_content(new QVBoxLayout)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new HeaderBar(header, this));
    m_content->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(m_content, 1);
}
