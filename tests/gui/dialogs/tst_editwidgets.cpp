// The dialogs and widgets of the editing pages, driven as a user would: the
// file settings dialog with its three-state boxes, the directory dialog, the
// post-copy operation dialog with its choosers, drops of real files and
// directories on the file list, its clipboard copy and its title clicks.
#include "WidgetFixtures.h"
#include "gui/dialogs/DecideDirDialog.h"
#include "gui/dialogs/EditFilesDialog.h"
#include "gui/dialogs/EditPostRunsDialog.h"
#include "gui/widgets/DropWatch.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/FileListView.h"
#include "gui/widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>

namespace {

// Handed to the dialogs as the first part of their window titles; the message about an empty
// source carries it unchanged as its caption.
const QString title = QStringLiteral("Zielwerk - Version 0.1.0");

} // namespace

// Each test builds its own widgets and project, so there is no init or cleanup. What outlasts a
// test is the static state: the answers queued in MessageBox, the file names queued in FileDialog,
// and the clipboard. A test that queues something has to see it used up, or a later test would
// meet it.
class TestEditWidgets : public QObject
{
    Q_OBJECT

private slots:
    void editFilesShowsOneLine();
    void editFilesShowsSeveralLinesUndetermined();
    void threeStateBoxCycle();
    void editFilesReturnsWhatWasTyped();
    void okBeforeCancel_data();
    void okBeforeCancel();
    void decideDir_data();
    void decideDir();
    void editPostRunsWithChoosers();
    void dropDeliversLocalPaths();
    void dropIsCopyAndHandledAfterItsEvent_data();
    void dropIsCopyAndHandledAfterItsEvent();
    void fileListCopyAndTitleClicks();
    void dialogsStartInTheirFirstField_data();
    void dialogsStartInTheirFirstField();
    void emptySourceIsRefused_data();
    void emptySourceIsRefused();
    void everyFieldHasAnAccelerator_data();
    void everyFieldHasAnAccelerator();
};

// A single line is shown exactly. Its destination {frei} is not among the project's directories
// and still has to appear, so the box must accept texts outside its list. The flag is written in
// lower case here and still ticks its box, while the flag that is absent gives a plain unchecked
// box, not an undetermined one.
void TestEditWidgets::editFilesShowsOneLine()
{
    EditFilesDialog dialog(title);
    QCOMPARE(dialog.windowTitle(), title + QStringLiteral(" - Dateieinstellungen"));
    Project project; // the tables report their changes to it
    ProjectTable &dirs = project.tblDirs;
    dirs.InsertRow({QStringLiteral("tools"), QStringLiteral("/t")});
    // A directory without a name is offered too, as "{}". The expected list runs against the order
    // of insertion: tools, the empty name and main go in, main, the empty name and tools come out.
    dirs.InsertRow({QString(), QStringLiteral("/leer")});
    dirs.InsertRow({QStringLiteral("main"), QStringLiteral("/m")});
    dialog.fillFields(dirs, {{QStringLiteral("/q/a.dll"), QStringLiteral("{frei}"),
                              QStringLiteral("b.dll"), QStringLiteral("includesubdirs")}});
    QStringList offered;
    for (int i = 0; i < dialog.comboDestDirs->count(); ++i)
        offered << dialog.comboDestDirs->itemText(i);
    QCOMPARE(offered, QStringList({QStringLiteral("{main}"), QStringLiteral("{}"),
                                   QStringLiteral("{tools}")}));
    // After fillFields the table stands behind its last row, so a caller cannot count on the row
    // that was current before.
    QVERIFY(dirs.AtEnd());
    QCOMPARE(dirs.RowNumber(), 3);
    QCOMPARE(dialog.edSrcFile->text(), QStringLiteral("/q/a.dll"));
    QCOMPARE(dialog.comboDestDirs->currentText(), QStringLiteral("{frei}"));
    QCOMPARE(dialog.edZieldateiname->text(), QStringLiteral("b.dll"));
    QCOMPARE(dialog.chkIncludeSubdirs->checkState(), Qt::Checked);
    QCOMPARE(dialog.chkFileVersionCheck->checkState(), Qt::Unchecked);
}

