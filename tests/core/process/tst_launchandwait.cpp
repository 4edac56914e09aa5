#include "core/process/LaunchAndWait.h"

#include "RecordingUi.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// Gives a null string when the file cannot be opened. Qt compares null and empty as equal, so a
// missing record and an empty one look the same to the callers.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestLaunchAndWait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void reportsExitCode_data();
    void reportsExitCode();
    void passesParametersAndWorkingDirectory();
    void processesEventsWhileWaiting();
    void programLeadsItsOwnGroup();
    void opensOtherFilesWithOpener_data();
    void opensOtherFilesWithOpener();

private:
    QTemporaryDir m_dir;
    QString m_programs;
    // The PATH found at the start; cleanup() sets it again after every row, even one that failed
    // halfway. The scripts of the other tests need it to find sleep, cut and grep.
    QByteArray m_path;
};

void TestLaunchAndWait::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programs = m_dir.filePath(QStringLiteral("Programme mit Leerzeichen"));
    QVERIFY(QDir().mkpath(m_programs));
    m_path = qgetenv("PATH");
}

void TestLaunchAndWait::cleanup()
{
    qputenv("PATH", m_path);
}

void TestLaunchAndWait::reportsExitCode_data()
{
    QTest::addColumn<QByteArray>("script"); // null: the file does not exist
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<int>("code");

    const QString dir = m_dir.path();
    QTest::newRow("Rückgabewert 0") << QByteArray("exit 0") << dir << 0;
    QTest::newRow("Rückgabewert 5") << QByteArray("exit 5") << dir << 5;
    QTest::newRow("Tod durch SIGTERM") << QByteArray("kill -TERM $$") << dir << 128 + SIGTERM;
    QTest::newRow("Datei fehlt") << QByteArray() << dir << -1;
    // The script alone would return 0, so -1 shows that it is not run in some other directory
    // instead.
    QTest::newRow("Arbeitsverzeichnis fehlt")
        << QByteArray("exit 0") << m_dir.filePath(QStringLiteral("fehlt")) << -1;
}

void TestLaunchAndWait::reportsExitCode()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, workingDirectory);
    QFETCH(int, code);

    const QString program = m_programs + QStringLiteral("/ende.sh");
    // The rows share this path, and the row with the null script needs it to be absent although
    // earlier rows have written it.
    QFile::remove(program);
    if (!script.isNull())
        QVERIFY(writeFixture(program, "#!/bin/sh\n" + script + '\n', true));
    QCOMPARE(LaunchAndWait(program, {}, workingDirectory), code);
}

void TestLaunchAndWait::passesParametersAndWorkingDirectory()
{
    const QString program = m_programs + QStringLiteral("/argumente.sh");
    const QString workDir = m_dir.filePath(u"Arbeit ä"_s);
    // An absolute path, so the script's redirection reaches this file whatever its working
    // directory is. It is the first argument, which the script removes with shift before it lists
    // the others.
    const QString record = m_dir.filePath(QStringLiteral("argumente.txt"));
    QVERIFY(QDir().mkpath(workDir));
    QVERIFY(writeFixture(program,
                         "#!/bin/sh\nout=\"$1\"; shift\n"
                         "{ pwd -P; for a; do printf '[%s]\\n' \"$a\"; done; } > \"$out\"\n",
                         true));

    // A relative program path is read from our current directory, not from
    // the working directory and not along PATH.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_programs));
    const int code =
        LaunchAndWait(QStringLiteral("argumente.sh"),
                      {record, QStringLiteral("eins"), QStringLiteral("zwei drei")}, workDir);
    // Put back before the comparisons, which leave the function when they fail.
    QDir::setCurrent(previous);
    QCOMPARE(code, 0);
    QCOMPARE(readText(record),
             QDir(workDir).canonicalPath() + QStringLiteral("\n[eins]\n[zwei drei]\n"));
}

