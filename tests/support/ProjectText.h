#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A row of the section DestDirs: the name entries write in braces, and the
// directory.
struct Destination
{
    QString name;
    QString directory;
};

// The text of a project file with the destinations, the given rows of the
// sections Files and PostRuns, and the reference file.
inline QByteArray projectText(const QList<Destination> &destinations, const QStringList &files,
                              const QStringList &postRuns = {}, const QString &reference = {})
{
    QString text = QStringLiteral("[Settings]\r\nFileVersionCheckSourceFile=%1\r\n").arg(reference);
    if (!postRuns.isEmpty())
        text += QStringLiteral("[PostRuns]\r\n");
    for (qsizetype i = 0; i < postRuns.size(); ++i)
        text += QStringLiteral("%1=%2\r\n").arg(QString::number(i), postRuns.at(i));
    text += QStringLiteral("[DestDirs]\r\n");
    for (qsizetype i = 0; i < destinations.size(); ++i)
        text += QStringLiteral("%1=%2;%3\r\n")
                    .arg(QString::number(i), destinations.at(i).name, destinations.at(i).directory);
    text += QStringLiteral("[Files]\r\n");
    for (qsizetype i = 0; i < files.size(); ++i)
        text += QStringLiteral("%1=%2\r\n").arg(QString::number(i), files.at(i));
    return text.toUtf8();
}

// The same with one destination "main" at destination.
inline QByteArray projectText(const QString &destination, const QStringList &files = {},
                              const QStringList &postRuns = {}, const QString &reference = {})
{
    return projectText(QList<Destination>{{QStringLiteral("main"), destination}}, files, postRuns,
                       reference);
}

// Writes such a project file at path (its directories created).
inline void writeProject(const QString &path, const QList<Destination> &destinations,
                         const QStringList &files)
{
    writeFile(path, projectText(destinations, files));
}

inline void writeProject(const QString &path, const QString &destination,
                         const QStringList &files = {}, const QStringList &postRuns = {},
                         const QString &reference = {})
{
    writeFile(path, projectText(destination, files, postRuns, reference));
}
