#include "data/ledger.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "platform/interaction.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/rights.h"
#include "shell/settings.h"

#include <QDateTime>
#include <QSqlQuery>

#include <memory>
#include <sqlite3.h>
#include <optional>

using namespace mvdata;

namespace {


// A search on one of the data module's shared cursors, which is left on the row found.
Table *sharedTable(Table TDGear::*member)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return nullptr;
    Table &t = gear->*member;
    return t.isActive() ? &t : nullptr;
}

const QString kVoucherKeyWhere = QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?");

// The decimal text of a run of digits plus one, padded with "0" to its former width (a
// longer result stays whole): "0099" -> "0100", "99" -> "100".
QString incrementDigits(const QString &digits)
{
    QString out = digits;
    int i = out.size() - 1;
    for (; i >= 0; --i) {
        if (out[i] == u'9') {
            out[i] = u'0';
            continue;
        }
        out[i] = QChar(out[i].unicode() + 1);
        break;
    }
    if (i < 0) out.prepend(u'1');
    return out;
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\' || c == u'|' || c == u'-' || c == u'_';
}

bool allDigits(const QString &text) { return !text.isEmpty() && IsAllDigits(text); }

// The part of a name that the matching levels compare.
QString normalisedName(const QString &name, int level)
{
    QString key;
    StripNamePunctuation(name, key);
    if (level >= 2) ReplaceLongAccents(key, key);
    if (level >= 3) ReplacePhoneticPairs(key, key);
    return key;
}

// Replaces, pair by pair, every occurrence of the left side (found again after each
// replacement, so a replacement that forms a new occurrence is replaced too).
QString replacePairs(const QString &text, std::initializer_list<std::pair<const char16_t *, const char16_t *>> pairs)
{
    QString t = text.trimmed().toUpper();
    for (const auto &[from, to] : pairs) {
        const QString f = QString::fromUtf16(from);
        const QString r = QString::fromUtf16(to);
        for (qsizetype at = t.indexOf(f); at >= 0; at = t.indexOf(f)) t.replace(at, f.size(), r);
    }
    return t;
}

TExchangeRatePrompt &ratePrompt()
{
    static TExchangeRatePrompt prompt;
    return prompt;
}

} // namespace

// ---- one record by its key -------------------------------------------------------------------

int GetJournalKind(int Year, const QString &Journal)
{
    if (Table *t = sharedTable(&TDGear::DB_Naplok)) {
        if (!t->locate(QStringLiteral("EV;NAPLOJEL"), {Year, Journal})) return 0;
        return t->value(QStringLiteral("KEPTIPUS")).toInt();
    }
    TNaploRecord rec;
    ReadJournalRecord(Year, Journal, rec);
    return rec.KEPTIPUS;
}

void ReadJournalRecord(int Year, const QString &Journal, TNaploRecord &Rec)
{
    if (!ReadFirstRow<TNaplok>(QStringLiteral("Naplok"), QStringLiteral("EV=? AND NAPLOJEL=?"), {Year, Journal}, Rec))
        TNaplok::ClearRecord(Rec);
}

void ReadAccountRecord(int Year, const QString &Account, TSzamlaTukorRecord &Rec)
{
    TSzamlaTukrok::ClearRecord(Rec);
    if (Table *t = sharedTable(&TDGear::DB_SzlaTukor)) {
        if (t->locate(QStringLiteral("EV;SZAMLASZAM"), {Year, Account})) {
            TSzamlaTukrok record(t);
            if (record.Read()) Rec = record.rec;
        }
        return;
    }
    if (!ReadFirstRow<TSzamlaTukrok>(QStringLiteral("SzlaTukor"), QStringLiteral("EV=? AND SZAMLASZAM=?"), {Year, Account}, Rec))
        TSzamlaTukrok::ClearRecord(Rec);
}

void ReadPartnerRecord(const QString &Partner, int Site, TPartnerRecord &Rec)
{
    TPartner::ClearRecord(Rec);
    if (Partner.isEmpty()) {
        Rec.TELEPHELY = uint8_t(Site);
        return;
    }
    if (!ReadFirstRow<TPartner>(QStringLiteral("PartnerTorzs"), QStringLiteral("PARTNER=? AND TELEPHELY=?"), {Partner, Site},
                             Rec, QStringLiteral("rowid")))
        TPartner::ClearRecord(Rec);
}

void GetPartnerName(const QString &Partner, int Site, QString &Name)
{
    TPartnerRecord rec;
    ReadPartnerRecord(Partner, Site, rec);
    Name = rec.PARTNER.isEmpty() ? QString() : rec.NEV;
}

void ReadVoucherHeader(int Year, const QString &Journal, const QString &Number, TBizonylatFejRecord &Rec)
{
    if (!ReadFirstRow<TBizonylatFejek>(QStringLiteral("BizonylatFej"), kVoucherKeyWhere, {Year, Journal, Number}, Rec))
        TBizonylatFejek::ClearRecord(Rec);
}

void ReadPostingLine(int Year, const QString &Journal, const QString &Number, int LineNo, TBizonylatTetelRecord &Rec)
{
    if (!ReadFirstRow<TBizonylatTetelek>(QStringLiteral("BizonylatTetelek"), kVoucherKeyWhere + QStringLiteral(" AND TETELSORSZ=?"),
                                      {Year, Journal, Number, LineNo}, Rec, QStringLiteral("rowid")))
        TBizonylatTetelek::ClearRecord(Rec);
}

Money GetPayableAmount(int Year, const QString &Journal, const QString &Number)
{
    TBizonylatFejRecord rec;
    ReadVoucherHeader(Year, Journal, Number, rec);
    return rec.FIZETENDO;
}

