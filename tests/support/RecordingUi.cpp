/*
 * Feeds queued answers to questions, one each, and runs a test's callback at event polls.
 */
#include "RecordingUi.h"

#include <QTest>

void RecordingUi::answerNext(std::initializer_list<bool> answers)
{
    m_answers << answers;
}

bool RecordingUi::askYesNo(const QString &text, const QString &caption)
{
    // Recorded before the check, so an unexpected question is listed too.
    questions << Question{text, caption};
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__,
                     __LINE__);
        return false;
    }
    return m_answers.takeFirst();
}

void RecordingUi::processPendingEvents()
{
    // Counted first, so onEvents sees 1 on the first poll.
    ++eventPolls;
    if (onEvents)
        onEvents();
}
