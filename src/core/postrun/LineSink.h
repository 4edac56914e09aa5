#pragma once

#include <QString>
#include <functional>

// Takes one line of program output, or the empty line as a poll, and answers
// whether the run is to be cancelled.
using LineSink = std::function<bool(const QString &line)>;
