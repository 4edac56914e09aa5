#pragma once

#include "core/text/ShortKey.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// An INI text held in memory. Untouched lines are kept as they stand; section
// and key names match without regard to letter case; blanks around keys and
// values are ignored when reading. Lookups are hashed, so writing or reading
// n keys costs O(n), not the O(n^2) of reopening the file for every key.
class IniDocument
{
public:
    struct Entry
    {
        QString key;
        QString value;
    };

    // Valid UTF-8 is read as such, anything else as Windows-1252.
    static IniDocument fromBytes(const QByteArray &bytes);
    // UTF-8, every line ending in CR LF.
    QByteArray toBytes() const;

    bool hasSection(const QString &section) const;
    // The value of the first matching key, trimmed; empty when missing.
    QString value(const QString &section, const QString &key) const;
    // The key names of the first matching section, in file order.
    QStringList keys(const QString &section) const;
    // Replaces an existing value in place, or adds the key at the end of its
    // section, or adds the section at the end of the document.
    void setValue(const QString &section, const QString &key, const QString &value);
    // Removes every header of that section and all key lines under it.
    void eraseSection(const QString &section);
    // Every key line of the first matching section in file order, each with
    // the value that looking up its key gives (the first one's, for a key
    // that stands twice).
    QList<Entry> entries(const QString &section) const;
    // Adds a section at the end, as setValue would for each entry in turn;
    // no section of that name may exist and the keys must differ.
    void appendSection(const QString &section, const QList<Entry> &entries);

private:
    struct Line
    {
        QString text; // the line as it stands, without its line end
        QString key;  // trimmed key name of a key line; null otherwise
    };
    struct Section
    {
        QString name;      // trimmed name; null for lines before any header
        QList<Line> lines; // the header first, when there is one
        // Case-folded key -> first line index; built when first needed, as
        // a saved section is written without ever being looked up.
        mutable QHash<TextKey, int> keys;
        mutable bool indexed = false;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static const QHash<TextKey, int> &keyIndex(const Section &section);
    static void indexKey(const Section &section, int lineIndex);

    QList<Section> m_sections;
};

// Reads the whole file; nothing (and the reason in *error) when it exists but
// cannot be read. A missing file reads as an empty document with *exists false.
std::optional<IniDocument> ReadIniDocument(const QString &path, bool *exists, QString *error);
// Writes the document completely to a temporary file beside path, renames it
// over path and reads it back; false with the reason when any step fails, in
// which case the old file is left as it was.
bool WriteIniDocument(const QString &path, const IniDocument &document, QString *error);

// The INI operations: each opens the file, does its one thing and closes it.
QString ReadIniString(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue);
bool WriteIniString(const QString &path, const QString &section, const QString &key,
                    const QString &value);
bool EraseIniSection(const QString &path, const QString &section);
std::optional<QStringList> ReadIniKeys(const QString &path, const QString &section);
// Splits at every separator outside a quoted stretch; quote characters toggle
// the quoted state and stay part of the field.
QStringList SplitFields(const QString &text, QChar separator, QChar quote);
