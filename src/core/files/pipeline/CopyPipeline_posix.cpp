/*
 * Copy work is spread over worker threads while its reports run on the calling thread, in the
 * order the work was added. add() puts a job with work both in m_waiting, which fixes the report
 * order, and in its lane's toRun, from which runWorker() takes it; start() uses a lane alone, and
 * settle() later waits for the job or takes it back. m_mutex guards queues, counts and job states,
 * and is released around work, reports and chores. Once stopWorkers() has set m_inOrder, queued
 * jobs of add() run in reportReady() at their turn.
 */
#include "core/files/pipeline/CopyPipeline.h"

#include "core/files/pipeline/CopyTuning.h"
#include "core/system/WorkerThreads.h"

#include <algorithm>
#include <iterator>
#include <utility>

using namespace CopyTuning;

// Shared by m_waiting, a lane's toRun and the tickets start() returns. A job of add() goes from
// Queued through Running to Done, and undoLater() may set it back to Queued; one of start() may
// end as Withdrawn instead.
struct CopyPipeline::Job
{
    enum class State
    {
        Queued,
        Running,
        Done,
        Withdrawn // a job ahead no worker had begun at its turn
    };
    Work work;
    Report report;
    Undo undo;
    State state = State::Queued;
    // nextLane() compares it across lanes: add() counts it up, start() takes it from the caller.
    qint64 order = 0;
    bool ahead = false; // started, not added
    bool byWorker = false;
    bool inLane = false; // jobs with work, until reported or settled
    int files = 1;
    // Valid only while inLane is set, since leaveLane() may erase the lane; as a list iterator it
    // survives other lanes coming and going.
    std::list<Lane>::iterator lane;
};

// Starts no thread: setWidth() does, so with more than one job it has to be called before anything
// waits for work.
CopyPipeline::CopyPipeline(int jobs) : m_jobs(std::max(jobs, 1)), m_width(m_jobs) {}

CopyPipeline::~CopyPipeline()
{
    reportAll();
    {
        // Set under the mutex: a worker that has just seen it false holds the mutex until it
        // waits, so it cannot miss the notify below.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_workAdded.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

// Threads are added but never ended here; a smaller width only keeps runWorker() from taking jobs.
// With 8 jobs, setWidth(4) starts four threads, setWidth(20) is cut to 8 and starts four more, and
// setWidth(2) keeps all eight but lets two run jobs.
int CopyPipeline::setWidth(int workers)
{
    const int width = std::clamp(workers, 1, m_jobs);
    int previous;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        previous = std::exchange(m_width, width);
        if (width == previous && m_workers.size() >= size_t(width))
            return previous;
    }
    // m_workers is used outside the mutex, which holds as long as one thread calls this and the
    // workers leave it alone.
    if (m_jobs > 1 && m_workers.size() < size_t(width)) {
        std::vector<std::thread> more =
            StartWorkerThreads(width - int(m_workers.size()), [this] { runWorker(); });
        std::move(more.begin(), more.end(), std::back_inserter(m_workers));
    }
    // Workers may be waiting because the old width was reached, not for lack of jobs, so all look
    // again.
    m_workAdded.notify_all();
    return previous;
}

void CopyPipeline::add(Work work, Report report, const void *lane, Undo undo, int files)
{
    if (m_jobs == 1) {
        if (work)
            work();
        if (report)
            report();
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->report = std::move(report);
    job->undo = std::move(undo);
    job->files = files;
    job->order = m_added++;
    std::unique_lock<std::mutex> lock(m_mutex);
    reportReady(lock, false);
    // With 4,090 files waiting, a run of 64 would make 4,154, over the 4,096 allowed, so heads are
    // reported until at most 4,032 remain. An item larger than the limit still gets in once
    // nothing else waits.
    while (!m_waiting.empty() && m_waitingFiles + files > maxWaiting)
        reportReady(lock, true);
    if (!job->work) {
        job->state = Job::State::Done;
    } else {
        job->lane = laneOf(lane);
        job->inLane = true;
        ++job->lane->unreported;
        // In order, the job counts in its lane but is kept out of toRun, where a worker could take
        // it; reportReady() below runs it.
        if (!m_inOrder) {
            job->lane->toRun.push_back(job);
            ++m_toRun;
        }
    }
    m_waitingFiles += job->files;
    m_waiting.push_back(std::move(job));
    if (m_inOrder) {
        reportReady(lock, false);
        return;
    }
    const bool toWake = m_idle > 0 && m_toRun >= treeWakeBatch;
    lock.unlock();
    if (toWake)
        m_workAdded.notify_one();
}

CopyPipeline::Ticket CopyPipeline::start(Work work, const void *lane, qint64 order)
{
    auto job = std::make_shared<Job>();
    std::unique_lock<std::mutex> lock(m_mutex);
    // The caller gets a ticket all the same: settle() returns false for it, and the caller does
    // the work itself.
    if (m_inOrder || m_jobs == 1) {
        job->state = Job::State::Withdrawn;
        return job;
    }
    job->work = std::move(work);
    job->order = order;
    job->ahead = true;
    job->lane = laneOf(lane);
    job->inLane = true;
    ++job->lane->unreported;
    // One taken back and queued again goes before those after it.
    std::deque<Ticket> &toRun = job->lane->toRun;
    // Needs toRun sorted by order, and goes behind equals: 5 put into 3, 5, 9 lands just before 9.
    toRun.insert(std::upper_bound(toRun.begin(), toRun.end(), order,
                                  [](qint64 o, const Ticket &queued) { return o < queued->order; }),
                 job);
    ++m_toRun;
    const bool toWake = m_idle > 0 && m_toRun >= entryWakeBatch;
    lock.unlock();
    if (toWake)
        m_workAdded.notify_one();
    return job;
}

// True when a worker did the work, false when none had begun it, which then never runs. A second
// call gives the same answer, as leaveLane() acts once per job.
bool CopyPipeline::settle(const Ticket &job, int wake)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (job->state == Job::State::Queued) {
        std::deque<Ticket> &toRun = job->lane->toRun;
        // The job is sure to be found: whatever takes a started job out of toRun changes its state
        // from Queued under the same lock.
        toRun.erase(std::find(toRun.begin(), toRun.end(), job));
        --m_toRun;
        job->state = Job::State::Withdrawn;
        job->work = nullptr;
        // Only after the erase above, since this may destroy the lane that toRun refers to.
        leaveLane(*job);
        // The workers are behind: those that waited for this one may go on.
        const bool toWake = m_idle > 0 && m_toRun > 0;
        lock.unlock();
        if (toWake)
            m_workAdded.notify_one();
        return false;
    }
    // A withdrawn job never becomes Done, so waiting for it would not end.
    if (job->state != Job::State::Withdrawn)
        waitDone(lock, [&job] { return job->state == Job::State::Done; });
    leaveLane(*job);
    const bool done = job->state == Job::State::Done;
    const bool toWake = wake > 0 && m_idle > 0 && m_toRun >= wake;
    lock.unlock();
    if (toWake)
        m_workAdded.notify_one();
    return done;
}

// With one job the work is destroyed without being run, so a chore may do no more than let go of
// what it holds.
void CopyPipeline::chore(Work work)
{
    if (m_jobs == 1)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_chores.push_back(std::move(work));
    const bool toWake = m_idle > 0;
    lock.unlock();
    if (toWake)
        m_workAdded.notify_one();
}

void CopyPipeline::finishChores()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::vector<Work> chores = std::move(m_chores);
    m_chores.clear();
    lock.unlock();
    for (const Work &chore : chores)
        chore();
    // What the chores hold is released before the mutex is taken again, so workers are not held up
    // by it.
    chores.clear();
    lock.lock();
    waitDone(lock, [this] { return m_choresRunning == 0; });
}

