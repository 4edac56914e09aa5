#include "Constants.h"

#include "Placeholders.h"
#include "core/project/Project.h"
#include "core/system/Registry.h"
#include "core/text/TextRules.h"

#include <QTextStream>

namespace {

// Why "{%INNOSETUPPATH%}" expands to the empty text; empty when it does not.
QString innoSetupNote()
{
    RegistryLookup lookup;
    const QString command = InnoSetupCommand(&lookup);
    if (!InnoSetupDirectory(command).isEmpty())
        return QString();
    switch (lookup.outcome) {
    case RegistryLookup::Outcome::NoPrefix:
        return lookup.prefix.isEmpty()
                   ? QStringLiteral("(kein Wine-Präfix: weder WINEPREFIX noch HOME gesetzt)")
                   : QStringLiteral("(kein Wine-Präfix unter %1)").arg(lookup.prefix);
    case RegistryLookup::Outcome::NoRegistryFile:
        return QStringLiteral("(keine lesbare %1 im Wine-Präfix %2)")
            .arg(lookup.file, lookup.prefix);
    case RegistryLookup::Outcome::Found:
        if (!TrimControls(command).isEmpty())
            return QStringLiteral("(der registrierte Befehl nennt kein Verzeichnis: %1)")
                .arg(command);
        break;
    case RegistryLookup::Outcome::NoValue:
        break;
    }
    return QStringLiteral("(Inno Setup ist im Wine-Präfix %1 nicht registriert)")
        .arg(lookup.prefix);
}

} // namespace

QList<ConstantRow> ConstantsRows(Project &project)
{
    ClearStoredTime();
    // "{%SELF%}" is shown for the lower-case form it is expanded from: both
    // mean the same.
    const std::pair<QString, QString> builtIns[] = {
        {QStringLiteral("{%SELF%}"), QStringLiteral("{%self%}")},
        {QStringLiteral("{%TEMP%}"), QStringLiteral("{%TEMP%}")},
        {QStringLiteral("{%DATE%}"), QStringLiteral("{%DATE%}")},
        {QStringLiteral("{%TIME%}"), QStringLiteral("{%TIME%}")},
        {QStringLiteral("{%COMSPEC%}"), QStringLiteral("{%COMSPEC%}")},
        {QStringLiteral("{%SOLLVERSION%}"), QStringLiteral("{%SOLLVERSION%}")},
        {QStringLiteral("{%INNOSETUPPATH%}"), QStringLiteral("{%INNOSETUPPATH%}")},
    };
    QList<ConstantRow> rows;
    for (const auto &[placeholder, expanded] : builtIns)
        rows.append({placeholder, ExpandPlaceholders(project, expanded), QString()});
    if (ConstantRow &inno = rows.last(); inno.value.isEmpty())
        inno.note = innoSetupNote();

    ProjectTable &dirs = project.tblDirs;
    if (dirs.RowCount() == 0)
        return rows;
    const ProjectTable::Bookmark bookmark = dirs.GetBookmark();
    for (dirs.MoveFirst(); !dirs.AtEnd(); dirs.MoveNext()) {
        const QString name = TrimControls(dirs.ColumnText(DirsCol::name));
        const QString directory = dirs.ColumnText(DirsCol::verzeichnis);
        rows.append({u'{' + UpperAsciiLetters(name) + u'}',
                     TrimControls(ExpandPlaceholders(project, directory)), QString()});
    }
    dirs.GotoBookmark(bookmark);
    return rows;
}

void PrintConstants(Project &project, QTextStream &out)
{
    for (const ConstantRow &row : ConstantsRows(project))
        out << row.placeholder << u'\t' << row.shownValue() << u'\n';
}
