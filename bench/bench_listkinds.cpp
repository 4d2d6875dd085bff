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
// At 4N each kind is also opened as its filter dialog opens it (its defaults: the year's dates,
// the dialog's order, and the journal or account the dialog asks for), in every order it
// offers, and its main statement read as the result grid reads it:
//
//   first_<kind>_<order>_<4N>_ms        the first screen (45 rows) through the grid's reader,
//                                       the middle of three runs
//   bare_first_<kind>_<order>_<4N>_ms   the same statement's first 45 rows with the C API
//   first_<kind>_<order>_<4N>_ratio     the first over the second
//   whole_<kind>_<order>_<4N>_ms        the whole main statement through the grid's reader
//   bare_whole_<kind>_<order>_<4N>_ms   the same with the C API
//   whole_<kind>_<order>_<4N>_rows      its rows
// A first screen near the whole list's time is a statement that reads the whole selection
// before its first row (a sort no index serves): its wait window stands until then.
//
// The books: N vouchers of 2025 taken by turns from four journals, each with two posting lines
// and a partner: cash vouchers (P, a receipt 3811/911 or a payment 521/3811), bank vouchers
// (B, 384/311), sales invoices (V, 311/911 and 311/467 with a VAT line) and purchase invoices
// (SZ, 521/454 and 466/454 with a VAT line); N/4 partners, N/20 cost bearers.
//
// Arguments: N (5000 by default); then the kind's name to run that kind alone (its first screens
// too, each named <kind>_<order>). With MV_BENCH_PLANS set, each statement and its plan are
// written to stderr; MV_BENCH_CACHE_MB=<n> sets the connection's page cache to n MB.
#include "reports/analyticsfilterdlglogic.h"
#include "reports/gridfill.h"
#include "reports/ledgerfilterlogic.h"
#include "reports/listfilterlogic.h"
#include "reports/listkinds.h"
#include "reports/listqueries.h"
#include "reports/trialbalance.h"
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
#include <limits>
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

