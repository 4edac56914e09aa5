#pragma once

#include <QWidget>

// A widget whose background (the Window role, also of its children) is a
// colour mixed from the desktop's palette (Colours), mixed again whenever
// the palette changes. The colour must not depend on the Window role.
class TintedArea : public QWidget
{
    Q_OBJECT
public:
    using Tint = QColor (*)(const QPalette &);
    explicit TintedArea(Tint tint, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void useTint();
    Tint m_tint;
};
