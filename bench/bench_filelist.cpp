// Times the file list of the page of destinations and files: FillFileList
// from a table of many entries (sorted once by collation keys), StoreFileList
// back, and a drop of a directory tree taken file by file (first choice, no
// duplicates), with the refill that follows the drop.
//   bench_filelist [entries] [tree files]      (defaults 50000 and 20000)
#include "core/editing/FileEntries.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

void report(const char *what, int count, const QElapsedTimer &timer)
{
    out << what << ": " << count << " in " << timer.elapsed() << " ms" << Qt::endl;
}

// Sources in no particular order, as projects grow: scattered directories,
// mixed letter case, some umlauts.
void fillEntries(ProjectTable &files, int count)
{
    for (int i = 0; i < count; ++i) {
        const int scattered = int((i * 7919LL) % count);
        files.InsertRow({QStringLiteral("/srv/Quellen/%1/%2datei%3.dll")
                             .arg(scattered % 97)
                             .arg(scattered % 3 ? QStringLiteral("Ä") : QStringLiteral("a"))
                             .arg(scattered),
                         QStringLiteral("{main}/bin"), QString(),
                         QStringLiteral("CheckFileVersion ")});
    }
}

bool makeTree(const QString &root, int files)
{
    const int perDirectory = 100;
    for (int i = 0; i < files; ++i) {
        const QString dir =
            QStringLiteral("%1/d%2/e%3").arg(root).arg(i / perDirectory % 20).arg(i / perDirectory);
        if (i % perDirectory == 0 && !QDir().mkpath(dir))
            return false;
        QFile file(QStringLiteral("%1/f%2.txt").arg(dir).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList args = app.arguments();
    const int entries = args.size() > 1 ? args.at(1).toInt() : 50000;
    const int treeFiles = args.size() > 2 ? args.at(2).toInt() : 20000;

    Project project;
    fillEntries(project.tblFiles, entries);
    FileListModel list;
    QElapsedTimer timer;
    timer.start();
    FillFileList(project.tblFiles, list);
    report("FillFileList", entries, timer);
    timer.restart();
    StoreFileList(project.tblFiles, list);
    report("StoreFileList", entries, timer);

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Baum"));
    if (!dir.isValid() || !makeTree(root, treeFiles)) {
        out << "cannot create the tree under " << dir.path() << Qt::endl;
        return 1;
    }
    Project dropped;
    fillEntries(dropped.tblFiles, 1000);
    timer.restart();
    AddDroppedPaths(dropped, {root}, [](const QString &) {
        return DirectoryDecision{true, true, false};
    });
    FillFileList(dropped.tblFiles, list);
    report("drop of a tree, file by file, with refill", dropped.tblFiles.RowCount() - 1000, timer);
    return 0;
}
