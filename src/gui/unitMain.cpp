#include "unitMain.h"

#include "gui/widgets/FileDialog.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/TaskPane.h"
#include "core/deploy/Deploy.h"
#include "gui/widgets/DbGrid.h"
#include "gui/dialogs/unitDescideDir.h"
#include "gui/dialogs/unitEditFiles.h"
#include "gui/pages/unitFrameDirsFiles.h"
#include "core/placeholders/Placeholders.h"
#include "gui/pages/unitFrameConstants.h"
#include "gui/dialogs/unitEditPostRuns.h"
#include "gui/pages/unitFrameVorgaenge.h"
#include "core/project/ProjectFile.h"
#include "gui/pages/unitFrameInfo.h"
#include "gui/pages/unitFrameProjekt.h"
#include "gui/pages/unitFrameStatus.h"
#include "gui/pages/unitFrameZIP.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>

namespace {

// What a computed column keeps at least, so that a very narrow window still
// leaves it usable (the grid scrolls instead).
constexpr int minComputedColumnWidth = 80;
// Operations poll for events after every line of captured output; a round of
// event processing at most this often keeps the window answering at once
// while leaving the time to the operation.
constexpr int eventRoundMs = 5;

// Key names as a German keyboard labels them.
QString keyText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::PortableText)
        .replace(QStringLiteral("Ctrl+"), QStringLiteral("Strg+"));
}

} // namespace

TfrmMain::TfrmMain(Project &project, QWidget *parent)
    : QWidget(parent), m_project(project), m_previousUi(InstallUserInterface(this))
{
    setObjectName(QStringLiteral("frmMain"));
    resize(925, 686);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
    createDialogs();
}

TfrmMain::~TfrmMain()
{
    InstallUserInterface(m_previousUi);
}

void TfrmMain::FormCreate()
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
    frameConstants->clear();

    m_project.ProjectPath.clear();
    m_project.ReferenceFile.clear();
    refreshProjectFields();
    dlgOpenProject = createProjectDialog(QStringLiteral("dlgOpenProject"), false);
    dlgSaveProject = createProjectDialog(QStringLiteral("dlgSaveProject"), true);

    setWindowTitle(MainCaption());
    m_applicationTitle = windowTitle();
    frameInfo->lblVersion->setText(VersionText);
}

// Created after the window, so that their captions start with its title;
// the pages that open them get them here.
void TfrmMain::createDialogs()
{
    frmEditFiles = new TfrmEditFiles(m_applicationTitle, this);
    frmDescideDir = new TfrmDescideDir(m_applicationTitle, this);
    frmEditPostRuns = new TfrmEditPostRuns(m_applicationTitle, this);
    frameDirsFiles->setDialogs(frmEditFiles, frmDescideDir);
    frameVorgaenge->setDialog(frmEditPostRuns);
}

