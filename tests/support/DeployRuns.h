#pragma once

// Deploys of a project through the real zielwerk-cli /AUTO with a --jobs
// count, and what each left: exit code, output, error, report and target
// tree, for tests that compare runs with several files in flight to one at a
// time. The project is "projekt.prj" (destination ziel/) in a directory of
// the test's.
#include "CliRun.h"
#include "TestFiles.h"
#include "TreeSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <optional>
#include <sys/stat.h>

// Lets the next run and QTemporaryDir remove what a case closed.
inline void openUp(const QString &directory)
{
    if (!QFileInfo::exists(directory))
        return;
    ::chmod(QFile::encodeName(directory).constData(), 0700);
    QDirIterator it(directory, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isDir() && !info.isSymLink())
            ::chmod(QFile::encodeName(info.filePath()).constData(), 0700);
    }
}

// The report without what tells the time of the run.
inline QByteArray timeless(const QByteArray &report)
{
    QJsonObject root = QJsonDocument::fromJson(report).object();
    root.remove(QStringLiteral("start"));
    root.remove(QStringLiteral("end"));
    QJsonArray postRuns = root.value(QStringLiteral("postRuns")).toArray();
    for (qsizetype i = 0; i < postRuns.size(); ++i) {
        QJsonObject run = postRuns.at(i).toObject();
        run.remove(QStringLiteral("durationMs"));
        postRuns.replace(i, run);
    }
    root.insert(QStringLiteral("postRuns"), postRuns);
    return QJsonDocument(root).toJson();
}

struct DeployRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QByteArray report;
    QStringList target;
};

// One deploy of directory's project with jobs onto the target as it is, with
// a cache and state of its own per count, so that runs do not see each
// other. With cancelAt, Ctrl+C comes once that text is on standard output,
// while the program waits for the test to read on.
inline DeployRun deployOver(const QString &directory, const QString &jobs,
                            const QString &project = QStringLiteral("projekt.prj"),
                            const QByteArray &cancelAt = {})
{
    QFile::remove(directory + QStringLiteral("/bericht.json"));
    CliRun cli;
    cli.setEnvironment({QStringLiteral("XDG_CACHE_HOME=%1/cache-%2").arg(directory, jobs),
                        QStringLiteral("XDG_STATE_HOME=%1/state-%2").arg(directory, jobs)});
    DeployRun run;
    if (cli.start({QStringLiteral("/P:") + project, QStringLiteral("/AUTO"),
                   QStringLiteral("--jobs"), jobs, QStringLiteral("--report"),
                   QStringLiteral("bericht.json")},
                  directory)) {
        // Unread from here, the output pipe fills and holds the program up:
        // the cancel comes while it still has entries to copy.
        if (!cancelAt.isEmpty() && cli.readUntil(cancelAt))
            ::kill(cli.pid(), SIGINT);
        run.exitCode = cli.finish(120000);
    }
    run.out = cli.out;
    run.err = cli.err;
    run.report = timeless(readAll(directory + QStringLiteral("/bericht.json")));
    run.target = treeSnapshot(directory + QStringLiteral("/ziel"), DirectoryTimes::Left);
    return run;
}

// The same from an empty target.
inline DeployRun deploy(const QString &directory, const QString &jobs,
                        const QString &project = QStringLiteral("projekt.prj"),
                        const QByteArray &cancelAt = {})
{
    openUp(directory + QStringLiteral("/ziel"));
    QDir(directory + QStringLiteral("/ziel")).removeRecursively();
    return deployOver(directory, jobs, project, cancelAt);
}

// deploy() onto a file system of size bytes (tmpfs, mounted over ziel/ in
// a namespace of its own): the run fills it. The target is copied out of the
// mount for the snapshot; nullopt where this machine allows no such mount.
inline std::optional<DeployRun> deployOnSmallDisk(const QString &directory, const QString &jobs,
                                                  const QString &size)
{
    const QString copy = directory + QStringLiteral("/ziel-kopie-") + jobs;
    QDir(copy).removeRecursively();
    QDir().mkpath(copy);
    QDir().mkpath(directory + QStringLiteral("/ziel"));
    QFile::remove(directory + QStringLiteral("/bericht.json"));
    const QString script = QStringLiteral(R"(mount -t tmpfs -o size="$4" tmpfs ziel || exit 97
XDG_CACHE_HOME="$PWD/cache-$2" XDG_STATE_HOME="$PWD/state-$2" \
    "$1" /P:projekt.prj /AUTO --jobs "$2" --report bericht.json > out.txt 2> err.txt
echo $? > code.txt
cp -a ziel/. "$3")");
    QProcess shell;
    shell.setWorkingDirectory(directory);
    shell.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                 QStringLiteral("sh"), cliProgram(), jobs, copy, size});
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
        return std::nullopt;
    DeployRun run;
    run.exitCode = readAll(directory + QStringLiteral("/code.txt")).trimmed().toInt();
    run.out = readAll(directory + QStringLiteral("/out.txt"));
    run.err = readAll(directory + QStringLiteral("/err.txt"));
    run.report = timeless(readAll(directory + QStringLiteral("/bericht.json")));
    run.target = treeSnapshot(copy, DirectoryTimes::Left);
    return run;
}

// Of a run cancelled once the line of entry cancelAt (of entries) was
// shown: it ends as cancelled, with the entries shown (*shown), of which the
// last is finished and none follows, told as whole, the same run without a
// cancel, tells them.
inline void checkEntriesShown(const DeployRun &cancelled, const DeployRun &whole, int cancelAt,
                              int entries, int *shown)
{
    QCOMPARE(cancelled.exitCode, 1);
    QVERIFY(cancelled.report.contains("\"result\": \"cancelled\""));
    const QByteArray line = "Dateien kopieren (";
    const qsizetype lastLine = cancelled.out.lastIndexOf(line);
    QVERIFY(lastLine >= 0);
    *shown = cancelled.out.mid(lastLine + line.size()).split('/').first().toInt();
    QVERIFY2(*shown >= cancelAt && *shown < entries, QByteArray::number(*shown).constData());
    const QByteArray next = line + QByteArray::number(*shown + 1) + '/';
    const qsizetype cut = whole.out.indexOf(next);
    QVERIFY(cut > 0);
    QCOMPARE(cancelled.out.left(cut), whole.out.left(cut));
    QVERIFY(!cancelled.out.mid(cut).contains(line));
}

// Files name0 ... in count directories of perDirectory files each, below
// root, each holding its own name.
inline void writeTree(const QString &root, int directories, int perDirectory)
{
    for (int d = 0; d < directories; ++d) {
        for (int f = 0; f < perDirectory; ++f) {
            const QString name =
                QStringLiteral("%1/v%2/d%3.txt").arg(root).arg(d, 3, 10, QLatin1Char('0')).arg(f);
            writeFile(name, name.toUtf8());
        }
    }
}
