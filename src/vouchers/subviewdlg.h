#pragma once
// TFrame_SubViewDlg ("  [  A tételhez kapcsolódó eredeti adatok  ] "): the currency data of one
// posting line - the amount in the original voucher's currency, that currency, a conversion
// rate and the amount in the journal's currency. The posting panels open it with F2 in an
// amount field and copy the values back into their line only after OK; the dialog reads
// nothing but exchange rates.
#include "vouchers/subviewlogic.h"

#include <QDate>
#include "platform/interaction.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TBiDirKeys;
class TMaskedEdit;

class TFrame_SubViewDlg : public QDialog {
    Q_OBJECT
public:
    // `values` is edited in place (also by a refused store); mode 0 view, otherwise edit;
    // `rateMode` the journal's DEVIZAMOD; `direction` the line's IRANY.
    TFrame_SubViewDlg(vouchers::TSubViewValues &values, int mode, const QDate &voucherDate, int rateMode, bool direction,
                      QWidget *parent = nullptr);

    void LoadControls();
    void StoreControls();
    // "Mentés  [PgDn]": closes with OK unless an amount is 0.
    void AC_StoreExecute();
    // "Kilépés  [Esc]".
    void AC_ExitExecute();
    // "Számológép  [F6]": the result goes into the amount field entered last.
    void AC_CalculatorExecute();

    // mv::mrOk or mv::mrCancel once closed.
    int ModalResult() const { return isVisible() ? 0 : result() == QDialog::Accepted ? mv::mrOk : mv::mrCancel; }

    TMaskedEdit *EredetiOsszegView = nullptr;
    QLineEdit *EredetiDevizaNemView = nullptr;
    TMaskedEdit *ValtoArfolyamEdit = nullptr;
    TMaskedEdit *NaploOsszegView = nullptr;
    QLineEdit *NaploDevizaNemView = nullptr;
    QLabel *ViewIndicator = nullptr;
    QPushButton *BTN_Exit = nullptr;
    QPushButton *BTN_Calculator = nullptr;
    QPushButton *BTN_Store = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fieldKey(QWidget *field, int key);
    void SetupMode();

    vouchers::TSubViewValues &m_values;
    int m_mode;
    QDate m_voucherDate;
    int m_rateMode;
    bool m_direction;
    int m_lastFieldTag = 0;
    bool m_modeSet = false;
    TBiDirKeys *m_navigation = nullptr;
};

// Creates the dialog, runs it modally and frees it; true when it closed with OK (the values
// then hold what was edited).
bool RunSubViewDlg(vouchers::TSubViewValues &values, int mode, const QDate &voucherDate, int rateMode, bool direction,
                   QWidget *parent = nullptr);
