/*
 * Runs works on worker threads, while their reports run on the thread that calls add, finishWork,
 * reportAll or the destructor, in the order of the add calls. An item stays in m_waiting until it
 * is done and at the front; m_toRun holds those no worker has taken yet. With one job there are no
 * threads, and add runs both itself.
 */
#include "core/files/CopyQueue.h"

#include "core/files/WorkerThreads.h"

#include <utility>

CopyQueue::CopyQueue(int jobs) : m_jobs(qMax(1, jobs))
{
    if (m_jobs == 1)
        return;
    m_workers = StartWorkerThreads(m_jobs, [this] { runWorker(); });
}

CopyQueue::~CopyQueue()
{
    reportAll();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_workAdded.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void CopyQueue::add(Work work, Report report)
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
    std::unique_lock<std::mutex> lock(m_mutex);
    reportReady(lock, false);
    while (m_waiting.size() >= size_t(maxWaiting))
        reportReady(lock, true);
    // Without work the item still takes its place, so its report comes after those added before
    // it.
    if (!item->work)
        item->done = true;
    else
        m_toRun.push_back(item);
    m_waiting.push_back(std::move(item));
    // Waking a worker per file costs more than copying a small one: a worker
    // is woken once a few wait, and takes them one after another.
    const bool toWake = m_idle > 0 && m_toRun.size() >= wakeBatch;
    lock.unlock();
    if (toWake)
        m_workAdded.notify_one();
}

// Needs m_mutex held. As add may leave a few items queued with the workers asleep, a thread
// waiting for them would otherwise wait for ever.
void CopyQueue::wakeForWait()
{
    if (m_idle > 0 && !m_toRun.empty())
        m_workAdded.notify_all();
}

// Returns once no work is queued or running; the last reports may still be left to the next add or
// reportAll.
void CopyQueue::finishWork()
{
    if (m_workers.empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_toRun.empty() || m_running > 0) {
        if (!m_waiting.empty() && m_waiting.front()->done) {
            reportReady(lock, false);
        } else {
            wakeForWait();
            m_itemDone.wait(lock);
        }
    }
}

void CopyQueue::reportAll()
{
    if (m_workers.empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_waiting.empty())
        reportReady(lock, true);
}

void CopyQueue::reportReady(std::unique_lock<std::mutex> &lock, bool wait)
{
    if (wait) {
        wakeForWait();
        m_itemDone.wait(lock, [this] { return m_waiting.empty() || m_waiting.front()->done; });
    }
    // If the second of three items is done first, nothing is reported until the first is done;
    // then both go in one pass.
    while (!m_waiting.empty() && m_waiting.front()->done) {
        const std::shared_ptr<Item> item = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The report may take its time (a message box): workers go on meanwhile.
        lock.unlock();
        if (item->report)
            item->report();
        lock.lock();
    }
}

void CopyQueue::runWorker()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_stopping && m_toRun.empty()) {
            ++m_idle;
            m_workAdded.wait(lock, [this] { return m_stopping || !m_toRun.empty(); });
            --m_idle;
        }
        // Empty here means stopping, so workers leave only after all queued work has been taken.
        if (m_toRun.empty())
            return;
        const std::shared_ptr<Item> item = std::move(m_toRun.front());
        m_toRun.pop_front();
        ++m_running;
        lock.unlock();
        item->work();
        // What the work held (open directories) goes with it, here.
        item->work = nullptr;
        lock.lock();
        --m_running;
        item->done = true;
        m_itemDone.notify_all();
    }
}
