#pragma once

#include "core/postrun/LineSink.h"

#include <QString>
#include <QStringList>
#include <functional>

// Called once per wait cycle; the caller lets its UI process pending events.
using IdleCallback = std::function<void()>;

// Runs a console program without a shell, handing it arguments as they are,
// its standard output and standard error merged into one stream that reaches
// sink line by line while it runs (a line that is no UTF-8 decoded from the
// code page oemCodePage, 0 for Windows-1252);
// the caller's thread waits, calling sink and idle at least every 30 ms. When
// the sink asks to cancel, the program gets the stop sequence and an
// interrupt, and whatever still runs of it 500 ms later is killed.
// Returns the exit code (128 + N for a death by signal N), -1 when the program
// cannot be started, -2 when the pipes cannot be created, -3 when it had to be
// killed after a cancellation. Nothing a cancelled or failed program started
// outlives the call.
int ExecAndCapture(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory, const LineSink &sink, const IdleCallback &idle,
                   int oemCodePage = 0);
