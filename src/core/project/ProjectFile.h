#pragma once

#include "Project.h"

// Replaces the whole project by the content of the project file at path.
// A missing file changes nothing; an unreadable one is reported and changes
// nothing either. Returns whether the project was loaded.
bool LoadProject(Project &project, const QString &path);
// Writes the whole project into path, updating an existing file in place
// (its other sections and keys stay) and replacing it atomically. A failed
// save is reported, leaves the old file as it was and the project unsaved.
bool SaveProject(Project &project, const QString &path);
