#pragma once

#include <QByteArray>
#include <QTypeInfo>

#include <sys/stat.h>

// A file as one look found it: which file it is (device, inode) and what a
// change to it would move (size, modification and status change time); for
// a deploy's target also whether a deploy wrote it.
struct FileState
{
    QByteArray path;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since 1970
    qint64 changed = 0;  // status change, nanoseconds since 1970
    // Copied or replaced by the deploy, not found equal or only given the
    // source's bits or time: only such a file is the deploy's to remove.
    bool written = false;

    static FileState of(const QByteArray &path, const struct stat &status, bool written = false)
    {
        return {path,
                quint64(status.st_dev),
                quint64(status.st_ino),
                qint64(status.st_size),
                qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec,
                written};
    }

    bool sameState(const FileState &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && changed == other.changed;
    }
};
// Lists of them grow by moving bytes, not element by element.
Q_DECLARE_TYPEINFO(FileState, Q_RELOCATABLE_TYPE);
