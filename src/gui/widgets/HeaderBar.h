#pragma once

#include <QLabel>

// The bar at the top of every page: its header text in white, bold, 16-pixel
// Arial on a blue band.
class HeaderBar : public QLabel
{
    Q_OBJECT
public:
    explicit HeaderBar(const QString &text, QWidget *parent = nullptr);
};
