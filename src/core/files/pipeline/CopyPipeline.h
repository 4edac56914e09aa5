#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The one scheduler of a deploy's copies: the file jobs of tree walks and of
// single-file entries run on up to --jobs workers, while the calling thread
// (the one that may touch the user interface and the project) tells their
// outcomes in order. With one job no thread is started: each job's work and
// report run at once, one after another.
//
// A tree's files are ordered jobs (add): their reports run on the calling
// thread strictly in the order they were added, and at most maxWaiting files
// wait for theirs (CopyTuning.h), so a tree of a million files never holds a
// million outcomes. The copies of the next single-file entries are jobs
// ahead of their turn (start): at the turn the caller settles each, which
// waits for one a worker has begun and takes back one none has, so that it
// is done at the turn instead. Both never run at once (an entry after a tree
// starts once the tree is told), so the workers serve one kind at a time.
//
// Jobs come in lanes (the files of one target directory): creating and
// renaming in one directory take its lock, which on a network file system
// is held for round trips, so while other lanes have work waiting a lane
// gets at most laneWidth workers.
//
// A copy that finds the disk full must fail only where one at a time would
// fail: work may stop the workers (runRestInOrder), after which every job
// runs on the calling thread at its turn for the rest of the run, and the
// report of the first such failure takes back what later jobs did
// (undoLater) before it tries once more.
class CopyPipeline
{
public:
    using Work = std::function<void()>;   // on a worker; touches only its own job
    using Report = std::function<void()>; // on the calling thread, in order
    // Takes back what the work did, so that it can be done once more at its
    // turn; false when it cannot (the outcome then stands).
    using Undo = std::function<bool()>;
    struct Job;
    using Ticket = std::shared_ptr<Job>;

    explicit CopyPipeline(int jobs);
    ~CopyPipeline(); // reports what is left
    CopyPipeline(const CopyPipeline &) = delete;
    CopyPipeline &operator=(const CopyPipeline &) = delete;

    int jobs() const { return m_jobs; }
    // How many workers may work at once, at most jobs; from the calling
    // thread, which starts them as they are first needed. Returns the width
    // before.
    int setWidth(int workers);

    // Adds an ordered job (one may stand for several files); without work
    // it only keeps report's place in the order. Reports the jobs at the
    // head that are done.
    void add(Work work, Report report, const void *lane = nullptr, Undo undo = {}, int files = 1);
    // Reports until at most maxLanes lanes have jobs not yet reported (what
    // their work holds, open directories, then goes).
    void limitLanes(int maxLanes);
    // Reports every ordered job added so far.
    void reportAll();

    // Queues work ahead of its turn, from any thread; the workers take
    // those of lower order first (the entry's place in the table).
    Ticket start(Work work, const void *lane, qint64 order);
    // At the turn: true once the work is done, waited for where a worker is
    // at it; false where none had begun it, which then never runs. Then
    // wakes a worker where at least wake jobs wait to start.
    bool settle(const Ticket &ticket, int wake = 0);
    // Work without a turn (letting go of what copies held), from any thread.
    void chore(Work work);
    // Does the chores not yet done here, and waits for those a worker is at.
    void finishChores();

    // From work: no worker takes a job from now on; each ordered one runs
    // on the calling thread at its turn, and none is started ahead.
    void runRestInOrder();
    // From a report: waits for the work that is running, then takes back
    // (Undo) what workers did for the ordered jobs after it, which then run
    // again at their turns.
    void undoLater();

private:
    struct Lane
    {
        const void *key = nullptr;
        std::deque<Ticket> toRun; // by order, until a worker takes them
        int running = 0;
        int unreported = 0; // ordered jobs, and jobs ahead not yet settled
    };

    void runWorker();
    // With m_mutex held:
    std::list<Lane>::iterator laneOf(const void *key);
    std::list<Lane>::iterator nextLane();
    void leaveLane(Job &job);
    void wakeFor(int waiting);
    // With m_mutex held through lock: runs the head job here once no worker
    // may take it; reports the head jobs that are done, with wait waiting
    // for the head once.
    void runHeadHere(std::unique_lock<std::mutex> &lock);
    void reportReady(std::unique_lock<std::mutex> &lock, bool wait);
    void stopWorkers();
    template <typename Done> void waitDone(std::unique_lock<std::mutex> &lock, Done done);
    void tellDone();

    const int m_jobs;
    int m_width;
    std::mutex m_mutex;
    std::condition_variable m_workAdded;
    std::condition_variable m_jobDone;
    int m_waiters = 0;            // threads waiting for m_jobDone
    std::deque<Ticket> m_waiting; // ordered jobs, in order, until reported
    int m_waitingFiles = 0;
    std::list<Lane> m_lanes; // with jobs not yet reported or settled
    std::vector<Work> m_chores;
    int m_choresRunning = 0;
    qint64 m_added = 0; // the order of the next job added
    int m_toRun = 0;
    int m_running = 0;
    bool m_inOrder = false; // no worker takes a job
    int m_idle = 0;         // workers waiting for work
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
