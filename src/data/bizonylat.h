#pragma once
// One voucher as a whole: its header, the records of its journal, partner and currency rate,
// and two line buffers (posting lines and VAT lines). Every dialog, import and computation
// that creates, shows, changes or removes a voucher goes through a TBizonylat; the voucher
// tables are never written row by row elsewhere.
//
// Writes are whole: a store, a change (the old key deleted, the new rows stored) and a delete
// each run in one transaction, the voucher key (EV, NAPLOJEL, BIZONYSZAM) is unique, and the
// notes "BIZ DEL" / "BIZ ADD" reach the plug-ins only after the commit. A failed write leaves
// the tables exactly as they were.
//
// The books of a closed period stay as they are: every write refuses a voucher dated in a
// month closed in the company's period locks (message 3151, "( n. hónap )"), tested on the
// date the entry dialog of its journal kind tests (the fulfilment date of invoices and
// itemised openings, the voucher date of the others), for a change or delete on the old
// voucher as well as the new; and a voucher carrying a lock date LEZARAS is neither changed
// (2014) nor deleted (2015). Only service functions that must correct a closed period pass
// TPeriodLocks::Override.
//
// A voucher of a period whose final VAT return is filed is written only after the user accepted
// it (data/filedreturns.h): every write asks before its transaction, unless a run's consent
// (SetFiledPeriodConsent) answers for it, and reads the register again inside; a quiet voucher
// without a consent asks nothing and refuses. Nor does any write leave a live voucher referring
// to a reversed or deleted one (2027 naming both): a reversal, a deletion or a change of key of a
// voucher that another live voucher's line refers to is refused inside the write, and so is the
// take-back of a reversal whose lines refer to a reversed or deleted voucher.
#include "data/filedreturns.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/storage/dataset.h"
#include "data/writeoperation.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace mvdata { class CompanyDatabase; class Table; }

// The lines of one voucher being edited, in the order they were added or inserted. The line
// numbers inside are not maintained: storing the voucher numbers the lines from 1.
// Storage is the record class of the line table (TBizonylatAFAk or TBizonylatTetelek).
template <class Storage, class Line>
class TLineBuffer {
public:
    // Line counts are 16-bit in the voucher header.
    static constexpr int MaxLines = 65535;

    void Clear() { m_lines.clear(); }
    int Count() const { return int(m_lines.size()); }
    // Appends a copy; false when the buffer is full.
    bool Add(const Line &line);
    // Inserts before Index; an index at or beyond the end appends.
    bool Insert(const Line &line, int Index);
    // A copy of line Index; the line table's cleared record when Index is out of range.
    void Get(int Index, Line &line) const;
    Line Get(int Index) const;
    // Overwrites line Index; nothing happens when Index is out of range.
    void Put(int Index, const Line &line);
    // Replaces the lines with the stored lines of that voucher key, in line order, read from
    // the open company (the tables of the data module are not moved). False when the company
    // is not open.
    bool Load(int Year, const QString &Journal, const QString &Number);
    bool Load(mvdata::CompanyDatabase &db, int Year, const QString &Journal, const QString &Number);

    const QVector<Line> &lines() const { return m_lines; }

private:
    QVector<Line> m_lines;
};

// VAT lines of a voucher.
class TAFAKepBuffer : public TLineBuffer<TBizonylatAFAk, TBizonylatAFARecord> {};
// Posting lines of a voucher.
class TKontirBuffer : public TLineBuffer<TBizonylatTetelek, TBizonylatTetelRecord> {};

// Whether a write honours the closed months and the vouchers' lock dates.
enum class TPeriodLocks { Honour, Override };

class TBizonylat {
public:
    // The three voucher tables (as a rule DB_BizFej, DB_BizAFA, DB_BizTetel of the data
    // module), not owned; any may be null, and then loads, stores and deletes do nothing.
    TBizonylat(mvdata::Table *HeaderTable, mvdata::Table *VatTable, mvdata::Table *ItemTable);
    TBizonylat(const TBizonylat &) = delete;
    TBizonylat &operator=(const TBizonylat &) = delete;

    // Empties both buffers and clears the four records.
    void Clear();

