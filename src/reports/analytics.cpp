/*
 * Turns the query rows of the customer/supplier analytics and of the subcontractor analytics into
 * nested in-memory tables for the printed lists, and flattens such a table for export. Query
 * results are first copied into Row values and hashed by voucher key, so a voucher finds its own
 * lines and its settlements without further queries. The collectors then walk the main rows
 * partner by partner, append a partner row, fill its nested voucher table (for customers and
 * suppliers also a settlement table under each voucher) and sum upwards from the nested column
 * totals. Both walks rely on the main rows of a partner standing next to each other. The static
 * column lists decide which fields a table has and which list-format column each one prints in, so
 * the field names written by the fill code must match them.
 */
#include "reports/analytics.h"
#include "reports/listkinds.h"

#include "data/storage/database.h"
#include "data/storage/query.h"
#include "platform/dates.h"
#include "shell/conversions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace reports {

namespace {

// ---- Rows of the queries, read once ----------------------------------------------------------

struct Row {
    // EV, NAPLOJEL and BIZONYSZAM together identify a voucher. KAPCSEV, KAPCSNAPLO and KAPCSBIZSZ
    // name, in the same form, the voucher that this line settles.
    int EV = 0;
    QString NAPLOJEL, BIZONYSZAM, SZAMLASZAM;
    QDate BIZONYKELT, TELJESKELT, FIZETHATAR;
    QString TARTOZIK, KOVETEL;
    Money FORINTOSSZ, DEVIZAOSZ2;
    // The tables take a row's currency from DEVIZANEM2, the partner of the amount in DEVIZAOSZ2;
    // DEVIZANEM is read but not written to them.
    QString DEVIZANEM, DEVIZANEM2;
    int KAPCSEV = 0;
    QString KAPCSNAPLO, KAPCSBIZSZ;
    QString PARTNERKOD;   // the partner of the analytics row (PARTNER of a posting line)
    int TELEPHELY = 0;
    QString PARTNERNEV, SZEKIRSZ, SZEKVAROS, SZEKCIM, TELEPIRSZ, TELEPVAROS, TELEPCIM, TELEFON1, TELEFON2;
    QString ADOSZAM, EUADOSZAM;
    QString MEGJEGYZ1, SZOVEG;
    // With 0 the rows of a voucher are taken together whatever partner they name. A non-zero value
    // ties the voucher's rows and lines to one partner and site, and 2 also leaves the due date's
    // text empty.
    int TIPUSBIGYO = 0;

    // The unit separator between the parts keeps different vouchers apart: journal "A1" with
    // number "2" and journal "A" with number "12" would otherwise join to the same text.
    QString key() const { return QString::number(EV) + u'\x1f' + NAPLOJEL + u'\x1f' + BIZONYSZAM; }
    // Partner code and site together: two sites of one partner are two partner rows in the lists.
    QString partner() const { return PARTNERKOD + u'\x1f' + QString::number(TELEPHELY); }
    // A line that settles another voucher.
    bool linked() const { return KAPCSEV != 0 && !KAPCSNAPLO.trimmed().isEmpty() && !KAPCSBIZSZ.trimmed().isEmpty(); }
};

// Must build the same text as Row::key(), because settlements stored under this key are looked up
// with the key of the voucher they settle.
QString voucherKey(int year, const QString &journal, const QString &number)
{
    return QString::number(year) + u'\x1f' + journal + u'\x1f' + number;
}

// The rows of a result set, asking `cancelled` at each (tens of thousands of invoices take
// seconds to copy): once it says stop, the rows read so far, and the caller stops too.
QVector<Row> readRows(mvdata::Query *q, const std::function<bool()> &cancelled)
{
    // A null query gives no rows, so the callers can pass on a result that has no such query
    // without testing for it.
    QVector<Row> rows;
    // A stop already asked for runs no further statement (its first step may sort the year).
    if (!q || (cancelled && cancelled())) return rows;
    // The queries share this reader though they select different columns. A column that a query
    // lacks has a negative index, and its member then keeps an empty or zero value.
    auto col = [q](const char *name) { return q->fieldIndex(QString::fromLatin1(name)); };
    // Indexes are resolved once before the loop, so the lookup by name is not repeated for tens of
    // thousands of rows. The partner code is taken from PARTNERKOD, or from PARTNER where the
    // query has no PARTNERKOD.
    const int iEV = col("EV"), iNAPLOJEL = col("NAPLOJEL"), iBIZONYSZAM = col("BIZONYSZAM"), iSZAMLASZAM = col("SZAMLASZAM"),
              iBIZONYKELT = col("BIZONYKELT"), iTELJESKELT = col("TELJESKELT"), iFIZETHATAR = col("FIZETHATAR"),
              iTARTOZIK = col("TARTOZIK"), iKOVETEL = col("KOVETEL"), iFORINTOSSZ = col("FORINTOSSZ"),
              iDEVIZAOSZ2 = col("DEVIZAOSZ2"), iDEVIZANEM = col("DEVIZANEM"), iDEVIZANEM2 = col("DEVIZANEM2"),
              iKAPCSEV = col("KAPCSEV"), iKAPCSNAPLO = col("KAPCSNAPLO"), iKAPCSBIZSZ = col("KAPCSBIZSZ"),
              iPARTNERKOD = col("PARTNERKOD") >= 0 ? col("PARTNERKOD") : col("PARTNER"), iTELEPHELY = col("TELEPHELY"),
              iPARTNERNEV = col("PARTNERNEV"), iSZEKIRSZ = col("SZEKIRSZ"), iSZEKVAROS = col("SZEKVAROS"),
              iSZEKCIM = col("SZEKCIM"), iTELEPIRSZ = col("TELEPIRSZ"), iTELEPVAROS = col("TELEPVAROS"),
              iTELEPCIM = col("TELEPCIM"), iTELEFON1 = col("TELEFON1"), iTELEFON2 = col("TELEFON2"),
              iADOSZAM = col("ADOSZAM"), iEUADOSZAM = col("EUADOSZAM"), iMEGJEGYZ1 = col("MEGJEGYZ1"),
              iSZOVEG = col("SZOVEG"), iTIPUSBIGYO = col("TIPUSBIGYO");
    auto text = [q](int i) { return i >= 0 ? q->value(i).toString() : QString(); };
    auto number = [q](int i) { return i >= 0 ? q->value(i).toInt() : 0; };
    // Amounts come as whole numbers of Money's units, so no floating-point rounding enters the
    // sums that are later compared with zero.
    auto money = [q](int i) { return i >= 0 ? Money::fromUnits(q->value(i).toLongLong()) : Money(); };
    // The database's null date becomes an invalid QDate, so the rest of the code needs just
    // isValid() to tell that a day is not given.
    auto date = [q](int i) {
        if (i < 0) return QDate();
        const QDate d = mv::dateFromDbText(q->value(i).toString());
        return mv::isNullDate(d) ? QDate() : d;
    };
    for (bool ok = q->first(); ok && !q->eof() && !(cancelled && cancelled()); ok = q->next()) {
        Row r;
        r.EV = number(iEV);
        r.NAPLOJEL = text(iNAPLOJEL);
        r.BIZONYSZAM = text(iBIZONYSZAM);
        r.SZAMLASZAM = text(iSZAMLASZAM);
        r.BIZONYKELT = date(iBIZONYKELT);
        r.TELJESKELT = date(iTELJESKELT);
        r.FIZETHATAR = date(iFIZETHATAR);
        // The account numbers are trimmed because they are compared as text with the account range
        // and looked up by exact value among the account kinds; a trailing blank would break both.
        r.TARTOZIK = text(iTARTOZIK).trimmed();
        r.KOVETEL = text(iKOVETEL).trimmed();
        r.FORINTOSSZ = money(iFORINTOSSZ);
        r.DEVIZAOSZ2 = money(iDEVIZAOSZ2);
        r.DEVIZANEM = text(iDEVIZANEM);
        r.DEVIZANEM2 = text(iDEVIZANEM2);
        r.KAPCSEV = number(iKAPCSEV);
        r.KAPCSNAPLO = text(iKAPCSNAPLO);
        r.KAPCSBIZSZ = text(iKAPCSBIZSZ);
        r.PARTNERKOD = text(iPARTNERKOD);
        r.TELEPHELY = number(iTELEPHELY);
        r.PARTNERNEV = text(iPARTNERNEV);
        r.SZEKIRSZ = text(iSZEKIRSZ);
        r.SZEKVAROS = text(iSZEKVAROS);
        r.SZEKCIM = text(iSZEKCIM);
        r.TELEPIRSZ = text(iTELEPIRSZ);
        r.TELEPVAROS = text(iTELEPVAROS);
        r.TELEPCIM = text(iTELEPCIM);
        r.TELEFON1 = text(iTELEFON1);
        r.TELEFON2 = text(iTELEFON2);
        r.ADOSZAM = text(iADOSZAM);
        r.EUADOSZAM = text(iEUADOSZAM);
        r.MEGJEGYZ1 = text(iMEGJEGYZ1);
        r.SZOVEG = text(iSZOVEG);
        r.TIPUSBIGYO = number(iTIPUSBIGYO);
        rows.append(r);
    }
    return rows;
}

// The lines of each voucher, and the lines linked to each voucher.
QHash<QString, QVector<Row>> byVoucher(const QVector<Row> &rows)
{
    // Within one voucher the lines keep the order of the query.
    QHash<QString, QVector<Row>> out;
    for (const Row &r : rows) out[r.key()].append(r);
    return out;
}

// Groups by the voucher being settled, not by the line's own voucher: a payment 2024/B/7 that
// settles 2024/S/3 is stored under the key of 2024/S/3. Lines that name no voucher are left out.
QHash<QString, QVector<Row>> byLinkedVoucher(const QVector<Row> &rows)
{
    QHash<QString, QVector<Row>> out;
    for (const Row &r : rows)
        if (r.KAPCSEV != 0 && !r.KAPCSBIZSZ.isEmpty()) out[voucherKey(r.KAPCSEV, r.KAPCSNAPLO, r.KAPCSBIZSZ)].append(r);
    return out;
}

// ---- Table building -----------------------------------------------------------------------------

struct Column {
    // Holds plain pointers, so copying a Column copies no text; names, labels and tags must be
    // string literals or live as long as the static column lists.
    const char *name;
    quint8 type;
    const char *label;
    const char *tag;   // the list-format column: nullptr none, "" none but visible, "=" its own name, "1".."6" a sum column
};

using Columns = std::vector<Column>;

// Runs of columns one after the other.
Columns join(std::initializer_list<std::span<const Column>> runs)
{
    // The columns are copied, so the runs need to live no longer than the call; temporary runs
    // made in the argument list are fine.
    Columns out;
    for (const std::span<const Column> &run : runs) out.insert(out.end(), run.begin(), run.end());
    return out;
}

// The same columns under another list-format tag.
Columns retagged(std::span<const Column> columns, const char *tag)
{
    Columns out(columns.begin(), columns.end());
    for (Column &c : out) c.tag = tag;
    return out;
}

// Adds the columns as fields and ties each to its place in the list format. The numbered tags are
// looked up in sumNames from 1: tag "3" takes sumNames[2], for example "S_HUFE". This lets the
// same amount column print under different list columns depending on the list type. It must run
// before the table's Prepare().
void addColumns(TTolvarMemoryDataTable &t, std::span<const Column> columns, const TListaData &data,
                const QStringList &sumNames)
{
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        const int index = t.AddField(name, QString::fromUtf8(c.label), c.type);
        TTolvarMemoryField *f = t.GetField(index);
        if (!f) continue;
        if (!c.tag) {
            // No tag: the field holds data for the code or for another column's text and is not
            // shown.
            f->ColumnIndex = -1;
            f->Visible = false;
        } else if (!*c.tag) {
            // An empty tag: shown although no list-format column belongs to it.
            f->ColumnIndex = -1;
            f->Visible = true;
        } else {
            // A tag that resolves to a name absent from the list format leaves the field hidden,
            // so the user's choice of columns decides what is visible. A number beyond the end of
            // sumNames gives an empty name.
            const QString tag = QString::fromLatin1(c.tag);
            const QString column = tag == u"=" ? name : sumNames.value(tag.toInt() - 1);
            f->ColumnIndex = data.ListFormat.ColumnIndex(column);
            f->Visible = f->ColumnIndex >= 0;
        }
        // An empty label takes the caption of its list-format column.
        if (f->DisplayLabel.isEmpty() && f->ColumnIndex >= 0 && f->ColumnIndex < data.ListFormat.Columns.size())
            f->DisplayLabel = data.ListFormat.Columns[f->ColumnIndex].Caption;
    }
}

