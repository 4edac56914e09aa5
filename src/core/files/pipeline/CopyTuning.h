#pragma once

#include <QtGlobal>

// How many copies are in flight, and how they are handed to the workers:
// every number of the pipeline, each with what it was measured against.
// Figures are whole deploys of 20,000 small files (bench/), on two
// processors unless said otherwise. --jobs sets how many workers there are;
// everything else is here.
namespace CopyTuning {

// Creating and renaming in one directory take its lock, which on a network
// file system is held for round trips: while other directories have work
// waiting, one gets at most this many workers.
constexpr int laneWidth = 2;

// A copy of a millisecond or more waits for round trips, as on a network
// share, where many copies in flight pay and handing them over costs
// nothing worth saving; a local disk writes a small copy in some ten
// microseconds. The pace is judged once this many copies were timed.
constexpr qint64 slowCopyNs = 1000000;
constexpr int copiesToJudge = 16;

// Trees. The files whose outcomes may wait, done or not, for their report
// (an item over it waits alone), so that a tree of a million files never
// holds a million outcomes.
constexpr int maxWaiting = 4096;
// The target directories whose copies may be in hand at once: each keeps a
// few directories open.
constexpr int maxDirectoriesInFlight = 32;
// Handing a file over to a worker costs about as much as the two looks
// that settle one the record knows, and on a local disk a good part of a
// small copy (0.9 of the time in runs): such files go in runs of one
// directory's files. Where copies wait for round trips, each new file goes
// alone, so that every worker can take a directory's files.
constexpr int runLength = 64;
// A woken worker takes the files waiting one after another: waking one for
// each costs about as much as a small copy.
constexpr int treeWakeBatch = 8;

// Single-file entries, written ahead of their turn. On a local disk more
// workers than these only wait for each other on the directory's lock
// (0.39 s with four, 0.47 s with eight); round trips keep all jobs busy.
constexpr int localWorkers = 4;
// Entries ahead of the turn, a worker: on a busy machine the workers lose
// their processors now and then, and with two entries a worker the turns
// caught up with them and waited (0.9 s against 0.73 s with 16). Where
// copies take long, each call a round trip, 128 a job, so that the workers
// go on into the next directories.
constexpr int aheadPerWorker = 16;
constexpr int aheadPerSlowJob = 128;
// As treeWakeBatch, for entries: each is one file.
constexpr int entryWakeBatch = 4;
// The descriptors the copies written ahead and not yet taken may hold: well
// below the usual limit of 1,024 a process; a worker is woken again once a
// run's worth is free.
constexpr int maxHeld = 512;
constexpr int refill = 64;
// Destination directories kept open while entries into them wait; a copy
// into one not kept opens it on its own, each step of the way.
constexpr int maxHandles = 64;

} // namespace CopyTuning
