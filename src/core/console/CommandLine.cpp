#include "CommandLine.h"

#include "core/project/ProjectFile.h"
#include "core/text/TextRules.h"
#include "core/ui/UserInterface.h"

#include <QDir>
#include <QFileInfo>

QStringList ProcessCommandLine(Project &project, const QStringList &arguments)
{
    QStringList opened;
    for (const QString &argument : arguments) {
        const QString upper = UpperAsciiLetters(argument);
        if (upper.contains(u"/P:")) {
            // The path is always cut after the third character, wherever the
            // marker stands.
            const QString path = QDir::current().absoluteFilePath(argument.mid(3));
            if (argument.size() > 3 && QFileInfo(path).isFile())
                LoadProject(project, path);
        } else if (const QString path = QDir::current().absoluteFilePath(argument);
                   !argument.isEmpty() && QFileInfo(path).isFile()) {
            // A launcher hands the file over as it is; a path holding /AUTO
            // (/srv/automation/app.prj) is a path, so a double click never deploys.
            if (LoadProject(project, path))
                opened << path;
            continue;
        }
        // Linux paths hold "/": /P:/srv/automation/app.prj names a path and
        // nothing else.
        if (upper.contains(u"/AUTO") && !upper.startsWith(u"/P:"))
            TheRunState().autoMode = true;
    }
    return opened;
}
