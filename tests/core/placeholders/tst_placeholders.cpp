/*
 * Checks how placeholders in a text are replaced: by the project's destinations, by built-in
 * values and, for programs run through Wine, by paths in Windows form. A text with a brace is
 * trimmed, pending events are handled, the destination table is walked once from top to bottom,
 * and the built-in words follow. Most results here come from that order, since a value is searched
 * again by later steps but not by earlier ones. The tests share the environment, the clock and a
 * scratch directory, and put back what they change in the first two.
 */
#include "FixedClock.h"
#include "ProjectFixture.h"
#include "RecordingUi.h"
#include "WinePrefixFixture.h"
#include "core/placeholders/Placeholders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using TableChange = std::function<void(ProjectTable &dirs)>;

} // namespace

// Lets a test table carry a function as a column. It has to stand at global scope, before the
// first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(TableChange)

class TestPlaceholders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void expand_data();
    void expand();
    void laterStepValueNotSearchedByEarlier();
    void storedTime();
    void referenceVersion_data();
    void referenceVersion();
    void referenceVersionSkipped();
    void currentRowRestored();
    void sameTextAfterTableChange_data();
    void sameTextAfterTableChange();
    void eventsBeforeTheWalk();
    void growingChainStopsAtLimit();
    void innoSetupDirectory_data();
    void innoSetupDirectory();
    void innoSetupPathFromPrefix_data();
    void innoSetupPathFromPrefix();
    void windowsForms_data();
    void windowsForms();

private:
    // "$TEMP", "$SELF", "$COMSPEC", "$DATE" and "$DIR" (a scratch directory)
    // in a text of the test tables stand for the values of this run.
    QString withValues(QString text) const;

    QTemporaryDir m_temp;
    // Keeps the version fixtures from one data row to the next, so they are copied once.
    QTemporaryDir m_scratch;
    // The last second of a year: a date taken a moment later would differ.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))};
};

void TestPlaceholders::initTestCase()
{
    QVERIFY(m_temp.isValid());
    QVERIFY(m_scratch.isValid());
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    qputenv("COMSPEC", "/opt/befehl/sh");
}

// The directories are known only at run time, so the tables hold marks and each test puts the
// values in just before use. A mark that does not occur is simply left out.
QString TestPlaceholders::withValues(QString text) const
{
    return text.replace(u"$TEMP"_s, m_temp.path())
        .replace(u"$SELF"_s, QFileInfo(QStringLiteral(TEST_BINARY_DIR)).canonicalFilePath())
        .replace(u"$COMSPEC"_s, u"/opt/befehl/sh"_s)
        .replace(u"$DATE"_s, u"2026-12-31"_s)
        .replace(u"$DIR"_s, m_scratch.path());
}

