#pragma once

#include <QByteArray>
#include <QString>

// What a copy of source onto target would have to do; reads only, writes nothing.
// New: no target file. Equal: the target already holds the source's content,
// permission bits and modification time. Adjusted: it holds the content, and
// the copy would only set its bits or time. Changed: anything else, also a
// link at the target name, or a target whose bits a copy could not set in
// place. Failing: the copy would fail, with the error it would meet (the
// source cannot be read, the target is a directory, its directory is missing
// and cannot be made, or cannot be written).
// The deploy decides with the same test: within a CopyRecordSession (ReadOnly
// for a dry run) the record vouches where it can, else both are read.
enum class TargetState
{
    New,
    Changed,
    Equal,
    Adjusted,
    Failing
};
// error, when given, gets the system's error code of a Failing target, else 0.
TargetState AssessTarget(const QByteArray &source, const QByteArray &target, int *error = nullptr);
TargetState AssessTarget(const QString &source, const QString &target, int *error = nullptr);

// True when path names a regular file, or a link to one.
bool IsRegularFile(const QByteArray &path);
