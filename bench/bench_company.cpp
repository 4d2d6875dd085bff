// Figures of the company database layer, one a line as "name value unit":
//   open_ms                   opening a company (the data module's OpenCompany, upgrades included)
//   append_lines_per_s        posting lines appended through their record class, one transaction
//   bare_append_lines_per_s   the same rows inserted with the SQLite C API (prepared statement,
//                             UTF-8 binds, one transaction) on the same connection
//   append_ratio              the first over the second
//   read_lines_per_s          every line read back in key order through the record class
//   bare_read_lines_per_s     the same rows stepped with the C API in the same order, each into
//                             the same record (texts decoded from UTF-8)
//   read_ratio                the first over the second
// Each figure is the best of three rounds, the layer and the bare API taking turns.
// Argument: the posting lines appended per round (100000).
#include "data/dgear.h"
#include "data/records/voucherrecords.h"
#include "data/storage/database.h"
#include "shell/appcontext.h"
#include "barestatement.h"
#include "benchcompany.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace {

// Also sets how much there is to read: each round appends two lots of lines, so the read check in
// main() counts on 2 * kRounds lots.
constexpr int kRounds = 3;

// The voucher number of line i, as both sides write it.
void numberOf(int i, char (&buf)[16]) { std::snprintf(buf, sizeof buf, "2004/%07d", i / 10); }

// Returns lines per second, or -1 when a write or the commit fails. Voucher numbers restart at 0
// on each call, so the caller passes a journal of its own each time to keep the keys apart.
double appendThroughRecords(mvdata::Table &table, const QString &journal, int lines)
{
    TBizonylatTetelek rec(&table);
    QElapsedTimer t;
    t.start();
    // Begun after the clock starts, so that opening and committing the transaction count in the
    // figure, as they do in appendBare().
    mvdata::Transaction tx(*table.database());
    char number[16];
    for (int i = 0; i < lines; ++i) {
        numberOf(i, number);
        rec.Clear();
        rec.rec.EV = 2004;
        rec.rec.NAPLOJEL = journal;
        rec.rec.BIZONYSZAM = QString::fromLatin1(number);
        rec.rec.TETELSORSZ = int16_t(i % 10 + 1);
        rec.rec.TARTOZIK = QStringLiteral("311");
        rec.rec.KOVETEL = QStringLiteral("911");
        rec.rec.FORINTOSSZ = Money::fromInt(1000 + i % 977);
        rec.rec.DEVIZAOSSZ = rec.rec.FORINTOSSZ;
        rec.rec.SZOVEG = QStringLiteral("Értékesítés árbevétele");
        if (!rec.Write(false)) {
            std::fprintf(stderr, "append failed: %s\n", qPrintable(table.errorText()));
            return -1;
        }
    }
    if (!tx.commit()) return -1;
    return lines / (t.nsecsElapsed() / 1e9);
}

