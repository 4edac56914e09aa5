// CopyTree speed: copies a whole tree (all files, all sub-directories) and
// prints the time it took. bench/copytree.sh builds a tree and compares this
// with cp -r.
// Usage: bench_copytree <source directory> <target directory> [pattern]
#include "core/files/pipeline/TreeCopy.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "Usage: %s <source directory> <target directory> [pattern]\n",
                     argv[0]);
        return 2;
    }
    const QString source = QFile::decodeName(argv[1]);
    const QString target = QFile::decodeName(argv[2]);
    const QString pattern = argc > 3 ? QFile::decodeName(argv[3]) : QStringLiteral("*.*");
    QElapsedTimer timer;
    timer.start();
    const bool copied = CopyTree(source, pattern, target, true);
    const qint64 ns = timer.nsecsElapsed();
    std::printf("CopyTree: %.3f s%s\n", double(ns) / 1e9, copied ? "" : " (with failures)");
    return copied ? 0 : 1;
}