void GetCurrencyName(const QString &Currency, QString &Name)
{
    Name.clear();
    if (Table *t = sharedTable(&TDGear::DB_Devizak)) {
        if (t->locate(QStringLiteral("DEVIZANEM"), {Currency})) Name = t->value(QStringLiteral("DEVIZANEV")).toString();
        return;
    }
    TDevizaRecord rec;
    if (ReadFirstRow<TDevizak>(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM=?"), {Currency}, rec, QStringLiteral("DATUM")))
        Name = rec.DEVIZANEV;
}

// ---- voucher and ledger queries ----------------------------------------------------------------

QDate GetLastVoucherDate(int Year, const QString &Journal)
{
    const QDate none(Year, 1, 1);
    CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return none;
    bool ok = false;
    const QVariant v = db->scalar(QStringLiteral("SELECT MAX(BIZONYKELT) FROM %1 WHERE EV=? AND NAPLOJEL=? AND STORNO=0")
                                      .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
                                  {Year, Journal.trimmed()}, &ok);
    if (!ok || v.isNull()) return none;
    return dateFromSql(v);
}

Money GetLastClosingBalance(int Year, const QString &Journal)
{
    CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return Money();
    const QString head = CompanyTableSql(QStringLiteral("BizonylatFej"));
    bool ok = false;
    // The voucher key's index walked down from the journal's highest number to its first
    // valid voucher: as a rule one row, however many vouchers the journal holds.
    const QVariant v = db->scalar(QStringLiteral("SELECT EGYEN_ZAR FROM %1 WHERE EV=? AND NAPLOJEL=? AND STORNO=0 "
                                                 "ORDER BY BIZONYSZAM DESC LIMIT 1")
                                      .arg(head),
                                  {Year, Journal.trimmed()}, &ok);
    return ok && v.isValid() && !v.isNull() ? Money::fromUnits(v.toLongLong()) : Money();
}

void SumLinkedSettlements(int Year, const QString &Journal, const QString &Number, Money &Sum, QString &Currency,
                          TMemSzamlaTukor *Chart, int ExceptYear, const QString &ExceptJournal,
                          const QString &ExceptNumber)
{
    Sum = Money();
    Currency = QStringLiteral("HUF");
    if (Year == 0 || Journal.isEmpty() || Number.isEmpty()) return;
    CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return;
    std::unique_ptr<TMemSzamlaTukor> own;
    if (Chart) {
        Chart->EnsureYear(Year);
    } else {
        own = std::make_unique<TMemSzamlaTukor>(Year, true);
        Chart = own.get();
    }
    // Only the lines linked to the voucher, in the order of the link index.
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT t.EV, t.NAPLOJEL, t.BIZONYSZAM, t.TARTOZIK, t.KOVETEL, t.DEVIZAOSZ2, t.DEVIZANEM2, "
                             "COALESCE(h.STORNO, 0) FROM %1 t LEFT JOIN %2 h "
                             "ON h.EV=t.EV AND h.NAPLOJEL=t.NAPLOJEL AND h.BIZONYSZAM=t.BIZONYSZAM "
                             "WHERE t.KAPCSEV=? AND t.KAPCSNAPLO=? AND t.KAPCSBIZSZ=? ORDER BY t.rowid")
                  .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")), CompanyTableSql(QStringLiteral("BizonylatFej"))));
    q.addBindValue(Year);
    q.addBindValue(Journal);
    q.addBindValue(Number);
    if (!q.exec()) return;
    while (q.next()) {
        const int ev = q.value(0).toInt();
        if (ev == ExceptYear && q.value(1).toString() == ExceptJournal && q.value(2).toString() == ExceptNumber) continue;
        if (q.value(7).toInt() != 0) continue;
        const Money amount = Money::fromUnits(q.value(5).toLongLong());
        TSzamlaTukorRecord acc;
        Chart->FindAccount(q.value(3).toString(), ev, acc);
        if (acc.KONTJELLEG == 1) Sum -= amount;
        else if (acc.KONTJELLEG == 2) Sum += amount;
        Chart->FindAccount(q.value(4).toString(), ev, acc);
        if (acc.KONTJELLEG == 1) Sum += amount;
        else if (acc.KONTJELLEG == 2) Sum -= amount;
        Currency = q.value(6).toString();
    }
}

namespace {
QString referenceVoucherName(int year, const QString &journal, const QString &number)
{
    return QStringLiteral("%1/%2/%3").arg(year).arg(journal.trimmed(), number.trimmed());
}
} // namespace

QString VoucherReferenceConflict(CompanyDatabase &Db, int Year, const QString &Journal, const QString &Number, bool Ends,
                                 bool *Ok, bool MissingCounts)
{
    if (Ok) *Ok = true;
    // Every store, change and delete of a voucher asks this inside its write: the texts are made
    // once and run through the connection's kept statements, not prepared per voucher.
    static const QString heads = CompanyTableSql(QStringLiteral("BizonylatFej"));
    static const QString lines = CompanyTableSql(QStringLiteral("BizonylatTetelek"));
    // Any line of another live voucher referring to this one. A reference names a journal and
    // a number as typed: another case or trailing spaces still mean this voucher. The lines
    // come from the index of the references as they compare (a line of year 0 refers to
    // nothing), so the check reads the lines that name this voucher, not the year's. The index
    // holds the lines of one reference in row-id order, so the first one found is the earliest
    // line (no ORDER BY: its sorter would be made on every write, referring lines or none).
    static const QString referringToIt =
        QStringLiteral("SELECT t.EV, t.NAPLOJEL, t.BIZONYSZAM FROM %1 t JOIN %2 h ON h.EV=t.EV "
                       "AND h.NAPLOJEL=t.NAPLOJEL AND h.BIZONYSZAM=t.BIZONYSZAM WHERE h.STORNO=0 AND t.KAPCSEV=? "
                       "AND t.KAPCSEV<>0 AND %3=UPPER(TRIM(?)) AND %4=UPPER(TRIM(?)) "
                       "AND NOT (t.EV=? AND t.NAPLOJEL=? AND t.BIZONYSZAM=?) LIMIT 1")
            .arg(lines, heads, schema::referringJournalKey(QStringLiteral("t.")), schema::referringNumberKey(QStringLiteral("t.")));
    // Its own lines' references: each must be a live voucher. A voucher missing from a year the
    // company keeps was deleted, even when its journal was removed afterwards (an emptied journal
    // may be); a year the company keeps no journal of (books kept before this company's) is not
    // judged. Each line finds the voucher it names through the headers' index of the keys as
    // they compare: the check costs what the voucher's lines hold, whatever the year holds. The
    // journals of the year are counted only where a missing voucher counts.
    const auto ownReferences = [](bool countJournals) {
        return QStringLiteral("SELECT DISTINCT t.KAPCSEV, t.KAPCSNAPLO, t.KAPCSBIZSZ, h.STORNO, %3, h.NAPLOJEL, h.BIZONYSZAM "
                              "FROM %1 t LEFT JOIN %2 h ON h.EV=t.KAPCSEV AND %4=%6 AND %5=%7 "
                              "WHERE t.EV=? AND t.NAPLOJEL=? AND t.BIZONYSZAM=? AND t.KAPCSEV<>0 "
                              "AND TRIM(t.KAPCSNAPLO)<>'' AND TRIM(t.KAPCSBIZSZ)<>'' ORDER BY t.rowid")
            .arg(lines, heads,
                 countJournals ? QStringLiteral("(SELECT COUNT(*) FROM %1 j WHERE j.EV=t.KAPCSEV)").arg(CompanyTableSql(QStringLiteral("Naplok")))
                               : QStringLiteral("0"),
                 schema::referencedJournalKey(QStringLiteral("h.")), schema::referencedNumberKey(QStringLiteral("h.")),
                 schema::referringJournalKey(QStringLiteral("t.")), schema::referringNumberKey(QStringLiteral("t.")));
    };
    static const QString ownReferencesCounted = ownReferences(true), ownReferencesOnly = ownReferences(false);
    const auto self = [&] { return referenceVoucherName(Year, Journal, Number); };
    const QString &sql = Ends ? referringToIt : MissingCounts ? ownReferencesCounted : ownReferencesOnly;
    // Straight on the kept statement (no rows copied into a dataset): a voucher's write asks
    // this once per voucher. A caller further up walking the same text gets one of its own.
    std::unique_ptr<SqlStatement> own;
    SqlStatement *st = Db.statement(sql);
    if (st && st->isBusy()) st = (own = Db.ownStatement(sql)).get();
    const auto failed = [&] {
        if (Ok) *Ok = false;
        if (st) st->reset();
        return QStringLiteral("(%1)").arg(self());
    };
    if (!st) return failed();
    st->reset();
    st->bindInteger(0, Year);
    st->bindText(1, Journal);
    st->bindText(2, Number);
    if (Ends) {
        st->bindInteger(3, Year);
        st->bindText(4, Journal);
        st->bindText(5, Number);
        const int step = st->step();
        if (step < 0) return failed();
        if (step == 0) {
            st->reset();
            return QString();
        }
        const QString by = referenceVoucherName(int(st->columnInt(0)), st->cell(1).toText(), st->cell(2).toText());
        st->reset();
        return QStringLiteral("(A %1 bizonylatot a %2 bizonylat egyenlíti ki.)").arg(self(), by);
    }
    int step;
    while ((step = st->step()) == 1) {
        const int ev = int(st->columnInt(0));
        // The stored voucher's own key where the reference found one, as typed otherwise.
        const bool stored = sqlite3_column_type(st->handle(), 5) != SQLITE_NULL;
        const QString nj = st->cell(stored ? 5 : 1).toText();
        const QString nb = st->cell(stored ? 6 : 2).toText();
        if (ev == Year && nj == Journal && nb == Number) continue;
        QString why;
        if (sqlite3_column_type(st->handle(), 3) == SQLITE_NULL) {
            if (!MissingCounts || st->columnInt(4) == 0) continue;
            why = QStringLiteral("(A %1 bizonylat a törölt %2 bizonylatot egyenlíti ki.)").arg(self(), referenceVoucherName(ev, nj, nb));
        } else if (st->columnInt(3) != 0) {
            why = QStringLiteral("(A %1 bizonylat a stornózott %2 bizonylatot egyenlíti ki.)").arg(self(), referenceVoucherName(ev, nj, nb));
        } else {
            continue;
        }
        st->reset();
        return why;
    }
    if (step < 0) return failed();
    st->reset();
    return QString();
}

void ComputePostingTotals(Money &Payable, Money &Net, Money &Vat, const TKontirBuffer *Buffer, int Year, bool Foreign,
                          TMemSzamlaTukor *Chart, bool CashMode, const QString &Partner, int Site)
{
    Payable = Net = Vat = Money();
    if (!Buffer || Buffer->Count() == 0) return;
    std::unique_ptr<TMemSzamlaTukor> own;
    if (Chart) {
        Chart->EnsureYear(Year);
    } else {
        own = std::make_unique<TMemSzamlaTukor>(Year, false);
        Chart = own.get();
    }
    auto kindOf = [&](const QString &account) {
        TSzamlaTukorRecord rec;
        Chart->FindAccount(account, 0, rec);
        return int(rec.KONTJELLEG);
    };
    for (const TBizonylatTetelRecord &line : Buffer->lines()) {
        if (!Partner.isEmpty() && (line.PARTNER != Partner || line.TELEPHELY != Site)) continue;
        const bool inCurrency = Foreign && !line.DEVIZANEM.isEmpty() && line.DEVIZANEM != u"HUF";
        const Money a = inCurrency ? line.DEVIZAOSSZ : line.FORINTOSSZ;
        // Debit side.
        switch (kindOf(line.TARTOZIK)) {
        case 1: if (!CashMode) Payable += a; break;
        case 2: if (!CashMode) Payable -= a; break;
        case 3: if (CashMode) Payable += a; break;
        case 5: Vat -= a; break;
        case 6: Vat += a; break;
        default: Net += a;
        }
        // Credit side; a cash voucher's payable amount is the cash moved, whichever way.
        switch (kindOf(line.KOVETEL)) {
        case 1: if (!CashMode) Payable -= a; break;
        case 2: if (!CashMode) Payable += a; break;
        case 3: if (CashMode) Payable += a; break;
        case 5: Vat += a; break;
        case 6: Vat -= a; break;
        default: Net -= a;
        }
    }
}

bool IsInvoiceNumberTaken(const QString &InvoiceNumber, int Year, const QString &Journal, const QString &ExceptNumber)
{
    CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE EV=? AND NAPLOJEL=? AND SZAMLASZAM=?")
                      .arg(CompanyTableSql(QStringLiteral("BizonylatFej")));
    QVariantList binds{Year, Journal, InvoiceNumber};
    if (!ExceptNumber.isEmpty()) {
        sql += QStringLiteral(" AND BIZONYSZAM<>?");
        binds << ExceptNumber;
    }
    bool ok = false;
    return db->scalar(sql, binds, &ok).toInt() > 0 && ok;
}

// ---- numbering -----------------------------------------------------------------------------------

namespace {

// The journal's counter as the next number, the counter advanced in the caller's (or its own)
// transaction; refused while another user has the journal row in edit. Empty when the journal
// is missing or leased. One prepared statement reads and advances the counter, so numbering
// a voucher costs about as much as storing it.
QString takeCounter(CompanyDatabase &db, int Year, const QString &Journal, bool Commit, bool *locked = nullptr,
                    DataError *failed = nullptr)
{
    if (locked) *locked = false;
    if (failed) *failed = {};
    const QString journals = CompanyTableSql(QStringLiteral("Naplok"));
    auto format = [](const QString &letters, qint64 counter) {
        const int width = qMin(SetupData().SorszamHossz, 9);
        const QString digits = QString::number(counter);
        return (letters + (digits.size() < width ? digits.rightJustified(width, u'0') : digits)).left(15);
    };
    if (!Commit) {
        TNaploRecord journal;
        if (!ReadFirstRow<TNaplok>(QStringLiteral("Naplok"), QStringLiteral("EV=? AND NAPLOJEL=?"), {Year, Journal}, journal))
            return QString();
        return format(journal.SORSZ_JEL, journal.SORSZAM);
    }
    // Inside the caller's transaction the counter goes with the caller's rows; alone it is a
    // transaction of its own.
    std::optional<Transaction> own;
    if (db.transactionDepth() == 0) {
        own.emplace(db);
        if (!own->isActive()) return QString();
    }
    SqlStatement *advance = db.statement(QStringLiteral("UPDATE %1 SET SORSZAM=SORSZAM+1 WHERE EV=? AND NAPLOJEL=? "
                                                        "RETURNING SORSZAM-1, SORSZ_JEL, rowid")
                                             .arg(journals));
    if (!advance) return QString();
    advance->reset();
    advance->bindInteger(0, Year);
    advance->bindText(1, Journal);
    if (const int step = advance->step(); step != 1) {
        // No row: the journal is missing. A failed statement (a full disk) says why.
        if (step < 0 && failed) *failed = db.errorOf(*advance);
        advance->reset();
        return QString();
    }
    const qint64 counter = advance->columnInt(0);
    const QString letters = advance->cell(1).toText();
    const qint64 row = advance->columnInt(2);
    const int last = advance->step();
    if (last < 0 && failed) *failed = db.errorOf(*advance);
    advance->reset();
    if (last != 0) return QString();
    // A user editing the journal row holds its lease: the counter stays as it was.
    LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    if (leases && leases->heldByOther(QStringLiteral("Naplok"), row)) {
        if (locked) *locked = true;
        if (!own) db.exec(QStringLiteral("UPDATE %1 SET SORSZAM=SORSZAM-1 WHERE rowid=?").arg(journals), {row});
        return QString();
    }
    if (own && !own->commit()) {
        if (failed) *failed = db.lastError();
        return QString();
    }
    return format(letters, counter);
}

// Whether the journal (Year, Journal) exists, and whether it numbers its vouchers by its
// counter (SORSZ_AUTO).
bool journalNumbersByCounter(CompanyDatabase &db, int Year, const QString &Journal, bool &byCounter)
{
    SqlStatement *st = db.statement(QStringLiteral("SELECT SORSZ_AUTO FROM %1 WHERE EV=? AND NAPLOJEL=? LIMIT 1")
                                        .arg(CompanyTableSql(QStringLiteral("Naplok"))));
    if (!st || st->isBusy()) return false;
    st->reset();
    st->bindInteger(0, Year);
    st->bindText(1, Journal);
    const bool found = st->step() == 1;
    if (found) byCounter = st->columnInt(0) != 0;
    st->reset();
    return found;
}

// YYMMDD and the time's digits; a stamp is never given twice by this program.
QString timeStampNumber()
{
    static QDateTime last;
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    if (last.isValid() && now <= last) now = last.addSecs(1);
    last = now;
    return (DateToYyyymmdd(now.date()).mid(2, 6) + now.time().toString(QStringLiteral("HHmmss"))).left(15);
}

} // namespace

void TakeJournalSerialNumber(int Year, const QString &Journal, bool Commit, QString &Number, TWriteResult *Reason)
{
    Number.clear();
    TWriteResult why;
    auto refuse = [&](TWriteFailure failure) {
        if (why.ok()) why.failure = failure;
        if (Reason) *Reason = why;
    };
    if (Reason) *Reason = TWriteResult();
    CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return refuse(TWriteFailure::NoTables);
    // A counter of a read-only company cannot be advanced: the refusal says why, not that the
    // journal is missing or used by someone else.
    if (Commit && RefuseReadOnlyCompany(*db, true, &why)) return refuse(why.failure);
    TNaploRecord journal;
    ReadJournalRecord(Year, Journal, journal);
    if (journal.NAPLOJEL.isEmpty()) return refuse(TWriteFailure::NoNumber);
    if (!journal.SORSZ_AUTO) {
        Number = timeStampNumber();
        return;
    }
    bool locked = false;
    DataError failed;
    Number = takeCounter(*db, Year, Journal, Commit, &locked, &failed);
    if (!Number.isEmpty()) return;
    if (locked) return refuse(TWriteFailure::Locked);
    if (failed.isError()) why.fail(failed);
    refuse(TWriteFailure::NoNumber);
}

int FindNumberPart(const QString &Text)
{
    const int len = int(Text.size());
    // A separator with digits before or after it, the rightmost first (positions 1-based).
    for (int i = len - 1; i >= 2; --i) {
        if (!isSeparator(Text[i - 1])) continue;
        if (allDigits(Text.left(i - 1)) || allDigits(Text.mid(i))) return i;
    }
    // Just before a trailing run of digits, else just after a leading one, so the whole run is
    // incremented.
    int start = len;
    while (start > 0 && Text[start - 1].isDigit() && Text[start - 1].unicode() < 128) --start;
    if (start < len && start > 0) return start;
    int run = 0;
    while (run < len && Text[run].isDigit() && Text[run].unicode() < 128) ++run;
    if (run > 0 && run < len) return run + 1;
    return 0;
}

void ProposeNextNumber(int Year, const QString &Journal, bool InvoiceNumber, QString &Number)
{
    Number.clear();
    CompanyDatabase *db = OpenCompanyDatabase();
    QString last;
    if (db) {
        const QString head = CompanyTableSql(QStringLiteral("BizonylatFej"));
        const QString journal = Journal.trimmed().toUpper();
        bool ok = false;
        const QVariant v =
            InvoiceNumber
                ? db->scalar(QStringLiteral("SELECT SZAMLASZAM FROM %1 WHERE EV=? AND NAPLOJEL=? AND SZAMLASZAM<>'' "
                                            "ORDER BY ROGZITES DESC, BIZONYSZAM DESC LIMIT 1")
                                 .arg(head),
                             {Year, journal}, &ok)
                : db->scalar(QStringLiteral("SELECT MAX(BIZONYSZAM) FROM %1 WHERE EV=? AND NAPLOJEL=?").arg(head),
                             {Year, journal}, &ok);
        if (ok && v.isValid() && !v.isNull()) last = v.toString().left(15);
    }
    if (last.isEmpty()) {
        if (!InvoiceNumber) Number = QString::number(Year) + QStringLiteral("/0000001");
        return;
    }
    if (allDigits(last)) {
        Number = incrementDigits(last).left(15);
        return;
    }
    int n = FindNumberPart(last);
    if (n == 0) {
        if (last.size() > 9) last = last.left(9);
        last = (last + QStringLiteral("/00001")).left(15);
        n = int(last.lastIndexOf(u'/')) + 1;
    }
    const QString before = last.left(n - 1);
    const QString after = last.mid(n);
    if (allDigits(after)) Number = last.left(n) + incrementDigits(after);
    else if (allDigits(before)) Number = incrementDigits(before) + last.mid(n - 1);
    else Number = QStringLiteral("*");
    Number = Number.left(15);
}

bool SaveWithNextNumber(TBizonylat &Voucher, QString *Number, TWriteResult *Result)
{
    if (Number) Number->clear();
    TWriteResult result;
    result.failure = TWriteFailure::NoTables;
    auto finish = [&](bool ok) {
        if (Result) *Result = result;
        return ok;
    };
    mvdata::Table *heads = Voucher.headerTable();
    if (!heads || !heads->database()) return finish(false);
    CompanyDatabase &db = *heads->database();
    // A read-only company gives no number: the refusal says why it is read-only.
    if (RefuseReadOnlyCompany(db, Voucher.IsQuiet(), &result)) {
        db.setError(result.error.kind, result.error.text);
        return finish(false);
    }
    TBizonylatFejRecord header;
    Voucher.GetHeader(header);
    TNaploRecord journal;
    Voucher.GetJournal(journal);
    bool autoNumber = journal.SORSZ_AUTO;
    // Without a journal record on the voucher, the header's journal decides; of its row only
    // whether it numbers by its counter is needed (one prepared lookup per store).
    if (journal.NAPLOJEL.isEmpty() && journalNumbersByCounter(db, header.EV, header.NAPLOJEL, autoNumber)) {
        journal.EV = header.EV;
        journal.NAPLOJEL = header.NAPLOJEL;
    }
    const bool quiet = Voucher.IsQuiet();
    if (journal.NAPLOJEL.isEmpty()) {
        // No journal, no number to give.
        result.failure = TWriteFailure::Database;
        if (!quiet) ShowMessageNo(9005, QStringLiteral("(Napló: %1|%2)").arg(header.EV).arg(header.NAPLOJEL));
        return finish(false);
    }
    const int year = journal.EV;
    const QString code = journal.NAPLOJEL;
    // A filed period is asked about before the write lock is taken.
    if (!Voucher.ConfirmFiledPeriods()) {
        result = Voucher.LastWriteResult();
        return finish(false);
    }

    // The number is taken and the voucher stored under one write lock: nobody else can store
    // between the two, and a number someone typed by hand is skipped.
    struct QuietScope {
        TBizonylat &v;
        bool was;
        ~QuietScope() { v.SetQuiet(was); }
    } restoreQuiet{Voucher, quiet};
    result = TWriteResult();
    QString stored;
    {
        TWriteOperation op(db, TDataChange::NewVoucher);
        if (!op.isActive()) result = op.failure();
        if (op.isActive()) {
            Voucher.SetQuiet(true);
            for (int attempt = 0; attempt < 1000; ++attempt) {
                QString number;
                bool locked = false;
                DataError failed;
                if (autoNumber) number = takeCounter(db, year, code, true, &locked, &failed);
                else {
                    ProposeNextNumber(year, code, false, number);
                    if (number == u"*") number.clear();
                }
                if (number.isEmpty()) {
                    if (failed.isError()) result.fail(failed);
                    else result.failure = locked ? TWriteFailure::Locked : TWriteFailure::NoNumber;
                    break;
                }
                header.BIZONYSZAM = number;
                Voucher.SetHeader(header);
                // A taken number leaves nothing of the attempt but the counter advanced, and any
                // other failure rolls the whole write back: no savepoint per attempt.
                if (Voucher.SaveInEnclosingWrite()) {
                    result = TWriteResult();
                    stored = number;
                    break;
                }
                result = Voucher.LastWriteResult();
                if (result.failure != TWriteFailure::KeyTaken || !autoNumber) break;
            }
            if (result.ok() && !op.commit()) result.fail(db.lastError());
        }
        if (!result.ok()) op.rollback();
    }
    if (result.ok()) {
        if (Number) *Number = stored;
        return finish(true);
    }
    if (!quiet)
        ShowVoucherWriteFailure(Voucher, result,
                           result.failure == TWriteFailure::Locked ? QStringLiteral("(Napló: %1|%2)").arg(year).arg(code) : QString());
    return finish(false);
}

void GetNextPartnerCode(QString &Code)
{
    const QString prefix = CompanyData().PartnerJel;
    CompanyDatabase *db = OpenCompanyDatabase();
    qint64 base = 10000000;
    if (db) {
        const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE PARTNER=?").arg(CompanyTableSql(QStringLiteral("PartnerTorzs")));
        for (qint64 step = 1000; step != 0;) {
            bool ok = false;
            if (db->scalar(sql, {prefix + QString::number(base + step)}, &ok).toInt() > 0 && ok) base += step;
            else step /= 10;
        }
    }
    Code = (prefix + QString::number(base + 1)).left(15);
}

// ---- exchange rates ------------------------------------------------------------------------------

bool GetRateValidOn(const QString &Currency, TDevizaRecord &Rate, const QDate &Date)
{
    TDevizak::ClearRecord(Rate);
    if (Currency == u"HUF") {
        Rate.DEVIZANEM = Currency;
        Rate.DATUM = Date;
        return true;
    }
    // A row on the empty date only carries the currency's name (a new currency starts with
    // one, rates 1.0000); it is no rate, so a date before the first real rate finds nothing.
    if (ReadFirstRow<TDevizak>(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM=? AND DATUM<=? AND DATUM>?"),
                            {Currency.trimmed(), Date, mv::nullDate()}, Rate, QStringLiteral("DATUM DESC")))
        return true;
    TDevizak::ClearRecord(Rate);
    return false;
}

TDevizaRecord NoRateRecord(const QString &Currency, const QDate &Date)
{
    TDevizaRecord rate;
    TDevizak::ClearRecord(rate);
    rate.DEVIZANEM = Currency;
    rate.DATUM = Date;
    rate.VETELI = rate.ELADASI = rate.MNB = rate.ERTEKELESI = Money();
    return rate;
}

bool GetLatestStoredRate(const QString &Currency, const QDate &Date, TDevizaRecord &Rate)
{
    const QString code = Currency.trimmed();
    if (code.isEmpty() || code == u"HUF") {
        TDevizak::ClearRecord(Rate);
        return false;
    }
    if (GetRateValidOn(code, Rate, Date)) return true;
    if (ReadFirstRow<TDevizak>(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM=? AND DATUM>?"), {code, mv::nullDate()}, Rate,
                               QStringLiteral("DATUM DESC")))
        return true;
    TDevizak::ClearRecord(Rate);
    return false;
}

TExchangeRatePrompt SetExchangeRatePrompt(TExchangeRatePrompt Prompt)
{
    TExchangeRatePrompt previous = std::move(ratePrompt());
    ratePrompt() = std::move(Prompt);
    return previous;
}

bool RequireExchangeRate(const QString &Currency, TDevizaRecord &Rate, int RateKind, const QDate &Date)
{
    TDevizak::ClearRecord(Rate);
    if (Currency == u"HUF") {
        Rate.DEVIZANEM = Currency;
        Rate.DATUM = Date;
        return true;
    }
    CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    const QString where = QStringLiteral("DEVIZANEM=? AND DATUM=?");
    for (;;) {
        if (ReadFirstRow<TDevizak>(QStringLiteral("Devizak"), where, {Currency, Date}, Rate)) return true;
        // Asked for: the currency's name and unit from its first row, the rates 1.0000.
        TDevizaRecord asked;
        TDevizak::ClearRecord(asked);
        if (!ReadFirstRow<TDevizak>(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM=?"), {Currency}, asked,
                                 QStringLiteral("DATUM")))
            asked.DEVIZANEM = Currency;
        asked.VETELI = asked.ELADASI = asked.MNB = asked.ERTEKELESI = Money::fromInt(1);
        asked.DATUM = Date;
        if (!ratePrompt() || !ratePrompt()(asked, RateKind)) {
            TDevizak::ClearRecord(Rate);
            return false;
        }
        TDevizaRecord existing;
        if (ReadFirstRow<TDevizak>(QStringLiteral("Devizak"), where, {asked.DEVIZANEM, asked.DATUM}, existing)) {
            ShowMessageNo(1311, QStringLiteral("(%1)").arg(DateToDottedText(asked.DATUM)));
            continue;
        }
        bool stored = false;
        TWriteResult failed;
        {
            TWriteOperation op(*db, TWriteChange(TRegister::Currencies, TRegisterChange::NewRecord));
            Table rates(db, QStringLiteral("Devizak"));
            if (op.isActive() && rates.open()) {
                TDevizak record(&rates);
                record.rec = asked;
                stored = record.Write(false) && op.commit();
            }
            // A refused change says its own refusal (the level, the read-only folder), any
            // other failure the database's.
            if (!stored) failed = op.failure();
        }
        if (!stored) {
            ShowWriteFailure(failed);
            return false;
        }
        if (Table *shared = sharedTable(&TDGear::DB_Devizak)) shared->refresh();
    }
}

// ---- chart of accounts -----------------------------------------------------------------------

bool AddMissingParentAccounts(int Year)
{
    CompanyDatabase *db = OpenCompanyDatabase();
    if (!db || Year == 0) return db != nullptr;
    // The chart of the year in index order; the walk goes backwards, each account compared
    // with the one after it.
    Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE EV=? ORDER BY EV, SZAMLASZAM").arg(CompanyTableSql(QStringLiteral("SzlaTukor"))),
             {Year});
    if (!q.open()) return false;
    QVector<TSzamlaTukorRecord> rows;
    {
        TSzamlaTukrok record(&q);
        for (bool more = q.hasCurrentRow(); more; more = q.next())
            if (record.Read()) rows.append(record.rec);
    }
    QVector<TSzamlaTukorRecord> added;
    const TSzamlaTukorRecord *later = nullptr;
    TSzamlaTukorRecord laterCopy;
    for (int i = int(rows.size()) - 1; i >= 0;) {
        const TSzamlaTukorRecord &row = rows[i];
        if (later && row.EV == later->EV && row.SZAMLASZAM.size() < later->SZAMLASZAM.size()
            && later->SZAMLASZAM.size() >= 2 && row.SZAMLASZAM != later->SZAMLASZAM.chopped(1)) {
            // The missing parent, a copy of the shorter account; the walk goes on from it.
            TSzamlaTukorRecord parent = row;
            parent.SZAMLASZAM = later->SZAMLASZAM.chopped(1);
            parent.CSOMOPONT = true;
            added.append(parent);
            laterCopy = parent;
            later = &laterCopy;
            continue;
        }
        laterCopy = row;
        later = &laterCopy;
        --i;
    }
    if (added.isEmpty()) return true;
    bool ok = false;
    {
        TWriteOperation op(*db, TWriteChange(TRegister::ChartOfAccounts, TRegisterChange::NewRecord));
        Table chart(db, QStringLiteral("SzlaTukor"));
        if (op.isActive() && chart.open()) {
            TSzamlaTukrok record(&chart);
            ok = true;
            for (const TSzamlaTukorRecord &rec : std::as_const(added)) {
                record.rec = rec;
                if (!(ok = record.Write(false))) break;
            }
            ok = ok && op.commit();
        }
    }
    if (Table *shared = sharedTable(&TDGear::DB_SzlaTukor)) shared->refresh();
    return ok;
}

