#pragma once
// What the tests of the cash-desk program's conversation share: the main window that serves its
// macros, and the voucher its show macro names.
#include "companyfixture.h"
#include "quietwindow.h"
#include "data/bizonylat.h"
#include "data/dgear.h"

// A quiet main window (quietwindow.h) that serves the cash-desk program's macros on a socket in
// the fixture's data root.
inline TKeldorMain::Options cashDeskWindow(const CompanyFixture &f)
{
    TKeldorMain::Options o = quietWindow();
    o.serveMacros = true;
    o.macroServerName = f.root.filePath(QStringLiteral("macros.sock"));
    return o;
}

// A cash-desk voucher of 2004 (journal P, number P-0001) whose document number is DOC-1, as the
// cash-desk program's show macro names it; last changed by lastUser.
inline bool storeCashVoucher(TDGear &gear, const QString &lastUser = QString())
{
    TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = QStringLiteral("P");
    h.BIZONYSZAM = QStringLiteral("P-0001");
    h.SZAMLASZAM = QStringLiteral("DOC-1");
    h.LASTUSER = lastUser;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 5, 3);
    h.DEVIZANEM = QStringLiteral("HUF");
    v.SetHeader(h);
    return v.Save();
}
