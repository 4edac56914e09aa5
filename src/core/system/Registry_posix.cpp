/*
 * Answers every registry lookup with a null QString, ignoring the arguments.
 */
#include "Registry.h"

QString ReadRegistryString(RegistryRoot, const QString &, const QString &)
{
    return {};
}
