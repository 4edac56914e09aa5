#pragma once

#include "core/files/pipeline/CopyPace.h"
#include "core/files/pipeline/CopyPipeline.h"
#include "core/system/FileDescriptor.h"
#include "core/system/FileIdentity.h"
#include "core/system/SpinningMutex.h"
#include "core/text/ShortKey.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class PreparedSingleFile;

// Which of the single-file entries that come next in a deploy are written
// ahead of their turn (PrepareSingleFile), as jobs of the pipeline's
// workers: localWorkers at most while copies are quick, every job once they
// wait for round trips (CopyTuning.h). At its turn an entry takes its copy:
// one a worker is writing is waited for; one no worker has started is not
// written ahead at all. A copy whose target is missing is
// given its name ahead of its turn, where no entry before it still to be
// done reads or writes a file of that name in that directory; nothing after
// a tree entry still to be done is written ahead. A source that is a link
// reads where it leads: where an earlier entry reads a file named ahead for
// a later one, that name is taken back, and both are copied at their turns.
//
// The jobs go by destination directory (the pipeline's lanes), and make a
// missing destination directory
// ahead of its entry's turn where no entry before it still to be done could
// see the difference; the turn then only takes note of it (claimDirectory).
// What is never taken (after a cancel) is dropped when this goes: names
// taken back, directories made ahead removed, leaving the target as the
// entries done left it.
class EntriesAhead
{
public:
    explicit EntriesAhead(CopyPipeline &pipeline);
    ~EntriesAhead();
    EntriesAhead(const EntriesAhead &) = delete;
    EntriesAhead &operator=(const EntriesAhead &) = delete;

    // How many entries ahead of their turn are to be handed to add and
    // addTree now (CopyTuning: aheadPerWorker, aheadPerSlowJob).
    int lookahead() const;

    // Queues the copy of the entry numbered key; keys rise from call to call.
    // root and targetRoot: where links stop being followed on the way to
    // destinationDirectory and to target's directory (OpenTargetDirectory,
    // CopySingleFile).
    void add(int key, const QString &source, const QString &target,
             const QString &destinationDirectory, const QString &root, const QString &targetRoot);
    // Notes the entry numbered key that copies a tree: until its turn is
    // over, it may write any name, so nothing after it is written ahead.
    void addTree(int key);
    // At the turn of the entry numbered key: its copy, or null; drops those
    // of smaller keys.
    std::shared_ptr<PreparedSingleFile> take(int key);
    // At the turn of an entry into destinationDirectory: true when a worker
    // made that directory ahead of it; it stays, as the turn would have made it.
    bool claimDirectory(const QString &destinationDirectory);
    // Queues once more the copies into destinationDirectory that found
    // nothing to write: the directory was missing then, and is there now;
    // the other missing destinations are looked at again, as their parents
    // may be there now too.
    void retryIn(const QString &destinationDirectory);
    // Drops every copy written ahead and writes none from now on: a full
    // disk must fail the entry at its turn as it would one at a time. True
    // when copies were held.
    bool dropAll();
    // Lets a worker close what a copy taken and done still holds: on a
    // network file system every close is a round trip.
    void close(std::shared_ptr<PreparedSingleFile> done);

private:
    struct Destination;
    struct Item
    {
        enum class State
        {
            Queued,
            Deferred, // found no room to be held: to be handed out again
            Running,
            Done
        };
        int key = 0;
        bool tree = false;
        QString source;
        QString target;
        QString destinationDirectory;
        QString root;
        QString targetRoot;
        bool inDestination = false; // target lies right in destinationDirectory
        bool known = false;         // the copy record knows the target
        // For the entries after it: the directories and file names it reads
        // and writes, names in case-folded form.
        QString sourceDirectory;
        QString targetDirectory;
        QString sourceName;
        QString targetName;
        State state = State::Queued;
        CopyPipeline::Ticket job; // once handed to the workers
        bool taken = false;       // its turn has come
        bool gone = false;        // after its turn, passed or dropped: done with
        std::shared_ptr<PreparedSingleFile> prepared;
        std::optional<FileIdentity> named; // the file its copy was named ahead as
        int held = 0;                      // descriptors, until taken
        std::shared_ptr<Destination> destination;
    };
    // What the workers found of a destination directory.
    struct Destination
    {
        enum class State
        {
            Unknown, // to be looked at by the next worker that comes to it
            Looking,
            There,
            Missing // until an entry's turn makes it (retryIn)
        };
        State state = State::Unknown;
        std::shared_ptr<const FileDescriptor> handle; // open while There, if at all
        bool madeAhead = false;                       // and not yet claimed
        int items = 0; // not yet done with (forget): while any, its handle stays
        QString root;  // where links stop being followed on the way to it
    };

