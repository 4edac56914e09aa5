// Loads arbitrary bytes as a project file, saves the result and loads that
// again: nothing may crash, and the second load must give back every row,
// destinations and entries in their order.
#include "core/project/ProjectFile.h"

#include "TableRows.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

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
    if (second.ReferenceFile != first.ReferenceFile ||
        rows(second.tblDirs, QChar(0)) != rows(first.tblDirs, QChar(0)) ||
        rows(second.tblFiles, QChar(0)) != rows(first.tblFiles, QChar(0)) ||
        sorted(rows(second.tblPostRuns, QChar(0))) != sorted(rows(first.tblPostRuns, QChar(0))))
        std::abort();
    return 0;
}
