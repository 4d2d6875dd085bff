// Figures of the company database layer, one a line as "name value unit":
//   open_ms              opening a company (the data module's OpenCompany, upgrades included)
//   append_lines_per_s   posting lines appended through their record class, one transaction
//   read_lines_per_s     the same lines read back in key order through the record class
#include "data/dgear.h"
#include "data/records/voucherrecords.h"
#include "data/storage/database.h"
#include "shell/appcontext.h"
#include "benchcompany.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    BenchCompany company;
    TDGear &gear = company.gear;
    QTextStream out(stdout);

    if (!company.open()) return 1;
    // Opening again and again: the figure is the median of the runs.
    QList<double> opens;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        if (!gear.OpenCompany(QStringLiteral("Dat001/"))) return 1;
        opens << t.nsecsElapsed() / 1e6;
    }
    std::sort(opens.begin(), opens.end());
    out << "open_ms " << QString::number(opens[opens.size() / 2], 'f', 2) << " ms\n" << Qt::flush;

    mvdata::Table &table = gear.DB_BizTetel;
    {
        TBizonylatTetelek rec(&table);
        QElapsedTimer t;
        t.start();
        mvdata::Transaction tx(gear.database());
        for (int i = 0; i < lines; ++i) {
            rec.Clear();
            rec.rec.EV = 2004;
            rec.rec.NAPLOJEL = QStringLiteral("V01");
            rec.rec.BIZONYSZAM = QStringLiteral("2004/%1").arg(i / 10, 7, 10, QLatin1Char('0'));
            rec.rec.TETELSORSZ = int16_t(i % 10 + 1);
            rec.rec.TARTOZIK = QStringLiteral("311");
            rec.rec.KOVETEL = QStringLiteral("911");
            rec.rec.FORINTOSSZ = Money::fromInt(1000 + i % 977);
            rec.rec.DEVIZAOSSZ = rec.rec.FORINTOSSZ;
            rec.rec.SZOVEG = QStringLiteral("Értékesítés árbevétele");
            if (!rec.Write(false)) {
                std::fprintf(stderr, "append failed: %s\n", qPrintable(table.errorText()));
                return 1;
            }
        }
        if (!tx.commit()) return 1;
        const double s = t.nsecsElapsed() / 1e9;
        out << "append_lines_per_s " << qRound64(lines / s) << " lines/s\n" << Qt::flush;
    }
    {
        TBizonylatTetelek rec(&table);
        table.setIndexName(QStringLiteral("BIZONYLAT"));
        QElapsedTimer t;
        t.start();
        qint64 n = 0, sum = 0;
        for (table.first(); !table.eof(); table.next()) {
            if (!rec.Read()) return 1;
            sum += rec.rec.FORINTOSSZ.units();
            ++n;
        }
        const double s = t.nsecsElapsed() / 1e9;
        if (n < lines) {
            std::fprintf(stderr, "read %lld lines of %d\n", static_cast<long long>(n), lines);
            return 1;
        }
        out << "read_lines_per_s " << qRound64(n / s) << " lines/s\n" << Qt::flush;
    }
    return 0;
}