void TfrmMain::createTaskPane()
{
    taskPane = new TaskPane(this);
    taskPane->setMinimumWidth(120);
    TaskGroup *projekt =
        taskPane->addGroup(QStringLiteral("grpTaskProjekt"), QStringLiteral("Projekt"));
    addItem(projekt, QStringLiteral("actProjekteinstellungen"),
            QStringLiteral("&Projekteinstellungen"), &TfrmMain::actProjekteinstellungenClick);
    addItem(projekt, QStringLiteral("actZipEinstellungen"), QStringLiteral("&ZIP-Einstellungen"),
            &TfrmMain::actZipEinstellungenClick)
        ->setVisible(false);
    addItem(projekt, QStringLiteral("actDirsFiles"), QStringLiteral("Verzeichnisse/&Dateien"),
            &TfrmMain::actDirsFilesClick);
    addItem(projekt, QStringLiteral("actVorgaenge"), QStringLiteral("&Vorgänge nach dem Kopieren"),
            &TfrmMain::actVorgaengeClick);
    addItem(projekt, QStringLiteral("actStatus"), QStringLiteral("Status/&Fortschritt"),
            &TfrmMain::actStatusClick);

    TaskGroup *aktionen =
        taskPane->addGroup(QStringLiteral("grpTaskAktionen"), QStringLiteral("Aktionen"));
    addItem(aktionen, QStringLiteral("actProjektLaden"), QStringLiteral("Projekt &laden"),
            &TfrmMain::actProjektLadenClick, QKeySequence(Qt::CTRL | Qt::Key_O));
    addItem(aktionen, QStringLiteral("actProjektSpeichern"), QStringLiteral("Projekt &speichern"),
            &TfrmMain::actProjektSpeichernClick, QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(aktionen, QStringLiteral("actKopiervorgangStarten"),
            QStringLiteral("&Kopiervorgang starten"), &TfrmMain::actKopiervorgangStartenClick);

    TaskGroup *info = taskPane->addGroup(QStringLiteral("grpTaskInfo"), QStringLiteral("Info"));
    // Closing asks the usual question when the project has changed.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &QWidget::close);

    addItem(info, QStringLiteral("actKonstanten"),
            QStringLiteral("Interne K&onstanten und ihre Werte"), &TfrmMain::actKonstantenClick);
    addItem(info, QStringLiteral("actInfo"), QStringLiteral("&Info über Zielwerk"),
            &TfrmMain::actInfoClick);
}

// The tooltip names the item's keys: its mnemonic and, where it has one, its
// shortcut. The shortcut clicks the item, so that the busy state, which
// disables the task pane, locks the key as well.
TaskItem *TfrmMain::addItem(TaskGroup *group, const QString &objectName, const QString &caption,
                            void (TfrmMain::*action)(), const QKeySequence &shortcut)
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

QWidget *TfrmMain::createPageArea()
{
    auto *pageArea = new QWidget(this);
    pageArea->setObjectName(QStringLiteral("pageArea"));
    pageArea->setAutoFillBackground(true);
    QPalette palette = pageArea->palette();
    palette.setColor(QPalette::Window, QColor(0xD6, 0xDF, 0xF7));
    pageArea->setPalette(palette);

    frameProjekt = new TframeProjekt(pageArea);
    frameConstants = new TframeConstants(pageArea);
    frameInfo = new TFrameInfo(pageArea);
    frameDirsFiles = new TFrameDirsFiles(m_project, pageArea);
    frameVorgaenge = new TFrameVorgaenge(m_project, pageArea);
    frameZIP = new TFrameZIP(pageArea);
    frameStatus = new TFrameStatus(pageArea);

    // All pages share one cell; only the shown one takes it.
    auto *layout = new QGridLayout(pageArea);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *page : pages()) {
        page->setVisible(false);
        layout->addWidget(page, 0, 0);
    }
    frameDirsFiles->installEventFilter(this);
    frameVorgaenge->installEventFilter(this);
    frameProjekt->setChooser([this](QFileDialog &dialog) { return chooseFile(dialog); });
    connect(frameProjekt, &TframeProjekt::referenceFileEdited, this,
            [this](const QString &path) { m_project.ReferenceFile = path; });
    return pageArea;
}

QFileDialog *TfrmMain::createProjectDialog(const QString &objectName, bool save)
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

QList<QWidget *> TfrmMain::pages() const
{
    return {frameProjekt,   frameConstants, frameInfo,  frameDirsFiles,
            frameVorgaenge, frameZIP,       frameStatus};
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    repaint();
    showPage(Page::Projekt);
    QCoreApplication::processEvents();
    setBusy(false);
}

void TfrmMain::showPage(Page page)
{
    const QList<QWidget *> all = pages();
    for (QWidget *each : all)
        each->setVisible(false);
    all.at(int(page))->setVisible(true);
    refreshProjectFields();
    FormResize();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// The two pages with a computed column lay out anew when their own size
// changes, which comes after the window's resize has reached them.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == frameDirsFiles || watched == frameVorgaenge))
        FormResize();
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::FormResize()
{
    QTableView *dirs = frameDirsFiles->dbGridDirs;
    dirs->setColumnWidth(1,
                         std::max(minComputedColumnWidth, frameDirsFiles->contentsRect().width() -
                                                              dirs->columnWidth(0) - 40));
    QTableView *postRuns = frameVorgaenge->dbGridPostRuns;
    int others = 0;
    for (int column : {0, 1, 3, 4})
        others += postRuns->columnWidth(column);
    postRuns->setColumnWidth(
        2, std::max(minComputedColumnWidth, frameVorgaenge->contentsRect().width() - others - 40));
}

void TfrmMain::setBusy(bool busy)
{
    if (busy) {
        setCursor(Qt::WaitCursor);
        frameStatus->grpCancel->setCursor(Qt::ArrowCursor);
        taskPane->setCursor(Qt::ArrowCursor);
    } else {
        unsetCursor();
        frameStatus->flush();
    }
    frameDirsFiles->grpFiles->setEnabled(!busy);
    frameDirsFiles->grpDirs->setEnabled(!busy);
    frameStatus->grpCancel->setVisible(busy);
    taskPane->setEnabled(!busy);
    m_busy = busy;
}

bool TfrmMain::FormCloseQuery()
{
    if (!m_project.ProjectModified)
        return true;
    return askYesNo(QStringLiteral("Das Projekt wurde geändert. Wollen Sie ohne Speichern das "
                                   "Programm beenden?"),
                    QStringLiteral("Sicherheitsabfrage"));
}

// Closing while busy ends the running operation the way the cancel picture
// does; it returns at its next look at the flag, a captured program is
// stopped, and the event loop then ends the process.
void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (m_busy)
        CancelRequested = true;
    m_closed = true;
    event->accept();
}

