/*
 * Builds two modal dialogs, one for margins and one for printer, copies and page range, and runs
 * the latter for a caller. Widgets hold choices in progress, while m_values holds the accepted set
 * together with the margins, which have no widget in the print dialog. ExecutePrintSetup loads the
 * caller's values and changes them when the dialog closes with OK, so leaving it otherwise drops
 * everything, changed margins included.
 */
#include "printing/printsetupform.h"
#include "shell/ui/fieldnavigation.h"

#include "shell/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TMargokForm::TMargokForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Margók beállítása"));
    auto *form = new QFormLayout(this);
    // The order left, top, right, bottom is also the index order setMargins and margins rely on.
    const char *const labels[] = {"&Bal margó (mm):", "&Felső margó (mm):", "&Jobb margó (mm):", "&Alsó margó (mm):"};
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QSpinBox(this);
        // setValue clamps to this range, so a margin of 120 set from outside comes back as 99.
        m_edits[i]->setRange(-20, 99);
        form->addRow(QString::fromUtf8(labels[i]), m_edits[i]);
    }
    auto *ok = new QPushButton(QStringLiteral("Beállítás [PgDn]"), this);
    auto *cancel = new QPushButton(QStringLiteral("Kilépés [Esc]"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMargokForm::setMargins(int left, int top, int right, int bottom)
{
    const int v[] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i)
        m_edits[i]->setValue(v[i]);
}

void TMargokForm::margins(int &left, int &top, int &right, int &bottom) const
{
    left = m_edits[0]->value();
    top = m_edits[1]->value();
    right = m_edits[2]->value();
    bottom = m_edits[3]->value();
}

TPreviewPrintForm::TPreviewPrintForm(const QStringList &printers, const QString &current, QWidget *parent)
    : QDialog(parent), m_current(current)
{
    setWindowTitle(QStringLiteral("Nyomtatási beállítások"));
    // The dialog's own starting values, replaced by setValues.
    m_values.marginLeft = 5;
    m_values.marginTop = 10;
    m_values.marginRight = 5;
    m_values.marginBottom = 15;
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    PrinterCombo = new QComboBox(this);
    PrinterCombo->addItems(printers);
    form->addRow(QStringLiteral("Nyomtató:"), PrinterCombo);
    PeldanyEdit = new QSpinBox(this);
    PeldanyEdit->setRange(1, 9);
    form->addRow(QStringLiteral("Példányszám:"), PeldanyEdit);
    AllPages = new QRadioButton(QStringLiteral("Minden oldal"), this);
    CurrentPage = new QRadioButton(QStringLiteral("Aktuális oldal"), this);
    // The three buttons share this dialog as parent, which makes them exclusive although they sit
    // in different layouts.
    PageNumbers = new QRadioButton(QStringLiteral("Oldalak:"), this);
    PagesEdit = new QLineEdit(this);
    outer->addWidget(AllPages);
    outer->addWidget(CurrentPage);
    auto *pages = new QHBoxLayout;
    pages->addWidget(PageNumbers);
    pages->addWidget(PagesEdit);
    outer->addLayout(pages);
    auto *buttons = new QHBoxLayout;
    auto *print = new QPushButton(QStringLiteral("Nyomtatás [PgDn]"), this);
    auto *margins = new QPushButton(QStringLiteral("Margók [F11]"), this);
    auto *cancel = new QPushButton(QStringLiteral("Kilépés [Esc]"), this);
    for (QPushButton *b : {print, margins, cancel}) {
        // An auto-default button would take Enter, which keyPressEvent uses to move to the next
        // field.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &TPreviewPrintForm::PrintClicked);
    connect(margins, &QPushButton::clicked, this, &TPreviewPrintForm::MarginsClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QRadioButton *r : {AllPages, CurrentPage, PageNumbers})
        connect(r, &QRadioButton::toggled, this, [this] { updatePagesEdit(); });
    RadioGroupKeys(this);
    // Comes last because it needs the widgets and the toggled connections; it also checks the
    // first radio button.
    setValues(m_values);
}

void TPreviewPrintForm::setValues(const TPrintSetupValues &values)
{
    m_values = values;
    // findText compares exactly, case included. With no printers at all the box stays without a
    // selection and its text is empty.
    int index = PrinterCombo->findText(values.printerName);
    if (values.printerName.isEmpty() || index < 0)
        index = PrinterCombo->findText(m_current);
    PrinterCombo->setCurrentIndex(index < 0 ? 0 : index);
    PeldanyEdit->setValue(qBound(1, values.copies, 9));
    // Indexed by the Range value, so the order must follow the enum's 0, 1, 2.
    QRadioButton *range[] = {AllPages, CurrentPage, PageNumbers};
    range[values.range]->setChecked(true);
    PagesEdit->setText(values.selectedPages);
    // Checking a button that is already checked emits no toggled signal, so the field is updated
    // here too.
    updatePagesEdit();
}

void TPreviewPrintForm::updatePagesEdit()
{
    PagesEdit->setEnabled(PageNumbers->isChecked());
    // isVisible keeps setValues from taking the focus before the dialog is shown.
    if (PageNumbers->isChecked() && isVisible())
        PagesEdit->setFocus();
}

void TPreviewPrintForm::PrintClicked()
{
    // Works on a copy that already has the margins; a failed check leaves m_values as it was.
    TPrintSetupValues v = m_values;
    v.printerName = PrinterCombo->currentText();
    v.copies = PeldanyEdit->value();
    v.range = PageNumbers->isChecked() ? TPrintSetupValues::PageNumbers
        : CurrentPage->isChecked()     ? TPrintSetupValues::CurrentPage
                                       : TPrintSetupValues::AllPages;
    v.selectedPages = PagesEdit->text().trimmed();
    const QString warning = CheckPrintSetup(v);
    if (!warning.isEmpty()) {
        ShowWarning(warning, QStringLiteral("Figyelmeztetés"));
        // The warning arises with PageNumbers chosen, so the field is enabled and can take the
        // focus.
        PagesEdit->setFocus();
        return;
    }
    m_values = v;
    accept();
}

void TPreviewPrintForm::MarginsClicked()
{
    TMargokForm form(this);
    form.setMargins(m_values.marginLeft, m_values.marginTop, m_values.marginRight, m_values.marginBottom);
    // The margins go straight into m_values, without waiting for the print button.
    if (form.exec() == QDialog::Accepted)
        form.margins(m_values.marginLeft, m_values.marginTop, m_values.marginRight, m_values.marginBottom);
}

void TPreviewPrintForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: PrintClicked(); return;
    case Qt::Key_F11: MarginsClicked(); return;
    // Enter steps through the fields instead of pressing a default button; Escape reaches QDialog,
    // which rejects.
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    default: QDialog::keyPressEvent(event);
    }
}

bool ExecutePrintSetup(TPrintSetupValues &values, const QStringList &printers, const QString &current, QWidget *parent)
{
    TPreviewPrintForm form(printers, current, parent);
    form.setValues(values);
    if (form.exec() != QDialog::Accepted)
        return false;
    values = form.values();
    return true;
}
