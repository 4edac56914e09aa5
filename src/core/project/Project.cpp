/*
 * Ties the three tables of a project to its modified mark and handles the words in a flags text.
 * Each table event sets ProjectModified, and storing a row of tblPostRuns also puts that table
 * back in Nr order.
 */
#include "Project.h"

#include "core/text/TextRules.h"

Project::Project()
    : tblDirs({{QStringLiteral("name"), 100, false, true}, {QStringLiteral("verzeichnis"), 500}}),
      tblFiles({{QStringLiteral("datei"), 500},
                {QStringLiteral("ziel"), 500},
                {QStringLiteral("zieldateiname"), 500},
                {QStringLiteral("flags"), 500}}),
      tblPostRuns({{QStringLiteral("Nr"), 0, true},
                   {QStringLiteral("cmdline"), 500},
                   {QStringLiteral("params"), 500},
                   {QStringLiteral("workdir"), 500},
                   {QStringLiteral("flags"), 500}})
{
    // Every change marks the project, however it comes: the close query is
    // the only guard of unsaved work.
    const auto markModified = [this] { ProjectModified = true; };
    for (ProjectTable *table : {&tblDirs, &tblFiles, &tblPostRuns}) {
        table->afterEdit = markModified;
        table->afterPost = markModified;
        table->afterDelete = markModified;
    }
    // Replaces the handler set in the loop. The sort raises no event, so this cannot call itself;
    // afterwards the first row is current, whichever one was stored.
    tblPostRuns.afterPost = [this] {
        if (tblPostRuns.RowCount() > 0)
            SortByNr(tblPostRuns);
        ProjectModified = true;
    };
}

bool HasFlag(const QString &flags, const QString &word)
{
    return UpperAsciiLetters(flags).contains(UpperAsciiLetters(word));
}

QString AddFlag(const QString &flags, const QString &word)
{
    return HasFlag(flags, word) ? flags : flags + word + u' ';
}

void SortByNr(ProjectTable &table)
{
    table.SortByIntegerColumn(PostRunsCol::Nr);
}
