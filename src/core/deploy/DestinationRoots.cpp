/*
 * Finds which of a project's destination directories holds a given directory. The expanded list is
 * kept sorted by number of steps and rebuilt when tblDirs reports another content version, so the
 * first match is the deepest.
 */
#include "DestinationRoots.h"

#include "core/placeholders/Placeholders.h"
#include "core/project/Project.h"
#include "core/system/WineDrives.h"

#include <QFile>

#include <algorithm>

QString DestinationRoots::rootOf(Project &project, const QString &directory)
{
    if (!m_expanded || project.tblDirs.ContentVersion() != m_version)
        expand(project);
    else if (directory == m_lastDirectory)
        return m_lastRoot;
    m_lastDirectory = directory;
    m_lastRoot.clear();
    const LexicalPath path = ReadLexically(QFile::encodeName(directory));
    for (const Root &root : std::as_const(m_roots)) {
        if (StepsBelow(path, root.path)) {
            m_lastRoot = root.text;
            break;
        }
    }
    return m_lastRoot;
}

void DestinationRoots::expand(Project &project)
{
    ProjectTable &dirs = project.tblDirs;
    m_roots.clear();
    for (int row = 1; row <= dirs.RowCount(); ++row) {
        const QString reference = u'{' + dirs.CellText(row, DirsCol::name) + u'}';
        const QString expanded = ExpandPlaceholders(project, reference);
        const QString text = LinuxPath(expanded);
        // An expansion equal to its own reference was not resolved, so the row offers no
        // directory.
        if (!text.isEmpty() && expanded != reference)
            m_roots.append({text, ReadLexically(QFile::encodeName(text))});
    }
    // With "/srv" and "/srv/app" listed, "/srv/app/bin" has to meet "/srv/app" first. Equal depths
    // keep their table order.
    std::stable_sort(m_roots.begin(), m_roots.end(), [](const Root &a, const Root &b) {
        return a.path.steps.size() > b.path.steps.size();
    });
    m_expanded = true;
    m_version = dirs.ContentVersion();
    // The remembered answer belonged to the old list.
    m_lastDirectory.clear();
}
