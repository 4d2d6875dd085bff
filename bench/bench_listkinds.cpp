// The queries of every list kind at two sizes of the books, each beside the same statements
// stepped with the bare SQLite C API. One line a figure, as "name value unit":
//
//   <kind>_<n>_ms        the kind's statements (the main one and every auxiliary one it has,
//                        the cash lists' opening and prior-movement ones among them) opened
//                        through the program's query layer, every row read into memory, at the
//                        company of n vouchers
//   bare_<kind>_<n>_ms   the same statements with the same values stepped to their end with the
//                        C API, every column of every row read
//   <kind>_<n>_ratio     the first over the second
//   <kind>_growth        the time at 4N over the time at N: near 4 when the kind grows with its
//                        rows; far above 4 means a statement does work per row times rows
//   bare_<kind>_growth   the same for the bare stepping: what the statements themselves do
//   (each time the middle of three runs)
//   <kind>_rows_<n>      the rows the statements gave (they grow with the books for the
//                        voucher-based kinds; the master-table kinds read the same tables at
//                        both sizes, their growth near 1)
//
// The books: N vouchers of 2025 taken by turns from four journals, each with two posting lines
// and a partner: cash vouchers (P, a receipt 3811/911 or a payment 521/3811), bank vouchers
// (B, 384/311), sales invoices (V, 311/911 and 311/467 with a VAT line) and purchase invoices
// (SZ, 521/454 and 466/454 with a VAT line); N/4 partners, N/20 cost bearers.
//
// Arguments: N (5000 by default); then the kind's name to run that kind alone. With
// MV_BENCH_PLANS set, each statement and its plan are written to stderr; MV_BENCH_CACHE_MB=<n>
// sets the connection's page cache to n MB.
#include "reports/listkinds.h"
#include "reports/listqueries.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "barestatement.h"
#include "benchcompany.h"
#include "benchstats.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The books described above, in one transaction.
bool fillBooks(sqlite3 *db, int vouchers)
{
    BareStatement partner(db, "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY, NEV, SZEKVAROS, ADOSZAM) "
                              "VALUES (?, 0, ?, 'Budapest', '12345678-2-41')");
    BareStatement bearer(db, "INSERT INTO main.Koltsegviselok (KTSGVISELO, SZOVEG) VALUES (?, ?)");
    BareStatement head(db, "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, "
                           "AFADATUM, FIZETHATAR, ROGZITES, PARTNER, IRANY, AFABRUTTO, AFANETTO, AFAOSSZEG) "
                           "VALUES (2025, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    BareStatement line(db, "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                           "FORINTOSSZ, SZOVEG, PARTNER, KTSGVISELO) VALUES (2025, ?, ?, ?, ?, ?, ?, 'Tétel', ?, ?)");
    BareStatement vat(db, "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, TETELSORSZ, TELJESKELT, "
                          "AFADATUM, AFATIPUS, AFABEVSOR1, AFA_SZAZ, NETTO, AFAOSSZEG, BRUTTO) "
                          "VALUES (2025, ?, ?, ?, 1, ?, ?, 501, ?, 270000, ?, ?, ?)");
    if (!partner.isValid() || !bearer.isValid() || !head.isValid() || !line.isValid() || !vat.isValid()
        || !bareExec(db, "BEGIN IMMEDIATE"))
        return false;
    const int partners = std::max(1, vouchers / 4), bearers = std::max(1, vouchers / 20);
    char code[32], name[64];
    for (int i = 0; i < partners; ++i) {
        std::snprintf(code, sizeof code, "P%06d", i);
        std::snprintf(name, sizeof name, "Partner %06d Kft.", (i * 7919) % partners);
        partner.text(1, code);
        partner.text(2, name);
        if (!partner.run()) return false;
    }
    for (int i = 0; i < bearers; ++i) {
        std::snprintf(code, sizeof code, "K%05d", i);
        std::snprintf(name, sizeof name, "Munkaszám %05d", i);
        bearer.text(1, code);
        bearer.text(2, name);
        if (!bearer.run()) return false;
    }
    struct Journal {
        const char *code, *debit1, *credit1, *debit2, *credit2, *vatRow;
    };
    static const Journal journals[] = {{"P", "3811", "911", "521", "3811", nullptr},
                                       {"B", "384", "311", "384", "311", nullptr},
                                       {"V", "311", "911", "311", "467", "05"},
                                       {"SZ", "521", "454", "466", "454", "65"}};
    char number[32], date[16], due[16], recorded[32], partnerCode[32], bearerCode[32];
    for (int i = 0; i < vouchers; ++i) {
        const Journal &j = journals[i % 4];
        // Numbers not in the order the vouchers are stored; dates over the whole year.
        std::snprintf(number, sizeof number, "%s%07d", j.code, int((i * 7919LL) % vouchers));
        std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
        std::snprintf(due, sizeof due, "2025-%02d-%02d", 1 + (i + 1) % 12, 1 + i % 28);
        std::snprintf(recorded, sizeof recorded, "2025-12-31 %07d", i);
        std::snprintf(partnerCode, sizeof partnerCode, "P%06d", i % partners);
        std::snprintf(bearerCode, sizeof bearerCode, "K%05d", i % bearers);
        const long long net = (10000LL + i % 977) * 10000, tax = net * 27 / 100;
        // A cash voucher is a receipt or a payment by turns.
        const bool payment = i % 4 == 0 && (i / 4) % 2 == 1;
        head.text(1, j.code);
        head.text(2, number);
        head.text(3, number);
        for (int d = 4; d <= 6; ++d) head.text(d, date);
        head.text(7, due);
        head.text(8, recorded);
        head.text(9, partnerCode);
        head.integer(10, payment ? 0 : 1);
        head.integer(11, net + tax);
        head.integer(12, net);
        head.integer(13, tax);
        if (!head.run()) return false;
        for (int l = 1; l <= 2; ++l) {
            line.text(1, j.code);
            line.text(2, number);
            line.integer(3, l);
            const bool first = l == 1;
            if (payment) {
                line.text(4, "521");
                line.text(5, "3811");
            } else {
                line.text(4, first ? j.debit1 : j.debit2);
                line.text(5, first ? j.credit1 : j.credit2);
            }
            line.integer(6, first ? net : tax);
            line.text(7, partnerCode);
            line.text(8, bearerCode);
            if (!line.run()) return false;
        }
        if (j.vatRow) {
            vat.text(1, j.code);
            vat.text(2, number);
            vat.text(3, number);
            vat.text(4, date);
            vat.text(5, date);
            vat.text(6, j.vatRow);
            vat.integer(7, net);
            vat.integer(8, tax);
            vat.integer(9, net + tax);
            if (!vat.run()) return false;
        }
    }
    return bareExec(db, "COMMIT");
}

