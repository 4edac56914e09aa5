#pragma once

#include <QObject>
#include <QStringList>

class QAbstractScrollArea;
class QDropEvent;

// Takes drops of files and directories from the desktop's file manager on a
// list or grid, always as a copy, and hands their local paths, in delivered
// order, to filesDropped once the drop event has ended (queued). Drops that
// carry no local file, or that the source offers only as a move, are refused.
class DropWatch : public QObject
{
    Q_OBJECT
public:
    DropWatch(const QString &objectName, QAbstractScrollArea *target);

signals:
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Accepts event with the copy action; false (and ignored) when it cannot.
    static bool acceptAsCopy(QDropEvent *event, bool hasPaths);
};
