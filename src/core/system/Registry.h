#pragma once

#include <QString>

enum class RegistryRoot
{
    ClassesRoot,
    CurrentUser,
    LocalMachine
};

// The string value valueName (empty: the key's default value) of the key
// keyPath under root, opened read-only and never created; the empty text
// when the key or the value is missing. Platforms without a registry always
// give the empty text (Registry_posix.cpp).
QString ReadRegistryString(RegistryRoot root, const QString &keyPath, const QString &valueName);
