/*
 * Turns search criteria into SQL conditions with bound values, runs them over the voucher headers
 * and follows the links from settling lines back to their originals. The quick search works on a
 * snapshot: Build reads the headers, works out the open amounts in memory and filters them into
 * the shown rows, and the locating methods then look only at those rows. Changing the list type or
 * narrowing runs Build again, so row indexes taken before it no longer hold. TakeChosen goes back
 * to the database, because the snapshot may be out of date by the time a voucher is picked.
 */
#include "vouchers/vouchersearchlogic.h"

#include "data/balances.h"
#include "data/companyquery.h"
#include "data/ledger.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "vouchers/amountlogic.h"

#include <QHash>
#include <QSqlQuery>

namespace vouchers {

namespace {

// A typed text as a "begins with" pattern of LIKE ("*" and "?" stay wildcards).
QString prefixPattern(const QString &text) { return WildcardToSqlLike(text + u'*'); }

// EXISTS rather than a join, so a voucher with several matching lines is still listed once. The
// column name goes into the SQL as text and must be a fixed name from the code; the value is left
// as one "?" for the caller to bind. The outer query must call the headers FEJ.
QString linesExist(const QString &column)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 T WHERE T.EV=FEJ.EV AND T.NAPLOJEL=FEJ.NAPLOJEL "
                          "AND T.BIZONYSZAM=FEJ.BIZONYSZAM AND T.%2=?)")
        .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")), column);
}

// Invoices and itemised openings have an open amount; every other voucher counts 0.
bool hasOpenAmount(int journalKind) { return journalKind == 0 || journalKind == 1 || journalKind == 6; }

// The headers (their row ids) of the invoices and itemised openings whose settled amount, or
// with `open` whose payable amount less the settled one, is the bound value. What settled a
// voucher is summed over the lines of non-reversed vouchers linked to it, each line's
// second-currency amount signed by the kinds of its accounts in its year as SettlementShare
// signs it (crediting a customer or debiting a supplier account settles). The set is made once
// per statement, in one pass over the linked lines, and the list's rows look their header up in it.
QString amountSetSql(bool open)
{
    const QString chart = CompanyTableSql(QStringLiteral("SzlaTukor"));
    // The kind is looked up in the chart of the line's own year by the first 8 characters of the
    // trimmed account. An account the chart lacks gives NULL, which falls to the ELSE 0 of the
    // CASE below, so that side adds nothing.
    const QString kind = QStringLiteral("(SELECT A.KONTJELLEG FROM %1 A WHERE A.EV=L.EV AND A.SZAMLASZAM=substr(trim(L.%2), 1, 8))");
    // Each side of a line gives a sign and the two are added: a credit to a kind 1 account counts
    // +1 and a debit to one -1, with kind 2 the other way round. A line of 400 that credits a kind
    // 1 account against an account of neither kind thus settles 400, and one that moves between
    // two kind 1 accounts settles 0. A line whose header is not found counts as not reversed.
    const QString settled =
        QStringLiteral("SELECT L.KAPCSEV AS EV, L.KAPCSNAPLO AS NAPLOJEL, L.KAPCSBIZSZ AS BIZONYSZAM, "
                       "SUM(L.DEVIZAOSZ2 * ((CASE %1 WHEN 1 THEN -1 WHEN 2 THEN 1 ELSE 0 END) "
                       "+ (CASE %2 WHEN 1 THEN 1 WHEN 2 THEN -1 ELSE 0 END))) AS OSSZEG "
                       "FROM %3 L LEFT JOIN %4 H ON H.EV=L.EV AND H.NAPLOJEL=L.NAPLOJEL AND H.BIZONYSZAM=L.BIZONYSZAM "
                       "WHERE L.KAPCSEV<>0 AND L.KAPCSNAPLO<>'' AND L.KAPCSBIZSZ<>'' AND COALESCE(H.STORNO, 0)=0 "
                       "GROUP BY L.KAPCSEV, L.KAPCSNAPLO, L.KAPCSBIZSZ")
            .arg(kind.arg(chart, QStringLiteral("TARTOZIK")), kind.arg(chart, QStringLiteral("KOVETEL")),
                 CompanyTableSql(QStringLiteral("BizonylatTetelek")), CompanyTableSql(QStringLiteral("BizonylatFej")));
    // The left join keeps invoices nothing has settled, with 0 as their settled amount. For a
    // payable of 1000 with 400 settled the comparison is with 600 when `open` is set and with 400
    // when not. Either form holds a single "?", so the caller binds one value.
    return QStringLiteral("FEJ.rowid IN (SELECT V.rowid FROM %1 V JOIN %2 N ON N.EV=V.EV AND N.NAPLOJEL=V.NAPLOJEL "
                          "LEFT JOIN (%3) X ON X.EV=V.EV AND X.NAPLOJEL=V.NAPLOJEL AND X.BIZONYSZAM=V.BIZONYSZAM "
                          "WHERE N.KEPTIPUS IN (0, 1, 6) AND %4COALESCE(X.OSSZEG, 0)=?)")
        .arg(CompanyTableSql(QStringLiteral("BizonylatFej")), CompanyTableSql(QStringLiteral("Naplok")), settled,
             open ? QStringLiteral("COALESCE(V.FIZETENDO, 0) - ") : QString());
}

