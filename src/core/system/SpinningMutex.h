#pragma once

#include <pthread.h>

// A mutex that spins a little before it sleeps. The copy workers hold the
// locks they share (the copy record, the list of placed files) for well
// under a microsecond; with std::mutex, a sleep and a wake-up per hand-over
// cost more than the work they guard. Lockable, as std::mutex is.
class SpinningMutex
{
public:
    SpinningMutex();
    ~SpinningMutex();
    SpinningMutex(const SpinningMutex &) = delete;
    SpinningMutex &operator=(const SpinningMutex &) = delete;

    void lock() { ::pthread_mutex_lock(&m_mutex); }
    void unlock() { ::pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex;
};
