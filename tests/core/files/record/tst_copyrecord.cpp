#include "core/files/copy/FileCompare.h"
#include "core/files/copy/SingleFileCopy.h"
#include "core/files/record/CopyRecord.h"
#include "core/files/record/CopyRecordTrust.h"

#include "FileAttributes.h"
#include "InPlaceOfAFile.h"
#include "ProjectText.h"
#include "RecordBytes.h"
#include "RecordingUi.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const timespec sourceTime = {1'234'567'890, 123'456'789};
const QByteArray contents = "Inhalt der Quelle\n";

// Overwrites path in place, keeping its size and modification time.
void overwriteInPlace(const QString &path, char fill)
{
    const struct stat before = lstatOf(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(QByteArray(before.st_size, fill)), qint64(before.st_size));
    file.close();
    setTime(path, before.st_mtim);
}

// Every record file of the cache directory gets one byte flipped.
void damageRecords()
{
    const QString records = qEnvironmentVariable("XDG_CACHE_HOME") + u"/zielwerk/records"_s;
    QDirIterator it(records, QDir::Files);
    int damaged = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
        QVERIFY(file.seek(0));
        file.write(bytes);
        ++damaged;
    }
    QVERIFY(damaged > 0);
}

QString recordsDirectory()
{
    return qEnvironmentVariable("XDG_CACHE_HOME") + u"/zielwerk/records"_s;
}

// The record files, by name.
QStringList recordFiles()
{
    return QDir(recordsDirectory()).entryList(QDir::Files | QDir::System | QDir::Hidden);
}

QString copyFault(const QString &source, const QString &target, const QString &error)
{
    return u"Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler aufgetreten (%3)."_s.arg(
        source, target, error);
}

// A change time at or after the clock read before a file's state was taken
// could be repeated by a change in the same tick: such a file is compared,
// not vouched for. The fixtures of a test are that young; this clock makes
// them a minute old.
timespec clockAhead()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += 60;
    return now;
}

// And this one makes them as young as the clock's own tick.
timespec clockBehind()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= 60;
    return now;
}

// One deploy of source onto target in a session of its own, as a run does.
struct Deployed
{
    bool ok = false;
    CopyRecordSession::Counts counts;
};

Deployed deploy(const QString &source, const QString &target,
                CopyRecordSession::Trust trust = CopyRecordSession::Trust::Entries)
{
    const CopyRecordSession session(CopyRecordSession::Mode::Write, trust);
    Deployed result;
    result.ok = CopySingleFile(source, target);
    result.counts = CopyRecordSession::counts();
    return result;
}

// Whose entries a record holds: the machine, the effective user and group,
// and the supplementary groups in ascending order.
QByteArray recordOwner()
{
    QFile id(u"/etc/machine-id"_s);
    if (!id.open(QIODevice::ReadOnly))
        return {};
    QByteArray owner = id.readAll().trimmed();
    owner += ' ' + QByteArray::number(::geteuid()) + ' ' + QByteArray::number(::getegid());
    QList<gid_t> groups(::getgroups(0, nullptr));
    groups.resize(::getgroups(int(groups.size()), groups.data()));
    std::sort(groups.begin(), groups.end());
    for (gid_t group : std::as_const(groups))
        owner += ',' + QByteArray::number(group);
    return owner;
}

// The record file of a target directory (absolute, with its final slash).
QString recordFileOf(const QByteArray &directory)
{
    return qEnvironmentVariable("XDG_CACHE_HOME") + u"/zielwerk/records/"_s +
           QString::fromLatin1(
               QCryptographicHash::hash(directory, QCryptographicHash::Sha1).toHex());
}