// Build looks sums up by the header's key and settlementsByVoucher stores them by the link
// columns, so both must form the text here. Nothing is trimmed or upper-cased: a link written
// differently from the header's key does not find it.
QString keyText(int year, const QString &journal, const QString &number)
{
    return QString::number(year) + u'|' + journal + u'|' + number;
}

// What the lines of non-reversed vouchers settled against every voucher they refer to, in one
// pass over the lines (signed as SumLinkedSettlements signs them: crediting a customer or
// debiting a supplier account settles).
QHash<QString, Money> settlementsByVoucher(mvdata::CompanyDatabase &db)
{
    // Holds an entry only for vouchers with a nonzero share; a lookup of any other key with
    // value() gives a zero amount.
    QHash<QString, Money> sums;
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT t.KAPCSEV, t.KAPCSNAPLO, t.KAPCSBIZSZ, t.EV, t.TARTOZIK, t.KOVETEL, t.DEVIZAOSZ2 "
                             "FROM %1 t LEFT JOIN %2 h ON h.EV=t.EV AND h.NAPLOJEL=t.NAPLOJEL AND h.BIZONYSZAM=t.BIZONYSZAM "
                             "WHERE t.KAPCSEV<>0 AND t.KAPCSNAPLO<>'' AND t.KAPCSBIZSZ<>'' AND COALESCE(h.STORNO, 0)=0")
                  .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")), CompanyTableSql(QStringLiteral("BizonylatFej"))));
    if (!q.exec()) return sums;
    TMemSzamlaTukor chart(0, true);
    while (q.next()) {
        const int ev = q.value(3).toInt();
        const Money amount = Money::fromUnits(q.value(6).toLongLong());
        TSzamlaTukorRecord debit, credit;
        // Both accounts are looked up in the year of the settling line (column 3), not in the year
        // of the voucher it settles (column 0), since the chart is kept by year.
        chart.FindAccount(q.value(4).toString(), ev, debit);
        chart.FindAccount(q.value(5).toString(), ev, credit);
        const Money share = SettlementShare(debit.KONTJELLEG, credit.KONTJELLEG, amount);
        if (!share.isZero()) sums[keyText(q.value(0).toInt(), q.value(1).toString(), q.value(2).toString())] += share;
    }
    return sums;
}

// Both texts are trimmed before comparing. An empty prefix fits any text, so callers that must not
// accept one check for it first.
bool beginsWith(const QString &text, const QString &prefix)
{
    return text.trimmed().startsWith(prefix.trimmed(), Qt::CaseInsensitive);
}

} // namespace

