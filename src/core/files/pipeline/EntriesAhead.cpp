#include "core/files/pipeline/EntriesAhead.h"

#include "core/files/copy/SingleFileCopy.h"
#include "core/files/pipeline/CopyTuning.h"
#include "core/files/record/CopyRecord.h"
#include "core/files/target/TargetDirectory.h"
#include "core/system/SystemPaths.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace CopyTuning;

namespace {

// A file name as it is compared: some file systems ignore letter case.
QString nameKey(const QString &path)
{
    return FileNamePart(path).toCaseFolded();
}

} // namespace

EntriesAhead::EntriesAhead(CopyPipeline &pipeline)
    : m_pipeline(pipeline), m_jobs(pipeline.jobs()),
      m_nearHead(aheadPerWorker * std::min(m_jobs, localWorkers)),
      m_farAhead(aheadPerSlowJob * m_jobs)
{
}

EntriesAhead::~EntriesAhead()
{
    std::deque<std::shared_ptr<Item>> items;
    {
        const std::lock_guard<SpinningMutex> lock(m_mutex);
        m_stopping = true;
        items = std::move(m_items);
        m_items.clear();
    }
    // What a worker still writes is dropped once it is done.
    settleAll(m_pipeline, {items.begin(), items.end()});
    items.clear();
    m_toClose.clear();
    removeMadeAhead();
}

void EntriesAhead::settleAll(CopyPipeline &pipeline,
                             const std::vector<std::shared_ptr<Item>> &items)
{
    for (const std::shared_ptr<Item> &item : items) {
        if (item->job)
            pipeline.settle(item->job);
    }
}

int EntriesAhead::lookahead() const
{
    return m_pace.slow() ? m_farAhead : m_nearHead;
}

void EntriesAhead::add(int key, const QString &source, const QString &target,
                       const QString &destinationDirectory, const QString &root,
                       const QString &targetRoot)
{
    // Only the calling thread starts workers: four at most while copies are
    // quick, every job once they wait for round trips.
    const int width = m_pace.slow() ? m_jobs : std::min(m_jobs, localWorkers);
    if (width != m_width)
        m_pipeline.setWidth(m_width = width);
    auto item = std::make_shared<Item>();
    item->key = key;
    item->source = source;
    item->target = target;
    item->destinationDirectory = destinationDirectory;
    item->root = root;
    item->targetRoot = targetRoot;
    item->sourceDirectory = DirectoryPart(source);
    item->targetDirectory = DirectoryPart(target);
    item->inDestination = item->targetDirectory == AddTrailingSlash(destinationDirectory);
    item->sourceName = nameKey(source);
    item->targetName = nameKey(target);
    // A target the record knows is there: its turn settles it with a look of
    // its own, so nothing is written ahead (PrepareCopy).
    item->known = RecordKnows(QFile::encodeName(target));
    std::unique_lock<SpinningMutex> lock(m_mutex);
    if (m_dropped)
        return;
    std::shared_ptr<Destination> &destination = m_destinations[destinationDirectory];
    if (!destination) {
        destination = std::make_shared<Destination>();
        destination->root = root;
    }
    item->destination = destination;
    ++destination->items;
    m_byTargetName[item->targetName].push_back(key);
    m_bySourceName[item->sourceName].push_back(key);
    m_items.push_back(std::move(item));
    handOut();
}

void EntriesAhead::addTree(int key)
{
    auto item = std::make_shared<Item>();
    item->key = key;
    item->tree = true;
    item->state = Item::State::Done;
    const std::lock_guard<SpinningMutex> lock(m_mutex);
    if (m_dropped)
        return;
    m_trees.push_back(key);
    m_items.push_back(std::move(item));
}

