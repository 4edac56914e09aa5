#pragma once

#include <QByteArray>
#include <QString>

// What a copy of source onto target would have to do; reads only, writes nothing.
// New: no target file. Equal: the target already holds the source's content,
// permission bits and modification time. Changed: anything else, also a
// directory or a link at the target name, or only bits or time differing.
// The deploy decides with the same test: within a CopyRecordSession (ReadOnly
// for a dry run) the record vouches where it can, else both are read.
enum class TargetState
{
    New,
    Changed,
    Equal
};
TargetState AssessTarget(const QByteArray &source, const QByteArray &target);
TargetState AssessTarget(const QString &source, const QString &target);

// True when path names a regular file, or a link to one.
bool IsRegularFile(const QByteArray &path);
