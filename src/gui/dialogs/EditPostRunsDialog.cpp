#include "EditPostRunsDialog.h"

#include "gui/widgets/FileDialog.h"
#include "gui/widgets/OkCancelButtons.h"
#include "gui/widgets/WrappingButton.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

EditPostRunsDialog::EditPostRunsDialog(const QString &applicationTitle, QWidget *parent)
    : QDialog(parent), edCmdline(new QLineEdit), edParams(new QLineEdit),
      edWorkingDir(new QLineEdit),
      chkCaptureOutput(new WrappingButton<QCheckBox>(QStringLiteral(
          "Programmausgaben in &Statusbericht umleiten (ist nur bei Konsolenanwendungen möglich "
          "und darf keine Benutzereingaben erfordern)"))),
      chkDeactivated(new QCheckBox(QStringLiteral("Vorgang &deaktivieren (nicht ausführen)"))),
      btnOK(new QPushButton(QStringLiteral("&OK"))),
      btnCancel(new QPushButton(QStringLiteral("A&bbrechen"))),
      dlgFile(FileDialog::create(QStringLiteral("dlgFile"), this)),
      dlgFolder(FileDialog::create(QStringLiteral("dlgFolder"), this))
{
    setObjectName(QStringLiteral("editPostRunsDialog"));
    setWindowTitle(applicationTitle + QStringLiteral(" - Vorgangseinstellungen"));
    setModal(true);
    edCmdline->setObjectName(QStringLiteral("edCmdline"));
    edParams->setObjectName(QStringLiteral("edParams"));
    edWorkingDir->setObjectName(QStringLiteral("edWorkingDir"));
    chkCaptureOutput->setObjectName(QStringLiteral("chkCaptureOutput"));
    chkDeactivated->setObjectName(QStringLiteral("chkDeactivated"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    dlgFile->setFileMode(QFileDialog::ExistingFile);
    // "*" and not "*.*": on Linux a file name need not have a dot.
    dlgFile->setNameFilter(QStringLiteral("Alle Dateien (*)"));
    dlgFolder->setFileMode(QFileDialog::Directory);
    dlgFolder->setOption(QFileDialog::ShowDirsOnly);

    btnCmdline = browseButton(QStringLiteral("btnCmdline"), edCmdline, false);
    btnParams = browseButton(QStringLiteral("btnParams"), edParams, false);
    btnWorkingDir = browseButton(QStringLiteral("btnWorkingDir"), edWorkingDir, true);

    auto *fields = new QGridLayout;
    const QList<std::tuple<QString, QLineEdit *, QToolButton *>> rows = {
        {QStringLiteral("Befehls&zeile"), edCmdline, btnCmdline},
        {QStringLiteral("&Parameter"), edParams, btnParams},
        {QStringLiteral("&Arbeitsverzeichnis"), edWorkingDir, btnWorkingDir}};
    for (int row = 0; row < rows.size(); ++row) {
        const auto &[caption, field, button] = rows.at(row);
        auto *label = new QLabel(caption);
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        fields->addWidget(button, row, 2);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(chkCaptureOutput);
    layout->addWidget(chkDeactivated);
    layout->addWidget(OkCancelButtons(this, btnOK, btnCancel));
    // At least the usual 516 by 187; the long box caption wraps rather than
    // widen it beyond half the screen.
    setMinimumSize(516, 187);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Makes the "…" button of one row. Its handler captures the field and the flag by value, so one
// function serves all three rows; the field pointer must stay valid as long as the button can be
// clicked. The button has no parent until the grid layout takes it over.
QToolButton *EditPostRunsDialog::browseButton(const QString &objectName, QLineEdit *field,
                                              bool folder)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(QStringLiteral("…"));
    connect(button, &QToolButton::clicked, this, [this, field, folder] {
        // The chooser is looked up at the click, through this, and not when the button is made.
        QFileDialog *dialog = folder ? dlgFolder : dlgFile;
        const QString chosen = FileDialog::exec(*dialog);
        // An empty result means that nothing was chosen; the field then keeps its text.
        if (chosen.isEmpty())
            return;
        // The chosen path replaces the whole text of the field, it is not inserted into it.
        field->setText(chosen);
        // Makes the chosen folder itself the chooser's current directory for its next opening. The
        // file chooser gets no such step.
        if (folder)
            dlgFolder->setDirectory(chosen);
    });
    return button;
}

// On cancel the caller's fields stay untouched, since they are written only after acceptance.
bool EditPostRunsDialog::edit(PostRunFields &fields)
{
    edCmdline->setText(fields.cmdline);
    edParams->setText(fields.params);
    edWorkingDir->setText(fields.workdir);
    chkCaptureOutput->setChecked(fields.captureOutput);
    chkDeactivated->setChecked(fields.deactivated);
    if (exec() != QDialog::Accepted)
        return false;
    // The order must match PostRunFields. The three texts and the two flags each share a type, so
    // swapped values would still compile.
    fields = {edCmdline->text(), edParams->text(), edWorkingDir->text(),
              chkCaptureOutput->isChecked(), chkDeactivated->isChecked()};
    return true;
}
