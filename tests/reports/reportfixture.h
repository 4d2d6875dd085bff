#pragma once
// Vouchers stored for the list tests: a header of 2025 with its dates, direction, reversal
// flag and bank balances, and its posting and VAT lines, written as the entry dialogs write
// them.
#include "data/bizonylat.h"
#include "reports/ledgercollection.h"
#include "reports/listengine.h"
#include "reports/listexport.h"
#include "reports/listparameters.h"
#include "voucherfixture.h"

struct ListVoucher {
    QString journal;
    QString number;
    QDate date;
    QList<TBizonylatTetelRecord> lines;
    QList<TBizonylatAFARecord> vats = {};
    bool storno = false;
    bool receipt = false;     // IRANY of the header
    qint64 opening = 0;       // bank statements: opening and closing balance in forints
    qint64 closing = 0;
    int automatic = 0;        // AUTOMATA of the header: 0 entered by hand
    QDate performed = {};     // TELJESKELT when it differs from the voucher date
};

inline bool storeVoucher(VoucherFixture &f, const ListVoucher &in)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2025;
    h.NAPLOJEL = in.journal;
    h.BIZONYSZAM = in.number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = in.date;
    if (in.performed.isValid()) h.TELJESKELT = h.AFADATUM = in.performed;
    h.STORNO = in.storno;
    h.IRANY = in.receipt;
    h.AUTOMATA = uint8_t(in.automatic);
    h.EGYEN_NYIT = Money::fromInt(in.opening);
    h.EGYEN_ZAR = Money::fromInt(in.closing);
    h.SOROK_KONT = int16_t(in.lines.size());
    h.SOROK_AFA = int16_t(in.vats.size());
    v.SetHeader(h);
    TKontirBuffer items;
    for (const auto &l : in.lines) items.Add(l);
    v.SetPostingLines(items);
    TAFAKepBuffer vat;
    for (const auto &l : in.vats) vat.Add(l);
    v.SetVatLines(vat);
    return v.Save(TPeriodLocks::Override);
}

// A posting line with its direction (bank and cash items: true = incoming).
inline TBizonylatTetelRecord directedLine(const QString &debit, const QString &credit, qint64 forint, bool incoming)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.IRANY = incoming;
    return l;
}

// The whole fixture year of a journal list, ledger card or analytics with the opening and
// closing journals, as the filter dialog leaves it (any list parameter with these fields).
template <typename Parameter>
inline void wholeYear(Parameter &p)
{
    p.EV = 2025;
    p.TDATUM1 = QDate(2025, 1, 1);
    p.TDATUM2 = QDate(2025, 12, 31);
    p.NYITONAPLO = p.ZARONAPLO = true;
    p.HONAP1 = 0;
    p.HONAP2 = 13;
}

// The partner analytics of `account` over the whole fixture year, every item (settled or not),
// the late-interest moratorium at the year's end.
inline TVSZAnalitikaParameter partnerAnalyticsOfYear(int account)
{
    TVSZAnalitikaParameter p;
    wholeYear(p);
    p.SZAMLASZAM_A = account;
    p.TIPUS = 2;
    p.CSAKKIEGYENLITETLEN = false;
    p.MORATORIUMDATUM = QDate(2025, 12, 31);
    return p;
}

// A ledger-type list (journal, ledger card, analytics) over the whole fixture year in its
// default layout.
inline TListaData listOf(int kind)
{
    TListaData d;
    d.ListKind = kind;
    d.CompanyName = QStringLiteral("Próba Kft.");
    d.ListFormat = reports::LedgerDefaultFormat(kind);
    wholeYear(d.naploParameter(kind));
    return d;
}

// The list of `d` written into `file` as an Excel workbook with the company name on it; false
// with the reason in `error` when it was not.
inline bool exportWorkbook(VoucherFixture &f, TListaData &d, const QString &file, QString *error,
                           const QString &company = QStringLiteral("Próba Kft."))
{
    reports::TExportOptions o;
    o.Kind = reports::ekExcel;
    o.CompanyName = company;
    return reports::ExportList(d, f.db(), o, file, error);
}
