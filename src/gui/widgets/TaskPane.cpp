/*
 * Builds a column of groups that scrolls vertically. The scroll area holds one tinted content
 * widget, whose layout puts m_groups above a stretch; addGroup appends to m_groups, so groups keep
 * the order of the calls and stay at the top.
 */
#include "TaskPane.h"

#include "Colours.h"
#include "TaskGroup.h"
#include "TintedArea.h"

#include <QVBoxLayout>

TaskPane::TaskPane(QWidget *parent) : QScrollArea(parent), m_groups(new QVBoxLayout)
{
    setObjectName(QStringLiteral("taskPane"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto *content = new TintedArea(Colours::paneBackground);
    content->setObjectName(QStringLiteral("taskPaneContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    layout->addLayout(m_groups);
    layout->addStretch(1);
    m_groups->setSpacing(12);
    // The content had no parent until here; the scroll area now owns it.
    setWidget(content);
}

TaskGroup *TaskPane::addGroup(const QString &objectName, const QString &title)
{
    auto *group = new TaskGroup(objectName, title, widget());
    m_groups->addWidget(group);
    return group;
}
