/*
 * Walks directory trees recursively and matches file names against wildcard patterns.
 * EnumerateTree runs one TreeWalk object, whose walk() reads a directory, reports its files, then
 * the directory, and only then descends. The set of visited directory ids is shared by all levels
 * of the recursion and keeps links from leading in circles.
 */
#include "core/ownfkt/TreeWalk.h"

#include "core/ownfkt/SystemPaths.h"
#include "core/ui/UserInterface.h"

namespace {

class TreeWalk
{
public:
    TreeWalk(const QString &data, const TreeCallback &onFile, const TreeCallback &onDirectory)
        : m_data(data), m_onFile(onFile), m_onDirectory(onDirectory)
    {
    }

    int count() const { return m_count; }

    void walk(const QString &directory)
    {
        DirectoryListing listing;
        // Entered before any entry is looked at, so that a link below that leads back here is
        // refused.
        if (ReadDirectory(directory, &listing))
            m_visited.insert(listing.id);
        const QString prefix = AddBackslash(directory);
        bool hasSubDirectories = false;
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            // Set only by a sub-directory that may still be entered; hidden or visited ones do not
            // count.
            if (entry.isDirectory)
                hasSubDirectories = hasSubDirectories || IsWalkedDirectory(entry, m_visited);
            else
                call(m_onFile, prefix + entry.name);
        }
        call(m_onDirectory, directory);
        ++m_count;
        if (!hasSubDirectories)
            return;
        for (const DirectoryEntry &entry : std::as_const(listing.entries)) {
            // Checked again here: an earlier sibling may have reached it by a link.
            if (IsWalkedDirectory(entry, m_visited)) {
                const QString sub = prefix + entry.name;
                call(m_onDirectory, sub);
                walk(sub);
            }
            ProcessPendingEvents();
        }
    }

private:
    void call(const TreeCallback &callback, const QString &path) const
    {
        if (callback)
            callback(path, m_data);
    }

    // References to the arguments of EnumerateTree, valid because the object lives no longer than
    // that call.
    const QString &m_data;
    const TreeCallback &m_onFile;
    const TreeCallback &m_onDirectory;
    QSet<DirectoryId> m_visited;
    int m_count = 0;
};

} // namespace

int EnumerateTree(const QString &directory, const QString &data, const TreeCallback &onFile,
                  const TreeCallback &onDirectory)
{
    TreeWalk walk(data, onFile, onDirectory);
    walk.walk(directory);
    return walk.count();
}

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
            // Mismatch after a "*": let it take one more character and retry. With "a*bc" and
            // "abbc" the first "b" matches, "c" fails on the second, and the retry from there
            // succeeds.
            w = starW + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The name is used up, so only further "*" can match nothing: "a" fits "a**" but not "a?".
    while (w < wild.size() && wild[w] == u'*')
        ++w;
    return w == wild.size();
}

bool HoldsWildcard(const QString &name)
{
    return name.contains(u'*') || name.contains(u'?');
}

bool IsWalkedDirectory(const DirectoryEntry &entry, const QSet<DirectoryId> &visited)
{
    return entry.isDirectory && !entry.name.startsWith(u'.') && !visited.contains(entry.id);
}
