#pragma once

#include "core/ui/RunWatcher.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QList>

#include <array>

// What a deploy run did, as the window's status page shows it: a row per
// entry begun, with its files copied, equal, adjusted and failed and its
// duration, and a last row with the sums and the run's duration. As the
// run's watcher it counts each file without telling the view; refresh() shows
// the entry in hand as it stands, so that a tree of many files costs a
// redraw per batch, not per file. Durations are measured, not read from the
// Clock, which tests stop.
class RunSummaryModel : public QAbstractTableModel, public RunWatcher
{
    Q_OBJECT
public:
    enum Column
    {
        Nr,
        Quelldatei,
        Kopiert,
        Gleich,
        Angepasst,
        Fehler,
        Dauer,
        ColumnCount
    };

    explicit RunSummaryModel(QObject *parent = nullptr);

    void clear();
    // Shows the counts and the durations of the entry in hand and of the run
    // as they stand.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void runStarted() override;
    void runFinished() override;
    void entryStarted(int number, int count, const QString &source, const QString &target) override;
    void fileFinished(const QString &source, const QString &target, CopyOutcome outcome,
                      qint64 bytes, const QString &error) override;
    // The copies are over once the operations or the removal of stale files
    // begin.
    void postRunStarted(int number, int count, const PostRunRecord &record) override;
    void staleFileRemoved(const QString &path) override;
    void staleFileKept(const QString &path) override;

    // "4,2 s", "2:05 min", "1:02:05 h".
    static QString durationText(qint64 ms);

private:
    using Counts = std::array<qint64, 4>; // by CopyOutcome

    struct Entry
    {
        int number = 0;
        QString source;
        QString target;
        Counts files = {};
        qint64 startMs = 0;
        qint64 endMs = -1; // -1 while in hand
    };

    void endEntry();
    qint64 elapsedMs() const;
    QVariant countText(const Counts &files, int column) const;
    QVariant entryData(const Entry &entry, int column) const;
    QVariant totalData(int column) const;
    void rowsChanged(int first, int last);

    QList<Entry> m_entries;
    Counts m_total = {};
    QElapsedTimer m_clock;
    qint64 m_runEndMs = -1; // -1 while the run goes on
    bool m_running = false;
    bool m_started = false; // a run began since the last clear()
};
