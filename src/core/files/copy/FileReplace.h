#pragma once

#include "core/files/copy/FileCompare.h"
#include "core/files/target/FilePlace.h"
#include "core/system/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <memory>

#include <sys/stat.h>

// The error ReplaceFileWithCopy returns when the source changed while it was
// copied, twice in a row: no state the copy could show ever existed.
constexpr int SourceChangedWhileCopied = -2;

// What a copy's error code says, as the box and the report give it: the
// system's text, or for SourceChangedWhileCopied the program's own.
QString CopyErrorText(int error);

// Copies source over target in one step: the data goes through the kernel
// (reflink, else copy_file_range, else read/write; the holes of a sparse
// file stay holes) into a temporary file in target's directory, which then
// takes target's place. Missing directories of target are created. A failed
// copy leaves the old target (or none) and no temporary file. Permission bits
// and modification time come along; nothing is synced to disk. A source
// whose state (size, times, identity) moved while it was copied is copied
// once more. Returns 0 or the error code; sourceSize receives the source's
// size once it is known.
//
// A regular file at target that already holds the source's contents (the
// copy record vouches for it, or both are read and compared) is kept; only
// bits and time are set where they differ. It is written anew where a full
// copy would leave another state: another name shares it (a hard link), or
// its set of extended attributes is not the one a new file there gets. It
// fails as the full copy would where that copy could not replace it (a
// directory without write permission).
// What a copy met and left; the caller's account of one file.
struct CopyResult
{
    // New or Changed (written), Adjusted (only bits or time set) or Equal
    // (nothing done).
    TargetState found = TargetState::New;
    qint64 sourceSize = -1; // -1: the copy did not get to look at the source
    struct stat left = {};  // the target's state as the copy left it, on success
};
class PreparedCopy;
int ReplaceFileWithCopy(const FilePlace &source, const FilePlace &target,
                        CopyResult *result = nullptr, PreparedCopy *prepared = nullptr);

// Writes the copy of source to a target that is missing ahead of its turn,
// on any thread: the contents go into a new file beside the target, unnamed
// (or under a temporary name), and nothing in the target changes. At the turn
// ReplaceFileWithCopy gives it the target's name when the target is still
// missing, and else copies as it would without it; dropped, it leaves
// nothing behind. Null when there is nothing to prepare: the target is
// there, its directory is missing, or anything fails (the copy at the turn
// then meets the fault).
std::shared_ptr<PreparedCopy> PrepareCopy(const FilePlace &source, const FilePlace &target);

// Gives a copy PrepareCopy wrote the target's name before its turn, where
// the target is still missing; the caller vouches that nothing before the
// turn reads or writes a file of that name. At the turn ReplaceFileWithCopy
// only takes note of it (or, where the source changed since, takes the name
// back and copies anew); dropped before its turn, the copy takes its name
// back. False when the copy stays unnamed.
bool NameAhead(PreparedCopy &prepared, const FilePlace &target);

// Which file a copy PrepareCopy wrote read: its source as it was opened,
// whatever links led there.
FileIdentity PreparedSource(const PreparedCopy &prepared);
// Whether that source is itself a link.
bool PreparedSourceIsLink(const PreparedCopy &prepared);
// Which file a copy named ahead is (NameAhead).
FileIdentity NamedAheadCopy(const PreparedCopy &prepared);

// Called after a copy's contents are written and before the source is looked
// at again, with the source's path: tests change the source at exactly that
// moment. It runs on the thread that copies (a worker of a deploy). Returns
// the hook it replaces; nullptr: none.
using ContentsCopiedHook = void (*)(const QByteArray &sourcePath);
ContentsCopiedHook SetContentsCopiedHook(ContentsCopiedHook hook);
