/*
 * Builds settings, project and window on the stack in that order, so that the window is destroyed
 * before what it refers to.
 */
#include "WindowProgram.h"

#include "MainWindow.h"
#include "core/console/CommandLine.h"
#include "core/deploy/Deploy.h"
#include "core/project/Project.h"

#include <QApplication>
#include <QSettings>

int RunWindowProgram(const QStringList &arguments)
{
    // The window's size, place and splitters in ~/.config/zielwerk/zielwerk.conf.
    QSettings settings(QStringLiteral("zielwerk"), QStringLiteral("zielwerk"));
    Project project;
    MainWindow mainWindow(project);
    mainWindow.setSettings(&settings);

    // Runs after the window is built, since its constructor clears the project's path and
    // reference file.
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