QString PartnerChoiceText(const TPartnerRecord &p)
{
    return QStringLiteral("%1 (%2 T:%3)").arg(p.NEV.trimmed(), p.PARTNER.trimmed()).arg(p.TELEPHELY);
}

// ---- search criterion ----------------------------------------------------------------------

void TVoucherSearchCriteria::Normalize()
{
    // The condition builder trims and upper-cases for itself as well, so a criterion that was not
    // normalized gives the same search.
    journal = journal.trimmed().toUpper();
    number = number.trimmed();
    invoiceNumber = invoiceNumber.trimmed();
    costBearer = costBearer.trimmed();
}

// Only the fields that belong to `kind` are used; the rest are ignored even when filled. The
// values must be added to `binds` in the order of their "?" in `where`, as FindVouchers binds them
// by position. Year 2024, journal "v" and number "12" give three parts joined by AND, with 2024,
// "V" and the pattern made from "12*" bound.
TSqlCondition VoucherSearchCondition(const TVoucherSearchCriteria &c)
{
    TSqlCondition s;
    QStringList parts;
    const QString like = QStringLiteral(" LIKE ?") + QString::fromLatin1(SqlLikeEscapeClause);
    switch (c.kind) {
    case VoucherSearchKind::Partner:
        parts << QStringLiteral("FEJ.PARTNER=?") << QStringLiteral("FEJ.PART_TELEP=?");
        s.binds << c.partner.trimmed() << c.site;
        break;
    case VoucherSearchKind::Voucher:
        // Year 0 and empty texts mean the field was not given and add no condition.
        if (c.year != 0) {
            parts << QStringLiteral("FEJ.EV=?");
            s.binds << c.year;
        }
        if (!c.journal.trimmed().isEmpty()) {
            parts << QStringLiteral("FEJ.NAPLOJEL=?");
            s.binds << c.journal.trimmed().toUpper();
        }
        if (!c.number.trimmed().isEmpty()) {
            parts << QStringLiteral("FEJ.BIZONYSZAM") + like;
            s.binds << prefixPattern(c.number.trimmed());
        }
        break;
    case VoucherSearchKind::InvoiceNumber:
        parts << QStringLiteral("FEJ.SZAMLASZAM") + like;
        s.binds << prefixPattern(c.invoiceNumber.trimmed());
        break;
    case VoucherSearchKind::CostBearer:
        // Cost bearer and accounts must match a line's value exactly after trimming; unlike the
        // voucher and invoice numbers they take no wildcards.
        parts << linesExist(QStringLiteral("KTSGVISELO"));
        s.binds << c.costBearer.trimmed();
        break;
    case VoucherSearchKind::DebitAccount:
    case VoucherSearchKind::CreditAccount:
        parts << linesExist(c.kind == VoucherSearchKind::DebitAccount ? QStringLiteral("TARTOZIK") : QStringLiteral("KOVETEL"));
        s.binds << c.account.trimmed();
        break;
    case VoucherSearchKind::Amount:
        // Net and gross are columns of the header itself and are compared for vouchers of every
        // journal kind.
        if (c.amountBasis == AmountBasis::Net || c.amountBasis == AmountBasis::Gross) {
            parts << (c.amountBasis == AmountBasis::Net ? QStringLiteral("FEJ.AFANETTO=?") : QStringLiteral("FEJ.AFABRUTTO=?"));
        } else {
            // Only invoices and itemised openings have an open (settled) amount.
            parts << amountSetSql(c.amountBasis == AmountBasis::Open);
        }
        // The amount columns hold whole Money units, so the bound value is the unit count and the
        // comparison is exact. This one bind serves all four bases.
        s.binds << qlonglong(c.amount.units());
        break;
    case VoucherSearchKind::Date: {
        // Indexed by the value of DateBasis, so the names must stay in the order of that enum:
        // VatDate is 3 and picks AFADATUM. A new basis needs its column added here.
        static const char *const columns[] = {"BIZONYKELT", "TELJESKELT", "FIZETHATAR", "AFADATUM"};
        parts << QStringLiteral("FEJ.%1=?").arg(QLatin1String(columns[int(c.dateBasis)]));
        s.binds << mvdata::dateToSql(c.date);
        break;
    }
    }
    // Without parts, which happens for a voucher search with no year, journal or number, the
    // condition must still be valid after WHERE, so it becomes one that accepts every header.
    s.where = parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QStringLiteral(" AND "));
    return s;
}

