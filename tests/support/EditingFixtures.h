#pragma once

// Small helpers of the editing tests: real files and a table column at once.
#include "TestFiles.h"
#include "core/project/ProjectTable.h"

#include <QDir>
#include <QFile>
#include <QTest>

inline QStringList tableColumn(const ProjectTable &table, int column)
{
    QStringList texts;
    for (int row = 1; row <= table.RowCount(); ++row)
        texts << table.CellText(row, column);
    return texts;
}
