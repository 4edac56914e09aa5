#pragma once

#include <QCheckBox>

// A check box whose undetermined state only the program sets: a click on an
// undetermined box ticks it, later clicks switch between ticked and unticked.
class TriStateCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TriStateCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void nextCheckState() override;
};
