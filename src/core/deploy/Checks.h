#pragma once

class Project;

// The checks before a deploy run copies anything. CheckDestDirs and
// CheckFiles look only at the project's texts and what placeholder expansion
// makes of them, never at the file system; each writes one status line per
// row it looks at and shows no box (the run reports the outcome).

// True when every destination has a name and a directory; every row is listed.
bool CheckDestDirs(Project &project);

// True when there is at least one file entry and every entry looked at has a
// source and a destination whose placeholders all resolve. Stops at the first
// faulty entry, or after the entry in hand once a cancel is requested.
bool CheckFiles(Project &project);

// True when every path of the run that begins with a drive letter finds its
// drive in the Wine prefix: destinations, sources and destinations of the
// entries, the reference file, programs and working directories of the
// active post-copy operations, as expanded. Otherwise reports the first that
// does not (a line and a box) and nothing is to be created; silent when all do.
bool CheckDrives(Project &project);
