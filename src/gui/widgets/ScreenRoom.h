#pragma once

#include <QSize>

class QScreen;

// The largest size of a window's inside that keeps it, with the window
// manager's title bar and borders, on the screen's free area (no bound
// without a screen). Before a window is shown its frame is unknown: room is
// left for a usual one.
QSize ScreenRoom(const QScreen *screen);
