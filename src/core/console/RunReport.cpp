#include "RunReport.h"

#include "core/console/ReportFile.h"
#include "core/system/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int formatVersion = 2;

// ISO 8601 with milliseconds and the offset from UTC, so that times from
// machines in other zones compare.
QString timeText(const QDateTime &time)
{
    // A local time would be printed without its offset, so it is first converted to a fixed one:
    // noon in a zone two hours ahead of UTC ends in "12:00:00.000+02:00".
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString resultText(RunReport::Result result)
{
    // There is no default label, so a compiler can warn when an enumerator is added and not
    // handled here; the last case shares the return below the switch.
    switch (result) {
    case RunReport::Result::Success:
        return QStringLiteral("success");
    case RunReport::Result::Failure:
        return QStringLiteral("failure");
    case RunReport::Result::Cancelled:
        break;
    }
    return QStringLiteral("cancelled");
}

QString modeText(PostRunMode mode)
{
    switch (mode) {
    case PostRunMode::Captured:
        return QStringLiteral("captured");
    case PostRunMode::Launched:
        return QStringLiteral("launched");
    case PostRunMode::Deactivated:
        return QStringLiteral("deactivated");
    case PostRunMode::Missing:
        break;
    }
    return QStringLiteral("missing");
}

QString actionText(CopyOutcome outcome)
{
    switch (outcome) {
    case CopyOutcome::Copied:
        return QStringLiteral("copied");
    case CopyOutcome::Adjusted:
        return QStringLiteral("adjusted");
    case CopyOutcome::Equal:
        return QStringLiteral("equal");
    case CopyOutcome::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// A text that may be empty, as null when it is: "no project" rather than "".
QJsonValue textOrNull(const QString &text)
{
    // A default-constructed QJsonValue is null.
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject postRunObject(const PostRunRecord &record)
{
    const bool started = record.exitCode.has_value();
    QString commandLine = record.startedProgram();
    if (!record.parameters.isEmpty())
        commandLine += u' ' + record.parameters;
    const QJsonValue nr = record.nr.isEmpty() ? QJsonValue() : QJsonValue(record.nr.toInt());
    return QJsonObject{
        {QStringLiteral("nr"), nr},
        {QStringLiteral("commandLine"), commandLine},
        {QStringLiteral("program"), record.program},
        {QStringLiteral("parameters"), record.parameters},
        {QStringLiteral("workingDirectory"), record.workingDirectory},
        {QStringLiteral("mode"), modeText(record.mode)},
        {QStringLiteral("exitCode"), started ? QJsonValue(*record.exitCode) : QJsonValue()},
        {QStringLiteral("durationMs"), started ? QJsonValue(record.durationMs) : QJsonValue()},
        {QStringLiteral("capturedLines"), record.capturedLines}};
}

} // namespace

RunReport::RunReport(const QString &projectPath, bool dryRun)
    : m_projectPath(projectPath), m_dryRun(dryRun), m_start(CurrentDateTime())
{
}

void RunReport::entryStarted(const QString &source, const QString &target)
{
    // From here on this entry is the one fileFinished counts into, until the next call.
    m_entries.append({source, target});
}

void RunReport::fileFinished(const QString &source, const QString &target, CopyOutcome outcome,
                             const QString &error, qint64 bytes)
{
    if (m_entries.isEmpty())
        return;
    Entry &entry = m_entries.last();
    ++entry.files[int(outcome)];
    entry.bytes[int(outcome)] += bytes;
    if (outcome == CopyOutcome::Equal)
        return;
    QJsonObject file{{QStringLiteral("source"), source},
                     {QStringLiteral("target"), target},
                     {QStringLiteral("action"), actionText(outcome)},
                     {QStringLiteral("bytes"), bytes}};
    if (!error.isEmpty())
        file.insert(QStringLiteral("error"), error);
    m_files.append(file);
}

void RunReport::versionTested(const QString &file, const QString &version,
                              const QString &referenceVersion)
{
    // The versions are compared as exact texts, so "1.2" against "1.2.0" is recorded as not
    // passed.
    m_versionTests.append(QJsonObject{{QStringLiteral("file"), file},
                                      {QStringLiteral("version"), version},
                                      {QStringLiteral("referenceVersion"), referenceVersion},
                                      {QStringLiteral("passed"), version == referenceVersion}});
}

void RunReport::postRunStarted(const PostRunRecord &record)
{
    m_postRuns.append(record);
}

void RunReport::postRunFinished(const PostRunRecord &record)
{
    // Replaces the whole record made at the start, so the finished one must repeat the program,
    // parameters and other fields. It is always the last one that is replaced; operations must not
    // overlap.
    if (!m_postRuns.isEmpty())
        m_postRuns.last() = record;
}

void RunReport::fault(const QString &text)
{
    m_faults.append(text);
}

void RunReport::setLoadFaults(const QStringList &faults)
{
    // Replaces the earlier list, where fault adds to its own.
    m_loadFaults = faults;
}

bool RunReport::write(const QString &path, Result result, int exitCode, QString *error) const
{
    QJsonArray entries;
    for (const Entry &entry : m_entries) {
        const auto count = [&entry](CopyOutcome outcome) { return entry.files[int(outcome)]; };
        const auto bytes = [&entry](CopyOutcome outcome) { return entry.bytes[int(outcome)]; };
        // Two copied files of 100 and 50 bytes show as copied 2 and copiedBytes 150; outcomes that
        // did not occur are written as 0.
        entries.append(QJsonObject{{QStringLiteral("source"), entry.source},
                                   {QStringLiteral("target"), entry.target},
                                   {QStringLiteral("copied"), count(CopyOutcome::Copied)},
                                   {QStringLiteral("copiedBytes"), bytes(CopyOutcome::Copied)},
                                   {QStringLiteral("adjusted"), count(CopyOutcome::Adjusted)},
                                   {QStringLiteral("adjustedBytes"), bytes(CopyOutcome::Adjusted)},
                                   {QStringLiteral("equal"), count(CopyOutcome::Equal)},
                                   {QStringLiteral("equalBytes"), bytes(CopyOutcome::Equal)},
                                   {QStringLiteral("failed"), count(CopyOutcome::Failed)},
                                   {QStringLiteral("failedBytes"), bytes(CopyOutcome::Failed)}});
    }
    QJsonArray postRuns;
    for (const PostRunRecord &record : m_postRuns)
        postRuns.append(postRunObject(record));
    // QJsonObject keeps its keys sorted, so the order here does not set the order in the written
    // report. The end time is taken at this point, before the file is written.
    const QJsonObject document{
        {QStringLiteral("formatVersion"), formatVersion},
        {QStringLiteral("program"), QStringLiteral("zielwerk-cli")},
        {QStringLiteral("programVersion"), QStringLiteral(ZIELWERK_VERSION)},
        {QStringLiteral("project"), textOrNull(m_projectPath)},
        {QStringLiteral("dryRun"), m_dryRun},
        {QStringLiteral("start"), timeText(m_start)},
        {QStringLiteral("end"), timeText(CurrentDateTime())},
        {QStringLiteral("result"), resultText(result)},
        {QStringLiteral("exitCode"), exitCode},
        {QStringLiteral("entries"), entries},
        {QStringLiteral("files"), m_files},
        {QStringLiteral("versionTests"), m_versionTests},
        {QStringLiteral("postRuns"), postRuns},
        {QStringLiteral("faults"), QJsonArray::fromStringList(m_faults)},
        {QStringLiteral("loadFaults"), QJsonArray::fromStringList(m_loadFaults)},
        {QStringLiteral("removed"), QJsonArray::fromStringList(m_removed)},
        {QStringLiteral("keptChanged"), QJsonArray::fromStringList(m_keptChanged)}};

    return ReportFile::write(path, QJsonDocument(document).toJson(QJsonDocument::Indented), error);
}
