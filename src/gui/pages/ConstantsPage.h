#pragma once

#include "gui/widgets/PageFrame.h"

class Project;
class QTreeWidget;

// The page of the placeholders and their current values.
class ConstantsPage : public PageFrame
{
    Q_OBJECT
public:
    explicit ConstantsPage(QWidget *parent = nullptr);

    // Rebuilds the list from nothing: the built-in placeholders, then one
    // row per destination, each with its value at this moment.
    void showConstants(Project &project);
    void clear();

    QTreeWidget *listViewConstants;
};
