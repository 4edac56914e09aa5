#pragma once

#include "core/files/target/TargetLevel.h"

#include <QByteArray>

#include <memory>

// The levels from the destination directory (followed where it is a link)
// down to a target directory below it (each looked at without following);
// each level holds the one above it. Below it is what its text and the
// directory's read as lying below (ReadLexically), step by step: "a//b" and
// "a/./b" add no level, "a/b/.." is "a"; a directory that does not lie below
// it is a level of its own, taken as it stands.
class TargetPath
{
public:
    TargetPath(const QByteArray &directory, const QByteArray &destination);

    const std::shared_ptr<TargetLevel> &last() const { return m_last; }

private:
    std::shared_ptr<TargetLevel> m_last;
};
