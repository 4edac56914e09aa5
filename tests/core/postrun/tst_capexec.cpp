/*
 * Runs small shell scripts through ExecAndCapture() and compares the lines that reach the sink and
 * the returned code with a table row or a fixed value. The line splitting is also tested alone, by
 * feeding chunks of bytes to CaptureLineSplitter. The scripts are written into one temporary
 * directory that all tests share, and most go through run(), which gathers code and lines in a
 * Run. Tests that change the current directory or the descriptor limit put it back before their
 * first comparison, because a failing QCOMPARE leaves the function at once.
 */
#include "Processes.h"
#include "core/postrun/CapExec.h"
#include "core/postrun/CaptureLineSplitter.h"
#include "core/text/CodePageDecoder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    // The tests expect the program's own exit code, 128 plus the signal number after a death by
    // signal, or a negative value: -1 when it cannot be started, -2 when a pipe cannot be made, -3
    // when it ignores the interrupt of a cancel.
    int code = 0;
    QStringList lines; // what a writing sink keeps: the polls and empty lines dropped
};

// POSIX open() returns the lowest free descriptor, so opening and closing at once tells its number
// without using it up. If that descriptor is leaked between two calls, the second call returns a
// higher number.
int lowestFreeFd()
{
    const int fd = ::open("/dev/null", O_RDONLY);
    ::close(fd);
    return fd;
}

} // namespace

class TestCapExec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splitsLines_data();
    void splitsLines();
    void deliversOutput_data();
    void deliversOutput();
    void reportsExitCode_data();
    void reportsExitCode();
    void stopsGroup_data();
    void stopsGroup();
    void callsIdleWhileWaiting();
    void takesRelativeProgramFromCurrentDirectory();
    void endsWithoutWaitingForBackgroundOutput();
    void deliversLongLineWhole();
    void deliversBulkOutputWithoutLoss();
    void reportsPipeFailure_data();
    void reportsPipeFailure();

private:
    // A shell script in a directory whose name has a blank and an umlaut.
    QString writeScript(const QString &name, const QString &body, bool executable = true);
    Run run(const QString &program, const QString &parameters, const QString &workingDirectory,
            const std::function<bool(const QString &)> &cancelOn = {});

    // Shared by all tests, so file names must not clash: nothing may ever create "fehlt" here or
    // "fehlt.sh" in m_scripts, since rows rely on their absence.
    QTemporaryDir m_dir;
    QString m_scripts;
};

void TestCapExec::initTestCase()
{
    // When a check in initTestCase() fails, Qt Test runs none of the test functions, so they can
    // rely on both directories.
    QVERIFY(m_dir.isValid());
    m_scripts = m_dir.filePath(QStringLiteral("Vorgänge mit Leerzeichen"));
    QVERIFY(QDir().mkpath(m_scripts));
}

QString TestCapExec::writeScript(const QString &name, const QString &body, bool executable)
{
    const QString path = m_scripts + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n" + body.toUtf8() + '\n');
    // Set on every write because rows reuse a file name: a script that was executable in the
    // previous row must lose that right when the next row asks for it.
    file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                   : QFile::ReadOwner | QFile::WriteOwner);
    // The QFile destructor flushes and closes the file before the caller gets to start the script.
    return path;
}

// The parameters come as one command line and are split by QProcess::splitCommand(), so a path
// that may hold blanks must be put in double quotes by the caller. The idle callback does nothing
// here; a test that needs one calls ExecAndCapture() itself.
Run TestCapExec::run(const QString &program, const QString &parameters,
                     const QString &workingDirectory,
                     const std::function<bool(const QString &)> &cancelOn)
{
    Run result;
    bool cancelled = false;
    const auto sink = [&](const QString &line) {
        if (!line.isEmpty())
            result.lines << line;
        // Cancelling latches: once cancelOn has said yes it is not asked again, and every later
        // call of the sink, including one with an empty line, still answers true. An empty
        // cancelOn never cancels.
        cancelled = cancelled || (cancelOn && cancelOn(line));
        return cancelled;
    };
    result.code =
        ExecAndCapture(program, QProcess::splitCommand(parameters), workingDirectory, sink, [] {});
    return result;
}