// The header table is given the alias FEJ because the condition text refers to it by that name. An
// empty list is returned when nothing matches and also when no company database is open or the
// query fails.
QList<VoucherKey> FindVouchers(const TVoucherSearchCriteria &c)
{
    QList<VoucherKey> found;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return found;
    const TSqlCondition cond = VoucherSearchCondition(c);
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM FROM %1 FEJ WHERE %2 ORDER BY FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM")
                  .arg(CompanyTableSql(QStringLiteral("BizonylatFej")), cond.where));
    for (const QVariant &v : cond.binds) q.addBindValue(v);
    if (!q.exec()) return found;
    while (q.next()) found.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return found;
}

// The journal and document number are compared exactly as passed, so the caller does any trimming
// or upper-casing. `key` is written only when a voucher is found.
bool FindVoucherByDocument(int year, const QString &journal, const QString &document, VoucherKey &key)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM FROM %1 WHERE EV=? AND NAPLOJEL=? AND SZAMLASZAM=? "
                             "ORDER BY EV, NAPLOJEL, BIZONYSZAM LIMIT 1")
                  .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))));
    q.addBindValue(year);
    q.addBindValue(journal);
    q.addBindValue(document);
    if (!q.exec() || !q.next()) return false;
    key = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    return true;
}

// ---- related vouchers ----------------------------------------------------------------------

QList<RelatedLine> RelatedVoucherLines(int year, const QString &journal, const QString &number)
{
    // One entry for each line, so a voucher that refers to the original twice appears twice. Lines
    // of reversed vouchers are included and marked by `storno`; a caller that adds up amounts has
    // to leave them out itself.
    QList<RelatedLine> lines;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return lines;
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM, FEJ.BIZONYKELT, FEJ.STORNO, FEJ.PARTNER, "
                             "FEJ.PART_TELEP, FEJ.LEZARAS, TETEL.TARTOZIK, TETEL.KOVETEL, TETEL.FORINTOSSZ, "
                             "TETEL.DEVIZAOSSZ, TETEL.DEVIZANEM, TETEL.SZOVEG, TETEL.KTSGVISELO, TETEL.PARTNER, "
                             "TETEL.TELEPHELY FROM %1 FEJ JOIN %2 TETEL ON FEJ.EV=TETEL.EV AND "
                             "FEJ.NAPLOJEL=TETEL.NAPLOJEL AND FEJ.BIZONYSZAM=TETEL.BIZONYSZAM "
                             "WHERE TETEL.KAPCSEV=? AND TETEL.KAPCSNAPLO=? AND TETEL.KAPCSBIZSZ=? "
                             "ORDER BY FEJ.BIZONYKELT, TETEL.TARTOZIK, TETEL.FORINTOSSZ")
                  .arg(CompanyTableSql(QStringLiteral("BizonylatFej")), CompanyTableSql(QStringLiteral("BizonylatTetelek"))));
    q.addBindValue(year);
    q.addBindValue(journal.trimmed().toUpper());
    q.addBindValue(number.trimmed());
    if (!q.exec()) return lines;
    // The values are read by position, so a change to the SELECT list above has to be carried
    // through the numbers 0 to 16 here.
    while (q.next()) {
        RelatedLine l;
        l.voucher = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        l.voucherDate = mvdata::dateFromSql(q.value(3));
        l.storno = q.value(4).toInt() != 0;
        l.partner = q.value(5).toString();
        l.site = q.value(6).toInt();
        l.lockDate = mvdata::dateFromSql(q.value(7));
        l.debit = q.value(8).toString();
        l.credit = q.value(9).toString();
        l.forint = Money::fromUnits(q.value(10).toLongLong());
        l.foreign = Money::fromUnits(q.value(11).toLongLong());
        l.currency = q.value(12).toString();
        l.text = q.value(13).toString();
        l.costBearer = q.value(14).toString();
        l.linePartner = q.value(15).toString();
        l.lineSite = q.value(16).toInt();
        lines.append(l);
    }
    return lines;
}