// With more than one line the texts stay empty and both boxes are undetermined, even where the
// lines agree: neither line here has a flag, yet the boxes must not show "unchecked".
void TestEditWidgets::editFilesShowsSeveralLinesUndetermined()
{
    EditFilesDialog dialog(title);
    Project project; // the tables report their changes to it
    ProjectTable &dirs = project.tblDirs;
    // Filled with one line first, so that the second call has old texts to remove; without this
    // the empty fields would prove nothing.
    dialog.fillFields(dirs, {{QStringLiteral("/a"), QStringLiteral("{x}"), QStringLiteral("n")}});
    dialog.fillFields(dirs, {{QStringLiteral("/a"), QStringLiteral("{x}"), QStringLiteral("n")},
                             {QStringLiteral("/b"), QStringLiteral("{y}")}});
    QCOMPARE(dialog.edSrcFile->text(), QString());
    QCOMPARE(dialog.comboDestDirs->currentText(), QString());
    QCOMPARE(dialog.edZieldateiname->text(), QString());
    QCOMPARE(dialog.chkIncludeSubdirs->checkState(), Qt::PartiallyChecked);
    QCOMPARE(dialog.chkFileVersionCheck->checkState(), Qt::PartiallyChecked);
}

// The undetermined state can be set by the program but not reached again by clicking. From there
// the clicks give checked, unchecked, checked; an ordinary three-state QCheckBox would pass
// through the undetermined state again on the third click.
void TestEditWidgets::threeStateBoxCycle()
{
    TriStateCheckBox box(QStringLiteral("x"));
    box.setCheckState(Qt::PartiallyChecked);
    box.show();
    QList<Qt::CheckState> states;
    for (int click = 0; click < 3; ++click) {
        // The click goes near the left edge because a check box reacts only on its indicator and
        // text, not on the empty rest of its width.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, box.height() / 2));
        states << box.checkState();
    }
    QCOMPARE(states, QList<Qt::CheckState>({Qt::Checked, Qt::Unchecked, Qt::Checked}));
}

// Settings for several lines tell changed fields from untouched ones: the destination and the
// version check come back with their new values, the source as an empty text and the sub-directory
// box as undetermined.
void TestEditWidgets::editFilesReturnsWhatWasTyped()
{
    EditFilesDialog dialog(title);
    Project project; // the tables report their changes to it
    ProjectTable &dirs = project.tblDirs;
    dirs.InsertRow({QStringLiteral("main"), QStringLiteral("/m")});
    dialog.fillFields(dirs, {{QStringLiteral("/a"), QStringLiteral("{x}")},
                             {QStringLiteral("/b"), QStringLiteral("{y}")}});
    // Must be arranged before exec(), which does not return until the dialog is closed.
    whenShown(
        &dialog,
        [&] {
            // Index 0 is {main}, the only directory in the table.
            dialog.comboDestDirs->setCurrentIndex(0);
            QTest::mouseClick(dialog.chkFileVersionCheck, Qt::LeftButton, {},
                              QPoint(5, dialog.chkFileVersionCheck->height() / 2));
        },
        dialog.btnOK);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    const FileSettings settings = dialog.settings();
    QCOMPARE(settings.destination, QStringLiteral("{main}"));
    QCOMPARE(settings.source, QString());
    QCOMPARE(settings.includeSubdirs, Qt::PartiallyChecked);
    QCOMPARE(settings.fileVersionCheck, Qt::Checked);
}

// The rows hold object names, by which the tests find the dialogs. everyFieldHasAnAccelerator()
// uses the same rows, so a dialog added here must be created in both tests.
void TestEditWidgets::okBeforeCancel_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Dateieinstellungen") << QStringLiteral("editFilesDialog");
    QTest::newRow("Verzeichnisbestätigung") << QStringLiteral("decideDirDialog");
    QTest::newRow("Vorgangseinstellungen") << QStringLiteral("editPostRunsDialog");
}

