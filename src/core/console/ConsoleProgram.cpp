#include "ConsoleProgram.h"

#include "CancelSignals.h"
#include "CommandLine.h"
#include "ConsoleUserInterface.h"
#include "RunReport.h"
#include "core/deploy/Deploy.h"
#include "core/pe/VersionInfo.h"
#include "core/placeholders/Constants.h"
#include "core/process/ChildSubreaper.h"
#include "core/process/ProcessGroups.h"
#include "core/project/Project.h"

#include <QTextStream>

#include <cstdlib>
#include <optional>

namespace {

const char usage[] =
    "Aufruf: zielwerk-cli [/P:<Projektdatei>] /AUTO [--dry-run] [--compare-all]\n"
    "                     [--report <Datei>]\n"
    "       zielwerk-cli [/P:<Projektdatei>] --constants\n"
    "       zielwerk-cli --version-info <Datei>...\n"
    "       zielwerk-cli --help\n"
    "\n"
    "  /P:<Projektdatei>  lädt die Projektdatei (relativ zum Arbeitsverzeichnis);\n"
    "                     eine nicht vorhandene Datei wird still übergangen\n"
    "                       zielwerk-cli /P:projekte/app.prj /AUTO\n"
    "  /AUTO              führt einen Deploy des geladenen Projekts aus; Exit-Code\n"
    "                     0 nach Erfolg, 1 nach Fehler oder Abbruch. Strg+C oder\n"
    "                     SIGTERM brechen ab wie die Abbruch-Schaltfläche (der\n"
    "                     Eintrag in Arbeit wird fertig kopiert), ebenso eine\n"
    "                     Ausgabe, die nicht mehr geschrieben werden kann; ein\n"
    "                     zweites Strg+C oder SIGTERM beendet die gestarteten\n"
    "                     Programme und den Lauf sofort\n"
    "                       zielwerk-cli /P:app.prj /AUTO\n"
    "  --dry-run          mit /AUTO: ein Probelauf. Prüft wie ein Deploy und zeigt\n"
    "                     jede Datei, die kopiert würde, und jeden Vorgang, der\n"
    "                     liefe; schreibt nichts und startet nichts. Exit-Code 0,\n"
    "                     wenn ein Deploy über seine Prüfungen hinauskäme\n"
    "                       zielwerk-cli /P:app.prj /AUTO --dry-run\n"
    "  --compare-all      mit /AUTO: vergleicht jedes Ziel mit seiner Quelle, statt\n"
    "                     dem Kopiervermerk zu trauen, und schreibt den Vermerk neu;\n"
    "                     nach Änderungen, die der Vermerk nicht sehen kann\n"
    "                       zielwerk-cli /P:app.prj /AUTO --compare-all\n"
    "  --report <Datei>   mit /AUTO: schreibt am Ende des Laufs (Erfolg, Fehler,\n"
    "                     Abbruch, Probelauf) einen Bericht als JSON-Dokument\n"
    "                       zielwerk-cli /P:app.prj /AUTO --report deploy.json\n"
    "  --constants        zeigt jeden Platzhalter mit seinem aktuellen Wert,\n"
    "                     getrennt durch einen Tabulator\n"
    "                       zielwerk-cli /P:app.prj --constants\n"
    "  --version-info <Datei>...\n"
    "                     zeigt die zehn Versionsangaben jeder Windows-Programmdatei\n"
    "                     als Name=Wert; Exit-Code 1, wenn einer Datei die\n"
    "                     Versionsangaben fehlen\n"
    "                       zielwerk-cli --version-info setup.exe app.dll\n"
    "  --help             zeigt diese Hilfe\n"
    "                       zielwerk-cli --help\n"
    "\n"
    "Statuszeilen gehen auf die Standardausgabe, Meldungen auf die\n"
    "Standardfehlerausgabe; ist diese ein Terminal, steht dort während des Laufs\n"
    "eine Fortschrittszeile.\n";

const char noDeployHint[] = "Kein Deploy gestartet: dazu zielwerk-cli /P:<Projektdatei> /AUTO "
                            "aufrufen.\n";

// The command line, taken apart: the options of this program, and what is
// left for the command line it shares with the window program (/P:, /AUTO).
struct ConsoleOptions
{
    bool help = false;
    bool constants = false;
    bool dryRun = false;
    bool compareAll = false;
    std::optional<QStringList> versionInfoFiles;
    QString reportPath;
    QStringList shared;
};

// False, with the reason, when an option lacks its value.
bool parseOptions(const QStringList &arguments, ConsoleOptions *options, QString *error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help" || argument == u"-h") {
            options->help = true;
        } else if (argument == u"--constants") {
            options->constants = true;
        } else if (argument == u"--dry-run") {
            options->dryRun = true;
        } else if (argument == u"--compare-all") {
            options->compareAll = true;
        } else if (argument == u"--version-info") {
            options->versionInfoFiles = arguments.mid(i + 1);
            break;
        } else if (argument == u"--report" || argument.startsWith(u"--report=")) {
            // Taken out here, so that a file name holding "/AUTO" or "/P:"
            // is not read as one of those.
            const bool separate = argument == u"--report";
            options->reportPath = separate ? arguments.value(++i) : argument.mid(9);
            if (options->reportPath.isEmpty()) {
                *error = QStringLiteral("Die Option --report erwartet einen Dateinamen: "
                                        "--report <Datei>");
                return false;
            }
        } else {
            options->shared.append(argument);
        }
    }
    return true;
}

