#include "FullTextDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

bool FullTextDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.isValid() && isCutOff(view, option, index)
                             ? index.data(Qt::DisplayRole).toString()
                             : view->toolTip();
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
}

// The views show one line per cell: the width the style asks for that line
// is the one at which it paints the text without eliding it. A column partly
// scrolled out of sight cuts it too.
bool FullTextDelegate::isCutOff(const QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text.isEmpty())
        return false;
    cell.features.setFlag(QStyleOptionViewItem::WrapText, false);
    const QSize needed = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, {}, view);
    return needed.width() > option.rect.intersected(view->viewport()->rect()).width();
}
