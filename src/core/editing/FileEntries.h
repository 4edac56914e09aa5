#pragma once

#include "core/editing/FileListModel.h"
#include "core/project/Project.h"

#include <QSet>
#include <QStringList>

#include <functional>

// The file entries as the page of destinations and files changes them: the
// file list refilled from tblFiles and written back, drops of files and
// directories, and the values of the file settings dialog. New rows go where
// InsertRow puts them, so the table order is the one the deploy run sees.

// Empties list and refills it from files; files is left on its last row.
void FillFileList(ProjectTable &files, FileListModel &list);
// Empties files and rewrites it from the lines in the order of the entries,
// whatever the list is sorted by.
void StoreFileList(ProjectTable &files, const FileListModel &list);

// Answers "is this source already listed?" for the rows of one drop from a
// set instead of a walk per file. Every answer leaves the table where the walk
// would: on its last row, at its end.
class FileListIndex
{
public:
    explicit FileListIndex(ProjectTable &files);
    // True when some row's source equals path, ignoring the case of a to z.
    bool IsFileInList(const QString &path);
    // Takes in the source of the row just inserted (the current one).
    void RowInserted();

private:
    ProjectTable &m_files;
    QSet<QString> m_sources;
};

bool IsFileInList(ProjectTable &files, const QString &path);

// What the directory dialog answered for one dropped directory.
struct DirectoryDecision
{
    bool confirmed = false;
    bool eachFile = true; // first choice: every file of the tree on its own
    bool includeSubDirs = false;
};
using DecideDirectory = std::function<DirectoryDecision(const QString &directoryName)>;

// One file of a dropped tree: {main} followed by its directory relative to
// parentPath; asks first when the source is already listed.
void AddDroppedFile(Project &project, FileListIndex &index, const QString &file,
                    const QString &parentPath);
// The rows of one drop on the file list, in delivered order; the list is not
// refilled here.
void AddDroppedPaths(Project &project, const QStringList &paths, const DecideDirectory &decide);
// One destination without a name per dropped directory; other paths are
// skipped.
void AddDroppedDestinations(Project &project, const QStringList &paths);

// The texts and boxes of the file settings dialog.
struct FileSettings
{
    QString source;
    QString destination;
    QString targetName;
    Qt::CheckState includeSubdirs = Qt::Unchecked;
    Qt::CheckState fileVersionCheck = Qt::Unchecked;
};
// Writes a confirmed dialog into the selected lines: for one line every text
// and the flag that fits a pattern or a single file; for several lines only
// the texts that were filled in, and both flags as ticked.
void ApplyFileSettings(FileListModel &list, const QList<int> &rows, const FileSettings &settings);
