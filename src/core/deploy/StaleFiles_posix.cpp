/*
 * Removes what earlier deploys wrote and this one no longer places, or lists it for a dry run, and
 * renews the manifest after a real run. The old manifest is compared with the files placed now;
 * what remains is looked up below a destination directory, opened step by step without following
 * links, and removed only in its recorded state. Files go before directories and deep directories
 * before their parents, since a directory can go only once it is empty. Both modes share one code
 * path and collect their results in a Sweep.
 */
#include "StaleFiles.h"

#include "core/deploy/DeployManifest.h"
#include "core/files/placed/PlacedFiles.h"
#include "core/files/walk/TreeWalk.h"
#include "core/placeholders/Placeholders.h"
#include "core/project/Project.h"
#include "core/system/FileDescriptor.h"
#include "core/system/SystemError.h"
#include "core/system/SystemPaths.h"
#include "core/system/WineDrives.h"
#include "core/ui/RunWatcher.h"
#include "core/ui/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Components = QList<QByteArray>;

// The steps of the root or of a plain absolute path (IsPlainAbsolutePath);
// false for any other, which could lead elsewhere than it reads.
bool splitPath(const QByteArray &path, Components *steps)
{
    steps->clear();
    // The root has no steps. Splitting the empty rest after its slash would give one empty step
    // instead.
    if (path == "/")
        return true;
    if (!IsPlainAbsolutePath(path))
        return false;
    *steps = path.mid(1).split('/');
    return true;
}

// A destination directory with its steps split once, to be compared with every old path.
struct Root
{
    QByteArray path;
    Components steps;
};

QList<Root> destinationRoots(Project &project)
{
    QList<Root> roots;
    const ProjectTable &dirs = project.tblDirs;
    for (int row = 1; row <= dirs.RowCount(); ++row) {
        const QString name = dirs.CellText(row, DirsCol::name);
        const QString expanded = ExpandPlaceholders(project, u'{' + name + u'}');
        // A brace left in the text means a placeholder that was not resolved, so the row offers no
        // place in which files may be removed.
        if (expanded.isEmpty() || expanded.contains(u'{'))
            continue;
        Root root;
        // splitPath takes plain paths only, so ".." steps and a final slash are worked out first:
        // "/srv/app/../web/" becomes "/srv/web".
        root.path = QFile::encodeName(QDir::cleanPath(LinuxPath(expanded)));
        if (splitPath(root.path, &root.steps))
            roots.append(root);
    }
    return roots;
}

// Where the search for an old path ended. Only Here leaves the parent directory open and the name
// set for the caller.
enum class Found
{
    Here,        // parent directory open, name set
    Gone,        // the file or a directory on its way is no longer there
    Outside,     // not inside a destination directory
    ThroughLink, // a step below the destination directory is a symbolic link
    Fault,
};

