/*
 * Checks which arguments WindowsArguments() rewrites from Linux paths to drive paths and which it
 * must leave alone. Qt Test calls init() and cleanup() around every table row, so each conversion
 * meets a fresh prefix with its drive links and a fresh directory of files. The rows name that
 * directory by a placeholder, which convert() replaces on both sides before comparing.
 */
#include "TestFiles.h"
#include "WinePrefixFixture.h"
#include "core/postrun/WindowsArguments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A prefix whose d: leads to a directory of the test (holding setup.iss,
// Grüße.iss and sub/) and whose z: is the root, as Wine makes it.
class TestWindowsArguments : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void convert_data();
    void convert();

private:
    std::unique_ptr<WinePrefixFixture> m_prefix;
    std::unique_ptr<QTemporaryDir> m_files;
};

void TestWindowsArguments::init()
{
    m_prefix = std::make_unique<WinePrefixFixture>();
    m_files = std::make_unique<QTemporaryDir>();
    const QString devices = m_prefix->path() + u"/dosdevices"_s;
    QVERIFY(QDir().mkpath(devices));
    // QFile::link() takes the target first and the link's name second. The link cannot be made
    // before the dosdevices directory exists.
    QVERIFY(QFile::link(m_files->path(), devices + u"/d:"_s));
    QVERIFY(QFile::link(u"/"_s, devices + u"/z:"_s));
    QVERIFY(QDir().mkpath(m_files->filePath(u"sub"_s)));
    QVERIFY(writeFixture(m_files->filePath(u"setup.iss"_s), "[Setup]\n"));
    QVERIFY(writeFixture(m_files->filePath(u"Grüße.iss"_s), "[Setup]\n"));
}

void TestWindowsArguments::cleanup()
{
    m_files.reset();
    m_prefix.reset();
}

// Qt Test fills the table before it calls init() for a row, so m_files is not set yet and the real
// path cannot be used here.
void TestWindowsArguments::convert_data()
{
    // "<d>" stands for the directory d: leads to.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char *name, const QString &argument, const QString &expected) {
        QTest::newRow(name) << QStringList{argument} << QStringList{expected};
    };
    // The file is reachable through z: as well, since that is the root; the drive that leads
    // closer to it must win.
    row("vorhandene Datei", u"<d>/setup.iss"_s, uR"(D:\setup.iss)"_s);
    row("Umlaut im Namen", u"<d>/Grüße.iss"_s, uR"(D:\Grüße.iss)"_s);
    row("vorhandenes Verzeichnis", u"<d>/sub"_s, uR"(D:\sub)"_s);
    // The last part of a path may be missing as long as the directory above it exists, so that
    // output files can be named.
    row("neue Datei in vorhandenem Verzeichnis", u"<d>/sub/neu.exe"_s, uR"(D:\sub\neu.exe)"_s);
    row("neues Verzeichnis mit Trenner", u"<d>/out/"_s, uR"(D:\out\)"_s);
    row("Verzeichnis darüber fehlt", u"<d>/fehlt/neu.exe"_s, u"<d>/fehlt/neu.exe"_s);
    row("vorhandener Eintrag in der Wurzel", u"/tmp"_s, uR"(Z:\tmp)"_s);
    row("die Wurzel", u"/"_s, uR"(Z:\)"_s);
    // By the rule for new files this would be a path, as its parent "/" exists. Directly below the
    // root only existing entries such as /tmp are converted, or switches would be damaged.
    row("Schalter /Q", u"/Q"_s, u"/Q"_s);
    row("Schalter mit Wert", u"/DVERSION=1.2"_s, u"/DVERSION=1.2"_s);
    row("Schalter mit Versionsnummer", u"/DAppVersion=1.2.3.4"_s, u"/DAppVersion=1.2.3.4"_s);
    row("Schalter mit Leerzeichen", u"/SSign=signtool sign $f"_s, u"/SSign=signtool sign $f"_s);
    row("Schalter mit angehängtem Pfad", u"/Ooutput"_s, u"/Ooutput"_s);
    // The path inside the value exists, but the argument as a whole is a switch and stays
    // unchanged.
    row("Schalter mit Linux-Pfad im Wert", u"/DOUT=<d>/sub"_s, u"/DOUT=<d>/sub"_s);
    row("schon Windows-Form", uR"(C:\Build\setup.iss)"_s, uR"(C:\Build\setup.iss)"_s);
    row("relativ", u"setup.iss"_s, u"setup.iss"_s);
    row("leer", QString(), QString());
    QTest::newRow("Schalter und Wert getrennt, Reihenfolge bleibt")
        << QStringList{u"/O"_s, uR"(Z:\x)"_s, u"<d>/setup.iss"_s, u"/Q"_s}
        << QStringList{u"/O"_s, uR"(Z:\x)"_s, uR"(D:\setup.iss)"_s, u"/Q"_s};
}

void TestWindowsArguments::convert()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    arguments.replaceInStrings(u"<d>"_s, m_files->path());
    // Needed for the rows that expect a Linux path to come back unchanged.
    expected.replaceInStrings(u"<d>"_s, m_files->path());
    QCOMPARE(WindowsArguments(arguments), expected);
}

QTEST_GUILESS_MAIN(TestWindowsArguments)
#include "tst_windowsarguments.moc"
