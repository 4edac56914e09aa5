#include "core/files/copy/FileReplace.h"
#include "core/files/copy/SingleFileCopy.h"
#include "core/files/record/CopyRecord.h"

#include "FileAttributes.h"
#include "RecordingUi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString copyFault(const QString &source, const QString &target, const QString &error)
{
    return u"Beim Kopieren der Datei \"%1\" nach \"%2\" ist ein Fehler aufgetreten (%3)."_s.arg(
        source, target, error);
}

// Names in dir that are not in expected: what a copy left behind.
QStringList strayEntries(const QString &dir, const QStringList &expected)
{
    QStringList stray =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        stray.removeAll(name);
    return stray;
}

// The writer that changes the source while it is copied: it appends a line
// on each of its first `changes` calls.
int changesLeft = 0;
int changesMade = 0;
void appendToSource(const QByteArray &sourcePath)
{
    if (changesLeft <= 0)
        return;
    --changesLeft;
    ++changesMade;
    QFile file(QFile::decodeName(sourcePath));
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write("dazugeschrieben\n") > 0);
}

// An access ACL granting one more user read permission, as setfacl writes it
// (version 2, then tag, permissions and id per entry).
QByteArray accessAcl()
{
    QByteArray acl;
    const auto put32 = [&acl](quint32 v) { acl.append(reinterpret_cast<const char *>(&v), 4); };
    const auto put16 = [&acl](quint16 v) { acl.append(reinterpret_cast<const char *>(&v), 2); };
    put32(2);
    const struct
    {
        quint16 tag, perm;
        quint32 id;
    } entries[] = {{0x01, 6, 0xFFFFFFFF},
                   {0x02, 4, 65534},
                   {0x04, 4, 0xFFFFFFFF},
                   {0x10, 4, 0xFFFFFFFF},
                   {0x20, 4, 0xFFFFFFFF}};
    for (const auto &e : entries) {
        put16(e.tag);
        put16(e.perm);
        put32(e.id);
    }
    return acl;
}

QByteArrayList attributeNames(const QString &path)
{
    char list[4096];
    const ssize_t n = ::llistxattr(QFile::encodeName(path).constData(), list, sizeof list);
    if (n <= 0)
        return {};
    QByteArrayList names = QByteArray(list, n).split('\0');
    names.removeAll(QByteArray());
    return names;
}

// Bytes of the file that the file system has really allocated.
qint64 allocated(const QString &path)
{
    return qint64(lstatOf(path).st_blocks) * 512;
}

} // namespace

class TestFileReplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linkedTargetIsWrittenAnew_data();
    void linkedTargetIsWrittenAnew();
    void sourceChangedWhileCopied_data();
    void sourceChangedWhileCopied();
    void foreignAttributesAreNotKept_data();
    void foreignAttributesAreNotKept();
    void holesStayHoles_data();
    void holesStayHoles();
    void preparedCopyShowsOnlyAtItsTurn_data();
    void preparedCopyShowsOnlyAtItsTurn();
};

void TestFileReplace::initTestCase()
{
    ::umask(022);
}

// A second name for the target would see every later change of the source
// (or let a change of the target reach the source): a full copy leaves a
// file of its own, so the equal target is not kept.
void TestFileReplace::linkedTargetIsWrittenAnew_data()
{
    QTest::addColumn<bool>("linkToSource"); // else to a third file
    QTest::addColumn<bool>("inRecordSession");
    QTest::newRow("hard link to the source") << true << false;
    QTest::newRow("hard link to the source, in a run") << true << true;
    QTest::newRow("hard link to another file") << false << false;
}

void TestFileReplace::linkedTargetIsWrittenAnew()
{
    QFETCH(bool, linkToSource);
    QFETCH(bool, inRecordSession);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle.txt"_s);
    const QString other = dir.filePath(u"andere.txt"_s);
    const QString target = dir.filePath(u"ziel/datei.txt"_s);
    writeFile(source, "gleicher Inhalt\n");
    writeFile(other, "gleicher Inhalt\n");
    setTime(other, lstatOf(source).st_mtim);
    QVERIFY(QDir().mkpath(dir.filePath(u"ziel"_s)));
    const QString linked = linkToSource ? source : other;
    QCOMPARE(::link(QFile::encodeName(linked).constData(), QFile::encodeName(target).constData()),
             0);
    std::optional<CopyRecordSession> session;
    if (inRecordSession)
        session.emplace();
    RecordingUi ui;

    QVERIFY(CopySingleFile(source, target));

    QCOMPARE(ui.okBoxes, QStringList());
    const struct stat st = lstatOf(target);
    QCOMPARE(st.st_nlink, nlink_t(1));
    QVERIFY(st.st_ino != lstatOf(linked).st_ino);
    QCOMPARE(lstatOf(linked).st_nlink, nlink_t(1));
    QCOMPARE(readAll(target), QByteArray("gleicher Inhalt\n"));
    // A later change of the source no longer shows in the target.
    QVERIFY(writeAll(linked, "geändert\n"));
    QCOMPARE(readAll(target), QByteArray("gleicher Inhalt\n"));
}

