/*
 * Parses INI text into sections of lines, changes it there and writes it back. fromBytes cuts the
 * text into lines and marks the key lines, lookups go through a per-section hash of folded keys,
 * and toBytes joins the line texts again. The functions that take a path load a document with
 * ReadIniDocument, ask or change it, and save it with WriteIniDocument if needed. The hash holds
 * line indexes, so code that inserts lines must leave the indexed key lines where they are.
 */
#include "IniFile.h"

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Larger files are not project files; refusing them keeps memory bounded.
constexpr qint64 maxFileSize = qint64(512) * 1024 * 1024;

// Keys are almost always ASCII ("0", "1", ...): fold those without Unicode
// tables and without a copy when nothing changes.
QString foldKey(const QString &name)
{
    // Shares its data with name until the first capital is replaced. name itself stays as it was,
    // so a later non-ASCII character can still fold the whole key from the start.
    QString folded = name;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char16_t c = folded.at(i).unicode();
        if (c >= 128)
            return name.toCaseFolded();
        if (c >= u'A' && c <= u'Z')
            folded[i] = QChar(char16_t(c + (u'a' - u'A')));
    }
    return folded;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a header line "[name]", or a null text.
QString headerName(const QString &trimmed)
{
    if (!trimmed.startsWith(u'['))
        return {};
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return {};
    // Text after the bracket is ignored: "[Main] x" has close at 5 and gives "Main". An empty name
    // must come back non-null, since null tells fromBytes that the line is no header.
    const QString name = TrimControls(trimmed.mid(1, close - 1));
    return name.isNull() ? QStringLiteral("") : name;
}

// The trimmed key of a line "key=value", or a null text.
QString keyName(const QString &line)
{
    const qsizetype equals = line.indexOf(u'=');
    // The first "=" separates, so "a=b=c" has the key "a" and the value "b=c". A line without "="
    // or with nothing before it is no key line.
    if (equals <= 0)
        return {};
    const QString key = TrimControls(line.left(equals));
    return key.isEmpty() ? QString() : key;
}

QString valueOf(const QString &line)
{
    // Meant for key lines: without an "=" indexOf gives -1 and the whole line would come back as
    // the value.
    return TrimControls(line.mid(line.indexOf(u'=') + 1));
}

QString errorText(const QFileDevice &file)
{
    return file.errorString().isEmpty() ? QStringLiteral("unbekannter Fehler") : file.errorString();
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    // The byte order mark is dropped here and toBytes writes none, so a file that had one loses it
    // when saved.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    const QString text = DecodeUtf8OrWindows1252(view);

    IniDocument document;
    // The nameless section is there even for an empty text. It takes the lines before the first
    // header, no lookup by name finds it, and eraseSection relies on it as the predecessor of the
    // first named one.
    document.m_sections.append(Section{});
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Steps over the line feed. "a\n" ends the loop with start at 2, so a final line end makes
        // no extra empty line, and reading and writing repeatedly does not lengthen the file.
        start = end + 1;

        const QString trimmed = TrimControls(line);
        const QString name = headerName(trimmed);
        if (!name.isNull()) {
            // A header gets a null key without asking keyName, so "[a=b]" does not count as a key
            // line.
            document.m_sections.append(Section{name, {Line{line, {}}}, {}});
            continue;
        }
        Section &section = document.m_sections.last();
        // Only the key comes from the trimmed text; the line itself keeps its blanks for toBytes.
        section.lines.append(Line{line, keyName(trimmed)});
    }
    return document;
}

QByteArray IniDocument::toBytes() const
{
    QString text;
    for (const Section &section : m_sections) {
        for (const Line &line : section.lines) {
            text += line.text;
            text += u"\r\n";
        }
    }
    return text.toUtf8();
}

const QHash<TextKey, int> &IniDocument::keyIndex(const Section &section)
{
    // Built on the first lookup, also through a const document, as the fields are mutable. From
    // then on it is not rebuilt: whoever adds a key line must call indexKey for it.
    if (!section.indexed) {
        section.keys.reserve(section.lines.size());
        for (int i = 0; i < section.lines.size(); ++i)
            indexKey(section, i);
        section.indexed = true;
    }
    return section.keys;
}

