// zielwerk-cli --jobs against one at a time over random projects from fixed
// seeds: single files and trees into several destinations, entries that
// build on each other, sources that are links, faults in the middle, cancels
// and a full disk. Whatever the count, a run tells, reports and leaves what
// --jobs 1 does.
#include "DeployRuns.h"
#include "FileAttributes.h"
#include "OutputLines.h"
#include "ProjectText.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A link (linkTo) or a directory holding a file (linkTo empty) that each run
// finds in its fresh target, in the way of an entry.
struct Planted
{
    QString path; // below ziel/
    QString linkTo;
};

// A project written into a directory: its table in order, and what the
// target holds before each run.
struct Project
{
    QStringList rows;
    QList<Planted> planted;
};

} // namespace

// Puts sources into directory and says the project (destinations below ziel/).
using Situation = std::function<Project(const QString &directory)>;
Q_DECLARE_METATYPE(Situation)

namespace {

QList<Destination> destinations(const QString &directory)
{
    // "drei" lies below "haupt".
    return {{u"haupt"_s, directory + u"/ziel/haupt"_s},
            {u"zwei"_s, directory + u"/ziel/zwei"_s},
            {u"drei"_s, directory + u"/ziel/haupt/drei"_s}};
}

// The project file name with rows in table order (a load reverses them).
void writeEntries(const QString &directory, const QString &name, QStringList rows)
{
    std::reverse(rows.begin(), rows.end());
    writeProject(directory + u'/' + name, destinations(directory), rows);
}

// A link at path to linkTo; a failure fails the test.
void makeLink(const QString &linkTo, const QString &path)
{
    QVERIFY2(QFile::link(linkTo, path), qPrintable(path));
}

// A fixed time for what the test writes into a target, so that the trees of
// two runs read alike.
constexpr timespec plantedTime{1700000000, 0};

// Empties the target and plants what project puts in its way.
void freshTarget(const QString &directory, const Project &project)
{
    const QString target = directory + u"/ziel"_s;
    openUp(target);
    QDir(target).removeRecursively();
    for (const Planted &planted : project.planted) {
        const QString path = target + u'/' + planted.path;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (planted.linkTo.isEmpty()) {
            writeFile(path + u"/drin.txt"_s, "im Weg");
            setTime(path + u"/drin.txt"_s, plantedTime);
        } else {
            makeLink(planted.linkTo, path);
            setTime(path, plantedTime);
        }
    }
}

// The first line in which two outputs part, from each (empty past the end):
// their comparison shows where runs went apart.
QStringList firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    const QStringList a = linesOf(actual);
    const QStringList e = linesOf(expected);
    qsizetype i = 0;
    while (i < a.size() && i < e.size() && a.at(i) == e.at(i))
        ++i;
    return {a.value(i), e.value(i)};
}

DeployRun deployFresh(const QString &directory, const Project &project, const QString &jobs,
                      const QString &name = u"projekt.prj"_s, const QByteArray &cancelAt = {})
{
    freshTarget(directory, project);
    return deployOver(directory, jobs, name, cancelAt);
}

// Writes the sources of a random project, entry by entry.
class RandomProject
{
public:
    enum Feature
    {
        Faults = 1,      // missing and unreadable sources, links and directories in the way
        LaterTargets = 2 // sources that are links to what a later entry writes
    };

    RandomProject(const QString &directory, quint32 seed, int features)
        : m_directory(directory), m_random(seed), m_features(features)
    {
        QDir().mkpath(directory + u"/quelle"_s);
    }

    Project make(int entries)
    {
        while (m_project.rows.size() < entries)
            addEntry();
        for (const QString &row : std::as_const(m_later))
            m_project.rows << row;
        return m_project;
    }

    // Trees with sub-directories and a few single files, of sizes that
    // fill a small disk.
    Project makeLarge(int trees)
    {
        for (int t = 0; t < trees; ++t) {
            addTree(300000, true);
            for (int i = bounded(3); i > 0; --i)
                addSingle(300000);
        }
        return m_project;
    }

private:
    struct Written
    {
        QString entryPath; // as an entry names it: "{haupt}/a/x.txt"
        QString path;      // on disk
    };

    int bounded(int end) { return int(m_random.bounded(end)); }
    bool chance(int percent) { return bounded(100) < percent; }
    QString nextName(const QString &stem) { return stem + QString::number(++m_count); }

    QString writeSource(const QString &name, int maxSize)
    {
        const QString path = m_directory + u"/quelle/"_s + name;
        QByteArray content(bounded(4) == 0 ? 0 : bounded(maxSize), 'x');
        for (qsizetype i = 0; i < content.size(); i += 97)
            content[i] = char('a' + bounded(26));
        writeFile(path, content);
        return path;
    }

