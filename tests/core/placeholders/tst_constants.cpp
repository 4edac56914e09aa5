/*
 * Compares the rows that ConstantsRows builds for a project, and their printed form, with fixed
 * expectations. Seven built-in rows come first, followed by one row per destination in table
 * order, so the tests address rows by index and find the first destination at 7. The values depend
 * on state the whole process shares: initTestCase sets TEMP and COMSPEC, and m_clock fixes date
 * and time. A test that moves the clock has to put it back for the others.
 */
#include "FixedClock.h"
#include "ProjectFixture.h"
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

private:
    QTemporaryDir m_temp;
    // Two seconds after this moment, in timeOfTheCall, both the date and the time read
    // differently.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))};
};

void TestConstants::initTestCase()
{
    QVERIFY(m_temp.isValid());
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
    QCOMPARE(rows.at(0).value, QFileInfo(QStringLiteral(TEST_BINARY_DIR)).canonicalFilePath());
    QCOMPARE(rows.at(1).value, m_temp.path());
    QCOMPARE(rows.at(2).value, u"2026-12-31"_s);
    QCOMPARE(rows.at(3).value, u"23-59-59"_s);
    QCOMPARE(rows.at(4).value, u"/opt/befehl/sh"_s);
    QCOMPARE(rows.at(5).value, u"{%SOLLVERSION%}"_s); // no reference file
    // A null QString compares equal to an empty one, so this accepts either.
    QCOMPARE(rows.at(6).value, QString());
}

void TestConstants::destinationRows_data()
{
    QTest::addColumn<QStringList>("destinations"); // name, directory, ...
    QTest::addColumn<QStringList>("expected");     // placeholder, value, ...
    QTest::newRow("Ziel mit TEMP") << QStringList{u"main"_s, u"{%TEMP%}/build"_s}
                                   << QStringList{u"{MAIN}"_s, u"$TEMP/build"_s};
    // The listed name gets capitals for g, r and e, while ö and ß stay as they are.
    QTest::newRow("Umlaut bleibt klein")
        << QStringList{u"größe"_s, u"/g"_s} << QStringList{u"{GRößE}"_s, u"/g"_s};
    QTest::newRow("leerer Name") << QStringList{u""_s, u"/leer"_s}
                                 << QStringList{u"{}"_s, u"/leer"_s};
    QTest::newRow("unaufgelöster Bezug")
        << QStringList{u"a"_s, u"{fehlt}/x"_s} << QStringList{u"{A}"_s, u"{fehlt}/x"_s};
    // Each value is resolved from the top of the table: {a} in the last row first becomes {b}/s
    // and then /B/s, although row a stands before row c.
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
    QCOMPARE(rows.size(), 7 + expected.size() / 2);
    for (qsizetype i = 0; i < expected.size() / 2; ++i) {
        const ConstantRow &row = rows.at(7 + i);
        QCOMPARE(row.placeholder, expected.at(2 * i));
        // The copy is needed because replace changes the string it is called on.
        QCOMPARE(row.value, QString(expected.at(2 * i + 1)).replace(u"$TEMP"_s, m_temp.path()));
    }
}

void TestConstants::timeOfTheCall()
{
    Project project;
    // This expansion leaves 23-59-59 as the stored time; the rows below must show the clock's new
    // time instead.
    QCOMPARE(ExpandPlaceholders(project, u"{%TIME%}"_s), u"23-59-59"_s);
    m_clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
    const QList<ConstantRow> rows = ConstantsRows(project);
    // Put back before the comparisons, since a failing QCOMPARE leaves the function at once.
    m_clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    QCOMPARE(rows.at(2).value, u"2027-01-01"_s);
    QCOMPARE(rows.at(3).value, u"00-00-01"_s);
}

void TestConstants::currentRowRestored()
{
    Project project;
    AddDestinations(project, {u"a"_s, u"{b}"_s, u"b"_s, u"{c}"_s, u"c"_s, u"/C"_s});
    const ProjectTable::Bookmark current = SecondRowCurrent(project);
    // Seven built-in rows and three destinations; resolving their chain of references must not
    // move the current row.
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
    // An empty directory still gives a line, with the tab and nothing after it.
    QCOMPARE(lines.at(8), u"{LEER}\t"_s);
    QCOMPARE(lines.at(9), QString());
}

QTEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"
