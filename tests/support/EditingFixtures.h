#pragma once

// Small helpers of the editing tests: real files and a table column at once.
#include "core/project/ProjectTable.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Creates path with content, and its directories first.
inline void touch(const QString &path, const QByteArray &content = {})
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

inline QStringList tableColumn(const ProjectTable &table, int column)
{
    QStringList texts;
    for (int row = 1; row <= table.RowCount(); ++row)
        texts << table.CellText(row, column);
    return texts;
}
