/*
 * Checks copying of single files and of whole trees against real files on disk. The copy tests
 * build a source in a temporary directory, create a RecordingUi, run CopySingleFile or CopyTree,
 * and then compare the result, the recorded boxes and what now lies in the target. Helpers come in
 * two kinds: those taking a QString path, and those working on bytes and open directories, for
 * names that are not UTF-8 and for paths too long to pass whole. The umask is process-wide and is
 * set once before the first test, so the expected modes rest on it. Faults are compared by their
 * full text, so a changed message or a second box fails a test.
 */
#include "core/files/copy/SingleFileCopy.h"
#include "core/files/pipeline/TreeCopy.h"
#include "core/files/walk/DirectorySearch.h"
#include "core/files/walk/TreeWalk.h"
#include "core/system/SystemPaths.h"

#include "FailingListings.h"

#include "RecordingUi.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QProcess>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one: with an empty result
// instead, a missing copy would pass the "empty file" row.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// pointsTo is stored as given, so a relative one is resolved from the directory of the link, and
// it may name something that does not exist. A failing QVERIFY2 leaves this helper but not the
// calling test, which goes on already marked as failed.
void makeLink(const QString &pointsTo, const QString &link)
{
    QVERIFY2(::symlink(QFile::encodeName(pointsTo), QFile::encodeName(link)) == 0,
             qPrintable(link));
}

// Follows links. The result of the call is not passed on; st starts as zeros, so a comparison made
// after a failed call still works on defined values.
struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Every entry below dir, hidden ones too, as relative paths; directories end in "/".
QStringList listTree(const QString &dir)
{
    QStringList paths;
    // Without the FollowSymlinks flag a link to a directory is listed but not entered, so a link
    // that closes a loop cannot keep the iteration going.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // isDir() looks through links, so a link to a directory gets the "/" as well. The listing
        // alone cannot tell it from a real directory; copyTreeFollowsLinks checks that separately.
        paths << QDir(dir).relativeFilePath(info.filePath()) + (info.isDir() ? u"/"_s : u""_s);
    }
    // The iterator promises no order, so expected lists have to be written in sorted order. It
    // goes by character code: "tcl/" comes before "tcl8.6/" because "/" (0x2F) is less than "8"
    // (0x38), and a directory comes before its contents.
    paths.sort();
    return paths;
}

// Takes the path as bytes and opens it with the system call, because a name that is not UTF-8
// would not survive the way through QString. AutoCloseHandle hands the descriptor over to the
// QFile, which closes it on return.
QByteArray readBytes(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<unreadable>";
    return file.readAll();
}

