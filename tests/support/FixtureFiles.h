#pragma once

#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>

// Writes a fixture file, creating its directories; executable sets the owner's
// execute bit, for scripts that a test runs as programs.
inline bool writeFixture(const QString &path, const QByteArray &bytes, bool executable = false)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeAll(path, bytes))
        return false;
    QFile file(path);
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}
