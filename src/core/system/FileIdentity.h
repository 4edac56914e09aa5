#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <sys/stat.h>

// Which file a look found, whatever the way to it: device and inode.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

inline FileIdentity IdentityOf(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

inline size_t qHash(const FileIdentity &id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, id.device, id.inode);
}