// ---- original-voucher quick search ---------------------------------------------------------

QString TOriginalVoucherSearch::ListTypeLabel(int listType)
{
    // The default covers type 0 as well as any number outside 1 to 4.
    switch (listType) {
    case 1: return QStringLiteral("Vevő szml likvidálás");
    case 2: return QStringLiteral("Szállító szla. likvidálás");
    case 3: return QStringLiteral("Partner szerint");
    case 4: return QStringLiteral("Eredeti bizonylatszám");
    default: return QStringLiteral("Összes bizonylat");
    }
}

QString TOriginalVoucherSearch::NarrowingLabel(int narrowing)
{
    switch (narrowing) {
    case 1: return QStringLiteral("Partnerre szűkítés");
    case 2: return QStringLiteral("Bizonylatdátumra szűkítés");
    case 3: return QStringLiteral("Teljesítés napjára szűkítés");
    default: return QStringLiteral("Nincs szűkítés");
    }
}

// The text is put straight into the SQL, since a column order cannot be bound. The columns need
// the FEJ prefix because the joined journal table has EV and NAPLOJEL too.
QString TOriginalVoucherSearch::orderBy() const
{
    switch (m_listType) {
    case 1:
    case 2: return QStringLiteral("FEJ.PARTNER, FEJ.PART_TELEP, FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM");
    case 3: return QStringLiteral("FEJ.PARTNER, FEJ.PART_TELEP, FEJ.SZAMLASZAM, FEJ.EV, FEJ.NAPLOJEL");
    case 4: return QStringLiteral("FEJ.EV, FEJ.SZAMLASZAM, FEJ.BIZONYKELT");
    default: return QStringLiteral("FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM");
    }
}

// Applies the list type first and then the narrowing; a row must pass both.
bool TOriginalVoucherSearch::passes(const OriginalVoucherRow &r) const
{
    const int kind = r.journalKind;
    if (m_listType == 1 || m_listType == 2) {
        // Types 1 and 2 mirror each other. Type 1 keeps kind 0 with a positive open amount and
        // kind 1 with a negative one: kind 0 with 600 open and kind 1 with -200 open stay, while
        // kind 0 with 0 open drops out. Kind 6 stays in both types whatever its open amount.
        const int positive = m_listType == 1 ? 0 : 1, negative = m_listType == 1 ? 1 : 0;
        const bool kept = kind == 6 || (kind == positive && r.open > Money()) || (kind == negative && r.open < Money());
        if (!kept) return false;
    }
    switch (m_narrowing) {
    case 1: return r.header.PARTNER == m_partner && r.header.PART_TELEP == m_site;
    case 2: return r.header.BIZONYKELT == m_date;
    case 3: return r.header.TELJESKELT == m_date;
    default: return true;
    }
}

