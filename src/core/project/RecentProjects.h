#pragma once

#include <QStringList>

class QSettings;

// The projects the window loaded or saved last, newest first, each once and
// at most MaxCount of them, kept in the window's settings file (key
// "recentProjects") when it has one, else for this run only.
class RecentProjects
{
public:
    static constexpr int MaxCount = 10;

    // Takes the list kept in settings (nullptr: none); later changes are
    // written there at once.
    void setSettings(QSettings *settings);
    const QStringList &paths() const { return m_paths; }
    // Puts the absolute path first.
    void add(const QString &path);
    void remove(const QString &path);

private:
    void store();

    QSettings *m_settings = nullptr;
    QStringList m_paths;
};
