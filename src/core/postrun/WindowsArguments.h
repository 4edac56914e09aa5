#pragma once

#include <QStringList>

// The arguments of a Windows program, in its own terms: one that is an
// absolute Linux path of an existing file or directory, or of a new one in
// an existing directory other than the root, is handed over as WindowsPath
// gives it (core/system/WineDrives); all else stays exactly as written. A
// missing name right below the root is the program's option ("/Q",
// "/DAppVersion=1.2.3.4"), not a file to be made there; an existing one
// ("/tmp") is a path.
QStringList WindowsArguments(const QStringList &arguments);
