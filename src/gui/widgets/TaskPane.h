#pragma once

#include <QScrollArea>

class QVBoxLayout;
class TaskGroup;

// The task pane on the left of the main window: groups from top to bottom,
// scrollable when they do not fit.
class TaskPane : public QScrollArea
{
    Q_OBJECT
public:
    explicit TaskPane(QWidget *parent = nullptr);
    TaskGroup *addGroup(const QString &objectName, const QString &title);

private:
    QVBoxLayout *m_groups;
};
