#include "vouchers/voucheroperationslogic.h"

#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/settings.h"
#include "vouchers/browserlogic.h"
#include "vouchers/entrycheckslogic.h"

#include <QSet>
#include <QSqlQuery>

namespace {

int &lastEntryYear()
{
    static int year = CurrentYear();
    return year;
}

QString &lastEntryJournal()
{
    static QString journal;
    return journal;
}

QString keyDetail(int year, const QString &journal, const QString &number)
{
    return QStringLiteral("( %1|%2|%3 )").arg(year).arg(journal, number);
}

// A typed number that another voucher of the year and journal already has (message 2025).
bool numberTaken(int year, const QString &journal, const QString &number)
{
    TBizonylatFejRecord stored;
    ReadVoucherHeader(year, journal, number, stored);
    if (stored.BIZONYSZAM.isEmpty()) return false;
    ShowMessageNo(2025, keyDetail(year, journal, number));
    return true;
}

// The vouchers open for change in this program. The lease of a voucher belongs to the program's
// session, not to one dialog: a second dialog of the same voucher would take the same lease
// and, cancelled, release it under the first one, which then loses the voucher to another
// user. So a voucher is opened for change once, and stays out of storno and delete meanwhile.
QSet<QString> &openForChange()
{
    static QSet<QString> keys;
    return keys;
}

class OpenForChange {
public:
    explicit OpenForChange(const QString &key) : m_key(key) { openForChange().insert(key); }
    ~OpenForChange() { openForChange().remove(m_key); }
    OpenForChange(const OpenForChange &) = delete;
    OpenForChange &operator=(const OpenForChange &) = delete;

private:
    QString m_key;
};

// True (with 9017 naming the voucher) when a dialog of this program has it open for change.
bool refuseWhileOpen(int year, const QString &journal, const QString &number)
{
    if (!openForChange().contains(VoucherKeyText(year, journal, number))) return false;
    ShowMessageNo(9017, keyDetail(year, journal, number));
    return true;
}

// A refused store the user can put right in the dialog (another number, another date).
bool correctable(TWriteFailure failure)
{
    // A database other users kept busy, or a share that failed the write, is tried again from
    // the dialog, with what was entered.
    return failure == TWriteFailure::KeyTaken || failure == TWriteFailure::PeriodClosed || failure == TWriteFailure::Busy
           || failure == TWriteFailure::Io;
}

} // namespace

bool HasEntryDialog(int journalKind) { return journalKind >= 0 && journalKind <= 8; }

void SetEuPeriodFlag(TBizonylatFejRecord &header) { MarkEuVatRules(header); }

void RememberLastVoucher(int year, const QString &journal, const QString &number)
{
    SaveLastVoucher(LastVoucherKey{year, journal.left(3), number.left(15)});
}

TVoucherOperations::TVoucherOperations(TEntryDialogRunner runner, TJournalPrompt prompt)
    : m_runner(std::move(runner)), m_prompt(std::move(prompt))
{
}

int TVoucherOperations::LastEntryYear() { return lastEntryYear(); }
QString TVoucherOperations::LastEntryJournal() { return lastEntryJournal(); }

bool TVoucherOperations::RecordNewVouchers()
{
    TDGear *gear = DGear();
    if (!gear || !m_runner || RefuseCompanyChange(TDataChange::NewVoucher)) return false;
    TBizonylat voucher(&gear->DB_BizFej, &gear->DB_BizAFA, &gear->DB_BizTetel);
    TNaploRecord journal;
    TNaplok::ClearRecord(journal);
    journal.EV = int16_t(lastEntryYear());
    journal.NAPLOJEL = lastEntryJournal();
    if (!m_prompt || !m_prompt(journal)) return false;
    voucher.SetJournal(journal);
    lastEntryYear() = journal.EV;
    lastEntryJournal() = journal.NAPLOJEL;

    TBizonylatFejRecord header;
    voucher.GetHeader(header);
    header.ROGZITES = QDate::currentDate();
    header.LASTUSER = CurrentUserName().left(15);
    header.EV = journal.EV;
    header.NAPLOJEL = journal.NAPLOJEL;
    header.BIZONYKELT = header.TELJESKELT = GetLastVoucherDate(journal.EV, journal.NAPLOJEL);
    voucher.SetHeader(header);

    bool stored = false;
    for (bool again = true; again;) {
        again = false;
        voucher.GetJournal(journal);
        if (!HasEntryDialog(journal.KEPTIPUS)) return false;
        if (journal.KEPTIPUS == 2) {
            voucher.GetHeader(header);
            header.EGYEN_NYIT = GetLastClosingBalance(journal.EV, journal.NAPLOJEL);
            voucher.SetHeader(header);
        }
        if (!m_runner(voucher, journal.KEPTIPUS, entrymode::New)) break;
        stored = StoreNewVoucher(voucher);
        again = !stored;
    }
    if (stored && journal.SORSZ_AUTO) {
        voucher.GetHeader(header);
        ShowMessageNo(2021, QStringLiteral("%1 | %2 | %3").arg(header.EV).arg(header.NAPLOJEL, header.BIZONYSZAM));
    }
    return stored;
}

