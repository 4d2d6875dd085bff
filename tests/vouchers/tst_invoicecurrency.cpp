// Every figure of an invoice's VAT lines and postings in every combination of the journal's
// rate mode, the VAT-type kind of its lines, its currency and what is done to it, against a model
// written here from the rules of entry:
//   - typed in a currency: the net of a line at a rate is gross x 100 / (100 + rate) to four
//     decimals; a line that carries its rate (99, -1) keeps its net and VAT as typed;
//   - its forints: the gross converted at the journal's rate (buying, central-bank, valuation
//     for modes 0, 1, 2; the VAT lines always at the buying one), amount x rate / unit rounded
//     once to whole forints, half away from zero; the net of a line at a rate worked from that
//     gross, rounded once; the net of a line that carries its rate converted as the gross is;
//     the VAT gross less net;
//   - a change of currency keeps every forint (the value in the books) and works the currency
//     amounts from them at the new currency's rate, gross and net each rounded once to the cent,
//     the VAT gross less net; every posting takes the currency amount of the VAT-line figure it
//     books, as a fresh proposal at the new rate makes it;
//   - a net posted on several lines (split in whole forints, the last line the rest): the lines
//     take currency amounts adding up to the VAT line's net, each converted alone to the cent
//     and the last the rest, so the payable is still the lines' gross;
//   - a currency whose only row is the one on the empty date (every rate 1.0000) has no rate:
//     nothing is converted at it, every figure stays as it was;
//   - a changed rate or date does not convert again what was converted: forints and currency
//     amounts stay;
//   - a cash-desk voucher in a currency: its VAT lines as an invoice's; the proposal books each
//     line's net and, line by line or once for the voucher, its VAT, cash in on the cash-in
//     templates and cash out on the cash-out ones, so the cash account moves by the lines' gross
//     in forints and in the currency; an amount typed in the currency on a posting line is
//     converted at the selling rate in mode 0 (the posting panel's line is a "+" line), the
//     central-bank or valuation rate in modes 1 and 2;
//   - the proposal books each line's net, and the VAT of all lines once; a self-assessed set
//     books the deductible net once and its VAT on two lines for the user to complete; the
//     payable (FIZETENDO) is the lines' gross in the voucher's currency, or the deductible net
//     of a self-assessed set.
// The rates of each currency are all different (buying, selling, central bank, valuation), the
// yen's unit is 100, so a wrong rate, a wrong unit or a second rounding shows as a wrong figure.
#include "data/evadatok.h"
#include "data/ledger.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/invoicelogic.h"
#include "vouchers/postinglogic.h"
#include "exactdivision.h"
#include "voucherfixture.h"

#include <QtTest>

#include <memory>
#include <random>
#include <algorithm>

using namespace vouchers;

