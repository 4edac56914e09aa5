#pragma once

#include "core/files/pipeline/CopyTuning.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>

// How long copies take, timed on the threads that make them. A local disk
// writes a small copy in some ten microseconds; a copy of a millisecond or
// more waits for round trips, as on a network share, where many copies in
// flight pay and handing them over costs nothing worth saving.
class CopyPace
{
public:
    // Runs copy, a function, and counts the time it took.
    template <typename Copy> void time(Copy &&copy)
    {
        const auto start = std::chrono::steady_clock::now();
        copy();
        m_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count();
        ++m_copies;
    }

    // Once enough copies were timed to tell: whether they wait for round trips.
    bool slow() const { return judged() && averageNs() >= CopyTuning::slowCopyNs; }
    bool fast() const { return judged() && averageNs() < CopyTuning::slowCopyNs; }

private:
    bool judged() const { return m_copies >= CopyTuning::copiesToJudge; }
    qint64 averageNs() const { return m_ns / m_copies; }

    std::atomic<qint64> m_ns{0};
    std::atomic<int> m_copies{0};
};