// The record of target's directory with one entry, for target as a copy of
// source, without its check sum.
RecordBytes recordOf(const QByteArray &owner, const QString &source, const QString &target,
                     bool vouches)
{
    const QByteArray directory = QFile::encodeName(QFileInfo(target).absolutePath()) + '/';
    struct stat dir = {};
    ::stat(directory.constData(), &dir);
    return RecordBytes()
        .bytes("ZWREC\x02\r\n")
        .text(owner)
        .text(directory)
        .numbers({qint64(dir.st_dev), qint64(dir.st_ino)})
        .number(1)
        .text(QFile::encodeName(QFileInfo(target).fileName()))
        .stamp(lstatOf(source))
        .stamp(lstatOf(target))
        .number(vouches ? 1 : 0);
}

// How a record written by hand differs from what a deploy would write.
enum class HandMade
{
    AsWritten,
    NotVouching,
    CheckSumOff,
    OtherOwner,
};

enum class Change
{
    None,
    TargetRemoved,
    TargetOverwrittenSameSizeAndTime,
    TargetBits,
    TargetTime,
    TargetIsDirectory,
    TargetIsLink,
    TargetHardLinkedWithOtherBits,
    SourceOverwrittenSameSizeAndTime,
    RecordDamaged,
    RecordMissing,
    SourceJustChanged, // the first deploy saw a change time it could not trust
};

// How the second deploy outcome the target.
enum class Outcome
{
    Vouched,
    Compared,
    Written,
    Failed
};

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(HandMade)

class TestCopyRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ::umask(022);
        SetRecordClock(&clockAhead);
        // The records in a place of the test's own: a row removes them all.
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(u"cache"_s)));
    }
    void init();
    void redeploy_data();
    void redeploy();
    void unwritableTargetDirectory();
    void unreadableTarget();
    void compareAllTrustsNoEntry_data();
    void compareAllTrustsNoEntry();
    void sourceWithoutReliableChangeTimes();
    void recordThatIsNoFile_data();
    void recordThatIsNoFile();
    void manyDirectoriesInOneSession();
    void staleRecordsArePruned();
    void cacheIsKeptWithinItsBound();
    void recordLayout_data();
    void recordLayout();
    void recordWrittenByHand_data();
    void recordWrittenByHand();
    void recordOfATargetWithoutTheSourcesHoles();

private:
    QTemporaryDir m_dir;
    QString m_source;
    QString m_target;
};

void TestCopyRecord::init()
{
    static int run = 0;
    m_source = m_dir.filePath(u"lauf%1/quelle/app.bin"_s.arg(++run));
    m_target = m_dir.filePath(u"lauf%1/ziel/app.bin"_s.arg(run));
    writeFile(m_source, contents);
    setMode(m_source, 0750);
    setTime(m_source, sourceTime);
}

void TestCopyRecord::redeploy_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("unchanged") << Change::None << Outcome::Vouched;
    QTest::newRow("target missing") << Change::TargetRemoved << Outcome::Written;
    QTest::newRow("target overwritten, same size and time")
        << Change::TargetOverwrittenSameSizeAndTime << Outcome::Written;
    QTest::newRow("same contents, other bits") << Change::TargetBits << Outcome::Compared;
    QTest::newRow("same contents, other time") << Change::TargetTime << Outcome::Compared;
    QTest::newRow("directory at the target name") << Change::TargetIsDirectory << Outcome::Failed;
    QTest::newRow("link at the target name") << Change::TargetIsLink << Outcome::Written;
    QTest::newRow("other bits, a second name for the target")
        << Change::TargetHardLinkedWithOtherBits << Outcome::Written;
    QTest::newRow("source overwritten, same size and time")
        << Change::SourceOverwrittenSameSizeAndTime << Outcome::Written;
    QTest::newRow("damaged record") << Change::RecordDamaged << Outcome::Compared;
    QTest::newRow("no record") << Change::RecordMissing << Outcome::Compared;
    QTest::newRow("source changed within the clock tick")
        << Change::SourceJustChanged << Outcome::Compared;
}

