#include "MainWindow.h"

#include "core/deploy/Deploy.h"
#include "core/placeholders/Placeholders.h"
#include "core/project/ProjectFile.h"
#include "core/ui/RunSummaryModel.h"
#include "gui/dialogs/DecideDirDialog.h"
#include "gui/dialogs/EditFilesDialog.h"
#include "gui/dialogs/EditPostRunsDialog.h"
#include "gui/pages/ConstantsPage.h"
#include "gui/pages/DirsFilesPage.h"
#include "gui/pages/InfoPage.h"
#include "gui/pages/ProjektPage.h"
#include "gui/pages/StatusPage.h"
#include "gui/pages/VorgaengePage.h"
#include "gui/pages/ZipPage.h"
#include "gui/widgets/Colours.h"
#include "gui/widgets/DbGrid.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ScreenRoom.h"
#include "gui/widgets/TaskGroup.h"
#include "gui/widgets/TaskItem.h"
#include "gui/widgets/TaskPane.h"
#include "gui/widgets/TintedArea.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>

namespace {
// The size of the first start, where the screen has room for it (the frame
// is checked again once shown).
constexpr QSize usualSize(925, 686);
const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterMainKey = QStringLiteral("window/splitterMain");
const QString splitterDirsFilesKey = QStringLiteral("window/splitterDirsFiles");
const QString splitterStatusKey = QStringLiteral("window/splitterStatus");

// Operations poll for events after every line of captured output; a round of
// event processing at most this often keeps the window answering at once
// while leaving the time to the operation.
constexpr int eventRoundMs = 5;

// Key names as a German keyboard labels them.
QString keyText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::PortableText)
        .replace(QStringLiteral("Ctrl+"), QStringLiteral("Strg+"))
        .replace(QStringLiteral("Shift+"), QStringLiteral("Umschalt+"));
}

// Where the title shows that the project has unsaved changes.
const QString modifiedMarker = QStringLiteral("[*]");

} // namespace

