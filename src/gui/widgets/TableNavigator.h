#pragma once

#include <QStyle>
#include <QToolButton>
#include <QWidget>

// The row navigator of a grid: insert, delete, store, cancel and refresh.
// The buttons act on the grid's table once its editing is wired; until then
// they stay disabled.
class TableNavigator : public QWidget
{
    Q_OBJECT
public:
    TableNavigator(const QString &objectName, QWidget *parent = nullptr);

    QToolButton *btnInsert;
    QToolButton *btnDelete;
    QToolButton *btnPost;
    QToolButton *btnCancel;
    QToolButton *btnRefresh;

private:
    QToolButton *addButton(const QString &name, const QString &toolTip,
                           QStyle::StandardPixmap icon);
};
