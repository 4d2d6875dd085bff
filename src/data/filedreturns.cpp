/*
 * Reads the register of filed VAT returns and decides whether vouchers falling in those periods
 * may be written. Confirm and ConfirmSpan collect the returns touched and hand them to decide,
 * which sorts them by the answers kept in the consent object, asks about the unanswered ones and
 * records the result. RefusalFor repeats the lookup for one voucher but neither asks nor records
 * anything, so it can run inside the write after Confirm has been answered. All of these get the
 * register through ReadFiledReturns, and an unreadable register blocks the write.
 */
#include "data/filedreturns.h"

#include "data/schema.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "platform/dates.h"
#include "shell/conversions.h"
#include "shell/messages.h"

#include <utility>

namespace {

// Lists a return once however many of the vouchers fall in it, and keeps the register's order, so
// the question names each period a single time.
QList<TFiledReturn> returnsCovering(const QList<TFiledReturn> &all, const QList<TBizonylatFejRecord> &headers)
{
    QList<TFiledReturn> out;
    for (const TFiledReturn &r : all)
        for (const TBizonylatFejRecord &h : headers)
            if (r.Covers(h)) {
                out.append(r);
                break;
            }
    return out;
}

QString namesOf(const QList<TFiledReturn> &returns)
{
    QStringList names;
    for (const TFiledReturn &r : returns) names << r.Text();
    return names.join(QStringLiteral("; "));
}

// Takes the place of the return names in RefusalText when the register could not be read.
const QString kUnreadable = QStringLiteral("az áfa-bevallások nyilvántartása nem olvasható");

} // namespace

QString TFiledReturn::Text() const
{
    return QStringLiteral("%1 - %2, benyújtva: %3").arg(DateToDottedText(From), DateToDottedText(To), DateToDottedText(Submitted));
}

bool TFiledReturn::Covers(const TBizonylatFejRecord &Header) const
{
    // Both ends of the period count: with 2004-04-01 to 2004-06-30, a voucher of 30 June is
    // covered and one of 1 July is not. A voucher without a valid date of this kind is covered by
    // no return.
    const QDate d = DateKind == 1 ? Header.AFADATUM : Header.TELJESKELT;
    return d.isValid() && d >= From && d <= To;
}

bool TFiledReturn::Meets(const QDate &SpanFrom, const QDate &SpanTo) const { return SpanFrom <= To && SpanTo >= From; }

bool ReadFiledReturns(mvdata::CompanyDatabase &Db, QList<TFiledReturn> &Returns)
{
    Returns.clear();
    // A closed database counts as an empty register, not as a failure, so callers see no filed
    // return.
    if (!Db.isOpen()) return true;
    // Inside one write transaction the register is what it was when the write first read it,
    // unless the write changed it itself (its change epoch moves): no other desk writes while
    // the write is open. An import storing a year asks once per transaction, not per voucher.
    struct Kept {
        quint64 transaction = 0, epoch = 0;
        QList<TFiledReturn> returns;
    };
    thread_local Kept kept;
    const quint64 transaction = Db.transactionSerial();
    // Serial 0 means no transaction is open; the register is then read afresh on each call and
    // nothing is kept.
    const quint64 epoch = transaction ? *Db.changeCounter(QStringLiteral("KeszAFAListak")) : 0;
    if (transaction && kept.transaction == transaction && kept.epoch == epoch) {
        Returns = kept.returns;
        return true;
    }
    // Dropped before the query, so a failed read cannot leave an older list to be served later.
    kept = Kept();
    // Every write of a voucher reads the register inside its transaction: the text is the
    // same each time, so it runs through the connection's kept statement.
    static const QString sql = QStringLiteral("SELECT ISZAKTIP, ISZAK_TOL, ISZAK_IG, BENYUJTDAT FROM %1 WHERE BEVTIP=1 AND "
                                              "(TRIM(AZONOSITO) IN ('', '0465') OR AZONOSITO IS NULL) ORDER BY ISZAK_TOL, ISZAK_IG")
                                   .arg(mvdata::CompanyDatabase::qualifiedName(*schema::table(QStringLiteral("KeszAFAListak"))));
    mvdata::Query q(&Db);
    // A final VAT return (not an EU listing), its form code as the register keeps it (padded by
    // older registers); a register row without a period files nothing.
    q.setSql(sql);
    if (!q.open()) return false;
    for (bool more = q.hasCurrentRow(); more; more = q.next()) {
        TFiledReturn r;
        r.DateKind = q.cell(0).toInteger() == 1 ? 1 : 0;
        r.From = mv::dateFromDbText(q.cell(1).toText());
        r.To = mv::dateFromDbText(q.cell(2).toText());
        r.Submitted = mv::dateFromDbText(q.cell(3).toText());
        if (r.From.isValid() && r.To.isValid() && !mv::isNullDate(r.From)) Returns.append(r);
    }
    if (transaction) kept = Kept{transaction, epoch, Returns};
    return true;
}

