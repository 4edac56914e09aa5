/*
 * Sends report bytes one of three ways, chosen from the path's form and then from stat: to a
 * descriptor already open, in place to something that is no regular file, or into a temporary file
 * that takes the target's place. checkPlace and write make the same choice separately, so a change
 * to one needs the same change in the other. checkPlace's answer holds only for the moment of the
 * call, which is why write reports its own errors. Both set error only when they return false.
 */
#include "ReportFile.h"

#include "core/system/FileDescriptor.h"
#include "core/system/SystemError.h"
#include "core/system/WriteAll.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The descriptor a path names by its form alone, or -1.
int namedDescriptor(const QString &path)
{
    if (path == u"/dev/stdout")
        return STDOUT_FILENO;
    if (path == u"/dev/stderr")
        return STDERR_FILENO;
    // "/dev/fd/3" gives 3; "/dev/fd/3x" and a bare "/dev/fd/" fail the number test and are then
    // handled as ordinary paths.
    for (const QString &prefix : {u"/dev/fd/"_s, u"/proc/self/fd/"_s}) {
        bool number = false;
        const int fd = path.startsWith(prefix) ? path.mid(prefix.size()).toInt(&number) : -1;
        if (number && fd >= 0)
            return fd;
    }
    return -1;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

bool ReportFile::checkPlace(const QString &path, QString *error)
{
    if (const int fd = namedDescriptor(path); fd >= 0) {
        // One call answers both questions: it fails when the descriptor is not open, and otherwise
        // returns the access mode.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1) {
            *error = u"%1 ist nicht geöffnet (%2)"_s.arg(quoted(path), SystemErrorText(errno));
            return false;
        }
        // The access mode is a field of values, not single bits, so it is masked and compared;
        // write-only and read-write both pass.
        if ((flags & O_ACCMODE) == O_RDONLY) {
            *error = u"%1 ist nicht zum Schreiben geöffnet"_s.arg(quoted(path));
            return false;
        }
        return true;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // stat follows symbolic links, so a link is judged by what it points to. When stat fails, the
    // directory test below decides.
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *error = u"%1 ist ein Verzeichnis"_s.arg(quoted(path));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            if (::access(name.constData(), W_OK) != 0) {
                *error = u"in %1 kann nicht geschrieben werden (%2)"_s.arg(quoted(path),
                                                                           SystemErrorText(errno));
                return false;
            }
            return true;
        }
    }
    // Replaced through a temporary file: its directory must take one.
    const QString directory = QFileInfo(QFileInfo(path).canonicalFilePath().isEmpty()
                                            ? path
                                            : QFileInfo(path).canonicalFilePath())
                                  .absolutePath();
    const QByteArray dir = QFile::encodeName(directory);
    if (::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = u"das Verzeichnis %1 gibt es nicht"_s.arg(quoted(directory));
        return false;
    }
    // Making a new name in a directory takes search permission as well as write permission.
    if (::access(dir.constData(), W_OK | X_OK) != 0) {
        *error = u"in das Verzeichnis %1 kann nicht geschrieben werden (%2)"_s.arg(
            quoted(directory), SystemErrorText(errno));
        return false;
    }
    return true;
}

bool ReportFile::write(const QString &path, const QByteArray &bytes, QString *error)
{
    int code = 0;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (const int fd = namedDescriptor(path); fd >= 0) {
        // The descriptor was open before this call and stays open after it.
        code = WriteAll(fd, bytes);
    } else if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A named pipe waits here for its reader.
        const FileDescriptor fd(::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        code = fd.isOpen() ? WriteAll(fd.get(), bytes) : errno;
    } else {
        // Without a successful commit the temporary file is discarded, so a short write leaves the
        // old report as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            *error = file.errorString();
            return false;
        }
    }
    if (code != 0)
        *error = SystemErrorText(code);
    return code == 0;
}
