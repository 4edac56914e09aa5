/*
 * Checks reading, writing and erasing in INI files, and the splitting of values into quoted
 * fields. Before each test the same hand-written project file is put in place, so a test may
 * change it freely. The writing tests compare the complete bytes of the file afterwards, which
 * shows both the intended change and that the other lines keep their content. Further inputs cover
 * encodings, very long values and damaged data.
 */
#include "core/ini/IniFile.h"

#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Hand-written, with odd spacing, comments, LF-only and CR LF lines.
const QByteArray handWritten = "; comment before any section\n"
                               "Stray=ignored\n"
                               "[Settings]\r\n"
                               "  FileVersionCheckSourceFile =  /ref/app.exe  \r\n"
                               "Empty=\r\n"
                               "Equals=a=b\r\n"
                               "garbage line\r\n"
                               "\r\n"
                               "[ Files ]\n"
                               "7=x;y\n"
                               "3=z\n"
                               "7=duplicate\n"
                               "\n"
                               "[Own]\r\n"
                               "keep=me\r\n";

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so changes made by one
    // test do not reach the next.
    void init();
    void readIniString_data();
    void readIniString();
    void readIniKeysKeepsFileOrder();
    void missingFileAndMissingSectionDiffer();
    void writeReplacesInPlaceAndAppends();
    void writeCreatesNewFile();
    void eraseRemovesHeaderAndKeysOnly();
    void longValueIsReadWhole();
    void windows1252IsDecoded();
    void damagedInputDoesNotBreakReader_data();
    void damagedInputDoesNotBreakReader();
    void splitFields_data();
    void splitFields();

private:
    // Shared by all tests of the run: files other than m_path stay in it from one test to the
    // next, so each test needs its own name for them.
    QTemporaryDir m_dir;
    QString m_path;
};

void TestIniFile::init()
{
    m_path = m_dir.filePath(u"project.prj"_s);
    QVERIFY(writeAll(m_path, handWritten));
}

void TestIniFile::readIniString_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks around key and value")
        << u"Settings"_s << u"FileVersionCheckSourceFile"_s << u"/ref/app.exe"_s;
    QTest::newRow("names ignore case")
        << u"SETTINGS"_s << u"fileversionchecksourcefile"_s << u"/ref/app.exe"_s;
    // The key exists, but an empty value is treated like a missing one. Callers cannot tell the
    // two apart through this function.
    QTest::newRow("empty value gives default") << u"Settings"_s << u"Empty"_s << u"dflt"_s;
    QTest::newRow("missing key gives default") << u"Settings"_s << u"Nope"_s << u"dflt"_s;
    QTest::newRow("missing section gives default") << u"Nope"_s << u"Empty"_s << u"dflt"_s;
    QTest::newRow("value holds equals sign") << u"Settings"_s << u"Equals"_s << u"a=b"_s;
    QTest::newRow("blanks inside header") << u"files"_s << u"3"_s << u"z"_s;
    QTest::newRow("first of duplicate keys") << u"Files"_s << u"7"_s << u"x;y"_s;
    // "Stray" stands above the first header. Asking with an empty section name must not reach it.
    QTest::newRow("keys before any section belong to none") << QString() << u"Stray"_s << u"dflt"_s;
}

void TestIniFile::readIniString()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(ReadIniString(m_path, section, key, u"dflt"_s), expected);
}

void TestIniFile::readIniKeysKeepsFileOrder()
{
    // Both lines with key 7 are listed, in file order and not sorted, although ReadIniString gives
    // only the first one's value.
    QCOMPARE(ReadIniKeys(m_path, u"FILES"_s), QStringList({u"7"_s, u"3"_s, u"7"_s}));
    QCOMPARE(ReadIniKeys(m_path, u"Settings"_s),
             QStringList({u"FileVersionCheckSourceFile"_s, u"Empty"_s, u"Equals"_s}));
}

void TestIniFile::missingFileAndMissingSectionDiffer()
{
    const QString missing = m_dir.filePath(u"missing.prj"_s);
    // No value means that the file could not be read, while an empty list means that it was read
    // and has no such section or keys.
    QVERIFY(!ReadIniKeys(missing, u"Files"_s).has_value());
    QCOMPARE(ReadIniKeys(m_path, u"Nope"_s), QStringList());
    QCOMPARE(ReadIniString(missing, u"Settings"_s, u"x"_s, u"dflt"_s), u"dflt"_s);
    // Erasing from a file that does not exist succeeds, since there is nothing to remove, and must
    // not create the file.
    QVERIFY(EraseIniSection(missing, u"Files"_s));
    QVERIFY(!QFile::exists(missing));
}

void TestIniFile::writeReplacesInPlaceAndAppends()
{
    // The names differ in case from those in the file. The existing line is found all the same and
    // keeps its own spelling, "Empty", in the result.
    QVERIFY(WriteIniString(m_path, u"settings"_s, u"EMPTY"_s, u"now set"_s));
    QVERIFY(WriteIniString(m_path, u"Files"_s, u"9"_s, u"new key"_s));
    QVERIFY(WriteIniString(m_path, u"Fresh"_s, u"k"_s, u"v"_s));
    // The new key 9 goes behind the last key of its section, ahead of the blank line that
    // separates it from [Own]. The new section goes to the end. Writing also turns every LF-only
    // line end into CR LF, even on lines it does not otherwise touch.
    QCOMPARE(readAll(m_path), QByteArray("; comment before any section\r\n"
                                         "Stray=ignored\r\n"
                                         "[Settings]\r\n"
                                         "  FileVersionCheckSourceFile =  /ref/app.exe  \r\n"
                                         "Empty=now set\r\n"
                                         "Equals=a=b\r\n"
                                         "garbage line\r\n"
                                         "\r\n"
                                         "[ Files ]\r\n"
                                         "7=x;y\r\n"
                                         "3=z\r\n"
                                         "7=duplicate\r\n"
                                         "9=new key\r\n"
                                         "\r\n"
                                         "[Own]\r\n"
                                         "keep=me\r\n"
                                         "[Fresh]\r\n"
                                         "k=v\r\n"));
    // A value the reader cannot give back as written is reported.
    QVERIFY(!WriteIniString(m_path, u"Own"_s, u"keep"_s, u" padded "_s));
}

