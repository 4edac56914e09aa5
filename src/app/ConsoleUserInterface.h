#pragma once

#include "ownfkt/UserInterface.h"

#include <QByteArray>
#include <QIODevice>

// Status lines go to out, OK-box texts and questions to err. Output is
// collected and written at every event poll, box and question, so a watcher
// sees each line promptly without a write per line.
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
    void processPendingEvents() override { flush(); }
    void showPage(Page) override {}
    void setCaption(const QString &) override {}
    void fileListChanged() override {}
    void constantsChanged() override {}

private:
    QIODevice &m_out;
    QIODevice &m_err;
    QByteArray m_pending;
};
