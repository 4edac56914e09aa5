#pragma once

// A real Wine prefix for the tests that run Windows programs: made once per
// test binary with wineboot (about 10 s) in the test's temporary directory, so
// no test touches the user's ~/.wine or needs a prefix prepared beforehand.
// While it exists WINEPREFIX names it; when it goes, its wineserver is ended
// as Wine ends it (wineserver -k) and WINEPREFIX is put back.
#include "Processes.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

class BootedWinePrefix
{
public:
    BootedWinePrefix()
        : m_saved(qEnvironmentVariableIsSet("WINEPREFIX") ? std::optional(qgetenv("WINEPREFIX"))
                                                          : std::nullopt)
    {
    }
    ~BootedWinePrefix()
    {
        endWineServer();
        if (m_saved)
            qputenv("WINEPREFIX", *m_saved);
        else
            qunsetenv("WINEPREFIX");
    }
    BootedWinePrefix(const BootedWinePrefix &) = delete;
    BootedWinePrefix &operator=(const BootedWinePrefix &) = delete;

    // Makes the prefix and puts WINEPREFIX on it; false with the reason in
    // *error when Wine is missing or the boot fails. Returns once wineboot's
    // wineserver has ended, so system.reg is written.
    bool boot(QString *error)
    {
        if (!m_temp.isValid()) {
            *error = QStringLiteral("no temporary directory for the Wine prefix");
            return false;
        }
        qputenv("WINEPREFIX", QFile::encodeName(path()));
        // Without a Mono or Gecko download offer, without a menu entry written
        // for the user, and without Wine's messages on the test's output.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WINEDLLOVERRIDES"),
                           QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
        environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        for (const QStringList &command :
             {QStringList{QStringLiteral("wineboot"), QStringLiteral("-i")},
              QStringList{QStringLiteral("wineserver"), QStringLiteral("-w")}}) {
            if (runWine(command, environment, 120000, error) != 0)
                return false;
        }
        if (!QFile::exists(path() + QStringLiteral("/system.reg"))) {
            *error = QStringLiteral("wineboot wrote no system.reg in ") + path();
            return false;
        }
        return true;
    }

    QString path() const { return m_temp.filePath(QStringLiteral("prefix")); }
    // A path in the temporary directory beside the prefix, for the test's files.
    QString filePath(const QString &name) const { return m_temp.filePath(name); }

    // Makes directory drive letter (a to y; lower case, as Wine names its links).
    bool mapDrive(char letter, const QString &directory) const
    {
        const QString link = path() + QStringLiteral("/dosdevices/%1:").arg(QLatin1Char(letter));
        QFile::remove(link);
        return QDir().mkpath(directory) && QFile::link(directory, link);
    }

    // The OEM code page the prefix's registry names (OEMCP), 0 when it names
    // none. Key and value names are matched in any case, as Windows does:
    // Wine 8 writes the key as "Codepage".
    int oemCodePage() const
    {
        QFile file(path() + QStringLiteral("/system.reg"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        bool inSection = false;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed().toLower();
            if (line.startsWith('['))
                inSection =
                    line.startsWith("[system\\\\currentcontrolset\\\\control\\\\nls\\\\codepage]");
            else if (inSection && line.startsWith("\"oemcp\"=\""))
                return line.mid(9).chopped(1).toInt();
        }
        return 0;
    }

    // Ends the prefix's wineserver with its Wine programs, as wineserver -k
    // does, and waits until none of them lives; the prefix stays and a later
    // wine starts a new server.
    void endWineServer() const
    {
        if (!QFile::exists(path()))
            return;
        QString ignored;
        runWine({QStringLiteral("wineserver"), QStringLiteral("-k")},
                QProcessEnvironment::systemEnvironment(), 30000, &ignored);
        const QDeadlineTimer deadline(30000);
        while (!livingProcessesOfWinePrefix(path()).isEmpty() && !deadline.hasExpired())
            QThread::msleep(50);
    }

private:
    // Runs a Wine command in the prefix to its end: its exit code, or -1 with
    // the reason in *error when it did not start or end.
    int runWine(const QStringList &command, QProcessEnvironment environment, int timeoutMs,
                QString *error) const
    {
        environment.insert(QStringLiteral("WINEPREFIX"), path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.first(), command.mid(1));
        if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
            *error = command.join(QLatin1Char(' ')) + QStringLiteral(" did not run: ") +
                     process.errorString() + QLatin1Char(' ') +
                     QString::fromLocal8Bit(process.readAll());
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (process.exitCode() != 0)
            *error = command.join(QLatin1Char(' ')) + QStringLiteral(" failed: ") +
                     QString::fromLocal8Bit(process.readAll());
        return process.exitCode();
    }

    QTemporaryDir m_temp;
    std::optional<QByteArray> m_saved;
};
