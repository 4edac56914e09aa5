#pragma once

#include "core/system/SystemPaths.h"

#include <QList>
#include <QString>

class Project;

// The destination directories of a project as its entries name them (each
// row's "{name}" expanded, its drive resolved), to find the one that holds an entry's directory:
// from there on, no link found in the target is followed. Expanded again
// only when tblDirs has changed (its ContentVersion); the directory asked
// last is answered without a search, as entries in a row mostly share one.
class DestinationRoots
{
public:
    // The destination directory whose text holds directory as their texts
    // read (ReadLexically: empty steps and "." are none, ".." takes back a
    // step), the one of most steps where several do; empty when none does,
    // so that directory is taken as it stands.
    QString rootOf(Project &project, const QString &directory);

private:
    struct Root
    {
        QString text;
        LexicalPath path;
    };

    void expand(Project &project);

    bool m_expanded = false;
    quint64 m_version = 0;
    QList<Root> m_roots; // the most steps first
    QString m_lastDirectory;
    QString m_lastRoot;
};
