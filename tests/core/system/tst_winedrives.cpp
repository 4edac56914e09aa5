/*
 * Translates paths between Linux and Windows forms and checks the results against a small Wine
 * prefix built anew for each row. ResolveDrivePath and LinuxPath go from drive letters to Linux
 * paths, WindowsPath goes back by finding the drive that leads deepest towards the path. The
 * tables use markers such as "<d>" because the real directories are known only at run time; the
 * test methods replace them before comparing.
 */
#include "WinePrefixFixture.h"
#include "core/system/WineDrives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets Outcome values be stored in a test table column and fetched again; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(DrivePath::Outcome)

using Outcome = DrivePath::Outcome;

// A prefix with the drives Wine makes (c: -> ../drive_c, z: -> /), d: linked
// to a directory elsewhere and y: a directory in place of a link; below d:,
// f: and k: lead to its sub/ and g: to sub/deep through a link in the home.
class TestWineDrives : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resolve_data();
    void resolve();
    void noPrefix_data();
    void noPrefix();
    void windowsPath_data();
    void windowsPath();

private:
    std::unique_ptr<WinePrefixFixture> m_prefix;
    // Lives as long as the test object, so its directories are still there when init runs again;
    // mkpath accepts that. The links lie in the prefix and its home instead, as QFile::link fails
    // on a name that exists.
    QTemporaryDir m_elsewhere;
};

void TestWineDrives::init()
{
    m_prefix = std::make_unique<WinePrefixFixture>();
    const QString devices = m_prefix->path() + u"/dosdevices"_s;
    QVERIFY(QDir().mkpath(devices + u"/y:"_s));
    QVERIFY(QDir().mkpath(m_prefix->path() + u"/drive_c"_s));
    QVERIFY(QFile::link(u"../drive_c"_s, devices + u"/c:"_s));
    QVERIFY(QFile::link(u"/"_s, devices + u"/z:"_s));
    QVERIFY(QFile::link(m_elsewhere.path() + u'/', devices + u"/d:"_s));
    QVERIFY(QDir().mkpath(m_elsewhere.filePath(u"sub/deep"_s)));
    QVERIFY(QDir().mkpath(m_elsewhere.filePath(u"Grüße dir"_s)));
    QVERIFY(writeFixture(m_elsewhere.filePath(u"sub/file.txt"_s), "x"));
    QVERIFY(QFile::link(m_elsewhere.filePath(u"sub"_s), devices + u"/f:"_s));
    // Leads to the same directory as f:, but with a slash at the end of the link text. The two
    // tie, which the windowsPath rows use to check that the smaller letter wins.
    QVERIFY(QFile::link(m_elsewhere.filePath(u"sub/"_s), devices + u"/k:"_s));
    QVERIFY(QFile::link(m_elsewhere.path(), m_prefix->home() + u"/datalink"_s));
    QVERIFY(QFile::link(m_elsewhere.filePath(u"sub/deep"_s), m_prefix->home() + u"/tiefer"_s));
    // Reaches sub/deep through two links, so WindowsPath can match this drive only by following
    // them, not by comparing the link text with the path.
    QVERIFY(QFile::link(m_prefix->home() + u"/tiefer"_s, devices + u"/g:"_s));
}

// Destroys the old prefix before the next init: the assignment there builds the new one first, and
// both would otherwise exist for a moment.
void TestWineDrives::cleanup()
{
    m_prefix.reset();
}

// A drive path begins with an ASCII letter and a colon; other text comes back unchanged,
// backslashes included. After the drive, both kinds of separator count and empty steps vanish, so
// "D:\Deploy/App\\doc//x" gives "<d>/Deploy/App/doc/x".
void TestWineDrives::resolve_data()
{
    // In expected, "<c>", "<d>" and "<y>" stand for where those drives lead.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("expected");
    const Outcome resolved = Outcome::Resolved;
    const Outcome asItStands = Outcome::NotADrivePath;
    QTest::newRow("c: als relativer Link")
        << uR"(C:\Build\App\bin\*.*)"_s << resolved << u"<c>/Build/App/bin/*.*"_s;
    QTest::newRow("kleiner Buchstabe, Schrägstriche")
        << u"c:/Build/App"_s << resolved << u"<c>/Build/App"_s;
    QTest::newRow("beide Trenner gemischt, leere Schritte")
        << uR"(D:\Deploy/App\\doc//x)"_s << resolved << u"<d>/Deploy/App/doc/x"_s;
    QTest::newRow("Trenner am Ende bleibt") << uR"(D:\Deploy\)"_s << resolved << u"<d>/Deploy/"_s;
    QTest::newRow("z: ist die Wurzel") << uR"(Z:\tmp\a b)"_s << resolved << u"/tmp/a b"_s;
    QTest::newRow("Z: allein") << u"Z:"_s << resolved << u"/"_s;
    QTest::newRow("C: allein") << u"C:"_s << resolved << u"<c>"_s;
    // The separator after a bare drive adds nothing, unlike the one after "D:\Deploy\", which is
    // kept.
    QTest::newRow("C:\\ allein") << uR"(C:\)"_s << resolved << u"<c>"_s;
    // There is no current directory for a drive here, so a path without a separator after the
    // colon starts at the root of the drive.
    QTest::newRow("C:relativ ab der Wurzel") << u"C:relativ\\x"_s << resolved << u"<c>/relativ/x"_s;
    QTest::newRow("Verzeichnis statt Link") << uR"(Y:\a)"_s << resolved << u"<y>/a"_s;
    // The ".." isn't taken back, since "a" could be a link and its parent another directory.
    QTest::newRow(".. bleibt ein Schritt") << uR"(D:\a\..\b)"_s << resolved << u"<d>/a/../b"_s;
    QTest::newRow("Laufwerk ohne Link") << uR"(E:\Deploy)"_s << Outcome::NoDrive << QString();
    QTest::newRow("Linux-Pfad mit Backslash") << uR"(/srv/a\b)"_s << asItStands << uR"(/srv/a\b)"_s;
    QTest::newRow("relativer Pfad mit Backslash")
        << uR"(bin\*.*)"_s << asItStands << uR"(bin\*.*)"_s;
    QTest::newRow("Ziffer und Doppelpunkt") << uR"(1:\x)"_s << asItStands << uR"(1:\x)"_s;
    QTest::newRow("Umlaut und Doppelpunkt") << uR"(Ä:\x)"_s << asItStands << uR"(Ä:\x)"_s;
    QTest::newRow("ein Buchstabe") << u"C"_s << asItStands << u"C"_s;
}

