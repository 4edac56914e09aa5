/*
 * Tests path helpers, temporary and cache directory lookup, and the interpreter and program
 * directory by comparing their results with tables of expected values. In most cases a _data
 * method fills the rows and the method of the same name fetches and checks them one at a time. The
 * environment is the state they share: init saves the listed variables before a row and cleanup
 * puts them back after it, so a test may set or unset them freely. Tests that need files build
 * them in a QTemporaryDir of their own, which goes when the method returns.
 */
#include "core/system/SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The variables that init saves and cleanup restores. A test that changes another one must add it
// here, or its value leaks into the rows that run later.
const char *const variables[] = {"TEMP", "TMP", "TMPDIR", "COMSPEC", "XDG_CACHE_HOME", "HOME"};

// name relative to base; an absolute name as it stands.
QString resolved(const QTemporaryDir &base, const QString &name)
{
    // Only a leading slash counts as absolute, so the expected "/tmp" passes through unchanged
    // while "temp/" becomes a path in base that keeps its trailing slash.
    return name.startsWith(u'/') ? name : base.filePath(name);
}

// The flag is separate from the value because a variable that is set but empty and one that is not
// set are different cases; the COMSPEC rows expect different results for them.
void setOrUnset(const char *variable, const QString &value, bool set)
{
    if (set)
        qputenv(variable, value.toLocal8Bit());
    else
        qunsetenv(variable);
}

} // namespace

// Runs without an application object, so ProgramDirectory asks the kernel.
class TestSystemPaths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pathParts_data();
    void pathParts();
    void plainSteps_data();
    void plainSteps();
    void stepsBelow_data();
    void stepsBelow();
    void pathReadBelow_data();
    void pathReadBelow();
    void getTempDir_data();
    void getTempDir();
    void tempDirFromCreatesMissingFallback();
    void tempDirFromUncreatableFallback();
    void commandInterpreter_data();
    void commandInterpreter();
    void programDirectoryWithoutApplication();
    void userCacheDirectory_data();
    void userCacheDirectory();

private:
    // nullopt records that the variable was not set, which an empty QByteArray could not tell
    // apart from set and empty.
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

// Qt Test calls this before each data row, not just once for a test function, so the saved values
// are those in force just before the row.
void TestSystemPaths::init()
{
    for (const char *variable : variables) {
        m_saved[variable] = qEnvironmentVariableIsSet(variable)
                                ? std::optional<QByteArray>(qgetenv(variable))
                                : std::nullopt;
    }
}

// Runs after a row even when a QCOMPARE or QVERIFY failed and returned early, which is why the
// tests don't restore variables themselves.
void TestSystemPaths::cleanup()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

// StripTrailingSlash takes off a single slash: "/srv/ziel//" keeps one, and "/" becomes empty.
// DirectoryPart keeps the text up to and including the last slash, so "/opt/tool/app" gives
// "/opt/tool/", and a name with no slash gives an empty string.
void TestSystemPaths::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("directory");
    QTest::newRow("leer") << u""_s << u""_s << u""_s;
    QTest::newRow("Datei in Verzeichnis")
        << u"/opt/tool/app"_s << u"/opt/tool/app"_s << u"/opt/tool/"_s;
    QTest::newRow("ein Trenner am Ende") << u"/srv/ziel/"_s << u"/srv/ziel"_s << u"/srv/ziel/"_s;
    QTest::newRow("zwei Trenner am Ende")
        << u"/srv/ziel//"_s << u"/srv/ziel/"_s << u"/srv/ziel//"_s;
    QTest::newRow("Datei in Wurzel") << u"/app"_s << u"/app"_s << u"/"_s;
    QTest::newRow("Wurzel") << u"/"_s << u""_s << u"/"_s;
    QTest::newRow("ohne Trenner") << u"app"_s << u"app"_s << u""_s;
    QTest::newRow("Rückstrich ist kein Trenner") << u"C:\\Tools\\"_s << u"C:\\Tools\\"_s << u""_s;
}

void TestSystemPaths::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, stripped);
    QFETCH(QString, directory);
    QCOMPARE(StripTrailingSlash(path), stripped);
    QCOMPARE(DirectoryPart(path), directory);
}

