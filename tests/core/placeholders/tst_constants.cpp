/*
 * Checks the table of placeholders and their current values, both as rows from ConstantsRows and
 * as the text printed from them. Seven built-in rows come first in a set order, then one row for
 * each destination of the project, so the tests address rows by index. TEMP, COMSPEC and the clock
 * are set to known values for the whole run. The Inno Setup path is read from a Wine prefix that a
 * fixture makes for each case, and the last test asks the real console program for the same rows.
 */
#include "CliRun.h"
#include "FixedClock.h"
#include "ProjectFixture.h"
#include "WinePrefixFixture.h"
#include "core/placeholders/Constants.h"
#include "core/placeholders/Placeholders.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

QStringList placeholders(const QList<ConstantRow> &rows)
{
    QStringList result;
    for (const ConstantRow &row : rows)
        result << row.placeholder;
    return result;
}

} // namespace

class TestConstants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInRows();
    void destinationRows_data();
    void destinationRows();
    void timeOfTheCall();
    void currentRowRestored();
    void printedLines();
    void innoSetupReason_data();
    void innoSetupReason();
    void innoSetupThroughTheConsole_data();
    void innoSetupThroughTheConsole();

private:
    QTemporaryDir m_temp;
    // Shared by all tests, so a test that moves the clock has to set it back to this moment.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))};
};

void TestConstants::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // Set before the first test runs: the built-in rows take {%TEMP%} and {%COMSPEC%} from the
    // environment.
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    qputenv("COMSPEC", "/opt/befehl/sh");
}

void TestConstants::builtInRows()
{
    Project project;
    const QList<ConstantRow> rows = ConstantsRows(project);
    QCOMPARE(placeholders(rows),
             QStringList({u"{%SELF%}"_s, u"{%TEMP%}"_s, u"{%DATE%}"_s, u"{%TIME%}"_s,
                          u"{%COMSPEC%}"_s, u"{%SOLLVERSION%}"_s, u"{%INNOSETUPPATH%}"_s}));
    // The value has symbolic links resolved, so the expected directory is made canonical too.
    QCOMPARE(rows.at(0).value, QFileInfo(QStringLiteral(TEST_BINARY_DIR)).canonicalFilePath());
    QCOMPARE(rows.at(1).value, m_temp.path());
    QCOMPARE(rows.at(2).value, u"2026-12-31"_s);
    QCOMPARE(rows.at(3).value, u"23-59-59"_s);
    QCOMPARE(rows.at(4).value, u"/opt/befehl/sh"_s);
    QCOMPARE(rows.at(5).value, u"{%SOLLVERSION%}"_s); // no reference file
    // An Inno Setup path that cannot be found gives an empty value, whereas {%SOLLVERSION%} above
    // stays as written.
    QCOMPARE(rows.at(6).value, QString());
}

void TestConstants::destinationRows_data()
{
    QTest::addColumn<QStringList>("destinations"); // name, directory, ...
    QTest::addColumn<QStringList>("expected");     // placeholder, value, ...
    QTest::newRow("Ziel mit TEMP") << QStringList{u"main"_s, u"{%TEMP%}/build"_s}
                                   << QStringList{u"{MAIN}"_s, u"$TEMP/build"_s};
    // Only ASCII letters are raised to capitals for display: "größe" becomes "GRößE", with ö and ß
    // kept.
    QTest::newRow("Umlaut bleibt klein")
        << QStringList{u"größe"_s, u"/g"_s} << QStringList{u"{GRößE}"_s, u"/g"_s};
    QTest::newRow("leerer Name") << QStringList{u""_s, u"/leer"_s}
                                 << QStringList{u"{}"_s, u"/leer"_s};
    QTest::newRow("unaufgelöster Bezug")
        << QStringList{u"a"_s, u"{fehlt}/x"_s} << QStringList{u"{A}"_s, u"{fehlt}/x"_s};
    // Row a inserts {b}, which the later row b resolves to /B. Row c starts again at the top of
    // the table: {a} becomes {b}/s and then /B/s.
    QTest::newRow("Bezüge in Tabellenfolge")
        << QStringList{u"a"_s, u"{b}/s"_s, u"b"_s, u"/B"_s, u"c"_s, u"{a}"_s}
        << QStringList{u"{A}"_s, u"/B/s"_s, u"{B}"_s, u"/B"_s, u"{C}"_s, u"/B/s"_s};
}

