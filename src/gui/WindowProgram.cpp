#include "WindowProgram.h"

#include "core/console/CommandLine.h"
#include "core/deploy/Deploy.h"
#include "core/project/Project.h"
#include "unitMain.h"

#include <QApplication>

int RunWindowProgram(const QStringList &arguments)
{
    Project project;
    TfrmMain frmMain(project);

    ProcessCommandLine(project, arguments);
    frmMain.show();
    bool succeeded = false;
    if (AutoMode)
        succeeded = RunDeploy(project);
    frmMain.setBusy(false);
    if (AutoMode)
        return succeeded ? 0 : 1;
    return QApplication::exec();
}
