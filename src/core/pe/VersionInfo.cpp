/*
 * Turns a program file's version resource into single values or a printed report. Both public
 * routes go through readVersionInfo, which opens the file, fetches the raw block and has it split
 * into items. Only when that yields no block does the report examine the path again to word a
 * reason.
 */
#include "VersionInfo.h"

#include "VersionInfoReader.h"
#include "WindowsProgram.h"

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
    // The tests run from general to specific, so the last text is reached only by a readable file
    // with a PE signature.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("die Datei wurde nicht gefunden");
    if (info.isDir())
        return QStringLiteral("das ist ein Verzeichnis");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("die Datei kann nicht gelesen werden (%1)").arg(file.errorString());
    if (!HasPeSignature(file))
        return QStringLiteral("keine Windows-Programmdatei");
    return QStringLiteral("die Programmdatei enthält keine Versionsressource");
}

} // namespace

VersionInfo readVersionInfo(const QString &path)
{
    VersionInfo info;
    if (!QFileInfo(path).isFile())
        return info;
    // Unbuffered, because the reader makes small reads at scattered offsets.
    QFile file(path);
    QByteArray block;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !readVersionResource(file, windowsLanguageId(QLocale::system()), &block))
        return info;
    // Set before the items are known: a block without a translation table still counts as present,
    // with an empty list.
    info.hasBlock = true;
    info.items = versionBlockItems(block);
    return info;
}

QString GetVersionString(const QString &path, int item)
{
    if (item < 0 || item >= versionItemCount)
        return {};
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
            err << QStringLiteral("Keine Versionsangaben in \"%1\": %2.\n")
                       .arg(file, missingBlockReason(file));
        }
        // value() gives an empty text past the list's end, so an empty list still prints every
        // name.
        for (int item = 0; item < versionItemCount; ++item)
            out << versionItemName(item) << '=' << oneLine(info.items.value(item)) << '\n';
    }
    out.flush();
    err.flush();
    return allHadBlock ? 0 : 1;
}
