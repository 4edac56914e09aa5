// At double scale (QT_SCALE_FACTOR=2) on a screen of 1280 x 900 pixels, 640 x
// 450 in Qt's lengths, each dialog of the window, its file choosers and the
// message boxes it shows fit the screen with all their buttons, and no check box or choice
// shows less than its whole text: long ones wrap into lines.
#include "core/editing/FileListModel.h"
#include "core/postrun/PostRunEditing.h"
#include "core/project/Project.h"
#include "gui/MainWindow.h"
#include "gui/dialogs/DecideDirDialog.h"
#include "gui/dialogs/EditFilesDialog.h"
#include "gui/dialogs/EditPostRunsDialog.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString longPath = QStringLiteral("/home/anwender/Projekte/Auslieferung/") +
                         QString(160, u'x') +
                         QStringLiteral("/Programmdateien mit langen Namen/Anwendung.exe");

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Checks the window that is modal at the moment and closes it.
void checkAndClose(bool *checked)
{
    QWidget *window = QApplication::activeModalWidget();
    QVERIFY(window);
    // Closed also where a check fails, so that the test goes on.
    const auto close = qScopeGuard([window] { window->close(); });
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(window->objectName() + u' ' + describe(frame)));
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(window))
            continue;
        const QRect place(button->mapToGlobal(QPoint()), button->size());
        QVERIFY2(screen.contains(place), qPrintable(button->text() + u' ' + describe(place)));
        // A check box or choice shows its whole text, in one line or more.
        if (!qobject_cast<const QCheckBox *>(button) && !qobject_cast<const QRadioButton *>(button))
            continue;
        const bool whole = button->hasHeightForWidth()
                               ? button->height() >= button->heightForWidth(button->width())
                               : button->width() >= button->sizeHint().width();
        QVERIFY2(whole, qPrintable(button->text() + u' ' + describe(place)));
    }
    *checked = true;
}

// Opens what open shows modally, checked and closed from inside its loop.
void checkModal(const std::function<void()> &open)
{
    bool checked = false;
    QTimer::singleShot(0, qApp, [&checked] { checkAndClose(&checked); });
    open();
    QVERIFY(checked);
}

} // namespace

class TestDialogFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dialogsFit_data();
    void dialogsFit();
    void messageBoxesFit_data();
    void messageBoxesFit();

private:
    std::unique_ptr<Project> m_project;
    std::unique_ptr<MainWindow> m_window;
};

void TestDialogFit::initTestCase()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->geometry().size(), QSize(640, 450));
    QCOMPARE(screen->devicePixelRatio(), 2.0);
}

void TestDialogFit::init()
{
    m_project = std::make_unique<Project>();
    m_window = std::make_unique<MainWindow>(*m_project);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDialogFit::cleanup()
{
    m_window.reset();
    m_project.reset();
}

void TestDialogFit::dialogsFit_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Dateieinstellungen") << QStringLiteral("editFilesDialog");
    QTest::newRow("Verzeichnisbestätigung") << QStringLiteral("decideDirDialog");
    QTest::newRow("Vorgangseinstellungen") << QStringLiteral("editPostRunsDialog");
    QTest::newRow("Projekt laden") << QStringLiteral("dlgOpenProject");
    QTest::newRow("Dateien hinzufügen") << QStringLiteral("dlgAddFiles");
}

void TestDialogFit::dialogsFit()
{
    QFETCH(QString, dialog);
    if (dialog == u"editFilesDialog") {
        m_project->tblDirs.InsertRow({QStringLiteral("main"), QStringLiteral("/ziel")});
        FileLine line;
        line[FilesCol::datei] = longPath;
        line[FilesCol::ziel] = QStringLiteral("{main}");
        m_window->editFilesDialog->fillFields(m_project->tblDirs, {line});
        checkModal([this] { m_window->editFilesDialog->exec(); });
    } else if (dialog == u"decideDirDialog") {
        checkModal([this] { m_window->decideDirDialog->decide(longPath); });
    } else if (dialog == u"editPostRunsDialog") {
        PostRunFields fields{longPath, longPath, longPath, true, false};
        checkModal([this, &fields] { m_window->editPostRunsDialog->edit(fields); });
    } else {
        // Qt's own chooser: there is no desktop's here.
        auto *chooser = m_window->findChild<QFileDialog *>(dialog);
        QVERIFY(chooser);
        checkModal([chooser] { FileDialog::exec(*chooser); });
    }
}

void TestDialogFit::messageBoxesFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("question");
    QTest::newRow("Kopierfehler")
        << QStringLiteral("Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler aufgetreten "
                          "(No such file or directory).")
               .arg(longPath, longPath)
        << QStringLiteral("Zielwerk") << false;
    QTest::newRow("Löschfrage") << QStringLiteral(
                                       "Sollen die selektierten Einträge wirklich gelöscht werden?")
                                << QStringLiteral("Sicherheitsabfrage") << true;
}

void TestDialogFit::messageBoxesFit()
{
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(bool, question);
    checkModal([&] {
        if (question)
            MessageBox::question(text, caption);
        else
            MessageBox::ok(text, caption);
    });
}

QTEST_MAIN(TestDialogFit)
#include "tst_dialogfit.moc"
