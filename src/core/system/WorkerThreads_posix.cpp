#include "core/system/WorkerThreads.h"

#include <csignal>
#include <pthread.h>

std::vector<std::thread> StartWorkerThreads(int count, const std::function<void()> &work)
{
    // A new thread starts with the mask of the one that makes it.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    std::vector<std::thread> threads;
    threads.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        threads.emplace_back(work);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return threads;
}