// Whatever order the desktop gives accept and reject buttons, OK stands left
// of Abbrechen; Enter means OK, Esc means Abbrechen.
void TestEditWidgets::okBeforeCancel()
{
    QFETCH(QString, dialog);
    QWidget parent;
    // The dialogs belong to parent, which deletes them at the end of the test; the one wanted is
    // then looked up by its object name.
    new EditFilesDialog(title, &parent);
    new DecideDirDialog(title, &parent);
    new EditPostRunsDialog(title, &parent);
    auto *shown = parent.findChild<QDialog *>(dialog);
    QVERIFY(shown);
    auto *ok = shown->findChild<QPushButton *>(QStringLiteral("btnOK"));
    auto *cancel = shown->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QVERIFY(ok && cancel);
    // A source, which the file settings take only when it is not empty.
    if (auto *editFiles = qobject_cast<EditFilesDialog *>(shown))
        editFiles->edSrcFile->setText(QStringLiteral("/q/a"));
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QVERIFY(ok->mapTo(shown, QPoint()).x() < cancel->mapTo(shown, QPoint()).x());
    QVERIFY(ok->isDefault());
    // The dialog is shown without exec(), so its result is read from this signal. Escape hides the
    // dialog, which is why it is shown a second time before the click on OK; the count going from
    // 1 to 2 proves that each way of closing reports once.
    QSignalSpy finished(shown, &QDialog::finished);
    QTest::keyClick(shown, Qt::Key_Escape);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.constLast().constFirst().toInt(), int(QDialog::Rejected));
    shown->show();
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.constLast().constFirst().toInt(), int(QDialog::Accepted));
}

// "second" picks the radio button for the directory alone, "tick" sets the sub-directory box and
// "confirm" ends with OK instead of Cancel. The box is ticked only in rows that also pick the
// second button, since it is disabled otherwise.
void TestEditWidgets::decideDir_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("einzeln") << false << false << true;
    QTest::newRow("nur Verzeichnis mit Haken") << true << true << true;
    QTest::newRow("nur Verzeichnis ohne Haken") << true << false << true;
    // A cancelled decision still carries the choices as they stood: eachFile is false and
    // includeSubDirs true here. Callers must therefore look at confirmed before they use the rest.
    QTest::newRow("abgebrochen") << true << true << false;
}

void TestEditWidgets::decideDir()
{
    QFETCH(bool, second);
    QFETCH(bool, tick);
    QFETCH(bool, confirm);
    DecideDirDialog dialog(title);
    QCOMPARE(dialog.windowTitle(), title + QStringLiteral(" - Verzeichnisbestätigung"));
    // Starts as false, so the check after decide() also fails when the step inside the dialog
    // never ran.
    bool disabledAtFirst = false;
    whenShown(
        &dialog,
        [&] {
            QCOMPARE(dialog.edDirname->text(), QStringLiteral("App"));
            disabledAtFirst = !dialog.chkIncludeSubDirs->isEnabled() &&
                              dialog.rbDirFiles->isChecked() &&
                              !dialog.chkIncludeSubDirs->isChecked();
            if (second)
                QTest::mouseClick(dialog.rbDirOnly, Qt::LeftButton, {}, QPoint(5, 5));
            // Enabled exactly when the second choice was clicked; in the row "einzeln" nothing was
            // clicked and the box stays disabled.
            QCOMPARE(dialog.chkIncludeSubDirs->isEnabled(), second);
            if (tick)
                dialog.chkIncludeSubDirs->setChecked(true);
        },
        confirm ? dialog.btnOK : dialog.btnCancel);
    const DirectoryDecision decision = dialog.decide(QStringLiteral("App"));
    QVERIFY(disabledAtFirst);
    QCOMPARE(decision.confirmed, confirm);
    QCOMPARE(decision.eachFile, !second);
    QCOMPARE(decision.includeSubDirs, tick);

    // The next showing starts afresh.
    whenShown(
        &dialog,
        [&] {
            QVERIFY(dialog.rbDirFiles->isChecked());
            QVERIFY(!dialog.chkIncludeSubDirs->isChecked());
            QVERIFY(!dialog.chkIncludeSubDirs->isEnabled());
        },
        dialog.btnOK);
    QVERIFY(dialog.decide(QStringLiteral("B")).eachFile);
}