    void GetHeader(TBizonylatFejRecord &Rec) const { Rec = m_header; }
    void GetJournal(TNaploRecord &Rec) const { Rec = m_journal; }
    void GetPartner(TPartnerRecord &Rec) const { Rec = m_partner; }
    void GetCurrency(TDevizaRecord &Rec) const { Rec = m_currency; }
    // The given buffer is cleared and receives every line in order.
    void GetVatLines(TAFAKepBuffer &Buffer) const { Buffer = m_vatLines; }
    void GetPostingLines(TKontirBuffer &Buffer) const { Buffer = m_postingLines; }
    const TBizonylatFejRecord &header() const { return m_header; }
    const TAFAKepBuffer &vatLines() const { return m_vatLines; }
    const TKontirBuffer &postingLines() const { return m_postingLines; }

    // Replaces the header; with the self-assessed flag (STATUSZ 0x4000) the VAT totals become 0.
    void SetHeader(const TBizonylatFejRecord &Rec);
    // Replaces the journal record and copies its EV and NAPLOJEL into the header.
    void SetJournal(const TNaploRecord &Rec);
    void SetPartner(const TPartnerRecord &Rec) { m_partner = Rec; }
    void SetCurrency(const TDevizaRecord &Rec) { m_currency = Rec; }
    // Takes the lines whose BRUTTO, NETTO and AFAOSSZEG are not all 0, stamps each with the
    // header's AFADATUM and, unless the voucher is self-assessed, totals them into AFABRUTTO,
    // AFANETTO and AFAOSSZEG (which start from 0 in either case).
    void SetVatLines(const TAFAKepBuffer &Buffer);
    // Takes the lines whose FORINTOSSZ and DEVIZAOSSZ are not both 0; a line in "HUF" gets
    // DEVIZAOSSZ := FORINTOSSZ, a line whose second currency is "HUF" DEVIZAOSZ2 := FORINTOSSZ.
    void SetPostingLines(const TKontirBuffer &Buffer);

    // Loads the voucher whose header is the header table's current row, with its VAT and
    // posting lines (read by key; the line tables keep their filters and positions). The VAT
    // totals of the header are recomputed from the VAT lines (0 when self-assessed) and the
    // line counts follow the lines read. With Full also the journal (false when missing), the
    // currency rate valid on the voucher date and the partner (a missing partner is no
    // failure); the journal and partner tables are left on the rows found.
    // A foreign-currency voucher dated before its currency's first rate loads without a rate:
    // HasRate() is false and the currency record holds the voucher's currency and date with
    // every rate 0, never a made-up 1.0000.
    bool Load(bool Full);
    // False after a full load that found no rate of the voucher's currency on its date.
    bool HasRate() const { return m_hasRate; }

