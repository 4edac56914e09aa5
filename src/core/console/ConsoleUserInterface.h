#pragma once

#include "core/console/ProgressLine.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>

#include <functional>
#include <optional>

class RunReport;

// Status lines go to out, OK-box texts and questions to err, each written
// when it comes, so that a log on a terminal, a pipe or a file is live. Only
// the output of a captured program is written a read of its pipe at a time:
// a program that prints a million lines does not cost a million writes. A
// write that fails, or a reader found gone at an event poll or after a file
// (the reader of a pipe has closed it), cancels the run; that stream is not
// written again. An event poll turns Ctrl+C or a termination request
// (CancelSignals) into the cancel request, and a second one into a call of
// the handler for it. When err is a terminal, a progress line stands there
// while a run goes on.
class ConsoleUserInterface final : public UserInterface, public RunWatcher
{
public:
    ConsoleUserInterface(QIODevice &out, QIODevice &err);
    ~ConsoleUserInterface() override;

    void flush();
    // True once a write to out or err has failed.
    bool outputLost() const { return m_outputLost; }

    // Shows the progress line from now on (only where err is a terminal) and
    // hands faults and run events to report (not owned; may be null).
    void beginRun(RunReport *report);
    // Erases the progress line, writes what is pending and lets go of the report.
    void endRun();
    // Called at the event poll after a second cancel signal; it is not
    // expected to return.
    void onSecondCancel(std::function<void()> handler) { m_secondCancel = std::move(handler); }

    void addStatusLine(const QString &text) override;
    void clearStatus() override {}
    void setProgressMax(int) override {}
    void setProgressPosition(int) override {}
    void showOkBox(const QString &text) override;
    // Nobody can answer: the question is shown and taken as No.
    bool askYesNo(const QString &text, const QString &caption) override;
    void setBusy(bool) override {}
    void processPendingEvents() override;
    void showPage(Page) override {}
    void setCaption(const QString &) override {}
    void fileListChanged() override {}
    void constantsChanged() override {}

    void entryStarted(int number, int count, const QString &source, const QString &target) override;
    void fileStarted(const QString &source) override;
    void fileFinished(const QString &source, const QString &target, CopyOutcome outcome,
                      qint64 bytes, const QString &error) override;
    void capturedOutputDelivered() override { flush(); }
    void versionTested(const QString &file, const QString &version,
                       const QString &referenceVersion) override;
    void postRunStarted(int number, int count, const PostRunRecord &record) override;
    void postRunFinished(const PostRunRecord &record) override;
    void staleFileRemoved(const QString &path) override;
    void staleFileKept(const QString &path) override;

private:
    struct Stream
    {
        QIODevice &device;
        bool lost = false;
    };

    void write(Stream &stream, const QByteArray &bytes);
    void writeErr(const QString &text);
    void lose(Stream &stream, const QString &reason);
    void pollCancel();
    void lookForReaders();
    void showProgress();
    void clearProgress();

    Stream m_out;
    Stream m_err;
    bool m_outputLost = false;
    QByteArray m_pending; // lines of a captured program, not yet written
    bool m_capturedProgramRuns = false;
    QElapsedTimer m_sinceLook; // since the readers were last looked for
    std::optional<ProgressLine> m_progress;
    bool m_launchedProgramRuns = false; // a launched program shares the streams
    RunReport *m_report = nullptr;
    std::function<void()> m_secondCancel;
};
