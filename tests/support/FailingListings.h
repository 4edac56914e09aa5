#pragma once

#include "core/files/walk/DirectorySearch.h"

#include <QString>

#include <cerrno>
#include <cstring>

// A directory that cannot be read to its end: while a FailingListings lives,
// reading a directory fails with EIO where it meets an entry of this name.
inline const QString failingEntry = QStringLiteral("liest-sich-nicht");

class FailingListings
{
public:
    FailingListings() : m_previous(SetDirectoryEntryReader(&read)) {}
    ~FailingListings() { SetDirectoryEntryReader(m_previous); }
    FailingListings(const FailingListings &) = delete;
    FailingListings &operator=(const FailingListings &) = delete;

private:
    static dirent *read(DIR *dir)
    {
        dirent *entry = ::readdir(dir);
        if (entry && std::strcmp(entry->d_name, "liest-sich-nicht") == 0) {
            errno = EIO;
            return nullptr;
        }
        return entry;
    }

    DirectoryEntryReader m_previous;
};
