#pragma once
// The dialog "Időszak zárása, feloldása": locks the vouchers of a date range (F3), unlocks
// them from a date on (F4), and closes or opens the months of a year (F6; F5 reloads the
// flags). What is changed and how lives in periodlock.h; the dialog only gathers the values.
#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TDateEdit;

namespace periodend {

class TNyitoZaroDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNyitoZaroDlg(QWidget *parent = nullptr);

    TDateEdit *LockFrom = nullptr, *LockTo = nullptr, *GivenDate = nullptr, *UnlockFrom = nullptr;
    QLineEdit *JournalEdit = nullptr, *JournalName = nullptr, *YearEdit = nullptr;
    QCheckBox *ExceptCB = nullptr;
    QRadioButton *TodayRB = nullptr, *GivenRB = nullptr;
    QRadioButton *VoucherDateRB = nullptr, *VatDateRB = nullptr, *RecordedRB = nullptr;
    QTableWidget *Months = nullptr;
    QPushButton *LockBtn = nullptr, *UnlockBtn = nullptr, *ApplyBtn = nullptr, *ReloadBtn = nullptr, *ExitBtn = nullptr;

    void LockVouchersNow();
    void UnlockVouchersNow();
    void ApplyMonthsNow();
    // The flags of the year in the year field, into the grid (left as it is when unreadable).
    void LoadMonths();
    // Toggles (or with `close` closes) the month of the grid's current column.
    void ToggleMonth(bool close = false);

private:
    // The year's flags as last loaded into the grid: the change is applied only while they stand.
    std::optional<std::array<bool, 12>> m_shownMonths;
    int m_shownYear = 0;   // the year those flags are of
    int year() const;
    void showJournalName();
    bool pickJournal();
    bool commitDates();
};

// The menu's launcher: the dialog for the open company.
void ShowPeriodLocks(QWidget *parent);

} // namespace periodend
