/*
 * Checks how version information is read from Windows program files, by way of prepared fixture
 * files and of images built in memory. The builders nest: text and translation make nodes,
 * versionBlock joins them into a tree, encode turns the tree into bytes, and peImage wraps those
 * in a minimal 32-bit executable with one resource section. The damage tests start from a sound
 * image or block and overwrite single fields, so their offsets depend on the exact layout the
 * builders produce. The last tests check the printed form, the exit code and the messages on the
 * error stream.
 */
#include "core/pe/VersionInfo.h"
#include "core/pe/VersionInfoReader.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// FIXTURE_DIR has to be a string literal set by the build, because it is joined with the slash at
// compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(FIXTURE_DIR "/") + name;
}

// Writes the low byte first, as the PE format wants it: 0x0409 becomes 09 04. The bytes must
// already exist, since nothing is appended here.
void put16(QByteArray &bytes, qsizetype at, quint16 value)
{
    bytes[at] = char(value);
    bytes[at + 1] = char(value >> 8);
}

// The low half goes first, so 0x00004550 becomes 50 45 00 00, which is "PE" and two zeros.
void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    put16(bytes, at, quint16(value));
    put16(bytes, at + 2, quint16(value >> 16));
}

// Counts from the start of the array it is given. That also holds for nested nodes, because encode
// pads the parent before it appends a child, so every child starts on a multiple of 4.
void pad4(QByteArray &bytes)
{
    while (bytes.size() % 4)
        bytes.append('\0');
}

// One node of a version block as a resource compiler writes it; wide selects
// the 32-bit form (UTF-16 keys, a type field) over the old 16-bit form.
struct Node
{
    QString key;
    QByteArray value;
    // Written to the header as it stands and not derived from value, so that a test can make the
    // two disagree. Text counts characters including the final zero, binary data counts bytes.
    int valueLength = 0;
    // 1 for text and 0 for binary data. The 16-bit form has no such field, so it is ignored there.
    int type = 0;
    QList<Node> children;
};

// Lays out header, key, value and children in that order, with padding before the value and before
// each child. The text node "FileVersion" with "1.0" in the 32-bit form takes 6 bytes of header,
// 22 of key and 2 for its zero, is padded from 30 to 32, and ends at 40 after 8 bytes of value.
QByteArray encode(const Node &node, bool wide)
{
    QByteArray bytes(wide ? 6 : 4, '\0');
    if (wide) {
        bytes.append(reinterpret_cast<const char *>(node.key.utf16()), node.key.size() * 2);
        bytes.append(2, '\0');
    } else {
        bytes.append(node.key.toLatin1()).append('\0');
    }
    pad4(bytes);
    bytes.append(node.value);
    for (const Node &child : node.children) {
        pad4(bytes);
        bytes.append(encode(child, wide));
    }
    // The length covers the header and all children, so it can be filled in only now. Padding that
    // follows a child belongs to the parent and is not part of the child's length.
    put16(bytes, 0, quint16(bytes.size()));
    put16(bytes, 2, quint16(node.valueLength));
    if (wide)
        put16(bytes, 4, quint16(node.type));
    return bytes;
}

// The stored value ends with a zero of one character's width, and the length counts it: "1.0"
// gives 4 in either form.
Node text(const QString &key, const QString &value, bool wide = true)
{
    QByteArray stored =
        wide ? QByteArray(reinterpret_cast<const char *>(value.utf16()), value.size() * 2)
             : value.toLatin1();
    stored.append(wide ? 2 : 1, '\0');
    return {key, stored, int(value.size() + 1), 1, {}};
}

Node translation(quint32 entry)
{
    QByteArray value(4, '\0');
    // The language is the low half and the code page the high half, so 0x04B00409 is stored as 09
    // 04 B0 04.
    put32(value, 0, entry);
    return {QStringLiteral("VarFileInfo"),
            {},
            0,
            1,
            {{QStringLiteral("Translation"), value, 4, 0, {}}}};
}

