/*
 * Builds the settings dialog of file entries and moves values between its widgets and the caller.
 * A showing runs in a fixed order: fillFields loads the selected lines, the caller runs exec, and
 * after acceptance settings reads the widgets back. What ties the steps together is
 * m_severalLines, which fillFields sets and accept consults to judge whether an empty source means
 * "leave as is" or is an error.
 */
#include "EditFilesDialog.h"

#include "core/text/TextRules.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/OkCancelButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditFilesDialog::EditFilesDialog(const QString &applicationTitle, QWidget *parent)
    : QDialog(parent), edSrcFile(new QLineEdit), comboDestDirs(new QComboBox),
      edZieldateiname(new QLineEdit),
      chkIncludeSubdirs(new TriStateCheckBox(
          QStringLiteral("&Unterverzeichnisse und darin enhaltene Dateien einschliessen"))),
      chkFileVersionCheck(new TriStateCheckBox(
          QStringLiteral("&FileVersion mit Soll-Fileversionsdatei vergleichen"))),
      btnOK(new QPushButton(QStringLiteral("&OK"))),
      btnCancel(new QPushButton(QStringLiteral("A&bbrechen"))), m_applicationTitle(applicationTitle)
{
    setObjectName(QStringLiteral("editFilesDialog"));
    setWindowTitle(applicationTitle + QStringLiteral(" - Dateieinstellungen"));
    setModal(true);
    edSrcFile->setObjectName(QStringLiteral("edSrcFile"));
    comboDestDirs->setObjectName(QStringLiteral("comboDestDirs"));
    comboDestDirs->setEditable(true);
    // Without NoInsert, pressing Enter in the editable box would add the typed text to the list of
    // destinations.
    comboDestDirs->setInsertPolicy(QComboBox::NoInsert);
    edZieldateiname->setObjectName(QStringLiteral("edZieldateiname"));
    chkIncludeSubdirs->setObjectName(QStringLiteral("chkIncludeSubdirs"));
    chkFileVersionCheck->setObjectName(QStringLiteral("chkFileVersionCheck"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto *fields = new QFormLayout(frame);
    // The form makes each label the buddy of its field, so Alt and the
    // underlined letter go to the field.
    fields->addRow(QStringLiteral("&Quelldatei : "), edSrcFile);
    fields->addRow(QStringLiteral("&Zielverzeichnis :"), comboDestDirs);
    fields->addRow(QStringLiteral("Ziel&dateiname :"), edZieldateiname);
    fields->addRow(chkIncludeSubdirs);
    fields->addRow(chkFileVersionCheck);
    // The widgets are created without a parent; putting them into the layouts gives them to the
    // frame and the frame to the dialog, which deletes them with itself.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(OkCancelButtons(this, btnOK, btnCancel));
    // The height hint is right only once the layout holds all rows, so this stays last.
    resize(520, sizeHint().height());
}

void EditFilesDialog::fillFields(ProjectTable &dirs, const QList<FileLine> &selected)
{
    // An empty selection counts as several lines too, so constFirst below is reached only with
    // exactly one line.
    m_severalLines = selected.size() != 1;
    comboDestDirs->clear();
    // Each destination is offered in braces: a row named app becomes {app}.
    for (dirs.MoveFirst(); !dirs.AtEnd(); dirs.MoveNext())
        comboDestDirs->addItem(u'{' + dirs.ColumnText(DirsCol::name) + u'}');
    if (selected.size() != 1) {
        // The first item added to an empty combo box becomes current and fills the edit text, so
        // the text has to be set after the loop, here and in the branch for one line.
        comboDestDirs->setEditText(QString());
        edZieldateiname->clear();
        edSrcFile->clear();
        chkIncludeSubdirs->setCheckState(Qt::PartiallyChecked);
        chkFileVersionCheck->setCheckState(Qt::PartiallyChecked);
        return;
    }
    const FileLine &line = selected.constFirst();
    edSrcFile->setText(line[FilesCol::datei]);
    edZieldateiname->setText(line[FilesCol::zieldateiname]);
    chkIncludeSubdirs->setCheckState(
        HasFlag(line[FilesCol::flags], IncludeSubDirs) ? Qt::Checked : Qt::Unchecked);
    chkFileVersionCheck->setCheckState(
        HasFlag(line[FilesCol::flags], CheckFileVersion) ? Qt::Checked : Qt::Unchecked);
    comboDestDirs->setEditText(line[FilesCol::ziel]);
}

FileSettings EditFilesDialog::settings() const
{
    // The values are passed by position, so their order must match FileSettings. A box still
    // undetermined is handed on as Qt::PartiallyChecked and not reduced to yes or no.
    return {edSrcFile->text(), comboDestDirs->currentText(), edZieldateiname->text(),
            chkIncludeSubdirs->checkState(), chkFileVersionCheck->checkState()};
}

// Not the field of the last use: a typed sequence starts at the source.
void EditFilesDialog::showEvent(QShowEvent *event)
{
    edSrcFile->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

// One line always takes the field's source; several take it only when the
// field is not empty, and a field of blanks would empty every source.
void EditFilesDialog::accept()
{
    const QString source = edSrcFile->text();
    // For one line, "" is refused. For several, "" passes, because the second half is false, while
    // a few blanks are refused, because the text is not empty but trims to nothing.
    const bool emptySource =
        TrimControls(source).isEmpty() && (!m_severalLines || !source.isEmpty());
    if (emptySource) {
        MessageBox::ok(QStringLiteral("Bitte eine Quelldatei angeben."), m_applicationTitle);
        edSrcFile->setFocus(Qt::OtherFocusReason);
        // Returning without calling the base class keeps the dialog open with all entries in
        // place.
        return;
    }
    QDialog::accept();
}