    // A destination and a directory below it, as an entry names it.
    QString destination()
    {
        static const QStringList names{u"haupt"_s, u"zwei"_s, u"drei"_s};
        static const QStringList below{QString(), u"/a"_s, u"/b"_s, u"/a/c"_s};
        return u'{' + names.at(bounded(3)) + u'}' + below.at(bounded(4));
    }

    QString onDisk(QString entryPath) const
    {
        for (const Destination &d : destinations(m_directory))
            entryPath.replace(u'{' + d.name + u'}', d.directory);
        return entryPath;
    }

    void addRow(const QString &source, const QString &directory, const QString &name = {})
    {
        m_project.rows << source + u';' + directory + (name.isEmpty() ? QString() : u';' + name);
        if (!source.contains(u'*')) {
            const QString file = name.isEmpty() ? QFileInfo(source).fileName() : name;
            m_written << Written{directory + u'/' + file, onDisk(directory + u'/' + file)};
        }
    }

    const Written &someWritten() { return m_written.at(bounded(int(m_written.size()))); }

    void addSingle(int maxSize = 3000)
    {
        const QString name = nextName(u"s"_s) + (chance(70) ? u".txt"_s : u".dat"_s);
        const QString source = writeSource(name, maxSize);
        addRow(source, destination(), chance(30) ? nextName(u"z"_s) + u".txt"_s : QString());
    }

    // Files in a root and its sub-directories, some of them unreadable.
    void addTree(int maxSize = 3000, bool whole = false)
    {
        const QString root = nextName(u"baum"_s);
        const QStringList directories{QString(), u"/u1"_s, u"/u1/u2"_s, u"/u3"_s};
        for (int d = 0, count = 1 + bounded(4); d < count; ++d) {
            for (int f = 0, files = 1 + bounded(12); f < files; ++f) {
                const QString name = root + directories.at(d) + u"/f%1"_s.arg(f) +
                                     (f % 3 == 2 ? u".dat"_s : u".txt"_s);
                const QString source = writeSource(name, maxSize);
                if ((m_features & Faults) && chance(4))
                    setMode(source, 0);
            }
        }
        if ((m_features & Faults) && chance(25)) {
            writeSource(root + u"/zu/f.txt"_s, maxSize);
            setMode(m_directory + u"/quelle/"_s + root + u"/zu"_s, 0);
        }
        const QString sources = m_directory + u"/quelle/"_s + root;
        switch (whole ? 1 : bounded(3)) {
        case 0:
            m_project.rows << sources + u"/*.txt;"_s + destination();
            break;
        default:
            m_project.rows << sources + u"/*.*;"_s + destination() + u"/"_s + root +
                                  u";;IncludeSubDirs "_s;
        }
    }

    void addEntry()
    {
        const bool faults = m_features & Faults;
        int kind = bounded(faults ? 14 : 9);
        // Entries that build on an earlier target need one.
        if (m_written.isEmpty() && (kind == 4 || kind == 5 || kind == 7))
            kind = 0;
        switch (kind) {
        case 0:
        case 1:
        case 2:
            return addSingle();
        case 3:
            return addTree();
        case 4: { // the same target once more, from another source
            const Written w = someWritten();
            return addRow(writeSource(nextName(u"noch"_s), 3000), w.entryPath.section(u'/', 0, -2),
                          w.entryPath.section(u'/', -1));
        }
        case 5: // what an earlier entry wrote
            return addRow(someWritten().entryPath, destination(), nextName(u"k"_s) + u".txt"_s);
        case 6: { // a link to a source
            const QString source = writeSource(nextName(u"ziel-von-verweis"_s), 3000);
            const QString link = m_directory + u"/quelle/"_s + nextName(u"verweis"_s);
            makeLink(QFileInfo(source).fileName(), link);
            return addRow(link, destination());
        }
        case 7: { // a link to an earlier target, and one through a linked directory
            const Written w = someWritten();
            const QString link = m_directory + u"/quelle/"_s + nextName(u"auf-ziel"_s);
            const QString linkedDirectory =
                m_directory + u"/quelle/"_s + nextName(u"verzeichnis"_s);
            makeLink(w.path, link);
            makeLink(QFileInfo(w.path).path(), linkedDirectory);
            addRow(link, destination());
            return addRow(linkedDirectory + u'/' + QFileInfo(w.path).fileName(), destination(),
                          nextName(u"durch"_s));
        }
        case 8:
            if (m_features & LaterTargets)
                return addLinkToLater();
            return addSingle();
        case 9:
            return addRow(m_directory + u"/quelle/"_s + nextName(u"fehlt"_s), destination());
        case 10: {
            const QString source = writeSource(nextName(u"gesperrt"_s), 3000);
            setMode(source, 0);
            return addRow(source, destination());
        }
        case 11: { // a link in the target's way, to a directory outside
            const QString way = u"haupt/weg"_s + QString::number(++m_count);
            QVERIFY(QDir().mkpath(m_directory + u"/anderswo"_s));
            m_project.planted << Planted{way, m_directory + u"/anderswo"_s};
            if (chance(50))
                return addRow(writeSource(nextName(u"hinter"_s), 3000), u"{haupt}/"_s + way.mid(6));
            m_project.rows << m_directory + u"/quelle/*.txt;{haupt}/"_s + way.mid(6) + u"/unten"_s;
            return;
        }
        default: { // a directory where the target would be
            const QString name = nextName(u"verzeichnis-im-weg"_s);
            m_project.planted << Planted{u"zwei/"_s + name, QString()};
            return addRow(writeSource(nextName(u"q"_s), 3000), u"{zwei}"_s, name);
        }
        }
    }

