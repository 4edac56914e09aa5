#include "core/system/SystemError.h"

#include <cstring>

QString SystemErrorText(int code)
{
    // Only the UI thread asks, so strerror's shared buffer is safe here.
    QString text = QString::fromLocal8Bit(std::strerror(code));
    while (!text.isEmpty() && (text.back() <= u' ' || text.back() == u'.'))
        text.chop(1);
    return text;
}