// The waiter is counted under the same mutex that guards the states, so tellDone() either sees it
// or made its change before done was first checked.
template <typename Done> void CopyPipeline::waitDone(std::unique_lock<std::mutex> &lock, Done done)
{
    ++m_waiters;
    m_jobDone.wait(lock, done);
    --m_waiters;
}

void CopyPipeline::tellDone()
{
    // Mostly nobody waits: the workers are ahead of the turns.
    if (m_waiters > 0)
        m_jobDone.notify_all();
}

std::list<CopyPipeline::Lane>::iterator CopyPipeline::laneOf(const void *key)
{
    // A directory's files come one after another: mostly the last lane.
    for (auto lane = m_lanes.rbegin(); lane != m_lanes.rend(); ++lane) {
        // base() of a reverse iterator points one past its element, hence the std::prev.
        if (lane->key == key)
            return std::prev(lane.base());
    }
    m_lanes.push_back(Lane{key, {}, 0, 0});
    return std::prev(m_lanes.end());
}

// The lane whose next job comes first among those with a free place, else
// among all.
std::list<CopyPipeline::Lane>::iterator CopyPipeline::nextLane()
{
    auto free = m_lanes.end();
    auto crowded = m_lanes.end();
    const auto earlier = [this](std::list<Lane>::iterator lane, std::list<Lane>::iterator than) {
        return than == m_lanes.end() || lane->toRun.front()->order < than->toRun.front()->order;
    };
    for (auto lane = m_lanes.begin(); lane != m_lanes.end(); ++lane) {
        if (lane->toRun.empty())
            continue;
        // With laneWidth 2, a lane with two workers and next order 3 yields to one with a single
        // worker and next order 7; if no lane has a free place, order 3 gets a third worker.
        if (lane->running < laneWidth && earlier(lane, free))
            free = lane;
        if (earlier(lane, crowded))
            crowded = lane;
    }
    return free != m_lanes.end() ? free : crowded;
}