// Owns one descriptor and closes it at the end of the scope, also when a failing check returns
// early. A negative value from a failed open may be stored; the tests check fd afterwards. It must
// not be copied, since both copies would close the same number.
struct FileDescriptorGuard
{
    explicit FileDescriptorGuard(int descriptor) : fd(descriptor) {}
    ~FileDescriptorGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

// The full text of the box for a failed copy. The three values go in with one arg() call, so a
// "%1" that happens to stand in a path is not taken for a placeholder.
QString copyFault(const QString &source, const QString &target, const QString &error)
{
    return u"Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler aufgetreten (%3)."_s.arg(
        source, target, error);
}

// Lowers the file size limit (0: leaves it) for the lifetime of the guard, so
// that writing beyond it fails with EFBIG instead of killing the process.
auto limitFileSize(rlim_t bytes)
{
    rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit lowered = old;
    // Just the soft limit is lowered. The hard limit stays, since a process without privileges
    // could not raise it again and the guard could not restore the old state.
    if (bytes > 0)
        lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The caller has to keep the returned guard in a named variable; dropped at once, it would
    // restore the limit before the copy starts. The limit goes back before the signal handler, so
    // no write meets the low limit while the signal can still end the process.
    return qScopeGuard([old, oldHandler] {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    });
}

// count directory names of 200 bytes each, for paths longer than the system
// takes whole.
QByteArrayList deepNames(int count)
{
    // Three digits and 197 letters make 200 bytes, within the 255 that Linux file systems commonly
    // allow a single name, so it is the sum that gets too long. For example, 25 names joined by
    // "/" take 25 * 200 + 24 = 5024 bytes, more than the 4096 of PATH_MAX.
    QByteArrayList names;
    for (int i = 0; i < count; ++i)
        names << QByteArray::number(i).rightJustified(3, '0') + QByteArray(197, 'v');
    return names;
}

// Makes the directories of names one in another from dir, relative to each
// open parent (the whole path may be longer than the system takes), and
// writes file with contents in the last one; directories already there are
// entered.
bool makeDeep(int dir, const QByteArrayList &names, const QByteArray &file,
              const QByteArray &contents)
{
    // Works on a duplicate, because the loop closes each directory once the next one is open,
    // while dir still belongs to the caller. That way the depth of the tree does not add to the
    // number of open descriptors.
    int at = ::dup(dir);
    for (const QByteArray &name : names) {
        // The condition covers both a new directory and one that is there already, which lets a
        // second call put another file into the same chain. Any other error of mkdirat gives -1
        // without trying to open.
        const int next = ::mkdirat(at, name.constData(), 0755) == 0 || errno == EEXIST
                             ? ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY)
                             : -1;
        ::close(at);
        // The parent is closed by now, so returning here leaves no descriptor open.
        if (next < 0)
            return false;
        at = next;
    }
    // O_TRUNC lets a later call give an existing file new contents, as
    // leftoverNamedFileInDeepPaths does when it turns "eins" into "zwei".
    const int fd = ::openat(at, file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::close(at);
    // A short write counts as a failure too, so a test does not go on with half a source file.
    const bool written = fd >= 0 && ::write(fd, contents.constData(), size_t(contents.size())) ==
                                        ssize_t(contents.size());
    if (fd >= 0)
        ::close(fd);
    return written;
}

// The contents of file at the end of names below dir, read the same way.
QByteArray readDeep(int dir, const QByteArrayList &names, const QByteArray &file)
{
    int at = ::dup(dir);
    for (const QByteArray &name : names) {
        // O_NOFOLLOW makes a link among the directories count as missing, so the contents are
        // found only if the copy made real directories all the way down.
        const int next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        ::close(at);
        if (next < 0)
            return "<missing>";
        at = next;
    }
    QFile in;
    const int fd = ::openat(at, file.constData(), O_RDONLY);
    ::close(at);
    if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return in.readAll();
}

// Removes everything below the open directory dir, at any depth.
void removeBelow(int dir)
{
    // closedir() closes the descriptor given to fdopendir(), so it gets a duplicate and dir stays
    // open for the removals below. Both share one read position, so a directory descriptor that
    // has been listed here stands at its end afterwards.
    DIR *listing = ::fdopendir(::dup(dir));
    if (!listing)
        return;
    // The names are gathered before anything is removed, because deleting entries while readdir()
    // is running may change what it still returns.
    QByteArrayList names;
    while (const dirent *d = ::readdir(listing)) {
        if (qstrcmp(d->d_name, ".") != 0 && qstrcmp(d->d_name, "..") != 0)
            names << QByteArray(d->d_name);
    }
    ::closedir(listing);
    for (const QByteArray &name : std::as_const(names)) {
        // Without AT_REMOVEDIR this removes files, FIFOs and links themselves. It fails for a
        // directory, which has to be emptied first and is then removed by the last call of the
        // loop.
        if (::unlinkat(dir, name.constData(), 0) == 0)
            continue;
        // O_NOFOLLOW keeps the removal inside the tree: a link put in place of a directory is not
        // entered.
        const int sub = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) {
            // The listing of this level is closed already, so the recursion holds one descriptor
            // per level, about fifty for the deepest tree here.
            removeBelow(sub);
            ::close(sub);
        }
        ::unlinkat(dir, name.constData(), AT_REMOVEDIR);
    }
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, after initTestCase. A slot
// ending in "_data" fills the table for the test of the same name, which then runs once per row
// with the values it reads by QFETCH.
class TestFileCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addBackslash_data();
    void addBackslash();
    void copySingleFileKeepsModeAndTime_data();
    void copySingleFileKeepsModeAndTime();
    void copySingleFileContents_data();
    void copySingleFileContents();
    void failedCopyKeepsOldTarget_data();
    void failedCopyKeepsOldTarget();
    void copyTreeSelectsFiles_data();
    void copyTreeSelectsFiles();
    void copyTreeGoesOnAfterFault_data();
    void copyTreeGoesOnAfterFault();
    void copyTreeFollowsLinks_data();
    void copyTreeFollowsLinks();
    void copyTreeLimitsWaysToOneDirectory();
    void copyTreeCarriesNameBytes();
    void copyTreeReportsFailedListing();
    void copyTreeOfPatternWithoutDirectory();
    void copyTreeSkipsTargetInsideSource();
    void copyTreeReportsMissingSource();
    void isDirectory_data();
    void isDirectory();
    void linkInTargetIsNotFollowed_data();
    void linkInTargetIsNotFollowed();
    void copyTreeOfDeepPaths();
    void leftoverNamedFileInDeepPaths();
    void leftoversOfKilledRunsAreRemoved_data();
    void leftoversOfKilledRunsAreRemoved();
};

void TestFileCopy::initTestCase()
{
    // Set before the first copy, which reads it once: group and others lose
    // write permission on new files, so keeping 0777 takes an explicit chmod.
    ::umask(022);
}

void TestFileCopy::addBackslash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // An empty path has to stay empty: with a slash added it would become the root directory.
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("ends in separator") << u"/data/"_s << u"/data/"_s;
    QTest::newRow("root") << u"/"_s << u"/"_s;
    QTest::newRow("plain") << u"/data/app"_s << u"/data/app/"_s;
    // On Linux a backslash is an ordinary character of a name, so a path ending in one still gets
    // its slash.
    QTest::newRow("backslash is no separator") << u"C:\\app\\"_s << u"C:\\app\\/"_s;
}

void TestFileCopy::addBackslash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(AddTrailingSlash(path), expected);
}

void TestFileCopy::copySingleFileKeepsModeAndTime_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<uint>("mode");
    QTest::newRow("replaces existing target") << u"dst/app.bin"_s << true << 0751u;
    QTest::newRow("creates missing directories") << u"dst/neu/tief/app.bin"_s << false << 0751u;
    // Creating the file with this mode gives 0777 & ~022 = 0755, so the row fails unless the mode
    // is set afterwards. 0751 has none of the masked bits and comes through creation unchanged.
    QTest::newRow("bits the umask would drop") << u"dst/app.bin"_s << true << 0777u;
    // Each name has 100 characters and is valid by itself; together with the separators they make
    // 302, so a limit of 255 applied to the whole path would show.
    const QString longDirectory =
        QString(100, u'l') + u'/' + QString(100, u'm') + u'/' + QString(100, u'n');
    QTest::newRow("path longer than 255 characters")
        << u"dst/"_s + longDirectory + u"/app.bin"_s << false << 0751u;
}

