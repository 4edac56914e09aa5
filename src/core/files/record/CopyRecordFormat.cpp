/*
 * Turns the entries of one directory into the bytes of a record and back. encode appends numbers
 * and texts to a ready header and ends with a check sum over all of it. decode compares header and
 * check sum first and only then walks the fields, through a view that each read shortens from the
 * front. A read that finds too few bytes left fails, and with it the whole record. readHead takes
 * the header's fields alone and looks at no check sum, as it may be given just the beginning of a
 * file.
 */
#include "core/files/record/CopyRecordFormat.h"

#include <cstring>

namespace {

constexpr int stampFields = 8;
constexpr qsizetype numberSize = sizeof(qint64);
constexpr qsizetype checkSumSize = 8;

// The bytes every record of this version begins with.
QByteArray magic()
{
    QByteArray out("ZWREC");
    // Version is a char, so this appends a single byte of that value, not a digit.
    out += CopyRecordFormat::Version;
    out += "\r\n";
    return out;
}

// Reads fields from the front of rest; a read past its end fails.
bool takeNumber(QByteArrayView &rest, qint64 *value)
{
    if (rest.size() < numberSize)
        return false;
    // Copied rather than read through a pointer: texts of any length stand before a number, so it
    // may lie at any alignment.
    std::memcpy(value, rest.data(), numberSize);
    rest = rest.sliced(numberSize);
    return true;
}

bool takeBytes(QByteArrayView &rest, qint64 length, QByteArray *value)
{
    // length comes from the data itself; a negative or too large one has to fail here, as first()
    // and sliced() require it to be in range.
    if (length < 0 || length > rest.size())
        return false;
    *value = rest.first(length).toByteArray();
    rest = rest.sliced(length);
    return true;
}

bool takeText(QByteArrayView &rest, QByteArray *value)
{
    qint64 length = 0;
    return takeNumber(rest, &length) && takeBytes(rest, length, value);
}

void putNumber(QByteArray &out, qint64 value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void putStamp(QByteArray &out, const CopyRecordFormat::Stamp &s)
{
    // The same order as the stamp reader in decode; the two can only change together, and with
    // them Version.
    for (qint64 value :
         {s.device, s.inode, s.size, s.mode, s.mtimeSec, s.mtimeNsec, s.ctimeSec, s.ctimeNsec})
        putNumber(out, value);
}

} // namespace

QByteArray CopyRecordFormat::header(const QByteArray &owner, const QByteArray &directory,
                                    qint64 device, qint64 inode)
{
    QByteArray out = magic();
    putNumber(out, owner.size());
    out += owner;
    putNumber(out, directory.size());
    out += directory;
    putNumber(out, device);
    putNumber(out, inode);
    return out;
}

QByteArray CopyRecordFormat::encode(const QByteArray &header, const Entries &entries)
{
    QByteArray out = header;
    // An estimate that spares regrowing: 8 * (2 * 8 + 2) = 144 bytes for the numbers of an entry
    // and 32 for its name. Longer names just make the array grow.
    out.reserve(out.size() + numberSize +
                entries.size() * (numberSize * (2 * stampFields + 2) + 32) + 20);
    putNumber(out, entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        putNumber(out, it.key().text().size());
        out += it.key().text();
        putStamp(out, it->source);
        putStamp(out, it->target);
        putNumber(out, it->vouches ? 1 : 0);
    }
    out += checkSum(out);
    return out;
}

std::optional<CopyRecordFormat::Entries> CopyRecordFormat::decode(QByteArrayView data,
                                                                  QByteArrayView header)
{
    // The size is tested first because chopped(), last() and the sliced() below need header and
    // check sum to be there whole.
    if (data.size() < header.size() + checkSumSize || !data.startsWith(header) ||
        checkSum(data.chopped(checkSumSize)) != data.last(checkSumSize))
        return std::nullopt;
    // The fields between header and check sum; a read past their end fails
    // the record.
    QByteArrayView rest = data.sliced(header.size()).chopped(checkSumSize);
    const auto number = [&rest](qint64 *value) { return takeNumber(rest, value); };
    const auto bytes = [&rest](qint64 length, QByteArray *value) {
        return takeBytes(rest, length, value);
    };
    const auto stamp = [&number](Stamp *s) {
        return number(&s->device) && number(&s->inode) && number(&s->size) && number(&s->mode) &&
               number(&s->mtimeSec) && number(&s->mtimeNsec) && number(&s->ctimeSec) &&
               number(&s->ctimeNsec);
    };
    Entries entries;
    qint64 count = 0;
    if (!number(&count))
        return std::nullopt;
    // Nothing is reserved by count: one that is too large ends at the first read that finds no
    // bytes left.
    for (qint64 i = 0; i < count; ++i) {
        qint64 length = 0, vouches = 0;
        QByteArray name;
        Entry entry;
        if (!number(&length) || !bytes(length, &name) || !stamp(&entry.source) ||
            !stamp(&entry.target) || !number(&vouches))
            return std::nullopt;
        entry.vouches = vouches == 1;
        entries.insert(name, entry);
    }
    // Bytes left over mean that count was smaller than the number of entries written.
    if (!rest.isEmpty())
        return std::nullopt;
    return entries;
}

std::optional<CopyRecordFormat::Head> CopyRecordFormat::readHead(QByteArrayView data)
{
    const QByteArray expected = magic();
    if (!data.startsWith(expected))
        return std::nullopt;
    QByteArrayView rest = data.sliced(expected.size());
    Head head;
    if (!takeText(rest, &head.owner) || !takeText(rest, &head.directory) ||
        !takeNumber(rest, &head.device) || !takeNumber(rest, &head.inode))
        return std::nullopt;
    return head;
}

QByteArray CopyRecordFormat::checkSum(QByteArrayView data)
{
    // The length tells apart data that differ only in zero bytes at the end: "abc" and "abc" with
    // a zero byte after it are padded to the same last word.
    quint64 sum = 0x9E3779B97F4A7C15ull ^ quint64(data.size());
    const auto mix = [&sum](quint64 word) {
        // Multiplying by an odd number modulo 2^64 and the shifted xor can both be undone, so two
        // different sums never become one here; that is why a single changed word always shows.
        sum = (sum ^ word) * 0xFF51AFD7ED558CCDull;
        sum ^= sum >> 32;
    };
    qsizetype at = 0;
    for (; at + 8 <= data.size(); at += 8) {
        quint64 word;
        std::memcpy(&word, data.data() + at, 8);
        mix(word);
    }
    quint64 tail = 0;
    if (at < data.size())
        std::memcpy(&tail, data.data() + at, size_t(data.size() - at));
    mix(tail);
    return QByteArray(reinterpret_cast<const char *>(&sum), sizeof sum);
}
