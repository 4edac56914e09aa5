#include "MessageBox.h"

#include "gui/widgets/ScreenRoom.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLayout>
#include <QList>

namespace {

QList<QMessageBox::StandardButton> nextAnswers;
QList<MessageBox::Shown> answered;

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
        if (width() > room && layout()->hasHeightForWidth())
            setFixedSize(room, layout()->totalHeightForWidth(room));
    }
};

} // namespace

void MessageBox::ok(const QString &text, const QString &caption)
{
    ScreenBoundBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    exec(box);
}

bool MessageBox::question(const QString &text, const QString &caption,
                          QMessageBox::StandardButton defaultButton)
{
    ScreenBoundBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No);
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
    return std::exchange(answered, {});
}

QMessageBox::StandardButton MessageBox::exec(QMessageBox &box)
{
    if (!nextAnswers.isEmpty()) {
        answered.append({box.windowTitle(), box.text()});
        return nextAnswers.takeFirst();
    }
    return QMessageBox::StandardButton(box.exec());
}