bool RefreshAccountNodeFlags(int Year, int *heldByOthers, TWriteResult *failure)
{
    if (heldByOthers) *heldByOthers = 0;
    CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    AddMissingParentAccounts(Year);
    TMemSzamlaTukor chart(Year, false);
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid, EV, SZAMLASZAM, CSOMOPONT FROM %1%2 ORDER BY EV, SZAMLASZAM")
                  .arg(CompanyTableSql(QStringLiteral("SzlaTukor")), Year ? QStringLiteral(" WHERE EV=?") : QString()));
    if (Year) q.addBindValue(Year);
    if (!q.exec()) return false;
    struct Change { qint64 rowId; int year; QString account; bool node; };
    QList<Change> changes;
    while (q.next()) {
        const bool node = chart.HasSubAccounts(q.value(2).toString(), q.value(1).toInt());
        if (node != (q.value(3).toInt() != 0))
            changes.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), node});
    }
    q.finish();
    if (changes.isEmpty()) return true;
    int locked = 0;
    bool ok = false;
    {
        TWriteOperation op(*db, TWriteChange(TRegister::ChartOfAccounts, TRegisterChange::ChangeRecord));
        LeaseRegistry *leases = db->leases(QStringLiteral("main"));
        ok = op.isActive();
        if (!ok && failure) *failure = op.failure();
        for (const Change &c : std::as_const(changes)) {
            if (!ok) break;
            if (leases && leases->heldByOther(QStringLiteral("SzlaTukor"), c.rowId)) {
                ++locked;
                continue;
            }
            ok = db->exec(QStringLiteral("UPDATE %1 SET CSOMOPONT=? WHERE rowid=?").arg(CompanyTableSql(QStringLiteral("SzlaTukor"))),
                          {c.node ? 1 : 0, c.rowId});
            op.note(QStringLiteral("SZLATUKOR EDIT {%1|%2} <%3>").arg(c.year).arg(c.account, CurrentUserName()));
        }
        if (op.isActive() && !(ok && op.commit())) {
            ok = false;
            if (failure) failure->fail(db->lastError());
        }
    }
    if (Table *shared = sharedTable(&TDGear::DB_SzlaTukor)) shared->refresh();
    if (heldByOthers) *heldByOthers = locked;
    else
        for (int i = 0; i < locked; ++i) ShowMessageNo(9001, QStringLiteral("(Számlatükör)"));
    return ok;
}

