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

// A page of the main window: the header bar on top of the page's own content,
// on the page background.
class PageFrame : public QWidget
{
    Q_OBJECT
public:
    PageFrame(const QString &objectName, const QString &header, QWidget *parent = nullptr);

    // The layout below the header bar that takes the page's content.
    class QVBoxLayout *contentLayout() const { return m_content; }

private:
    QVBoxLayout *m_content;
};
