/*
 * Checks the byte layout of copy records in both directions, and the reading of a record's head
 * alone. The expected bytes are put together field by field with RecordBytes instead of the
 * encoder, so a change of layout on one side shows as a difference. A record runs header, entry
 * count, entries, check sum. Many rows with bad input carry a check sum taken over the bad bytes,
 * so the refusal has to come from the named defect and not from the sum.
 */
#include "core/files/record/CopyRecordFormat.h"

#include "RecordBytes.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

using Entries = CopyRecordFormat::Entries;
using OptionalEntries = std::optional<Entries>;
using OptionalHead = std::optional<CopyRecordFormat::Head>;

namespace {

const QByteArray owner = "3d1219c7c4c5404aaa1f6d2a48adfda4 1000 1000,24,1000";
const QByteArray directory = "/srv/ziel/daten/";
constexpr qint64 device = 2049, inode = 1'234'567;

// Source and target differ only in inode and change time, like a file and its exact copy on one
// device. The eight values within a stamp all differ, so two swapped fields show. The mode is
// octal: a regular file with rwxr-x---.
const CopyRecordFormat::Stamp source{2049,          77, 18, 0100750, 1'234'567'890, 123'456'789,
                                     1'700'000'000, 5};
const CopyRecordFormat::Stamp target{
    2049, 78, 18, 0100750, 1'234'567'890, 123'456'789, 1'700'000'001, 999'999'999};

RecordBytes &stamp(RecordBytes &bytes, const CopyRecordFormat::Stamp &s)
{
    // The order of this list is the order in the record; an entry holds two such runs of eight
    // numbers.
    return bytes.numbers(
        {s.device, s.inode, s.size, s.mode, s.mtimeSec, s.mtimeNsec, s.ctimeSec, s.ctimeNsec});
}

// The header as the layout describes it.
RecordBytes headerBytes(char version = CopyRecordFormat::Version)
{
    // Spelled out instead of calling CopyRecordFormat::header(), so that the encode tests check
    // that function too. The chain yields a reference to the temporary, which is copied into the
    // return value before the temporary goes.
    return RecordBytes()
        .bytes("ZWREC")
        .bytes(QByteArray(1, version))
        .bytes("\r\n")
        .text(owner)
        .text(directory)
        .numbers({device, inode});
}

// An entry as the layout describes it, its vouching field as given.
RecordBytes &entryBytes(RecordBytes &bytes, const QByteArray &name, qint64 vouches)
{
    // Appends to the caller's buffer and returns that same buffer, so calls can be nested or
    // chained. The vouching field is a number and not a bool so that a row can write a value other
    // than 0 and 1.
    bytes.text(name);
    stamp(bytes, source);
    stamp(bytes, target);
    return bytes.number(vouches);
}

QByteArray header()
{
    return CopyRecordFormat::header(owner, directory, device, inode);
}

} // namespace

Q_DECLARE_METATYPE(OptionalEntries)
Q_DECLARE_METATYPE(OptionalHead)

class TestCopyRecordFormat : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test, except that a slot ending in _data fills the table
    // for its namesake, which then runs once per row.
    void encode_data();
    void encode();
    void encodeEntriesInAnyOrder();
    void decode_data();
    void decode();
    void readHead_data();
    void readHead();
    void checkSum_data();
    void checkSum();
};

void TestCopyRecordFormat::encode_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("expected");
    // Even an empty table writes its count, so a 0 stands between header and check sum.
    QTest::newRow("no entries") << Entries{} << headerBytes().number(0).withCheckSum();
    {
        // entryBytes() takes a non-const reference, which a temporary cannot bind to, hence the
        // named buffer. Each row has its own, as the call adds to it.
        RecordBytes bytes = headerBytes().number(1);
        QTest::newRow("one entry that vouches") << Entries{{"app.bin", {source, target, true}}}
                                                << entryBytes(bytes, "app.bin", 1).withCheckSum();
    }
    {
        RecordBytes bytes = headerBytes().number(1);
        QTest::newRow("one entry that does not vouch")
            << Entries{{"app.bin", {source, target, false}}}
            << entryBytes(bytes, "app.bin", 0).withCheckSum();
    }
    {
        // 19 characters, but ö, ß and Ü take two bytes each in UTF-8, so the length in front of
        // the name must be 22.
        const QByteArray name = u"Größe Übersicht.txt"_s.toUtf8();
        RecordBytes bytes = headerBytes().number(1);
        QTest::newRow("umlauts in the name, counted in bytes")
            << Entries{{name, {source, target, true}}} << entryBytes(bytes, name, 1).withCheckSum();
    }
    {
        // The byte 0xff never occurs in UTF-8, so a detour through QString would lose this name.
        // The explicit length is 2 + 11 = 13 bytes.
        const QByteArray name("\xff\xfe kein UTF-8", 13);
        RecordBytes bytes = headerBytes().number(1);
        QTest::newRow("a name that is no text")
            << Entries{{name, {source, target, true}}} << entryBytes(bytes, name, 1).withCheckSum();
    }
}