// ---- partners ----------------------------------------------------------------------------------

void StripNamePunctuation(const QString &Text, QString &Result)
{
    static const QString removed = QStringLiteral(".,:;!? -+_*/\\|&#@=()[]{}");
    QString t = Text.trimmed().toUpper();
    t.removeIf([](QChar c) { return removed.contains(c); });
    Result = t.trimmed();
}

void ReplaceLongAccents(const QString &Text, QString &Result)
{
    Result = replacePairs(Text, {{u"Á", u"A"}, {u"É", u"E"}, {u"Í", u"I"}, {u"Ú", u"U"},
                                 {u"Ű", u"Ü"}, {u"Ó", u"O"}, {u"Ő", u"Ö"}});
}

void ReplacePhoneticPairs(const QString &Text, QString &Result)
{
    Result = replacePairs(Text, {{u"CS", u"TS"}, {u"LY", u"J"}, {u"TY", u"TJ"}, {u"PH", u"F"}, {u"CH", u"TS"},
                                 {u"CS", u"TS"}, {u"Q", u"KU"}, {u"X", u"KSZ"}, {u"W", u"V"}});
}

bool FindMatchingPartner(const TPartnerRecord &Rec)
{
    Table *partners = sharedTable(&TDGear::DB_Partnerek);
    if (!partners) return false;
    const bool hadRow = partners->hasCurrentRow();
    const Bookmark mark = partners->bookmark();
    bool found = false;
    if (!Rec.EUADOSZAM.isEmpty()) found = partners->locate(QStringLiteral("EUADOSZAM"), {Rec.EUADOSZAM});
    if (!found && !Rec.ADOSZAM.isEmpty()) found = partners->locate(QStringLiteral("ADOSZAM"), {Rec.ADOSZAM});
    if (!found) found = partners->locate(QStringLiteral("NEV"), {Rec.NEV});
    const int levels = SetupData().PartnerLevel;
    if (!found && levels > 0) {
        // Every partner's name in code and site order, each with its row as read, normalised
        // level by level; the match is stood on while it stands as read.
        Table walk(partners->database(), partners->tableName());
        QList<QPair<RowState, QString>> names;
        if (walk.setIndexFieldNames(QStringLiteral("PARTNER;TELEPHELY")) && walk.open()) {
            const int name = walk.fieldIndex(QStringLiteral("NEV"));
            for (bool more = walk.hasCurrentRow(); more && !walk.eof(); more = walk.next())
                names.append({walk.rowState(), walk.value(name).toString()});
        }
        for (int level = 1; level <= levels && !found; ++level) {
            const QString key = normalisedName(Rec.NEV, level);
            for (const auto &[row, name] : std::as_const(names)) {
                if (normalisedName(name, level) == key) {
                    found = partners->gotoRow(row);
                    break;
                }
            }
        }
    }
    if (!found && hadRow && !partners->gotoBookmark(mark)) partners->first();
    return found;
}