void TestCopyRecord::redeploy()
{
    QFETCH(Change, change);
    QFETCH(Outcome, outcome);
    RecordingUi ui;
    const auto ahead =
        SetRecordClock(change == Change::SourceJustChanged ? &clockBehind : &clockAhead);
    const Deployed first = deploy(m_source, m_target);
    SetRecordClock(ahead);
    QVERIFY(first.ok);
    QCOMPARE(first.counts.written, 1);
    const QString other = QFileInfo(m_target).path() + u"/anderer-name.bin"_s;
    switch (change) {
    case Change::None:
    case Change::SourceJustChanged:
        break;
    case Change::TargetRemoved:
        QVERIFY(QFile::remove(m_target));
        break;
    case Change::TargetOverwrittenSameSizeAndTime:
        overwriteInPlace(m_target, 'x');
        break;
    case Change::TargetBits:
        setMode(m_target, 0600);
        break;
    case Change::TargetTime:
        setTime(m_target, {sourceTime.tv_sec - 1, 0});
        break;
    case Change::TargetIsDirectory:
        QVERIFY(QFile::remove(m_target));
        QVERIFY(QDir().mkpath(m_target + u"/inhalt"_s));
        break;
    case Change::TargetIsLink:
        QVERIFY(QFile::rename(m_target, other));
        QCOMPARE(::symlink("anderer-name.bin", QFile::encodeName(m_target).constData()), 0);
        break;
    case Change::TargetHardLinkedWithOtherBits:
        QCOMPARE(
            ::link(QFile::encodeName(m_target).constData(), QFile::encodeName(other).constData()),
            0);
        setMode(m_target, 0700);
        break;
    case Change::SourceOverwrittenSameSizeAndTime:
        overwriteInPlace(m_source, 'q');
        break;
    case Change::RecordDamaged:
        damageRecords();
        break;
    case Change::RecordMissing:
        QVERIFY(QDir(qEnvironmentVariable("XDG_CACHE_HOME")).removeRecursively());
        break;
    }
    const struct stat before = lstatOf(m_target);

    const Deployed second = deploy(m_source, m_target);

    const struct stat after = lstatOf(m_target);
    if (outcome == Outcome::Failed) {
        QVERIFY(!second.ok);
        QCOMPARE(ui.okBoxes, QStringList{copyFault(m_source, m_target, u"Is a directory"_s)});
        return;
    }
    QVERIFY(second.ok);
    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(second.counts.vouched, int(outcome == Outcome::Vouched));
    QCOMPARE(second.counts.compared, int(outcome == Outcome::Compared));
    QCOMPARE(second.counts.written, int(outcome == Outcome::Written));
    // The end state of a full copy.
    const struct stat source = lstatOf(m_source);
    QVERIFY(S_ISREG(after.st_mode));
    QCOMPARE(readAll(m_target), readAll(m_source));
    QCOMPARE(after.st_mode & 07777, source.st_mode & 0777);
    QCOMPARE(after.st_mtim.tv_sec, source.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
    // A target kept in place is the same file; an unchanged one is not touched.
    if (S_ISREG(before.st_mode))
        QCOMPARE(after.st_ino == before.st_ino, outcome != Outcome::Written);
    if (outcome == Outcome::Vouched) {
        QCOMPARE(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
        QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    }
    if (change == Change::TargetHardLinkedWithOtherBits || change == Change::TargetIsLink) {
        QCOMPARE(readAll(other), contents); // the other name is left as it was
        QCOMPARE(lstatOf(other).st_mode & 07777, change == Change::TargetIsLink ? 0750u : 0700u);
    }
    // A third run finds everything outcome.
    const Deployed third = deploy(m_source, m_target);
    QCOMPARE(third.counts.vouched + third.counts.compared, 1);
    QCOMPARE(lstatOf(m_target).st_ino, after.st_ino);
}

// A full copy into a directory without write permission fails; so does the
// deploy, even when the target already holds the source.
void TestCopyRecord::unwritableTargetDirectory()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    RecordingUi ui;
    QVERIFY(deploy(m_source, m_target).ok);
    const QString directory = QFileInfo(m_target).path();
    setMode(directory, 0555);
    const auto writable = qScopeGuard([&] { setMode(directory, 0755); });

    const Deployed unchanged = deploy(m_source, m_target);
    setMode(m_source, 0700); // now bits differ as well
    const Deployed changed = deploy(m_source, m_target);

    QVERIFY(!unchanged.ok);
    QVERIFY(!changed.ok);
    const QString box = copyFault(m_source, m_target, u"Permission denied"_s);
    QCOMPARE(ui.okBoxes, (QStringList{box, box}));
    QCOMPARE(lstatOf(m_target).st_mode & 07777, 0750u);
}

// A target that cannot be read cannot be shown to be equal: it is replaced.
void TestCopyRecord::unreadableTarget()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    RecordingUi ui;
    writeFile(m_target, contents);
    setTime(m_target, sourceTime);
    setMode(m_target, 0200);

    const Deployed deployed = deploy(m_source, m_target);

    QVERIFY(deployed.ok);
    QCOMPARE(deployed.counts.written, 1);
    QCOMPARE(lstatOf(m_target).st_mode & 07777, 0750u);
    QCOMPARE(readAll(m_target), contents);
    QCOMPARE(ui.okBoxes, QStringList());
}