// The same path goes to both functions. WithoutEmptySteps drops empty and "." steps and a trailing
// slash, but keeps ".." because taking it back as text could name another place if the step before
// it is a link. IsPlainAbsolutePath rejects a path that would need such cleaning.
void TestSystemPaths::plainSteps_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("withoutEmptySteps");
    QTest::addColumn<bool>("plain");

    QTest::newRow("schlicht") << QByteArray("/a/b.txt") << QByteArray("/a/b.txt") << true;
    QTest::newRow("versteckte Namen") << QByteArray("/.a/..b") << QByteArray("/.a/..b") << true;
    QTest::newRow("leerer Schritt") << QByteArray("/a//b") << QByteArray("/a/b") << false;
    QTest::newRow("Punkt") << QByteArray("/a/./b/.") << QByteArray("/a/b") << false;
    QTest::newRow("Schrägstrich am Ende") << QByteArray("/a/b//") << QByteArray("/a/b") << false;
    QTest::newRow("zwei Punkte bleiben")
        << QByteArray("/a//../b") << QByteArray("/a/../b") << false;
    // The length is given because the array holds a NUL: without it QByteArray would stop after
    // "/a/..", five bytes instead of eight. The bytes come back unchanged, yet the path is not
    // plain.
    QTest::newRow("NUL-Byte") << QByteArray("/a/..\0/b", 8) << QByteArray("/a/..\0/b", 8) << false;
    QTest::newRow("relativ") << QByteArray("a/./b") << QByteArray("a/b") << false;
    // The root has no steps, so nothing is left to remove, but it still doesn't count as plain.
    QTest::newRow("Wurzel") << QByteArray("/") << QByteArray("/") << false;
}

void TestSystemPaths::plainSteps()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, withoutEmptySteps);
    QFETCH(bool, plain);
    QCOMPARE(WithoutEmptySteps(path), withoutEmptySteps);
    QCOMPARE(IsPlainAbsolutePath(path), plain);
}

// StepsBelow has two kinds of empty answer: an empty list means the path is the directory itself,
// nullopt means it lies elsewhere. Both arguments may be written with extra slashes or dots, and
// the comparison goes by whole steps, so "/srv/ziel2" is not below "/srv/ziel".
void TestSystemPaths::stepsBelow_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<bool>("below");
    QTest::addColumn<QByteArrayList>("steps"); // when below
    QTest::newRow("the directory itself")
        << QByteArray("/srv/ziel/") << QByteArray("/srv/ziel") << true << QByteArrayList();
    QTest::newRow("steps below") << QByteArray("/srv/ziel/sub/tief") << QByteArray("/srv/ziel/")
                                 << true << QByteArrayList{"sub", "tief"};
    QTest::newRow("doubled slashes and dots are no steps")
        << QByteArray("/srv//ziel/./sub//") << QByteArray("/srv/./ziel") << true
        << QByteArrayList{"sub"};
    QTest::newRow("\"..\" takes back the step before it")
        << QByteArray("/srv/ziel/sub/../x") << QByteArray("/srv/ziel") << true
        << QByteArrayList{"x"};
    QTest::newRow("\"..\" out of the directory")
        << QByteArray("/srv/ziel/../anderswo") << QByteArray("/srv/ziel") << false
        << QByteArrayList();
    QTest::newRow("a name that only begins like it")
        << QByteArray("/srv/ziel2/a") << QByteArray("/srv/ziel") << false << QByteArrayList();
    // The parent of the root is the root, so the leading ".." has nothing to take back and
    // disappears.
    QTest::newRow("\"..\" at the root stays there")
        << QByteArray("/../srv/ziel/a") << QByteArray("/srv/ziel") << true << QByteArrayList{"a"};
    QTest::newRow("below the root")
        << QByteArray("/srv") << QByteArray("/") << true << QByteArrayList{"srv"};
    QTest::newRow("relative below relative")
        << QByteArray("ziel/a") << QByteArray("./ziel") << true << QByteArrayList{"a"};
    // In a relative path a leading ".." can't be worked out from the text. It stays as the first
    // step, and ".." differs from "ziel", so the answer is nullopt.
    QTest::newRow("relative \"..\" is a step of its own")
        << QByteArray("../ziel/a") << QByteArray("ziel") << false << QByteArrayList();
    QTest::newRow("relative against absolute")
        << QByteArray("srv/ziel/a") << QByteArray("/srv/ziel") << false << QByteArrayList();
}

void TestSystemPaths::stepsBelow()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, directory);
    QFETCH(bool, below);
    QFETCH(QByteArrayList, steps);
    const std::optional<QByteArrayList> found = StepsBelow(path, directory);
    QCOMPARE(found.has_value(), below);
    // The list is read only where one is expected; the comparison before has then already returned
    // if found were empty, so the dereference always has a value.
    if (below)
        QCOMPARE(*found, steps);
}

