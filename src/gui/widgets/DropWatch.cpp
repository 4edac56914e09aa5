#include "DropWatch.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// File managers send directories with or without a trailing separator; the
// path's last element must be the directory's name either way.
QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        paths << path;
    }
    return paths;
}

} // namespace

DropWatch::DropWatch(const QString &objectName, QAbstractScrollArea *target) : QObject(target)
{
    setObjectName(objectName);
    target->setAcceptDrops(true);
    target->viewport()->setAcceptDrops(true);
    target->viewport()->installEventFilter(this);
}

// Zielwerk only reads the dropped files: a drag is taken as a copy, also when
// the source proposes a move (Shift), so that no source deletes its files.
bool DropWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        acceptAsCopy(drag, !localPaths(drag->mimeData()).isEmpty());
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localPaths(drop->mimeData());
        if (!acceptAsCopy(drop, !paths.isEmpty()))
            return true;
        // Sources wait for the drop event to end (on X11 for the finish
        // message); the dialogs, questions and tree walks come after it.
        QMetaObject::invokeMethod(
            this, [this, paths] { emit filesDropped(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool DropWatch::acceptAsCopy(QDropEvent *event, bool hasPaths)
{
    if (!hasPaths || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}
