#include "DisplayServer.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The value of Qt's option -name (also --name), which stands in the next
// argument; empty when not given.
QString qtOption(const QStringList &arguments, QStringView name)
{
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        QStringView argument = arguments.at(i);
        if (argument.startsWith(u"--"))
            argument = argument.mid(1);
        if (argument.startsWith(u'-') && argument.mid(1) == name)
            return arguments.at(i + 1);
    }
    return {};
}

bool isSet(const char *variable)
{
    return !qEnvironmentVariableIsEmpty(variable);
}

} // namespace

bool DisplayServerReachable(const QStringList &arguments)
{
    QString platforms = qtOption(arguments, u"platform");
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Qt tries the platforms of a list in turn until one starts.
    QStringList names = platforms.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty())
        names = QStringList{u"wayland"_s, u"xcb"_s};
    const bool displayNamed = !qtOption(arguments, u"display").isEmpty();
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &platform) {
        // Options of the platform follow its name after a colon (vnc:size=800x600).
        const QStringView name = QStringView(platform).left(platform.indexOf(u':'));
        if (name == u"xcb")
            return displayNamed || isSet("DISPLAY");
        if (name.startsWith(u"wayland"))
            return isSet("WAYLAND_DISPLAY") || isSet("WAYLAND_SOCKET");
        return true;
    });
}