namespace {

const QDate Day(2004, 6, 10);

// ---- the model's arithmetic: exact, rounded where the rules round ---------------------------

constexpr qint64 Scale = 10000;

// num / den rounded half to even.
qint64 divEven(__int128 num, __int128 den)
{
    const __int128 m = num < 0 ? -num : num;
    __int128 q = m / den;
    const __int128 r = (m % den) * 2;
    if (r > den || (r == den && q % 2 != 0)) ++q;
    return qint64(num < 0 ? -q : q);
}

struct Rates {
    QString currency;
    int unit = 1;
    qint64 buying = Scale, selling = Scale, central = Scale, valuation = Scale;   // ten-thousandths
    qint64 byMode(int mode) const { return mode == 0 ? buying : mode == 1 ? central : valuation; }
    TDevizaRecord record() const
    {
        TDevizaRecord r;
        r.DEVIZANEM = currency;
        r.MENNYISEG = unit;
        r.VETELI = Money::fromUnits(buying);
        r.ELADASI = Money::fromUnits(selling);
        r.MNB = Money::fromUnits(central);
        r.ERTEKELESI = Money::fromUnits(valuation);
        return r;
    }
};

// The rates of the invoice's day; those typed again over them (another rate), those of the
// later day the fulfilment date is moved to.
Rates ratesOf(const QString &currency, int which)
{
    const qint64 shift = which * 12345;   // 1.2345 per step
    if (currency == u"EUR") return {currency, 1, 3911700 + shift, 3954300 + shift, 3930000 + shift, 3942000 + shift};
    if (currency == u"USD") return {currency, 1, 3500000 + shift, 3600000 + shift, 3580000 + shift, 3555500 + shift};
    if (currency == u"JPY") return {currency, 100, 3211700 + shift, 3298300 + shift, 3255000 + shift, 3277700 + shift};
    return {QStringLiteral("HUF")};
}

// What the user types in each currency: a gross (and, on a line that carries its rate, a net).
struct Typed {
    qint64 gross, net;   // ten-thousandths
};
Typed typedIn(const QString &currency, bool small = false)
{
    // Amounts whose VAT is under one unit of the currency: EUR 0.99 at 25 % has VAT 0.198.
    if (small) return currency == u"HUF" ? Typed{50000, 40000} : Typed{9900, 7900};   // 5 / 4 Ft; 0.99 / 0.79
    if (currency == u"EUR") return {12345700, 9876500};      // 1,234.57 / 987.65
    if (currency == u"USD") return {12700000, 10000000};     // 1,270.00 / 1,000.00
    if (currency == u"JPY") return {1234567000, 987654000};  // 123,456.70 / 98,765.40
    return {1524010000, 1200000000};                         // 152,401 / 120,000 Ft
}

// The currency a change of currency (or of partner) goes to.
QString nextCurrency(const QString &c)
{
    if (c == u"HUF") return QStringLiteral("EUR");
    if (c == u"EUR") return QStringLiteral("USD");
    if (c == u"USD") return QStringLiteral("JPY");
    return QStringLiteral("HUF");
}

// ---- the VAT-type kinds ------------------------------------------------------------------------

struct LineKind {
    int type;
    int rate;           // percent; 99 and -1: the line carries its rate
    QStringList codes;  // return rows
    int factor;         // the typed amounts times this (a credit note, an advance taken off)
};
struct VatKind {
    const char *name;
    const char *journal;   // VD sales, SZD purchases, both in euros by default
    QList<LineKind> lines;
    bool selfAssessed;
};

const QList<VatKind> &kinds()
{
    static const QList<VatKind> all = {
        {"plain rate", "VD", {{501, 25, {"05"}, 1}}, false},
        {"0 %", "VD", {{512, 0, {"02"}, 1}}, false},
        {"rate on the line 99", "VD", {{524, 99, {"10"}, 1}}, false},
        {"rate on the line -1", "VD", {{524, -1, {"10"}, 1}}, false},
        {"reverse charge, one line", "SZD", {{612, 25, {"09", "22"}, 1}}, true},
        {"reverse charge, two lines", "SZD", {{510, 99, {"09"}, 1}, {611, 99, {"22"}, 1}}, true},
        {"EU goods, one line", "SZD", {{605, 25, {"08", "21"}, 1}}, true},
        {"EU goods, two lines", "SZD", {{605, 25, {"08"}, 1}, {605, 25, {"21"}, 1}}, true},
        {"EU service", "SZD", {{632, 25, {"09"}, 1}, {633, 25, {"22"}, 1}}, true},
        {"import VAT", "SZD", {{610, 25, {"23"}, 1}}, false},
        {"advance", "VD", {{524, 25, {"10"}, 1}}, false},
        {"final invoice", "VD", {{501, 25, {"05"}, 3}, {524, 25, {"10"}, -1}}, false},
        {"credit note", "VD", {{501, 25, {"05"}, -1}}, false},
    };
    return all;
}

enum class Operation { New, Currency, Rate, Date, Partner, NoRate };
const char *operationName(Operation o)
{
    switch (o) {
    case Operation::New: return "new";
    case Operation::Currency: return "currency changed";
    case Operation::Rate: return "rate changed";
    case Operation::Date: return "date changed";
    case Operation::Partner: return "partner changed";
    case Operation::NoRate: return "to a currency with no rate";
    }
    return "";
}

// ---- the model ---------------------------------------------------------------------------------

struct LineFigures {
    qint64 gross = 0, net = 0, vat = 0, devGross = 0, devNet = 0, devVat = 0;   // ten-thousandths
};
bool carriesRate(int rate) { return rate == 99 || rate == -1; }

// A line as typed and converted on the invoice's day.
LineFigures typedLine(const LineKind &k, const QString &currency, int mode, bool small = false)
{
    const Typed t = typedIn(currency, small);
    const qint64 g = t.gross * k.factor;
    LineFigures f;
    const __int128 hundred = 100 * Scale, rate = qint64(k.rate) * Scale;
    if (currency == u"HUF") {
        // Typed in forints: the net at the rate in whole forints, nothing in a currency.
        f.gross = g;
        f.net = carriesRate(k.rate) ? t.net * k.factor : divAway(__int128(g) * hundred, (hundred + rate) * Scale) * Scale;
        f.vat = f.gross - f.net;
        return f;
    }
    f.devGross = g;
    f.devNet = carriesRate(k.rate) ? t.net * k.factor : divEven(__int128(g) * hundred, hundred + rate);
    f.devVat = f.devGross - f.devNet;
    const Rates r = ratesOf(currency, 0);
    const qint64 used = r.byMode(mode);   // VAT lines: the buying rate in mode 0
    const auto forint = [&](qint64 amount) { return divAway(__int128(amount) * used, __int128(r.unit) * Scale * Scale) * Scale; };
    f.gross = forint(f.devGross);
    f.net = carriesRate(k.rate) ? forint(f.devNet)
            : k.rate == 0      ? f.gross
                               : divAway(__int128(f.gross) * hundred, (hundred + rate) * Scale) * Scale;
    f.vat = f.gross - f.net;
    return f;
}

// The line's currency amounts after the currency changed to `to`: from its forints.
LineFigures changedLine(LineFigures f, const QString &to, int mode)
{
    if (to == u"HUF") {
        f.devGross = f.gross;
        f.devNet = f.net;
    } else {
        const Rates r = ratesOf(to, 0);
        const qint64 used = r.byMode(mode);
        const auto cents = [&](qint64 forint) { return divAway(__int128(forint) * r.unit * 100, used) * 100; };
        f.devGross = cents(f.gross);
        f.devNet = cents(f.net);
    }
    f.devVat = f.devGross - f.devNet;
    return f;
}

// A forint amount split on `parts` posting lines: 2/(2 x parts + 1) of it in whole forints on
// each, the last line the rest (no part the half or quarter another figure of a 25 % line is).
QList<qint64> splitForints(qint64 forint, int parts)
{
    QList<qint64> out;
    const qint64 each = forint / Scale * 2 / (2 * parts + 1) * Scale;
    for (int i = 0; i + 1 < parts; ++i) out << each;
    out << forint - each * (parts - 1);
    return out;
}

// A currency amount of forints at the currency's rate (the VAT lines' one), to the cent.
qint64 centsOf(qint64 forint, const QString &to, int mode)
{
    if (to == u"HUF") return forint;
    const Rates r = ratesOf(to, 0);
    return divAway(__int128(forint) * r.unit * 100, r.byMode(mode)) * 100;
}

// The proposal's postings as "forint/currency" (absolute amounts), and the payable. The first
// net posted on `netLines` lines after a change to `to`.
QStringList modelPostings(const VatKind &kind, const QList<LineFigures> &lines, bool *payableFromDeductible, int netLines = 1,
                          const QString &to = QString(), int mode = 0)
{
    QStringList out;
    const auto pair = [](qint64 forint, qint64 foreign) {
        return QStringLiteral("%1/%2").arg(qAbs(forint)).arg(qAbs(foreign));
    };
    int firstNet = 0;   // the net posting that is split
    qint64 vat = 0, devVat = 0;
    for (const LineFigures &l : lines) {
        vat += l.vat;
        devVat += l.devVat;
    }
    if (kind.selfAssessed) {
        // The deductible net once; the VAT stated once on each side.
        const LineFigures &deductible = lines.size() > 1 ? lines[1] : lines[0];
        out << pair(deductible.net, deductible.devNet);
        firstNet = 0;
        const qint64 halfVat = lines.size() > 1 ? vat / 2 / Scale * Scale : vat;
        const qint64 halfDevVat = lines.size() > 1 ? devVat / 2 : devVat;
        out << pair(halfVat, halfDevVat) << pair(halfVat, halfDevVat);
    } else {
        for (const LineFigures &l : lines) out << pair(l.net, l.devNet);
        if (vat != 0) out << pair(vat, devVat);
    }
    if (netLines > 1) {
        // The split lines: each converted alone, the last the rest of the line's net.
        const QStringList net = out[firstNet].split(u'/');
        const qint64 forint = net[0].toLongLong(), foreign = net[1].toLongLong();
        out.removeAt(firstNet);
        qint64 given = 0;
        const QList<qint64> parts = splitForints(forint, netLines);
        for (int i = 0; i < parts.size(); ++i) {
            const qint64 f = i + 1 < parts.size() ? centsOf(parts[i], to, mode) : foreign - given;
            given += f;
            out << pair(parts[i], f);
        }
    }
    *payableFromDeductible = kind.selfAssessed;
    out.sort();
    return out;
}

// ---- the program's side ------------------------------------------------------------------------

struct Host : TAFAKepHost {
    TDevizaRecord rate;
    TNaploRecord journal;
    int VoucherYear() const override { return 2004; }
    QDate VatDate() const override { return Day; }
    QString InvoiceNumber() const override { return QString(); }
    TDevizaRecord CurrencyRecord() const override { return rate; }
    TNaploRecord JournalRecord() const override { return journal; }
};

// Empty VAT lines of the kinds, each with its type, rate and return rows.
TAFAKepBuffer vatLinesOf(const QList<LineKind> &lines)
{
    TAFAKepBuffer vat;
    for (const LineKind &k : lines) {
        TBizonylatAFARecord l;
        TBizonylatAFAk::ClearRecord(l);
        l.AFATIPUS = int16_t(k.type);
        l.AFA_SZAZ = Money::fromInt(k.rate);
        for (int i = 0; i < k.codes.size(); ++i) l.AFABEVSOR[i] = k.codes[i];
        vat.Add(l);
    }
    return vat;
}

// The amounts typed into the panel's lines (in the view the panel is in), each amount field left
// as the panel leaves it (a line that carries its rate gets its net typed too), then PgDn
// converts the lines.
void typeAndConvert(TAFAKepLogic &panel, const QList<LineKind> &lines, const Typed &t)
{
    for (int i = 0; i < lines.size(); ++i) {
        const LineKind &k = lines[i];
        const Money g = Money::fromUnits(t.gross * k.factor);
        if (carriesRate(k.rate)) {
            const Money n = Money::fromUnits(t.net * k.factor);
            panel.SetAmounts(i, {g, n, g - n});
        } else {
            panel.SetAmounts(i, {g, Money(), Money()});
        }
        // What the user typed is marked so, as the panel's fields mark it.
        panel.MarkAmountsTyped(i, carriesRate(k.rate) ? GrossTyped | NetTyped : GrossTyped);
        panel.GrossFieldLeft(i);
    }
    panel.ConvertAllToForint();
}

struct CashHost : TKontirKepHost {
    TDevizaRecord rate;
    TNaploRecord journal;
    int VoucherYear() const override { return 2004; }
    TNaploRecord JournalRecord() const override { return journal; }
    TDevizaRecord CurrencyRecord() const override { return rate; }
    QDate VoucherDate() const override { return Day; }
};

QString money(qint64 units) { return Money::fromUnits(units).toPlainString(); }

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestInvoiceCurrency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<VoucherFixture>();
        QVERIFY(m_fixture->opened);
        // The Swiss franc is only named, by the template's row on the empty date (every rate 1.0000).
        QCOMPARE(m_fixture->db().scalar(QStringLiteral("SELECT group_concat(DATUM || '/' || VETELI) FROM main.Devizak "
                                                       "WHERE DEVIZANEM='CHF'")).toString(),
                 QStringLiteral("1980-01-01/10000"));
    }
    void cleanupTestCase() { m_fixture.reset(); }

    // A net split on posting lines whose parts equal in forints another figure of the invoice
    // (another line's net, the VAT total): the postings still take the lines' currency gross
    // between them, so the payable is the gross to the cent, and each posting stays within two
    // cents of its own conversion (a VAT figure is a gross less a net, each rounded once).
    //   CHF 419.43: lines 30,000 + 8,100 and 15,000 + 4,050, the first net posted 15,000 +
    //   15,000: gross 38,100 / 419.43 = 90.8376 -> 90.84, 19,050 / 419.43 = 45.4188 -> 45.42;
    //   payable 136.26 (each 15,000 alone is 35.76: 35.76 x 3 + VAT 28.97 would be 136.25).
    //   GBP 451.23: one line 39,732 + 10,728 posted 10,728 + 10,728 + 18,276 and the VAT
    //   10,728: gross 50,460 / 451.23 = 111.8277 -> 111.83.
    // Beyond them, invoices of one to three lines at 27, 18 and 5 % with a net split in two or
    // three parts, one part equal to another line's net or to the VAT, in a shuffled order; the
    // model: the payable is the sum of the lines' gross converted each to the cent.
    void splitPartsEqualToOtherFigures_data()
    {
        QTest::addColumn<QList<qint64>>("nets");       // whole forints, a line each
        QTest::addColumn<QList<qint64>>("vats");
        QTest::addColumn<QList<qint64>>("postings");   // whole forints
        QTest::addColumn<qint64>("rate");              // ten-thousandths, unit 1
        QTest::addColumn<qint64>("payable");           // cents
        QTest::newRow("CHF, halves of a net equal to the other line's net")
            << QList<qint64>{30000, 15000} << QList<qint64>{8100, 4050} << QList<qint64>{15000, 15000, 12150, 15000}
            << qint64(4194300) << qint64(13626);
        QTest::newRow("GBP, parts of a net equal to the VAT")
            << QList<qint64>{39732} << QList<qint64>{10728} << QList<qint64>{10728, 10728, 18276, 10728}
            << qint64(4512300) << qint64(11183);
        // A credit note: the lines negative, its postings booked positive with their sides
        // swapped, as the proposal books them; the payable -136.26.
        QTest::newRow("CHF credit note, postings with their sides swapped")
            << QList<qint64>{-30000, -15000} << QList<qint64>{-8100, -4050} << QList<qint64>{15000, 15000, 12150, 15000}
            << qint64(4194300) << qint64(-13626);
        const auto cents = [](qint64 forint, qint64 rate) { return divAway(__int128(forint) * 100 * Scale, rate); };
        QRandomGenerator random(881);
        const QList<int> ratesPercent{27, 18, 5};
        for (int n = 0; n < 300; ++n) {
            const int lineCount = 1 + random.bounded(3);
            const qint64 rate = 3000000 + random.bounded(2000000);   // 300.0000 - 499.9999
            QList<qint64> nets, vats, postings;
            qint64 vatTotal = 0, payable = 0;
            for (int i = 0; i < lineCount; ++i) {
                const qint64 net = 1000 + random.bounded(60000);
                const qint64 vat = divAway(__int128(net) * ratesPercent[i], 100);
                nets << net;
                vats << vat;
                vatTotal += vat;
                payable += cents(net + vat, rate);
            }
            // The net split: a part equal to another line's net or to the VAT, where it fits.
            const int split = random.bounded(lineCount);
            QList<qint64> others{vatTotal};
            for (int i = 0; i < lineCount; ++i)
                if (i != split) others << nets[i];
            qint64 rest = nets[split];
            const int parts = 2 + random.bounded(2);
            for (int k = 0; k + 1 < parts; ++k) {
                const qint64 equal = others[random.bounded(others.size())];
                const qint64 part = equal < rest ? equal : rest / 2;
                postings << part;
                rest -= part;
            }
            postings << rest;
            for (int i = 0; i < lineCount; ++i)
                if (i != split) postings << nets[i];
            postings << vatTotal;
            std::shuffle(postings.begin(), postings.end(), random);
            QTest::addRow("random %d", n) << nets << vats << postings << rate << payable;
            // The same as a credit note, its postings with their sides swapped.
            const auto negated = [](QList<qint64> v) {
                for (qint64 &x : v) x = -x;
                return v;
            };
            QTest::addRow("random %d, credit note", n) << negated(nets) << negated(vats) << postings << rate << -payable;
        }
    }
    void splitPartsEqualToOtherFigures()
    {
        QFETCH(QList<qint64>, nets); QFETCH(QList<qint64>, vats); QFETCH(QList<qint64>, postings);
        QFETCH(qint64, rate); QFETCH(qint64, payable);
        TAFAKepBuffer lines;
        for (int i = 0; i < nets.size(); ++i) {
            TBizonylatAFARecord l;
            TBizonylatAFAk::ClearRecord(l);
            l.NETTO = Money::fromInt(nets[i]);
            l.AFAOSSZEG = Money::fromInt(vats[i]);
            l.BRUTTO = l.NETTO + l.AFAOSSZEG;
            l.DEVNETTO = l.NETTO;
            l.DEVAFAOSSZ = l.AFAOSSZEG;
            l.DEVBRUTTO = l.BRUTTO;
            lines.Add(l);
        }
        TKontirBuffer booked;
        for (qint64 forint : std::as_const(postings)) {
            TBizonylatTetelRecord p;
            TBizonylatTetelek::ClearRecord(p);
            p.FORINTOSSZ = p.DEVIZAOSSZ = Money::fromInt(forint);
            p.DEVIZANEM = QStringLiteral("HUF");
            booked.Add(p);
        }
        Rates to{QStringLiteral("XCU"), 1, rate, rate + 11, rate + 23, rate + 37};
        QVERIFY(CurrencyAmountsFollowForints(lines, booked, QStringLiteral("HUF"), to.record(), 0));
        qint64 total = 0, gross = 0;
        for (int i = 0; i < lines.Count(); ++i) gross += lines.Get(i).DEVBRUTTO.units();
        for (int i = 0; i < booked.Count(); ++i) {
            const TBizonylatTetelRecord p = booked.Get(i);
            total += p.DEVIZAOSSZ.units();
            const qint64 own = divAway(__int128(p.FORINTOSSZ.units()) * 100, rate) * 100;
            QVERIFY2(qAbs(p.DEVIZAOSSZ.units() - own) <= 200, qPrintable(QStringLiteral("posting %1: %2 against %3").arg(i).arg(p.DEVIZAOSSZ.units()).arg(own)));
        }
        QCOMPARE(gross, payable * 100);
        // The postings book the gross, or its opposite with their sides swapped.
        QCOMPARE(qAbs(total), qAbs(payable) * 100);
    }

    // A net posted on two lines, one equal in forints to the VAT, taken to euros at 390.03: net
    // 30,000 Ft and VAT 8,100 Ft (27 %), the net booked as 8,100 + 21,900 beside the VAT posting
    // of 8,100. By hand: gross 38,100 / 390.03 = 97.6848 -> 97.68; net 30,000 / 390.03 = 76.9172
    // -> 76.92; VAT 97.68 - 76.92 = 20.76. The net part of 8,100 takes the VAT's 20.76 as the
    // figure it books, 21,900 / 390.03 = 56.1495 -> 56.15: 20.76 + 56.15 + 20.76 = 97.67, a cent
    // short of the gross. The cent goes to the net part (8,100 / 390.03 = 20.7676 stands as far
    // off as the VAT posting): 20.77 + 56.15 = 76.92, the net, and the VAT posting keeps the
    // lines' 20.76. The VAT postings are told by the chart: payable VAT on a customer invoice,
    // deductible on a supplier's.
    void leftOverCentGoesToTheNet_data()
    {
        QTest::addColumn<QString>("netDebit");
        QTest::addColumn<QString>("netCredit");
        QTest::addColumn<QString>("vatDebit");
        QTest::addColumn<QString>("vatCredit");
        QTest::newRow("customer") << "3111" << "911" << "3111" << "467";
        QTest::newRow("supplier") << "529" << "4541" << "466" << "4541";
    }
    void leftOverCentGoesToTheNet()
    {
        QFETCH(QString, netDebit); QFETCH(QString, netCredit); QFETCH(QString, vatDebit); QFETCH(QString, vatCredit);
        TAFAKepBuffer lines;
        TBizonylatAFARecord l;
        TBizonylatAFAk::ClearRecord(l);
        l.NETTO = l.DEVNETTO = Money::fromInt(30000);
        l.AFAOSSZEG = l.DEVAFAOSSZ = Money::fromInt(8100);
        l.BRUTTO = l.DEVBRUTTO = Money::fromInt(38100);
        lines.Add(l);
        TKontirBuffer booked;
        const auto post = [&booked](const QString &debit, const QString &credit, int forint) {
            TBizonylatTetelRecord p;
            TBizonylatTetelek::ClearRecord(p);
            p.TARTOZIK = debit;
            p.KOVETEL = credit;
            p.FORINTOSSZ = p.DEVIZAOSSZ = Money::fromInt(forint);
            p.DEVIZANEM = QStringLiteral("HUF");
            booked.Add(p);
        };
        post(netDebit, netCredit, 8100);
        post(netDebit, netCredit, 21900);
        post(vatDebit, vatCredit, 8100);
        const QList<bool> vat = PostingsBookingVat(booked, 2004);
        QCOMPARE(vat, (QList<bool>{false, false, true}));
        Rates to{QStringLiteral("EUR"), 1, 3900300, 3900311, 3900323, 3900337};
        QVERIFY(CurrencyAmountsFollowForints(lines, booked, QStringLiteral("HUF"), to.record(), 0, vat));
        QCOMPARE(lines.Get(0).DEVBRUTTO, Money::fromUnits(976800));
        QCOMPARE(lines.Get(0).DEVNETTO, Money::fromUnits(769200));
        QCOMPARE(lines.Get(0).DEVAFAOSSZ, Money::fromUnits(207600));
        QCOMPARE(booked.Get(0).DEVIZAOSSZ, Money::fromUnits(207700));
        QCOMPARE(booked.Get(1).DEVIZAOSSZ, Money::fromUnits(561500));
        QCOMPARE(booked.Get(2).DEVIZAOSSZ, Money::fromUnits(207600));
    }

    void everyFigureAgainstTheModel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("netLines");
        QTest::addColumn<bool>("small");
        for (int k = 0; k < kinds().size(); ++k)
            for (int mode : {0, 1, 2})
                for (const char *currency : {"HUF", "EUR", "USD", "JPY"})
                    for (Operation op : {Operation::New, Operation::Currency, Operation::Rate, Operation::Date,
                                         Operation::Partner, Operation::NoRate})
                        for (int netLines : {1, 2, 3}) {
                            // A net on several lines matters where its currency amounts are worked
                            // again from its forints.
                            if (netLines > 1 && op != Operation::Currency && op != Operation::Partner) continue;
                            QTest::addRow("%s, mode %d, %s, %s, net on %d line(s)", kinds()[k].name, mode, currency,
                                          operationName(op), netLines)
                                << k << mode << QString::fromLatin1(currency) << op << netLines << false;
                            // Amounts whose VAT is under one unit, typed and taken to another currency
                            // (a yen is worth under 4 Ft: its 0.99 has no VAT in whole forints).
                            if (netLines == 1 && (op == Operation::New || op == Operation::Currency) && qstrcmp(currency, "JPY") != 0)
                                QTest::addRow("%s, mode %d, %s, %s, VAT under one unit", kinds()[k].name, mode, currency,
                                              operationName(op))
                                    << k << mode << QString::fromLatin1(currency) << op << netLines << true;
                        }
    }
    void everyFigureAgainstTheModel()
    {
        QFETCH(int, kind); QFETCH(int, mode); QFETCH(QString, currency); QFETCH(Operation, operation); QFETCH(int, netLines);
        QFETCH(bool, small);
        const VatKind &vk = kinds()[kind];
        TNaploRecord journal;
        ReadJournalRecord(2004, QString::fromLatin1(vk.journal), journal);
        QCOMPARE(journal.NAPLOJEL, QString::fromLatin1(vk.journal));
        journal.DEVIZAMOD = mode;
        journal.AFAOSSZES = true;
        // Every net line has the accounts of the first template, as the bookkeeper completes
        // a proposal of more lines than the journal has templates for.
        for (int i = 2; i <= 5; ++i) journal.SABLON[i] = journal.SABLON[1];

        // Typed in the currency view (forint view for forints), each amount field left as the
        // panel leaves it, then PgDn converts the lines.
        Host host;
        host.journal = journal;
        host.rate = ratesOf(currency, 0).record();
        TAFAKepBuffer vat = vatLinesOf(vk.lines);
        TAFAKepLogic panel(&vat, &host, 2, false);
        panel.SetCurrencyView(currency != u"HUF");
        typeAndConvert(panel, vk.lines, typedIn(currency, small));

        // The proposal; a net line of the other sign than the VAT (an advance taken off) gets
        // its sides exchanged, as the bookkeeper does.
        TBizonylatFejRecord header;
        TBizonylatFejek::ClearRecord(header);
        header.EV = 2004;
        header.NAPLOJEL = journal.NAPLOJEL;
        header.TELJESKELT = header.AFADATUM = Day;
        header.DEVIZANEM = currency;
        TKontirBuffer postings;
        TEvAdatok rules;
        QVERIFY(!ProposeInvoicePostings(vat, postings, header, journal, rules, 2004, nullptr));
        Money vatTotal;
        for (const TBizonylatAFARecord &l : vat.lines()) vatTotal += l.AFAOSSZEG;
        for (int i = 0, n = 0; i < vat.Count(); ++i) {
            const TBizonylatAFARecord l = vat.Get(i);
            if (l.NETTO.isZero()) continue;
            if (l.NETTO.isNegative() != vatTotal.isNegative() && !vatTotal.isZero()) {
                TBizonylatTetelRecord p = postings.Get(n);
                std::swap(p.TARTOZIK, p.KOVETEL);
                postings.Put(n, p);
            }
            ++n;
        }
        // The first net posted on several lines, split in whole forints, the last the rest.
        if (netLines > 1) {
            // The net the model splits: the deductible one of a self-assessed set, else the first line's.
            const int netOf = vk.selfAssessed && vk.lines.size() > 1 ? 1 : 0;
            const qint64 net = qAbs(typedLine(vk.lines[netOf], currency, mode, small).net);
            int at = 0;
            while (at < postings.Count() && postings.Get(at).FORINTOSSZ.abs().units() != net) ++at;
            QVERIFY(at < postings.Count());
            const TBizonylatTetelRecord first = postings.Get(at);
            const QList<qint64> parts = splitForints(first.FORINTOSSZ.units(), netLines);
            for (int i = 0; i < parts.size(); ++i) {
                TBizonylatTetelRecord part = first;
                part.FORINTOSSZ = Money::fromUnits(parts[i]);
                if (i == 0) postings.Put(at, part);
                else postings.Insert(part, at + i);
            }
        }

        // What was done to it.
        QString finalCurrency = currency;
        const QString other = nextCurrency(currency);
        switch (operation) {
        case Operation::New: break;
        case Operation::Currency:
        case Operation::Partner: {
            if (operation == Operation::Partner) {
                TPartnerRecord partner;
                partner.PARTNER = QStringLiteral("P2");
                partner.DEVIZANEM = other;
                TakePartner(header, partner);
                QCOMPARE(header.DEVIZANEM, other);
            }
            // As the dialog does: the postings that book the VAT told by the chart, and the forints
            // standing for the new currency amounts.
            QVERIFY(CurrencyAmountsFollowForints(vat, postings, currency, ratesOf(other, 0).record(), mode,
                                                 PostingsBookingVat(postings, 2004)));
            panel.KeepForints();
            host.rate = ratesOf(other, 0).record();
            header.DEVIZANEM = finalCurrency = other;
            break;
        }
        case Operation::NoRate: {
            // The currency's only row is the one on the empty date: no rate, nothing converted.
            TBizonylatFejRecord to = header;
            to.DEVIZANEM = QStringLiteral("CHF");
            TDevizaRecord none;
            QVERIFY(!InvoiceRateRecord(to, mode, false, none));
            QVERIFY(!CurrencyAmountsFollowForints(vat, postings, currency, none, mode));
            break;
        }
        case Operation::Rate:
        case Operation::Date: {
            // The day's rate typed again, or the rate of the later day: the same currency.
            host.rate = ratesOf(currency, operation == Operation::Rate ? 1 : 2).record();
            QVERIFY(!CurrencyAmountsFollowForints(vat, postings, currency, host.rate, mode));
            break;
        }
        }
        panel.ConvertAllToForint();   // PgDn once more before the store
        CollectInvoiceVoucher(InvoiceDialogKind::Invoice, header, postings, journal.KEPTIPUS, 2004);

        // The model's figures.
        QList<LineFigures> expected;
        for (const LineKind &k : vk.lines) {
            LineFigures f = typedLine(k, currency, mode, small);
            if (finalCurrency != currency) f = changedLine(f, finalCurrency, mode);
            expected << f;
        }
        for (int i = 0; i < expected.size(); ++i) {
            const TBizonylatAFARecord l = vat.Get(i);
            const LineFigures &e = expected[i];
            const QString got = QStringList{money(l.BRUTTO.units()), money(l.NETTO.units()), money(l.AFAOSSZEG.units()),
                                            money(l.DEVBRUTTO.units()), money(l.DEVNETTO.units()), money(l.DEVAFAOSSZ.units())}
                                    .join(u' ');
            const QString want = QStringList{money(e.gross), money(e.net), money(e.vat), money(e.devGross), money(e.devNet),
                                             money(e.devVat)}
                                     .join(u' ');
            QCOMPARE(got, want);
        }
        for (int i = int(expected.size()); i < vat.Count(); ++i) QVERIFY(panel.IsLineEmpty(i));

        bool payableFromDeductible = false;
        const QStringList model = modelPostings(vk, expected, &payableFromDeductible, netLines, finalCurrency, mode);
        QStringList posted;
        for (const TBizonylatTetelRecord &p : postings.lines())
            if (!p.FORINTOSSZ.isZero())
                posted << QStringLiteral("%1/%2").arg(p.FORINTOSSZ.abs().units()).arg(p.DEVIZAOSSZ.abs().units());
        posted.sort();
        // A forint invoice's postings get their currency amounts from the posting panel: only
        // their forints are the proposal's.
        const auto forintsOnly = [](QStringList l) {
            for (QString &s : l) s = s.section(u'/', 0, 0);
            return l;
        };
        if (finalCurrency == u"HUF" && currency == u"HUF") QCOMPARE(forintsOnly(posted), forintsOnly(model));
        else QCOMPARE(posted, model);

        qint64 payable = 0;
        for (const LineFigures &e : expected) payable += finalCurrency == u"HUF" ? e.gross : e.devGross;
        if (payableFromDeductible) {
            const LineFigures &d = expected.size() > 1 ? expected[1] : expected[0];
            payable = finalCurrency == u"HUF" ? d.net : d.devNet;
        }
        QCOMPARE(money(header.FIZETENDO.units()), money(payable));
    }


    // A cash-desk voucher in euros, cash in and cash out, in every rate mode, its VAT booked line
    // by line or once for the voucher: lines at 25 %, at 0 %, carrying their rate, and amounts
    // whose VAT is under one euro; a fee of EUR 100.00 typed on a posting line besides.
    void cashDeskAgainstTheModel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<bool>("vatSummed");
        QTest::addColumn<bool>("small");
        QTest::addColumn<int>("second");   // the second line's kind
        for (int mode : {0, 1, 2})
            for (bool incoming : {true, false})
                for (bool vatSummed : {false, true})
                    for (bool small : {false, true})
                        for (int second : {1, 2})
                            QTest::addRow("mode %d, %s, VAT %s, 25 %% and %s%s", mode, incoming ? "cash in" : "cash out",
                                          vatSummed ? "once" : "by line", second == 1 ? "0 %" : "rate on the line",
                                          small ? ", VAT under one unit" : "")
                                << mode << incoming << vatSummed << small << second;
    }
    void cashDeskAgainstTheModel()
    {
        QFETCH(int, mode); QFETCH(bool, incoming); QFETCH(bool, vatSummed); QFETCH(bool, small); QFETCH(int, second);
        const QString eur = QStringLiteral("EUR");
        TNaploRecord journal;
        ReadJournalRecord(2004, QStringLiteral("P"), journal);
        QCOMPARE(journal.NAPLOJEL, QStringLiteral("P"));
        journal.DEVIZANEM = eur;
        journal.DEVIZAMOD = mode;
        journal.AFAOSSZES = vatSummed;
        const QString cash = CashDeskAccount(journal, 2004);
        QVERIFY(!cash.isEmpty());
        const Rates r = ratesOf(eur, 0);

        // The VAT lines typed in euros and converted (PgDn).
        // Two lines: a third would be proposed without accounts, for the bookkeeper to complete.
        const QList<LineKind> kindsOf{{501, 25, {"05"}, 1}, {512, 0, {"02"}, 1}, {524, -1, {"10"}, 1}};
        const QList<LineKind> lines{kindsOf[0], kindsOf[second]};
        Host host;
        host.journal = journal;
        host.rate = r.record();
        TAFAKepBuffer vat = vatLinesOf(lines);
        TAFAKepLogic panel(&vat, &host, 2, false);
        panel.SetCurrencyView(true);
        typeAndConvert(panel, lines, typedIn(eur, small));

        // The proposal, then the fee typed in euros on the next line.
        TBizonylatFejRecord header;
        TBizonylatFejek::ClearRecord(header);
        header.EV = 2004;
        header.NAPLOJEL = journal.NAPLOJEL;
        header.BIZONYKELT = header.TELJESKELT = header.AFADATUM = Day;
        header.DEVIZANEM = eur;
        header.IRANY = incoming;
        TKontirBuffer postings;
        TEvAdatok rules;
        QVERIFY(!ProposeCashPostings(vat, postings, header, journal, rules, 2004, Day, nullptr));
        CashHost cashHost;
        cashHost.journal = journal;
        cashHost.rate = r.record();
        TKontirKepLogic posting(&postings, &cashHost, 2, false);
        posting.SetCurrencyView(true);
        int free = 0;
        while (free < postings.Count() && !posting.IsLineBlank(free)) ++free;
        QVERIFY(free < postings.Count());
        TBizonylatTetelRecord fee = postings.Get(free);
        fee.DEVIZAOSSZ = Money::fromInt(100);
        (incoming ? fee.TARTOZIK : fee.KOVETEL) = cash;
        (incoming ? fee.KOVETEL : fee.TARTOZIK) = incoming ? QStringLiteral("911") : QStringLiteral("529");
        QVERIFY(posting.StoreRow(free, fee, true));
        CollectCashDeskVoucher(header, postings, 2004);

        // The model: the VAT lines as an invoice's, at the buying rate in mode 0.
        QList<LineFigures> expected;
        for (const LineKind &k : lines) expected << typedLine(k, eur, mode, small);
        for (int i = 0; i < expected.size(); ++i) {
            const TBizonylatAFARecord l = vat.Get(i);
            const LineFigures &e = expected[i];
            QCOMPARE(QStringList({money(l.BRUTTO.units()), money(l.NETTO.units()), money(l.AFAOSSZEG.units()),
                                  money(l.DEVBRUTTO.units()), money(l.DEVNETTO.units()), money(l.DEVAFAOSSZ.units())})
                         .join(u' '),
                     QStringList({money(e.gross), money(e.net), money(e.vat), money(e.devGross), money(e.devNet), money(e.devVat)})
                         .join(u' '));
        }
        // Each net, the VAT by line or once; the fee at the rate of a "+" posting line.
        QStringList model;
        const auto pair = [](qint64 forint, qint64 foreign) { return QStringLiteral("%1/%2").arg(forint).arg(foreign); };
        qint64 vatSum = 0, devVatSum = 0, gross = 0, devGross = 0;
        for (const LineFigures &e : expected) {
            model << pair(e.net, e.devNet);
            if (!vatSummed && e.vat != 0) model << pair(e.vat, e.devVat);
            vatSum += e.vat;
            devVatSum += e.devVat;
            gross += e.gross;
            devGross += e.devGross;
        }
        if (vatSummed && vatSum != 0) model << pair(vatSum, devVatSum);
        const qint64 feeRate = mode == 0 ? r.selling : r.byMode(mode);
        const qint64 feeForint = divAway(__int128(100 * Scale) * feeRate, __int128(Scale) * Scale) * Scale;   // 100 x rate, whole Ft
        model << pair(feeForint, 100 * Scale);
        model.sort();
        QStringList posted;
        qint64 cashForint = 0, cashForeign = 0;
        for (const TBizonylatTetelRecord &p : postings.lines()) {
            if (p.FORINTOSSZ.isZero()) continue;
            posted << pair(p.FORINTOSSZ.units(), p.DEVIZAOSSZ.units());
            QCOMPARE(p.DEVIZANEM, eur);
            // Cash in debits the cash account, cash out credits it, on every line.
            QCOMPARE(incoming ? p.TARTOZIK.trimmed() : p.KOVETEL.trimmed(), cash);
            cashForint += p.FORINTOSSZ.units();
            cashForeign += p.DEVIZAOSSZ.units();
        }
        posted.sort();
        QCOMPARE(posted, model);
        // The cash account moves by the gross and the fee, in forints and in euros.
        QCOMPARE(money(cashForint), money(gross + feeForint));
        QCOMPARE(money(cashForeign), money(devGross + 100 * Scale));
        const PostedAmounts totals = PostedTotals(postings, 2004);
        QCOMPARE(money(totals.cash.units()), money(incoming ? gross + feeForint : -(gross + feeForint)));
        QCOMPARE(header.DEVIZANEM, eur);
    }

private:
    std::unique_ptr<VoucherFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestInvoiceCurrency)
#include "tst_invoicecurrency.moc"
