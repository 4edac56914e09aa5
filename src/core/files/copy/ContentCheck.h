#pragma once

#include <QByteArray>

#include <sys/stat.h>

// The test that decides whether a target must be written, shared by the copy
// (FileReplace) and by AssessTarget (FileCompare), on the paths' bytes.

// True when both describe the same state of the same file: identity, size,
// modification and change time, type and bits.
bool SameStamp(const struct stat &a, const struct stat &b);

// True when target's permission bits and modification time are those a copy
// of source gets (set-user-ID, set-group-ID and sticky bits are not copied).
bool SameAttributes(const struct stat &source, const struct stat &target);

// True when the regular file target, as lstat found it (targetStat), holds
// exactly the bytes of the open source (sourceStat: its fstat). Reads both;
// a file that changes meanwhile, or a target that is no longer the file
// targetStat describes, counts as different.
// target is looked up from directory (AT_FDCWD: the working directory).
bool SameContents(int sourceFd, const struct stat &sourceStat, int directory,
                  const QByteArray &target, const struct stat &targetStat);

// True when a file has fewer blocks than its size needs: it may have holes.
inline bool MayHaveHoles(const struct stat &st)
{
    return st.st_size > 0 && off_t(st.st_blocks) * 512 < st.st_size;
}

// True when the regular file target (targetStat, from lstat) has a hole
// wherever the source (sourceStat) has one, as a copy leaves it. Only a source
// with fewer blocks than its size has holes: only then are the two opened
// (each looked up from its directory) and their holes looked up, without
// reading. A file that is no longer the one its stat describes counts as
// without holes.
bool HolesKept(int sourceDirectory, const QByteArray &source, const struct stat &sourceStat,
               int directory, const QByteArray &target, const struct stat &targetStat);
