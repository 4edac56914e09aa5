#pragma once

// Helpers of the editing tests that drive widgets: modal dialogs answered
// from inside their loop, and drops as the desktop's file manager sends them.
#include "gui/widgets/DropWatch.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

// Acts on dialog once its modal loop runs, then closes it with button.
inline void whenShown(QDialog *dialog, const std::function<void()> &act, QPushButton *button)
{
    QTimer::singleShot(0, dialog, [dialog, act, button] {
        QVERIFY(dialog->isVisible());
        act();
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

struct DropOutcome
{
    bool entered = false;  // the drag was accepted on entering
    bool accepted = false; // the drop was accepted
    Qt::DropAction action = Qt::IgnoreAction;
};

// Drags urls onto target, as a source that offers actions (proposing a move
// when it offers one, as Shift does), and drops them. What the drop queued
// for after its event has not run yet.
inline DropOutcome sendDropEvent(QWidget *target, const QList<QUrl> &urls,
                                 Qt::DropActions actions = Qt::CopyAction)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    const Qt::KeyboardModifiers keys =
        actions & Qt::MoveAction ? Qt::ShiftModifier : Qt::NoModifier;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted(), drop.dropAction()};
}

// Drops urls on the viewport target and handles them at once; true when the
// drag was taken.
inline bool sendDrop(QWidget *target, const QList<QUrl> &urls)
{
    const DropOutcome outcome = sendDropEvent(target, urls);
    for (DropWatch *watch :
         target->parentWidget()->findChildren<DropWatch *>(Qt::FindDirectChildrenOnly))
        QCoreApplication::sendPostedEvents(watch, QEvent::MetaCall);
    return outcome.entered;
}