// A nested table of the current row: the first one is given the columns, every later one
// shares the first one's structure.
TTolvarMemoryDataTable *nestedTable(TTolvarMemoryDataTable &owner, const char *field, TTolvarMemoryDataTable *&first,
                                    const std::function<void(TTolvarMemoryDataTable &)> &build)
{
    // Returns null when the owner has no such detail table. The caller keeps `first` for the whole
    // run and must use one such pointer per kind of nested table, since the columns are built just
    // once for it.
    TTolvarMemoryDataTable *t = owner.DetailTableByName(QString::fromLatin1(field));
    if (!t) return nullptr;
    if (!first) {
        build(*t);
        t->Prepare();
        first = t;
    } else {
        t->Prepare(first);
    }
    return t;
}

// Writes and reads fields of a table's current row by name. A name the table does not have is
// skipped on writing and reads as zero, so the same fill functions serve tables with different
// columns. An object over a null table may be made but not used; callers test the pointer first.
class Cells {
public:
    explicit Cells(TTolvarMemoryDataTable *t) : m_t(t) {}
    TTolvarMemoryFieldData *f(const char *name) const { return m_t->FieldDataByName(QString::fromLatin1(name)); }
    void s(const char *name, const QString &v) const { if (auto *x = f(name)) x->SetAsString(v); }
    void i(const char *name, int v) const { if (auto *x = f(name)) x->SetAsInteger(v); }
    void b(const char *name, bool v) const { if (auto *x = f(name)) x->SetAsBoolean(v); }
    void m(const char *name, Money v) const { if (auto *x = f(name)) x->SetAsCurrency(v); }
    void d(const char *name, const QDate &v) const
    {
        if (auto *x = f(name)) {
            // An invalid day is stored as date-time 0, the empty value of the date fields here,
            // instead of being left unset.
            if (v.isValid()) x->SetAsDate(v);
            else x->SetAsDateTime(0);
        }
    }
    // An amount and its text in the S_ column of its name (a foreign one with its currency).
    void amount(const char *name, Money v, const QString &currency = QString()) const;
    Money money(const char *name) const { auto *x = f(name); return x ? x->GetAsCurrency() : Money(); }
    // The sum of the column over the rows of this table, not the current row's value. The
    // collectors use it to carry settlements up to the voucher and vouchers up to the partner.
    Money total(const char *name) const { auto *x = f(name); return x ? x->GetCurrencyTotal() : Money(); }

private:
    TTolvarMemoryDataTable *m_t;
};

QString amountText(Money v, const QString &currency = QString())
{
    // The currency is handed over trimmed with one blank before it, "EUR " as " EUR"; a blank
    // currency becomes an empty string, so no stray blank is passed on.
    return FormatAmount(currency.trimmed().isEmpty() ? QString() : u' ' + currency.trimmed(), true, v);
}

void Cells::amount(const char *name, Money v, const QString &currency) const
{
    // One call sets both fields: "HUFT" fills HUFT with the value and S_HUFT with its text.
    // Writing just the value would leave the printed text out of step with it.
    m(name, v);
    s(QByteArray("S_").append(name).constData(), amountText(v, currency));
}

QString shortDate(const QDate &d)
{
    // An invalid day gives an empty text, which is how the lists show that there is no such day.
    return d.isValid() ? FormatDateWithSeparator(u'.', QStringLiteral("yy/ mm/ dd"), d) : QString();
}

QDate maxDate(const QDate &a, const QDate &b)
{
    // An invalid day gives way to the other one, so a running maximum can start from QDate(); two
    // invalid days give an invalid one.
    if (!a.isValid()) return b;
    if (!b.isValid()) return a;
    return std::max(a, b);
}

// A settlement counts when its completion day is inside the settlement range (an open end
// bounds nothing).
bool insideSettlementRange(const TVSZAnalitikaParameter &p, const QDate &day)
{
    // Both ends are inclusive. With a range of 1 to 31 March, a payment on 31 March is inside and
    // one on 1 April is outside.
    return (!DateGiven(p.KiEDATUM1) || day >= p.KiEDATUM1) && (!DateGiven(p.KiEDATUM2) || day <= p.KiEDATUM2);
}

// The name and addresses of a partner row.
void fillPartnerAddress(const Cells &c, const Row &r)
{
    // The names written here must match PartnerAddressColumns; a name without a field is silently
    // skipped.
    c.s("PARTNERKOD", r.PARTNERKOD);
    c.s("PARTNERNEV", r.PARTNERNEV);
    c.i("TELEPHELY", r.TELEPHELY);
    c.s("SZEKIRSZ", r.SZEKIRSZ);
    c.s("SZEKVAROS", r.SZEKVAROS);
    c.s("SZEKCIM", r.SZEKCIM);
    c.s("TELEPIRSZ", r.TELEPIRSZ);
    c.s("TELEPVAROS", r.TELEPVAROS);
    c.s("TELEPCIM", r.TELEPCIM);
    c.s("TELEFON1", r.TELEFON1);
    c.s("TELEFON2", r.TELEFON2);
}

// The identity, days, currency and note of a voucher row; not yet settled.
void fillVoucherHead(const Cells &c, const Row &r)
{
    c.i("EV", r.EV);
    c.s("NAPLOJEL", r.NAPLOJEL);
    c.s("BIZONYSZAM", r.BIZONYSZAM);
    c.s("SZAMLASZAM", r.SZAMLASZAM);
    c.d("BIZONYKELT", r.BIZONYKELT);
    c.d("TELJESKELT", r.TELJESKELT);
    c.d("FIZETHATAR", r.FIZETHATAR);
    // Cleared here and set by the collectors only once the settlements have been added up and
    // found to cover the voucher, so this must run before that step.
    c.d("KIEGYDATUM", QDate());
    c.s("DEVIZANEM", r.DEVIZANEM2);
    c.s("MEGJEGYZES", r.MEGJEGYZ1);
}

