#include "core/files/record/RecordFileWriter.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRecordFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void lastHandedOverIsFoundUntilWritten();
    void unwritableDirectoryLosesOnlyTheRecords();
};

// Whoever reads a record while its new bytes are still on their way must
// get those, never the file's older ones; the file ends with the last bytes
// handed over, and no temporary file stays. Records this large keep several
// waiting at once.
void TestRecordFileWriter::lastHandedOverIsFoundUntilWritten()
{
    QTemporaryDir dir;
    const QByteArray directory = QFile::encodeName(dir.path()) + '/';
    const QString first = dir.filePath(u"a"_s);
    QSet<QByteArray> written;
    {
        RecordFileWriter writer(directory);
        for (int i = 0; i < 60; ++i) {
            const QByteArray bytes = QByteArray(256 * 1024, 'x') + QByteArray::number(i);
            writer.write("a", bytes);
            writer.write("b" + QByteArray::number(i % 3), QByteArray::number(i));
            // Now and then until it is written, too.
            const bool untilWritten = i % 10 == 9;
            std::optional<QByteArray> waiting;
            do {
                waiting = writer.waiting("a");
                const QByteArray found = waiting.value_or(readAll(first));
                QVERIFY2(found == bytes, qPrintable(u"nach Runde %1: %2"_s.arg(i).arg(
                                             QString::fromLatin1(found.right(3)))));
            } while (untilWritten && waiting);
        }
        written = writer.finish();
        QVERIFY(!writer.waiting("a"));
    }
    QCOMPARE(written, QSet<QByteArray>({"a", "b0", "b1", "b2"}));
    QVERIFY(readAll(first).endsWith("x59"));
    QCOMPARE(readAll(dir.filePath(u"b2"_s)), QByteArray("59"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// A records directory that cannot be written to costs the records, nothing
// else: the run goes on, and no file is taken for written.
void TestRecordFileWriter::unwritableDirectoryLosesOnlyTheRecords()
{
    QTemporaryDir dir;
    RecordFileWriter writer(QFile::encodeName(dir.filePath(u"fehlt/"_s)));
    for (int i = 0; i < 40; ++i)
        writer.write("a" + QByteArray::number(i), "Inhalt");
    QVERIFY(writer.finish().isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestRecordFileWriter)
#include "tst_recordfilewriter.moc"
