#include "core/files/CopiesAhead.h"

#include "core/files/FileCopy.h"
#include "core/files/WorkerThreads.h"
#include "core/system/SystemPaths.h"

CopiesAhead::CopiesAhead(int jobs)
{
    m_workers = StartWorkerThreads(jobs, [this] { runWorker(); });
}

CopiesAhead::~CopiesAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // A worker drops the copy it is writing once it is done.
        m_items.clear();
    }
    m_added.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void CopiesAhead::add(int key, const QString &source, const QString &target,
                      const QString &destinationDirectory)
{
    auto item = std::make_shared<Item>();
    item->key = key;
    item->source = source;
    item->target = target;
    item->destinationDirectory = destinationDirectory;
    item->sourceName = FileNamePart(source);
    item->targetName = FileNamePart(target);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_dropped)
        return;
    m_items.push_back(std::move(item));
    ++m_queued;
    const bool toWake = m_idle > 0 && m_queued >= wakeBatch;
    lock.unlock();
    if (toWake)
        m_added.notify_one();
}

void CopiesAhead::addTree(int key)
{
    auto item = std::make_shared<Item>();
    item->key = key;
    item->tree = true;
    item->state = Item::State::Done;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_dropped)
        m_items.push_back(std::move(item));
}

std::shared_ptr<PreparedSingleFile> CopiesAhead::take(int key)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_items.empty() && m_items.front()->key < key) {
        if (m_items.front()->state == Item::State::Queued)
            --m_queued;
        m_items.pop_front();
    }
    m_inHand.reset();
    if (m_items.empty() || m_items.front()->key != key)
        return nullptr;
    const std::shared_ptr<Item> item = std::move(m_items.front());
    m_items.pop_front();
    m_inHand = item;
    if (item->state == Item::State::Queued) {
        --m_queued;
        // Let workers be busy with the ones after it meanwhile; those that
        // waited for an earlier entry may start now.
        if (m_idle > 0 && m_queued > 0)
            m_added.notify_all();
        return nullptr;
    }
    m_done.wait(lock, [&item] { return item->state == Item::State::Done; });
    if (m_idle > 0 && m_queued > 0)
        m_added.notify_all();
    return std::move(item->prepared);
}

void CopiesAhead::retryIn(const QString &destinationDirectory)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (const std::shared_ptr<Item> &item : m_items) {
        if (item->state == Item::State::Done && !item->prepared &&
            item->destinationDirectory == destinationDirectory) {
            item->state = Item::State::Queued;
            ++m_queued;
        }
    }
    const bool toWake = m_idle > 0 && m_queued > 0;
    lock.unlock();
    if (toWake)
        m_added.notify_all();
}

bool CopiesAhead::dropAll()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_dropped = true;
    bool held = m_running > 0;
    for (const std::shared_ptr<Item> &item : m_items)
        held = held || item->prepared;
    m_items.clear();
    m_queued = 0;
    // A copy being written holds room until its worker is done with it.
    m_done.wait(lock, [this] { return m_running == 0; });
    return held;
}

void CopiesAhead::close(std::shared_ptr<PreparedSingleFile> done)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_toClose.push_back(std::move(done));
    const bool toWake = m_idle > 0 && m_toClose.size() >= size_t(wakeBatch);
    lock.unlock();
    if (toWake)
        m_added.notify_one();
}

std::shared_ptr<CopiesAhead::Item> CopiesAhead::nextQueued() const
{
    for (const std::shared_ptr<Item> &item : m_items) {
        if (item->state == Item::State::Queued && mayStart(*item))
            return item;
    }
    return nullptr;
}

template <typename Test> bool CopiesAhead::anyEarlier(const Item &item, Test test) const
{
    if (m_inHand && test(*m_inHand))
        return true;
    for (const std::shared_ptr<Item> &earlier : m_items) {
        if (earlier->key >= item.key)
            return false;
        if (test(*earlier))
            return true;
    }
    return false;
}

namespace {

// Names that may be one file: some file systems ignore letter case.
bool mayBeSameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// A tree may write any name, the one item's copy would take included. (A
// source an earlier entry replaces shows at the turn: the copy is made anew.)
bool CopiesAhead::mayStart(const Item &item) const
{
    return !anyEarlier(item, [](const Item &earlier) { return earlier.tree; });
}

// Named early, the target would be what an earlier entry reads or replaces.
bool CopiesAhead::mayNameAhead(const Item &item) const
{
    return !anyEarlier(item, [&item](const Item &earlier) {
        return mayBeSameName(earlier.targetName, item.targetName) ||
               mayBeSameName(earlier.sourceName, item.targetName);
    });
}

// Writes item's copy, and names it where it may; with lock held on entry
// and return.
void CopiesAhead::prepare(Item &item, std::unique_lock<std::mutex> &lock)
{
    lock.unlock();
    std::shared_ptr<PreparedSingleFile> prepared =
        PrepareSingleFile(item.source, item.target, item.destinationDirectory);
    lock.lock();
    // Dropped meanwhile, a copy that took its name takes it back when it goes.
    const bool wanted = !m_dropped && !m_stopping;
    if (prepared && wanted && mayNameAhead(item)) {
        lock.unlock();
        NameSingleFileAhead(*prepared);
        lock.lock();
    }
    item.prepared = std::move(prepared);
}

void CopiesAhead::runWorker()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_toClose.empty()) {
            std::vector<std::shared_ptr<PreparedSingleFile>> toClose = std::move(m_toClose);
            m_toClose.clear();
            lock.unlock();
            toClose.clear();
            lock.lock();
            continue;
        }
        std::shared_ptr<Item> item = nextQueued();
        if (!item) {
            if (m_stopping)
                return;
            ++m_idle;
            m_added.wait(lock);
            --m_idle;
            continue;
        }
        item->state = Item::State::Running;
        --m_queued;
        ++m_running;
        prepare(*item, lock);
        item->state = Item::State::Done;
        // Dropped meanwhile: what it holds goes before the count says so.
        item.reset();
        --m_running;
        m_done.notify_all();
    }
}
