#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Runs the work of file copies on a few threads and tells their outcomes in
// the order the work was added, always on the thread that adds it (the one
// that may touch the user interface and the project). With one job no thread
// is started: each item's work and report run at once, one after another.
// At most maxWaiting files wait for their turn (CopyTuning.h); adding beyond
// it first reports what is done.
//
// Work comes in lanes (the files of one target directory): creating and
// renaming in one directory take its lock, which on a network file system
// is held for round trips, so while other lanes have work waiting a lane
// gets at most laneWidth workers.
//
// A copy that finds the disk full must fail only where one at a time would
// fail: work may stop the workers (runRestInOrder), after which every item
// runs on the adding thread at its turn, and the report of the first such
// failure takes back what later items did (undoLater) before it tries once
// more.
class CopyQueue
{
public:
    using Work = std::function<void()>;   // on a worker; touches only its own item
    using Report = std::function<void()>; // on the adding thread, in order
    // Takes back what the work did, so that it can be done once more at its
    // turn; false when it cannot (the outcome then stands).
    using Undo = std::function<bool()>;

    explicit CopyQueue(int jobs);
    ~CopyQueue(); // reports what is left
    CopyQueue(const CopyQueue &) = delete;
    CopyQueue &operator=(const CopyQueue &) = delete;

    // Adds an item (a run of work may stand for several files); without work
    // it only keeps report's place in the order. Reports the items at the
    // head that are done.
    void add(Work work, Report report, const void *lane = nullptr, Undo undo = {}, int files = 1);
    // Reports until at most maxLanes lanes have items not yet reported (what
    // their work holds, open directories, then goes).
    void limitLanes(int maxLanes);
    // Reports every item added so far.
    void reportAll();

    // From work: no worker takes an item from now on; each runs on the
    // adding thread at its turn.
    void runRestInOrder();
    // From a report: waits for the work that is running, then takes back
    // (Undo) what workers did for the items after it, which then run again
    // at their turns.
    void undoLater();

private:
    struct Item;
    struct Lane
    {
        const void *key = nullptr;
        std::deque<std::shared_ptr<Item>> toRun; // in order, until a worker takes them
        int running = 0;
        int unreported = 0;
    };
    struct Item
    {
        Work work;
        Report report;
        Undo undo;
        bool running = false;
        bool done = false;
        bool byWorker = false;
        bool inLane = false; // items with work
        int files = 1;
        std::list<Lane>::iterator lane;
    };

    void runWorker();
    // The lane a worker serves next: the first with work and a free place,
    // else the first with work. Called with m_mutex held, with work to run.
    std::list<Lane>::iterator nextLane();
    std::list<Lane>::iterator laneOf(const void *key);
    // Runs the head item's work here once no worker may take it. Called with
    // m_mutex held through lock.
    void runHeadHere(std::unique_lock<std::mutex> &lock);
    // Reports the head items that are done; with wait, waits for the head
    // once. Called with m_mutex held through lock.
    void reportReady(std::unique_lock<std::mutex> &lock, bool wait);
    // Before the adding thread waits: every item handed out gets a worker.
    // Called with m_mutex held.
    void wakeForWait();
    // Takes the items no worker has started back from the workers. Called
    // with m_mutex held.
    void stopWorkers();

    std::mutex m_mutex;
    std::condition_variable m_workAdded;
    std::condition_variable m_itemDone;
    std::deque<std::shared_ptr<Item>> m_waiting; // in order, until reported
    int m_waitingFiles = 0;
    std::list<Lane> m_lanes; // with items not yet reported, by their first item
    int m_toRun = 0;
    int m_running = 0;
    bool m_inOrder = false; // no worker takes an item
    int m_idle = 0;         // workers waiting for work
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
