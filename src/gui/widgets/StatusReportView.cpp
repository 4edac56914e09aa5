/*
 * Draws a scrollable, selectable text from the stored lines, one step of the vertical scroll bar
 * being one line. appendLine() only stores and starts a timer; syncView(), called by the timer or
 * directly, then sets the scroll ranges and asks for a repaint, and paintEvent() decodes just the
 * lines in view. Mouse and selection work in columns as shown, which are turned back into indexes
 * of the stored line only when text is taken out. Code that needs the true scroll range right
 * after appending must call syncView() first.
 */
#include "StatusReportView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int syncMs = 30;
constexpr int margin = 4;
constexpr int tabWidth = 8;

} // namespace

StatusReportView::StatusReportView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(syncMs);
    connect(&m_syncTimer, &QTimer::timeout, this, &StatusReportView::syncView);
}

void StatusReportView::appendLine(QStringView text)
{
    // "a\r\nb" gives the lines "a" and "b", "a\n" gives "a" and an empty line, and an empty text
    // gives one empty line.
    qsizetype from = 0;
    while (true) {
        const qsizetype lineBreak = text.indexOf(u'\n', from);
        QStringView piece = text.mid(from, lineBreak < 0 ? -1 : lineBreak - from);
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        m_lines.append(piece);
        // Tabs make a line at most this much longer on screen.
        if (piece.size() > m_longestLength || piece.contains(u'\t'))
            noteLongest(m_lines.count() - 1);
        if (lineBreak < 0)
            break;
        from = lineBreak + 1;
    }
    // A running timer is not started again, so a steady stream of lines cannot keep pushing the
    // refresh back.
    if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

// Measured only when a line may be the widest so far: measuring every line
// would cost more than storing it.
void StatusReportView::noteLongest(qsizetype line)
{
    const QString shown = shownText(m_lines.line(line));
    // Tested again on the expanded text, as tabs can make a short line long: "\t\tx" has 3
    // characters stored but 17 shown.
    if (shown.size() <= m_longestLength)
        return;
    m_longestLength = shown.size();
    // A line of more characters may still be narrower in pixels, so the width is never lowered
    // here.
    m_longestWidth = std::max(m_longestWidth, fontMetrics().horizontalAdvance(shown));
}

void StatusReportView::clear()
{
    m_lines.clear();
    // Positions name lines by number, so the selection has to go together with the lines.
    m_anchor = m_cursor = {};
    m_longestLength = 0;
    m_longestWidth = 0;
    syncView();
}

void StatusReportView::syncView()
{
    // This refresh covers everything stored so far, so a pending one is no longer needed.
    m_syncTimer.stop();
    updateScrollBars();
    viewport()->update();
}

int StatusReportView::lineHeight() const
{
    return fontMetrics().lineSpacing();
}

int StatusReportView::visibleLines() const
{
    // A line cut off at the bottom does not count, but there is at least one, even in a viewport
    // lower than a line.
    return std::max(1, viewport()->height() / lineHeight());
}

// At the end before, at the end after: the view follows new lines.
void StatusReportView::updateScrollBars()
{
    QScrollBar *vertical = verticalScrollBar();
    // Must be read before setRange() changes the maximum. An empty view has both at 0 and counts
    // as at the end, so it follows from its first lines on.
    const bool atEnd = vertical->value() >= vertical->maximum();
    const int visible = visibleLines();
    // The scroll value is the number of the top line: 100 lines with 30 visible give a range of 0
    // to 70, and at 70 the last page is full.
    const qsizetype maximum = std::max<qsizetype>(0, m_lines.count() - visible);
    vertical->setRange(0, int(std::min<qsizetype>(maximum, INT_MAX)));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    if (atEnd)
        vertical->setValue(vertical->maximum());
    // Lets paintEvent() see whether lines have come since the ranges were set.
    m_shownLines = m_lines.count();

    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, m_longestWidth + 2 * margin - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(fontMetrics().averageCharWidth());
}

QString StatusReportView::shownText(const QString &line)
{
    if (!line.contains(u'\t'))
        return line;
    QString shown;
    shown.reserve(line.size() + tabWidth);
    // A tab's width depends on what stands before it: "ab\tc" becomes "ab", six spaces and "c".
    for (const QChar c : line) {
        if (c == u'\t')
            shown += QString(tabWidth - shown.size() % tabWidth, u' ');
        else
            shown += c;
    }
    return shown;
}

// The way back from shownText(): adds up the shown widths until column is reached. In "ab\tc"
// column 2 gives index 2, the tab, while column 8 gives 3, the "c"; a column inside the tab, such
// as 5, also gives 3. A column beyond the end gives the line's length.
qsizetype StatusReportView::storedIndex(const QString &line, qsizetype column)
{
    qsizetype shown = 0;
    for (qsizetype index = 0; index < line.size(); ++index) {
        if (shown >= column)
            return index;
        shown += line.at(index) == u'\t' ? tabWidth - shown % tabWidth : 1;
    }
    return line.size();
}

int StatusReportView::columnX(const QString &shown, qsizetype column) const
{
    // Measured over the whole text before the column, so it also holds where characters differ in
    // width.
    return fontMetrics().horizontalAdvance(shown.left(column));
}

StatusReportView::Position StatusReportView::positionAt(QPoint point) const
{
    if (m_lines.count() == 0)
        return {};
    // A point above the viewport gives the line before the first visible one, and the clamp keeps
    // the result within the text. Dragging beyond the edges relies on both.
    const qsizetype line =
        std::clamp<qsizetype>(firstVisibleLine() + (point.y() < 0 ? -1 : point.y() / lineHeight()),
                              0, m_lines.count() - 1);
    const QString shown = shownText(m_lines.line(line));
    // Takes off the margin and adds the horizontal scroll, the reverse of what painting does.
    const int x = point.x() - margin + horizontalScrollBar()->value();
    // The first column whose left edge lies beyond x, then the nearer edge.
    qsizetype low = 0;
    qsizetype high = shown.size();
    // Halving needs columnX() to grow with the column. With characters 10 pixels wide and x = 27
    // it ends at column 2; as 27 lies 7 past the edge at 20 but only 3 before the one at 30, the
    // result becomes column 3.
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (columnX(shown, middle + 1) <= x)
            low = middle + 1;
        else
            high = middle;
    }
    qsizetype column = low;
    if (column < shown.size() && x - columnX(shown, column) > columnX(shown, column + 1) - x)
        ++column;
    return {line, column};
}

