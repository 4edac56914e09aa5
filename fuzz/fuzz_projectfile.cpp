// Loads arbitrary bytes as a project file, saves the result and loads that
// again: nothing may crash, and the second load must give back every row.
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace {

QStringList rows(const ProjectTable &table)
{
    QStringList texts;
    for (int row = 1; row <= table.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.ColumnCount(); ++column)
            cells << table.CellText(row, column);
        texts << cells.join(QChar(0));
    }
    return texts;
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

const QString input = QDir::tempPath() + QStringLiteral("/fuzz_projectfile_in.prj");
const QString output = QDir::tempPath() + QStringLiteral("/fuzz_projectfile_out.prj");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    QFile::remove(output);

    Project first;
    LoadProject(first, input);
    if (!SaveProject(first, output))
        std::abort();
    Project second;
    LoadProject(second, output);
    if (second.ReferenceFile != first.ReferenceFile
        || rows(second.tblDirs) != reversed(rows(first.tblDirs))
        || rows(second.tblFiles) != reversed(rows(first.tblFiles))
        || sorted(rows(second.tblPostRuns)) != sorted(rows(first.tblPostRuns)))
        std::abort();
    return 0;
}
