#include "FileEntries.h"

#include "core/files/walk/TreeWalk.h"
#include "core/system/SystemPaths.h"
#include "core/text/TextRules.h"
#include "core/ui/UserInterface.h"

namespace {

const QString mainReference = QStringLiteral("{main}");

void addEntry(Project &project, FileListIndex &index, const QStringList &values)
{
    const QString &source = values.constFirst();
    // The question comes up just for a source already listed. A refusal leaves the rows, the index
    // and the modified mark as they were.
    if (index.IsFileInList(source) &&
        !ShowMessageBox(
            QStringLiteral("Datei \"%1\" existiert bereits in der Liste. Trotzdem aufnehmen?")
                .arg(source),
            QStringLiteral("Abfrage")))
        return;
    project.tblFiles.InsertRow(values);
    // Must follow InsertRow() with no move in between, because the index reads the source from the
    // table's current row.
    index.RowInserted();
    project.ProjectModified = true;
}

// A partially checked box counts as not ticked.
bool isTicked(Qt::CheckState state)
{
    return state == Qt::Checked;
}

} // namespace

void FillFileList(ProjectTable &files, FileListModel &list)
{
    const BusyScope busy;
    // Gathered first and handed over in one call, so that the model sorts once and not per row.
    QList<FileLine> lines;
    lines.reserve(files.RowCount());
    for (files.MoveFirst(); !files.AtEnd(); files.MoveNext()) {
        lines << FileLine{files.ColumnText(FilesCol::datei), files.ColumnText(FilesCol::ziel),
                          files.ColumnText(FilesCol::zieldateiname),
                          files.ColumnText(FilesCol::flags)};
    }
    list.setLines(std::move(lines));
}

void StoreFileList(ProjectTable &files, const FileListModel &list)
{
    const BusyScope busy;
    files.ClearTable();
    // Each row goes before the one inserted last: the last entry first.
    const QList<FileLine> lines = list.linesInOrder();
    for (auto each = lines.crbegin(); each != lines.crend(); ++each) {
        const FileLine &line = *each;
        files.InsertRow({TrimControls(line[FilesCol::datei]), TrimControls(line[FilesCol::ziel]),
                         TrimControls(line[FilesCol::zieldateiname]),
                         TrimControls(line[FilesCol::flags])});
    }
}

FileListIndex::FileListIndex(ProjectTable &files) : m_files(files)
{
    // Table rows count from 1, so the loop includes RowCount(). Nothing takes a source out of the
    // set again, so an index fits the table only as long as rows are added and each one is
    // reported through RowInserted().
    m_sources.reserve(files.RowCount());
    for (int row = 1; row <= files.RowCount(); ++row)
        m_sources.insert(UpperAsciiLetters(files.CellText(row, FilesCol::datei)));
}

bool FileListIndex::IsFileInList(const QString &path)
{
    if (m_files.RowCount() > 0) {
        // Going to the last row and one step further sets the end mark; an empty table has no row
        // to go to and is left alone.
        m_files.MoveTo(m_files.RowCount());
        m_files.MoveNext();
    }
    return m_sources.contains(UpperAsciiLetters(path));
}

void FileListIndex::RowInserted()
{
    m_sources.insert(UpperAsciiLetters(m_files.ColumnText(FilesCol::datei)));
}

// Builds a whole index for one answer, reading every row. For several paths keep one
// FileListIndex, as AddDroppedPaths() does.
bool IsFileInList(ProjectTable &files, const QString &path)
{
    return FileListIndex(files).IsFileInList(path);
}

void AddDroppedFile(Project &project, FileListIndex &index, const QString &file,
                    const QString &parentPath)
{
    QString relative = StripTrailingSlash(DirectoryPart(file));
    // With parentPath "C:/src/" and the directory "C:/src/app", "app" remains and the destination
    // becomes "{main}/app". A directory outside parentPath keeps its full path.
    if (relative.startsWith(parentPath, Qt::CaseInsensitive))
        relative.remove(0, parentPath.size());
    addEntry(project, index, {file, mainReference + u'/' + relative});
}

void AddDroppedPaths(Project &project, const QStringList &paths, const DecideDirectory &decide)
{
    // One index for the whole drop, so a path also counts as listed when an earlier path of the
    // same drop brought it in.
    FileListIndex index(project.tblFiles);
    for (const QString &path : paths) {
        if (!IsDirectory(path)) {
            addEntry(project, index, {path, mainReference});
            continue;
        }
        const QString parentPath = DirectoryPart(path);
        const QString directoryName = FileNamePart(path);
        const DirectoryDecision decision = decide(directoryName);
        if (!decision.confirmed)
            continue;
        // Set on confirmation, before it is known whether the directory yields any row.
        project.ProjectModified = true;
        if (decision.eachFile) {
            EnumerateTree(
                path, parentPath,
                [&project, &index](const QString &file, const QString &parent) {
                    AddDroppedFile(project, index, file, parent);
                },
                [](const QString &, const QString &) {});
        } else {
            // The directory becomes a single pattern row: for "app" the source ends in "*.*" and
            // the destination is "{main}/app", with the target name left empty.
            const QString flags = decision.includeSubDirs ? AddFlag({}, IncludeSubDirs) : QString();
            addEntry(project, index,
                     {AddTrailingSlash(path) + QStringLiteral("*.*"),
                      mainReference + u'/' + directoryName, QString(), flags});
        }
    }
}

void AddDroppedDestinations(Project &project, const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!IsDirectory(path))
            continue;
        project.tblDirs.InsertRow({QString(), path});
        project.ProjectModified = true;
    }
}

void ApplyFileSettings(FileListModel &list, const QList<int> &rows, const FileSettings &settings)
{
    if (rows.size() == 1) {
        // The flags are built from nothing, so earlier ones do not survive. A source "*.txt" with
        // both boxes ticked gets IncludeSubDirs alone, "a.txt" gets CheckFileVersion alone.
        const bool pattern = HoldsWildcard(FileNamePart(settings.source));
        QString flags;
        if (pattern && isTicked(settings.includeSubdirs))
            flags = AddFlag(flags, IncludeSubDirs);
        if (!pattern && isTicked(settings.fileVersionCheck))
            flags = AddFlag(flags, CheckFileVersion);
        list.changeLines(
            rows,
            [&settings, &flags](FileLine &line) {
                line = {TrimControls(settings.source), TrimControls(settings.destination),
                        TrimControls(settings.targetName), flags};
            },
            true);
        return;
    }
    QString flags;
    if (isTicked(settings.includeSubdirs))
        flags = AddFlag(flags, IncludeSubDirs);
    if (isTicked(settings.fileVersionCheck))
        flags = AddFlag(flags, CheckFileVersion);
    // An empty field leaves the lines' text; one of blanks empties it.
    const auto setIfGiven = [](QString &text, const QString &given) {
        if (!given.isEmpty())
            text = TrimControls(given);
    };
    list.changeLines(
        rows,
        [&](FileLine &line) {
            setIfGiven(line[FilesCol::datei], settings.source);
            setIfGiven(line[FilesCol::ziel], settings.destination);
            setIfGiven(line[FilesCol::zieldateiname], settings.targetName);
            // Unlike the texts, the flags are replaced in every selected line; two unticked boxes
            // empty them.
            line[FilesCol::flags] = flags;
        },
        !settings.source.isEmpty());
}