    // A link to a target that an entry a little later writes.
    void addLinkToLater()
    {
        const QString directory =
            m_written.isEmpty() ? destination() : someWritten().entryPath.section(u'/', 0, -2);
        const QString name = nextName(u"spaeter"_s);
        const QString target = onDisk(directory + u'/' + name);
        const QString link = m_directory + u"/quelle/"_s + nextName(u"auf-spaeter"_s);
        makeLink(target, link);
        addRow(link, destination(), nextName(u"vorher"_s));
        m_later << writeSource(nextName(u"spaet-quelle"_s), 3000) + u';' + directory + u';' + name;
    }

    QString m_directory;
    QRandomGenerator m_random;
    int m_features;
    int m_count = 0;
    Project m_project;
    QList<Written> m_written;
    QStringList m_later; // rows after all others
};

Situation randomSituation(quint32 seed, int features, int entries)
{
    return [=](const QString &directory) {
        return RandomProject(directory, seed, features).make(entries);
    };
}

// Entries into one directory for the copies ahead to be written while the
// entries before them still wait.
QStringList between(const QString &directory, int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        const QString source = directory + u"/quelle/zwischen/f%1.txt"_s.arg(i);
        writeFile(source, source.toUtf8());
        rows << source + u";{zwei}/zwischen"_s;
    }
    return rows;
}

// How an entry's source leads to a target that a later entry writes.
enum class WayToLater
{
    Link,                  // a link to it
    LinkThroughDirectory,  // a link to its name behind a linked directory
    NameInLinkedDirectory, // its own name, in a linked directory
    LinkToReplaced,        // a link to it, where an earlier entry wrote it
    LinkToReplacedBefore,  // the same, and the entry before replaces it
};

// An entry reads a target that a later entry writes: at its turn that
// target is not there yet, or still the earlier one. The target's directory
// is made early, so that the later copy can be named ahead.
Situation laterTarget(WayToLater way)
{
    return [=](const QString &directory) {
        Project project;
        const QString sources = directory + u"/quelle/"_s;
        writeFile(sources + u"erst.txt"_s, "erst");
        const bool written =
            way == WayToLater::LinkToReplaced || way == WayToLater::LinkToReplacedBefore;
        project.rows << sources + u"erst.txt;{haupt}/d"_s + (written ? u";spaet.txt"_s : QString())
                     << between(directory, 40);
        const QString later = directory + u"/ziel/haupt/d/spaet.txt"_s;
        QString source = sources + u"verweis.txt"_s;
        switch (way) {
        case WayToLater::LinkToReplacedBefore:
            writeFile(sources + u"ersetzt.txt"_s, "ersetzt, länger");
            project.rows << sources + u"ersetzt.txt;{haupt}/d;spaet.txt"_s;
            [[fallthrough]];
        case WayToLater::Link:
        case WayToLater::LinkToReplaced:
            makeLink(later, source);
            break;
        case WayToLater::LinkThroughDirectory:
            makeLink(QFileInfo(later).path(), sources + u"verzeichnis"_s);
            makeLink(u"verzeichnis/spaet.txt"_s, source);
            break;
        case WayToLater::NameInLinkedDirectory:
            makeLink(QFileInfo(later).path(), sources + u"verzeichnis"_s);
            source = sources + u"verzeichnis/spaet.txt"_s;
            break;
        }
        writeFile(sources + u"spaet-quelle.txt"_s, "spät");
        project.rows << source + u";{zwei}/kopie;vorher.txt"_s
                     << sources + u"spaet-quelle.txt;{haupt}/d;spaet.txt"_s;
        return project;
    };
}

} // namespace

