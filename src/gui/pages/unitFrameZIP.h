#pragma once

#include "gui/widgets/HeaderBar.h"

class QLineEdit;

// The ZIP settings page. Its task-pane item stays hidden and nothing reads
// these fields; the page only exists.
class TFrameZIP : public PageFrame
{
    Q_OBJECT
public:
    explicit TFrameZIP(QWidget *parent = nullptr);

    QLineEdit *edZipDatei;
    QLineEdit *edZipVerz;
    QLineEdit *edZipPasswort;
};
