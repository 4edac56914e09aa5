// zielwerk-cli /AUTO --dry-run through the real binary: what it lists, that
// it writes nothing and starts nothing, and that its checks fail as a
// deploy's do.
#include "OutputLines.h"
#include "ProjectText.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Every entry under directory with its type, permission bits, modification
// time and content: equal snapshots mean an unchanged tree.
QStringList snapshot(const QString &directory)
{
    QStringList state;
    QDirIterator it(directory,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        state << u"%1 %2 %3.%4 %5"_s.arg(
            path, QString::number(st.st_mode, 8), QString::number(st.st_mtim.tv_sec),
            QString::number(st.st_mtim.tv_nsec), QString::fromLatin1(readAll(path).toBase64()));
    }
    state.sort();
    return state;
}

} // namespace

class TestCliDryRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsWithoutWritingOrStarting();
    void checksFailAsInADeploy_data();
    void checksFailAsInADeploy();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestCliDryRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeFile(path(u"Quelle/neu.txt"_s), "neu");
    writeFile(path(u"Quelle/anders.txt"_s), "Inhalt der Quelle");
    writeFile(path(u"Quelle/gleich.txt"_s), "gleich");
    writeFile(path(u"Quelle/unter/tief.txt"_s), "tief");
    writeFile(path(u"Quelle/einzeln.dat"_s), "einzeln");
    // In the target: one file with other content, one that a copy already
    // made (content, bits and time as the source's).
    writeFile(path(u"Ziel/baum/anders.txt"_s), "Inhalt vom letzten Mal");
    QVERIFY(QFile::copy(path(u"Quelle/gleich.txt"_s), path(u"Ziel/baum/gleich.txt"_s)));
    struct stat original;
    QVERIFY(::stat(QFile::encodeName(path(u"Quelle/gleich.txt"_s)).constData(), &original) == 0);
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path(u"Ziel/baum/gleich.txt"_s)).constData(),
                        times, 0) == 0);

    // Programs that leave a mark when they run: the dry run must start none.
    for (const QString &name : {u"erfasst.sh"_s, u"gestartet.sh"_s, u"aus.sh"_s})
        writeFile(path(u"bin/"_s + name), "#!/bin/sh\ntouch \"$0.lief\"\n", true);
}

