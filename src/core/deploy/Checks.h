#pragma once

#include <QStringList>

class Project;

// The checks before a deploy run copies anything. CheckDestDirs and
// CheckFiles look only at the project's texts and what placeholder expansion
// makes of them, never at the file system; each writes one status line per
// row it looks at and shows no box (the run reports the outcome).

// True when every destination has a name and a directory; every row is listed.
bool CheckDestDirs(Project &project);

// True when there is at least one file entry and every entry looked at has a
// source and a destination whose placeholders all resolve. Stops at the first
// faulty entry, or after the entry in hand once a cancel is requested. Adds
// the sources and destinations looked at that begin with a drive letter, as
// expanded, to drivePaths.
bool CheckFiles(Project &project, QStringList *drivePaths);

// True when every path of the run that begins with a drive letter finds its
// drive in the Wine prefix: destinations, the entries' entryDrivePaths (from
// CheckFiles), the reference file, programs and working directories of the
// active post-copy operations, as expanded. Otherwise reports the first that
// does not (a line and a box) and nothing is to be created; silent when all do.
bool CheckDrives(Project &project, const QStringList &entryDrivePaths);
