#pragma once

#include <QString>

// The system's message for an error code, as the boxes quote it: trailing
// blanks, control characters and full stops removed.
QString SystemErrorText(int code);
