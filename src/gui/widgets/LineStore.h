#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Lines of text kept as UTF-8 in blocks of a megabyte, with one offset per
// line: a million lines of 80 characters take about 90 MB, where a text
// document takes several times that. Lines are only appended, read and
// cleared. A block is allocated whole but only the bytes written take
// memory, so the resident size follows the text.
class LineStore
{
public:
    // Appends one line; a line break inside is stored as it is.
    void append(QStringView line);
    void clear();

    qsizetype count() const { return m_starts.size(); }
    QString line(qsizetype index) const;
    // The line's length in UTF-8 bytes.
    qsizetype byteLength(qsizetype index) const;
    // All bytes stored, without line breaks.
    qint64 byteCount() const { return m_byteCount; }

private:
    struct Block
    {
        QByteArray bytes;
        qsizetype used = 0;
    };
    // Where a line starts: its block in the upper, its offset in the lower
    // 32 bits.
    static qint64 position(qsizetype block, qsizetype offset)
    {
        return (qint64(block) << 32) | qint64(offset);
    }
    const char *lineBytes(qsizetype index, qsizetype *length) const;

    QList<Block> m_blocks;
    QList<qint64> m_starts;
    qint64 m_byteCount = 0;
};
