#pragma once

#include <QMessageBox>
#include <QString>

// Every message box and Yes/No question of the window program goes through
// here. A test queues the answer of the next box with setNextAnswer(); such a
// box is not shown but recorded, so no test ever blocks while the program
// itself runs the real dialog code.
class MessageBox
{
public:
    struct Shown
    {
        QString caption;
        QString text;
    };

    // A modal box with the text and a single OK button, owned by no window.
    static void ok(const QString &text, const QString &caption);
    // A modal question with Yes and No and no icon; true when answered Yes.
    // Esc always answers No; Enter answers the default button.
    static bool question(const QString &text, const QString &caption,
                         QMessageBox::StandardButton defaultButton = QMessageBox::Yes);

    // The question with a third answer, Save ("Speichern"); the answer
    // given. Esc answers No.
    static QMessageBox::StandardButton questionWithSave(const QString &text, const QString &caption,
                                                        QMessageBox::StandardButton defaultButton);

    static void setNextAnswer(QMessageBox::StandardButton button);
    static bool hasPendingAnswers();
    // Drops the answers queued for boxes that did not come.
    static void discardNextAnswers();
    // The boxes answered in advance since the last call, oldest first.
    static QList<Shown> takeAnswered();

private:
    static QMessageBox::StandardButton ask(const QString &text, const QString &caption,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);
    static QMessageBox::StandardButton exec(QMessageBox &box);
};