// The partner's name and addresses (fillPartnerAddress), as list columns of their own names.
const Column PartnerAddressColumns[] = {
    {"PARTNERKOD", MemoryFieldType::String, "Partnerkód", "="},
    {"PARTNERNEV", MemoryFieldType::String, "Partnernév", "="},
    {"TELEPHELY", MemoryFieldType::Integer, "TH", "="},
    {"SZEKIRSZ", MemoryFieldType::String, "Székh.irsz.", "="},
    {"SZEKVAROS", MemoryFieldType::String, "Székh.város", "="},
    {"SZEKCIM", MemoryFieldType::String, "Székh.cím", "="},
    {"TELEPIRSZ", MemoryFieldType::String, "Teleph.irsz.", "="},
    {"TELEPVAROS", MemoryFieldType::String, "Teleph.város", "="},
    {"TELEPCIM", MemoryFieldType::String, "Teleph.cím", "="},
    {"TELEFON1", MemoryFieldType::String, "Telefon1", "="},
    {"TELEFON2", MemoryFieldType::String, "Telefon2", "="},
};

// A voucher's identity, currency and days (fillVoucherHead) with the days' short texts.
const Column VoucherHeadColumns[] = {
    {"EV", MemoryFieldType::Integer, "Év", "="},
    {"NAPLOJEL", MemoryFieldType::String, "Naplójel", "="},
    {"BIZONYSZAM", MemoryFieldType::String, "Bizonylatszám", "="},
    {"SZAMLASZAM", MemoryFieldType::String, "Eredeti biz.sz.", "="},
    {"DEVIZANEM", MemoryFieldType::String, "Devizanem", "="},
    {"BIZONYKELT", MemoryFieldType::DateTime, "Kelte", "="},
    {"TELJESKELT", MemoryFieldType::DateTime, "Teljesítés", "="},
    {"KIEGYDATUM", MemoryFieldType::DateTime, "Kiegyenlítés", "="},
    {"FIZETHATAR", MemoryFieldType::DateTime, "Fizetési határidő", "="},
    {"S_BIZONYKELT", MemoryFieldType::String, "Kelte", "="},
    {"S_TELJESKELT", MemoryFieldType::String, "Teljesítés", "="},
    {"S_FIZETHATAR", MemoryFieldType::String, "Fizetési határidő", "="},
    {"S_KIEGYDATUM", MemoryFieldType::String, "Kiegyenlítés", "="},
};

// ---- Kind 14 ----------------------------------------------------------------------------------

// Debit, credit and balance in forints and in the currency; the tags are the list's sum columns.
const Column AmountColumns14[] = {
    {"HUFT", MemoryFieldType::Currency, "Tartozik összeg", "1"},
    {"HUFK", MemoryFieldType::Currency, "Követel összeg", "2"},
    {"HUFE", MemoryFieldType::Currency, "Egyenleg összeg", "3"},
    {"DEVT", MemoryFieldType::Currency, "Dev.tart.össz.", "4"},
    {"DEVK", MemoryFieldType::Currency, "Dev.köv.össz.", "5"},
    {"DEVE", MemoryFieldType::Currency, "Dev.egyenl.össz.", "6"},
};

// The printed texts of the amounts. They have no list column of their own, because the amount
// column itself is tied to the list column named after its text. Each name must be "S_" plus the
// name in AmountColumns14, since the writing code composes it that way.
const Column AmountTextColumns14[] = {
    {"S_HUFT", MemoryFieldType::String, "Tartozik összeg", nullptr},
    {"S_HUFK", MemoryFieldType::String, "Követel összeg", nullptr},
    {"S_HUFE", MemoryFieldType::String, "Egyenleg összeg", nullptr},
    {"S_DEVT", MemoryFieldType::String, "Dev.tart.össz.", nullptr},
    {"S_DEVK", MemoryFieldType::String, "Dev.köv.össz.", nullptr},
    {"S_DEVE", MemoryFieldType::String, "Dev.egyenl.össz.", nullptr},
};

// A voucher's totals with its settlements.
const Column SumColumns14[] = {
    {"SUMHUFT", MemoryFieldType::Currency, "Tartozik összeg", "1"},
    {"SUMHUFK", MemoryFieldType::Currency, "Követel összeg", "2"},
    {"SUMHUFE", MemoryFieldType::Currency, "Egyenleg", "3"},
    {"SUMDEVT", MemoryFieldType::Currency, "Dev.tart.össz.", "4"},
    {"SUMDEVK", MemoryFieldType::Currency, "Dev.köv.össz.", "5"},
    {"SUMDEVE", MemoryFieldType::Currency, "Egyenleg", "6"},
};

// The names follow from the "SUM" prefix given to setAmounts(): SUM + HUFT gives the value SUMHUFT
// and the text S_SUMHUFT.
const Column SumTextColumns14[] = {
    {"S_SUMHUFT", MemoryFieldType::String, "Tartozik összeg", nullptr},
    {"S_SUMHUFK", MemoryFieldType::String, "Követel összeg", nullptr},
    {"S_SUMHUFE", MemoryFieldType::String, "Egyenleg", nullptr},
    {"S_SUMDEVT", MemoryFieldType::String, "Dev.tart.össz.", nullptr},
    {"S_SUMDEVK", MemoryFieldType::String, "Dev.köv.össz.", nullptr},
    {"S_SUMDEVE", MemoryFieldType::String, "Egyenleg", nullptr},
};

// On a partner row this holds the one currency of its shown vouchers, and stays empty when they
// have several or when none is shown.
const Column CurrencyColumn[] = {{"DEVIZANEM", MemoryFieldType::String, "Devizanem", "="}};

// Whether the row is shown and its overdue group.
const Column ShownColumns14[] = {
    {"MEGJELENITHETO", MemoryFieldType::Boolean, "Megjeleníthető", ""},
    {"MORATORIUMCSOPORT", MemoryFieldType::Integer, "Moratórium-csoport", ""},
};

// BIZONYLATOK holds the partner's voucher table; the collector and the export both find it by this
// name.
const Column PartnerTail14[] = {
    {"BIZONYLATOK", MemoryFieldType::Table, "", nullptr},
    // Whether the partner's shown vouchers and their settlements are in one currency.
    {"DEVEGYSEGES", MemoryFieldType::Boolean, "", nullptr},
};

// KIEGYENLITESEK holds the voucher's settlement table. TULIKIEGYDATUM is filled when the voucher
// is fully settled but its last payment falls after the end of the settlement range.
const Column VoucherTail14[] = {
    {"KIEGYENLITESEK", MemoryFieldType::Table, "", nullptr},
    {"TULIKIEGYDATUM", MemoryFieldType::DateTime, "Időszakon túli kiegy.", "="},
    {"MEGJEGYZES", MemoryFieldType::String, "Megjegyzés", "="},
    // Whether the voucher's settlements are in the voucher's currency.
    {"DEVEGYSEGES", MemoryFieldType::Boolean, "", nullptr},
};

// Like the voucher head, but with its own captions and order and without a text for the voucher's
// date. For a settlement, its completion day is put in KIEGYDATUM, and the texts of completion and
// due date stay empty.
const Column SettlementHead14[] = {
    {"BIZONYKELT", MemoryFieldType::DateTime, "Bizonylat kelte", "="},
    {"EV", MemoryFieldType::Integer, "Év", "="},
    {"NAPLOJEL", MemoryFieldType::String, "Naplójel", "="},
    {"BIZONYSZAM", MemoryFieldType::String, "Bizonylatszám", "="},
    {"SZAMLASZAM", MemoryFieldType::String, "Eredeti biz.sz.", "="},
    {"TELJESKELT", MemoryFieldType::DateTime, "Teljesítés", "="},
    {"FIZETHATAR", MemoryFieldType::DateTime, "Fiz.határidő", "="},
    {"KIEGYDATUM", MemoryFieldType::DateTime, "Kiegyenlítés", "="},
    {"S_TELJESKELT", MemoryFieldType::String, "Teljesítés", "="},
    {"S_FIZETHATAR", MemoryFieldType::String, "Fiz.határidő", "="},
    {"S_KIEGYDATUM", MemoryFieldType::String, "Kiegyenlítés", "="},
    {"DEVIZANEM", MemoryFieldType::String, "Devizanem", "="},
};

// TULIKIEGYDATUM is a text here and a date on the voucher, so it must be written as a string on
// this level.
const Column SettlementTail14[] = {
    {"TULIKIEGYDATUM", MemoryFieldType::String, "Időszakon túli kiegy.", nullptr},
    {"MEGJEGYZES", MemoryFieldType::String, "Megjegyzés", "="},
};

// Built at the first call and shared afterwards; the returned reference stays valid for the life
// of the program.
const Columns &partnerColumns14()
{
    static const Columns c =
        join({PartnerAddressColumns, AmountColumns14, AmountTextColumns14, CurrencyColumn, ShownColumns14, PartnerTail14});
    return c;
}

// A voucher's own amounts are list columns by their names; its totals are the sum columns.
const Columns &voucherColumns14()
{
    // The voucher's own amounts are retagged so that the numbered sum columns belong to its SUM
    // totals alone. The retagged list is a temporary that lives until the end of this statement,
    // which is long enough because join() copies it.
    static const Columns c = join({VoucherHeadColumns, retagged(AmountColumns14, "="), SumColumns14, AmountTextColumns14,
                                   SumTextColumns14, ShownColumns14, VoucherTail14});
    return c;
}

const Columns &settlementColumns14()
{
    // Settlements keep the numbered tags of AmountColumns14, so their amounts print in the same
    // list columns as the totals of the vouchers above them.
    static const Columns c = join({SettlementHead14, AmountColumns14, AmountTextColumns14, SettlementTail14});
    return c;
}

