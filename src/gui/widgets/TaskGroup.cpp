/*
 * Stacks items below a title label and paints the box behind both. The constructor nests the item
 * layout under the label, and addItem appends to that nested layout. paintEvent takes the height
 * of the band from the label's laid-out geometry, so the band follows the title's font.
 */
#include "TaskGroup.h"

#include "Colours.h"
#include "TaskItem.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 4;

} // namespace

TaskGroup::TaskGroup(const QString &objectName, const QString &title, QWidget *parent)
    : QFrame(parent), m_title(new QLabel(title, this)), m_items(new QVBoxLayout)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    // Inside the one-pixel outline that paintEvent draws.
    layout->setContentsMargins(1, 1, 1, 5);
    layout->setSpacing(2);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setContentsMargins(12, 5, 8, 5);
    m_title->setForegroundRole(QPalette::HighlightedText);
    layout->addWidget(m_title);
    m_items->setContentsMargins(4, 2, 4, 2);
    m_items->setSpacing(0);
    layout->addLayout(m_items);
}

TaskItem *TaskGroup::addItem(const QString &objectName, const QString &caption)
{
    // The group is the parent and deletes the item; the caller only borrows the pointer.
    auto *item = new TaskItem(caption, this);
    item->setObjectName(objectName);
    m_items->addWidget(item);
    return item;
}

void TaskGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one-pixel pen covers whole pixels: a width of 100 runs
    // from 0.5 to 99.5.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(body, cornerRadius, cornerRadius);
    painter.setPen(palette().color(QPalette::Base));
    painter.setBrush(Colours::groupBackground(palette()));
    painter.drawPath(outline);
    // The title band fills the top of the outline, its corners rounded with it.
    const QRectF band(body.left(), body.top(), body.width(), m_title->geometry().bottom());
    painter.setClipPath(outline);
    painter.fillRect(band, Colours::barGradient(palette(), band));
}