void TestPlaceholders::expand_data()
{
    QTest::addColumn<QStringList>("destinations"); // name, directory, ...
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QStringList main{u"main"_s, u"/ziel"_s};

    // Without a brace the text comes back untouched, outer spaces included; the next rows show
    // that a brace brings the trimming.
    QTest::newRow("ohne Klammer unverändert")
        << main << u"  /out/main/app  "_s << u"  /out/main/app  "_s;
    QTest::newRow("Ziel, Leerzeichen außen") << main << u"  {main}/bin  "_s << u"/ziel/bin"_s;
    QTest::newRow("Steuerzeichen außen") << main << u"\t{main}/bin\r\n"_s << u"/ziel/bin"_s;
    // A closing brace alone is enough to have the text trimmed, though nothing can be replaced.
    QTest::newRow("nur schließende Klammer") << QStringList() << u"  x}  "_s << u"x}"_s;
    QTest::newRow("MAIN groß") << main << u"{MAIN}/bin"_s << u"/ziel/bin"_s;
    QTest::newRow("Main gemischt") << main << u"{Main}/bin"_s << u"/ziel/bin"_s;
    // The name in the table is trimmed before it is compared, so stray spaces and tabs do not hide
    // a destination.
    QTest::newRow("Name mit Leerzeichen")
        << QStringList{u" main\t"_s, u"/ziel"_s} << u"{main}"_s << u"/ziel"_s;
    QTest::newRow("Verzeichnis getrimmt")
        << QStringList{u"main"_s, u"  /ziel  "_s} << u"{main}/x"_s << u"/ziel/x"_s;
    QTest::newRow("alle Vorkommen")
        << main << u"{main};{MAIN};x{main}"_s << u"/ziel;/ziel;x/ziel"_s;
    QTest::newRow("unbekannter Name bleibt") << main << u"{other}/{main}"_s << u"{other}//ziel"_s;
    QTest::newRow("unbekanntes Prozentwort bleibt") << main << u" {%FOO%}/x "_s << u"{%FOO%}/x"_s;
    QTest::newRow("leerer Name") << QStringList{u""_s, u"/leer"_s} << u"{}/x"_s << u"/leer/x"_s;
    // Row a turns the text into {b}/sub; row b comes later in the same walk and still finds {b}.
    QTest::newRow("späteres Ziel aufgelöst")
        << QStringList{u"a"_s, u"{b}/sub"_s, u"b"_s, u"/base"_s} << u"{a}"_s << u"/base/sub"_s;
    // The same rows the other way round: b has had its turn before a brings in {b}, and there is
    // no second walk.
    QTest::newRow("früheres Ziel bleibt")
        << QStringList{u"b"_s, u"/base"_s, u"a"_s, u"{b}/sub"_s} << u"{a}"_s << u"{b}/sub"_s;
    // A row does not search the value it has just inserted, so a destination that names itself
    // cannot loop.
    QTest::newRow("Selbstbezug bleibt")
        << QStringList{u"a"_s, u"{a}/x"_s} << u"{a}"_s << u"{a}/x"_s;
    // Row b turns {{b}} into {c}, a new placeholder made of the outer braces, and the later row c
    // resolves it to /X.
    QTest::newRow("Klammerpaar durch Ersetzung")
        << QStringList{u"b"_s, u"c"_s, u"c"_s, u"/X"_s} << u"{{b}}"_s << u"/X"_s;
    // With row c first, {c} arises too late and stays.
    QTest::newRow("Klammerpaar durch Ersetzung, Zeile davor")
        << QStringList{u"c"_s, u"/X"_s, u"b"_s, u"c"_s} << u"{{b}}"_s << u"{c}"_s;
    // The name is searched for as text between an opening and a closing brace, so x}{y is found in
    // {x}{Y} as one piece.
    QTest::newRow("Name mit Klammern") << QStringList{u"x}{y"_s, u"/v"_s} << u"{x}{Y}"_s << u"/v"_s;
    // The search text is {a}{a}. It fits at the first and at the second {a}; the leftmost match
    // wins and uses up two of the three, which leaves one {a}.
    QTest::newRow("links nach rechts ohne Überlappung")
        << QStringList{u"a}{a"_s, u"/v"_s} << u"{a}{a}{a}"_s << u"/v{a}"_s;
    QTest::newRow("Umlaut ohne Rücksicht auf Schreibung")
        << QStringList{u"ärger"_s, u"/a"_s} << u"{ÄRGER}"_s << u"/a"_s;
    // Upper and lower case are compared character by character: ß is not the same as SS, so the
    // two spellings in the text have different results.
    QTest::newRow("ß bleibt ein Zeichen")
        << QStringList{u"straße"_s, u"/s"_s} << u"{STRASSE}|{STRAßE}"_s << u"{STRASSE}|/s"_s;
    // The built-in words come after the table walk, so they are also found in what a destination
    // inserted.
    QTest::newRow("Ziel mit eingebautem Platzhalter")
        << QStringList{u"main"_s, u"{%TEMP%}/stage"_s} << u"{main}"_s << u"$TEMP/stage"_s;
    // For the same reason a destination named like a built-in word wins: its text is gone before
    // the built-in step looks for it.
    QTest::newRow("Ziel %TEMP% vor eingebautem")
        << QStringList{u"%temp%"_s, u"/eigen"_s} << u"{%TEMP%}/x"_s << u"/eigen/x"_s;
    QTest::newRow("eingebaute Werte")
        << QStringList() << u"{%COMSPEC%}|{%DATE%}|{%SELF%}|{%TEMP%}"_s
        << u"$COMSPEC|$DATE|$SELF|$TEMP"_s;
    QTest::newRow("eingebaute Wörter klein")
        << QStringList() << u"{%self%}|{%Comspec%}"_s << u"$SELF|$COMSPEC"_s;
    QTest::newRow("INNOSETUPPATH ohne Registrierung")
        << QStringList() << u"[{%INNOSETUPPATH%}]"_s << u"[]"_s;
    QTest::newRow("SOLLVERSION ohne Solldatei")
        << main << u"{%SOLLVERSION%}"_s << u"{%SOLLVERSION%}"_s;
}

