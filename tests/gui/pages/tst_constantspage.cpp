// The constants page as the user sees it: a value, or in its place why the
// value is empty, told apart from a value by its colour.
#include "WinePrefixFixture.h"
#include "core/project/Project.h"
#include "gui/pages/ConstantsPage.h"

#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

class TestConstantsPage : public QObject
{
    Q_OBJECT

private slots:
    void innoSetupRow_data();
    void innoSetupRow();
};

void TestConstantsPage::innoSetupRow_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("shown"); // "$PREFIX": the prefix's path
    QTest::addColumn<bool>("reason");
    QTest::newRow("registriert") << true << uR"(C:\Program Files (x86)\Inno Setup 6)"_s << false;
    QTest::newRow("kein Präfix") << false << u"(kein Wine-Präfix unter $PREFIX)"_s << true;
}

void TestConstantsPage::innoSetupRow()
{
    QFETCH(bool, registered);
    QFETCH(QString, shown);
    QFETCH(bool, reason);
    const WinePrefixFixture prefix;
    if (registered)
        QVERIFY(prefix.writeSystemReg(InnoSetupRegistration));
    ConstantsPage page;
    Project project;
    page.showConstants(project);
    const QTreeWidgetItem *row = page.listViewConstants->topLevelItem(6);
    QCOMPARE(row->text(0), u"{%INNOSETUPPATH%}"_s);
    QCOMPARE(row->text(1), shown.replace(u"$PREFIX"_s, prefix.path()));
    const QBrush reasonBrush = page.listViewConstants->palette().brush(QPalette::PlaceholderText);
    QCOMPARE(row->foreground(1) == reasonBrush, reason);
    QCOMPARE(page.listViewConstants->topLevelItem(0)->foreground(1) == reasonBrush, false);
}

QTEST_MAIN(TestConstantsPage)
#include "tst_constantspage.moc"