namespace {

// A partner row the duplicate removal lists: its code and site and the row as the list read it.
struct ListedPartnerRow {
    QString code;
    int site = 0;
    QString name;
    RowState seen;
};

// The duplicates of one code and site as listed: the row kept (the first stored) and the rows
// to go.
struct DuplicateGroup {
    ListedPartnerRow kept;
    QList<ListedPartnerRow> extra;
};

QString listedPartnerText(const QString &code, int site, const QString &name)
{
    const QString key = QStringLiteral("%1  TH:%2").arg(code.trimmed()).arg(site);
    return name.trimmed().isEmpty() ? key : QStringLiteral("%1 (%2)").arg(key, name.trimmed());
}

// Every code and site stored on more than one row, each row with its stored values, in code,
// site and row order. False when the table could not be read.
bool listDuplicatePartners(CompanyDatabase &db, Table &partners, QList<DuplicateGroup> &out)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT PARTNER, TELEPHELY FROM %1 GROUP BY PARTNER, TELEPHELY HAVING count(*) > 1 "
                               "ORDER BY PARTNER, TELEPHELY")
                    .arg(CompanyTableSql(QStringLiteral("PartnerTorzs")))))
        return false;
    QList<std::pair<QString, int>> keys;
    while (q.next()) keys.append({q.value(0).toString(), q.value(1).toInt()});
    q.finish();
    const int nameColumn = partners.fieldIndex(QStringLiteral("NEV"));
    for (const auto &[code, site] : std::as_const(keys)) {
        QList<RowState> rows;
        if (!partners.statesWhere(Filter::eq(QStringLiteral("PARTNER"), code) && Filter::eq(QStringLiteral("TELEPHELY"), site), rows))
            return false;
        if (rows.size() < 2) continue;
        DuplicateGroup group;
        for (RowState &row : rows) {
            ListedPartnerRow listed{code, site, row.values.value(nameColumn).toVariant().toString(), std::move(row)};
            if (group.kept.seen.isNull()) group.kept = std::move(listed);
            else group.extra.append(std::move(listed));
        }
        out.append(std::move(group));
    }
    return true;
}

} // namespace

