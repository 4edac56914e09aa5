#pragma once

#include <QString>

// Windows paths on Linux. A path that begins with a drive letter and a colon
// ("C:\Build\*.*", "d:/x", "D:") names what Wine programs see there: the
// target of the prefix's dosdevices/<letter>: link (WinePrefixPath), with
// "\" and "/" both separating the steps after it. Any other text is a Linux
// path and stays as it is, backslashes included.

// Whether text begins with an ASCII letter and a colon.
bool IsDrivePath(const QString &text);

struct DrivePath
{
    enum class Outcome
    {
        NotADrivePath, // path is the text as it stands
        Resolved,
        NoPrefix, // the prefix (may be empty: neither WINEPREFIX nor HOME) is no directory
        NoDrive,  // the prefix has no dosdevices/<letter>: for the drive
    };
    Outcome outcome = Outcome::NotADrivePath;
    QString path;   // empty for NoPrefix and NoDrive
    QString prefix; // the prefix looked in, for a drive path
};

// The Linux path of text. A relative link is read from dosdevices/, as the
// system reads it ("c:" -> "../drive_c" is <prefix>/drive_c); a directory
// in place of the link serves as well. Empty steps are dropped and a final
// separator is kept. "C:name" is "C:\name": Wine starts a program in the
// root of every drive but the current one, and Zielwerk's is on none.
DrivePath ResolveDrivePath(const QString &text);

// The path Zielwerk uses for text: ResolveDrivePath's; text as it stands
// where its drive does not resolve, for the lines that show it (the checks
// stop any run that would use it as a path).
QString LinuxPath(const QString &text);

// The Windows form of an absolute Linux path, as `winepath -w` gives it: the
// path read lexically ("//", ".", ".." steps), its deepest existing directory
// that is a drive's (the same directory by device and inode, A: before Z:)
// becomes "<letter>:\", the steps below follow with "\" between them, a
// final separator is kept. A path on no drive is "\\?\unix\..." as in Wine.
// Relative paths and the empty text stay as they are.
QString WindowsPath(const QString &linuxPath);
