// The post-copy operation editor's logic: the fields it shows, the flags it
// stores, and the row it creates on an empty table.
#include "core/postrun/PostRunEditing.h"
#include "core/project/Project.h"

#include <QTest>

// A callback takes the place of the dialog: it receives the fields, may change them, and its
// return value says whether the user confirmed.
class TestPostRunEditing : public QObject
{
    Q_OBJECT

private slots:
    void editPostRun_data();
    void editPostRun();
    void editPostRunOnEmptyTable();
};

void TestPostRunEditing::editPostRun_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<bool>("deactivated");
    QTest::addColumn<QString>("storedFlags");
    // The stored flags are built anew from the two switches, so the lower-case word comes back in
    // the standard spelling.
    QTest::newRow("andere Schreibweise")
        << QStringLiteral("deactivated") << true << false << true << QStringLiteral("Deactivated");
    // A word that belongs to neither switch is lost on confirming.
    QTest::newRow("fremdes Wort fällt weg") << QStringLiteral("Fremd CaptureOutput") << true << true
                                            << false << QStringLiteral("CaptureOutput");
    QTest::newRow("beide") << QString() << true << true << true
                           << QStringLiteral("CaptureOutput Deactivated");
    // Cancelling leaves the stored text alone, even the unknown word, although the callback has
    // changed the fields.
    QTest::newRow("Abbrechen") << QStringLiteral("Fremd") << false << true << true
                               << QStringLiteral("Fremd");
}

void TestPostRunEditing::editPostRun()
{
    QFETCH(QString, flags);
    QFETCH(bool, confirm);
    QFETCH(bool, capture);
    QFETCH(bool, deactivated);
    QFETCH(QString, storedFlags);
    Project project;
    project.tblPostRuns.InsertRow({QStringLiteral("9"), QStringLiteral("/b/last")});
    project.tblPostRuns.InsertRow({QStringLiteral("5"), QStringLiteral("{%INNOSETUPPATH%}/iscc"),
                                   QStringLiteral(" -q "), QStringLiteral("/w"), flags});
    // Has to land on the row with Nr 5, which the check on Nr below confirms.
    project.tblPostRuns.MoveTo(1);
    // Cleared so that the final check sees only what EditPostRun does to it.
    project.ProjectModified = false;
    PostRunFields shown;
    EditPostRun(project, [&](PostRunFields &fields) {
        shown = fields;
        // The trailing blank must be gone in the stored row.
        fields.cmdline = QStringLiteral("/neu ");
        fields.captureOutput = capture;
        fields.deactivated = deactivated;
        return confirm;
    });
    QCOMPARE(shown.cmdline, QStringLiteral("{%INNOSETUPPATH%}/iscc"));
    // The row holds " -q ", so the fields are shown trimmed.
    QCOMPARE(shown.params, QStringLiteral("-q"));
    QCOMPARE(shown.deactivated, HasFlag(flags, Deactivated));
    QCOMPARE(project.tblPostRuns.ColumnText(PostRunsCol::Nr), QStringLiteral("5"));
    QCOMPARE(project.tblPostRuns.ColumnText(PostRunsCol::flags), storedFlags);
    QCOMPARE(project.tblPostRuns.ColumnText(PostRunsCol::cmdline),
             confirm ? QStringLiteral("/neu") : QStringLiteral("{%INNOSETUPPATH%}/iscc"));
    QCOMPARE(project.ProjectModified, confirm);
}

// The callback returns false, yet the new row with Nr 1 stays in the table and the project counts
// as modified.
void TestPostRunEditing::editPostRunOnEmptyTable()
{
    Project project;
    bool opened = false;
    EditPostRun(project, [&](PostRunFields &) {
        opened = true;
        return false;
    });
    QVERIFY(opened);
    QCOMPARE(project.tblPostRuns.RowCount(), 1);
    QCOMPARE(project.tblPostRuns.ColumnText(PostRunsCol::Nr), QStringLiteral("1"));
    QCOMPARE(project.tblPostRuns.ColumnText(PostRunsCol::cmdline), QString());
    QVERIFY(project.ProjectModified);
}

QTEST_GUILESS_MAIN(TestPostRunEditing)
#include "tst_postrunediting.moc"
