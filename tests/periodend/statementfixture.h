#pragma once
// The statement tests' fixture year 2025, worked out by hand, its closing voucher and the
// shipped statement forms read from the test's data root.
#include "periodend/statementdefinition.h"
#include "reportfixture.h"

// The fixture year 2025 (amounts in forints):
//  opening: bank 3 000 000 against subscribed capital, machines 2 000 000 against retained
//  earnings; a sale of 1 000 000 + 270 000 VAT, paid to the bank; a service bought for
//  200 000 + 54 000 VAT, unpaid; wages 300 000 and their contribution 39 000; depreciation
//  100 000; interest received 5 000; a bank fee 6 000; corporate tax 40 000.
//  Profit and loss: revenue 1 000 000; material-type expenses 206 000; staff 339 000;
//  depreciation 100 000; operating result 355 000; financial result 5 000; result before tax
//  360 000; after tax 320 000.
//  Balance sheet: fixed assets 1 900 000 (machines less depreciation); bank 4 269 000; assets
//  6 169 000; equity 5 320 000 (3 000 000 + 2 000 000 + 320 000); suppliers 254 000; other
//  short-term liabilities 595 000 (VAT 270 000 - 54 000, wages 300 000, contribution 39 000,
//  tax 40 000); liabilities 849 000; total 6 169 000.
inline bool storeYear(VoucherFixture &f)
{
    const QDate day(2025, 6, 30);
    return storeVoucher(f, {"NY", "NY1", QDate(2025, 1, 1),
                            {postingLine("384", "411", 3000000), postingLine("131", "413", 2000000)}})
           && storeVoucher(f, {"VE", "VE1", day, {postingLine("311", "911", 1000000), postingLine("311", "467", 270000)}})
           && storeVoucher(f, {"VE", "VE2", day, {postingLine("529", "4541", 200000), postingLine("466", "4541", 54000)}})
           && storeVoucher(f, {"VE", "VE3", day, {postingLine("541", "471", 300000), postingLine("561", "4631", 39000)}})
           && storeVoucher(f, {"VE", "VE4", day, {postingLine("571", "138", 100000)}})
           && storeVoucher(f, {"VE", "VE5", day, {postingLine("384", "311", 1270000), postingLine("384", "973", 5000)}})
           && storeVoucher(f, {"VE", "VE6", day, {postingLine("532", "384", 6000), postingLine("891", "461", 40000)}});
}

// The result accounts closed and the result carried to the balance-sheet result account.
inline bool storeClosing(VoucherFixture &f)
{
    return storeVoucher(f, {"Z", "Z1", QDate(2025, 12, 31),
                            {postingLine("911", "493", 1000000), postingLine("973", "493", 5000),
                             postingLine("493", "529", 200000), postingLine("493", "532", 6000),
                             postingLine("493", "541", 300000), postingLine("493", "561", 39000),
                             postingLine("493", "571", 100000), postingLine("493", "891", 40000),
                             postingLine("493", "419", 320000)}});
}

inline periodend::TBevallasDefinicio form(VoucherFixture &f, const QString &name)
{
    periodend::TBevallasDefinicio def;
    periodend::TDefinitionFileError error;
    if (!periodend::LoadDefinitionFile(f.root.filePath(QStringLiteral("Listak/") + name), def, &error))
        qWarning("%s: %s", qPrintable(name), qPrintable(error.Message));
    return def;
}

