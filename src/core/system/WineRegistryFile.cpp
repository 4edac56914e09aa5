#include "WineRegistryFile.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>

namespace {

constexpr quint32 RegSz = 1;
constexpr quint32 RegExpandSz = 2;
constexpr quint32 RegBinary = 3;

// A parsed text in UTF-16. Built character by character for every key of a
// file of some ten thousand, so without QString's growth on each append.
using Utf16 = QVarLengthArray<char16_t, 256>;

QStringView viewOf(const Utf16 &text)
{
    return QStringView(text.constData(), text.size());
}

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

qsizetype skipSpaces(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

int digitValue(char c, int base)
{
    int value = base;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The lines of the file as Wine's reader gives them: without the line end
// (LF, or CR LF) and, as C strings, ending at a NUL byte.
class Lines
{
public:
    explicit Lines(const QByteArray &file) : m_file(file) {}

    bool next(QByteArrayView *line)
    {
        if (m_at >= m_file.size())
            return false;
        const qsizetype end = m_file.indexOf('\n', m_at);
        QByteArrayView text(m_file.constData() + m_at, (end < 0 ? m_file.size() : end) - m_at);
        m_at = end < 0 ? m_file.size() : end + 1;
        if (end >= 0 && text.endsWith('\r'))
            text.chop(1);
        if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
            text.truncate(nul);
        *line = text;
        return true;
    }

private:
    const QByteArray &m_file;
    qsizetype m_at = 0;
};

char16_t controlEscape(char c)
{
    switch (c) {
    case 'a':
        return u'\a';
    case 'b':
        return u'\b';
    case 'e':
        return 0x1b;
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    case 'v':
        return u'\v';
    default:
        return 0;
    }
}

// Up to maxDigits digits in base from text[*at] on, as one UTF-16 unit.
char16_t readDigits(QByteArrayView text, qsizetype *at, int base, int maxDigits)
{
    unsigned value = 0;
    for (int n = 0; n < maxDigits && *at < text.size(); ++n, ++*at) {
        const int digit = digitValue(text[*at], base);
        if (digit < 0)
            break;
        value = value * unsigned(base) + unsigned(digit);
    }
    return char16_t(value);
}

// One UTF-8 character from text[at] on; a byte that begins none, an
// incomplete or an overlong one adds nothing, as in Wine. Returns where the
// next character begins.
qsizetype appendUtf8(QByteArrayView text, qsizetype at, Utf16 *out)
{
    const auto lead = uchar(text[at++]);
    if (lead < 0x80) {
        out->append(lead);
        return at;
    }
    const int length = lead >= 0xc2 && lead <= 0xdf   ? 1
                       : lead >= 0xe0 && lead <= 0xef ? 2
                       : lead >= 0xf0 && lead <= 0xf4 ? 3
                                                      : 0;
    if (length == 0)
        return at;
    const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    char32_t code = lead & (0x7f >> (length + 1));
    for (int n = 0; n < length; ++n, ++at) {
        if (at == text.size() || (uchar(text[at]) ^ 0x80) >= 0x40)
            return at;
        code = (code << 6) | (uchar(text[at]) ^ 0x80);
    }
    if (code >= minimum[length] && code <= 0x10ffff) {
        if (QChar::requiresSurrogates(code)) {
            out->append(QChar::highSurrogate(code));
            out->append(QChar::lowSurrogate(code));
        } else {
            out->append(char16_t(code));
        }
    }
    return at;
}

// The escaped text from text[at] up to its unescaped delimiter into *out;
// the position after the delimiter, or -1 when there is none.
qsizetype parseString(QByteArrayView text, qsizetype at, char delimiter, Utf16 *out)
{
    out->clear();
    while (at < text.size() && text[at] != delimiter) {
        if (text[at] == '\\') {
            if (++at == text.size())
                break;
            if (const char16_t control = controlEscape(text[at])) {
                out->append(control);
                ++at;
                continue;
            }
            if (text[at] == 'x') {
                ++at;
                const bool digits = at < text.size() && digitValue(text[at], 16) >= 0;
                out->append(digits ? readDigits(text, &at, 16, 4) : u'x');
                continue;
            }
            if (digitValue(text[at], 8) >= 0) {
                out->append(readDigits(text, &at, 8, 3));
                continue;
            }
            // Any other escaped character stands for itself: \\, \", \].
        }
        at = appendUtf8(text, at, out);
    }
    return at < text.size() ? at + 1 : -1;
}

// Comma-separated bytes in hex, continued on the next line after a
// backslash; false for anything else, as Wine refuses it.
bool parseHex(QByteArrayView text, Lines &lines, QByteArray *bytes)
{
    qsizetype at = 0;
    for (;;) {
        while (at < text.size() && digitValue(text[at], 16) >= 0) {
            unsigned value = 0;
            for (; at < text.size() && digitValue(text[at], 16) >= 0; ++at) {
                value = value * 16 + unsigned(digitValue(text[at], 16));
                if (value > 0xff)
                    return false;
            }
            bytes->append(char(value));
            at = skipSpaces(text, at);
            if (at < text.size() && text[at] == ',')
                at = skipSpaces(text, at + 1);
        }
        at = skipSpaces(text, at);
        if (at == text.size())
            return true;
        if (text[at] != '\\' || !lines.next(&text))
            return false;
        at = skipSpaces(text, 0);
    }
}

// A string as a Windows program reads it: up to its first NUL.
QString beforeNul(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return (nul < 0 ? text : text.left(nul)).toString();
}

bool isString(quint32 type)
{
    return type == RegSz || type == RegExpandSz;
}

// The string that data (what follows "=") stands for, when it is of a
// string type and Wine would load it.
std::optional<QString> stringData(QByteArrayView data, Lines &lines)
{
    static const struct
    {
        QByteArrayView tag;
        quint32 type;
    } quoted[] = {{"\"", RegSz}, {"str:\"", RegSz}, {"str(2):\"", RegExpandSz}, {"str(7):\"", 7}};
    for (const auto &[tag, type] : quoted) {
        Utf16 text;
        if (data.startsWith(tag))
            return parseString(data, tag.size(), '"', &text) >= 0 && isString(type)
                       ? std::optional<QString>(beforeNul(viewOf(text)))
                       : std::nullopt;
    }
    quint32 type = RegBinary;
    qsizetype at = 4;
    if (data.startsWith("hex(")) {
        for (type = 0; at < data.size() && digitValue(data[at], 16) >= 0; ++at)
            type = type * 16 + quint32(digitValue(data[at], 16));
        if (!data.sliced(at).startsWith("):"))
            return std::nullopt;
        at += 2;
    } else if (!data.startsWith("hex:")) {
        return std::nullopt; // dword: or nothing Wine knows
    }
    QByteArray bytes;
    if (!parseHex(data.sliced(at), lines, &bytes) || !isString(type))
        return std::nullopt;
    // The UTF-16 of the string, little-endian as Windows keeps it.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    return beforeNul(text);
}

// The value's name of a line that begins with '@' or '"' at at into *name;
// where its data begins (after "="), or -1 when the line is no value.
qsizetype valueData(QByteArrayView line, qsizetype at, Utf16 *name)
{
    name->clear();
    at = line[at] == '@' ? at + 1 : parseString(line, at + 1, '"', name);
    if (at < 0)
        return -1;
    at = skipSpaces(line, at);
    if (at == line.size() || line[at] != '=')
        return -1;
    return skipSpaces(line, at + 1);
}

} // namespace

WineRegistryString FindWineRegistryString(const QByteArray &file, const QString &keyPath,
                                          const QString &valueName)
{
    Lines lines(file);
    QByteArrayView line;
    WineRegistryString result;
    if (!lines.next(&line) || line != QByteArrayView("WINE REGISTRY Version 2"))
        return result;
    result.registryFile = true;
    // Wine writes key paths without empty elements.
    const QString wanted = keyPath.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
    bool inKey = false;
    Utf16 text;
    while (lines.next(&line)) {
        const qsizetype at = skipSpaces(line, 0);
        if (at == line.size())
            continue;
        if (line[at] == '[') {
            inKey = parseString(line, at + 1, ']', &text) >= 0 && text.size() == wanted.size() &&
                    viewOf(text).compare(wanted, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey || (line[at] != '@' && line[at] != '"'))
            continue;
        const qsizetype data = valueData(line, at, &text);
        if (data < 0 || viewOf(text).compare(valueName, Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<QString> value = stringData(line.sliced(data), lines);
        result.found = value.has_value();
        result.value = value.value_or(QString());
    }
    return result;
}