bool RemoveDuplicatePartners()
{
    CompanyDatabase *db = OpenCompanyDatabase();
    // Deleting partner rows: the register's delete, asked with the read-only opening.
    if (!db || RefuseRegisterChange(*db, TRegister::Partners, TRegisterChange::DeleteRecord)) return false;
    // A cursor of its own: the rows listed are read, and deleted, through it.
    Table partners(db, QStringLiteral("PartnerTorzs"));
    QList<DuplicateGroup> groups;
    if (!partners.open() || !listDuplicatePartners(*db, partners, groups)) {
        ShowWriteFailure(TWriteFailure::Database, QStringLiteral("(%1)").arg(db->lastError().text));
        return false;
    }
    qsizetype listed = 0;
    for (const DuplicateGroup &g : std::as_const(groups)) listed += g.extra.size();
    if (listed == 0) return true;
    // Rows are deleted for good: only on the user's word.
    if (ShowMessageNo(9993, QStringLiteral("( %1 duplikált partnersor )").arg(listed)) != mv::mrYes) return false;
    ShowWaitWindow(true);
    QList<ListedPartnerRow> deleted;
    // The rows listed that stay, each with what the other desk did to it.
    QList<std::pair<ListedPartnerRow, QString>> left;
    TWriteResult failed;
    {
        TWriteOperation op(*db, TWriteChange(TRegister::Partners, TRegisterChange::DeleteRecord));
        // Refused now (the level lowered, the company reopened read-only since the question):
        // told below, after the wait window.
        bool ok = op.isActive();
        if (!ok) failed = op.failure();
        for (const DuplicateGroup &g : std::as_const(groups)) {
            if (!ok) break;
            // Each row listed goes only while the row kept of its code and site still stands
            // under that code and site (its other values may have changed) and the row itself
            // stands as listed: read under the write lock. A partner is never left without a row.
            const DataErrorKind keptNow = partners.standsAs(g.kept.seen);
            if (keptNow != DataErrorKind::None && keptNow != DataErrorKind::RowChanged) {
                if (keptNow != DataErrorKind::RowGone && keptNow != DataErrorKind::RowRemade) {
                    ok = false;
                    failed.fail(partners.lastError());
                    break;
                }
                const QString why = QStringLiteral("a megmaradó sorát (%1) a kérdés óta egy másik munkahelyen törölték; "
                                                   "ez a sor nem törlődött, hogy a partner el ne vesszen.")
                                        .arg(listedPartnerText(g.kept.code, g.kept.site, g.kept.name));
                for (const ListedPartnerRow &row : g.extra) left.append({row, why});
                continue;
            }
            for (const ListedPartnerRow &row : g.extra) {
                if (partners.gotoRow(row.seen) && partners.remove(row.seen)) {
                    op.note(QStringLiteral("PARTNER DEL {%1|%2} <%3>").arg(row.code).arg(row.site).arg(CurrentUserName()));
                    deleted.append(row);
                    continue;
                }
                const DataErrorKind kind = partners.lastError().kind;
                QString why;
                if (kind == DataErrorKind::RowLocked) {
                    why = QStringLiteral("egy másik munkahelyen éppen szerkesztik; nem törlődött.");
                } else if (kind == DataErrorKind::RowChanged) {
                    why = QStringLiteral("a kérdés óta egy másik munkahelyen módosították; nem törlődött.");
                } else if (kind == DataErrorKind::RowGone || kind == DataErrorKind::RowRemade || kind == DataErrorKind::None) {
                    // Gone (its row id is never another partner's).
                    why = QStringLiteral("a kérdés óta egy másik munkahelyen törölték.");
                } else {
                    ok = false;
                    failed.fail(partners.lastError());
                    break;
                }
                left.append({row, why});
            }
        }
        if (ok && !op.commit()) {
            ok = false;
            failed.fail(db->lastError());
        }
        // Nothing was deleted by a write that did not commit: every row listed stands.
        if (!ok) {
            deleted.clear();
            left.clear();
        }
    }
    ShowWaitWindow(false);
    if (Table *shared = sharedTable(&TDGear::DB_Partnerek)) shared->refresh();
    if (!failed.ok()) {
        ShowWriteFailure(failed);
        return false;
    }
    for (const ListedPartnerRow &d : std::as_const(deleted))
        ShowInfo(QStringLiteral("Duplikált partner : %1  TH:%2").arg(d.code).arg(d.site), QStringLiteral("Mirovan"));
    for (const auto &[row, why] : std::as_const(left))
        ShowMessageNo(9005, QStringLiteral("(Duplikált partner: %1 - %2)")
                                .arg(listedPartnerText(row.code, row.site, row.name), why));
    return left.isEmpty();
}

