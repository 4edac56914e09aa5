#pragma once

#include "core/text/ShortKey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <optional>

// The bytes of one target directory's copy record: encoding and decoding only.
// When an entry is trusted is CopyRecordTrust's concern, where records are
// kept CopyRecord's.
//
// A number is a 64-bit signed integer in the machine's byte order (a record
// is only ever read on the machine that wrote it: its owner names the
// machine); a text is a number, its length in bytes, followed by its bytes.
//
//   size    field
//   8       magic: 'Z' 'W' 'R' 'E' 'C', Version, '\r', '\n'
//   8 + n   owner: text; whose entries these are (CopyRecordTrust::owner)
//   8 + n   directory: text; the target directory's absolute path with its
//           final '/', as the deploy named it (not made canonical)
//   8       the directory's device number
//   8       the directory's inode number
//           (the header ends here; see header())
//   8       the number of entries, then each entry, in no particular order:
//     8 + n   name: text; the target's name in the directory, bytes as the
//             file system holds them
//     64      source stamp: device, inode, size, mode (st_mode: type and
//             permission bits), modification time in seconds and nanoseconds,
//             change time in seconds and nanoseconds; 8 numbers
//     64      target stamp: the same of the target
//     8       1 when the entry vouches, 0 when not (other values count as 0)
//   8       check sum of every byte before it (checkSum)
//
// A file that does not begin with the header expected, whose check sum does
// not match, or that ends within an entry or goes on after the last is no
// record.
class CopyRecordFormat
{
public:
    // The sixth byte of the magic; raised whenever a reader of the previous
    // version would misread the new layout.
    static constexpr char Version = 2;

    // A file's state as an entry notes it.
    struct Stamp
    {
        qint64 device = 0, inode = 0, size = 0, mode = 0;
        qint64 mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    struct Entry
    {
        Stamp source;
        Stamp target;
        bool vouches = false;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The entries of one directory by target name.
    using Entries = QHash<NameKey, Entry>;

    // The bytes a record of directory (absolute, with its final '/') kept
    // for owner begins with; a record is read only where they match exactly.
    static QByteArray header(const QByteArray &owner, const QByteArray &directory, qint64 device,
                             qint64 inode);

    // The fields of a header, as far as data (the beginning of a record file)
    // holds them: enough to tell which directory a record is of without
    // reading it whole. Nothing where data does not begin with this
    // version's magic or ends within the header.
    struct Head
    {
        QByteArray owner;
        QByteArray directory;
        qint64 device = 0, inode = 0;
        friend bool operator==(const Head &, const Head &) = default;
    };
    static std::optional<Head> readHead(QByteArrayView data);

    // The whole record: header, entries, check sum.
    static QByteArray encode(const QByteArray &header, const Entries &entries);

    // The entries of data when it is a whole record that begins with header;
    // nothing for a damaged or foreign one.
    static std::optional<Entries> decode(QByteArrayView data, QByteArrayView header);

    // Finds damage at memory speed (any one changed word always changes it);
    // a cryptographic hash of every record on every run cost more than the
    // files it spares reading. The 8-byte words of data, the last padded with
    // zero bytes (a zero word where data ends on a whole word), each mixed in
    // as sum = (sum ^ word) * 0xFF51AFD7ED558CCD, sum ^= sum >> 32, starting
    // from 0x9E3779B97F4A7C15 ^ the length of data; 8 bytes.
    static QByteArray checkSum(QByteArrayView data);
};
