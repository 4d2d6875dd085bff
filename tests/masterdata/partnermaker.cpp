// A second user creating partners with automatic codes, for the test of two users storing new
// partners at once. Arguments: <data root> <company folder> <count> <name prefix>.
// Prints "OPEN", waits for a line on stdin (so both users start together), then stores
// <count> partners and prints each code given, then "DONE".
#include "../support/secondsession.h"
#include "data/dgear.h"
#include "data/storage/table.h"
#include "masterdata/partnerlogic.h"
#include "shell/appcontext.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 5) return 2;
    SecondSession session(argv[1]);
    TDGear &gear = session.gear;
    if (!session.open(argv[2], out)) return 1;
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) return 1;
    mvdata::Table table(&gear.database(), QStringLiteral("PartnerTorzs"));
    if (!table.open()) return 1;
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    for (int i = 0; i < count; ++i) {
        TPartnerRecord rec;
        TPartner::ClearRecord(rec);
        rec.NEV = QString::fromLocal8Bit(argv[4]) + QString::number(i);
        const partners::TStoreResult r = partners::StoreNewPartner(table, rec, true);
        out << (r.ok() ? rec.PARTNER : QStringLiteral("REFUSED")) << '\n' << Qt::flush;
    }
    out << "DONE\n" << Qt::flush;
    gear.CloseCompany();
    return 0;
}