bool TOriginalVoucherSearch::Build()
{
    // Both lists are emptied before anything can fail, so after a false result no rows of the
    // former list remain.
    m_all.clear();
    m_rows.clear();
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    // Bank vouchers and reversed vouchers are never offered as originals.
    q.prepare(QStringLiteral("SELECT FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM, FEJ.SZAMLASZAM, FEJ.BIZONYKELT, FEJ.TELJESKELT, "
                             "FEJ.AFADATUM, FEJ.FIZETHATAR, FEJ.PARTNER, FEJ.PART_TELEP, FEJ.ROGZITES, FEJ.FIZETENDO, "
                             "NAPLO.KEPTIPUS, FEJ.DEVIZANEM FROM %1 FEJ JOIN %2 NAPLO ON FEJ.EV=NAPLO.EV AND "
                             "FEJ.NAPLOJEL=NAPLO.NAPLOJEL WHERE FEJ.STORNO=0 AND NAPLO.KEPTIPUS<>? ORDER BY %3")
                  .arg(CompanyTableSql(QStringLiteral("BizonylatFej")), CompanyTableSql(QStringLiteral("Naplok")), orderBy()));
    q.addBindValue(2);
    if (!q.exec()) return false;
    // Summed once for all vouchers before the loop, so that the rows need only a hash lookup and
    // not a query each.
    const QHash<QString, Money> settlements = settlementsByVoucher(*db);
    while (q.next()) {
        OriginalVoucherRow r;
        // The query fills only some of the header's fields, so the others are cleared first. A
        // row's header is therefore partial and is not fit to be stored; TakeChosen reads the full
        // one.
        TBizonylatFejek::ClearRecord(r.header);
        TBizonylatFejRecord &h = r.header;
        h.EV = int16_t(q.value(0).toInt());
        h.NAPLOJEL = q.value(1).toString();
        h.BIZONYSZAM = q.value(2).toString();
        h.SZAMLASZAM = q.value(3).toString();
        h.BIZONYKELT = mvdata::dateFromSql(q.value(4));
        h.TELJESKELT = mvdata::dateFromSql(q.value(5));
        h.AFADATUM = mvdata::dateFromSql(q.value(6));
        h.FIZETHATAR = mvdata::dateFromSql(q.value(7));
        h.PARTNER = q.value(8).toString();
        h.PART_TELEP = uint8_t(q.value(9).toInt());
        h.ROGZITES = mvdata::dateFromSql(q.value(10));
        h.FIZETENDO = Money::fromUnits(q.value(11).toLongLong());
        h.DEVIZANEM = q.value(13).toString();
        r.journalKind = q.value(12).toInt();
        // A payable of 1000 with 400 settled leaves 600 open, and an overpaid invoice goes below
        // zero. For other journal kinds `open` keeps its initial value.
        if (hasOpenAmount(r.journalKind)) r.open = h.FIZETENDO - settlements.value(keyText(h.EV, h.NAPLOJEL, h.BIZONYSZAM));
        if (!h.PARTNER.isEmpty()) {
            TPartnerRecord p;
            ReadPartnerRecord(h.PARTNER, h.PART_TELEP, p);
            // An empty code after the read means the partner was not found; the name and address
            // then stay empty, but the voucher is still listed.
            if (!p.PARTNER.isEmpty()) {
                r.partnerName = p.NEV;
                r.partnerAddress = p.SZEKIRSZ.trimmed() + QStringLiteral(", ") + p.SZEKVAROS.trimmed() + u' ' + p.SZEKCIM.trimmed();
            }
        }
        m_all.append(r);
    }
    for (const OriginalVoucherRow &r : std::as_const(m_all))
        if (passes(r)) m_rows.append(r);
    return true;
}

// Compares the key exactly, unlike LocateKey, because it has to find one known voucher again after
// a rebuild.
int TOriginalVoucherSearch::Find(int year, const QString &journal, const QString &number) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const TBizonylatFejRecord &h = m_rows[i].header;
        if (h.EV == year && h.NAPLOJEL == journal && h.BIZONYSZAM == number) return i;
    }
    return -1;
}