void TestCapExec::splitsLines_data()
{
    // Each element stands for one read: it is appended to the splitter's bytes and followed by a
    // delivery, so the position of a break within a read matters.
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QString>("cancelAt");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("remainder");

    // A null string, not just an empty one: splitsLines() tells the rows without a cancel by
    // isNull().
    const QString never;
    QTest::newRow("LF") << QByteArrayList{"a\nb\n"} << never << QStringList{u"a"_s, u"b"_s}
                        << QByteArray();
    QTest::newRow("CR LF") << QByteArrayList{"a\r\nb\r\n"} << never << QStringList{u"a"_s, u"b"_s}
                           << QByteArray();
    QTest::newRow("CR allein (Fortschritt)")
        << QByteArrayList{"10%\r20%\r"} << never << QStringList{u"10%"_s, u"20%"_s} << QByteArray();
    // CR LF CR counts as one break, so no empty line appears between "a" and "b".
    QTest::newRow("CR LF CR ist ein Umbruch")
        << QByteArrayList{"a\r\n\rb\n"} << never << QStringList{u"a"_s, u"b"_s} << QByteArray();
    // Four bytes, two breaks: whether they are grouped as CR LF and CR LF or as CR LF CR and LF,
    // one empty line results. The "b" has no break yet and stays in the remainder.
    QTest::newRow("zwei Umbrüche geben Leerzeile")
        << QByteArrayList{"a\r\n\r\nb"} << never << QStringList{u"a"_s, u""_s} << QByteArray("b");
    QTest::newRow("Zeile über zwei Lesevorgänge")
        << QByteArrayList{"ab", "c", "d\ne"} << never << QStringList{u"abcd"_s} << QByteArray("e");
    // A CR at the end of a read delivers its line at once instead of waiting for a possible LF.
    // The LF that opens the next read then counts as a break of its own and yields an empty line,
    // which run() drops.
    QTest::newRow("CR am Ende, LF im nächsten Lesevorgang")
        << QByteArrayList{"a\r", "\nb\n"} << never << QStringList{u"a"_s, u""_s, u"b"_s}
        << QByteArray();
    QTest::newRow("CR LF am Ende, CR im nächsten Lesevorgang")
        << QByteArrayList{"a\r\n", "\rb\n"} << never << QStringList{u"a"_s, u""_s, u"b"_s}
        << QByteArray();
    // The literal is cut before the "e" because a hex escape takes in every hex digit that
    // follows; \xdfe would be a single escape.
    QTest::newRow("Windows-1252") << QByteArrayList{"Gr\xfc\xdf"
                                                    "e\n"}
                                  << never << QStringList{u"Grüße"_s} << QByteArray();
    // The two bytes of the "ü" fall into different reads. The first read has no break, so its
    // bytes must wait undecoded until the line is complete.
    QTest::newRow("UTF-8 über Lesevorgänge geteilt")
        << QByteArrayList{"Gr\xc3", "\xbc\xc3\x9f"
                                    "e\n"}
        << never << QStringList{u"Grüße"_s} << QByteArray();
    // Cancelling at "a" must leave the rest as it was: "b" and "c" are not delivered, and their
    // bytes with the breaks are still in the remainder.
    QTest::newRow("Abbruch hält das Teilen an")
        << QByteArrayList{"a\nb\nc\n"} << u"a"_s << QStringList{u"a"_s} << QByteArray("b\nc\n");
}

void TestCapExec::splitsLines()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QString, cancelAt);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, remainder);

    CaptureLineSplitter splitter;
    QStringList delivered;
    const LineSink sink = [&](const QString &line) {
        delivered << line;
        // The null test is needed because Qt treats a null and an empty QString as equal; without
        // it an empty line would cancel the rows that never cancel.
        return !cancelAt.isNull() && line == cancelAt;
    };
    CodePageDecoder decoder(0);
    bool cancel = false;
    for (const QByteArray &read : reads) {
        // Bytes are still added after a cancel, only the delivery stops, so the remainder would
        // hold later reads too.
        splitter.bytes() += read;
        if (!cancel)
            splitter.deliverLines(sink, decoder, cancel);
    }
    QCOMPARE(delivered, lines);
    QCOMPARE(cancel, !cancelAt.isNull());
    QCOMPARE(splitter.takeRemainder(), remainder);
}

