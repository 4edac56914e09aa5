// Times ExpandPlaceholders over many texts against projects with many
// destinations, as a grid of text counts and destination counts. Every text
// holds braces, so each one walks the whole destination table.
//   bench_placeholders [texts...] [-d destinations...]
#include "core/placeholders/Placeholders.h"
#include "core/project/Project.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <ctime>

namespace {

// Destination i lies under /srv/ziel; every tenth one under the temporary
// directory, and every twentieth refers to a later destination.
void fillDestinations(Project &project, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        QString directory = QStringLiteral("/srv/ziel/%1").arg(i);
        if (i % 10 == 0)
            directory = QStringLiteral("{%TEMP%}/stage%1").arg(i);
        else if (i % 20 == 5 && i + 1 < count)
            directory = QStringLiteral("{dest%1}/sub").arg(i + 1);
        project.tblDirs.InsertRow({QStringLiteral("dest%1").arg(i), directory});
    }
}

// A mix of what projects hold: a destination and a file, a destination with
// date and time, an unknown name, a built-in only.
QStringList makeTexts(int count, int destinations)
{
    QStringList texts;
    texts.reserve(count);
    for (int j = 0; j < count; ++j) {
        const int dest = int((qint64(j) * 7919) % destinations);
        switch (j % 4) {
        case 0:
            texts << QStringLiteral("{dest%1}/bin/file%2.exe").arg(dest).arg(j);
            break;
        case 1:
            texts << QStringLiteral("  {DEST%1}/log/{%DATE%}_{%TIME%}.txt  ").arg(dest);
            break;
        case 2:
            texts << QStringLiteral("{unbekannt%1}/x").arg(j);
            break;
        default:
            texts << QStringLiteral("{%SELF%}/tools/run%1.sh").arg(j);
        }
    }
    return texts;
}

struct Timing
{
    qint64 wallNs;
    qint64 cpuNs; // the machine may be shared: CPU time is the steadier figure
};

qint64 cpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

Timing timeExpansion(int textCount, int destinationCount, qsizetype *checksum)
{
    Project project;
    fillDestinations(project, destinationCount);
    const QStringList texts = makeTexts(textCount, destinationCount);
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = cpuNow();
    for (const QString &text : texts)
        *checksum += ExpandPlaceholders(project, text).size();
    return {timer.nsecsElapsed(), cpuNow() - cpuStart};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> textCounts;
    QList<int> destinationCounts;
    bool destinations = false;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument == QLatin1String("-d"))
            destinations = true;
        else
            (destinations ? destinationCounts : textCounts) << argument.toInt();
    }
    if (textCounts.isEmpty())
        textCounts = {10'000, 100'000};
    if (destinationCounts.isEmpty())
        destinationCounts = {100, 1'000};

    QTextStream out(stdout);
    out << "texts\tdestinations\twall ms\tCPU ms\tCPU ns per text\tCPU ns per text and "
           "destination\n";
    qsizetype checksum = 0;
    for (const int d : destinationCounts) {
        for (const int n : textCounts) {
            const Timing t = timeExpansion(n, d, &checksum);
            out << n << '\t' << d << '\t' << QString::number(t.wallNs / 1e6, 'f', 1) << '\t'
                << QString::number(t.cpuNs / 1e6, 'f', 1) << '\t' << t.cpuNs / n << '\t'
                << QString::number(double(t.cpuNs) / n / d, 'f', 2) << '\n';
            out.flush();
        }
    }
    out << "checksum " << checksum << '\n';
    return 0;
}
