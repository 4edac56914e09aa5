#pragma once

class QIODevice;

// What stands at the other end of a console stream (ConsoleStream); any
// other device is neither a terminal nor ever abandoned.

// Whether device writes to a terminal, and how many columns that terminal
// shows; 80 when it does not say. A terminal whose TERM is unset or "dumb"
// cannot redraw a line and does not count.
bool IsTerminal(const QIODevice &device);
int TerminalColumns(const QIODevice &device);

// True when device writes into a pipe whose reader has gone: the next write
// would fail. Looks without writing.
bool ReaderGone(const QIODevice &device);
