#include "ProgramLookup.h"

#include <QByteArrayList>
#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The directories a shell searches: PATH, or, unset, the system's default.
QByteArrayList searchPath()
{
    if (const char *path = std::getenv("PATH"))
        return QByteArray(path).split(':');
    const size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return {};
    QByteArray path(qsizetype(size), '\0');
    ::confstr(_CS_PATH, path.data(), size);
    path.chop(1); // its terminating NUL
    return path.split(':');
}

// Execute permission as the kernel grants it to this process, so that a
// file the start would refuse is passed over, as a shell does.
bool isExecutableFile(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::faccessat(AT_FDCWD, path.constData(), X_OK, AT_EACCESS) == 0;
}

} // namespace

std::optional<QString> FindProgram(const QString &program)
{
    if (program.contains(u'/'))
        return program;
    if (program.isEmpty())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(program);
    for (QByteArray directory : searchPath()) {
        if (directory.isEmpty())
            directory = ".";
        if (!directory.endsWith('/'))
            directory += '/';
        const QByteArray candidate = directory + name;
        if (isExecutableFile(candidate))
            return QFile::decodeName(candidate);
    }
    return std::nullopt;
}
