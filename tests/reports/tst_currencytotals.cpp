// Currency totals of the lists: amounts of two currencies add up to no amount, so a partner's,
// a journal's, an account's or a list's currency total stands only over rows of one currency,
// with its code, and is left empty otherwise, in print and in every export.
//
// Three sets of customers, each on its own account, worked by hand (rates 390 Ft/EUR,
// 360 Ft/USD; a forint line carries its forints as its HUF amount):
//   one currency (3112):  EGY1  V/A1 1 000 EUR (390 000 Ft), V/A2 700 EUR (273 000 Ft), B/A1 pays
//                               300 EUR (117 000 Ft) of A2;  EGY2  V/A3 500 EUR (195 000 Ft).
//   two currencies (3152): KET1  V/B1 100 USD (36 000 Ft), V/B2 100 EUR (39 000 Ft);
//                          KET2  V/B3 50 USD (18 000 Ft).
//   forints with a currency (3151): FTD1  V/C1 100 000 Ft, V/C2 1 000 EUR (390 000 Ft);
//                          FTD2  V/C3 20 000 Ft.
// A sum across currencies would print 200,00 for KET1 and 101.000,00 for FTD1; the lists of
// the second and third set have no currency total at all.
#include "reports/analytics.h"
#include "reports/analyticsbody.h"
#include "reports/analyticsfilterdlglogic.h"
#include "reports/ledgercollection.h"
#include "reports/letters.h"
#include "reports/listengine.h"
#include "reports/listexport.h"
#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "printing/listdesign.h"
#include "shell/conversions.h"
#include "companyfixture.h"
#include "reportfixture.h"
#include "xlsxread.h"

#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace reports;

