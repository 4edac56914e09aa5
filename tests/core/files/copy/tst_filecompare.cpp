/*
 * Checks the forecast of what a copy would do to its target: create it, leave it, adjust only its
 * bits or time, replace it, or fail. A table of cases builds a source and one kind of target in a
 * temporary directory, asks AssessTarget and then makes sure that the target was not touched. Two
 * further tests take away the right to read one of the files. The last one lets a real copy save a
 * record in one session and asks again in a read-only session; the first session must have ended
 * by then, because the saved record is what the second relies on.
 */
#include "core/files/copy/FileCompare.h"
#include "core/files/copy/SingleFileCopy.h"
#include "core/files/record/CopyRecord.h"
#include "core/files/record/CopyRecordTrust.h"

#include "FileAttributes.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Needed to use the type as a column of the test table; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(TargetState)

namespace {

// The part below a second is not zero, so a comparison in whole seconds would not go unnoticed.
const timespec sourceTime = {1'234'567'890, 123'456'789};

// The bytes repeat only after 251 places. As 251 is a prime, the repeat does not line up with read
// blocks of a power of two, and a block taken from the wrong place would differ.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7919 % 251);
    return bytes;
}

// What stands at the target name before the assessment.
enum class Target
{
    Missing,
    MissingDirectory,
    Copy,
    OtherContents,
    OtherBits,
    OtherTime,
    Directory,
    LinkToCopy,
    LastByteDiffers,
    Longer
};

} // namespace

// Stands after the unnamed namespace is closed, for the same reason as above; the name is still
// visible here.
Q_DECLARE_METATYPE(Target)

class TestFileCompare : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the bits that new files and directories get, whatever umask the test run inherits.
    void initTestCase() { ::umask(022); }
    void assessTarget_data();
    void assessTarget();
    void unreadableTarget();
    void unreadableSource();
    void recordVouchesInReadOnlySession();
};

void TestFileCompare::assessTarget_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<Target>("target");
    QTest::addColumn<TargetState>("expected");
    const QByteArray small = "Inhalt\n";
    const QByteArray large = pattern(600 * 1024 + 3); // more than one read
    QTest::newRow("no target") << small << Target::Missing << TargetState::New;
    QTest::newRow("no target directory") << small << Target::MissingDirectory << TargetState::New;
    QTest::newRow("identical") << small << Target::Copy << TargetState::Equal;
    // Without any bytes to compare, bits and time still have to match.
    QTest::newRow("identical, empty") << QByteArray() << Target::Copy << TargetState::Equal;
    QTest::newRow("identical, large") << large << Target::Copy << TargetState::Equal;
    QTest::newRow("same size and time, other contents")
        << small << Target::OtherContents << TargetState::Changed;
    // The difference lies behind the first read, so the comparison must go on to the end.
    QTest::newRow("large, last byte differs")
        << large << Target::LastByteDiffers << TargetState::Changed;
    QTest::newRow("same contents, other bits")
        << small << Target::OtherBits << TargetState::Adjusted;
    QTest::newRow("same contents, other time")
        << small << Target::OtherTime << TargetState::Adjusted;
    QTest::newRow("longer target") << small << Target::Longer << TargetState::Changed;
    // A file cannot take the place of a directory, so the copy would fail.
    QTest::newRow("directory at the target name")
        << small << Target::Directory << TargetState::Failing;
    // The link itself is judged and not the file behind it: identical contents do not make it
    // equal.
    QTest::newRow("link to an identical file at the target name")
        << small << Target::LinkToCopy << TargetState::Changed;
}

