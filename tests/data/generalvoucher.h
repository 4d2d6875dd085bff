#pragma once
// A voucher of the general journal VE of 2004 with one posting line (311 to 911), for the tests
// and their helper programs that store vouchers without caring what they hold.
#include "data/bizonylat.h"
#include "data/records/voucherrecords.h"

#include <QDate>
#include <QString>

// The header: journal VE of 2004, dated 10 March 2004.
inline TBizonylatFejRecord generalVoucherHeader(const QString &number)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = QStringLiteral("VE");
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 3, 10);
    return h;
}

// A new voucher's header of a journal, dated `day` (voucher and fulfilment), in forints.
inline TBizonylatFejRecord newVoucherHeader(int year, const QString &journal, const QDate &day)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = year;
    h.NAPLOJEL = journal;
    h.BIZONYKELT = h.TELJESKELT = day;
    h.DEVIZANEM = QStringLiteral("HUF");
    return h;
}

inline void fillGeneralVoucher(TBizonylat &v, const QString &number, qint64 forint)
{
    v.SetHeader(generalVoucherHeader(number));
    TKontirBuffer lines;
    TBizonylatTetelRecord l;
    TBizonylatTetelek::ClearRecord(l);
    l.TARTOZIK = QStringLiteral("311");
    l.KOVETEL = QStringLiteral("911");
    l.FORINTOSSZ = Money::fromInt(forint);
    lines.Add(l);
    v.SetPostingLines(lines);
}
