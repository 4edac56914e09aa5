#pragma once

#include <QFrame>

class QLabel;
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

protected:
    // The rounded body and the title band, from the palette of the moment.
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_items;
};