void TestPlaceholders::expand()
{
    QFETCH(QStringList, destinations);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Project project;
    AddDestinations(project, destinations);
    QCOMPARE(ExpandPlaceholders(project, text), withValues(expected));
}

void TestPlaceholders::laterStepValueNotSearchedByEarlier()
{
    // TEMP is replaced after the destinations: its value is not searched again.
    QTemporaryDir base;
    // The directory's own name contains {main}, so searching the inserted TEMP value again would
    // show up as /ziel in the path.
    QVERIFY(base.isValid());
    const QString braced = base.filePath(u"{main}"_s);
    QVERIFY(QDir().mkdir(braced));
    qputenv("TEMP", braced.toLocal8Bit());
    Project project;
    AddDestinations(project, {u"main"_s, u"/ziel"_s});
    const QString expanded = ExpandPlaceholders(project, u"{%TEMP%}"_s);
    // Put back before the comparison, because a failing QCOMPARE leaves the function and later
    // tests rely on the shared TEMP.
    qputenv("TEMP", m_temp.path().toLocal8Bit());
    QCOMPARE(expanded, braced);
}

void TestPlaceholders::storedTime()
{
    Project project;
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30)));
    // An earlier test may already have stored a time; it would be used here instead of 10:20:30.
    ClearStoredTime();
    ExpandPlaceholders(project, u"{kein Ziel}"_s); // any brace stores the time
    // The clock now stands at 10:21:31, but the stored 10-20-30 must be used for both spellings.
    m_clock.advance(61);
    QCOMPARE(ExpandPlaceholders(project, u"{%TIME%}|{%time%}"_s), u"10-20-30|10-20-30"_s);

    ClearStoredTime();
    ExpandPlaceholders(project, u"ohne Klammer"_s); // stores nothing
    // Moves the clock to 11:21:31. Had the text without a brace stored the time, the next result
    // would be 10-21-31.
    m_clock.advance(3600);
    QCOMPARE(ExpandPlaceholders(project, u"{%TIME%}"_s), u"11-21-31"_s);
    m_clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
}

