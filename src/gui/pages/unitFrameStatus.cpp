/*
 * Collects status lines in a string and appends them to a read-only text view in batches.
 * addLine() opens a batch and starts both a timer and an age measurement; flush() ends it, called
 * by the timer, by flushIfDue() or from outside. The timer needs a running event loop, so a long
 * operation has to poll flushIfDue() to see its lines in time. The cancel button does not stop
 * anything itself but sets the shared flag CancelRequested.
 */
#include "unitFrameStatus.h"

#include "gui/widgets/MessageBox.h"
#include "core/ui/UserInterface.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace {

// Serves as the timer's interval and as the age limit in flushIfDue(), so both ways of flushing
// keep the same delay.
constexpr int batchMs = 30;
// About 30 ms of appending: keeps every pause of the event processing short
// even when lines arrive faster than the report can take them.
constexpr int batchMaxLines = 3000;

} // namespace

TFrameStatus::TFrameStatus(QWidget *parent)
    : PageFrame(QStringLiteral("frameStatus"), QStringLiteral("Status / Fortschritt"), parent),
      memoStatus(new QPlainTextEdit), ProgressBar1(new QProgressBar), grpCancel(new QFrame),
      Image1(new QToolButton)
{
    memoStatus->setObjectName(QStringLiteral("memoStatus"));
    memoStatus->setReadOnly(true);
    memoStatus->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memoStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoStatus->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without this the document would keep an undo history of the appended text.
    memoStatus->setUndoRedoEnabled(false);

    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    grpCancel->setObjectName(QStringLiteral("grpCancel"));
    grpCancel->setFixedHeight(40);
    // Hidden until TfrmMain::setBusy(true) shows it. The 30 pixel icon and the margins of 2 above
    // and below take 34 of the 40 pixels.
    grpCancel->setVisible(false);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    Image1->setIconSize(QSize(30, 30));
    Image1->setAutoRaise(true);
    Image1->setToolTip(QStringLiteral("Vorgang abbrechen"));
    auto *cancelLayout = new QHBoxLayout(grpCancel);
    cancelLayout->setContentsMargins(0, 2, 0, 2);
    cancelLayout->addStretch(1);
    cancelLayout->addWidget(Image1);
    cancelLayout->addStretch(1);

    contentLayout()->setSpacing(0);
    contentLayout()->addWidget(memoStatus, 1);
    contentLayout()->addWidget(ProgressBar1);
    contentLayout()->addWidget(grpCancel);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(batchMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TFrameStatus::flush);
    connect(Image1, &QToolButton::clicked, this, &TFrameStatus::Image1Click);
}

void TFrameStatus::addLine(const QString &text)
{
    // Only the first line of a batch starts the clocks; restarting them on each line would put off
    // the flush for as long as lines keep coming. The test uses the count because the text may be
    // empty: "" followed by "a" must give "\na", two lines.
    if (m_pendingLines == 0) {
        m_batchAge.start();
        m_flushTimer.start();
    } else {
        m_pending += u'\n';
    }
    m_pending += text;
    ++m_pendingLines;
}

void TFrameStatus::clear()
{
    // Lines not yet shown are dropped too, and the timer is stopped with them; otherwise they
    // would turn up in the emptied report.
    m_pending.clear();
    m_pendingLines = 0;
    m_flushTimer.stop();
    memoStatus->clear();
}

void TFrameStatus::flush()
{
    if (m_pendingLines == 0)
        return;
    m_flushTimer.stop();
    // appendPlainText() starts a new paragraph itself, so the batch carries line breaks only
    // between its lines and none at its end.
    memoStatus->appendPlainText(m_pending);
    m_pending.clear();
    m_pendingLines = 0;
}

void TFrameStatus::flushIfDue()
{
    // Either limit is enough: 3000 lines after 5 ms are shown at once, 10 lines wait until 30 ms
    // have passed. The check for more than 0 lines also keeps elapsed() from being asked before
    // m_batchAge was ever started.
    if (m_pendingLines >= batchMaxLines || (m_pendingLines > 0 && m_batchAge.elapsed() >= batchMs))
        flush();
}

void TFrameStatus::Image1Click()
{
    // A "no" leaves the flag as it is. After a "yes" the operation goes on until it next looks at
    // the flag.
    if (MessageBox::question(
            QStringLiteral("Soll der aktuelle Vorgang wirklich abgebrochen werden?"),
            QStringLiteral("Sicherheitsabfrage")))
        CancelRequested = true;
}
