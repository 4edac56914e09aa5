#pragma once

// Helpers of the editing tests that drive widgets: modal dialogs answered
// from inside their loop, and drops as the desktop's file manager sends them.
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

// Drags urls onto target and drops them; true when target took the drag.
inline bool sendDrop(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted();
}
