/*
 * Stores byte names and texts as hash keys and looks them up through other buffers with the same
 * content, so a match has to come from the content and its length. Near misses check that similar
 * keys stay apart.
 */
#include "core/text/ShortKey.h"

#include <QHash>
#include <QSet>
#include <QTest>

class TestShortKey : public QObject
{
    Q_OBJECT

private slots:
    void namesAreFoundAsTheyWereStored_data();
    void namesAreFoundAsTheyWereStored();
    void textsAreFoundAsTheyWereStored();
};

void TestShortKey::namesAreFoundAsTheyWereStored_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("short") << QByteArray("f1.txt");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("long") << QByteArray(300, 'x');
    // The explicit length keeps the byte behind the NUL, where a plain literal would end.
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3);
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe.bin");
}

// A record is looked up with names that share the bytes of a longer path.
void TestShortKey::namesAreFoundAsTheyWereStored()
{
    QFETCH(QByteArray, name);
    QHash<NameKey, int> names;
    for (int i = 0; i < 1000; ++i)
        names.insert(name + QByteArray::number(i), i);
    names.insert(name, -1);
    QCOMPARE(names.size(), 1001);
    const QByteArray path = "/ziel/" + name + "42";
    // Skips the 6 bytes of "/ziel/" and uses the rest of the path without copying it; the name
    // followed by 42 was stored with the value 42.
    QCOMPARE(names.value(QByteArray::fromRawData(path.constData() + 6, path.size() - 6)), 42);
    // The default 7 differs from the stored -1, so a failed lookup shows.
    QCOMPARE(names.value(name, 7), -1);
    QVERIFY(!names.contains(name + "1000"));
}

void TestShortKey::textsAreFoundAsTheyWereStored()
{
    const QStringList texts{QStringLiteral("datei.txt"), QStringLiteral("Datei.txt"),
                            QStringLiteral("größe.bin"), QString(),
                            QStringLiteral("0"),         QStringLiteral("10"),
                            QStringLiteral("01")};
    QSet<TextKey> set;
    for (const QString &text : texts)
        set.insert(text);
    QCOMPARE(set.size(), texts.size());
    // Builds a fresh string, so the lookup cannot succeed through shared data.
    for (const QString &text : texts)
        QVERIFY2(set.contains(QString(text.constData(), text.size())), qPrintable(text));
    QVERIFY(!set.contains(QStringLiteral("datei.txt ")));
}

QTEST_GUILESS_MAIN(TestShortKey)
#include "tst_shortkey.moc"
