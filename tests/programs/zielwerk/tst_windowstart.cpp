// The real zielwerk started without a display: --help and --version answer
// on standard output with exit code 0 instead of opening the window, a start
// that would open it ends with one German line and exit code 1 instead of
// Qt's abort, and a platform that needs no display still runs the window.
#include "ProjectText.h"
#include "TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWindowStart : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplay_data();
    void withoutDisplay();
    void platformWithoutDisplayServer();

private:
    // This process's environment without any display and without a platform.
    static QProcessEnvironment noDisplay();
};

QProcessEnvironment TestWindowStart::noDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &variable :
         {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"WAYLAND_SOCKET"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(variable);
    return environment;
}

void TestWindowStart::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("outBegins");
    QTest::addColumn<QByteArray>("errBegins");
    const QByteArray version = "zielwerk " ZIELWERK_VERSION "\n";
    const QByteArray usage = "Aufruf: zielwerk [/P:<Projektdatei> | <Projektdatei>] [/AUTO]\n";
    const QByteArray refused = "Keine grafische Anzeige erreichbar: ";
    QTest::newRow("--version") << QStringList{u"--version"_s} << QString() << 0 << version
                               << QByteArray();
    QTest::newRow("--version nach /P:")
        << QStringList{u"/P:x.prj"_s, u"--version"_s} << QString() << 0 << version << QByteArray();
    QTest::newRow("--help") << QStringList{u"--help"_s} << QString() << 0 << usage << QByteArray();
    QTest::newRow("-h") << QStringList{u"-h"_s} << QString() << 0 << usage << QByteArray();
    QTest::newRow("ohne Argumente") << QStringList() << QString() << 1 << QByteArray() << refused;
    QTest::newRow("xcb") << QStringList{u"/AUTO"_s} << u"xcb"_s << 1 << QByteArray() << refused;
    QTest::newRow("wayland;xcb") << QStringList() << u"wayland;xcb"_s << 1 << QByteArray()
                                 << refused;
    QTest::newRow("-platform xcb")
        << QStringList{u"-platform"_s, u"xcb"_s} << u"offscreen"_s << 1 << QByteArray() << refused;
}

void TestWindowStart::withoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, outBegins);
    QFETCH(QByteArray, errBegins);
    QProcessEnvironment environment = noDisplay();
    if (!platform.isEmpty())
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    QProcess zielwerk;
    zielwerk.setProcessEnvironment(environment);
    zielwerk.start(QStringLiteral(ZIELWERK_GUI), arguments);
    QVERIFY(zielwerk.waitForFinished(60000));
    const QByteArray out = zielwerk.readAllStandardOutput();
    const QByteArray err = zielwerk.readAllStandardError();
    QCOMPARE(zielwerk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zielwerk.exitCode(), exitCode);
    QVERIFY2(out.startsWith(outBegins) && (outBegins.isEmpty() || out.endsWith('\n')), out);
    QVERIFY2(outBegins.isEmpty() || err.isEmpty(), err);
    if (errBegins.isEmpty())
        return;
    QVERIFY2(out.isEmpty(), out);
    QVERIFY2(err.startsWith(errBegins) && err.count('\n') == 1 && err.endsWith('\n'), err);
}

// Without a display but on a platform that draws nowhere, the window opens:
// an unattended run deploys and ends with exit code 0.
void TestWindowStart::platformWithoutDisplayServer()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    writeFile(work.filePath(u"quelle/app.txt"_s), "Inhalt\n");
    writeProject(work.filePath(u"app.prj"_s), work.filePath(u"ziel"_s),
                 {work.filePath(u"quelle/app.txt"_s) + u";{main};;"_s});
    QProcess zielwerk;
    zielwerk.setProcessEnvironment(noDisplay());
    zielwerk.start(
        QStringLiteral(ZIELWERK_GUI),
        {u"-platform"_s, u"offscreen"_s, u"/P:"_s + work.filePath(u"app.prj"_s), u"/AUTO"_s});
    QVERIFY(zielwerk.waitForFinished(60000));
    QCOMPARE(zielwerk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zielwerk.exitCode(), 0);
    QCOMPARE(readAll(work.filePath(u"ziel/app.txt"_s)), QByteArray("Inhalt\n"));
}

QTEST_GUILESS_MAIN(TestWindowStart)
#include "tst_windowstart.moc"