class TestCliDifferential : public QObject
{
    Q_OBJECT

private slots:
    void sameAsOneAtATime_data();
    void sameAsOneAtATime();
    void cancelLeavesWhatWasTold_data();
    void cancelLeavesWhatWasTold();
    void fullDiskAsOneAtATime_data();
    void fullDiskAsOneAtATime();
};

void TestCliDifferential::sameAsOneAtATime_data()
{
    QTest::addColumn<Situation>("situation");

    QTest::newRow("Verweis auf ein späteres Ziel") << laterTarget(WayToLater::Link);
    QTest::newRow("Verweis durch ein verknüpftes Verzeichnis auf ein späteres Ziel")
        << laterTarget(WayToLater::LinkThroughDirectory);
    QTest::newRow("späteres Ziel in einem verknüpften Verzeichnis")
        << laterTarget(WayToLater::NameInLinkedDirectory);
    QTest::newRow("Verweis auf ein Ziel, das ein späterer Eintrag ersetzt")
        << laterTarget(WayToLater::LinkToReplaced);
    QTest::newRow("Verweis auf ein Ziel, das der Eintrag davor ersetzt")
        << laterTarget(WayToLater::LinkToReplacedBefore);
    // Every third with links to what later entries write.
    for (quint32 seed = 1; seed <= 30; ++seed) {
        const bool later = seed % 3 == 0;
        QTest::addRow("Zufall %u%s", seed, later ? ", spätere Ziele" : "") << randomSituation(
            seed, RandomProject::Faults | (later ? RandomProject::LaterTargets : 0), 30);
    }
}

// Output, errors, report and target tree of every count are byte for byte
// those of --jobs 1, each run onto a fresh target (the faults need a user
// whom permissions stop).
void TestCliDifferential::sameAsOneAtATime()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    QFETCH(Situation, situation);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Project project = situation(dir.path());
    writeEntries(dir.path(), u"projekt.prj"_s, project.rows);
    if (QTest::currentTestFailed())
        return;

    const DeployRun one = deployFresh(dir.path(), project, u"1"_s);
    QVERIFY(one.out.contains("Dateien kopieren (1/"));
    QVERIFY(!one.target.isEmpty());
    for (const QString &jobs : {u"2"_s, u"8"_s, u"64"_s}) {
        const DeployRun many = deployFresh(dir.path(), project, jobs);
        QCOMPARE(many.exitCode, one.exitCode);
        QCOMPARE(firstDifference(many.out, one.out).first(),
                 firstDifference(many.out, one.out).last());
        QCOMPARE(many.out, one.out);
        QCOMPARE(firstDifference(many.err, one.err).first(),
                 firstDifference(many.err, one.err).last());
        QCOMPARE(many.err, one.err);
        QCOMPARE(firstDifference(many.report, one.report).first(),
                 firstDifference(many.report, one.report).last());
        QCOMPARE(many.report, one.report);
        QCOMPARE(many.target, one.target);
    }
    openUp(dir.path());
}

void TestCliDifferential::cancelLeavesWhatWasTold_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<int>("cancelAt"); // the entry whose line brings Ctrl+C

    const QString counts[] = {u"2"_s, u"8"_s, u"64"_s};
    for (quint32 seed = 101; seed <= 112; ++seed) {
        const QString &jobs = counts[seed % 3];
        const int cancelAt = 1 + int(seed * 7 % 30);
        QTest::addRow("Zufall %u, --jobs %s, bei Eintrag %d", seed, qPrintable(jobs), cancelAt)
            << seed << jobs << cancelAt;
    }
}