void TestCliDryRun::listsWithoutWritingOrStarting()
{
    const QString source = path(u"Quelle"_s);
    const QString target = path(u"Ziel"_s);
    const QString bin = path(u"bin"_s);
    const QString fixtures = QStringLiteral(ZIELWERK_FIXTURES);
    // A load puts the rows in the reverse order of the file.
    writeFile(path(u"probe.prj"_s),
              projectText(
                  target,
                  {fixtures + u"/commas64.exe;{main}/programme;;CheckFileVersion "_s,
                   source + u"/fehlt.txt;{main}"_s, source + u"/einzeln.dat;{main};umbenannt.dat"_s,
                   source + u"/*.*;{main}/baum;;IncludeSubDirs "_s},
                  {u"1;%1/erfasst.sh;-v \"mit Blank\";{main};CaptureOutput "_s.arg(bin),
                   u"2;%1/gestartet.sh;;;"_s.arg(bin), u"3;%1/aus.sh;x;;Deactivated "_s.arg(bin),
                   u"4;%1/fehlt.sh;;;"_s.arg(bin)},
                  fixtures + u"/full32.exe"_s));
    const QStringList before = snapshot(m_dir.path());

    QProcess cli;
    cli.setWorkingDirectory(m_dir.path());
    const QString reportPath = path(u"bericht.json"_s);
    cli.start(QStringLiteral(ZIELWERK_CLI),
              {u"/P:probe.prj"_s, u"/AUTO"_s, u"--dry-run"_s, u"--report"_s, reportPath});
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.readAllStandardError(), QByteArray());

    const QString file = u"    \"%1\" nach \"%2\": %3"_s;
    const QString exe = fixtures + u"/commas64.exe"_s;
    const QStringList expected{
        u"Starte deploy..."_s,
        u"Probelauf: Es wird nichts kopiert und kein Vorgang gestartet."_s,
        u"Prüfe Zielverzeichnisse..."_s,
        u"Prüfe Zielverzeichnis \"main\": OK"_s,
        u"Prüfe Dateien..."_s,
        u"Prüfe Eintrag \"%1/*.*\" : OK"_s.arg(source),
        u"Prüfe Dateiziel \"%1/baum\" : OK"_s.arg(target),
        u"Prüfe Eintrag \"%1/einzeln.dat\" : OK"_s.arg(source),
        u"Prüfe Dateiziel \"%1\" : OK"_s.arg(target),
        u"Prüfe Eintrag \"%1/fehlt.txt\" : OK"_s.arg(source),
        u"Prüfe Dateiziel \"%1\" : OK"_s.arg(target),
        u"Prüfe Eintrag \"%1\" : OK"_s.arg(exe),
        u"Prüfe Dateiziel \"%1/programme\" : OK"_s.arg(target),
        u"Würde kopieren (1/4): von: \"%1/*.*\" nach: \"%2/baum/*.*\""_s.arg(source, target),
        file.arg(source + u"/anders.txt"_s, target + u"/baum/anders.txt"_s,
                 u"Ziel würde geändert"_s),
        file.arg(source + u"/einzeln.dat"_s, target + u"/baum/einzeln.dat"_s, u"Ziel neu"_s),
        file.arg(source + u"/gleich.txt"_s, target + u"/baum/gleich.txt"_s,
                 u"Ziel bereits gleich"_s),
        file.arg(source + u"/neu.txt"_s, target + u"/baum/neu.txt"_s, u"Ziel neu"_s),
        file.arg(source + u"/unter/tief.txt"_s, target + u"/baum/unter/tief.txt"_s, u"Ziel neu"_s),
        u"Würde kopieren (2/4): von: \"%1/einzeln.dat\" nach: \"%2/umbenannt.dat\""_s.arg(source,
                                                                                          target),
        file.arg(source + u"/einzeln.dat"_s, target + u"/umbenannt.dat"_s, u"Ziel neu"_s),
        u"Würde kopieren (3/4): von: \"%1/fehlt.txt\" nach: \"%2/fehlt.txt\""_s.arg(source, target),
        file.arg(source + u"/fehlt.txt"_s, target + u"/fehlt.txt"_s,
                 u"Quelldatei nicht gefunden, das Kopieren würde fehlschlagen."_s),
        u"Würde kopieren (4/4): von: \"%1\" nach: \"%2/programme/commas64.exe\""_s.arg(exe, target),
        u"    FileVersion (1, 2, 3, 4) von \"%1\" stimmt nicht mit der Soll-FileVersion "
        "(2.5.0.17) überein."_s.arg(exe),
        file.arg(exe, target + u"/programme/commas64.exe"_s, u"Ziel neu"_s),
        u"Vorgänge nach dem Kopieren:"_s,
        u"Vorgang (1) würde ausgeführt, Ausgabe im Statusbericht: \"%1/erfasst.sh -v \"mit "
        "Blank\"\" im Verzeichnis \"%2\""_s.arg(bin, target),
        u"Vorgang (2) würde gestartet und abgewartet: \"%1/gestartet.sh \" im Verzeichnis "
        "\"%1/\""_s.arg(bin),
        u"Vorgang (3) ist deaktiviert und würde übersprungen: \"%1/aus.sh x\""_s.arg(bin),
        u"Vorgang (4): Datei \"%1/fehlt.sh\" wurde nicht gefunden, der Vorgang würde "
        "fehlschlagen."_s.arg(bin),
        u"Probelauf beendet. Dateien neu: 5, zu ändern: 1, bereits gleich: 1, mit Fehler: 1; "
        "abweichende FileVersion: 1; Vorgänge auszuführen: 2, deaktiviert: 1, nicht gefunden: 1. "
        "Es wurde nichts geschrieben und nichts gestartet."_s};
    QCOMPARE(linesOf(cli.readAllStandardOutput()), expected);

    // The report counts what would be copied (new or changed), what is equal
    // and what would fail; no operation has an exit code.
    const QJsonObject report = QJsonDocument::fromJson(readAll(reportPath)).object();
    QCOMPARE(report.value(u"dryRun"_s).toBool(), true);
    QCOMPARE(report.value(u"result"_s).toString(), u"success"_s);
    QCOMPARE(report.value(u"exitCode"_s).toInt(-1), 0);
    const QJsonArray entries = report.value(u"entries"_s).toArray();
    QCOMPARE(entries.size(), 4);
    const auto counts = [&entries](int i) {
        const QJsonObject entry = entries.at(i).toObject();
        return QList<qint64>{
            entry.value(u"copied"_s).toInteger(), entry.value(u"copiedBytes"_s).toInteger(),
            entry.value(u"equal"_s).toInteger(), entry.value(u"equalBytes"_s).toInteger(),
            entry.value(u"failed"_s).toInteger()};
    };
    QCOMPARE(counts(0), (QList<qint64>{4, 17 + 7 + 3 + 4, 1, 6, 0}));
    QCOMPARE(counts(2), (QList<qint64>{0, 0, 0, 0, 1}));
    QStringList modes;
    for (const QJsonValue &operation : report.value(u"postRuns"_s).toArray()) {
        modes << operation.toObject().value(u"mode"_s).toString();
        QVERIFY(operation.toObject().value(u"exitCode"_s).isNull());
    }
    QCOMPARE(modes, (QStringList{u"captured"_s, u"launched"_s, u"deactivated"_s, u"missing"_s}));
    QCOMPARE(report.value(u"versionTests"_s).toArray().at(0).toObject().value(u"passed"_s),
             QJsonValue(false));

    // Nothing written, nothing started: the tree is as it was, but for the
    // report that was asked for.
    QVERIFY(QFile::remove(reportPath));
    QCOMPARE(snapshot(m_dir.path()), before);
}

