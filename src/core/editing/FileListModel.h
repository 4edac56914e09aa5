#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// One line of the file list: source, destination, target name and flags, in
// the column order of tblFiles.
using FileLine = std::array<QString, 4>;

// The lines of the file list. Each line has its position among the entries,
// the order of tblFiles and so of a deploy, shown in the column Nr; the lines
// stand in that order. A click on a column title sorts by that column instead
// (numbers before texts, texts by their character codes; Nr by position), a
// second click on it descending, a third ascending again, until the next
// change of a source returns to the order of the entries. Changes keep the
// view's marks on their lines.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Quelldatei,
        Ziel,
        Zieldateiname,
        Flags,
        // Last, so that the other columns keep the places of tblFiles' columns;
        // the view shows it first.
        Nr,
        ColumnCount
    };

    explicit FileListModel(QObject *parent = nullptr);

    // The lines in the order of the entries.
    void setLines(QList<FileLine> lines);
    // In displayed order.
    const QList<FileLine> &lines() const { return m_lines; }
    // In the order of the entries, whatever the list is sorted by.
    QList<FileLine> linesInOrder() const;
    // Applies change to each of rows; with sourcesSet the list returns to the
    // order of the entries afterwards.
    void changeLines(const QList<int> &rows, const std::function<void(FileLine &)> &change,
                     bool sourcesSet);
    void removeLines(QList<int> rows);

    void titleClicked(int column);
    // The column of the last title click, or -1 while sorted by source.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // rows (every line when empty) in displayed order as tab-separated text,
    // after a line of the column titles: the four texts of each entry, as
    // other programs take them, without its position.
    QString copyText(QList<int> rows) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<int> entryOrder() const;
    void applyOrder(const QList<int> &order);

    QList<FileLine> m_lines;
    // The 0-based position of each displayed line among the entries.
    QList<int> m_positions;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// Title-click order of two texts: both beginning with a number compare by
// that number, a number comes before a text, otherwise character codes decide.
int CompareTitleTexts(const QString &a, const QString &b);
