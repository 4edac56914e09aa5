#pragma once

#include "gui/widgets/HeaderBar.h"

class Project;
class QTreeWidget;

// The page of the placeholders and their current values.
class TframeConstants : public PageFrame
{
    Q_OBJECT
public:
    explicit TframeConstants(QWidget *parent = nullptr);

    // Rebuilds the list from nothing: the built-in placeholders, then one
    // row per destination, each with its value at this moment.
    void ShowConstants(Project &project);
    void clear();

    QTreeWidget *listViewConstants;
};
