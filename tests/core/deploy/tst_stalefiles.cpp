/*
 * Deploys small projects into a temporary target and checks which files and directories a later
 * deploy clears away, which it leaves, and what it says about them. A typical test deploys once so
 * that a manifest of the placed files exists, changes the project, the source or the target,
 * deploys again, and compares the status lines and the disk with what it expects. The manifest is
 * found through the project's path and is the link between two runs, so the first deploy has to
 * come before the change. The expected messages are built by small helpers at the top, and
 * sweepLines picks the matching ones out of a run's output.
 */
#include "core/deploy/Deploy.h"
#include "core/deploy/DeployManifest.h"
#include "core/project/Project.h"
#include "core/project/ProjectFile.h"
#include "core/ui/UserInterface.h"

#include "FileAttributes.h"
#include "ManifestBytes.h"
#include "ProjectText.h"
#include "RecordingUi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QStringList>;

// Inserts from the last row to the first, so that the table is walked in the order the rows are
// written in the test. The expected sweep lines rely on that order. QVERIFY returns from the
// function it stands in, which is why the helper returns void.
void fillTable(ProjectTable &table, const Rows &rows)
{
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        QVERIFY(table.InsertRow(rows.at(i)));
}

// Deletes the row of tblFiles whose source is source.
void dropEntry(Project &project, const QString &source)
{
    // Walks the table with its own cursor, so the current row of tblFiles is a different one
    // afterwards. Callers that insert next call MoveFirst again. Only the first match is deleted.
    ProjectTable &files = project.tblFiles;
    for (files.MoveFirst(); !files.AtEnd(); files.MoveNext()) {
        if (files.ColumnText(FilesCol::datei) == source) {
            files.DeleteRow();
            return;
        }
    }
    // Reached only when no row matched: a mistyped source fails here instead of letting a test
    // pass without its change.
    QFAIL(qPrintable(u"no entry "_s + source));
}

QString removedLine(const QString &path)
{
    return u"    Veraltete Datei entfernt: \"%1\""_s.arg(path);
}

// The line for a file the manifest lists but whose state on disk is no longer the recorded one.
QString keptLine(const QString &path)
{
    return u"    Veraltete Datei \"%1\" wurde seit dem letzten Deploy geändert und bleibt "
           "erhalten."_s.arg(path);
}

// Unlike the removal lines this one starts with the path, so sweepLines recognises it by its
// ending "wird nicht entfernt".
QString notWrittenLine(const QString &path)
{
    return u"    \"%1\" hat kein Deploy dieses Projekts geschrieben und wird nicht entfernt."_s.arg(
        path);
}

QString directoryLine(const QString &path)
{
    return u"    Leeres Verzeichnis entfernt: \"%1\""_s.arg(path);
}

// The closing total, in the order files removed, files changed and kept, directories removed. It
// has no indentation, which keeps it out of sweepLines; tests look for it separately.
QString countsLine(int removed, int kept, int directories)
{
    return u"Veraltete Dateien entfernt: %1, geändert und behalten: %2; leere Verzeichnisse "
           "entfernt: %3."_s.arg(removed)
               .arg(kept)
               .arg(directories);
}

// The lines of a run that name a stale file or directory, in order.
QStringList sweepLines(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines) {
        // The four leading spaces matter: they tell the line of a single file from the total,
        // which starts with "Veraltete Dateien" at the margin. "Würde" catches the lines of a dry
        // run, and the last condition those about files left alone because of a link, a foreign
        // destination or an unknown writer.
        if (line.startsWith(u"    Veraltete Datei"_s) || line.startsWith(u"    Würde "_s) ||
            line.startsWith(u"    Leeres Verzeichnis"_s) || line.contains(u"wird nicht entfernt"_s))
            result << line;
    }
    return result;
}

} // namespace

// One object serves all the tests, so its members outlive a single test; init gives each run fresh
// paths and a fresh run state.
class TestStaleFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void removesWhatTheRunNoLongerPlaces_data();
    void removesWhatTheRunNoLongerPlaces();
    void keepsHandPlacedAndChangedFiles();
    void brokenCopyPhaseRemovesNothing_data();
    void brokenCopyPhaseRemovesNothing();
    void settingOffRemovesNothingAndSavesAsBefore();
    void settingSavedAndLoaded();
    void twoProjectsIntoOneTarget();
    void linkInTargetIsNotFollowed();
    void outsideTheDestinationsStays();
    void unusableManifest_data();
    void unusableManifest();
    void dryRunListsWhatTheRunRemoves();
    void versionOneManifest();
    void manifestHoldsPlainPaths();

