#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// What /proc tells of a process: its state letter and its process group.
struct ProcessStat
{
    char state = 0; // 0 when the process is gone
    int group = 0;
};

inline ProcessStat processStat(const QString &pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    // After the name in parentheses: state, ppid, pgrp.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 3 || fields[0].isEmpty())
        return {};
    return {fields[0].at(0), fields[2].toInt()};
}

// Alive and not yet a zombie.
inline bool processRuns(const QString &pid)
{
    const char state = processStat(pid).state;
    return state != 0 && state != 'Z' && state != 'X';
}

// Processes of the group that are still alive; zombies have ended already.
inline QStringList livingMembersOfGroup(int group)
{
    QStringList living;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        if (processStat(entry).group == group && processRuns(entry))
            living << entry;
    }
    return living;
}
