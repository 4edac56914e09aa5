/*
 * Parses the registry's text as a decimal number; text that toInt rejects, such as "85x", and
 * negative numbers end as 0.
 */
#include "WineCodePage.h"

#include "Registry.h"

int WineOemCodePage()
{
    bool isNumber = false;
    const int codePage =
        ReadRegistryString(RegistryRoot::LocalMachine,
                           QStringLiteral("System\\CurrentControlSet\\Control\\Nls\\CodePage"),
                           QStringLiteral("OEMCP"))
            .toInt(&isNumber);
    return isNumber && codePage > 0 ? codePage : 0;
}
