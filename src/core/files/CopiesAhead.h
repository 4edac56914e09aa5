#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PreparedSingleFile;

// The copies of the single-file entries that come next in a deploy, written
// ahead of their turn by a few threads (PrepareSingleFile). At its turn an
// entry takes its copy: one a worker is writing is waited for; one no worker
// has started is not written ahead at all. Nothing written ahead shows in
// the target before it is taken, and what is never taken (after a cancel) is
// dropped when this goes, leaving nothing behind.
class CopiesAhead
{
public:
    explicit CopiesAhead(int jobs);
    ~CopiesAhead();
    CopiesAhead(const CopiesAhead &) = delete;
    CopiesAhead &operator=(const CopiesAhead &) = delete;

    // Queues the copy of the entry numbered key; keys rise from call to call.
    void add(int key, const QString &source, const QString &target,
             const QString &destinationDirectory);
    // The copy written for the entry numbered key, or null; drops those of
    // smaller keys.
    std::shared_ptr<PreparedSingleFile> take(int key);
    // Queues once more the copies into destinationDirectory that found
    // nothing to write: the directory was missing then, and is there now.
    void retryIn(const QString &destinationDirectory);
    // Drops every copy written ahead and writes none from now on: a full
    // disk must fail the entry at its turn as it would one at a time. True
    // when copies were held.
    bool dropAll();
    // Lets a worker close what a copy taken and done still holds: on a
    // network file system every close is a round trip.
    void close(std::shared_ptr<PreparedSingleFile> done);

private:
    struct Item
    {
        enum class State
        {
            Queued,
            Running,
            Done
        };
        int key = 0;
        QString source;
        QString target;
        QString destinationDirectory;
        State state = State::Queued;
        std::shared_ptr<PreparedSingleFile> prepared;
    };

    void runWorker();
    std::shared_ptr<Item> nextQueued() const; // with m_mutex held

    // Waking a worker per entry costs about as much as a small copy: one
    // is woken once a few wait, and takes them one after another.
    static constexpr int wakeBatch = 4;

    std::mutex m_mutex;
    std::condition_variable m_added;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Item>> m_items; // by key, until taken
    std::vector<std::shared_ptr<PreparedSingleFile>> m_toClose;
    int m_queued = 0;
    int m_running = 0;
    bool m_dropped = false;
    int m_idle = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
