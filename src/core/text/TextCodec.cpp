/*
 * Tries the whole input as UTF-8 first and falls back to a byte-by-byte conversion, so one invalid
 * sequence sends the entire text through Windows-1252.
 */
#include "TextCodec.h"

#include <QStringDecoder>

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned codes map to the C1
// controls of the same value, as Windows' own conversion does.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        // Unsigned, so that 0x80 picks table entry 0 (U+20AC), while 0xE4 lies past the table and
        // stays U+00E4.
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code < 0xA0) ? QChar(windows1252High[code - 0x80])
                                               : QChar(char16_t(code));
    }
    return text;
}

std::optional<QString> DecodeValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString DecodeUtf8OrWindows1252(QByteArrayView bytes)
{
    std::optional<QString> text = DecodeValidUtf8(bytes);
    return text ? *std::move(text) : DecodeWindows1252(bytes);
}
