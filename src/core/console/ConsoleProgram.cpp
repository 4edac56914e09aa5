/*
 * Carries one console command from its arguments to an exit code. RunConsoleProgram turns a
 * refused command line into code 2, or passes the parsed command to RunConsoleCommand, which
 * branches on its mode. The queries (help, version, version info, constants) send their finished
 * text through WriteResult, so that a failed write becomes exit code 1. A deploy loads its project
 * with a ConsoleUserInterface installed, and runDeploy then runs it, with a report if one is
 * wanted. Options and the cancel request travel through the shared TheRunState(): the options are
 * set before RunDeploy starts, the request is read when the result is named.
 */
#include "ConsoleProgram.h"

#include "CancelSignals.h"
#include "ConsoleCommand.h"
#include "ConsoleUserInterface.h"
#include "RunReport.h"
#include "core/deploy/Deploy.h"
#include "core/pe/VersionInfo.h"
#include "core/placeholders/Constants.h"
#include "core/process/ChildSubreaper.h"
#include "core/process/ProcessGroups.h"
#include "core/process/WineServer.h"
#include "core/project/Project.h"
#include "core/project/ProjectFile.h"

#include <QTextStream>

#include <cstdlib>
#include <optional>

namespace {

// The limits in this text are typed by hand: the 64 repeats ConsoleCommand::maxJobs and the 8
// stands for RunState::defaultJobs, so a change to either must be made here too. The exit codes
// listed at the end must likewise match what the functions below return.
const char usage[] =
    "Aufruf: zielwerk-cli /P:<Projektdatei> /AUTO [--dry-run] [--compare-all] [--jobs <Anzahl>]\n"
    "                    [--report <Datei>]\n"
    "       zielwerk-cli [/P:<Projektdatei>] --constants\n"
    "       zielwerk-cli --version-info [--] <Datei>...\n"
    "       zielwerk-cli --help | --version\n"
    "\n"
    "Führt den Deploy eines Zielwerk-Projekts ohne Fenster aus: kopiert die Dateien\n"
    "in ihre Zielverzeichnisse, prüft die Dateiversionen markierter Programmdateien\n"
    "und startet die Vorgänge nach dem Kopieren.\n"
    "\n"
    "  /P:<Projektdatei>  lädt die Projektdatei (relativ zum Arbeitsverzeichnis);\n"
    "                     groß oder klein geschrieben. Ein /AUTO im Pfad gehört\n"
    "                     zum Pfad (/P:/srv/automation/app.prj)\n"
    "                       zielwerk-cli /P:projekte/app.prj /AUTO\n"
    "  /AUTO              führt einen Deploy des geladenen Projekts aus. Strg+C\n"
    "                     oder SIGTERM brechen ab wie die Abbruch-Schaltfläche (der\n"
    "                     Eintrag in Arbeit wird fertig kopiert), ebenso eine\n"
    "                     Ausgabe, die nicht mehr geschrieben werden kann; ein\n"
    "                     zweites Strg+C oder SIGTERM beendet die gestarteten\n"
    "                     Programme und den Lauf sofort\n"
    "                       zielwerk-cli /P:app.prj /AUTO\n"
    "  --dry-run          mit /AUTO: ein Probelauf. Prüft wie ein Deploy und zeigt\n"
    "                     für jede Datei, was der Deploy täte (neu, ändern, nur\n"
    "                     Rechte oder Zeit anpassen, gleich, Fehler mit Grund), und\n"
    "                     jeden Vorgang, der liefe; schreibt nichts und startet\n"
    "                     nichts. Exit-Code 1, wenn der Deploy scheitern würde\n"
    "                       zielwerk-cli /P:app.prj /AUTO --dry-run\n"
    "  --compare-all      mit /AUTO: vergleicht jedes Ziel mit seiner Quelle, statt\n"
    "                     dem Kopiervermerk zu trauen, und schreibt den Vermerk neu;\n"
    "                     nach Änderungen, die der Vermerk nicht sehen kann\n"
    "                       zielwerk-cli /P:app.prj /AUTO --compare-all\n"
    "  --jobs <Anzahl>    mit /AUTO: so viele Dateien werden zugleich kopiert (1 bis\n"
    "                     64, ohne die Angabe 8): die eines Verzeichnisbaums und die\n"
    "                     der nächsten Einzeldateien (auf einer lokalen Platte\n"
    "                     höchstens 4); 1 kopiert eine nach der anderen. Ausgabe,\n"
    "                     Bericht und Ziel sind dieselben;\n"
    "                     auch --jobs=<Anzahl>\n"
    "                       zielwerk-cli /P:app.prj /AUTO --jobs 1\n"
    "  --report <Datei>   mit /AUTO: schreibt am Ende des Laufs (Erfolg, Fehler,\n"
    "                     Abbruch, Probelauf) einen Bericht als JSON-Dokument;\n"
    "                     auch --report=<Datei>\n"
    "                       zielwerk-cli /P:app.prj /AUTO --report deploy.json\n"
    "  --constants        zeigt jeden Platzhalter mit seinem aktuellen Wert,\n"
    "                     getrennt durch einen Tabulator\n"
    "                       zielwerk-cli /P:app.prj --constants\n"
    "  --version-info <Datei>...\n"
    "                     zeigt die zehn Versionsangaben jeder Windows-Programmdatei\n"
    "                     als Name=Wert, bei mehreren Dateien jede unter [<Datei>];\n"
    "                     Exit-Code 1, wenn einer Datei die Versionsangaben fehlen\n"
    "                       zielwerk-cli --version-info setup.exe app.dll\n"
    "  --                 beendet die Optionen: was folgt, sind Dateinamen\n"
    "                       zielwerk-cli --version-info -- /auto/setup.exe\n"
    "  --help             zeigt diese Hilfe\n"
    "                       zielwerk-cli --help\n"
    "  --version          zeigt Programm und Version\n"
    "                       zielwerk-cli --version\n"
    "\n"
    "Statuszeilen gehen auf die Standardausgabe, sobald sie geschrieben sind,\n"
    "Meldungen auf die Standardfehlerausgabe; ist diese ein Terminal, steht dort\n"
    "während des Laufs eine Fortschrittszeile.\n"
    "\n"
    "Exit-Codes:\n"
    "  0  Erfolg (beim Probelauf: der Deploy würde gelingen)\n"
    "  1  Fehler oder Abbruch\n"
    "  2  Aufruf fehlerhaft, nichts wurde getan\n";

const char callFault[] = "Aufruf fehlerhaft, nichts wurde getan. Hilfe: zielwerk-cli --help\n";

// The cancel request counts only for a run that did not succeed: one that comes too late to stop
// anything still gives Success. A lost output stream sets the same request, so it is reported as
// Cancelled, not Failure.
RunReport::Result resultOf(bool succeeded)
{
    if (succeeded)
        return RunReport::Result::Success;
    return TheRunState().cancelRequested ? RunReport::Result::Cancelled
                                         : RunReport::Result::Failure;
}

// One deploy run (or dry run) of project with the console as its user
// interface; the exit code.
int runDeploy(Project &project, const ConsoleCommand &options, ConsoleUserInterface &ui)
{
    RunReport report(project.ProjectPath, options.dryRun);
    // The project was loaded before the interface knew this report, so the faults of the load have
    // to be handed over here.
    report.setLoadFaults(project.LoadFaults);
    const bool reporting = !options.reportPath.isEmpty();
    const ScopedRunWatcher watching(ui);
    ui.beginRun(reporting ? &report : nullptr);

    // Shared by the normal end and the second cancel. endRun comes first because it writes pending
    // lines, and that write can itself fail: outputLost is asked afterwards, and a deploy that
    // worked but lost its output ends with 1.
    const auto finish = [&](bool succeeded) {
        ui.endRun();
        succeeded = succeeded && !ui.outputLost();
        int exitCode = succeeded ? 0 : 1;
        QString error;
        if (reporting && !report.write(options.reportPath, resultOf(succeeded), exitCode, &error)) {
            // endRun has already let go of the report, so this text goes to err alone and not into
            // the report that could not be written.
            ui.showOkBox(QStringLiteral("Der Bericht \"%1\" konnte nicht geschrieben werden: %2")
                             .arg(options.reportPath, error));
            exitCode = 1;
        }
        return exitCode;
    };
    // A launched program that ignores the first cancel would hold the run
    // forever: the second one stops what the run started and ends it here,
    // without returning through the steps in hand.
    ui.onSecondCancel([&] {
        // Runs inside the interface's poll, which has set cancelRequested just before, so
        // finish(false) reports Cancelled with exit code 1.
        WineServer::endAllOwn();
        KillRunningGroups();
        ChildSubreaper::stopAdopted();
        ui.addStatusLine(QStringLiteral("Erneuter Abbruch: Gestartete Programme wurden beendet, "
                                        "der Deploy endet sofort."));
        // _Exit runs no destructors, so what they would write has to go out before it: finish
        // flushes the pending lines, including the one just added, and writes the report.
        std::_Exit(finish(false));
    });

    const CancelSignals cancelSignals;
    // The run state is shared by the whole process; both options must stand there before RunDeploy
    // starts.
    TheRunState().compareAll = options.compareAll;
    TheRunState().jobs = options.jobs;
    const bool succeeded =
        RunDeploy(project, options.dryRun ? DeployMode::DryRun : DeployMode::Copy);
    SetBusy(false);
    // The handler refers to finish and report, which die with this function, while ui belongs to
    // the caller and lives on. It must be gone before the return.
    ui.onSecondCancel({});
    return finish(succeeded);
}

int versionInfo(const ConsoleCommand &command, QIODevice &out, QIODevice &err)
{
    QString printed;
    QString reasons;
    QTextStream printedStream(&printed);
    QTextStream reasonStream(&reasons);
    const int exitCode = PrintVersionInfo(command.files, printedStream, reasonStream);
    // The text streams buffer, so the strings are complete only after both flushes.
    printedStream.flush();
    reasonStream.flush();
    err.write(reasons.toUtf8());
    // The reasons went to err first. A result that cannot be written whole gives 1, whatever
    // PrintVersionInfo returned.
    return WriteResult(out, err, printed.toUtf8()) ? exitCode : 1;
}

// The load tells its faults on err: out holds the constants and nothing else.
int constants(const ConsoleCommand &command, QIODevice &out, QIODevice &err)
{
    // err serves as both streams, so that status lines of the load stay out of the constants as
    // well.
    ConsoleUserInterface ui(err, err);
    const ScopedUserInterface installed(ui);
    Project project;
    // Without /P: nothing is loaded and this counts as success; the constants are then those of a
    // default Project.
    const bool loaded = command.projectPath.isEmpty() || LoadProject(project, command.projectPath);
    ui.flush();
    QString printed;
    QTextStream stream(&printed);
    PrintConstants(project, stream);
    stream.flush();
    if (!WriteResult(out, err, printed.toUtf8()))
        return 1;
    // The constants are printed even after a failed load, and the exit code tells of it. A load
    // that returns true but left entries in LoadFaults gives 1 too.
    return loaded && project.LoadFaults.isEmpty() ? 0 : 1;
}

} // namespace