// The results end in a slash. Below the directory, the path is put together from the directory and
// the steps left after "..": "/srv/ziel/sub/../x" has the one step "x" and gives "/srv/ziel/x/".
// Elsewhere, or with an empty directory, the ".." stays in the text and only the slash is added.
void TestSystemPaths::pathReadBelow_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<QByteArray>("read");
    QTest::newRow("steps back below") << QByteArray("/srv/ziel/sub/../x") << QByteArray("/srv/ziel")
                                      << QByteArray("/srv/ziel/x/");
    QTest::newRow("the directory itself, as it is written")
        << QByteArray("/srv/./ziel//") << QByteArray("/srv/ziel/") << QByteArray("/srv/ziel/");
    QTest::newRow("elsewhere: as it stands")
        << QByteArray("/srv/ziel/../x") << QByteArray("/srv/ziel") << QByteArray("/srv/ziel/../x/");
    QTest::newRow("no directory: as it stands")
        << QByteArray("/srv/a/../b") << QByteArray() << QByteArray("/srv/a/../b/");
}

void TestSystemPaths::pathReadBelow()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, read);
    QCOMPARE(PathReadBelow(path, directory), read);
}

// The rows fix the order TEMP, TMP, TMPDIR and the rule that a candidate counts only if it names
// an existing directory. A missing name, a file and an empty value each pass the choice to the
// next one, and "/tmp" comes last.
void TestSystemPaths::getTempDir_data()
{
    // Names relative to a fresh directory holding the directories "temp",
    // "tmp", "tmpdir" and the file "datei"; "-" leaves the variable unset.
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("tmp");
    QTest::addColumn<QString>("tmpdir");
    QTest::addColumn<QString>("expected");
    QTest::newRow("TEMP zuerst") << u"temp"_s << u"tmp"_s << u"tmpdir"_s << u"temp"_s;
    QTest::newRow("TEMP behält Trenner am Ende") << u"temp/"_s << u"tmp"_s << u"-"_s << u"temp/"_s;
    QTest::newRow("TEMP fehlt, TMP") << u"fehlt"_s << u"tmp"_s << u"tmpdir"_s << u"tmp"_s;
    QTest::newRow("TEMP ist Datei, TMP") << u"datei"_s << u"tmp"_s << u"-"_s << u"tmp"_s;
    QTest::newRow("TEMP leer, TMP") << u""_s << u"tmp"_s << u"-"_s << u"tmp"_s;
    QTest::newRow("nur TMPDIR") << u"-"_s << u"fehlt"_s << u"tmpdir"_s << u"tmpdir"_s;
    QTest::newRow("keines, /tmp") << u"fehlt"_s << u"datei"_s << u"-"_s << u"/tmp"_s;
}

void TestSystemPaths::getTempDir()
{
    QFETCH(QString, temp);
    QFETCH(QString, tmp);
    QFETCH(QString, tmpdir);
    QFETCH(QString, expected);
    // Made before the loop below changes TMPDIR, since Qt itself consults that variable when it
    // picks the place for a temporary directory.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    for (const char *name : {"temp", "tmp", "tmpdir"})
        QVERIFY(QDir(base.path()).mkdir(QString::fromLatin1(name)));
    QFile file(base.filePath(u"datei"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const std::pair<const char *, QString> settings[] = {
        {"TEMP", temp}, {"TMP", tmp}, {"TMPDIR", tmpdir}};
    // An empty name must stay empty: resolved would turn it into the path of base, which exists,
    // and TEMP would then win in the row where it is meant to be skipped.
    for (const auto &[variable, name] : settings)
        setOrUnset(variable, name.isEmpty() ? name : resolved(base, name), name != u"-"_s);
    QCOMPARE(GetTempDir(), resolved(base, expected));
}

// Three levels of the fallback are missing, "neu", "tief" and "temp", so creating just the last
// one would fail. With TEMP unset, the fallback is the only candidate left.
void TestSystemPaths::tempDirFromCreatesMissingFallback()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    qunsetenv("TEMP");
    const QString fallback = base.filePath(u"neu/tief/temp"_s);
    QCOMPARE(TempDirFrom({"TEMP"}, fallback), fallback);
    QVERIFY(QFileInfo(fallback).isDir());
}

// The parent of the fallback is a regular file, so the directory can't be created, whatever rights
// the test runs with. The answer is then an empty string, not the unusable path.
void TestSystemPaths::tempDirFromUncreatableFallback()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QFile file(base.filePath(u"datei"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qunsetenv("TEMP");
    QCOMPARE(TempDirFrom({"TEMP"}, base.filePath(u"datei/temp"_s)), QString());
}

// The fallback "/bin/sh" depends on COMSPEC being unset, not on its being empty: a set but empty
// value is returned as it is. The column "set" tells the two rows with an empty value apart.
void TestSystemPaths::commandInterpreter_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("gesetzt") << true << u"/usr/bin/zsh"_s << u"/usr/bin/zsh"_s;
    QTest::newRow("gesetzt und leer") << true << u""_s << u""_s;
    QTest::newRow("nicht gesetzt") << false << u""_s << u"/bin/sh"_s;
}

void TestSystemPaths::commandInterpreter()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    setOrUnset("COMSPEC", value, set);
    QCOMPARE(CommandInterpreter(), expected);
}