void IniDocument::indexKey(const Section &section, int lineIndex)
{
    const QString &key = section.lines.at(lineIndex).key;
    if (key.isNull() || section.name.isNull())
        return;
    const QString folded = foldKey(key);
    // The first line of a key wins: with "a=1" and then "A=2" the index keeps pointing at "a=1".
    if (!section.keys.contains(folded))
        section.keys.insert(folded, lineIndex);
}

const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    for (const Section &section : m_sections) {
        if (!section.name.isNull() && sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

IniDocument::Section *IniDocument::findSection(const QString &name)
{
    // as_const picks the const overload; without it this method would call itself without end. The
    // cast gives back the write access that the caller has to this document anyway.
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section);
}

QString IniDocument::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return {};
    const QHash<TextKey, int> &index = keyIndex(*found);
    // The key is trimmed and folded as the index keys were, or " Name " would miss "name".
    const auto line = index.constFind(foldKey(TrimControls(key)));
    return line == index.cend() ? QString() : valueOf(found->lines.at(*line).text);
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    if (const Section *found = findSection(section)) {
        for (const Line &line : found->lines) {
            if (!line.key.isNull())
                names << line.key;
        }
    }
    return names;
}

void IniDocument::setValue(const QString &sectionName, const QString &key, const QString &value)
{
    Section *section = findSection(sectionName);
    if (!section) {
        m_sections.append(Section{sectionName, {Line{u'[' + sectionName + u']', {}}}, {}});
        section = &m_sections.last();
    }
    const QHash<TextKey, int> &index = keyIndex(*section);
    const auto existing = index.constFind(foldKey(key));
    if (existing != index.cend()) {
        Line &line = section->lines[*existing];
        // Uses the key as spelled in the file: setting "name" to 2 turns "Name = 1" into "Name=2".
        // The index stays right, as neither key nor position changes.
        line.text = line.key + u'=' + value;
        return;
    }
    // New keys go right after the section's last key line, so that the
    // indexes of all existing key lines stay valid.
    qsizetype position = section->lines.size();
    // Skips trailing lines without a key but stops behind the header. With header, "a=1" and a
    // blank line, position goes from 3 to 2 and the new key lands before the blank line.
    while (position > 1 && section->lines.at(position - 1).key.isNull())
        --position;
    section->lines.insert(position, Line{key + u'=' + value, key});
    // keyIndex above has already built the index, so the new line must be added by hand to be
    // found.
    indexKey(*section, int(position));
}

QList<IniDocument::Entry> IniDocument::entries(const QString &sectionName) const
{
    QList<Entry> result;
    const Section *section = findSection(sectionName);
    if (!section)
        return result;
    for (const Line &line : section->lines) {
        if (line.key.isNull())
            continue;
        // The lookup cannot miss, since keyIndex has indexed the key of every key line here. For
        // "a=1" and "A=2" both entries get the value 1.
        const int first = keyIndex(*section).value(foldKey(line.key));
        result.append(Entry{line.key, valueOf(section->lines.at(first).text)});
    }
    return result;
}

void IniDocument::appendSection(const QString &name, const QList<Entry> &entries)
{
    // Checked in debug builds only. A second section of that name would be written out, but
    // lookups would keep finding the first.
    Q_ASSERT(!findSection(name));
    Section section{name, {Line{u'[' + name + u']', {}}}, {}};
    // The index stays unbuilt, so a document that is only filled and saved never pays for hashing.
    section.lines.reserve(entries.size() + 1);
    for (const Entry &entry : entries)
        section.lines.append(Line{entry.key + u'=' + entry.value, entry.key});
    m_sections.append(std::move(section));
}

void IniDocument::eraseSection(const QString &name)
{
    // Runs from the back, so that removing a section does not shift those still to be checked.
    // Index 0, the nameless section, is left out.
    for (qsizetype i = m_sections.size() - 1; i > 0; --i) {
        Section &section = m_sections[i];
        if (section.name.isNull() || !sameName(section.name, name))
            continue;
        // Only the header and the key lines go; comments and blank lines stay.
        for (qsizetype k = 1; k < section.lines.size(); ++k) {
            // The kept lines go to the end of the section before, with a null key, so its index
            // stays valid. If that section is erased too, it hands them on in turn, in their old
            // order.
            if (section.lines.at(k).key.isNull())
                m_sections[i - 1].lines.append(Line{section.lines.at(k).text, {}});
        }
        m_sections.remove(i);
    }
}

