// Feeds arbitrary bytes to the version reader, once as a PE image (the path
// GetVersionString takes for a file) and once as a bare version block, so
// that the block walk is reached without a well-formed image around it.
#include "core/pe/VersionInfoReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QByteArray block;
    if (readVersionResource(device, 0x0C07, &block))
        versionBlockItems(block);
    versionBlockItems(bytes);
    return 0;
}