// ---- bulk corrections of vouchers ----------------------------------------------------------------

bool ClearVatClosingDate(bool ByClosingDate, const QDate &Date)
{
    CompanyDatabase *db = OpenCompanyDatabase();
    // Re-opening VAT-closed vouchers is a return's release.
    if (!db || RefuseCompanyChange(*db, TDataChange::ReleaseVatReturn)) return false;
    const QString heads = CompanyTableSql(QStringLiteral("BizonylatFej"));
    bool ok = false;
    if (db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(heads), {}, &ok).toInt() == 0 || !ok) return false;
    const QString empty = mv::dateToDbText(mv::nullDate());
    const QString where = ByClosingDate ? QStringLiteral("AFAZARAS=?") : QStringLiteral("TELJESKELT<=? AND AFAZARAS<>?");
    const QVariantList binds = ByClosingDate ? QVariantList{mv::dateToDbText(Date)}
                                             : QVariantList{mv::dateToDbText(Date), empty};
    QString lockedKey;
    TWriteResult failed;
    {
        TWriteOperation op(*db, TDataChange::ReleaseVatReturn);
        ok = op.isActive();
        if (!ok) failed = op.failure();
        LeaseRegistry *leases = db->leases(QStringLiteral("main"));
        QSqlQuery q(db->connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT rowid, EV, NAPLOJEL, BIZONYSZAM FROM %1 WHERE %2 ORDER BY EV, NAPLOJEL, BIZONYSZAM")
                      .arg(heads, where));
        for (const QVariant &b : binds) q.addBindValue(b);
        QList<qint64> rows;
        if (ok && (ok = q.exec())) {
            while (q.next()) {
                if (leases && leases->heldByOther(QStringLiteral("BizonylatFej"), q.value(0).toLongLong())) {
                    lockedKey = VoucherKeyText(q.value(1).toInt(), q.value(2).toString(), q.value(3).toString());
                    break;
                }
                rows.append(q.value(0).toLongLong());
            }
        }
        q.finish();
        if (ok && lockedKey.isEmpty()) {
            for (qint64 rowId : std::as_const(rows))
                if (!(ok = db->exec(QStringLiteral("UPDATE %1 SET AFAZARAS=? WHERE rowid=?").arg(heads), {empty, rowId}))) break;
            ok = ok && op.commit();
        }
    }
    if (Table *shared = sharedTable(&TDGear::DB_BizFej)) shared->refresh();
    if (!lockedKey.isEmpty()) {
        ShowMessageNo(9001, QStringLiteral("(Bizonylat: %1)").arg(lockedKey));
        return false;
    }
    // A write refused since the question (the level, a read-only opening) says so, as does a
    // refusal of the database.
    if (!ok && failed.ok()) failed.fail(db->lastError());
    if (!failed.ok()) ShowWriteFailure(failed);
    return ok;
}

