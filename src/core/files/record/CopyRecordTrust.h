#pragma once

#include "core/files/record/CopyRecordFormat.h"
#include "core/text/ShortKey.h"

#include <QByteArray>
#include <QHash>

#include <sys/stat.h>
#include <time.h>

// When the copy record may stand in for reading a target. An entry vouches
// that a target holds its source's contents only while both files are in
// exactly the noted state (stampOf): any change of contents or bits moves the
// change time, which no program can set back. That argument holds only
//  - for the machine and credentials the entries were noted with (owner):
//    what this user could read then, this user can read now while the file
//    is unchanged;
//  - where the file systems of both the target and the source keep change
//    times as the kernel sets them (network and user-space file systems may
//    take them from elsewhere);
//  - while no later change can give the noted change time again: the kernel
//    stamps changes with a coarse clock, so a change within the same tick
//    could leave the change time as it was (changeTimeMayRepeat). For the
//    target just written that rule is spared where the file system tells two
//    changes within one tick apart.
// An entry noted where it cannot hold is kept, but does not vouch: both files
// are compared instead. Contents changed through a shared mapping move no
// time at all; no rule here sees that (a run that compares every target
// does).
class CopyRecordTrust
{
public:
    // Whose entries a record holds: the machine, the effective user and
    // group and the supplementary groups. Empty where the machine has no id:
    // then nothing is recorded.
    static QByteArray owner();

    // The state of a file (st from lstat or fstat) an entry notes.
    static CopyRecordFormat::Stamp stampOf(const struct stat &st);

    // True when entry vouches for source and target in these states now.
    static bool vouches(const CopyRecordFormat::Entry &entry, const struct stat &source,
                        const struct stat &target);

    // True when a later change could give a file the change time changed
    // again, its state taken after the clock read seen (RecordClock): changed
    // is not before seen, or, on a file system that keeps whole seconds or
    // milliseconds (nanoseconds a multiple of a million), not two seconds
    // before it.
    static bool changeTimeMayRepeat(const timespec &changed, const timespec &seen);

    // True when an entry noted now for a target in directory (as the record
    // names it; directoryStat its state) may vouch in later runs: source's
    // state was taken after the clock read sourceSeen, target's after
    // targetSeen. Asks the file system once per directory, and per device
    // whether it tells changes within one tick apart.
    bool mayVouch(const QByteArray &directory, const struct stat &directoryStat,
                  const struct stat &source, const timespec &sourceSeen, const struct stat &target,
                  const timespec &targetSeen);

    // Whether the file system of a source on device keeps change times as
    // the kernel sets them; a source elsewhere could change unseen. Told by
    // the file system type the mount table gives for the device, once per
    // device (a source comes as an open file, without a path to ask by).
    bool sourceKeepsChangeTimes(dev_t device);

private:
    bool keepsChangeTimes(const QByteArray &directory);
    bool tellsChangesApart(const QByteArray &directory, const struct stat &directoryStat);

    QHash<NameKey, bool> m_keepsChangeTimes;     // by directory
    QHash<dev_t, bool> m_tellsChangesApart;      // by device
    QHash<dev_t, bool> m_sourceKeepsChangeTimes; // by device
};

// The record's own clock, read before a file's state is taken: the coarse
// clock the kernel stamps change times with. Not Clock, the date and time the
// user reads: that one is finer than the stamps, so a file changed earlier in
// the tick of its reading would count as old although a change later in that
// tick keeps its change time; and a test's fixed date would decide alone
// whether the files of a deploy count as old.
timespec RecordClock();
// Puts another clock in RecordClock's place (tests: one that runs ahead, so
// that files they have just written count as old); returns the previous one.
using RecordClockSource = timespec (*)();
RecordClockSource SetRecordClock(RecordClockSource clock);

// True when target has the owner and group a new file in directory
// (directoryStat) gets. Only root is held to it, who alone can own another's
// file and still make its own: the effective user, and the effective group
// or, in a set-group-ID directory, the directory's group.
bool OwnedAsNew(const struct stat &directoryStat, const struct stat &targetStat);
