#pragma once
// The EU listing editor: the rows of a 0460 or 0461 listing with their forint amounts and
// thousands before the listing is printed, saved and handed to the form-filling program. Only
// the thousands can be corrected; F9 rounds the column to the rounded forint total, F5 brings
// back the figures the editor was opened with, F2 lists the vouchers behind a row, PgDn
// accepts the listing. What it decides lives in TEuListingEditorLogic.
#include "periodend/eulistingeditorlogic.h"

#include <QDialog>

class QPushButton;
class TVariantGrid;

namespace periodend {

class TBevallas0460Form : public QDialog {
    Q_OBJECT
public:
    explicit TBevallas0460Form(QWidget *parent = nullptr);

    // Takes the listing (its vouchers for F2); the caption names the form.
    void Setup(TEuListing *listing);

    TVariantGrid *ListGrid = nullptr;
    TVariantGrid *TotalGrid = nullptr;
    QPushButton *AcceptButton = nullptr, *RestoreButton = nullptr, *RoundButton = nullptr,
                *VouchersButton = nullptr, *ExitButton = nullptr;

    const TEuListingEditorLogic &Logic() const { return m_logic; }

    // The actions of the buttons and keys.
    void Accept();     // PgDn: the listing takes the working rows; closes with OK
    void Restore();    // F5, after a question
    void RoundColumn();   // F9
    void ShowVouchers();  // F2: the vouchers behind the current row
    void Leave();      // Esc: closes the cell editor when one is open, else the editor

    // Called when the vouchers dialog is built, before it is shown (tests drive it from here).
    std::function<void(QDialog *)> OnVouchersDialog;

private:
    void showRows();
    void showTotals();
    int currentIndex() const;   // the working row of the grid's current row, -1 without one

    TEuListing *m_listing = nullptr;
    TEuListingEditorLogic m_logic;
    int m_nextRow = 0;   // the grid row Enter moves to after a value was typed
};

// The vouchers of one listing row: year, journal, numbers, dates and remark; F2 (or a double
// click) opens the chosen voucher for modification when the user's rights allow.
class TBevallasBizonylatokForm : public QDialog {
    Q_OBJECT
public:
    TBevallasBizonylatokForm(const QVector<const TEuVoucherRow *> &vouchers, QWidget *parent = nullptr);
    TVariantGrid *Grid = nullptr;
    QPushButton *OpenButton = nullptr, *ExitButton = nullptr;
    // F2: the voucher of the current row opened for modification; false when none was opened.
    bool OpenVoucher();
};

// Shows the editor on `listing` modally; true when the listing was accepted (its rows are then
// the edited ones).
bool EditEuListing(TEuListing &listing, QWidget *parent = nullptr);

} // namespace periodend
