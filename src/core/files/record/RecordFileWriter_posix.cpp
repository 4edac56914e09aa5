/*
 * Passes record files from the saving threads to one worker through a queue under m_mutex. write()
 * starts the worker with the first file and appends; run() takes from the front, writes with the
 * lock released and removes the entry afterwards. finish() lets the queue drain, then joins the
 * worker.
 */
#include "core/files/record/RecordFileWriter.h"

#include "core/system/OwnFiles.h"
#include "core/system/WorkerThreads.h"

RecordFileWriter::RecordFileWriter(QByteArray directory) : m_directory(std::move(directory)) {}

RecordFileWriter::~RecordFileWriter()
{
    finish();
}

void RecordFileWriter::write(QByteArray name, QByteArray bytes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::move(StartWorkerThreads(1, [this] { run(); }).front());
    m_written.wait(lock, [this] { return m_waiting.size() < maxWaiting; });
    m_waiting.emplace_back(std::move(name), std::move(bytes));
    m_handedOver.notify_one();
}

std::optional<QByteArray> RecordFileWriter::waiting(const QByteArray &name) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // From the back: a name handed over twice is found with its newer bytes.
    for (auto it = m_waiting.crbegin(); it != m_waiting.crend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    return std::nullopt;
}

QSet<QByteArray> RecordFileWriter::finish()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
        m_handedOver.notify_one();
    }
    // Once joined, the worker no longer touches m_writtenNames, so it is read without the lock.
    if (m_thread.joinable())
        m_thread.join();
    return m_writtenNames;
}

void RecordFileWriter::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_handedOver.wait(lock, [this] { return m_finishing || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        // Stays waiting, and so found by waiting(), until it is in place.
        const auto &[name, bytes] = m_waiting.front();
        // name and bytes stay valid unlocked: appending to a deque moves no element, and only this
        // thread removes one.
        lock.unlock();
        writeFile(name, bytes);
        lock.lock();
        m_waiting.pop_front();
        m_written.notify_all();
    }
}

void RecordFileWriter::writeFile(const QByteArray &name, const QByteArray &bytes)
{
    if (WriteOwnFile(m_directory, name, bytes) != 0)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_writtenNames.insert(name);
}
