#pragma once

#include <QByteArrayView>
#include <QString>

// Lines of a Windows console program: valid UTF-8 is taken as it is, anything
// else is read in the program's code page (Wine's OEM code page: 437, 850,
// 866 ...), converted by the system's iconv, opened once for all lines. A
// code page iconv does not know (or 0), and a line it cannot convert, are read
// as Windows-1252, as DecodeUtf8OrWindows1252 does, so that no byte is lost.
// Not for two threads at once: the conversion keeps its state between lines.
class CodePageDecoder
{
public:
    explicit CodePageDecoder(int codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    QString decode(QByteArrayView line);

private:
    void *m_converter = nullptr; // the iconv_t; nullptr without one
};
