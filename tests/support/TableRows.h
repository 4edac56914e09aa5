#pragma once

#include "core/project/ProjectTable.h"

#include <QStringList>

// Each row of a table as its cells joined by separator, in table order, for
// comparing whole tables.
inline QStringList rows(const ProjectTable &table, QChar separator = u'|')
{
    QStringList texts;
    for (int row = 1; row <= table.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.ColumnCount(); ++column)
            cells << table.CellText(row, column);
        texts << cells.join(separator);
    }
    return texts;
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
