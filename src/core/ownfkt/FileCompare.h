#pragma once

#include <QString>

// What a copy of source onto target would have to do; reads only, writes nothing.
// New: no target file. Equal: the target already holds the source's content,
// permission bits and modification time. Changed: anything else, also a
// directory or a link at the target name, or only bits or time differing.
// The deploy decides with the same test (ContentCheck.h).
enum class TargetState { New, Changed, Equal };
TargetState AssessTarget(const QString &source, const QString &target);