// The bytes written are those of the documented layout, field by field.
void TestCopyRecordFormat::encode()
{
    QFETCH(Entries, entries);
    QFETCH(QByteArray, expected);
    QCOMPARE(CopyRecordFormat::encode(header(), entries), expected);
}

// Several entries follow each other in the order of the table; a reader
// takes them in whichever order.
void TestCopyRecordFormat::encodeEntriesInAnyOrder()
{
    // The stamps are the same for both names; only the vouching flag differs, and it shows when an
    // entry is filed under the wrong name.
    const Entries entries{{"a.txt", {source, target, true}}, {"b.txt", {source, target, false}}};
    RecordBytes abBytes = headerBytes().number(2);
    entryBytes(entryBytes(abBytes, "a.txt", 1), "b.txt", 0);
    RecordBytes baBytes = headerBytes().number(2);
    entryBytes(entryBytes(baBytes, "b.txt", 0), "a.txt", 1);

    const QByteArray record = CopyRecordFormat::encode(header(), entries);

    QVERIFY2(record == abBytes.withCheckSum() || record == baBytes.withCheckSum(),
             record.toHex().constData());
    // Decodes the hand-built b-before-a bytes and not the record just written, so this order is
    // read whichever one encode() chose. withCheckSum() is called on baBytes a second time here
    // and must therefore leave the buffer as it was.
    QCOMPARE(CopyRecordFormat::decode(baBytes.withCheckSum(), header()), OptionalEntries(entries));
}

void TestCopyRecordFormat::decode_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<OptionalEntries>("expected");
    const Entries one{{"app.bin", {source, target, true}}};
    RecordBytes whole = headerBytes().number(1);
    entryBytes(whole, "app.bin", 1);
    QTest::newRow("whole record") << whole.withCheckSum() << OptionalEntries(one);
    // An empty table inside the optional is a good record without entries; an empty optional, as
    // in the rows further down, is a refused record.
    QTest::newRow("no entries") << headerBytes().number(0).withCheckSum()
                                << OptionalEntries(Entries{});
    {
        // Only 1 vouches. A 2 does not make the record bad: the entry is kept, with its flag
        // false.
        RecordBytes bytes = headerBytes().number(1);
        QTest::newRow("vouching field other than 1: does not vouch")
            << entryBytes(bytes, "app.bin", 2).withCheckSum()
            << OptionalEntries(Entries{{"app.bin", {source, target, false}}});
    }
    {
        RecordBytes bytes = headerBytes(static_cast<char>(CopyRecordFormat::Version + 1)).number(1);
        QTest::newRow("another version")
            << entryBytes(bytes, "app.bin", 1).withCheckSum() << OptionalEntries();
    }
    {
        // Puts one byte in front of the owner but leaves the length before it as it was. The check
        // sum is taken afterwards and fits, so only the comparison with the expected header can
        // refuse the record.
        RecordBytes bytes = RecordBytes()
                                .bytes(headerBytes().withoutCheckSum().replace(owner, "x" + owner))
                                .number(1);
        QTest::newRow("another owner")
            << entryBytes(bytes, "app.bin", 1).withCheckSum() << OptionalEntries();
    }
    QByteArray flipped = whole.withCheckSum();
    // The sum was taken before this change and no longer fits. The cast is there because ^ works
    // on int.
    flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x04);
    QTest::newRow("one bit changed") << flipped << OptionalEntries();
    QByteArray sumOff = whole.withCheckSum();
    sumOff.back() = char(sumOff.back() ^ 0x80);
    QTest::newRow("check sum off") << sumOff << OptionalEntries();
    {
        // The count promises two entries and one follows, so reading must notice that the bytes
        // run out.
        RecordBytes bytes = headerBytes().number(2);
        QTest::newRow("ends within the entries")
            << entryBytes(bytes, "app.bin", 1).withCheckSum() << OptionalEntries();
    }
    {
        // The count is used up after one entry, yet a number is left over; decoding must end
        // exactly where the check sum begins.
        RecordBytes bytes = headerBytes().number(1);
        QTest::newRow("bytes after the last entry")
            << entryBytes(bytes, "app.bin", 1).number(0).withCheckSum() << OptionalEntries();
    }
    QTest::newRow("name running past the end")
        << headerBytes().number(1).number(1'000).bytes("app.bin").withCheckSum()
        << OptionalEntries();
    // A test against the remaining bytes alone would let -1 through, as it is smaller than any
    // remainder.
    QTest::newRow("negative name length")
        << headerBytes().number(1).number(-1).withCheckSum() << OptionalEntries();
    QTest::newRow("header only") << headerBytes().withCheckSum() << OptionalEntries();
    // In all seven bytes longer than the header, but what stands before the last eight bytes is
    // one short of it, so comparing the total size with the header's is not enough.
    QTest::newRow("shorter than the header")
        << header().first(header().size() - 1) + QByteArray(8, '\0') << OptionalEntries();
    QTest::newRow("empty") << QByteArray() << OptionalEntries();
}

