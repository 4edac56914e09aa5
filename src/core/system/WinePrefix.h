#pragma once

#include <QString>

// The Wine prefix stands for the Windows installation: its drives and its
// registry. Found as Wine finds it, so that Zielwerk and the Wine programs it
// starts see the same one.

// WINEPREFIX when set and not empty, else .wine in the home directory
// (HOME); without trailing separators. Empty when neither is set. Whether a prefix is there
// is for IsWinePrefix to tell.
QString WinePrefixPath();

// Whether path is a prefix Wine would use: an absolute path (Wine refuses a
// relative WINEPREFIX) of an existing directory.
bool IsWinePrefix(const QString &path);
