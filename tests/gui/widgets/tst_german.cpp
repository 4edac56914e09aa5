// The program's boxes and Qt's file choosers speak German whatever the
// system's language is (tests run with LANG=C.UTF-8): the boxes also without
// Qt's own translation, the choosers with the one that start-up installs.
#include "gui/QtTranslation.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs show (which opens a modal dialog of type T) and, once the dialog is up,
// reads it with look and closes it with close.
template <typename T>
void whileOpen(const std::function<void()> &show, const std::function<void(T *)> &look,
               const std::function<void(T *)> &close)
{
    // Stays false if show returns without a visible modal T having been found, so a dialog that
    // never opened fails the test instead of passing unread.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before look and close run, so that an event loop started by either cannot tick
        // again and handle the dialog twice.
        poll.stop();
        seen = true;
        // A failing QCOMPARE in look returns from that lambda only; close still runs, so show can
        // return and the test does not hang.
        look(dialog);
        close(dialog);
    });
    // Started before show, which blocks in the dialog's own event loop; the ticks arrive inside
    // that loop.
    poll.start();
    show();
    QVERIFY(seen);
}

QStringList buttonTexts(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    // Makes the result independent of the order in which the box lists its buttons; expected lists
    // must be sorted too, "&Ja" before "&Nein".
    texts.sort();
    return texts;
}

} // namespace

class TestGerman : public QObject
{
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();
    void fileChoosers_data();
    void fileChoosers();

private:
    void useQtTranslation(bool translated);
    // Shared by all rows and tests and never reset: once the translation is in, it stays for the
    // rest of the run.
    bool m_installed = false;
};

void TestGerman::useQtTranslation(bool translated)
{
    // Qt Test runs slots in declaration order and rows as added: false installs nothing, true
    // installs, and fileChoosers then finds it done. Declaring fileChoosers before boxes would
    // make the first row of boxes fail here.
    QVERIFY2(!m_installed || translated, "rows without the translation must come first");
    if (translated && !m_installed) {
        m_installed = InstallGermanQtTranslation();
        QVERIFY2(m_installed, "qtbase_de missing: tools/setup installs qt6-translations-l10n");
    }
}

void TestGerman::boxes_data()
{
    QTest::addColumn<bool>("translated");
    QTest::newRow("ohne Qt-Übersetzung") << false;
    QTest::newRow("mit Qt-Übersetzung") << true;
}

void TestGerman::boxes()
{
    QFETCH(bool, translated);
    useQtTranslation(translated);
    // Starts as true, the opposite of what clicking No must give, so the check below fails if the
    // answer is never assigned.
    bool answer = true;
    whileOpen<QMessageBox>(
        [&] { answer = MessageBox::question(QStringLiteral("Frage?"), QStringLiteral("Abfrage")); },
        [](QMessageBox *box) {
            QCOMPARE(buttonTexts(box),
                     QStringList({QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        },
        [](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    QVERIFY(!answer);
    whileOpen<QMessageBox>(
        [] { MessageBox::ok(QStringLiteral("Fertig"), QStringLiteral("Zielwerk")); },
        [](QMessageBox *box) { QCOMPARE(buttonTexts(box), QStringList{QStringLiteral("OK")}); },
        [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
}

void TestGerman::fileChoosers_data()
{
    QTest::addColumn<QFileDialog::AcceptMode>("mode");
    QTest::addColumn<QFileDialog::FileMode>("files");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accept");
    QTest::newRow("Öffnen") << QFileDialog::AcceptOpen << QFileDialog::ExistingFile
                            << QStringLiteral("Datei&name:") << QStringLiteral("&Öffnen");
    QTest::newRow("Speichern") << QFileDialog::AcceptSave << QFileDialog::AnyFile
                               << QStringLiteral("Datei&name:") << QStringLiteral("S&peichern");
    // Same accept mode as the first row; the Directory file mode alone changes the name label and
    // the accept button.
    QTest::newRow("Verzeichnis") << QFileDialog::AcceptOpen << QFileDialog::Directory
                                 << QStringLiteral("Verzeichnis:") << QStringLiteral("&Auswählen");
}

void TestGerman::fileChoosers()
{
    QFETCH(QFileDialog::AcceptMode, mode);
    QFETCH(QFileDialog::FileMode, files);
    QFETCH(QString, name);
    QFETCH(QString, accept);
    // Needed in each row although boxes normally installed it already: fileChoosers can also be
    // run alone.
    useQtTranslation(true);
    QWidget parent;
    QFileDialog *chooser = FileDialog::create(QStringLiteral("dlgTest"), &parent);
    chooser->setAcceptMode(mode);
    chooser->setFileMode(files);
    // The comparison inside show finishes only after reject has closed the chooser; a cancelled
    // choice must come back as an empty string.
    whileOpen<QFileDialog>(
        [&] { QCOMPARE(FileDialog::exec(*chooser), QString()); },
        [&](QFileDialog *shown) {
            QCOMPARE(shown->labelText(QFileDialog::LookIn), QStringLiteral("Suchen in:"));
            QCOMPARE(shown->labelText(QFileDialog::FileName), name);
            QCOMPARE(shown->labelText(QFileDialog::FileType), QStringLiteral("Dateien des Typs:"));
            QCOMPARE(shown->labelText(QFileDialog::Accept), accept);
            QCOMPARE(shown->labelText(QFileDialog::Reject), QStringLiteral("Abbrechen"));
        },
        [](QFileDialog *shown) { shown->reject(); });
}

QTEST_MAIN(TestGerman)
#include "tst_german.moc"
