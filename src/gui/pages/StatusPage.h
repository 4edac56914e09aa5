#pragma once

#include "gui/widgets/PageFrame.h"

#include <QElapsedTimer>
#include <QTimer>

class QFrame;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

// The status page: the status report, the progress bar under it and the
// cancel panel. Lines are collected and appended in batches: one append per
// line costs a layout pass each and would make long captured output crawl.
// A batch goes out when it is 30 ms old or large, at the latest 30 ms after
// its first line even when nobody polls, and at once before a box or at the
// end of an operation (flush()).
class StatusPage : public PageFrame
{
    Q_OBJECT
public:
    explicit StatusPage(QWidget *parent = nullptr);

    void addLine(const QString &text);
    void clear();
    // Appends the collected lines now.
    void flush();
    // Appends the collected lines when their batch is due.
    void flushIfDue();

    QPlainTextEdit *memoStatus;
    QProgressBar *progressBar;
    QFrame *grpCancel;
    QToolButton *cancelButton;

private:
    void cancelButtonClicked();

    QString m_pending;
    int m_pendingLines = 0;
    QElapsedTimer m_batchAge;
    QTimer m_flushTimer;
};
