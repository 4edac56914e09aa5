/*
 * setTristate() permits the third state; nextCheckState() maps unticked and undetermined to
 * ticked.
 */
#include "TriStateCheckBox.h"

TriStateCheckBox::TriStateCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setTristate(true);
}

void TriStateCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
