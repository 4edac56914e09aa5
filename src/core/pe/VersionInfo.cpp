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

int PrintVersionInfo(const QStringList &files, QTextStream &out)
{
    bool allHadBlock = true;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            out << '\n';
        const VersionInfo info = readVersionInfo(files.at(i));
        allHadBlock = allHadBlock && info.hasBlock;
        for (int item = 0; item < versionItemCount; ++item)
            out << versionItemName(item) << '=' << oneLine(info.items.value(item)) << '\n';
    }
    out.flush();
    return allHadBlock ? 0 : 1;
}
