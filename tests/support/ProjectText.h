#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a project file with one destination "main" at destination, the
// given rows of the sections Files and PostRuns, and the reference file.
inline QByteArray projectText(const QString &destination, const QStringList &files = {},
                              const QStringList &postRuns = {}, const QString &reference = {})
{
    QString text = QStringLiteral("[Settings]\r\nFileVersionCheckSourceFile=%1\r\n").arg(reference);
    if (!postRuns.isEmpty())
        text += QStringLiteral("[PostRuns]\r\n");
    for (qsizetype i = 0; i < postRuns.size(); ++i)
        text += QStringLiteral("%1=%2\r\n").arg(QString::number(i), postRuns.at(i));
    text += QStringLiteral("[DestDirs]\r\n0=main;%1\r\n[Files]\r\n").arg(destination);
    for (qsizetype i = 0; i < files.size(); ++i)
        text += QStringLiteral("%1=%2\r\n").arg(QString::number(i), files.at(i));
    return text.toUtf8();
}

// Writes such a project file at path (its directories created).
inline void writeProject(const QString &path, const QString &destination,
                         const QStringList &files = {}, const QStringList &postRuns = {},
                         const QString &reference = {})
{
    writeFile(path, projectText(destination, files, postRuns, reference));
}
