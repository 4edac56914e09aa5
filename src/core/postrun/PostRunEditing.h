#pragma once

#include <QString>

#include <functional>

class Project;

// The fields of the post-copy operation dialog. The flags text is shown as
// its two boxes only, so any other word in it is dropped on OK.
struct PostRunFields
{
    QString cmdline;
    QString params;
    QString workdir;
    bool captureOutput = false;
    bool deactivated = false;
};

// Edits the current post-copy operation (one with Nr 1 is added to an empty
// table first) through edit, which returns false when cancelled. Confirmed
// fields are stored as typed and the flags built anew from the two boxes; the
// operation that was current stays current wherever the sort moved it.
void EditPostRun(Project &project, const std::function<bool(PostRunFields &)> &edit);
