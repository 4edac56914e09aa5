/*
 * Passes the fields of the current row through a callback and writes them back, marking the
 * project as modified, only when the callback confirms. Until then the row's texts live in a
 * separate PostRunFields, so a cancelled edit leaves them untouched.
 */
#include "PostRunEditing.h"

#include "core/project/Project.h"

void EditPostRun(Project &project, const std::function<bool(PostRunFields &)> &edit)
{
    ProjectTable &table = project.tblPostRuns;
    // Taken before the edit, since posting the row may move it.
    const ProjectTable::Bookmark remembered = table.GetBookmark();
    const bool wasEmpty = table.RowCount() == 0;
    if (wasEmpty)
        table.InsertRow({QStringLiteral("1")});

    const QString flags = table.ColumnText(PostRunsCol::flags);
    PostRunFields fields{table.ColumnText(PostRunsCol::cmdline),
                         table.ColumnText(PostRunsCol::params),
                         table.ColumnText(PostRunsCol::workdir), HasFlag(flags, CaptureOutput),
                         HasFlag(flags, Deactivated)};
    if (edit(fields)) {
        table.EditRow();
        table.SetColumnText(PostRunsCol::cmdline, fields.cmdline);
        table.SetColumnText(PostRunsCol::params, fields.params);
        table.SetColumnText(PostRunsCol::workdir, fields.workdir);
        QString newFlags;
        if (fields.captureOutput)
            newFlags = AddFlag(newFlags, CaptureOutput);
        if (fields.deactivated)
            newFlags = AddFlag(newFlags, Deactivated);
        table.SetColumnText(PostRunsCol::flags, newFlags);
        table.PostRow();
        project.ProjectModified = true;
    }
    // A bookmark taken from an empty table stands for no row; the inserted row simply stays
    // current.
    if (!wasEmpty)
        table.GotoBookmark(remembered);
}
