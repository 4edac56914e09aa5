/*
 * Displays the report lines of a running operation with a progress bar and a cancel button. Lines
 * are collected by addLine and brought into view by flush or, at a limited rate, by flushIfDue;
 * m_sinceFlush holds the time since the last flush or clear. Cancelling goes the other way, as a
 * request left in the shared run state.
 */
#include "StatusPage.h"

#include "core/ui/UserInterface.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/StatusReportView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace {

// Shortest time in milliseconds between two flushes by flushIfDue: after 29 nothing happens, after
// 30 the view is updated.
constexpr int flushMs = 30;

} // namespace

StatusPage::StatusPage(QWidget *parent)
    : PageFrame(QStringLiteral("statusPage"), QStringLiteral("Status / Fortschritt"), parent),
      memoStatus(new StatusReportView), progressBar(new QProgressBar), grpCancel(new QFrame),
      cancelButton(new QToolButton)
{
    memoStatus->setObjectName(QStringLiteral("memoStatus"));

    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setValue(0);

    grpCancel->setObjectName(QStringLiteral("grpCancel"));
    grpCancel->setFixedHeight(40);
    // Hidden explicitly, so showing the page does not reveal it; it needs its own
    // setVisible(true).
    grpCancel->setVisible(false);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    cancelButton->setIconSize(QSize(30, 30));
    cancelButton->setAutoRaise(true);
    cancelButton->setToolTip(QStringLiteral("Vorgang abbrechen"));
    auto *cancelLayout = new QHBoxLayout(grpCancel);
    // Of the 40 pixels of height, the margins leave 36 for the button with its 30 pixel icon.
    cancelLayout->setContentsMargins(0, 2, 0, 2);
    cancelLayout->addStretch(1);
    cancelLayout->addWidget(cancelButton);
    cancelLayout->addStretch(1);

    contentLayout()->setSpacing(0);
    contentLayout()->addWidget(memoStatus, 1);
    contentLayout()->addWidget(progressBar);
    contentLayout()->addWidget(grpCancel);

    // The clock must run before flushIfDue first reads it.
    m_sinceFlush.start();
    connect(cancelButton, &QToolButton::clicked, this, &StatusPage::cancelButtonClicked);
}

void StatusPage::addLine(const QString &text)
{
    memoStatus->appendLine(text);
}

void StatusPage::clear()
{
    memoStatus->clear();
    m_sinceFlush.start();
}

void StatusPage::flush()
{
    memoStatus->syncView();
    m_sinceFlush.start();
}

// Meant to be called often; a last batch that arrives within the interval stays pending until a
// later flush.
void StatusPage::flushIfDue()
{
    if (m_sinceFlush.elapsed() >= flushMs)
        flush();
}

// Only sets a flag after the user confirms. The running operation has to check it and stop by
// itself, and nothing here resets it.
void StatusPage::cancelButtonClicked()
{
    if (MessageBox::question(
            QStringLiteral("Soll der aktuelle Vorgang wirklich abgebrochen werden?"),
            QStringLiteral("Sicherheitsabfrage")))
        TheRunState().cancelRequested = true;
}
