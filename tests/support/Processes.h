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

// Live processes whose environment holds WINEPREFIX=prefix: the Wine programs,
// wineserver and Wine's own services of that prefix, found by what they
// inherited, so also those that left the group they were started in.
inline QStringList livingProcessesOfWinePrefix(const QString &prefix)
{
    const QByteArray variable = "WINEPREFIX=" + QFile::encodeName(prefix);
    QStringList living;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(variable) &&
            processRuns(entry))
            living << entry;
    }
    return living;
}
