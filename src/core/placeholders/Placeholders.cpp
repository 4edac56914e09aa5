#include "Placeholders.h"

#include "core/pe/VersionInfo.h"
#include "core/project/Project.h"
#include "core/system/Clock.h"
#include "core/system/Registry.h"
#include "core/system/SystemPaths.h"
#include "core/system/WineDrives.h"
#include "core/text/TextRules.h"
#include "core/ui/UserInterface.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <utility>

namespace {

QString storedTime;

// Upper-case form of the character at text[i], kept only when it has the
// same UTF-16 length, so that positions in a text and in its key agree;
// *width receives that length.
char32_t upperAt(QStringView text, qsizetype i, int *width)
{
    char32_t c = text[i].unicode();
    *width = 1;
    if (c < 0x80) // most paths are ASCII
        return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        *width = 2;
    }
    const char32_t upper = QChar::toUpper(c);
    return (QChar::requiresSurrogates(upper) ? 2 : 1) == *width ? upper : c;
}

// The text with every character in upper case, of the same length. Placeholders
// are compared in this form (QString::toUpper would turn "ß" into "SS").
QString caseKey(QStringView text)
{
    QString key(text.size(), Qt::Uninitialized);
    int width = 1;
    for (qsizetype i = 0; i < text.size(); i += width) {
        const char32_t upper = upperAt(text, i, &width);
        if (width == 1) {
            key[i] = QChar(char16_t(upper));
        } else {
            key[i] = QChar(QChar::highSurrogate(upper));
            key[i + 1] = QChar(QChar::lowSurrogate(upper));
        }
    }
    return key;
}

bool hasKey(QStringView text, QStringView key)
{
    if (text.size() != key.size())
        return false;
    int width = 1;
    for (qsizetype i = 0; i < text.size(); i += width) {
        const char32_t upper = upperAt(text, i, &width);
        const bool same = width == 1 ? key[i] == QChar(char16_t(upper))
                                     : key[i] == QChar(QChar::highSurrogate(upper)) &&
                                           key[i + 1] == QChar(QChar::lowSurrogate(upper));
        if (!same)
            return false;
    }
    return true;
}

// Replaces every occurrence of the pattern (given as its key) in s, found
// from left to right without overlaps; the inserted value is not searched
// again. value() is asked only when there is an occurrence. Returns whether
// s changed.
template <typename Value> bool replaceAll(QString &s, QStringView patternKey, Value &&value)
{
    if (!s.contains(u'{'))
        return false; // every pattern begins with a brace
    const QString key = caseKey(s);
    QVarLengthArray<qsizetype, 8> hits;
    for (qsizetype at = key.indexOf(patternKey); at >= 0;
         at = key.indexOf(patternKey, at + patternKey.size()))
        hits.append(at);
    if (hits.isEmpty())
        return false;
    const QString inserted = value();
    const qsizetype length = s.size() + hits.size() * (inserted.size() - patternKey.size());
    if (length > MaxExpandedLength)
        return false;
    QString result;
    result.reserve(length);
    qsizetype from = 0;
    for (const qsizetype at : hits) {
        result += QStringView(s).sliced(from, at - from);
        result += inserted;
        from = at + patternKey.size();
    }
    result += QStringView(s).sliced(from);
    s = std::move(result);
    return true;
}

// Where destination names can match in a text: the keys of its runs "{...}"
// that hold no other brace (a name without braces matches only such a run,
// as a whole), and whether a name with braces could match at all (its
// pattern has at least three braces).
struct Openings
{
    QList<QString> runKeys;
    bool bracedNames = false;
};

Openings openingsOf(const QString &s)
{
    Openings openings;
    qsizetype open = -1;
    int braces = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'{') {
            open = i;
            ++braces;
        } else if (s[i] == u'}') {
            if (open >= 0)
                openings.runKeys.append(caseKey(QStringView(s).sliced(open + 1, i - open - 1)));
            open = -1;
            ++braces;
        }
    }
    openings.bracedNames = braces >= 3;
    return openings;
}

bool mayOccur(const QString &name, const Openings &openings)
{
    if (openings.bracedNames && (name.contains(u'{') || name.contains(u'}')))
        return true; // may span runs; only a full search can tell
    return std::any_of(openings.runKeys.cbegin(), openings.runKeys.cend(),
                       [&name](const QString &key) { return hasKey(name, key); });
}

// Each row replaces its references in turn, so a directory may refer to a
// later row but not to an earlier one. Rows are read in every call (they may
// have changed); only those whose name occurs are replaced, which keeps a
// text's cost independent of the number of rows it does not mention.
void expandDestinations(ProjectTable &dirs, QString &s)
{
    const int count = dirs.RowCount();
    if (count == 0)
        return;
    const ProjectTable::Bookmark bookmark = dirs.GetBookmark();
    dirs.MoveFirst();
    Openings openings = openingsOf(s);
    bool changed = false; // openings are of s before its last replacement
    for (int i = 0; i < count; ++i) {
        if (std::exchange(changed, false))
            openings = openingsOf(s);
        const QString name = dirs.ColumnText(DirsCol::name);
        if (mayOccur(name, openings)) {
            const auto directory = [&dirs] { return dirs.ColumnText(DirsCol::verzeichnis); };
            changed = replaceAll(s, caseKey(u'{' + name + u'}'), directory);
        }
        dirs.MoveNext();
    }
    dirs.GotoBookmark(bookmark);
}