// The fields go into edit() by reference and come back changed after OK. The two paths are
// replaced by what the choosers deliver, while the parameters keep "-q" because their chooser was
// cancelled.
void TestEditWidgets::editPostRunsWithChoosers()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("iscc"));
    const QString folder = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(folder);
    EditPostRunsDialog dialog(title);
    QCOMPARE(dialog.windowTitle(), title + QStringLiteral(" - Vorgangseinstellungen"));
    PostRunFields fields{QStringLiteral("{%INNOSETUPPATH%}/x"), QStringLiteral("-q"), QString(),
                         true, false};
    whenShown(
        &dialog,
        [&] {
            QCOMPARE(dialog.edCmdline->text(), QStringLiteral("{%INNOSETUPPATH%}/x"));
            QVERIFY(dialog.chkCaptureOutput->isChecked());
            // Each name has to be queued before the click that opens its chooser, as the click is
            // what uses it. The check for pending names after edit() shows that all three choosers
            // really asked.
            FileDialog::setNextFileName(program);
            QTest::mouseClick(dialog.btnCmdline, Qt::LeftButton);
            FileDialog::setNextFileName(folder);
            QTest::mouseClick(dialog.btnWorkingDir, Qt::LeftButton);
            FileDialog::setNextFileName(QString()); // cancelled: the field stays
            QTest::mouseClick(dialog.btnParams, Qt::LeftButton);
            dialog.chkDeactivated->setChecked(true);
        },
        dialog.btnOK);
    QVERIFY(dialog.edit(fields));
    QVERIFY(!FileDialog::hasPendingFileNames());
    QCOMPARE(fields.cmdline, program);
    QCOMPARE(fields.params, QStringLiteral("-q"));
    QCOMPARE(fields.workdir, folder);
    QVERIFY(fields.captureOutput && fields.deactivated);
    // The folder chooser is left at the folder picked last. QDir brings its path into the same
    // form as the expected one before they are compared.
    QCOMPARE(QDir(dialog.dlgFolder->directory()).absolutePath(), folder);

    // Cancel hands nothing back; the next showing is filled anew.
    PostRunFields other;
    other.cmdline = QStringLiteral("/b");
    whenShown(
        &dialog, [&] { QCOMPARE(dialog.edWorkingDir->text(), QString()); }, dialog.btnCancel);
    QVERIFY(!dialog.edit(other));
    QCOMPARE(other.cmdline, QStringLiteral("/b"));
}

// A mixed drop is taken but hands on only the local paths, in their order and without the slash
// that ends the directory's URL. A drop with nothing but a web address is refused and sends no
// signal, so the count stays at 1.
void TestEditWidgets::dropDeliversLocalPaths()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    const QString sub = dir.filePath(QStringLiteral("Sub"));
    QDir().mkpath(sub);
    FileListView view;
    FileListModel model;
    view.setListModel(&model);
    // Owned by the view. The drops are sent to the viewport because in a scroll area that is the
    // widget under the mouse.
    auto *watch = new DropWatch(QStringLiteral("filesDropWatch"), &view);
    QSignalSpy dropped(watch, &DropWatch::filesDropped);
    view.show();
    QVERIFY(
        sendDrop(view.viewport(), {QUrl::fromLocalFile(file), QUrl(QStringLiteral("https://x/y")),
                                   QUrl::fromLocalFile(sub + u'/')}));
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.constFirst().constFirst().toStringList(), QStringList({file, sub}));
    QVERIFY(!sendDrop(view.viewport(), {QUrl(QStringLiteral("https://x/y"))}));
    QCOMPARE(dropped.size(), 1);
}

