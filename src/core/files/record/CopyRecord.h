#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <sys/stat.h>
#include <time.h>

// What the last deploys wrote, so that a deploy into the same target again
// need not read every unchanged file. For each target directory, a file in
// the user's cache directory (zielwerk/records/, named by the SHA-1 of the
// directory's absolute path in hex) holds per target name the state of the
// target as written and of the source it was copied from: its bytes are
// CopyRecordFormat's, when an entry vouches for equal contents is
// CopyRecordTrust's. A damaged or foreign record file is ignored; each is
// replaced whole by a rename, so two runs at once can lose each other's
// entries but never corrupt them.
//
// The records directory is made for the user alone. A record file is read
// as ReadOwnFile (OwnFiles.h) reads: only a regular file of at most 256 MiB;
// anything else is ignored like a damaged one, with a status line when the
// session ends. When a writing session ends it removes the records of
// directories that no longer exist or are another directory now, and the
// oldest ones while all together hold more than 64 MiB.

// Makes records available from construction to destruction (one deploy run,
// one tree copy); without a session nothing is recorded or vouched for.
// Write sessions save what changed when they end; ReadOnly ones only consult.
// With Trust::Nothing no entry vouches: every target is compared, and a
// Write session records what it found anew.
class CopyRecordSession
{
public:
    enum class Mode
    {
        Write,
        ReadOnly
    };
    enum class Trust
    {
        Entries,
        Nothing
    };
    explicit CopyRecordSession(Mode mode = Mode::Write, Trust trust = Trust::Entries);
    ~CopyRecordSession();
    CopyRecordSession(const CopyRecordSession &) = delete;
    CopyRecordSession &operator=(const CopyRecordSession &) = delete;

    static bool active();

    // How the files of this session were settled (or assessed, AssessTarget);
    // for tests and benchmarks.
    struct Counts
    {
        int vouched = 0;  // equal by the record, nothing read
        int compared = 0; // equal after reading both
        int written = 0;  // copied
    };
    static Counts counts();

private:
    bool m_nested = false; // an inner session uses the outer one
};

// True when the session's record holds an entry for target that may vouch;
// spares the look at both files where it holds none.
bool RecordKnows(const QByteArray &target);
// True when the session's record holds an entry for target, trusted or not:
// a deploy wrote the file there or found it equal.
bool RecordHolds(const QByteArray &target);
// True when the session's record of directory (ending in "/") holds any
// entry that may vouch: its files are worth settling in runs.
bool RecordKnowsSomeIn(const QByteArray &directory);

// True when nothing can stand at target but what another program put there
// meanwhile: its directory was missing when the session first looked, and
// the session has put nothing there under this name since.
bool RecordKnowsAbsent(const QByteArray &target);
// Takes the session's first look at target's directory now, before the caller
// creates it: a directory found missing lets RecordKnowsAbsent spare the look
// at each target in it. Nothing happens without a session.
void RecordLookAtDirectory(const QByteArray &target);
// Notes that the caller has just made directory (ending in "/"): as with one
// found missing, its targets need no look of their own.
void RecordDirectoryMade(const QByteArray &directory);
// The attribute names a new file in directory gets, as probe finds them:
// once per directory and session, every time without one.
QList<QByteArray> SessionAttributeNames(const QByteArray &directory,
                                        const std::function<QList<QByteArray>()> &probe);

// True when the session's record vouches that target (targetStat, from lstat)
// holds the contents of the source (sourceStat, from fstat).
bool RecordVouches(const QByteArray &target, const struct stat &sourceStat,
                   const struct stat &targetStat);

// Notes that target (targetStat, taken after the RecordClock read targetSeen)
// holds the contents of the source (sourceStat, taken after sourceSeen); how
// counts which count.
enum class Settled
{
    Vouched,
    Compared,
    Written
};
// Counts a target as settled without noting anything (AssessTarget).
void CountSettled(Settled how);
void RecordTarget(const QByteArray &target, const struct stat &sourceStat,
                  const timespec &sourceSeen, const struct stat &targetStat,
                  const timespec &targetSeen, Settled how);

// 0 when a full copy could put a new file in target's place (its directory
// writable, no sticky bit in the way); otherwise the error code it would meet.
int ReplaceBarrier(const QByteArray &target, const struct stat &targetStat);

// True when target (targetStat) has the owner and group a new file in its
// directory gets (OwnedAsNew); the directory is looked at once per session.
bool RecordOwnedAsNew(const QByteArray &target, const struct stat &targetStat);

// For a target whose only name is target and whose bits and time are the
// source's: RecordVouches, then ReplaceBarrier and, where nothing is in the
// way, RecordTarget as vouched for, with one look at the record (the copy
// workers share it). -1 where the record does not vouch or the target's
// owner is not a new file's (RecordOwnedAsNew), else 0 or the barrier's
// error code.
int RecordSettleVouched(const QByteArray &target, const struct stat &sourceStat,
                        const struct stat &targetStat, const timespec &seen);