    // Stores the voucher as a new one: the header (its EV and NAPLOJEL from the journal record
    // when one is set; line counts, LASTUSER, ROGZITES when still empty, LASTDATUM today; the
    // EU-rules status bit when its VAT date falls under the company's EU rules), the
    // VAT lines, then the posting lines, numbered from 1 under the header's key. An empty
    // buffer gets one cleared line (counted 0 in the header). Sends "BIZ ADD" after the commit;
    // the header table then stands on the stored header.
    // A stored voucher of the same key refuses the store (message 2025); a failure stores
    // nothing (message 9005 with the reason).
    bool Save(TPeriodLocks Locks = TPeriodLocks::Honour);
    // Save inside a write the caller holds open (the numbering's), without a savepoint of its
    // own: a refused header (a taken number) leaves nothing of this voucher written, and on any
    // other failure the caller must roll its whole write back.
    bool SaveInEnclosingWrite(TPeriodLocks Locks = TPeriodLocks::Honour);
    // Changes a stored voucher: deletes every row of the old key and stores this voucher, in
    // one transaction; "BIZ DEL" and "BIZ ADD" are sent after the commit. Refused (message
    // 9001, nothing changed) when another user has a row of the old key in edit; this object's
    // own edit state (BeginEdit) is released on success and kept on failure. Any failure
    // leaves the old voucher whole.
    bool SaveReplacing(int OldYear, const QString &OldJournal, const QString &OldNumber,
                       TPeriodLocks Locks = TPeriodLocks::Honour);
    // Deletes every header, VAT-line and posting-line row of the key in one transaction and
    // sends "BIZ DEL" after the commit. Refused (message 9001) while another user has one of
    // the rows in edit.
    // The performed-transfer record that produced the voucher (the transfers table given with
    // SetTransferTable) goes in the same transaction.
    bool Delete(int Year, const QString &Journal, const QString &Number, TPeriodLocks Locks = TPeriodLocks::Honour);
    // The voucher of the key as stored now: its header, VAT-line and posting-line rows (empty
    // when no header has the key); what a user's delete of it is asked on.
    QList<mvdata::RowState> StoredState(int Year, const QString &Journal, const QString &Number);
    // The user's delete of the voucher he was asked about: made only while the voucher stands as
    // `Seen` (StoredState when asked), compared inside the write. A voucher deleted, changed or
    // stored anew under its key meanwhile on another desk is left (Changed; message 9005 names
    // the voucher and what the other desk did).
    bool Delete(int Year, const QString &Journal, const QString &Number, const QList<mvdata::RowState> &Seen,
                TPeriodLocks Locks = TPeriodLocks::Honour);
    // The same delete made by a run that replaces a voucher it made itself (its automatic kind
    // Kind in AUTOMATA), as a part of the run's change RunChange: asked at the run's level. A
    // voucher of another kind under the key is a delete of the user's and asks the delete's
    // level inside the write (9905 naming the voucher; nothing deleted).
    bool DeleteRunVoucher(TDataChange RunChange, int Kind, int Year, const QString &Journal, const QString &Number,
                          TPeriodLocks Locks);
    // Toggles the logical reversal (STORNO) of the voucher at the header table's current row,
    // in place: LASTUSER and LASTDATUM are set, the lines stay as they are, and the storno mark
    // of the transfer that produced the voucher follows, all in one transaction; "BIZ STORNO"
    // is sent after the commit. The locks refuse it as they refuse a delete (3151 for a closed
    // month, 2015 for a lock date); another user's edit of the row refuses it (9001). The new
    // mark is in header() afterwards. `seenStorno` is the mark the user saw when asked: when
    // the stored mark differs (another desk reversed or took back the voucher meanwhile),
    // nothing changes and the write is refused (Changed, 9005 naming the voucher and its mark).
    bool ToggleStorno(bool seenStorno, TPeriodLocks Locks = TPeriodLocks::Honour);
    // The user's reversal of the voucher he was asked about: made only while the voucher stands
    // as `Seen` (StoredState when asked), compared inside the write beside the mark. A voucher
    // deleted, changed, or deleted and stored anew under its key meanwhile on another desk is
    // left (Changed; message 9005 names the voucher and what the other desk did).
    bool ToggleStorno(bool seenStorno, const QList<mvdata::RowState> &Seen, TPeriodLocks Locks = TPeriodLocks::Honour);
    // The consent a run keeps for all its vouchers (not owned; null: each write asks for itself).
    void SetFiledPeriodConsent(TFiledPeriodConsent *Consent) { m_consent = Consent; }
    // Asks, before a write the caller holds open (the numbering's), the filed-period question for
    // the voucher as it is to be stored; the write then stores it only when the user went on.
    // False (LastWriteFailure FiledPeriod, nothing shown) when the user said No.
    bool ConfirmFiledPeriods();
    // The transfers table (as a rule DB_Atvezetesek) whose record of the voucher a delete or a
    // storno changes with it; none by default.
    void SetTransferTable(mvdata::Table *Transfers) { m_transferTable = Transfers; }

    // Puts the header table's current row into edit state, which leases it against other
    // users (a pending edit is cancelled first). False when another user has it.
    bool BeginEdit();
    // Tells why BeginEdit failed: 9001 for another user's edit, 9007 with the company folder
    // for a disk or share that failed the lease's write.
    void ShowBeginEditFailure() const;
    // Leaves the edit state and releases the lease.
    void CancelEdit();

    // Writes without message boxes (imports and numbering decide themselves); the failure
    // is then read from LastWriteFailure.
    void SetQuiet(bool Quiet) { m_quiet = Quiet; }
    bool IsQuiet() const { return m_quiet; }
    TWriteFailure LastWriteFailure() const { return m_result.failure; }
    // The last write's outcome with the database's reason (for a failed disk, the folder).
    const TWriteResult &LastWriteResult() const { return m_result; }
    // The message and its detail of the last write the period locks or a voucher lock refused
    // (0 when they did not refuse it); quiet callers show it where they report the failure.
    int LastRefusalMessage() const { return m_refusalMessage; }
    const QString &LastRefusalDetail() const { return m_refusalDetail; }
    // The last refusal as a log line says it: the catalogue text with its detail, or the
    // refusal's own words (a filed period); empty when the write was not refused so.
    QString LastRefusalText() const;