void TestLaunchAndWait::programLeadsItsOwnGroup()
{
    // The name must not contain a blank: the second field of the stat line is the command name,
    // and cut splits at every blank, so field 5 would no longer be the group.
    const QString program = m_programs + QStringLiteral("/gruppe.sh");
    const QString record = m_dir.filePath(QStringLiteral("gruppe.txt"));
    // Fields 1 and 5 of /proc/self/stat: the id and the group of the shell;
    // then the signals it ignores.
    QVERIFY(writeFixture(program,
                         "#!/bin/sh\n{ cut -d' ' -f1,5 /proc/$$/stat;"
                         " grep SigIgn /proc/$$/status; } > \"$1\"\n",
                         true));
    // The console program ignores SIGPIPE; what it launches must not.
    struct sigaction ignore = {};
    // An ignored signal stays ignored across exec, while a handler would be reset to the default.
    // So SIG_IGN is the setting that reaches the program unless LaunchAndWait() undoes it.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous;
    sigaction(SIGPIPE, &ignore, &previous);
    RecordingUi ui;
    const int code = LaunchAndWait(program, {record}, m_dir.path());
    sigaction(SIGPIPE, &previous, nullptr);
    QCOMPARE(code, 0);

    const QStringList lines = readText(record).split(u'\n');
    QVERIFY(lines.size() >= 2);
    const QStringList ids = lines.at(0).split(u' ');
    QCOMPARE(ids.size(), 2);
    // A process leads its group when the group's id equals its own.
    QCOMPARE(ids.at(1), ids.at(0));
    // The line reads "SigIgn:", a tab and a mask in hex digits; section() takes the part after the
    // tab.
    const qulonglong ignored = lines.at(1).section(u'\t', 1).trimmed().toULongLong(nullptr, 16);
    // Signal n is bit n - 1 of the mask. SIGPIPE is 13, so bit 12, the value 0x1000, must be
    // clear.
    QCOMPARE(ignored & (1ull << (SIGPIPE - 1)), 0ull);
}

void TestLaunchAndWait::processesEventsWhileWaiting()
{
    // The program ends only once the UI has processed events during the wait.
    const QString program = m_programs + QStringLiteral("/wartet.sh");
    const QString signal = m_dir.filePath(QStringLiteral("weiter"));
    QVERIFY(writeFixture(program, "#!/bin/sh\nwhile [ ! -e \"$1\" ]; do sleep 0.01; done\n", true));
    RecordingUi ui;
    // Creating this file is what lets the script's loop end. If events were not processed during
    // the wait, the call below would not return.
    ui.onEvents = [&] { QFile(signal).open(QIODevice::WriteOnly); };

    QCOMPARE(LaunchAndWait(program, {signal}, m_dir.path()), 0);
    QVERIFY(ui.eventPolls > 0);
}

void TestLaunchAndWait::opensOtherFilesWithOpener_data()
{
    QTest::addColumn<QString>("target"); // relative to the temporary directory
    QTest::addColumn<bool>("openerPresent");
    QTest::addColumn<int>("openerCode");
    QTest::addColumn<int>("code");

    QTest::newRow("Dokument") << u"Bericht ä.txt"_s << true << 0 << 0;
    // The opener's own exit code must come through unchanged.
    QTest::newRow("Öffner meldet Fehler") << u"Bericht ä.txt"_s << true << 4 << 4;
    // The target is the directory made by initTestCase(). Directories carry execute permission
    // too, so that alone must not make it a program.
    QTest::newRow("Verzeichnis") << u"Programme mit Leerzeichen"_s << true << 0 << 0;
    // Without an opener on PATH the result is -1; the opener's code in this row is not used.
    QTest::newRow("Öffner fehlt") << u"Bericht ä.txt"_s << false << 0 << -1;
}

void TestLaunchAndWait::opensOtherFilesWithOpener()
{
    QFETCH(QString, target);
    QFETCH(bool, openerPresent);
    QFETCH(int, openerCode);
    QFETCH(int, code);

    // One directory per row, named after it, so the row without an opener does not find the script
    // an earlier row has written.
    const QString bin =
        m_dir.filePath(QStringLiteral("bin-") + QString::fromUtf8(QTest::currentDataTag()));
    const QString record = m_dir.filePath(QStringLiteral("geoeffnet.txt"));
    const QString path = m_dir.filePath(target);
    // A record left by the previous row would hide that the opener was not called.
    QFile::remove(record);
    QVERIFY(QDir().mkpath(bin));
    // The existence test keeps the directory row from writing a file over its target.
    QVERIFY(QFileInfo::exists(path) || writeFixture(path, "Inhalt\n", false));
    if (openerPresent) {
        QVERIFY(writeFixture(bin + QStringLiteral("/xdg-open"),
                             QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n")
                                 .arg(record)
                                 .arg(openerCode)
                                 .toUtf8(),
                             true));
    }
    qputenv("PATH", QFile::encodeName(bin));

    QCOMPARE(LaunchAndWait(path, {QStringLiteral("wird nicht übergeben")}, m_dir.path()), code);
    QCOMPARE(readText(record), openerPresent ? path + u'\n' : QString());
}

QTEST_GUILESS_MAIN(TestLaunchAndWait)
#include "tst_launchandwait.moc"
