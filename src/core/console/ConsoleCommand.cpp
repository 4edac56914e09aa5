/*
 * Turns the console program's arguments into a ConsoleCommand or into one German fault sentence
 * that names the argument at fault. Parsing runs in two passes over shared state: readArguments
 * notes each option in Given and collects values, then combine judges which options go together
 * and fills in the mode and the project path. The first fault ends the work, so a partly filled
 * command is not handed out. Parsing looks at the text alone; checkPlaces, called on a finished
 * command, is the step that asks the file system about the project file and the report's place.
 */
#include "ConsoleCommand.h"

#include "core/console/ReportFile.h"
#include "core/text/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// The arguments that gave each option, to name them in a fault.
struct Given
{
    // An empty string means the option was not given. That works because the arguments stored here
    // begin with "-" or "/", so none is empty itself.
    QString project;
    QString autoMode;
    QString help;
    QString version;
    QString constants;
    QString versionInfo;
    QString dryRun;
    QString compareAll;
    QString report;
    QString jobs;
    QList<std::pair<ConsoleCommand::Mode, QString>> modes; // in the order given
};

// Good for one parse: the command, the notes and the fault pile up in the members and are not
// reset.
class Parser
{
public:
    explicit Parser(const QStringList &arguments) : m_arguments(arguments) {}

    // Writes *fault only on failure, without a null check, so the caller must pass a valid
    // pointer. combine relies on complete notes and therefore runs only after readArguments has
    // succeeded.
    std::optional<ConsoleCommand> parse(QString *fault)
    {
        if (!readArguments() || !combine()) {
            *fault = m_fault;
            return std::nullopt;
        }
        return m_command;
    }

private:
    // The result is false in every case, so that callers can record the fault and leave with a
    // single return.
    bool refuse(const QString &argument, const QString &reason)
    {
        m_fault = quoted(argument) + u": "_s + reason;
        return false;
    }

    // Notes that argument gives option; false when it was given before.
    bool once(QString &slot, const QString &argument, const QString &option)
    {
        // When the spelling differs from the option's main name, the text names both: "--help -h"
        // gives "-h": --help ist mehrfach angegeben.
        if (!slot.isEmpty())
            return refuse(argument, argument == option
                                        ? u"mehrfach angegeben."_s
                                        : u"%1 ist mehrfach angegeben."_s.arg(option));
        slot = argument;
        return true;
    }

    // For options that choose a task. The extra entry in modes keeps the order of the arguments,
    // which the separate slots lose and combine needs for its conflict message.
    bool onceMode(QString &slot, const QString &argument, const QString &option,
                  ConsoleCommand::Mode mode)
    {
        if (!once(slot, argument, option))
            return false;
        m_given.modes.append({mode, argument});
        return true;
    }

    // The file name of --report, from its own argument or the next one.
    bool readReportPath(qsizetype &i)
    {
        const QString &argument = m_arguments.at(i);
        QString value;
        if (argument == u"--report") {
            if (i + 1 == m_arguments.size())
                return refuse(argument, u"der Dateiname fehlt."_s);
            // Advancing the caller's index consumes the value, so the loop in readArguments does
            // not read it again. The reference argument still points at the option itself, which
            // is what faults should name.
            value = m_arguments.at(++i);
        } else {
            // "--report=" has nine characters; "--report=a.txt" leaves "a.txt".
            value = argument.mid(9);
        }
        if (value.isEmpty())
            return refuse(argument, u"der Dateiname fehlt."_s);
        // Catches a forgotten name: in "--report --dry-run" the next option would otherwise be
        // swallowed as the file name.
        if (value.startsWith(u'-'))
            return refuse(argument, u"erwartet einen Dateinamen, nicht %1."_s.arg(quoted(value)));
        m_command.reportPath = value;
        return once(m_given.report, argument, u"--report"_s);
    }