    mvdata::Table *headerTable() const { return m_headerTable; }

private:
    bool tablesGiven() const;
    // Refusals of the period locks (inside the write): the stored voucher of a key about to
    // be changed or deleted, and the voucher about to be stored.
    // A locked voucher is refused with the wording of what was tried: a change, a deletion or
    // a reversal.
    bool storedVoucherMayChange(TWriteResult &result, int Year, const QString &Journal, const QString &Number, bool deleting,
                                bool reversing = false);
    // The same of the stored header the write has read (null: no voucher has the key).
    bool storedVoucherMayChange(TWriteResult &result, const TBizonylatFejRecord *Stored, bool deleting, bool reversing = false);
    bool newVoucherMayBeStored(TWriteResult &result);
    // The stored header of a key (found false when there is none); false when it cannot be read.
    // With `State`, also the header's row as a state of the voucher (see StoredState).
    bool readStored(TWriteResult &result, int Year, const QString &Journal, const QString &Number, TBizonylatFejRecord &Rec,
                    bool &Found, mvdata::RowState *State = nullptr);
    // StoredState, with the stored header's record (Found false when no header has the key).
    QList<mvdata::RowState> storedState(int Year, const QString &Journal, const QString &Number, TBizonylatFejRecord &Header,
                                        bool &Found);
    // Before the transaction: the filed-period question for these vouchers (see above).
    bool confirmFiled(const QList<TBizonylatFejRecord> &Headers);
    // Whether confirmFiled may ask at all (someone to ask, no write held, the company writable).
    bool filedQuestionPossible();
    // Inside the transaction: true (with the refusal noted) when the voucher falls in a filed
    // period the consent did not accept.
    bool refuseFiledPeriod(TWriteResult &result, const TBizonylatFejRecord &Header);
    // Inside the transaction: true (2027 noted) when the change would leave a live voucher
    // referring to a reversed or deleted one (VoucherReferenceConflict).
    // MissingCounts: a reference to a voucher gone from a kept journal refuses too (take-back);
    // a stored or changed voucher is refused only for a reference to a reversed one.
    bool refuseReferences(TWriteResult &result, int Year, const QString &Journal, const QString &Number, bool Ends,
                          bool MissingCounts = true);
    // Whether a voucher stored with this header must refer to live vouchers only (it is live and
    // not a period-end run's own voucher).
    static bool refersToLiveOnly(const TBizonylatFejRecord &Header);
    // The header of the voucher as it is to be stored (its key from the journal when one is set).
    TBizonylatFejRecord headerToStore() const;
    // True (with the refusal noted) when the date the locks test lies in a closed month; the
    // journal kind comes from `journal` when given, else from the journal table.
    bool refuseClosedMonth(TWriteResult &result, const TBizonylatFejRecord &header, const TNaploRecord *journal);
    // After a transfer record of the voucher was not changed: true (with the failure noted)
    // when exactly one matched, so the write of it was refused.
    bool transferFailed(TWriteResult &result, int Year, const QString &Journal, const QString &Number);
    bool moveConversionRecord(TWriteResult &result, int Year, const QString &Journal, const QString &Number, int NewYear,
                              const QString &NewJournal, const QString &NewNumber);
    mvdata::CompanyDatabase &database() const;
    // The company folder as the period locks name it (relative to the data root).
    const QString &lockFolder();
    // The rows of a key deleted (inside the caller's transaction), the header's but with
    // keepHeader; notes the deletion.
    bool deleteKey(TWriteOperation &op, TWriteResult &result, int Year, const QString &Journal, const QString &Number,
                   bool keepHeader = false);
    // The voucher appended (inside the caller's transaction); notes the store. With headerRow
    // (the row id of the stored header of the voucher's key), the header is written over that
    // row instead: an edit under the same key keeps the row id that names the voucher.
    bool appendVoucher(TWriteOperation &op, TWriteResult &result, qint64 headerRow = 0);
    template <class Storage, class Buffer, class Stamp>
    bool appendLines(TWriteResult &result, mvdata::Table *table, const Buffer &buffer, const TBizonylatFejRecord &stored, Stamp stamp);
    // Runs one write of the voucher of a key in its own transaction; on failure everything is
    // rolled back, the cursors and this object's edit state are put back and the failure is
    // shown naming the key (its text made only then).
    bool runWrite(int Year, const QString &Journal, const QString &Number, TDataChange change,
                  const std::function<bool(TWriteOperation &, TWriteResult &)> &work,
                  TWriteOperation::Nesting nesting = TWriteOperation::Nesting::Savepoint);
    bool save(TPeriodLocks Locks, TWriteOperation::Nesting nesting);
    // Delete and DeleteRunVoucher: `change` is the change the write carries; with runKind, a
    // stored voucher of another kind asks the delete's level too.
    bool toggleStorno(bool seenStorno, const QList<mvdata::RowState> *seen, TPeriodLocks Locks);
    bool remove(TDataChange change, std::optional<int> runKind, const QList<mvdata::RowState> *seen, int Year,
                const QString &Journal, const QString &Number,
                TPeriodLocks Locks);
    void afterStore();

