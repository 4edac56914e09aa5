#include "core/files/pipeline/TreeCopy.h"

#include "core/files/copy/CopiedFile.h"
#include "core/files/leftovers/LeftoverSweep.h"
#include "core/files/pipeline/CopyPace.h"
#include "core/files/pipeline/CopyPipeline.h"
#include "core/files/pipeline/CopyTuning.h"
#include "core/files/placed/PlacedFiles.h"
#include "core/files/record/CopyRecord.h"
#include "core/files/target/TargetPath.h"
#include "core/files/walk/TreeCopyWalk.h"
#include "core/system/SystemPaths.h"

#include <QFile>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using CopiedFileReport = std::function<void(const CopiedFile &)>;

// The files of one CopyTree handed to the pipeline's workers, a lane per target
// directory, so that the walk goes on into the next directories while the
// copies of the last ones are done; each outcome is told on the pipeline's
// thread, in the order of the walk.
//
// A full disk must fail the files one at a time fails: the first copy that
// finds it full stops the workers, and at its turn the new files later ones
// wrote are taken back (and copies written ahead for later entries
// dropped), after which it and all after it are copied in order.
class TreeRuns
{
public:
    TreeRuns(CopyPipeline &pipeline, const SpaceRelease &releaseSpace, CopiedFileReport report)
        : m_pipeline(pipeline), m_releaseSpace(releaseSpace),
          m_report(std::make_shared<const CopiedFileReport>(std::move(report)))
    {
    }

    // The walk's action.
    bool take(const FilePlace &source, const FilePlace &target, int error, const LinkInWay &link,
              const std::shared_ptr<const DirectoryHold> &hold)
    {
        auto file = std::make_shared<CopiedFile>();
        file->targetPath = target.path;
        file->error = error;
        // The paths as shown are made by the copy's work, off this thread.
        if (error == 0) {
            PlacedFiles::noteTargetAhead(target.path);
            const bool inRuns = m_pace.fast() || (!target.maker && recordKnowsSomeIn(hold));
            addToRun(file, source, target, hold);
            if (!inRuns)
                handOverRun();
            return true;
        }
        describe(*file, source, target);
        if (error == TargetBehindLink) {
            file->kind = CopiedFile::Kind::BehindLink;
            file->link = link.path;
            file->firstAtLink = link.first;
            file->bytes = SourceSize(source);
        } else {
            file->kind = CopiedFile::Kind::UnreadableDirectory;
        }
        tell(file);
        return true;
    }

    static void describe(CopiedFile &file, const FilePlace &source, const FilePlace &target)
    {
        file.source = DisplayPath(source.path);
        file.target = DisplayPath(target.path);
    }

    void refused(const QString &fault)
    {
        auto file = std::make_shared<CopiedFile>();
        file->kind = CopiedFile::Kind::RefusedWay;
        file->fault = fault;
        tell(file);
    }

    // As the walk leaves a directory, and once it is done.
    void leaving()
    {
        handOverRun();
        m_pipeline.limitLanes(CopyTuning::maxDirectoriesInFlight);
    }

private:
    struct RunFile
    {
        std::shared_ptr<CopiedFile> file;
        FilePlace source;
        FilePlace target;
        bool pending = true; // to be done (again)
    };
    using Run = std::vector<RunFile>;

    void tell(const std::shared_ptr<CopiedFile> &file)
    {
        handOverRun();
        m_pipeline.add({}, [report = m_report, file] { (*report)(*file); });
    }

    // Asked once per directory: where the record knows any file, the
    // workers take its files in runs (settling those they can).
    bool recordKnowsSomeIn(const std::shared_ptr<const DirectoryHold> &hold)
    {
        if (m_askedHold != hold) {
            m_askedHold = hold;
            m_recordKnowsSome = RecordKnowsSomeIn(hold->target->path());
        }
        return m_recordKnowsSome;
    }

    void addToRun(const std::shared_ptr<CopiedFile> &file, const FilePlace &source,
                  const FilePlace &target, const std::shared_ptr<const DirectoryHold> &hold)
    {
        if (m_runHold != hold)
            handOverRun();
        m_runHold = hold;
        m_run.push_back({file, source, target});
        if (m_run.size() >= size_t(CopyTuning::runLength))
            handOverRun();
    }

