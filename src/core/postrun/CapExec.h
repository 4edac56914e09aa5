#pragma once

#include "core/postrun/LineSink.h"

#include <QString>
#include <functional>

// Called once per wait cycle; the caller lets its UI process pending events.
using IdleCallback = std::function<void()>;

// Runs a console program without a shell, its standard output and standard
// error merged into one stream that reaches sink line by line while it runs;
// the caller's thread waits, calling sink and idle at least every 30 ms. When
// the sink asks to cancel, the program gets the stop sequence and an
// interrupt, and whatever still runs of it 500 ms later is killed.
// Returns the exit code (128 + N for a death by signal N), -1 when the program
// cannot be started, -2 when the pipes cannot be created, -3 when it had to be
// killed after a cancellation. Nothing a cancelled or failed program started
// outlives the call.
int ExecAndCapture(const QString &program, const QString &parameters,
                   const QString &workingDirectory, const LineSink &sink, const IdleCallback &idle);