private:
    // A source with two files and a tree, deployed into m_dst by m_project.
    void makeProject(Project &project, const QString &projectFile = u"projekt.prj"_s);
    void deploy(Project &project, RecordingUi &ui, bool expected = true);

    // Optional so that it can be replaced, in init and also in the middle of a test after a
    // cancelled run.
    std::optional<ScopedRunState> m_runState;
    QTemporaryDir m_dir;
    QString m_src;
    QString m_dst;
    QString m_base;
};

// Qt Test calls this before each test function and again before each data row.
void TestStaleFiles::init()
{
    QVERIFY(m_dir.isValid());
    // Counts the runs, since m_dir is shared: the first works in lauf1, the second in lauf2.
    // Neither files nor project paths, and with them manifests, carry over from one run to the
    // next.
    static int run = 0;
    ++run;
    m_base = m_dir.filePath(u"lauf%1"_s.arg(run));
    m_src = m_base + u"/Quelle"_s;
    // The umlaut takes a path outside ASCII through the manifest and the messages in each test
    // that uses m_dst.
    m_dst = m_base + u"/Zielö"_s;
    // emplace destroys the old state before it constructs the new one, so the two scopes never
    // overlap.
    m_runState.emplace();
}

void TestStaleFiles::makeProject(Project &project, const QString &projectFile)
{
    writeFile(m_src + u"/a.txt"_s, "a");
    writeFile(m_src + u"/b.txt"_s, "bb");
    writeFile(m_src + u"/baum/x.txt"_s, "xxx");
    writeFile(m_src + u"/baum/unter/y.txt"_s, "yyyy");
    fillTable(project.tblDirs, {{u"main"_s, m_dst}});
    fillTable(project.tblFiles,
              {{m_src + u"/a.txt"_s, u"{main}"_s},
               {m_src + u"/b.txt"_s, u"{main}/tief"_s},
               {m_src + u"/baum/*.*"_s, u"{main}/baum"_s, QString(), IncludeSubDirs + u' '}});
    // Only the path is set; no project file is written here. The path is what ManifestPath and
    // ReadManifest go by, so two projects in one test need different names.
    project.ProjectPath = m_base + u'/' + projectFile;
    project.RemoveStaleFiles = true;
}

// Clears the recorded output first, so that what a test reads afterwards comes from this run
// alone. Anything needed from an earlier run has to be copied out before the call.
void TestStaleFiles::deploy(Project &project, RecordingUi &ui, bool expected)
{
    ui.statusLines.clear();
    ui.okBoxes.clear();
    QCOMPARE(RunDeploy(project), expected);
}

void TestStaleFiles::removesWhatTheRunNoLongerPlaces_data()
{
    QTest::addColumn<int>("before"); // 0: nothing, 1: a redeploy, 2: b.txt touched and redeployed
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("removed");     // below the target
    QTest::addColumn<QStringList>("directories"); // removed, below the target
    QTest::addColumn<QStringList>("present");

    QTest::newRow("Eintrag entfernt")
        << 0 << 0 << QStringList{u"tief/b.txt"_s} << QStringList{u"tief"_s}
        << QStringList{u"a.txt"_s, u"baum/x.txt"_s, u"baum/unter/y.txt"_s};
    // The table stays as it is; the tree entry simply finds x2.txt instead of x.txt. The new file
    // keeps baum occupied, so no directory is expected to go.
    QTest::newRow("Quelldatei umbenannt")
        << 0 << 1 << QStringList{u"baum/x.txt"_s} << QStringList()
        << QStringList{u"a.txt"_s, u"tief/b.txt"_s, u"baum/x2.txt"_s, u"baum/unter/y.txt"_s};
    QTest::newRow("Datei im Quellbaum gelöscht")
        << 0 << 2 << QStringList{u"baum/unter/y.txt"_s} << QStringList{u"baum/unter"_s}
        << QStringList{u"a.txt"_s, u"tief/b.txt"_s, u"baum/x.txt"_s};
    // The state a run that found its targets equal, or only set their time,
    // leaves in the manifest is the one the next run meets.
    QTest::newRow("Eintrag entfernt nach unverändertem Deploy")
        << 1 << 0 << QStringList{u"tief/b.txt"_s} << QStringList{u"tief"_s}
        << QStringList{u"a.txt"_s, u"baum/x.txt"_s, u"baum/unter/y.txt"_s};
    QTest::newRow("Eintrag entfernt nach angepasster Zeit")
        << 2 << 0 << QStringList{u"tief/b.txt"_s} << QStringList{u"tief"_s}
        << QStringList{u"a.txt"_s, u"baum/x.txt"_s, u"baum/unter/y.txt"_s};
}

