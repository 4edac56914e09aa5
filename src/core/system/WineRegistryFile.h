#pragma once

#include <QByteArray>
#include <QString>

// One string value found in the text form in which Wine keeps a registry
// branch in its prefix (system.reg for HKEY_LOCAL_MACHINE, user.reg for
// HKEY_CURRENT_USER), read as Wine's own server loads it:
// - the first line is "WINE REGISTRY Version 2";
// - a section "[Key\\Path] <seconds>" names a key relative to the branch,
//   followed by its values: "@=" (the default value) or "\"name\"=", then
//   "\"text\"", "str:", "str(2):" (REG_EXPAND_SZ), "str(7):" (REG_MULTI_SZ),
//   "dword:" or "hex:" / "hex(<type>):" with comma-separated bytes, those
//   continued over lines that end in a backslash;
// - texts escape '\' and their delimiter with a backslash, control
//   characters as \n, \t ... or in octal, characters above 127 as \x and up
//   to four hex digits; raw bytes above 127 are taken as UTF-8;
// - lines beginning with '#' (key options) or ';' are no values.
// Key and value names compare without regard to letter case; of several
// occurrences of a value the last one counts, as it does for Wine.
struct WineRegistryString
{
    bool registryFile = false; // the text begins as a registry file must
    bool found = false;        // the value exists and is a string
    QString value;             // REG_SZ or REG_EXPAND_SZ, up to its first NUL
};

// keyPath's elements are separated by '\' (empty ones do not count);
// valueName empty means the key's default value.
WineRegistryString FindWineRegistryString(const QByteArray &file, const QString &keyPath,
                                          const QString &valueName);