void TestConstants::destinationRows()
{
    QFETCH(QStringList, destinations);
    QFETCH(QStringList, expected);
    Project project;
    AddDestinations(project, destinations);
    const QList<ConstantRow> rows = ConstantsRows(project);
    // The list holds a placeholder and a value for each row, so six strings stand for three
    // destinations and ten rows in all.
    QCOMPARE(rows.size(), 7 + expected.size() / 2);
    for (qsizetype i = 0; i < expected.size() / 2; ++i) {
        const ConstantRow &row = rows.at(7 + i);
        QCOMPARE(row.placeholder, expected.at(2 * i));
        QCOMPARE(row.value, QString(expected.at(2 * i + 1)).replace(u"$TEMP"_s, m_temp.path()));
    }
}

void TestConstants::timeOfTheCall()
{
    Project project;
    // Makes the expansion store 23-59-59 first. The rows below must show the clock's new time, not
    // this stored one.
    QCOMPARE(ExpandPlaceholders(project, u"{%TIME%}"_s), u"23-59-59"_s);
    m_clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
    const QList<ConstantRow> rows = ConstantsRows(project);
    // Set back before the comparisons, because a failing QCOMPARE leaves the function at once and
    // the other tests need the usual time.
    m_clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    QCOMPARE(rows.at(2).value, u"2027-01-01"_s);
    QCOMPARE(rows.at(3).value, u"00-00-01"_s);
}

void TestConstants::currentRowRestored()
{
    Project project;
    AddDestinations(project, {u"a"_s, u"{b}"_s, u"b"_s, u"{c}"_s, u"c"_s, u"/C"_s});
    const ProjectTable::Bookmark current = SecondRowCurrent(project);
    // Seven built-in rows and three destinations. Resolving the chain a, b, c moves through the
    // table, which must end on the row that was current before.
    QCOMPARE(ConstantsRows(project).size(), 10);
    QCOMPARE(project.tblDirs.GetBookmark(), current);
}

void TestConstants::printedLines()
{
    Project project;
    AddDestinations(project, {u"main"_s, u"/ziel"_s, u"leer"_s, u""_s});
    QString printed;
    QTextStream out(&printed);
    PrintConstants(project, out);
    out.flush();
    const QStringList lines = printed.split(u'\n');
    QCOMPARE(lines.size(), 10); // nine rows and the end of the last line
    QCOMPARE(lines.at(4), u"{%COMSPEC%}\t/opt/befehl/sh"_s);
    QCOMPARE(lines.at(7), u"{MAIN}\t/ziel"_s);
    QCOMPARE(lines.at(8), u"{LEER}\t"_s);
    QCOMPARE(lines.at(9), QString());
}

namespace {

const QString innoDirectory = uR"(C:\Program Files (x86)\Inno Setup 6)"_s;

// How a test's prefix is made: none, a directory without system.reg, one
// whose system.reg holds sections, or no prefix named at all.
enum class PrefixState
{
    Missing,
    WithoutRegistry,
    WithRegistry,
    NotNamed
};

// Missing and NotNamed create nothing here. For NotNamed the caller also has to take the variables
// out of the environment.
void makePrefix(const WinePrefixFixture &prefix, PrefixState state, const QByteArray &sections)
{
    if (state == PrefixState::WithoutRegistry)
        QVERIFY(QDir().mkpath(prefix.path()));
    if (state == PrefixState::WithRegistry)
        QVERIFY(prefix.writeSystemReg(sections));
}

} // namespace

// Lets QFETCH and the data columns carry the enum. It specialises a Qt template, so it stands at
// global scope, before the first use.
Q_DECLARE_METATYPE(PrefixState)

