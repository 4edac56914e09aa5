#include "WindowStart.h"

#include "DisplayServer.h"
#include "core/console/ConsoleProgram.h"
#include "core/console/ConsoleStream.h"

#include <unistd.h>

namespace {

const char usage[] =
    "Aufruf: zielwerk [/P:<Projektdatei> | <Projektdatei>] [/AUTO]\n"
    "       zielwerk --help | --version\n"
    "\n"
    "Öffnet das Fenster von Zielwerk: Dort wird ein Projekt bearbeitet und sein\n"
    "Deploy ausgeführt. Ohne Fenster, etwa auf einem Build-Server: zielwerk-cli.\n"
    "\n"
    "  /P:<Projektdatei>  lädt die Projektdatei (relativ zum Arbeitsverzeichnis),\n"
    "                     bevor das Fenster erscheint; groß oder klein\n"
    "                     geschrieben. Eine Datei, die es nicht gibt, wird\n"
    "                     ohne Meldung übergangen\n"
    "                       zielwerk /P:projekte/app.prj\n"
    "  <Projektdatei>     lädt eine vorhandene Datei wie /P: (so öffnet ein\n"
    "                     Dateimanager ein Projekt) und nimmt sie in die\n"
    "                     zuletzt benutzten Dateien des Desktops auf\n"
    "                       zielwerk \"Mein Projekt.prj\"\n"
    "  /AUTO              führt einen Deploy des geladenen Projekts aus, sein\n"
    "                     Fortschritt im Fenster sichtbar, und beendet das\n"
    "                     Programm danach\n"
    "                       zielwerk /P:app.prj /AUTO\n"
    "  --help             zeigt diese Hilfe\n"
    "  --version          zeigt Programm und Version\n"
    "\n"
    "Andere Argumente werden ohne Meldung übergangen; die Optionen von Qt\n"
    "(-platform, -display, -style) gelten wie in jedem Qt-Programm. Das Fenster\n"
    "braucht eine grafische Anzeige (DISPLAY oder WAYLAND_DISPLAY).\n"
    "\n"
    "Exit-Codes:\n"
    "  0  Erfolg; ohne /AUTO: das Fenster wurde geschlossen\n"
    "  1  mit /AUTO: Fehler oder Abbruch; keine grafische Anzeige\n";

const char noDisplay[] =
    "Keine grafische Anzeige erreichbar: Das Fenster braucht DISPLAY (X11) oder "
    "WAYLAND_DISPLAY (Wayland). Ohne Fenster: zielwerk-cli /P:<Projektdatei> /AUTO\n";

} // namespace

std::optional<int> AnswerBeforeWindow(const QStringList &arguments)
{
    ConsoleStream out(STDOUT_FILENO);
    ConsoleStream err(STDERR_FILENO);
    for (const QString &argument : arguments) {
        if (argument == u"--help" || argument == u"-h")
            return WriteResult(out, err, usage) ? 0 : 1;
        if (argument == u"--version")
            return WriteResult(out, err, "zielwerk " ZIELWERK_VERSION "\n") ? 0 : 1;
    }
    if (DisplayServerReachable(arguments))
        return std::nullopt;
    err.write(noDisplay);
    return 1;
}
