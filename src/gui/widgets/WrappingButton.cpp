/*
 * Measures and paints a check box or radio button with wrapped text. A width from the layout goes
 * through textArea, where the style tells what is left beside the indicator; textSize wraps the
 * text to that, and aroundText lets the style add its own parts again. paintEvent uses the same
 * area and flags, so the painted lines break where the measured ones do.
 */
#include "WrappingButton.h"

#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <type_traits>

namespace {

// What the style draws a check box or a choice with.
template <class Button> struct Elements
{
    static constexpr bool radio = std::is_base_of_v<QRadioButton, Button>;
    static constexpr QStyle::SubElement indicator =
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    static constexpr QStyle::SubElement contents =
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    static constexpr QStyle::PrimitiveElement primitive =
        radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox;
    static constexpr QStyle::ContentsType type =
        radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox;
};

// Far more than any text needs, less than Qt's sums can take.
constexpr int unbounded = 1 << 20;

} // namespace

template <class Button>
WrappingButton<Button>::WrappingButton(const QString &text, QWidget *parent) : Button(text, parent)
{
    QSizePolicy policy = this->sizePolicy();
    policy.setHeightForWidth(true);
    this->setSizePolicy(policy);
}

template <class Button> QStyleOptionButton WrappingButton<Button>::styleOption(int width) const
{
    QStyleOptionButton option;
    this->initStyleOption(&option);
    // One line high, whatever the button's real height, so that the style's rectangles refer to
    // the first line.
    option.rect = QRect(0, 0, width, this->fontMetrics().height());
    return option;
}

template <class Button> QRect WrappingButton<Button>::textArea(int width) const
{
    const QStyleOptionButton option = styleOption(width);
    return this->style()->subElementRect(Elements<Button>::contents, &option, this);
}

template <class Button> QSize WrappingButton<Button>::aroundText(const QSize &text) const
{
    const QStyleOptionButton option = styleOption(text.width());
    return this->style()->sizeFromContents(Elements<Button>::type, &option, text, this);
}

template <class Button> int WrappingButton<Button>::textFlags() const
{
    const QStyleOptionButton option = styleOption(0);
    const bool underline = this->style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this);
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap |
           (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
}

template <class Button> QSize WrappingButton<Button>::textSize(int width) const
{
    // The width is at least 1: an empty text gives 0, and so may a button with no room beside its
    // indicator.
    return this->fontMetrics()
        .boundingRect(QRect(0, 0, std::max(1, width), unbounded), textFlags(), this->text())
        .size();
}

// One line where it takes at most half the screen's width, else lines of
// that width; the dialog then lays it out as wide as it is anyway.
template <class Button> QSize WrappingButton<Button>::sizeHint() const
{
    // TextShowMnemonic keeps the "&" out of the width. On a screen 1280 wide, a text of 900 is
    // wrapped at 640, one of 300 stays on one line.
    int width = this->fontMetrics().size(Qt::TextShowMnemonic, this->text()).width();
    if (const QScreen *screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() / 2);
    return aroundText(textSize(width));
}

template <class Button> QSize WrappingButton<Button>::minimumSizeHint() const
{
    // Word wrap does not break inside a word, so the longest one sets the least width: "&Ask
    // before overwriting" is measured by "overwriting".
    int widest = 0;
    for (const QString &word : QString(this->text()).remove(u'&').split(u' '))
        widest = std::max(widest, this->fontMetrics().horizontalAdvance(word));
    return aroundText(textSize(widest));
}

template <class Button> int WrappingButton<Button>::heightForWidth(int width) const
{
    // If the style leaves 180 of 200 pixels beside the indicator, the text is wrapped at 180, not
    // at 200.
    return aroundText(textSize(textArea(width).width())).height();
}

template <class Button> void WrappingButton<Button>::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option = styleOption(this->width());
    const QRect firstLine = textArea(this->width());
    // Limited to the first line: in the full height, a style that centres the indicator would put
    // it beside the middle of the lines.
    option.rect.setHeight(std::max(firstLine.height(), option.rect.height()));
    option.rect = this->style()->subElementRect(Elements<Button>::indicator, &option, this);
    painter.drawPrimitive(Elements<Button>::primitive, option);
    // Same left edge and width as the first line, but down to the button's bottom, where the
    // further lines go.
    const QRect text(firstLine.topLeft(), QSize(firstLine.width(), this->height() - firstLine.y()));
    painter.drawItemText(text, textFlags(), this->palette(), this->isEnabled(), this->text(),
                         QPalette::WindowText);
    if (this->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect =
            this->fontMetrics().boundingRect(text, textFlags(), this->text()).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// The member definitions are visible in this file only, so another button type needs a line here
// and an extern one in the header.
template class WrappingButton<QCheckBox>;
template class WrappingButton<QRadioButton>;