// One statement stepped with the C API, every column of its first `limit` rows read (every row
// for a negative limit): false when it does not run.
bool bareRows(sqlite3 *db, const reports::TSqlText &text, long long limit, long long *rows = nullptr)
{
    BareStatement st(db, text.sql.toUtf8().constData());
    if (!st.isValid()) return false;
    sqlite3_stmt *h = st.get();
    int i = 1;
    for (const QVariant &v : text.binds) {
        if (v.typeId() == QMetaType::QString) sqlite3_bind_text(h, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else if (v.typeId() == QMetaType::QDate)
            sqlite3_bind_text(h, i, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else if (v.typeId() == QMetaType::Bool) sqlite3_bind_int(h, i, v.toBool() ? 1 : 0);
        else sqlite3_bind_int64(h, i, v.toLongLong());
        ++i;
    }
    const int columns = sqlite3_column_count(h);
    long long n = 0, bytes = 0;
    int rc;
    while ((limit < 0 || n < limit) && (rc = sqlite3_step(h)) == SQLITE_ROW) {
        ++n;
        for (int c = 0; c < columns; ++c) {
            (void)sqlite3_column_text(h, c);
            bytes += sqlite3_column_bytes(h, c);
        }
    }
    if (rows) *rows = n;
    return (limit >= 0 && n == limit) || rc == SQLITE_DONE;
}

// The same statements stepped with the C API, every column of every row read.
double bareMs(sqlite3 *db, const reports::TListQueries &q)
{
    QElapsedTimer t;
    t.start();
    for (const reports::TSqlText *text : statementsOf(q))
        if (!bareRows(db, *text, -1)) return -1;
    return t.nsecsElapsed() / 1e6;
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

// ---- First screens --------------------------------------------------------------------------

// The rows of the result grid's first screen (a maximised grid of a 1080-line screen).
constexpr int ScreenRows = 45;

// A kind in one of its orders as its filter dialog opens it.
struct Opened {
    std::string name;
    TListaData data;
};

std::vector<Opened> openedKinds(int year)
{
    std::vector<Opened> out;
    auto add = [&](const char *kind, int order, int listKind, const std::function<void(TListaData &)> &setUp) {
        Opened o;
        o.name = std::string(kind) + "_" + std::to_string(order);
        o.data.CompanyName = QStringLiteral("Bench Kft.");
        o.data.ListKind = listKind;
        setUp(o.data);
        out.push_back(std::move(o));
    };
    const QDate today(year, 12, 31);
    add("chart", 0, reports::KindChartOfAccounts, [&](TListaData &d) { d.Szamlatukor.EV = year; });
    add("events", 0, reports::KindEconomicEvents, [](TListaData &) {});
    add("cost_bearers", 0, reports::KindCostBearers, [](TListaData &) {});
    for (int order : {0, 1}) add("partners", order, reports::KindPartners, [&](TListaData &d) { d.Partner.SORREND = order; });
    add("currencies", 0, reports::KindCurrencies, [](TListaData &) {});
    for (int order : {0, 1, 2})
        add("vouchers", order, reports::KindVouchers, [&](TListaData &d) {
            reports::ResetVoucherFilter(d.BizonylatLista, year);
            d.BizonylatLista.SORREND = order;
        });
    for (int order : {0, 1})
        add("bank_vouchers", order, reports::KindBankVouchers, [&](TListaData &d) {
            reports::ResetVoucherFilter(d.BankLista, year);
            d.BankLista.NAPLOJEL = QStringLiteral("B");
            d.BankLista.SORREND = order;
        });
    for (int order = 0; order <= 5; ++order) {
        add("ledger_card", order, reports::KindLedgerCard, [&](TListaData &d) {
            reports::ResetJournalListParameters(d.Karton, year);
            d.Karton.SZAMLASZAM1 = 311;
            d.Karton.SZAMLASZAM2 = 3119;
            d.Karton.RENDEZETTSEG = order;
        });
        add("journal", order, reports::KindJournal, [&](TListaData &d) {
            reports::ResetJournalListParameters(d.Naplo, year);
            d.Naplo.RENDEZETTSEG = order;
        });
        add("cost_bearer_analytics", order, reports::KindCostBearerAnalytics, [&](TListaData &d) {
            reports::ResetJournalListParameters(d.KtsgvAnalitika, year);
            d.KtsgvAnalitika.RENDEZETTSEG = order;
        });
    }
    for (int order = 0; order <= 4; ++order)
        for (const int kind : {int(reports::KindCashList), int(reports::KindCashReport)})
            add(kind == reports::KindCashList ? "cash_list" : "cash_report", order, kind, [&](TListaData &d) {
                TPenztarListaParameter &p = d.Penztar;
                reports::ResetVoucherFilter(p, year);
                p.NAPLOJEL = QStringLiteral("P");
                p.SZAMLASZAM1 = 381;
                p.SZAMLASZAM2 = 3819;
                p.IRANY = 3;
                p.SORREND = order;
            });
    for (int order = 1; order <= 7; ++order)
        add("voucher_register", order, reports::KindVoucherRegister, [&](TListaData &d) {
            reports::ResetReconciliationParameters(d.EgyeztetBizonylat, year);
            d.EgyeztetBizonylat.SORREND = order;
        });
    add("trial_balance", 0, reports::KindTrialBalance, [&](TListaData &d) { reports::ResetTrialBalanceParameters(d.FokonyviKivonat, year); });
    for (int order = 0; order <= 5; ++order) {
        add("customer_analytics", order, reports::KindPartnerAnalytics, [&](TListaData &d) {
            reports::ResetAnalyticsParameters(d.VSZAnalitika, reports::KindPartnerAnalytics, year, today);
            d.VSZAnalitika.SZAMLASZAM_A = 311;
            d.VSZAnalitika.RENDEZETTSEG = order;
        });
        add("subcontractor_analytics", order, reports::KindSubcontractorAnalytics, [&](TListaData &d) {
            reports::ResetAnalyticsParameters(d.VSZAnalitika, reports::KindSubcontractorAnalytics, year, today);
            d.VSZAnalitika.SZAMLASZAM_A = 454;
            d.VSZAnalitika.RENDEZETTSEG = order;
        });
    }
    add("vat_list", 0, reports::KindVatList, [&](TListaData &d) { vatYear(d, reports::KindVatList); });
    add("vat_types", 0, reports::KindVatTypes, [&](TListaData &d) { d.AFATipus.EV = year; });
    add("vat_rows", 0, reports::KindVatRows, [&](TListaData &d) { d.AFATipus.EV = year; });
    for (int order = 0; order <= 2; ++order) {
        add("eu_sales", order, reports::KindEuSales, [&](TListaData &d) { vatYear(d, reports::KindEuSales); d.AFALista.SORREND = order; });
        add("eu_purchases", order, reports::KindEuPurchases,
            [&](TListaData &d) { vatYear(d, reports::KindEuPurchases); d.AFALista.SORREND = order; });
    }
    return out;
}

// The main statement read through the result grid's reader up to `count` rows: milliseconds,
// -1 when it failed.
double gridMs(mvdata::CompanyDatabase &db, const reports::TSqlText &main, int count, long long *rows)
{
    QElapsedTimer t;
    t.start();
    reports::TGridFill fill(db, main);
    reports::TGridRows read;
    if (!fill.ReadUntil(read, count)) {
        std::fprintf(stderr, "grid read failed: %s\n", qPrintable(fill.Error()));
        return -1;
    }
    *rows = read.rows.size();
    return t.nsecsElapsed() / 1e6;
}

double bareFirstMs(sqlite3 *db, const reports::TSqlText &main, long long limit)
{
    QElapsedTimer t;
    t.start();
    return bareRows(db, main, limit) ? t.nsecsElapsed() / 1e6 : -1;
}

// Every kind in every order with its dialog's parameters at the company's size. False when a
// statement failed.
bool firstScreens(mvdata::CompanyDatabase &db, int vouchers, const std::string &only)
{
    bool ok = true;
    for (const Opened &o : openedKinds(2025)) {
        if (!only.empty() && o.name.rfind(only, 0) != 0) continue;
        const reports::TSqlText main = reports::BuildListQueries(o.data).Main;
        if (main.isEmpty()) continue;
        if (qEnvironmentVariableIsSet("MV_BENCH_PLANS")) {
            reports::TListQueries one;
            one.Main = main;
            printPlans(db.handle(), o.name.c_str(), one);
        }
        std::vector<double> first, bareFirst;
        long long rows = 0;
        for (int run = 0; run < 3; ++run) {
            first.push_back(gridMs(db, main, ScreenRows, &rows));
            bareFirst.push_back(bareFirstMs(db.handle(), main, ScreenRows));
        }
        long long all = 0;
        const double whole = gridMs(db, main, std::numeric_limits<int>::max(), &all);
        const double bareWhole = bareFirstMs(db.handle(), main, -1);
        if (*std::min_element(first.begin(), first.end()) < 0 || *std::min_element(bareFirst.begin(), bareFirst.end()) < 0
            || whole < 0 || bareWhole < 0) {
            std::fprintf(stderr, "%s failed\n", o.name.c_str());
            ok = false;
            continue;
        }
        const double f = median(first), b = median(bareFirst);
        const char *n = o.name.c_str();
        std::printf("first_%s_%d_ms %.1f ms\n", n, vouchers, f);
        std::printf("bare_first_%s_%d_ms %.1f ms\n", n, vouchers, b);
        std::printf("first_%s_%d_ratio %.2f x\n", n, vouchers, b > 0 ? f / b : 0.0);
        std::printf("whole_%s_%d_ms %.1f ms\n", n, vouchers, whole);
        std::printf("bare_whole_%s_%d_ms %.1f ms\n", n, vouchers, bareWhole);
        std::printf("whole_%s_%d_rows %lld rows\n", n, vouchers, all);
        std::fflush(stdout);
    }
    return ok;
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
        if (vouchers == 4 * n && !firstScreens(db, vouchers, only)) ok = false;
    }
    return ok ? 0 : 1;
}
