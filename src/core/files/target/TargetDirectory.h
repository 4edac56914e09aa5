#pragma once

#include "core/system/FileDescriptor.h"

#include <QString>

#include <memory>

// The directory copies into directory go to, opened as they reach it:
// following links down to destinationDirectory, none below it. Null where
// it is missing, a link or behind one, or cannot be opened. Missing levels
// are made as making says: MakeLast only directory itself, in a parent that
// is there; MakeAll every one, each in the one above (the destination
// directory and those above it by their paths). made, when given, tells
// whether this call made directory.
enum class DirectoryMaking
{
    Leave,
    MakeLast,
    MakeAll
};
std::shared_ptr<const FileDescriptor> OpenTargetDirectory(const QString &directory,
                                                          const QString &destinationDirectory,
                                                          DirectoryMaking making,
                                                          bool *made = nullptr);

// Removes the empty directory that OpenTargetDirectory made, reached as it
// was made: never through a link below destinationDirectory.
void RemoveMadeTargetDirectory(const QString &directory, const QString &destinationDirectory);
