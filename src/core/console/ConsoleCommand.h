#pragma once

#include "core/ui/UserInterface.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command line of zielwerk-cli, read strictly, so that a typo never
// deploys: "/" arguments as the window program reads them (one that begins
// with /P: names the project, even when its path holds /AUTO; any other that
// holds /AUTO in any letter case sets unattended mode), the documented "-"
// options, and nothing else. Anything else is refused with a fault that
// names the argument, before anything is loaded or written.
struct ConsoleCommand
{
    enum class Mode
    {
        Deploy, // /AUTO
        Constants,
        VersionInfo,
        Help,
        Version
    };

    Mode mode = Mode::Deploy;
    QString projectArgument; // as given; empty without /P:
    QString projectPath;     // absolute
    bool dryRun = false;
    bool compareAll = false; // every target compared, the copy record trusted for none
    QString reportPath;
    // Files in flight at once while copying (--jobs); 1: one after another.
    static constexpr int maxJobs = 64;
    int jobs = RunState::defaultJobs;
    QStringList files; // of --version-info

    // The command, or nothing with the fault when the arguments (without the
    // program name) are refused. Looks at no file.
    static std::optional<ConsoleCommand> parse(const QStringList &arguments, QString *fault);

    // False, with the fault, when the project file cannot be read or the
    // report cannot be written where it is to go. Changes nothing.
    bool checkPlaces(QString *fault) const;
};
