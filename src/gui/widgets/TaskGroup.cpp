/*
 * Puts a title label above an inner layout, to which addItem() appends, so items stand in the
 * order of the calls.
 */
#include "TaskGroup.h"

#include "TaskItem.h"

#include <QLabel>
#include <QVBoxLayout>

TaskGroup::TaskGroup(const QString &objectName, const QString &title, QWidget *parent)
    : QFrame(parent), m_items(new QVBoxLayout)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(title, this));
    m_items->setContentsMargins(4, 2, 4, 2);
    m_items->setSpacing(0);
    layout->addLayout(m_items);
}

TaskItem *TaskGroup::addItem(const QString &objectName, const QString &caption)
{
    // The group is the parent and deletes the item with itself; the caller only borrows the
    // pointer.
    auto *item = new TaskItem(caption, this);
    item->setObjectName(objectName);
    m_items->addWidget(item);
    return item;
}
