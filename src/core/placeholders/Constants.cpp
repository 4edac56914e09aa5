/*
 * Lists the placeholders of a project with their current values, for display or as text.
 * ConstantsRows expands the built-in ones first and then adds one row for each entry of the
 * project's directory table, in table order; PrintConstants writes those rows out.
 */
#include "Constants.h"

#include "Placeholders.h"
#include "core/project/Project.h"
#include "core/text/TextRules.h"

#include <QTextStream>

QList<ConstantRow> ConstantsRows(Project &project)
{
    ClearStoredTime();
    // "{%SELF%}" is shown for the lower-case form it is expanded from: both
    // mean the same.
    const std::pair<QString, QString> builtIns[] = {
        {QStringLiteral("{%SELF%}"), QStringLiteral("{%self%}")},
        {QStringLiteral("{%TEMP%}"), QStringLiteral("{%TEMP%}")},
        {QStringLiteral("{%DATE%}"), QStringLiteral("{%DATE%}")},
        {QStringLiteral("{%TIME%}"), QStringLiteral("{%TIME%}")},
        {QStringLiteral("{%COMSPEC%}"), QStringLiteral("{%COMSPEC%}")},
        {QStringLiteral("{%SOLLVERSION%}"), QStringLiteral("{%SOLLVERSION%}")},
        {QStringLiteral("{%INNOSETUPPATH%}"), QStringLiteral("{%INNOSETUPPATH%}")},
    };
    QList<ConstantRow> rows;
    for (const auto &[placeholder, expanded] : builtIns)
        rows.append({placeholder, ExpandPlaceholders(project, expanded)});

    ProjectTable &dirs = project.tblDirs;
    if (dirs.RowCount() == 0)
        return rows;
    // The loop moves the current row of a table that belongs to the project, so the position is
    // kept here and restored afterwards.
    const ProjectTable::Bookmark bookmark = dirs.GetBookmark();
    for (dirs.MoveFirst(); !dirs.AtEnd(); dirs.MoveNext()) {
        const QString name = TrimControls(dirs.ColumnText(DirsCol::name));
        const QString directory = dirs.ColumnText(DirsCol::verzeichnis);
        // A directory named "app" is listed as "{APP}"; its path may itself hold placeholders and
        // is expanded too.
        rows.append({u'{' + UpperAsciiLetters(name) + u'}',
                     TrimControls(ExpandPlaceholders(project, directory))});
    }
    dirs.GotoBookmark(bookmark);
    return rows;
}

void PrintConstants(Project &project, QTextStream &out)
{
    for (const ConstantRow &row : ConstantsRows(project))
        out << row.placeholder << u'\t' << row.value << u'\n';
}
