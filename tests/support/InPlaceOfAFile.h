#pragma once

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// What a test puts where the program expects one of its files, to see that it
// is read only when it is a regular file of bounded size, never followed or
// waited on.
enum class InPlaceOfAFile
{
    Fifo,       // a read would wait for a writer
    LinkToZero, // /dev/zero: a read would never end
    LinkToFifo,
    LinkToValid, // a link to a good copy of the file, elsewhere
    Directory,
    Oversized, // the good file grown (sparse) to one byte over the limit
};
Q_DECLARE_METATYPE(InPlaceOfAFile)

// Puts kind at path, where nothing stands; valid is a good copy of the file
// for the kinds that need one, elsewhere a place free for a link's target.
// True on success.
inline bool putInPlaceOfAFile(InPlaceOfAFile kind, const QString &path, const QString &valid,
                              qint64 limit)
{
    const QByteArray place = QFile::encodeName(path);
    const QByteArray other = QFile::encodeName(valid);
    switch (kind) {
    case InPlaceOfAFile::Fifo:
        return ::mkfifo(place.constData(), 0600) == 0;
    case InPlaceOfAFile::LinkToZero:
        return ::symlink("/dev/zero", place.constData()) == 0;
    case InPlaceOfAFile::LinkToFifo:
        return ::mkfifo(other.constData(), 0600) == 0 &&
               ::symlink(other.constData(), place.constData()) == 0;
    case InPlaceOfAFile::LinkToValid:
        return ::symlink(other.constData(), place.constData()) == 0;
    case InPlaceOfAFile::Directory:
        return ::mkdir(place.constData(), 0700) == 0;
    case InPlaceOfAFile::Oversized:
        return QFile::copy(valid, path) && ::truncate(place.constData(), limit + 1) == 0;
    }
    return false;
}
