/*
 * Works on paths as text, splitting at slashes and dropping or resolving steps; only the search
 * for a temporary directory asks the file system. ReadLexically turns a path into steps,
 * StepsBelow compares two such lists, and PathReadBelow builds a path from the outcome. As links
 * are not looked at, the outcome tells how a path reads, not where it leads.
 */
#include "SystemPaths.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <utility>

QString AddTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QByteArray AddTrailingSlash(const QByteArray &path)
{
    return path.isEmpty() || path.endsWith('/') ? path : path + '/';
}

QString StripTrailingSlash(const QString &path)
{
    // Turns "/" into the empty text, while WithoutTrailingSlashes keeps the root.
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

namespace {

template <typename Path> Path withoutTrailingSlashes(Path path)
{
    while (path.size() > 1 && path.back() == u'/')
        path.chop(1);
    return path;
}

} // namespace

QString WithoutTrailingSlashes(QString path)
{
    return withoutTrailingSlashes(std::move(path));
}

QByteArray WithoutTrailingSlashes(QByteArray path)
{
    return withoutTrailingSlashes(std::move(path));
}

QByteArray WithoutEmptySteps(QByteArray path)
{
    // Asked for every placed file: most paths have nothing to drop.
    if (!path.contains("//") && !path.contains("/.") && !path.endsWith('/'))
        return path;
    QList<QByteArray> kept;
    for (const QByteArray &step : path.split('/')) {
        if (!step.isEmpty() && step != ".")
            kept.append(step);
    }
    const QByteArray joined = kept.join('/');
    // Where no step is left, "//" gives "/" and "./" gives ".".
    return path.startsWith('/') ? '/' + joined : joined.isEmpty() ? QByteArrayLiteral(".") : joined;
}

bool IsPlainAbsolutePath(const QByteArray &path)
{
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    // The leading slash is cut off, as it would give an empty first step. "/" alone still leaves
    // one and is refused, as is "/a/".
    for (const QByteArray &step : path.mid(1).split('/')) {
        if (step.isEmpty() || step == "." || step == "..")
            return false;
    }
    return true;
}

QString DirectoryPart(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so this takes 0 characters and FileNamePart starts at
    // 0: the two parts join to the whole path.
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString FileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

LexicalPath ReadLexically(const QByteArray &path)
{
    LexicalPath read;
    read.absolute = path.startsWith('/');
    for (qsizetype at = 0; at <= path.size();) {
        qsizetype end = path.indexOf('/', at);
        if (end < 0)
            end = path.size();
        const QByteArrayView step(path.constData() + at, end - at);
        // "a/../../b" reads as the steps ".." and "b": the first ".." takes back "a", the second
        // finds nothing to take back and stays, as the path is relative.
        if (step == "..") {
            if (!read.steps.isEmpty() && read.steps.constLast() != "..")
                read.steps.removeLast();
            else if (!read.absolute)
                read.steps.append(step.toByteArray());
        } else if (!step.isEmpty() && step != ".") {
            read.steps.append(step.toByteArray());
        }
        at = end + 1;
    }
    return read;
}

std::optional<QByteArrayList> StepsBelow(const LexicalPath &path, const LexicalPath &directory)
{
    const qsizetype shared = directory.steps.size();
    // The length is checked before std::equal, which reads as many steps of path as directory has.
    // Whole steps are compared, so "/ab" is not below "/a".
    if (path.absolute != directory.absolute || path.steps.size() < shared ||
        !std::equal(directory.steps.cbegin(), directory.steps.cend(), path.steps.cbegin()))
        return std::nullopt;
    return path.steps.mid(shared);
}

std::optional<QByteArrayList> StepsBelow(const QByteArray &path, const QByteArray &directory)
{
    return StepsBelow(ReadLexically(path), ReadLexically(directory));
}

QByteArray PathReadBelow(const QByteArray &path, const QByteArray &directory)
{
    // An empty directory would read as a relative path without steps, and every relative path
    // would seem to lie below it.
    const std::optional<QByteArrayList> steps =
        directory.isEmpty() ? std::nullopt : StepsBelow(path, directory);
    if (!steps)
        return AddTrailingSlash(path);
    // With directory "/a/b", the path "/a/x/../b/c" gives "/a/b/c/".
    QByteArray read = AddTrailingSlash(directory);
    for (const QByteArray &step : *steps)
        read += step + '/';
    return read;
}

namespace {

// Asked for every expanded text: one stat, without a QFileInfo around it,
// and mostly for the same path, whose bytes are kept.
bool isDirectory(const QString &path)
{
    static thread_local QString lastPath;
    static thread_local QByteArray lastBytes;
    // Only the encoded name is kept; stat runs each time, so a directory made or removed since is
    // noticed.
    if (path != lastPath || lastBytes.isEmpty()) {
        lastPath = path;
        lastBytes = QFile::encodeName(path);
    }
    struct stat st;
    return ::stat(lastBytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QString TempDirFrom(std::initializer_list<const char *> variables, const QString &fallback)
{
    // Asked for every expanded text: a variable that is not set costs no text
    // (and without Qt's lock: no other thread changes the environment).
    for (const char *variable : variables) {
        const char *set = std::getenv(variable);
        if (!set || !*set)
            continue;
        // As qEnvironmentVariable reads it, without a second look.
        const QString value = QString::fromLocal8Bit(set);
        if (isDirectory(value))
            return value;
    }
    // Look before creating, which costs one system call instead of three
    // when the directory is there.
    if (isDirectory(fallback))
        return fallback;
    return QDir().mkpath(fallback) && isDirectory(fallback) ? fallback : QString();
}

QString DisplayPath(const QByteArray &path)
{
    // Replaced bytes cannot be got back from the text, so it is for showing, not for opening the
    // file.
    return QString::fromUtf8(path);
}
