#pragma once

#include "core/system/Seam.h"

#include <QString>

#include <utility>

// The one way the non-GUI code reaches the user. The window program, the
// console program and the tests each install their own implementation; the
// free functions below forward to whichever is installed.
enum class Page
{
    Projekt,
    Constants,
    Info,
    DirsFiles,
    Vorgaenge,
    Zip,
    Status
};

class UserInterface
{
public:
    virtual ~UserInterface() = default;

    virtual void addStatusLine(const QString &text) = 0;
    virtual void clearStatus() = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgressPosition(int position) = 0;
    // A modal box with one text and a single OK button; waits until closed.
    virtual void showOkBox(const QString &text) = 0;
    // A modal Yes/No question; true when answered Yes.
    virtual bool askYesNo(const QString &text, const QString &caption) = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void processPendingEvents() = 0;
    virtual void showPage(Page page) = 0;
    virtual void setCaption(const QString &caption) = 0;
    // Views that mirror the file entries or the placeholder values refill
    // themselves from the project.
    virtual void fileListChanged() = 0;
    virtual void constantsChanged() = 0;
};

// Installs ui (not owned) for the whole process; nullptr restores the silent
// default, which says nothing and answers No. Returns the previously installed one.
UserInterface *InstallUserInterface(UserInterface *ui);
UserInterface &CurrentUserInterface();
using ScopedUserInterface = ScopedInstall<UserInterface, InstallUserInterface>;

void AddStatusLine(const QString &text);
void ClearStatus();
void SetProgressMax(int max);
void SetProgressPosition(int position);
void ShowOkBox(const QString &text);
bool ShowMessageBox(const QString &text, const QString &caption);
void SetBusy(bool busy);
void ProcessPendingEvents();
void ShowPage(Page page);
void SetCaption(const QString &caption);
// Switches the busy state on for the lifetime of a scope and off again on
// every path out of it. The state is a switch, not a counter: nested scopes
// would switch it off at the inner end.
class BusyScope
{
public:
    BusyScope() { SetBusy(true); }
    ~BusyScope() { SetBusy(false); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// A fault the user must see now: a status line and the same text in an OK box.
void ReportFault(const QString &text);

// What every part of a run reads: whether the process runs unattended,
// whether the user asked to cancel, whether the copy compares every target
// instead of trusting the copy record, and how many files it copies at
// once. One object for the process, so that a test starts from a fresh state
// with one ScopedRunState.
struct RunState
{
    // Enough files in flight to hide the round trips of a network share.
    static constexpr int defaultJobs = 8;

    bool autoMode = false;
    bool cancelRequested = false;
    bool compareAll = false;
    int jobs = defaultJobs; // files a deploy copies at once; 1: one after another
};
RunState &TheRunState();

// A fresh run state for the lifetime of a scope; the previous one afterwards.
class ScopedRunState
{
public:
    ScopedRunState() : m_saved(std::exchange(TheRunState(), {})) {}
    ~ScopedRunState() { TheRunState() = m_saved; }
    ScopedRunState(const ScopedRunState &) = delete;
    ScopedRunState &operator=(const ScopedRunState &) = delete;

private:
    RunState m_saved;
};

extern const QString VersionText; // "Version " and the program's own version

// "Zielwerk - <VersionText>", followed by " - <projectPath>" when one is given.
QString MainCaption(const QString &projectPath = {});
