#pragma once

#include <QLabel>

// The bar at the top of every page: its header text in bold, 16-pixel Arial
// on a band of the palette's highlight (Colours::barGradient).
class HeaderBar : public QLabel
{
    Q_OBJECT
public:
    explicit HeaderBar(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