void TestPlaceholders::referenceVersion_data()
{
    // "$DIR" holds plain.txt (no version block), app.exe (FileVersion
    // 2.5.0.17) and the directory "{%SOLLVERSION%}" with app.exe in it.
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<QString>("referenceFile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // One poll for the text itself, and a second one if the path of the reference file has braces
    // and is expanded as well.
    QTest::addColumn<int>("eventPolls");
    const QStringList none;
    const QString placeholder = u"v{%SOLLVERSION%}v"_s;

    QTest::newRow("leere Solldatei") << none << u""_s << placeholder << placeholder << 1;
    QTest::newRow("Solldatei fehlt")
        << none << u"$DIR/fehlt.exe"_s << placeholder << placeholder << 1;
    QTest::newRow("Solldatei ist Verzeichnis")
        << none << u"$DIR"_s << placeholder << placeholder << 1;
    // A file that exists but has no version gives an empty value, so the placeholder vanishes;
    // with no file at all it stays, as in the rows before.
    QTest::newRow("ohne Versionsblock")
        << none << u"$DIR/plain.txt"_s << placeholder << u"vv"_s << 1;
    QTest::newRow("mit Version") << none << u"$DIR/app.exe"_s << placeholder << u"v2.5.0.17v"_s
                                 << 1;
    QTest::newRow("klein geschrieben")
        << none << u"$DIR/app.exe"_s << u"{%sollversion%}"_s << u"2.5.0.17"_s << 1;
    QTest::newRow("Solldatei mit Leerzeichen")
        << none << u"  $DIR/app.exe "_s << placeholder << u"v2.5.0.17v"_s << 1;
    QTest::newRow("Solldatei über Ziel") << QStringList{u"bin"_s, u"$DIR"_s} << u"{BIN}/app.exe"_s
                                         << placeholder << u"v2.5.0.17v"_s << 2;
    // {bin} has no row and stays in the path, so no such file is found. The second poll shows that
    // the path was expanded nevertheless.
    QTest::newRow("Solldatei mit Ziel, das fehlt")
        << none << u"{bin}/app.exe"_s << placeholder << placeholder << 2;
    // While the path of the reference file is expanded, {%SOLLVERSION%} in it stays literal.
    // Resolving it would need the version that is just being looked up; here it names a real
    // directory.
    QTest::newRow("Solldatei enthält SOLLVERSION wörtlich")
        << none << u"$DIR/{%SOLLVERSION%}/app.exe"_s << placeholder << u"v2.5.0.17v"_s << 2;
    QTest::newRow("Solldatei enthält SOLLVERSION, keine Datei")
        << none << u"$DIR/{%SOLLVERSION%}.exe"_s << placeholder << placeholder << 2;
}

void TestPlaceholders::referenceVersion()
{
    QFETCH(QStringList, destinations);
    QFETCH(QString, referenceFile);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, eventPolls);
    const QString fixture = QStringLiteral(VERSION_FIXTURE);
    const QDir dir(m_scratch.path());
    // This runs for each data row on the same directory, and QFile::copy refuses to overwrite, so
    // an existing copy is accepted.
    QVERIFY(dir.exists(u"app.exe"_s) || QFile::copy(fixture, dir.filePath(u"app.exe"_s)));
    QVERIFY(dir.exists(u"{%SOLLVERSION%}"_s) || dir.mkdir(u"{%SOLLVERSION%}"_s));
    QVERIFY(dir.exists(u"{%SOLLVERSION%}/app.exe"_s) ||
            QFile::copy(fixture, dir.filePath(u"{%SOLLVERSION%}/app.exe"_s)));
    // The file must hold some text without a version block. Opening it for writing empties it
    // first, so each row finds the same content.
    QFile plain(dir.filePath(u"plain.txt"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("kein Programm\n");
    plain.close();

    // Made anew for each row so that the polls are counted from zero.
    RecordingUi ui;
    Project project;
    // QFETCH gives this function its own list, so the marks can be replaced in place without
    // touching the table.
    for (QString &value : destinations)
        value = withValues(value);
    AddDestinations(project, destinations);
    project.ReferenceFile = withValues(referenceFile);
    QCOMPARE(ExpandPlaceholders(project, text), expected);
    QCOMPARE(ui.eventPolls, eventPolls);
}

void TestPlaceholders::referenceVersionSkipped()
{
    Project project;
    project.ReferenceFile = withValues(u"$DIR/plain.txt"_s);
    QFile plain(project.ReferenceFile);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // With true the placeholder is left alone although the file exists; with false the same file
    // is read and, having no version, gives an empty value. The two calls thus differ by the flag
    // alone.
    QCOMPARE(ExpandPlaceholders(project, u"{%SOLLVERSION%}"_s, true), u"{%SOLLVERSION%}"_s);
    QCOMPARE(ExpandPlaceholders(project, u"{%SOLLVERSION%}"_s, false), QString());
}

void TestPlaceholders::currentRowRestored()
{
    Project project;
    AddDestinations(project, {u"a"_s, u"/A"_s, u"b"_s, u"{c}"_s, u"c"_s, u"/C"_s});
    const ProjectTable::Bookmark current = SecondRowCurrent(project);
    // Row c has to be reached to resolve {b}, so the walk really goes beyond the current second
    // row before it returns.
    QCOMPARE(ExpandPlaceholders(project, u"{b}"_s), u"/C"_s);
    QCOMPARE(project.tblDirs.GetBookmark(), current);
    // The column text is checked besides the bookmark: the row has to be readable as current, not
    // merely be named as such.
    QCOMPARE(project.tblDirs.ColumnText(DirsCol::name), u"b"_s);
}

void TestPlaceholders::sameTextAfterTableChange_data()
{
    QTest::addColumn<TableChange>("change");
    QTest::addColumn<QString>("expected");
    // Leaves the row being edited; whether it is posted is up to each case.
    const auto setDirectory = [](ProjectTable &dirs) {
        dirs.MoveFirst();
        dirs.SetColumnText(DirsCol::verzeichnis, u"/neu"_s);
    };
    QTest::newRow("Verzeichnis geändert") << TableChange([=](ProjectTable &dirs) {
        setDirectory(dirs);
        dirs.PostRow();
    }) << u"/neu/bin"_s;
    // The changed row is still in editing when the text is expanded. The new value must count, and
    // the test also expects the table to be back in Browse afterwards.
    QTest::newRow("Änderung nicht gespeichert") << TableChange(setDirectory) << u"/neu/bin"_s;
    // A name is held by one row at a time: the first one gives it up.
    QTest::newRow("Zeile davor eingefügt") << TableChange([](ProjectTable &dirs) {
        dirs.MoveFirst();
        dirs.SetColumnText(DirsCol::name, u"alt"_s);
        dirs.PostRow();
        dirs.InsertRow({u"main"_s, u"/erste"_s});
    }) << u"/erste/bin"_s;
    // With the destination gone the placeholder is unknown again, so it stays instead of taking
    // the value found the first time.
    QTest::newRow("Zeile gelöscht") << TableChange([](ProjectTable &dirs) {
        dirs.MoveFirst();
        dirs.DeleteRow();
    }) << u"{main}/bin"_s;
    QTest::newRow("Tabelle geleert")
        << TableChange([](ProjectTable &dirs) { dirs.ClearTable(); }) << u"{main}/bin"_s;
    // Two steps on from the first of two rows lead past the last one. Moving changes no values, so
    // the text must stay the same too.
    QTest::newRow("nur bewegt") << TableChange([](ProjectTable &dirs) {
        dirs.MoveFirst();
        dirs.MoveNext();
        dirs.MoveNext();
    }) << u"/alt/bin"_s;
}

// A text expanded again after the table changed gets the table's new values,
// and the table is left as a first expansion leaves it.
void TestPlaceholders::sameTextAfterTableChange()
{
    QFETCH(TableChange, change);
    QFETCH(QString, expected);
    Project project;
    AddDestinations(project, {u"main"_s, u"/alt"_s, u"zweit"_s, u"/zweite"_s});
    const QString text = u"{main}/bin"_s;
    // The first expansion is needed for the test: it gives any remembered result the chance to be
    // wrong after the change.
    QCOMPARE(ExpandPlaceholders(project, text), u"/alt/bin"_s);
    change(project.tblDirs);
    // Taken after the change, since the change itself may move the current row; the second
    // expansion must keep this position.
    const ProjectTable::Bookmark current = project.tblDirs.GetBookmark();
    QCOMPARE(ExpandPlaceholders(project, text), expected);
    QCOMPARE(project.tblDirs.GetBookmark(), current);
    // At the end only if no row is left, which the cleared table covers. After the case that moved
    // past the last row, the table must not stand at its end.
    QCOMPARE(project.tblDirs.AtEnd(), project.tblDirs.RowCount() == 0);
    QCOMPARE(project.tblDirs.EditState(), ProjectTable::State::Browse);

    // A second project alive at the same time, with the same name and the same text: results must
    // not pass from one project to the other.
    Project other;
    AddDestinations(other, {u"main"_s, u"/anderes"_s});
    QCOMPARE(ExpandPlaceholders(other, text), u"/anderes/bin"_s);
}

void TestPlaceholders::eventsBeforeTheWalk()
{
    // The cancel click of a deploy run is seen here; what the events change
    // in the table is what the walk then reads.
    RecordingUi ui;
    Project project;
    AddDestinations(project, {u"main"_s, u"/alt"_s});
    // Runs at each poll and changes the current row, here the single one, as a click handled in
    // the event loop might do.
    ui.onEvents = [&project] {
        project.tblDirs.SetColumnText(DirsCol::verzeichnis, u"/neu"_s);
        project.tblDirs.PostRow();
    };
    QCOMPARE(ExpandPlaceholders(project, u"/ohne/Klammer"_s), u"/ohne/Klammer"_s);
    // Without a brace no events are handled, so the change has not happened yet.
    QCOMPARE(ui.eventPolls, 0);
    // The poll comes before the table is read, so the very expansion that polled already gives the
    // new directory.
    QCOMPARE(ExpandPlaceholders(project, u"{main}"_s), u"/neu"_s);
    QCOMPARE(ui.eventPolls, 1);
}

void TestPlaceholders::growingChainStopsAtLimit()
{
    // Each row refers twice to the next: 40 rows would give 2^40 references.
    QStringList destinations;
    // Row 0 turns {n0} into {n1}{n1}, row 1 makes four references of that, and so on, each row
    // doubling their number.
    for (int i = 0; i < 40; ++i)
        destinations << u"n%1"_s.arg(i) << u"{n%1}{n%1}"_s.arg(i + 1);
    Project project;
    AddDestinations(project, destinations);
    const QString expanded = ExpandPlaceholders(project, u"{n0}"_s);
    QVERIFY(expanded.size() <= MaxExpandedLength);
    // One row makes the text at most 2.5 times as long, as when {n9} with 4 characters becomes
    // {n10}{n10} with 10. A chain that stops where the next row would pass the limit is therefore
    // longer than a quarter of it.
    QVERIFY(expanded.size() > MaxExpandedLength / 4);
    // What is left are unresolved references: the text is neither emptied nor cut off at its
    // start.
    QVERIFY(expanded.startsWith(u"{n"_s));
}

void TestPlaceholders::innoSetupDirectory_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    QTest::newRow("keine Registrierung") << u""_s << u""_s;
    // The quotes hold the path with its spaces together; they, the program name and the arguments
    // are dropped.
    QTest::newRow("Compiler mit /cc und %1")
        << u"\"/opt/Inno Setup 5/ISCC.exe\" /cc \"%1\""_s << u"/opt/Inno Setup 5"_s;
    // An unquoted path ends before the /CC switch, which is found in either case.
    QTest::newRow("/CC groß") << u"/opt/inno/iscc /CC %1"_s << u"/opt/inno"_s;
    QTest::newRow("Windows-Form, wie registriert")
        << uR"("C:\Program Files (x86)\Inno Setup 6\Compil32.exe" /cc "%1")"_s
        << uR"(C:\Program Files (x86)\Inno Setup 6)"_s;
    // The drive stays without its backslash, so that a text such as {%INNOSETUPPATH%}\ISCC.exe
    // gets exactly one.
    QTest::newRow("Wurzel eines Laufwerks") << uR"("C:\Compil32.exe" /cc "%1")"_s << u"C:"_s;
    QTest::newRow("Laufwerk ohne Backslash") << uR"(D:Compil32.exe /cc "%1")"_s << u"D:"_s;
    // A bare program name says nothing about its place, so the result is empty.
    QTest::newRow("ohne Verzeichnis") << uR"(Compil32.exe /cc "%1")"_s << QString();
}

void TestPlaceholders::innoSetupDirectory()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QCOMPARE(InnoSetupDirectory(command), expected);
}

