#pragma once
// A small company's year 2025 with what trips the lists up, worked out by hand: an invoice and
// a bank receipt in euros, a voucher that mixes euro and forint lines, a bank voucher moving
// money into the cash desk, a supplier's invoice of the year dated in the previous December,
// and an account whose name is longer than a portrait line holds.
//
// The vouchers (amounts in forints):
//   NY N1  2025-01-01  3811/491 200 000, 384/491 1 000 000, 491/413 1 200 000 (opening)
//   VE V0  2024-12-30  529/454 50 000, performed 2025-01-02 (a 2025 voucher)
//   P  P1  2025-03-10  3811/911 80 000 (cash receipt)
//   P  P2  2025-05-20  529/3811 30 000 (cash payment)
//   VD D1  2025-06-15  3152/931 390 000 = 1 000 EUR
//   B  B1  2025-06-25  3811/384 100 000 (cash drawn from the bank; the bank voucher's own
//                      direction is "out")
//   VE V2  2025-07-01  384/3152 400 000 = 1 000 EUR, 3152/976 10 000 in forints
//   P  P3  2025-07-05  454/3811 50 000 (cash payment)
//   P  P4  2025-07-10  3811/911 20 000 (cash receipt)
//
// Cash desk 3811: 200 000 +80 000 -30 000 +100 000 = 350 000 at the end of June; -50 000
// +20 000 = 320 000 at the end of July, the ledger card's balance (debits 400 000, credits
// 80 000).
//
// Accounts over the year, debit / credit (balance):
//   3811 400 000 / 80 000 (D 320 000)      384 1 400 000 / 100 000 (D 1 300 000)
//   38 1 800 000 / 180 000 (D 1 620 000)   3152 400 000 / 400 000 (0)
//   class 3: 2 200 000 / 580 000 (D 1 620 000)
//   413 0 / 1 200 000    454 50 000 / 50 000    491 1 200 000 / 1 200 000
//   class 4: 1 250 000 / 2 450 000 (C 1 200 000)
//   529 80 000 / 0 = class 5
//   911 0 / 100 000   931 0 / 390 000   976 0 / 10 000; class 9: 0 / 500 000 (C 500 000)
//   balance-sheet accounts 3 450 000 / 3 030 000 (D 420 000); result accounts 80 000 /
//   500 000 (C 420 000); together 3 530 000 / 3 530 000.
// Statements: revenue 490 000 (911 and 931), material-type expenses 80 000 (529), operating
// result 410 000, financial income 10 000 (976), result before and after tax 420 000; cash and
// bank 1 620 000 = assets; equity 1 200 000 + 420 000 = 1 620 000; no liabilities.
#include "reportfixture.h"

// The long name given to account 529.
inline QString longAccountName()
{
    return QStringLiteral("Egyéb igénybe vett szolgáltatások: bérleti díjak, hirdetés, reklám, oktatás és továbbképzés");
}

inline bool storeMixedYear(VoucherFixture &f)
{
    auto euro = [](const QString &debit, const QString &credit, qint64 forint, qint64 eur) {
        return postingLine(debit, credit, forint, QStringLiteral("EUR"), eur);
    };
    return f.db().exec(QStringLiteral("UPDATE main.SzlaTukor SET SZAMLANEV=? WHERE EV=2025 AND SZAMLASZAM='529'"),
                       {longAccountName()})
           && storeVoucher(f, {"NY", "N1", QDate(2025, 1, 1),
                               {postingLine("3811", "491", 200000), postingLine("384", "491", 1000000),
                                postingLine("491", "413", 1200000)}})
           && storeVoucher(f, {"VE", "V0", QDate(2024, 12, 30), {postingLine("529", "454", 50000)}, {}, false, false, 0, 0,
                               0, QDate(2025, 1, 2)})
           && storeVoucher(f, {"P", "P1", QDate(2025, 3, 10), {postingLine("3811", "911", 80000)}, {}, false, true})
           && storeVoucher(f, {"P", "P2", QDate(2025, 5, 20), {postingLine("529", "3811", 30000)}, {}, false, false})
           && storeVoucher(f, {"VD", "D1", QDate(2025, 6, 15), {euro("3152", "931", 390000, 1000)}})
           && storeVoucher(f, {"B", "B1", QDate(2025, 6, 25), {postingLine("3811", "384", 100000)}, {}, false, false})
           && storeVoucher(f, {"VE", "V2", QDate(2025, 7, 1),
                               {euro("384", "3152", 400000, 1000), postingLine("3152", "976", 10000)}})
           && storeVoucher(f, {"P", "P3", QDate(2025, 7, 5), {postingLine("454", "3811", 50000)}, {}, false, false})
           && storeVoucher(f, {"P", "P4", QDate(2025, 7, 10), {postingLine("3811", "911", 20000)}, {}, false, true});
}
