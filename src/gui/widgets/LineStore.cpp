/*
 * Encodes each line straight into the last block and notes only where it starts. A line's length
 * follows from the next start in the same block or, for the last line there, from the block's used
 * count, so append() must add exactly one start per line and keep the two in step. Reading decodes
 * the line afresh.
 */
#include "LineStore.h"

#include <QStringEncoder>

namespace {

constexpr qsizetype blockSize = qsizetype(1) << 20;

} // namespace

void LineStore::append(QStringView line)
{
    // UTF-8 takes at most three bytes per UTF-16 unit.
    const qsizetype most = 3 * line.size();
    // A line never spans two blocks. When the rest of a block is too small for the worst case it
    // stays unused, and a line that may need over a megabyte gets a block of its own size.
    if (m_blocks.isEmpty() || m_blocks.constLast().bytes.size() - m_blocks.constLast().used < most)
        m_blocks.append({QByteArray(std::max(blockSize, most), Qt::Uninitialized), 0});
    Block &block = m_blocks.last();
    // Stateless: a surrogate left alone at the end of a line becomes U+FFFD
    // there instead of waiting for the next line.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char *start = block.bytes.data() + block.used;
    const qsizetype written = encoder.appendToBuffer(start, line) - start;
    m_starts.append(position(m_blocks.size() - 1, block.used));
    block.used += written;
    m_byteCount += written;
}

void LineStore::clear()
{
    m_blocks.clear();
    m_starts.clear();
    m_byteCount = 0;
}

const char *LineStore::lineBytes(qsizetype index, qsizetype *length) const
{
    const qint64 start = m_starts.at(index);
    const qsizetype block = qsizetype(start >> 32);
    const qsizetype offset = qsizetype(start & 0xFFFFFFFF);
    qsizetype end = m_blocks.at(block).used;
    if (index + 1 < m_starts.size() && qsizetype(m_starts.at(index + 1) >> 32) == block)
        end = qsizetype(m_starts.at(index + 1) & 0xFFFFFFFF);
    *length = end - offset;
    return m_blocks.at(block).bytes.constData() + offset;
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