// position.line must be a stored line. One scrolled out of view gives a point outside the
// viewport.
QPoint StatusReportView::pointOf(Position position) const
{
    const QString shown = shownText(m_lines.line(position.line));
    return {margin - horizontalScrollBar()->value() + columnX(shown, position.column),
            int(position.line - firstVisibleLine()) * lineHeight() + lineHeight() / 2};
}

qsizetype StatusReportView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

void StatusReportView::showLine(qsizetype line)
{
    // Lines just appended are not in the scroll range yet, and setValue() would stop at the old
    // maximum.
    syncView();
    verticalScrollBar()->setValue(int(std::clamp<qsizetype>(line, 0, INT_MAX)));
}

void StatusReportView::select(Position anchor, Position cursor)
{
    // The anchor is where the selection began and may lie after the cursor, so the code that reads
    // them sorts the two first.
    m_anchor = anchor;
    m_cursor = cursor;
    viewport()->update();
}

void StatusReportView::selectAll()
{
    if (m_lines.count() == 0)
        return;
    const qsizetype last = m_lines.count() - 1;
    select({0, 0}, {last, shownText(m_lines.line(last)).size()});
}

QString StatusReportView::selectedText() const
{
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    if (from == to || from.line >= m_lines.count())
        return {};
    QString text;
    const qsizetype last = std::min(to.line, m_lines.count() - 1);
    for (qsizetype line = from.line; line <= last; ++line) {
        const QString stored = m_lines.line(line);
        // Only the first and the last selected line are cut, and a selection within one line is
        // cut at both ends.
        const qsizetype start = line == from.line ? storedIndex(stored, from.column) : 0;
        const qsizetype end = line == to.line ? storedIndex(stored, to.column) : stored.size();
        if (line > from.line)
            text += u'\n';
        text += QStringView(stored).mid(start, std::max<qsizetype>(0, end - start));
    }
    return text;
}