void TestStaleFiles::removesWhatTheRunNoLongerPlaces()
{
    QFETCH(int, before);
    QFETCH(int, change);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, directories);
    QFETCH(QStringList, present);

    RecordingUi ui;
    Project project;
    makeProject(project);
    deploy(project, ui);
    QVERIFY(QFileInfo::exists(m_dst + u"/baum/unter/y.txt"_s));
    // Contents stay "bb" and only the time of the source changes, so the redeploy has a time to
    // adjust in the target but nothing new to place.
    if (before == 2)
        setTime(m_src + u"/b.txt"_s, {1000000000, 0});
    if (before > 0) {
        // The redeploy in between must find nothing stale, or the final run would not be the one
        // that removes.
        deploy(project, ui);
        QCOMPARE(sweepLines(ui.statusLines), QStringList());
    }

    switch (change) {
    case 0:
        dropEntry(project, m_src + u"/b.txt"_s);
        break;
    case 1:
        QVERIFY(QFile::rename(m_src + u"/baum/x.txt"_s, m_src + u"/baum/x2.txt"_s));
        break;
    case 2:
        QVERIFY(QFile::remove(m_src + u"/baum/unter/y.txt"_s));
        break;
    }
    deploy(project, ui);

    // Files come first and directories after them, as a directory can go only once it is empty.
    // For the first row this gives the line for tief/b.txt, then the one for tief, and the total
    // 1, 0, 1.
    QStringList expected;
    for (const QString &file : std::as_const(removed)) {
        expected << removedLine(m_dst + u'/' + file);
        QVERIFY2(!QFileInfo::exists(m_dst + u'/' + file), qPrintable(file));
    }
    for (const QString &directory : std::as_const(directories)) {
        expected << directoryLine(m_dst + u'/' + directory);
        QVERIFY2(!QFileInfo::exists(m_dst + u'/' + directory), qPrintable(directory));
    }
    QCOMPARE(sweepLines(ui.statusLines), expected);
    QVERIFY(ui.statusLines.contains(countsLine(int(removed.size()), 0, int(directories.size()))));
    QCOMPARE(ui.statusLines.last(), u"Deploy erfolgreich beendet"_s);
    for (const QString &file : std::as_const(present))
        QVERIFY2(QFileInfo::exists(m_dst + u'/' + file), qPrintable(file));

    // Once removed, a file is forgotten: the next run has nothing to remove.
    deploy(project, ui);
    QCOMPARE(sweepLines(ui.statusLines), QStringList());
    QVERIFY(ui.statusLines.contains(countsLine(0, 0, 0)));
}

