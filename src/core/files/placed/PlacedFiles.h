#pragma once

#include "core/files/placed/FileState.h"
#include "core/system/SpinningMutex.h"
#include "core/text/ShortKey.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <utility>

// What the copies of one deploy run put in place: every target written or
// found equal (which of the two it was), and every directory that had to be
// created for them, each path without empty or "." steps. A deploy
// holds one for its copy phase; the copies tell the active one, and nothing
// happens while none is active (a tree copy on its own, a dry run). The notes
// may come from several threads at once.
class PlacedFiles
{
public:
    PlacedFiles();
    ~PlacedFiles();
    PlacedFiles(const PlacedFiles &) = delete;
    PlacedFiles &operator=(const PlacedFiles &) = delete;

    // Before a file is placed at target, or a directory made with its
    // parents: notes the directories on its way that do not exist yet.
    static void noteTargetAhead(const QByteArray &target);
    static void noteDirectoryAhead(const QByteArray &directory);
    // At the turn of an entry whose directory a worker made ahead of it (in
    // a parent that was there): notes it as noteDirectoryAhead would have.
    static void noteDirectoryMadeAhead(const QByteArray &directory);
    // After a copy put target in place (written: copied or replaced) or found
    // it equal (only its bits or time set at most), leaving it in state.
    static void notePlaced(const QByteArray &target, const struct stat &state, bool written);

    const QList<FileState> &files() const { return m_files; }
    // The files, leaving none: the list a deploy hands on whole.
    QList<FileState> takeFiles() { return std::exchange(m_files, {}); }
    const QList<QByteArray> &createdDirectories() const { return m_created; }

private:
    void noteMissing(const QByteArray &directory);

    QList<FileState> m_files;
    QList<QByteArray> m_created;
    QSet<NameKey> m_known; // directories already looked at
    PlacedFiles *m_previous = nullptr;
    SpinningMutex m_lock; // copies note from several threads
};