// Opens the directory that holds path, step by step from the destination
// directory that holds it without following any link on the way.
Found openParent(const QList<Root> &roots, const QByteArray &path, FileDescriptor *parent,
                 QByteArray *name, int *error)
{
    Components steps;
    if (!splitPath(path, &steps))
        return Found::Outside;
    const Root *root = nullptr;
    for (const Root &candidate : roots) {
        // Whole steps are compared, so "/srv/app2" is not inside "/srv/app". The path needs more
        // steps than the root, so no destination directory counts as inside itself. Of several
        // that match, the deepest wins, which leaves the fewest steps to check for links.
        if (steps.size() > candidate.steps.size() &&
            std::equal(candidate.steps.begin(), candidate.steps.end(), steps.begin()) &&
            (!root || candidate.steps.size() > root->steps.size()))
            root = &candidate;
    }
    if (!root)
        return Found::Outside;
    // The destination directory itself may be a link the user set up.
    parent->reset(::open(root->path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The last step is the name and is not opened: for "/srv/app/a/b/f" below "/srv/app" the loop
    // opens "a" and "b". Each openat starts from the directory already held, so renaming a parent
    // meanwhile cannot lead it elsewhere. The old descriptor is still open while the new one is
    // being opened.
    for (qsizetype i = root->steps.size(); parent->isOpen() && i < steps.size() - 1; ++i)
        parent->reset(::openat(parent->get(), steps.at(i).constData(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!parent->isOpen()) {
        *error = errno;
        if (*error == ENOENT)
            return Found::Gone;
        // With O_DIRECTORY and O_NOFOLLOW a link may give ELOOP or ENOTDIR, so both count as a
        // link. A plain file standing where a directory was gives ENOTDIR too and is reported the
        // same way.
        return *error == ELOOP || *error == ENOTDIR ? Found::ThroughLink : Found::Fault;
    }
    *name = steps.last();
    return Found::Here;
}

// Looks at the name itself, not at what a link there leads to. A link or directory leaves isFile
// false. On success error is not touched, so callers must start it at 0.
FileState stateAt(int directory, const QByteArray &name, bool *isFile, int *error)
{
    struct stat status;
    *isFile = false;
    if (::fstatat(directory, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        *error = errno;
        return {};
    }
    *isFile = S_ISREG(status.st_mode);
    return FileState::of(name, status);
}

using FileId = std::pair<quint64, quint64>;

// Mode and results of one sweep. In a dry run the counts mean what would be removed, and ok stays
// true because nothing is attempted.
struct Sweep
{
    bool dryRun = false;
    int removed = 0;
    int kept = 0;
    int directoriesRemoved = 0;
    bool ok = true;
    QSet<QByteArray> removedPaths; // files and directories, for the dry run's look at directories
};

QString shown(const QByteArray &path)
{
    return DisplayPath(path);
}

// Tells why a path stays. Only a fault in a real sweep clears ok; paths outside or behind a link
// get a line and leave the result as it is, and a dry run passes over faults in silence.
void reportNotTouched(Found found, const QByteArray &path, int error, Sweep &sweep)
{
    switch (found) {
    case Found::Outside:
        AddStatusLine(QStringLiteral("    \"%1\" liegt nicht in einem Zielverzeichnis und wird "
                                     "nicht entfernt.")
                          .arg(shown(path)));
        break;
    case Found::ThroughLink:
        AddStatusLine(QStringLiteral("    \"%1\" liegt hinter einer symbolischen Verknüpfung und "
                                     "wird nicht entfernt.")
                          .arg(shown(path)));
        break;
    case Found::Fault:
        if (!sweep.dryRun) {
            ReportFault(QStringLiteral("Die veraltete Datei \"%1\" konnte nicht entfernt werden "
                                       "(%2).")
                            .arg(shown(path), SystemErrorText(error)));
            sweep.ok = false;
        }
        break;
    // A file that is already gone needs no word, as the aim is reached.
    case Found::Here:
    case Found::Gone:
        break;
    }
}

// One file of the last deploy that this one did not put in place; only one a
// deploy of the project wrote may go.
void sweepFile(const QList<Root> &roots, const FileState &old, Sweep &sweep)
{
    FileDescriptor parent;
    QByteArray name;
    int error = 0;
    const Found found = openParent(roots, old.path, &parent, &name, &error);
    if (found != Found::Here) {
        reportNotTouched(found, old.path, error, sweep);
        return;
    }
    bool isFile = false;
    const FileState now = stateAt(parent.get(), name, &isFile, &error);
    // The file may be missing although its directory is there; that is treated as Gone, without a
    // line.
    if (error == ENOENT)
        return;
    if (error != 0) {
        reportNotTouched(Found::Fault, old.path, error, sweep);
        return;
    }
    // Tested after the existence check, so files that have vanished get no line. Such a file is
    // not added to the kept count, which stands for changed files.
    if (!old.written) {
        AddStatusLine(QStringLiteral("    \"%1\" hat kein Deploy dieses Projekts geschrieben und "
                                     "wird nicht entfernt.")
                          .arg(shown(old.path)));
        return;
    }
    RunWatcher &watcher = CurrentRunWatcher();
    // Anything but a regular file at this name, such as a link put there since, counts as changed
    // and stays.
    if (!isFile || !now.sameState(old)) {
        AddStatusLine((sweep.dryRun ? QStringLiteral("    Veraltete Datei \"%1\" wurde seit dem "
                                                     "letzten Deploy geändert und bliebe erhalten.")
                                    : QStringLiteral("    Veraltete Datei \"%1\" wurde seit dem "
                                                     "letzten Deploy geändert und bleibt "
                                                     "erhalten."))
                          .arg(shown(old.path)));
        watcher.staleFileKept(shown(old.path));
        ++sweep.kept;
        return;
    }
    // The name is removed relative to the directory opened above, so the path is not resolved a
    // second time and no link can come in between.
    if (!sweep.dryRun && ::unlinkat(parent.get(), name.constData(), 0) != 0) {
        reportNotTouched(Found::Fault, old.path, errno, sweep);
        return;
    }
    AddStatusLine((sweep.dryRun ? QStringLiteral("    Würde veraltete Datei entfernen: \"%1\"")
                                : QStringLiteral("    Veraltete Datei entfernt: \"%1\""))
                      .arg(shown(old.path)));
    watcher.staleFileRemoved(shown(old.path));
    // Noted in both modes. In a dry run the file is still on disk, and this set is how
    // wouldBeEmpty knows to disregard it.
    sweep.removedPaths.insert(old.path);
    ++sweep.removed;
}

// True when everything in the directory would be gone after the sweep.
bool wouldBeEmpty(int parent, const QByteArray &name, const QByteArray &path, const Sweep &sweep)
{
    const int fd =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A directory that cannot be opened or listed counts as not empty, so no removal is announced
    // for it.
    if (fd < 0)
        return false;
    // From here the listing owns the descriptor and closedir closes it; only when fdopendir fails
    // is it closed by hand.
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray child(entry->d_name);
        if (child == "." || child == "..")
            continue;
        // If "/srv/app/old" holds just "x.dll", it would be empty when "/srv/app/old/x.dll" is in
        // the set. Subdirectories are found there too, as deeper ones were handled first.
        if (!sweep.removedPaths.contains(path + '/' + child)) {
            empty = false;
            break;
        }
    }
    ::closedir(listing);
    return empty;
}

// A directory a deploy created; false when it stays (still holds anything,
// outside, behind a link), and it then stays in the manifest.
bool sweepDirectory(const QList<Root> &roots, const QByteArray &path, Sweep &sweep)
{
    FileDescriptor parent;
    QByteArray name;
    int error = 0;
    const Found found = openParent(roots, path, &parent, &name, &error);
    // True also for a directory already gone, so that it drops out of the next manifest.
    if (found == Found::Gone)
        return true;
    if (found != Found::Here)
        return false;
    if (sweep.dryRun) {
        if (!wouldBeEmpty(parent.get(), name, path, sweep))
            return false;
    } else if (::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) != 0) {
        error = errno;
        if (error == ENOENT)
            return true;
        // A directory that is not empty may give either of the first two codes, and ENOTDIR means
        // something else now has its name. Both are ordinary reasons to stay, not faults.
        if (error == ENOTEMPTY || error == EEXIST || error == ENOTDIR)
            return false;
        ReportFault(QStringLiteral("Das leere Verzeichnis \"%1\" konnte nicht entfernt werden "
                                   "(%2).")
                        .arg(shown(path), SystemErrorText(error)));
        sweep.ok = false;
        return false;
    }
    AddStatusLine((sweep.dryRun ? QStringLiteral("    Würde leeres Verzeichnis entfernen: \"%1\"")
                                : QStringLiteral("    Leeres Verzeichnis entfernt: \"%1\""))
                      .arg(shown(path)));
    sweep.removedPaths.insert(path);
    ++sweep.directoriesRemoved;
    return true;
}

// Counts the slashes, 1 for "/a" and 2 for "/a/b", so a directory inside another has the higher
// number. This holds for paths without empty steps or a final slash.
qsizetype depth(const QByteArray &path)
{
    return path.count('/');
}

// Directories of the manifest and of this run, each once, deepest first.
QList<QByteArray> createdDirectories(const DeployManifest &old, const QList<QByteArray> &created)
{
    QList<QByteArray> all;
    QSet<QByteArray> seen;
    for (const QList<QByteArray> *list : {&old.directories, &created}) {
        for (const QByteArray &directory : *list) {
            if (!seen.contains(directory)) {
                seen.insert(directory);
                all.append(directory);
            }
        }
    }
    // A parent can become empty only after its children are gone. The stable sort keeps the old
    // manifest's directories before new ones of equal depth.
    std::stable_sort(all.begin(), all.end(),
                     [](const QByteArray &a, const QByteArray &b) { return depth(a) > depth(b); });
    return all;
}

// This run's files with the state it left them in.
struct Placed
{
    QList<FileState> files;
    QHash<QByteArray, qsizetype> paths; // index into files
    QSet<FileId> ids;
};

// Each target once, in the order first placed, with the state the last copy
// left it in (two entries may place one file), written when any copy wrote it.
Placed placedOnce(QList<FileState> targets)
{
    Placed placed;
    placed.paths.reserve(targets.size());
    placed.ids.reserve(targets.size());
    qsizetype kept = 0;
    for (FileState &target : targets) {
        // Added before the test for duplicates, so the identity each copy left is kept even when a
        // later copy put a new file at that path.
        placed.ids.insert({target.device, target.inode});
        // For targets A, B, A the second A replaces the first in slot 0, giving A, B with the
        // state last left. The index in paths stays valid because the slot does not move.
        const auto known = placed.paths.constFind(target.path);
        if (known != placed.paths.cend()) {
            // Joined before the move below overwrites the earlier state; otherwise a later copy
            // that found the file equal would erase the mark.
            target.written = target.written || targets[*known].written;
            targets[*known] = std::move(target);
            continue;
        }
        placed.paths.insert(target.path, kept);
        // Until the first duplicate, source and slot are the same element, and moving it onto
        // itself is avoided.
        if (&targets[kept] != &target)
            targets[kept] = std::move(target);
        ++kept;
    }
    // Cuts off the rest of the list, whose elements were moved forward or merged.
    targets.resize(kept);
    placed.files = std::move(targets);
    return placed;
}

// A file this run found equal stays the project's where the last manifest
// has the same file there as written by a deploy of the project.
void carryWritten(Placed &placed, const DeployManifest &old)
{
    for (const FileState &file : old.files) {
        const auto at = placed.paths.constFind(file.path);
        if (!file.written || at == placed.paths.cend())
            continue;
        FileState &now = placed.files[*at];
        // The path alone is not enough: a file the user put there under the same name has another
        // device or inode and stays unmarked, so no later deploy removes it as its own.
        if (now.device == file.device && now.inode == file.inode)
            now.written = true;
    }
}

// The dry run's targets as they are now.
Placed placedNow(const QList<QByteArray> &targets)
{
    QList<FileState> states;
    states.reserve(targets.size());
    for (const QByteArray &target : targets) {
        FileState state;
        // A target that does not exist yet is left out. An old entry for the same path does no
        // harm, as sweepFile then finds no file there.
        if (ReadFileState(WithoutEmptySteps(target), &state))
            states.append(state);
    }
    return placedOnce(std::move(states));
}

// The reason nothing is removed, or the empty text when the sweep may go.
QString refusal(Project &project, ManifestLoad load, bool copyOk, bool dryRun)
{
    const QString nothing = dryRun ? QStringLiteral("es würden keine veralteten Dateien entfernt.")
                                   : QStringLiteral("es werden keine veralteten Dateien entfernt.");
    // The copy comes first: after a failed one a file may be absent from this run's list only
    // because its entry was not reached, which does not make it stale.
    if (!copyOk)
        return (dryRun ? QStringLiteral("    Das Kopieren würde nicht vollständig gelingen; ")
                       : QStringLiteral("    Das Kopieren ist nicht vollständig gelungen; ")) +
               nothing;
    if (load == ManifestLoad::Missing)
        return QStringLiteral("    Keine Liste eines früheren Deploys dieses Projekts gefunden; ") +
               nothing;
    if (load == ManifestLoad::Damaged)
        return QStringLiteral("    Die Liste des letzten Deploys (\"%1\") ist beschädigt; ")
                   .arg(ManifestPath(project.ProjectPath)) +
               nothing;
    return {};
}

// Sweeps stale files and empty directories; returns the directories that stay.
QList<QByteArray> sweep(Project &project, const DeployManifest &old, const Placed &placed,
                        const QList<QByteArray> &directories, Sweep &sweep)
{
    const QList<Root> roots = destinationRoots(project);
    for (const FileState &file : old.files) {
        // The identity is tested besides the path, so a file now placed under another path, such
        // as one reached by a second hard link, is not removed through its old name.
        if (placed.paths.contains(file.path) || placed.ids.contains({file.device, file.inode}))
            continue;
        sweepFile(roots, file, sweep);
        ProcessPendingEvents();
    }
    QList<QByteArray> remaining;
    for (const QByteArray &directory : directories) {
        // What stays is returned, so that a later deploy can try again once the directory is
        // empty.
        if (!sweepDirectory(roots, directory, sweep))
            remaining.append(directory);
    }
    return remaining;
}

// Written after a refusal as well, with all counts at 0.
void closingLine(const Sweep &sweep)
{
    AddStatusLine((sweep.dryRun ? QStringLiteral("Veraltete Dateien zu entfernen: %1, geändert "
                                                 "und zu behalten: %2; leere Verzeichnisse zu "
                                                 "entfernen: %3.")
                                : QStringLiteral("Veraltete Dateien entfernt: %1, geändert und "
                                                 "behalten: %2; leere Verzeichnisse entfernt: "
                                                 "%3."))
                      .arg(sweep.removed)
                      .arg(sweep.kept)
                      .arg(sweep.directoriesRemoved));
}

} // namespace

bool FinishCopyPhase(Project &project, PlacedFiles &placedFiles, bool copyPhaseOk)
{
    // Without a project path there is no name for a manifest. Leaving here also keeps an existing
    // manifest as it was.
    if (!project.RemoveStaleFiles || project.ProjectPath.isEmpty())
        return true;
    DeployManifest old;
    const ManifestLoad load = ReadManifest(project.ProjectPath, &old);
    Placed placed = placedOnce(placedFiles.takeFiles());
    // Has to run before the new manifest is put together: a file found equal this time would
    // otherwise lose its mark and could never be removed later.
    carryWritten(placed, old);
    QList<QByteArray> directories = createdDirectories(old, placedFiles.createdDirectories());
    Sweep result;
    AddStatusLine(QStringLiteral("Veraltete Dateien im Ziel entfernen..."));
    const QString reason = refusal(project, load, copyPhaseOk, false);
    // When the sweep is refused, directories keeps the full list and goes into the next manifest
    // unshortened.
    if (reason.isEmpty())
        directories = sweep(project, old, placed, directories, result);
    else
        AddStatusLine(reason);
    closingLine(result);

    DeployManifest next;
    // A copy phase that broke off still owes the next run the old files.
    if (!copyPhaseOk) {
        for (const FileState &file : std::as_const(old.files)) {
            // If the old list has A and B and the broken run placed A, the next one holds B in its
            // old state and A in its new one. After a complete copy phase the old entries are
            // dropped, including changed files that were kept.
            if (!placed.paths.contains(file.path))
                next.files.append(file);
        }
    }
    next.files.append(std::move(placed.files));
    next.directories = directories;
    QString error;
    // A manifest that cannot be saved is told as a line and does not change the result, which
    // speaks of the removals alone.
    if (!WriteManifest(project.ProjectPath, next, &error))
        AddStatusLine(QStringLiteral("Die Liste der Dateien dieses Deploys konnte nicht "
                                     "gespeichert werden: %1")
                          .arg(error));
    return result.ok;
}

void ListStaleFiles(Project &project, const QList<QByteArray> &wouldPlace, bool copyWouldSucceed)
{
    if (!project.RemoveStaleFiles || project.ProjectPath.isEmpty())
        return;
    DeployManifest old;
    const ManifestLoad load = ReadManifest(project.ProjectPath, &old);
    AddStatusLine(QStringLiteral("Veraltete Dateien im Ziel:"));
    Sweep result;
    result.dryRun = true;
    const QString reason = refusal(project, load, copyWouldSucceed, true);
    // A dry run creates no directories, so the list consists of the manifest's own. The
    // directories returned as staying are not needed, as no manifest is written.
    if (reason.isEmpty())
        sweep(project, old, placedNow(wouldPlace), createdDirectories(old, {}), result);
    else
        AddStatusLine(reason);
    closingLine(result);
}