    // The number of --jobs, from its own argument or the next one: a whole
    // number from 1 to ConsoleCommand::maxJobs in decimal digits, nothing else.
    bool readJobs(qsizetype &i)
    {
        const QString &argument = m_arguments.at(i);
        QString value;
        if (argument == u"--jobs") {
            if (i + 1 == m_arguments.size())
                return refuse(argument, u"die Anzahl fehlt."_s);
            value = m_arguments.at(++i);
        } else {
            value = argument.mid(7);
        }
        if (value.isEmpty())
            return refuse(argument, u"die Anzahl fehlt."_s);
        // Tested before the conversion because toInt would also accept a sign or surrounding
        // blanks, such as "+4".
        const bool digits = std::all_of(value.cbegin(), value.cend(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool number = false;
        // At most four digits are converted, leading zeros included: "0008" gives 8, "00008" is
        // refused. If the conversion is skipped, number stays false and the refusal below applies.
        const int jobs = digits && value.size() <= 4 ? value.toInt(&number) : 0;
        if (!number || jobs < 1 || jobs > ConsoleCommand::maxJobs)
            return refuse(argument, u"erwartet eine ganze Zahl von 1 bis %1, nicht %2."_s.arg(
                                        QString::number(ConsoleCommand::maxJobs), quoted(value)));
        m_command.jobs = jobs;
        return once(m_given.jobs, argument, u"--jobs"_s);
    }

    // Names are compared exactly and with their letter case, unlike the "/" arguments. Only
    // --report and --jobs can move i on, to step over a value of their own.
    bool readOption(qsizetype &i)
    {
        const QString &argument = m_arguments.at(i);
        if (argument == u"--help" || argument == u"-h")
            return onceMode(m_given.help, argument, u"--help"_s, ConsoleCommand::Mode::Help);
        if (argument == u"--version")
            return onceMode(m_given.version, argument, u"--version"_s,
                            ConsoleCommand::Mode::Version);
        if (argument == u"--constants")
            return onceMode(m_given.constants, argument, u"--constants"_s,
                            ConsoleCommand::Mode::Constants);
        if (argument == u"--version-info")
            return onceMode(m_given.versionInfo, argument, u"--version-info"_s,
                            ConsoleCommand::Mode::VersionInfo);
        if (argument == u"--dry-run")
            return once(m_given.dryRun, argument, u"--dry-run"_s);
        if (argument == u"--compare-all")
            return once(m_given.compareAll, argument, u"--compare-all"_s);
        if (argument == u"--report" || argument.startsWith(u"--report="))
            return readReportPath(i);
        if (argument == u"--jobs" || argument.startsWith(u"--jobs="))
            return readJobs(i);
        return refuse(argument, u"unbekannte Option."_s);
    }

    // A "/" argument as the window program reads it; anything else is a
    // file of --version-info or refused.
    bool readSlashArgument(const QString &argument, bool takesFiles)
    {
        const QString upper = UpperAsciiLetters(argument);
        // Tested first so that /P:/srv/automation/app.prj counts as a project and not as /AUTO.
        // The upper-case copy serves the comparison only; the argument is kept as typed, since the
        // path is later cut from it.
        const bool project = upper.startsWith(u"/P:");
        const bool autoMode = !project && upper.contains(u"/AUTO");
        if (project && !once(m_given.project, argument, u"/P:"_s))
            return false;
        if (autoMode &&
            !onceMode(m_given.autoMode, argument, u"/AUTO"_s, ConsoleCommand::Mode::Deploy))
            return false;
        if (project || autoMode)
            return true;
        // Reached only without an /AUTO in the text. With --version-info, /srv/data/a.exe is taken
        // as a file here, while /srv/automation/a.exe has already counted as /AUTO and needs a
        // "--" before it.
        if (takesFiles) {
            m_command.files << argument;
            return true;
        }
        return refuse(argument,
                      u"unbekanntes Argument; erwartet wird /P:<Projektdatei> oder /AUTO."_s);
    }

    bool readArguments()
    {
        // File names are taken only by --version-info, wherever it stands.
        const qsizetype end = m_arguments.indexOf(u"--"_s);
        // Settled before the loop because files may stand ahead of the option. Only arguments
        // before the first "--" count; behind it, "--version-info" is a file name. The loop finds
        // the same "--", since --report and --jobs refuse a value that begins with "-".
        const bool takesFiles =
            m_arguments.mid(0, end < 0 ? m_arguments.size() : end).contains(u"--version-info"_s);
        bool optionsEnded = false;
        for (qsizetype i = 0; i < m_arguments.size(); ++i) {
            const QString &argument = m_arguments.at(i);
            if (!optionsEnded && argument == u"--") {
                optionsEnded = true;
            } else if (!optionsEnded && argument.startsWith(u'-')) {
                if (!readOption(i))
                    return false;
            } else if (!optionsEnded && argument.startsWith(u'/')) {
                if (!readSlashArgument(argument, takesFiles))
                    return false;
            } else if (takesFiles) {
                m_command.files << argument;
            } else {
                return refuse(argument, u"unerwartetes Argument; Dateinamen nimmt nur "
                                        "--version-info."_s);
            }
        }
        return true;
    }

    // The order of the checks decides which fault is reported: a lone "--dry-run" is told that it
    // needs /AUTO, not that a task is missing.
    bool combine()
    {
        for (const QString *onlyWithAuto :
             {&m_given.dryRun, &m_given.compareAll, &m_given.report, &m_given.jobs}) {
            if (!onlyWithAuto->isEmpty() && m_given.autoMode.isEmpty())
                return refuse(*onlyWithAuto, u"nur zusammen mit /AUTO."_s);
        }
        if (m_given.modes.isEmpty()) {
            m_fault = u"Keine Aufgabe angegeben: /AUTO, --constants, --version-info, --version "
                      "oder --help."_s;
            return false;
        }
        // Each option can enter modes only once, so two entries are two different tasks. "/AUTO
        // --help" blames "--help" and names "/AUTO" as the one it clashes with.
        if (m_given.modes.size() > 1)
            return refuse(m_given.modes.at(1).second,
                          u"passt nicht zu %1."_s.arg(quoted(m_given.modes.at(0).second)));
        const QString &mode = m_given.modes.first().second;
        m_command.mode = m_given.modes.first().first;

        const bool takesProject = m_command.mode == ConsoleCommand::Mode::Deploy ||
                                  m_command.mode == ConsoleCommand::Mode::Constants;
        if (!m_given.project.isEmpty() && !takesProject)
            return refuse(m_given.project, u"passt nicht zu %1."_s.arg(quoted(mode)));
        if (m_command.mode == ConsoleCommand::Mode::VersionInfo && m_command.files.isEmpty())
            return refuse(mode, u"der Dateiname fehlt."_s);
        m_command.dryRun = !m_given.dryRun.isEmpty();
        m_command.compareAll = !m_given.compareAll.isEmpty();
        // A project is optional even for the tasks that take one; without it projectPath stays
        // empty and checkPlaces skips the file.
        if (!m_given.project.isEmpty()) {
            // The path is always cut after the third character.
            const QString path = m_given.project.mid(3);
            if (path.isEmpty())
                return refuse(m_given.project, u"der Dateiname fehlt."_s);
            m_command.projectArgument = m_given.project;
            // Made absolute now, so a later change of the working directory does not alter which
            // file is meant.
            m_command.projectPath = QDir::current().absoluteFilePath(path);
        }
        return true;
    }

    // A reference, not a copy: the list must outlive the parser.
    const QStringList &m_arguments;
    ConsoleCommand m_command;
    Given m_given;
    QString m_fault;
};

} // namespace

std::optional<ConsoleCommand> ConsoleCommand::parse(const QStringList &arguments, QString *fault)
{
    return Parser(arguments).parse(fault);
}

// Leaves *fault untouched on success. The project file is opened only to try it and closes again
// on leaving the block, so the answer holds for this moment and loading can still fail later.
bool ConsoleCommand::checkPlaces(QString *fault) const
{
    if (!projectPath.isEmpty()) {
        const QFileInfo info(projectPath);
        QFile file(projectPath);
        QString reason;
        // From general to specific, so that the most telling reason wins. The type checks must
        // come before open, which could block on a pipe.
        if (!info.exists())
            reason = u"die Projektdatei %1 wurde nicht gefunden."_s.arg(quoted(projectPath));
        else if (info.isDir())
            reason = u"%1 ist ein Verzeichnis, keine Projektdatei."_s.arg(quoted(projectPath));
        else if (!info.isFile()) // a named pipe would hold the check up
            reason = u"%1 ist keine Datei."_s.arg(quoted(projectPath));
        else if (!file.open(QIODevice::ReadOnly))
            reason = u"die Projektdatei %1 kann nicht gelesen werden (%2)."_s.arg(
                quoted(projectPath), file.errorString());
        if (!reason.isEmpty()) {
            *fault = quoted(projectArgument) + u": "_s + reason;
            return false;
        }
    }
    QString error;
    if (!reportPath.isEmpty() && !ReportFile::checkPlace(reportPath, &error)) {
        *fault = u"\"--report\": "_s + error + u'.';
        return false;
    }
    return true;
}
