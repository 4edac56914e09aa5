/*
 * Gets the version texts of program files, singly or as a printed report. Both ways go through
 * readVersionInfo, which lets readVersionResource fetch the block for the system's language and
 * versionBlockItems take it apart. When there is no block, PrintVersionInfo has the file examined
 * a second time to word the reason.
 */
#include "VersionInfo.h"

#include "VersionInfoReader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

namespace {

QString oneLine(QString value)
{
    return value.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
}

// Why path holds no version block.
QString missingBlockReason(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("die Datei wurde nicht gefunden");
    if (info.isDir())
        return QStringLiteral("das ist ein Verzeichnis");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("die Datei kann nicht gelesen werden (%1)").arg(file.errorString());
    // A PE file: "MZ", and at the offset in 0x3C the signature "PE\0\0".
    const QByteArray dosHeader = file.read(0x40);
    bool pe = dosHeader.size() == 0x40 && dosHeader.startsWith("MZ");
    if (pe) {
        const uchar *offset = reinterpret_cast<const uchar *>(dosHeader.constData()) + 0x3C;
        // Little-endian: the bytes 80 00 00 00 give 128. The top byte is widened to unsigned
        // first, since shifting a value from 0x80 up by 24 would not fit an int.
        const quint32 at = offset[0] | offset[1] << 8 | offset[2] << 16 | quint32(offset[3]) << 24;
        // The length is given because the signature itself contains zero bytes.
        pe = file.seek(at) && file.read(4) == QByteArrayView("PE\0\0", 4);
    }
    if (!pe)
        return QStringLiteral("keine Windows-Programmdatei");
    return QStringLiteral("die Programmdatei enthält keine Versionsressource");
}

} // namespace

VersionInfo readVersionInfo(const QString &path)
{
    VersionInfo info;
    if (!QFileInfo(path).isFile())
        return info;
    QFile file(path);
    QByteArray block;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !readVersionResource(file, windowsLanguageId(QLocale::system()), &block))
        return info;
    // Set even if the items turn out empty: a block without a translation table is still a block.
    info.hasBlock = true;
    info.items = versionBlockItems(block);
    return info;
}

QString GetVersionString(const QString &path, int item)
{
    if (item < 0 || item >= versionItemCount)
        return {};
    // value() gives the empty text past the end of the list, which covers a list left empty.
    return readVersionInfo(path).items.value(item);
}

int PrintVersionInfo(const QStringList &files, QTextStream &out, QTextStream &err)
{
    bool allHadBlock = true;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        if (i > 0)
            out << '\n';
        if (files.size() > 1)
            out << '[' << file << "]\n";
        const VersionInfo info = readVersionInfo(file);
        if (!info.hasBlock) {
            allHadBlock = false;
            // No skip to the next file: the item lines below are still written, with empty values.
            err << QStringLiteral("Keine Versionsangaben in \"%1\": %2.\n")
                       .arg(file, missingBlockReason(file));
        }
        for (int item = 0; item < versionItemCount; ++item)
            out << versionItemName(item) << '=' << oneLine(info.items.value(item)) << '\n';
    }
    out.flush();
    err.flush();
    return allHadBlock ? 0 : 1;
}
