#pragma once

// Helpers of the tests that drive widgets: modal dialogs answered from inside
// their loop, the texts of the boxes answered in advance, and drops as the
// desktop's file manager sends them.
#include "gui/widgets/DropWatch.h"
#include "gui/widgets/MessageBox.h"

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

// The texts of the boxes answered in advance since the last call, oldest
// first.
inline QStringList answeredTexts()
{
    QStringList texts;
    for (const MessageBox::Shown &box : MessageBox::takeAnswered())
        texts << box.text;
    return texts;
}

// Calls act on each real message box once its modal loop runs, until poll
// stops.
inline void onEachBox(QTimer &poll, const std::function<void(QMessageBox *)> &act)
{
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible())
            act(box);
    });
    poll.start();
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