// The destinations' expansion of the text last expanded: entries in a row
// mostly share their destination's text, and the expansion depends on
// nothing but that text and the destination table.
struct DestinationsExpanded
{
    quint64 tableVersion = 0;
    QString text;
    QString expanded;
};
DestinationsExpanded lastExpanded;

void expandDestinationsAgain(ProjectTable &dirs, QString &s)
{
    if (dirs.ContentVersion() == lastExpanded.tableVersion && s == lastExpanded.text) {
        s = lastExpanded.expanded;
        // As the expansion leaves the table: on the row it was on.
        if (dirs.RowCount() > 0)
            dirs.GotoBookmark(dirs.GetBookmark());
        return;
    }
    const QString text = s;
    expandDestinations(dirs, s);
    lastExpanded = {dirs.ContentVersion(), text, s};
}

void expandReferenceVersion(Project &project, QString &s)
{
    const QString placeholder = QStringLiteral("{%SOLLVERSION%}");
    if (project.ReferenceFile.isEmpty() || !UpperAsciiLetters(s).contains(placeholder))
        return;
    // Trimmed for the test as well as for the read: a path that is found
    // must be the one whose version is read.
    const QString path =
        LinuxPath(TrimControls(ExpandPlaceholders(project, project.ReferenceFile, true)));
    if (QFileInfo(path).isFile())
        replaceAll(s, placeholder, [&path] { return GetVersionString(path, FileVersion); });
}

// The seven built-in words of s, in the order that decides which wins.
void expandBuiltIns(Project &project, QString &s, bool SkipReferenceVersion)
{
    replaceAll(s, u"{%COMSPEC%}", CommandInterpreter);
    replaceAll(s, u"{%DATE%}", [] { return CurrentDateTime().date().toString(u"yyyy-MM-dd"); });
    replaceAll(s, u"{%TIME%}", [] { return storedTime; });
    replaceAll(s, u"{%SELF%}", [] { return StripTrailingSlash(ProgramDirectory()); });
    replaceAll(s, u"{%INNOSETUPPATH%}", [] { return InnoSetupDirectory(InnoSetupCommand()); });
    // Asked even without "{%TEMP%}" in the text: the call creates the
    // directory when none exists.
    const QString tempDir = GetTempDir();
    if (!TrimControls(tempDir).isEmpty())
        replaceAll(s, u"{%TEMP%}", [&tempDir] { return tempDir; });
    if (!SkipReferenceVersion)
        expandReferenceVersion(project, s);
}

// Whether a run "{...}" names a placeholder that inserts a path.
bool insertsPath(const ProjectTable &dirs, QStringView run)
{
    const QString key = caseKey(run.sliced(1, run.size() - 2));
    if (key == u"%SELF%" || key == u"%TEMP%")
        return true;
    for (int row = 1; row <= dirs.RowCount(); ++row) {
        if (hasKey(dirs.CellText(row, DirsCol::name), key))
            return true;
    }
    return false;
}

QString windowsForm(const QString &path)
{
    return path.startsWith(u'/') ? WindowsPath(path) : path;
}

qsizetype lastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':')
            return i;
    }
    return -1;
}

} // namespace

QString InnoSetupCommand(RegistryLookup *lookup)
{
    return ReadRegistryString(RegistryRoot::ClassesRoot,
                              QStringLiteral("\\InnoSetupScriptFile\\shell\\Compile\\Command\\"),
                              QString(), lookup);
}

QString InnoSetupDirectory(const QString &registeredCommand)
{
    QString command = registeredCommand;
    command.remove(QStringLiteral("/cc"), Qt::CaseInsensitive);
    command.remove(QStringLiteral("%1"));
    command.remove(u'"');
    // The registration is Windows': its directory part ends at the last
    // backslash or colon ("C:\Program Files (x86)\Inno Setup 6\"), where
    // '/' separates too.
    QString directory = command.left(lastSeparator(command) + 1);
    if (directory.endsWith(u'\\') || directory.endsWith(u'/'))
        directory.chop(1);
    return directory;
}

QString ExpandForWindowsProgram(Project &project, const QString &text)
{
    // A placeholder's path is whole only on its own: expanded alone first,
    // so that its form can be changed before the rest of the text joins it.
    static const QRegularExpression run(QStringLiteral("\\{[^{}]*\\}"));
    QString s;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : run.globalMatch(text)) {
        s += QStringView(text).sliced(from, match.capturedStart() - from);
        const QString found = match.captured();
        s += insertsPath(project.tblDirs, found) ? windowsForm(ExpandPlaceholders(project, found))
                                                 : found;
        from = match.capturedEnd();
    }
    s += QStringView(text).sliced(from);
    return ExpandPlaceholders(project, s);
}

void ClearStoredTime()
{
    storedTime.clear();
}

QString ExpandPlaceholders(Project &project, const QString &text, bool SkipReferenceVersion)
{
    if (!text.contains(u'{') && !text.contains(u'}'))
        return text;
    ProcessPendingEvents();
    QString s = text;
    expandDestinationsAgain(project.tblDirs, s);
    if (storedTime.isEmpty())
        storedTime = CurrentDateTime().time().toString(u"HH-mm-ss");
    // Every built-in word is in percent signs: a text without one (such as
    // "{main}/bin") need not be searched for them.
    if (s.contains(u'%'))
        expandBuiltIns(project, s, SkipReferenceVersion);
    else
        GetTempDir(); // creates the directory when none exists
    return TrimControls(s);
}
