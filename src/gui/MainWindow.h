#pragma once

#include "core/project/RecentProjects.h"
#include "core/ui/UserInterface.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

class Project;
class QFileDialog;
class RunWatcher;
class QSettings;
class QSplitter;
class TaskPane;
class DirsFilesPage;
class InfoPage;
class StatusPage;
class VorgaengePage;
class ZipPage;
class DecideDirDialog;
class EditFilesDialog;
class EditPostRunsDialog;
class ConstantsPage;
class ProjektPage;

// The main window: the task pane on the left, one of seven pages on the
// right. It is the program's UserInterface while it exists: status lines,
// boxes, the busy state and page switches of the non-GUI code end up here;
// the status page's summary is the run's watcher.
class MainWindow : public QWidget, public UserInterface
{
    Q_OBJECT
public:
    explicit MainWindow(Project &project, QWidget *parent = nullptr);
    ~MainWindow() override;

    bool isBusy() const { return m_busy; }
    // Where size, position and splitter positions are kept between starts:
    // taken from settings at once, written back when the window closes.
    // Without settings the window opens at its usual size, fitted to the
    // screen.
    // The recently opened projects are kept there too.
    void setSettings(QSettings *settings);
    // Puts path first among the recently opened projects, as loading or
    // saving through the window does; for a project the command line loaded.
    void rememberProject(const QString &path);
    // The title every dialog's caption starts with: the caption set at
    // creation.
    QString applicationTitle() const { return m_applicationTitle; }
    // One box listing what the last load could not take over, if anything.
    void showLoadFaults();
    // Into the project's file without a question; where it has none yet,
    // through the save dialog. False when cancelled or failed.
    bool saveProject();

    void addStatusLine(const QString &text) override;
    void clearStatus() override;
    void setProgressMax(int max) override;
    void setProgressPosition(int position) override;
    void showOkBox(const QString &text) override;
    bool askYesNo(const QString &text, const QString &caption) override;
    // The busy state (a switch, not a counter) and the page switch; the free
    // functions SetBusy and ShowPage reach them through the installed interface.
    void setBusy(bool busy) override;
    void processPendingEvents() override;
    void showPage(Page page) override;
    void setCaption(const QString &caption) override;
    void fileListChanged() override;
    void constantsChanged() override;

    TaskPane *taskPane;
    QSplitter *splitterMain;
    ProjektPage *projektPage;
    ConstantsPage *constantsPage;
    InfoPage *infoPage;
    DirsFilesPage *dirsFilesPage;
    VorgaengePage *vorgaengePage;
    ZipPage *zipPage;
    StatusPage *statusPage;
    QFileDialog *dlgOpenProject;
    QFileDialog *dlgSaveProject;
    // The three dialogs, created once after the pages and reused.
    EditFilesDialog *editFilesDialog;
    DecideDirDialog *decideDirDialog;
    EditPostRunsDialog *editPostRunsDialog;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createWidgets();
    void createDialogs();
    void showFirstTime();
    // Shrinks and moves the window so that its frame, title bar included,
    // lies within the screen's available area.
    void keepFrameOnScreen();
    void saveLayout();
    bool mayClose();
    void createTaskPane();
    QWidget *createPageArea();
    QFileDialog *createProjectDialog(const QString &objectName, bool save);
    class TaskItem *addItem(class TaskGroup *group, const QString &objectName,
                            const QString &caption, void (MainWindow::*action)(),
                            const QKeySequence &shortcut = {});
    QString startDirectory() const;
    // Runs dialog from the start directory; remembers where a file was chosen.
    QString chooseFile(QFileDialog &dialog);
    QStringList chooseFiles(QFileDialog &dialog);
    QString askProjectFile(QFileDialog *dialog, QString &lastName);
    QList<QWidget *> pages() const;
    void refreshProjectFields();
    void createRecentGroup();
    void refreshRecentProjects();
    void openRecentProject(int index);
    void loadProject(const QString &path);
    bool saveProjectAs();
    bool saveProjectTo(const QString &path);

    void actProjekteinstellungenClick() { showPage(Page::Projekt); }
    void actZipEinstellungenClick() { showPage(Page::Zip); }
    void actDirsFilesClick() { showPage(Page::DirsFiles); }
    void actVorgaengeClick() { showPage(Page::Vorgaenge); }
    void actStatusClick() { showPage(Page::Status); }
    void actProjektLadenClick();
    void actProjektSpeichernClick() { saveProjectAs(); }
    void actKopiervorgangStartenClick();
    void actKopiervorgangVergleichenClick();
    void actKonstantenClick();
    void actInfoClick() { showPage(Page::Info); }

    Project &m_project;
    UserInterface *m_previousUi;
    RunWatcher *m_previousWatcher = nullptr;
    QSettings *m_settings = nullptr;
    QString m_applicationTitle;
    bool m_busy = false;
    // Disabling the lists takes the keyboard focus from them; it goes back
    // when the busy state ends.
    QPointer<QWidget> m_focusBeforeBusy;
    bool m_shown = false;
    // Set when the user closed the window; nobody is left to answer a box.
    bool m_closed = false;
    QElapsedTimer m_sinceEventRound;
    QString m_lastDirectory;
    QString m_lastOpenName;
    QString m_lastSaveName;
    RecentProjects m_recentProjects;
    class TaskGroup *m_recentGroup;
    QList<class TaskItem *> m_recentItems;
};
