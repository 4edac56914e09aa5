#pragma once

class Project;

// One deploy run of project: checks, reference version, the copy of every
// file entry in table order with the version test of marked program files,
// then the post-copy operations. Every step is a status line, every fault
// also an OK box. True when every step succeeded and nobody cancelled.
// After an early failure (checks, reference file) it returns without
// switching the busy state off; callers call SetBusy(false) in every case.
bool RunDeploy(Project &project);