// Builds the partner, voucher and settlement tables of kind 14 for one pass. For each partner,
// beginPartner() opens the row, baseVoucher() and unmatchedVouchers() add vouchers, each closed by
// finishVoucher(), and completePartner() sums them. The order matters, because each level reads
// the column totals of the one below. Rows filtered out stay in the tables, marked as not shown
// and with their amounts cleared.
class CustomerSupplierCollector {
public:
    // Keeps references to data, result and db, which must outlive the collector. `pass` is the
    // overdue group to show when the list is split into groups; it has no effect on visibility
    // otherwise.
    CustomerSupplierCollector(TListaData &data, TListQueryResult &result, mvdata::CompanyDatabase &db, int pass,
                              const std::function<bool()> &cancelled)
        : m_data(data), m_p(data.VSZAnalitika), m_result(result), m_db(db), m_pass(pass), m_cancelled(cancelled)
    {
    }

    // Reads the queries, lists the partners with vouchers, then those with unmatched payments
    // alone. When cancelled it returns what has been built so far, so the caller has to ask
    // `cancelled` itself before using the table as complete.
    std::unique_ptr<TTolvarMemoryDataTable> run()
    {
        // The account selection is a range of texts: account 311 gives "311" to "31199999", so
        // "3112" is inside and "312" is not. An account of eight or more digits gets no nines and
        // selects just itself.
        m_low = QString::number(m_p.SZAMLASZAM_A);
        m_high = m_low + QString(qMax(0, 8 - int(m_low.size())), u'9');
        // Written into the caller's parameters, so code that uses `data` afterwards sees the kind
        // of the account too.
        m_p.SZAMLAJELLEG = AccountKind(m_db, m_p.EV, m_low);
        m_supplier = m_p.SZAMLAJELLEG == 2;
        // Chooses what the numbered tags stand for, so it must come before the first addColumns().
        // With TIPUS 2 the list columns show the voucher's totals including settlements; otherwise
        // they show the amounts of the row itself.
        if (m_p.TIPUS == 2)
            m_sumNames = {"S_SUMHUFT", "S_SUMHUFK", "S_SUMHUFE", "S_SUMDEVT", "S_SUMDEVK", "S_SUMDEVE"};
        else
            m_sumNames = {"S_HUFT", "S_HUFK", "S_HUFE", "S_DEVT", "S_DEVK", "S_DEVE"};
        m_table = std::make_unique<TTolvarMemoryDataTable>();
        addColumns(*m_table, partnerColumns14(), m_data, m_sumNames);
        m_table->Prepare();

        // ListaQ gives the rows to list, Lista2Q the lines that settle vouchers, Lista3Q the
        // vouchers' own lines and Lista4Q the payments that matched no listed voucher.
        const QVector<Row> main = readRows(m_result.ListaQ.get(), m_cancelled);
        m_linked = byLinkedVoucher(readRows(m_result.Lista2Q.get(), m_cancelled));
        m_lines = byVoucher(readRows(m_result.Lista3Q.get(), m_cancelled));
        const QVector<Row> unmatched = readRows(m_result.Lista4Q.get(), m_cancelled);

        QSet<QString> partnersDone;
        int i = 0;
        while (i < main.size() && !cancelled()) {
            // The reference stays usable after i moves on, because `main` is not changed; the
            // partner's code and site are still taken from it when the partner is closed.
            const Row &r = main[i];
            // A voucher already listed under another partner is not listed twice.
            if (m_table->RowCount() > 0 && r.TIPUSBIGYO == 0 && m_listed.contains(r.key())) {
                ++i;
                continue;
            }
            beginPartner(r);
            const QString P = r.PARTNERKOD;
            const int S = r.TELEPHELY;
            // Takes the partner's consecutive rows. A partner whose rows were split in the query
            // would get a second row in the table.
            while (i < main.size() && main[i].PARTNERKOD == P && main[i].TELEPHELY == S && !cancelled()) {
                const QString key = main[i].key();
                // The rows of one voucher: the first that is not itself a settlement makes it
                // a base voucher; the settlements among them appear under what they settle.
                int j = i;
                const Row *base = nullptr;
                // Rows with TIPUSBIGYO 0 belong to the voucher whichever partner they name, so
                // such a voucher is consumed whole under the partner that comes first; other rows
                // must also match the partner and site.
                auto samePartner = [&](const Row &x) { return x.TIPUSBIGYO == 0 || (x.PARTNERKOD == P && x.TELEPHELY == S); };
                // The first row is accepted without the partner test (j == i), so j moves on by at
                // least one and the outer loop cannot stall.
                while (j < main.size() && main[j].key() == key && (j == i || samePartner(main[j]))) {
                    if (!base && main[j].KAPCSBIZSZ.isEmpty()) base = &main[j];
                    ++j;
                }
                // A voucher whose rows all settle something else has no base row and gets no row
                // of its own here.
                if (base) baseVoucher(*base, P, S);
                i = j;
            }
            // Added before the partner is completed, because completePartner() sums the voucher
            // table as it stands.
            unmatchedVouchers(unmatched, P, S);
            completePartner();
            partnersDone.insert(r.partner());
        }
        // Payments whose partner has no voucher of its own in the selection: the partner is
        // listed with them alone.
        for (int k = 0; k < unmatched.size() && !cancelled();) {
            const Row &r = unmatched[k];
            // Passes over the run of rows of this partner. It just advances the loop:
            // unmatchedVouchers() searches the whole list by itself, and partnersDone keeps a
            // partner from being listed twice.
            int next = k;
            while (next < unmatched.size() && unmatched[next].partner() == r.partner()) ++next;
            if (!partnersDone.contains(r.partner())) {
                beginPartner(r);
                unmatchedVouchers(unmatched, r.PARTNERKOD, r.TELEPHELY);
                completePartner();
                partnersDone.insert(r.partner());
            }
            k = next;
        }
        // The table is a member, so it has to be moved out explicitly. Afterwards the collector
        // holds no table, so run() is good for one call.
        return std::move(m_table);
    }

private:
    bool cancelled() const { return m_cancelled && m_cancelled(); }
    // Compares as text, which is what makes the range of m_low and m_high cover the sub-accounts
    // of the chosen account.
    bool inRange(const QString &account) const { return !account.isEmpty() && account >= m_low && account <= m_high; }
    // Makes the normal open balance positive on both sides: a customer debited 1000 and credited
    // 300 has 700, and so has a supplier credited 1000 and debited 300.
    Money signedBalance(Money debit, Money credit) const { return m_supplier ? credit - debit : debit - credit; }
    // A line on the analytics account adds to the debit or the credit side.
    void addInRange(const Row &line, Money &huft, Money &hufk, Money &devt, Money &devk) const
    {
        // The debit side is tested first, so a line with both accounts inside the range counts
        // once, as a debit.
        if (inRange(line.TARTOZIK)) {
            huft += line.FORINTOSSZ;
            devt += line.DEVIZAOSZ2;
        } else if (inRange(line.KOVETEL)) {
            hufk += line.FORINTOSSZ;
            devk += line.DEVIZAOSZ2;
        }
    }

    void beginPartner(const Row &r)
    {
        m_table->Append();
        fillPartnerAddress(Cells(m_table.get()), r);
        // m_firstVouchers points to the voucher table of the first partner and lends its structure
        // to those of later partners.
        m_vouchers = nestedTable(*m_table, "BIZONYLATOK", m_firstVouchers, [this](TTolvarMemoryDataTable &t) {
            addColumns(t, voucherColumns14(), m_data, m_sumNames);
        });
        // Reset for each partner; finishVoucher() sets it when a shown voucher was settled in
        // another currency.
        m_partnerCurrencyMixed = false;
    }

    // Steps 1 to 3 of a voucher row: the row filled from the query, its own amounts.
    void fillVoucher(const Row &r, const QString &P, int S, bool ownLines)
    {
        m_vouchers->Append();
        // Remembered for run(), which skips a TIPUSBIGYO 0 voucher that turns up again under a
        // later partner.
        m_listed.insert(r.key());
        const Cells c(m_vouchers);
        fillVoucherHead(c, r);
        c.d("TULIKIEGYDATUM", QDate());
        c.s("S_BIZONYKELT", shortDate(r.BIZONYKELT));
        c.s("S_TELJESKELT", shortDate(r.TELJESKELT));
        // The due date itself is still stored in FIZETHATAR; just its printed text is left out for
        // rows with TIPUSBIGYO 2.
        c.s("S_FIZETHATAR", r.TIPUSBIGYO == 2 ? QString() : shortDate(r.FIZETHATAR));
        c.s("S_KIEGYDATUM", QString());
        Money huft, hufk, devt, devk;
        if (ownLines) {
            for (const Row &line : m_lines.value(r.key())) {
                // The voucher's lines were collected by voucher key alone, so lines of other
                // partners on the same voucher have to be dropped here.
                if (r.TIPUSBIGYO != 0 && (line.PARTNERKOD != P || line.TELEPHELY != S)) continue;
                // Lines that settle another voucher appear under that voucher as settlements;
                // counting them here too would take them into account twice.
                if (line.linked()) continue;
                addInRange(line, huft, hufk, devt, devk);
            }
        }
        setOwnAmounts(c, huft, hufk, devt, devk, r.DEVIZANEM2);
    }

