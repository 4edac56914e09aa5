#pragma once

#include <QString>

#include <optional>

// The file a shell would start for program, so that a post-copy operation
// and its dry run name the same one. A text holding a '/' is taken as given
// (relative to the working directory). A bare name is looked up in PATH,
// element by element, an empty element standing for the working directory;
// the first regular file the user may execute wins, and with PATH unset the
// system's default path is searched. Nothing when a bare name (or the empty
// text) is found nowhere.
std::optional<QString> FindProgram(const QString &program);
