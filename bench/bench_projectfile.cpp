// Load and save times of project files with growing numbers of file entries.
// Usage: bench_projectfile [rows...]   (default 1000 10000 100000)
#include "core/project/ProjectFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times a save and then a load of the same file for each size, with a fresh Project on both sides.
// Destinations and runs stay at 20 and 10, so only the file entries grow from one size to the
// next. The row count after loading is the one check of the round trip, and a mismatch ends the
// run with exit code 1.
void fillProject(Project &project, int rows)
{
    for (int i = 0; i < 20; ++i)
        project.tblDirs.InsertRow(
            {QStringLiteral("ziel%1").arg(i), QStringLiteral("/srv/out/%1").arg(i)});
    for (int i = 0; i < 10; ++i)
        project.tblPostRuns.InsertRow({QString::number(i), QStringLiteral("/usr/bin/iscc"),
                                       QStringLiteral("setup%1.iss").arg(i), QString(),
                                       QStringLiteral("CaptureOutput ")});
    // One arg() fills both %1 marks, and the destinations are taken in turn: row 27 is
    // module27/lib27.so for {ziel7}.
    for (int i = 0; i < rows; ++i)
        project.tblFiles.InsertRow({QStringLiteral("/build/release/module%1/lib%1.so").arg(i),
                                    QStringLiteral("{ziel%1}").arg(i % 20), QString(),
                                    QStringLiteral("IncludeSubDirs CheckFileVersion ")});
}

// Nanoseconds are read and then divided, so work shorter than 1 ms still shows as a fraction.
double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &argument : app.arguments().mid(1))
        sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};

    // Holds the files of all sizes until main returns, then removes them.
    QTemporaryDir dir;
    std::printf("%10s %12s %12s %14s\n", "rows", "save ms", "load ms", "file bytes");
    for (const int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("bench%1.prj").arg(rows));
        Project project;
        fillProject(project, rows);
        const double save = millisecondsOf([&] { SaveProject(project, path); });
        Project loaded;
        const double load = millisecondsOf([&] { LoadProject(loaded, path); });
        if (loaded.tblFiles.RowCount() != rows) {
            std::fprintf(stderr, "loaded %d rows, expected %d\n", loaded.tblFiles.RowCount(), rows);
            return 1;
        }
        std::printf("%10d %12.1f %12.1f %14lld\n", rows, save, load, QFileInfo(path).size());
    }
    return 0;
}