void TfrmMain::refreshProjectFields()
{
    frameProjekt->edProjektDatei->setText(m_project.ProjectPath);
    if (frameProjekt->edSollDatei->text() != m_project.ReferenceFile)
        frameProjekt->edSollDatei->setText(m_project.ReferenceFile);
}

// An installed program lives in /usr/bin, where nobody keeps projects: a
// chooser starts beside the current project file, else where the last one of
// this session was left, else in the home directory.
QString TfrmMain::startDirectory() const
{
    if (!m_project.ProjectPath.isEmpty())
        return QFileInfo(m_project.ProjectPath).absolutePath();
    return m_lastDirectory.isEmpty() ? QDir::homePath() : m_lastDirectory;
}

QString TfrmMain::chooseFile(QFileDialog &dialog)
{
    dialog.setDirectory(startDirectory());
    const QString path = FileDialog::exec(dialog);
    if (!path.isEmpty())
        m_lastDirectory = QFileInfo(path).absolutePath();
    return path;
}

// Each dialog offers the file name last chosen in it (only the name: a full
// path would move the start).
QString TfrmMain::askProjectFile(QFileDialog *dialog, QString &lastName)
{
    if (!lastName.isEmpty())
        dialog->selectFile(lastName);
    const QString path = chooseFile(*dialog);
    if (!path.isEmpty())
        lastName = QFileInfo(path).fileName();
    return path;
}

void TfrmMain::actProjektLadenClick()
{
    const QString path = askProjectFile(dlgOpenProject, m_lastOpenName);
    if (path.isEmpty())
        return;
    LoadProject(m_project, path);
    refreshProjectFields();
}

void TfrmMain::actProjektSpeichernClick()
{
    const QString path = askProjectFile(dlgSaveProject, m_lastSaveName);
    if (path.isEmpty())
        return;
    SaveProject(m_project, path);
    refreshProjectFields();
}

void TfrmMain::actKopiervorgangStartenClick()
{
    const bool succeeded = RunDeploy(m_project);
    if (!succeeded)
        ShowOkBox(QStringLiteral("Fehler beim Kopieren"));
    else if (!AutoMode)
        ShowOkBox(QStringLiteral("Kopieren war erfolgreich"));
    setBusy(false);
}

void TfrmMain::actKonstantenClick()
{
    frameConstants->ShowConstants(m_project);
    showPage(Page::Constants);
}

void TfrmMain::addStatusLine(const QString &text)
{
    frameStatus->addLine(text);
}

void TfrmMain::clearStatus()
{
    frameStatus->clear();
}

void TfrmMain::setProgressMax(int max)
{
    frameStatus->ProgressBar1->setMaximum(max);
}

void TfrmMain::setProgressPosition(int position)
{
    frameStatus->ProgressBar1->setValue(position);
}

void TfrmMain::showOkBox(const QString &text)
{
    frameStatus->flush();
    if (!m_closed)
        MessageBox::ok(text, m_applicationTitle);
}

bool TfrmMain::askYesNo(const QString &text, const QString &caption)
{
    frameStatus->flush();
    return !m_closed && MessageBox::question(text, caption);
}

void TfrmMain::processPendingEvents()
{
    frameStatus->flushIfDue();
    if (m_sinceEventRound.isValid() && m_sinceEventRound.elapsed() < eventRoundMs)
        return;
    QCoreApplication::processEvents();
    m_sinceEventRound.start();
}

void TfrmMain::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TfrmMain::fileListChanged()
{
    frameDirsFiles->FillFileList();
    frameVorgaenge->reload();
}

void TfrmMain::constantsChanged()
{
    frameConstants->ShowConstants(m_project);
}