// A version block with one string table for language 0x0409, code page 1200.
QByteArray versionBlock(const QList<Node> &strings, bool wide = true)
{
    // The key is language and code page in hex, the language first. It has to agree with the
    // translation entry below, because that entry decides which table is read.
    const Node table{QStringLiteral("040904B0"), {}, 0, 1, strings};
    // The root's value is binary, so its length is in bytes. The 52 bytes are the size of
    // VS_FIXEDFILEINFO and stay zero, so no expected text can come from there.
    const Node root{
        QStringLiteral("VS_VERSION_INFO"),
        QByteArray(52, '\0'),
        52,
        0,
        {{QStringLiteral("StringFileInfo"), {}, 0, 1, {table}}, translation(0x04B00409)}};
    return encode(root, wide);
}

// CompanyName has to stay ahead of FileVersion: the damage tests spoil the first node to see
// whether the second is still reached.
QByteArray plainBlock()
{
    return versionBlock({text(QStringLiteral("CompanyName"), QStringLiteral("Firma")),
                         text(QStringLiteral("FileVersion"), QStringLiteral("1.0"))});
}

// Layout of the images made by peImage: headers, then one section ".rsrc" at
// file offset 0x200 and address 0x1000 holding the root directory, the
// directory of names, the directory of languages (one entry, 0x0409), the data
// entry and the block.
constexpr int peOffset = 0x40;
// The signature and file header take 24 bytes and the optional header 224, so the section header
// starts at 64 + 24 + 224 = 312. It is 40 bytes long and thus ends before the section at 512.
constexpr int sectionHeader = peOffset + 24 + 224;
constexpr int rsrc = 0x200;
// A directory is a header of 16 bytes plus 8 for each entry. With one entry each, the three
// directories start at 0, 24 and 48, and the data entry follows at 72.
constexpr int nameDir = 24;
constexpr int languageDir = 48;
constexpr int dataEntry = 72;

// Builds the section first, because the headers need its final size. Offsets inside the resource
// directories count from the start of the section, but the data entry holds an address in the
// loaded image.
QByteArray peImage(const QByteArray &block)
{
    QByteArray section(dataEntry + 16, '\0');
    // The number of entries with an id; the number of entries with a name, in the two bytes
    // before, stays 0.
    put16(section, 14, 1);
    // Type 16 is the version resource. The entry's second field has its highest bit set when it
    // leads to another directory, and has it clear when it leads to a data entry, as on the
    // language level.
    put32(section, 16, 16);
    put32(section, 20, 0x80000000u | nameDir);
    put16(section, nameDir + 14, 1);
    put32(section, nameDir + 16, 1);
    put32(section, nameDir + 20, 0x80000000u | languageDir);
    put16(section, languageDir + 14, 1);
    put32(section, languageDir + 16, 0x0409);
    put32(section, languageDir + 20, dataEntry);
    // Must run before the block is appended: the section is 88 bytes long at this point, so the
    // block gets the address 0x1058. A reader turns that into file offset 0x1058 - 0x1000 + 0x200
    // = 0x258.
    put32(section, dataEntry, quint32(0x1000 + section.size()));
    // The size of the block itself, without the padding added after it.
    put32(section, dataEntry + 4, quint32(block.size()));
    section.append(block);
    pad4(section);

    QByteArray image(rsrc, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    put32(image, 0x3C, peOffset);
    put32(image, peOffset, 0x00004550);
    put16(image, peOffset + 4, 0x14C);
    put16(image, peOffset + 6, 1);
    put16(image, peOffset + 20, 224);
    put16(image, peOffset + 24, 0x10B);
    put32(image, peOffset + 24 + 92, 16);
    // The resource entry is the third of the 16 data directories. They start 96 bytes into the
    // optional header and take 8 bytes each, hence the 16 added here.
    put32(image, peOffset + 24 + 96 + 16, 0x1000);
    put32(image, peOffset + 24 + 96 + 20, quint32(section.size()));
    // Replaces five bytes by five, so the length of the headers does not change and the rest of
    // the name field stays zero.
    image.replace(sectionHeader, 5, ".rsrc");
    put32(image, sectionHeader + 8, quint32(section.size()));
    put32(image, sectionHeader + 12, 0x1000);
    put32(image, sectionHeader + 16, quint32(section.size()));
    put32(image, sectionHeader + 20, rsrc);
    return image + section;
}

// The items of an image, read the way GetVersionString reads a file.
QStringList itemsOf(QByteArray image)
{
    // QBuffer needs an array it may change, which is why the image is taken by value.
    QBuffer buffer(&image);
    buffer.open(QIODevice::ReadOnly);
    QByteArray block;
    // An image without a readable block gives an empty list. The callers use value(), so this
    // looks the same to them as an item that is missing.
    if (!readVersionResource(buffer, 0x0409, &block))
        return {};
    return versionBlockItems(block);
}

// Gives the byte offset of the first match, or -1 if the key does not occur. The node itself
// starts 6 bytes earlier in the 32-bit form.
qsizetype keyOffset(const QByteArray &bytes, const QString &key)
{
    return bytes.indexOf(QByteArray(reinterpret_cast<const char *>(key.utf16()), key.size() * 2));
}

using Patch = std::function<void(QByteArray &)>;

} // namespace