// The same rows as appendThroughRecords(), with the same return values. Texts are bound without a
// copy (SQLITE_STATIC), so `journal` and `number` must stay unchanged until run() has stepped the
// row.
double appendBare(sqlite3 *db, const char *journal, int lines)
{
    BareStatement ins(db, "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, KAPCSEV, KAPCSNAPLO, "
                          "KAPCSBIZSZ, TARTOZIK, KOVETEL, FORINTOSSZ, DEVIZAOSSZ, DEVIZANEM, DEVIZAOSZ2, DEVIZANEM2, "
                          "ARFOLYAM, SZOVEG, KTSGVISELO, PARTNER, TELEPHELY, FUGGOTETEL, IRANY) "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Prepared before the clock starts, so the figure covers binding, stepping and the transaction
    // but not the preparing.
    if (!ins.isValid()) return -1;
    QElapsedTimer t;
    t.start();
    // SQLite does not nest BEGIN, so this needs the record side's transaction on the same
    // connection to be over.
    if (!bareExec(db, "BEGIN IMMEDIATE")) return -1;
    char number[16];
    for (int i = 0; i < lines; ++i) {
        numberOf(i, number);
        // Bound as units, ten thousand to one, to match Money::fromInt() on the record side: i = 5
        // gives 1005, bound as 10050000.
        const long long amount = (1000LL + i % 977) * 10000;
        ins.integer(1, 2004);
        ins.text(2, journal);
        ins.text(3, number);
        ins.integer(4, i % 10 + 1);
        // The record side leaves this and the other columns it does not set to Clear(); here each
        // has to be bound, or it would go in as NULL. Bind positions follow the column list of the
        // INSERT, 1 to 21.
        ins.integer(5, 0);
        ins.text(6, "");
        ins.text(7, "");
        ins.text(8, "311");
        ins.text(9, "911");
        ins.integer(10, amount);
        ins.integer(11, amount);
        ins.text(12, "HUF");
        ins.integer(13, 0);
        ins.text(14, "HUF");
        ins.integer(15, 10000);
        ins.text(16, "Értékesítés árbevétele");
        ins.text(17, "");
        ins.text(18, "");
        ins.integer(19, 0);
        ins.integer(20, 0);
        ins.integer(21, 1);
        // run() also resets the statement, without which the next line's binds would be refused.
        // The message is printed before the ROLLBACK, which would replace the connection's last
        // error.
        if (!ins.run()) {
            std::fprintf(stderr, "bare append failed: %s\n", sqlite3_errmsg(db));
            bareExec(db, "ROLLBACK");
            return -1;
        }
    }
    if (!bareExec(db, "COMMIT")) return -1;
    return lines / (t.nsecsElapsed() / 1e9);
}

// Walks the whole table, not just one round's lines. `sum` adds up the amounts and text lengths,
// which makes use of the decoded values and gives main() something to compare with readBare().
double readThroughRecords(mvdata::Table &table, qint64 &count, qint64 &sum)
{
    TBizonylatTetelek rec(&table);
    // The ORDER BY in readBare() has to be kept in step with this index by hand: count and sum
    // come out the same in any order, so main() would not notice a difference.
    table.setIndexName(QStringLiteral("BIZONYLAT"));
    QElapsedTimer t;
    t.start();
    count = sum = 0;
    for (table.first(); !table.eof(); table.next()) {
        if (!rec.Read()) return -1;
        sum += rec.rec.FORINTOSSZ.units() + rec.rec.SZOVEG.size();
        ++count;
    }
    return count / (t.nsecsElapsed() / 1e9);
}

QString textAt(sqlite3_stmt *st, int column)
{
    // The text belongs to SQLite and lasts only until the next step, so it is decoded into a
    // QString of its own here. A NULL column gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)), sqlite3_column_bytes(st, column));
}

// Fills every field of the record although only two go into `sum`, so that the decoding is paid
// for as in the record class.
double readBare(sqlite3 *db, qint64 &count, qint64 &sum)
{
    BareStatement sel(db, "SELECT rowid, EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ, TARTOZIK, "
                          "KOVETEL, FORINTOSSZ, DEVIZAOSSZ, DEVIZANEM, DEVIZAOSZ2, DEVIZANEM2, ARFOLYAM, SZOVEG, KTSGVISELO, "
                          "PARTNER, TELEPHELY, FUGGOTETEL, IRANY FROM main.BizonylatTetelek "
                          "ORDER BY EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, rowid");
    if (!sel.isValid()) return -1;
    sqlite3_stmt *st = sel.get();
    QElapsedTimer t;
    t.start();
    count = sum = 0;
    TBizonylatTetelRecord r;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Column 0 is the rowid, selected but not stored, so the fields start at 1 and have the
        // same numbers as the binds in appendBare().
        r.EV = int16_t(sqlite3_column_int64(st, 1));
        r.NAPLOJEL = textAt(st, 2);
        r.BIZONYSZAM = textAt(st, 3);
        r.TETELSORSZ = int16_t(sqlite3_column_int64(st, 4));
        r.KAPCSEV = int16_t(sqlite3_column_int64(st, 5));
        r.KAPCSNAPLO = textAt(st, 6);
        r.KAPCSBIZSZ = textAt(st, 7);
        r.TARTOZIK = textAt(st, 8);
        r.KOVETEL = textAt(st, 9);
        r.FORINTOSSZ = Money::fromUnits(sqlite3_column_int64(st, 10));
        r.DEVIZAOSSZ = Money::fromUnits(sqlite3_column_int64(st, 11));
        r.DEVIZANEM = textAt(st, 12);
        r.DEVIZAOSZ2 = Money::fromUnits(sqlite3_column_int64(st, 13));
        r.DEVIZANEM2 = textAt(st, 14);
        r.ARFOLYAM = Money::fromUnits(sqlite3_column_int64(st, 15));
        r.SZOVEG = textAt(st, 16);
        r.KTSGVISELO = textAt(st, 17);
        r.PARTNER = textAt(st, 18);
        r.TELEPHELY = uint8_t(sqlite3_column_int64(st, 19));
        r.FUGGOTETEL = uint8_t(sqlite3_column_int64(st, 20));
        r.IRANY = sqlite3_column_int64(st, 21) != 0;
        sum += r.FORINTOSSZ.units() + r.SZOVEG.size();
        ++count;
    }
    sqlite3_reset(st);
    return count / (t.nsecsElapsed() / 1e9);
}