void TestCapExec::deliversOutput_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QStringList>("lines");

    const QString dir = m_dir.path();
    // The raw string hands the backslashes to the shell's printf, which turns them into the
    // control characters.
    QTest::newRow("Zeilenenden gemischt")
        << uR"(printf 'a\nb\r\nc\rd\r\n\re\n')"_s << QString() << dir
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    QTest::newRow("letzte Zeile ohne Umbruch")
        << uR"(printf 'a\r\nb')"_s << QString() << dir << QStringList{u"a"_s, u"b"_s};
    // The pause lets "c\r" arrive before its LF. The empty line this can cause is filtered out by
    // run(), so the expected lines hold for either timing.
    QTest::newRow("Zeile über mehrere Schreibvorgänge")
        << uR"(printf 'ab'; sleep 0.1; printf 'c\r'; sleep 0.1; printf '\nd\n')"_s << QString()
        << dir << QStringList{u"abc"_s, u"d"_s};
    // Two separate pipes could not promise this order, as nothing would tell which was written
    // first.
    QTest::newRow("stderr in Schreibreihenfolge")
        << u"echo 1; echo 2 >&2; echo 3; echo 4 >&2"_s << QString() << dir
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    // \374 and \337 are the octal forms of the bytes FC and DF, "ü" and "ß" in Windows-1252. With
    // no break at the end, the line is complete only when the output ends.
    QTest::newRow("Windows-1252 ohne Umbruch")
        << uR"(printf 'Gr\374\337e')"_s << QString() << dir << QStringList{u"Grüße"_s};
    QTest::newRow("UTF-8") << u"echo 'Grüße'"_s << QString() << dir << QStringList{u"Grüße"_s};
    // The two blanks before "vier" separate like one and must not produce an empty argument.
    QTest::newRow("Parameter mit Anführungszeichen")
        << uR"(for a; do printf '[%s]\n' "$a"; done)"_s << uR"(eins "zwei drei"  vier)"_s << dir
        << QStringList{u"[eins]"_s, u"[zwei drei]"_s, u"[vier]"_s};
    const QString workDir = m_dir.filePath(u"Arbeit ä"_s);
    QDir().mkpath(workDir);
    // Both pwd -P and canonicalPath() resolve symbolic links, so the row also holds where the
    // temporary directory is reached through one. canonicalPath() is empty for a missing
    // directory, hence the mkpath() before it.
    QTest::newRow("Arbeitsverzeichnis")
        << u"pwd -P"_s << QString() << workDir << QStringList{QDir(workDir).canonicalPath()};
    QTest::newRow("keine Ausgabe") << u"exit 0"_s << QString() << dir << QStringList();
}

void TestCapExec::deliversOutput()
{
    QFETCH(QString, script);
    QFETCH(QString, parameters);
    QFETCH(QString, workingDirectory);
    QFETCH(QStringList, lines);

    const Run result =
        run(writeScript(QStringLiteral("ausgabe.sh"), script), parameters, workingDirectory);
    QCOMPARE(result.lines, lines);
    QCOMPARE(result.code, 0);
}

void TestCapExec::reportsExitCode_data()
{
    QTest::addColumn<QString>("script"); // null: no program file at all
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines");

    const QString dir = m_dir.path();
    QTest::newRow("Rückgabewert 7 nach Ausgabe")
        << u"echo vorher; exit 7"_s << true << dir << 7 << QStringList{u"vorher"_s};
    // The shell sends the signal to itself; SIGTERM is 15, so the code is 143.
    QTest::newRow("Tod durch SIGTERM")
        << u"kill -TERM $$"_s << true << dir << 128 + SIGTERM << QStringList();
    QTest::newRow("Programm fehlt") << QString() << true << dir << -1 << QStringList();
    QTest::newRow("nicht ausführbar") << u"echo nie"_s << false << dir << -1 << QStringList();
    QTest::newRow("Arbeitsverzeichnis fehlt")
        << u"echo nie"_s << true << m_dir.filePath(QStringLiteral("fehlt")) << -1 << QStringList();
}

