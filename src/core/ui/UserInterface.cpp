#include "UserInterface.h"

bool AutoMode = false;
bool CancelRequested = false;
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
UserInterface *installed = &silent;

} // namespace

UserInterface *InstallUserInterface(UserInterface *ui)
{
    UserInterface *previous = installed;
    installed = ui ? ui : &silent;
    return previous;
}

UserInterface &CurrentUserInterface()
{
    return *installed;
}

void AddStatusLine(const QString &text)
{
    installed->addStatusLine(text);
}
void ClearStatus()
{
    installed->clearStatus();
}
void SetProgressMax(int max)
{
    installed->setProgressMax(max);
}
void SetProgressPosition(int position)
{
    installed->setProgressPosition(position);
}
void ShowOkBox(const QString &text)
{
    installed->showOkBox(text);
}
bool ShowMessageBox(const QString &text, const QString &caption)
{
    return installed->askYesNo(text, caption);
}
void SetBusy(bool busy)
{
    installed->setBusy(busy);
}
void ProcessPendingEvents()
{
    installed->processPendingEvents();
}
void ShowPage(Page page)
{
    installed->showPage(page);
}
void SetCaption(const QString &caption)
{
    installed->setCaption(caption);
}
void ReportFault(const QString &text)
{
    installed->addStatusLine(text);
    installed->showOkBox(text);
}
