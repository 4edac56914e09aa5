#include "WindowProgram.h"

#include "MainWindow.h"
#include "core/console/CommandLine.h"
#include "core/deploy/Deploy.h"
#include "core/project/Project.h"
#include "core/system/RecentlyUsed.h"
#include "core/ui/UserInterface.h"

#include <QApplication>
#include <QSettings>

int RunWindowProgram(const QStringList &arguments)
{
    // The window's size, place and splitters in ~/.config/zielwerk/zielwerk.conf.
    QSettings settings(QStringLiteral("zielwerk"), QStringLiteral("zielwerk"));
    Project project;
    MainWindow mainWindow(project);
    mainWindow.setSettings(&settings);

    // A file handed over by the desktop goes into its list of recently used
    // files, as with any program that opens files.
    for (const QString &path : ProcessCommandLine(project, arguments)) {
        QString error;
        if (!AddToRecentlyUsed(path, QStringLiteral("application/x-zielwerk-project"), &error))
            AddStatusLine(QStringLiteral("Die Liste der zuletzt benutzten Dateien des Desktops "
                                         "konnte nicht ergänzt werden: %1")
                              .arg(error));
    }
    if (!project.ProjectPath.isEmpty())
        mainWindow.rememberProject(project.ProjectPath);
    mainWindow.show();
    bool succeeded = false;
    // An unattended run reports the faults itself and stops.
    if (TheRunState().autoMode)
        succeeded = RunDeploy(project);
    else
        mainWindow.showLoadFaults();
    mainWindow.setBusy(false);
    if (TheRunState().autoMode)
        return succeeded ? 0 : 1;
    return QApplication::exec();
}
