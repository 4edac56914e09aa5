#include "core/files/copy/SingleFileCopy.h"

#include "core/files/copy/FileReplace.h"
#include "core/files/leftovers/LeftoverSweep.h"
#include "core/files/placed/PlacedFiles.h"
#include "core/files/target/SingleTarget.h"
#include "core/system/SystemPaths.h"

#include <QFile>

std::optional<QByteArray> SingleFileWay(const QString &target, const QString &destinationDirectory,
                                        QString *link)
{
    LinkInWay met;
    const std::optional<FilePlace> place =
        SingleTarget(QFile::encodeName(target), destinationDirectory).place(&met);
    if (!place) {
        ReportLinkFault(met.path);
        *link = met.path;
        return std::nullopt;
    }
    return place->path;
}

class PreparedSingleFile
{
public:
    std::optional<SingleTarget> way;
    // The paths as the system and as the user see them, made here, off the
    // thread that tells the entries.
    QByteArray sourcePath;
    QByteArray targetPath;
    QString shownSource;
    QString shownTarget;
    // A target taken whole: its directory, for the turn (and for taking
    // back a name given ahead).
    std::shared_ptr<const FileDescriptor> directory;
    std::optional<FilePlace> place;
    std::shared_ptr<PreparedCopy> copy;
};

std::shared_ptr<PreparedSingleFile>
PrepareSingleFile(const QString &source, const QString &target, const QString &destinationDirectory,
                  const std::shared_ptr<const FileDescriptor> &targetDirectory)
{
    const QByteArray targetPath = QFile::encodeName(target);
    auto prepared = std::make_shared<PreparedSingleFile>();
    LinkInWay link;
    prepared->place = SingleTarget::Place(targetPath, destinationDirectory, targetDirectory,
                                          prepared->way, &link);
    if (!prepared->place)
        return nullptr;
    prepared->directory = targetDirectory;
    // On a network file system each step of a path is a round trip: the
    // turn names the copy from the open directory.
    if (prepared->place->directory == AT_FDCWD) {
        const qsizetype slash = prepared->place->path.lastIndexOf('/');
        auto own = std::make_shared<FileDescriptor>(
            OpenDirectoryHandle(prepared->place->path.left(slash + 1)));
        if (!own->isOpen())
            return nullptr;
        prepared->directory = std::move(own);
        prepared->place.emplace(prepared->place->path, prepared->directory->get(),
                                prepared->place->path.mid(slash + 1));
    }
    prepared->sourcePath = QFile::encodeName(source);
    prepared->copy = PrepareCopy(FilePlace(prepared->sourcePath), *prepared->place);
    if (!prepared->copy)
        return nullptr;
    prepared->targetPath = targetPath;
    prepared->shownSource = DisplayPath(prepared->sourcePath);
    prepared->shownTarget = DisplayPath(targetPath);
    return prepared;
}

bool NameSingleFileAhead(PreparedSingleFile &prepared)
{
    return NameAhead(*prepared.copy, *prepared.place);
}

FileIdentity SourceReadAhead(const PreparedSingleFile &prepared)
{
    return PreparedSource(*prepared.copy);
}

bool SourceReadThroughLink(const PreparedSingleFile &prepared)
{
    return PreparedSourceIsLink(*prepared.copy);
}

FileIdentity NamedAheadIdentity(const PreparedSingleFile &prepared)
{
    return NamedAheadCopy(*prepared.copy);
}

bool CopySingleFile(const QString &source, const QString &target,
                    const QString &destinationDirectory, PreparedSingleFile *prepared,
                    const SpaceRelease &releaseSpace,
                    const std::shared_ptr<const FileDescriptor> &targetDirectory)
{
    const LeftoverSweep sweep;
    const QByteArray targetPath = prepared ? prepared->targetPath : QFile::encodeName(target);
    const QByteArray sourcePath = prepared ? prepared->sourcePath : QFile::encodeName(source);
    CopiedFile file;
    file.source = prepared ? prepared->shownSource : DisplayPath(sourcePath);
    file.target = prepared ? prepared->shownTarget : DisplayPath(targetPath);
    std::optional<SingleTarget> way;
    LinkInWay link;
    const std::optional<FilePlace> place =
        prepared
            ? prepared->place
            : SingleTarget::Place(targetPath, destinationDirectory, targetDirectory, way, &link);
    if (!place) {
        // A link in the target path fails the file as a link in its way would.
        file.kind = CopiedFile::Kind::BehindLink;
        file.link = link.path;
        file.firstAtLink = link.first;
        file.source = source;
        file.target = target;
        file.bytes = SourceSize(FilePlace(sourcePath));
        return ReportCopiedFile(file);
    }
    // Noted where the copy goes, "d/sub/../a.txt" as d/a.txt.
    file.targetPath = place->path;
    PlacedFiles::noteTargetAhead(file.targetPath);
    NoteOutcome(ReplaceFileWithCopy(FilePlace(sourcePath), *place, &file.copy,
                                    prepared ? prepared->copy.get() : nullptr),
                FilePlace(sourcePath), &file);
    // Copies written ahead hold room that one at a time would have left free.
    if (IsSpaceError(file.error) && releaseSpace && releaseSpace()) {
        file.copy = {};
        CopyInto(FilePlace(sourcePath), *place, &file);
    }
    return ReportCopiedFile(file);
}
