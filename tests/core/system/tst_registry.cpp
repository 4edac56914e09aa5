/*
 * Writes registry files as Wine keeps them into a temporary prefix and checks what
 * ReadRegistryString finds there, and that WinePrefixPath picks the prefix from the environment.
 * The lookup is told apart by its outcome: a value found, no such string value, no usable registry
 * file, or no prefix. The text alone would not do, since a value may be empty. Each test holds a
 * WinePrefixFixture for as long as it changes the environment; it puts WINEPREFIX and HOME back
 * when it goes.
 */
#include "InPlaceOfAFile.h"
#include "TestFiles.h"
#include "WinePrefixFixture.h"
#include "core/system/Registry.h"
#include "core/system/WinePrefix.h"

#include <QFile>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Outcome = RegistryLookup::Outcome;

const QByteArray userRegHead = QByteArrayLiteral(
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
    "#arch=win64\n");

// The backslashes at both ends are deliberate: a lookup has to accept them, and the one in front
// lets the key be appended to Software\Classes below.
const QString innoKey = u"\\InnoSetupScriptFile\\shell\\Compile\\Command\\"_s;
const QString innoCommand = uR"("C:\Program Files (x86)\Inno Setup 6\Compil32.exe" /cc "%1")"_s;

// A key of the test's own, as Wine writes a section: its path, the time
// stamp, the #time line, then the value lines.
QByteArray testKey(const QByteArray &values)
{
    // The key lies under Software\Classes, so the tests reach it from ClassesRoot as plain
    // ZielwerkTest. The leading line break ends whatever stands before, which allows several keys
    // to be strung together.
    return "\n[Software\\\\Classes\\\\ZielwerkTest] 1799024411\n#time=1dd9be6f3076fc0\n" + values;
}

} // namespace

// Makes the types known to the meta-type system, through which QTest stores and fetches the data
// columns.
Q_DECLARE_METATYPE(RegistryRoot)
Q_DECLARE_METATYPE(RegistryLookup::Outcome)
Q_DECLARE_METATYPE(std::optional<InPlaceOfAFile>)

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void inPlaceOfTheFile_data();
    void inPlaceOfTheFile();
    void noPrefix_data();
    void noPrefix();
    void prefixPath_data();
    void prefixPath();
};

