#pragma once

#include <QString>

class Project;

// What a dry run shows after the checks, in place of the copy and the
// post-copy operations: per entry each file a copy would meet (new, would
// change, already equal, or failing) with the outcome of its version test,
// then each post-copy operation as it would run, and a closing line of
// counts. Reads only: writes nothing and starts nothing. referenceVersion is
// empty when the version test is off. False when cancelled, or when a deploy
// would fail: a file that could not be copied, a version that differs, a
// post-copy program that is missing or could not be started.
bool ListDeploy(Project &project, const QString &referenceVersion);