// The statements of a kind that it runs against the books.
std::vector<const reports::TSqlText *> statementsOf(const reports::TListQueries &q)
{
    std::vector<const reports::TSqlText *> out;
    for (const reports::TSqlText *t : {&q.Main, &q.Lista2, &q.Lista3, &q.Lista4, &q.CashOpening, &q.CashPrior})
        if (!t->isEmpty()) out.push_back(t);
    return out;
}

// Through the program's query layer, every row read into memory: milliseconds, rows.
double programMs(mvdata::CompanyDatabase &db, const reports::TListQueries &q, long long *rows)
{
    QElapsedTimer t;
    t.start();
    *rows = 0;
    for (const reports::TSqlText *text : statementsOf(q)) {
        mvdata::Query query(&db);
        query.setSql(text->sql, text->binds);
        if (!query.open()) {
            std::fprintf(stderr, "query failed: %s\n%s\n", qPrintable(query.errorText()), qPrintable(text->sql));
            return -1;
        }
        *rows += query.recordCount();
    }
    return t.nsecsElapsed() / 1e6;
}

// The same statements stepped with the C API, every column of every row read.
double bareMs(sqlite3 *db, const reports::TListQueries &q)
{
    QElapsedTimer t;
    t.start();
    long long bytes = 0;
    for (const reports::TSqlText *text : statementsOf(q)) {
        BareStatement st(db, text->sql.toUtf8().constData());
        if (!st.isValid()) return -1;
        sqlite3_stmt *h = st.get();
        int i = 1;
        for (const QVariant &v : text->binds) {
            if (v.typeId() == QMetaType::QString) sqlite3_bind_text(h, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else if (v.typeId() == QMetaType::QDate)
                sqlite3_bind_text(h, i, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else if (v.typeId() == QMetaType::Bool) sqlite3_bind_int(h, i, v.toBool() ? 1 : 0);
            else sqlite3_bind_int64(h, i, v.toLongLong());
            ++i;
        }
        const int columns = sqlite3_column_count(h);
        while (sqlite3_step(h) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) {
                (void)sqlite3_column_text(h, c);
                bytes += sqlite3_column_bytes(h, c);
            }
    }
    return bytes >= 0 ? t.nsecsElapsed() / 1e6 : -1;
}

// One kind's figures at one size: through the program and bare, each the middle of three runs
// taken by turns, so a loaded machine's pauses fall on one. False when a run failed.
struct KindTiming {
    long long rows = 0;
    double ms = 0, bare = 0;
};
bool timeKind(mvdata::CompanyDatabase &db, const reports::TListQueries &q, KindTiming *timing)
{
    std::vector<double> program, bareRuns;
    for (int run = 0; run < 3; ++run) {
        program.push_back(programMs(db, q, &timing->rows));
        bareRuns.push_back(bareMs(db.handle(), q));
    }
    if (*std::min_element(program.begin(), program.end()) < 0 || *std::min_element(bareRuns.begin(), bareRuns.end()) < 0)
        return false;
    timing->ms = median(program);
    timing->bare = median(bareRuns);
    return true;
}

// With MV_BENCH_PLANS in the environment: each statement of the kind with SQLite's plan for it
// and the time of its bare stepping on stderr, for finding the one that does not grow with its
// rows.
void printPlans(sqlite3 *db, const char *kind, const reports::TListQueries &q)
{
    for (const reports::TSqlText *text : statementsOf(q)) {
        std::fprintf(stderr, "-- %s\n%s\n", kind, qPrintable(text->sql));
        BareStatement st(db, ("EXPLAIN QUERY PLAN " + text->sql).toUtf8().constData());
        if (!st.isValid()) continue;
        for (int i = 1; i <= sqlite3_bind_parameter_count(st.get()); ++i) sqlite3_bind_null(st.get(), i);
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            std::fprintf(stderr, "   %s\n", reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 3)));
        reports::TListQueries one;
        one.Main = *text;
        std::fprintf(stderr, "   bare %.1f ms\n", bareMs(db, one));
    }
}