QString TFiledPeriodConsent::RefusalText(const QString &Returns)
{
    return QStringLiteral("A bizonylat olyan időszakba esik, amelynek végleges áfa-bevallása már elkészült (%1); "
                          "a változás nem került tárolásra.")
        .arg(Returns);
}

bool TFiledPeriodConsent::decide(const QList<TFiledReturn> &touched)
{
    m_declinedText.clear();
    QList<TFiledReturn> open, refused;
    for (const TFiledReturn &r : touched) {
        // Returns compare by all their fields, so a period whose submission date has changed
        // counts as a new return and needs its own answer.
        if (m_accepted.contains(r)) continue;
        if (m_declined.contains(r)) refused.append(r);
        else open.append(r);
    }
    // A return the user said No to is not asked about again in the same run.
    if (!refused.isEmpty()) {
        // The unanswered returns are named too, but they are not recorded as declined, since
        // nobody was asked about them.
        m_declinedText = RefusalText(namesOf(refused + open));
        return false;
    }
    if (open.isEmpty()) return goOn();
    if (m_mode == Mode::Unattended || m_askNoMore) {
        // Recorded as a No, so a later check in the same run refuses these returns again.
        m_declined += open;
        m_declinedText = RefusalText(namesOf(open));
        return false;
    }
    ++m_asked;
    // Any result other than 6 is handled as a No.
    const bool yes = AskYesNo(QStringLiteral("A módosítás olyan időszakot érint, amelynek végleges áfa-bevallása már elkészült "
                                             "(%1). A változás után a benyújtott bevallás nem egyezik a könyveléssel "
                                             "(önellenőrzés szükséges lehet). Folytatja?")
                                  .arg(namesOf(open)),
                              AskDefaultNo, QStringLiteral("Benyújtott áfa-bevallás"))
                     == 6;
    if (yes) {
        m_accepted += open;
        return goOn();
    }
    m_declined += open;
    m_declinedText = RefusalText(namesOf(open));
    return false;
}

bool TFiledPeriodConsent::goOn()
{
    if (!OnGoingOn) return true;
    // The callback is emptied before it is called, so it cannot run a second time, even if it
    // leads back here.
    const QString refused = std::exchange(OnGoingOn, {})();
    if (refused.isEmpty()) return true;
    m_declinedText = refused;
    return false;
}

bool TFiledPeriodConsent::Confirm(mvdata::CompanyDatabase &Db, const QList<TBizonylatFejRecord> &Headers)
{
    QList<TFiledReturn> all;
    if (!ReadFiledReturns(Db, all)) {
        // No answer is recorded here, so the next Confirm reads the register again.
        m_declinedText = RefusalText(kUnreadable);
        return false;
    }
    return decide(returnsCovering(all, Headers));
}

bool TFiledPeriodConsent::ConfirmSpan(mvdata::CompanyDatabase &Db, const QDate &From, const QDate &To)
{
    QList<TFiledReturn> all, touched;
    if (!ReadFiledReturns(Db, all)) {
        m_declinedText = RefusalText(kUnreadable);
        return false;
    }
    // The span is compared with each period whatever its date kind, because the run's vouchers may
    // carry either date in it.
    for (const TFiledReturn &r : std::as_const(all))
        if (r.Meets(From, To)) touched.append(r);
    return decide(touched);
}

bool TFiledPeriodConsent::WouldAsk(mvdata::CompanyDatabase &Db, const QList<TBizonylatFejRecord> &Headers) const
{
    QList<TFiledReturn> all;
    // With an unreadable register Confirm refuses without a question, so none is due.
    if (!ReadFiledReturns(Db, all)) return false;
    for (const TFiledReturn &r : returnsCovering(all, Headers))
        if (!m_accepted.contains(r) && !m_declined.contains(r)) return m_mode == Mode::Ask && !m_askNoMore;
    return false;
}

QString TFiledPeriodConsent::RefusalFor(mvdata::CompanyDatabase &Db, const TBizonylatFejRecord &Header) const
{
    QList<TFiledReturn> all;
    if (!ReadFiledReturns(Db, all)) return RefusalText(kUnreadable);
    QList<TFiledReturn> refused;
    for (const TFiledReturn &r : returnsCovering(all, {Header}))
        if (!m_accepted.contains(r)) refused.append(r);
    return refused.isEmpty() ? QString() : RefusalText(namesOf(refused));
}
