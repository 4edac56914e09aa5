#pragma once

// The OEM code page of the Wine prefix (WinePrefix.h): the one its console
// programs write in, as its registry names it (OEMCP of the machine's
// System\CurrentControlSet\Control\Nls\CodePage, 437 or 850 for most Latin
// locales); 0 where there is no prefix, no such value or no number.
int WineOemCodePage();
