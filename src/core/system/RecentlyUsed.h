#pragma once

#include <QString>

// The desktop's list of recently used files (freedesktop desktop bookmarks,
// recently-used.xbel in XDG_DATA_HOME, as GTK keeps it, which file choosers
// and docks of every desktop read). No library of Debian's fits a program
// without GTK or KDE, so the few lines are ours.

// Adds the file at absolute path, of the MIME type mimeType, as used now by
// Zielwerk: an entry there already gets its times renewed and Zielwerk's count
// raised, everything else in the list is kept as it stands. The list is
// replaced in one step, so a reader sees the old list or the new one. Returns
// false with the reason in error when the list cannot be read or written.
bool AddToRecentlyUsed(const QString &path, const QString &mimeType, QString *error);

// Where the list lies: $XDG_DATA_HOME/recently-used.xbel, else
// ~/.local/share/recently-used.xbel.
QString RecentlyUsedPath();
