#pragma once
// The five voucher operations without widgets: record a new voucher, view, edit, reverse
// (storno) and delete one. Each builds its voucher object, runs the entry dialog of the
// journal kind through a runner the program (or a test) gives, settles the number and stores
// through the voucher object's one-transaction writes.
//
// A new voucher of an automatically numbered journal takes the journal's next number while it
// is stored; a typed number already used is refused (2025) and the dialog opens again with
// everything entered, also when an edit changed the number by hand. A change replaces the old
// voucher in one transaction ("BIZ DEL" then "BIZ ADD"); a failed change leaves it whole. A
// delete sends "BIZ DEL" once.
//
// Each operation asks the rights its change needs (CheckChangeRights, shell/rights.h) before it
// reads the voucher, whoever calls it: a refusal shows 9905 and leaves the books as they were.
// Every write of the voucher object asks the filed-period question itself (data/bizonylat.h),
// and refuses a reversal or deletion that would leave a live voucher referring to a reversed or
// deleted one (2027); the operations tell a settled voucher before the yes/no question.
// A voucher a dialog of this program has open for change is not opened for change a second
// time, nor reversed or deleted meanwhile (9017 naming it): its lease is the program's, and
// the second dialog would release it under the first.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"

#include <QString>

#include <functional>
#include <optional>

namespace mvdata { class Table; }

// The entry dialog of a journal kind on a voucher in a mode (0 view, 1 edit, 2 new); true
// when it closed with OK (the voucher then holds what was entered).
using TEntryDialogRunner = std::function<bool(TBizonylat &voucher, int journalKind, int mode)>;
// The prompt for the year and journal of a new voucher; true on OK with the chosen journal's
// record in `journal`.
using TJournalPrompt = std::function<bool(TNaploRecord &journal)>;

// Dialog modes of the entry dialogs.
namespace entrymode {
constexpr int View = 0;
constexpr int Edit = 1;
constexpr int New = 2;
}

// Whether a journal kind has an entry dialog (kinds 0..8).
bool HasEntryDialog(int journalKind);

// Sets or clears STATUSZ bit 0x8000 by whether the VAT date falls under the EU VAT rules.
void SetEuPeriodFlag(TBizonylatFejRecord &header);
// Keeps the current user's last voucher (journal cut to 3, number to 15 characters).
void RememberLastVoucher(int year, const QString &journal, const QString &number);

class TVoucherOperations {
public:
    TVoucherOperations(TEntryDialogRunner runner, TJournalPrompt prompt = {});

    // Asks for year and journal, opens the entry dialog in mode 2 and stores the voucher;
    // true when one was stored (the header table then stands on it). A refused store reopens
    // the dialog on the same voucher.
    bool RecordNewVouchers();
    // The number step of a store: an automatically numbered journal gives its number while the
    // voucher is stored; a typed number is refused when it is taken (2025). True when stored.
    bool StoreNewVoucher(TBizonylat &voucher);

    // Shows the voucher at the header table's current row (mode 0); nothing is written.
    void ViewVoucher(mvdata::Table &headers);
    // Changes the voucher at the header table's current row; true when stored again. A voucher
    // marked as in the new VAT numbering keeps the mark, whatever its VAT date.
    bool EditVoucher(mvdata::Table &headers);
    // With storno, toggles the logical reversal of the voucher at the current row ("BIZ
    // STORNO"); without, deletes it ("BIZ DEL" once). True when done. `seenStorno` is the
    // reversal mark the user was asked on (the row's as positioned when not given): a voucher
    // reversed or taken back meanwhile on another desk is left as it is and the user told.
    // `seenVoucher` is the voucher a reversal or delete was asked on (VoucherState when the
    // question was asked; the voucher as stored when it starts when not given): a voucher
    // deleted, changed or stored anew meanwhile on another desk is left and the user told (9005).
    bool StornoOrDeleteVoucher(mvdata::Table &headers, bool storno, std::optional<bool> seenStorno = std::nullopt,
                               const std::optional<QList<mvdata::RowState>> &seenVoucher = std::nullopt);
    // The voucher at the header table's current row as stored now (see TBizonylat::StoredState).
    static QList<mvdata::RowState> VoucherState(mvdata::Table &headers);

    // The year and journal last confirmed in the prompt (the current year and none at first).
    static int LastEntryYear();
    static QString LastEntryJournal();
    // The number given to the last voucher stored by RecordNewVouchers (message 2021 shows it
    // for an automatically numbered journal).
    QString LastStoredNumber() const { return m_lastNumber; }

private:
    bool storeChanged(TBizonylat &voucher, int oldYear, const QString &oldJournal, const QString &oldNumber);
    bool storno(mvdata::Table &headers, std::optional<bool> seenStorno, const std::optional<QList<mvdata::RowState>> &seen);
    bool remove(mvdata::Table &headers, const std::optional<QList<mvdata::RowState>> &seen);

    TEntryDialogRunner m_runner;
    TJournalPrompt m_prompt;
    QString m_lastNumber;
};