MainWindow::MainWindow(Project &project, QWidget *parent)
    : QWidget(parent), m_project(project), m_previousUi(InstallUserInterface(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    resize(usualSize.boundedTo(ScreenRoom(screen)));
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    createWidgets();
    createDialogs();
    m_previousWatcher = InstallRunWatcher(statusPage->runSummary);
    m_project.ProjectModified.changed = [this](bool modified) { setWindowModified(modified); };
    setWindowModified(m_project.ProjectModified);
}

MainWindow::~MainWindow()
{
    m_project.ProjectModified.changed = nullptr;
    InstallRunWatcher(m_previousWatcher);
    InstallUserInterface(m_previousUi);
}

void MainWindow::createWidgets()
{
    ClearStoredTime();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitterMain = new QSplitter(Qt::Horizontal, this);
    splitterMain->setObjectName(QStringLiteral("splitterMain"));
    splitterMain->setHandleWidth(4);
    splitterMain->setChildrenCollapsible(false);
    splitterMain->setOpaqueResize(true);
    createTaskPane();
    splitterMain->addWidget(taskPane);
    splitterMain->addWidget(createPageArea());
    splitterMain->setStretchFactor(0, 0);
    splitterMain->setStretchFactor(1, 1);
    splitterMain->setSizes({186, width() - 186 - 4});
    layout->addWidget(splitterMain);

    clearStatus();
    constantsPage->clear();

    m_project.ProjectPath.clear();
    m_project.ReferenceFile.clear();
    refreshProjectFields();
    dlgOpenProject = createProjectDialog(QStringLiteral("dlgOpenProject"), false);
    dlgSaveProject = createProjectDialog(QStringLiteral("dlgSaveProject"), true);

    m_applicationTitle = MainCaption();
    setCaption(m_applicationTitle);
    infoPage->lblVersion->setText(VersionText);
}

// Created after the window, so that their captions start with its title;
// the pages that open them get them here.
void MainWindow::createDialogs()
{
    editFilesDialog = new EditFilesDialog(m_applicationTitle, this);
    decideDirDialog = new DecideDirDialog(m_applicationTitle, this);
    editPostRunsDialog = new EditPostRunsDialog(m_applicationTitle, this);
    dirsFilesPage->setDialogs(editFilesDialog, decideDirDialog);
    vorgaengePage->setDialog(editPostRunsDialog);
}

void MainWindow::createTaskPane()
{
    taskPane = new TaskPane(this);
    taskPane->setMinimumWidth(120);
    TaskGroup *projekt =
        taskPane->addGroup(QStringLiteral("grpTaskProjekt"), QStringLiteral("Projekt"));
    addItem(projekt, QStringLiteral("actProjekteinstellungen"),
            QStringLiteral("&Projekteinstellungen"), &MainWindow::actProjekteinstellungenClick);
    addItem(projekt, QStringLiteral("actZipEinstellungen"), QStringLiteral("&ZIP-Einstellungen"),
            &MainWindow::actZipEinstellungenClick)
        ->setVisible(false);
    addItem(projekt, QStringLiteral("actDirsFiles"), QStringLiteral("Verzeichnisse/&Dateien"),
            &MainWindow::actDirsFilesClick);
    addItem(projekt, QStringLiteral("actVorgaenge"), QStringLiteral("&Vorgänge nach dem Kopieren"),
            &MainWindow::actVorgaengeClick);
    addItem(projekt, QStringLiteral("actStatus"), QStringLiteral("Status/&Fortschritt"),
            &MainWindow::actStatusClick);

    TaskGroup *aktionen =
        taskPane->addGroup(QStringLiteral("grpTaskAktionen"), QStringLiteral("Aktionen"));
    addItem(aktionen, QStringLiteral("actProjektLaden"), QStringLiteral("Projekt &laden"),
            &MainWindow::actProjektLadenClick, QKeySequence(Qt::CTRL | Qt::Key_O));
    TaskItem *speichern = addItem(
        aktionen, QStringLiteral("actProjektSpeichern"), QStringLiteral("Projekt &speichern"),
        &MainWindow::actProjektSpeichernClick, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // As in every program: Ctrl+S writes the open project file without asking.
    speichern->setToolTip(speichern->toolTip() +
                          QStringLiteral("; Strg+S speichert ohne Dialog in die aktuelle "
                                         "Projektdatei"));
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, [this] {
        if (taskPane->isEnabled())
            saveProject();
    });
    addItem(aktionen, QStringLiteral("actKopiervorgangStarten"),
            QStringLiteral("&Kopiervorgang starten"), &MainWindow::actKopiervorgangStartenClick);
    addItem(aktionen, QStringLiteral("actKopiervorgangVergleichen"),
            QStringLiteral("Kopiervorgang, alle Ziele ver&gleichen"),
            &MainWindow::actKopiervorgangVergleichenClick);

    createRecentGroup();

    TaskGroup *info = taskPane->addGroup(QStringLiteral("grpTaskInfo"), QStringLiteral("Info"));
    // Closing asks the usual question when the project has changed.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &QWidget::close);

    addItem(info, QStringLiteral("actKonstanten"),
            QStringLiteral("Interne K&onstanten und ihre Werte"), &MainWindow::actKonstantenClick);
    addItem(info, QStringLiteral("actInfo"), QStringLiteral("&Info über Zielwerk"),
            &MainWindow::actInfoClick);
}

// The tooltip names the item's keys: its mnemonic and, where it has one, its
// shortcut. The shortcut clicks the item, so that the busy state, which
// disables the task pane, locks the key as well.
TaskItem *MainWindow::addItem(TaskGroup *group, const QString &objectName, const QString &caption,
                              void (MainWindow::*action)(), const QKeySequence &shortcut)
{
    TaskItem *item = group->addItem(objectName, caption);
    connect(item, &TaskItem::clicked, this, action);
    QStringList keys{keyText(QKeySequence::mnemonic(caption))};
    if (!shortcut.isEmpty()) {
        connect(new QShortcut(shortcut, this), &QShortcut::activated, item, &TaskItem::click);
        keys << keyText(shortcut);
    }
    item->setToolTip(QString(caption).remove(u'&') + QStringLiteral(" (") +
                     keys.join(QStringLiteral(", ")) + u')');
    return item;
}

// Right below the actions, where a project is loaded; Alt+1 to Alt+0 open
// them. The items stay and change their captions, so that an item may
// refresh the list from its own click.
void MainWindow::createRecentGroup()
{
    m_recentGroup =
        taskPane->addGroup(QStringLiteral("grpTaskZuletzt"), QStringLiteral("Zuletzt geöffnet"));
    for (int i = 0; i < RecentProjects::MaxCount; ++i) {
        TaskItem *item = m_recentGroup->addItem(QStringLiteral("actZuletzt%1").arg(i + 1), {});
        connect(item, &TaskItem::clicked, this, [this, i] { openRecentProject(i); });
        m_recentItems << item;
    }
    refreshRecentProjects();
}

// The file name, and the folder above it where two share a name; "&" is no
// mnemonic there.
void MainWindow::refreshRecentProjects()
{
    const QStringList &paths = m_recentProjects.paths();
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    for (int i = 0; i < m_recentItems.size(); ++i) {
        TaskItem *item = m_recentItems.at(i);
        item->setVisible(i < paths.size());
        if (i >= paths.size())
            continue;
        const QFileInfo file(paths.at(i));
        const QString name = names.count(names.at(i)) > 1
                                 ? file.dir().dirName() + u'/' + file.fileName()
                                 : file.fileName();
        const QString digit = QString::number((i + 1) % 10);
        const QString mnemonic = i < 9 ? u'&' + digit : QStringLiteral("1&0");
        item->setText(mnemonic + u' ' + QString(name).replace(u'&', QStringLiteral("&&")));
        item->setToolTip(paths.at(i) + QStringLiteral(" (Alt+") + digit + u')');
    }
    m_recentGroup->setVisible(!paths.isEmpty());
}

void MainWindow::rememberProject(const QString &path)
{
    m_recentProjects.add(path);
    refreshRecentProjects();
}

// A project that is gone is said so and leaves the list; one that cannot be
// read stays, as LoadProject has said why.
void MainWindow::openRecentProject(int index)
{
    const QString path = m_recentProjects.paths().value(index);
    if (!QFileInfo(path).isFile()) {
        ShowOkBox(QStringLiteral("Die Projektdatei \"%1\" wurde nicht gefunden. Sie wird aus der "
                                 "Liste der zuletzt geöffneten Projekte entfernt.")
                      .arg(path));
        m_recentProjects.remove(path);
        refreshRecentProjects();
        return;
    }
    loadProject(path);
}

QWidget *MainWindow::createPageArea()
{
    auto *pageArea = new TintedArea(Colours::pageBackground, this);
    pageArea->setObjectName(QStringLiteral("pageArea"));

    projektPage = new ProjektPage(pageArea);
    constantsPage = new ConstantsPage(pageArea);
    infoPage = new InfoPage(pageArea);
    dirsFilesPage = new DirsFilesPage(m_project, pageArea);
    vorgaengePage = new VorgaengePage(m_project, pageArea);
    zipPage = new ZipPage(pageArea);
    statusPage = new StatusPage(pageArea);

    // All pages share one cell; only the shown one takes it.
    auto *layout = new QGridLayout(pageArea);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *page : pages()) {
        page->setVisible(false);
        layout->addWidget(page, 0, 0);
    }
    projektPage->setChooser([this](QFileDialog &dialog) { return chooseFile(dialog); });
    dirsFilesPage->setChooser([this](QFileDialog &dialog) { return chooseFiles(dialog); });
    connect(projektPage, &ProjektPage::referenceFileEdited, this, [this](const QString &path) {
        if (path == m_project.ReferenceFile)
            return;
        m_project.ReferenceFile = path;
        m_project.ProjectModified = true;
    });
    connect(projektPage, &ProjektPage::removeStaleFilesToggled, this, [this](bool on) {
        if (on == m_project.RemoveStaleFiles)
            return;
        m_project.RemoveStaleFiles = on;
        m_project.ProjectModified = true;
    });
    return pageArea;
}

