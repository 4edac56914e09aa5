#include "gui/WindowProgram.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return RunWindowProgram(app.arguments().mid(1));
}
