#pragma once

#include "gui/widgets/HeaderBar.h"

class QLabel;

// The about page: the product name and the version line.
class TFrameInfo : public PageFrame
{
    Q_OBJECT
public:
    explicit TFrameInfo(QWidget *parent = nullptr);

    QLabel *lblVersion;
};
