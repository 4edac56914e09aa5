#include "EditFilesDialog.h"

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
          QStringLiteral("Unterverzeichnisse und darin enhaltene Dateien einschliessen"))),
      chkFileVersionCheck(new TriStateCheckBox(
          QStringLiteral("FileVersion mit Soll-Fileversionsdatei vergleichen"))),
      btnOK(new QPushButton(QStringLiteral("&OK"))),
      btnCancel(new QPushButton(QStringLiteral("A&bbrechen")))
{
    setObjectName(QStringLiteral("editFilesDialog"));
    setWindowTitle(applicationTitle + QStringLiteral(" - Dateieinstellungen"));
    setModal(true);
    edSrcFile->setObjectName(QStringLiteral("edSrcFile"));
    comboDestDirs->setObjectName(QStringLiteral("comboDestDirs"));
    comboDestDirs->setEditable(true);
    comboDestDirs->setInsertPolicy(QComboBox::NoInsert);
    edZieldateiname->setObjectName(QStringLiteral("edZieldateiname"));
    chkIncludeSubdirs->setObjectName(QStringLiteral("chkIncludeSubdirs"));
    chkFileVersionCheck->setObjectName(QStringLiteral("chkFileVersionCheck"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto *fields = new QFormLayout(frame);
    fields->addRow(QStringLiteral("Quelldatei : "), edSrcFile);
    fields->addRow(QStringLiteral("Zielverzeichnis :"), comboDestDirs);
    fields->addRow(QStringLiteral("Zieldateiname :"), edZieldateiname);
    fields->addRow(chkIncludeSubdirs);
    fields->addRow(chkFileVersionCheck);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(OkCancelButtons(this, btnOK, btnCancel));
    resize(520, sizeHint().height());
}

void EditFilesDialog::fillFields(ProjectTable &dirs, const QList<FileLine> &selected)
{
    comboDestDirs->clear();
    for (dirs.MoveFirst(); !dirs.AtEnd(); dirs.MoveNext())
        comboDestDirs->addItem(u'{' + dirs.ColumnText(DirsCol::name) + u'}');
    if (selected.size() != 1) {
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
    return {edSrcFile->text(), comboDestDirs->currentText(), edZieldateiname->text(),
            chkIncludeSubdirs->checkState(), chkFileVersionCheck->checkState()};
}
