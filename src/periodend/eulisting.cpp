/*
 * Builds the EU sales or purchases listing from VAT lines and voucher heads, rounds its amounts to
 * thousands, and saves and reloads it as XML. BuildEuListing first expands each VAT line into one
 * voucher row per listed code, sums those rows into listing rows per partner and code group, and
 * then merges them per voucher; the order matters, as the sums need the unmerged rows.
 * RoundEuThousands may afterwards shift the thousands of single rows so they add up to the rounded
 * total. SaveEuListingFile writes fields by position, while LoadEuListingFile reads them back by
 * name and derives the row set again.
 */
#include "periodend/eulisting.h"

#include "data/storage/query.h"
#include "printing/xmlreader.h"
#include "printing/xmlrecordfile.h"
#include "reports/listqueries.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>

namespace periodend {

namespace {

// Money counts in units of 1/Scale, so this is one thousand expressed in units, the divisor for
// all rounding here.
constexpr qint64 UnitsPerThousand = Money::Scale * 1000;

// A voucher is known by year, journal and number together; the partner is compared as well.
bool sameVoucher(const TEuVoucherRow &a, const TEuVoucherRow &b)
{
    return a.PARTNER == b.PARTNER && a.EV == b.EV && a.NAPLOJEL == b.NAPLOJEL && a.BIZONYLATSZAM == b.BIZONYLATSZAM;
}

// Two codes are in one group when both are ordinary or both are of intermediary trade.
bool sameGroup(const TEuRowSet &set, const QString &a, const QString &b)
{
    return set.isIntermediary(a) == set.isIntermediary(b);
}

// An empty list holds no group, so the answer is then false.
bool listHoldsGroupOf(const TEuRowSet &set, const QString &list, const QString &code)
{
    for (const QString &c : SplitEuCodes(list))
        if (sameGroup(set, c, code)) return true;
    return false;
}

// Integer division rounding toward minus or plus infinity.
qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division cuts toward zero, so only a negative inexact quotient needs the step down: -7 /
    // 2 gives -3 and becomes -4, while 7 / 2 stays 3.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
// Rounding up is rounding the negated value down: for 7 and 2, floorDiv(-7, 2) is -4, so the
// result is 4.
qint64 ceilDiv(qint64 a, qint64 b) { return -floorDiv(-a, b); }

// Only the first ten characters count, so a value with a time after the date is read too; an empty
// or malformed one gives an invalid date.
QDate isoDate(const QVariant &v)
{
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

// Any value other than EuPurchases is taken as sales, here and in EuRowSet.
QString EuFormId(int which) { return which == EuPurchases ? QStringLiteral("0461") : QStringLiteral("0460"); }

TEuRowSet EuRowSet(int which, int year) { return reports::EuRowSetOfYear(which == EuPurchases ? 1 : 0, year); }

bool IsEuIntermediaryRow(const TEuRowSet &set, const QString &codes)
{
    const QStringList list = SplitEuCodes(codes);
    // The empty list is excluded by hand, because all_of is true for an empty range.
    return !list.isEmpty() && std::all_of(list.begin(), list.end(), [&](const QString &c) { return set.isIntermediary(c); });
}

// Takes apart the lists that BuildEuListing joins with a comma and a space; blanks around codes
// and empty parts are dropped, so "11, 12," gives 11 and 12.
QStringList SplitEuCodes(const QString &codes)
{
    QStringList out;
    for (const QString &c : codes.split(u','))
        if (!c.trimmed().isEmpty()) out << c.trimmed();
    return out;
}

// Rounds to whole thousands in integer arithmetic, an exact half going to the even neighbour: 2
// 500 gives 2, 3 500 gives 4, 2 501 gives 3. The result counts thousands, not the currency's own
// unit.
Money ThousandsHalfEven(Money amount)
{
    const qint64 units = amount.units();
    qint64 q = units / UnitsPerThousand;
    const qint64 r = units % UnitsPerThousand;   // same sign as units
    const qint64 twice = 2 * (r < 0 ? -r : r);
    // The quotient was cut toward zero, so rounding moves it away from zero in the amount's
    // direction: -3 500 has quotient -3, which is odd, and becomes -4.
    if (twice > UnitsPerThousand || (twice == UnitsPerThousand && (q % 2 != 0))) q += units < 0 ? -1 : 1;
    return Money::fromInt(q);
}

// Finds the vouchers behind a listing row: same partner and at least one code in common, so a row
// with "11, 12" also takes a voucher with only 12. The pointers lead into Vouchers and hold only
// until that vector is changed or destroyed.
QVector<const TEuVoucherRow *> TEuListing::VouchersOf(const TEuReturnRow &row) const
{
    const QStringList rowCodes = SplitEuCodes(row.AFASOR);
    QVector<const TEuVoucherRow *> out;
    for (const TEuVoucherRow &v : Vouchers) {
        if (v.PARTNER != row.PARTNER) continue;
        // The break keeps a voucher that shares several codes with the row from being returned
        // more than once.
        for (const QString &c : SplitEuCodes(v.AFASOR))
            if (rowCodes.contains(c)) { out << &v; break; }
    }
    return out;
}

Money EuTotalAmount(const QVector<TEuReturnRow> &rows)
{
    Money sum;
    for (const TEuReturnRow &r : rows) sum += r.OSSZEG;
    return sum;
}

// The sum of the already rounded rows, in thousands. It can differ from the rounded exact total,
// which is what EuThousandsDifference measures.
Money EuTotalThousands(const QVector<TEuReturnRow> &rows)
{
    Money sum;
    for (const TEuReturnRow &r : rows) sum += r.EZEROSSZEG;
    return sum;
}

// Returns false when there is nothing to list: no lines, or no line that has both a voucher head
// and a listed code. The output is emptied first, so a false result leaves no rows of an earlier
// listing, though VouchersWithoutPartner may be filled.
bool BuildEuListing(int which, const TEuRowSet &set, const QVector<TEuVatLine> &lines,
                    const QVector<TEuVoucherHead> &heads, TEuListing &out)
{
    out = TEuListing{};
    out.Which = which;
    out.RowSet = set;
    if (lines.isEmpty()) return false;

    // A voucher row per listed code of each VAT line, with the partner of its voucher.
    for (const TEuVatLine &l : lines) {
        const TEuVoucherHead *head = nullptr;
        for (const TEuVoucherHead &h : heads)
            if (h.EV == l.EV && h.NAPLOJEL == l.NAPLOJEL && h.BIZONYSZAM == l.BIZONYSZAM) { head = &h; break; }
        // A line whose voucher has no head cannot be given a partner. It is left out of the sums,
        // and its voucher is named once, however many lines it has.
        if (!head) {
            const QString key = l.NAPLOJEL + u'/' + l.BIZONYSZAM;
            if (!out.VouchersWithoutPartner.contains(key)) out.VouchersWithoutPartner << key;
            continue;
        }
        // Each listed code gives a row with the full net amount: a line of 5 000 under two codes
        // makes two rows of 5 000. The line number kept in TETELSORSZAM lets the later steps count
        // it once.
        for (const QString &c : l.AFABEVSOR) {
            const QString code = c.trimmed();
            if (code.isEmpty() || !set.contains(code)) continue;
            TEuVoucherRow v;
            v.PARTNER = head->PARTNER;
            v.TELEPHELY = head->TELEPHELY;
            v.AFASOR = code;
            v.EV = l.EV;
            v.NAPLOJEL = l.NAPLOJEL;
            v.BIZONYLATSZAM = l.BIZONYSZAM;
            v.EBIZONYLATSZAM = l.SZAMLASZAM;
            v.TELJESITES = l.TELJESKELT;
            v.AFADATUM = l.AFADATUM;
            v.OSSZEG = l.NETTO;
            v.MEGJEGYZES = l.MEGJEGYZ1;
            v.TETELSORSZAM = l.TETELSORSZ;
            out.Vouchers << v;
        }
    }
    if (out.Vouchers.isEmpty()) return false;

    // Partners in the heads' order (by name), each once.
    for (const TEuVoucherHead &h : heads) {
        // A head's partner is taken when at least one voucher row refers to it and it is not
        // listed yet; name and address come from the first such head.
        bool listed = false, used = false;
        for (const TEuPartnerRow &p : out.Partners) listed = listed || p.PARTNER == h.PARTNER;
        for (const TEuVoucherRow &v : out.Vouchers) used = used || v.PARTNER == h.PARTNER;
        if (listed || !used) continue;
        out.Partners << TEuPartnerRow{h.NEV, h.PARTNER, h.TELEPHELY, h.EUADOSZAM, h.SZEKIRSZ, h.SZEKVAROS, h.SZEKCIM};
    }

    // One listing row per partner and group; a VAT line listed under two codes of a group
    // counts once.
    for (const TEuPartnerRow &p : out.Partners) {
        Money ordinary, intermediary;
        QStringList met, metIntermediary;
        const TEuVoucherRow *previous = nullptr;
        // The last line number counted is kept apart for each group, so a line with codes in both
        // groups counts once in each. Remembering only the last is enough, since the rows of one
        // VAT line were added one after another.
        int lastOrdinary = -1, lastIntermediary = -1;
        for (const TEuVoucherRow &v : out.Vouchers) {
            if (v.PARTNER != p.PARTNER) continue;
            if (previous && !sameVoucher(*previous, v)) lastOrdinary = lastIntermediary = -1;
            previous = &v;
            // Skipped before its code is noted, so a code met only on zero lines does not show in
            // the listing row.
            if (v.OSSZEG.isZero()) continue;
            if (set.isIntermediary(v.AFASOR)) {
                if (v.TETELSORSZAM != lastIntermediary) intermediary += v.OSSZEG;
                lastIntermediary = v.TETELSORSZAM;
                if (!metIntermediary.contains(v.AFASOR)) metIntermediary << v.AFASOR;
            } else {
                // A line of 5 000 under two ordinary codes adds 5 000 at the first and nothing at
                // the second, but both codes go into the list.
                if (v.TETELSORSZAM != lastOrdinary) ordinary += v.OSSZEG;
                lastOrdinary = v.TETELSORSZAM;
                if (!met.contains(v.AFASOR)) met << v.AFASOR;
            }
        }
        auto add = [&](const QString &afasor, Money sum) {
            out.Rows << TEuReturnRow{p.PARTNER, afasor, p.NEV, p.EUADOSZAM, p.IRSZAM, p.VAROS, p.CIM, sum,
                                     ThousandsHalfEven(sum)};
        };
        // A group whose amounts cancel out gives no row, although the partner stays in Partners
        // and its vouchers stay in Vouchers.
        if (!ordinary.isZero()) add(met.join(QStringLiteral(", ")), ordinary);
        if (!intermediary.isZero()) add(metIntermediary.join(QStringLiteral(", ")), intermediary);
    }

    // The voucher rows merged per voucher and group, each VAT line counted once.
    QVector<TEuVoucherRow> merged;
    // The first row of each voucher and group collects all later ones. The others are passed over
    // once the merged list holds their voucher with a code of the same group.
    for (int i = 0; i < out.Vouchers.size(); ++i) {
        const TEuVoucherRow &first = out.Vouchers[i];
        bool done = false;
        for (const TEuVoucherRow &m : merged)
            if (sameVoucher(m, first) && listHoldsGroupOf(set, m.AFASOR, first.AFASOR)) { done = true; break; }
        if (done) continue;
        // Dates, remark, invoice number and line number are those of the first row; only the
        // amount and the code list are replaced below.
        TEuVoucherRow row = first;
        Money sum;
        QStringList list;
        QVector<int> counted;
        // Starting at i loses nothing: an earlier row of the same voucher and group would itself
        // have been the first.
        for (int j = i; j < out.Vouchers.size(); ++j) {
            const TEuVoucherRow &v = out.Vouchers[j];
            if (!sameVoucher(v, first) || !sameGroup(set, v.AFASOR, first.AFASOR)) continue;
            if (!counted.contains(v.TETELSORSZAM)) {
                counted << v.TETELSORSZAM;
                sum += v.OSSZEG;
            }
            if (!list.contains(v.AFASOR)) list << v.AFASOR;
        }
        row.OSSZEG = sum;
        row.AFASOR = list.join(QStringLiteral(", "));
        merged << row;
    }
    // Replaced only now, because the partner sums above test single codes and line numbers, which
    // a merged row no longer has.
    out.Vouchers = merged;
    return !out.Partners.isEmpty();
}

// Reads both queries into plain rows and leaves the work to the other overload. The order of the
// head query decides the order of the partners, and so of the listing rows.
bool BuildEuListing(int which, const TEuRowSet &set, mvdata::Query &lineQuery, mvdata::Query &headQuery,
                    TEuListing &out)
{
    QVector<TEuVatLine> lines;
    for (bool ok = lineQuery.first(); ok && !lineQuery.eof(); ok = lineQuery.next()) {
        TEuVatLine l;
        l.EV = lineQuery.value(QStringLiteral("EV")).toInt();
        l.NAPLOJEL = lineQuery.value(QStringLiteral("NAPLOJEL")).toString();
        l.BIZONYSZAM = lineQuery.value(QStringLiteral("BIZONYSZAM")).toString();
        l.SZAMLASZAM = lineQuery.value(QStringLiteral("SZAMLASZAM")).toString();
        l.TELJESKELT = isoDate(lineQuery.value(QStringLiteral("TELJESKELT")));
        l.AFADATUM = isoDate(lineQuery.value(QStringLiteral("AFADATUM")));
        l.MEGJEGYZ1 = lineQuery.value(QStringLiteral("MEGJEGYZ1")).toString();
        for (int i = 0; i < 4; ++i) l.AFABEVSOR[i] = lineQuery.value(QStringLiteral("AFABEVSOR%1").arg(i + 1)).toString();
        // The column holds the amount as a whole number of Money units, so it is taken over
        // without any conversion through floating point.
        l.NETTO = Money::fromUnits(lineQuery.value(QStringLiteral("NETTO")).toLongLong());
        l.TETELSORSZ = lineQuery.value(QStringLiteral("TETELSORSZ")).toInt();
        lines << l;
    }
    QVector<TEuVoucherHead> heads;
    for (bool ok = headQuery.first(); ok && !headQuery.eof(); ok = headQuery.next()) {
        TEuVoucherHead h;
        h.EV = headQuery.value(QStringLiteral("EV")).toInt();
        h.NAPLOJEL = headQuery.value(QStringLiteral("NAPLOJEL")).toString();
        h.BIZONYSZAM = headQuery.value(QStringLiteral("BIZONYSZAM")).toString();
        h.PARTNER = headQuery.value(QStringLiteral("PARTNER")).toString();
        h.TELEPHELY = headQuery.value(QStringLiteral("TELEPHELY")).toInt();
        h.NEV = headQuery.value(QStringLiteral("NEV")).toString();
        h.EUADOSZAM = headQuery.value(QStringLiteral("EUADOSZAM")).toString();
        h.SZEKIRSZ = headQuery.value(QStringLiteral("SZEKIRSZ")).toString();
        h.SZEKVAROS = headQuery.value(QStringLiteral("SZEKVAROS")).toString();
        h.SZEKCIM = headQuery.value(QStringLiteral("SZEKCIM")).toString();
        heads << h;
    }
    return BuildEuListing(which, set, lines, heads, out);
}

QStringList PartnersWithoutEuTaxNumber(const TEuListing &listing) { return PartnersWithoutEuTaxNumber(listing.Rows); }

// An empty result means that every listing row has a community tax number; otherwise the text
// names the partners that stand in the way.
QString EuTaxNumberRefusal(const TEuListing &listing)
{
    const QStringList noNumber = PartnersWithoutEuTaxNumber(listing);
    if (noNumber.isEmpty()) return QString();
    return QStringLiteral("Az alábbi partnereknek nincs közösségi adószáma, a kimutatás nem készíthető el: %1")
        .arg(noNumber.join(QStringLiteral(", ")));
}

QStringList PartnersWithoutEuTaxNumber(const QVector<TEuReturnRow> &rows)
{
    QStringList out;
    for (const TEuReturnRow &r : rows) {
        // A partner without a name is reported by its code, so the message never shows an empty
        // entry.
        const QString name = r.NEV.trimmed().isEmpty() ? r.PARTNER.trimmed() : r.NEV.trimmed();
        // Fewer than three characters counts as no number, so a two-letter country prefix alone is
        // not enough. Each name appears once, even if the partner has a row in both groups.
        if (r.EUADOSZAM.trimmed().size() < 3 && !out.contains(name)) out << name;
    }
    return out;
}

// ---- rounding -------------------------------------------------------------------------------

qint64 EuThousandsDifference(const QVector<TEuReturnRow> &rows)
{
    // Positive when the rows add up to too little: three rows of 1 400 total 4 200, which rounds
    // to 4, while the rows give 1 + 1 + 1 = 3, so the difference is 1.
    return ThousandsHalfEven(EuTotalAmount(rows)).wholePart() - EuTotalThousands(rows).wholePart();
}

// Goes through the rows once, in order, and changes EZEROSSZEG in place until the difference is
// used up. A result other than 0 means the rows could not be brought to the rounded total.
qint64 RoundEuThousands(QVector<TEuReturnRow> &rows)
{
    qint64 difference = EuThousandsDifference(rows);
    // A row moves to its other whole thousand, which for a hand-typed value may be more than
    // one thousand away: the difference counted down here only decides when to stop.
    const Money limit = Money::fromInt(1000);
    for (TEuReturnRow &r : rows) {
        if (difference == 0) break;
        const Money whole = r.EZEROSSZEG * 1000;
        // Amounts up to 1 000, negative ones included, are never moved, so no row is rounded down
        // to 0. A row that is exactly its whole thousands has no rounding to shift.
        if (r.OSSZEG <= limit || whole == r.OSSZEG) continue;
        const qint64 units = r.OSSZEG.units();
        // Too small a sum is mended by raising rows that were rounded down: of three rows of 1
        // 400, the first goes from 1 to 2 and the sum becomes 4.
        if (r.OSSZEG >= whole && difference > 0) {
            r.EZEROSSZEG = Money::fromInt(ceilDiv(units, UnitsPerThousand));
            --difference;
        } else if (r.OSSZEG < whole && difference < 0) {
            // Too large a sum lowers rows that were rounded up: three rows of 1 600 total 4 800,
            // so 5, but give 6; the first drops from 2 to 1.
            r.EZEROSSZEG = Money::fromInt(floorDiv(units, UnitsPerThousand));
            ++difference;
        }
    }
    // Worked out from the rows again, not taken from the counter: a typed 5 for an amount of 8 400
    // rises to 9, four thousand in one step, while the counter moves by one.
    return EuThousandsDifference(rows);
}

// ---- saved listing --------------------------------------------------------------------------

QString EuListingDocType() { return QStringLiteral("TOLVARXML_MIROVAN_BEVALLAS"); }

// The form number and both ends of the period with two-digit years make up the name: purchases for
// the first quarter of 2024 give Bevallas0461_240101_240331.xml.
QString EuListingFileName(int which, const QDate &from, const QDate &to)
{
    return QStringLiteral("Bevallas%1_%2_%3.xml")
        .arg(EuFormId(which), from.toString(QStringLiteral("yyMMdd")), to.toString(QStringLiteral("yyMMdd")));
}

namespace {

// The declared sizes of the string fields. The code list AFASOR keeps the general size: a
// merged list ("11, 12") is longer than one code, and the reprint links its rows by it.
int stringSize(const QString &field)
{
    static const QHash<QString, int> sizes{
        {QStringLiteral("NEV"), 50}, {QStringLiteral("PARTNER"), 15}, {QStringLiteral("EUADOSZAM"), 17},
        {QStringLiteral("IRSZAM"), 10}, {QStringLiteral("VAROS"), 40}, {QStringLiteral("CIM"), 100},
        {QStringLiteral("NAPLOJEL"), 3}, {QStringLiteral("BIZONYLATSZAM"), 15},
        {QStringLiteral("EBIZONYLATSZAM"), 25}, {QStringLiteral("MEGJEGYZES"), 140}};
    return sizes.value(field, 255);
}

// The saved record kinds' fields, in file order.
struct FieldSpec {
    const char *name;
    int type;
};
// The order of this list, as of the two below, has to match the order of the values that
// SaveEuListingFile passes to writeRecord.
const QVector<FieldSpec> &partnerFields()
{
    static const QVector<FieldSpec> f{{"NEV", xftString}, {"PARTNER", xftString}, {"TELEPHELY", xftInteger},
                                      {"EUADOSZAM", xftString}, {"IRSZAM", xftString}, {"VAROS", xftString},
                                      {"CIM", xftString}};
    return f;
}
const QVector<FieldSpec> &voucherFields()
{
    static const QVector<FieldSpec> f{{"PARTNER", xftString}, {"TELEPHELY", xftInteger}, {"AFASOR", xftString},
                                      {"EV", xftInteger}, {"NAPLOJEL", xftString}, {"BIZONYLATSZAM", xftString},
                                      {"EBIZONYLATSZAM", xftString}, {"TELJESITES", xftDateTime},
                                      {"AFADATUM", xftDateTime}, {"OSSZEG", xftFloat}, {"MEGJEGYZES", xftString},
                                      {"TETELSORSZAM", xftInteger}};
    return f;
}
const QVector<FieldSpec> &rowFields()
{
    static const QVector<FieldSpec> f{{"PARTNER", xftString}, {"AFASOR", xftString}, {"NEV", xftString},
                                      {"EUADOSZAM", xftString}, {"IRSZAM", xftString}, {"VAROS", xftString},
                                      {"CIM", xftString}, {"OSSZEG", xftFloat}, {"EZEROSSZEG", xftFloat}};
    return f;
}

void defineKind(TXMLArray &doc, const QString &name, const QVector<FieldSpec> &fields)
{
    doc.AddRecordKind(name);
    // The kind just added is the last one, so its index follows from the count.
    TXMLRecordToken *kind = doc.RecordKind(doc.RecordKindCount() - 1);
    for (const FieldSpec &f : fields) {
        const QString n = QString::fromLatin1(f.name);
        kind->FieldDefs.Add(n, f.type, f.type == xftString ? stringSize(n) : 0);
    }
    kind->ResetData();
}

// Values are matched to fields by position alone; a field added to a kind needs its value at the
// same place in every call for that kind.
void writeRecord(TXMLArray &doc, int kind, const QVariantList &values)
{
    doc.AppendRecord(kind);
    for (int i = 0; i < values.size(); ++i) doc.SetFieldValue(i, values[i]);
}

// Keeps the amount as a Money inside the variant, so it is not turned into a floating-point number
// here.
QVariant money(Money m) { return QVariant::fromValue(m); }

} // namespace

// Writes five record kinds, numbered 0 to 4 in the order they are added; the writeRecord calls
// below use these numbers, so the two orders have to change together. On failure it returns false
// and sets the error text if the caller gave a place for it.
bool SaveEuListingFile(const QString &fileName, const TEuListingHeader &h, const TEuListing &l, QString *error)
{
    TXMLArray doc;
    doc.DocType = EuListingDocType();
    doc.GlobalSection = QStringLiteral("Bevallas");
    doc.MaxRecordCount = 50000;
    doc.SetMetadataFlags(false, false, true, false);
    doc.AddRecordKind(QStringLiteral("BEVALLASADAT"));
    {
        TXMLRecordToken *k = doc.RecordKind(0);
        k->FieldDefs.Add(QStringLiteral("VERZIO"), xftString, 14);
        k->FieldDefs.Add(QStringLiteral("VERZIO2"), xftString, 10);
        k->FieldDefs.Add(QStringLiteral("DATUM"), xftDate);
        k->FieldDefs.Add(QStringLiteral("IDOPONT"), xftDateTime);
        k->FieldDefs.Add(QStringLiteral("LISTADATUMSTRING"), xftString, 30);
        k->FieldDefs.Add(QStringLiteral("CEGNEV"), xftString, 50);
        k->FieldDefs.Add(QStringLiteral("ADOSZAM"), xftString, 11);
        k->FieldDefs.Add(QStringLiteral("EUADOSZAM"), xftString, 20);
        k->FieldDefs.Add(QStringLiteral("LEVELEZESCIM"), xftString, 200);
        k->FieldDefs.Add(QStringLiteral("BEVALLASAZONOSITO"), xftString, 10);
        k->ResetData();
    }
    doc.AddRecordKind(QStringLiteral("SZUROADAT"));
    {
        TXMLRecordToken *k = doc.RecordKind(1);
        k->FieldDefs.Add(QStringLiteral("EV"), xftInteger);
        k->FieldDefs.Add(QStringLiteral("DATUMTIPUS"), xftInteger);
        k->FieldDefs.Add(QStringLiteral("BEVALLASTOL"), xftDate);
        k->FieldDefs.Add(QStringLiteral("BEVALLASIG"), xftDate);
        k->FieldDefs.Add(QStringLiteral("BEVALLASTIPUS"), xftInteger);
        k->FieldDefs.Add(QStringLiteral("SORREND"), xftInteger);
        k->FieldDefs.Add(QStringLiteral("MEGJEGYZES"), xftBoolean);
        k->ResetData();
    }
    defineKind(doc, QStringLiteral("PARTNER"), partnerFields());
    defineKind(doc, QStringLiteral("BIZONYLAT"), voucherFields());
    defineKind(doc, QStringLiteral("LISTATETEL"), rowFields());

    // A value the document rejects arrives as an exception; it is turned into the error text here,
    // before anything has been saved under the file name.
    try {
        writeRecord(doc, 0, {h.Version, h.DataVersion, h.Now.date(), h.Now, h.ListDateText, h.CompanyName,
                             h.TaxNumber, h.EuTaxNumber, h.MailingAddress, EuFormId(l.Which)});
        writeRecord(doc, 1, {h.Year, h.DateKind, h.From, h.To, h.ReturnType, h.Order, h.Remarks});
        for (const TEuPartnerRow &p : l.Partners)
            writeRecord(doc, 2, {p.NEV, p.PARTNER, p.TELEPHELY, p.EUADOSZAM, p.IRSZAM, p.VAROS, p.CIM});
        for (const TEuVoucherRow &v : l.Vouchers)
            writeRecord(doc, 3, {v.PARTNER, v.TELEPHELY, v.AFASOR, v.EV, v.NAPLOJEL, v.BIZONYLATSZAM,
                                 v.EBIZONYLATSZAM, v.TELJESITES, v.AFADATUM, money(v.OSSZEG), v.MEGJEGYZES,
                                 v.TETELSORSZAM});
        for (const TEuReturnRow &r : l.Rows)
            writeRecord(doc, 4, {r.PARTNER, r.AFASOR, r.NEV, r.EUADOSZAM, r.IRSZAM, r.VAROS, r.CIM, money(r.OSSZEG),
                                 money(r.EZEROSSZEG)});
    } catch (const EXMLDataError &e) {
        if (error) *error = e.Message();
        return false;
    }
    if (doc.SaveToFile(fileName, xsfDocType) != 0) {
        if (error) *error = XMLErrorText(xecSaveError);
        return false;
    }
    return true;
}

// The listing is emptied first, so a file that fails to load leaves it empty. The header is only
// overwritten where its elements are found; otherwise it keeps the caller's values.
// VouchersWithoutPartner is not part of the file and stays empty.
bool LoadEuListingFile(const QString &fileName, TEuListingHeader &h, TEuListing &l, QString *error)
{
    l = TEuListing{};
    TSmallXML xml;
    xml.RequiredDocType = EuListingDocType();
    const int rc = xml.LoadFromFile(fileName);
    if (rc != 0) {
        if (error) *error = xml.ErrorText();
        return false;
    }
    // Both helpers read attributes of the element the reader stands on, so the position has to be
    // set before they are used. Text that is not a number gives 0.
    auto text = [&](const char *name) { return xml.AttributeValue(QString::fromLatin1(name)); };
    auto number = [&](const char *name) { return text(name).trimmed().toInt(); };
    if (xml.FindElement(QStringLiteral("BEVALLASADAT"), false) >= 0) {
        h.Version = text("VERZIO");
        h.DataVersion = text("VERZIO2");
        h.ListDateText = text("LISTADATUMSTRING");
        h.CompanyName = text("CEGNEV");
        h.TaxNumber = text("ADOSZAM");
        h.EuTaxNumber = text("EUADOSZAM");
        h.MailingAddress = text("LEVELEZESCIM");
        l.Which = text("BEVALLASAZONOSITO") == QLatin1String("0461") ? EuPurchases : EuSales;
    }
    if (xml.FindElement(QStringLiteral("SZUROADAT"), false) >= 0) {
        h.Year = number("EV");
        h.DateKind = number("DATUMTIPUS");
        h.From = XMLStrToDate(text("BEVALLASTOL"));
        h.To = XMLStrToDate(text("BEVALLASIG"));
        h.ReturnType = number("BEVALLASTIPUS");
        h.Order = number("SORREND");
        h.Remarks = XMLStrToBool(text("MEGJEGYZES"));
    }
    // The row set is not saved but derived again from form and year, so both header elements have
    // to be read before this.
    l.RowSet = EuRowSet(l.Which, h.Year);
    // Rows are added in the order of the file, which is the order they were saved in; elements
    // with other names are passed over.
    for (int i = 0; i < xml.TagCount(); ++i) {
        const TSmallXMLTag tag = xml.Tags(i);
        if (tag.Kind != TSmallXMLTag::StartTag) continue;
        xml.SetCurrentTag(i);
        if (tag.Name == QLatin1String("PARTNER")) {
            l.Partners << TEuPartnerRow{text("NEV"), text("PARTNER"), number("TELEPHELY"), text("EUADOSZAM"),
                                        text("IRSZAM"), text("VAROS"), text("CIM")};
        } else if (tag.Name == QLatin1String("BIZONYLAT")) {
            TEuVoucherRow v;
            v.PARTNER = text("PARTNER");
            v.TELEPHELY = number("TELEPHELY");
            v.AFASOR = text("AFASOR");
            v.EV = number("EV");
            v.NAPLOJEL = text("NAPLOJEL");
            v.BIZONYLATSZAM = text("BIZONYLATSZAM");
            v.EBIZONYLATSZAM = text("EBIZONYLATSZAM");
            // Both dates are declared as date-time fields in the file, but only the date is taken
            // back.
            v.TELJESITES = XMLStrToDate(text("TELJESITES"));
            v.AFADATUM = XMLStrToDate(text("AFADATUM"));
            v.OSSZEG = XMLStrToCurrency(text("OSSZEG"));
            v.MEGJEGYZES = text("MEGJEGYZES");
            v.TETELSORSZAM = number("TETELSORSZAM");
            l.Vouchers << v;
        } else if (tag.Name == QLatin1String("LISTATETEL")) {
            // The thousands come from the file and are not computed again, so values shifted by
            // RoundEuThousands or typed by hand survive a reload.
            l.Rows << TEuReturnRow{text("PARTNER"), text("AFASOR"), text("NEV"), text("EUADOSZAM"), text("IRSZAM"),
                                   text("VAROS"), text("CIM"), XMLStrToCurrency(text("OSSZEG")),
                                   XMLStrToCurrency(text("EZEROSSZEG"))};
        }
    }
    return true;
}

} // namespace periodend
