#pragma once

#include "core/project/Project.h"

#include <QStringList>

// Fills tblDirs with rows given as name, directory, name, directory ... in
// table order. Each insert goes before the current row, so the rows are
// inserted from the last to the first.
inline void AddDestinations(Project &project, const QStringList &namesAndDirectories)
{
    for (qsizetype i = namesAndDirectories.size() - 2; i >= 0; i -= 2)
        project.tblDirs.InsertRow({namesAndDirectories.at(i), namesAndDirectories.at(i + 1)});
}

// Makes the second row of tblDirs current and returns its bookmark.
inline ProjectTable::Bookmark SecondRowCurrent(Project &project)
{
    project.tblDirs.MoveFirst();
    project.tblDirs.MoveNext();
    return project.tblDirs.GetBookmark();
}