    // One worker copies (or settles) a run's files one after another.
    void handOverRun()
    {
        if (m_run.empty())
            return;
        auto run = std::make_shared<Run>(std::move(m_run));
        m_run.clear();
        const auto work = [this, run, hold = m_runHold] {
            for (RunFile &one : *run) {
                if (one.file->source.isEmpty())
                    describe(*one.file, one.source, one.target);
                if (!std::exchange(one.pending, false))
                    continue;
                timedCopy(one.source, one.target, one.file.get());
                if (IsSpaceError(one.file->error))
                    m_pipeline.runRestInOrder();
            }
        };
        const auto undo = [run, hold = m_runHold] {
            bool again = false;
            for (RunFile &one : *run) {
                if (takeBack(*one.file, one.target, *hold))
                    again = one.pending = true;
            }
            return again;
        };
        const auto told = [this, run, hold = m_runHold] {
            for (auto one = run->begin(); one != run->end(); ++one) {
                // Taken back for a file before it in this run.
                if (std::exchange(one->pending, false))
                    copyAgain(*one->file, one->source, one->target);
                if (firstToFindDiskFull(*one->file)) {
                    for (auto later = one + 1; later != run->end(); ++later)
                        later->pending = takeBack(*later->file, later->target, *hold);
                    copyAgain(*one->file, one->source, one->target);
                }
                (*m_report)(*one->file);
            }
        };
        m_pipeline.add(work, told, m_runHold->target.get(), undo, int(run->size()));
    }

    // What a full disk takes back of a copy a worker made: true when it is to
    // be made again at its turn (it found the disk full, or the new file it
    // wrote is removed again); a target it replaced or settled stands.
    static bool takeBack(const CopiedFile &file, const FilePlace &target, const DirectoryHold &hold)
    {
        if (IsSpaceError(file.error))
            return true;
        if (file.error != 0 || file.copy.found != TargetState::New)
            return false;
        const int directory = target.maker ? hold.target->handle() : target.directory;
        return ::unlinkat(directory, target.name.constData(), 0) == 0;
    }

    // At the turn of a copy that found the disk full, the first one takes
    // back what the items after it did and drops the copies written ahead:
    // true when file is that one, to be made again.
    bool firstToFindDiskFull(const CopiedFile &file)
    {
        if (!IsSpaceError(file.error) || m_tookBack)
            return false;
        m_tookBack = true;
        m_pipeline.undoLater();
        if (m_releaseSpace)
            m_releaseSpace();
        return true;
    }

    static void copyAgain(CopiedFile &file, const FilePlace &source, const FilePlace &target)
    {
        file.copy = {};
        CopyInto(source, target, &file);
    }

    void timedCopy(const FilePlace &source, const FilePlace &target, CopiedFile *file)
    {
        m_pace.time([&] { CopyInto(source, target, file); });
    }

    CopyPipeline &m_pipeline;
    const SpaceRelease &m_releaseSpace;
    const std::shared_ptr<const CopiedFileReport> m_report;
    CopyPace m_pace;
    Run m_run;
    std::shared_ptr<const DirectoryHold> m_runHold;
    std::shared_ptr<const DirectoryHold> m_askedHold;
    bool m_recordKnowsSome = false;
    bool m_tookBack = false;
};

// CopyTree on pipeline, with all its workers; report gets each outcome on
// the calling thread, in the order of the walk, every one before the return.
void queueTreeCopy(CopyPipeline &pipeline, const QString &sourceDir, const QString &pattern,
                   const QString &targetDir, bool withSubDirs, const QString &destinationDirectory,
                   const SpaceRelease &releaseSpace, CopiedFileReport report)
{
    const int width = pipeline.setWidth(pipeline.jobs());
    TreeRuns copies(pipeline, releaseSpace, std::move(report));
    const WalkAction action = [&copies](const FilePlace &source, const FilePlace &target, int error,
                                        const LinkInWay &link,
                                        const std::shared_ptr<const DirectoryHold> &hold) {
        return copies.take(source, target, error, link, hold);
    };
    const RefusalAction refused = [&copies](const QString &fault) { copies.refused(fault); };
    const QByteArray target = QFile::encodeName(targetDir);
    TargetPath levels(target, QFile::encodeName(destinationDirectory));
    TreeCopyWalk walk(
        pattern, target, action, [&copies] { copies.leaving(); }, refused);
    const QByteArray source = QFile::encodeName(sourceDir);
    walk.copy(AT_FDCWD, source, source, levels.last(), withSubDirs);
    copies.leaving();
    pipeline.reportAll();
    pipeline.setWidth(width);
}

} // namespace

bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs, const QString &destinationDirectory, int jobs,
              const SpaceRelease &releaseSpace)
{
    CopyPipeline pipeline(jobs);
    return CopyTree(sourceDir, pattern, targetDir, withSubDirs, destinationDirectory, pipeline,
                    releaseSpace);
}

bool CopyTree(const QString &sourceDir, const QString &pattern, const QString &targetDir,
              bool withSubDirs, const QString &destinationDirectory, CopyPipeline &pipeline,
              const SpaceRelease &releaseSpace)
{
    // Without a deploy run around it, the tree is one run of its own.
    std::optional<CopyRecordSession> session;
    if (!CopyRecordSession::active())
        session.emplace();
    const LeftoverSweep sweep;
    bool ok = true;
    queueTreeCopy(pipeline, sourceDir, pattern, targetDir, withSubDirs, destinationDirectory,
                  releaseSpace,
                  [&ok](const CopiedFile &file) { ok = ReportCopiedFile(file) && ok; });
    return ok;
}
