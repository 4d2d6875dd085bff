#pragma once
// The year-end closing wizard ("Évzárás"): the closing parameters on the left, the seven steps
// on the right. A step runs by Enter or space in the steps box or by a click on it; Up and
// Down in the box move between the steps (wrapping), PgDn switches between the box and the
// last parameter field (checking the parameters on the way in), PgUp returns to the fields,
// F6 lists the closing vouchers, Esc leaves. The trial balances and statements of the list steps
// open their own dialogs preset with the wizard's year and dates. The checks and the closing
// postings live in yearend.h.
#include "periodend/yearend.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDateEdit;

namespace periodend {

class TEvzarasForm : public QDialog {
public:
    explicit TEvzarasForm(QWidget *parent = nullptr);

    // Year and voucher date of today, the three accounts, base number "évzárás", journal "Z".
    bool InitDefaults();
    // Runs step 0-6 (with checkOnly only its parameter checks); true when it ran (or passed).
    bool RunStep(int step, bool checkOnly = false);
    void SelectStep(int step);
    int CurrentStep() const { return m_step; }
    bool StepDone(int step) const { return m_done[size_t(step)]; }
    // The parameters as the fields hold them.
    TYearEndParams Params() const;
    // The closing vouchers of the year's journal, as the F6 list shows them.
    QStringList ClosingVouchers() const;

    QLineEdit *YearEdit = nullptr, *JournalEdit = nullptr, *JournalName = nullptr, *NumberEdit = nullptr;
    QLineEdit *BalanceResultEdit = nullptr, *ResultEdit = nullptr, *ClosingEdit = nullptr;
    QLabel *BookYear = nullptr;
    TDateEdit *PerfFrom = nullptr, *PerfTo = nullptr, *VoucherDate = nullptr;
    QCheckBox *PrintCB = nullptr;
    QListWidget *StepsBox = nullptr;
    QPushButton *VouchersBtn = nullptr, *ExitBtn = nullptr;

protected:
    // The steps box's own keys: Enter and space run the step, Up and Down move (wrapping).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void yearLeft();
    void journalLeft();
    bool pickJournal();
    bool pickAccount(QLineEdit *field);
    bool check(int step);
    bool trialBalance(int step);
    bool statement(int step);
    bool closing(int step);
    void markDone(int step);
    void showVoucherList();
    QWidget *fieldOf(TYearEndField field) const;

    int m_step = 0;
    int m_year = 0;
    QWidget *m_lastField = nullptr;
    std::array<bool, 7> m_done{};
};

// The menu's launcher.
void RunYearEndWizard(QWidget *parent);

} // namespace periodend