void TestPlaceholders::innoSetupPathFromPrefix_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("registriert") << true << uR"({%INNOSETUPPATH%}\ISCC.exe)"_s
                                 << uR"(C:\Program Files (x86)\Inno Setup 6\ISCC.exe)"_s;
    QTest::newRow("klein geschrieben")
        << true << u"[{%innosetuppath%}]"_s << uR"([C:\Program Files (x86)\Inno Setup 6])"_s;
    // The placeholder is replaced by nothing and the rest of the text stays, which leaves the
    // leading backslash.
    QTest::newRow("Präfix ohne Registrierung")
        << false << uR"({%INNOSETUPPATH%}\ISCC.exe)"_s << uR"(\ISCC.exe)"_s;
}

// The registration as the Inno Setup installer or `wine reg add` leaves it in
// the prefix that WINEPREFIX names.
void TestPlaceholders::innoSetupPathFromPrefix()
{
    QFETCH(bool, registered);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const WinePrefixFixture prefix;
    // The registry file is written in both cases; without a registration it has no sections, which
    // is a different case from a missing prefix.
    QVERIFY(prefix.writeSystemReg(registered ? InnoSetupRegistration : QByteArray()));
    Project project;
    QCOMPARE(ExpandPlaceholders(project, text), expected);
}