void TestWineDrives::resolve()
{
    QFETCH(QString, text);
    QFETCH(Outcome, outcome);
    QFETCH(QString, expected);
    expected.replace(u"<c>"_s, m_prefix->path() + u"/drive_c"_s);
    expected.replace(u"<d>"_s, m_elsewhere.path());
    expected.replace(u"<y>"_s, m_prefix->path() + u"/dosdevices/y:"_s);
    const DrivePath drive = ResolveDrivePath(text);
    QCOMPARE(drive.outcome, outcome);
    QCOMPARE(drive.path, expected);
    // For a letter without a link, drive.path is empty but LinuxPath hands back its input, so
    // "E:\Deploy" stays "E:\Deploy".
    QCOMPARE(LinuxPath(text), outcome == Outcome::NoDrive ? text : expected);
    // The prefix is reported once the text is a drive path, also when the drive has no link.
    QCOMPARE(drive.prefix, outcome == Outcome::NotADrivePath ? QString() : m_prefix->path());
}

// WINEPREFIX goes before HOME, and without it the prefix is ".wine" in the home. The outcome is
// NoPrefix in each row, but the prefix that was looked for is still reported, and is empty when
// neither variable is set.
void TestWineDrives::noPrefix_data()
{
    QTest::addColumn<QByteArray>("wineprefix"); // empty: not set
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("expectedPrefix");
    QTest::newRow("Präfix fehlt") << QByteArray("<temp>/fehlt") << QByteArray("<temp>")
                                  << u"<temp>/fehlt"_s;
    QTest::newRow("~/.wine fehlt") << QByteArray() << QByteArray("<temp>") << u"<temp>/.wine"_s;
    QTest::newRow("relatives WINEPREFIX")
        << QByteArray("prefix") << QByteArray("<temp>") << u"prefix"_s;
    QTest::newRow("weder WINEPREFIX noch HOME") << QByteArray() << QByteArray() << QString();
}

void TestWineDrives::noPrefix()
{
    QFETCH(QByteArray, wineprefix);
    QFETCH(QByteArray, home);
    QFETCH(QString, expectedPrefix);
    const QTemporaryDir temp;
    const QByteArray tempPath = QFile::encodeName(temp.path());
    for (const auto &[variable, value] : {std::pair("WINEPREFIX", wineprefix), {"HOME", home}}) {
        if (value.isEmpty())
            qunsetenv(variable);
        else
            qputenv(variable, QByteArray(value).replace("<temp>", tempPath));
    }
    // Wine refuses a relative prefix, also where the working directory holds it.
    QVERIFY(QDir().mkpath(temp.filePath(u"prefix/dosdevices/c:"_s)));
    // The results are collected first and the working directory is set back before they are
    // compared: a failing QCOMPARE returns at once and would leave the process in a directory that
    // temp is about to remove.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(temp.path()));
    const DrivePath drive = ResolveDrivePath(uR"(C:\Build)"_s);
    const QString linuxPath = LinuxPath(uR"(C:\Build)"_s);
    QVERIFY(QDir::setCurrent(working));
    QCOMPARE(linuxPath, uR"(C:\Build)"_s);
    QCOMPARE(drive.outcome, Outcome::NoPrefix);
    QCOMPARE(drive.path, QString());
    QCOMPARE(drive.prefix, expectedPrefix.replace(u"<temp>"_s, temp.path()));
}

