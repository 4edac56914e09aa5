// Which post-copy programs are started through Wine: PE images, whatever
// their name or execute bit, and batch files by their name.
#include "TestFiles.h"
#include "core/pe/WindowsProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWindowsProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recognised_data();
    void recognised();

private:
    // Filled in initTestCase, which Qt Test runs before the data function, and shared by all rows
    // of the table.
    QTemporaryDir m_dir;
};

void TestWindowsProgram::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QByteArray pe = readAll(QStringLiteral(FIXTURE_DIR "/neutral.exe"));
    // Makes sure the fixture is usable before its bytes are copied under another name.
    QVERIFY(pe.startsWith("MZ"));
    // The bytes of a PE program under a name without extension: the content alone has to decide.
    writeFile(m_dir.filePath(u"ISCC"_s), pe, true);
    // Batch files have no signature, so their name decides; the mixed spellings show that case
    // does not matter.
    writeFile(m_dir.filePath(u"bau.BAT"_s), "@echo off\r\n");
    writeFile(m_dir.filePath(u"bau.Cmd"_s), "@echo off\r\n");
    writeFile(m_dir.filePath(u"skript.sh"_s), "#!/bin/sh\n", true);
    // A DOS header whose offset 0x3C leads to no "PE\0\0".
    writeFile(m_dir.filePath(u"nur-mz.exe"_s), "MZ" + QByteArray(0x3E, '\0') + "XX\0\0");
    // Ends long before offset 0x3C, where a DOS header keeps the position of the PE header.
    writeFile(m_dir.filePath(u"kurz.exe"_s), "MZ");
    // A directory whose name looks like a batch file; the ending alone must not be enough.
    QVERIFY(QDir().mkpath(m_dir.filePath(u"ordner.bat"_s)));
}

void TestWindowsProgram::recognised_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("windows");
    QTest::newRow("PE-Programm") << QStringLiteral(FIXTURE_DIR "/neutral.exe") << true;
    QTest::newRow("PE-Bibliothek") << QStringLiteral(FIXTURE_DIR "/library64.dll") << true;
    QTest::newRow("PE ohne Endung, ausführbar") << m_dir.filePath(u"ISCC"_s) << true;
    QTest::newRow(".BAT") << m_dir.filePath(u"bau.BAT"_s) << true;
    QTest::newRow(".Cmd") << m_dir.filePath(u"bau.Cmd"_s) << true;
    QTest::newRow("Shell-Skript") << m_dir.filePath(u"skript.sh"_s) << false;
    QTest::newRow("Text") << QStringLiteral(FIXTURE_DIR "/plain.txt") << false;
    // The bytes at 0x3C to 0x3F are zero, so the offset points back to "MZ" at the start of the
    // file.
    QTest::newRow("MZ ohne PE") << m_dir.filePath(u"nur-mz.exe"_s) << false;
    QTest::newRow("zu kurz") << m_dir.filePath(u"kurz.exe"_s) << false;
    QTest::newRow("Verzeichnis .bat") << m_dir.filePath(u"ordner.bat"_s) << false;
    QTest::newRow("fehlt") << m_dir.filePath(u"fehlt.exe"_s) << false;
}

void TestWindowsProgram::recognised()
{
    QFETCH(QString, path);
    QFETCH(bool, windows);
    QCOMPARE(IsWindowsProgram(path), windows);
}

QTEST_GUILESS_MAIN(TestWindowsProgram)
#include "tst_windowsprogram.moc"
