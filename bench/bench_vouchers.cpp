// Figures of the voucher object and the account accumulator, one a line as "name value unit":
//   store_vouchers_per_s    vouchers of a header, 10 posting lines and 2 VAT lines stored one
//                           by one through the voucher object (each its own transaction)
//   accumulate_1m_lines_ms  the accumulator collecting the totals of every account and prefix
//                           by month over 1,000,000 posting lines (work table written)
// Arguments: the number of vouchers to store (10000) and of posting lines to collect (1000000).
#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/storage/database.h"
#include "shell/appcontext.h"
#include "benchcompany.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const kAccounts[] = {"311", "3111", "381", "384", "466", "467", "4541", "455", "511", "512",
                                 "521", "529", "811", "911", "912", "921", "161", "261", "491", "492"};
constexpr int kAccountCount = int(sizeof kAccounts / sizeof *kAccounts);

void fillVoucher(TBizonylat &v, int serial)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = QStringLiteral("VE");
    h.BIZONYSZAM = QStringLiteral("2004/%1").arg(serial, 7, 10, QLatin1Char('0'));
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 1 + serial % 12, 1 + serial % 28);
    h.PARTNER = QStringLiteral("P%1").arg(serial % 500);
    h.SZAMLASZAM = QStringLiteral("SZ-%1").arg(serial);
    h.SOROK_KONT = 10;
    h.SOROK_AFA = 2;
    v.SetHeader(h);
    TKontirBuffer items;
    for (int i = 0; i < 10; ++i) {
        TBizonylatTetelRecord l;
        TBizonylatTetelek::ClearRecord(l);
        l.TARTOZIK = QLatin1String(kAccounts[(serial + i) % kAccountCount]);
        l.KOVETEL = QLatin1String(kAccounts[(serial + 3 * i + 7) % kAccountCount]);
        l.FORINTOSSZ = Money::fromInt(1000 + (serial * 7 + i) % 977);
        l.SZOVEG = QStringLiteral("Vegyes tétel");
        items.Add(l);
    }
    v.SetPostingLines(items);
    TAFAKepBuffer vat;
    for (int i = 0; i < 2; ++i) {
        TBizonylatAFARecord l;
        TBizonylatAFAk::ClearRecord(l);
        l.AFATIPUS = int16_t(101 + i);
        l.NETTO = Money::fromInt(1000);
        l.AFAOSSZEG = Money::fromInt(i ? 150 : 250);
        l.BRUTTO = l.NETTO + l.AFAOSSZEG;
        vat.Add(l);
    }
    v.SetVatLines(vat);
}

// Adds vouchers of 10 posting lines each by SQL until the line table holds `lines` rows.
bool growLines(mvdata::CompanyDatabase &db, qint64 lines)
{
    const qint64 have = db.scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatTetelek")).toLongLong();
    const qint64 vouchers = (lines - have + 9) / 10;
    if (vouchers <= 0) return true;
    mvdata::Transaction tx(db);
    QString accounts;
    for (int i = 0; i < kAccountCount; ++i) accounts += QStringLiteral("%1SELECT %2, '%3'").arg(i ? QStringLiteral(" UNION ALL ") : QString()).arg(i).arg(QLatin1String(kAccounts[i]));
    const bool ok =
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                               "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM, "
                               "SOROK_KONT, SOROK_AFA) SELECT 2004, 'V', printf('G%07d', i), "
                               "printf('2004-%02d-%02d', 1 + i % 12, 1 + i % 28), printf('2004-%02d-%02d', 1 + i % 12, 1 + i % 28), "
                               "printf('2004-%02d-%02d', 1 + i % 12, 1 + i % 28), 10, 0 FROM n"),
                {vouchers})
        && db.exec(QStringLiteral("CREATE TEMP TABLE bench_acc (k INTEGER PRIMARY KEY, a TEXT)"))
        && db.exec(QStringLiteral("INSERT INTO temp.bench_acc ") + accounts)
        && db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                  "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                                  "FORINTOSSZ, DEVIZAOSSZ, SZOVEG) "
                                  "SELECT 2004, 'V', printf('G%07d', 1 + i / 10), 1 + i % 10, "
                                  "(SELECT a FROM temp.bench_acc WHERE k = i % ?), (SELECT a FROM temp.bench_acc WHERE k = (i * 3 + 7) % ?), "
                                  "(1000 + i % 977) * 10000, (1000 + i % 977) * 10000, 'Vegyes tétel' FROM n"),
                   {vouchers * 10 - 1, kAccountCount, kAccountCount});
    return ok && tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int vouchers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const qint64 lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() : 1000000;
    BenchCompany company;
    TDGear &gear = company.gear;
    QTextStream out(stdout);
    if (!company.open()) return 1;

    {
        TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
        v.SetQuiet(true);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < vouchers; ++i) {
            fillVoucher(v, i);
            if (!v.Save()) {
                std::fprintf(stderr, "store failed at %d\n", i);
                return 1;
            }
        }
        const double s = t.nsecsElapsed() / 1e9;
        out << "store_vouchers_per_s " << qRound64(vouchers / s) << " vouchers/s\n" << Qt::flush;
    }

    if (!growLines(gear.database(), lines)) {
        std::fprintf(stderr, "cannot add the posting lines: %s\n", qPrintable(gear.database().lastError().text));
        return 1;
    }
    {
        TGyujtoHalmozo acc;
        acc.Year = 2004;
        bool cancelled = false;
        QElapsedTimer t;
        t.start();
        if (!acc.Collect(1, cancelled)) {
            std::fprintf(stderr, "collect failed\n");
            return 1;
        }
        out << "accumulate_1m_lines_ms " << QString::number(t.nsecsElapsed() / 1e6, 'f', 1) << " ms\n" << Qt::flush;
    }
    return 0;
}
