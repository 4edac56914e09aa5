#include "CaptureLineSplitter.h"

#include "core/text/CodePageDecoder.h"

#include <cstring>
#include <utility>

namespace {

// Position of the first CR or LF at or after from, or size. Two memchr passes
// instead of a byte loop: long lines of program output are common.
qsizetype findBreak(const char *data, qsizetype from, qsizetype size)
{
    const auto *lf = static_cast<const char *>(std::memchr(data + from, '\n', size - from));
    const qsizetype end = lf ? lf - data : size;
    // Searched only up to the LF, so a CR found here is the earlier break: in "a\r\nb" the CR at 1
    // wins over the LF at 2.
    const auto *cr = static_cast<const char *>(std::memchr(data + from, '\r', end - from));
    return cr ? cr - data : end;
}

qsizetype terminatorLength(const char *data, qsizetype at, qsizetype size)
{
    if (data[at] != '\r' || at + 1 >= size || data[at + 1] != '\n')
        return 1;
    return (at + 2 < size && data[at + 2] == '\r') ? 3 : 2;
}

} // namespace

void CaptureLineSplitter::deliverLines(const LineSink &sink, CodePageDecoder &decoder, bool &cancel)
{
    const char *data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype lineStart = 0;
    qsizetype searchFrom = m_searched;
    bool stoppedEarly = false;
    while (searchFrom < size) {
        const qsizetype at = findBreak(data, searchFrom, size);
        if (at == size)
            break;
        const QByteArrayView line(data + lineStart, at - lineStart);
        lineStart = searchFrom = at + terminatorLength(data, at, size);
        cancel = sink(decoder.decode(line));
        if (cancel) {
            stoppedEarly = true;
            break;
        }
    }
    m_searched = stoppedEarly ? 0 : size - lineStart;
    m_bytes.remove(0, lineStart);
}

QByteArray CaptureLineSplitter::takeRemainder()
{
    m_searched = 0;
    return std::exchange(m_bytes, QByteArray());
}
