#pragma once

#include <QList>
#include <QString>

class Project;
class QTextStream;

// One row of the constants list: a placeholder as a project writes it, what
// it expands to at the moment, and, where that is empty for want of its
// source, why (shown in place of the value; the expansion stays empty).
struct ConstantRow
{
    QString placeholder;
    QString value;
    QString note;

    QString shownValue() const { return value.isEmpty() ? note : value; }
};

// The seven built-in placeholders, then one row per destination of tblDirs
// ("{" + its name with a to z upper-cased + "}"). Clears the stored time
// first, so that "{%TIME%}" shows the time of this call. Leaves the current
// row of tblDirs where it was.
QList<ConstantRow> ConstantsRows(Project &project);

// The rows for the console: placeholder, a tab and the value shown, one per
// line.
void PrintConstants(Project &project, QTextStream &out);
