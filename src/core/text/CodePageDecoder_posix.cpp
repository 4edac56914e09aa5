#include "CodePageDecoder.h"

#include "TextCodec.h"

#include <QSysInfo>

#include <cstdint>
#include <iconv.h>
#include <optional>
#include <type_traits>

static_assert(std::is_same_v<iconv_t, void *>, "m_converter holds the iconv_t");

namespace {

const iconv_t noConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// QString's code units, in the machine's byte order and without a BOM.
constexpr const char *utf16 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

// The line in the converter's code page; nullopt where it holds a byte
// sequence the code page does not assign, or ends within one.
std::optional<QString> convert(iconv_t converter, QByteArrayView line)
{
    // Back to the initial state, which a line that failed may have left.
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // No code page gives more than two UTF-16 code units for a byte.
    QString text(line.size() * 2, Qt::Uninitialized);
    char *in = const_cast<char *>(line.data());
    size_t inLeft = size_t(line.size());
    char *out = reinterpret_cast<char *>(text.data());
    size_t outLeft = size_t(text.size()) * sizeof(char16_t);
    if (::iconv(converter, &in, &inLeft, &out, &outLeft) == size_t(-1) ||
        ::iconv(converter, nullptr, nullptr, &out, &outLeft) == size_t(-1))
        return std::nullopt;
    text.truncate(text.size() - qsizetype(outLeft / sizeof(char16_t)));
    return text;
}

} // namespace

CodePageDecoder::CodePageDecoder(int codePage)
{
    if (codePage <= 0)
        return;
    const QByteArray name = "CP" + QByteArray::number(codePage);
    const iconv_t converter = ::iconv_open(utf16, name.constData());
    if (converter != noConverter)
        m_converter = converter;
}

CodePageDecoder::~CodePageDecoder()
{
    if (m_converter)
        ::iconv_close(m_converter);
}

QString CodePageDecoder::decode(QByteArrayView line)
{
    if (std::optional<QString> text = DecodeValidUtf8(line))
        return *std::move(text);
    if (m_converter) {
        if (std::optional<QString> text = convert(m_converter, line))
            return *std::move(text);
    }
    return DecodeWindows1252(line);
}
