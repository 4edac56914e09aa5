/*
 * Checks file name patterns against a table of cases, and the tree walk against small trees in
 * temporary directories. A WalkRecord supplies the callbacks and collects their calls in one list,
 * so a test compares the order of file and directory calls as well as their arguments. A
 * RecordingUi, created before the walk, keeps the message boxes and event polls that the walk
 * causes. The number EnumerateTree returns counts directories, the starting one included.
 */
#include "core/files/walk/TreeWalk.h"

#include "FailingListings.h"
#include "RecordingUi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Records the walk as "F <path> <data>" and "D <path> <data>" lines, with the
// test's directory shown as "@".
struct WalkRecord
{
    explicit WalkRecord(const QString &root) : m_root(root) {}

    TreeCallback recorder(const QString &kind)
    {
        // The lambda keeps a pointer to this record, so the record must outlive the callback.
        // replace() changes a string in place, hence the copy of the const path.
        return [this, kind](const QString &path, const QString &data) {
            calls << kind + u' ' + QString(path).replace(m_root, u"@"_s) + u' ' + data;
        };
    }

    // The file and the directory recorder of a test both append here, which keeps their calls in
    // the order they happened.
    QStringList calls;

private:
    // QTemporaryDir picks its name anew on each run; with this part replaced, the expected lists
    // can be constants.
    QString m_root;
};

} // namespace

class TestTreeWalk : public QObject
{
    Q_OBJECT

private slots:
    void matchesPattern_data();
    void matchesPattern();
    void enumerateTreeOrderAndCounts();
    void enumerateTreeFollowsLinks();
    void enumerateTreeReportsUnreadableDirectories();
    void enumerateTreeOfMissingDirectory();
    void enumerateTreeDecodesNames();
};

void TestTreeWalk::matchesPattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("*.* with extension") << u"setup.exe"_s << u"*.*"_s << true;
    // As under DOS and Windows, "*.*" takes names without a dot too; a plain wildcard match would
    // ask for one.
    QTest::newRow("*.* without dot") << u"README"_s << u"*.*"_s << true;
    QTest::newRow("*.* hidden name") << u".config"_s << u"*.*"_s << true;
    QTest::newRow("* alone") << u"README"_s << u"*"_s << true;
    QTest::newRow("extension") << u"app.dll"_s << u"*.dll"_s << true;
    QTest::newRow("other extension") << u"app.exe"_s << u"*.dll"_s << false;
    QTest::newRow("extension only as prefix") << u"app.dll.bak"_s << u"*.dll"_s << false;
    QTest::newRow("case counts") << u"APP.DLL"_s << u"*.dll"_s << false;
    QTest::newRow("star matches none") << u"app.dll"_s << u"app*.dll"_s << true;
    // The first "*" has to grow past the first dot: ".c" does not fit at ".b", so it takes "a.b",
    // and the second "*" takes the dot before "d".
    QTest::newRow("star backtracks") << u"a.b.c.d"_s << u"*.c*d"_s << true;
    QTest::newRow("question mark is one") << u"v1.txt"_s << u"v?.txt"_s << true;
    QTest::newRow("question mark not none") << u"v.txt"_s << u"v?.txt"_s << false;
    QTest::newRow("question mark not two") << u"v12.txt"_s << u"v?.txt"_s << false;
    QTest::newRow("question mark takes umlaut") << u"Ä.txt"_s << u"?.txt"_s << true;
    // The emoji is a surrogate pair, two QChars in the string, yet it has to count as one
    // character for "?".
    QTest::newRow("question mark takes emoji whole") << u"\U0001F600.txt"_s << u"?.txt"_s << true;
    QTest::newRow("brackets are literal") << u"[a].txt"_s << u"[a].txt"_s << true;
    QTest::newRow("brackets are no class") << u"a.txt"_s << u"[a].txt"_s << false;
    QTest::newRow("literal name") << u"Makefile"_s << u"Makefile"_s << true;
    QTest::newRow("empty pattern") << u"a"_s << u""_s << false;
}

void TestTreeWalk::matchesPattern()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(MatchesPattern(name, pattern), matches);
}

void TestTreeWalk::enumerateTreeOrderAndCounts()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a.txt"_s));
    writeFile(dir.filePath(u"b.txt"_s));
    writeFile(dir.filePath(u"sub/c.txt"_s));
    WalkRecord record(dir.path());
    RecordingUi ui;

    const int count =
        EnumerateTree(dir.path(), u"daten"_s, record.recorder(u"F"_s), record.recorder(u"D"_s));

    QCOMPARE(count, 2);
    // Files of a directory come first, then the call for the directory itself, then its
    // sub-directories. A sub-directory gets two calls, one before its files and one after them;
    // the starting directory gets the second alone.
    QCOMPARE(record.calls,
             (QStringList{u"F @/a.txt daten"_s, u"F @/b.txt daten"_s, u"D @ daten"_s,
                          u"D @/sub daten"_s, u"F @/sub/c.txt daten"_s, u"D @/sub daten"_s}));
    // Once per entry of the directory that has a sub-directory.
    QCOMPARE(ui.eventPolls, 3);
}

