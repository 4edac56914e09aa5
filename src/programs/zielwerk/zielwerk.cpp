#include "core/console/ConsoleProgram.h"
#include "gui/QtTranslation.h"
#include "gui/WindowProgram.h"
#include "gui/WindowStart.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    // Before QApplication: it would open the window for --help and abort
    // without a display.
    if (const std::optional<int> exitCode = AnswerBeforeWindow(DecodedArguments(argc, argv)))
        return *exitCode;
    QApplication app(argc, argv);
    // The icon and the menu entry that an installation brings along.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.zielwerk.zielwerk"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zielwerk")));
    InstallGermanQtTranslation();
    return RunWindowProgram(app.arguments().mid(1));
}
