#pragma once

#include <QStringList>

#include <optional>

// What the window program settles before its QApplication exists, which
// would open the window for --help and abort the process without a display:
// --help (-h) and --version are answered on standard output, and a start
// without a display is refused with one line on standard error. The exit
// code when the program ends here; nothing when the window may open.
std::optional<int> AnswerBeforeWindow(const QStringList &arguments);
