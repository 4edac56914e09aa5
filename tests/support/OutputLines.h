#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines a program wrote (UTF-8, each ended by a line feed).
inline QStringList linesOf(const QByteArray &output)
{
    QStringList lines = QString::fromUtf8(output).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines of the post-copy operation numbered 1, as a run writes them.
inline QStringList operationLines(const QByteArray &output)
{
    QStringList lines;
    for (const QString &line : linesOf(output)) {
        if (line.contains(u"Vorgang (1)"))
            lines << line;
    }
    return lines;
}
