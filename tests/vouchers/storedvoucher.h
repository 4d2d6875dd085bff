#pragma once
// A voucher of 2004 stored as a test's books need it: key, dates, payable amount, partner and
// posting lines.
#include "data/bizonylat.h"
#include "voucherfixture.h"

#include <QList>

struct StoredVoucher {
    StoredVoucher(const QString &journal, const QString &number, const QList<TBizonylatTetelRecord> &lines = {},
                  qint64 payable = 0, const QString &partner = QString(), int site = 0, bool storno = false,
                  const QString &invoiceNumber = QString())
        : journal(journal), number(number), lines(lines), payable(payable), partner(partner), site(site), storno(storno),
          invoiceNumber(invoiceNumber)
    {
    }
    QString journal, number;
    QList<TBizonylatTetelRecord> lines;
    qint64 payable = 0;
    QString partner;
    int site = 0;
    bool storno = false;
    QString invoiceNumber;   // empty: the voucher's number
    QDate date = QDate(2004, 4, 10);
};

inline bool storeVoucher(VoucherFixture &f, const StoredVoucher &s)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = s.journal;
    h.BIZONYSZAM = s.number;
    h.SZAMLASZAM = s.invoiceNumber.isEmpty() ? s.number : s.invoiceNumber;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = s.date;
    h.FIZETENDO = Money::fromInt(s.payable);
    h.PARTNER = s.partner;
    h.PART_TELEP = uint8_t(s.site);
    h.STORNO = s.storno;
    v.SetHeader(h);
    TKontirBuffer lines;
    for (const TBizonylatTetelRecord &l : s.lines) lines.Add(l);
    v.SetPostingLines(lines);
    return v.Save();
}
