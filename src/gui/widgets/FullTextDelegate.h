#pragma once

#include <QStyledItemDelegate>

// The tooltip of a cell: its full text where the cell cuts it off, else the
// view's own tooltip, which Qt does not show over the cells of an item view.
class FullTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // True when the cell's text needs more room than the view shows of it, in
    // one line.
    bool isCutOff(const QAbstractItemView *view, const QStyleOptionViewItem &option,
                  const QModelIndex &index) const;
};
