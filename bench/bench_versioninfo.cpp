// Version information read speed: files per second over the test fixtures, and
// one call on a 1 GiB program file whose resource section lies at its end,
// against the same call on the small file it was made from.
// Usage: bench_versioninfo [passes]   (default 2000)
#include "core/pe/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr qint64 bigSize = qint64(1) << 30;

// A sparse copy of a PE file, bigSize long, with the raw data of its last
// section moved to the end of the file.
bool makeBigImage(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray image = in.readAll();
    const auto *bytes = reinterpret_cast<const uchar *>(image.constData());
    const quint32 pe = qFromLittleEndian<quint32>(bytes + 0x3C);
    const quint16 sections = qFromLittleEndian<quint16>(bytes + pe + 6);
    const quint16 optional = qFromLittleEndian<quint16>(bytes + pe + 20);
    const qsizetype last = pe + 24 + optional + (sections - 1) * 40;
    const quint32 rawSize = qFromLittleEndian<quint32>(bytes + last + 16);
    const quint32 rawOffset = qFromLittleEndian<quint32>(bytes + last + 20);
    const QByteArray raw = image.mid(rawOffset, rawSize);
    const qint64 newOffset = bigSize - rawSize;
    qToLittleEndian<quint32>(quint32(newOffset), image.data() + last + 20);

    QFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(image.left(rawOffset)) == rawOffset &&
           out.resize(bigSize) && out.seek(newOffset) && out.write(raw) == raw.size();
}

double microsecondsPerCall(const QStringList &files, int passes, QString *last)
{
    QElapsedTimer timer;
    timer.start();
    for (int pass = 0; pass < passes; ++pass) {
        for (const QString &file : files)
            *last = GetVersionString(file, FileVersion);
    }
    return double(timer.nsecsElapsed()) / 1e3 / double(passes) / double(files.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int passes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const QDir fixtures(QStringLiteral(FIXTURE_DIR));
    QStringList files;
    for (const QString &name : fixtures.entryList(QDir::Files))
        files.append(fixtures.filePath(name));

    QString value;
    const double each = microsecondsPerCall(files, passes, &value);
    std::printf("fixtures: %lld files x %d passes: %.1f us per file, %.0f files/s\n",
                qlonglong(files.size()), passes, each, 1e6 / each);

    QTemporaryDir dir;
    const QString small = fixtures.filePath(QStringLiteral("full32.exe"));
    const QString big = dir.filePath(QStringLiteral("big.exe"));
    if (!makeBigImage(small, big)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(big));
        return 1;
    }
    QString smallValue;
    QString bigValue;
    const double smallEach = microsecondsPerCall({small}, passes, &smallValue);
    const double bigEach = microsecondsPerCall({big}, passes, &bigValue);
    std::printf("small file (%lld bytes): %.1f us per call, FileVersion \"%s\"\n",
                qlonglong(QFileInfo(small).size()), smallEach, qPrintable(smallValue));
    std::printf("1 GiB file, resources at the end: %.1f us per call, FileVersion \"%s\"\n", bigEach,
                qPrintable(bigValue));
    return bigValue == smallValue && !bigValue.isEmpty() ? 0 : 1;
}
