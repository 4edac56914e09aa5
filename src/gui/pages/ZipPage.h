#pragma once

#include "gui/widgets/PageFrame.h"

class QLineEdit;

// The ZIP settings page. Its task-pane item stays hidden and nothing reads
// these fields; the page only exists.
class ZipPage : public PageFrame
{
    Q_OBJECT
public:
    explicit ZipPage(QWidget *parent = nullptr);

    QLineEdit *edZipDatei;
    QLineEdit *edZipVerz;
    QLineEdit *edZipPasswort;
};