void TestCapExec::reportsExitCode()
{
    QFETCH(QString, script);
    QFETCH(bool, executable);
    QFETCH(QString, workingDirectory);
    QFETCH(int, code);
    QFETCH(QStringList, lines);

    const QString program = script.isNull()
                                ? m_scripts + QStringLiteral("/fehlt.sh")
                                : writeScript(QStringLiteral("ende.sh"), script, executable);
    const Run result = run(program, QString(), workingDirectory);
    QCOMPARE(result.code, code);
    QCOMPARE(result.lines, lines);
}

void TestCapExec::stopsGroup_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("code");

    // Each program leaves a grandchild behind and writes its group id to $1.
    const QString start = QStringLiteral(R"(sleep 300 & echo $$ > "$1"; echo bereit; )");
    // SIGINT is 2, so the code is 130. A shell without job control starts background commands with
    // SIGINT ignored, so the interrupt that ends the program does not end the sleep; the group
    // needs a stronger signal.
    QTest::newRow("Abbruch, Programm endet auf Interrupt")
        << start + u"read x"_s << true << 128 + SIGINT;
    // An ignored signal stays ignored in child processes, so neither the shell nor cat reacts to
    // the interrupt, and the expected code is -3 instead of 130.
    QTest::newRow("Abbruch, Programm ignoriert Interrupt")
        << u"trap '' INT; "_s + start + u"cat > /dev/null"_s << true << -3;
    // Here the program ends by itself with an error, and the sleep it left behind must be gone as
    // well.
    QTest::newRow("Fehlschlag ohne Abbruch") << start + u"exit 3"_s << false << 3;
}

void TestCapExec::stopsGroup()
{
    QFETCH(QString, script);
    QFETCH(bool, cancel);
    QFETCH(int, code);

    const QString groupFile = m_dir.filePath(QStringLiteral("gruppe.txt"));
    // The rows share this file; an id left by the previous row would point the last check at the
    // wrong group.
    QFile::remove(groupFile);
    const Run result =
        run(writeScript(QStringLiteral("wartet.sh"), script), u'"' + groupFile + u'"', m_dir.path(),
            [&](const QString &line) { return cancel && line == u"bereit"; });
    QCOMPARE(result.code, code);
    QCOMPARE(result.lines, QStringList{u"bereit"_s});

    QFile file(groupFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int pgid = file.readAll().trimmed().toInt();
    // toInt() gives 0 for an empty or malformed file, which this check catches. The shell's own id
    // serves as the group id, which holds only if the program was started as leader of a new
    // group.
    QVERIFY(pgid > 1);
    // SIGKILL takes effect asynchronously; wait for it, do not time it.
    QTRY_COMPARE(livingMembersOfGroup(pgid), QStringList());
}

void TestCapExec::callsIdleWhileWaiting()
{
    // The program ends only once the idle callback has run.
    const QString signal = m_dir.filePath(QStringLiteral("weiter"));
    const QString program =
        writeScript(QStringLiteral("idle.sh"),
                    QStringLiteral(R"(while [ ! -e "$1" ]; do sleep 0.01; done; echo fertig)"));
    QStringList lines;
    // Called directly because run() passes an idle callback that does nothing. If the callback
    // were not invoked during the wait, the script would loop on and this call would not return.
    const int code = ExecAndCapture(
        program, {signal}, m_dir.path(),
        [&](const QString &line) {
            if (!line.isEmpty())
                lines << line;
            return false;
        },
        [&] { QFile(signal).open(QIODevice::WriteOnly); });
    QCOMPARE(code, 0);
    QCOMPARE(lines, QStringList{u"fertig"_s});
}

void TestCapExec::takesRelativeProgramFromCurrentDirectory()
{
    writeScript(QStringLiteral("relativ.sh"), QStringLiteral("echo gefunden"));
    const QString workDir = m_dir.filePath(QStringLiteral("anderswo"));
    QVERIFY(QDir().mkpath(workDir));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_scripts));
    // The script lies in the current directory and not in workDir, so finding it shows that the
    // relative path is resolved before the child changes to its working directory.
    const Run result = run(QStringLiteral("relativ.sh"), QString(), workDir);
    QDir::setCurrent(previous);
    QCOMPARE(result.code, 0);
    QCOMPARE(result.lines, QStringList{u"gefunden"_s});
}