// Lets QTest carry a Patch as a column of test data. The macro specializes a template of Qt's, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Patch)

class TestVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void fixtureItems_data();
    void fixtureItems();
    void userLanguage_data();
    void userLanguage();
    void languageOfLocale_data();
    void languageOfLocale();
    void blockForms_data();
    void blockForms();
    void damagedImage_data();
    void damagedImage();
    void damagedBlock_data();
    void damagedBlock();
    void printVersionInfo_data();
    void printVersionInfo();
    void lineBreaksStayOnTheirLine();
};

void TestVersionInfo::fixtureItems_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("expected");

    // In the order of the item numbers, because the loop below uses the item as index. A new item
    // needs its text here as well.
    const QStringList full = {u"Müller & Söhne GmbH"_s,
                              u"Zielwerk Testprogramm"_s,
                              u"2.5.0.17"_s,
                              u"full32"_s,
                              u"© 2026 Müller"_s,
                              u"Zielwerk™"_s,
                              u"full32.exe"_s,
                              u"Zielwerk"_s,
                              u"2.5"_s,
                              u"Grüße Ω ✓"_s};
    for (int item = 0; item < versionItemCount; ++item) {
        QTest::addRow("full32 %s", qPrintable(versionItemName(item)))
            << fixture(u"full32.exe"_s) << item << full.at(item);
    }
    // The valid items are 0 to 9. The numbers just outside must give an empty text and must not
    // reach past the list.
    QTest::newRow("item -1") << fixture(u"full32.exe"_s) << -1 << QString();
    QTest::newRow("item 10") << fixture(u"full32.exe"_s) << 10 << QString();
    QTest::newRow("commas and blanks kept")
        << fixture(u"commas64.exe"_s) << int(FileVersion) << u"1, 2, 3, 4"_s;
    QTest::newRow("value ends at its zero")
        << fixture(u"commas64.exe"_s) << int(ProductVersion) << u"1, 2"_s;
    QTest::newRow("item missing") << fixture(u"commas64.exe"_s) << int(CompanyName) << QString();
    // The numbers in the fixed part of the block are not used in place of the missing text.
    QTest::newRow("FileVersion missing, numbers set")
        << fixture(u"nofileversion.exe"_s) << int(FileVersion) << QString();
    QTest::newRow("FileDescription beside missing FileVersion")
        << fixture(u"nofileversion.exe"_s) << int(FileDescription) << u"ohne Dateiversion"_s;
    QTest::newRow("no StringFileInfo")
        << fixture(u"nostrings.exe"_s) << int(FileVersion) << QString();
    QTest::newRow("no translation")
        << fixture(u"notranslation.exe"_s) << int(FileVersion) << QString();
    QTest::newRow("several translations: first")
        << fixture(u"multilang.exe"_s) << int(FileVersion) << u"6.0 Deutsch"_s;
    // The first translation alone decides. When its table is missing, no other table is tried.
    QTest::newRow("first translation without table")
        << fixture(u"notable.exe"_s) << int(FileVersion) << QString();
    QTest::newRow("64-bit DLL") << fixture(u"library64.dll"_s) << int(OriginalFileName)
                                << u"library64.dll"_s;
    // Only a version resource with id 1 is taken.
    QTest::newRow("version resource id 2 only")
        << fixture(u"id2.exe"_s) << int(FileVersion) << QString();
    QTest::newRow("no resources") << fixture(u"noresource.exe"_s) << int(FileVersion) << QString();
    QTest::newRow("plain text") << fixture(u"plain.txt"_s) << int(FileVersion) << QString();
    QTest::newRow("truncated") << fixture(u"truncated.exe"_s) << int(FileVersion) << QString();
    QTest::newRow("missing file") << fixture(u"fehlt.exe"_s) << int(FileVersion) << QString();
    QTest::newRow("directory") << QStringLiteral(FIXTURE_DIR) << int(FileVersion) << QString();
}

