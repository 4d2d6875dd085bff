#pragma once
// Small pieces the voucher entry logics share: the forint text of their messages, the forint
// test of a currency code, an empty voucher line.
#include "data/records/voucherrecords.h"
#include "platform/money.h"
#include "shell/conversions.h"

#include <QString>

namespace vouchers {

// An amount as the entry messages show it: "1 234,00 Ft".
inline QString FtText(Money value) { return FormatAmount(QStringLiteral(" Ft"), true, value); }

// Whether a line's currency code means forints: empty or HUF.
inline bool IsHufCode(const QString &code)
{
    const QString c = code.trimmed();
    return c.isEmpty() || c == u"HUF";
}

// A voucher line with every field at the data layer's empty value.
inline TBizonylatTetelRecord EmptyVoucherLine()
{
    TBizonylatTetelRecord l;
    TBizonylatTetelek::ClearRecord(l);
    return l;
}

} // namespace vouchers
