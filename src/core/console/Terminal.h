#pragma once

class QIODevice;

// Whether device writes to a terminal (a file opened on a descriptor that is
// one), and how many columns that terminal shows; 80 when it does not say.
bool IsTerminal(const QIODevice &device);
int TerminalColumns(const QIODevice &device);