std::optional<IniDocument> ReadIniDocument(const QString &path, bool *exists, QString *error)
{
    QFile file(path);
    *exists = QFileInfo(path).isFile();
    // A missing file is no error: WriteIniString can fill the empty document and so create the
    // file.
    if (!*exists)
        return IniDocument::fromBytes({});
    if (file.size() > maxFileSize) {
        *error = QStringLiteral("Die Datei ist größer als %1 MB").arg(maxFileSize >> 20);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = errorText(file);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading broke off. Only the error state tells a part
    // from the whole, and saving a part would lose the rest.
    if (file.error() != QFileDevice::NoError) {
        *error = errorText(file);
        return std::nullopt;
    }
    return IniDocument::fromBytes(bytes);
}

bool WriteIniDocument(const QString &path, const IniDocument &document, QString *error)
{
    const QByteArray bytes = document.toBytes();
    QSaveFile file(path);
    // commit is reached only after a complete write; until it renames the temporary file, path
    // keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = errorText(file);
        return false;
    }
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly) || written.readAll() != bytes) {
        *error = QStringLiteral("Die geschriebene Datei weicht beim Zurücklesen ab");
        return false;
    }
    return true;
}

QString ReadIniString(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue)
{
    bool exists = false;
    QString error;
    const std::optional<IniDocument> document = ReadIniDocument(path, &exists, &error);
    // A missing file, an unreadable one, a missing key and an empty value all give the default;
    // the error text is dropped.
    if (!exists || !document)
        return defaultValue;
    const QString value = document->value(section, key);
    return value.isEmpty() ? defaultValue : value;
}

bool WriteIniString(const QString &path, const QString &section, const QString &key,
                    const QString &value)
{
    bool exists = false;
    QString error;
    std::optional<IniDocument> document = ReadIniDocument(path, &exists, &error);
    // An existing file that cannot be read is left alone rather than replaced by a document
    // holding just this one key.
    if (!document)
        return false;
    document->setValue(section, key, value);
    // A value that does not read back as written (blanks at its ends, a line
    // break) fails. Checked on the bytes that WriteIniDocument has already
    // compared with the file, rather than on a third read of it.
    return WriteIniDocument(path, *document, &error) &&
           IniDocument::fromBytes(document->toBytes()).value(section, key) == value;
}

bool EraseIniSection(const QString &path, const QString &section)
{
    bool exists = false;
    QString error;
    std::optional<IniDocument> document = ReadIniDocument(path, &exists, &error);
    if (!document)
        return false;
    // Nothing to erase counts as success, and the file is not rewritten.
    if (!exists || !document->hasSection(section))
        return true;
    document->eraseSection(section);
    return WriteIniDocument(path, *document, &error);
}

std::optional<QStringList> ReadIniKeys(const QString &path, const QString &section)
{
    bool exists = false;
    QString error;
    const std::optional<IniDocument> document = ReadIniDocument(path, &exists, &error);
    // No result means a missing file. A missing section or a file that cannot be read gives an
    // empty list.
    if (!exists)
        return std::nullopt;
    return document ? document->keys(section) : QStringList();
}

QStringList SplitFields(const QString &text, QChar separator, QChar quote)
{
    QStringList fields;
    fields.reserve(8);
    qsizetype fieldStart = 0;
    bool quoted = false;
    // With "," as separator and the double quote as quote, a,"b,c",d gives three fields: the comma
    // at index 4 is quoted, those at 1 and 7 split. A quote left open takes the rest of the text
    // into one field.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == separator && !quoted) {
            fields << text.mid(fieldStart, i - fieldStart);
            fieldStart = i + 1;
        } else if (c == quote) {
            quoted = !quoted;
        }
    }
    // The last field has no separator behind it. It is added even when empty, so an empty text
    // gives one empty field and "a," gives two.
    fields << text.mid(fieldStart);
    return fields;
}