void TestPlaceholders::windowsForms_data()
{
    QTest::addColumn<QStringList>("destinations"); // name, directory, ...
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QStringList main{u"main"_s, u"/ziel"_s};

    QTest::newRow("Ziel") << main << uR"({main}\setup.iss)"_s << uR"(Z:\ziel\setup.iss)"_s;
    QTest::newRow("Ziel groß, zweimal") << main << u"{MAIN} {main}"_s << uR"(Z:\ziel Z:\ziel)"_s;
    // Only the inserted directory is converted. The text around it, here the option /O and /out,
    // keeps its slashes.
    QTest::newRow("Ziel in einer Option") << main << u"/O{main}/out"_s << uR"(/OZ:\ziel/out)"_s;
    // The path lies under both z:, which is the root, and c:, which is drive_c. The deeper one is
    // taken: C:\Build, not Z: with the whole path.
    QTest::newRow("Ziel auf Laufwerk C:")
        << QStringList{u"main"_s, u"<prefix>/drive_c/Build"_s} << u"{main}"_s << uR"(C:\Build)"_s;
    // A directory that already has a drive, or a relative one as in the next row, is inserted as
    // it stands; conversion is for absolute Unix paths.
    QTest::newRow("Laufwerksziel bleibt")
        << QStringList{u"main"_s, uR"(D:\Deploy)"_s} << uR"({main}\x)"_s << uR"(D:\Deploy\x)"_s;
    QTest::newRow("relatives Ziel bleibt")
        << QStringList{u"main"_s, u"rel/dir"_s} << u"{main}"_s << u"rel/dir"_s;
    // Both rows are resolved to /base/sub before the conversion, so the part from row a gets
    // backslashes as well.
    QTest::newRow("Ziel über späteres Ziel")
        << QStringList{u"a"_s, u"{b}/sub"_s, u"b"_s, u"/base"_s} << u"{a}"_s << uR"(Z:\base\sub)"_s;
    QTest::newRow("TEMP und SELF") << QStringList() << u"{%TEMP%}|{%self%}"_s << u"$TEMP|$SELF"_s;
    // Dates and unresolved placeholders are no paths and come out as in a normal expansion; the
    // slash in /DV stays too.
    QTest::newRow("andere Platzhalter wie sonst")
        << main << u"{%DATE%} {other} /DV={%SOLLVERSION%}"_s
        << u"2026-12-31 {other} /DV={%SOLLVERSION%}"_s;
    // The registry holds this path in Windows form, so it must pass through without a second
    // conversion.
    QTest::newRow("INNOSETUPPATH schon Windows")
        << QStringList() << uR"({%INNOSETUPPATH%}\ISCC.exe)"_s
        << uR"(C:\Program Files (x86)\Inno Setup 6\ISCC.exe)"_s;
}

