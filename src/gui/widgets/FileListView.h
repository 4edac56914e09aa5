#pragma once

#include <QTableView>

class FileListModel;
class QLabel;

// The file list: a report of the file entries with grid lines, several lines
// selectable, nothing editable in place. Column titles sort on click, Ctrl+C
// copies the selected lines (all when none is selected) with a title line.
// Keys are reported when released, as the page acts on them then, but Enter
// when pressed: released, it may be the one that closed a dialog opened from
// here. While the list is empty it shows a hint in its middle. A cell's
// tooltip is its full text where the cell cuts it off.
class FileListView : public QTableView
{
    Q_OBJECT
public:
    explicit FileListView(QWidget *parent = nullptr);

    void setListModel(FileListModel *model);
    FileListModel *listModel() const { return m_model; }
    // The selected lines in displayed order.
    QList<int> selectedLines() const;
    void copyToClipboard() const;
    void setHint(const QString &text);
    // The hint as it stands; it shows only while the list is empty.
    QLabel *hint() const { return m_hint; }

signals:
    void keyUp(int key, Qt::KeyboardModifiers modifiers);
    void dblClick();
    // Return or the keypad's Enter, without Shift, Ctrl or Alt.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showSortIndicator();
    void showHint();

    FileListModel *m_model = nullptr;
    QLabel *m_hint;
};
