#pragma once

#include <QFrame>

class QVBoxLayout;
class TaskItem;

// One group of the task pane: a title band above a column of items. Items
// keep their "&" mnemonic.
class TaskGroup : public QFrame
{
    Q_OBJECT
public:
    TaskGroup(const QString &objectName, const QString &title, QWidget *parent = nullptr);
    TaskItem *addItem(const QString &objectName, const QString &caption);

private:
    QVBoxLayout *m_items;
};
