#include "ConsoleProgram.h"

#include "CancelSignals.h"
#include "CommandLine.h"
#include "ConsoleUserInterface.h"
#include "core/deploy/Deploy.h"
#include "core/ownfkt/VersionInfo.h"
#include "core/placeholders/Constants.h"
#include "core/project/Project.h"

#include <QTextStream>

namespace {

const char usage[] =
    "Aufruf: zielwerk-cli [/P:<Projektdatei>] [/AUTO]\n"
    "       zielwerk-cli --help\n"
    "\n"
    "  /P:<Projektdatei>  lädt die Projektdatei (relativ zum Arbeitsverzeichnis);\n"
    "                     eine nicht vorhandene Datei wird still übergangen\n"
    "  /AUTO              führt einen Deploy des geladenen Projekts aus; Exit-Code\n"
    "                     0 nach Erfolg, 1 nach Fehler oder Abbruch (auch Strg+C)\n"
    "  --help             zeigt diese Hilfe\n";

const char noDeployHint[] = "Kein Deploy gestartet: dazu zielwerk-cli /P:<Projektdatei> /AUTO "
                            "aufrufen.\n";

bool wantsHelp(const QStringList &arguments)
{
    return arguments.contains(u"--help") || arguments.contains(u"-h");
}

} // namespace

int RunConsoleProgram(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    if (wantsHelp(arguments)) {
        out.write(usage);
        return 0;
    }

    const qsizetype versionInfo = arguments.indexOf(u"--version-info");
    if (versionInfo >= 0) {
        QTextStream stream(&out);
        return PrintVersionInfo(arguments.mid(versionInfo + 1), stream);
    }

    ConsoleUserInterface ui(out, err);
    const ScopedUserInterface installed(ui);
    Project project;
    ProcessCommandLine(project, arguments);
    ui.flush();
    if (arguments.contains(u"--constants")) {
        QTextStream stream(&out);
        PrintConstants(project, stream);
        return 0;
    }
    if (!AutoMode) {
        out.write(noDeployHint);
        return 0;
    }
    const CancelSignals cancelSignals;
    const bool succeeded = RunDeploy(project);
    SetBusy(false);
    return succeeded ? 0 : 1;
}
