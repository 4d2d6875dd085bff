#pragma once
// The books the voucher browser's tests look at: two customer invoices (one of them, "V'1%",
// with an apostrophe and "%" in its number and a partner "O'Br%_1" and cost bearer "K_1%" full of
// LIKE wildcards, another with look-alike codes), a supplier invoice and a bank statement that
// settles 1000 of the first invoice. Every voucher has its own voucher, fulfilment and recording
// dates, original number and VAT totals, so each order of the list tells them apart.
#include "companyfixture.h"
#include "data/bizonylat.h"
#include "voucherfixture.h"
#include "vouchers/browserlogic.h"

#include <QtTest>

#include <functional>

namespace browserbooks {

using vouchers::BrowserRow;

struct Line {
    QString debit, credit;
    qint64 amount;
    QString partner, costBearer, text;
};

inline bool store(VoucherFixture &f, const QString &journal, const QString &number, const QList<Line> &lines,
                  const std::function<void(TBizonylatFejRecord &)> &header, qint64 gross = 0, qint64 net = 0)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    header(h);
    v.SetHeader(h);
    TAFAKepBuffer vat;
    if (gross) vat.Add(vatLine(gross, net, gross - net));
    v.SetVatLines(vat);
    TKontirBuffer posted;
    for (const Line &l : lines) {
        TBizonylatTetelRecord p = postingLine(l.debit, l.credit, l.amount);
        p.PARTNER = l.partner;
        p.KTSGVISELO = l.costBearer;
        p.SZOVEG = l.text;
        if (journal == u"B") {
            p.KAPCSEV = 2004;
            p.KAPCSNAPLO = QStringLiteral("V");
            p.KAPCSBIZSZ = QStringLiteral("V'1%");
        }
        posted.Add(p);
    }
    v.SetPostingLines(posted);
    return v.Save();
}

inline auto dates(QDate voucher, QDate fulfilment, QDate recorded, const QString &invoice, qint64 payable = 0)
{
    return [=](TBizonylatFejRecord &h) {
        h.BIZONYKELT = voucher;
        h.TELJESKELT = h.AFADATUM = fulfilment;
        h.ROGZITES = recorded;
        h.SZAMLASZAM = invoice;
        h.FIZETENDO = Money::fromInt(payable);
    };
}

// Two customer invoices, a supplier invoice and a bank statement that settles 1000 of the first.
inline void fillBooks(VoucherFixture &f)
{
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "O'Br%_1"}, {"TELEPHELY", 0}, {"NEV", "O'Brien és Társa"}, {"ORSZAGKOD", "HU"},
                    {"SZEKIRSZ", "1111"}, {"SZEKVAROS", "Budapest"}, {"SZEKCIM", "Fő utca 1."}}));
    const QDate d(2004, 4, 1);
    QVERIFY(store(f, "V", "V'1%",
                  {{"3111", "911", 1000, "O'Br%_1", "K_1%", "alma"}, {"3111", "467", 270, "O'Br%_1", "", ""}},
                  dates(d.addDays(9), d.addDays(11), d.addDays(19), "SZ-3", 1270), 1270, 1000));
    QVERIFY(store(f, "V", "V2", {{"3111", "911", 500, "O'BrX_1", "KX1Y", "körte"}},
                  dates(d.addDays(4), d.addDays(5), d.addDays(24), "SZ-1", 500), 500, 400));
    QVERIFY(store(f, "SZ", "S1", {{"529", "4541", 1600, "P2", "", "ALMÁS"}, {"466", "4541", 400, "P2", "", ""}},
                  dates(d, d.addDays(19), d.addDays(14), "SZ-2", 2000), 2000, 300));
    QVERIFY(store(f, "B", "B1", {{"384", "3111", 1000, "", "", ""}}, dates(d.addDays(29), d.addDays(29), d.addDays(29), "")));
}

inline QString id(const BrowserRow &r) { return r.header.BIZONYSZAM + u'/' + QString::number(r.line.TETELSORSZ); }

inline QStringList ids(const QList<BrowserRow> &rows)
{
    QStringList out;
    for (const BrowserRow &r : rows) out << id(r);
    return out;
}


} // namespace browserbooks
