#pragma once

#include <QObject>
#include <QStringList>

class QAbstractScrollArea;

// Takes drops of files and directories from the desktop's file manager on a
// list or grid and hands their local paths, in delivered order, to
// filesDropped. Drops that carry no local file are refused.
class DropWatch : public QObject
{
    Q_OBJECT
public:
    DropWatch(const QString &objectName, QAbstractScrollArea *target);

signals:
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