void TestRegistry::readString_data()
{
    QTest::addColumn<QByteArray>("file"); // system.reg, or user.reg for CurrentUser
    QTest::addColumn<RegistryRoot>("root");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Outcome>("outcome");
    const auto hkcr = RegistryRoot::ClassesRoot;
    // The registration is used by many rows, which vary the root and the key while the file stays
    // the same.
    const QByteArray inno = WineSystemRegHead + InnoSetupRegistration;

    QTest::newRow("wie wine reg add schreibt")
        << inno << hkcr << innoKey << QString() << innoCommand << Outcome::Found;
    QTest::newRow("Schlüssel ohne Rücksicht auf Schreibung")
        << inno << hkcr << u"innosetupscriptfile\\SHELL\\compile\\command"_s << QString()
        << innoCommand << Outcome::Found;
    QTest::newRow("Schlüssel fehlt")
        << inno << hkcr << u"\\InnoSetupScriptFile\\shell\\Open\\Command\\"_s << QString()
        << QString() << Outcome::NoValue;
    // A parent of the key, like the child in the next row, must not match: the comparison covers
    // the whole path, not a beginning of it.
    QTest::newRow("Oberschlüssel ist nicht der Schlüssel")
        << inno << hkcr << u"\\InnoSetupScriptFile\\shell\\Compile\\"_s << QString() << QString()
        << Outcome::NoValue;
    QTest::newRow("Unterschlüssel ist nicht der Schlüssel")
        << inno << hkcr << innoKey + u"Sub"_s << QString() << QString() << Outcome::NoValue;
    // LocalMachine starts at the top of the file, so Software\Classes is not added as it is for
    // ClassesRoot. The next row spells it out and finds the value.
    QTest::newRow("Maschinenzweig ohne Classes") << inno << RegistryRoot::LocalMachine << innoKey
                                                 << QString() << QString() << Outcome::NoValue;
    QTest::newRow("HKLM: Software\\Classes ausgeschrieben")
        << inno << RegistryRoot::LocalMachine << u"Software\\Classes"_s + innoKey << QString()
        << innoCommand << Outcome::Found;
    QTest::newRow("HKCU aus user.reg") << userRegHead + R"reg(
[Software\\Zielwerk] 1799024402
#time=1dd9be6eddc26f8
"Pfad"="D:\\Deploy"
)reg" << RegistryRoot::CurrentUser << u"Software\\Zielwerk"_s
                                       << u"Pfad"_s << u"D:\\Deploy"_s << Outcome::Found;

    // A raw string, so the escapes reach the file as they stand. \x takes up to four hex digits:
    // in \x00dfe it takes 00df for ß and leaves the e, while \xfc ends at the next backslash.
    // Writing \xdfe instead would swallow the e.
    const QByteArray values = WineSystemRegHead + testKey(R"reg("Bin"=hex:01,02,ff
"Expand"=str(2):"%ProgramFiles%\\Inno Setup 6"
"Multi"=str(7):"a\0b\0"
"Umlaut"="Gr\xfc\x00dfe aus K\xf6ln \"zitiert\" C:\\a\\b"
"Zahl"=dword:0000002a
)reg");
    const QString test = u"ZielwerkTest"_s;
    QTest::newRow("Umlaute, Anführungszeichen, Backslashes")
        << values << hkcr << test << u"Umlaut"_s << uR"(Grüße aus Köln "zitiert" C:\a\b)"_s
        << Outcome::Found;
    QTest::newRow("Wertname ohne Rücksicht auf Schreibung")
        << values << hkcr << test << u"UMLAUT"_s << uR"(Grüße aus Köln "zitiert" C:\a\b)"_s
        << Outcome::Found;
    QTest::newRow("str(2): REG_EXPAND_SZ, nicht erweitert")
        << values << hkcr << test << u"Expand"_s << u"%ProgramFiles%\\Inno Setup 6"_s
        << Outcome::Found;
    // Only string types yield a text. For a list, a number or raw bytes the value exists, yet the
    // outcome is the same as for a missing one.
    QTest::newRow("str(7): keine Zeichenkette")
        << values << hkcr << test << u"Multi"_s << QString() << Outcome::NoValue;
    QTest::newRow("dword: keine Zeichenkette")
        << values << hkcr << test << u"Zahl"_s << QString() << Outcome::NoValue;
    QTest::newRow("hex: keine Zeichenkette")
        << values << hkcr << test << u"Bin"_s << QString() << Outcome::NoValue;
    QTest::newRow("Wert fehlt") << values << hkcr << test << u"Fehlt"_s << QString()
                                << Outcome::NoValue;
    QTest::newRow("Standardwert fehlt")
        << values << hkcr << test << QString() << QString() << Outcome::NoValue;

    // Not terminated, so Wine keeps it in hex, 76 columns a line.
    QTest::newRow("hex(2): über Zeilen fortgesetzt") << WineSystemRegHead + R"reg(
