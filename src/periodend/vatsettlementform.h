#pragma once
// The VAT settlement dialog of a final VAT list ("ÁFA elszámolás (ezer Ft-ban)"): the eight
// amounts in thousands of forints; Enter in an editable amount and PgDn recompute them, PgDn
// confirms, Esc leaves. The figures are decided by TVatSettlement.
#include "periodend/vatsettlementlogic.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class TMaskedEdit;

namespace periodend {

class TAFAElszamolForm : public QDialog {
    Q_OBJECT
public:
    explicit TAFAElszamolForm(QWidget *parent = nullptr);

    void SetSettlement(const reports::TVatSettlementAmounts &amounts);
    // The warning that the tax to settle is negative while the unpaid supplier invoices were not
    // collected; it follows the figures at every recompute from then on.
    void ShowNegativeTaxWarning(bool suppliersCollected);
    void SetUnpaidSupplierInvoices(qint64 thousands);
    // The claim carried in from the previous return (thousands); none without an earlier return.
    void SetCarriedIn(std::optional<qint64> thousands);
    // The amounts into the edits; the unpaid invoices, the refund and the carried claim are
    // editable while nothing is to pay.
    void ShowValues();
    // The edits back into the amounts.
    void ReadValues();
    // Reads and recomputes the amounts; a typed amount the settlement cannot take is refused
    // with a message naming its field, which gets the focus (false; nothing recomputed).
    bool Recompute();

    const TVatSettlement &Settlement() const { return m_settlement; }

    std::array<TMaskedEdit *, 8> Edits{};
    QLabel *WarningLabel = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *ExitButton = nullptr;

private:
    TVatSettlement m_settlement;
    std::optional<bool> m_suppliersCollected;
};

// Shows the dialog on the amounts of a VAT list; the amounts are read back whatever the
// answer. True when confirmed.
bool ShowVatSettlement(reports::TVatSettlementAmounts &amounts, bool suppliersCollected, qint64 unpaidVatForints,
                       std::optional<qint64> carriedIn, QWidget *parent);

} // namespace periodend
