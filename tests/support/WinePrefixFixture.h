#pragma once

// A Wine prefix of the test's own, and registry files written as Wine
// writes them (the lines copied from a prefix that Wine 8.0 wrote).
#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The first lines of a prefix's system.reg.
inline const QByteArray WineSystemRegHead = QByteArrayLiteral(
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n");

// Inno Setup 6 registered for compiling scripts, as `wine reg add` and the
// Inno Setup installer leave it in system.reg.
inline const QByteArray InnoSetupRegistration = QByteArrayLiteral(R"reg(
[Software\\Classes\\InnoSetupScriptFile\\shell\\Compile\\Command] 1799024403
#time=1dd9be6ee20996e
@="\"C:\\Program Files (x86)\\Inno Setup 6\\Compil32.exe\" /cc \"%1\""
)reg");

// Puts WINEPREFIX on <temporary>/prefix (not created) and HOME on
// <temporary>/home, so that no test reads the user's ~/.wine; puts both back
// as they were when it goes.
class WinePrefixFixture
{
public:
    WinePrefixFixture()
    {
        for (const char *variable : {"WINEPREFIX", "HOME"}) {
            m_saved.append({variable, qEnvironmentVariableIsSet(variable)
                                          ? std::optional(qgetenv(variable))
                                          : std::nullopt});
        }
        QDir().mkpath(m_temp.filePath(QStringLiteral("home")));
        qputenv("WINEPREFIX", QFile::encodeName(path()));
        qputenv("HOME", QFile::encodeName(m_temp.filePath(QStringLiteral("home"))));
    }
    ~WinePrefixFixture()
    {
        for (const auto &[variable, value] : m_saved) {
            if (value)
                qputenv(variable, *value);
            else
                qunsetenv(variable);
        }
    }
    WinePrefixFixture(const WinePrefixFixture &) = delete;
    WinePrefixFixture &operator=(const WinePrefixFixture &) = delete;

    QString path() const { return m_temp.filePath(QStringLiteral("prefix")); }
    QString home() const { return m_temp.filePath(QStringLiteral("home")); }
    // Makes the prefix with a system.reg of WineSystemRegHead and sections.
    bool writeSystemReg(const QByteArray &sections) const
    {
        return writeFixture(path() + QStringLiteral("/system.reg"), WineSystemRegHead + sections);
    }

private:
    QTemporaryDir m_temp;
    QList<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};