void TestConstants::innoSetupReason_data()
{
    QTest::addColumn<PrefixState>("state");
    QTest::addColumn<QByteArray>("sections"); // of system.reg
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown"); // "$PREFIX": the prefix's path
    QTest::newRow("registriert") << PrefixState::WithRegistry << InnoSetupRegistration
                                 << innoDirectory << innoDirectory;
    QTest::newRow("kein Präfix") << PrefixState::Missing << QByteArray() << QString()
                                 << u"(kein Wine-Präfix unter $PREFIX)"_s;
    QTest::newRow("weder WINEPREFIX noch HOME")
        << PrefixState::NotNamed << QByteArray() << QString()
        << u"(kein Wine-Präfix: weder WINEPREFIX noch HOME gesetzt)"_s;
    QTest::newRow("Präfix ohne system.reg")
        << PrefixState::WithoutRegistry << QByteArray() << QString()
        << u"(keine lesbare system.reg im Wine-Präfix $PREFIX)"_s;
    // The registry file is there and has a section, just none for Inno Setup, which needs another
    // message than a missing file.
    QTest::newRow("nicht registriert")
        << PrefixState::WithRegistry << QByteArray("\n[Software\\\\Wine] 1799024403\n") << QString()
        << u"(Inno Setup ist im Wine-Präfix $PREFIX nicht registriert)"_s;
    // Backslashes are doubled in system.reg, so the text cut out here is doubled as well. What
    // remains is the bare program name, from which no directory can be taken.
    QTest::newRow("Befehl ohne Verzeichnis")
        << PrefixState::WithRegistry
        << QByteArray(InnoSetupRegistration)
               .replace(R"(C:\\Program Files (x86)\\Inno Setup 6\\)", "")
        << QString()
        << uR"((der registrierte Befehl nennt kein Verzeichnis: "Compil32.exe" /cc "%1"))"_s;
}

// The value stays empty; the reason is shown in its place.
void TestConstants::innoSetupReason()
{
    QFETCH(PrefixState, state);
    QFETCH(QByteArray, sections);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    const WinePrefixFixture prefix;
    makePrefix(prefix, state, sections);
    // Done after the fixture is made, because the fixture itself points the environment at its
    // prefix.
    if (state == PrefixState::NotNamed) {
        qunsetenv("WINEPREFIX");
        qunsetenv("HOME");
    }
    Project project;
    const ConstantRow row = ConstantsRows(project).at(6);
    QCOMPARE(row.placeholder, u"{%INNOSETUPPATH%}"_s);
    QCOMPARE(row.value, value);
    // shownValue() gives the path if there is one and otherwise the reason; value and the expanded
    // text must not contain the reason.
    QCOMPARE(row.shownValue(), QString(shown).replace(u"$PREFIX"_s, prefix.path()));
    QCOMPARE(ExpandPlaceholders(project, u"{%INNOSETUPPATH%}"_s), value);
}

void TestConstants::innoSetupThroughTheConsole_data()
{
    QTest::addColumn<PrefixState>("state");
    QTest::addColumn<QString>("line"); // "$PREFIX": the prefix's path
    QTest::newRow("registriert") << PrefixState::WithRegistry
                                 << u"{%INNOSETUPPATH%}\t"_s + innoDirectory;
    QTest::newRow("kein Präfix") << PrefixState::Missing
                                 << u"{%INNOSETUPPATH%}\t(kein Wine-Präfix unter $PREFIX)"_s;
}

// The real console program, in the environment the fixture sets.
void TestConstants::innoSetupThroughTheConsole()
{
    QFETCH(PrefixState, state);
    QFETCH(QString, line);
    const WinePrefixFixture prefix;
    makePrefix(prefix, state, InnoSetupRegistration);
    const CliRun::Result cli = CliRun::run({u"--constants"_s}, m_temp.path());
    // A missing prefix is no error for the program: it still exits with 0, prints nothing to the
    // error stream and gives the reason in the row.
    QCOMPARE(cli.exitCode, 0);
    QCOMPARE(cli.err, QByteArray());
    const QStringList lines = QString::fromUtf8(cli.out).split(u'\n');
    QCOMPARE(lines.size(), 8); // seven rows and the end of the last line
    QCOMPARE(lines.at(6), QString(line).replace(u"$PREFIX"_s, prefix.path()));
}

QTEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"
