/*
 * Enumerates a directory tree through callbacks, matches names against wildcards and keeps the
 * rules that stop a walk from running in circles. EnumerateTree drives a recursive walker, which
 * asks WalkPath before it descends into a directory. WalkPath holds the directories from the start
 * to the current one, to detect loops, and counts how often each was entered, to limit repeated
 * visits through links. A walk has to pair each enter() with a leave().
 */
#include "core/files/walk/TreeWalk.h"

#include "core/system/SystemError.h"
#include "core/system/SystemPaths.h"
#include "core/ui/UserInterface.h"

#include <QFile>

namespace {

class TreeWalk
{
public:
    TreeWalk(const QString &data, const TreeCallback &onFile, const TreeCallback &onDirectory)
        : m_data(data), m_onFile(onFile), m_onDirectory(onDirectory)
    {
    }

    int count() const { return m_count; }

    // Hands over the files of a directory, then the directory, then goes into its subdirectories.
    // A subdirectory reaches m_onDirectory twice, before its own walk and again after its files: a
    // start directory with one subdirectory "s" gives start, s, s and a count of 2. A directory
    // that cannot be read is still handed over and counted.
    void walk(const QByteArray &directory)
    {
        DirectoryListing listing;
        int error = 0;
        const bool read = ReadDirectory(directory, &listing, &error);
        if (read) {
            m_path.enter(listing.id);
        } else {
            listing.entries.clear(); // a part is no listing
            ShowOkBox(QStringLiteral("Das Verzeichnis \"%1\" konnte nicht gelesen werden (%2).")
                          .arg(DisplayPath(directory), SystemErrorText(error)));
        }
        const QByteArray prefix = AddTrailingSlash(directory);
        bool hasSubDirectories = false;
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            if (!entry.isDirectory)
                call(m_onFile, prefix + entry.name);
            else
                hasSubDirectories = hasSubDirectories || m_path.mayEnter(entry);
        }
        call(m_onDirectory, directory);
        ++m_count;
        if (hasSubDirectories) {
            for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
                const QByteArray sub = prefix + entry.name;
                if (m_path.check(entry, sub) == WalkPath::Step::Enter) {
                    call(m_onDirectory, sub);
                    walk(sub);
                }
                ProcessPendingEvents();
            }
        }
        // An unread directory was never entered; leaving it would take its parent off the path.
        if (read)
            m_path.leave();
    }

private:
    void call(const TreeCallback &callback, const QByteArray &path) const
    {
        if (callback)
            callback(QFile::decodeName(path), m_data);
    }

    const QString &m_data;
    const TreeCallback &m_onFile;
    const TreeCallback &m_onDirectory;
    WalkPath m_path;
    int m_count = 0;
};

} // namespace

int EnumerateTree(const QString &directory, const QString &data, const TreeCallback &onFile,
                  const TreeCallback &onDirectory)
{
    TreeWalk walk(data, onFile, onDirectory);
    walk.walk(QFile::encodeName(directory));
    return walk.count();
}

// Matches the whole name, with case. "*.*" takes every name, even one without a dot. Otherwise "*"
// first takes nothing, and each later mismatch goes back to the last "*" and lets it take one
// character more.
bool MatchesPattern(const QString &name, const QString &pattern)
{
    if (pattern == u"*.*")
        return true;
    // Code points, so that "?" takes a character outside the BMP whole.
    const QList<uint> text = name.toUcs4();
    const QList<uint> wild = pattern.toUcs4();
    qsizetype t = 0, w = 0;
    qsizetype starW = -1, starT = 0; // last "*" seen and where its run ends
    while (t < text.size()) {
        if (w < wild.size() && wild[w] == u'*') {
            starW = w++;
            starT = t;
        } else if (w < wild.size() && (wild[w] == u'?' || wild[w] == text[t])) {
            ++w;
            ++t;
        } else if (starW >= 0) {
            // Pattern "*ab" on "aab": "a" fits, then "b" meets the second "a"; the star takes the
            // first "a", the comparison resumes at index 1, and "ab" fits.
            w = starW + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" takes "a"; anything else left over means the name was
    // too short.
    while (w < wild.size() && wild[w] == u'*')
        ++w;
    return w == wild.size();
}

bool MatchesPattern(const QByteArray &name, const QString &pattern)
{
    // A byte that is not UTF-8 becomes U+FFFD: "?" takes it, no letter does.
    return pattern == u"*.*" || MatchesPattern(QString::fromUtf8(name), pattern);
}

bool HoldsWildcard(const QString &name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// Directories whose name starts with a dot are skipped, as are those already on the current path,
// which would be loops.
bool WalkPath::mayEnter(const DirectoryEntry &entry) const
{
    return entry.isDirectory && !entry.name.startsWith('.') && !m_path.contains(entry.id);
}

// Pass means skip silently, Refused that the directory was entered maxWays times already. Only
// enter() counts a visit, so Enter must be followed by it. The first refusal raises the count to
// maxWays + 1, which keeps later ones from giving the text again; fault then stays as it was.
WalkPath::Step WalkPath::check(const DirectoryEntry &entry, const QByteArray &path, QString *fault)
{
    if (!mayEnter(entry))
        return Step::Pass;
    int &ways = m_ways[entry.id];
    if (ways < maxWays)
        return Step::Enter;
    if (ways == maxWays) {
        ++ways; // reported once
        const QString text = QStringLiteral("Das Verzeichnis \"%1\" wird ausgelassen: dasselbe "
                                            "Verzeichnis wurde über Verweise schon %2-mal "
                                            "erreicht.")
                                 .arg(DisplayPath(path))
                                 .arg(maxWays);
        if (fault)
            *fault = text;
        else
            ReportFault(text);
    }
    return Step::Refused;
}

// The path serves the loop check, the count the limit in check().
void WalkPath::enter(const DirectoryId &id)
{
    m_path.append(id);
    ++m_ways[id];
}