    mvdata::Table *m_headerTable;
    mvdata::Table *m_vatTable;
    mvdata::Table *m_itemTable;
    mvdata::Table *m_transferTable = nullptr;
    TFiledPeriodConsent *m_consent = nullptr;
    TFiledPeriodConsent m_ownConsent;
    TBizonylatFejRecord m_header;
    TNaploRecord m_journal;
    TPartnerRecord m_partner;
    TDevizaRecord m_currency;
    TAFAKepBuffer m_vatLines;
    TKontirBuffer m_postingLines;
    bool m_quiet = false;
    bool m_hasRate = true;
    TWriteResult m_result;
    int m_refusalMessage = 0;   // the message of a refusal of the period locks
    QString m_refusalDetail;
    // Whether `Seen` is the state StoredState gave last on this thread for the key, through these
    // tables, and nothing was written to the company since it was read (asked inside the write);
    // Header and Found then take the header as read. The state is kept beside the tables, not in
    // the object: the voucher object that asks the user is seldom the one that then deletes.
    bool standsAsRead(const QList<mvdata::RowState> &Seen, int Year, const QString &Journal, const QString &Number,
                      TBizonylatFejRecord &Header, bool &Found);
    const mvdata::CompanyDatabase *m_lockFolderDb = nullptr;
    quint64 m_lockFolderGeneration = 0;
    QString m_lockFolderRoot;
    QString m_lockFolder;
};

// Sets or clears the header's EU-rules status bit (STATUSZ 0x8000) by its VAT date under the
// company's rules (CompanyYearRules): its VAT lines carry that period's numbering. Every store
// sets the bit of a voucher under the EU rules itself; a caller composing or re-dating a header
// clears it with this for a VAT date before them.
void MarkEuVatRules(TBizonylatFejRecord &Header);

// Tells a failed write of a quiet voucher as a loud write would: a refusal of the period locks
// or of a voucher lock with its own message and detail (the month, the lock date), anything
// else through ShowWriteFailure (a failed disk with the company folder) with `refusalDetail`.
void ShowVoucherWriteFailure(const TBizonylat &Voucher, const TWriteResult &Result, const QString &RefusalDetail = QString());

// The voucher key as the notes write it: "2004|V|2004/0000001".
QString VoucherKeyText(int Year, const QString &Journal, const QString &Number);

// The date of a voucher that the period locks test: the fulfilment date for invoices and
// itemised openings (journal kinds 0, 1 and 6), the voucher date for every other kind.
QDate PeriodLockedDate(const TBizonylatFejRecord &Header, int JournalKind);
// Why the period locks of the company in Folder (relative to the data root) refuse a voucher
// dated Date: 3151 with the month when it is closed; 9007 naming the locks' file when that
// cannot be read (a pipe, link or folder in its place, a file too large or not to be opened),
// for a month whose lock cannot be looked at is never written into. Message 0 when the month
// is open or the date empty. The locks are read again only when the company's data file changed.
struct TMonthLockRefusal {
    int message = 0;
    QString detail;
    int month = 0;   // the month refused (1..12)
    explicit operator bool() const { return message != 0; }
};
TMonthLockRefusal MonthLockRefusal(const QString &Folder, const QDate &Date);
// Whether MonthLockRefusal refuses Date: its month is closed, or its locks cannot be read.
bool IsMonthClosed(const QString &Folder, const QDate &Date);
