#pragma once

#include <functional>
#include <thread>
#include <vector>

// Starts count threads that run work, with every signal blocked, so that a
// cancel (SIGINT, SIGTERM) reaches the thread that reads it, and no copy on
// them sees EINTR.
std::vector<std::thread> StartWorkerThreads(int count, const std::function<void()> &work);
