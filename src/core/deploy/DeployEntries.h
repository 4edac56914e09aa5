#pragma once

#include <QString>

#include <functional>

class Project;

// One row of tblFiles as a run sees it: source and destination expanded and
// their drives resolved (LinuxPath), the target name (the source's own name
// when none is set) and the target path.
// root is the project's destination directory that holds the entry's own
// (DestinationRoots), targetRoot the one that holds the target's directory
// (mostly the same; a target name may climb out or into another): the copy
// follows links down to it and none below it. Empty where none holds it:
// the path is then taken as it stands.
struct DeployEntry
{
    int row = 0; // from 1
    QString source;
    QString targetName;
    QString destinationDirectory;
    QString target;
    QString flags;
    QString root;
    QString targetRoot;
};

// Goes through tblFiles in table order, as the copy does and a dry run
// lists it: per row the entry is expanded, the progress set, the line
// "<verb> (<row>/<rows>): von: "<source>" nach: "<target>"" written, the UI
// lets pending events through, and action takes the entry. Stops after the
// last row or, once a cancel is requested, after the entry in hand. False
// when any action returned false. With ahead, each entry is expanded up to
// lookahead() rows before its turn (asked at every turn) and handed to ahead
// then, in table order.
bool ForEachEntry(Project &project, const QString &verb,
                  const std::function<bool(const DeployEntry &)> &action,
                  const std::function<void(const DeployEntry &)> &ahead = {},
                  const std::function<int()> &lookahead = {});
