/*
 * Builds the message boxes and runs them through one private exec(), which either shows the box or
 * takes the oldest queued answer. Both queues are shared by the whole program and outlive the
 * single box, so leftovers of one test reach the next unless they are discarded or taken.
 */
#include "MessageBox.h"

#include "gui/widgets/ScreenRoom.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLayout>
#include <QList>

namespace {

// First in, first out: one entry answers one box, whatever its kind.
QList<QMessageBox::StandardButton> nextAnswers;
QList<MessageBox::Shown> answered;

// German also where Qt's own translation is missing.
void setGermanTexts(QMessageBox &box)
{
    const QList<std::pair<QMessageBox::StandardButton, QString>> texts = {
        {QMessageBox::Yes, QStringLiteral("&Ja")},
        {QMessageBox::No, QStringLiteral("&Nein")},
        {QMessageBox::Save, QStringLiteral("&Speichern")}};
    for (const auto &[button, text] : texts) {
        // button() gives null for a button this box does not have, so one table serves every set
        // of buttons.
        if (QAbstractButton *shown = box.button(button))
            shown->setText(text);
    }
}

// On a screen up to 1024 wide (a scaled one too) Qt lets a box of a long text
// take the screen's whole width, borders not counted: it is made narrower,
// and higher, to fit.
class ScreenBoundBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent *event) override
    {
        // The base class goes first, as it works out the box's size anew on a layout request; the
        // width is checked afterwards.
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            fitScreen();
        return handled;
    }

    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        fitScreen();
    }

private:
    void fitScreen()
    {
        const int room = ScreenRoom(screen()).width();
        // Only a layout that trades width for height can be narrowed without cutting text. With
        // room for 780 pixels, a box 900 wide is fixed at 780 and at the height its wrapped text
        // then needs.
        if (width() > room && layout()->hasHeightForWidth())
            setFixedSize(room, layout()->totalHeightForWidth(room));
    }
};

} // namespace

void MessageBox::ok(const QString &text, const QString &caption)
{
    ScreenBoundBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // The result is dropped, but an OK box uses up a queued answer like a question does.
    exec(box);
}

bool MessageBox::question(const QString &text, const QString &caption,
                          QMessageBox::StandardButton defaultButton)
{
    return ask(text, caption, QMessageBox::Yes | QMessageBox::No, defaultButton) ==
           QMessageBox::Yes;
}

QMessageBox::StandardButton MessageBox::questionWithSave(const QString &text,
                                                         const QString &caption,
                                                         QMessageBox::StandardButton defaultButton)
{
    return ask(text, caption, QMessageBox::Save | QMessageBox::Yes | QMessageBox::No,
               defaultButton);
}

QMessageBox::StandardButton MessageBox::ask(const QString &text, const QString &caption,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    ScreenBoundBox box(QMessageBox::NoIcon, caption, text, buttons);
    setGermanTexts(box);
    box.setDefaultButton(defaultButton);
    // Esc finds a button only if the box has it, so each set of buttons passed in here must
    // contain No.
    box.setEscapeButton(QMessageBox::No);
    return exec(box);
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
    // The list is left empty, so a box is reported once.
    return std::exchange(answered, {});
}

QMessageBox::StandardButton MessageBox::exec(QMessageBox &box)
{
    // The box is fully built by now, so its title and text can be recorded without showing it. The
    // queued answer is returned as it is, not compared with the box's buttons; a test has to queue
    // one that fits.
    if (!nextAnswers.isEmpty()) {
        answered.append({box.windowTitle(), box.text()});
        return nextAnswers.takeFirst();
    }
    return QMessageBox::StandardButton(box.exec());
}
