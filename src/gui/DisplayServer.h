#pragma once

#include <QStringList>

// Whether the platform Qt will take (the arguments' -platform, else
// QT_QPA_PLATFORM, else X11 or Wayland) finds what it draws on: X11 a
// display (DISPLAY or the argument -display), Wayland a compositor
// (WAYLAND_DISPLAY or WAYLAND_SOCKET). Platforms without a display server
// (offscreen, minimal, eglfs, linuxfb, vnc) always do. Qt aborts the
// process when none of the platforms it tries starts.
bool DisplayServerReachable(const QStringList &arguments);
