/*
 * Packs lines end to end into blocks and finds a line again by a binary search over the blocks'
 * first line numbers, then by its offset in that block. No length is stored: it follows from where
 * the next line starts or, for a block's last line, from the bytes used. append() has to keep
 * blocks, offsets and byte count in step.
 */
#include "LineStore.h"

#include <QStringEncoder>

#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype blockSize = qsizetype(1) << 20;
// Every line starts where a 32-bit offset reaches.
constexpr qsizetype lastStart = std::numeric_limits<quint32>::max();

} // namespace

void LineStore::append(QStringView line)
{
    // UTF-8 takes at most three bytes per UTF-16 unit.
    const qsizetype most = 3 * line.size();
    // A line never spans two blocks, so the worst case must fit: 100 units need 300 free bytes,
    // even if they are plain ASCII. A line of 400,000 units gets a block of 1,200,000 bytes
    // instead of the usual size.
    if (m_blocks.isEmpty() ||
        m_blocks.constLast().bytes.size() - m_blocks.constLast().used < most ||
        m_blocks.constLast().used > lastStart)
        m_blocks.append({QByteArray(std::max(blockSize, most), Qt::Uninitialized), 0, count()});
    Block &block = m_blocks.last();
    // Stateless: a surrogate left alone at the end of a line becomes U+FFFD
    // there instead of waiting for the next line.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char *start = block.bytes.data() + block.used;
    const qsizetype written = encoder.appendToBuffer(start, line) - start;
    m_starts.append(quint32(block.used));
    block.used += written;
    m_byteCount += written;
}

void LineStore::clear()
{
    m_blocks.clear();
    m_starts.clear();
    m_byteCount = 0;
}

qsizetype LineStore::blockOf(qsizetype index) const
{
    const auto after =
        std::upper_bound(m_blocks.cbegin(), m_blocks.cend(), index,
                         [](qsizetype line, const Block &block) { return line < block.firstLine; });
    return after - m_blocks.cbegin() - 1;
}

const char *LineStore::lineBytes(qsizetype index, qsizetype *length) const
{
    const qsizetype block = blockOf(index);
    const Block &holder = m_blocks.at(block);
    const qsizetype offset = m_starts.at(index);
    // The next line's offset is no end mark here, as it counts from the start of another block or
    // does not exist.
    const bool lastInBlock =
        index + 1 == count() ||
        (block + 1 < m_blocks.size() && index + 1 == m_blocks.at(block + 1).firstLine);
    *length = (lastInBlock ? holder.used : qsizetype(m_starts.at(index + 1))) - offset;
    return holder.bytes.constData() + offset;
}

QString LineStore::line(qsizetype index) const
{
    qsizetype length = 0;
    const char *bytes = lineBytes(index, &length);
    return QString::fromUtf8(bytes, length);
}

qsizetype LineStore::byteLength(qsizetype index) const
{
    qsizetype length = 0;
    lineBytes(index, &length);
    return length;
}
