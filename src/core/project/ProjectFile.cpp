#include "ProjectFile.h"

#include "core/ini/IniFile.h"
#include "core/text/TextRules.h"
#include "core/ui/UserInterface.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString settingsSection = QStringLiteral("Settings");
const QString referenceKey = QStringLiteral("FileVersionCheckSourceFile");
const QString staleFilesKey = QStringLiteral("RemoveStaleFiles");
const QString dirsSection = QStringLiteral("DestDirs");
const QString postRunsSection = QStringLiteral("PostRuns");
const QString filesSection = QStringLiteral("Files");

// Row values are fields joined by ";", where the reader takes "#" as a quote.
// A text the plain form cannot carry (a ";" or "#" where the reader would
// split on it, or a line break) is written as a quoted field: "#", the text
// with "#" doubled and "%", CR, LF as %25, %0D, %0A, then "#". The doubled
// "#" keeps the reader's quote toggling balanced, so every ";" inside stays
// quoted; an older reader sees the quotes but never loses the row.
QString quoteField(const QString &text)
{
    QString quoted = QStringLiteral("#");
    for (const QChar c : text) {
        if (c == u'#')
            quoted += u"##";
        else if (c == u'%')
            quoted += u"%25";
        else if (c == u'\r')
            quoted += u"%0D";
        else if (c == u'\n')
            quoted += u"%0A";
        else
            quoted += c;
    }
    return quoted + u'#';
}

bool holdsQuotedCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c == u';' || c == u'#' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

// The text of a quoted field, or nothing when field is not one that
// quoteField produces (so plain fields, also odd ones like "#x#", stay).
std::optional<QString> unquoteField(const QString &field)
{
    if (field.size() < 2 || !field.startsWith(u'#') || !field.endsWith(u'#'))
        return std::nullopt;
    QString text;
    const qsizetype end = field.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = field.at(i);
        if (c == u'#') {
            if (i + 1 >= end || field.at(i + 1) != u'#')
                return std::nullopt;
            text += u'#';
            ++i;
        } else if (c == u'%') {
            const QString code = field.mid(i + 1, 2).toUpper();
            if (i + 2 >= end || (code != u"25" && code != u"0D" && code != u"0A"))
                return std::nullopt;
            text += QChar(char16_t(code.toUShort(nullptr, 16)));
            i += 2;
        } else {
            text += c;
        }
    }
    if (!holdsQuotedCharacter(text))
        return std::nullopt;
    return text;
}

// specials: the characters the reader splits on at this place of the row.
QString encodeField(const QString &text, QStringView specials)
{
    bool needsQuotes = text.startsWith(u'#') && unquoteField(text);
    for (qsizetype i = 0; i < text.size() && !needsQuotes; ++i) {
        const QChar c = text.at(i);
        needsQuotes = c == u'\r' || c == u'\n' ||
                      std::find(specials.begin(), specials.end(), c) != specials.end();
    }
    return needsQuotes ? quoteField(text) : text;
}

// The reader takes a destination value that starts with "#" as a quoted name
// and looks for its end, so a name with a leading "#" is always quoted.
QString encodeDestName(const QString &name)
{
    return name.startsWith(u'#') ? quoteField(name) : encodeField(name, u";");
}

QString decodeField(const QString &field)
{
    return unquoteField(field).value_or(field);
}

// The fields of a Files or PostRuns value, padded or cut to count, trimmed.
QStringList rowFields(const QString &value, int count)
{
    QStringList fields = SplitFields(value, u';', u'#');
    fields.resize(count);
    for (QString &field : fields)
        field = decodeField(TrimControls(field));
    return fields;
}

// A DestDirs value: the name up to the first ";", the directory after it.
QStringList dirFields(const QString &value)
{
    if (value.startsWith(u'#')) {
        const QString quotedName = SplitFields(value, u';', u'#').constFirst();
        const std::optional<QString> name = unquoteField(quotedName);
        if (name && quotedName.size() < value.size())
            return {*name, decodeField(TrimControls(value.mid(quotedName.size() + 1)))};
    }
    const qsizetype separator = value.indexOf(u';');
    if (separator < 0)
        return {QString(), decodeField(value)};
    return {TrimControls(value.left(separator)),
            decodeField(TrimControls(value.mid(separator + 1)))};
}

void addLoadFault(Project &project, const QString &fault)
{
    project.LoadFaults.append(fault);
    AddStatusLine(fault);
}

