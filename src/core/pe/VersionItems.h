#pragma once

#include <QLatin1String>
#include <QString>

// The ten items of a program file's version block, in their fixed order.
enum VersionItem
{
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
constexpr int versionItemCount = Comments + 1;

// The name an item is stored under (matched without regard to case); the
// empty text for a number that names no item.
inline QString versionItemName(int item)
{
    static const char *const names[versionItemCount] = {
        "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
        "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments",
    };
    if (item < 0 || item >= versionItemCount)
        return {};
    return QLatin1String(names[item]);
}
