#pragma once

#include <QString>

enum class RegistryRoot
{
    ClassesRoot,
    CurrentUser,
    LocalMachine
};

// Where ReadRegistryString looked, and why it gave the empty text.
struct RegistryLookup
{
    enum class Outcome
    {
        Found,
        NoPrefix,       // no Wine prefix at prefix (or neither WINEPREFIX nor HOME set)
        NoRegistryFile, // file is missing or no registry file Wine wrote
        NoValue         // no such key, no such value, or not a string
    };
    Outcome outcome = Outcome::NoValue;
    QString prefix; // the Wine prefix (WinePrefix.h)
    QString file;   // the name of its registry file: system.reg or user.reg
};

// The string value valueName (empty: the key's default value) of the key
// keyPath ('\' between its elements) under root; the empty text when the key
// or the value is missing or is no string. The registry is the Wine
// prefix's, read from the text files Wine keeps there, without starting Wine
// (HKEY_CLASSES_ROOT is Software\Classes of the machine's branch). *lookup,
// when given, says where it looked and why the text is empty.
QString ReadRegistryString(RegistryRoot root, const QString &keyPath, const QString &valueName,
                           RegistryLookup *lookup = nullptr);
