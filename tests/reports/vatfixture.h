#pragma once
// A VAT quarter for the VAT list and the EU listings: the first quarter of 2025 with domestic
// customer invoices at 27, 18 and 5 %, an exempt domestic sale, an export outside the EU,
// supplies of goods to Austria and to the Czech Republic, a credit note, domestic supplier
// invoices at 27, 18 and 5 % left unpaid, an intra-community acquisition from Germany and a
// reverse-charge purchase, plus one invoice after the quarter. Each line carries the return
// rows its shipped VAT type of 2025 gives (resources/templates-src/AFATipusok.csv). Partners: a
// domestic customer with two sites (the invoice names site 1), two EU customers and an EU
// supplier with their community tax numbers, a customer outside the EU, two domestic
// suppliers.
//
// The figures (whole forints) are chosen so that the return's rounding to thousands has to be
// balanced: the deductible VAT of rows 20, 21 and 22 rounds to 20 + 22 + 14 = 56 thousand
// while its total 55 300 rounds to 55.
#include "companyfixture.h"
#include "data/bizonylat.h"
#include "reports/listparameters.h"
#include "voucherfixture.h"

namespace vatfixture {

inline constexpr int Year = 2025;
inline const QDate QuarterFrom{2025, 1, 1};
inline const QDate QuarterTo{2025, 3, 31};

struct Line {
    int type;                 // VAT type of 2025
    QStringList rows;         // its VAT-return rows (AFABEVSOR1..)
    int rate;                 // percent
    qint64 net, vat;          // whole forints
    // A sale's revenue account (911 when empty), a purchase's VAT account (466 when empty).
    QString ledger = {};
};

struct Voucher {
    QString journal;          // "V" customer invoices, "SZ" supplier invoices
    QString number;
    QDate date;               // voucher, performance and VAT date
    QString partner;
    int site = 0;
    QList<Line> lines;
    qint64 payable = 0;       // FIZETENDO
    int status = 0;           // STATUSZ bits
    QString invoice = {};     // SZAMLASZAM, the external number
};

inline QList<Voucher> vouchers()
{
    return {
        {"V", "V0001", QDate(2025, 1, 10), "VEVO1", 1,
         {{501, {"05"}, 27, 101500, 27405}, {502, {"04"}, 18, 52200, 9396}}, 190501, 0, "K-2025/1"},
        // A domestic sale at 5 % and an exempt one.
        {"V", "V0002", QDate(2025, 2, 5), "VEVO1", 0,
         {{503, {"03"}, 5, 28000, 1400}, {507, {"11"}, 0, 30000, 0}}, 59400, 0, "K-2025/2"},
        // Supplies of goods to other member states, exempt.
        {"V", "V0003", QDate(2025, 2, 20), "EUVEVO", 0, {{513, {"01"}, 0, 40000, 0}}, 40000, 0, "K-2025/3"},
        {"V", "V0005", QDate(2025, 3, 12), "CZVEVO", 0, {{513, {"01"}, 0, 25000, 0}}, 25000, 0, "K-2025/5"},
        // Export outside the EU.
        {"V", "V0006", QDate(2025, 3, 18), "USVEVO", 0, {{512, {"02"}, 0, 55000, 0}}, 55000, 0, "K-2025/6"},
        // Credit note on part of V0001's 27 % line.
        {"V", "V0007", QDate(2025, 3, 25), "VEVO1", 1, {{501, {"05"}, 27, -10000, -2700}}, -12700, 0, "K-2025/7"},
        // After the quarter: never listed for it.
        {"V", "V0004", QDate(2025, 4, 10), "VEVO1", 0, {{501, {"05"}, 27, 10000, 2700}}, 12700, 0, "K-2025/4"},
        // Domestic purchases, not paid.
        {"SZ", "SZ0001", QDate(2025, 1, 15), "SZALL1", 0, {{601, {"20"}, 27, 60000, 16200}}, 76200, 0, "S-118"},
        {"SZ", "SZ0003", QDate(2025, 2, 10), "SZALL1", 0,
         {{602, {"20"}, 18, 20000, 3600}, {603, {"20"}, 5, 8000, 400}}, 32000, 0, "S-131"},
        // Intra-community acquisition: the tax is self-assessed (status bit 8192), so it is never
        // an unpaid supplier invoice.
        {"SZ", "SZ0002", QDate(2025, 3, 3), "EUSZALL", 0, {{605, {"08", "21"}, 27, 80000, 21600}}, 80000, 8192,
         "DE-2025-77"},
        // Reverse-charge purchase of construction work: self-assessed as well.
        {"SZ", "SZ0004", QDate(2025, 3, 20), "EPITO", 0, {{612, {"09", "22"}, 27, 50000, 13500}}, 50000, 8192,
         "EP-2025/12"},
    };
}

struct Partner {
    QString code;
    int site;
    QString name, euTaxNumber, country;
};

inline QList<Partner> partners()
{
    return {{"VEVO1", 0, "Alfa Kereskedő Kft.", "", "HU"},
            {"VEVO1", 1, "Alfa Kereskedő Kft. (Győr)", "", "HU"},
            {"EUVEVO", 0, "Wiener Handels GmbH", "ATU12345678", "AT"},
            {"CZVEVO", 0, "Pražská Obchodní s.r.o.", "CZ12345678", "CZ"},
            {"USVEVO", 0, "Ohio Trading Inc.", "", "US"},
            {"SZALL1", 0, "Béta Szolgáltató Bt.", "", "HU"},
            {"EPITO", 0, "Gamma Építő Kft.", "", "HU"},
            {"EUSZALL", 0, "Münchner Lieferant AG", "DE123456789", "DE"}};
}

// Vouchers written into the open company of the fixture (its partners already there), each in
// the year of its date; `replacing` writes them over the stored vouchers of their keys.
inline bool storeVouchers(VoucherFixture &f, const QList<Voucher> &list, bool replacing = false)
{
    for (const Voucher &in : list) {
        const bool sale = in.journal == QLatin1String("V");
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.EV = int16_t(in.date.year());
        h.NAPLOJEL = in.journal;
        h.BIZONYSZAM = in.number;
        h.SZAMLASZAM = in.invoice;
        h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = in.date;
        h.PARTNER = in.partner;
        h.PART_TELEP = uint8_t(in.site);
        h.FIZETENDO = Money::fromInt(in.payable);
        h.STATUSZ = int16_t(in.status);
        TKontirBuffer items;
        TAFAKepBuffer vat;
        for (const Line &l : in.lines) {
            TBizonylatAFARecord a = vatLine(l.net + l.vat, l.net, l.vat, l.type);
            a.SZAMLASZAM = in.invoice;
            for (int i = 0; i < l.rows.size() && i < 4; ++i) a.AFABEVSOR[size_t(i)] = l.rows[i];
            a.AFA_SZAZ = Money::fromInt(l.rate);
            vat.Add(a);
            const QString ledger = l.ledger.isEmpty() ? QString::fromLatin1(sale ? "911" : "466") : l.ledger;
            TBizonylatTetelRecord net = sale ? postingLine("311", ledger, l.net) : postingLine("529", "4541", l.net);
            net.PARTNER = in.partner;
            net.TELEPHELY = uint8_t(in.site);
            items.Add(net);
            if (l.vat != 0) {
                TBizonylatTetelRecord tax = sale ? postingLine("311", "467", l.vat) : postingLine(ledger, "4541", l.vat);
                tax.PARTNER = in.partner;
                tax.TELEPHELY = uint8_t(in.site);
                items.Add(tax);
            }
        }
        h.SOROK_KONT = int16_t(items.Count());
        h.SOROK_AFA = int16_t(vat.Count());
        v.SetHeader(h);
        v.SetPostingLines(items);
        v.SetVatLines(vat);
        if (!(replacing ? v.SaveReplacing(h.EV, in.journal, in.number, TPeriodLocks::Override) : v.Save(TPeriodLocks::Override)))
            return false;
    }
    return true;
}

// The partners and the vouchers written into the open company of the fixture.
inline bool store(VoucherFixture &f)
{
    for (const Partner &p : partners())
        if (!addRow(f.db(), QStringLiteral("PartnerTorzs"),
                    {{"PARTNER", p.code}, {"TELEPHELY", p.site}, {"NEV", p.name}, {"EUADOSZAM", p.euTaxNumber},
                     {"ORSZAGKOD", p.country}}))
            return false;
    return storeVouchers(f, vouchers());
}

// The VAT list of the quarter by performance date, informative, ordered by voucher number.
inline TAFAListaParameter quarter()
{
    TAFAListaParameter p;
    p.EV = Year;
    p.EU2004 = true;
    p.ISZAKTIP = 0;
    p.ISZAK_TOL = QuarterFrom;
    p.ISZAK_IG = QuarterTo;
    p.BENYUJTDAT = QDate(2025, 4, 20);
    p.SZGY_TOL = QDate(2025, 1, 1);
    p.SZGY_IG = QuarterTo;
    return p;
}

} // namespace vatfixture
