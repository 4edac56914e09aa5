#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPalette>

// The window's own colours (the page area, the task pane, header bars), all
// mixed from the desktop's palette: the light blue look under a light scheme,
// a dark one under a dark scheme, and the palette's text roles readable on
// each of them (a contrast ratio of at least 4.5).
namespace Colours {

// from with share (0 to 1) of to mixed in.
QColor mixed(const QColor &from, const QColor &to, qreal share);
// The contrast ratio of two colours after WCAG 2: 1 (the same) to 21.
qreal contrast(const QColor &first, const QColor &second);
// moving, taken towards black or white until it reads against fixed.
QColor readableAgainst(const QColor &moving, const QColor &fixed);

// Behind the pages, under WindowText.
QColor pageBackground(const QPalette &palette);
// Behind the task groups.
QColor paneBackground(const QPalette &palette);
// A task group's body, under linkText.
QColor groupBackground(const QPalette &palette);
// The items of a task group.
QColor linkText(const QPalette &palette);
// Header bars and task group titles, from left to right over area, under
// HighlightedText.
QLinearGradient barGradient(const QPalette &palette, const QRectF &area);

} // namespace Colours