void StatusReportView::copy() const
{
    // Without a selection the clipboard keeps what it holds.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

QString StatusReportView::toPlainText() const
{
    QString text;
    for (qsizetype line = 0; line < m_lines.count(); ++line) {
        if (line > 0)
            text += u'\n';
        text += m_lines.line(line);
    }
    return text;
}

void StatusReportView::paintEvent(QPaintEvent *)
{
    // A repaint can come before the timer, for example when the window is uncovered; the top line
    // must then be read from ranges that fit the lines.
    if (m_shownLines != m_lines.count())
        updateScrollBars();
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const int height = lineHeight();
    const int left = margin - horizontalScrollBar()->value();
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    const qsizetype first = firstVisibleLine();
    // One more than fit whole, for the line cut off at the bottom edge.
    const qsizetype end = std::min(m_lines.count(), first + visibleLines() + 1);
    for (qsizetype line = first; line < end; ++line) {
        const QString shown = shownText(m_lines.line(line));
        const int top = int(line - first) * height;
        const QPoint baseline(left, top + metrics.ascent());
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(baseline, shown);
        if (from == to || line < from.line || line > to.line)
            continue;
        // The selected part again, on the highlight; a selected line break
        // shows as a little more highlight after the line.
        const int x1 = left + columnX(shown, line == from.line ? from.column : 0);
        int x2 = left + columnX(shown, line == to.line ? to.column : shown.size());
        if (line < to.line)
            x2 += metrics.averageCharWidth();
        const QRect selected(x1, top, x2 - x1, height);
        painter.fillRect(selected, palette().color(QPalette::Highlight));
        painter.save();
        // Drawing the whole line again through a clip, not just the selected part, keeps every
        // character exactly where it was drawn before.
        painter.setClipRect(selected);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(baseline, shown);
        painter.restore();
    }
}

void StatusReportView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Both ranges depend on the viewport's size, and a view at the end stays there.
    updateScrollBars();
}

void StatusReportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const Position at = positionAt(event->position().toPoint());
    // A plain click sets anchor and cursor to the same place, an empty selection that dragging
    // then extends; Shift keeps the old anchor.
    if (event->modifiers() & Qt::ShiftModifier)
        select(m_anchor, at);
    else
        select(at, at);
}

// Dragging beyond the top or bottom edge scrolls on.
void StatusReportView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // Scrolls before the position is taken, so that the selection reaches the line just brought
    // into view. Each move event scrolls by one line.
    if (at.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (at.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    select(m_anchor, positionAt(at));
}

void StatusReportView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_lines.count() == 0)
        return;
    const qsizetype line = positionAt(event->position().toPoint()).line;
    select({line, 0}, {line, shownText(m_lines.line(line)).size()});
}

void StatusReportView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        // Brings the maximum up to date, or the jump would stop short of lines just appended.
        syncView();
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        // Arrows and page keys scroll.
        QAbstractScrollArea::keyPressEvent(event);
        // Leaves without accept(), as the base class has decided whether the key was used.
        return;
    }
    event->accept();
}

void StatusReportView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction =
        menu.addAction(QStringLiteral("&Kopieren"), this, &StatusReportView::copy);
    // The shortcuts are here to be read: these actions go with the menu when it closes, and
    // keyPressEvent() handles the keys.
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addAction(QStringLiteral("Alles &markieren"), this, &StatusReportView::selectAll)
        ->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void StatusReportView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_longestLength > 0) {
        // An estimate that spares decoding every line again: a longest line of 200 characters with
        // an M of 8 pixels gives 1600.
        m_longestWidth = m_longestLength * fontMetrics().horizontalAdvance(u'M');
        updateScrollBars();
    }
}
