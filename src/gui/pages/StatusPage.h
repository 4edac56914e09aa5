#pragma once

#include "gui/widgets/PageFrame.h"

#include <QElapsedTimer>

class QFrame;
class QProgressBar;
class QToolButton;
class StatusReportView;

// The status page: the status report, the progress bar under it and the
// cancel panel. A line is stored at once; the report's picture catches up
// when it is 30 ms behind, at the latest 30 ms after the first new line even
// when nobody polls, and at once before a box or at the end of an operation
// (flush()), so that long captured output costs a redraw per batch, not per
// line.
class StatusPage : public PageFrame
{
    Q_OBJECT
public:
    explicit StatusPage(QWidget *parent = nullptr);

    void addLine(const QString &text);
    void clear();
    // Shows the lines written so far now.
    void flush();
    // Shows them when the picture is 30 ms behind.
    void flushIfDue();

    StatusReportView *memoStatus;
    QProgressBar *progressBar;
    QFrame *grpCancel;
    QToolButton *cancelButton;

private:
    void cancelButtonClicked();

    QElapsedTimer m_sinceFlush;
};
