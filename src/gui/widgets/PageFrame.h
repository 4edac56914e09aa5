#pragma once

#include <QWidget>

class QVBoxLayout;

// A page of the main window: the header bar on top of the page's own content,
// on the page background.
class PageFrame : public QWidget
{
    Q_OBJECT
public:
    PageFrame(const QString &objectName, const QString &header, QWidget *parent = nullptr);

    // The layout below the header bar that takes the page's content.
    QVBoxLayout *contentLayout() const { return m_content; }

private:
    QVBoxLayout *m_content;
};
