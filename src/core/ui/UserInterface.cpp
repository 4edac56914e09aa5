/*
 * Connects non-GUI code to whichever front end is installed. The free functions look up the seam's
 * current object on each call, so a front end swapped in by InstallUserInterface takes effect with
 * the next call. The run state is a separate object that such a swap leaves untouched.
 */
#include "UserInterface.h"

// A Linux executable carries no version block: the build embeds its version.
const QString VersionText = QStringLiteral("Version " ZIELWERK_VERSION);

QString MainCaption(const QString &projectPath)
{
    QString caption = QStringLiteral("Zielwerk - ") + VersionText;
    if (!projectPath.isEmpty())
        caption += QStringLiteral(" - ") + projectPath;
    return caption;
}

namespace {

// Used before any real interface is installed: says nothing, answers No.
class SilentUserInterface final : public UserInterface
{
public:
    void addStatusLine(const QString &) override {}
    void clearStatus() override {}
    void setProgressMax(int) override {}
    void setProgressPosition(int) override {}
    void showOkBox(const QString &) override {}
    bool askYesNo(const QString &, const QString &) override { return false; }
    void setBusy(bool) override {}
    void processPendingEvents() override {}
    void showPage(Page) override {}
    void setCaption(const QString &) override {}
    void fileListChanged() override {}
    void constantsChanged() override {}
};

SilentUserInterface silent;
Seam<UserInterface> seam(silent);
RunState runState;

} // namespace

UserInterface *InstallUserInterface(UserInterface *ui)
{
    return seam.install(ui);
}

UserInterface &CurrentUserInterface()
{
    return seam.current();
}

// Returns a reference, so callers change the shared state in place; ScopedRunState relies on this
// to exchange and restore it.
RunState &TheRunState()
{
    return runState;
}

void AddStatusLine(const QString &text)
{
    seam.current().addStatusLine(text);
}
void ClearStatus()
{
    seam.current().clearStatus();
}
void SetProgressMax(int max)
{
    seam.current().setProgressMax(max);
}
void SetProgressPosition(int position)
{
    seam.current().setProgressPosition(position);
}
void ShowOkBox(const QString &text)
{
    seam.current().showOkBox(text);
}
// Despite its name this asks a Yes/No question: false means No, which is also what the silent
// default gives.
bool ShowMessageBox(const QString &text, const QString &caption)
{
    return seam.current().askYesNo(text, caption);
}
void SetBusy(bool busy)
{
    seam.current().setBusy(busy);
}
void ProcessPendingEvents()
{
    seam.current().processPendingEvents();
}
void ShowPage(Page page)
{
    seam.current().showPage(page);
}
void SetCaption(const QString &caption)
{
    seam.current().setCaption(caption);
}
void ReportFault(const QString &text)
{
    // The line goes first because the box waits until closed: the status already has the text
    // while the user reads it.
    seam.current().addStatusLine(text);
    seam.current().showOkBox(text);
}
