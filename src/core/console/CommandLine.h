#pragma once

#include <QStringList>

class Project;

// Reads the program arguments (without the program name) first to last: an
// argument holding "/P:" loads the project named from its fourth character
// on, relative to the working directory, when that file exists; an argument
// holding "/AUTO" sets unattended mode, unless it begins with "/P:" (then
// it is a path). Letter case does not matter; anything else is ignored
// without a word. The window program's reading; zielwerk-cli reads the same
// arguments strictly (ConsoleCommand).
void ProcessCommandLine(Project &project, const QStringList &arguments);