// The cash desk's account range in journal P over the second half of the year.
void cashDesk(TListaData &d, int kind)
{
    d.ListKind = kind;
    d.Penztar.EV = 2025;
    d.Penztar.NAPLOJEL = QStringLiteral("P");
    d.Penztar.SZAMLASZAM1 = 381;
    d.Penztar.SZAMLASZAM2 = 3819;
    d.Penztar.BDATUM1 = QDate(2025, 7, 1);
    d.Penztar.BDATUM2 = QDate(2025, 12, 31);
}

// The VAT list or an EU listing over the whole year.
void vatYear(TListaData &d, int kind)
{
    d.ListKind = kind;
    d.AFALista.EV = 2025;
    d.AFALista.ISZAK_TOL = QDate(2025, 1, 1);
    d.AFALista.ISZAK_IG = QDate(2025, 12, 31);
    d.AFALista.BENYUJTDAT = QDate(2026, 1, 20);
}

// Each kind with the filter a user would give it over the books above.
struct Kind {
    const char *name;
    std::function<void(TListaData &)> setUp;
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        {"chart", [](TListaData &d) { d.ListKind = reports::KindChartOfAccounts; d.Szamlatukor.EV = 2025; }},
        {"events", [](TListaData &d) { d.ListKind = reports::KindEconomicEvents; }},
        {"cost_bearers", [](TListaData &d) { d.ListKind = reports::KindCostBearers; }},
        {"partners", [](TListaData &d) { d.ListKind = reports::KindPartners; }},
        {"currencies", [](TListaData &d) { d.ListKind = reports::KindCurrencies; }},
        {"vouchers", [](TListaData &d) { d.ListKind = reports::KindVouchers; d.BizonylatLista.EV = 2025; }},
        {"bank_vouchers",
         [](TListaData &d) {
             d.ListKind = reports::KindBankVouchers;
             d.BankLista.EV = 2025;
             d.BankLista.NAPLOJEL = QStringLiteral("B");
             d.BankLista.TETELSOROK = true;
         }},
        {"ledger_card",
         [](TListaData &d) {
             d.ListKind = reports::KindLedgerCard;
             d.Karton.EV = 2025;
             d.Karton.SZAMLASZAM1 = 311;
             d.Karton.SZAMLASZAM2 = 3119;
         }},
        {"journal", [](TListaData &d) { d.ListKind = reports::KindJournal; d.Naplo.EV = 2025; }},
        {"cash_list", [](TListaData &d) { cashDesk(d, reports::KindCashList); }},
        {"cash_report", [](TListaData &d) { cashDesk(d, reports::KindCashReport); }},
        {"voucher_register", [](TListaData &d) { d.ListKind = reports::KindVoucherRegister; d.EgyeztetBizonylat.EV = 2025; }},
        {"trial_balance", [](TListaData &d) { d.ListKind = reports::KindTrialBalance; d.FokonyviKivonat.EV = 2025; }},
        {"customer_analytics",
         [](TListaData &d) {
             d.ListKind = reports::KindPartnerAnalytics;
             d.VSZAnalitika.EV = 2025;
             d.VSZAnalitika.SZAMLASZAM_A = 311;
             d.VSZAnalitika.SZAMLASZAM_B = 381;
         }},
        {"vat_list", [](TListaData &d) { vatYear(d, reports::KindVatList); }},
        {"cost_bearer_analytics", [](TListaData &d) { d.ListKind = reports::KindCostBearerAnalytics; d.KtsgvAnalitika.EV = 2025; }},
        {"subcontractor_analytics",
         [](TListaData &d) {
             d.ListKind = reports::KindSubcontractorAnalytics;
             d.VSZAnalitika.EV = 2025;
             d.VSZAnalitika.SZAMLASZAM_A = 454;
         }},
        {"vat_types", [](TListaData &d) { d.ListKind = reports::KindVatTypes; d.AFATipus.EV = 2025; }},
        {"vat_rows", [](TListaData &d) { d.ListKind = reports::KindVatRows; d.AFATipus.EV = 2025; }},
        {"eu_sales", [](TListaData &d) { vatYear(d, reports::KindEuSales); }},
        {"eu_purchases", [](TListaData &d) { vatYear(d, reports::KindEuPurchases); }},
    };
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    const std::string only = argc > 2 ? argv[2] : "";
    // The time of each kind at N, read when the same kind is measured at 4N.
    std::map<std::string, double> atN, bareAtN;
    bool ok = true;
    for (const int vouchers : {n, 4 * n}) {
        BenchCompany company;
        if (!company.open()) return 1;
        mvdata::CompanyDatabase &db = company.gear.database();
        if (!fillBooks(db.handle(), vouchers)) {
            std::fprintf(stderr, "cannot fill the books: %s\n", sqlite3_errmsg(db.handle()));
            return 1;
        }
        // MV_BENCH_CACHE_MB=<n>: the connection's page cache set to n MB, to tell the growth of
        // a statement from that of the reads its pages cost once the tables outgrow the cache.
        if (const int mb = qEnvironmentVariableIntValue("MV_BENCH_CACHE_MB"); mb > 0)
            bareExec(db.handle(), QByteArray("PRAGMA cache_size=-" + QByteArray::number(mb * 1024)).constData());
        for (const Kind &k : kinds()) {
            if (!only.empty() && only != k.name) continue;
            TListaData data;
            data.CompanyName = QStringLiteral("Bench Kft.");
            k.setUp(data);
            const reports::TListQueries q = reports::BuildListQueries(data);
            if (qEnvironmentVariableIsSet("MV_BENCH_PLANS")) printPlans(db.handle(), k.name, q);
            KindTiming timing;
            if (!timeKind(db, q, &timing)) {
                std::fprintf(stderr, "%s failed\n", k.name);
                ok = false;
                continue;
            }
            const double ms = timing.ms, bare = timing.bare;
            std::printf("%s_rows_%d %lld rows\n", k.name, vouchers, timing.rows);
            std::printf("%s_%d_ms %.1f ms\n", k.name, vouchers, ms);
            std::printf("bare_%s_%d_ms %.1f ms\n", k.name, vouchers, bare);
            std::printf("%s_%d_ratio %.2f x\n", k.name, vouchers, bare > 0 ? ms / bare : 0.0);
            if (vouchers == n) {
                atN[k.name] = ms;
                bareAtN[k.name] = bare;
            } else {
                std::printf("%s_growth %.2f x\n", k.name, atN[k.name] > 0 ? ms / atN[k.name] : 0.0);
                std::printf("bare_%s_growth %.2f x\n", k.name, bareAtN[k.name] > 0 ? bare / bareAtN[k.name] : 0.0);
            }
            std::fflush(stdout);
        }
    }
    return ok ? 0 : 1;
}
