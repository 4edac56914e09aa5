#pragma once

#include <QString>

// The ten items of a program file's version block, in their fixed order.
enum VersionItem {
    CompanyName,
    FileDescription,
    FileVersion,
    InternalName,
    LegalCopyright,
    LegalTradeMarks,
    OriginalFileName,
    ProductName,
    ProductVersion,
    Comments
};

// Reads one item of the version resource of a PE file (32- or 64-bit) as
// Windows' version library would give it; the empty text for anything else.
QString GetVersionString(const QString &path, int item);
