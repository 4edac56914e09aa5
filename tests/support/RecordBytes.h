#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>
#include <initializer_list>
#include <sys/stat.h>

// A copy record's bytes built field by field from the documented layout,
// apart from the code that writes them, so that tests notice any change of
// the format: numbers are 64-bit in the machine's byte order, texts have
// their length in front, and the check sum closes the record.
class RecordBytes
{
public:
    RecordBytes &bytes(QByteArrayView data)
    {
        m_bytes.append(data);
        return *this;
    }
    RecordBytes &number(qint64 value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    RecordBytes &numbers(std::initializer_list<qint64> values)
    {
        for (qint64 value : values)
            number(value);
        return *this;
    }
    RecordBytes &text(const QByteArray &data) { return number(data.size()).bytes(data); }
    // A file's state as an entry holds it.
    RecordBytes &stamp(const struct stat &st)
    {
        return numbers({qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mode), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec),
                        qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)});
    }

    QByteArray withoutCheckSum() const { return m_bytes; }
    QByteArray withCheckSum() const { return m_bytes + checkSum(m_bytes); }

    // The 8-byte words of data, the last one padded with zero bytes (a zero
    // word when data ends on a whole word), mixed into a start value that
    // depends on the length.
    static QByteArray checkSum(QByteArrayView data)
    {
        quint64 sum = 0x9E3779B97F4A7C15ull ^ quint64(data.size());
        for (qsizetype at = 0; at <= data.size(); at += 8) {
            quint64 word = 0;
            if (at < data.size())
                std::memcpy(&word, data.data() + at, size_t(qMin<qsizetype>(8, data.size() - at)));
            sum = (sum ^ word) * 0xFF51AFD7ED558CCDull;
            sum ^= sum >> 32;
        }
        return QByteArray(reinterpret_cast<const char *>(&sum), sizeof sum);
    }

private:
    QByteArray m_bytes;
};
