#pragma once

#include "ModifiedMark.h"
#include "ProjectTable.h"

// Column positions of the three tables, in their stored order.
namespace DirsCol {
enum
{
    name,
    verzeichnis
};
}
namespace FilesCol {
enum
{
    datei,
    ziel,
    zieldateiname,
    flags
};
}
namespace PostRunsCol {
enum
{
    Nr,
    cmdline,
    params,
    workdir,
    flags
};
}

// The one in-memory project: destinations, file entries, post-copy
// operations, the reference file of the version check, and whether there are
// unsaved changes. The table events keep ProjectModified up to date: every
// stored, edited or deleted row sets it; only loading and saving clear it.
class Project
{
public:
    Project();
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;

    ProjectTable tblDirs;
    ProjectTable tblFiles;
    ProjectTable tblPostRuns;
    QString ReferenceFile;
    // Whether a deploy removes what the last one put in the targets and this
    // one no longer does (StaleFiles.h).
    bool RemoveStaleFiles = false;
    QString ProjectPath;
    ModifiedMark ProjectModified;
    // What the last load could not take over (a refused row), one text each.
    // They stay until the project is loaded again or saved; while there are
    // any, a deploy reports them and copies nothing.
    QStringList LoadFaults;
};

// Flag words of the flags column.
inline const QString IncludeSubDirs = QStringLiteral("IncludeSubDirs");
inline const QString CheckFileVersion = QStringLiteral("CheckFileVersion");
inline const QString CaptureOutput = QStringLiteral("CaptureOutput");
inline const QString Deactivated = QStringLiteral("Deactivated");

// True when word occurs anywhere in flags, ignoring the case of a to z.
bool HasFlag(const QString &flags, const QString &word);
// flags with word and one blank appended, unless HasFlag already holds.
QString AddFlag(const QString &flags, const QString &word);

// Orders tblPostRuns by Nr; unset Nr last. The first row becomes current.
void SortByNr(ProjectTable &table);
