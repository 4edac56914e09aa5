/*
 * Builds the main window and its dialogs, applies the arguments, then either deploys at once and
 * returns the outcome as exit code, or enters the event loop.
 */
#include "WindowProgram.h"

#include "CommandLine.h"
#include "deploy/Deploy.h"
#include "editing/unitDescideDir.h"
#include "editing/unitEditFiles.h"
#include "postrun/unitEditPostRuns.h"
#include "project/Project.h"
#include "unitMain.h"

#include <QApplication>

int RunWindowProgram(const QStringList &arguments)
{
    Project project;
    TfrmMain frmMain(project);
    // Owned by the main window, created once and reused.
    new TfrmEditFiles(frmMain.applicationTitle(), &frmMain);
    new TfrmDescideDir(frmMain.applicationTitle(), &frmMain);
    new TfrmEditPostRuns(frmMain.applicationTitle(), &frmMain);

    ProcessCommandLine(project, arguments);
    frmMain.show();
    bool succeeded = false;
    if (AutoMode)
        succeeded = RunDeploy(project);
    frmMain.SetBusy(false);
    // An unattended run ends here without entering the event loop: 0 for success, 1 for failure.
    if (AutoMode)
        return succeeded ? 0 : 1;
    return QApplication::exec();
}
