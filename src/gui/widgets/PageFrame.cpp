/*
 * Stacks the header bar on the content layout without a gap; only the content has a margin, and
 * its stretch gives it the spare height.
 */
#include "PageFrame.h"

#include "HeaderBar.h"

#include <QVBoxLayout>

PageFrame::PageFrame(const QString &objectName, const QString &header, QWidget *parent)
    : QWidget(parent), m_content(new QVBoxLayout)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new HeaderBar(header, this));
    m_content->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(m_content, 1);
}