// The manifest decides what may go: the hand.txt files are in no list and are not even mentioned,
// b.txt is listed but was edited, and only y.txt is both listed and unchanged.
void TestStaleFiles::keepsHandPlacedAndChangedFiles()
{
    RecordingUi ui;
    Project project;
    makeProject(project);
    deploy(project, ui);

    writeFile(m_dst + u"/hand.txt"_s, "von Hand");
    writeFile(m_dst + u"/baum/unter/hand.txt"_s, "von Hand");
    writeFile(m_dst + u"/tief/b.txt"_s, "bearbeitet");
    dropEntry(project, m_src + u"/b.txt"_s);
    QVERIFY(QFile::remove(m_src + u"/baum/unter/y.txt"_s));
    deploy(project, ui);

    QCOMPARE(sweepLines(ui.statusLines),
             QStringList({keptLine(m_dst + u"/tief/b.txt"_s),
                          removedLine(m_dst + u"/baum/unter/y.txt"_s)}));
    // One removed, one kept, and no directory: the edited b.txt still occupies tief, and hand.txt
    // occupies baum/unter.
    QVERIFY(ui.statusLines.contains(countsLine(1, 1, 0)));
    QCOMPARE(readAll(m_dst + u"/tief/b.txt"_s), "bearbeitet");
    QCOMPARE(readAll(m_dst + u"/hand.txt"_s), "von Hand");
    QCOMPARE(readAll(m_dst + u"/baum/unter/hand.txt"_s), "von Hand");
    QVERIFY(!QFileInfo::exists(m_dst + u"/baum/unter/y.txt"_s));
    // Keeping a changed file is told in the status lines only, without a message box to confirm.
    QCOMPARE(ui.okBoxes, QStringList());
}

void TestStaleFiles::brokenCopyPhaseRemovesNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("Fehler beim Kopieren") << false;
    QTest::newRow("Abbruch") << true;
}

// Runs three deploys: a complete one, one that fails or is cancelled, and a complete one that has
// to catch up on what the second left undone.
void TestStaleFiles::brokenCopyPhaseRemovesNothing()
{
    QFETCH(bool, cancel);

    RecordingUi ui;
    Project project;
    makeProject(project);
    deploy(project, ui);

    // The broken run drops b.txt and places c.txt, which the run after it
    // drops again: both must then go, c.txt known only from the broken run.
    dropEntry(project, m_src + u"/b.txt"_s);
    writeFile(m_src + u"/c.txt"_s, "c");
    project.tblFiles.MoveFirst();
    QVERIFY(project.tblFiles.InsertRow({m_src + u"/c.txt"_s, u"{main}"_s}));
    if (cancel) {
        // Dropping b.txt and adding c.txt leaves three rows, so (3/3) is the last entry.
        // Cancelling there breaks the copying after c.txt has been placed, which the check for
        // c.txt below needs.
        ui.onEvents = [&] {
            if (ui.statusLines.last().startsWith(u"Dateien kopieren (3/3)"_s))
                TheRunState().cancelRequested = true;
        };
    } else {
        // The missing source goes in behind the first row, so that c.txt is still placed although
        // the run fails.
        project.tblFiles.MoveFirst();
        project.tblFiles.MoveNext();
        QVERIFY(project.tblFiles.InsertRow({m_src + u"/fehlt.txt"_s, u"{main}"_s}));
    }
    deploy(project, ui, false);
    QVERIFY(ui.statusLines.contains(u"    Das Kopieren ist nicht vollständig gelungen; es werden "
                                    "keine veralteten Dateien entfernt."_s));
    QCOMPARE(sweepLines(ui.statusLines), QStringList());
    QVERIFY(QFileInfo::exists(m_dst + u"/tief/b.txt"_s));
    QVERIFY(QFileInfo::exists(m_dst + u"/c.txt"_s));

    ui.onEvents = nullptr;
    // The cancel was requested in the old run state; the next deploy is expected to succeed and
    // needs a new one.
    m_runState.emplace();
    if (!cancel)
        dropEntry(project, m_src + u"/fehlt.txt"_s);
    dropEntry(project, m_src + u"/c.txt"_s);
    deploy(project, ui);
    // b.txt is known from the first run and c.txt from the second, so the list left by the broken
    // run must hold both. Directory tief goes as b.txt was its only file.
    QCOMPARE(sweepLines(ui.statusLines),
             QStringList({removedLine(m_dst + u"/tief/b.txt"_s), removedLine(m_dst + u"/c.txt"_s),
                          directoryLine(m_dst + u"/tief"_s)}));
    QVERIFY(!QFileInfo::exists(m_dst + u"/c.txt"_s));
    QVERIFY(QFileInfo::exists(m_dst + u"/a.txt"_s));
}