std::shared_ptr<PreparedSingleFile> EntriesAhead::take(int key)
{
    std::unique_lock<SpinningMutex> lock(m_mutex);
    m_turnReads = false;
    if (m_inHand)
        forget(*std::exchange(m_inHand, nullptr));
    std::vector<std::shared_ptr<Item>> passed;
    while (!m_items.empty() && m_items.front()->key < key) {
        const std::shared_ptr<Item> &earlier = m_items.front();
        passed.push_back(earlier);
        m_held -= std::exchange(earlier->held, 0);
        if (earlier->state == Item::State::Deferred)
            --m_deferred;
        forget(*earlier);
        m_items.pop_front();
        m_handedOut = m_handedOut > 0 ? m_handedOut - 1 : 0;
    }
    std::shared_ptr<Item> item;
    if (!m_items.empty() && m_items.front()->key == key) {
        item = std::move(m_items.front());
        m_items.pop_front();
        m_handedOut = m_handedOut > 0 ? m_handedOut - 1 : 0;
        m_inHand = item;
        // What it holds goes with the turn, also what a worker still writes.
        item->taken = true;
        m_held -= std::exchange(item->held, 0);
        if (item->state == Item::State::Deferred)
            --m_deferred;
    }
    // One whose copy is known not to be written ahead reads at the turn:
    // looked at now, under this lock.
    const bool unwritten =
        item &&
        (item->state == Item::State::Done ? !item->prepared : item->state != Item::State::Running);
    if (unwritten)
        readsAtTurn(*item, lock);
    // A tree passed lets the entries after it go, and room freed the ones
    // that waited for it.
    handOut();
    handOverDeferred();
    // Idle workers are woken for a run of copies, not for every one (a
    // wake-up costs about as much as a small copy), and, ahead as far as
    // they may go, once there is room for a run; the next entry's copy
    // unstarted wakes one at once.
    const bool nextUnstarted =
        !m_items.empty() && m_items.front()->job && m_items.front()->state == Item::State::Queued;
    const int wake = nextUnstarted ? 1 : m_held <= maxHeld - refill ? entryWakeBatch : 0;
    lock.unlock();
    settleAll(m_pipeline, passed);
    if (!item)
        return nullptr;
    // One no worker has begun is not written ahead at all; one a worker is
    // at is waited for.
    const bool written = item->job && m_pipeline.settle(item->job, wake);
    if (written && item->prepared) {
        if (!SourceReadThroughLink(*item->prepared))
            return std::move(item->prepared);
    } else if (unwritten) {
        return nullptr;
    }
    lock.lock();
    if (!readsAtTurn(*item, lock) && written)
        item->prepared.reset();
    return written ? std::move(item->prepared) : nullptr;
}

void EntriesAhead::handOut()
{
    if (m_dropped)
        return;
    for (; m_handedOut < m_items.size(); ++m_handedOut) {
        const std::shared_ptr<Item> &item = m_items[m_handedOut];
        // A tree may write any name, the one an entry's copy would take
        // included (a source an earlier entry replaces shows at the turn:
        // the copy is made anew).
        if (!m_trees.empty() && m_trees.front() < item->key)
            return;
        if (!item->tree && !item->known)
            handOver(item);
    }
}

void EntriesAhead::handOver(const std::shared_ptr<Item> &item)
{
    item->state = Item::State::Queued;
    // Held until its job is settled: the work needs no share of it.
    item->job = m_pipeline.start([this, raw = item.get()] { run(*raw); }, item->destination.get(),
                                 item->key);
}

bool EntriesAhead::mayHold(const Item &item) const
{
    if (m_held < maxHeld)
        return true;
    const auto position = std::lower_bound(
        m_items.cbegin(), m_items.cend(), item.key,
        [](const std::shared_ptr<Item> &queued, int k) { return queued->key < k; });
    return position - m_items.cbegin() < m_nearHead;
}

void EntriesAhead::handOverDeferred()
{
    for (size_t i = 0; m_deferred > 0 && i < m_handedOut; ++i) {
        const std::shared_ptr<Item> &item = m_items[i];
        if (item->state != Item::State::Deferred)
            continue;
        if (!mayHold(*item))
            return;
        --m_deferred;
        m_pipeline.settle(item->job);
        handOver(item);
    }
}