void TestFileCopy::copySingleFileKeepsModeAndTime()
{
    QFETCH(QString, target);
    QFETCH(bool, targetExists);
    QFETCH(uint, mode);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src/app.bin"_s);
    target = dir.filePath(target);
    writeFile(source, "neuer Inhalt\n");
    QCOMPARE(::chmod(QFile::encodeName(source), mode), 0);
    // The first entry is the access time, the second the modification time. They differ so that a
    // mix-up shows, and the odd nanoseconds reveal a copy that keeps whole seconds or
    // microseconds.
    const timespec times[2] = {{1'000'000'000, 0}, {1'234'567'890, 123'456'789}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(source), times, 0), 0);
    if (targetExists) {
        // The old contents are longer than the new ones, so writing over them without shortening
        // the file would leave a tail. The mode 0600 differs from the expected one, so keeping the
        // mode of the old target would show as well.
        writeFile(target, "alter, längerer Inhalt des Ziels\n");
        QCOMPARE(::chmod(QFile::encodeName(target), 0600), 0);
    }
    RecordingUi ui;

    QVERIFY(CopySingleFile(source, target));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(readFile(target), QByteArray("neuer Inhalt\n"));
    const struct stat st = statOf(target);
    QCOMPARE(st.st_mode & 07777, mode);
    QCOMPARE(st.st_mtim.tv_sec, times[1].tv_sec);
    QCOMPARE(st.st_mtim.tv_nsec, times[1].tv_nsec);
    // The directory holds the target and nothing else, so no temporary copy was left beside it.
    QCOMPARE(listTree(QFileInfo(target).path()), QStringList{u"app.bin"_s});
}

void TestFileCopy::copySingleFileContents_data()
{
    QTest::addColumn<QString>("source"); // empty: a file written by the test
    QTest::addColumn<QByteArray>("contents");
    // The extra 17 bytes keep the size from being a multiple of a power-of-two block, so the last
    // piece is a short one. The bytes repeat every 251 positions (0, 138, 25, ...), a period that
    // fits no such block size, so a block that is lost, doubled or swapped changes the contents.
    QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7919 % 251);
    QTest::newRow("empty file") << u""_s << QByteArray();
    QTest::newRow("3 MiB") << u""_s << large;
    // Its size says 0, yet it has contents.
    QTest::newRow("file from /proc") << u"/proc/version"_s << readFile(u"/proc/version"_s);
}

void TestFileCopy::copySingleFileContents()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    if (source.isEmpty()) {
        source = dir.filePath(u"source"_s);
        writeFile(source, contents);
    }
    // For /proc/version the expected contents were read by the same helper. Had that failed, the
    // marker would be the expected value, and a target that cannot be read would match it.
    QVERIFY(!contents.startsWith("<unreadable>"));
    const QString target = dir.filePath(u"target"_s);
    RecordingUi ui;

    QVERIFY(CopySingleFile(source, target));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(readFile(target), contents);
}

void TestFileCopy::failedCopyKeepsOldTarget_data()
{
    QTest::addColumn<QString>("source"); // "@" stands for the test's directory
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("fileSizeLimit"); // 0: none
    QTest::addColumn<QString>("error");
    const QString target = u"@/dst/ziel.bin"_s;
    QTest::newRow("source missing")
        << u"@/fehlt.bin"_s << target << 0 << u"No such file or directory"_s;
    QTest::newRow("source is a directory") << u"@/src"_s << target << 0 << u"Is a directory"_s;
    QTest::newRow("source is a FIFO") << u"@/fifo"_s << target << 0 << u"Operation not supported"_s;
    QTest::newRow("source is a dangling link")
        << u"@/dangling"_s << target << 0 << u"No such file or directory"_s;
    // This file opens without trouble, but a read at its start asks for address 0 of the process,
    // where nothing is mapped. The fault thus comes from reading and not from opening.
    QTest::newRow("source fails while read")
        << u"/proc/self/mem"_s << target << 0 << u"Input/output error"_s;
    // The source has 1 MiB and the limit is 64 KiB, so the copy begins and breaks off with part of
    // the data written. That is the case in which the old target is most easily lost.
    QTest::newRow("write fails midway")
        << u"@/src/big.bin"_s << target << 64 * 1024 << u"File too large"_s;
    QTest::newRow("target directory is a file")
        << u"@/src/big.bin"_s << u"@/dst/ziel.bin/x"_s << 0 << u"Not a directory"_s;
    QTest::newRow("target is a directory")
        << u"@/src/big.bin"_s << u"@/dst"_s << 0 << u"Is a directory"_s;
}

void TestFileCopy::failedCopyKeepsOldTarget()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, error);
    QTemporaryDir dir;
    source.replace(u'@', dir.path());
    target.replace(u'@', dir.path());
    // The same tree is built for all rows. It has to be complete before the limit is lowered,
    // because this file is itself larger than 64 KiB.
    writeFile(dir.filePath(u"src/big.bin"_s), QByteArray(1024 * 1024, 'x'));
    writeFile(dir.filePath(u"dst/ziel.bin"_s), "altes Ziel");
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"fifo"_s)), 0644), 0);
    makeLink(dir.filePath(u"nirgends"_s), dir.filePath(u"dangling"_s));
    // Taken before the copy and compared at the end, so a leftover temporary file or a newly made
    // directory shows anywhere in the tree, not just beside the target.
    const QStringList before = listTree(dir.path());
    RecordingUi ui;

    bool copied = true;
    {
        // The block ends the lowered limit right after the copy, so that the checks and the test
        // log can write without it.
        const auto guard = limitFileSize(rlim_t(fileSizeLimit));
        copied = CopySingleFile(source, target);
    }

    QVERIFY(!copied);
    QCOMPARE(ui.okBoxes, QStringList{copyFault(source, target, error)});
    QCOMPARE(readFile(dir.filePath(u"dst/ziel.bin"_s)), QByteArray("altes Ziel"));
    QCOMPARE(listTree(dir.path()), before);
}

