#pragma once

#include "core/ui/RunWatcher.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QStringList>

// The record of one run for a pipeline: collected while the run goes on and
// written at its end as one JSON document (ReportFile tells how). The field names stay stable;
// formatVersion counts changes that readers would have to know of. The README shows them.
class RunReport
{
public:
    enum class Result
    {
        Success,
        Failure,
        Cancelled
    };

    // Starts the record now (the clock's time).
    RunReport(const QString &projectPath, bool dryRun);

    void entryStarted(const QString &source, const QString &target);
    // Files found equal count in their entry only; every other one is also
    // listed in files[], in the order of the run.
    void fileFinished(const QString &source, const QString &target, CopyOutcome outcome,
                      const QString &error, qint64 bytes);
    void versionTested(const QString &file, const QString &version,
                       const QString &referenceVersion);
    // An operation is listed from its start, so that one a second cancel
    // broke off shows without its outcome.
    void postRunStarted(const PostRunRecord &record);
    void postRunFinished(const PostRunRecord &record);
    // An OK box's text, in the order of the run.
    void fault(const QString &text);
    void setLoadFaults(const QStringList &faults);
    // A stale file removed (in a dry run: to be removed) or kept as changed.
    void staleFileRemoved(const QString &path) { m_removed.append(path); }
    void staleFileKept(const QString &path) { m_keptChanged.append(path); }

    // Ends the record now with its result and writes it to path.
    bool write(const QString &path, Result result, int exitCode, QString *error) const;

private:
    struct Entry
    {
        QString source;
        QString target;
        qint64 files[4] = {}; // by CopyOutcome
        qint64 bytes[4] = {};
    };

    QString m_projectPath;
    bool m_dryRun;
    QDateTime m_start;
    QList<Entry> m_entries;
    QJsonArray m_files;
    QJsonArray m_versionTests;
    QList<PostRunRecord> m_postRuns;
    QStringList m_faults;
    QStringList m_loadFaults;
    QStringList m_removed;
    QStringList m_keptChanged;
};