void TestIniFile::writeCreatesNewFile()
{
    const QString path = m_dir.filePath(u"new.prj"_s);
    // A null string is written as an empty value, and that counts as success.
    QVERIFY(WriteIniString(path, u"Settings"_s, u"FileVersionCheckSourceFile"_s, QString()));
    QCOMPARE(readAll(path), QByteArray("[Settings]\r\nFileVersionCheckSourceFile=\r\n"));
    // Missing parent directories are not created, so the write fails.
    QVERIFY(!WriteIniString(m_dir.filePath(u"no/such/dir.prj"_s), u"S"_s, u"k"_s, u"v"_s));
}

void TestIniFile::eraseRemovesHeaderAndKeysOnly()
{
    QVERIFY(EraseIniSection(m_path, u"files"_s));
    QVERIFY(EraseIniSection(m_path, u"Settings"_s));
    // Only headers and key lines go, including both lines with key 7. The garbage line and the
    // blank lines of the erased sections remain, hence the two blank lines in a row before [Own].
    QCOMPARE(readAll(m_path), QByteArray("; comment before any section\r\n"
                                         "Stray=ignored\r\n"
                                         "garbage line\r\n"
                                         "\r\n"
                                         "\r\n"
                                         "[Own]\r\n"
                                         "keep=me\r\n"));
}

void TestIniFile::longValueIsReadWhole()
{
    // The number and its semicolon make 12 characters, the four fields 2000 and the separators
    // between them 3, together 2015. A reader with a fixed buffer would cut such a value short.
    const QString value = u"12345678901;"_s + QStringList(4, QString(500, u'v')).join(u';');
    QCOMPARE(value.size(), 2015);
    QVERIFY(WriteIniString(m_path, u"PostRuns"_s, u"0"_s, value));
    QCOMPARE(ReadIniString(m_path, u"PostRuns"_s, u"0"_s, QString()), value);
}

void TestIniFile::windows1252IsDecoded()
{
    // The literal is split after \xdf because a hex escape takes every hex digit that follows, so
    // the "e" would become part of it.
    QVERIFY(writeAll(m_path, "[DestDirs]\r\n0=M\xfcll;C:\\Gr\xf6\xdf"
                             "e\x80\r\n"));
    QCOMPARE(ReadIniString(m_path, u"DestDirs"_s, u"0"_s, QString()), u"Müll;C:\\Größe€"_s);
    // With a UTF-8 byte order mark the bytes C3 BC are one "ü"; read as Windows-1252 they would be
    // two characters. The mark must not hide the header behind it either.
    QVERIFY(writeAll(m_path, "\xEF\xBB\xBF[DestDirs]\r\n0=M\xc3\xbcll\r\n"));
    QCOMPARE(ReadIniString(m_path, u"DestDirs"_s, u"0"_s, QString()), u"Müll"_s);
}

void TestIniFile::damagedInputDoesNotBreakReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keys");
    QByteArray binary(4096, '\0');
    // 7919 is odd, so every run of 256 bytes holds each byte value once, control characters and
    // line ends included.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) % 256);
    QTest::newRow("binary data") << binary << QStringList();
    QTest::newRow("no sections") << QByteArray("a=b\nc=d\n") << QStringList();
    QTest::newRow("100 MB line") << (QByteArray("[Files]\n0=") + QByteArray(100 << 20, 'x'))
                                 << QStringList({u"0"_s});
    // Without its closing bracket the line opens no section, so the key below it belongs to none.
    QTest::newRow("unclosed header") << QByteArray("[Files\n0=a\n") << QStringList();
    // The length is given because the constructor would otherwise stop at the NUL: 8 bytes for the
    // header line and 6 for the rest make 14.
    QTest::newRow("NUL inside") << QByteArray("[Files]\n0=a\0b\n", 14) << QStringList({u"0"_s});
}

void TestIniFile::damagedInputDoesNotBreakReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keys);
    QVERIFY(writeAll(m_path, bytes));
    QCOMPARE(ReadIniKeys(m_path, u"Files"_s), keys);
}

void TestIniFile::splitFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << u"a;b;c"_s << QStringList({u"a"_s, u"b"_s, u"c"_s});
    // The separator between two quote characters does not split, and the quote characters stay in
    // the field.
    QTest::newRow("quoted separator") << u"a#;#b;c"_s << QStringList({u"a#;#b"_s, u"c"_s});
    // Empty text is one empty field, not an empty list, so the first field can be taken without a
    // check.
    QTest::newRow("empty text") << QString() << QStringList({QString()});
    QTest::newRow("trailing separator") << u"a;"_s << QStringList({u"a"_s, QString()});
    // A quote that is never closed reaches to the end of the text, so the later separators do not
    // split.
    QTest::newRow("single quote joins the rest") << u"a#;b;c"_s << QStringList({u"a#;b;c"_s});
    QTest::newRow("blanks kept") << u" a ; b "_s << QStringList({u" a "_s, u" b "_s});
}

void TestIniFile::splitFields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QCOMPARE(SplitFields(text, u';', u'#'), fields);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
