/*
 * Prints chosen vouchers of one year and journal by building two bound queries, one for voucher
 * heads and one for their lines, and feeding the opened results to the general list run. The
 * public print functions turn their input into a number list and share one path: check the
 * database, disable the calling window, prepare the run, then show its document in the preview.
 * The queries must be open in the run's Result before the run starts, and the run must stay alive
 * while the preview shows its document.
 */
#include "reports/voucherprint.h"

#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "reports/reportsql.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/storage/query.h"
#include "printing/previewform.h"
#include "shell/appcontext.h"
#include "shell/progress.h"

#include <QApplication>
#include <QPointer>

namespace reports {

namespace {

// "(N.BIZONYSZAM=? OR ...)" over the numbers, each bound.
void numberCondition(TSqlText &q, const char *column, const QStringList &numbers)
{
    // The column name goes into the SQL text itself, so it must be a fixed name from the code. Two
    // numbers give " AND (B.BIZONYSZAM=? OR B.BIZONYSZAM=?)"; an empty list would leave "()",
    // which is not valid SQL, so callers pass at least one number.
    q.t(" AND (");
    for (int i = 0; i < numbers.size(); ++i) {
        if (i) q.t(" OR ");
        q.t(column).t("=").v(numbers[i]);
    }
    q.t(")");
}

bool open(std::unique_ptr<mvdata::Query> &query, mvdata::CompanyDatabase &db, const TSqlText &sql, QString &error)
{
    query = std::make_unique<mvdata::Query>(&db);
    query->setSql(sql.sql, sql.binds);
    if (query->open()) return true;
    // The error text has to be taken before the query object is destroyed. A failed open leaves
    // the pointer null.
    error = query->errorText();
    query.reset();
    return false;
}

} // namespace

QStringList VoucherNumberList(const QString &numbers)
{
    // Splitting "12,13," gives a last empty piece, which is dropped, leaving 12 and 13. An empty
    // text splits into one empty piece and so ends as an empty list, while "12,,13" keeps its
    // empty middle piece.
    QStringList out = numbers.split(u',');
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

bool PrepareVoucherPrint(TListaData &data, TListQueryResult &result, mvdata::CompanyDatabase &db, int year,
                         const QString &journal, const QStringList &numbers)
{
    data.ListKind = KindVouchers;
    data.VoucherPrint = true;
    data.PageLayout = 1;
    // A fresh parameter record keeps the filters of an earlier list out of this print.
    data.BizonylatLista = TBizonylatListaParameter();
    data.BizonylatLista.EV = year;
    data.BizonylatLista.NAPLOJEL = journal;
    result = TListQueryResult();

    TSqlText &heads = result.sql.Main;
    heads.t("SELECT B.EV, B.NAPLOJEL, N.NAPLONEV, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, "
            "B.TELJESKELT, B.DEVIZANEM, B.IRANY, B.STORNO\nFROM ")
        .t(Table("BizonylatFej")).t(" AS B, ").t(Table("Naplok")).t(" AS N\n");
    // The journal is joined by year as well as by code, so a voucher gives a head row only if its
    // journal exists in that same year.
    heads.t("WHERE B.NAPLOJEL=N.NAPLOJEL AND B.EV=N.EV AND B.EV=").v(year).t(" AND B.NAPLOJEL=").v(journal);
    numberCondition(heads, "B.BIZONYSZAM", numbers.isEmpty() ? QStringList{QString()} : numbers);
    heads.t("\nORDER BY B.EV, B.NAPLOJEL, B.BIZONYSZAM");

    TSqlText &lines = result.sql.Lista2;
    // The left join keeps lines that have no matching partner; their PARTNERNEV is then null.
    lines.t("SELECT BT.EV, BT.BIZONYSZAM, BT.NAPLOJEL, BT.TETELSORSZ, BT.KAPCSEV, BT.KAPCSNAPLO, BT.KAPCSBIZSZ, "
            "BT.TARTOZIK, BT.KOVETEL, BT.FORINTOSSZ, BT.DEVIZAOSSZ, BT.SZOVEG, BT.KTSGVISELO, BT.PARTNER, "
            "P.NEV AS PARTNERNEV, BT.TELEPHELY FROM ")
        .t(Table("BizonylatTetelek")).t(" AS BT LEFT JOIN ").t(Table("PartnerTorzs"))
        .t(" AS P ON P.PARTNER=BT.PARTNER AND P.TELEPHELY=BT.TELEPHELY\n");
    lines.t("WHERE BT.EV=").v(year).t(" AND BT.NAPLOJEL=").v(journal);
    numberCondition(lines, "BT.BIZONYSZAM", numbers.isEmpty() ? QStringList{QString()} : numbers);
    // Year and journal are fixed by the condition, so sorting by voucher number first puts the
    // lines in the same voucher order as the heads.
    lines.t("\nORDER BY BT.BIZONYSZAM, BT.TETELSORSZ");

    // The second query is not opened when the first fails, so the error text belongs to the query
    // that stopped the work.
    return open(result.ListaQ, db, heads, result.error) && open(result.Lista2Q, db, lines, result.error);
}

std::unique_ptr<TListRun> RunVoucherPrint(TListaData &data, mvdata::CompanyDatabase &db, const TSetupData &setup,
                                          int year, const QString &journal, const QStringList &numbers)
{
    auto run = std::make_unique<TListRun>(data, db);
    run->ApplySetup(setup);
    if (!PrepareVoucherPrint(data, run->Result, db, year, journal, numbers)) return nullptr;
    run->ShowProgressWindow = false;
    const TListRunOutcome outcome = run->Run();
    // A run without rows also counts as success, and its document is returned to be shown.
    if (outcome != TListRunOutcome::Printed && outcome != TListRunOutcome::NoRows) return nullptr;
    return run;
}

namespace {

void printNumbers(int year, const QString &journal, const QStringList &numbers, QWidget *parent)
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen()) return;
    // The caller's window waits while the print is prepared and is usable again afterwards,
    // whatever happened.
    QPointer<QWidget> caller = parent ? parent->window() : QApplication::activeWindow();
    // The destructor enables the window again on every way out, early returns and exceptions
    // included. The QPointer turns null if the window is destroyed meanwhile, which is why it is
    // tested first.
    struct Enable {
        QPointer<QWidget> &w;
        ~Enable()
        {
            if (w) w->setEnabled(true);
        }
    } enable{caller};
    if (caller) caller->setEnabled(false);

    // Declared before the run, so it is destroyed after it.
    TListaData data;
    PrepareListData(data, KindVouchers, CompanyData());
    ShowProgress(QStringLiteral("A bizonylat nyomtatásának előkészítése folyamatban.\r\nSzíves türelmét kérjük."),
                 QStringLiteral("Feldolgozás"), ProgressOptions{});
    std::unique_ptr<TListRun> run = RunVoucherPrint(data, gear->database(), SetupData(), year, journal, numbers);
    // The progress window is closed before the result is tested, so that it does not stay open
    // when the preparation failed.
    CloseProgress();
    if (!run) return;
    // The window is enabled before the preview opens, as exec returns only once the preview is
    // closed; the later call in the destructor then changes nothing.
    if (caller) caller->setEnabled(true);
    TPreviewForm preview(parent);
    if (preview.PrepareDocument(&run->Printer.Document, QString())) preview.exec();
}

} // namespace

void PrintVouchers(int year, const QString &journal, const QString &numberList, QWidget *parent)
{
    printNumbers(year, journal, VoucherNumberList(numberList), parent);
}

void PrintVoucher(int year, const QString &journal, const QString &number, QWidget *parent)
{
    // The number is passed on whole, so a comma within it does not split it.
    printNumbers(year, journal, {number}, parent);
}

} // namespace reports