bool DeleteAutomaticVouchers(TDataChange Change, int Kind, int *Deleted)
{
    if (Deleted) *Deleted = 0;
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return false;
    CompanyDatabase &db = gear->database();
    struct Key { int year; QString journal, number; QList<RowState> seen; };
    // The run's vouchers as stored now: their keys in key order.
    const auto listKeys = [&](QList<Key> &out) {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM FROM %1 WHERE AUTOMATA=? ORDER BY EV, NAPLOJEL, BIZONYSZAM")
                      .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))));
        q.addBindValue(Kind);
        if (!q.exec()) return false;
        while (q.next()) out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), {}});
        return true;
    };
    QList<Key> keys;
    if (!listKeys(keys)) return false;
    if (keys.isEmpty()) return true;
    TBizonylat voucher(&gear->DB_BizFej, &gear->DB_BizAFA, &gear->DB_BizTetel);
    voucher.SetQuiet(true);
    // Each voucher as it stands when listed: what the question below is asked on, and what the
    // write deletes.
    for (Key &k : keys) k.seen = voucher.StoredState(k.year, k.journal, k.number);
    // One question for the filed VAT returns the vouchers fall in, before the write.
    TFiledPeriodConsent filed;
    {
        QList<TBizonylatFejRecord> heads;
        for (const Key &k : std::as_const(keys)) {
            TBizonylatFejRecord h;
            ReadVoucherHeader(k.year, k.journal, k.number, h);
            heads << h;
        }
        if (!filed.Confirm(db, heads)) return false;
    }
    voucher.SetFiledPeriodConsent(&filed);
    TWriteResult result;
    QString failedKey, changedDetail;
    {
        TWriteOperation op(db, Change);
        if (!op.isActive()) result = op.failure();
        // The run's vouchers read again under the write lock: one stored by the run since the
        // listing (another desk's import) was not asked about, and the deletion goes no further.
        QList<Key> now;
        if (result.ok() && !listKeys(now)) result.fail(db.lastError());
        for (const Key &n : std::as_const(now)) {
            if (!result.ok()) break;
            if (std::none_of(keys.begin(), keys.end(), [&](const Key &k) { return k.year == n.year && k.journal == n.journal && k.number == n.number; })) {
                result.failure = TWriteFailure::Changed;
                failedKey = VoucherKeyText(n.year, n.journal, n.number);
                changedDetail = QStringLiteral("(Bizonylat: %1 - a kérdés óta egy másik munkahelyen rögzítették; nem változott semmi.)").arg(failedKey);
            }
        }
        // Each voucher listed goes only as it stood when listed: one deleted, changed or stored
        // anew under its key on another desk since leaves every voucher as it was.
        for (const Key &k : std::as_const(keys)) {
            if (!result.ok()) break;
            if (!voucher.Delete(k.year, k.journal, k.number, k.seen)) {
                result = voucher.LastWriteResult();
                failedKey = VoucherKeyText(k.year, k.journal, k.number);
                if (result.failure == TWriteFailure::Changed) changedDetail = voucher.LastRefusalDetail();
            }
        }
        if (result.ok() && !op.commit()) result.fail(db.lastError());
    }
    if (result.ok()) {
        if (Deleted) *Deleted = int(keys.size());
        return true;
    }
    if (result.failure == TWriteFailure::Changed) ShowMessageNo(9005, changedDetail);
    else ShowVoucherWriteFailure(voucher, result, failedKey.isEmpty() ? QString() : QStringLiteral("(Bizonylat: %1)").arg(failedKey));
    return false;
}
