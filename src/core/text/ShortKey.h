#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

// A short text as a hash key: a file name, a directory's path, the key of a
// project file's line.
// Qt 6.4 hashes a key of under 16 bytes some twenty times slower than a
// longer one on CPUs with AES instructions (about 220 ns against 10: its
// seeded hash mixes SSE and AVX code), and a deploy looks up names by the
// ten thousand. These hash their bytes with the standard library's hash;
// the seed is mixed in after.
template <typename Text> class ShortKey
{
public:
    ShortKey() = default;
    ShortKey(Text text) : m_text(std::move(text)) {}
    ShortKey(const char *text) requires std::is_same_v<Text, QByteArray> : m_text(text) {}

    const Text &text() const { return m_text; }

    friend bool operator==(const ShortKey &, const ShortKey &) = default;
    friend size_t qHash(const ShortKey &key, size_t seed) noexcept
    {
        const auto *bytes = reinterpret_cast<const char *>(key.m_text.constData());
        const size_t size = size_t(key.m_text.size()) * sizeof(*key.m_text.constData());
        return std::hash<std::string_view>{}(std::string_view(bytes, size)) ^ seed;
    }

private:
    Text m_text;
};

using NameKey = ShortKey<QByteArray>;
using TextKey = ShortKey<QString>;
