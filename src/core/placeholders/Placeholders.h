#pragma once

#include <QString>

class Project;
struct RegistryLookup;

// Expands destination references ("{" + name + "}", rows of tblDirs in table
// order) and the seven built-in "{%...%}" placeholders, matched without regard
// to letter case; whatever cannot be resolved stays in the text. Each step
// searches the values inserted by the steps before it, never the reverse, so
// no text can loop. A text without braces comes back as it is; any other
// comes back trimmed. Lets the UI process pending events once per text with
// a brace, before the walk over tblDirs, whose current row it restores.
// SkipReferenceVersion leaves "{%SOLLVERSION%}" alone; it is set only for the
// reference file's own expansion, so that expansion never nests further.
QString ExpandPlaceholders(Project &project, const QString &text,
                           bool SkipReferenceVersion = false);

// ExpandPlaceholders for the parameters and working directory of a Windows
// program: destinations, "{%SELF%}" and "{%TEMP%}" insert their paths in the
// form a Windows program reads (WindowsPath), drive paths as they stand;
// "{%INNOSETUPPATH%}" is in that form already.
QString ExpandForWindowsProgram(Project &project, const QString &text);

// Empties the stored "{%TIME%}" text; the next expansion stores the time anew.
void ClearStoredTime();

// The command line registered (HKEY_CLASSES_ROOT) for compiling an Inno Setup
// script, which "{%INNOSETUPPATH%}" is taken from; *lookup, when given, says
// where it was looked for and why it is empty.
QString InnoSetupCommand(RegistryLookup *lookup = nullptr);

// The Inno Setup compiler's directory from the command line registered for
// compiling a script ("<compiler>" /cc "%1"), in the form the registration
// gives it (C:\Program Files (x86)\Inno Setup 6); the empty text for none.
QString InnoSetupDirectory(const QString &registeredCommand);

// Longest text an expansion builds. Destinations that refer to later ones can
// multiply a text's length with every row; a replacement that would pass
// this length is not made, so the reference stays visible as unresolved.
inline constexpr qsizetype MaxExpandedLength = 1 << 20;