QFileDialog *MainWindow::createProjectDialog(const QString &objectName, bool save)
{
    QFileDialog *dialog = FileDialog::create(objectName, this);
    dialog->setWindowTitle(save ? QStringLiteral("Projekt speichern")
                                : QStringLiteral("Projekt laden"));
    dialog->setNameFilters(
        {QStringLiteral("Projektdateien (*.PRJ)"), QStringLiteral("Alle Dateien (*)")});
    dialog->setDefaultSuffix(QStringLiteral("prj"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog also takes a name that names no file; loading it then
    // does nothing.
    dialog->setFileMode(QFileDialog::AnyFile);
    return dialog;
}

QList<QWidget *> MainWindow::pages() const
{
    return {projektPage,   constantsPage, infoPage,  dirsFilesPage,
            vorgaengePage, zipPage,       statusPage};
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        showFirstTime();
    }
}

void MainWindow::setSettings(QSettings *settings)
{
    m_settings = settings;
    m_recentProjects.setSettings(settings);
    refreshRecentProjects();
    if (!settings)
        return;
    if (settings->contains(geometryKey))
        restoreGeometry(settings->value(geometryKey).toByteArray());
    splitterMain->restoreState(settings->value(splitterMainKey).toByteArray());
    dirsFilesPage->splitterDirsFiles->restoreState(
        settings->value(splitterDirsFilesKey).toByteArray());
    statusPage->splitterStatus->restoreState(settings->value(splitterStatusKey).toByteArray());
}

void MainWindow::saveLayout()
{
    if (!m_settings)
        return;
    m_settings->setValue(geometryKey, saveGeometry());
    m_settings->setValue(splitterMainKey, splitterMain->saveState());
    m_settings->setValue(splitterDirsFilesKey, dirsFilesPage->splitterDirsFiles->saveState());
    m_settings->setValue(splitterStatusKey, statusPage->splitterStatus->saveState());
    m_settings->sync();
}

// The window system tells the frame's size a moment after the window is
// mapped, so the check runs once more a little later.
void MainWindow::keepFrameOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    if (available.contains(frame))
        return;
    const QSize margins = frame.size() - size();
    const QSize fitted = size().boundedTo(available.size() - margins);
    resize(fitted);
    const QSize framed = fitted + margins;
    move(std::clamp(frame.x(), available.left(), available.right() + 1 - framed.width()),
         std::clamp(frame.y(), available.top(), available.bottom() + 1 - framed.height()));
}

