#pragma once

#include <QByteArray>
#include <QList>

class PlacedFiles;
class Project;

// Removal of what the last deploy of a project put in its targets and this
// one no longer does. Only files the manifest (DeployManifest.h) lists as
// written by a deploy of the project (not merely found equal or adjusted)
// and that are still exactly in their recorded state go, then the directories
// deploys created once they are empty, deepest first; never anything outside
// the project's destination directories nor anything reached through a
// symbolic link below them.

// After the copy phase of a deploy of a project that removes stale files
// (nothing happens for one that does not, and it keeps no manifest): removes
// them when copyPhaseOk, then writes the manifest (after a failed or
// cancelled copy phase the old files stay in it). One status line per
// removal, the counts at the end. False when a removal failed (reported as a
// fault).
bool FinishCopyPhase(Project &project, PlacedFiles &placed, bool copyPhaseOk);

// The same for a dry run: lists what would be removed and what would be kept
// as changed, given the targets the copy would put in place; removes and
// writes nothing.
void ListStaleFiles(Project &project, const QList<QByteArray> &wouldPlace, bool copyWouldSucceed);