QStringList DecodedArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool WriteResult(QIODevice &out, QIODevice &err, const QByteArray &bytes)
{
    // Nothing to write is a success. A short write is a failure: 40 of 100 bytes taken returns
    // false, just as -1 does.
    if (bytes.isEmpty() || out.write(bytes) == bytes.size())
        return true;
    err.write(QStringLiteral("Beim Schreiben auf die Standardausgabe ist ein Fehler aufgetreten "
                             "(%1).\n")
                  .arg(out.errorString())
                  .toUtf8());
    return false;
}

std::optional<ConsoleCommand> ReadConsoleCommand(const QStringList &arguments, QIODevice &err)
{
    QString fault;
    std::optional<ConsoleCommand> command = ConsoleCommand::parse(arguments, &fault);
    // The places are checked only for a command that parsed; either step leaves its reason in the
    // same fault.
    if (!command || !command->checkPlaces(&fault)) {
        err.write(fault.toUtf8() + '\n' + callFault);
        return std::nullopt;
    }
    return command;
}

int RunConsoleCommand(const ConsoleCommand &command, QIODevice &out, QIODevice &err)
{
    // There is no default, so that a compiler can warn when a new Mode has no case here.
    switch (command.mode) {
    case ConsoleCommand::Mode::Help:
        return WriteResult(out, err, usage) ? 0 : 1;
    case ConsoleCommand::Mode::Version:
        // The literals are joined at compile time, so ZIELWERK_VERSION must be a string literal
        // itself.
        return WriteResult(out, err, "zielwerk-cli " ZIELWERK_VERSION "\n") ? 0 : 1;
    case ConsoleCommand::Mode::VersionInfo:
        return versionInfo(command, out, err);
    case ConsoleCommand::Mode::Constants:
        return constants(command, out, err);
    case ConsoleCommand::Mode::Deploy:
        break;
    }
    // Declared before installed and project, ui is destroyed after both.
    ConsoleUserInterface ui(out, err);
    const ScopedUserInterface installed(ui);
    // Set before the load, so that loading already runs in unattended mode.
    TheRunState().autoMode = true;
    Project project;
    // A failed load does not end the run here: runDeploy still follows, and the load faults reach
    // the report.
    if (!command.projectPath.isEmpty())
        LoadProject(project, command.projectPath);
    return runDeploy(project, command, ui);
}

int RunConsoleProgram(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    const std::optional<ConsoleCommand> command = ReadConsoleCommand(arguments, err);
    return command ? RunConsoleCommand(*command, out, err) : refusedExitCode;
}