// What decides is whether copying is among the offered actions: copy and move together are taken,
// move alone is refused already on entering.
void TestEditWidgets::dropIsCopyAndHandledAfterItsEvent_data()
{
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Kopieren") << Qt::DropActions(Qt::CopyAction) << true;
    QTest::newRow("Umschalt schlägt Verschieben vor") << (Qt::CopyAction | Qt::MoveAction) << true;
    QTest::newRow("nur Verschieben") << Qt::DropActions(Qt::MoveAction) << false;
}

// The source is told "copy" whatever it proposed, and the paths are handed
// on only after the drop event has returned to the source.
void TestEditWidgets::dropIsCopyAndHandledAfterItsEvent()
{
    QFETCH(Qt::DropActions, offered);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    FileListView view;
    auto *watch = new DropWatch(QStringLiteral("filesDropWatch"), &view);
    QSignalSpy dropped(watch, &DropWatch::filesDropped);
    view.show();
    const DropOutcome outcome =
        sendDropEvent(view.viewport(), {QUrl::fromLocalFile(dir.path())}, offered);
    QCOMPARE(outcome.entered, taken);
    QCOMPARE(outcome.accepted, taken);
    // For a refused drop the action says nothing, so it is compared only where the drop was taken.
    if (taken)
        QCOMPARE(outcome.action, Qt::CopyAction);
    QCOMPARE(dropped.size(), 0);
    // Delivers just the calls queued for the watch, without running a whole event loop. The count
    // must be 0 before this line and 1 after it, which shows that the signal was put off and not
    // lost.
    QCoreApplication::sendPostedEvents(watch, QEvent::MetaCall);
    QCOMPARE(dropped.size(), taken ? 1 : 0);
}

