#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <initializer_list>
#include <optional>

// Paths, the temporary directory and the program's own location. Paths use
// '/' as separator; the directory part of a path is everything up to and
// including its last '/'. The platform-specific sources of these values live
// in SystemPaths_linux.cpp.

// An empty path stays empty; otherwise one separator is appended unless it
// ends in one.
QString AddTrailingSlash(const QString &path);
QByteArray AddTrailingSlash(const QByteArray &path); // the same on a path's bytes
// The path without one trailing separator; a second trailing one remains.
QString StripTrailingSlash(const QString &path);
// The path without any trailing separators; the root stays "/".
QString WithoutTrailingSlashes(QString path);
QByteArray WithoutTrailingSlashes(QByteArray path); // the same on a path's bytes
// The path without empty and "." steps ("/a//b/./c" is "/a/b/c"), which
// lexically name the same file; a ".." step stays, as a link before it
// would lead elsewhere than the text reads.
QByteArray WithoutEmptySteps(QByteArray path);
// True for an absolute path whose every step is a name: no empty step, no
// "." or "..", no NUL byte (the system would end the path there).
bool IsPlainAbsolutePath(const QByteArray &path);
// Everything up to and including the last separator; empty when there is none.
QString DirectoryPart(const QString &path);
// Everything after the last separator; the whole path when there is none.
QString FileNamePart(const QString &path);

// A path as its text reads, step by step: an empty step ("a//b") and "."
// are none, and ".." takes back the step before it (at the root it stays
// there, "/.." is "/"; at the start of a relative path it is a step of its
// own). Links play no part, so "d/link/.." reads as "d" whatever the link
// points to.
struct LexicalPath
{
    bool absolute = false;
    QByteArrayList steps;
};
LexicalPath ReadLexically(const QByteArray &path);
// The steps of path that follow those of directory, where path lies in
// directory (or is it) as their texts read; nullopt where it lies elsewhere,
// also between an absolute and a relative path.
std::optional<QByteArrayList> StepsBelow(const LexicalPath &path, const LexicalPath &directory);
std::optional<QByteArrayList> StepsBelow(const QByteArray &path, const QByteArray &directory);
// The directory path as it reads below directory: directory and the steps
// below it, each ending in "/"; path as it stands (ending in "/") where it
// does not lie below directory, or that is empty.
QByteArray PathReadBelow(const QByteArray &path, const QByteArray &directory);

// The value of the first variable that names an existing directory, as it
// stands; otherwise fallback, created with its parents when missing; the
// empty text when it cannot be created.
QString TempDirFrom(std::initializer_list<const char *> variables, const QString &fallback);
// TEMP, TMP, TMPDIR, then /tmp.
QString GetTempDir();

// Where the program may keep data that can be made again: XDG_CACHE_HOME
// when it is an absolute path, else ~/.cache where HOME names an existing
// directory other than the root; empty otherwise (nothing is kept then).
QString UserCacheDirectory();
// Where the program keeps what it must remember between runs: the same with
// XDG_STATE_HOME and ~/.local/state.
QString UserStateDirectory();
// Why the directory of variable (XDG_CACHE_HOME, XDG_STATE_HOME) above is
// empty, as a box quotes it: the variable names no absolute path, and what
// is wrong with HOME.
QString NoUserDirectoryReason(const char *variable);

// The command interpreter: COMSPEC when set, otherwise /bin/sh.
QString CommandInterpreter();
// The directory that holds the running executable, without a trailing
// separator except for the root.
QString ProgramDirectory();

// A path as the user sees it: bytes that are not UTF-8 show as U+FFFD.
QString DisplayPath(const QByteArray &path);
