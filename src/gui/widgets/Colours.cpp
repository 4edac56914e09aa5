/*
 * Blends palette roles into the window's colours and checks them by contrast ratio. Where text has
 * to read, readableAgainst compares the blend with its partner colour and shifts it in small steps
 * until the ratio suffices. Nothing is cached: each call works from the palette it is given.
 */
#include "Colours.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal readableContrast = 4.5;

// WCAG 2 relative luminance of an sRGB colour.
qreal luminance(const QColor &colour)
{
    // The weights below hold for linear light only, so each channel's sRGB curve is undone first.
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

namespace Colours {

// Alpha is not carried over; the result is opaque.
QColor mixed(const QColor &from, const QColor &to, qreal share)
{
    const auto channel = [share](qreal a, qreal b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())),
                            float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())));
}

qreal contrast(const QColor &first, const QColor &second)
{
    const qreal a = luminance(first);
    const qreal b = luminance(second);
    // Lighter over darker, so argument order is irrelevant; the 0.05 also keeps black from
    // dividing by zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableAgainst(const QColor &moving, const QColor &fixed)
{
    // The end with more room: one of black and white always reads.
    const QColor end = contrast(Qt::black, fixed) > contrast(Qt::white, fixed) ? QColor(Qt::black)
                                                                               : QColor(Qt::white);
    QColor colour = moving;
    // A colour that already reads stays unchanged. Each step keeps 85% of the distance to end,
    // under 1% after 30.
    for (int step = 0; step < 30 && contrast(colour, fixed) < readableContrast; ++step)
        colour = mixed(colour, end, 0.15);
    return contrast(colour, fixed) < readableContrast ? end : colour;
}

QColor pageBackground(const QPalette &palette)
{
    // The background gives way here, not the text.
    return readableAgainst(
        mixed(palette.color(QPalette::Base), palette.color(QPalette::Highlight), 0.18),
        palette.color(QPalette::WindowText));
}

QColor paneBackground(const QPalette &palette)
{
    return mixed(palette.color(QPalette::Base), palette.color(QPalette::Highlight), 0.6);
}

QColor groupBackground(const QPalette &palette)
{
    return mixed(palette.color(QPalette::Base), palette.color(QPalette::Highlight), 0.07);
}

QColor linkText(const QPalette &palette)
{
    // Measured against groupBackground, so changing its share can shift this colour too.
    return readableAgainst(
        mixed(palette.color(QPalette::Text), palette.color(QPalette::Highlight), 0.6),
        groupBackground(palette));
}

QLinearGradient barGradient(const QPalette &palette, const QRectF &area)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor text = palette.color(QPalette::HighlightedText);
    QLinearGradient gradient(area.topLeft(), area.topRight());
    // Each end is adjusted separately; with dark text the darkened left end is lifted towards
    // white.
    gradient.setColorAt(0, readableAgainst(highlight.darker(170), text));
    gradient.setColorAt(1, readableAgainst(highlight, text));
    return gradient;
}

} // namespace Colours
