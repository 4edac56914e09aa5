#pragma once

#include "gui/widgets/PageFrame.h"

#include <QElapsedTimer>

class QFrame;
class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QToolButton;
class QTreeView;
class RunSummaryModel;
class StatusReportView;

// The status page: the status report with the progress bar under it; below
// them the summary of the last deploy run and the texts of the boxes shown
// since the report was last emptied; the cancel panel. A line is stored
// at once; the report's picture and the summary catch up when they are 30 ms
// behind, the report at the latest 30 ms after the first new line even when
// nobody polls, and both at once before a box or at the end of an operation
// (flush()), so that long captured output or a tree of many files costs a
// redraw per batch, not per line or file.
class StatusPage : public PageFrame
{
    Q_OBJECT
public:
    explicit StatusPage(QWidget *parent = nullptr);

    void addLine(const QString &text);
    // Keeps the text of a box, so that it can be read and copied after the
    // box is closed; the status report is left as it is.
    void addBoxText(const QString &text);
    // Empties the report, the box texts and the summary.
    void clear();
    // Shows the lines written so far and the summary as it stands now.
    void flush();
    // Shows them when the picture is 30 ms behind.
    void flushIfDue();

    QSplitter *splitterStatus;
    StatusReportView *memoStatus;
    QProgressBar *progressBar;
    QGroupBox *grpZusammenfassung;
    QTreeView *lvZusammenfassung;
    QGroupBox *grpMeldungen;
    QPlainTextEdit *memoMeldungen;
    QFrame *grpCancel;
    QToolButton *cancelButton;
    // The watcher the window installs for its runs.
    RunSummaryModel *runSummary;

private:
    QWidget *createReport();
    void createSummary();
    void createBoxTexts();
    void cancelButtonClicked();

    QElapsedTimer m_sinceFlush;
    int m_summaryRows = 0; // as the summary was last shown
};
