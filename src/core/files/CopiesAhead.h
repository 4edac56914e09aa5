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
// has started is not written ahead at all. A copy whose target is missing is
// given its name ahead of its turn, where no entry before it still to be
// done reads or writes a file of that name; nothing after a tree still to be
// done is written ahead. What is never taken (after a cancel)
// is dropped when this goes, its names taken back, leaving the target as the
// entries done left it.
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
    // Notes the entry numbered key that copies a tree: until its turn is
    // over, it may write any name, so nothing after it is written ahead.
    void addTree(int key);
    // At the turn of the entry numbered key: its copy, or null; drops those
    // of smaller keys.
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
        bool tree = false;
        QString source;
        QString target;
        QString destinationDirectory;
        QString sourceName; // the file names, for the entries after it
        QString targetName;
        State state = State::Queued;
        std::shared_ptr<PreparedSingleFile> prepared;
    };

    void runWorker();
    void prepare(Item &item, std::unique_lock<std::mutex> &lock);
    // With m_mutex held:
    std::shared_ptr<Item> nextQueued() const;
    // The entries before item that are still to be done, the one in hand first.
    template <typename Test> bool anyEarlier(const Item &item, Test test) const;
    bool mayStart(const Item &item) const;
    bool mayNameAhead(const Item &item) const;

    // Waking a worker per entry costs about as much as a small copy: one
    // is woken once a few wait, and takes them one after another.
    static constexpr int wakeBatch = 4;

    std::mutex m_mutex;
    std::condition_variable m_added;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Item>> m_items; // by key, until taken
    std::shared_ptr<const Item> m_inHand;      // the one taken last, until the next
    std::vector<std::shared_ptr<PreparedSingleFile>> m_toClose;
    int m_queued = 0;
    int m_running = 0;
    bool m_dropped = false;
    int m_idle = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
