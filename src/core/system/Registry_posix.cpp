#include "Registry.h"

#include "OwnFiles.h"
#include "WinePrefix.h"
#include "WineRegistryFile.h"

#include <QFile>

namespace {

// The value as the registry file of looked's prefix holds it; sets the
// outcome.
WineRegistryString lookUp(RegistryRoot root, const QString &keyPath, const QString &valueName,
                          RegistryLookup *looked)
{
    if (!IsWinePrefix(looked->prefix)) {
        looked->outcome = RegistryLookup::Outcome::NoPrefix;
        return {};
    }
    // Wine's HKEY_CLASSES_ROOT is the machine branch's Software\Classes.
    const QString branchPath = root == RegistryRoot::ClassesRoot
                                   ? QStringLiteral("Software\\Classes\\") + keyPath
                                   : keyPath;
    QByteArray text;
    WineRegistryString found;
    // A prefix's system.reg is about 2 MiB when new; it is read as guarded as
    // the program's own files, as anything may stand in its place.
    if (ReadOwnFile(QFile::encodeName(looked->prefix + u'/' + looked->file), &text) == 0)
        found = FindWineRegistryString(text, branchPath, valueName);
    looked->outcome = !found.registryFile ? RegistryLookup::Outcome::NoRegistryFile
                      : found.found       ? RegistryLookup::Outcome::Found
                                          : RegistryLookup::Outcome::NoValue;
    return found;
}

} // namespace

QString ReadRegistryString(RegistryRoot root, const QString &keyPath, const QString &valueName,
                           RegistryLookup *lookup)
{
    RegistryLookup looked;
    looked.prefix = WinePrefixPath();
    looked.file = root == RegistryRoot::CurrentUser ? QStringLiteral("user.reg")
                                                    : QStringLiteral("system.reg");
    const QString value = lookUp(root, keyPath, valueName, &looked).value;
    if (lookup)
        *lookup = std::move(looked);
    return value;
}
