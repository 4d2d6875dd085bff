/*
 * Collects what to search for in the preview and hands it back as a TFindOptions.
 * ExecuteFindDialog puts the caller's options into the widgets, runs the dialog modally and reads
 * the widgets back only when it was accepted. The find button and Enter both go through
 * FindClicked, so blank text never closes the dialog with OK.
 */
#include "printing/findform.h"
#include "shell/ui/fieldnavigation.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPreviewKeresesForm::TPreviewKeresesForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Keresés"));
    auto *outer = new QVBoxLayout(this);
    SzovegEdit = new QLineEdit(this);
    // The limit also applies to text set by setOptions: anything beyond 50 characters is cut.
    SzovegEdit->setMaxLength(50);
    outer->addWidget(new QLabel(QStringLiteral("Keresett szöveg:"), this));
    outer->addWidget(SzovegEdit);
    CaseSensitive = new QCheckBox(QStringLiteral("Kis- és nagybetűk megkülönböztetése"), this);
    FromCurrentPage = new QCheckBox(QStringLiteral("Aktuális laptól kezdve keressen"), this);
    outer->addWidget(CaseSensitive);
    outer->addWidget(FromCurrentPage);
    // The order matters: an entry's index is the number stored in TFindOptions::mode.
    const char *const modes[] = {"Részleges egyezőség a szöveg elején", "Részleges egyezőség bárhol",
                                 "Pontos kifejezésre keresés"};
    for (int i = 0; i < 3; ++i) {
        Modes[i] = new QRadioButton(QString::fromUtf8(modes[i]), this);
        outer->addWidget(Modes[i]);
    }
    auto *note = new QLabel(QStringLiteral("Összegeket úgy adjon meg, ahogy a lapon látszanak: szóközzel vagy "
                                           "ponttal tagolva."),
                            this);
    note->setWordWrap(true);
    outer->addWidget(note);
    auto *buttons = new QHBoxLayout;
    auto *find = new QPushButton(QStringLiteral("Keresés [Enter]"), this);
    auto *cancel = new QPushButton(QStringLiteral("Kilépés [Esc]"), this);
    find->setDefault(true);
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(find, &QPushButton::clicked, this, &TPreviewKeresesForm::FindClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the widgets created above, and leaves one match mode checked from the start.
    setOptions(TFindOptions());
    RadioGroupKeys(this);
}

void TPreviewKeresesForm::setOptions(const TFindOptions &options)
{
    SzovegEdit->setText(options.text);
    CaseSensitive->setChecked(options.caseSensitive);
    FromCurrentPage->setChecked(options.fromCurrentPage);
    // A mode out of range goes to the nearest button, so 7 checks Modes[2]; checking one unchecks
    // its siblings.
    Modes[qBound(0, options.mode, 2)]->setChecked(true);
}

TFindOptions TPreviewKeresesForm::options() const
{
    TFindOptions o;
    o.text = SzovegEdit->text().trimmed();
    o.caseSensitive = CaseSensitive->isChecked();
    o.fromCurrentPage = FromCurrentPage->isChecked();
    // The index of the checked button becomes the mode, the reverse of setOptions.
    for (int i = 0; i < 3; ++i)
        if (Modes[i]->isChecked())
            o.mode = i;
    return o;
}

void TPreviewKeresesForm::FindClicked()
{
    if (!SzovegEdit->text().trimmed().isEmpty())
        accept();
}

void TPreviewKeresesForm::keyPressEvent(QKeyEvent *event)
{
    // Handled here so that Enter meets the same blank-text check as the button; other keys, Esc
    // included, stay with QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        FindClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ExecuteFindDialog(TFindOptions &options, QWidget *parent)
{
    TPreviewKeresesForm form(parent);
    form.setOptions(options);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so a cancelled dialog leaves the caller's options as they were.
    options = form.options();
    return true;
}
