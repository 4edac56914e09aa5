#include "VersionInfoReader.h"

#include "VersionItems.h"
#include "core/text/TextCodec.h"

#include <QIODevice>
#include <QList>
#include <QLocale>

#include <optional>

namespace {

quint16 le16(const uchar *p)
{
    return quint16(p[0] | p[1] << 8);
}

quint32 le32(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Small reads at absolute offsets, each checked against the device's size, so
// that no offset taken from the file can reach past its end.
class RangeReader
{
public:
    explicit RangeReader(QIODevice &device) : m_device(device), m_size(device.size()) {}

    bool contains(quint64 offset, qint64 length) const
    {
        return length >= 0 && offset <= quint64(m_size) &&
               quint64(length) <= quint64(m_size) - offset;
    }
    bool read(quint64 offset, void *buffer, qint64 length) const
    {
        return contains(offset, length) && m_device.seek(qint64(offset)) &&
               m_device.read(static_cast<char *>(buffer), length) == length;
    }

private:
    QIODevice &m_device;
    qint64 m_size;
};

struct Section
{
    quint32 virtualAddress;
    quint32 rawSize;
    quint32 rawOffset;
};

// The headers of a PE image: where its resource directory starts and how
// relative virtual addresses map to file offsets.
class PeImage
{
public:
    explicit PeImage(const RangeReader &reader) : m_reader(reader) {}

    bool open();
    quint32 resourceRva() const { return m_resourceRva; }

    // File offset of [rva, rva + length) when the whole range lies in the raw
    // data of one section; sectionEnd is where that raw data ends.
    bool map(quint32 rva, quint32 length, quint64 *offset, quint64 *sectionEnd = nullptr) const
    {
        for (const Section &s : m_sections) {
            if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize)
                continue;
            const quint32 inSection = rva - s.virtualAddress;
            if (length > s.rawSize - inSection)
                return false;
            *offset = quint64(s.rawOffset) + inSection;
            if (sectionEnd)
                *sectionEnd = quint64(s.rawOffset) + s.rawSize;
            return true;
        }
        return false;
    }

private:
    const RangeReader &m_reader;
    quint32 m_resourceRva = 0;
    QList<Section> m_sections;
};

bool PeImage::open()
{
    uchar dos[64];
    if (!m_reader.read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return false;
    const quint64 peOffset = le32(dos + 0x3C);
    uchar coff[24];
    if (!m_reader.read(peOffset, coff, sizeof coff) || le32(coff) != 0x00004550)
        return false;
    const quint16 sectionCount = le16(coff + 6);
    const quint16 optionalSize = le16(coff + 20);

    // The data directories start at 96 (PE32) or 112 (PE32+); the resource
    // directory is the third of them.
    uchar optional[112 + 3 * 8];
    if (optionalSize < 2 ||
        !m_reader.read(peOffset + 24, optional, qMin<qint64>(optionalSize, sizeof optional)))
        return false;
    const quint16 magic = le16(optional);
    const int directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
    if (directories == 0 || optionalSize < directories + 3 * 8 ||
        le32(optional + directories - 4) < 3)
        return false;
    m_resourceRva = le32(optional + directories + 2 * 8);
    if (m_resourceRva == 0)
        return false;

    // At most 65535 sections of 40 bytes, and only when the file holds them.
    const quint64 tableOffset = peOffset + 24 + optionalSize;
    if (!m_reader.contains(tableOffset, qint64(sectionCount) * 40))
        return false;
    QByteArray table(qsizetype(sectionCount) * 40, Qt::Uninitialized);
    if (!m_reader.read(tableOffset, table.data(), table.size()))
        return false;
    const auto *entry = reinterpret_cast<const uchar *>(table.constData());
    m_sections.reserve(sectionCount);
    for (int i = 0; i < sectionCount; ++i, entry += 40)
        m_sections.append({le32(entry + 12), le32(entry + 16), le32(entry + 20)});
    return true;
}

// The resource directory tree, walked as the Windows loader walks it: ids by
// binary search among the id entries, a found entry of the wrong kind
// (directory or data) counting as not found. Offsets are relative to the root
// and must stay inside the resource section, so a directory that points back
// to itself is read again at most once per level, never looped over.
class ResourceTree
{
public:
    ResourceTree(const RangeReader &reader, quint64 root, quint64 end)
        : m_reader(reader), m_root(root), m_end(end)
    {
    }

    std::optional<quint32> findId(quint32 dir, quint16 id, bool wantDir) const;
    std::optional<quint32> first(quint32 dir, bool wantDir) const;
    bool dataEntry(quint32 offset, quint32 *rva, quint32 *size) const
    {
        uchar data[16];
        if (!read(offset, data, sizeof data))
            return false;
        *rva = le32(data);
        *size = le32(data + 4);
        return true;
    }

private:
    bool read(quint64 relative, uchar *buffer, qint64 length) const
    {
        const quint64 offset = m_root + relative;
        return offset <= m_end && quint64(length) <= m_end - offset &&
               m_reader.read(offset, buffer, length);
    }
    bool counts(quint32 dir, int *named, int *ids) const
    {
        uchar header[16];
        if (!read(dir, header, sizeof header))
            return false;
        *named = le16(header + 12);
        *ids = le16(header + 14);
        return true;
    }
    bool entry(quint32 dir, int index, quint32 *name, quint32 *target) const
    {
        uchar data[8];
        if (!read(quint64(dir) + 16 + quint64(index) * 8, data, sizeof data))
            return false;
        *name = le32(data);
        *target = le32(data + 4);
        return true;
    }
    static std::optional<quint32> ofKind(quint32 target, bool wantDir)
    {
        if (bool(target & 0x80000000u) != wantDir)
            return std::nullopt;
        return target & 0x7FFFFFFFu;
    }

    const RangeReader &m_reader;
    quint64 m_root;
    quint64 m_end;
};

std::optional<quint32> ResourceTree::findId(quint32 dir, quint16 id, bool wantDir) const
{
    int named = 0;
    int ids = 0;
    if (!counts(dir, &named, &ids))
        return std::nullopt;
    int low = named;
    int high = named + ids - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        quint32 name = 0;
        quint32 target = 0;
        if (!entry(dir, middle, &name, &target))
            return std::nullopt;
        const quint16 entryId = quint16(name);
        if (entryId == id)
            return ofKind(target, wantDir);
        if (entryId > id)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return std::nullopt;
}

std::optional<quint32> ResourceTree::first(quint32 dir, bool wantDir) const
{
    int named = 0;
    int ids = 0;
    if (!counts(dir, &named, &ids))
        return std::nullopt;
    for (int i = 0; i < named + ids; ++i) {
        quint32 name = 0;
        quint32 target = 0;
        if (!entry(dir, i, &name, &target))
            return std::nullopt;
        if (const auto found = ofKind(target, wantDir))
            return found;
    }
    return std::nullopt;
}

// The loader's order for a neutral request: neutral, the user's language, the
// user's language with neutral sublanguage, English (United States), and at
// last whatever comes first.
std::optional<quint32> findLanguage(const ResourceTree &tree, quint32 dir, quint16 userLanguage)
{
    const quint16 candidates[] = {0x0000, userLanguage, quint16(userLanguage & 0x03FF), 0x0409};
    for (const quint16 language : candidates) {
        if (const auto found = tree.findId(dir, language, false))
            return found;
    }
    return tree.first(dir, false);
}

constexpr quint16 rtVersion = 16;
constexpr quint16 versionInfoId = 1;

// One node of a version block: in the 32-bit form a header of length, value
// length and type, then a UTF-16 key; in the old 16-bit form length and value
// length, then an 8-bit key. Nodes, values and children start on 4-byte
// boundaries of the block.
class VersionBlock
{
public:
    explicit VersionBlock(QByteArrayView data)
        : m_data(reinterpret_cast<const uchar *>(data.data())), m_size(data.size()),
          // As Windows tells the forms apart: the 16-bit form has the key's
          // first character where the 32-bit form has its type (0 or 1).
          m_wide(m_size > 4 && m_data[4] < 0x20)
    {
    }

    std::optional<qsizetype> query(QStringView path) const;
    QString text(qsizetype node) const;
    std::optional<quint32> firstDword(qsizetype node) const;

private:
    static qsizetype align4(qsizetype offset) { return (offset + 3) & ~qsizetype(3); }
    qsizetype headerSize() const { return m_wide ? 6 : 4; }
    qsizetype charSize() const { return m_wide ? 2 : 1; }
    bool has(qsizetype offset, qsizetype length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    quint16 word(qsizetype offset) const { return le16(m_data + offset); }
    char16_t charAt(qsizetype offset) const { return m_wide ? word(offset) : m_data[offset]; }
    std::optional<qsizetype> valueOffset(qsizetype node) const;
    std::optional<qsizetype> findChild(qsizetype parent, QStringView key) const;
    bool keyIs(qsizetype node, QStringView key) const;

    const uchar *m_data;
    qsizetype m_size;
    bool m_wide;
};

std::optional<qsizetype> VersionBlock::valueOffset(qsizetype node) const
{
    for (qsizetype at = node + headerSize(); has(at, charSize()); at += charSize()) {
        if (charAt(at) == 0)
            return align4(at + charSize());
    }
    return std::nullopt;
}

// Keys are matched whole and without regard to the case of A to Z.
bool VersionBlock::keyIs(qsizetype node, QStringView key) const
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    qsizetype at = node + headerSize();
    for (const QChar c : key) {
        if (!has(at, charSize()) || lower(charAt(at)) != lower(c.unicode()))
            return false;
        at += charSize();
    }
    return has(at, charSize()) && charAt(at) == 0;
}

std::optional<qsizetype> VersionBlock::findChild(qsizetype parent, QStringView key) const
{
    const auto value = valueOffset(parent);
    if (!value)
        return std::nullopt;
    const bool textValue = m_wide && word(parent + 4) != 0;
    qsizetype child = *value + align4(qsizetype(word(parent + 2)) * (textValue ? 2 : 1));
    const qsizetype end = qMin(parent + word(parent), m_size);
    while (child < end && has(child, headerSize())) {
        if (keyIs(child, key))
            return child;
        if (word(child) == 0)
            return std::nullopt;
        child += align4(word(child));
    }
    return std::nullopt;
}

std::optional<qsizetype> VersionBlock::query(QStringView path) const
{
    if (!has(0, headerSize() + 1))
        return std::nullopt;
    qsizetype node = 0;
    for (const QStringView component : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
        const auto child = findChild(node, component);
        if (!child)
            return std::nullopt;
        node = *child;
    }
    return node;
}

// The value as stored up to its terminating zero, whatever its value length
// claims, as Windows' wide-character interface gives it. With a value length
// of 0 the zero must lie inside the node: a node without a value is the empty
// text, not the start of the node that follows.
QString VersionBlock::text(qsizetype node) const
{
    const auto start = valueOffset(node);
    if (!start)
        return {};
    const qsizetype end = word(node + 2) == 0 ? qMin(node + qsizetype(word(node)), m_size) : m_size;
    for (qsizetype at = *start; at + charSize() <= end && has(at, charSize()); at += charSize()) {
        if (charAt(at) != 0)
            continue;
        if (!m_wide)
            return DecodeWindows1252(QByteArrayView(m_data + *start, at - *start));
        // Unit by unit: the block is little-endian and need not be aligned.
        QString value;
        value.reserve((at - *start) / 2);
        for (qsizetype unit = *start; unit < at; unit += 2)
            value.append(QChar(word(unit)));
        return value;
    }
    return {};
}

std::optional<quint32> VersionBlock::firstDword(qsizetype node) const
{
    const auto start = valueOffset(node);
    if (!start || word(node + 2) == 0 || !has(*start, 4))
        return std::nullopt;
    return le32(m_data + *start);
}

} // namespace

bool readVersionResource(QIODevice &device, quint16 userLanguage, QByteArray *block)
{
    if (!device.isOpen() || device.isSequential())
        return false;
    const RangeReader reader(device);
    PeImage image(reader);
    quint64 root = 0;
    quint64 sectionEnd = 0;
    if (!image.open() || !image.map(image.resourceRva(), 16, &root, &sectionEnd))
        return false;
    const ResourceTree tree(reader, root, sectionEnd);
    const auto names = tree.findId(0, rtVersion, true);
    const auto languages = names ? tree.findId(*names, versionInfoId, true) : std::nullopt;
    const auto data = languages ? findLanguage(tree, *languages, userLanguage) : std::nullopt;
    quint32 rva = 0;
    quint32 size = 0;
    if (!data || !tree.dataEntry(*data, &rva, &size) || size == 0)
        return false;
    size = quint32(qMin<qsizetype>(size, maxVersionBlockSize));
    quint64 offset = 0;
    if (!image.map(rva, size, &offset))
        return false;
    block->resize(size);
    return reader.read(offset, block->data(), size);
}

QStringList versionBlockItems(QByteArrayView data)
{
    const VersionBlock block(data);
    const auto translationNode = block.query(u"\\VarFileInfo\\Translation");
    const auto translation = translationNode ? block.firstDword(*translationNode) : std::nullopt;
    if (!translation)
        return {};
    const QString hex = QStringLiteral("%1").arg(*translation, 8, 16, QLatin1Char('0')).toUpper();
    // Language first, then code page: the low and the high half of the entry.
    const QString table = QStringLiteral("\\StringFileInfo\\") + hex.mid(4) + hex.left(4) + u'\\';
    QStringList items;
    for (int item = 0; item < versionItemCount; ++item) {
        const auto node = block.query(QString(table + versionItemName(item)));
        items.append(node ? block.text(*node) : QString());
    }
    return items;
}

namespace {

struct LanguageCode
{
    const char *code;
    quint16 primary;
};

// Primary language ids of Windows for the ISO 639 codes of common locales.
constexpr LanguageCode primaryLanguages[] = {
    {"af", 0x36}, {"ar", 0x01}, {"az", 0x2C}, {"be", 0x23}, {"bg", 0x02}, {"bn", 0x45},
    {"ca", 0x03}, {"cs", 0x05}, {"cy", 0x52}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08},
    {"en", 0x09}, {"es", 0x0A}, {"et", 0x25}, {"eu", 0x2D}, {"fa", 0x29}, {"fi", 0x0B},
    {"fo", 0x38}, {"fr", 0x0C}, {"ga", 0x3C}, {"gl", 0x56}, {"gu", 0x47}, {"he", 0x0D},
    {"hi", 0x39}, {"hr", 0x1A}, {"hu", 0x0E}, {"hy", 0x2B}, {"id", 0x21}, {"is", 0x0F},
    {"it", 0x10}, {"ja", 0x11}, {"ka", 0x37}, {"kk", 0x3F}, {"kn", 0x4B}, {"ko", 0x12},
    {"lb", 0x6E}, {"lt", 0x27}, {"lv", 0x26}, {"mk", 0x2F}, {"ml", 0x4C}, {"mn", 0x50},
    {"mr", 0x4E}, {"ms", 0x3E}, {"mt", 0x3A}, {"nb", 0x14}, {"nl", 0x13}, {"nn", 0x14},
    {"no", 0x14}, {"pa", 0x46}, {"pl", 0x15}, {"pt", 0x16}, {"rm", 0x17}, {"ro", 0x18},
    {"ru", 0x19}, {"sk", 0x1B}, {"sl", 0x24}, {"sq", 0x1C}, {"sv", 0x1D}, {"sw", 0x41},
    {"ta", 0x49}, {"te", 0x4A}, {"th", 0x1E}, {"tr", 0x1F}, {"uk", 0x22}, {"ur", 0x20},
    {"uz", 0x43}, {"vi", 0x2A}, {"zh", 0x04},
};

struct Sublanguage
{
    const char *locale;
    quint16 sublanguage;
};

// Sublanguages other than the default (1) of each language; a territory not
// listed gets the default.
constexpr Sublanguage sublanguages[] = {
    {"de_CH", 2},  {"de_AT", 3},  {"de_LU", 4}, {"de_LI", 5}, {"en_GB", 2},  {"en_AU", 3},
    {"en_CA", 4},  {"en_NZ", 5},  {"en_IE", 6}, {"en_ZA", 7}, {"en_IN", 16}, {"en_SG", 18},
    {"fr_BE", 2},  {"fr_CA", 3},  {"fr_CH", 4}, {"fr_LU", 5}, {"fr_MC", 6},  {"it_CH", 2},
    {"nl_BE", 2},  {"sv_FI", 2},  {"es_ES", 3}, {"es_MX", 2}, {"es_AR", 11}, {"es_CO", 9},
    {"es_CL", 13}, {"es_US", 21}, {"pt_PT", 2}, {"zh_CN", 2}, {"zh_HK", 3},  {"zh_SG", 4},
    {"zh_MO", 5},  {"nn_NO", 2},  {"ar_EG", 3}, {"ar_MA", 6}, {"ar_AE", 14},
};

} // namespace

quint16 windowsLanguageId(const QLocale &locale)
{
    const QString name = locale.name();
    const QString language = name.section(u'_', 0, 0);
    for (const LanguageCode &entry : primaryLanguages) {
        if (language != QLatin1String(entry.code))
            continue;
        quint16 sublanguage = 1;
        for (const Sublanguage &sub : sublanguages) {
            if (name == QLatin1String(sub.locale))
                sublanguage = sub.sublanguage;
        }
        return quint16(sublanguage << 10 | entry.primary);
    }
    return 0x0409;
}
