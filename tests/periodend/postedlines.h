#pragma once
// The posting lines of a stored voucher as "debit/credit amount" texts, in line order, for the
// run tests that compare an automatic voucher with hand-worked lines.
#include "monthvouchers.h"

inline QStringList PostedLineTexts(VoucherFixture &f, int year, const QString &journal, const QString &number)
{
    const StoredVoucher v = LoadStoredVoucher(f, year, journal, number);
    QStringList out;
    for (const TBizonylatTetelRecord &l : v.lines)
        out << QStringLiteral("%1/%2 %3").arg(l.TARTOZIK.trimmed(), l.KOVETEL.trimmed(), l.FORINTOSSZ.toPlainString(0));
    return out;
}
