#pragma once

#include <QString>

// The wineserver of a Wine prefix keeps its registry in memory and writes it
// to the prefix's files when it ends the way Wine ends it ("wineserver -k");
// killed, it loses what its programs changed. One server serves every Wine
// program of the prefix, so the run may end only a server that its own
// Windows program brought up: one that was running before serves the user's
// other Wine programs and is left alone.
class WineServer
{
public:
    // Notes whether a wineserver of prefix runs now, before the run's Windows
    // program (started through wine) begins.
    WineServer(const QString &prefix, const QString &wine);
    ~WineServer();
    WineServer(const WineServer &) = delete;
    WineServer &operator=(const WineServer &) = delete;

    // After a cancel: ends the server unless it was running before.
    void endIfOwn();
    // For a second cancel, which leaves the steps in hand at once: ends the
    // servers that endIfOwn would end, before what is left is killed.
    static void endAllOwn();

    // Whether a wineserver of prefix runs: a process named wineserver...
    // whose working directory is the one Wine names after the prefix's
    // device and inode ("server-<dev>-<ino>", in hex).
    static bool runs(const QString &prefix);

private:
    // Ends it as "wineserver -k" does (the wineserver beside wine, else the one
    // in PATH) and waits up to two seconds for it to be gone.
    void end();

    QString m_prefix;
    QString m_wine;
    bool m_ranBefore = false;
    WineServer *m_outer = nullptr;
};
