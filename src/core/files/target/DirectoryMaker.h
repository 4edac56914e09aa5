#pragma once

// Makes a target's directory that was missing when the walk came to it, once
// a file is about to be copied into it (a source that cannot be read leaves
// no directory behind). Returns 0 with directory set, or the error code.
class DirectoryMaker
{
public:
    virtual int make(int *directory) = 0;

protected:
    ~DirectoryMaker() = default;
};