// --compare-all: the record vouches for nothing, every target is compared,
// also one whose contents changed through a shared mapping, which moves no
// time once its page is writable.
void TestCopyRecord::compareAllTrustsNoEntry_data()
{
    QTest::addColumn<bool>("compareAll");
    QTest::addColumn<bool>("changedThroughMapping");
    QTest::newRow("unchanged, record trusted") << false << false;
    QTest::newRow("unchanged, every target compared") << true << false;
    QTest::newRow("changed through a mapping, every target compared") << true << true;
}

void TestCopyRecord::compareAllTrustsNoEntry()
{
    QFETCH(bool, compareAll);
    QFETCH(bool, changedThroughMapping);
    RecordingUi ui;
    QVERIFY(deploy(m_source, m_target).ok);
    void *mapped = MAP_FAILED;
    const auto unmap = qScopeGuard([&] {
        if (mapped != MAP_FAILED)
            ::munmap(mapped, size_t(contents.size()));
    });
    if (changedThroughMapping) {
        const int fd = ::open(QFile::encodeName(m_target).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        mapped =
            ::mmap(nullptr, size_t(contents.size()), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        QVERIFY(mapped != MAP_FAILED);
        // The first write makes the page writable (and moves the times); a
        // deploy then records the target as it is now.
        static_cast<char *>(mapped)[0] = contents.at(0);
        QCOMPARE(deploy(m_source, m_target).counts.written, 0);
        static_cast<char *>(mapped)[0] = 'X';
    }

    const Deployed again =
        deploy(m_source, m_target,
               compareAll ? CopyRecordSession::Trust::Nothing : CopyRecordSession::Trust::Entries);

    QVERIFY(again.ok);
    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(again.counts.vouched, compareAll ? 0 : 1);
    QCOMPARE(again.counts.compared + again.counts.written, compareAll ? 1 : 0);
    QCOMPARE(again.counts.written, changedThroughMapping ? 1 : 0);
    QCOMPARE(readAll(m_target), contents);
    // What was compared is recorded anew: a later run trusts it again.
    if (compareAll && !changedThroughMapping)
        QCOMPARE(deploy(m_source, m_target).counts.vouched, 1);
}

// A source on a file system that does not keep change times as the kernel
// sets them (ramfs here) is compared on every run, whatever its target's
// file system keeps. Needs a mount of its own.
void TestCopyRecord::sourceWithoutReliableChangeTimes()
{
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("mounting a file system needs root and a mount namespace of its own");
    const QString mounted = m_dir.filePath(u"ramfs"_s);
    QVERIFY(QDir().mkpath(mounted));
    if (::mount("none", QFile::encodeName(mounted).constData(), "ramfs", 0, nullptr) != 0)
        QSKIP("ramfs cannot be mounted here");
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mounted), MNT_DETACH); });
    const QString source = mounted + u"/app.bin"_s;
    writeFile(source, contents);
    setTime(source, sourceTime);
    RecordingUi ui;
    QVERIFY(deploy(source, m_target).ok);

    const Deployed again = deploy(source, m_target);

    QVERIFY(again.ok);
    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(again.counts.vouched, 0);
    QCOMPARE(again.counts.compared, 1);
}

