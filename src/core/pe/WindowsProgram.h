#pragma once

#include <QString>

class QIODevice;

// Whether device, read from its start, holds a PE image: "MZ", and at the
// offset stored at 0x3C the signature "PE\0\0". Leaves the position anywhere.
bool HasPeSignature(QIODevice &device);

// Whether the file at path is a program that runs through Wine: a PE image,
// or a batch file (".bat", ".cmd", in any letter case), which Wine hands to
// its own cmd.
bool IsWindowsProgram(const QString &path);
