#include "StatusPage.h"

#include "core/ui/UserInterface.h"
#include "gui/widgets/MessageBox.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int batchMs = 30;
// About 30 ms of appending: keeps every pause of the event processing short
// even when lines arrive faster than the report can take them.
constexpr int batchMaxLines = 3000;

} // namespace

StatusPage::StatusPage(QWidget *parent)
    : PageFrame(QStringLiteral("statusPage"), QStringLiteral("Status / Fortschritt"), parent),
      memoStatus(new QPlainTextEdit), progressBar(new QProgressBar), grpCancel(new QFrame),
      cancelButton(new QToolButton)
{
    memoStatus->setObjectName(QStringLiteral("memoStatus"));
    memoStatus->setReadOnly(true);
    memoStatus->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memoStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoStatus->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memoStatus->setUndoRedoEnabled(false);

    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setValue(0);

    grpCancel->setObjectName(QStringLiteral("grpCancel"));
    grpCancel->setFixedHeight(40);
    grpCancel->setVisible(false);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    cancelButton->setIconSize(QSize(30, 30));
    cancelButton->setAutoRaise(true);
    cancelButton->setToolTip(QStringLiteral("Vorgang abbrechen"));
    auto *cancelLayout = new QHBoxLayout(grpCancel);
    cancelLayout->setContentsMargins(0, 2, 0, 2);
    cancelLayout->addStretch(1);
    cancelLayout->addWidget(cancelButton);
    cancelLayout->addStretch(1);

    contentLayout()->setSpacing(0);
    contentLayout()->addWidget(memoStatus, 1);
    contentLayout()->addWidget(progressBar);
    contentLayout()->addWidget(grpCancel);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(batchMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &StatusPage::flush);
    connect(cancelButton, &QToolButton::clicked, this, &StatusPage::cancelButtonClicked);
}

void StatusPage::addLine(const QString &text)
{
    if (m_pendingLines == 0) {
        m_batchAge.start();
        m_flushTimer.start();
    } else {
        m_pending += u'\n';
    }
    m_pending += text;
    ++m_pendingLines;
}

void StatusPage::clear()
{
    m_pending.clear();
    m_pendingLines = 0;
    m_flushTimer.stop();
    memoStatus->clear();
}

void StatusPage::flush()
{
    if (m_pendingLines == 0)
        return;
    m_flushTimer.stop();
    memoStatus->appendPlainText(m_pending);
    m_pending.clear();
    m_pendingLines = 0;
}

void StatusPage::flushIfDue()
{
    if (m_pendingLines >= batchMaxLines || (m_pendingLines > 0 && m_batchAge.elapsed() >= batchMs))
        flush();
}

void StatusPage::cancelButtonClicked()
{
    if (MessageBox::question(
            QStringLiteral("Soll der aktuelle Vorgang wirklich abgebrochen werden?"),
            QStringLiteral("Sicherheitsabfrage")))
        TheRunState().cancelRequested = true;
}
