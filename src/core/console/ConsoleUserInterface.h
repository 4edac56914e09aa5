#pragma once

#include "core/ui/UserInterface.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>

// Status lines go to out, OK-box texts and questions to err. Lines are
// collected and written at an event poll once a wait cycle (30 ms) has passed
// since the last write, and always before a box or question: a watcher sees
// each line promptly, while a program that prints a million lines does not
// cost a million writes. An event poll also turns Ctrl+C or a termination
// request (CancelSignals) into CancelRequested.
class ConsoleUserInterface final : public UserInterface
{
public:
    ConsoleUserInterface(QIODevice &out, QIODevice &err);
    ~ConsoleUserInterface() override;

    void flush();

    void addStatusLine(const QString &text) override;
    void clearStatus() override {}
    void setProgressMax(int) override {}
    void setProgressPosition(int) override {}
    void showOkBox(const QString &text) override;
    // Nobody can answer: the question is shown and taken as No.
    bool askYesNo(const QString &text, const QString &caption) override;
    void setBusy(bool) override {}
    void processPendingEvents() override;
    void showPage(Page) override {}
    void setCaption(const QString &) override {}
    void fileListChanged() override {}
    void constantsChanged() override {}

private:
    QIODevice &m_out;
    QIODevice &m_err;
    QByteArray m_pending;
    QElapsedTimer m_sinceFlush;
};
