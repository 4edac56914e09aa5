#include "CommandLine.h"

#include "core/project/ProjectFile.h"
#include "core/text/TextRules.h"
#include "core/ui/UserInterface.h"

#include <QDir>
#include <QFileInfo>

void ProcessCommandLine(Project &project, const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const QString upper = UpperAsciiLetters(argument);
        if (upper.contains(u"/P:")) {
            // The path is always cut after the third character, wherever the
            // marker stands.
            const QString path = QDir::current().absoluteFilePath(argument.mid(3));
            if (argument.size() > 3 && QFileInfo(path).isFile())
                LoadProject(project, path);
        }
        // Linux paths hold "/": /P:/srv/automation/app.prj names a path and
        // nothing else.
        if (upper.contains(u"/AUTO") && !upper.startsWith(u"/P:"))
            TheRunState().autoMode = true;
    }
}
