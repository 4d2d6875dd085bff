#pragma once
// Voucher entry as the program runs it: the year-and-journal prompt of a new voucher, the entry
// dialog of each journal kind, the "Könyvelés" loop, and opening a stored voucher by its key
// (for viewing or changing) or by the document number a sibling program knows it by. The steps
// around the dialogs (numbering, storing, locks, notes) are TVoucherOperations'.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"
#include "vouchers/voucheroperationslogic.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TMaskedEdit;

// "  [  Bizonylat rögzítése  ]  ": the year and journal of a new voucher. On OK `journal`
// holds the chosen journal's record.
class TPreBizonylatDlg : public QDialog {
    Q_OBJECT
public:
    TPreBizonylatDlg(TNaploRecord &journal, QWidget *parent = nullptr);
    // The name of the journal whose code (of the year) is typed, or nothing.
    void showTypedJournalName();

    // F2 in the journal field: the journal list of the typed year, on the typed code.
    void PickJournal();
    // PgDn: the typed journal looked up; closes with OK when it is the one typed, otherwise
    // the list opens as with F2.
    void Store();

    TMaskedEdit *EvView = nullptr;
    QLineEdit *NaploJelView = nullptr;
    QLabel *NaploNevView = nullptr;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TNaploRecord &m_journal;
};

// Runs the prompt on `journal` (its year and code are offered); true on OK.
bool RunJournalPrompt(TNaploRecord &journal, QWidget *parent = nullptr);

// The entry dialog of a journal kind on the voucher in a mode (entrymode); true when it closed
// with OK (the voucher then holds what was entered). A kind whose dialog the program does not
// have yet says so and gives false.
bool RunEntryDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr);

// The voucher operations with the program's prompt and entry dialogs.
TVoucherOperations EntryOperations(QWidget *parent = nullptr);

// "Könyvelés": records a new voucher, and, with the setting AutoUjTetel on, the next one after
// every stored voucher until one is not stored. Returns how many were stored.
int RunVoucherEntry(QWidget *parent = nullptr);

// Opens the stored voucher (year, journal, number) read-only; false when there is none.
bool ViewVoucherByKey(int year, const QString &journal, const QString &number, QWidget *parent = nullptr);
// Opens it for a change; true when it was changed and stored again.
bool EditVoucherByKey(int year, const QString &journal, const QString &number, QWidget *parent = nullptr);
// The voucher of a year and journal that bears `document` as its own document number opened
// for a change (a sibling program's "show" request); true when there was one to open.
bool EditVoucherByDocument(int year, const QString &journal, const QString &document, QWidget *parent = nullptr);
