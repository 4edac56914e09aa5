/*
 * Builds a scroll area whose content widget stacks groups above a stretch. The constructor nests
 * m_groups in the content's layout, and addGroup() appends to that inner layout, so the stretch
 * stays last and takes the spare height however many groups follow.
 */
#include "TaskPane.h"

#include "TaskGroup.h"

#include <QVBoxLayout>

namespace {

const char paneStyle[] =
    "TaskPane, #taskPaneContent { background: #7EA7E4; border: none; }"
    "TaskGroup { background: #EEF3FD; border: 1px solid #FFFFFF; border-radius: 4px; }"
    "TaskGroup > QLabel { color: white; font-weight: bold; padding: 5px 8px;"
    "  border-top-left-radius: 4px; border-top-right-radius: 4px;"
    "  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2D5BB5, stop:1 #5F8FDB); }";

} // namespace

TaskPane::TaskPane(QWidget *parent) : QScrollArea(parent), m_groups(new QVBoxLayout)
{
    setObjectName(QStringLiteral("taskPane"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    // paneStyle selects the content widget by this name, so a rename has to be made in both
    // places.
    content->setObjectName(QStringLiteral("taskPaneContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    layout->addLayout(m_groups);
    layout->addStretch(1);
    m_groups->setSpacing(12);
    setWidget(content);
    setStyleSheet(QString::fromLatin1(paneStyle));
}

TaskGroup *TaskPane::addGroup(const QString &objectName, const QString &title)
{
    auto *group = new TaskGroup(objectName, title, widget());
    m_groups->addWidget(group);
    return group;
}