// A cancel finishes every entry whose line is shown and starts none after
// it: the target holds what a run of the entries shown leaves, with none
// of the names and directories given ahead for later ones, and no
// temporary file.
void TestCliDifferential::cancelLeavesWhatWasTold()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    QFETCH(quint32, seed);
    QFETCH(QString, jobs);
    QFETCH(int, cancelAt);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Project project = RandomProject(dir.path(), seed, RandomProject::Faults).make(30);
    // Enough output after every cancel point to fill the pipe.
    const int entries = int(project.rows.size()) + 800;
    project.rows << between(dir.path(), entries - int(project.rows.size()));
    writeEntries(dir.path(), u"projekt.prj"_s, project.rows);
    if (QTest::currentTestFailed())
        return;

    const DeployRun whole = deployFresh(dir.path(), project, u"1"_s);
    const DeployRun cancelled = deployFresh(dir.path(), project, jobs, u"projekt.prj"_s,
                                            u"Dateien kopieren (%1/"_s.arg(cancelAt).toUtf8());

    int shown = 0;
    checkEntriesShown(cancelled, whole, cancelAt, entries, &shown);
    if (QTest::currentTestFailed())
        return;

    writeEntries(dir.path(), u"teil.prj"_s, project.rows.mid(0, shown));
    const DeployRun part = deployFresh(dir.path(), project, u"1"_s, u"teil.prj"_s);
    openUp(dir.path());
    QCOMPARE(cancelled.err, part.err);
    const auto files = [](const DeployRun &run) {
        return QJsonDocument::fromJson(run.report).object().value(u"files"_s);
    };
    QCOMPARE(files(cancelled), files(part));
    QVERIFY(!cancelled.target.join(u'\n').contains(u".zielwerk-"_s));
    QCOMPARE(cancelled.target, part.target);
}

void TestCliDifferential::fullDiskAsOneAtATime_data()
{
    QTest::addColumn<Situation>("situation");

    // Files of 60,000 bytes in a tree and its sub-directory, after entries
    // of a file of 300,000 bytes each.
    const auto treeAfter = [](const QString &directory, const QStringList &singles) {
        const QString sources = directory + u"/quelle/"_s;
        Project project;
        for (const QString &single : singles) {
            const QString name = single.section(u';', 0, 0);
            if (name != u"fehlt"_s)
                writeFile(sources + name, QByteArray(300000, name.at(0).toLatin1()));
            project.rows << sources + single;
        }
        for (const QString &sub : {QString(), u"/unter"_s}) {
            for (int f = 0; f < 16; ++f)
                writeFile(sources + u"baum%1/f%2.txt"_s.arg(sub).arg(f),
                          QByteArray(60000, char('a' + f)));
        }
        project.rows << sources + u"baum/*.*;{haupt}/baum;;IncludeSubDirs "_s;
        return project;
    };
    QTest::newRow("ein Baum mit Unterverzeichnis") << Situation(
        [treeAfter](const QString &dir) { return treeAfter(dir, {u"a;{haupt}/einzeln"_s}); });
    // The first entry, which fails, writes the name too: the two copies are
    // written ahead, and neither is named ahead.
    QTest::newRow("ein Baum mit Unterverzeichnis nach einem zweimal geschriebenen Ziel")
        << Situation([treeAfter](const QString &dir) {
               return treeAfter(dir, {u"fehlt;{haupt}/einzeln;t.bin"_s,
                                      u"a;{haupt}/einzeln;t.bin"_s, u"b;{haupt}/einzeln;t.bin"_s});
           });
    for (quint32 seed = 201; seed <= 208; ++seed)
        QTest::addRow("Zufall %u", seed) << Situation([seed](const QString &directory) {
            return RandomProject(directory, seed, 0).makeLarge(3);
        });
}

// A full disk fails the same files with the same words as one at a time,
// run after run, however many files were in flight when it filled.
void TestCliDifferential::fullDiskAsOneAtATime()
{
    QFETCH(Situation, situation);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeEntries(dir.path(), u"projekt.prj"_s, situation(dir.path()).rows);

    const std::optional<DeployRun> one = deployOnSmallDisk(dir.path(), u"1"_s, u"2m"_s);
    if (!one)
        QSKIP("this machine allows no tmpfs to be mounted in a namespace of its own");
    QVERIFY(one->err.contains("No space left on device"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (const QString &jobs : {u"8"_s, u"64"_s}) {
            const std::optional<DeployRun> many = deployOnSmallDisk(dir.path(), jobs, u"2m"_s);
            QVERIFY(many);
            QCOMPARE(many->exitCode, one->exitCode);
            QCOMPARE(firstDifference(many->out, one->out).first(),
                     firstDifference(many->out, one->out).last());
            QCOMPARE(many->out, one->out);
            QCOMPARE(firstDifference(many->err, one->err).first(),
                     firstDifference(many->err, one->err).last());
            QCOMPARE(many->err, one->err);
            QCOMPARE(firstDifference(many->report, one->report).first(),
                     firstDifference(many->report, one->report).last());
            QCOMPARE(many->report, one->report);
            QCOMPARE(many->target, one->target);
        }
    }
}

QTEST_GUILESS_MAIN(TestCliDifferential)
#include "tst_clidifferential.moc"