// The drive leading to the deepest directory above the path wins, and the steps below it are
// appended with backslashes. For "<d>/sub/deep/x/y", d:, f:, k: and g: would all fit; g: leads
// furthest, which leaves "x\y". Those steps need not exist.
void TestWineDrives::windowsPath_data()
{
    // In path, "<d>", "<home>" and "<prefix>" stand for those directories; in
    // expected, "<home\>" for the home with backslashes. The expected forms
    // are those `winepath -w` of Wine 8.0 gave for the same tree.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withZ"); // false: z: removed, so that / is on no drive
    QTest::addColumn<QString>("expected");
    QTest::newRow("Laufwerkswurzel") << u"<d>"_s << true << uR"(D:\)"_s;
    QTest::newRow("Laufwerkswurzel mit Trenner") << u"<d>/"_s << true << uR"(D:\)"_s;
    QTest::newRow("tiefstes Laufwerk, bei Gleichstand der kleinere Buchstabe")
        << u"<d>/sub"_s << true << uR"(F:\)"_s;
    QTest::newRow("Datei") << u"<d>/sub/file.txt"_s << true << uR"(F:\file.txt)"_s;
    QTest::newRow("Laufwerk über einen Link, neue Schritte")
        << u"<d>/sub/deep/x/y"_s << true << uR"(G:\x\y)"_s;
    QTest::newRow("neue Datei") << u"<d>/new.txt"_s << true << uR"(D:\new.txt)"_s;
    QTest::newRow("Pfad über einen Link")
        << u"<home>/datalink/sub/file.txt"_s << true << uR"(F:\file.txt)"_s;
    QTest::newRow("Umlaute und Leerzeichen")
        << u"<d>/Grüße dir/a b"_s << true << uR"(D:\Grüße dir\a b)"_s;
    // After cleaning, this is "<d>/sub/deep", the root of g:. A root is written with one backslash
    // whether or not the path ended in a slash.
    QTest::newRow("//, /./ und ..") << u"<d>//./sub/../sub/deep/"_s << true << uR"(G:\)"_s;
    QTest::newRow(".. am Ende") << u"<d>/sub/.."_s << true << uR"(D:\)"_s;
    QTest::newRow("Trenner am Ende bleibt") << u"<d>/sub/deep/neu/"_s << true << uR"(G:\neu\)"_s;
    QTest::newRow("Wurzel") << u"/"_s << true << uR"(Z:\)"_s;
    QTest::newRow("c: als relativer Link")
        << u"<prefix>/drive_c/windows"_s << true << uR"(C:\windows)"_s;
    QTest::newRow("Verzeichnis statt Link")
        << u"<prefix>/dosdevices/y:/a"_s << true << uR"(Y:\a)"_s;
    QTest::newRow("unter einer Datei") << u"<d>/sub/file.txt/x"_s << true << uR"(F:\file.txt\x)"_s;
    // A backslash that belongs to a file name is passed on as it is, so the result looks the same
    // as for a directory "a" with "b" in it.
    QTest::newRow("Backslash im Namen") << uR"(<d>/a\b)"_s << true << uR"(D:\a\b)"_s;
    QTest::newRow("nur auf z:") << u"<home>/x"_s << true << uR"(Z:<home\>\x)"_s;
    QTest::newRow("auf keinem Laufwerk") << u"<home>/x"_s << false << uR"(\\?\unix<home\>\x)"_s;
    QTest::newRow("auf keinem Laufwerk, mit Trenner")
        << u"<home>/neu/"_s << false << uR"(\\?\unix<home\>\neu\)"_s;
    QTest::newRow("Wurzel auf keinem Laufwerk") << u"/"_s << false << uR"(\\?\unix\)"_s;
    QTest::newRow("ohne z: auf d:") << u"<d>/x"_s << false << uR"(D:\x)"_s;
    QTest::newRow("relativ") << u"sub/x"_s << true << u"sub/x"_s;
    QTest::newRow("leer") << QString() << true << QString();
    // Text that doesn't start with a slash is returned unchanged, which covers relative, empty and
    // Windows paths.
    QTest::newRow("schon Windows-Form") << uR"(Z:\tmp)"_s << true << uR"(Z:\tmp)"_s;
}

void TestWineDrives::windowsPath()
{
    QFETCH(QString, path);
    QFETCH(bool, withZ);
    QFETCH(QString, expected);
    // Only this row loses z:, as init links it again in the next prefix.
    if (!withZ)
        QVERIFY(QFile::remove(m_prefix->path() + u"/dosdevices/z:"_s));
    path.replace(u"<d>"_s, m_elsewhere.path());
    path.replace(u"<home>"_s, m_prefix->home());
    path.replace(u"<prefix>"_s, m_prefix->path());
    // The marker is written with a backslash to show that here the home is inserted with its
    // slashes turned round, unlike "<home>" in path.
    expected.replace(u"<home\\>"_s, QString(m_prefix->home()).replace(u'/', u'\\'));
    QCOMPARE(WindowsPath(path), expected);
}

QTEST_GUILESS_MAIN(TestWineDrives)
#include "tst_winedrives.moc"