[Software\\Classes\\InnoSetupScriptFile\\shell\\Compile\\Command] 1799024403
#time=1dd9be6ee20996e
@=hex(2):22,00,43,00,3a,00,5c,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,20,\
  00,46,00,69,00,6c,00,65,00,73,00,20,00,28,00,78,00,38,00,36,00,29,00,5c,00,\
  49,00,6e,00,6e,00,6f,00,20,00,53,00,65,00,74,00,75,00,70,00,20,00,36,00,5c,\
  00,43,00,6f,00,6d,00,70,00,69,00,6c,00,33,00,32,00,2e,00,65,00,78,00,65,00,\
  22,00,20,00,2f,00,63,00,63,00,20,00,22,00,25,00,31,00,22,00
)reg" << hkcr << innoKey << QString() << innoCommand << Outcome::Found;
    // The last line asks for a continuation that never comes. The value is rejected as a whole
    // instead of returning the bytes read so far.
    QTest::newRow("hex(2): am Dateiende abgebrochen")
        << WineSystemRegHead + testKey("@=hex(2):43,00,3a,00,\\\n") << hkcr << test << QString()
        << QString() << Outcome::NoValue;
    // Two bytes make a character, the low one first. The text ends at the pair 00,00, and the
    // characters behind it are dropped.
    QTest::newRow("hex(1): bis zum NUL")
        << WineSystemRegHead +
               testKey("\"Eins\"=hex(1):47,00,72,00,f6,00,df,00,65,00,00,00,52,00,65,00,73,00,"
                       "74,00\n")
        << hkcr << test << u"Eins"_s << u"Größe"_s << Outcome::Found;
    // An octal escape takes up to three digits: \1 ends at the d, and \001 is complete before the
    // 7, which remains an ordinary character.
    QTest::newRow("Steuerzeichen: \\n, \\t, \\e, oktal")
        << WineSystemRegHead + testKey(R"reg("Steuer"="a\nb\tc\1d\0017\e"
)reg") << hkcr
        << test << u"Steuer"_s << u"a\nb\tc\u0001d\u00017\u001b"_s << Outcome::Found;
    // Each \x gives one UTF-16 unit, and the two surrogates together form the single character
    // U+1F680.
    QTest::newRow("jenseits von U+FFFF: zwei \\x")
        << WineSystemRegHead + testKey("@=\"Setup \\xd83d\\xde80\"\n") << hkcr << test << QString()
        << u"Setup 🚀"_s << Outcome::Found;
    // Here the bytes c3 and b6 stand in the file without an escape and must be read as one ö, not
    // as two characters.
    QTest::newRow("von Hand: UTF-8 und Leerzeichen um =")
        << WineSystemRegHead + testKey("@ = \"K\xc3\xb6ln\"\n") << hkcr << test << QString()
        << u"Köln"_s << Outcome::Found;
    // The escaped bracket belongs to the name; the section ends at the next one without a
    // backslash.
    QTest::newRow("Klammer im Schlüsselnamen")
        << WineSystemRegHead + "\n[Software\\\\Classes\\\\a\\]b] 1799024411\n@=\"x\"\n"
        << hkcr << u"a]b"_s << QString() << u"x"_s << Outcome::Found;
    // Same empty text as for a missing value, but Found. This row and the missing default value
    // above differ in the outcome alone.
    QTest::newRow("leerer Standardwert") << WineSystemRegHead + testKey("@=\"\"\n") << hkcr << test
                                         << QString() << QString() << Outcome::Found;
    QTest::newRow("zweimal: der letzte gilt")
        << WineSystemRegHead + testKey("@=\"alt\"\n") + testKey("@=\"neu\"\n") << hkcr << test
        << QString() << u"neu"_s << Outcome::Found;
    QTest::newRow("CR LF")
        << QByteArray(WineSystemRegHead + InnoSetupRegistration).replace("\n", "\r\n") << hkcr
        << innoKey << QString() << innoCommand << Outcome::Found;
    QTest::newRow("ohne schließendes Anführungszeichen")
        << WineSystemRegHead + testKey("@=\"C:\\\\Inno\n") << hkcr << test << QString() << QString()
        << Outcome::NoValue;
    // The later line replaces the earlier one even though it is damaged, so the lookup does not
    // fall back to gut.
    QTest::newRow("beschädigter Wert nach gutem")
        << WineSystemRegHead + testKey("@=\"gut\"\n@=str(2):\"kaputt\n") << hkcr << test
        << QString() << QString() << Outcome::NoValue;
    // Without its closing bracket the line opens no key, and the value below it must not be found
    // under the name.
    QTest::newRow("beschädigter Schlüssel")
        << WineSystemRegHead + "\n[Software\\\\Classes\\\\ZielwerkTest 1799024411\n@=\"x\"\n"
        << hkcr << test << QString() << QString() << Outcome::NoValue;
    QTest::newRow("falscher Kopf")
        << QByteArray(WineSystemRegHead + InnoSetupRegistration).replace("Version 2", "Version 1")
        << hkcr << innoKey << QString() << QString() << Outcome::NoRegistryFile;
    QTest::newRow("leere Datei") << QByteArray() << hkcr << innoKey << QString() << QString()
                                 << Outcome::NoRegistryFile;
    // The length is given because the bytes contain NULs, at which the text would otherwise end.
    // \x7f stands in a literal of its own, since the E after it is a hex digit and would become
    // part of the escape.
    QTest::newRow("binärer Müll") << QByteArray("\x7f"
                                                "ELF\x02\x01\x01\0\0\0",
                                                10)
                                  << hkcr << innoKey << QString() << QString()
                                  << Outcome::NoRegistryFile;
}

void TestRegistry::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(RegistryRoot, root);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(Outcome, outcome);
    const WinePrefixFixture prefix;
    // Only the file that belongs to the root is written, so a lookup in the other one cannot
    // succeed by chance.
    const QString fileName = root == RegistryRoot::CurrentUser ? u"user.reg"_s : u"system.reg"_s;
    writeFile(prefix.path() + u'/' + fileName, file);
    RegistryLookup lookup;
    QCOMPARE(ReadRegistryString(root, key, name, &lookup), expected);
    QCOMPARE(lookup.outcome, outcome);
    // The lookup reports the prefix and the bare file name even when no value is found.
    QCOMPARE(lookup.prefix, prefix.path());
    QCOMPARE(lookup.file, fileName);
}