// With the setting off a deploy neither removes nor mentions stale files, and the project file
// gains no trace of the setting.
void TestStaleFiles::settingOffRemovesNothingAndSavesAsBefore()
{
    writeFile(m_src + u"/a.txt"_s, "a");
    writeFile(m_src + u"/b.txt"_s, "b");
    const QString projectFile = m_base + u"/aus.prj"_s;
    writeFile(projectFile,
              projectText(m_dst, {m_src + u"/a.txt;{main}"_s, m_src + u"/b.txt;{main}"_s}));
    // Kept before any deploy, to make the untouched twin further down from the same bytes.
    const QByteArray text = readAll(projectFile);

    RecordingUi ui;
    Project project;
    QVERIFY(LoadProject(project, projectFile));
    QVERIFY(!project.RemoveStaleFiles);
    deploy(project, ui);
    dropEntry(project, m_src + u"/b.txt"_s);
    deploy(project, ui);
    QVERIFY(QFileInfo::exists(m_dst + u"/b.txt"_s));
    // Without its first letter the word matches both "Veraltete" and "veralteten", so a line in
    // either form is caught.
    for (const QString &line : std::as_const(ui.statusLines))
        QVERIFY2(!line.contains(u"eraltete"_s), qPrintable(line));
    // Nothing is kept about its deploys until the project turns the setting on.
    QVERIFY(!QFileInfo::exists(ManifestPath(projectFile)));
    // One deploy with the setting on shows that the manifest is missing above because of the
    // setting, not because of its path. The change is made in memory only; project is not saved.
    project.RemoveStaleFiles = true;
    deploy(project, ui);
    QVERIFY(QFileInfo::exists(ManifestPath(projectFile)));
    project.RemoveStaleFiles = false;

    // Saved as a copy of the same file that never deployed is saved.
    const QString untouched = m_base + u"/unberuehrt.prj"_s;
    writeFile(untouched, text);
    // Both files go through the same load and save, so the comparison is between two saved forms
    // and does not depend on how saving lays out the text.
    for (const QString &file : {projectFile, untouched}) {
        Project reloaded;
        QVERIFY(LoadProject(reloaded, file));
        QVERIFY(SaveProject(reloaded, file));
    }
    QCOMPARE(readAll(projectFile), readAll(untouched));
    QVERIFY(!readAll(projectFile).contains("RemoveStaleFiles"));
}

void TestStaleFiles::settingSavedAndLoaded()
{
    const QString projectFile = m_base + u"/an.prj"_s;
    // Starts from a file without the key, so the setting has to be added on the first save.
    writeFile(projectFile, "[Settings]\r\nFileVersionCheckSourceFile=\r\n");
    RecordingUi ui;
    Project project;
    QVERIFY(LoadProject(project, projectFile));
    project.RemoveStaleFiles = true;
    QVERIFY(SaveProject(project, projectFile));
    QVERIFY(readAll(projectFile).contains("RemoveStaleFiles=1\r\n"));
    Project on;
    QVERIFY(LoadProject(on, projectFile));
    QVERIFY(on.RemoveStaleFiles);
    // Switching off is checked from a project that was loaded with the setting on, so a save that
    // left the old value in the file would show up in the last load.
    on.RemoveStaleFiles = false;
    QVERIFY(SaveProject(on, projectFile));
    Project off;
    QVERIFY(LoadProject(off, projectFile));
    QVERIFY(!off.RemoveStaleFiles);
}

// Each project is measured against its own manifest. Files of the other project in the same
// directory are not on that list and stay, although this project does not place them.
void TestStaleFiles::twoProjectsIntoOneTarget()
{
    RecordingUi ui;
    Project first;
    makeProject(first, u"erstes.prj"_s);
    writeFile(m_src + u"/zweites/b2.txt"_s, "b2");
    writeFile(m_src + u"/zweites/a2.txt"_s, "a2");
    Project second;
    fillTable(second.tblDirs, {{u"main"_s, m_dst}});
    fillTable(second.tblFiles, {{m_src + u"/zweites/a2.txt"_s, u"{main}"_s},
                                {m_src + u"/zweites/b2.txt"_s, u"{main}"_s}});
    second.ProjectPath = m_base + u"/zweites.prj"_s;
    second.RemoveStaleFiles = true;
    deploy(first, ui);
    deploy(second, ui);

    // a2.txt and b2.txt lie right beside a.txt, so they would be the first to suffer if the sweep
    // went by directory contents.
    dropEntry(first, m_src + u"/a.txt"_s);
    deploy(first, ui);
    QCOMPARE(sweepLines(ui.statusLines), QStringList{removedLine(m_dst + u"/a.txt"_s)});
    QVERIFY(QFileInfo::exists(m_dst + u"/a2.txt"_s));
    QVERIFY(QFileInfo::exists(m_dst + u"/b2.txt"_s));

    dropEntry(second, m_src + u"/zweites/b2.txt"_s);
    deploy(second, ui);
    QCOMPARE(sweepLines(ui.statusLines), QStringList{removedLine(m_dst + u"/b2.txt"_s)});
    QVERIFY(QFileInfo::exists(m_dst + u"/tief/b.txt"_s));
    QVERIFY(QFileInfo::exists(m_dst + u"/baum/x.txt"_s));
    QVERIFY(QFileInfo::exists(m_dst + u"/a2.txt"_s));
}

