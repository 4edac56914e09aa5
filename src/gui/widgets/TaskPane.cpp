#include "TaskPane.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char paneStyle[] =
    "TaskPane, #taskPaneContent { background: #7EA7E4; border: none; }"
    "TaskGroup { background: #EEF3FD; border: 1px solid #FFFFFF; border-radius: 4px; }"
    "TaskGroup > QLabel { color: white; font-weight: bold; padding: 5px 8px;"
    "  border-top-left-radius: 4px; border-top-right-radius: 4px;"
    "  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2D5BB5, stop:1 #5F8FDB); }";

constexpr int itemPaddingX = 6;
constexpr int itemPaddingY = 3;
constexpr int textFlags =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

} // namespace

TaskItem::TaskItem(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::ButtonText, QColor(0x1C, 0x3F, 0x94));
    colours.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0x1C, 0x3F, 0x94));
    colours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8A, 0x9B, 0xBF));
    setPalette(colours);
}

QRect TaskItem::textRect(int width) const
{
    return fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - 2 * itemPaddingX), 10000),
                                      textFlags, text());
}

QSize TaskItem::sizeHint() const
{
    const QRect oneLine = textRect(10000);
    return {oneLine.width() + 2 * itemPaddingX, oneLine.height() + 2 * itemPaddingY};
}

QSize TaskItem::minimumSizeHint() const
{
    return {4 * itemPaddingX, fontMetrics().height() + 2 * itemPaddingY};
}

int TaskItem::heightForWidth(int width) const
{
    return textRect(width).height() + 2 * itemPaddingY;
}

void TaskItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    style()->drawItemText(&painter,
                          rect().adjusted(itemPaddingX, itemPaddingY, -itemPaddingX, -itemPaddingY),
                          textFlags, palette(), isEnabled(), text(), QPalette::ButtonText);
}

void TaskItem::enterEvent(QEnterEvent *event)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QAbstractButton::enterEvent(event);
}

void TaskItem::leaveEvent(QEvent *event)
{
    setFont(QFont());
    QAbstractButton::leaveEvent(event);
}

TaskGroup::TaskGroup(const QString &objectName, const QString &title, QWidget *parent)
    : QFrame(parent), m_items(new QVBoxLayout)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(title, this));
    m_items->setContentsMargins(4, 2, 4, 2);
    m_items->setSpacing(0);
    layout->addLayout(m_items);
}

TaskItem *TaskGroup::addItem(const QString &objectName, const QString &caption)
{
    auto *item = new TaskItem(caption, this);
    item->setObjectName(objectName);
    m_items->addWidget(item);
    return item;
}

TaskPane::TaskPane(QWidget *parent) : QScrollArea(parent), m_groups(new QVBoxLayout)
{
    setObjectName(QStringLiteral("taskPane"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("taskPaneContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    layout->addLayout(m_groups);
    layout->addStretch(1);
    m_groups->setSpacing(12);
    setWidget(content);
    setStyleSheet(QString::fromLatin1(paneStyle));
}

TaskGroup *TaskPane::addGroup(const QString &objectName, const QString &title)
{
    auto *group = new TaskGroup(objectName, title, widget());
    m_groups->addWidget(group);
    return group;
}
