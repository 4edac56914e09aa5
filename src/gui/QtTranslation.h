#pragma once

// Qt's own texts (file dialogs, standard buttons, the context menus of text
// fields) in German whatever the system's language is: the program speaks
// German only. Loads qtbase_de from Qt's translations directory (Debian:
// qt6-translations-l10n); false when it is missing, and Qt's texts stay English.
bool InstallGermanQtTranslation();
