/*
 * Calls AddToRecentlyUsed on a list of recently used files in a temporary data directory and reads
 * the result back with a parser of its own. init points XDG_DATA_HOME to a fresh place before each
 * test, so no test sees another's list or the user's. The clock, in contrast, is shared by the
 * test functions and fixed, which allows exact time stamps to be expected. firstEntryMakesTheList
 * counts on its starting time and must run before keepsWhatOthersListed, which moves it on.
 */
#include "core/system/RecentlyUsed.h"

#include "FixedClock.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

const QString mimeType = u"application/x-zielwerk-project"_s;
const QString bookmarkNs = u"http://www.freedesktop.org/standards/desktop-bookmarks"_s;
const QString mimeNs = u"http://www.freedesktop.org/standards/shared-mime-info"_s;

// A list as GTK 3 writes it: a text file opened by gedit, and the project
// opened by gedit too.
const QByteArray gtkList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "  <bookmark href=\"file:///home/anna/notiz.txt\" added=\"2026-12-01T08:00:00.000000Z\" "
    "modified=\"2026-12-01T08:00:00.000000Z\" visited=\"2026-12-01T08:00:00.000000Z\">\n"
    "    <info>\n"
    "      <metadata owner=\"http://freedesktop.org\">\n"
    "        <mime:mime-type type=\"text/plain\"/>\n"
    "        <bookmark:applications>\n"
    "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" "
    "modified=\"2026-12-01T08:00:00.000000Z\" count=\"3\"/>\n"
    "        </bookmark:applications>\n"
    "      </metadata>\n"
    "    </info>\n"
    "  </bookmark>\n"
    "  <bookmark href=\"file:///home/anna/M%C3%BCll%20und%20mehr/app.prj\" "
    "added=\"2026-12-02T08:00:00.000000Z\" modified=\"2026-12-02T08:00:00.000000Z\" "
    "visited=\"2026-12-02T08:00:00.000000Z\">\n"
    "    <info>\n"
    "      <metadata owner=\"http://freedesktop.org\">\n"
    "        <mime:mime-type type=\"application/x-zielwerk-project\"/>\n"
    "        <bookmark:applications>\n"
    "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" "
    "modified=\"2026-12-02T08:00:00.000000Z\" count=\"1\"/>\n"
    "        </bookmark:applications>\n"
    "      </metadata>\n"
    "    </info>\n"
    "  </bookmark>\n"
    "</xbel>\n";

// The defaulted comparison covers time and count, so a single QCOMPARE checks a whole entry.
struct Application
{
    QString modified;
    int count;
    bool operator==(const Application &) const = default;
};

struct Bookmark
{
    QString added, modified, visited, mimeType;
    QMap<QString, Application> applications; // by name
};

// The list as a reader that knows the namespaces sees it; empty when it does
// not parse.
QMap<QString, Bookmark> readList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader in(&file);
    QMap<QString, Bookmark> list;
    // Points into the map at the bookmark started last, to which the elements nested in it are
    // added. Inserting further bookmarks does not move existing QMap entries, and the map is not
    // copied before the loop ends, so the pointer stays valid.
    Bookmark *bookmark = nullptr;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = in.attributes();
        const auto value = [&](const char *name) {
            return attributes.value(QLatin1String(name)).toString();
        };
        // The namespace is part of the test because the prefix bookmark is not: the plain bookmark
        // element has no namespace, while application must be in that of the desktop bookmarks. An
        // element with the right name in a wrong namespace is passed over, and the comparison then
        // fails.
        if (in.name() == u"bookmark" && in.namespaceUri().isEmpty())
            bookmark = &(list[value("href")] = {
                             value("added"), value("modified"), value("visited"), {}, {}});
        else if (bookmark && in.name() == u"mime-type" && in.namespaceUri() == mimeNs)
            bookmark->mimeType = value("type");
        else if (bookmark && in.name() == u"application" && in.namespaceUri() == bookmarkNs)
            bookmark->applications.insert(value("name"),
                                          {value("modified"), value("count").toInt()});
    }
    // The reader also reports an error when the document breaks off, so a list cut short gives an
    // empty map and not the bookmarks read up to there.
    return in.hasError() ? QMap<QString, Bookmark>() : list;
}

} // namespace

class TestRecentlyUsed : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstEntryMakesTheList();
    void keepsWhatOthersListed();
    void damagedListIsLeftAlone();

private:
    std::unique_ptr<QTemporaryDir> m_data;
    FixedClock m_clock{QDateTime(QDate(2027, 1, 4), QTime(4, 5, 6, 789), Qt::UTC)};
};

