#include "gui/QtTranslation.h"
#include "gui/WindowProgram.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallGermanQtTranslation();
    return RunWindowProgram(app.arguments().mid(1));
}