void TestFileCompare::assessTarget()
{
    QFETCH(QByteArray, contents);
    QFETCH(Target, target);
    QFETCH(TargetState, expected);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle/app.bin"_s);
    QString path = dir.filePath(u"ziel/app.bin"_s);
    writeFile(source, contents);
    setMode(source, 0750);
    setTime(source, sourceTime);
    // The time is set last, since writing the bytes would change it again.
    const auto writeCopy = [&](const QString &at, const QByteArray &bytes, uint mode,
                               const timespec &time) {
        writeFile(at, bytes);
        setMode(at, mode);
        setTime(at, time);
    };
    // Same size, with one bit of the last byte turned over. The test for empty contents is needed
    // because back() must not be called on an empty array.
    QByteArray flipped = contents;
    if (!flipped.isEmpty())
        flipped.back() = char(flipped.back() ^ 1);
    switch (target) {
    case Target::Missing:
        QVERIFY(QDir().mkpath(dir.filePath(u"ziel"_s)));
        break;
    case Target::MissingDirectory:
        path = dir.filePath(u"fehlt/app.bin"_s);
        break;
    case Target::Copy:
        writeCopy(path, contents, 0750, sourceTime);
        break;
    case Target::OtherContents:
        writeCopy(path, QByteArray(contents.size(), 'x'), 0750, sourceTime);
        break;
    case Target::LastByteDiffers:
        writeCopy(path, flipped, 0750, sourceTime);
        break;
    case Target::OtherBits:
        writeCopy(path, contents, 0755, sourceTime);
        break;
    case Target::OtherTime:
        // One nanosecond more is enough to count as another time.
        writeCopy(path, contents, 0750, {sourceTime.tv_sec, sourceTime.tv_nsec + 1});
        break;
    case Target::Longer:
        writeCopy(path, contents + 'x', 0750, sourceTime);
        break;
    case Target::Directory:
        QVERIFY(QDir().mkpath(path));
        break;
    case Target::LinkToCopy:
        writeCopy(dir.filePath(u"ziel/kopie.bin"_s), contents, 0750, sourceTime);
        QCOMPARE(::symlink("kopie.bin", QFile::encodeName(path).constData()), 0);
        setTime(path, sourceTime);
        break;
    }
    // Taken without following a link, so that in the link case the link itself is watched.
    const struct stat before = lstatOf(path);

    QCOMPARE(AssessTarget(source, path), expected);

    // Nothing was written: the target's change time stays.
    const struct stat after = lstatOf(path);
    // The change time moves with a write and also with a change of bits or modification time, so
    // even a write whose time was set back would show. The inode number below reveals a file that
    // was replaced by a new one.
    QCOMPARE(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    QCOMPARE(after.st_ino, before.st_ino);
}

// A target that cannot be read cannot be shown to be equal.
void TestFileCompare::unreadableTarget()
{
    // Root may read files whatever their bits say, and the refusal this test needs would not
    // occur.
    RUN_AS_NOBODY_WHEN_ROOT();
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle.txt"_s);
    const QString target = dir.filePath(u"ziel.txt"_s);
    for (const QString &path : {source, target}) {
        writeFile(path, "gleich");
        setMode(path, 0644);
        setTime(path, sourceTime);
    }
    // Shows first that the two files are equal, so that the later result comes from the missing
    // right alone.
    QCOMPARE(AssessTarget(source, target), TargetState::Equal);
    setMode(target, 0200);
    setTime(target, sourceTime);
    // The bits differ now as well, but Adjusted would claim equal contents, and that can no longer
    // be shown.
    QCOMPARE(AssessTarget(source, target), TargetState::Changed);
}

void TestFileCompare::unreadableSource()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle.txt"_s);
    writeFile(source, "x");
    setMode(source, 0);
    // The copy could not read it: it would fail, with the copy's reason.
    int error = 0;
    // The target does not exist, yet the answer is not New: an unreadable source goes before the
    // state of the target.
    QCOMPARE(AssessTarget(source, dir.filePath(u"neu.txt"_s), &error), TargetState::Failing);
    QCOMPARE(error, EACCES);
    writeFile(dir.filePath(u"alt.txt"_s), "x");
    QCOMPARE(AssessTarget(source, dir.filePath(u"alt.txt"_s), &error), TargetState::Failing);
    QCOMPARE(error, EACCES);
}

// A dry run asks within a ReadOnly session: the record vouches as it does for
// the deploy, and nothing is saved.
void TestFileCompare::recordVouchesInReadOnlySession()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle.txt"_s);
    const QString target = dir.filePath(u"ziel/ziel.txt"_s);
    writeFile(source, "gleich");
    setTime(source, sourceTime);
    // The fixture counts as old only to a clock that runs ahead of its writes.
    const auto clock = SetRecordClock([] {
        // Runs 60 seconds ahead of the real clock, so the files written just now already look old
        // enough for the record.
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        now.tv_sec += 60;
        return now;
    });
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // Keeps the records of this test in the temporary directory, away from those of the user.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(u"cache"_s)));
    // A failed check leaves the function early, so clock and environment are put back by a guard;
    // both apply to the whole process and would reach other tests.
    const auto back = qScopeGuard([clock, cache] {
        SetRecordClock(clock);
        qputenv("XDG_CACHE_HOME", cache);
    });
    {
        // The inner block ends the session, and the record is on disk after that, as the check of
        // the directory below shows.
        const CopyRecordSession deploy;
        QVERIFY(CopySingleFile(source, target));
    }
    const QString records = qEnvironmentVariable("XDG_CACHE_HOME") + u"/zielwerk/records"_s;
    const QStringList saved = QDir(records).entryList(QDir::Files);
    QCOMPARE(saved.size(), 1);
    const QByteArray record = readAll(records + u'/' + saved.first());
    writeFile(dir.filePath(u"ziel/anders.txt"_s), "anders");

    // Declared after the guard and so destroyed before it, while clock and cache directory are
    // still those of the test.
    const CopyRecordSession dryRun(CopyRecordSession::Mode::ReadOnly);
    QCOMPARE(AssessTarget(source, target), TargetState::Equal);
    // The equal result came from the record, not from reading both files.
    QCOMPARE(CopyRecordSession::counts().vouched, 1);
    QCOMPARE(AssessTarget(source, dir.filePath(u"ziel/anders.txt"_s)), TargetState::Changed);
    QCOMPARE(AssessTarget(source, dir.filePath(u"ziel/neu.txt"_s)), TargetState::New);
    QCOMPARE(CopyRecordSession::counts().compared, 0);
    // Neither a new record file nor a changed one: names and bytes are the same as after the
    // deploy.
    QCOMPARE(QDir(records).entryList(QDir::Files), saved);
    QCOMPARE(readAll(records + u'/' + saved.first()), record);
}

QTEST_GUILESS_MAIN(TestFileCompare)
#include "tst_filecompare.moc"
