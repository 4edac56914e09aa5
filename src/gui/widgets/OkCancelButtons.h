#pragma once

#include <QDialogButtonBox>

class QDialog;
class QPushButton;

// The button row of a dialog: ok ("&OK", the default button, Enter) accepts
// the dialog, cancel ("A&bbrechen", Esc) rejects it, and they stand in this
// order, right-aligned, whatever the desktop's own convention is.
QDialogButtonBox *OkCancelButtons(QDialog *dialog, QPushButton *ok, QPushButton *cancel);