void TestVersionInfo::fixtureItems()
{
    QFETCH(QString, file);
    QFETCH(int, item);
    QFETCH(QString, expected);
    // Comparing QStrings treats null and empty as equal, so the rows with QString() do not tell
    // the two apart.
    QCOMPARE(GetVersionString(file, item), expected);
}

void TestVersionInfo::userLanguage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");

    // reslang.exe holds 0x0007, 0x0411 and 0x0809; neutral.exe 0x0000 and 0x0409.
    QTest::newRow("user's language") << u"reslang.exe"_s << 0x0411 << u"8.0 ja"_s;
    QTest::newRow("user's language, exact sublanguage")
        << u"reslang.exe"_s << 0x0809 << u"8.0 en-GB"_s;
    // The low ten bits name the language and the rest the sublanguage. 0x0C07 is language 7 with
    // sublanguage 3; the file has no such entry, so the neutral 0x0007 is taken.
    QTest::newRow("user's language, neutral sublanguage")
        << u"reslang.exe"_s << 0x0C07 << u"8.0 de"_s;
    QTest::newRow("none matches: first listed") << u"reslang.exe"_s << 0x040C << u"8.0 de"_s;
    // The entry 0x0000 wins even though the file also has one that matches the user's language
    // exactly.
    QTest::newRow("neutral before user's language")
        << u"neutral.exe"_s << 0x0409 << u"9.0 neutral"_s;
}

void TestVersionInfo::userLanguage()
{
    QFETCH(QString, file);
    QFETCH(int, language);
    QFETCH(QString, expected);
    QFile device(fixture(file));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QByteArray block;
    QVERIFY(readVersionResource(device, quint16(language), &block));
    QCOMPARE(versionBlockItems(block).value(FileVersion), expected);
}

void TestVersionInfo::languageOfLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");

    QTest::newRow("de_DE") << u"de_DE"_s << 0x0407;
    QTest::newRow("de_AT") << u"de_AT"_s << 0x0C07;
    QTest::newRow("en_GB") << u"en_GB"_s << 0x0809;
    QTest::newRow("pt_BR") << u"pt_BR"_s << 0x0416;
    QTest::newRow("fr_BE") << u"fr_BE"_s << 0x080C;
    // The C locale falls back to US English, so there is an id to search with in this case too.
    QTest::newRow("C names no language") << u"C"_s << 0x0409;
}

void TestVersionInfo::languageOfLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, language);
    QCOMPARE(windowsLanguageId(QLocale(locale)), quint16(language));
}

