#pragma once

#include <QStringList>

class Project;

// Reads the program arguments (without the program name) first to last: an
// argument holding "/P:" loads the project named from its fourth character
// on, relative to the working directory, when that file exists; any other
// argument that names an existing file (as a launcher passes a double-clicked
// file) loads that file and is a path, nothing else; an argument holding
// "/AUTO" sets unattended mode, unless it begins with "/P:" or names a file
// (then it is a path). Letter case does not matter; anything else is ignored
// without a word. Returns the absolute paths of the files named bare that
// loaded, in order. The window program's reading; zielwerk-cli reads the
// same arguments strictly (ConsoleCommand).
QStringList ProcessCommandLine(Project &project, const QStringList &arguments);