void TestCliDryRun::checksFailAsInADeploy_data()
{
    QTest::addColumn<QByteArray>("project");
    const QString target = path(u"nie"_s);
    const QString entry = path(u"Quelle/neu.txt;{main}"_s);
    QTest::newRow("refused Nr row")
        << projectText(target, {entry}, {u"x;%1/erfasst.sh;;;"_s.arg(path(u"bin"_s))});
    QTest::newRow("unresolved destination") << projectText(target, {path(u"a.txt;{nirgends}"_s)});
    QTest::newRow("reference file missing")
        << projectText(target, {entry}, {}, path(u"fehlt.exe"_s));
}

// Same lines (after the dry run's own first line), same boxes, same exit code.
void TestCliDryRun::checksFailAsInADeploy()
{
    QFETCH(QByteArray, project);
    QVERIFY(writeAll(path(u"kaputt.prj"_s), project));

    QProcess deploy;
    deploy.setWorkingDirectory(m_dir.path());
    deploy.start(QStringLiteral(ZIELWERK_CLI), {u"/P:kaputt.prj"_s, u"/AUTO"_s});
    QVERIFY(deploy.waitForFinished());
    QCOMPARE(deploy.exitCode(), 1);
    QProcess dryRun;
    dryRun.setWorkingDirectory(m_dir.path());
    dryRun.start(QStringLiteral(ZIELWERK_CLI), {u"/P:kaputt.prj"_s, u"/AUTO"_s, u"--dry-run"_s});
    QVERIFY(dryRun.waitForFinished());
    QCOMPARE(dryRun.exitCode(), 1);

    QStringList expected = linesOf(deploy.readAllStandardOutput());
    const qsizetype start = expected.indexOf(u"Starte deploy..."_s);
    QVERIFY(start >= 0);
    expected.insert(start + 1, u"Probelauf: Es wird nichts kopiert und kein Vorgang gestartet."_s);
    QCOMPARE(linesOf(dryRun.readAllStandardOutput()), expected);
    const QByteArray boxes = deploy.readAllStandardError();
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(dryRun.readAllStandardError(), boxes);
    QVERIFY(!QFileInfo::exists(path(u"nie"_s)));
}

QTEST_GUILESS_MAIN(TestCliDryRun)
#include "tst_clidryrun.moc"