namespace {

struct Item {
    const char *journal, *number, *partner, *currency;
    qint64 foreign, forint;
    const char *settles = nullptr;   // a payment: the invoice of journal V it settles
};

// The vouchers of a set, on its account.
struct Set {
    int account;
    QList<Item> items;
};

const QMap<QString, Set> &sets()
{
    static const QMap<QString, Set> s{
        {"one currency", {3112, {{"V", "A1", "EGY1", "EUR", 1000, 390000}, {"V", "A2", "EGY1", "EUR", 700, 273000},
                                 {"B", "A1", "EGY1", "EUR", 300, 117000, "A2"}, {"V", "A3", "EGY2", "EUR", 500, 195000}}}},
        {"two currencies", {3152, {{"V", "B1", "KET1", "USD", 100, 36000}, {"V", "B2", "KET1", "EUR", 100, 39000},
                                   {"V", "B3", "KET2", "USD", 50, 18000}}}},
        {"forints with a currency", {3151, {{"V", "C1", "FTD1", "HUF", 100000, 100000},
                                            {"V", "C2", "FTD1", "EUR", 1000, 390000}, {"V", "C3", "FTD2", "HUF", 20000, 20000}}}},
    };
    return s;
}

// The model of a group's currency total: debit and credit in the one currency of its rows;
// no currency when they are two.
struct Total {
    QString currency;
    bool mixed = false, any = false;
    qint64 debit = 0, credit = 0;
    void add(const Item &i)
    {
        if (any && currency != QLatin1String(i.currency)) mixed = true;
        currency = QLatin1String(i.currency);
        any = true;
        (i.settles ? credit : debit) += i.foreign;
    }
    QString text(qint64 v) const { return FormatAmount(u' ' + currency, true, Money::fromInt(v)); }
};

Total totalOf(const Set &s, const QString &partner = QString())
{
    Total t;
    for (const Item &i : s.items)
        if (partner.isEmpty() || partner == QLatin1String(i.partner)) t.add(i);
    return t;
}

QStringList partnersOf(const Set &s)
{
    QStringList out;
    for (const Item &i : s.items)
        if (!out.contains(QLatin1String(i.partner))) out << QLatin1String(i.partner);
    return out;
}

// One voucher of 2025 with its one line in `currency`, its header in that currency too.
bool storeOne(VoucherFixture &f, const QString &journal, const QString &number, const QDate &date,
              const QString &partner, bool receipt, TBizonylatTetelRecord line, const char *currency, qint64 foreign)
{
    line.DEVIZANEM = line.DEVIZANEM2 = QLatin1String(currency);
    line.DEVIZAOSSZ = line.DEVIZAOSZ2 = Money::fromInt(foreign);
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2025;
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    h.FIZETHATAR = date.addDays(15);
    h.DEVIZANEM = QLatin1String(currency);
    h.PARTNER = partner;
    h.IRANY = receipt;
    h.SOROK_KONT = 1;
    v.SetHeader(h);
    TKontirBuffer items;
    items.Add(line);
    v.SetPostingLines(items);
    return v.Save(TPeriodLocks::Override);
}

void storeSets(VoucherFixture &f)
{
    for (const char *code : {"EGY1", "EGY2", "KET1", "KET2", "FTD1", "FTD2"})
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", code}, {"NEV", code}}));
    for (const Set &s : sets()) {
        const QString account = QString::number(s.account);
        for (const Item &i : s.items) {
            TBizonylatTetelRecord l = i.settles ? postingLine(QStringLiteral("384"), account, i.forint)
                                                : postingLine(account, QStringLiteral("911"), i.forint);
            // Each partner's invoices carry its code as their cost bearer; a payment names
            // the invoice it settles and its partner on its line.
            if (!i.settles) l.KTSGVISELO = QLatin1String(i.partner);
            if (i.settles) {
                l.KAPCSEV = 2025;
                l.KAPCSNAPLO = QStringLiteral("V");
                l.KAPCSBIZSZ = QLatin1String(i.settles);
                l.PARTNER = QLatin1String(i.partner);
            }
            QVERIFY2(storeOne(f, QLatin1String(i.journal), QLatin1String(i.number), QDate(2025, 3, 10),
                              i.settles ? QString() : QLatin1String(i.partner), false, l, i.currency, i.foreign),
                     i.number);
        }
    }
    // The currency cash desk 382: each set's invoices paid in cash in a month of its own (the
    // set of one currency first, so that no other currency is carried into its month), the
    // first of each set's vouchers a payment of half of its amount.
    for (const Set &s : sets()) {
        const int month = s.account == 3112 ? 2 : s.account == 3152 ? 5 : 8;
        int n = 0;
        for (const Item &i : s.items) {
            if (i.settles) continue;
            const bool payment = n == 0;
            const qint64 forint = payment ? i.forint / 2 : i.forint, foreign = payment ? i.foreign / 2 : i.foreign;
            const TBizonylatTetelRecord l = payment ? postingLine(QStringLiteral("521"), QStringLiteral("382"), forint)
                                                    : postingLine(QStringLiteral("382"), QStringLiteral("911"), forint);
            QVERIFY2(storeOne(f, QStringLiteral("P"), QStringLiteral("P") + QLatin1String(i.number), QDate(2025, month, 3 + n++),
                              QString(), !payment, l, i.currency, foreign),
                     i.number);
        }
    }
}

// The cash desk's vouchers of a set: receipts in the debit, payments in the credit, as the
// fixture stores them.
Total cashOf(const Set &s)
{
    Total t;
    int n = 0;
    for (const Item &i : s.items) {
        if (i.settles) continue;
        Item cash = i;
        if (n++ == 0) {
            cash.foreign = i.foreign / 2;
            cash.settles = "";
        }
        t.add(cash);
    }
    return t;
}

TListaData cashListOf(const Set &s, int kind)
{
    TListaData d;
    d.ListKind = kind;
    d.CompanyName = QStringLiteral("Próba Kft.");
    d.Penztar.EV = 2025;
    d.Penztar.SZAMLASZAM1 = 382;
    const int month = s.account == 3112 ? 2 : s.account == 3152 ? 5 : 8;
    d.Penztar.BDATUM1 = QDate(2025, month, 1);
    d.Penztar.BDATUM2 = QDate(2025, month, 28);
    d.Penztar.PENZNEM = 2;
    return d;
}

// The printed rows of every page: the texts of one y joined by a blank, left to right.
QStringList printedRows(const TDocumentPages &doc)
{
    QStringList out;
    for (int page = 0; page < doc.PageCount(); ++page) {
        QMap<int, QMap<int, QString>> rows;
        for (const QString &line : doc.Page(page)) {
            // "text = x; y; align; text", blanks around the parts allowed.
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0 || line.left(eq).trimmed() != u"text") continue;
            const QStringList parts = line.mid(eq + 1).split(u';');
            const QString text = parts.mid(3).join(u';').trimmed();
            if (parts.size() < 4 || text.isEmpty()) continue;
            QMap<int, QString> &row = rows[parts[1].trimmed().toInt()];
            int x = parts[0].trimmed().toInt();
            while (row.contains(x)) ++x;
            row.insert(x, text);
        }
        for (const auto &row : std::as_const(rows)) out << QStringList(row.values()).join(u' ');
    }
    return out;
}