    void setOwnAmounts(const Cells &c, Money huft, Money hufk, Money devt, Money devk, const QString &currency)
    {
        setAmounts(c, "", huft, hufk, devt, devk, currency);
    }

    // The debit, credit and balance amounts and their texts in the columns named after
    // prefix (HUFT, SUMHUFT...); the foreign amounts' texts carry the currency. Amounts of two
    // currencies (no currency given) add up to no currency amount: those are left empty.
    void setAmounts(const Cells &c, const char *prefix, Money huft, Money hufk, Money devt, Money devk,
                    const std::optional<QString> &currency) const
    {
        // The order must be that of AmountColumns14: the three forint amounts first, then the
        // three foreign ones. The loop below tells them apart by position.
        const Money values[6] = {huft, hufk, signedBalance(huft, hufk), devt, devk, signedBalance(devt, devk)};
        for (int a = 0; a < 6; ++a) {
            const QByteArray name = QByteArray(prefix).append(AmountColumns14[a].name);
            if (a < 3) c.amount(name.constData(), values[a]);
            else if (currency) c.amount(name.constData(), values[a], *currency);
            else {
                // The value is set to zero so that column totals ignore it, and the empty text
                // makes the list print nothing instead of a misleading 0.
                c.m(name.constData(), Money());
                c.s(QByteArray("S_").append(name).constData(), QString());
            }
        }
    }

    // The amounts named after prefix cleared, and with texts their texts emptied.
    static void clearAmounts(const Cells &c, const char *prefix, bool texts)
    {
        // Zeroing the values takes the row out of the column totals of its table while the row
        // itself stays in place.
        for (const Column &a : AmountColumns14) {
            const QByteArray name = QByteArray(prefix).append(a.name);
            c.m(name.constData(), Money());
            if (texts) c.s(QByteArray("S_").append(name).constData(), QString());
        }
    }

    // Lists a voucher with the settlements inside the range and works out its open balance.
    // Settlements outside the range get no row, but their sum is kept, since it decides whether
    // the voucher is settled in the end. Example for a customer: an invoice of 1000 with 600 paid
    // inside and 400 outside has open 400 and outside -400; together they give 0, so the voucher
    // counts as settled.
    void baseVoucher(const Row &r, const QString &P, int S)
    {
        fillVoucher(r, P, S, true);
        const Cells c(m_vouchers);
        // Prepared before the loop, so a voucher without settlements has an empty table too.
        TTolvarMemoryDataTable *settlements = nestedTable(*m_vouchers, "KIEGYENLITESEK", m_firstSettlements,
                                                          [this](TTolvarMemoryDataTable &t) {
            addColumns(t, settlementColumns14(), m_data, m_sumNames);
        });
        Money outside;
        QDate latestOutside, latestInside;
        QSet<QString> currencies;
        for (const Row &s : m_linked.value(r.key())) {
            if (cancelled()) break;
            const bool inside = insideSettlementRange(m_p, s.TELJESKELT);
            if (inside && settlements) {
                settlements->Append();
                const Cells sc(settlements);
                sc.i("EV", s.EV);
                sc.d("BIZONYKELT", s.BIZONYKELT);
                sc.s("NAPLOJEL", s.NAPLOJEL);
                sc.s("BIZONYSZAM", s.BIZONYSZAM);
                sc.s("SZAMLASZAM", s.SZAMLASZAM);
                sc.d("TELJESKELT", s.TELJESKELT);
                sc.d("FIZETHATAR", QDate());
                // The settlement's completion day is shown as its payment date; a payment has no
                // due date, so that field is cleared.
                sc.d("KIEGYDATUM", s.TELJESKELT);
                sc.s("S_TELJESKELT", QString());
                sc.s("S_FIZETHATAR", QString());
                sc.s("S_KIEGYDATUM", shortDate(s.TELJESKELT));
                sc.s("TULIKIEGYDATUM", QString());
                sc.s("DEVIZANEM", s.DEVIZANEM2);
                sc.s("MEGJEGYZES", s.MEGJEGYZ1);
                // Collects currencies of the listed settlements only; those outside the range do
                // not affect whether the voucher counts as being in one currency.
                currencies.insert(s.DEVIZANEM2);
                Money huft, hufk, devt, devk;
                addInRange(s, huft, hufk, devt, devk);
                setOwnAmounts(sc, huft, hufk, devt, devk, s.DEVIZANEM2);
                latestInside = maxDate(latestInside, s.TELJESKELT);
            } else if (!inside) {
                // Carries the same sign as signedBalance(): a customer's debit raises the balance
                // and its credit lowers it, and for a supplier the other way round. That is why it
                // can be added to the open balance directly.
                if (inRange(s.TARTOZIK)) {
                    outside += m_supplier ? -s.FORINTOSSZ : s.FORINTOSSZ;
                    latestOutside = maxDate(latestOutside, s.TELJESKELT);
                } else if (inRange(s.KOVETEL)) {
                    outside += m_supplier ? s.FORINTOSSZ : -s.FORINTOSSZ;
                    latestOutside = maxDate(latestOutside, s.TELJESKELT);
                }
            }
        }
        const Cells sc(settlements);
        // The table belongs to this voucher row alone, so its column totals are the sums of the
        // settlements just listed.
        Money sHufT = settlements ? sc.total("HUFT") : Money(), sHufK = settlements ? sc.total("HUFK") : Money();
        Money sDevT = settlements ? sc.total("DEVT") : Money(), sDevK = settlements ? sc.total("DEVK") : Money();
        // Own balance plus the balance of the settlements: for a customer, 1000 and a credited 600
        // give 1000 + (0 - 600) = 400.
        Money open = c.money("HUFE") + signedBalance(sHufT, sHufK);
        Money openForeign = c.money("DEVE") + signedBalance(sDevT, sDevK);
        if ((open + outside).isZero() && latestInside.isValid()) {
            // Settled in full: the last payment inside the range is the settlement date (a
            // voucher settled only outside the range has none).
            c.d("KIEGYDATUM", latestInside);
            c.s("S_KIEGYDATUM", shortDate(latestInside));
            // latestInside cannot lie beyond the end of the range, so the test below succeeds just
            // for a payment made after it. A payment before the start of the range does not count
            // as late.
            const QDate late = maxDate(latestOutside, latestInside);
            if (DateGiven(m_p.KiEDATUM2) && late > m_p.KiEDATUM2) c.d("TULIKIEGYDATUM", late);
        }
        // A voucher without listed settlements counts as being in one currency.
        const bool sameCurrency = currencies.isEmpty()
                                  || (currencies.size() == 1 && *currencies.begin() == r.DEVIZANEM2);
        finishVoucher(r, open, openForeign, outside, sHufT, sHufK, sDevT, sDevK, sameCurrency);
    }

    // Lists the unmatched payments of one partner and site as vouchers of their own. It searches
    // the whole list, while rows of one voucher must stand next to each other to be added up into
    // one row.
    void unmatchedVouchers(const QVector<Row> &rows, const QString &P, int S)
    {
        for (int k = 0; k < rows.size();) {
            const Row &first = rows[k];
            if (first.PARTNERKOD != P || first.TELEPHELY != S) {
                ++k;
                continue;
            }
            int next = k;
            Money huft, hufk, devt, devk;
            while (next < rows.size() && rows[next].key() == first.key() && rows[next].PARTNERKOD == P
                   && rows[next].TELEPHELY == S) {
                addInRange(rows[next], huft, hufk, devt, devk);
                ++next;
            }
            // Must run before the amounts are added below: it appends the row and writes the
            // amounts from the voucher's own lines, which are then read back and increased.
            fillVoucher(first, P, S, true);
            // An empty settlement table, like every voucher row has.
            nestedTable(*m_vouchers, "KIEGYENLITESEK", m_firstSettlements, [this](TTolvarMemoryDataTable &t) {
                addColumns(t, settlementColumns14(), m_data, m_sumNames);
            });
            // The payment is the voucher's own amount: its balance and texts include it.
            const Cells c(m_vouchers);
            huft += c.money("HUFT");
            hufk += c.money("HUFK");
            devt += c.money("DEVT");
            devk += c.money("DEVK");
            setOwnAmounts(c, huft, hufk, devt, devk, first.DEVIZANEM2);
            // Nothing settles these rows, so the settlement sums and the part outside the range
            // are zero and the currency is uniform.
            finishVoucher(first, signedBalance(huft, hufk), signedBalance(devt, devk), Money(), Money(), Money(), Money(),
                          Money(), true);
            k = next;
        }
    }

