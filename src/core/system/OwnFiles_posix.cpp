/*
 * Reads and replaces files and creates directories with plain POSIX calls, reporting failure as an
 * errno value and success as 0. Descriptors are held by FileDescriptor, so early returns close
 * them. The second MakePrivateDirectory only turns the first one's code and failed step into text.
 * WriteOwnFile does not create its directory, so that must exist beforehand.
 */
#include "core/system/OwnFiles.h"

#include "core/system/FileDescriptor.h"
#include "core/system/SystemError.h"
#include "core/system/WriteAll.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int ReadOwnFile(const QByteArray &path, QByteArray *data)
{
    data->clear();
    const FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    if (st.st_size > MaxOwnFileSize)
        return EFBIG;
    data->resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < data->size()) {
        const ssize_t n = ::read(fd.get(), data->data() + done, size_t(data->size() - done));
        if (n > 0) {
            done += n;
        } else if (n == 0 || errno != EINTR) {
            // At an early end of file read sets no errno, so EIO stands in for it; an interrupted
            // read is simply repeated.
            const int error = n == 0 ? EIO : errno;
            data->clear();
            return error;
        }
    }
    return 0;
}

int MakePrivateDirectory(const QByteArray &directory, int ownSteps, QByteArray *unmade)
{
    QList<qsizetype> ends;
    int firstError = 0;
    QByteArray firstUnmade;
    // Starting at index 1 skips the root: "/a/b/" gives the ends 2 and 4, so the steps "/a" and
    // "/a/b". A failed mkdir does not stop the walk, since a later step may exist already.
    for (qsizetype end = directory.indexOf('/', 1); end >= 0;
         end = directory.indexOf('/', end + 1)) {
        const QByteArray step = directory.left(end);
        if (::mkdir(step.constData(), 0700) != 0 && errno != EEXIST && firstError == 0) {
            firstError = errno;
            firstUnmade = step;
        }
        ends.append(end);
    }
    // With three steps and ownSteps 1 only the last is looked at; with 0 no mode is changed.
    for (qsizetype i = std::max<qsizetype>(0, ends.size() - ownSteps); i < ends.size(); ++i) {
        // Not through a link the user put there: what it leads to is theirs.
        const QByteArray path = directory.left(ends.at(i));
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0 &&
            st.st_uid == ::geteuid())
            ::chmod(path.constData(), 0700);
    }
    struct stat st;
    const int error = ::stat(directory.constData(), &st) != 0 ? errno
                      : S_ISDIR(st.st_mode)                   ? 0
                                                              : ENOTDIR;
    if (error != 0 && unmade)
        *unmade = firstError != 0 ? firstUnmade : directory;
    // A missing directory is explained by the step that failed first; other errors stay as stat
    // gave them.
    return error == ENOENT && firstError != 0 ? firstError : error;
}

bool MakePrivateDirectory(const QByteArray &directory, int ownSteps, QString *error)
{
    QByteArray unmade;
    const int code = MakePrivateDirectory(directory, ownSteps, &unmade);
    if (code != 0)
        *error = QStringLiteral("das Verzeichnis \"%1\" kann nicht angelegt werden: %2")
                     .arg(QFile::decodeName(unmade), SystemErrorText(code));
    return code == 0;
}

int WriteOwnFile(const QByteArray &directory, const QByteArray &name, const QByteArray &bytes)
{
    QByteArray temp = directory + ".neu-XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.isOpen())
        return errno;
    int error = WriteAll(fd.get(), bytes);
    // Closed before the rename, since an error that only close shows must leave the old file in
    // place.
    if (error == 0)
        error = fd.close();
    if (error == 0 && ::rename(temp.constData(), (directory + name).constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temp.constData());
    return error;
}