void TestVersionInfo::blockForms_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("expected");

    QTest::newRow("32-bit form") << peImage(plainBlock()) << u"1.0"_s;
    QTest::newRow("32-bit form, text beyond the BMP")
        << peImage(versionBlock({text(u"FileVersion"_s, u"1.0 \U0001F600"_s)}))
        << u"1.0 \U0001F600"_s;
    QTest::newRow("16-bit form, Windows-1252 text")
        << peImage(versionBlock({text(u"FileVersion"_s, u"1.0 \u00e4"_s, false)}, false))
        << u"1.0 ä"_s;

    // The header claims 200 characters where 4 are stored. The text must end at its zero and not
    // run on into what follows.
    Node tooLong = text(u"FileVersion"_s, u"1.0"_s);
    tooLong.valueLength = 200;
    QTest::newRow("value length too long") << peImage(versionBlock({tooLong})) << u"1.0"_s;
    // The header claims 2 characters, yet the whole text is expected. So the length does not cut
    // the value; the zero ends it.
    Node tooShort = text(u"FileVersion"_s, u"1.0.7"_s);
    tooShort.valueLength = 2;
    QTest::newRow("value length too short") << peImage(versionBlock({tooShort})) << u"1.0.7"_s;
    // The node ends right after its padded key. A reader that went on looking for a zero would
    // take the bytes of the ProductName node for the value.
    Node empty = text(u"FileVersion"_s, QString());
    empty.value.clear();
    empty.valueLength = 0;
    QTest::newRow("value length 0, no value")
        << peImage(versionBlock({empty, text(u"ProductName"_s, u"P"_s)})) << QString();
    // Here the length is 0 as well, but the text is there. What counts is whether bytes are left
    // inside the node, not what the length says.
    Node zeroLength = text(u"FileVersion"_s, u"2.0.1"_s);
    zeroLength.valueLength = 0;
    QTest::newRow("value length 0, text with its zero")
        << peImage(versionBlock({zeroLength, text(u"ProductName"_s, u"P"_s)})) << u"2.0.1"_s;
    Node zeroLength16 = text(u"FileVersion"_s, u"2.0.2"_s, false);
    zeroLength16.valueLength = 0;
    QTest::newRow("16-bit form, value length 0, text with its zero")
        << peImage(versionBlock({zeroLength16}, false)) << u"2.0.2"_s;
    // The chop takes the zero and the "3" and leaves "2.0." in 8 bytes. As the node is then 40
    // bytes long, the next one follows without padding, and no zero separates them.
    Node unterminated = text(u"FileVersion"_s, u"2.0.3"_s);
    unterminated.value.chop(4); // no zero, and the node ends there
    unterminated.valueLength = 0;
    QTest::newRow("value length 0, no zero inside the node")
        << peImage(versionBlock({unterminated, text(u"ProductName"_s, u"P"_s)})) << QString();
    QTest::newRow("key in other case")
        << peImage(versionBlock({text(u"FILEVERSION"_s, u"1.2"_s)})) << u"1.2"_s;
    // The key must match as a whole; a matching beginning is not enough.
    QTest::newRow("key longer than the item")
        << peImage(versionBlock({text(u"FileVersionX"_s, u"1.3"_s)})) << QString();
}

void TestVersionInfo::blockForms()
{
    QFETCH(QByteArray, image);
    QFETCH(QString, expected);
    QCOMPARE(itemsOf(image).value(FileVersion), expected);
}

void TestVersionInfo::damagedImage_data()
{
    QTest::addColumn<Patch>("patch");
    QTest::addColumn<QString>("expected");

    // The offset and value are captured by copy, because the patch runs long after this function
    // has returned.
    const auto at32 = [](qsizetype offset, quint32 value) {
        return Patch([=](QByteArray &image) { put32(image, offset, value); });
    };
    const auto at16 = [](qsizetype offset, quint16 value) {
        return Patch([=](QByteArray &image) { put16(image, offset, value); });
    };
    // Without damage the image must give its version. Otherwise the empty results below would
    // prove nothing.
    QTest::newRow("sound image") << Patch([](QByteArray &) {}) << u"1.0"_s;
    // The low byte is written first, so the file now starts with "NZ".
    QTest::newRow("no MZ") << at16(0, 0x5A4E) << QString();
    // Adding a header offset such as 24 to this value wraps round in 32 bits and would land near
    // the start of the file.
    QTest::newRow("PE header past the end") << at32(0x3C, 0xFFFFFFF0u) << QString();
    QTest::newRow("unknown optional header") << at16(peOffset + 24, 0x0107) << QString();
    // 96 bytes hold the optional header without any data directory, so the resource entry lies
    // outside it although its bytes are still in the file.
    QTest::newRow("optional header too short") << at16(peOffset + 20, 96) << QString();
    QTest::newRow("65535 sections") << at16(peOffset + 6, 0xFFFF) << QString();
    QTest::newRow("resource address outside every section")
        << at32(peOffset + 24 + 96 + 16, 0x9000) << QString();
    QTest::newRow("section raw data past the end")
        << at32(sectionHeader + 20, 0x7FFFFFF0) << QString();
    // This overwrites the second field of the root's only entry, so the root names itself as its
    // child. Following such links without a limit would never end.
    QTest::newRow("type directory points back to the root")
        << at32(rsrc + 20, 0x80000000u) << QString();
    QTest::newRow("language directory points back to the root")
        << at32(rsrc + nameDir + 20, 0x80000000u) << QString();
    // The highest bit is set where a data entry is due, so there is a further directory level
    // where none is allowed.
    QTest::newRow("data entry is a directory")
        << at32(rsrc + languageDir + 20, 0x80000000u | languageDir) << QString();
    QTest::newRow("directory offset past the section")
        << at32(rsrc + 20, 0x80000000u | 0x7FFFFFF0u) << QString();
    QTest::newRow("65535 id entries") << at16(rsrc + 14, 0xFFFF) << QString();
    QTest::newRow("data size past the end") << at32(rsrc + dataEntry + 4, 0xFFFFFFFFu) << QString();
    // The address lies 16 bytes before the section's start at 0x1000, so an unsigned subtraction
    // would wrap to a huge offset.
    QTest::newRow("data address before the section") << at32(rsrc + dataEntry, 0x0FF0) << QString();
    // The last node, VarFileInfo, is 68 bytes long, so the strings survive this cut. The result is
    // empty all the same, because the size in the data entry now reaches past the end of the file.
    QTest::newRow("truncated in the block")
        << Patch([](QByteArray &image) { image.chop(40); }) << QString();
}