// A writer changes the source right after its contents were copied: the copy
// is made once more; a source that changes again is a fault of that file,
// and the old target stays.
void TestFileReplace::sourceChangedWhileCopied_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("copied");
    QTest::newRow("changed once: copied again") << 1 << true;
    QTest::newRow("changed on every copy: fault") << 2 << false;
}

void TestFileReplace::sourceChangedWhileCopied()
{
    QFETCH(int, changes);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle.txt"_s);
    const QString target = dir.filePath(u"ziel.txt"_s);
    QByteArray contents;
    for (int i = 0; i < 20000; ++i)
        contents += "Zeile " + QByteArray::number(i) + '\n';
    writeFile(source, contents);
    writeFile(target, "altes Ziel\n");
    changesLeft = changes;
    changesMade = 0;
    const ContentsCopiedHook previous = SetContentsCopiedHook(&appendToSource);
    const auto restore = qScopeGuard([previous] { SetContentsCopiedHook(previous); });
    RecordingUi ui;

    QCOMPARE(CopySingleFile(source, target), copied);

    QCOMPARE(changesMade, changes);
    if (copied) {
        QCOMPARE(ui.okBoxes, QStringList());
        QCOMPARE(readAll(target), readAll(source));
        QCOMPARE(lstatOf(target).st_size, lstatOf(source).st_size);
    } else {
        QCOMPARE(ui.okBoxes,
                 QStringList{copyFault(source, target,
                                       u"die Quelldatei wurde während des Kopierens geändert"_s)});
        QCOMPARE(readAll(target), QByteArray("altes Ziel\n"));
    }
    QCOMPARE(strayEntries(dir.path(), {u"quelle.txt"_s, u"ziel.txt"_s}), QStringList());
}

// An equal target that carries attributes a new file would not get is
// written anew on the comparing path; one without keeps its inode.
void TestFileReplace::foreignAttributesAreNotKept_data()
{
    QTest::addColumn<QByteArray>("name"); // empty: none set
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("kept");
    QTest::newRow("no attribute: kept") << QByteArray() << QByteArray() << true;
    QTest::newRow("user attribute") << QByteArray("user.zielwerk.test") << QByteArray("x") << false;
    QTest::newRow("access ACL") << QByteArray("system.posix_acl_access") << accessAcl() << false;
}

void TestFileReplace::foreignAttributesAreNotKept()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle.txt"_s);
    const QString target = dir.filePath(u"ziel.txt"_s);
    writeFile(source, "Inhalt\n");
    RecordingUi ui;
    QVERIFY(CopySingleFile(source, target));
    if (!name.isEmpty() && ::setxattr(QFile::encodeName(target).constData(), name.constData(),
                                      value.constData(), size_t(value.size()), 0) != 0) {
        QSKIP(qPrintable(u"the file system takes no %1 here: %2"_s.arg(
            QString::fromLatin1(name), QString::fromLocal8Bit(strerror(errno)))));
    }
    const ino_t before = lstatOf(target).st_ino;
    const QByteArrayList fresh = attributeNames(source);

    QVERIFY(CopySingleFile(source, target));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(lstatOf(target).st_ino == before, kept);
    QCOMPARE(attributeNames(target), fresh);
    QCOMPARE(readAll(target), QByteArray("Inhalt\n"));
}

// A file of 1 GiB with 4 KiB of data in it is copied with its holes.
void TestFileReplace::holesStayHoles_data()
{
    QTest::addColumn<QList<qint64>>("dataAt"); // offsets of 4 KiB data blocks
    const qint64 gib = qint64(1) << 30;
    QTest::newRow("hole, then data at the end") << QList<qint64>{gib - 4096};
    QTest::newRow("data, then a hole to the end") << QList<qint64>{0};
    QTest::newRow("data at both ends, hole between") << QList<qint64>{0, gib - 4096};
    QTest::newRow("holes around data in the middle") << QList<qint64>{gib / 2};
}

