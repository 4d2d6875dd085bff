#include "periodend/vatsettlementform.h"

#include "controls/maskededit.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace periodend {

TAFAElszamolForm::TAFAElszamolForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ÁFA elszámolás (ezer Ft-ban)"));
    static const char *labels[8] = {"Előző időszakról beszámítható csökkentő tétel:", "Tárgyidőszaki áfa egyenleg:",
                                    "Tárgyidőszakban elszámolandó adó:", "Befizetendő adó::",
                                    "Kifizetetlen szállítói számlák::", "Bevételek összesen:",
                                    "Visszaigényelhető adó:", "Következő időszakra átvihető követelés:"};
    auto *grid = new QGridLayout;
    auto *keys = new TBiDirKeys(this);
    for (int i = 0; i < 8; ++i) {
        auto *label = new QLabel(QString::fromUtf8(labels[i]), this);
        auto *edit = new TMaskedEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->SetMask(QStringLiteral("#.###.###.##9"));
        edit->SetNegativeEnable(true);
        edit->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->SetAsInteger(0);
        edit->Loaded();
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        Edits[size_t(i)] = edit;
        // The revenue total is carried through unchanged and not shown.
        if (i == 5) {
            label->hide();
            edit->hide();
            edit->setEnabled(false);
        }
        if (i == 1 || i == 2 || i == 3) edit->setEnabled(false);
    }
    Edits[7]->setEnabled(false);
    for (TMaskedEdit *e : Edits) keys->attach(e);
    keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // A refused amount keeps the key: the focus stays on the field to correct.
        if (enter && (field == Edits[0] || field == Edits[4] || field == Edits[6])) return !Recompute();
        return false;
    };
    WarningLabel = new QLabel(QStringLiteral("Az elszámolandó adó negatív, de nem kérte a  szállítói számlák gyűjtését!"), this);
    WarningLabel->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    WarningLabel->hide();
    OkButton = KeyButton(this, QStringLiteral("Listázás [PgDn]"), "OkButton");
    ExitButton = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ExitButton");
    BindStoreAndExitKeys(this, OkButton, [this] {
        if (Recompute()) accept();
    }, ExitButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(ExitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(WarningLabel);
    layout->addLayout(buttons);
}

void TAFAElszamolForm::SetSettlement(const reports::TVatSettlementAmounts &amounts) { m_settlement.Amounts = amounts; }

void TAFAElszamolForm::ShowNegativeTaxWarning(bool suppliersCollected)
{
    m_suppliersCollected = suppliersCollected;
    WarningLabel->setVisible(NegativeTaxWarning(m_settlement.Amounts, suppliersCollected));
}

void TAFAElszamolForm::SetUnpaidSupplierInvoices(qint64 thousands) { m_settlement.UnpaidSupplierInvoices = thousands; }

void TAFAElszamolForm::SetCarriedIn(std::optional<qint64> thousands) { m_settlement.CarriedIn = thousands; }

void TAFAElszamolForm::ShowValues()
{
    for (size_t i = 0; i < Edits.size(); ++i) Edits[i]->SetAsInteger(int(m_settlement.Amounts[i]));
    m_settlement.Shown();
    const bool open = m_settlement.ClaimEditable();
    Edits[4]->setEnabled(open);
    Edits[6]->setEnabled(open);
    Edits[7]->setEnabled(open);
    // The warning speaks of the figures shown: a deduction typed since may have made the tax
    // to settle positive (or negative).
    if (m_suppliersCollected) WarningLabel->setVisible(NegativeTaxWarning(m_settlement.Amounts, *m_suppliersCollected));
}

void TAFAElszamolForm::ReadValues()
{
    for (size_t i = 0; i < Edits.size(); ++i) m_settlement.Amounts[i] = Edits[i]->GetAsInteger();
}

bool TAFAElszamolForm::Recompute()
{
    ReadValues();
    const TVatSettlementRefusal refusal = m_settlement.Refusal();
    if (!refusal.ok()) return WarnAndFocus(refusal.Message, Edits[size_t(refusal.Amount)], false);
    m_settlement.CarriedClaimEditable = Edits[7]->isEnabled();
    m_settlement.Recompute();
    ShowValues();
    return true;
}

bool ShowVatSettlement(reports::TVatSettlementAmounts &amounts, bool suppliersCollected, qint64 unpaidVatForints,
                       std::optional<qint64> carriedIn, QWidget *parent)
{
    TAFAElszamolForm form(parent);
    form.SetSettlement(amounts);
    form.SetCarriedIn(carriedIn);
    form.ShowNegativeTaxWarning(suppliersCollected);
    form.SetUnpaidSupplierInvoices(UnpaidThousands(unpaidVatForints));
    form.ShowValues();
    CenterOnScreen(&form);
    const bool ok = form.exec() == QDialog::Accepted;
    form.ReadValues();
    amounts = form.Settlement().Amounts;
    return ok;
}

} // namespace periodend
