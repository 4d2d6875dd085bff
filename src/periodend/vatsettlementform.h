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
    void ShowNegativeTaxWarning(bool suppliersCollected);
    void SetUnpaidSupplierInvoices(qint64 thousands);
    // The claim carried in from the previous return (thousands).
    void SetCarriedIn(qint64 thousands);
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
};

// Shows the dialog on the amounts of a VAT list; the amounts are read back whatever the
// answer. True when confirmed.
bool ShowVatSettlement(reports::TVatSettlementAmounts &amounts, bool suppliersCollected, qint64 unpaidVatForints,
                       qint64 carriedIn, QWidget *parent);

} // namespace periodend
