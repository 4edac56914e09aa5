/*
 * Fills a two-column, read-only list with the project's placeholders and their values.
 * showConstants() takes a snapshot: it fetches the rows through ConstantsRows() and replaces the
 * whole list, so later changes to the project show only after another call.
 */
#include "ConstantsPage.h"

#include "core/placeholders/Constants.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

ConstantsPage::ConstantsPage(QWidget *parent)
    : PageFrame(QStringLiteral("constantsPage"),
                QStringLiteral("Interne Konstanten und ihre Werte"), parent),
      listViewConstants(new QTreeWidget)
{
    auto *group = new QGroupBox(QStringLiteral("Aktuelle, interne Konstanten"), this);
    listViewConstants->setObjectName(QStringLiteral("listViewConstants"));
    listViewConstants->setRootIsDecorated(false);
    listViewConstants->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listViewConstants->setHeaderLabels(
        {QStringLiteral("Variable"), QStringLiteral("Aktueller Wert")});
    listViewConstants->header()->setStretchLastSection(true);
    listViewConstants->setColumnWidth(0, 150);
    (new QVBoxLayout(group))->addWidget(listViewConstants);
    contentLayout()->addWidget(group);
}

void ConstantsPage::showConstants(Project &project)
{
    const QList<ConstantRow> rows = ConstantsRows(project);
    // Without this, a second call would append its rows below those of the first.
    clear();
    for (const ConstantRow &row : rows) {
        auto *item = new QTreeWidgetItem({row.placeholder, row.shownValue()});
        // A reason in place of an empty value must not pass for a value.
        if (row.value.isEmpty() && !row.note.isEmpty())
            item->setForeground(1, listViewConstants->palette().brush(QPalette::PlaceholderText));
        // The tree takes ownership of the item, and clear() deletes it with the rest.
        listViewConstants->addTopLevelItem(item);
    }
}

void ConstantsPage::clear()
{
    listViewConstants->clear();
}