void loadTables(Project &project, const IniDocument &document, const QString &path)
{
    // A second destination of a name would take the references of the first.
    for (const IniDocument::Entry &entry : document.entries(dirsSection)) {
        const QStringList fields = dirFields(entry.value);
        if (!project.tblDirs.InsertRow(fields))
            addLoadFault(project,
                         QStringLiteral("Projektdatei \"%1\", [DestDirs] %2: der Name \"%3\" ist "
                                        "bereits vergeben, das Ziel wurde nicht übernommen.")
                             .arg(path, entry.key, fields.constFirst()));
    }

    for (const IniDocument::Entry &entry : document.entries(postRunsSection)) {
        const QStringList fields = rowFields(entry.value, 5);
        if (!project.tblPostRuns.InsertRow(fields))
            addLoadFault(project, QStringLiteral(
                                      "Projektdatei \"%1\", [PostRuns] %2: \"%3\" ist keine ganze "
                                      "Zahl, der Vorgang wurde nicht übernommen.")
                                      .arg(path, entry.key, fields.constFirst()));
    }

    for (const IniDocument::Entry &entry : document.entries(filesSection))
        project.tblFiles.InsertRow(rowFields(entry.value, 4));
}

// The reader inserts each row before the one it read last (InsertRow), so
// the rows are written last first: a load gives back the table order, the
// order a deploy takes them in. Files of other programs load as they always
// did.
void saveTable(IniDocument &document, ProjectTable &table, const QString &section,
               const std::function<QString()> &rowValue)
{
    QStringList values;
    values.reserve(table.RowCount());
    for (table.MoveFirst(); !table.AtEnd(); table.MoveNext())
        values.append(rowValue());
    // The section was just erased, so every key is new: appended in one go.
    QList<IniDocument::Entry> entries;
    entries.reserve(values.size());
    for (auto value = values.crbegin(); value != values.crend(); ++value)
        entries.append({QString::number(entries.size()), *value});
    if (!entries.isEmpty())
        document.appendSection(section, entries);
}

QString joinedFields(const ProjectTable &table)
{
    QString value;
    for (int column = 0; column < table.ColumnCount(); ++column) {
        if (column > 0)
            value += u';';
        value += encodeField(table.ColumnText(column), u";#");
    }
    return value;
}

} // namespace

bool LoadProject(Project &project, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const BusyScope busy;
    ClearStatus();

    bool exists = false;
    QString error;
    const std::optional<IniDocument> document = ReadIniDocument(path, &exists, &error);
    if (!document) {
        ReportFault(
            QStringLiteral("Projektdatei \"%1\" kann nicht gelesen werden: %2").arg(path, error));
        return false;
    }

    project.tblDirs.ClearTable();
    project.tblPostRuns.ClearTable();
    project.tblFiles.ClearTable();
    project.LoadFaults.clear();
    project.ReferenceFile = decodeField(document->value(settingsSection, referenceKey));
    project.RemoveStaleFiles = document->value(settingsSection, staleFilesKey) == u"1";
    loadTables(project, *document, path);

    CurrentUserInterface().fileListChanged();
    SetCaption(MainCaption(path));
    project.ProjectPath = path;
    project.ProjectModified = false;
    CurrentUserInterface().constantsChanged();
    ShowPage(Page::DirsFiles);
    return true;
}

bool SaveProject(Project &project, const QString &path)
{
    const BusyScope busy;
    bool exists = false;
    QString error;
    std::optional<IniDocument> document = ReadIniDocument(path, &exists, &error);
    if (document) {
        document->eraseSection(dirsSection);
        document->eraseSection(postRunsSection);
        document->eraseSection(filesSection);
        document->setValue(settingsSection, referenceKey, encodeField(project.ReferenceFile, {}));
        // Written only when on, so that projects without it stay as they were;
        // a file that holds it keeps it, turned to 0.
        if (project.RemoveStaleFiles || !document->value(settingsSection, staleFilesKey).isEmpty())
            document->setValue(settingsSection, staleFilesKey,
                               project.RemoveStaleFiles ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
        saveTable(*document, project.tblPostRuns, postRunsSection,
                  [&] { return joinedFields(project.tblPostRuns); });
        saveTable(*document, project.tblDirs, dirsSection, [&] {
            return encodeDestName(project.tblDirs.ColumnText(DirsCol::name)) + u';' +
                   encodeField(project.tblDirs.ColumnText(DirsCol::verzeichnis), {});
        });
        saveTable(*document, project.tblFiles, filesSection,
                  [&] { return joinedFields(project.tblFiles); });
    }
    if (!document || !WriteIniDocument(path, *document, &error)) {
        ReportFault(QStringLiteral("Projektdatei \"%1\" konnte nicht gespeichert werden: %2")
                        .arg(path, error));
        return false;
    }
    SetCaption(MainCaption(path));
    project.ProjectPath = path;
    project.ProjectModified = false;
    project.LoadFaults.clear();
    return true;
}
