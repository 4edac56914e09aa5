#pragma once

#include <QByteArray>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// Writes the copy record's files on a thread of its own, in the order they
// are handed over. Renaming over a file that is there takes ext4 about a
// third of a millisecond, most of it waiting, not working; the copies, which
// share the record's lock, must not wait with it. Each file is written whole under a
// temporary name and renamed into place, so that a run saving the same
// record at the same time replaces it whole or not at all.
class RecordFileWriter
{
public:
    explicit RecordFileWriter(QByteArray directory); // the records' directory, ending in '/'
    ~RecordFileWriter();                             // writes what is handed over
    RecordFileWriter(const RecordFileWriter &) = delete;
    RecordFileWriter &operator=(const RecordFileWriter &) = delete;

    // Hands over the bytes of the record file name (in the directory). Waits
    // while many are handed over and not written, so that they stay few.
    void write(QByteArray name, QByteArray bytes);
    // The bytes last handed over for name and not yet written: what the file
    // will hold.
    std::optional<QByteArray> waiting(const QByteArray &name) const;
    // Writes what is handed over; afterwards, the names of the files written.
    QSet<QByteArray> finish();

private:
    void run();
    void writeFile(const QByteArray &name, const QByteArray &bytes);

    static constexpr int maxWaiting = 16;

    const QByteArray m_directory;
    mutable std::mutex m_mutex;
    std::condition_variable m_handedOver;
    std::condition_variable m_written;
    // Until written: the front one while it is being written, too.
    std::deque<std::pair<QByteArray, QByteArray>> m_waiting;
    bool m_finishing = false;
    QSet<QByteArray> m_writtenNames;
    std::thread m_thread;
};