void MainWindow::showFirstTime()
{
    QTimer::singleShot(0, this, &MainWindow::keepFrameOnScreen);
    QTimer::singleShot(500, this, &MainWindow::keepFrameOnScreen);
    repaint();
    showPage(Page::Projekt);
    QCoreApplication::processEvents();
    setBusy(false);
}

void MainWindow::showPage(Page page)
{
    const QList<QWidget *> all = pages();
    for (QWidget *each : all)
        each->setVisible(false);
    all.at(int(page))->setVisible(true);
    refreshProjectFields();
}

void MainWindow::setBusy(bool busy)
{
    if (busy && !m_busy)
        m_focusBeforeBusy = focusWidget();
    if (busy) {
        setCursor(Qt::WaitCursor);
        statusPage->grpCancel->setCursor(Qt::ArrowCursor);
        taskPane->setCursor(Qt::ArrowCursor);
    } else {
        unsetCursor();
        statusPage->flush();
    }
    dirsFilesPage->grpFiles->setEnabled(!busy);
    dirsFilesPage->grpDirs->setEnabled(!busy);
    statusPage->grpCancel->setVisible(busy);
    taskPane->setEnabled(!busy);
    m_busy = busy;
    if (busy)
        return;
    if (QWidget *focus = std::exchange(m_focusBeforeBusy, nullptr); focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
}

// "Nein" is the default: a reflexive Enter must not throw the changes away.
// "Speichern" saves first; a save cancelled or failed keeps the window.
bool MainWindow::mayClose()
{
    if (!m_project.ProjectModified)
        return true;
    statusPage->flush();
    if (m_closed)
        return false;
    switch (MessageBox::questionWithSave(
        QStringLiteral("Das Projekt wurde geändert. Wollen Sie ohne Speichern das Programm "
                       "beenden?"),
        QStringLiteral("Sicherheitsabfrage"), QMessageBox::No)) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::Save:
        return saveProject();
    default:
        return false;
    }
}

// Closing while busy ends the running operation the way the cancel picture
// does; it returns at its next look at the flag, a captured program is
// stopped, and the event loop then ends the process.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    if (m_busy)
        TheRunState().cancelRequested = true;
    m_closed = true;
    saveLayout();
    event->accept();
}

void MainWindow::refreshProjectFields()
{
    projektPage->edProjektDatei->setText(m_project.ProjectPath);
    if (projektPage->edSollDatei->text() != m_project.ReferenceFile)
        projektPage->edSollDatei->setText(m_project.ReferenceFile);
    projektPage->chkVeralteteEntfernen->setChecked(m_project.RemoveStaleFiles);
}

// An installed program lives in /usr/bin, where nobody keeps projects: a
// chooser starts beside the current project file, else where the last one of
// this session was left, else in the home directory.
QString MainWindow::startDirectory() const
{
    if (!m_project.ProjectPath.isEmpty())
        return QFileInfo(m_project.ProjectPath).absolutePath();
    return m_lastDirectory.isEmpty() ? QDir::homePath() : m_lastDirectory;
}

