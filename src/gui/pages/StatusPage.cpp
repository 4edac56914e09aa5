/*
 * Shows the output of a running operation, its summary and the texts of its boxes, and lets the
 * user ask for it to stop. New lines go to memoStatus at once, while bringing the views up to date
 * is left to flush(). Code that reports in quick succession calls flushIfDue(), which passes on to
 * flush() only when m_sinceFlush has reached flushMs. An operation should end with flush() itself,
 * or its last lines may wait for a later update.
 */
#include "StatusPage.h"

#include "core/ui/RunSummaryModel.h"
#include "core/ui/UserInterface.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/StatusReportView.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

namespace {

// Least time in milliseconds between two updates by flushIfDue(). When it is called every 10 ms,
// the calls at 10 and 20 ms do nothing and the one at 30 ms updates the views.
constexpr int flushMs = 30;

} // namespace

StatusPage::StatusPage(QWidget *parent)
    : PageFrame(QStringLiteral("statusPage"), QStringLiteral("Status / Fortschritt"), parent),
      splitterStatus(new QSplitter(Qt::Vertical)), memoStatus(new StatusReportView),
      progressBar(new QProgressBar),
      // Alt and the underlined letter of a group go to its list.
      grpZusammenfassung(new QGroupBox(QStringLiteral("Z&usammenfassung"))),
      lvZusammenfassung(new QTreeView), grpMeldungen(new QGroupBox(QStringLiteral("&Meldungen"))),
      memoMeldungen(new QPlainTextEdit), grpCancel(new QFrame), cancelButton(new QToolButton),
      runSummary(new RunSummaryModel(this))
{
    grpCancel->setObjectName(QStringLiteral("grpCancel"));
    grpCancel->setFixedHeight(40);
    // Hidden explicitly, so that showing the page does not bring the panel up with it; it appears
    // only through a setVisible(true) of its own.
    grpCancel->setVisible(false);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    cancelButton->setIconSize(QSize(30, 30));
    cancelButton->setAutoRaise(true);
    cancelButton->setToolTip(QStringLiteral("Vorgang abbrechen"));
    auto *cancelLayout = new QHBoxLayout(grpCancel);
    // Of the panel's 40 pixels, 2 above and 2 below are taken off, which leaves 36 for the button
    // around its 30 pixel icon.
    cancelLayout->setContentsMargins(0, 2, 0, 2);
    cancelLayout->addStretch(1);
    cancelLayout->addWidget(cancelButton);
    cancelLayout->addStretch(1);

    createSummary();
    createBoxTexts();
    // One above the other, so that paths and box texts have the page's width.
    splitterStatus->setObjectName(QStringLiteral("splitterStatus"));
    splitterStatus->setChildrenCollapsible(false);
    splitterStatus->addWidget(createReport());
    splitterStatus->addWidget(grpZusammenfassung);
    splitterStatus->addWidget(grpMeldungen);
    // The report takes what the window gains.
    splitterStatus->setStretchFactor(0, 1);
    splitterStatus->setStretchFactor(1, 0);
    splitterStatus->setStretchFactor(2, 0);
    splitterStatus->setSizes({330, 140, 110});

    contentLayout()->setSpacing(0);
    contentLayout()->addWidget(splitterStatus, 1);
    contentLayout()->addWidget(grpCancel);

    // flushIfDue() reads the timer without asking whether it is valid, and elapsed() means nothing
    // on a timer that was never started.
    m_sinceFlush.start();
    connect(cancelButton, &QToolButton::clicked, this, &StatusPage::cancelButtonClicked);
}

// The progress bar lies along the bottom edge of the report.
QWidget *StatusPage::createReport()
{
    memoStatus->setObjectName(QStringLiteral("memoStatus"));
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setTextVisible(false);
    progressBar->setValue(0);
    // Has no parent yet; the splitter takes ownership when the constructor adds it.
    auto *report = new QWidget;
    auto *layout = new QVBoxLayout(report);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memoStatus, 1);
    layout->addWidget(progressBar);
    return report;
}