// Uses two lines in the order /b, /a, with destinations {main} and {x}, so that sorting by
// destination ascending keeps this order and descending turns it round.
void TestEditWidgets::fileListCopyAndTitleClicks()
{
    FileListView view;
    FileListModel model;
    view.setListModel(&model);
    model.setLines({{QStringLiteral("/b"), QStringLiteral("{main}")},
                    {QStringLiteral("/a"), QStringLiteral("{x}"), QStringLiteral("n"),
                     QStringLiteral("IncludeSubDirs")}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy keys(&view, &FileListView::keyUp);

    view.selectRow(0);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // A title row comes first, then one row for each selected line. Empty fields keep their tabs:
    // /b has neither a target name nor flags, so its row ends in two tabs and the line break.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Quelldatei\tZiel\tZieldateiname\tFlags\n/b\t{main}\t\t\n"));
    view.clearSelection();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // With nothing selected the whole list is copied: the title row and both lines make three line
    // breaks.
    QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 3);
    // QTest releases C before Ctrl, so the first signal belongs to C and still reports Ctrl as
    // held.
    QCOMPARE(keys.constFirst().at(0).toInt(), int(Qt::Key_C)); // then Ctrl itself
    QCOMPARE(keys.constFirst().at(1).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);

    // The position among the entries comes first, the lines in its order.
    QHeaderView *header = view.horizontalHeader();
    // Asks which column lies two pixels from the left edge. The number column is shown first
    // although its place in the model is another, so code must not take the visible order for the
    // column index.
    QCOMPARE(header->logicalIndexAt(2), int(FileListModel::Nr));
    QCOMPARE(view.model()->index(0, FileListModel::Nr).data().toString(), QStringLiteral("1"));
    // The position is looked up by the column's index in the model, so it holds even with the
    // number column moved to the front. Five pixels further in, the click keeps off the border,
    // where a press can start a resize.
    const QPoint ziel(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ziel);
    // Read from the model and not from the view: a title click reorders the stored lines
    // themselves.
    QCOMPARE(model.lines().constFirst()[FilesCol::ziel], QStringLiteral("{main}"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ziel);
    QCOMPARE(model.lines().constFirst()[FilesCol::ziel], QStringLiteral("{x}"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(header->sortIndicatorSection(), 1);
}

// "first" is the object name of the widget expected to have the focus when the dialog appears.
void TestEditWidgets::dialogsStartInTheirFirstField_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("first");
    QTest::newRow("Dateieinstellungen")
        << QStringLiteral("editFilesDialog") << QStringLiteral("edSrcFile");
    QTest::newRow("Verzeichnisbestätigung")
        << QStringLiteral("decideDirDialog") << QStringLiteral("rbDirFiles");
}

// Every showing starts in the first field the user fills in, whichever field
// the last use ended in; never in the read-only directory name.
void TestEditWidgets::dialogsStartInTheirFirstField()
{
    QFETCH(QString, dialog);
    QFETCH(QString, first);
    QWidget parent;
    auto *editFiles = new EditFilesDialog(title, &parent);
    auto *decideDir = new DecideDirDialog(title, &parent);
    auto *shown = parent.findChild<QDialog *>(dialog);
    Project project; // the tables report their changes to it
    ProjectTable &dirs = project.tblDirs;
    QStringList focused;
    // Two showings are needed: the first one ends with the focus moved elsewhere, and only the
    // second can show that the dialog puts it back.
    for (int showing = 0; showing < 2; ++showing) {
        whenShown(
            shown,
            [&] {
                // Asks the dialog for its own focus widget, not the application, so the answer
                // does not depend on whether the window is active. A dialog without one is
                // recorded as an empty name and fails the comparison at the end.
                const QWidget *focus = shown->focusWidget();
                focused << (focus ? focus->objectName() : QString());
                // The user ends this use in the last box.
                shown->findChildren<QCheckBox *>().constLast()->setFocus();
            },
            shown->findChild<QPushButton *>(QStringLiteral("btnCancel")));
        // The two dialogs open differently: the file settings are filled and then run with exec(),
        // while decide() fills and runs its dialog in one call.
        if (shown == editFiles) {
            editFiles->fillFields(dirs, {{QStringLiteral("/a"), QStringLiteral("{main}")}});
            editFiles->exec();
        } else {
            decideDir->decide(QStringLiteral("App"));
        }
    }
    QCOMPARE(focused, QStringList({first, first}));
}

// "lines" is the number of selected lines. With several of them an empty source is allowed, as it
// means that each keeps its own; spaces are not empty in this sense and are refused for one line
// and for several.
void TestEditWidgets::emptySourceIsRefused_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("refused");
    QTest::newRow("eine Zeile, leer") << 1 << QString() << true;
    QTest::newRow("eine Zeile, nur Leerzeichen") << 1 << QStringLiteral("   ") << true;
    QTest::newRow("eine Zeile, Quelle") << 1 << QStringLiteral("/q/a.txt") << false;
    QTest::newRow("mehrere Zeilen, leer lässt die Quellen") << 2 << QString() << false;
    QTest::newRow("mehrere Zeilen, nur Leerzeichen") << 2 << QStringLiteral(" ") << true;
}

// OK that would store an empty source is refused with a message; the
// dialog stays open in the source field, and only Cancel closes it then.
void TestEditWidgets::emptySourceIsRefused()
{
    QFETCH(int, lines);
    QFETCH(QString, source);
    QFETCH(bool, refused);
    EditFilesDialog dialog(title);
    Project project; // the tables report their changes to it
    ProjectTable &dirs = project.tblDirs;
    QList<FileLine> selected = {{QStringLiteral("/alt/a"), QStringLiteral("{main}")}};
    if (lines == 2)
        selected << FileLine{QStringLiteral("/alt/b"), QStringLiteral("{main}")};
    dialog.fillFields(dirs, selected);
    // Both calls clear what earlier tests may have left in MessageBox, which would otherwise be
    // counted as messages of this dialog or answer its question.
    MessageBox::takeAnswered();
    MessageBox::discardNextAnswers();
    bool stillOpen = false;
    // Runs inside the event loop of exec(). The step clicks OK itself because it has to look at
    // the dialog between that click and the closing one.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.edSrcFile->setText(source);
        // Queued only where a message is expected: an answer nobody asks for would remain and fail
        // the last check of the test.
        if (refused)
            MessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        stillOpen = dialog.isVisible();
        // A refused OK leaves exec() running, so Cancel has to end it; the result is then
        // Rejected.
        if (stillOpen) {
            QCOMPARE(dialog.focusWidget(), dialog.edSrcFile);
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        }
    });
    const int result = dialog.exec();
    QCOMPARE(stillOpen, refused);
    QCOMPARE(result, int(refused ? QDialog::Rejected : QDialog::Accepted));
    QStringList told;
    for (const MessageBox::Shown &box : MessageBox::takeAnswered())
        told << box.caption + u'|' + box.text;
    QCOMPARE(told, refused ? QStringList{title + QStringLiteral("|Bitte eine Quelldatei angeben.")}
                           : QStringList());
    // Together with the list of messages this shows that the queued answer was used by the one
    // message box expected.
    QVERIFY(!MessageBox::hasPendingAnswers());
}