void figure(QTextStream &out, const char *name, double value, const char *unit)
{
    out << name << ' ' << qRound64(value) << ' ' << unit << '\n' << Qt::flush;
}

// Both values are rates, so below 1 means the layer is slower: 150000 over 200000 prints 0.75.
void ratio(QTextStream &out, const char *name, double layer, double bare)
{
    out << name << ' ' << QString::number(layer / bare, 'f', 2) << " ratio\n" << Qt::flush;
}

} // namespace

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
    out << "open_ms " << QString::number(median(opens), 'f', 2) << " ms\n" << Qt::flush;

    mvdata::Table &table = gear.DB_BizTetel;
    // Taken after the last OpenCompany(), so that the bare side works on the connection the layer
    // is using now.
    sqlite3 *db = gear.database().handle();
    double append = 0, bareAppend = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Journals L0, B0, L1, B1 and so on keep each side's lines apart in every round, as both
        // write the same voucher and line numbers.
        const QByteArray journal = QByteArray("L") + QByteArray::number(round);
        const QByteArray bareJournal = QByteArray("B") + QByteArray::number(round);
        const double a = appendThroughRecords(table, QString::fromLatin1(journal), lines);
        const double b = appendBare(db, bareJournal.constData(), lines);
        if (a < 0 || b < 0) return 1;
        // The figures are rates, so the best round is the largest one. The two sides may have
        // their best in different rounds.
        append = qMax(append, a);
        bareAppend = qMax(bareAppend, b);
    }
    figure(out, "append_lines_per_s", append, "lines/s");
    figure(out, "bare_append_lines_per_s", bareAppend, "lines/s");
    ratio(out, "append_ratio", append, bareAppend);

    // Reading starts only when all the appending is done, so every round and both sides go over
    // the same rows.
    double read = 0, bareRead = 0;
    for (int round = 0; round < kRounds; ++round) {
        qint64 n = 0, sum = 0, bareN = 0, bareSum = 0;
        const double a = readThroughRecords(table, n, sum);
        const double b = readBare(db, bareN, bareSum);
        if (a < 0 || b < 0) return 1;
        // With 100000 lines at least 600000 must come back (two sides, three rounds). More is
        // accepted, as long as both reads agree on the count and the sum. The cast keeps the
        // product out of int range trouble.
        if (n != bareN || sum != bareSum || n < qint64(lines) * 2 * kRounds) {
            std::fprintf(stderr, "the two reads differ: %lld/%lld lines\n", static_cast<long long>(n),
                         static_cast<long long>(bareN));
            return 1;
        }
        read = qMax(read, a);
        bareRead = qMax(bareRead, b);
    }
    figure(out, "read_lines_per_s", read, "lines/s");
    figure(out, "bare_read_lines_per_s", bareRead, "lines/s");
    ratio(out, "read_ratio", read, bareRead);
    return 0;
}