void TestFileCopy::copyTreeSelectsFiles_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("withSubDirs");
    QTest::addColumn<QStringList>("expected");
    // "*.*" stands for all files here: it also selects the name without a dot and the hidden one.
    QTest::newRow("all files, top level only")
        << u"*.*"_s << false
        << QStringList{u".versteckt.txt"_s, u"a.txt"_s, u"b.dat"_s, u"ohneendung"_s};
    QTest::newRow("all files with sub-directories")
        << u"*.*"_s << true
        << QStringList{u".versteckt.txt"_s, u"a.txt"_s,       u"b.dat"_s,
                       u"ohneendung"_s,     u"sub/"_s,        u"sub/c.txt"_s,
                       u"sub/d.dat"_s,      u"sub/tiefer/"_s, u"sub/tiefer/e.txt"_s};
    // Directories are expected where a selected file lies in or below them. "sub/tiefer/" is there
    // for e.txt, while the empty directories and ".git" appear in none of the lists.
    QTest::newRow("one extension with sub-directories")
        << u"*.txt"_s << true
        << QStringList{u".versteckt.txt"_s, u"a.txt"_s,       u"sub/"_s,
                       u"sub/c.txt"_s,      u"sub/tiefer/"_s, u"sub/tiefer/e.txt"_s};
    QTest::newRow("pattern matching nothing") << u"*.xyz"_s << true << QStringList();
}

void TestFileCopy::copyTreeSelectsFiles()
{
    QFETCH(QString, pattern);
    QFETCH(bool, withSubDirs);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src"_s);
    // Each file holds its own relative path, so a file copied to the wrong place is found by its
    // contents.
    for (const char *name : {"a.txt", "b.dat", ".versteckt.txt", "ohneendung", "sub/c.txt",
                             "sub/d.dat", "sub/tiefer/e.txt", ".git/f.txt", ".git/sub/g.txt"})
        writeFile(source + u'/' + QLatin1String(name), name);
    QVERIFY(QDir().mkpath(source + u"/leer"_s));
    QVERIFY(QDir().mkpath(source + u"/sub/leer/leerer"_s));
    const QString target = dir.filePath(u"dst"_s);
    RecordingUi ui;

    QVERIFY(CopyTree(source, pattern, target, withSubDirs));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(listTree(target), expected);
    // listTree gives the same empty list for an empty and for a missing directory, so this is
    // asked separately: when no file matches, not even the target directory may be made.
    QCOMPARE(QFileInfo::exists(target), !expected.isEmpty());
    for (const QString &path : std::as_const(expected)) {
        if (!path.endsWith(u'/'))
            QCOMPARE(readFile(target + u'/' + path), path.toUtf8());
    }
}

void TestFileCopy::copyTreeGoesOnAfterFault_data()
{
    QTest::addColumn<QString>("pointsTo"); // what the faulty entry links to; empty: a FIFO
    QTest::addColumn<QString>("error");
    QTest::newRow("FIFO") << u""_s << u"Operation not supported"_s;
    QTest::newRow("dangling link") << u"nirgends"_s << u"No such file or directory"_s;
    QTest::newRow("file that fails while read") << u"/proc/self/mem"_s << u"Input/output error"_s;
}

void TestFileCopy::copyTreeGoesOnAfterFault()
{
    QFETCH(QString, pointsTo);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src/"_s);
    const QString target = dir.filePath(u"dst/"_s);
    QStringList good;
    // The faulty entry "sub/m-fehler" sorts between b1 and x9, so there are good files before and
    // after it in its own directory and one in a directory that follows. All of them have to
    // arrive.
    for (const QString &name : {u"a1"_s, u"a2"_s, u"sub/b1"_s, u"sub/x9"_s, u"sub/z/c1"_s}) {
        writeFile(source + name, name.toUtf8());
        good << name;
    }
    const QString faulty = source + u"sub/m-fehler"_s;
    if (pointsTo.isEmpty())
        QCOMPARE(::mkfifo(QFile::encodeName(faulty), 0644), 0);
    else
        makeLink(pointsTo, faulty);
    RecordingUi ui;

    QVERIFY(!CopyTree(source, u"*.*"_s, target, true));

    QCOMPARE(ui.okBoxes, QStringList{copyFault(faulty, target + u"sub/m-fehler"_s, error)});
    for (const QString &name : std::as_const(good))
        QCOMPARE(readFile(target + name), name.toUtf8());
    QVERIFY(!QFileInfo::exists(target + u"sub/m-fehler"_s));
}