void TestCapExec::endsWithoutWaitingForBackgroundOutput()
{
    // The program's background child keeps the output pipe open until the
    // test lets it go; the end of the program alone must end the capture.
    const QString release = m_dir.filePath(QStringLiteral("los"));
    const QString program =
        writeScript(QStringLiteral("hintergrund.sh"),
                    QStringLiteral(R"((while [ ! -e "$1" ]; do sleep 0.05; done) & echo fertig)"));
    const Run result = run(program, u'"' + release + u'"', m_dir.path());
    // Created only after run() has returned: a capture that waited for the pipe to close would
    // hang above. The file also ends the background loop.
    QFile(release).open(QIODevice::WriteOnly);
    QCOMPARE(result.code, 0);
    QCOMPARE(result.lines, QStringList{u"fertig"_s});
}

void TestCapExec::deliversLongLineWhole()
{
    // 10 MiB, 10485760 characters without a single break, so the line spans many reads and must
    // still arrive in one piece.
    constexpr int size = 10 * 1024 * 1024;
    const Run result =
        run(writeScript(QStringLiteral("lang.sh"),
                        QStringLiteral("head -c %1 /dev/zero | tr '\\0' x").arg(size)),
            QString(), m_dir.path());
    QCOMPARE(result.code, 0);
    QCOMPARE(result.lines.size(), 1);
    QCOMPARE(result.lines.first().size(), size);
    QCOMPARE(result.lines.first().count(u'x'), size);
}

void TestCapExec::deliversBulkOutputWithoutLoss()
{
    // The numbers and their breaks come to 1288895 bytes, far more than a Linux pipe holds by
    // default, so the program can finish only while the output is being read.
    constexpr int count = 200000;
    const Run result =
        run(writeScript(QStringLiteral("viel.sh"), QStringLiteral("seq 1 %1").arg(count)),
            QString(), m_dir.path());
    QCOMPARE(result.code, 0);
    QCOMPARE(result.lines.size(), count);
    for (int i = 0; i < count; ++i) {
        // Compared by hand so that only a mismatch does any reporting; the message names the first
        // wrong line, counted from 1.
        if (result.lines[i] != QString::number(i + 1))
            QFAIL(qPrintable(QStringLiteral("line %1 is \"%2\"").arg(i + 1).arg(result.lines[i])));
    }
}

void TestCapExec::reportsPipeFailure_data()
{
    QTest::addColumn<int>("freeDescriptors");
    // A pipe takes two descriptors: with 0 free the first pipe fails, with 2 the first succeeds
    // and the second fails.
    QTest::newRow("keine Pipe") << 0;
    QTest::newRow("nur die Ausgabe-Pipe") << 2;
}

void TestCapExec::reportsPipeFailure()
{
    QFETCH(int, freeDescriptors);

    // Written before the limit is lowered, since opening the file needs a descriptor itself.
    const QString program = writeScript(QStringLiteral("nie.sh"), QStringLiteral("echo nie"));
    const int lowest = lowestFreeFd();
    rlimit previous{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &previous) == 0);
    rlimit tight = previous;
    // The limit is one more than the highest descriptor number allowed. With 5 as the lowest free
    // one and 2 to spare it becomes 7, which leaves 5 and 6. Only the soft limit changes, so it
    // can be raised again without privileges.
    tight.rlim_cur = lowest + freeDescriptors;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &tight) == 0);
    const Run result = run(program, QString(), m_dir.path());
    ::setrlimit(RLIMIT_NOFILE, &previous);

    QCOMPARE(result.code, -2);
    QCOMPARE(result.lines, QStringList());
    QCOMPARE(lowestFreeFd(), lowest); // the first pipe was closed again
}

QTEST_GUILESS_MAIN(TestCapExec)
#include "tst_capexec.moc"
