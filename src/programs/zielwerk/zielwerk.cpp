#include "gui/QtTranslation.h"
#include "gui/WindowProgram.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The icon and the menu entry that an installation brings along.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.zielwerk.zielwerk"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zielwerk")));
    InstallGermanQtTranslation();
    return RunWindowProgram(app.arguments().mid(1));
}