bool TVoucherOperations::StoreNewVoucher(TBizonylat &voucher)
{
    TBizonylatFejRecord header;
    voucher.GetHeader(header);
    TNaploRecord journal;
    voucher.GetJournal(journal);
    const int year = journal.NAPLOJEL.isEmpty() ? header.EV : journal.EV;
    const QString code = journal.NAPLOJEL.isEmpty() ? header.NAPLOJEL : journal.NAPLOJEL;
    SetEuPeriodFlag(header);
    voucher.SetHeader(header);
    // Asked before the number is taken; the store itself asks the register again.
    if (!voucher.ConfirmFiledPeriods()) return false;

    bool ok = false;
    if (journal.SORSZ_AUTO) {
        // A closed month is told with its month before any number is taken.
        if (const TMonthLockRefusal locked = vouchers::PeriodLockRefusal(header, journal.KEPTIPUS)) {
            ShowMessageNo(locked.message, locked.detail);
            return false;
        }
        const bool wasQuiet = voucher.IsQuiet();
        voucher.SetQuiet(true);
        QString number;
        TWriteResult result;
        ok = SaveWithNextNumber(voucher, &number, &result);
        voucher.SetQuiet(wasQuiet);
        if (!ok) {
            header.BIZONYSZAM.clear();
            voucher.SetHeader(header);
            // A journal missing or its row in another user's edit: no number. Anything else
            // (a busy database, a failed disk, a refusal) is told as it happened to the store.
            if (result.failure == TWriteFailure::Locked || result.failure == TWriteFailure::NoNumber) ShowMessageNo(2101);
            else ShowVoucherWriteFailure(voucher, result, keyDetail(year, code, QString()));
            return false;
        }
    } else {
        if (numberTaken(year, code, header.BIZONYSZAM.trimmed())) return false;
        ok = voucher.Save();
        if (!ok) return false;
    }
    voucher.GetHeader(header);
    m_lastNumber = header.BIZONYSZAM;
    RememberLastVoucher(year, code, header.BIZONYSZAM);
    return true;
}

void TVoucherOperations::ViewVoucher(mvdata::Table &headers)
{
    TDGear *gear = DGear();
    if (!gear || !CheckChangeRights(TDataChange::ViewVoucher)) return;
    TBizonylat voucher(&headers, &gear->DB_BizAFA, &gear->DB_BizTetel);
    if (!voucher.Load(true)) {
        ShowMessageNo(2001);
        return;
    }
    TNaploRecord journal;
    voucher.GetJournal(journal);
    if (HasEntryDialog(journal.KEPTIPUS) && m_runner) m_runner(voucher, journal.KEPTIPUS, entrymode::View);
}

bool TVoucherOperations::storeChanged(TBizonylat &voucher, int oldYear, const QString &oldJournal, const QString &oldNumber)
{
    TBizonylatFejRecord header;
    voucher.GetHeader(header);
    // A number changed by hand must not be another voucher's.
    if ((header.EV != oldYear || header.NAPLOJEL != oldJournal || header.BIZONYSZAM != oldNumber)
        && numberTaken(header.EV, header.NAPLOJEL, header.BIZONYSZAM))
        return false;
    return voucher.SaveReplacing(oldYear, oldJournal, oldNumber);
}

bool TVoucherOperations::EditVoucher(mvdata::Table &headers)
{
    TDGear *gear = DGear();
    if (!gear || !m_runner || RefuseCompanyChange(TDataChange::EditVoucher)) return false;
    TBizonylat voucher(&headers, &gear->DB_BizAFA, &gear->DB_BizTetel);
    if (!voucher.Load(true)) {
        ShowMessageNo(2001);
        return false;
    }
    TBizonylatFejRecord header;
    voucher.GetHeader(header);
    // Limited rights change only the vouchers their user changed last.
    if (UserRightsLevel() == 1 && header.LASTUSER != CurrentUserName()) {
        ShowMessageNo(9905, QStringLiteral("A bizonylatot utoljára módosította : %1.").arg(header.LASTUSER));
        return false;
    }
    if (refuseWhileOpen(header.EV, header.NAPLOJEL, header.BIZONYSZAM)) return false;
    if (!mv::isNullDate(header.LEZARAS)) {
        ShowMessageNo(2014, QStringLiteral("(Lezárva : %1 )").arg(DateToDottedText(header.LEZARAS)));
        return false;
    }
    if (!voucher.BeginEdit()) {
        voucher.ShowBeginEditFailure();
        return false;
    }
    const int oldYear = header.EV;
    const QString oldJournal = header.NAPLOJEL, oldNumber = header.BIZONYSZAM;
    const OpenForChange open(VoucherKeyText(oldYear, oldJournal, oldNumber));
    // The EU VAT-code conversion marks a voucher before the EU rules whose VAT lines it gave the
    // new numbering; an edit leaves the lines' numbering as it is, so the voucher keeps the mark.
    const bool newNumbering = header.STATUSZ & voucherstatus::EuVatRules;
    TNaploRecord journal;
    voucher.GetJournal(journal);
    while (m_runner(voucher, journal.KEPTIPUS, entrymode::Edit)) {
        voucher.GetHeader(header);
        header.LASTUSER = CurrentUserName().left(15);
        header.LASTDATUM = QDate::currentDate();
        SetEuPeriodFlag(header);
        if (newNumbering) header.STATUSZ = int16_t(header.STATUSZ | voucherstatus::EuVatRules);
        voucher.SetHeader(header);
        if (storeChanged(voucher, oldYear, oldJournal, oldNumber)) {
            RememberLastVoucher(header.EV, header.NAPLOJEL, header.BIZONYSZAM);
            return true;
        }
        // A taken number or a closed month: the dialog opens again with what was entered.
        // Anything else ends the change with the old voucher as it was.
        if (voucher.LastWriteFailure() != TWriteFailure::None && !correctable(voucher.LastWriteFailure())) break;
    }
    voucher.CancelEdit();
    return false;
}