void CopyPipeline::leaveLane(Job &job)
{
    if (std::exchange(job.inLane, false) && --job.lane->unreported == 0)
        m_lanes.erase(job.lane);
}

// Called with m_mutex held. Jobs already running go on to their end; ordered ones stay Queued in
// m_waiting.
void CopyPipeline::stopWorkers()
{
    m_inOrder = true;
    for (Lane &lane : m_lanes) {
        for (const Ticket &job : lane.toRun) {
            // An ordered job runs at its turn; one ahead is settled as begun by none.
            if (job->ahead)
                job->state = Job::State::Withdrawn;
        }
        lane.toRun.clear();
    }
    m_toRun = 0;
    // The calling thread may wait for a head that no worker will take now.
    tellDone();
}

// Takes the mutex itself, so it can be called from work, which runs unlocked, but not from an
// undo, which runs with it held.
void CopyPipeline::runRestInOrder()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    stopWorkers();
}

void CopyPipeline::undoLater()
{
    if (m_jobs == 1)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    stopWorkers();
    // A job still running has nothing final to take back yet, so all must end first.
    waitDone(lock, [this] { return m_running == 0; });
    for (const Ticket &job : m_waiting) {
        // A job taken back still has its work, as runWorker() keeps it where there is an undo. If
        // the undo returns false, the job stays Done and its outcome is reported.
        if (job->state == Job::State::Done && job->byWorker && job->undo && job->undo())
            job->state = Job::State::Queued;
    }
}

void CopyPipeline::limitLanes(int maxLanes)
{
    if (m_jobs == 1)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Lanes may also be kept by started jobs, which reporting does not release: without the check
    // for an empty m_waiting the loop would not end.
    while (m_lanes.size() > size_t(maxLanes) && !m_waiting.empty())
        reportReady(lock, true);
}

void CopyPipeline::reportAll()
{
    if (m_jobs == 1)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_waiting.empty())
        reportReady(lock, true);
}

void CopyPipeline::runHeadHere(std::unique_lock<std::mutex> &lock)
{
    const Ticket job = m_waiting.front();
    job->state = Job::State::Running;
    lock.unlock();
    job->work();
    lock.lock();
    // A job taken back by undoLater() still has this set from its first run.
    job->byWorker = false;
    job->state = Job::State::Done;
}

void CopyPipeline::reportReady(std::unique_lock<std::mutex> &lock, bool wait)
{
    while (!m_waiting.empty()) {
        const Ticket head = m_waiting.front();
        if (head->state != Job::State::Done) {
            if (m_inOrder && head->state == Job::State::Queued) {
                runHeadHere(lock);
                continue;
            }
            if (!wait)
                return;
            // One wait per call: at the next unfinished head this returns, and callers that need
            // more loop.
            wait = false;
            // Every job handed out gets a worker before this thread waits.
            if (m_idle > 0 && m_toRun > 0)
                m_workAdded.notify_all();
            // The second condition covers a stopWorkers() during the wait: the head is then left
            // to this thread.
            waitDone(lock, [this, &head] {
                return head->state == Job::State::Done ||
                       (m_inOrder && head->state == Job::State::Queued);
            });
            continue;
        }
        // Removed before its report runs, so that an undoLater() from the report sees only later
        // jobs.
        m_waiting.pop_front();
        m_waitingFiles -= head->files;
        leaveLane(*head);
        // The report may take its time (a message box): workers go on meanwhile.
        lock.unlock();
        if (head->report)
            head->report();
        lock.lock();
    }
}

void CopyPipeline::runWorker()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Chores come before jobs and do not count towards m_width.
        if (!m_chores.empty()) {
            std::vector<Work> chores = std::move(m_chores);
            m_chores.clear();
            ++m_choresRunning;
            lock.unlock();
            for (const Work &chore : chores)
                chore();
            chores.clear();
            lock.lock();
            if (--m_choresRunning == 0)
                tellDone();
            continue;
        }
        // The wait has no condition of its own; the loop checks chores, width and jobs anew after
        // each wake-up. A worker that ends its job comes back here itself, so a place freed under
        // m_width needs no notify.
        if (m_toRun == 0 || m_running >= m_width) {
            if (m_stopping && m_toRun == 0)
                return;
            ++m_idle;
            m_workAdded.wait(lock);
            --m_idle;
            continue;
        }
        const auto lane = nextLane();
        const Ticket job = std::move(lane->toRun.front());
        lane->toRun.pop_front();
        --m_toRun;
        ++lane->running;
        ++m_running;
        job->state = Job::State::Running;
        lock.unlock();
        job->work();
        lock.lock();
        // What the work held (open directories) goes with it, here, unless it
        // may have to run once more.
        if (!job->undo)
            job->work = nullptr;
        // The lane still exists: its job counts as unreported until it is Done and then reported
        // or settled.
        --lane->running;
        --m_running;
        job->byWorker = true;
        job->state = Job::State::Done;
        tellDone();
    }
}
