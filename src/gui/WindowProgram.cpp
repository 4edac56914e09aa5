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
    if (AutoMode)
        succeeded = RunDeploy(project);
    mainWindow.setBusy(false);
    if (AutoMode)
        return succeeded ? 0 : 1;
    return QApplication::exec();
}
