/*
 * Measures and paints a wrapped caption as a link. textRect measures with the same flags and
 * padding that paintEvent draws with, so the sizes given to the layout match the drawn text. The
 * key and hover handlers add Enter as a click and an underline while the pointer is inside.
 */
#include "TaskItem.h"

#include "Colours.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace {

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
}

QRect TaskItem::textRect(int width) const
{
    // A width of 100 leaves 88 for the text; a width below the padding still measures with 1. The
    // large height leaves room for the wrapped lines.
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
    // The width ignores the caption, so a layout may squeeze the item to 24 pixels and let the
    // text wrap.
    return {4 * itemPaddingX, fontMetrics().height() + 2 * itemPaddingY};
}

int TaskItem::heightForWidth(int width) const
{
    return textRect(width).height() + 2 * itemPaddingY;
}

// In the link colour of the palette of the moment; a disabled item in the
// palette's own disabled text colour.
void TaskItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPalette colours = palette();
    // Only this copy is changed: setting the widget's own palette here would cause change events
    // while painting.
    colours.setColor(QPalette::Active, QPalette::ButtonText, Colours::linkText(palette()));
    colours.setColor(QPalette::Inactive, QPalette::ButtonText, Colours::linkText(palette()));
    colours.setColor(QPalette::Disabled, QPalette::ButtonText,
                     palette().color(QPalette::Disabled, QPalette::Text));
    if (hasFocus()) {
        painter.setPen(QPen(colours.color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    style()->drawItemText(&painter,
                          rect().adjusted(itemPaddingX, itemPaddingY, -itemPaddingX, -itemPaddingY),
                          textFlags, colours, isEnabled(), text(), QPalette::ButtonText);
}

// A link is followed with Enter; QAbstractButton itself only knows Space.
void TaskItem::keyPressEvent(QKeyEvent *event)
{
    // Enter on the keypad carries KeypadModifier, which must not count as a held key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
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
    // A default QFont sets no attribute, so the item inherits its font again and loses the
    // underline.
    setFont(QFont());
    QAbstractButton::leaveEvent(event);
}