void TestVersionInfo::damagedImage()
{
    QFETCH(Patch, patch);
    QFETCH(QString, expected);
    QByteArray image = peImage(plainBlock());
    patch(image);

    QTemporaryDir dir;
    QFile file(dir.filePath(u"damaged.exe"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    // Closing writes out what is still buffered, so GetVersionString finds the complete image when
    // it opens the file by name.
    file.close();
    QCOMPARE(GetVersionString(file.fileName(), FileVersion), expected);
}

void TestVersionInfo::damagedBlock_data()
{
    QTest::addColumn<Patch>("patch");
    QTest::addColumn<QString>("expected");

    // Offsets of the FileVersion node (its key is 6 bytes in) and of the
    // CompanyName node before it.
    const auto node = [](const QString &key) {
        // The 6 bytes are the header of the 32-bit form in front of the key. The offset is looked
        // up when the patch runs, in the very block that it changes.
        return [key](const QByteArray &block) { return keyOffset(block, key) - 6; };
    };
    const auto company = node(u"CompanyName"_s);
    const auto version = node(u"FileVersion"_s);
    QTest::newRow("sound block") << Patch([](QByteArray &) {}) << u"1.0"_s;
    // A walk that steps on by the child's length would stay at this node for ever. It has to stop,
    // so FileVersion behind it is not found.
    QTest::newRow("child of length 0")
        << Patch([=](QByteArray &b) { put16(b, company(b), 0); }) << QString();
    QTest::newRow("child length past the end")
        << Patch([=](QByteArray &b) { put16(b, company(b), 0xFFF0); }) << QString();
    // The changed letter makes the key "XileVersion", so the search finds no match and has to walk
    // on to the end. There the root's length must not lead it past the real data.
    QTest::newRow("root length past the end, item missing") << Patch([=](QByteArray &b) {
        put16(b, 0, 0xFFFF);
        b[keyOffset(b, u"FileVersion"_s)] = 'X';
    }) << QString();
    // The value length is 2 bytes into the node, which is 4 before the key. With this length the
    // table's children would begin far behind the block.
    QTest::newRow("table value length past the end")
        << Patch([](QByteArray &b) { put16(b, keyOffset(b, u"040904B0"_s) - 4, 0xFFFF); })
        << QString();
    // Keeps the header and 8 bytes of the key, which are the four characters "File".
    QTest::newRow("block ends inside the key")
        << Patch([=](QByteArray &b) { b.truncate(version(b) + 6 + 8); }) << QString();
    // The value starts 32 bytes into the node, after 6 of header, 24 of key with its zero and 2 of
    // padding. The cut at 34 leaves the single character "1", which must not pass for the version.
    QTest::newRow("block ends inside the value")
        << Patch([=](QByteArray &b) { b.truncate(version(b) + 6 + 24 + 4); }) << QString();
    QTest::newRow("block shorter than a header")
        << Patch([](QByteArray &b) { b.truncate(3); }) << QString();
}

void TestVersionInfo::damagedBlock()
{
    QFETCH(Patch, patch);
    QFETCH(QString, expected);
    QByteArray block = plainBlock();
    patch(block);
    // The damaged block goes straight to the item reader, without an image around it, so the
    // checks on the image cannot catch the damage first.
    const QString value = versionBlockItems(block).value(FileVersion);
    QCOMPARE(value, expected);
}

void TestVersionInfo::printVersionInfo_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("reasons"); // on the error stream

    const QString library =
        u"CompanyName=\nFileDescription=64-Bit-Bibliothek\nFileVersion=11.0.0.0\n"
        "InternalName=\nLegalCopyright=\nLegalTradeMarks=\n"
        "OriginalFileName=library64.dll\nProductName=\nProductVersion=\n"
        "Comments=\n"_s;
    const QString none = u"CompanyName=\nFileDescription=\nFileVersion=\nInternalName=\n"
                         "LegalCopyright=\nLegalTradeMarks=\nOriginalFileName=\nProductName=\n"
                         "ProductVersion=\nComments=\n"_s;
    // The file name in brackets is expected only when several files are given; a blank line then
    // separates their lists.
    const auto header = [](const QString &name) { return u'[' + fixture(name) + u"]\n"_s; };
    QTest::newRow("one file") << QStringList{fixture(u"library64.dll"_s)} << 0 << library
                              << QString();
    // The second file has a version block but no strings. That is not a failure: every item is
    // printed empty, the exit code stays 0 and the error stream stays silent.
    QTest::newRow("block without strings counts")
        << QStringList{fixture(u"library64.dll"_s), fixture(u"nostrings.exe"_s)} << 0
        << header(u"library64.dll"_s) + library + u'\n' + header(u"nostrings.exe"_s) + none
        << QString();
    // One file without version information makes the exit code 1, but the files after it are still
    // printed. The reason goes to the error stream, so the list on the output keeps its form.
    QTest::newRow("text file among them")
        << QStringList{fixture(u"plain.txt"_s), fixture(u"library64.dll"_s)} << 1
        << header(u"plain.txt"_s) + none + u'\n' + header(u"library64.dll"_s) + library
        << u"Keine Versionsangaben in \"%1\": keine Windows-Programmdatei.\n"_s.arg(
               fixture(u"plain.txt"_s));
    QTest::newRow("missing file")
        << QStringList{fixture(u"fehlt.exe"_s)} << 1 << none
        << u"Keine Versionsangaben in \"%1\": die Datei wurde nicht gefunden.\n"_s.arg(
               fixture(u"fehlt.exe"_s));
    QTest::newRow("directory") << QStringList{QStringLiteral(FIXTURE_DIR)} << 1 << none
                               << u"Keine Versionsangaben in \"%1\": das ist ein Verzeichnis.\n"_s
                                      .arg(QStringLiteral(FIXTURE_DIR));
}

void TestVersionInfo::printVersionInfo()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QFETCH(QString, reasons);
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    QCOMPARE(PrintVersionInfo(files, out, err), exitCode);
    QCOMPARE(output, expected);
    QCOMPARE(errors, reasons);
}

void TestVersionInfo::lineBreaksStayOnTheirLine()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"zeilen.exe"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(peImage(versionBlock({text(u"Comments"_s, u"eins\r\nzwei"_s)})));
    file.close();
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    QCOMPARE(PrintVersionInfo({file.fileName()}, out, err), 0);
    // The line break inside the value is printed as the four characters \r\n, so whoever reads the
    // output line by line still finds one item on each line.
    QVERIFY2(output.endsWith(u"\nComments=eins\\r\\nzwei\n"_s), qPrintable(output));
    // A single file has no header line, so the number of line ends must equal the number of items
    // exactly.
    QCOMPARE(output.count(u'\n'), versionItemCount);
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
