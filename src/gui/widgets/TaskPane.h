#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QScrollArea>

// An item of the task pane: a link-like caption that wraps when the pane is
// narrow and always shows its "&" mnemonic underlined; Alt+letter clicks it.
class TaskItem : public QAbstractButton
{
    Q_OBJECT
public:
    TaskItem(const QString &caption, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect textRect(int width) const;
};

// One group of the task pane: a title band above a column of items. Items
// keep their "&" mnemonic.
class TaskGroup : public QFrame
{
    Q_OBJECT
public:
    TaskGroup(const QString &objectName, const QString &title, QWidget *parent = nullptr);
    TaskItem *addItem(const QString &objectName, const QString &caption);

private:
    class QVBoxLayout *m_items;
};

// The task pane on the left of the main window: groups from top to bottom,
// scrollable when they do not fit.
class TaskPane : public QScrollArea
{
    Q_OBJECT
public:
    explicit TaskPane(QWidget *parent = nullptr);
    TaskGroup *addGroup(const QString &objectName, const QString &title);

private:
    class QVBoxLayout *m_groups;
};
