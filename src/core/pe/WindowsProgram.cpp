#include "WindowsProgram.h"

#include <QFile>
#include <QFileInfo>

bool HasPeSignature(QIODevice &device)
{
    const QByteArray dosHeader = device.read(0x40);
    if (dosHeader.size() != 0x40 || !dosHeader.startsWith("MZ"))
        return false;
    const uchar *offset = reinterpret_cast<const uchar *>(dosHeader.constData()) + 0x3C;
    const quint32 at = offset[0] | offset[1] << 8 | offset[2] << 16 | quint32(offset[3]) << 24;
    return device.seek(at) && device.read(4) == QByteArrayView("PE\0\0", 4);
}

bool IsWindowsProgram(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString suffix = info.suffix().toLower();
    if (suffix == u"bat" || suffix == u"cmd")
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && HasPeSignature(file);
}
