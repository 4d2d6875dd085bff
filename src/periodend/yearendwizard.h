#pragma once
// The year-end closing wizard ("Évzárás"): the closing parameters on the left, the seven steps
// on the right. A step runs by Enter or space in the steps box or by a click on it; Up and
// Down in the box move between the steps (wrapping), PgDn switches between the box and the
// last parameter field (checking the parameters on the way in), PgUp returns to the fields,
// F6 lists the closing vouchers, Esc leaves. The trial balances and statements of the list steps
// open their own dialogs preset with the wizard's year and dates. Two arrows beside the current
// step's line mark it; they blink while the steps box has the focus. The checks and the closing
// postings live in yearend.h.
#include "data/filedreturns.h"
#include "periodend/yearend.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class TDateEdit;

namespace periodend {

class TEvzarasForm : public QDialog {
    Q_OBJECT
public:
    explicit TEvzarasForm(QWidget *parent = nullptr);
    ~TEvzarasForm() override;

    // Year and voucher date of today, the three accounts, base number "évzárás", journal "Z".
    bool InitDefaults();
    // Runs step 0-6 (with checkOnly only its parameter checks); true when it ran (or passed).
    bool RunStep(int step, bool checkOnly = false);
    // The step (wrapping: below 0 the last, above 6 the first) becomes the current one; the
    // arrows move to its line and, while they blink, start a new blink shown.
    void SelectStep(int step);
    // One beat of the blink (every 500 ms while the steps box has the focus): the arrows turn
    // from shown to hidden or back; nothing when the box has not the focus.
    void BlinkTick();
    bool ArrowsShown() const;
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
    // The arrows left and right of the current step's line, and their blink.
    QLabel *LeftArrow = nullptr, *RightArrow = nullptr;
    QTimer *BlinkTimer = nullptr;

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
    void placeArrows();
    void showArrows(bool shown);

    int m_step = 0;
    int m_year = 0;
    QWidget *m_lastField = nullptr;
    std::array<bool, 7> m_done{};
    // The run's answers about filed VAT returns: asked once for both closings before the first
    // writes, a Yes carried into the second; a No is asked again at the next try.
    TFiledPeriodConsent m_filed;
};

// The menu's launcher.
void RunYearEndWizard(QWidget *parent);

} // namespace periodend