void TestFileCopy::copyTreeFollowsLinks_data()
{
    // The source tree: "name" a file holding its name, "name/" a directory,
    // "name -> where" a link. Expected: the target's entries, "=x" where a
    // file holds x rather than its own name.
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("link to a file") << QStringList{u"a.txt"_s, u"verweis.txt -> a.txt"_s}
                                    << QStringList{u"a.txt"_s, u"verweis.txt=a.txt"_s};
    QTest::newRow("three names for one directory")
        << QStringList{u"tcl8.6/tcl.h"_s, u"tcl -> tcl8.6"_s, u"tk -> tcl8.6"_s}
        << QStringList{u"tcl/"_s,         u"tcl/tcl.h"_s, u"tcl8.6/"_s,
                       u"tcl8.6/tcl.h"_s, u"tk/"_s,       u"tk/tcl.h"_s};
    // ".." leads to the source directory, which is being walked already. The link is left out
    // without a box, and the copy still counts as a success.
    QTest::newRow("link back to the top") << QStringList{u"sub/c.txt"_s, u"sub/schleife -> .."_s}
                                          << QStringList{u"sub/"_s, u"sub/c.txt"_s};
    QTest::newRow("link back to the parent, deeper")
        << QStringList{u"a/b/c/d.txt"_s, u"a/b/c/hoch -> .."_s}
        << QStringList{u"a/"_s, u"a/b/"_s, u"a/b/c/"_s, u"a/b/c/d.txt"_s};
    QTest::newRow("link chain") << QStringList{u"c/x.txt"_s, u"b -> c"_s, u"a -> b"_s}
                                << QStringList{u"a/"_s,      u"a/x.txt"_s, u"b/"_s,
                                               u"b/x.txt"_s, u"c/"_s,      u"c/x.txt"_s};
    // Reached through z, the link "zurueck" leads back to the directory being walked, only under
    // another name. Loops thus have to be found by the directory itself, since comparing paths
    // would see z and x as different.
    QTest::newRow("link to a sibling that holds a loop")
        << QStringList{u"x/y.txt"_s, u"x/zurueck -> ../x"_s, u"z -> x"_s}
        << QStringList{u"x/"_s, u"x/y.txt"_s, u"z/"_s, u"z/y.txt"_s};
    QTest::newRow("link to a directory outside the tree")
        << QStringList{u"a.txt"_s, u"aussen -> ../extern"_s}
        << QStringList{u"a.txt"_s, u"aussen/"_s, u"aussen/e.txt"_s};
}

void TestFileCopy::copyTreeFollowsLinks()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src/"_s);
    writeFile(dir.filePath(u"extern/e.txt"_s), "e.txt");
    for (const QString &item : std::as_const(tree)) {
        const qsizetype arrow = item.indexOf(u" -> "_s);
        if (arrow >= 0) {
            // A link does not create its parent directory, and the link may be the first entry of
            // the list that needs it.
            QVERIFY(QDir().mkpath(QFileInfo(source + item.left(arrow)).path()));
            makeLink(item.mid(arrow + 4), source + item.left(arrow));
        } else {
            writeFile(source + item, QFileInfo(item).fileName().toUtf8());
        }
    }
    const QString target = dir.filePath(u"dst"_s);
    RecordingUi ui;

    QVERIFY(CopyTree(source, u"*.*"_s, target, true));

    QCOMPARE(ui.okBoxes, QStringList());
    QStringList paths;
    for (const QString &item : std::as_const(expected))
        paths << item.section(u'=', 0, 0);
    QCOMPARE(listTree(target), paths);
    for (const QString &item : std::as_const(expected)) {
        const QString path = item.section(u'=', 0, 0);
        const QString copy = target + u'/' + path;
        // The slash has to go first, because "tk/" names the directory behind a link and the check
        // would then not see the link.
        QVERIFY2(!QFileInfo(StripTrailingSlash(copy)).isSymLink(), qPrintable(path));
        if (!path.endsWith(u'/')) {
            const QString holds =
                item.contains(u'=') ? item.section(u'=', 1) : QFileInfo(path).fileName();
            QCOMPARE(readFile(copy), holds.toUtf8());
        }
    }
}

// Links can multiply a tree without a loop; past the limit a way is not
// walked, and that is said.
void TestFileCopy::copyTreeLimitsWaysToOneDirectory()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src"_s);
    writeFile(source + u"/ziel/a.txt"_s, "a");
    // One link more than the limit, so the last one is just past it: with a limit of 100, weg000
    // to weg099 are walked and weg100 is not. The numbers are padded to three digits so that the
    // order of names is also the order of numbers.
    const int links = WalkPath::maxWays + 1; // and "ziel" itself
    for (int i = 0; i < links; ++i)
        makeLink(u"ziel"_s, source + u"/weg%1"_s.arg(i, 3, 10, QLatin1Char('0')));
    const QString target = dir.filePath(u"dst"_s);
    RecordingUi ui;

    QVERIFY(!CopyTree(source, u"*.*"_s, target, true));

    // Name order: weg000 ... weg100, then ziel; the 101st way is weg100.
    const QString fault = u"Das Verzeichnis \"%1/weg100\" wird ausgelassen: dasselbe Verzeichnis "
                          "wurde über Verweise schon 100-mal erreicht."_s.arg(source);
    QCOMPARE(ui.statusLines, QStringList{fault});
    QCOMPARE(ui.okBoxes, QStringList{fault});
    QVERIFY(QFileInfo::exists(target + u"/weg099/a.txt"_s));
    QVERIFY(!QFileInfo::exists(target + u"/weg100"_s));
    // The real directory comes last and is over the limit too. It is left out like weg100, yet the
    // lists above hold a single fault for both.
    QVERIFY(!QFileInfo::exists(target + u"/ziel"_s));
}