// A recorded path that now leads through a symbolic link must not be removed, since the file it
// reaches lies elsewhere.
void TestStaleFiles::linkInTargetIsNotFollowed()
{
    RecordingUi ui;
    Project project;
    makeProject(project);
    deploy(project, ui);

    // The directory moves away, unchanged, and a link takes its place: its
    // file is still in the recorded state, but no longer in the target.
    const QString outside = m_base + u"/draussen"_s;
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QDir().rename(m_dst + u"/baum/unter"_s, outside + u"/unter"_s));
    // The link takes the old name of the directory, so the recorded path of y.txt still opens the
    // same file, now in draussen.
    QVERIFY(QFile::link(outside + u"/unter"_s, m_dst + u"/baum/unter"_s));
    QVERIFY(QFile::remove(m_src + u"/baum/unter/y.txt"_s));
    deploy(project, ui);

    QCOMPARE(sweepLines(ui.statusLines),
             QStringList{u"    \"%1\" liegt hinter einer symbolischen Verknüpfung und wird nicht "
                         "entfernt."_s.arg(m_dst + u"/baum/unter/y.txt"_s)});
    QCOMPARE(readAll(outside + u"/unter/y.txt"_s), "yyyy");
    // The link itself stays as well; it is not treated as an emptied directory.
    QVERIFY(QFileInfo(m_dst + u"/baum/unter"_s).isSymLink());
}

void TestStaleFiles::outsideTheDestinationsStays()
{
    RecordingUi ui;
    Project project;
    makeProject(project);
    deploy(project, ui);

    // The destination moves; what the last run put into the old one is not
    // in any destination directory of the project any more.
    const QString old = m_dst;
    m_dst = m_base + u"/neu"_s;
    project.tblDirs.MoveFirst();
    QVERIFY(project.tblDirs.SetColumnText(DirsCol::verzeichnis, m_dst));
    // Posts the edited row; the second deploy is to see the new directory.
    project.tblDirs.PostRow();
    deploy(project, ui);

    const QString line = u"    \"%1\" liegt nicht in einem Zielverzeichnis und wird nicht "
                         "entfernt."_s;
    // All four files of the first run are reported, in the order of the table and the walk. No
    // directory lines follow, as nothing in the old destination was emptied.
    QCOMPARE(
        sweepLines(ui.statusLines),
        QStringList({line.arg(old + u"/a.txt"_s), line.arg(old + u"/tief/b.txt"_s),
                     line.arg(old + u"/baum/x.txt"_s), line.arg(old + u"/baum/unter/y.txt"_s)}));
    QVERIFY(QFileInfo::exists(old + u"/a.txt"_s));
    QVERIFY(QFileInfo::exists(old + u"/baum/unter/y.txt"_s));
}

void TestStaleFiles::unusableManifest_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("fehlt") << false;
    QTest::newRow("beschädigt") << true;
}