// An empty cache or home leaves its variable unset, and "<home>" stands for the path that HOME is
// given. XDG_CACHE_HOME counts only when absolute; otherwise the result is ".cache" in the home,
// provided the home is an absolute, existing directory other than "/".
void TestSystemPaths::userCacheDirectory_data()
{
    QTest::addColumn<QString>("cache");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("reason"); // where expected is empty
    // The reason texts share this beginning because XDG_CACHE_HOME is unset in each row that
    // expects no directory.
    const QString unset = u"XDG_CACHE_HOME ist nicht gesetzt und "_s;
    QTest::newRow("cache directory named")
        << u"/var/cache/x"_s << u"heim"_s << u"/var/cache/x"_s << QString();
    QTest::newRow("relative cache directory is none")
        << u"cache"_s << u"heim"_s << u"<home>/.cache"_s << QString();
    QTest::newRow("home") << QString() << u"heim"_s << u"<home>/.cache"_s << QString();
    QTest::newRow("home that does not exist")
        << QString() << u"fehlt"_s << QString()
        << unset + u"das Home-Verzeichnis \"<home>\" gibt es nicht"_s;
    QTest::newRow("home is the root")
        << QString() << u"/"_s << QString() << unset + u"das Home-Verzeichnis ist \"/\""_s;
    QTest::newRow("home is a file") << QString() << u"datei"_s << QString()
                                    << unset + u"das Home-Verzeichnis \"<home>\" gibt es nicht"_s;
    // The leading "-" is cut off before HOME is set, so HOME becomes "heim" and the reason quotes
    // that relative value.
    QTest::newRow("relative home") << QString() << u"-heim"_s << QString()
                                   << unset + u"HOME (\"heim\") ist kein absoluter Pfad"_s;
    QTest::newRow("no home") << QString() << QString() << QString()
                             << unset + u"HOME ist nicht gesetzt"_s;
}

// Where the copy record is kept: never in a home that is not there; where
// there is none, the reason says why.
void TestSystemPaths::userCacheDirectory()
{
    QFETCH(QString, cache);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"heim"_s));
    QFile file(dir.filePath(u"datei"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "-" marks a home given as it stands, relative.
    const QString homePath = home.startsWith(u'-')   ? home.mid(1)
                             : home.startsWith(u'/') ? home
                                                     : dir.filePath(home);
    // Both variables are set in each row, or removed, so that the values of the account running
    // the test can't decide the result.
    setOrUnset("XDG_CACHE_HOME", cache, !cache.isEmpty());
    setOrUnset("HOME", homePath, !home.isEmpty());
    QCOMPARE(UserCacheDirectory(), QString(expected).replace(u"<home>"_s, homePath));
    // A reason is compared only where no directory is expected; the other rows leave that column
    // empty.
    if (expected.isEmpty())
        QCOMPARE(NoUserDirectoryReason("XDG_CACHE_HOME"),
                 QString(reason).replace(u"<home>"_s, homePath));
    // The lookup must not create a missing home. This holds for each row, since nothing here makes
    // "fehlt".
    QVERIFY(!QFileInfo::exists(dir.filePath(u"fehlt"_s)));
}

// Both sides go through canonicalFilePath, so links in the build path don't matter. That call
// returns an empty string for a path that doesn't exist, hence the check on expected: without it,
// two empty strings would compare equal and the test would pass on nothing.
void TestSystemPaths::programDirectoryWithoutApplication()
{
    QVERIFY(!QCoreApplication::instance());
    const QString expected = QFileInfo(QStringLiteral(TEST_BINARY_DIR)).canonicalFilePath();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(QFileInfo(ProgramDirectory()).canonicalFilePath(), expected);
}

// This main creates no application object; one that does would fail the check at the start of
// programDirectoryWithoutApplication.
QTEST_APPLESS_MAIN(TestSystemPaths)
#include "tst_systempaths.moc"
