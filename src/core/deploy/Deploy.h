#pragma once

class Project;

// One deploy run of project: checks, reference version, the copy of every
// file entry in table order with the version test of marked program files,
// then the post-copy operations. Every step is a status line, every fault
// also an OK box. True when every step succeeded and nobody cancelled.
// After an early failure (checks, reference file) it returns without
// switching the busy state off; callers call SetBusy(false) in every case.
// A dry run does the same up to the first write, then lists what the copy
// and the post-copy operations would do instead of doing it: it writes
// nothing and starts nothing, and is true when a deploy would succeed (as
// far as can be told without running anything) and nobody cancelled.
enum class DeployMode
{
    Copy,
    DryRun
};
bool RunDeploy(Project &project, DeployMode mode = DeployMode::Copy);
