/*
 * Checks when a noted copy may be relied on instead of comparing the files again. Three questions
 * build on each other: whether a change time could be given out a second time, whether an entry
 * may vouch when it is noted, and whether it still does when both files are looked at later. File
 * states are made up from stamps, so times and inodes are exact and no file has to be created;
 * only the file systems asked about are real ones.
 */
#include "core/files/record/CopyRecordTrust.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Stamp = CopyRecordFormat::Stamp;

namespace {

// A file's state with the fields an entry notes.
struct stat stateOf(const Stamp &s)
{
    // Zeroed first, so the fields a stamp does not hold have a fixed value. The casts lead from
    // the stamp's 64-bit numbers to the platform's own types.
    struct stat st = {};
    st.st_dev = dev_t(s.device);
    st.st_ino = ino_t(s.inode);
    st.st_size = off_t(s.size);
    st.st_mode = mode_t(s.mode);
    st.st_mtim = {time_t(s.mtimeSec), long(s.mtimeNsec)};
    st.st_ctim = {time_t(s.ctimeSec), long(s.ctimeNsec)};
    return st;
}

// The change times end in 5 and 999'999'999 nanoseconds, so neither looks like a time kept only to
// the second or millisecond.
const Stamp source{2049, 77, 18, 0100750, 1'234'567'890, 123'456'789, 1'700'000'000, 5};
const Stamp target{2049, 78, 18, 0100750, 1'234'567'890, 123'456'789, 1'700'000'001, 999'999'999};

// The clock a minute after both change times above.
constexpr timespec later = {1'700'000'061, 0};

} // namespace

Q_DECLARE_METATYPE(Stamp)
Q_DECLARE_METATYPE(timespec)

class TestCopyRecordTrust : public QObject
{
    Q_OBJECT

private slots:
    void changeTimeMayRepeat_data();
    void changeTimeMayRepeat();
    void stampOf();
    void vouches_data();
    void vouches();
    void mayVouch_data();
    void mayVouch();
};

void TestCopyRecordTrust::changeTimeMayRepeat_data()
{
    QTest::addColumn<timespec>("changed");
    QTest::addColumn<timespec>("seen");
    QTest::addColumn<bool>("mayRepeat");
    // With nanoseconds in use, a single nanosecond before the clock is enough; a change time equal
    // to the clock or ahead of it may come again.
    QTest::newRow("a nanosecond before the clock")
        << timespec{100, 499'999'999} << timespec{100, 500'000'000} << false;
    QTest::newRow("at the clock") << timespec{100, 500'000'001} << timespec{100, 500'000'001}
                                  << true;
    QTest::newRow("after the clock")
        << timespec{100, 500'000'002} << timespec{100, 500'000'001} << true;
    // A time without a fraction may come from a coarse clock, so it needs more distance. Exactly
    // two seconds, 98 to 100, still counts as repeatable.
    QTest::newRow("whole seconds, two seconds before")
        << timespec{98, 0} << timespec{100, 0} << true;
    // Whole milliseconds are treated as coarse too: 97.999 is 2.001 seconds before 100 and passes,
    // while 98.005 in the next row is only 1.995 before and does not.
    QTest::newRow("milliseconds, more than two seconds before")
        << timespec{97, 999'000'000} << timespec{100, 0} << false;
    QTest::newRow("milliseconds, within two seconds")
        << timespec{98, 5'000'000} << timespec{100, 0} << true;
    // One nanosecond more than the row above. The time is no whole millisecond any more, so the
    // two-second distance does not apply.
    QTest::newRow("nanoseconds, within two seconds")
        << timespec{98, 5'000'001} << timespec{100, 0} << false;
}

// The clock-tick rule: a change time that a later change could give again
// does not vouch.
void TestCopyRecordTrust::changeTimeMayRepeat()
{
    QFETCH(timespec, changed);
    QFETCH(timespec, seen);
    QFETCH(bool, mayRepeat);
    QCOMPARE(CopyRecordTrust::changeTimeMayRepeat(changed, seen), mayRepeat);
}

// Each field of the state in its place.
void TestCopyRecordTrust::stampOf()
{
    // There and back: stateOf() spreads the stamp over a stat, and stampOf() has to gather the
    // same stamp again. All eight values differ, so a mix-up of two fields shows.
    QCOMPARE(CopyRecordTrust::stampOf(stateOf(source)), source);
}

void TestCopyRecordTrust::vouches_data()
{
    QTest::addColumn<bool>("noted");
    QTest::addColumn<Stamp>("sourceNow");
    QTest::addColumn<Stamp>("targetNow");
    QTest::addColumn<bool>("vouches");
    // Takes the stamp by value, so the shared source and target stay as they are. Each row that
    // uses it alters one field, and the refusal can come from that field alone.
    const auto with = [](Stamp s, qint64 Stamp::*field, qint64 value) {
        s.*field = value;
        return s;
    };
    QTest::newRow("both as noted") << true << source << target << true;
    // Both files are unchanged here; the flag noted with the entry decides by itself.
    QTest::newRow("noted as not vouching") << false << source << target << false;
    QTest::newRow("source moved to another device")
        << true << with(source, &Stamp::device, 2050) << target << false;
    QTest::newRow("source replaced") << true << with(source, &Stamp::inode, 79) << target << false;
    QTest::newRow("source grown") << true << with(source, &Stamp::size, 19) << target << false;
    QTest::newRow("target bits") << true << source << with(target, &Stamp::mode, 0100700) << false;
    QTest::newRow("target modified, same second")
        << true << source << with(target, &Stamp::mtimeNsec, 123'456'790) << false;
    // One second earlier than noted. The comparison must be for equality, as a test for newer
    // files would let this through.
    QTest::newRow("target modification time set back")
        << true << source << with(target, &Stamp::mtimeSec, 1'234'567'889) << false;
    QTest::newRow("target changed")
        << true << source << with(target, &Stamp::ctimeSec, 1'700'000'002) << false;
    QTest::newRow("target changed, same second")
        << true << source << with(target, &Stamp::ctimeNsec, 0) << false;
}

// An entry vouches only while both files are in exactly the noted state.
void TestCopyRecordTrust::vouches()
{
    QFETCH(bool, noted);
    QFETCH(Stamp, sourceNow);
    QFETCH(Stamp, targetNow);
    QFETCH(bool, vouches);
    const CopyRecordFormat::Entry entry{source, target, noted};
    QCOMPARE(CopyRecordTrust::vouches(entry, stateOf(sourceNow), stateOf(targetNow)), vouches);
}

void TestCopyRecordTrust::mayVouch_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("sourceOn");
    QTest::addColumn<timespec>("seen");
    QTest::addColumn<bool>("mayVouch");
    // These rows need the temporary directory to be on a file system whose change times are
    // accepted; elsewhere the first row fails.
    const QString local = QDir::tempPath() + u'/';
    QTest::newRow("old files on a local file system") << local << local << later << true;
    // The clock equals the source's change time to the nanosecond, so a further change could carry
    // the same time. The target is still judged against the later clock.
    QTest::newRow("a source changed at the clock")
        << local << local << timespec{1'700'000'000, 5} << false;
    // The files in /proc are produced by the kernel on Linux, so their times say nothing about
    // changes to stored content.
    QTest::newRow("a target file system that makes up its times")
        << u"/proc/"_s << local << later << false;
    QTest::newRow("a source file system that makes up its times")
        << local << u"/proc/"_s << later << false;
}

// Whether an entry noted now may vouch later: the change times of the target's
// and the source's file systems must be kept, and neither change time
// repeatable.
void TestCopyRecordTrust::mayVouch()
{
    QFETCH(QString, directory);
    QFETCH(QString, sourceOn);
    QFETCH(timespec, seen);
    QFETCH(bool, mayVouch);
    const QByteArray path = QFile::encodeName(directory);
    struct stat directoryStat, sourceDirectoryStat;
    // QCOMPARE leaves the test on failure, so the two structures are not read unless stat() has
    // filled them.
    QCOMPARE(::stat(path.constData(), &directoryStat), 0);
    QCOMPARE(::stat(QFile::encodeName(sourceOn).constData(), &sourceDirectoryStat), 0);
    struct stat sourceStat = stateOf(source);
    // The made-up source gets the device of a real directory, because its file system is judged by
    // device number.
    sourceStat.st_dev = sourceDirectoryStat.st_dev;
    // A new object for each row, so no answer about a file system carries over from another row.
    CopyRecordTrust trust;
    QCOMPARE(trust.mayVouch(path, directoryStat, sourceStat, seen, stateOf(target), later),
             mayVouch);
    // The source's file system is also asked about by itself: with the target in /proc and a local
    // source, mayVouch() is false but this must be true.
    QCOMPARE(trust.sourceKeepsChangeTimes(sourceStat.st_dev), sourceOn != u"/proc/"_s);
}

QTEST_GUILESS_MAIN(TestCopyRecordTrust)
#include "tst_copyrecordtrust.moc"
