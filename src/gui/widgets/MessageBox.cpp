/*
 * Builds each box in full and hands it to exec(), which shows it or, while answers are queued,
 * takes the oldest one and records the caption and text instead. The queue and the record are
 * shared by the whole process, so what one test leaves in them reaches the next.
 */
#include "MessageBox.h"

#include <QAbstractButton>
#include <QList>

namespace {

QList<QMessageBox::StandardButton> nextAnswers;
QList<MessageBox::Shown> answered;

} // namespace

void MessageBox::ok(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    exec(box);
}

bool MessageBox::question(const QString &text, const QString &caption,
                          QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No);
    // German also where Qt's own translation is missing.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(QMessageBox::No);
    return exec(box) == QMessageBox::Yes;
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton button)
{
    nextAnswers.append(button);
}

bool MessageBox::hasPendingAnswers()
{
    return !nextAnswers.isEmpty();
}

void MessageBox::discardNextAnswers()
{
    nextAnswers.clear();
}

QList<MessageBox::Shown> MessageBox::takeAnswered()
{
    // Hands the record over and empties it in one step, so each box is reported once.
    return std::exchange(answered, {});
}

QMessageBox::StandardButton MessageBox::exec(QMessageBox &box)
{
    // A queued answer is returned without a look at the box's buttons: question() takes anything
    // but Yes as false, and ok() ignores it.
    if (!nextAnswers.isEmpty()) {
        answered.append({box.windowTitle(), box.text()});
        return nextAnswers.takeFirst();
    }
    return QMessageBox::StandardButton(box.exec());
}