QString MainWindow::chooseFile(QFileDialog &dialog)
{
    const QStringList paths = chooseFiles(dialog);
    return paths.isEmpty() ? QString() : paths.constFirst();
}

QStringList MainWindow::chooseFiles(QFileDialog &dialog)
{
    dialog.setDirectory(startDirectory());
    const QStringList paths = FileDialog::execMany(dialog);
    if (!paths.isEmpty())
        m_lastDirectory = QFileInfo(paths.constFirst()).absolutePath();
    return paths;
}

// Each dialog offers the file name last chosen in it (only the name: a full
// path would move the start).
QString MainWindow::askProjectFile(QFileDialog *dialog, QString &lastName)
{
    if (!lastName.isEmpty())
        dialog->selectFile(lastName);
    const QString path = chooseFile(*dialog);
    if (!path.isEmpty())
        lastName = QFileInfo(path).fileName();
    return path;
}

void MainWindow::actProjektLadenClick()
{
    const QString path = askProjectFile(dlgOpenProject, m_lastOpenName);
    if (!path.isEmpty())
        loadProject(path);
}

void MainWindow::loadProject(const QString &path)
{
    if (LoadProject(m_project, path))
        rememberProject(path);
    refreshProjectFields();
    showLoadFaults();
}

// The status page is not in view after a load; what was not taken over must
// not go unseen.
void MainWindow::showLoadFaults()
{
    if (!m_project.LoadFaults.isEmpty())
        ShowOkBox(QStringLiteral("Das Projekt wurde nicht vollständig geladen:\n\n") +
                  m_project.LoadFaults.join(u'\n'));
}

bool MainWindow::saveProject()
{
    return m_project.ProjectPath.isEmpty() ? saveProjectAs() : saveProjectTo(m_project.ProjectPath);
}

bool MainWindow::saveProjectAs()
{
    const QString path = askProjectFile(dlgSaveProject, m_lastSaveName);
    return !path.isEmpty() && saveProjectTo(path);
}

bool MainWindow::saveProjectTo(const QString &path)
{
    const bool saved = SaveProject(m_project, path);
    if (saved)
        rememberProject(path);
    refreshProjectFields();
    return saved;
}

void MainWindow::actKopiervorgangStartenClick()
{
    const bool succeeded = RunDeploy(m_project);
    if (!succeeded)
        ShowOkBox(QStringLiteral("Fehler beim Kopieren"));
    else if (!TheRunState().autoMode)
        ShowOkBox(QStringLiteral("Kopieren war erfolgreich"));
    setBusy(false);
}

// One deploy that trusts no copy record: for changes the record cannot see.
void MainWindow::actKopiervorgangVergleichenClick()
{
    TheRunState().compareAll = true;
    actKopiervorgangStartenClick();
    TheRunState().compareAll = false;
}

void MainWindow::actKonstantenClick()
{
    constantsPage->showConstants(m_project);
    showPage(Page::Constants);
}

void MainWindow::addStatusLine(const QString &text)
{
    statusPage->addLine(text);
}

void MainWindow::clearStatus()
{
    statusPage->clear();
}

void MainWindow::setProgressMax(int max)
{
    statusPage->progressBar->setMaximum(max);
}

void MainWindow::setProgressPosition(int position)
{
    statusPage->progressBar->setValue(position);
}

void MainWindow::showOkBox(const QString &text)
{
    statusPage->flush();
    statusPage->addBoxText(text);
    if (!m_closed)
        MessageBox::ok(text, m_applicationTitle);
}

bool MainWindow::askYesNo(const QString &text, const QString &caption)
{
    statusPage->flush();
    return !m_closed && MessageBox::question(text, caption);
}

void MainWindow::processPendingEvents()
{
    statusPage->flushIfDue();
    if (m_sinceEventRound.isValid() && m_sinceEventRound.elapsed() < eventRoundMs)
        return;
    QCoreApplication::processEvents();
    m_sinceEventRound.start();
}

void MainWindow::setCaption(const QString &caption)
{
    setWindowTitle(caption + modifiedMarker);
}

void MainWindow::fileListChanged()
{
    dirsFilesPage->fillFileList();
    vorgaengePage->reload();
}

void MainWindow::constantsChanged()
{
    constantsPage->showConstants(m_project);
}