int TOriginalVoucherSearch::Rearrange(int listType, int narrowing, int current)
{
    const bool hasCurrent = current >= 0 && current < m_rows.size();
    // A copy, not a reference: Build empties m_rows, and the key is needed afterwards to find the
    // voucher again.
    const OriginalVoucherRow remembered = hasCurrent ? m_rows[current] : OriginalVoucherRow();
    // Values out of range are brought to the nearest valid one, so list type 7 becomes 4 and
    // narrowing -1 becomes 0.
    m_listType = qBound(0, listType, 4);
    m_narrowing = qBound(0, narrowing, 3);
    m_partner.clear();
    m_site = 0;
    // Only a filler: passes() reads the date for narrowings 2 and 3 alone, and those remain in
    // force only when a current voucher supplies the real date below.
    m_date = QDate(1980, 1, 1);
    if (hasCurrent) {
        m_partner = remembered.header.PARTNER;
        m_site = remembered.header.PART_TELEP;
        m_date = m_narrowing == 3 ? remembered.header.TELJESKELT : remembered.header.BIZONYKELT;
    } else {
        // With no current voucher there is no value to narrow by, so the request for a narrowing
        // is dropped and the list type alone applies.
        m_narrowing = 0;
    }
    Build();
    // The result is -1 when the new list type or narrowing filters the voucher out, and also when
    // Build failed and left no rows.
    return hasCurrent ? Find(remembered.header.EV, remembered.header.NAPLOJEL, remembered.header.BIZONYSZAM) : -1;
}

int TOriginalVoucherSearch::DropNarrowing(int current)
{
    // With no narrowing in force the list is left as it is, without reading the database, and
    // `current` stays valid.
    if (m_narrowing == 0) return current;
    return Rearrange(m_listType, 0, current);
}

// Looks among the rows now shown, so the list type and any narrowing in force limit what it can
// find. The row found is handed to Rearrange as the current one, which takes the partner and site
// from it.
int TOriginalVoucherSearch::NarrowToPartner(const QString &partner, int site)
{
    int first = -1;
    for (int i = 0; i < m_rows.size() && first < 0; ++i)
        if (m_rows[i].header.PARTNER == partner && m_rows[i].header.PART_TELEP == site) first = i;
    if (first < 0) {
        ShowMessageNo(2023);
        return -1;
    }
    return Rearrange(m_listType, 1, first);
}

int TOriginalVoucherSearch::LocateKey(int year, const QString &journal, const QString &number) const
{
    // An empty journal would fit every row and jump to the first one, so it finds nothing instead.
    if (journal.trimmed().isEmpty()) return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const TBizonylatFejRecord &h = m_rows[i].header;
        // Year 0 accepts any year; any other must be equal. An empty number accepts the journal's
        // first row. With 2024, "v" and "12" the first 2024 row with a journal such as "V" and a
        // number such as "120" is returned, in the order of the current list type.
        if ((year == 0 || h.EV == year) && beginsWith(h.NAPLOJEL, journal) && beginsWith(h.BIZONYSZAM, number)) return i;
    }
    return -1;
}

int TOriginalVoucherSearch::LocateInvoiceNumber(const QString &prefix) const
{
    // An empty text would fit the first row, so it is turned away here.
    if (prefix.trimmed().isEmpty()) return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (beginsWith(m_rows[i].header.SZAMLASZAM, prefix)) return i;
    return -1;
}

bool TOriginalVoucherSearch::TakeChosen(const OriginalVoucherRow &row, TBizonylatFejRecord &header)
{
    TBizonylatFejRecord stored;
    ReadVoucherHeader(row.header.EV, row.header.NAPLOJEL, row.header.BIZONYSZAM, stored);
    // Cleared before the check, so that the caller's header holds nothing of an earlier choice
    // when the voucher is gone. An empty number in `stored` is the sign that the read found none.
    TBizonylatFejek::ClearRecord(header);
    if (stored.BIZONYSZAM.isEmpty()) {
        ShowMessageNo(9005);
        return false;
    }
    header = stored;
    return true;
}

} // namespace vouchers