// A record is taken whole or not at all.
void TestCopyRecordFormat::decode()
{
    QFETCH(QByteArray, record);
    QFETCH(OptionalEntries, expected);
    QCOMPARE(CopyRecordFormat::decode(record, header()), expected);
}

void TestCopyRecordFormat::readHead_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<OptionalHead>("expected");
    const CopyRecordFormat::Head head{owner, directory, device, inode};
    RecordBytes whole = headerBytes().number(1);
    entryBytes(whole, "app.bin", 1);
    QTest::newRow("whole record") << whole.withCheckSum() << OptionalHead(head);
    // The head needs neither count nor check sum, so a record cut off right after its header still
    // tells its directory.
    QTest::newRow("header only, no check sum")
        << headerBytes().withoutCheckSum() << OptionalHead(head);
    QTest::newRow("damaged after the header")
        << headerBytes().number(7).withoutCheckSum() + "xyz" << OptionalHead(head);
    // The inode is the last number of the header, so one missing byte makes the head incomplete.
    QTest::newRow("ends within the inode")
        << headerBytes().withoutCheckSum().chopped(1) << OptionalHead();
    // The first 8 bytes are the five letters, the version and the line end. The length then claims
    // 1000 bytes where the directory has 16.
    QTest::newRow("directory running past the end") << RecordBytes()
                                                           .bytes(header().first(8))
                                                           .text(owner)
                                                           .number(1'000)
                                                           .bytes(directory)
                                                           .withoutCheckSum()
                                                    << OptionalHead();
    QTest::newRow("another version")
        << headerBytes(CopyRecordFormat::Version + 1).withCheckSum() << OptionalHead();
    QTest::newRow("no record") << QByteArray("#!/bin/sh\n") << OptionalHead();
    QTest::newRow("empty") << QByteArray() << OptionalHead();
}

// Which directory a record is of, told by its head alone, whatever follows.
void TestCopyRecordFormat::readHead()
{
    // Unlike decode(), readHead() is given no expected header; it reports the owner and directory
    // it finds.
    QFETCH(QByteArray, data);
    QFETCH(OptionalHead, expected);
    QCOMPARE(CopyRecordFormat::readHead(data), expected);
}

void TestCopyRecordFormat::checkSum_data()
{
    QTest::addColumn<QByteArray>("data");
    // The sizes lie on and beside the multiples 8 and 16; 100 is twelve times 8 and a rest of 4.
    // Size 0 covers empty data.
    for (int size : {0, 1, 7, 8, 9, 15, 16, 17, 100}) {
        QByteArray data(size, Qt::Uninitialized);
        // Gives 1, 38, 75 and so on, cut to a byte: i = 7 makes 260, stored as 4. As 37 is odd, no
        // value repeats within 256 bytes, so swapped bytes make different data.
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 37 + 1);
        QTest::addRow("%d bytes", size) << data;
    }
}

// Every length, with a whole or a part last word, sums as documented.
void TestCopyRecordFormat::checkSum()
{
    QFETCH(QByteArray, data);
    QCOMPARE(CopyRecordFormat::checkSum(data), RecordBytes::checkSum(data));
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included after it.
QTEST_GUILESS_MAIN(TestCopyRecordFormat)
#include "tst_copyrecordformat.moc"