// Linux file names are bytes: a name that is not UTF-8 is copied byte for
// byte, and shown with U+FFFD where a box names it.
void TestFileCopy::copyTreeCarriesNameBytes()
{
    QTemporaryDir dir;
    const QByteArray source = QFile::encodeName(dir.filePath(u"src"_s));
    const QByteArray target = QFile::encodeName(dir.filePath(u"dst"_s));
    // The temporary directory removes itself by QString names and would miss those that are not
    // UTF-8, so the tree is removed by its bytes first.
    const auto cleanUp = qScopeGuard([&] { removeTree(QFile::encodeName(dir.path())); });
    // Neither 0xff nor 0xfe can occur in UTF-8. A hex escape takes in all hex digits that follow
    // it, so the text after it must not start with a digit or a letter from a to f.
    const QByteArray bad = "bad\xff\xfename.txt";
    const QByteArray latin1Directory = "verzeichnis-\xe4";
    QVERIFY(::mkdir(source.constData(), 0755) == 0);
    QVERIFY(::mkdir((source + '/' + latin1Directory).constData(), 0755) == 0);
    // Written by hand: QFile would lose the bytes that are not UTF-8.
    for (const QByteArray &name : {bad, latin1Directory + '/' + bad}) {
        const FileDescriptorGuard fd(
            ::open((source + '/' + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        QVERIFY(fd.fd >= 0);
        QCOMPARE(::write(fd.fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
    }
    // The FIFO cannot be copied, which brings up a box that has to show a name with such a byte.
    // It is also why the whole copy returns false while the other files still arrive.
    const QByteArray fifo = "fifo-\xff";
    QCOMPARE(::mkfifo((source + '/' + fifo).constData(), 0644), 0);
    RecordingUi ui;

    QVERIFY(!CopyTree(QFile::decodeName(source), u"*.*"_s, QFile::decodeName(target), true));

    QCOMPARE(ui.okBoxes, QStringList{copyFault(QFile::decodeName(source) + u"/fifo-\uFFFD"_s,
                                               QFile::decodeName(target) + u"/fifo-\uFFFD"_s,
                                               u"Operation not supported"_s)});
    for (const QByteArray &name : {bad, latin1Directory + '/' + bad})
        QCOMPARE(readBytes(target + '/' + name), name);
}

// A directory whose listing fails midway is a failed copy of that directory:
// a box, the result false, and the rest of the tree is copied.
void TestFileCopy::copyTreeReportsFailedListing()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src/"_s);
    const QString target = dir.filePath(u"dst/"_s);
    // The directory "kaputt" gets the entry that makes its listing fail. None of it is expected in
    // the target, neither c.txt nor the sub-directory: a directory that could not be listed to its
    // end is left out whole.
    for (const QString &name : {u"a.txt"_s, u"gut/b.txt"_s, u"kaputt/c.txt"_s, u"kaputt/x/d.txt"_s,
                                u"kaputt/"_s + failingEntry})
        writeFile(source + name, "x");
    const FailingListings failing;
    RecordingUi ui;

    QVERIFY(!CopyTree(source, u"*.*"_s, target, true));

    QCOMPARE(ui.okBoxes, QStringList{copyFault(source + u"kaputt/*.*"_s, target + u"kaputt/"_s,
                                               u"Input/output error"_s)});
    QCOMPARE(listTree(target), (QStringList{u"a.txt"_s, u"gut/"_s, u"gut/b.txt"_s}));
}

void TestFileCopy::copyTreeSkipsTargetInsideSource()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src"_s);
    writeFile(source + u"/a.txt"_s, "a");
    const QString target = source + u"/sicherung"_s;
    RecordingUi ui;

    QVERIFY(CopyTree(source, u"*.*"_s, target, true));
    // The second run finds the copy made by the first one inside the source. If the target were
    // not skipped, "sicherung/sicherung/a.txt" would appear, and the tree would grow with each
    // run.
    QVERIFY(CopyTree(source, u"*.*"_s, target, true));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(listTree(target), QStringList{u"a.txt"_s});
}

// A pattern without a directory part is searched in the working directory.
void TestFileCopy::copyTreeOfPatternWithoutDirectory()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"src/a.txt"_s), "a");
    writeFile(dir.filePath(u"src/b.dat"_s), "b");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath(u"src"_s)));
    // Declared after dir and therefore run before it is destroyed, so the working directory is no
    // longer inside the temporary directory when that is removed.
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    RecordingUi ui;

    QVERIFY(CopyTree(u""_s, u"*.txt"_s, dir.filePath(u"dst"_s), false));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(listTree(dir.filePath(u"dst"_s)), QStringList{u"a.txt"_s});
}

void TestFileCopy::copyTreeReportsMissingSource()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"fehlt"_s);
    const QString target = dir.filePath(u"dst"_s);
    RecordingUi ui;

    QVERIFY(!CopyTree(source, u"*.exe"_s, target, true));

    // A fault of the search names the source with the pattern and the target with its slash, since
    // there is no single file to name.
    QCOMPARE(ui.okBoxes, QStringList{copyFault(source + u"/*.exe"_s, target + u'/',
                                               u"No such file or directory"_s)});
    QVERIFY(!QFileInfo::exists(target));
}

void TestFileCopy::isDirectory_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the test's directory
    QTest::addColumn<bool>("expected");
    QTest::newRow("directory") << u"@/verz"_s << true;
    QTest::newRow("directory with separator") << u"@/verz/"_s << true;
    QTest::newRow("link to directory") << u"@/verweis-verz"_s << true;
    QTest::newRow("file") << u"@/datei"_s << false;
    QTest::newRow("link to file") << u"@/verweis-datei"_s << false;
    QTest::newRow("missing") << u"@/fehlt"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

