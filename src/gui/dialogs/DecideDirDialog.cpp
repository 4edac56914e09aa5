#include "DecideDirDialog.h"

#include "gui/widgets/OkCancelButtons.h"
#include "gui/widgets/WrappingButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DecideDirDialog::DecideDirDialog(const QString &applicationTitle, QWidget *parent)
    : QDialog(parent), edDirname(new QLineEdit), grpDirDecider(new QGroupBox),
      rbDirFiles(new WrappingButton<QRadioButton>(QStringLiteral(
          "Gewähltes Verzeichnis inkl. aller Unterverzeichnisse und Dateien &einzeln aufnehmen"))),
      rbDirOnly(new QRadioButton(QStringLiteral("&Nur gewähltes Verzeichnis selbst aufnehmen"))),
      chkIncludeSubDirs(new QCheckBox(QStringLiteral("Einschliesslich aller &Unterverzeichnisse"))),
      btnOK(new QPushButton(QStringLiteral("&OK"))),
      btnCancel(new QPushButton(QStringLiteral("A&bbrechen")))
{
    setObjectName(QStringLiteral("decideDirDialog"));
    setWindowTitle(applicationTitle + QStringLiteral(" - Verzeichnisbestätigung"));
    setModal(true);
    edDirname->setObjectName(QStringLiteral("edDirname"));
    edDirname->setReadOnly(true);
    grpDirDecider->setObjectName(QStringLiteral("grpDirDecider"));
    rbDirFiles->setObjectName(QStringLiteral("rbDirFiles"));
    rbDirOnly->setObjectName(QStringLiteral("rbDirOnly"));
    chkIncludeSubDirs->setObjectName(QStringLiteral("chkIncludeSubDirs"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *choices = new QButtonGroup(this);
    choices->addButton(rbDirFiles, 0);
    choices->addButton(rbDirOnly, 1);
    connect(choices, &QButtonGroup::idToggled, this, &DecideDirDialog::grpDirDeciderClicked);

    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(QStringLiteral("Aktuelles &Verzeichnis:"));
    nameLabel->setBuddy(edDirname);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(edDirname, 1);
    auto *choiceLayout = new QVBoxLayout(grpDirDecider);
    choiceLayout->addWidget(rbDirFiles);
    choiceLayout->addWidget(rbDirOnly);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(grpDirDecider);
    layout->addWidget(chkIncludeSubDirs);
    layout->addWidget(OkCancelButtons(this, btnOK, btnCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DirectoryDecision DecideDirDialog::decide(const QString &directoryName)
{
    edDirname->setText(directoryName);
    // Filled in even after a cancel, so confirmed has to be checked first. Ticking the box under
    // the second choice and then returning to the first gives eachFile true with includeSubDirs
    // still true.
    DirectoryDecision decision;
    decision.confirmed = exec() == QDialog::Accepted;
    decision.eachFile = itemIndex() == 0;
    decision.includeSubDirs = chkIncludeSubDirs->isChecked();
    return decision;
}

int DecideDirDialog::itemIndex() const
{
    // With neither button checked, as before the first showing, this gives 0.
    return rbDirOnly->isChecked() ? 1 : 0;
}

void DecideDirDialog::showEvent(QShowEvent *event)
{
    fillFields();
    QDialog::showEvent(event);
}

// The read-only name is no place to start: the focus goes to the first choice.
void DecideDirDialog::fillFields()
{
    rbDirFiles->setFocus(Qt::OtherFocusReason);
    rbDirFiles->setChecked(true);
    chkIncludeSubDirs->setChecked(false);
    // Set explicitly, because no toggle is reported when the first choice was already checked.
    chkIncludeSubDirs->setEnabled(false);
}

// Disabling leaves the tick as it is; the first choice ignores the box.
void DecideDirDialog::grpDirDeciderClicked()
{
    chkIncludeSubDirs->setEnabled(itemIndex() == 1);
}