    // Steps 7 to 12 of a voucher: visibility, overdue group, amount bounds, currency and sums.
    void finishVoucher(const Row &r, Money open, Money openForeign, Money outside, Money sHufT, Money sHufK,
                       Money sDevT, Money sDevK, bool sameCurrency)
    {
        const Cells c(m_vouchers);
        // Judged by the balance without the payments outside the range: an invoice paid after the
        // end of the range still counts as open for the period.
        bool visible = m_p.CSAKKIEGYENLITETLEN ? !open.isZero() : true;
        int group = 0;
        // An overdue group exists just for an open voucher with a due date and a reference day.
        if (!open.isZero() && r.FIZETHATAR.isValid() && m_p.MORATORIUMDATUM.isValid()) {
            const qint64 days = r.FIZETHATAR.daysTo(m_p.MORATORIUMDATUM);
            if (days > 0) {
                const int limits[3] = {m_p.MORATORIUM1, m_p.MORATORIUM2, m_p.MORATORIUM3};
                int best = 0;
                for (int g = 0; g < 3; ++g) {
                    // Picks the group with the largest limit that the delay exceeds; unused limits
                    // are 0. With limits 30, 60 and 90, a delay of 75 days gives group 2, while
                    // exactly 60 days gives group 1 because the limit must be passed. The limits
                    // need not be in ascending order.
                    const int limit = limits[g] < days ? limits[g] : 0;
                    if (limit > 0 && (best == 0 || limit > limits[best - 1])) best = g + 1;
                }
                group = best;
            }
        }
        // Pass 0 therefore shows the vouchers in no group, such as those not yet due, and passes 1
        // to 3 one group each.
        if (m_p.MORATORIUMOS && group != m_pass) visible = false;
        if (visible) {
            // The amount bounds are tested against the forint balance that takes in the payments
            // outside the range as well.
            open += outside;
            if (!withinBounds(open, openForeign)) visible = false;
        }
        c.b("MEGJELENITHETO", visible);
        c.i("MORATORIUMCSOPORT", group);
        // Hidden rows are marked as uniform, so they give no reason to drop currency totals.
        c.b("DEVEGYSEGES", !visible || sameCurrency);
        if (visible) {
            // Own amounts plus the settlements. The debit and credit sides are kept apart, and
            // setAmounts() derives the balance from them.
            const Money t = c.money("HUFT") + sHufT, k = c.money("HUFK") + sHufK;
            if (sameCurrency) {
                const Money dt = c.money("DEVT") + sDevT, dk = c.money("DEVK") + sDevK;
                setAmounts(c, "SUM", t, k, dt, dk, r.DEVIZANEM2);
            } else {
                // Settled in another currency (a forint payment of a euro invoice): its amounts
                // in two currencies add up to no currency amount, so the invoice's currency
                // totals and balance are left out, and so are the partner's and the list's.
                m_partnerCurrencyMixed = true;
                setAmounts(c, "SUM", t, k, Money(), Money(), std::nullopt);
            }
            // One bit per group, gathered over the partner's shown vouchers: groups 1 and 3 give 1
            // + 4 = 5.
            if (group > 0) m_partnerGroups |= 1 << (group - 1);
        } else {
            // Column totals count the vouchers shown only.
            clearAmounts(c, "", false);
            clearAmounts(c, "SUM", true);
        }
    }

    bool withinBounds(Money forint, Money foreign) const
    {
        // A bound of zero means no bound, and both ends are inclusive: with OSSZEG1 = 100, a
        // balance of 100 is kept and 99 is dropped.
        if (!m_p.OSSZEG1.isZero() && forint < m_p.OSSZEG1) return false;
        if (!m_p.OSSZEG2.isZero() && forint > m_p.OSSZEG2) return false;
        if (!m_p.OSSZEG3.isZero() && foreign < m_p.OSSZEG3) return false;
        if (!m_p.OSSZEG4.isZero() && foreign > m_p.OSSZEG4) return false;
        return true;
    }

    // Closes a partner once its vouchers are in. The partner is shown when at least one voucher is
    // shown, its totals are within the amount bounds and, on passes 1 to 3 of a list split by
    // overdue group, it has a voucher in that group.
    void completePartner()
    {
        const Cells c(m_table.get());
        const Cells v(m_vouchers);
        bool visible = false;
        QSet<QString> currencies;
        if (m_vouchers) {
            // The two field objects are fetched once and follow the table's current row, so moving
            // the record is enough to read the next voucher.
            TTolvarMemoryFieldData *shown = v.f("MEGJELENITHETO");
            TTolvarMemoryFieldData *currency = v.f("DEVIZANEM");
            for (int row = 0; row < m_vouchers->RowCount(); ++row) {
                m_vouchers->SetRecNo(row);
                if (!shown->GetAsBoolean()) continue;
                visible = true;
                currencies.insert(currency->GetAsString());
            }
            // Puts the voucher table back on its first row after the scan.
            if (m_vouchers->RowCount() > 0) m_vouchers->SetRecNo(0);
        }
        const bool sameCurrency = currencies.size() <= 1 && !m_partnerCurrencyMixed;
        const QString currency = currencies.size() == 1 ? *currencies.begin() : QString();
        c.s("DEVIZANEM", currency);
        c.b("DEVEGYSEGES", sameCurrency);
        // The partner's currency totals stand only over vouchers of one currency.
        const std::optional<QString> partnerCurrency = sameCurrency ? std::optional<QString>(currency) : std::nullopt;

        // finishVoucher() has cleared the hidden vouchers' amounts, so these totals cover the
        // shown ones.
        const Money t = m_vouchers ? v.total("SUMHUFT") : Money(), k = m_vouchers ? v.total("SUMHUFK") : Money();
        const Money dt = m_vouchers ? v.total("SUMDEVT") : Money(), dk = m_vouchers ? v.total("SUMDEVK") : Money();
        if (visible && !withinBounds(signedBalance(t, k), signedBalance(dt, dk))) visible = false;
        if (m_p.MORATORIUMOS) {
            // A partner row stores the bit set of its groups, while a voucher row stores the
            // group's number from 0 to 3.
            c.i("MORATORIUMCSOPORT", m_partnerGroups);
            if (m_pass >= 1 && m_pass <= 3 && !(m_partnerGroups & (1 << (m_pass - 1)))) visible = false;
        }
        c.b("MEGJELENITHETO", visible);
        if (visible) {
            // Counts partners that will be shown; RowCount() also includes the hidden ones.
            ++m_table->DisplayableCount;
            setAmounts(c, "", t, k, dt, dk, partnerCurrency);
        } else {
            clearAmounts(c, "", true);
        }
        // Emptied for the next partner, whose vouchers add their own bits.
        m_partnerGroups = 0;
    }

    TListaData &m_data;
    // Refers to the VSZAnalitika member of m_data, so changes made through it are seen by the
    // caller.
    TVSZAnalitikaParameter &m_p;
    TListQueryResult &m_result;
    mvdata::CompanyDatabase &m_db;
    int m_pass;
    std::function<bool()> m_cancelled;
    QString m_low, m_high;
    bool m_supplier = false;
    QStringList m_sumNames;
    std::unique_ptr<TTolvarMemoryDataTable> m_table;
    // The voucher table of the partner being built. This and the two pointers below refer to
    // tables held inside m_table and do not own them.
    TTolvarMemoryDataTable *m_vouchers = nullptr;
    TTolvarMemoryDataTable *m_firstVouchers = nullptr;
    // Shared by baseVoucher() and unmatchedVouchers(), whichever makes a settlement table first,
    // so both must build the same columns.
    TTolvarMemoryDataTable *m_firstSettlements = nullptr;
    QHash<QString, QVector<Row>> m_linked, m_lines;
    QSet<QString> m_listed;
    int m_partnerGroups = 0;
    bool m_partnerCurrencyMixed = false;
};

// ---- Kind 19 ----------------------------------------------------------------------------------

// Net, gross, settled and open amounts in forints and in the currency.
const Column AmountColumns19[] = {
    {"NETTO", MemoryFieldType::Currency, "Nettó összeg", "="},
    {"BRUTTO", MemoryFieldType::Currency, "Bruttó összeg", "="},
    {"KIEGYENLITETT", MemoryFieldType::Currency, "Kiegyenlített", "="},
    {"EGYENLEG", MemoryFieldType::Currency, "Egyenleg", "="},
    {"DEVNETTO", MemoryFieldType::Currency, "Dev.nettó össz.", "="},
    {"DEVBRUTTO", MemoryFieldType::Currency, "Dev.bruttó össz.", "="},
    {"DEVKIEGYENLITETT", MemoryFieldType::Currency, "Dev.kiegyenlített", "="},
    {"DEVEGYENLEG", MemoryFieldType::Currency, "Dev.egyenleg", "="},
};

// Unlike in kind 14, these texts are list columns under their own names. The names must again be
// "S_" plus those in AmountColumns19.
const Column AmountTextColumns19[] = {
    {"S_NETTO", MemoryFieldType::String, "Nettó összeg", "="},
    {"S_BRUTTO", MemoryFieldType::String, "Bruttó összeg", "="},
    {"S_KIEGYENLITETT", MemoryFieldType::String, "Kiegyenlített", "="},
    {"S_EGYENLEG", MemoryFieldType::String, "Egyenleg", "="},
    {"S_DEVNETTO", MemoryFieldType::String, "Dev.nettó össz.", "="},
    {"S_DEVBRUTTO", MemoryFieldType::String, "Dev.bruttó össz.", "="},
    {"S_DEVKIEGYENLITETT", MemoryFieldType::String, "Dev.kiegyenlített", "="},
    {"S_DEVEGYENLEG", MemoryFieldType::String, "Dev.egyenleg", "="},
};

// Shown on the partner row although the list format has no column for them.
const Column TaxNumberColumns19[] = {
    {"ADOSZAM", MemoryFieldType::String, "Adószám", ""},
    {"EUADOSZAM", MemoryFieldType::String, "EU Adószám", ""},
};

const Column VouchersColumn[] = {{"BIZONYLATOK", MemoryFieldType::Table, "", nullptr}};
const Column NoteColumn[] = {{"MEGJEGYZES", MemoryFieldType::String, "Megjegyzés", "="}};