void TestFileCopy::isDirectory()
{
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(u"verz"_s)));
    writeFile(dir.filePath(u"datei"_s), "x");
    makeLink(u"verz"_s, dir.filePath(u"verweis-verz"_s));
    makeLink(u"datei"_s, dir.filePath(u"verweis-datei"_s));

    // The replacement happens in path itself. The empty row has no "@" and so reaches the function
    // still empty.
    QCOMPARE(IsDirectory(path.replace(u'@', dir.path())), expected);
}

// A directory of the target replaced by a link to a directory elsewhere: the
// copy does not write through it, reports it once (line and box), fails the
// entry, and leaves the link and what it points to untouched. The
// destination directory itself may be a link.
void TestFileCopy::linkInTargetIsNotFollowed_data()
{
    QTest::addColumn<QString>("linkAt"); // below the test's directory
    QTest::addColumn<bool>("tree");      // CopyTree, else CopySingleFile of sub/cfg.txt
    QTest::addColumn<bool>("copied");
    QTest::newRow("tree: sub-directory is a link") << u"ziel/sub"_s << true << false;
    QTest::newRow("tree: a directory above the file is a link") << u"ziel/sub"_s << true << false;
    QTest::newRow("single file: its directory is a link") << u"ziel/sub"_s << false << false;
    QTest::newRow("tree: the destination itself is a link") << u"ziel"_s << true << true;
    QTest::newRow("single file: the destination itself is a link") << u"ziel"_s << false << true;
}

void TestFileCopy::linkInTargetIsNotFollowed()
{
    QFETCH(QString, linkAt);
    QFETCH(bool, tree);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle"_s);
    const QString destination = dir.filePath(u"ziel"_s);
    const QString elsewhere = dir.filePath(u"anderswo"_s);
    // The row is told by the word "above" in its name, so renaming that row would silently turn it
    // into a repeat of the first one.
    const bool deeper = QString::fromUtf8(QTest::currentDataTag()).contains(u"above"_s);
    const QString file = deeper ? u"sub/tiefer/cfg.txt"_s : u"sub/cfg.txt"_s;
    writeFile(source + u'/' + file, "neu\n");
    writeFile(source + u"/oben.txt"_s, "oben\n");
    // Where the file would land through the link.
    const QString foreign = linkAt == u"ziel" ? elsewhere + u'/' + file : elsewhere + file.mid(3);
    writeFile(foreign, "fremd\n");
    QVERIFY(QDir().mkpath(destination));
    // symlink() does not replace an existing entry, so the directory just made has to make room
    // when the link takes its place.
    if (linkAt == u"ziel")
        QVERIFY(QDir(destination).removeRecursively());
    // The link inside ziel is relative and is resolved from there, hence the "..".
    makeLink(linkAt == u"ziel" ? dir.filePath(u"anderswo"_s) : u"../anderswo"_s,
             dir.filePath(linkAt));
    const QString link = dir.filePath(linkAt);
    RecordingUi ui;

    const bool result =
        tree ? CopyTree(source, u"*.*"_s, destination, true, destination)
             : CopySingleFile(source + u'/' + file, destination + u'/' + file, destination);

    QCOMPARE(result, copied);
    QVERIFY(QFileInfo(link).isSymLink());
    if (copied) {
        QCOMPARE(ui.okBoxes, QStringList());
        // The file behind the link has the new contents, which shows that the destination link was
        // written through and not replaced by a directory.
        QCOMPARE(readFile(foreign), QByteArray("neu\n"));
        return;
    }
    const QString fault = u"Im Ziel ist \"%1\" ein Verweis und kein Verzeichnis; durch ihn wird "
                          "nicht geschrieben."_s.arg(link);
    QCOMPARE(ui.okBoxes, QStringList{fault});
    QCOMPARE(ui.statusLines, QStringList{fault});
    QCOMPARE(readFile(foreign), QByteArray("fremd\n"));
    QCOMPARE(listTree(elsewhere),
             deeper ? (QStringList{u"tiefer/"_s, u"tiefer/cfg.txt"_s}) : QStringList{u"cfg.txt"_s});
    // The fault concerns the linked directory alone; the file beside it in the destination is
    // still copied.
    if (tree)
        QCOMPARE(readFile(destination + u"/oben.txt"_s), QByteArray("oben\n"));
}

