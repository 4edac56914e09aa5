#pragma once

#include "core/ui/UserInterface.h"

#include <QList>
#include <QStringList>
#include <functional>

// A UserInterface for tests: records everything it is told and answers Yes/No
// questions from a script. Installs itself for its lifetime.
class RecordingUi final : public UserInterface
{
public:
    struct Question
    {
        QString text;
        QString caption;
    };

    // Answers for the next questions, in order; a question beyond the script
    // fails the running test and is answered No.
    void answerNext(std::initializer_list<bool> answers);

    QStringList statusLines;
    QStringList okBoxes;
    QList<Question> questions;
    QList<bool> busyChanges;
    QList<Page> pages;
    QStringList captions;
    QList<int> progressMax;
    QList<int> progressPositions;
    int statusClears = 0;
    int eventPolls = 0;
    int fileListRefills = 0;
    int constantsRefills = 0;
    // Called at every processPendingEvents(), e.g. to press cancel mid-run.
    std::function<void()> onEvents;

    void addStatusLine(const QString &text) override { statusLines << text; }
    void clearStatus() override
    {
        statusLines.clear();
        ++statusClears;
    }
    void setProgressMax(int max) override { progressMax << max; }
    void setProgressPosition(int position) override { progressPositions << position; }
    void showOkBox(const QString &text) override { okBoxes << text; }
    bool askYesNo(const QString &text, const QString &caption) override;
    void setBusy(bool busy) override { busyChanges << busy; }
    void processPendingEvents() override;
    void showPage(Page page) override { pages << page; }
    void setCaption(const QString &caption) override { captions << caption; }
    void fileListChanged() override { ++fileListRefills; }
    void constantsChanged() override { ++constantsRefills; }

private:
    QList<bool> m_answers;
    ScopedUserInterface m_installed{*this};
};