// The partner's own columns are shown without a list-format column; its totals have one.
const Columns &partnerColumns19()
{
    // Retagging with an empty tag makes the address and the amount texts visible without tying
    // them to a list column, while the amounts themselves keep theirs.
    static const Columns c = join({retagged(PartnerAddressColumns, ""), TaxNumberColumns19, AmountColumns19,
                                   retagged(AmountTextColumns19, ""), VouchersColumn});
    return c;
}

const Columns &voucherColumns19()
{
    // Uses the same amount columns as the partner, which lets the partner's totals be taken by the
    // same names.
    static const Columns c = join({VoucherHeadColumns, AmountColumns19, AmountTextColumns19, NoteColumn});
    return c;
}

} // namespace

// Looks the account up in the given year, or else in the year nearest to it: asked for 2024 with
// rows for 2020 and 2023, it answers from 2023. Returns 0 when the query fails or the account is
// unknown, so callers must treat 0 as no particular kind.
int AccountKind(mvdata::CompanyDatabase &db, int year, const QString &account)
{
    bool ok = false;
    const QVariant kind = db.scalar(QStringLiteral("SELECT KONTJELLEG FROM %1 WHERE SZAMLASZAM=? "
                                                   "ORDER BY (EV=?) DESC, abs(EV-?) LIMIT 1")
                                        .arg(Table("SzlaTukor")),
                                    {account.trimmed(), year, year}, &ok);
    return ok && kind.isValid() ? kind.toInt() : 0;
}

void FillAnalyticsHeader(THeaderContext &header, const TVSZAnalitikaParameter &p, mvdata::CompanyDatabase &db)
{
    // The name is chosen by the same year rule as the kind, so both describe the account as of the
    // same year where that year has it. An account that is not found leaves the name empty.
    const QString account = QString::number(p.SZAMLASZAM_A);
    header.AnalyticsAccountKind = AccountKind(db, p.EV, account);
    header.AnalyticsAccountName = db.scalar(QStringLiteral("SELECT SZAMLANEV FROM %1 WHERE SZAMLASZAM=? "
                                                           "ORDER BY (EV=?) DESC, abs(EV-?) LIMIT 1")
                                                .arg(Table("SzlaTukor")),
                                            {account, p.EV, p.EV})
                                      .toString();
}

std::unique_ptr<TTolvarMemoryDataTable> CollectCustomerSupplierAnalytics(TListaData &data, TListQueryResult &result,
                                                                         mvdata::CompanyDatabase &db, int pass,
                                                                         const std::function<bool()> &cancelled)
{
    return CustomerSupplierCollector(data, result, db, pass, cancelled).run();
}

// Builds the partner and voucher tables of kind 19 in one walk over the main rows. For each
// voucher it derives net, gross, settled and open amounts from the kinds of the accounts its lines
// are booked on. Settlements are added up but not listed, and no row is filtered out. A cancelled
// run returns the rows made so far.
std::unique_ptr<TTolvarMemoryDataTable> CollectSubcontractorAnalytics(TListaData &data, TListQueryResult &result,
                                                                      mvdata::CompanyDatabase &db,
                                                                      const std::function<bool()> &cancelled)
{
    const TVSZAnalitikaParameter &p = data.VSZAnalitika;
    auto table = std::make_unique<TTolvarMemoryDataTable>();
    addColumns(*table, partnerColumns19(), data, {});
    table->Prepare();

    // The kinds of the year's accounts, read once.
    QHash<QString, int> kinds;
    {
        mvdata::Query q(&db);
        // Takes the accounts of the selected year alone; an account not found there reads as kind
        // 0 later and adds to none of the sums by kind.
        q.setSql(QStringLiteral("SELECT SZAMLASZAM, KONTJELLEG FROM %1 WHERE EV=?").arg(Table("SzlaTukor")), {p.EV});
        if (q.open())
            for (bool ok = q.first(); ok && !q.eof(); ok = q.next())
                kinds.insert(q.value(0).toString().trimmed(), q.value(1).toInt());
    }
    // A negative account means none was chosen. The prefix is then empty and no line counts
    // towards the net, since an empty prefix would otherwise match every account.
    const QString prefix = p.SZAMLASZAM_A >= 0 ? QString::number(p.SZAMLASZAM_A) : QString();
    // A subcontractor's invoice is owed on the subcontractor account (kind 8) as a supplier's is
    // on the supplier account (kind 2): both count for the gross and the settlements.
    auto isPayable = [](int kind) { return kind == 2 || kind == 8; };
    const bool payableAccount = !prefix.isEmpty() && isPayable(AccountKind(db, p.EV, prefix));
    const QVector<Row> main = readRows(result.ListaQ.get(), cancelled);
    const QHash<QString, QVector<Row>> linked = byLinkedVoucher(readRows(result.Lista2Q.get(), cancelled));
    const QHash<QString, QVector<Row>> lines = byVoucher(readRows(result.Lista3Q.get(), cancelled));
    TTolvarMemoryDataTable *firstVouchers = nullptr;

    auto cancel = [&] { return cancelled && cancelled(); };
    int i = 0;
    while (i < main.size() && !cancel()) {
        // Stays a reference to the partner's first row while i moves on; the loop below compares
        // against it to find the partner's end.
        const Row &r = main[i];
        table->Append();
        const Cells c(table.get());
        fillPartnerAddress(c, r);
        c.s("ADOSZAM", r.ADOSZAM);
        c.s("EUADOSZAM", r.EUADOSZAM);
        TTolvarMemoryDataTable *vouchers = nestedTable(*table, "BIZONYLATOK", firstVouchers, [&](TTolvarMemoryDataTable &t) {
            addColumns(t, voucherColumns19(), data, {});
        });
        const Cells v(vouchers);
        QSet<QString> currencies;
        // As with kind 14, the rows of a partner must stand together. A change of site also starts
        // a new partner row.
        while (i < main.size() && main[i].partner() == r.partner() && !cancel()) {
            const Row &h = main[i];
            vouchers->Append();
            fillVoucherHead(v, h);
            // Gathered to decide at the end whether the partner's foreign amounts can be added up
            // at all.
            currencies.insert(h.DEVIZANEM2);
            Money net, gross, settled, devNet, devGross, devSettled, vat, devVat;
            QDate latest;
            for (const Row &line : lines.value(h.key())) {
                const int debitKind = kinds.value(line.TARTOZIK), creditKind = kinds.value(line.KOVETEL);
                // What the voucher owes: credited to a supplier or subcontractor account.
                if (isPayable(debitKind)) {
                    // A debit on the payable account lowers what is owed, as a credit note or a
                    // payment does.
                    gross -= line.FORINTOSSZ;
                    devGross -= line.DEVIZAOSZ2;
                } else if (isPayable(creditKind)) {
                    gross += line.FORINTOSSZ;
                    devGross += line.DEVIZAOSZ2;
                }
                // Paid in cash on the voucher itself.
                if (!line.linked()) {
                    if (debitKind == 3) {
                        gross -= line.FORINTOSSZ;
                        devGross -= line.DEVIZAOSZ2;
                        settled -= line.FORINTOSSZ;
                        devSettled -= line.DEVIZAOSZ2;
                        latest = maxDate(latest, line.TELJESKELT);
                    } else if (creditKind == 3) {
                        // Cash going out counts both as owed and as paid. When the payment is
                        // booked on the voucher through the payable account, this restores the
                        // gross: 1000 credited, then 1000 debited against cash, gives 1000 - 1000
                        // + 1000 = 1000 gross, 1000 settled and 0 open.
                        gross += line.FORINTOSSZ;
                        devGross += line.DEVIZAOSZ2;
                        settled += line.FORINTOSSZ;
                        devSettled += line.DEVIZAOSZ2;
                        latest = maxDate(latest, line.TELJESKELT);
                    }
                    // VAT booked as a debit is added and as a credit taken off; the sum is used
                    // just when the chosen account is itself a payable one.
                    if (debitKind == 6) {
                        vat += line.FORINTOSSZ;
                        devVat += line.DEVIZAOSZ2;
                    } else if (creditKind == 6) {
                        vat -= line.FORINTOSSZ;
                        devVat -= line.DEVIZAOSZ2;
                    }
                }
                // On a cost account the net is what was booked on the chosen account or its
                // sub-accounts, matched by the leading digits.
                if (!prefix.isEmpty() && line.TARTOZIK.startsWith(prefix)) {
                    net += line.FORINTOSSZ;
                    devNet += line.DEVIZAOSZ2;
                } else if (!prefix.isEmpty() && line.KOVETEL.startsWith(prefix)) {
                    net -= line.FORINTOSSZ;
                    devNet -= line.DEVIZAOSZ2;
                }
            }
            // On a subcontractor (or supplier) account the amount booked is what the voucher
            // owes; its net is that without the deductible VAT.
            if (payableAccount) {
                // Replaces the net found by prefix, which on a payable account would be the amount
                // owed with the opposite sign. A gross of 1270 with 270 VAT gives a net of 1000.
                net = gross - vat;
                devNet = devGross - devVat;
            }
            for (const Row &s : linked.value(h.key())) {
                if (insideSettlementRange(p, s.TELJESKELT)) {
                    // A payment debits the payable account and raises the settled amount; a
                    // reversal credits it and lowers the amount again.
                    if (isPayable(kinds.value(s.TARTOZIK))) {
                        settled += s.FORINTOSSZ;
                        devSettled += s.DEVIZAOSZ2;
                    } else if (isPayable(kinds.value(s.KOVETEL))) {
                        settled -= s.FORINTOSSZ;
                        devSettled -= s.DEVIZAOSZ2;
                    }
                }
                latest = maxDate(latest, s.TELJESKELT);
            }
            // Written just for a voucher settled to the last unit that has a payment day;
            // fillVoucherHead() has already cleared the date for the others.
            if (settled == gross && latest.isValid()) v.d("KIEGYDATUM", latest);
            const QDate settledOn = settled == gross ? latest : QDate();
            // The order must be that of AmountColumns19: four forint amounts, then four foreign
            // ones, which alone get the currency in their text.
            const Money values[8] = {net, gross, settled, gross - settled, devNet, devGross, devSettled, devGross - devSettled};
            for (int a = 0; a < 8; ++a) v.amount(AmountColumns19[a].name, values[a], a >= 4 ? h.DEVIZANEM2 : QString());
            v.s("S_BIZONYKELT", shortDate(h.BIZONYKELT));
            v.s("S_TELJESKELT", shortDate(h.TELJESKELT));
            v.s("S_FIZETHATAR", shortDate(h.FIZETHATAR));
            v.s("S_KIEGYDATUM", shortDate(settledOn));
            // Past every row of the voucher.
            const QString key = h.key();
            while (i < main.size() && main[i].key() == key && main[i].partner() == r.partner()) ++i;
        }
        // The partner's currency totals stand only over vouchers of one currency.
        for (int a = 0; a < 8; ++a) {
            // The voucher table belongs to this partner, so its column totals are the partner's
            // sums.
            if (a < 4) c.amount(AmountColumns19[a].name, v.total(AmountColumns19[a].name));
            else if (currencies.size() == 1) c.amount(AmountColumns19[a].name, v.total(AmountColumns19[a].name), *currencies.begin());
            else c.s(QByteArray("S_").append(AmountColumns19[a].name).constData(), QString());
        }
    }
    // This list hides no partner, so the number of rows is also the number shown.
    table->DisplayableCount = table->RowCount();
    return table;
}

} // namespace reports

