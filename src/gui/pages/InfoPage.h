#pragma once

#include "gui/widgets/PageFrame.h"

class QLabel;

// The about page: the product name and the version line.
class InfoPage : public PageFrame
{
    Q_OBJECT
public:
    explicit InfoPage(QWidget *parent = nullptr);

    QLabel *lblVersion;
};
