#pragma once

#include <QString>

// Removes every leading and trailing character whose code is 32 or below.
QString TrimControls(const QString &text);
// Upper-cases the letters a to z only; every other character stays.
QString UpperAsciiLetters(QString text);