RunReport::Result resultOf(bool succeeded)
{
    if (succeeded)
        return RunReport::Result::Success;
    return TheRunState().cancelRequested ? RunReport::Result::Cancelled
                                         : RunReport::Result::Failure;
}

// One deploy run (or dry run) of project with the console as its user
// interface; the exit code.
int runDeploy(Project &project, const ConsoleOptions &options, ConsoleUserInterface &ui)
{
    RunReport report(project.ProjectPath, options.dryRun);
    report.setLoadFaults(project.LoadFaults);
    const bool reporting = !options.reportPath.isEmpty();
    const ScopedRunWatcher watching(ui);
    ui.beginRun(reporting ? &report : nullptr);

    const auto finish = [&](bool succeeded) {
        ui.endRun();
        succeeded = succeeded && !ui.outputLost();
        int exitCode = succeeded ? 0 : 1;
        QString error;
        if (reporting && !report.write(options.reportPath, resultOf(succeeded), exitCode, &error)) {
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
        KillRunningGroups();
        ChildSubreaper::stopAdopted();
        ui.addStatusLine(QStringLiteral("Erneuter Abbruch: Gestartete Programme wurden beendet, "
                                        "der Deploy endet sofort."));
        std::_Exit(finish(false));
    });

    const CancelSignals cancelSignals;
    TheRunState().compareAll = options.compareAll;
    const bool succeeded =
        RunDeploy(project, options.dryRun ? DeployMode::DryRun : DeployMode::Copy);
    SetBusy(false);
    ui.onSecondCancel({});
    return finish(succeeded);
}

} // namespace

int RunConsoleProgram(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    ConsoleOptions options;
    QString error;
    if (!parseOptions(arguments, &options, &error)) {
        err.write(error.toUtf8() + '\n');
        return 1;
    }
    if (options.help) {
        out.write(usage);
        return 0;
    }
    if (options.versionInfoFiles) {
        QTextStream stream(&out);
        return PrintVersionInfo(*options.versionInfoFiles, stream);
    }

    ConsoleUserInterface ui(out, err);
    const ScopedUserInterface installed(ui);
    Project project;
    ProcessCommandLine(project, options.shared);
    ui.flush();
    if (options.constants) {
        QTextStream stream(&out);
        PrintConstants(project, stream);
        return 0;
    }
    if (!TheRunState().autoMode) {
        out.write(noDeployHint);
        return 0;
    }
    return runDeploy(project, options, ui);
}