void StatusPage::createSummary()
{
    grpZusammenfassung->setObjectName(QStringLiteral("grpZusammenfassung"));
    lvZusammenfassung->setObjectName(QStringLiteral("lvZusammenfassung"));
    lvZusammenfassung->setModel(runSummary);
    lvZusammenfassung->setRootIsDecorated(false);
    lvZusammenfassung->setUniformRowHeights(true);
    // Cutting in the middle keeps both the start of a long path and the file name at its end
    // readable.
    lvZusammenfassung->setTextElideMode(Qt::ElideMiddle);
    lvZusammenfassung->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView *header = lvZusammenfassung->header();
    // Otherwise the last column would also claim spare width, which is meant for the source file
    // column alone.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(RunSummaryModel::Quelldatei, QHeaderView::Stretch);
    // Wide enough for its title and a count of a hundred thousand files.
    for (int column = 0; column < RunSummaryModel::ColumnCount; ++column) {
        if (column == RunSummaryModel::Quelldatei)
            continue;
        const QString title = runSummary->headerData(column, Qt::Horizontal).toString();
        const QString widest =
            column == RunSummaryModel::Nr ? QStringLiteral("0000") : QStringLiteral("000.000");
        // The wider of title and sample counts, plus 16 pixels of room: a title of 50 pixels and a
        // sample of 42 give a column of 66.
        header->resizeSection(column, std::max(fontMetrics().horizontalAdvance(title),
                                               fontMetrics().horizontalAdvance(widest)) +
                                          16);
    }
    auto *layout = new QVBoxLayout(grpZusammenfassung);
    layout->addWidget(lvZusammenfassung);
    grpZusammenfassung->setFocusProxy(lvZusammenfassung);
}

void StatusPage::createBoxTexts()
{
    grpMeldungen->setObjectName(QStringLiteral("grpMeldungen"));
    memoMeldungen->setObjectName(QStringLiteral("memoMeldungen"));
    memoMeldungen->setReadOnly(true);
    // Must follow setReadOnly(), which sets these flags itself and would take selection by
    // keyboard away again.
    memoMeldungen->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    memoMeldungen->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto *layout = new QVBoxLayout(grpMeldungen);
    layout->addWidget(memoMeldungen);
    grpMeldungen->setFocusProxy(memoMeldungen);
}

void StatusPage::addLine(const QString &text)
{
    memoStatus->appendLine(text);
}

// A blank line parts one box from the next.
void StatusPage::addBoxText(const QString &text)
{
    if (!memoMeldungen->document()->isEmpty())
        memoMeldungen->appendPlainText(QString());
    memoMeldungen->appendPlainText(text);
}

void StatusPage::clear()
{
    memoStatus->clear();
    memoMeldungen->clear();
    runSummary->clear();
    // Counts as an update, so the first lines after emptying wait up to the full interval again.
    m_sinceFlush.start();
}

void StatusPage::flush()
{
    memoStatus->syncView();
    // Refreshed before the rows are counted, so that a row appearing now is scrolled to in this
    // same call.
    runSummary->refresh();
    // A new entry or the total comes into view.
    if (runSummary->rowCount() != m_summaryRows) {
        // Only a changed number of rows scrolls. Going from 3 rows to 4 does, but new figures in
        // the same 4 rows leave the user's scroll position alone.
        m_summaryRows = runSummary->rowCount();
        lvZusammenfassung->scrollToBottom();
    }
    // Restarted at the end, so the time spent on the update itself does not count towards the next
    // interval.
    m_sinceFlush.start();
}

void StatusPage::flushIfDue()
{
    if (m_sinceFlush.elapsed() >= flushMs)
        flush();
}

// Stops nothing by itself: Yes only sets the flag, and the operation runs on until it next looks
// at it. No leaves the flag as it was.
void StatusPage::cancelButtonClicked()
{
    if (MessageBox::question(
            QStringLiteral("Soll der aktuelle Vorgang wirklich abgebrochen werden?"),
            QStringLiteral("Sicherheitsabfrage")))
        TheRunState().cancelRequested = true;
}
