#pragma once

#include <QString>

#include <functional>

class Project;

// One row of tblFiles as a run sees it: source and destination expanded, the
// target name (the source's own name when none is set) and the target path.
struct DeployEntry
{
    int row = 0; // from 1
    QString source;
    QString targetName;
    QString destinationDirectory;
    QString target;
    QString flags;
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