    // The job of item, on a worker.
    void run(Item &item);
    void prepare(Item &item, std::unique_lock<SpinningMutex> &lock);
    // Once no worker writes: removes the directories made ahead and not
    // claimed (the names given ahead in them are gone with their copies).
    void removeMadeAhead();
    // With m_mutex held:
    // Hands the workers the entries that may be written ahead now.
    void handOut();
    void handOver(const std::shared_ptr<Item> &item);
    // Whether item's copy may be written now: while the descriptors held
    // leave room, or where it is next in turn.
    bool mayHold(const Item &item) const;
    void handOverDeferred();
    // Every job handed out, settled, from the calling thread.
    static void settleAll(CopyPipeline &pipeline, const std::vector<std::shared_ptr<Item>> &items);
    bool mayNameAhead(const Item &item) const;
    bool mayMakeAhead(const Item &item) const;
    const Item *unfinished(int key) const; // the one in hand or queued
    void forget(Item &item);               // item is done with
    // With m_mutex held through lock: the destination's state for item and
    // its handle, looked at (and made) first where it is Unknown.
    std::pair<Destination::State, std::shared_ptr<const FileDescriptor>>
    lookAtDestination(const Item &item, std::unique_lock<SpinningMutex> &lock);
    void noteIdentities(const Item &item, std::unique_lock<SpinningMutex> &lock);
    // At the turn of item, with m_mutex held through lock: where its source
    // is a link, what it leads to is not named ahead for a later entry. False
    // where its copy written ahead is to be dropped.
    bool readsAtTurn(const Item &item, std::unique_lock<SpinningMutex> &lock);

    CopyPipeline &m_pipeline;
    const int m_jobs;
    int m_width = 0;      // the workers the pipeline has for these
    const int m_nearHead; // the entries next in turn start whatever is held
    const int m_farAhead;
    CopyPace m_pace; // of the copies written ahead
    SpinningMutex m_mutex;
    std::condition_variable_any m_looked;      // a destination looked at
    std::condition_variable_any m_done;        // a copy written
    std::deque<std::shared_ptr<Item>> m_items; // by key, until taken
    std::shared_ptr<Item> m_inHand;            // the one taken last, until the next
    // The keys of the unfinished entries (in hand or queued) by name, and
    // those of the unfinished trees, in order. Mostly one entry in flight
    // has a name: its keys need no list on the heap.
    using Keys = QVarLengthArray<int, 4>;
    QHash<TextKey, Keys> m_byTargetName;
    QHash<TextKey, Keys> m_bySourceName;
    std::deque<int> m_trees;
    int m_naming = 0;         // copies being named ahead now
    int m_namedAhead = 0;     // copies named ahead and not yet done with
    bool m_turnReads = false; // the turn reads through a link: nothing is named now

    QHash<TextKey, std::shared_ptr<Destination>> m_destinations;
    QHash<TextKey, FileIdentity> m_ids; // directories by path, as looked at
    int m_handles = 0;
    size_t m_handedOut = 0; // the items at the head that were handed to the workers
    std::vector<std::shared_ptr<PreparedSingleFile>> m_toClose;
    int m_held = 0;     // the descriptors of the items begun, until taken
    int m_deferred = 0; // items waiting for room
    bool m_dropped = false;
    bool m_stopping = false;
};