void TestRegistry::inPlaceOfTheFile_data()
{
    QTest::addColumn<std::optional<InPlaceOfAFile>>("kind"); // none: nothing there
    QTest::newRow("FIFO") << std::optional(InPlaceOfAFile::Fifo);
    QTest::newRow("Link auf eine gute Datei") << std::optional(InPlaceOfAFile::LinkToValid);
    QTest::newRow("Verzeichnis") << std::optional(InPlaceOfAFile::Directory);
    QTest::newRow("größer als erlaubt") << std::optional(InPlaceOfAFile::Oversized);
    QTest::newRow("fehlt") << std::optional<InPlaceOfAFile>();
}

// Only a regular file of bounded size is read: a FIFO must not block the
// lookup, a link is not followed.
void TestRegistry::inPlaceOfTheFile()
{
    QFETCH(std::optional<InPlaceOfAFile>, kind);
    const WinePrefixFixture prefix;
    QVERIFY(QDir().mkpath(prefix.path()));
    // Holds the value that is asked for, so following the link would give Found and fail the test.
    const QString good = prefix.path() + u"/good.reg"_s;
    writeFile(good, WineSystemRegHead + InnoSetupRegistration);
    const QString path = prefix.path() + u"/system.reg"_s;
    if (kind)
        QVERIFY(putInPlaceOfAFile(*kind, path, good, qint64(256) << 20));
    RegistryLookup lookup;
    QCOMPARE(ReadRegistryString(RegistryRoot::ClassesRoot, innoKey, QString(), &lookup), QString());
    QCOMPARE(lookup.outcome, Outcome::NoRegistryFile);
}

void TestRegistry::noPrefix_data()
{
    QTest::addColumn<QString>("prefix"); // relative to the fixture's temporary directory
    QTest::addColumn<bool>("relative");
    QTest::newRow("Präfix fehlt") << u"fehlt"_s << false;
    QTest::newRow("Präfix ist eine Datei") << u"datei"_s << false;
    QTest::newRow("relatives WINEPREFIX") << u"prefix"_s << true;
}

void TestRegistry::noPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(bool, relative);
    const WinePrefixFixture fixture;
    QVERIFY(fixture.writeSystemReg(InnoSetupRegistration));
    // The directory above the prefix. It becomes the working directory, against which the relative
    // name prefix is resolved.
    const QString base = QFileInfo(fixture.path()).path();
    writeFile(base + u"/datei"_s, "x");
    // Wine refuses a relative WINEPREFIX, even where it names a prefix.
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(base));
    const QString path = relative ? prefix : base + u'/' + prefix;
    // Overrides the value for the prefix that was just filled with a good registry, so a lookup
    // that still went there would find the command.
    qputenv("WINEPREFIX", QFile::encodeName(path));
    RegistryLookup lookup;
    const QString found =
        ReadRegistryString(RegistryRoot::ClassesRoot, innoKey, QString(), &lookup);
    // Put back before the comparisons, because a failing one leaves the function at once.
    QVERIFY(QDir::setCurrent(current));
    QCOMPARE(found, QString());
    QCOMPARE(lookup.outcome, Outcome::NoPrefix);
    // The path is reported as it was set, not made absolute, so that a message can name it.
    QCOMPARE(lookup.prefix, path);
}

void TestRegistry::prefixPath_data()
{
    // The dash stands for a variable that is not set, because an empty value is a case of its own:
    // an empty WINEPREFIX counts as none.
    QTest::addColumn<QByteArray>("winePrefix"); // "-": not set
    QTest::addColumn<QByteArray>("home");       // "-": not set
    QTest::addColumn<QString>("expected");
    QTest::newRow("WINEPREFIX") << "/opt/wein/"_ba
                                << "/home/u"_ba << u"/opt/wein"_s;
    QTest::newRow("ohne WINEPREFIX: ~/.wine") << "-"_ba
                                              << "/home/u//"_ba << u"/home/u/.wine"_s;
    QTest::newRow("leeres WINEPREFIX wie keins") << ""_ba
                                                 << "/home/u"_ba << u"/home/u/.wine"_s;
    // The slash of the root must not be doubled, so / gives /.wine. In the row with /home/u// both
    // slashes at the end are dropped before /.wine is added.
    QTest::newRow("HOME ist die Wurzel") << "-"_ba
                                         << "/"_ba << u"/.wine"_s;
    QTest::newRow("weder noch") << "-"_ba
                                << "-"_ba << QString();
}

void TestRegistry::prefixPath()
{
    QFETCH(QByteArray, winePrefix);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    const WinePrefixFixture fixture; // puts both back afterwards
    for (const auto &[variable, value] : {std::pair("WINEPREFIX", winePrefix), {"HOME", home}}) {
        if (value == "-")
            qunsetenv(variable);
        else
            qputenv(variable, value);
    }
    QCOMPARE(WinePrefixPath(), expected);
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
