#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Lines of text kept as UTF-8 in blocks of a megabyte, with a 32-bit offset
// per line into its block and the number of its first line per block: a
// million lines of 80 characters take about 84 MB, where a text document
// takes several times that, and short lines pay 4 bytes each beyond their
// text. Lines are only appended, read and cleared. A block is allocated whole
// but only the bytes written take memory, so the resident size follows the
// text.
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
        qsizetype firstLine = 0; // the index of the first line it holds
    };
    const char *lineBytes(qsizetype index, qsizetype *length) const;
    // The block that holds line index.
    qsizetype blockOf(qsizetype index) const;

    QList<Block> m_blocks;
    QList<quint32> m_starts; // where each line starts in its block
    qint64 m_byteCount = 0;
};
