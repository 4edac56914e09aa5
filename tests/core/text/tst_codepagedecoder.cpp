/*
 * Decodes byte strings given in several code pages and compares the resulting texts. Each data row
 * names a code page, a list of lines and the text expected for each line. The test builds a fresh
 * decoder per row but sends all lines of that row through it, so rows with several lines also show
 * that a failed or unfinished line leaves nothing behind for the next.
 */
#include "core/text/CodePageDecoder.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCodePageDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

void TestCodePageDecoder::decode_data()
{
    // The lines go through one decoder, in order.
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QStringList>("expected");
    // The literal is split because "e" is a hex digit: written in one piece, the escape would run
    // on and swallow it.
    const QByteArray gruesse = "Gr\x81\xe1"
                               "e"; // "Grüße" in CP437 and CP850
    QTest::newRow("CP850") << 850 << QByteArrayList{gruesse} << QStringList{u"Grüße"_s};
    QTest::newRow("CP437") << 437 << QByteArrayList{gruesse} << QStringList{u"Grüße"_s};
    QTest::newRow("CP437 und CP850 unterscheiden sich")
        << 437 << QByteArrayList{"5\x9b"} << QStringList{u"5¢"_s};
    QTest::newRow("CP850: ø") << 850 << QByteArrayList{"\x9b"} << QStringList{u"ø"_s};
    QTest::newRow("CP852") << 852 << QByteArrayList{"\x9d\xa2\x64\xab"} << QStringList{u"Łódź"_s};
    QTest::newRow("CP866") << 866 << QByteArrayList{"\x8f\xe0\xa8\xa2\xa5\xe2"}
                           << QStringList{u"Привет"_s};
    QTest::newRow("UTF-8 bleibt, wie es ist") << 850
                                              << QByteArrayList{"Gr\xc3\xbc\xc3\x9f"
                                                                "e",
                                                                gruesse}
                                              << QStringList{u"Grüße"_s, u"Grüße"_s};
    QTest::newRow("leere Zeile") << 850 << QByteArrayList{QByteArray()} << QStringList{QString()};
    QTest::newRow("unbekannte Codepage: Windows-1252")
        << 12345 << QByteArrayList{gruesse} << QStringList{u"Gr\u0081áe"_s};
    QTest::newRow("keine Codepage: Windows-1252")
        << 0 << QByteArrayList{gruesse} << QStringList{u"Gr\u0081áe"_s};
    // 0xD5 has no character here, so the whole line falls back, and even 0x81 comes out as U+0081
    // instead of ü. The second line shows that the fallback lasts for one line only.
    QTest::newRow("Byte ohne Zeichen: die Zeile in Windows-1252, die nächste in CP857")
        << 857 << QByteArrayList{"Gr\x81\xd5", gruesse} << QStringList{u"Gr\u0081Õ"_s, u"Grüße"_s};
    // glibc's CP1258 holds a letter back until it knows no accent follows.
    QTest::newRow("CP1258: zurückgehaltenes Zeichen, abgebrochene Zeile")
        << 1258 << QByteArrayList{"\xe0", "x\x81", "\xe0"}
        << QStringList{u"à"_s, u"x\u0081"_s, u"à"_s};
    // 0x82 opens a two-byte character. Alone at the end of a line it sends that line to
    // Windows-1252, where it is U+201A; it must not pair with the first byte of the next line.
    QTest::newRow("CP932: abgebrochenes Zeichen, dann ganze")
        << 932 << QByteArrayList{"a\x82", "\x82\xa0", "a\x82"}
        << QStringList{u"a\u201a"_s, u"あ"_s, u"a\u201a"_s};
}

void TestCodePageDecoder::decode()
{
    QFETCH(int, codePage);
    QFETCH(QByteArrayList, lines);
    QFETCH(QStringList, expected);
    CodePageDecoder decoder(codePage);
    QStringList decoded;
    for (const QByteArray &line : lines)
        decoded.append(decoder.decode(line));
    QCOMPARE(decoded, expected);
}

QTEST_GUILESS_MAIN(TestCodePageDecoder)
#include "tst_codepagedecoder.moc"
