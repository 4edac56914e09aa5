/*
 * Checks how the OEM code page is read from a Wine prefix's system.reg. Each row supplies registry
 * text, the test writes it into a new prefix, and WineOemCodePage must return the number or 0
 * where there is no usable value.
 */
#include "WinePrefixFixture.h"
#include "core/system/WineCodePage.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The key as Wine 8.0 writes it in a new prefix's system.reg.
QByteArray codePageKey(const QByteArray &values)
{
    // The doubled backslashes reach the file as pairs. The text in values must end its own line,
    // because "MACCP" follows directly.
    return "\n[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage] 1799032749\n"
           "#time=1dd9bfa5d0bbeae\n\"10000\"=\"c_10000.nls\"\n\"ACP\"=\"1252\"\n" +
           values + "\"MACCP\"=\"10000\"\n";
}

} // namespace

class TestWineCodePage : public QObject
{
    Q_OBJECT

private slots:
    void oemCodePage_data();
    void oemCodePage();
};

void TestWineCodePage::oemCodePage_data()
{
    QTest::addColumn<std::optional<QByteArray>>("sections"); // nullopt: no prefix
    QTest::addColumn<int>("expected");
    QTest::newRow("850") << std::optional(codePageKey("\"OEMCP\"=\"850\"\n")) << 850;
    QTest::newRow("437") << std::optional(codePageKey("\"OEMCP\"=\"437\"\n")) << 437;
    // "ACP" is still there with 1252, so 0 also shows that it doesn't stand in for the missing
    // "OEMCP".
    QTest::newRow("Wert fehlt") << std::optional(codePageKey("")) << 0;
    QTest::newRow("Schlüssel fehlt") << std::optional(InnoSetupRegistration) << 0;
    QTest::newRow("keine Zahl") << std::optional(codePageKey("\"OEMCP\"=\"OEM\"\n")) << 0;
    QTest::newRow("negativ") << std::optional(codePageKey("\"OEMCP\"=\"-850\"\n")) << 0;
    // Hexadecimal 352 is 850, yet the result is 0: only a string value counts.
    QTest::newRow("keine Zeichenkette")
        << std::optional(codePageKey("\"OEMCP\"=dword:00000352\n")) << 0;
    QTest::newRow("kein Präfix") << std::optional<QByteArray>() << 0;
}

void TestWineCodePage::oemCodePage()
{
    QFETCH(std::optional<QByteArray>, sections);
    QFETCH(int, expected);
    const WinePrefixFixture prefix;
    if (sections)
        QVERIFY(prefix.writeSystemReg(*sections));
    QCOMPARE(WineOemCodePage(), expected);
}

QTEST_GUILESS_MAIN(TestWineCodePage)
#include "tst_winecodepage.moc"