// The analytics' layout of list type `type` with its currency columns in place of the forint ones.
TListaFormatum currencyLayout(int kind, int type)
{
    TListDesign design;
    design.LoadDefinition(AnalyticsColumnDefinition(kind, type));
    SwapCurrencyColumns(design, kind, type, true);
    return design.ListFormat();
}

TListaData analyticsOf(int kind, int type, int account)
{
    TListaData d;
    d.ListKind = kind;
    d.CompanyName = QStringLiteral("Próba Kft.");
    d.VSZAnalitika = partnerAnalyticsOfYear(account);
    d.VSZAnalitika.TIPUS = type;
    d.ListFormat = currencyLayout(kind, type);
    return d;
}

// The rows a text export or the workbook holds: the cells of each record.
QList<QStringList> exportedRows(VoucherFixture &f, TListaData d, int format, QString *error)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.") + QString::number(format));
    TExportOptions o;
    o.Kind = format;
    if (!ExportList(d, f.db(), o, file, error)) return {};
    QList<QStringList> rows;
    if (format == ekExcel) {
        const auto cells = xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
        QMap<int, QMap<QString, QString>> byRow;
        static const QRegularExpression address(QStringLiteral("^([A-Z]+)([0-9]+)$"));
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const auto m = address.match(it.key());
            byRow[m.captured(2).toInt()].insert(m.captured(1), it->value.startsWith(u'=') ? it->value + u'|' + it->cached : it->value);
        }
        for (const auto &r : std::as_const(byRow)) rows << QStringList(r.values());
        return rows;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = in.readAll();
    if (format == ekXML) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"RECORD") continue;
            QStringList cells;
            for (const QXmlStreamAttribute &a : xml.attributes()) cells << a.value().toString();
            rows << cells;
        }
    } else if (format == ekCSV) {
        for (const QString &l : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) rows << l.split(u';');
    } else {
        static const QRegularExpression row(QStringLiteral("<TR>(.*?)</TR>"), QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cell(QStringLiteral("<TD>(.*?)</TD>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto r = row.globalMatch(QString::fromUtf8(bytes)); r.hasNext();) {
            QStringList cells;
            for (auto c = cell.globalMatch(r.next().captured(1)); c.hasNext();) cells << c.next().captured(1);
            rows << cells;
        }
    }
    return rows;
}

// The ledger card of a set's account, or the journal of its invoices in journal V (each line
// on its debit and its credit side), in `format`; the model of its currency totals in `t`.
TListaData ledgerListOf(const Set &s, int kind, const TListaFormatum &format, Total &t)
{
    TListaData d = listOf(kind);
    d.ListFormat = format;
    t = Total();
    if (kind == KindLedgerCard) {
        d.Karton.SZAMLASZAM1 = d.Karton.SZAMLASZAM2 = s.account;
        t = totalOf(s);
        return d;
    }
    const QString letter = QString::fromLatin1(s.items.first().number).left(1);
    d.naploParameter(kind).NAPLOJEL = QStringLiteral("V");
    d.naploParameter(kind).BIZSZAM1 = letter + u'0';
    d.naploParameter(kind).BIZSZAM2 = letter + u'9';
    for (const Item &i : s.items)
        if (!i.settles) t.add(i);
    t.credit = t.debit;
    return d;
}

// Every amount of a text export in fillér (cells read as numbers).
QSet<qint64> exportedAmounts(VoucherFixture &f, const TListaData &d, int format, QString *error)
{
    QSet<qint64> values;
    for (const QStringList &r : exportedRows(f, d, format, error))
        for (const QString &c : r) {
            bool ok = false;
            const double v = c.toDouble(&ok);
            if (ok) values.insert(qRound64(v * 100));
        }
    return values;
}

// Rows of every set with each of the list kinds.
void setsByKind(const QList<std::pair<const char *, int>> &kinds)
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("kind");
    for (const QString &set : sets().keys())
        for (const auto &[name, kind] : kinds)
            QTest::newRow(qPrintable(set + QStringLiteral(", ") + QLatin1String(name))) << set << kind;
}