// A FIFO or a link to a device in a record's place is ignored like a damaged
// record, with one line: the run neither hangs in the open nor reads without
// end. Run as a program with a time limit around it.
void TestCopyRecord::recordThatIsNoFile_data()
{
    QTest::addColumn<InPlaceOfAFile>("kind");
    QTest::newRow("FIFO") << InPlaceOfAFile::Fifo;
    QTest::newRow("link to /dev/zero") << InPlaceOfAFile::LinkToZero;
    QTest::newRow("link to a FIFO") << InPlaceOfAFile::LinkToFifo;
}

void TestCopyRecord::recordThatIsNoFile()
{
    QFETCH(InPlaceOfAFile, kind);
    QTemporaryDir dir;
    const QString cache = dir.filePath(u"cache"_s);
    writeFile(dir.filePath(u"quelle/a.txt"_s), "a\n");
    writeFile(dir.filePath(u"app.prj"_s),
              projectText(dir.filePath(u"ziel"_s), {dir.filePath(u"quelle/*.*;{main}"_s)}));
    QByteArray output;
    const auto run = [&](int timeoutMs) {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CACHE_HOME"_s, cache);
        cli.setProcessEnvironment(environment);
        cli.setWorkingDirectory(dir.path());
        cli.start(QStringLiteral(ZIELWERK_CLI), {u"/P:app.prj"_s, u"/AUTO"_s});
        if (!cli.waitForFinished(timeoutMs)) {
            cli.kill();
            cli.waitForFinished();
            return -1;
        }
        output = cli.readAllStandardOutput();
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -2;
    };
    QCOMPARE(run(60'000), 0);
    const QStringList records =
        QDir(cache + u"/zielwerk/records"_s).entryList(QDir::Files | QDir::System);
    QCOMPARE(records.size(), 1);
    const QByteArray record = QFile::encodeName(cache + u"/zielwerk/records/"_s + records.first());
    QCOMPARE(::unlink(record.constData()), 0);
    QVERIFY(putInPlaceOfAFile(kind, QFile::decodeName(record), dir.filePath(u"fifo"_s),
                              qint64(256) << 20));

    QCOMPARE(run(20'000), 0);

    QCOMPARE(readAll(dir.filePath(u"ziel/a.txt"_s)), QByteArray("a\n"));
    QCOMPARE(
        QString::fromUtf8(output).split(u'\n').filter(u"Kopiervermerk"_s),
        QStringList{u"Der Kopiervermerk \"%1\" ist keine lesbare gewöhnliche Datei von "
                    "höchstens 256 MiB und wird übergangen."_s.arg(QFile::decodeName(record))});
}

// Records of target directories that are gone, or are another directory
// now, are removed when a later run ends; the cache is for this user alone.
// A run through more target directories than a session holds at once
// keeps every record, also of a directory it comes back to.
void TestCopyRecord::manyDirectoriesInOneSession()
{
    RecordingUi ui;
    const auto ahead = SetRecordClock(&clockAhead);
    const QString other = QFileInfo(m_source).path() + u"/anderes.bin"_s;
    writeFile(other, "anderes");
    QStringList targets;
    for (int i = 0; i < 80; ++i)
        targets << QFileInfo(m_target).path() + u"/v%1/app.bin"_s.arg(i);
    targets << QFileInfo(m_target).path() + u"/v0/anderes.bin"_s;
    bool ok = true;
    const auto deployAll = [&] {
        const CopyRecordSession session;
        for (const QString &target : std::as_const(targets))
            ok = CopySingleFile(target.endsWith(u"anderes.bin") ? other : m_source, target) && ok;
        return CopyRecordSession::counts();
    };
    QCOMPARE(deployAll().written, int(targets.size()));
    const CopyRecordSession::Counts again = deployAll();
    SetRecordClock(ahead);
    QVERIFY(ok);
    QCOMPARE(again.vouched, int(targets.size()));
    QCOMPARE(again.compared + again.written, 0);
}

void TestCopyRecord::staleRecordsArePruned()
{
    QTemporaryDir dir;
    const QString removed = dir.filePath(u"entfernt/"_s);
    const QString replaced = dir.filePath(u"ersetzt/"_s);
    const QString kept = dir.filePath(u"bleibt/"_s);
    RecordingUi ui;
    const int before = int(recordFiles().size());
    for (const QString &target : {removed, replaced, kept})
        QVERIFY(deploy(m_source, target + u"app.bin"_s).ok);
    const QStringList all = recordFiles();
    QCOMPARE(all.size(), before + 3);
    QVERIFY(QDir(removed).removeRecursively());
    // The new directory comes while the old one still holds its inode.
    QVERIFY(QDir().rename(replaced, dir.filePath(u"alt"_s)));
    QVERIFY(QDir().mkpath(replaced));
    QVERIFY(QDir(dir.filePath(u"alt"_s)).removeRecursively());

    QVERIFY(deploy(m_source, kept + u"app.bin"_s).ok);

    const QStringList now = recordFiles();
    QCOMPARE(now.size(), before + 1);
    QCOMPARE(deploy(m_source, kept + u"app.bin"_s).counts.vouched, 1);
    for (const QString &path : {recordsDirectory(), QFileInfo(recordsDirectory()).path()})
        QCOMPARE(lstatOf(path).st_mode & 0777, 0700u);
}

// All records together stay within their bound: the oldest go first, the
// records of the run that ends stay.
void TestCopyRecord::cacheIsKeptWithinItsBound()
{
    RecordingUi ui;
    QVERIFY(deploy(m_source, m_target).ok); // makes the directory
    const qint64 mib = qint64(1) << 20;
    // Files of the records' kind that say nothing of a directory: only their
    // size and age count. Sparse, so the test costs no disk.
    const QStringList fakes{u"0000000000000000000000000000000000000001"_s,
                            u"0000000000000000000000000000000000000002"_s,
                            u"0000000000000000000000000000000000000003"_s};
    for (int i = 0; i < fakes.size(); ++i) {
        QFile fake(recordsDirectory() + u'/' + fakes.at(i));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        QVERIFY(fake.resize(30 * mib));
        fake.close();
        setTime(fake.fileName(), {1'600'000'000 + i * 1000, 0});
    }

    QVERIFY(deploy(m_source, m_target).ok);

    const QStringList now = recordFiles();
    qint64 total = 0;
    for (const QString &name : now)
        total += QFileInfo(recordsDirectory() + u'/' + name).size();
    QVERIFY2(total <= 64 * mib, qPrintable(QString::number(total)));
    QVERIFY(!now.contains(fakes.at(0)));
    QVERIFY(now.contains(fakes.at(2)));
    QCOMPARE(deploy(m_source, m_target).counts.vouched, 1);
    for (const QString &name : fakes)
        QFile::remove(recordsDirectory() + u'/' + name);
}

void TestCopyRecord::recordLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute target") << u"app.bin"_s << false;
    QTest::newRow("relative target, below the working directory") << u"app.bin"_s << true;
    QTest::newRow("umlauts in the name") << u"Größe Übersicht.bin"_s << false;
}

// A deploy leaves a record of exactly the documented bytes, so that records
// written by earlier versions stay readable and the other way round.
void TestCopyRecord::recordLayout()
{
    QFETCH(QString, name);
    QFETCH(bool, relative);
    RecordingUi ui;
    const QString target = QFileInfo(m_target).path() + u'/' + name;
    const QString previous = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    QVERIFY(QDir::setCurrent(m_dir.path()));

    const Deployed deployed = deploy(m_source, relative ? QDir().relativeFilePath(target) : target);

    QVERIFY(deployed.ok);
    QCOMPARE(deployed.counts.written, 1);
    const QByteArray owner = recordOwner();
    QVERIFY(!owner.isEmpty());
    const QByteArray directory = QFile::encodeName(QFileInfo(target).path()) + '/';
    QCOMPARE(readAll(recordFileOf(directory)),
             recordOf(owner, m_source, target, true).withCheckSum());
}

void TestCopyRecord::recordWrittenByHand_data()
{
    QTest::addColumn<HandMade>("handMade");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("as a deploy writes it") << HandMade::AsWritten << Outcome::Vouched;
    QTest::newRow("an entry that does not vouch") << HandMade::NotVouching << Outcome::Compared;
    QTest::newRow("one bit of the check sum off") << HandMade::CheckSumOff << Outcome::Compared;
    QTest::newRow("another user's record") << HandMade::OtherOwner << Outcome::Compared;
}

// A record of the documented bytes is read: it vouches, and stays as it is.
void TestCopyRecord::recordWrittenByHand()
{
    QFETCH(HandMade, handMade);
    QFETCH(Outcome, outcome);
    RecordingUi ui;
    writeFile(m_target, contents);
    setMode(m_target, 0750);
    setTime(m_target, sourceTime);
    const QByteArray owner = recordOwner();
    QVERIFY(!owner.isEmpty());
    QByteArray bytes = recordOf(handMade == HandMade::OtherOwner ? owner + '0' : owner, m_source,
                                m_target, handMade != HandMade::NotVouching)
                           .withCheckSum();
    if (handMade == HandMade::CheckSumOff)
        bytes.back() = char(bytes.back() ^ 0x01);
    const QString file = recordFileOf(QFile::encodeName(QFileInfo(m_target).path()) + '/');
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(writeAll(file, bytes));
    const ino_t inode = lstatOf(m_target).st_ino;

    const Deployed deployed = deploy(m_source, m_target);

    QVERIFY(deployed.ok);
    QCOMPARE(deployed.counts.vouched, int(outcome == Outcome::Vouched));
    QCOMPARE(deployed.counts.compared, int(outcome == Outcome::Compared));
    QCOMPARE(lstatOf(m_target).st_ino, inode);
    if (outcome == Outcome::Vouched)
        QCOMPARE(readAll(file), bytes);
}

// A record that vouches for a target holding the bytes of a sparse source
// but none of its holes (as a run wrote it that compared contents only): the
// target is not what a copy leaves, so it is written anew, with the holes,
// and the dry run says so.
void TestCopyRecord::recordOfATargetWithoutTheSourcesHoles()
{
    RecordingUi ui;
    {
        QFile file(m_source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(qint64(4) << 20));
        QVERIFY(file.seek(qint64(1) << 20));
        QCOMPARE(file.write(QByteArray(4096, 'A')), 4096);
    }
    setTime(m_source, sourceTime);
    if (lstatOf(m_source).st_blocks * 512 > 64 * 1024)
        QSKIP("the file system here keeps no holes");
    writeFile(m_target, readAll(m_source));
    setMode(m_target, 0750);
    setTime(m_target, sourceTime);
    const QString file = recordFileOf(QFile::encodeName(QFileInfo(m_target).path()) + '/');
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(writeAll(file, recordOf(recordOwner(), m_source, m_target, true).withCheckSum()));
    {
        const CopyRecordSession session(CopyRecordSession::Mode::ReadOnly);
        QCOMPARE(AssessTarget(m_source, m_target), TargetState::Changed);
    }

    const Deployed deployed = deploy(m_source, m_target);

    QVERIFY(deployed.ok);
    QCOMPARE(deployed.counts.vouched, 0);
    QCOMPARE(deployed.counts.written, 1);
    QVERIFY2(lstatOf(m_target).st_blocks * 512 <= 64 * 1024,
             qPrintable(QString::number(lstatOf(m_target).st_blocks)));
    QCOMPARE(readAll(m_target), readAll(m_source));
}

QTEST_GUILESS_MAIN(TestCopyRecord)
#include "tst_copyrecord.moc"