// A Windows program reads Z:\..., not /...: the paths that placeholders
// insert are given in the form Wine's winepath -w gives, on the deepest drive.
void TestPlaceholders::windowsForms()
{
    QFETCH(QStringList, destinations);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const WinePrefixFixture prefix;
    QVERIFY(prefix.writeSystemReg(InnoSetupRegistration));
    // Gives the <prefix> destination of the table a real directory behind the c: link.
    QVERIFY(QDir().mkpath(prefix.path() + u"/drive_c/Build"_s));
    QVERIFY(QDir().mkpath(prefix.path() + u"/dosdevices"_s));
    // Wine finds its drives through links in dosdevices named after the letter. This one is
    // relative to dosdevices, so ../drive_c is the prefix's own directory.
    QVERIFY(QFile::link(u"../drive_c"_s, prefix.path() + u"/dosdevices/c:"_s));
    QVERIFY(QFile::link(u"/"_s, prefix.path() + u"/dosdevices/z:"_s));
    Project project;
    AddDestinations(project, destinations.replaceInStrings(u"<prefix>"_s, prefix.path()));
    // Fits the two directories below because they are reached through z:, the link to the root:
    // /tmp/x becomes Z:\tmp\x.
    const auto windows = [](QString path) { return u"Z:"_s + path.replace(u'/', u'\\'); };
    // Has to come before withValues, which would put the Unix forms in place of the same marks.
    expected.replace(u"$TEMP"_s, windows(m_temp.path()))
        .replace(u"$SELF"_s,
                 windows(QFileInfo(QStringLiteral(TEST_BINARY_DIR)).canonicalFilePath()));
    QCOMPARE(ExpandForWindowsProgram(project, text), withValues(expected));
}

QTEST_GUILESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
