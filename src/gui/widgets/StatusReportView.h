#pragma once

#include "gui/widgets/LineStore.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

// The status report: a read-only text of lines without word wrap, which may
// grow to millions of lines. The lines are kept as UTF-8 (LineStore) and only
// the visible ones are laid out and drawn, so that neither memory nor time
// grows with more than the text itself. The user selects with the mouse
// (double click: a line; Shift+click extends), copies with Ctrl+C and selects
// all with Ctrl+A. While the view shows the last line it follows new lines;
// scrolled elsewhere, the lines in view stay where they are.
class StatusReportView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit StatusReportView(QWidget *parent = nullptr);

    // Appends text as new last lines (a line break in it starts another).
    // The view itself catches up at most every 30 ms, or at syncView().
    void appendLine(QStringView text);
    void clear();
    // Brings scroll bars and the picture up to date with the lines.
    void syncView();

    qsizetype lineCount() const { return m_lines.count(); }
    QString line(qsizetype index) const { return m_lines.line(index); }
    // The whole text, lines joined by line breaks.
    QString toPlainText() const;
    // The UTF-8 bytes of all lines, without line breaks.
    qint64 textBytes() const { return m_lines.byteCount(); }

    // A position in the text: a line and a character of it as shown, with
    // tabs expanded.
    struct Position
    {
        qsizetype line = 0;
        qsizetype column = 0;
        auto operator<=>(const Position &) const = default;
    };
    void select(Position anchor, Position cursor);
    void selectAll();
    bool hasSelection() const { return m_anchor != m_cursor; }
    // The selected text, lines joined by line breaks, tabs as stored.
    QString selectedText() const;
    void copy() const;
    qsizetype firstVisibleLine() const;
    // Where position is shown in the viewport: the left edge of its
    // character, half a line down; the inverse of a click.
    QPoint pointOf(Position position) const;
    // Scrolls so that line is in view (at the top where possible).
    void showLine(qsizetype line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int lineHeight() const;
    int visibleLines() const;
    // The line as shown: tabs expanded to the next multiple of eight.
    static QString shownText(const QString &line);
    static qsizetype storedIndex(const QString &line, qsizetype column);
    Position positionAt(QPoint point) const;
    int columnX(const QString &shown, qsizetype column) const;
    void updateScrollBars();
    void noteLongest(qsizetype line);

    LineStore m_lines;
    Position m_anchor;
    Position m_cursor;
    // The widest line seen so far, by its length, and its width in pixels.
    qsizetype m_longestLength = 0;
    int m_longestWidth = 0;
    qsizetype m_shownLines = 0;
    bool m_dragging = false;
    QTimer m_syncTimer;
};