// Without a list that can be relied on, the deploy still succeeds but removes nothing, and it says
// which of the two reasons applies.
void TestStaleFiles::unusableManifest()
{
    QFETCH(bool, damaged);

    RecordingUi ui;
    Project project;
    makeProject(project);
    deploy(project, ui);
    const QString manifest = ManifestPath(project.ProjectPath);
    // The manifest has to lie below the XDG_STATE_HOME of the test's environment. With the
    // variable unset the expected prefix would be just "/zielwerk/" and the check fails.
    QVERIFY(manifest.startsWith(qEnvironmentVariable("XDG_STATE_HOME") + u"/zielwerk/"_s));
    QByteArray bytes = readAll(manifest);
    QVERIFY(bytes.size() > 100);
    if (damaged) {
        // Flips one bit in the middle, so the byte is sure to differ while the length stays the
        // same: the damage cannot be told by size.
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x20);
        writeFile(manifest, bytes);
    } else {
        QVERIFY(QFile::remove(manifest));
    }
    dropEntry(project, m_src + u"/b.txt"_s);
    deploy(project, ui);

    const QString reason =
        damaged ? u"    Die Liste des letzten Deploys (\"%1\") ist beschädigt; es werden keine "
                  "veralteten Dateien entfernt."_s.arg(manifest)
                : u"    Keine Liste eines früheren Deploys dieses Projekts gefunden; es werden "
                  "keine veralteten Dateien entfernt."_s;
    QVERIFY2(ui.statusLines.contains(reason), qPrintable(ui.statusLines.join(u'\n')));
    QCOMPARE(sweepLines(ui.statusLines), QStringList());
    QVERIFY(QFileInfo::exists(m_dst + u"/tief/b.txt"_s));
}

// A dry run has to announce exactly what the next real run does, and must change neither the
// target nor the manifest, or the run after it would no longer match.
void TestStaleFiles::dryRunListsWhatTheRunRemoves()
{
    RecordingUi ui;
    Project project;
    makeProject(project);
    deploy(project, ui);

    // Edited in the target and gone from the source: the file is stale but changed, which gives
    // the one kept file among the three. It also keeps baum from being emptied.
    writeFile(m_dst + u"/baum/x.txt"_s, "geändert");
    QVERIFY(QFile::remove(m_src + u"/baum/x.txt"_s));
    QVERIFY(QFile::remove(m_src + u"/baum/unter/y.txt"_s));
    dropEntry(project, m_src + u"/b.txt"_s);

    ui.statusLines.clear();
    QVERIFY(RunDeploy(project, DeployMode::DryRun));
    // Taken now because the real deploy clears the status lines.
    QStringList listed = sweepLines(ui.statusLines);
    QVERIFY(QFileInfo::exists(m_dst + u"/tief/b.txt"_s));
    QVERIFY(QFileInfo::exists(m_dst + u"/baum/unter/y.txt"_s));
    QVERIFY(ui.statusLines.contains(u"Veraltete Dateien zu entfernen: 2, geändert und zu "
                                    "behalten: 1; leere Verzeichnisse zu entfernen: 2."_s));

    deploy(project, ui);
    // The same paths, in the same order, in the words of a run.
    for (QString &line : listed) {
        line.replace(u"    Würde veraltete Datei entfernen: "_s,
                     u"    Veraltete Datei entfernt: "_s)
            .replace(u"    Würde leeres Verzeichnis entfernen: "_s,
                     u"    Leeres Verzeichnis entfernt: "_s)
            .replace(u"und bliebe erhalten."_s, u"und bleibt erhalten."_s);
    }
    QCOMPARE(sweepLines(ui.statusLines), listed);
    // Two files removed, one kept, and the directories tief and baum/unter. The count also guards
    // against two empty lists comparing equal.
    QCOMPARE(listed.size(), 5);
    QVERIFY(!QFileInfo::exists(m_dst + u"/baum/unter"_s));
}