bool TVoucherOperations::StornoOrDeleteVoucher(mvdata::Table &headers, bool storno, std::optional<bool> seenStorno,
                                               const std::optional<QList<mvdata::RowState>> &seenVoucher)
{
    if (RefuseCompanyChange(storno ? TDataChange::ReverseVoucher : TDataChange::DeleteVoucher)) return false;
    return storno ? this->storno(headers, seenStorno, seenVoucher) : remove(headers, seenVoucher);
}

QList<mvdata::RowState> TVoucherOperations::VoucherState(mvdata::Table &headers)
{
    TDGear *gear = DGear();
    TBizonylatFejek current(&headers);
    if (!gear || !headers.isActive() || !current.Read()) return {};
    TBizonylat voucher(&headers, &gear->DB_BizAFA, &gear->DB_BizTetel);
    return voucher.StoredState(current.rec.EV, current.rec.NAPLOJEL, current.rec.BIZONYSZAM);
}

bool TVoucherOperations::storno(mvdata::Table &headers, std::optional<bool> seenStorno,
                                const std::optional<QList<mvdata::RowState>> &seen)
{
    TBizonylatFejek current(&headers);
    if (!headers.isActive() || !current.Read()) {
        ShowMessageNo(2001);
        return false;
    }
    if (refuseWhileOpen(current.rec.EV, current.rec.NAPLOJEL, current.rec.BIZONYSZAM)) return false;
    // Told before anything is asked; the write asks the books again inside its transaction.
    const QString conflict = vouchers::SettlementConflict(current.rec.EV, current.rec.NAPLOJEL, current.rec.BIZONYSZAM, false);
    if (!conflict.isEmpty()) {
        ShowMessageNo(2027, conflict);
        return false;
    }
    TDGear *gear = DGear();
    TBizonylat voucher(&headers, gear ? &gear->DB_BizAFA : nullptr, gear ? &gear->DB_BizTetel : nullptr);
    if (gear && gear->DB_Atvezetesek.isActive()) voucher.SetTransferTable(&gear->DB_Atvezetesek);
    // The header and the transfer that made the voucher change together, refused like a
    // delete by a closed month or a lock date; the write shows its own refusal.
    if (!voucher.ToggleStorno(seenStorno.value_or(current.rec.STORNO),
                              seen ? *seen : voucher.StoredState(current.rec.EV, current.rec.NAPLOJEL, current.rec.BIZONYSZAM)))
        return false;
    const TBizonylatFejRecord &stored = voucher.header();
    RememberLastVoucher(stored.EV, stored.NAPLOJEL, stored.BIZONYSZAM);
    return true;
}

bool TVoucherOperations::remove(mvdata::Table &headers, const std::optional<QList<mvdata::RowState>> &seen)
{
    TDGear *gear = DGear();
    if (!gear) return false;
    TBizonylat voucher(&headers, &gear->DB_BizAFA, &gear->DB_BizTetel);
    if (!voucher.Load(false)) {
        ShowMessageNo(2001);
        return false;
    }
    TBizonylatFejRecord header;
    voucher.GetHeader(header);
    if (refuseWhileOpen(header.EV, header.NAPLOJEL, header.BIZONYSZAM)) return false;
    const QString conflict = vouchers::SettlementConflict(header.EV, header.NAPLOJEL, header.BIZONYSZAM, true);
    if (!conflict.isEmpty()) {
        ShowMessageNo(2027, conflict);
        return false;
    }
    // The transfer that produced the voucher goes in the same transaction; "BIZ DEL" is sent
    // once, after the commit.
    if (gear->DB_Atvezetesek.isActive()) voucher.SetTransferTable(&gear->DB_Atvezetesek);
    return voucher.Delete(header.EV, header.NAPLOJEL, header.BIZONYSZAM,
                          seen ? *seen : voucher.StoredState(header.EV, header.NAPLOJEL, header.BIZONYSZAM));
}
