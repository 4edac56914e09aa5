/*
 * Keeps a newest-first list in memory and writes the whole of it to the settings after each add or
 * remove; loading filters what was stored but writes nothing back.
 */
#include "RecentProjects.h"

#include <QSettings>

namespace {
const QString settingsKey = QStringLiteral("recentProjects");
} // namespace

void RecentProjects::setSettings(QSettings *settings)
{
    m_settings = settings;
    m_paths.clear();
    if (!settings)
        return;
    // A hand-edited file may hold anything; the list keeps its promise.
    const QStringList kept = settings->value(settingsKey).toStringList();
    for (const QString &path : kept) {
        if (!path.isEmpty() && !m_paths.contains(path) && m_paths.size() < MaxCount)
            m_paths << path;
    }
}

void RecentProjects::add(const QString &path)
{
    // Removing first moves a known path to the front, so [A, B] plus B gives [B, A].
    m_paths.removeAll(path);
    m_paths.prepend(path);
    if (m_paths.size() > MaxCount)
        m_paths.resize(MaxCount);
    store();
}

void RecentProjects::remove(const QString &path)
{
    m_paths.removeAll(path);
    store();
}

void RecentProjects::store()
{
    if (m_settings)
        m_settings->setValue(settingsKey, m_paths);
}