void TestEditWidgets::everyFieldHasAnAccelerator_data()
{
    okBeforeCancel_data();
}

// Alt and each field's underlined letter reach that field, in all three
// dialogs, and no two controls of a dialog share a letter.
void TestEditWidgets::everyFieldHasAnAccelerator()
{
    QFETCH(QString, dialog);
    QWidget parent;
    new EditFilesDialog(title, &parent);
    new DecideDirDialog(title, &parent);
    new EditPostRunsDialog(title, &parent);
    auto *shown = parent.findChild<QDialog *>(dialog);
    shown->show();
    shown->activateWindow();
    // Shortcuts work only in the active window, so being visible is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(shown));

    QList<QWidget *> fields;
    for (QWidget *widget : shown->findChildren<QWidget *>()) {
        const bool input = qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) ||
                           qobject_cast<QCheckBox *>(widget) ||
                           qobject_cast<QRadioButton *>(widget);
        // Not the choosers' own fields: they are windows of their own.
        if (input && widget->window() == shown &&
            !qobject_cast<QComboBox *>(widget->parentWidget()))
            fields << widget;
    }
    // Guards against a search that finds nothing, with which the loop below would pass without
    // checking anything.
    QVERIFY(fields.size() >= 3);
    QStringList letters;
    // A button without a letter adds an empty text, so two such buttons in one dialog would count
    // as sharing a letter.
    for (QPushButton *button : shown->findChildren<QPushButton *>()) {
        if (button->window() == shown)
            letters << QKeySequence::mnemonic(button->text()).toString();
    }
    for (QWidget *field : std::as_const(fields)) {
        // Check boxes and radio buttons carry the letter in their own text; line edits and combo
        // boxes get it from the label that names them as its buddy.
        QKeySequence key;
        if (auto *button = qobject_cast<QAbstractButton *>(field))
            key = QKeySequence::mnemonic(button->text());
        for (QLabel *label : shown->findChildren<QLabel *>()) {
            if (label->buddy() == field)
                key = QKeySequence::mnemonic(label->text());
        }
        QVERIFY2(!key.isEmpty(), qPrintable(field->objectName()));
        letters << key.toString();
        // The sub-directory box waits for the second choice.
        if (!field->isEnabled()) {
            QTest::keySequence(shown, QKeySequence(QStringLiteral("Alt+N")));
            QTRY_VERIFY(field->isEnabled());
        }
        // Takes the focus away from the previous field, so that it can reach this one only through
        // the key.
        shown->setFocus();
        QTest::keySequence(shown, key);
        QWidget *focus = QApplication::focusWidget();
        // In an editable combo box the focus may lie in the inner line edit, so a child of the
        // field counts as the field.
        QVERIFY2(focus == field || field->isAncestorOf(focus),
                 qPrintable(field->objectName() + QStringLiteral(" <- ") + key.toString()));
    }
    // A set drops duplicates: the letters O, A, Q, Q would give 3 against 4 and fail.
    QCOMPARE(QSet<QString>(letters.cbegin(), letters.cend()).size(), letters.size());
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestEditWidgets)
#include "tst_editwidgets.moc"
