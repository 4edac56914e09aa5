/*
 * File work runs on worker threads, its reports on the adding thread. An item with work sits in
 * two queues: m_waiting keeps it until its report, its lane's toRun until a worker takes it.
 * Workers mark items done under m_mutex, and reportReady() takes finished heads off m_waiting and
 * reports them unlocked. After stopWorkers() the lanes have nothing to run, and reportReady() runs
 * unfinished heads itself.
 */
#include "core/files/pipeline/CopyQueue.h"

#include "core/files/pipeline/CopyTuning.h"

#include "core/system/WorkerThreads.h"

#include <utility>

using namespace CopyTuning;

// With jobs at 1 or less m_workers stays empty, which the other methods take to mean that add()
// does everything at once. Workers may run before the assignment ends, so runWorker() must not
// read m_workers.
CopyQueue::CopyQueue(int jobs)
{
    if (jobs > 1)
        m_workers = StartWorkerThreads(jobs, [this] { runWorker(); });
}

CopyQueue::~CopyQueue()
{
    reportAll();
    {
        // The flag is part of the workers' wait condition: changed without the mutex, it could
        // slip in between their check and their sleep.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_workAdded.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void CopyQueue::add(Work work, Report report, const void *lane, Undo undo, int files)
{
    if (m_workers.empty()) {
        if (work)
            work();
        if (report)
            report();
        return;
    }
    auto item = std::make_shared<Item>();
    item->work = std::move(work);
    item->report = std::move(report);
    item->undo = std::move(undo);
    item->files = files;
    std::unique_lock<std::mutex> lock(m_mutex);
    reportReady(lock, false);
    // With 4,096 files waiting, one more makes 4,097, so heads are reported first. An empty queue
    // lets in an item of any size.
    while (!m_waiting.empty() && m_waitingFiles + files > maxWaiting)
        reportReady(lock, true);
    if (!item->work) {
        item->done = true;
    } else {
        item->lane = laneOf(lane);
        item->inLane = true;
        ++item->lane->unreported;
        // Once in order, the item stays out of toRun, and the reportReady() below runs it at once
        // unless an earlier item is still with a worker.
        if (!m_inOrder) {
            item->lane->toRun.push_back(item);
            ++m_toRun;
        }
    }
    m_waitingFiles += item->files;
    m_waiting.push_back(std::move(item));
    if (m_inOrder) {
        reportReady(lock, false);
        return;
    }
    // Waking a worker per file costs more than copying a small one: a worker
    // is woken once a few wait, and takes them one after another.
    const bool toWake = m_idle > 0 && m_toRun >= treeWakeBatch;
    lock.unlock();
    if (toWake)
        m_workAdded.notify_one();
}

std::list<CopyQueue::Lane>::iterator CopyQueue::laneOf(const void *key)
{
    // A directory's files come one after another: mostly the last lane.
    for (auto lane = m_lanes.rbegin(); lane != m_lanes.rend(); ++lane) {
        // The reverse iterator's base() is one past the lane found, so std::prev gives the lane
        // itself.
        if (lane->key == key)
            return std::prev(lane.base());
    }
    m_lanes.push_back(Lane{key, {}, 0, 0});
    return std::prev(m_lanes.end());
}

std::list<CopyQueue::Lane>::iterator CopyQueue::nextLane()
{
    auto crowded = m_lanes.end();
    for (auto lane = m_lanes.begin(); lane != m_lanes.end(); ++lane) {
        if (lane->toRun.empty())
            continue;
        // With laneWidth 2, a first lane with two workers is passed over for a later one with work
        // and one worker; when no such lane is left, the first gets a third worker.
        if (lane->running < laneWidth)
            return lane;
        if (crowded == m_lanes.end())
            crowded = lane;
    }
    return crowded;
}

void CopyQueue::wakeForWait()
{
    if (m_idle > 0 && m_toRun > 0)
        m_workAdded.notify_all();
}

// Items cleared here remain in m_waiting with running and done both false, which is how
// reportReady() knows them as its own to run.
void CopyQueue::stopWorkers()
{
    m_inOrder = true;
    for (Lane &lane : m_lanes)
        lane.toRun.clear();
    m_toRun = 0;
    // The adding thread may wait for a head that no worker will take now.
    m_itemDone.notify_all();
}

// Work runs unlocked, so it can call this; an undo, run with the mutex held, cannot.
void CopyQueue::runRestInOrder()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    stopWorkers();
}

void CopyQueue::undoLater()
{
    if (m_workers.empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    stopWorkers();
    // Items still being worked on are not done and would be passed over below, so they must end
    // first.
    m_itemDone.wait(lock, [this] { return m_running == 0; });
    for (const std::shared_ptr<Item> &item : m_waiting) {
        // Clearing done is enough for a second run: running is false by now, and the work was kept
        // because the item has an undo.
        if (item->done && item->byWorker && item->undo && item->undo())
            item->done = false;
    }
}

void CopyQueue::limitLanes(int maxLanes)
{
    if (m_workers.empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Ends without a look at m_waiting: a lane exists only while items of it wait there, so each
    // call has a head to report.
    while (m_lanes.size() > size_t(maxLanes))
        reportReady(lock, true);
}

void CopyQueue::reportAll()
{
    if (m_workers.empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_waiting.empty())
        reportReady(lock, true);
}

void CopyQueue::runHeadHere(std::unique_lock<std::mutex> &lock)
{
    const std::shared_ptr<Item> item = m_waiting.front();
    item->running = true;
    lock.unlock();
    item->work();
    lock.lock();
    item->running = false;
    // An item that undoLater() took back still carries the mark of its first run.
    item->byWorker = false;
    item->done = true;
}

void CopyQueue::reportReady(std::unique_lock<std::mutex> &lock, bool wait)
{
    while (!m_waiting.empty()) {
        const std::shared_ptr<Item> head = m_waiting.front();
        if (!head->done) {
            if (m_inOrder && !head->running) {
                runHeadHere(lock);
                continue;
            }
            if (!wait)
                return;
            // Only one wait per call; reportAll() and limitLanes() loop for more.
            wait = false;
            wakeForWait();
            // Besides a finished head, a stopWorkers() during the wait ends it, as no worker would
            // take the head any more.
            m_itemDone.wait(lock,
                            [this, &head] { return head->done || (m_inOrder && !head->running); });
            continue;
        }
        // Off the queue before its report, so that undoLater() called there leaves this item
        // alone.
        m_waiting.pop_front();
        m_waitingFiles -= head->files;
        if (head->inLane && --head->lane->unreported == 0)
            m_lanes.erase(head->lane);
        // The report may take its time (a message box): workers go on meanwhile.
        lock.unlock();
        if (head->report)
            head->report();
        lock.lock();
    }
}

void CopyQueue::runWorker()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_stopping && m_toRun == 0) {
            ++m_idle;
            m_workAdded.wait(lock, [this] { return m_stopping || m_toRun > 0; });
            --m_idle;
        }
        // Reached with nothing to run only when stopping, so workers finish every queued item
        // before they end.
        if (m_toRun == 0)
            return;
        const auto lane = nextLane();
        const std::shared_ptr<Item> item = std::move(lane->toRun.front());
        lane->toRun.pop_front();
        --m_toRun;
        ++lane->running;
        ++m_running;
        item->running = true;
        lock.unlock();
        item->work();
        lock.lock();
        // What the work held (open directories) goes with it, here, unless it
        // may have to run once more.
        if (!item->undo)
            item->work = nullptr;
        // The lane cannot have been erased meanwhile: this item counts in unreported until it is
        // done and reported.
        --lane->running;
        --m_running;
        item->running = false;
        item->byWorker = true;
        item->done = true;
        m_itemDone.notify_all();
    }
}