const char *const Codes[] = {" EUR", " USD", " HUF"};

bool hasCode(const QString &row)
{
    for (const char *c : Codes)
        if (row.contains(QLatin1String(c))) return true;
    return false;
}

} // namespace

class TestCurrencyTotals : public QObject {
    Q_OBJECT

    std::unique_ptr<VoucherFixture> m_f;

private slots:
    void initTestCase()
    {
        m_f = std::make_unique<VoucherFixture>();
        QVERIFY(m_f->opened);
        storeSets(*m_f);
    }
    void cleanupTestCase() { m_f.reset(); }

    // Every set with every analytics list type printed in the currency layout: each partner's
    // total and balance and the list's, against the model.
    void analyticsPrinted_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("type");
        for (const QString &set : sets().keys()) {
            for (const int type : {1, 2, 3})
                QTest::newRow(qPrintable(QStringLiteral("%1, customer analytics type %2").arg(set).arg(type)))
                    << set << int(KindPartnerAnalytics) << type;
            QTest::newRow(qPrintable(set + QStringLiteral(", subcontractor analytics"))) << set << int(KindSubcontractorAnalytics) << 2;
        }
    }
    void analyticsPrinted()
    {
        QFETCH(QString, set);
        QFETCH(int, kind);
        QFETCH(int, type);
        const Set &s = sets()[set];
        TListaData d = analyticsOf(kind, type, s.account);
        TListRun run(d, m_f->db());
        run.ShowProgressWindow = false;
        QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
        const QStringList rows = printedRows(run.Printer.Document);
        const QString all = rows.join(u'\n');

        // The currency columns a total fills, in the layout's order: debit, credit (and the
        // balance where the list type shows one); the subcontractor list's net (the invoices'
        // amounts on the account), gross, settled and open (nothing owed on a customer account).
        auto expected = [&](const Total &t) -> QStringList {
            if (t.mixed) return {};
            if (kind == KindSubcontractorAnalytics) return {t.text(t.debit), t.text(0), t.text(0), t.text(0)};
            QStringList out{t.text(t.debit), t.text(t.credit)};
            if (type != 1) out << t.text(t.debit - t.credit);
            return out;
        };
        auto rowOf = [&](const QString &label, int occurrence) {
            const QStringList found = rows.filter(QRegularExpression(u'^' + QRegularExpression::escape(label) + QStringLiteral("( |$)")));
            return found.value(occurrence);
        };
        auto check = [&](const QString &row, const QString &label, const QStringList &amounts) {
            const QString want = QStringList(QStringList{label} + amounts).join(u' ');
            QVERIFY2(row == want, qPrintable(QStringLiteral("%1\nwanted: %2\n%3").arg(row, want, all)));
        };

        const QStringList partners = partnersOf(s);
        for (int p = 0; p < partners.size(); ++p) {
            const Total t = totalOf(s, partners[p]);
            if (kind == KindPartnerAnalytics && type == 3) {
                // One row per partner: its code and its currency totals.
                const QStringList found = rows.filter(partners[p]);
                QVERIFY2(found.size() == 1, qPrintable(all));
                const QStringList amounts = expected(t);
                if (amounts.isEmpty()) QVERIFY2(!found[0].contains(u',') && !hasCode(found[0]), qPrintable(found[0]));
                else QVERIFY2(found[0].endsWith(amounts.join(u' ')), qPrintable(found[0] + u'\n' + amounts.join(u' ')));
                continue;
            }
            check(rowOf(QStringLiteral("Partner összesen:"), p), QStringLiteral("Partner összesen:"), expected(t));
            if (kind == KindPartnerAnalytics && type == 1)
                check(rowOf(QStringLiteral("Partner egyenleg:"), p), QStringLiteral("Partner egyenleg:"),
                      t.mixed ? QStringList() : QStringList{t.text(t.debit - t.credit)});
        }
        const Total list = totalOf(s);
        check(rowOf(QStringLiteral("Összesen:"), 0), QStringLiteral("Összesen:"), expected(list));
        if (kind == KindPartnerAnalytics && type == 1)
            check(rowOf(QStringLiteral("Egyenleg:"), 0), QStringLiteral("Egyenleg:"),
                  list.mixed ? QStringList() : QStringList{list.text(list.debit - list.credit)});
    }

    // The partner balances exported in the currency layout, in every export the list offers: each
    // partner's currency debit, credit and balance under its row, empty over two currencies.
    void partnerBalancesExported_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("format");
        for (const QString &set : sets().keys())
            for (const auto &[name, format] : {std::pair{"CSV", ekCSV}, {"XML", ekXML}, {"HTML", ekHTML}})
                QTest::newRow(qPrintable(set + QStringLiteral(", ") + QLatin1String(name))) << set << int(format);
    }
    void partnerBalancesExported()
    {
        QFETCH(QString, set);
        QFETCH(int, format);
        const Set &s = sets()[set];
        QString error;
        const QList<QStringList> rows = exportedRows(*m_f, analyticsOf(KindPartnerAnalytics, 3, s.account), format, &error);
        QVERIFY2(!rows.isEmpty(), qPrintable(error));
        for (const QString &partner : partnersOf(s)) {
            const Total t = totalOf(s, partner);
            QList<QStringList> found;
            for (const QStringList &r : rows)
                if (r.contains(partner)) found << r;
            QCOMPARE(found.size(), 1);
            auto number = [](qint64 v) { return QString::number(v) + QStringLiteral(".00"); };
            const QStringList want = t.mixed ? QStringList{"", "", ""}
                                             : QStringList{number(t.debit), number(t.credit), number(t.debit - t.credit)};
            QCOMPARE(found[0].mid(found[0].size() - 3), want);
        }
    }

    // The ledger card of each set's account and the journal of its invoices, printed: the
    // currency totals and balances with the code over one currency, none over two; the card's
    // running currency balance stops standing once a second currency comes in.
    void ledgerListsPrinted_data() { setsByKind({{"ledger card", KindLedgerCard}, {"journal", KindJournal}}); }
    void ledgerListsPrinted()
    {
        QFETCH(QString, set);
        QFETCH(int, kind);
        const Set &s = sets()[set];
        Total t;
        TListaData d = ledgerListOf(s, kind, LedgerDefaultFormat(kind, false), t);
        TListRun run(d, m_f->db());
        run.ShowProgressWindow = false;
        QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
        const QStringList rows = printedRows(run.Printer.Document);
        const QString all = rows.join(u'\n');
        const QStringList totals = rows.filter(QRegularExpression(QStringLiteral("^(Összesen|Egyenleg):")));
        QCOMPARE(totals.size(), 2);
        // The figure a sum across the currencies would print.
        const QString across = FormatAmount(QString(), true, Money::fromInt(t.debit));
        if (t.mixed) {
            for (const QString &row : totals) {
                QVERIFY2(!hasCode(row), qPrintable(all));
                QVERIFY2(!row.contains(across), qPrintable(all));
            }
        } else {
            QVERIFY2(totals[0].contains(t.text(t.debit)) && totals[0].contains(t.text(t.credit)), qPrintable(all));
            QVERIFY2(t.debit == t.credit || totals[1].contains(t.text(t.debit - t.credit)), qPrintable(all));
        }
        // The text files (their rows are the lines): no cell holds the sum across the currencies.
        for (const int format : {int(ekCSV), int(ekXML), int(ekHTML)}) {
            QString error;
            const QSet<qint64> values = exportedAmounts(*m_f, d, format, &error);
            QVERIFY2(!values.isEmpty(), qPrintable(error));
            QVERIFY2(!t.mixed || !values.contains(t.debit * 100), qPrintable(QString::number(t.debit)));
        }
        if (kind != KindLedgerCard) return;
        // The card's last line: its running currency balance only over one currency.
        QString error;
        auto table = CollectLedgerList(d, BuildListQueries(d).Main, m_f->db(), {}, &error);
        QVERIFY2(table, qPrintable(error));
        table->First();
        TTolvarMemoryDataTable *lines = table->DetailTableByName(QStringLiteral("BIZONYLATTETELEK"));
        QVERIFY(lines && lines->RowCount() == s.items.size());
        lines->SetRecNo(lines->RowCount() - 1);
        QCOMPARE(lines->FieldDataByName(QStringLiteral("S_DEVE"))->GetAsString(), t.mixed ? QString() : t.text(t.debit - t.credit));
    }

    // The same lists as workbooks: under each account's (journal's) lines the SUM of a currency
    // column and its balance only over one currency.
    void ledgerWorkbooks_data() { ledgerListsPrinted_data(); }
    void ledgerWorkbooks()
    {
        QFETCH(QString, set);
        QFETCH(int, kind);
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
        const Set &s = sets()[set];
        // Only the two sides' amounts in forints and in the currency.
        TListaFormatum f = LedgerDefaultFormat(kind, false);
        const QStringList keep = kind == KindLedgerCard ? QStringList{"BIZONYSZAM", "S_HUFT", "S_HUFK", "S_DEVT", "S_DEVK"}
                                                        : QStringList{"BIZONYSZAM", "HUFT", "HUFK", "DEVT", "DEVK"};
        f.Columns.erase(std::remove_if(f.Columns.begin(), f.Columns.end(),
                                       [&](const TListaOszlop &c) { return !keep.contains(c.FieldName); }),
                        f.Columns.end());
        Total t;
        TListaData d = ledgerListOf(s, kind, f, t);
        QString error;
        const QList<QStringList> rows = exportedRows(*m_f, d, ekExcel, &error);
        QVERIFY2(!rows.isEmpty(), qPrintable(error));
        // The formulas of the sheet: "=SUM(..)|cached" and "=ABS(..)|cached".
        QStringList formulas;
        for (const QStringList &r : rows)
            for (const QString &c : r)
                if (c.startsWith(u'=')) formulas << c;
        auto cached = [](const QString &formula) { return QString::number(formula.section(u'|', 1).toDouble(), 'f', 0); };
        // Forint debit and credit sums, the forint balance; with one currency the currency's too.
        QCOMPARE(formulas.size(), t.mixed ? 3 : 6);
        if (!t.mixed) {
            QCOMPARE(cached(formulas[2]), QString::number(t.debit));
            QCOMPARE(cached(formulas[3]), QString::number(t.credit));
            QCOMPARE(cached(formulas[5]), QString::number(qAbs(t.debit - t.credit)));
        }
    }

    // The cost-bearer analytics of each set (a cost bearer for each partner, summarised by
    // their first three letters, with the grand total): every group's currency totals and
    // balance, the summary row's and the grand total's, with the code over one currency only.
    void costBearersPrinted_data()
    {
        QTest::addColumn<QString>("set");
        for (const QString &set : sets().keys()) QTest::newRow(qPrintable(set)) << set;
    }
    void costBearersPrinted()
    {
        QFETCH(QString, set);
        const Set &s = sets()[set];
        const QStringList partners = partnersOf(s);
        TListaData d = listOf(KindCostBearerAnalytics);
        d.ListFormat = LedgerDefaultFormat(KindCostBearerAnalytics, false);
        TNaploListaParameter &p = d.KtsgvAnalitika;
        p.MUNKASZAM1 = partners.first();
        p.MUNKASZAM2 = partners.last();
        p.MUNKASZAMINDEX3 = 1;
        p.MUNKASZAMINDEX4 = 3;
        p.OSSZESENKELL = true;
        // The invoices stand on the debit side of the set's account.
        p.SZAMLASZAM1 = p.SZAMLASZAM2 = s.account;
        TListRun run(d, m_f->db());
        run.ShowProgressWindow = false;
        QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
        const QStringList rows = printedRows(run.Printer.Document);
        const QString all = rows.join(u'\n');
        const QString summary = partners.first().left(3) + QStringLiteral("...");
        const QStringList totals =
            rows.filter(QRegularExpression(QStringLiteral("^(Összesen:|Egyenleg:|Végösszesen:|%1)").arg(QRegularExpression::escape(summary))));
        // Each bearer's total and balance, the summary row, the grand total and its balance.
        QCOMPARE(totals.size(), 2 * partners.size() + 3);
        QList<Total> groups;
        for (const QString &partner : partners) {
            Total t;
            for (const Item &i : s.items)
                if (!i.settles && partner == QLatin1String(i.partner)) t.add(i);
            groups << t << t;
        }
        Total list;
        for (const Item &i : s.items)
            if (!i.settles) list.add(i);
        groups << list << list << list;
        for (int k = 0; k < totals.size(); ++k) {
            const Total &t = groups[k];
            if (t.mixed) {
                QVERIFY2(!hasCode(totals[k]), qPrintable(totals[k] + u'\n' + all));
                QVERIFY2(!totals[k].contains(FormatAmount(QString(), true, Money::fromInt(t.debit))), qPrintable(totals[k]));
            } else {
                QVERIFY2(totals[k].contains(t.text(t.debit)), qPrintable(totals[k] + u'\n' + all));
            }
        }

        // Exported (the list offers the text files): no cell holds a group's or the list's sum
        // across currencies; over one currency the groups' and the list's currency sums are there.
        for (const int format : {int(ekCSV), int(ekXML), int(ekHTML)}) {
            QString error;
            const QSet<qint64> values = exportedAmounts(*m_f, d, format, &error);
            QVERIFY2(!values.isEmpty(), qPrintable(error));
            for (const Total &t : groups) {
                if (t.mixed) QVERIFY2(!values.contains(t.debit * 100), qPrintable(QString::number(t.debit)));
                else QVERIFY2(values.contains(t.debit * 100), qPrintable(QString::number(t.debit)));
            }
        }
    }

    // The cash list and the cash report of the currency cash desk for each set's month: the
    // printed summary, and the workbook's currency sheet and the CSV: the running currency
    // balance and the sums only over vouchers of one currency.
    void cashListsPrintedAndExported_data() { setsByKind({{"cash list", KindCashList}, {"cash report", KindCashReport}}); }
    void cashListsPrintedAndExported()
    {
        QFETCH(QString, set);
        QFETCH(int, kind);
        const Set &s = sets()[set];
        const Total t = cashOf(s);
        TListaData d = cashListOf(s, kind);
        TListRun run(d, m_f->db());
        run.ShowProgressWindow = false;
        QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
        const QStringList rows = printedRows(run.Printer.Document);
        const QString all = rows.join(u'\n');
        const QStringList summary = rows.filter(QRegularExpression(QStringLiteral("összesen:|egyenlege:|forgalma:")));
        QVERIFY2(summary.size() >= 3, qPrintable(all));
        for (const QString &row : summary) {
            if (t.mixed) QVERIFY2(!hasCode(row) && row.contains(QStringLiteral("Nem összesíthető")), qPrintable(row));
            else QVERIFY2(row.contains(u',') && row.contains(u' ' + t.currency), qPrintable(row));
        }
        if (!t.mixed) {
            QVERIFY2(all.contains(QStringLiteral("Bevételek összesen: ") + t.text(t.debit)), qPrintable(all));
            QVERIFY2(all.contains(QStringLiteral("Kiadások összesen: ") + t.text(t.credit)), qPrintable(all));
        }

        // The CSV: the running currency balance of every row empty over two currencies; over
        // one it ends on the turnover (nothing carried into the month).
        QString error;
        const QList<QStringList> csv = exportedRows(*m_f, cashListOf(s, kind), ekCSV, &error);
        QVERIFY2(csv.size() > 1, qPrintable(error));
        const QString title = kind == KindCashList ? QStringLiteral("Valuta egyenleg") : QStringLiteral("Dev.egyenleg");
        const int column = int(csv[0].lastIndexOf(title));
        QVERIFY2(column >= 0, qPrintable(csv[0].join(u'|')));
        for (const QStringList &r : csv.mid(1)) QCOMPARE(r.value(column).isEmpty(), t.mixed);
        if (!t.mixed) QCOMPARE(csv.last().value(column).toDouble(), double(t.debit - t.credit));

        // The workbook's currency sheet: its SUM row only over one currency.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
        const QList<QStringList> sheet = exportedRows(*m_f, cashListOf(s, kind), ekExcel, &error);
        QVERIFY2(!sheet.isEmpty(), qPrintable(error));
        int formulas = 0;
        for (const QStringList &r : sheet)
            for (const QString &c : r)
                if (c.startsWith(u'=')) ++formulas;
        QCOMPARE(formulas == 0, t.mixed);
    }

    // A balance letter in the currency layout: the currency columns' totals under the items
    // with the code over one currency, empty over two.
    void letterTotals_data() { costBearersPrinted_data(); }
    void letterTotals()
    {
        QFETCH(QString, set);
        const Set &s = sets()[set];
        TListaData d = analyticsOf(KindPartnerAnalytics, 2, s.account);
        TListQueryResult result;
        QVERIFY2(RunListQuery(d, m_f->db(), result), qPrintable(result.error));
        auto table = CollectCustomerSupplierAnalytics(d, result, m_f->db());
        QVERIFY(table);
        TLetterSource source;
        source.table = table.get();
        source.kind = LetterBalance;
        source.summaryLevel = 2;
        source.format = d.ListFormat;
        const QStringList partners = partnersOf(s);
        QCOMPARE(table->RowCount(), partners.size());
        for (int row = 0; row < partners.size(); ++row) {
            const Total t = totalOf(s, partners[row]);
            const TLetterBlock block = LetterDataBlock(source, row);
            const QStringList cells = block.lines.constLast().cells;
            const QStringList want = t.mixed ? QStringList{"", "", ""}
                                             : QStringList{t.text(t.debit), t.text(t.credit), t.text(t.debit - t.credit)};
            QCOMPARE(cells.mid(cells.size() - 3), want);
        }
    }
};

QTEST_MAIN(TestCurrencyTotals)
#include "tst_currencytotals.moc"