void TestTreeWalk::enumerateTreeFollowsLinks()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u".versteckt"_s));
    writeFile(dir.filePath(u".git/HEAD"_s));
    writeFile(dir.filePath(u"sub/c.txt"_s));
    QVERIFY(QDir().mkpath(dir.filePath(u"sub/leer"_s)));
    // A relative link target is resolved from the link's own directory, so ".." in sub leads back
    // to the top, which the walk is already in.
    QCOMPARE(::symlink("..", QFile::encodeName(dir.filePath(u"sub/schleife"_s))), 0);
    QCOMPARE(::symlink("sub", QFile::encodeName(dir.filePath(u"zweiter-weg"_s))), 0);
    QCOMPARE(::symlink("sub/c.txt", QFile::encodeName(dir.filePath(u"verweis"_s))), 0);
    WalkRecord record(dir.path());
    RecordingUi ui;

    const int count =
        EnumerateTree(dir.path(), u"x"_s, record.recorder(u"F"_s), record.recorder(u"D"_s));

    // The hidden directory and the link back to the top are not entered; the
    // second way into sub is walked under its own name.
    QCOMPARE(count, 5);
    // The five directories are the top, sub, sub/leer, zweiter-weg and zweiter-weg/leer. The link
    // to a file is reported as a file under the link's name, and hidden files count although .git
    // is not entered.
    QCOMPARE(
        record.calls,
        (QStringList{u"F @/.versteckt x"_s, u"F @/verweis x"_s, u"D @ x"_s, u"D @/sub x"_s,
                     u"F @/sub/c.txt x"_s, u"D @/sub x"_s, u"D @/sub/leer x"_s, u"D @/sub/leer x"_s,
                     u"D @/zweiter-weg x"_s, u"F @/zweiter-weg/c.txt x"_s, u"D @/zweiter-weg x"_s,
                     u"D @/zweiter-weg/leer x"_s, u"D @/zweiter-weg/leer x"_s}));
    QCOMPARE(ui.okBoxes, QStringList());
}

// A directory that cannot be read, or not to its end, holds nothing for the
// walk and is reported; the walk goes on.
void TestTreeWalk::enumerateTreeReportsUnreadableDirectories()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a/x.txt"_s));
    writeFile(dir.filePath(u"b/y.txt"_s));
    // Sits beside y.txt, so the listing of b breaks off although b also holds a readable file.
    writeFile(dir.filePath(u"b/"_s) + failingEntry);
    writeFile(dir.filePath(u"c/z.txt"_s));
    WalkRecord record(dir.path());
    RecordingUi ui;
    const FailingListings failing;

    const int count = EnumerateTree(dir.path(), u"x"_s, record.recorder(u"F"_s), {});

    // The top, a, b and c: the unreadable directory is still counted. Its y.txt must not appear
    // among the calls, since a partly read directory yields no files.
    QCOMPARE(count, 4);
    QCOMPARE(record.calls, (QStringList{u"F @/a/x.txt x"_s, u"F @/c/z.txt x"_s}));
    QCOMPARE(ui.okBoxes, QStringList{u"Das Verzeichnis \"%1/b\" konnte nicht gelesen werden "
                                     "(Input/output error)."_s.arg(dir.path())});
}

void TestTreeWalk::enumerateTreeOfMissingDirectory()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"fehlt"_s);
    WalkRecord record(dir.path());
    RecordingUi ui;

    // The count is 1 and the directory callback runs although nothing could be listed.
    QCOMPARE(EnumerateTree(missing, u"x"_s, record.recorder(u"F"_s), record.recorder(u"D"_s)), 1);
    QCOMPARE(record.calls, QStringList{u"D @/fehlt x"_s});
    // Both callbacks may be empty; the failure is reported all the same, which gives the second
    // box.
    QCOMPARE(EnumerateTree(missing, u"x"_s, {}, {}), 1);
    const QString box = u"Das Verzeichnis \"%1\" konnte nicht gelesen werden (No such file or "
                        "directory)."_s.arg(missing);
    QCOMPARE(ui.okBoxes, (QStringList{box, box}));
}

// Names come to the callbacks decoded; bytes that are not UTF-8 show as U+FFFD.
void TestTreeWalk::enumerateTreeDecodesNames()
{
    QTemporaryDir dir;
    // The byte 0xFF occurs in no UTF-8 text. The escape ends at the dot because that is not a hex
    // digit.
    const QByteArray name = QFile::encodeName(dir.path()) + "/bad\xff.txt";
    // Declared after dir, so it runs before dir is removed, and it deletes the file by its raw
    // bytes. It is set up before the file is opened, so a failing check below does not skip it.
    const auto cleanUp = qScopeGuard([&] { removeTree(name); });
    // Opened through the system call because a QString path could not carry the raw byte to the
    // file system.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    WalkRecord record(dir.path());
    RecordingUi ui;

    EnumerateTree(dir.path(), u"x"_s, record.recorder(u"F"_s), {});

    QCOMPARE(record.calls, QStringList{u"F @/bad\uFFFD.txt x"_s});
}

QTEST_GUILESS_MAIN(TestTreeWalk)
#include "tst_treewalk.moc"