// A source that is a link may lead to a file named ahead for a later entry,
// which one at a time would not be there yet: that name is taken back, and
// nothing is named ahead while the turn reads. A copy written ahead tells
// whether its source is a link; for one not written ahead the turn looks.
// A source that is none reads what its name says, which the rule for naming
// ahead compares.
bool EntriesAhead::readsAtTurn(const Item &item, std::unique_lock<SpinningMutex> &lock)
{
    const PreparedSingleFile *prepared = item.prepared.get();
    if (prepared && !SourceReadThroughLink(*prepared))
        return true;
    const QByteArray source = QFile::encodeName(item.source);
    struct stat st;
    if (!prepared) {
        lock.unlock();
        const bool link = ::lstat(source.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        lock.lock();
        if (!link)
            return true;
    }
    m_turnReads = true;
    m_done.wait(lock, [this] { return m_naming == 0; });
    std::optional<FileIdentity> read;
    if (prepared)
        read = SourceReadAhead(*prepared);
    else if (::stat(source.constData(), &st) == 0)
        read = IdentityOf(st);
    bool kept = true;
    for (const std::shared_ptr<Item> &later : m_items) {
        if (!read || later->named != read)
            continue;
        --m_namedAhead;
        later->named.reset();
        m_held -= std::exchange(later->held, 0);
        later->prepared.reset();
        kept = false;
    }
    return kept;
}

bool EntriesAhead::claimDirectory(const QString &destinationDirectory)
{
    const std::lock_guard<SpinningMutex> lock(m_mutex);
    const auto it = m_destinations.constFind(destinationDirectory);
    return it != m_destinations.cend() && std::exchange((*it)->madeAhead, false);
}

void EntriesAhead::retryIn(const QString &destinationDirectory)
{
    const std::lock_guard<SpinningMutex> lock(m_mutex);
    // Making it may have made the parent another one lacked: all are looked
    // at again.
    QSet<TextKey> again{destinationDirectory};
    for (auto it = m_destinations.cbegin(); it != m_destinations.cend(); ++it) {
        if ((*it)->state == Destination::State::Missing) {
            (*it)->state = Destination::State::Unknown;
            again.insert(it.key());
        }
    }
    for (size_t i = 0; i < m_handedOut; ++i) {
        const std::shared_ptr<Item> &item = m_items[i];
        if (item->state == Item::State::Done && !item->tree && !item->prepared &&
            again.contains(item->destinationDirectory)) {
            m_pipeline.settle(item->job);
            handOver(item);
        }
    }
}

bool EntriesAhead::dropAll()
{
    std::vector<std::shared_ptr<Item>> items;
    bool held = false;
    {
        const std::lock_guard<SpinningMutex> lock(m_mutex);
        m_dropped = true;
        for (const std::shared_ptr<Item> &item : m_items)
            held = held || item->prepared || item->state == Item::State::Running;
        items.assign(m_items.begin(), m_items.end());
        m_items.clear();
        m_byTargetName.clear();
        m_bySourceName.clear();
        m_trees.clear();
        m_namedAhead = 0;
        m_handedOut = 0;
        m_deferred = 0;
    }
    // A copy being written holds room until its worker is done with it, and
    // so does one taken and done until it is closed.
    settleAll(m_pipeline, items);
    items.clear();
    std::vector<std::shared_ptr<PreparedSingleFile>> toClose;
    {
        const std::lock_guard<SpinningMutex> lock(m_mutex);
        m_held = 0;
        held = held || !m_toClose.empty();
        toClose = std::move(m_toClose);
        m_toClose.clear();
    }
    toClose.clear();
    m_pipeline.finishChores();
    removeMadeAhead();
    return held;
}

void EntriesAhead::close(std::shared_ptr<PreparedSingleFile> done)
{
    std::unique_lock<SpinningMutex> lock(m_mutex);
    m_toClose.push_back(std::move(done));
    if (m_toClose.size() < size_t(entryWakeBatch))
        return;
    auto batch =
        std::make_shared<std::vector<std::shared_ptr<PreparedSingleFile>>>(std::move(m_toClose));
    m_toClose.clear();
    lock.unlock();
    m_pipeline.chore([batch] { batch->clear(); });
}

void EntriesAhead::removeMadeAhead()
{
    QList<std::pair<QString, QString>> made; // directory, root
    {
        const std::lock_guard<SpinningMutex> lock(m_mutex);
        for (auto it = m_destinations.cbegin(); it != m_destinations.cend(); ++it) {
            if (std::exchange((*it)->madeAhead, false))
                made.append({it.key().text(), (*it)->root});
        }
    }
    for (const auto &[directory, root] : std::as_const(made))
        RemoveMadeTargetDirectory(directory, root);
}

namespace {

// Takes key out of keys where it is there (a drop may have emptied them).
template <typename Keys> void eraseKey(Keys &keys, int key)
{
    const auto it = std::find(keys.begin(), keys.end(), key);
    if (it != keys.end())
        keys.erase(it);
}

} // namespace

void EntriesAhead::forget(Item &item)
{
    item.gone = true;
    if (item.tree) {
        eraseKey(m_trees, item.key);
        return;
    }
    if (item.named)
        --m_namedAhead;
    // Its handle goes to the destinations to come; a later entry into it
    // looks at it anew.
    Destination &destination = *item.destination;
    if (--destination.items == 0 && destination.handle) {
        destination.handle.reset();
        --m_handles;
        destination.state = Destination::State::Unknown;
    }
    for (auto [names, name] : {std::pair{&m_byTargetName, &item.targetName},
                               std::pair{&m_bySourceName, &item.sourceName}}) {
        const auto it = names->find(*name);
        if (it == names->end())
            continue;
        eraseKey(*it, item.key);
        if (it->empty())
            names->erase(it);
    }
}

const EntriesAhead::Item *EntriesAhead::unfinished(int key) const
{
    if (m_inHand && m_inHand->key == key)
        return m_inHand.get();
    const auto it =
        std::lower_bound(m_items.cbegin(), m_items.cend(), key,
                         [](const std::shared_ptr<Item> &item, int k) { return item->key < k; });
    return it != m_items.cend() && (*it)->key == key ? it->get() : nullptr;
}

// Named early, the target would be what an earlier entry reads or replaces:
// one of the same name in the same directory, or where either directory is
// not known.
bool EntriesAhead::mayNameAhead(const Item &item) const
{
    const auto conflicts = [this, &item](const QHash<TextKey, Keys> &names,
                                         QString Item::*directory) {
        const auto keys = names.constFind(item.targetName);
        if (keys == names.cend())
            return false;
        const auto ours = m_ids.constFind(item.targetDirectory);
        for (const int key : *keys) {
            if (key >= item.key)
                break;
            const Item *earlier = unfinished(key);
            if (!earlier)
                continue;
            const auto theirs = m_ids.constFind(earlier->*directory);
            if (ours == m_ids.cend() || theirs == m_ids.cend() || *ours == *theirs)
                return true;
        }
        return false;
    };
    return !conflicts(m_byTargetName, &Item::targetDirectory) &&
           !conflicts(m_bySourceName, &Item::sourceDirectory);
}

// Made early, the destination directory would be seen by an earlier entry
// still to be done: one that goes into it or below it (its turn makes it),
// or one that reads or writes a file of its name.
bool EntriesAhead::mayMakeAhead(const Item &item) const
{
    const QString directory = WithoutTrailingSlashes(item.destinationDirectory);
    const QString name = nameKey(directory);
    for (const auto *names : {&m_byTargetName, &m_bySourceName}) {
        const auto keys = names->constFind(name);
        if (keys != names->cend() && keys->front() < item.key)
            return false;
    }
    const QString below = directory + u'/';
    const auto seesIt = [&](const Item &earlier) {
        const QString theirs = WithoutTrailingSlashes(earlier.destinationDirectory);
        return earlier.tree || theirs == directory || theirs.startsWith(below);
    };
    if (m_inHand && seesIt(*m_inHand))
        return false;
    for (const std::shared_ptr<Item> &earlier : m_items) {
        if (earlier->key >= item.key)
            break;
        if (seesIt(*earlier))
            return false;
    }
    return true;
}

std::pair<EntriesAhead::Destination::State, std::shared_ptr<const FileDescriptor>>
EntriesAhead::lookAtDestination(const Item &item, std::unique_lock<SpinningMutex> &lock)
{
    Destination &destination = *item.destination;
    // Another worker is looking: its answer holds for this one too.
    m_looked.wait(lock,
                  [&destination] { return destination.state != Destination::State::Looking; });
    if (destination.state != Destination::State::Unknown)
        return {destination.state, destination.handle};
    destination.state = Destination::State::Looking;
    const bool mayMake = mayMakeAhead(item);
    lock.unlock();
    // Only the directory itself, in a parent that is there, as its turn
    // would make it; never through a link.
    bool made = false;
    std::shared_ptr<const FileDescriptor> handle =
        OpenTargetDirectory(item.destinationDirectory, item.root,
                            mayMake ? DirectoryMaking::MakeLast : DirectoryMaking::Leave, &made);
    const bool there = handle != nullptr;
    lock.lock();
    Destination &looked = *item.destination;
    looked.state = there ? Destination::State::There : Destination::State::Missing;
    looked.madeAhead = made;
    if (handle && m_handles < maxHandles) {
        looked.handle = handle;
        ++m_handles;
    }
    m_looked.notify_all();
    return {looked.state, handle};
}

void EntriesAhead::noteIdentities(const Item &item, std::unique_lock<SpinningMutex> &lock)
{
    for (const QString &directory : {item.targetDirectory, item.sourceDirectory}) {
        if (m_ids.contains(directory))
            continue;
        lock.unlock();
        struct stat st;
        const bool known = ::stat(QFile::encodeName(directory).constData(), &st) == 0;
        lock.lock();
        if (known)
            m_ids.insert(directory, {st.st_dev, st.st_ino});
    }
}

// Writes item's copy, and names it where it may; with lock held on entry
// and return.
void EntriesAhead::prepare(Item &item, std::unique_lock<SpinningMutex> &lock)
{
    const auto [state, handle] = lookAtDestination(item, lock);
    // Missing: its turn makes it, and queues the copies into it again.
    if (state != Destination::State::There) {
        m_held -= std::exchange(item.held, 0);
        return;
    }
    noteIdentities(item, lock);
    lock.unlock();
    std::shared_ptr<PreparedSingleFile> prepared;
    // Named in its own capture: clang before 16 cannot capture a structured
    // binding.
    m_pace.time([&, &handle = handle] {
        prepared = PrepareSingleFile(item.source, item.target, item.targetRoot,
                                     item.inDestination ? handle : nullptr);
    });
    lock.lock();
    // Dropped meanwhile, a copy that took its name takes it back when it goes.
    const bool wanted = !m_dropped && !m_stopping && !item.gone;
    bool named = false;
    if (prepared && wanted && !m_turnReads && mayNameAhead(item)) {
        ++m_naming;
        lock.unlock();
        named = NameSingleFileAhead(*prepared);
        lock.lock();
        // A turn that reads through a link waits for the names given now.
        if (--m_naming == 0 && m_turnReads)
            m_done.notify_all();
        if (named) {
            item.named = NamedAheadIdentity(*prepared);
            ++m_namedAhead;
        }
    }
    // A copy holds its source open and, until it is named, itself.
    const int held = !prepared ? 0 : named ? 1 : 2;
    if (!item.gone && !item.taken) {
        m_held += held - item.held;
        item.held = held;
    }
    item.prepared = std::move(prepared);
}

void EntriesAhead::run(Item &item)
{
    std::unique_lock<SpinningMutex> lock(m_mutex);
    if (item.gone || m_dropped || m_stopping)
        return;
    // Beyond the entries next in turn, only so many copies are held: the
    // others wait for room (handOverDeferred).
    if (!mayHold(item)) {
        item.state = Item::State::Deferred;
        ++m_deferred;
        return;
    }
    item.state = Item::State::Running;
    item.held = 2; // while it is written
    m_held += item.held;
    prepare(item, lock);
    item.state = Item::State::Done;
    handOverDeferred();
}
