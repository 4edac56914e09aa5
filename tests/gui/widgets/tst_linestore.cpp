// The status report's store of lines: every line reads back as written,
// across block boundaries, also lines longer than a block, with the UTF-8
// size of each.
#include "gui/widgets/LineStore.h"

#include <QTest>

class TestLineStore : public QObject
{
    Q_OBJECT

private slots:
    void linesReadBackAsWritten_data();
    void linesReadBackAsWritten();
    void manyBlocks();
    void blocksEndAfterWideLines();
    void clearEmpties();
};

void TestLineStore::linesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("bytes");
    QTest::newRow("ASCII") << QStringLiteral("Kopiere /quelle/a.txt") << 21;
    // Sizes count UTF-8 bytes, not characters: ö, ß and ü take two each, so these 16 characters
    // give 19.
    QTest::newRow("Umlaute") << QStringLiteral("Größe übernommen") << 19;
    QTest::newRow("leer") << QString() << 0;
    QTest::newRow("Tabulator und Zeichen außerhalb der BMP")
        << (QStringLiteral("a\tb ") + QString::fromUcs4(U"\U0001F600")) << 8;
    QTest::newRow("einzelnes Ersatzzeichen wird U+FFFD") << QString(QChar(0xD800)) << 3;
    QTest::newRow("länger als ein Block") << QString(3 * 1024 * 1024, u'x') << 3 * 1024 * 1024;
}

void TestLineStore::linesReadBackAsWritten()
{
    QFETCH(QString, line);
    QFETCH(int, bytes);
    LineStore store;
    store.append(QStringLiteral("davor"));
    store.append(line);
    store.append(QStringLiteral("danach"));
    QCOMPARE(store.count(), 3);
    // Only a line that is a single lone surrogate is expected to change; the emoji row holds a
    // valid pair and must come back intact.
    const QString expected =
        line.size() == 1 && line.at(0).isSurrogate() ? QString(QChar::ReplacementCharacter) : line;
    QCOMPARE(store.line(1), expected);
    QCOMPARE(store.byteLength(1), bytes);
    QCOMPARE(store.line(0), QStringLiteral("davor"));
    QCOMPARE(store.line(2), QStringLiteral("danach"));
    // The total is the text alone, 5 for "davor" and 6 for "danach" around the line, with nothing
    // added per line.
    QCOMPARE(store.byteCount(), qint64(5 + bytes + 6));
}

// Five megabytes of lines of varying length fill several blocks; no line is
// cut where a block ends.
void TestLineStore::manyBlocks()
{
    LineStore store;
    QStringList written;
    for (int i = 0; i < 50000; ++i) {
        // The fillers alone take 250 * 19900 * 2 = 9950000 bytes, well over the 5242880 checked
        // below, and two-byte characters would expose a cut inside a character.
        written << QString::number(i) + QString(i % 200, u'ä');
        store.append(written.constLast());
    }
    QCOMPARE(store.count(), written.size());
    qint64 bytes = 0;
    for (int i = 0; i < written.size(); ++i) {
        QCOMPARE(store.line(i), written.at(i));
        bytes += store.byteLength(i);
    }
    QCOMPARE(bytes, store.byteCount());
    QVERIFY(store.byteCount() > 5 * 1024 * 1024);
}

// A line that would not fit opens the next block; the empty lines after it
// stay in its block, and each line ends where its block's next line starts,
// or at the block's end.
void TestLineStore::blocksEndAfterWideLines()
{
    // A third of a block, so that two do not share one.
    const QString wide(1024 * 1024 / 3 - 1, u'w');
    const QStringList written = {wide, {},   QStringLiteral("ä"),    wide, {}, {},
                                 wide, wide, QStringLiteral("kurz"), {}};
    LineStore store;
    for (const QString &line : written)
        store.append(line);
    QCOMPARE(store.count(), written.size());
    for (int i = 0; i < written.size(); ++i) {
        QCOMPARE(store.byteLength(i), written.at(i).toUtf8().size());
        QCOMPARE(store.line(i), written.at(i));
    }
}

void TestLineStore::clearEmpties()
{
    LineStore store;
    store.append(QStringLiteral("a"));
    store.clear();
    QCOMPARE(store.count(), 0);
    QCOMPARE(store.byteCount(), 0);
    // Indexes start again at 0 after clear, so the new line must not be found behind the old one.
    store.append(QStringLiteral("b"));
    QCOMPARE(store.line(0), QStringLiteral("b"));
}

QTEST_MAIN(TestLineStore)
#include "tst_linestore.moc"
