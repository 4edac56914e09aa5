#include "WindowProgram.h"

#include "MainWindow.h"
#include "core/console/CommandLine.h"
#include "core/deploy/Deploy.h"
#include "core/project/Project.h"

#include <QApplication>

int RunWindowProgram(const QStringList &arguments)
{
    Project project;
    MainWindow mainWindow(project);

    ProcessCommandLine(project, arguments);
    mainWindow.show();
    bool succeeded = false;
    if (TheRunState().autoMode)
        succeeded = RunDeploy(project);
    mainWindow.setBusy(false);
    if (TheRunState().autoMode)
        return succeeded ? 0 : 1;
    return QApplication::exec();
}
