#pragma once

#include "core/postrun/LineSink.h"

#include <QByteArray>

class CodePageDecoder;

// Output of a captured program that has not yet been handed on, cut into lines
// as it arrives. A line ends at its first CR or LF; CR LF and CR LF CR count as
// one terminator each. Bytes already searched are remembered, so a line that
// grows over many reads is searched only once.
class CaptureLineSplitter
{
public:
    // The bytes received so far; new output is appended here.
    QByteArray &bytes() { return m_bytes; }

    // Hands every complete line to sink, decoded by decoder, and stops early after a line
    // that the sink answers with cancel. Sets cancel from every answer.
    void deliverLines(const LineSink &sink, CodePageDecoder &decoder, bool &cancel);

    // What is left over (an unterminated last line, or everything after a
    // cancellation), removed from the splitter.
    QByteArray takeRemainder();

private:
    QByteArray m_bytes;
    qsizetype m_searched = 0;
};