void TestFileReplace::holesStayHoles()
{
    QFETCH(QList<qint64>, dataAt);
    const qint64 size = qint64(1) << 30;
    QTemporaryDir dir;
    const QString source = dir.filePath(u"sparse.bin"_s);
    const QString target = dir.filePath(u"ziel/sparse.bin"_s);
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        for (const qint64 at : std::as_const(dataAt)) {
            QVERIFY(file.seek(at));
            QVERIFY(file.write(QByteArray(4096, char('A' + at % 23))) == 4096);
        }
    }
    if (allocated(source) > 64 * 1024)
        QSKIP("the file system here keeps no holes");
    RecordingUi ui;

    QVERIFY(CopySingleFile(source, target));

    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(lstatOf(target).st_size, size);
    QVERIFY2(allocated(target) <= 64 * 1024,
             qPrintable(u"%1 bytes allocated"_s.arg(allocated(target))));
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    for (const qint64 at : std::as_const(dataAt)) {
        QVERIFY(copy.seek(at));
        QCOMPARE(copy.read(4096), QByteArray(4096, char('A' + at % 23)));
    }
    // And zeros in between: a sample from the hole.
    const qint64 hole = dataAt.contains(0) ? size / 4 : 4096;
    QVERIFY(copy.seek(hole));
    QCOMPARE(copy.read(4096), QByteArray(4096, '\0'));
}

// A copy written ahead of its turn changes nothing in the target before it;
// at its turn the target ends as a copy made then would leave it, also when
// the source or the target changed meanwhile; dropped, it leaves nothing.
void TestFileReplace::preparedCopyShowsOnlyAtItsTurn_data()
{
    QTest::addColumn<QByteArray>("targetMeanwhile"); // empty: none
    QTest::addColumn<bool>("sourceChanged");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("target still missing") << QByteArray() << false << false;
    QTest::newRow("equal target put there meanwhile") << QByteArray("Quelle\n") << false << false;
    QTest::newRow("other target put there meanwhile") << QByteArray("anders\n") << false << false;
    QTest::newRow("source changed meanwhile") << QByteArray() << true << false;
    QTest::newRow("dropped") << QByteArray() << false << true;
}

void TestFileReplace::preparedCopyShowsOnlyAtItsTurn()
{
    QFETCH(QByteArray, targetMeanwhile);
    QFETCH(bool, sourceChanged);
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"quelle.txt"_s);
    const QString destination = dir.filePath(u"ziel"_s);
    const QString target = destination + u"/quelle.txt"_s;
    writeFile(source, "Quelle\n");
    QVERIFY(QDir().mkpath(destination));
    RecordingUi ui;

    std::shared_ptr<PreparedSingleFile> prepared = PrepareSingleFile(source, target, destination);
    QVERIFY(prepared);
    QCOMPARE(strayEntries(destination, {}), QStringList());
    if (dropped) {
        prepared.reset();
        QCOMPARE(strayEntries(destination, {}), QStringList());
        return;
    }
    ino_t meanwhile = 0;
    if (!targetMeanwhile.isEmpty()) {
        writeFile(target, targetMeanwhile);
        meanwhile = lstatOf(target).st_ino;
    }
    if (sourceChanged)
        writeFile(source, "Quelle, geändert\n");

    QVERIFY(CopySingleFile(source, target, destination, prepared.get()));
    prepared.reset();
    QCOMPARE(ui.okBoxes, QStringList());
    QCOMPARE(readAll(target), readAll(source));
    QCOMPARE(lstatOf(target).st_mtim.tv_sec, lstatOf(source).st_mtim.tv_sec);
    QCOMPARE(lstatOf(target).st_mtim.tv_nsec, lstatOf(source).st_mtim.tv_nsec);
    QCOMPARE(strayEntries(destination, {u"quelle.txt"_s}), QStringList());
    // An equal target is kept as found, as a copy at the turn keeps it.
    if (targetMeanwhile == "Quelle\n")
        QCOMPARE(lstatOf(target).st_ino, meanwhile);
}

QTEST_GUILESS_MAIN(TestFileReplace)
#include "tst_filereplace.moc"