void TestStaleFiles::versionOneManifest()
{
    RecordingUi ui;
    Project project;
    makeProject(project);
    deploy(project, ui);
    // The same files and directories as an earlier version listed them,
    // without a mark of which ones a deploy wrote.
    DeployManifest current;
    QCOMPARE(ReadManifest(project.ProjectPath, &current), ManifestLoad::Loaded);
    // Rebuilds the list in format 1 from what the current one holds. Taking the states from disk
    // with lstatOf makes them match the files, so a kept file cannot be explained by a changed
    // state.
    ManifestBytes earlier(1, project.ProjectPath.toUtf8());
    for (const FileState &file : std::as_const(current.files))
        earlier.file(file.path, lstatOf(QString::fromUtf8(file.path)));
    for (const QByteArray &directory : std::as_const(current.directories))
        earlier.directory(directory);
    writeFile(ManifestPath(project.ProjectPath), earlier.bytes());

    dropEntry(project, m_src + u"/b.txt"_s);
    QVERIFY(QFile::remove(m_src + u"/baum/unter/y.txt"_s));
    // y.txt is taken out of the target by hand, because the sweep would leave it there and
    // baum/unter would not become empty.
    QVERIFY(QFile::remove(m_dst + u"/baum/unter/y.txt"_s));
    deploy(project, ui);
    // Its files count as found, never removed; a directory a deploy made goes
    // once empty.
    QCOMPARE(sweepLines(ui.statusLines), QStringList({notWrittenLine(m_dst + u"/tief/b.txt"_s),
                                                      directoryLine(m_dst + u"/baum/unter"_s)}));
    // A file left because no deploy is known to have written it counts neither as removed nor as
    // kept; only the directory shows in the total.
    QVERIFY(ui.statusLines.contains(countsLine(0, 0, 1)));
    QCOMPARE(readAll(m_dst + u"/tief/b.txt"_s), "bb");
}

// Destinations written with empty, "." and ".." steps must end up in the manifest as plain paths,
// and a later sweep must find the files by them.
void TestStaleFiles::manifestHoldsPlainPaths()
{
    for (const char *name : {"a", "b", "c", "d"})
        writeFile(m_src + u'/' + QLatin1StringView(name) + u".txt"_s, name);
    // "sub/.." needs an existing sub to lead anywhere. As the test makes m_dst and sub itself,
    // neither belongs among the directories listed below.
    QVERIFY(QDir().mkpath(m_dst + u"/sub"_s));
    Project project;
    // "{main}/x" has an empty step, as the destination ends in a slash.
    fillTable(project.tblDirs, {{u"main"_s, m_dst + u'/'}});
    fillTable(project.tblFiles, {{m_src + u"/a.txt"_s, u"{main}/x"_s},
                                 {m_src + u"/b.txt"_s, u"{main}/./y"_s},
                                 {m_src + u"/c.txt"_s, u"{main}/sub/../z"_s},
                                 {m_src + u"/d.txt"_s, u"{main}"_s}});
    project.ProjectPath = m_base + u"/projekt.prj"_s;
    project.RemoveStaleFiles = true;
    RecordingUi ui;
    deploy(project, ui);

    DeployManifest manifest;
    QCOMPARE(ReadManifest(project.ProjectPath, &manifest), ManifestLoad::Loaded);
    QStringList listed;
    for (const FileState &file : std::as_const(manifest.files))
        listed << QString::fromUtf8(file.path);
    for (const QByteArray &directory : std::as_const(manifest.directories))
        listed << QString::fromUtf8(directory);
    // Files and directories are gathered one after the other; sorting gives a fixed order in which
    // a directory comes right before its file.
    listed.sort();
    // Each as the copy put it: "{main}/sub/../z" is the destination's z.
    QCOMPARE(listed, QStringList({m_dst + u"/d.txt"_s, m_dst + u"/x"_s, m_dst + u"/x/a.txt"_s,
                                  m_dst + u"/y"_s, m_dst + u"/y/b.txt"_s, m_dst + u"/z"_s,
                                  m_dst + u"/z/c.txt"_s}));

    // d.txt keeps its entry, so the destination itself stays in use and one file shows that the
    // sweep is selective.
    for (const char *name : {"a", "b", "c"})
        dropEntry(project, m_src + u'/' + QLatin1StringView(name) + u".txt"_s);
    deploy(project, ui);
    QStringList swept = sweepLines(ui.statusLines);
    // After sorting, the lines with "Leeres" precede those with "Veraltete", which is why
    // directories come first here, unlike in a run.
    swept.sort();
    QCOMPARE(swept,
             QStringList({directoryLine(m_dst + u"/x"_s), directoryLine(m_dst + u"/y"_s),
                          directoryLine(m_dst + u"/z"_s), removedLine(m_dst + u"/x/a.txt"_s),
                          removedLine(m_dst + u"/y/b.txt"_s), removedLine(m_dst + u"/z/c.txt"_s)}));
    QCOMPARE(readAll(m_dst + u"/d.txt"_s), "d");
}

QTEST_GUILESS_MAIN(TestStaleFiles)
#include "tst_stalefiles.moc"