namespace reports {

namespace {

// Where an exported column's value stands: the table of a level and its field.
struct ExportSource {
    QString name, label;
    quint8 type = MemoryFieldType::String;
};

bool shownRow(TTolvarMemoryDataTable &t)
{
    // A table without the flag hides nothing; that is the case for the subcontractor list, whose
    // columns do not include it.
    TTolvarMemoryFieldData *shown = t.FieldDataByName(QStringLiteral("MEGJELENITHETO"));
    return !shown || shown->GetAsBoolean();
}

// The field of `column` in `t`: a printed text ("S_HUFT") exported as the value it shows (HUFT)
// when the table has it; -1 when the table has neither.
int exportedField(const TTolvarMemoryDataTable &t, const QString &column)
{
    // "S_HUFT" leads to HUFT and "S_BIZONYKELT" to BIZONYKELT, so the export carries real numbers
    // and dates instead of formatted text. A nested table is not a value and is not accepted as
    // one.
    if (column.startsWith(QStringLiteral("S_"))) {
        const int value = t.FieldIndex(column.mid(2));
        if (value >= 0 && t.GetField(value)->FieldType != MemoryFieldType::Table) return value;
    }
    return t.FieldIndex(column);
}

} // namespace

// Flattens the nested tables into one table with the list's columns in the list's order. It moves
// the current rows of `partners` and its nested tables and does not put them back, so a caller
// must not count on their position afterwards.
std::unique_ptr<TTolvarMemoryDataTable> AnalyticsExportTable(TTolvarMemoryDataTable &partners, const TListaData &data)
{
    const bool subcontractor = data.ListKind == KindSubcontractorAnalytics;
    // Decides the level of the rows: 3 gives partners, 1 vouchers with their settlements, other
    // values vouchers alone. The subcontractor list is exported by voucher whatever TIPUS says.
    const int type = subcontractor ? 2 : data.VSZAnalitika.TIPUS;
    QStringList columns;
    // A row below the partner names its partner.
    if (type != 3)
        for (const char *name : {"PARTNERKOD", "PARTNERNEV"})
            if (data.ListFormat.ColumnIndex(QLatin1String(name)) < 0) columns << QLatin1String(name);
    for (const TListaOszlop &c : data.ListFormat.Columns) columns << c.FieldName;

    auto out = std::make_unique<TTolvarMemoryDataTable>();
    // The columns are set up at the first exported row, because the types are taken from the
    // nested tables, which are reached through a current row.
    bool prepared = false;
    // An amount column printed from its text ("S_SUMDEVE") is blank where the list prints no
    // text (the currency balance of an invoice settled in another currency): the column's
    // hidden flag says so, as no amount can.
    QVector<int> blankFlag(columns.size(), -1);
    // One exported row from the levels of the current rows (the innermost first).
    auto put = [&](const QList<TTolvarMemoryDataTable *> &levels) {
        if (!prepared) {
            for (const QString &column : columns) {
                quint8 fieldType = MemoryFieldType::String;
                QString label = column == u"PARTNERKOD" ? QStringLiteral("Partnerkód")
                              : column == u"PARTNERNEV" ? QStringLiteral("Név")
                                                        : QString();
                if (const int at = data.ListFormat.ColumnIndex(column); at >= 0) label = data.ListFormat.Columns[at].Caption;
                // The innermost level that has the field gives the type, by the same search that
                // later gives the value.
                for (TTolvarMemoryDataTable *t : levels)
                    if (const int f = exportedField(*t, column); f >= 0) {
                        fieldType = t->GetField(f)->FieldType;
                        break;
                    }
                out->AddField(column, label, fieldType);
            }
            // The flag fields are added after all the visible columns, so column i of the list
            // stays field i of the export table.
            for (int i = 0; i < columns.size(); ++i) {
                if (out->GetField(i)->FieldType != MemoryFieldType::Currency || !columns[i].startsWith(QStringLiteral("S_")))
                    continue;
                blankFlag[i] = out->AddField(QStringLiteral("URES_") + columns[i], QString(), MemoryFieldType::Boolean);
                out->GetField(blankFlag[i])->Visible = false;
                // Ties the amount to its flag, so that a blank cell can be told from an amount of
                // zero.
                out->GetField(i)->BlankWhen = blankFlag[i];
            }
            out->Prepare();
            prepared = true;
        }
        out->Append();
        for (int i = 0; i < columns.size(); ++i) {
            TTolvarMemoryFieldData *to = out->FieldData(i);
            // The innermost level wins: DEVIZANEM comes from the voucher rather than the partner,
            // while PARTNERKOD, which vouchers lack, is found on the partner.
            for (TTolvarMemoryDataTable *t : levels) {
                const int f = exportedField(*t, columns[i]);
                if (f < 0) continue;
                TTolvarMemoryFieldData *from = t->FieldData(f);
                if (blankFlag[i] >= 0) {
                    // The flag is needed just when the column was resolved to another field
                    // (printed != f); the text field is then read only to see whether the list
                    // prints anything.
                    const int printed = t->FieldIndex(columns[i]);
                    if (printed >= 0 && printed != f && t->FieldData(printed)->GetAsString().trimmed().isEmpty())
                        out->FieldData(blankFlag[i])->SetAsBoolean(true);
                }
                // Converts by the type of the export column, fixed at the first row, since a later
                // level may hold the same name in another type.
                switch (out->GetField(i)->FieldType) {
                case MemoryFieldType::Currency: to->SetAsCurrency(from->GetAsCurrency()); break;
                case MemoryFieldType::DateTime: to->SetAsDateTime(from->GetAsDateTime()); break;
                case MemoryFieldType::Integer: to->SetAsInteger(from->GetAsInteger()); break;
                case MemoryFieldType::Boolean: to->SetAsBoolean(from->GetAsBoolean()); break;
                default: to->SetAsString(from->GetAsString()); break;
                }
                // Leaves the search through the levels; the outer ones are not asked once a value
                // is found.
                break;
            }
        }
    };

    // The rows the printed list shows at its list type's level: partners (partner balances),
    // their vouchers (voucher balances, the subcontractor list), or the vouchers each followed
    // by its settlements (items).
    for (int p = 0; p < partners.RowCount(); ++p) {
        // The nested tables are those of the current row, so the record must be set before they
        // are looked up.
        partners.SetRecNo(p);
        if (!shownRow(partners)) continue;
        if (type == 3) {
            put({&partners});
            continue;
        }
        TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
        for (int v = 0; vouchers && v < vouchers->RowCount(); ++v) {
            vouchers->SetRecNo(v);
            if (!shownRow(*vouchers)) continue;
            put({vouchers, &partners});
            if (type != 1) continue;
            TTolvarMemoryDataTable *settlements = vouchers->DetailTableByName(QStringLiteral("KIEGYENLITESEK"));
            // Settlements carry no flag of their own; under a shown voucher they are exported
            // without a further test.
            for (int s = 0; settlements && s < settlements->RowCount(); ++s) {
                settlements->SetRecNo(s);
                put({settlements, vouchers, &partners});
            }
        }
    }
    // With nothing to export the table still gets its columns, so the result has a header. No
    // level is there to give types, so they are text columns captioned with their names.
    if (!prepared) {
        for (const QString &column : columns) out->AddField(column, column, MemoryFieldType::String);
        out->Prepare();
    }
    return out;
}

} // namespace reports