// Neither neu nor share exists in the new directory, so firstEntryMakesTheList also checks that
// the missing directories are made.
void TestRecentlyUsed::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->filePath(u"neu/share"_s)));
}

void TestRecentlyUsed::firstEntryMakesTheList()
{
    QCOMPARE(RecentlyUsedPath(), m_data->filePath(u"neu/share/recently-used.xbel"_s));
    QString error;
    QVERIFY2(AddToRecentlyUsed(u"/srv/projekte/a b.prj"_s, mimeType, &error), qPrintable(error));
    const QMap<QString, Bookmark> list = readList(RecentlyUsedPath());
    QVERIFY2(!list.isEmpty(), readAll(RecentlyUsedPath()).constData());
    // The key is the path as a file URL, with the space written as %20.
    QCOMPARE(list.keys(), QStringList{u"file:///srv/projekte/a%20b.prj"_s});
    const Bookmark bookmark = list.first();
    // The clock has milliseconds, but the list holds six decimals, so .789 is written as .789000.
    const QString now = u"2027-01-04T04:05:06.789000Z"_s;
    QCOMPARE(bookmark.added, now);
    QCOMPARE(bookmark.visited, now);
    QCOMPARE(bookmark.mimeType, mimeType);
    QCOMPARE(bookmark.applications.value(u"Zielwerk"_s), (Application{now, 1}));
}

void TestRecentlyUsed::keepsWhatOthersListed()
{
    writeFile(RecentlyUsedPath(), gtkList);
    QString error;
    // Must be encoded just as in gtkList, with ü as %C3%BC and the space as %20. Otherwise a
    // second bookmark for the same file would appear and the size below would be 4.
    const QString project = u"/home/anna/Müll und mehr/app.prj"_s;
    QVERIFY2(AddToRecentlyUsed(project, mimeType, &error), qPrintable(error));
    // The first call gives the application the count 1 at 04:05:06. A minute later the second call
    // raises it to 2 and moves the times to 04:06:06.
    m_clock.advance(60);
    QVERIFY2(AddToRecentlyUsed(project, mimeType, &error), qPrintable(error));
    QVERIFY2(AddToRecentlyUsed(u"/home/anna/b.prj"_s, mimeType, &error), qPrintable(error));

    const QMap<QString, Bookmark> list = readList(RecentlyUsedPath());
    QCOMPARE(list.size(), 3);
    const Bookmark notiz = list.value(u"file:///home/anna/notiz.txt"_s);
    QCOMPARE(notiz.modified, u"2026-12-01T08:00:00.000000Z"_s);
    QCOMPARE(notiz.applications.keys(), QStringList{u"gedit"_s});
    QCOMPARE(notiz.applications.value(u"gedit"_s).count, 3);

    const Bookmark app = list.value(u"file:///home/anna/M%C3%BCll%20und%20mehr/app.prj"_s);
    // A known file keeps the time it was first added; only modified and visited move on. The entry
    // of gedit inside the same bookmark keeps its time and count too.
    QCOMPARE(app.added, u"2026-12-02T08:00:00.000000Z"_s);
    const QString later = u"2027-01-04T04:06:06.789000Z"_s;
    QCOMPARE(app.modified, later);
    QCOMPARE(app.visited, later);
    QCOMPARE(app.applications.value(u"gedit"_s),
             (Application{u"2026-12-02T08:00:00.000000Z"_s, 1}));
    QCOMPARE(app.applications.value(u"Zielwerk"_s), (Application{later, 2}));
    QCOMPARE(list.value(u"file:///home/anna/b.prj"_s).applications.keys(),
             QStringList{u"Zielwerk"_s});
}

void TestRecentlyUsed::damagedListIsLeftAlone()
{
    // Half of the text lacks at least the closing tag of the root element, so it does not parse.
    // Writing a new list over it would lose what other programs entered, hence the comparison of
    // the bytes at the end.
    const QByteArray damaged = gtkList.first(gtkList.size() / 2);
    writeFile(RecentlyUsedPath(), damaged);
    QString error;
    QVERIFY(!AddToRecentlyUsed(u"/srv/a.prj"_s, mimeType, &error));
    QVERIFY2(
        error.startsWith(RecentlyUsedPath() + u" ist keine Liste zuletzt benutzter Dateien ("_s),
        qPrintable(error));
    QCOMPARE(readAll(RecentlyUsedPath()), damaged);
}

QTEST_GUILESS_MAIN(TestRecentlyUsed)
#include "tst_recentlyused.moc"