// Walked and copied relative to open directories, a tree is copied whatever
// the length of its paths (here more than 10,000 bytes), and copied again.
void TestFileCopy::copyTreeOfDeepPaths()
{
    QTemporaryDir dir;
    const QByteArrayList names = deepNames(50);
    // Opened while the path is short. From here on the deep directories are reached step by step
    // from this descriptor.
    const FileDescriptorGuard top(::open(QFile::encodeName(dir.path()), O_RDONLY | O_DIRECTORY));
    QVERIFY(top.fd >= 0);
    // Guards run in reverse order of declaration: the tree is emptied while top is still open,
    // then top is closed, and the temporary directory is left with nothing below it that its
    // path-based removal could not reach.
    const auto cleanUp = qScopeGuard([&] { removeBelow(top.fd); });
    QVERIFY(makeDeep(top.fd, QByteArrayList{"src"} + names, "tief.txt", "ganz unten\n"));
    const QString source = dir.filePath(u"src"_s);
    const QString target = dir.filePath(u"dst"_s);
    // The names alone take 50 * 200 + 49 = 10,049 bytes. The check keeps the test from losing its
    // point if the number or length of the names is changed.
    QVERIFY(QFile::encodeName(target).size() + names.join('/').size() > 10'000);
    RecordingUi ui;

    QVERIFY(CopyTree(source, u"*.*"_s, target, true));
    QVERIFY(CopyTree(source, u"*.*"_s, target, true));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(readDeep(top.fd, QByteArrayList{"dst"} + names, "tief.txt"),
             QByteArray("ganz unten\n"));
}

// In a directory whose path is longer than the system takes whole, a source
// named like a leftover is copied and kept, and a leftover still goes.
void TestFileCopy::leftoverNamedFileInDeepPaths()
{
    QTemporaryDir dir;
    const QByteArrayList names = deepNames(25);
    const FileDescriptorGuard top(::open(QFile::encodeName(dir.path()), O_RDONLY | O_DIRECTORY));
    QVERIFY(top.fd >= 0);
    const auto cleanUp = qScopeGuard([&] { removeBelow(top.fd); });
    const QByteArrayList source = QByteArrayList{"src"} + names;
    const QByteArrayList target = QByteArrayList{"dst"} + names;
    // The first copy brings this file into the target under a name that looks like a leftover. The
    // second copy then finds it there next to the real leftover and has to keep the one that also
    // exists in the source.
    QVERIFY(makeDeep(top.fd, source, ".zielwerk-abc", "eigene Datei\n"));
    QVERIFY(makeDeep(top.fd, source, "a.txt", "eins\n"));
    RecordingUi ui;
    QVERIFY(CopyTree(dir.filePath(u"src"_s), u"*.*"_s, dir.filePath(u"dst"_s), true));
    // The new contents make the second copy write into the deep directory, which is when leftovers
    // are removed. Both texts have five bytes, so the size alone does not give the change away.
    QVERIFY(makeDeep(top.fd, source, "a.txt", "zwei\n"));
    QVERIFY(makeDeep(top.fd, target, ".zielwerk-q9w8e7", "halbe Kopie"));

    QVERIFY(CopyTree(dir.filePath(u"src"_s), u"*.*"_s, dir.filePath(u"dst"_s), true));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(readDeep(top.fd, target, "a.txt"), QByteArray("zwei\n"));
    QCOMPARE(readDeep(top.fd, target, ".zielwerk-abc"), QByteArray("eigene Datei\n"));
    QCOMPARE(readDeep(top.fd, target, ".zielwerk-q9w8e7"), QByteArray("<missing>"));
}

// A killed run may leave a named temporary copy. A later copy that writes
// into that directory removes it, unless a running copy still holds it;
// other names, and directories it does not write to, stay as they are.
void TestFileCopy::leftoversOfKilledRunsAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("directory"); // of the target
    QTest::addColumn<bool>("held");         // a running process holds it
    QTest::addColumn<bool>("removed");
    QTest::newRow("leftover of a killed run")
        << u".zielwerk-3f9zq0k1x8a2"_s << u""_s << false << true;
    QTest::newRow("leftover of a fallback copy")
        << u".zielwerk-Ab3xY9"_s << u"sub"_s << false << true;
    QTest::newRow("held by a running copy") << u".zielwerk-5k2m9q"_s << u""_s << true << false;
    // "leer" exists in the target but not in the source, so the copy has nothing to write there.
    QTest::newRow("in a directory not written to")
        << u".zielwerk-7h1c0v"_s << u"leer"_s << false << false;
    QTest::newRow("another name") << u".zielwerk-notizen.txt"_s << u""_s << false << false;
}

void TestFileCopy::leftoversOfKilledRunsAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(QString, directory);
    QFETCH(bool, held);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"src/"_s);
    const QString target = dir.filePath(u"dst/"_s);
    // The sources differ from the files in the target, so the copy has to write both into the top
    // directory and into "sub". With equal files there might be no reason to look for leftovers.
    writeFile(source + u"a.txt"_s, "neu a\n");
    writeFile(source + u"sub/b.txt"_s, "neu b\n");
    writeFile(target + u"a.txt"_s, "alt a\n");
    writeFile(target + u"sub/b.txt"_s, "alt b\n");
    QVERIFY(QDir().mkpath(target + u"leer"_s));
    const QString leftover = target + (directory.isEmpty() ? QString() : directory + u'/') + name;
    writeFile(leftover, "halbe Kopie");
    QProcess holder;
    // Stops the holder also when a check returns early, and before the QProcess is destroyed. In
    // the rows that start no process both calls have no effect.
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    if (held) {
        // flock takes a shared lock on the leftover and then runs the shell, so the "da" it prints
        // proves that the lock is held. Waiting for that output keeps the copy from starting
        // before the lock; the sleep outlasts the copy.
        holder.start(u"flock"_s,
                     {u"--shared"_s, leftover, u"sh"_s, u"-c"_s, u"echo da; sleep 60"_s});
        QVERIFY(holder.waitForReadyRead(10'000));
    }
    RecordingUi ui;

    QVERIFY(CopyTree(source, u"*.*"_s, target, true));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(readFile(target + u"a.txt"_s), QByteArray("neu a\n"));
    QCOMPARE(readFile(target + u"sub/b.txt"_s), QByteArray("neu b\n"));
    QCOMPARE(!QFileInfo::exists(leftover), removed);
}

// Supplies a main() with a QCoreApplication and no GUI, so no display is needed. The class with
// Q_OBJECT is defined in a source file, which is why the generated moc file has to be included
// after it.
QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
