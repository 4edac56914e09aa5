/*
 * Puts an executable werkzeug into a temporary directory and into its subdirectories eins and
 * zwei, then asks FindProgram for names under varying PATH values. initTestCase makes that
 * directory the working directory and keeps the old one and the old PATH for cleanupTestCase.
 * Nothing creates fehlt, so a PATH element of that name holds no program. Each data row replaces
 * the whole PATH, so no row depends on the one before.
 */
#include "core/process/ProgramLookup.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// FindProgram as a shell looks up a command, in a working directory that
// holds the programs: absolute and relative PATH elements, empty ones, and
// texts that are no bare name.
class TestProgramLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void findsAsAShellDoes_data();
    void findsAsAShellDoes();

private:
    QTemporaryDir m_dir;
    QString m_previousDirectory;
    QByteArray m_path;
};

void TestProgramLookup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const QString &name : {u"werkzeug"_s, u"eins/werkzeug"_s, u"zwei/werkzeug"_s})
        writeFile(m_dir.filePath(name), "#!/bin/sh\n", true);
    m_previousDirectory = QDir::currentPath();
    m_path = qgetenv("PATH");
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestProgramLookup::cleanupTestCase()
{
    qputenv("PATH", m_path);
    // Done here, while m_dir still exists: its directory is removed later, when the test object is
    // destroyed.
    QDir::setCurrent(m_previousDirectory);
}

void TestProgramLookup::findsAsAShellDoes_data()
{
    QTest::addColumn<QString>("pathVariable"); // %1: the test directory
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("found"); // %1 as above; null: not found

    QTest::newRow("the first element that holds it")
        << u"%1/eins:%1/zwei"_s << u"werkzeug"_s << u"%1/eins/werkzeug"_s;
    // The slash must not be doubled: %1/zwei/ gives %1/zwei/werkzeug.
    QTest::newRow("an element ending in a slash")
        << u"%1/fehlt:%1/zwei/"_s << u"werkzeug"_s << u"%1/zwei/werkzeug"_s;
    QTest::newRow("a relative element") << u"zwei"_s << u"werkzeug"_s << u"zwei/werkzeug"_s;
    QTest::newRow("an empty PATH is the working directory")
        << u""_s << u"werkzeug"_s << u"./werkzeug"_s;
    QTest::newRow("a trailing empty element") << u"%1/fehlt:"_s << u"werkzeug"_s << u"./werkzeug"_s;
    QTest::newRow("no element holds it") << u"%1/fehlt"_s << u"werkzeug"_s << QString();
    QTest::newRow("the empty text") << u"%1/eins:"_s << QString() << QString();
    QTest::newRow("a text with a slash as given, though missing")
        << u"%1/eins"_s << u"eins/fehlt"_s << u"eins/fehlt"_s;
}

void TestProgramLookup::findsAsAShellDoes()
{
    QFETCH(QString, pathVariable);
    QFETCH(QString, program);
    QFETCH(QString, found);

    qputenv("PATH", QString(pathVariable).replace(u"%1"_s, m_dir.path()).toUtf8());
    const std::optional<QString> result = FindProgram(program);
    // A null expectation means that no program may be found. Comparing presence first makes a
    // missing or surplus result fail here, before the paths are compared.
    QCOMPARE(result.has_value(), !found.isNull());
    if (result)
        QCOMPARE(*result, found.replace(u"%1"_s, m_dir.path()));
}

QTEST_GUILESS_MAIN(TestProgramLookup)
#include "tst_programlookup.moc"
