// The cash list and the cash report on a fixture cash desk whose balances were worked out by
// hand: the balance carried in from the opening journal and the earlier vouchers, the running
// balance line by line and voucher by voucher, the receipt and payment numbering, the summary,
// and the option that prints only the lines where the cash goes below zero.
#include "reports/cashlists.h"
#include "reports/cashlistsdialog.h"
#include "reports/listexport.h"
#include "reports/listexportdialog.h"
#include "modaldialog.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "showactive.h"
#include "xlsxread.h"
#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "reports/resultgrid.h"
#include "reports/resultgridlogic.h"
#include "shell/conversions.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "matrixbytes.h"
#include "mixedyear.h"
#include "printing/matrixprinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QMap>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace reports;

namespace {

Money ft(qint64 forint) { return Money::fromInt(forint); }
QString amount(qint64 forint) { return FormatAmount(QStringLiteral(" Ft"), true, ft(forint)); }

// The cash desk: 5000 brought in by the opening journal, a receipt of 1000 in January (before
// the listed period), then in February a receipt voucher of 1000 with a payment line of 300
// on it, a payment of 8000 and a receipt of 2000.
// False when the company did not open or a voucher was not stored (the test then stops).
bool storeFixture(VoucherFixture &f)
{
    return f.opened
           && storeVoucher(f, {"NY", "N1", QDate(2025, 1, 1), {postingLine("3811", "491", 5000), postingLine("491", "454", 2000)}})
           && storeVoucher(f, {"P", "P1", QDate(2025, 1, 15), {postingLine("3811", "911", 1000)}, {}, false, true})
           && storeVoucher(f, {"P", "P2", QDate(2025, 2, 3), {postingLine("3811", "911", 1000), postingLine("521", "3811", 300)}, {}, false, true})
           && storeVoucher(f, {"P", "P3", QDate(2025, 2, 10), {postingLine("454", "3811", 8000)}, {}, false, false})
           && storeVoucher(f, {"P", "P4", QDate(2025, 2, 20), {postingLine("3811", "911", 2000)}, {}, false, true});
}

TListaData cashData(int kind)
{
    TListaData d;
    d.ListKind = kind;
    d.CompanyName = QStringLiteral("Próba Kft.");
    d.Penztar.EV = 2025;
    // The cash desk by its account: the opening journals' balance of the account counts.
    d.Penztar.SZAMLASZAM1 = 3811;
    d.Penztar.BDATUM1 = QDate(2025, 2, 1);
    d.Penztar.BDATUM2 = QDate(2025, 2, 28);
    d.Penztar.PENZNEM = 1;
    return d;
}

// SQLite's plan of a statement, a line per step.
QStringList planOf(mvdata::CompanyDatabase &db, const TSqlText &q)
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + q.sql).toUtf8();
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) return {QStringLiteral("prepare failed")};
    while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return out;
}

QStringList rows(const TListRun &run)
{
    QStringList out;
    for (int i = 0; i < run.Printer.Document.PageCount(); ++i) {
        QMap<int, QMap<int, QString>> byY;
        for (const QString &line : run.Printer.Document.Page(i)) {
            if (!line.startsWith(QStringLiteral("text="))) continue;
            const QStringList parts = line.mid(5).split(u';');
            if (parts.size() >= 4) byY[parts[1].toInt()].insert(parts[0].toInt(), parts.mid(3).join(u';'));
        }
        for (const auto &l : std::as_const(byY)) out << QStringList(l.values()).join(QStringLiteral(" | "));
    }
    return out;
}

int rowsContaining(const QStringList &rows, const QString &text)
{
    return int(std::count_if(rows.begin(), rows.end(), [&](const QString &r) { return r.contains(text); }));
}

} // namespace

class TestCashLists : public QObject {
    Q_OBJECT

private slots:
    void cashListRunningBalance();
    void cashReportBalanceAfterEachVoucher();
    void cashJournalKeepsOpeningBalance();
    void bankVoucherIntoCashDesk_data();
    void bankVoucherIntoCashDesk();
    void printedWithSummary_data();
    void printedWithSummary();
    void onlyNegativeLinesPrintedButAllCounted();
    void dialogDefaultsAndChecks();
    void exports();
    void exportDialog();
    void exportDialogStartsFromSettings_data();
    void exportDialogStartsFromSettings();
    void gridExportsWorkbook();
    void gridLinesShowTheirDirection_data();
    void gridLinesShowTheirDirection();
    void linesReachedByTheirVoucher_data();
    void linesReachedByTheirVoucher();
    void pagesBreakWhereTheRowsPrint_data();
    void pagesBreakWhereTheRowsPrint();
};

void TestCashLists::cashListRunningBalance()
{
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(KindCashList);
    TListQueryResult result;
    QVERIFY2(RunListQuery(d, f.db(), result), qPrintable(result.error));
    QCOMPARE(CashCarriedIn(d.Penztar, result.sql, f.db()).forint, ft(6000));
    auto t = CollectCashList(d, result, f.db());
    QCOMPARE(t->RowCount(), 3);
    struct Expect {
        const char *number;
        QList<qint64> balances;
        int receiptNo, paymentNo;
        const char *direction;
    };
    const Expect expected[] = {{"P2", {7000, 6700}, 1, 0, "Bevétel"}, {"P3", {-1300}, 0, 1, "Kiadás"}, {"P4", {700}, 2, 0, "Bevétel"}};
    for (int row = 0; row < 3; ++row) {
        t->SetRecNo(row);
        const Expect &e = expected[row];
        QCOMPARE(t->FieldDataByName(QStringLiteral("BIZONYSZAM"))->GetAsString(), QString::fromLatin1(e.number));
        QCOMPARE(t->FieldDataByName(QStringLiteral("IRANY"))->GetAsString(), QString::fromUtf8(e.direction));
        // The running numbers of the receipt and payment vouchers (0 on the other kind).
        QCOMPARE(t->FieldDataByName(QStringLiteral("BMELLEKLET"))->GetAsInteger(), e.receiptNo);
        QCOMPARE(t->FieldDataByName(QStringLiteral("KMELLEKLET"))->GetAsInteger(), e.paymentNo);
        TTolvarMemoryDataTable *lines = t->DetailTableByName(QStringLiteral("BIZONYLATDATA"));
        QCOMPARE(lines->RowCount(), int(e.balances.size()));
        for (int l = 0; l < lines->RowCount(); ++l) {
            lines->SetRecNo(l);
            QCOMPARE(lines->FieldDataByName(QStringLiteral("FORINTEGYENLEG"))->GetAsCurrency(), ft(e.balances[l]));
        }
        QCOMPARE(t->FieldDataByName(QStringLiteral("FORINTEGYENLEG"))->GetAsCurrency(), ft(e.balances.last()));
    }
    // The payment line of a receipt voucher is a payment.
    t->SetRecNo(0);
    TTolvarMemoryDataTable *lines = t->DetailTableByName(QStringLiteral("BIZONYLATDATA"));
    lines->SetRecNo(1);
    QCOMPARE(lines->FieldDataByName(QStringLiteral("IRANYSzoveg"))->GetAsString(), QStringLiteral("Kiadás"));
    QCOMPARE(lines->FieldDataByName(QStringLiteral("HUFKIADAS"))->GetAsCurrency(), ft(300));
    QCOMPARE(lines->FieldDataByName(QStringLiteral("HUFBEVETEL"))->GetAsCurrency(), ft(0));
}

void TestCashLists::cashReportBalanceAfterEachVoucher()
{
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(KindCashReport);
    TListQueryResult result;
    QVERIFY2(RunListQuery(d, f.db(), result), qPrintable(result.error));
    auto t = CollectCashReport(d, result, f.db());
    QCOMPARE(t->RowCount(), 3);
    const qint64 expected[][3] = {{1000, 300, 6700}, {0, 8000, -1300}, {2000, 0, 700}};
    for (int row = 0; row < 3; ++row) {
        t->SetRecNo(row);
        QCOMPARE(t->FieldDataByName(QStringLiteral("HUFBEVETEL"))->GetAsCurrency(), ft(expected[row][0]));
        QCOMPARE(t->FieldDataByName(QStringLiteral("HUFKIADAS"))->GetAsCurrency(), ft(expected[row][1]));
        QCOMPARE(t->FieldDataByName(QStringLiteral("HUFEGYENLEG"))->GetAsCurrency(), ft(expected[row][2]));
    }
}

// Asked for by its cash journal as well as its account, the cash desk still brings in what
// the opening journal (a journal of another code) put on the account.
void TestCashLists::cashJournalKeepsOpeningBalance()
{
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(KindCashList);
    d.Penztar.NAPLOJEL = QStringLiteral("P");
    TListQueryResult result;
    QVERIFY2(RunListQuery(d, f.db(), result), qPrintable(result.error));
    QCOMPARE(CashCarriedIn(d.Penztar, result.sql, f.db()).forint, ft(6000));
}

// The mixed year (mixedyear.h): the bank voucher B1 of 25 June debits the cash desk with
// 100 000, so it is a receipt in the balance carried in, in the list and in the report, and
// every kind ends on the ledger card's 320 000.
void TestCashLists::bankVoucherIntoCashDesk_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<qint64>("carried");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QList<qint64>>("balances");    // after each voucher
    QTest::addColumn<QStringList>("directions");
    // From 1 July: 200 000 opening +80 000 -30 000 +100 000 = 350 000 carried in.
    QTest::newRow("cash list from July") << int(KindCashList) << QDate(2025, 7, 1) << qint64(350000)
                                         << QStringList{"P3", "P4"} << QList<qint64>{300000, 320000}
                                         << QStringList{"Kiadás", "Bevétel"};
    QTest::newRow("cash report from July") << int(KindCashReport) << QDate(2025, 7, 1) << qint64(350000)
                                           << QStringList{"P3", "P4"} << QList<qint64>{300000, 320000}
                                           << QStringList{"Kiadás", "Bevétel"};
    // From 1 June: 200 000 +80 000 -30 000 = 250 000; the bank voucher brings in 100 000.
    QTest::newRow("cash list from June") << int(KindCashList) << QDate(2025, 6, 1) << qint64(250000)
                                         << QStringList{"B1", "P3", "P4"} << QList<qint64>{350000, 300000, 320000}
                                         << QStringList{"Bevétel", "Kiadás", "Bevétel"};
    QTest::newRow("cash report from June") << int(KindCashReport) << QDate(2025, 6, 1) << qint64(250000)
                                           << QStringList{"B1", "P3", "P4"} << QList<qint64>{350000, 300000, 320000}
                                           << QStringList{"Bevétel", "Kiadás", "Bevétel"};
}

void TestCashLists::bankVoucherIntoCashDesk()
{
    QFETCH(int, kind);
    QFETCH(QDate, from);
    QFETCH(qint64, carried);
    QFETCH(QStringList, numbers);
    QFETCH(QList<qint64>, balances);
    QFETCH(QStringList, directions);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeMixedYear(f));
    TListaData d = cashData(kind);
    // As the filter dialog stores the cash desk: both account fields.
    d.Penztar.SZAMLASZAM2 = 3811;
    d.Penztar.BDATUM1 = from;
    d.Penztar.BDATUM2 = QDate(2025, 12, 31);
    TListQueryResult result;
    QVERIFY2(RunListQuery(d, f.db(), result), qPrintable(result.error));
    QCOMPARE(CashCarriedIn(d.Penztar, result.sql, f.db()).forint, ft(carried));
    auto t = kind == KindCashList ? CollectCashList(d, result, f.db()) : CollectCashReport(d, result, f.db());
    QCOMPARE(t->RowCount(), int(numbers.size()));
    for (int row = 0; row < t->RowCount(); ++row) {
        t->SetRecNo(row);
        QCOMPARE(t->FieldDataByName(QStringLiteral("BIZONYSZAM"))->GetAsString(), numbers[row]);
        const QString direction = kind == KindCashList ? t->FieldDataByName(QStringLiteral("IRANY"))->GetAsString()
                                                       : t->FieldDataByName(QStringLiteral("IRANYSZOVEG"))->GetAsString();
        QCOMPARE(direction, directions[row]);
        const char *balance = kind == KindCashList ? "FORINTEGYENLEG" : "HUFEGYENLEG";
        QCOMPARE(t->FieldDataByName(QLatin1String(balance))->GetAsCurrency(), ft(balances[row]));
    }
}

void TestCashLists::printedWithSummary_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("cash list") << int(KindCashList)
        << QStringList{"P2 |  |  | 3811 | 911 | " + amount(1000) + " | " + amount(0) + " | " + amount(7000),
                       "P2 |  |  | 521 | 3811 | " + amount(0) + " | " + amount(300) + " | " + amount(6700),
                       "P3 |  |  | 454 | 3811 | " + amount(0) + " | " + amount(8000) + " | " + amount(-1300)};
    QTest::newRow("cash report") << int(KindCashReport)
        << QStringList{"P2 |  |  | " + amount(1000) + " | " + amount(300) + " | " + amount(6700),
                       "P4 |  |  | " + amount(2000) + " | " + amount(0) + " | " + amount(700)};
}

void TestCashLists::printedWithSummary()
{
    QFETCH(int, kind);
    QFETCH(QStringList, lines);
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(kind);
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QVERIFY2(run.Printer.UnresolvedVariables.isEmpty(), qPrintable(run.Printer.UnresolvedVariables.join(u' ')));
    const QStringList printed = rows(run);
    const QString all = printed.join(u'\n');
    for (const QString &l : lines) QVERIFY2(all.contains(l), qPrintable(l + QStringLiteral("\n---\n") + all));
    QVERIFY(all.contains(QStringLiteral("Időszak nyitó egyenlege: | ") + amount(6000)));
    QVERIFY(all.contains(QStringLiteral("Bevételek összesen: | ") + amount(3000)));
    QVERIFY(all.contains(QStringLiteral("Időszak forgalma: | ") + amount(-5300)));
    QVERIFY(all.contains(QStringLiteral("Kiadások összesen: | ") + amount(8300)));
    QVERIFY(all.contains(QStringLiteral("Időszak záró egyenlege: | ") + amount(700)));
    QVERIFY(all.contains(QStringLiteral("2 db. | 1 db.")));
}

void TestCashLists::onlyNegativeLinesPrintedButAllCounted()
{
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(KindCashList);
    d.Penztar.NEGATIVEGYENLEG = true;
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    const QStringList printed = rows(run);
    QCOMPARE(rowsContaining(printed, QStringLiteral("P3 |")), 1);
    QCOMPARE(rowsContaining(printed, QStringLiteral("P2 |")), 0);
    QCOMPARE(rowsContaining(printed, QStringLiteral("P4 |")), 0);
    QVERIFY(printed.join(u'\n').contains(QStringLiteral("Bevételek összesen: | ") + amount(3000)));
}

// The dialog: the year's cash account proposed, a journal or both accounts required, only cash
// accounts taken, one direction always ticked; the record written on PgDn.
void TestCashLists::dialogDefaultsAndChecks()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TPenztarListaParameter report;
    {
        TPenztarSzuresFM d(KindCashReport, report);
        QVERIFY(!d.ValutaCB->isChecked());
        QVERIFY(d.EgyenlegCB->isChecked() && d.OsszegzesselCB->isChecked());
    }
    TPenztarListaParameter p;
    TPenztarSzuresFM d(KindCashList, p);
    QVERIFY(showActive(d));
    d.EvszamEdit->SetAsInteger(2025);
    emit d.EvszamEdit->editingFinished();
    QCOMPARE(d.Szamlaszam1Edit->text(), QStringLiteral("3811"));
    QCOMPARE(d.Szamlaszam2Edit->text(), QStringLiteral("3811"));
    QVERIFY(d.ValutaCB->isChecked());
    // Both directions cannot be cleared.
    d.BevetelCB->click();
    d.KiadasCB->click();
    QVERIFY(d.KiadasCB->isChecked() && !d.BevetelCB->isChecked());

    d.Szamlaszam2Edit->clear();
    QTest::keyClick(d.EvszamEdit, Qt::Key_PageDown);
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(f.seam.messages[0].text, QStringLiteral("Kötelező megadnia naplót vagy főkönyvi számlaszámot!"));
    QCOMPARE(QApplication::focusWidget(), d.NaplojelEdit);
    d.Szamlaszam1Edit->setText(QStringLiteral("454"));
    d.Szamlaszam2Edit->setText(QStringLiteral("454"));
    QTest::keyClick(d.EvszamEdit, Qt::Key_PageDown);
    QCOMPARE(f.seam.messages.size(), 2);
    QCOMPARE(f.seam.messages[1].text, QStringLiteral("Csak pénztár jellegű számlaszámot választhat!"));
    QCOMPARE(QApplication::focusWidget(), d.Szamlaszam1Edit);
    QCOMPARE(p.EV, 0);
    d.Szamlaszam1Edit->setText(QStringLiteral("3811"));
    d.Szamlaszam2Edit->setText(QStringLiteral("3811"));
    QTest::keyClick(d.EvszamEdit, Qt::Key_PageDown);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(p.EV, 2025);
    QCOMPARE(p.SZAMLASZAM1, 3811);
    QCOMPARE(p.IRANY, 2);
    QCOMPARE(p.PENZNEM, 3);
    QCOMPARE(p.BDATUM1, QDate(2025, 1, 1));
}

// The cash report exported: the workbook's two sheets with their own columns and totals, the
// CSV with the running balance, and an export into a missing folder refused with no file.
void TestCashLists::exports()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(KindCashReport);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("penztar.xlsx"));
    TExportOptions o;
    o.Kind = ekExcel;
    QString error;
    QVERIFY2(ExportList(d, f.db(), o, file, &error), qPrintable(error));
    const QString workbook = xlsxread::part(file, QStringLiteral("xl/workbook.xml"));
    QVERIFY(workbook.indexOf(QStringLiteral("Valutás pénztár-export")) < workbook.indexOf(QStringLiteral("Forintos pénztár-export")));
    const auto forint = xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet2.xml")));
    // Header on row 5: the forint sheet has no currency columns.
    QStringList header;
    for (auto it = forint.begin(); it != forint.end(); ++it)
        if (it.key().mid(1) == u"5" || it.key().mid(2) == u"5") header << it.value().value;
    QVERIFY(header.contains(QStringLiteral("Bevétel")) && header.contains(QStringLiteral("Egyenleg")));
    QVERIFY(!header.contains(QStringLiteral("Dev.bevétel")) && !header.contains(QStringLiteral("Devizanem")));
    // The balance after each voucher and the totals under them.
    QStringList values;
    for (const auto &cell : forint) values << cell.value;
    for (const char *v : {"6700", "-1300", "700", "1000", "8000", "2000"}) QVERIFY2(values.contains(QLatin1String(v)), v);
    QVERIFY(std::any_of(values.begin(), values.end(), [](const QString &v) { return v.startsWith(QStringLiteral("=SUM(")); }));
    // The formulas carry their results: receipts 1 000 + 2 000 = 3 000, payments 300 + 8 000 =
    // 8 300, and the balance 3 000 - 8 300 = -5 300.
    QStringList results;
    for (const auto &cell : forint)
        if (cell.value.startsWith(u'=')) results << cell.cached;
    for (const char *v : {"3000", "8300", "-5300"}) QVERIFY2(results.contains(QLatin1String(v)), qPrintable(results.join(u' ')));

    o.Kind = ekCSV;
    const QString csv = dir.filePath(QStringLiteral("penztar.csv"));
    QVERIFY2(ExportList(d, f.db(), o, csv, &error), qPrintable(error));
    QFile text(csv);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(text.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[1].contains(QStringLiteral("P2")) && lines[1].contains(QStringLiteral("6700")), qPrintable(lines[1]));

    const QString missing = dir.filePath(QStringLiteral("nincs/penztar.xlsx"));
    o.Kind = ekExcel;
    QVERIFY(!ExportList(d, f.db(), o, missing, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(missing));
}

// The export dialog: the type chosen, the file asked for in the company's Export folder, the
// file written and the end told.
void TestCashLists::exportDialog()
{
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(KindCashList);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.htm"));
    f.seam.fileAnswers << file;
    ModalAnswer answer = answerModal<TExportFM>([](TExportFM *dlg) {
        dlg->HTMLRB->setChecked(true);
        QTest::keyClick(dlg, Qt::Key_PageDown);
    });
    QVERIFY(RunListExport(d, nullptr));
    QVERIFY(answer.seen());
    QCOMPARE(f.seam.files.size(), 1);
    QVERIFY(f.seam.files[0].directory.endsWith(QStringLiteral("Export/")));
    QCOMPARE(f.seam.files[0].fileName, QStringLiteral("Penztar.htm"));
    QFile html(file);
    QVERIFY(html.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(html.readAll()).contains(QStringLiteral("P3")));
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(f.seam.messages[0].text, QStringLiteral("Az exportálás befejeződött."));
}

// The export dialog starts from the user's export settings; a workbook setting becomes CSV for
// a list without a workbook.
void TestCashLists::exportDialogStartsFromSettings_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("checked");
    QTest::newRow("workbook") << int(KindCashList) << 3 << "XLSRB";
    QTest::newRow("XML") << int(KindCashList) << 1 << "XMLRB";
    QTest::newRow("HTML") << int(KindCashReport) << 2 << "HTMLRB";
    QTest::newRow("CSV") << int(KindCashList) << 0 << "CSVRB";
    QTest::newRow("workbook asked, none there") << int(KindCostBearerAnalytics) << 3 << "CSVRB";
}

void TestCashLists::exportDialogStartsFromSettings()
{
    QFETCH(int, kind);
    QFETCH(int, setting);
    QFETCH(QString, checked);
    VoucherFixture f;
    QVERIFY(f.opened);
    TSetupData &s = SetupData();
    s.XTipus = setting;
    s.CSVElvalaszto = QStringLiteral("|");
    s.MaxSorok = 25;
    s.Nagybetus = true;
    s.XMLGlobal = QStringLiteral("Lista");
    s.XMLRecord = QStringLiteral("Sor");
    TExportFM dialog(kind);
    QVERIFY(dialog.findChild<QRadioButton *>(checked)->isChecked());
    QCOMPARE(dialog.XLSRB->isEnabled(), kind != KindCostBearerAnalytics);
    const TExportOptions o = dialog.Options();
    QCOMPARE(o.Separator, QStringLiteral("|"));
    QCOMPARE(o.BlockRows, 25);
    QVERIFY(o.UpperCase);
    QCOMPARE(o.XmlGlobal, QStringLiteral("Lista"));
    QCOMPARE(o.XmlRecord, QStringLiteral("Sor"));
    // Every type is chosen by keys: Down from the separator passes the four edits and boxes and
    // the types XML, CSV and HTML, and reaches the workbook (it has no letter of its own), where
    // Space chooses it; a kind without a workbook passes over it, back to the separator.
    QVERIFY(showActive(dialog));
    dialog.CSVElvalasztoEdit->setFocus();
    for (int i = 0; i < 8; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    if (kind != KindCostBearerAnalytics) {
        QCOMPARE(QApplication::focusWidget(), dialog.XLSRB);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(dialog.Options().Kind, int(ekExcel));
    } else {
        QCOMPARE(QApplication::focusWidget(), dialog.CSVElvalasztoEdit);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(dialog.Options().Kind, int(ekCSV));
}

// F11 in the cash list's result grid with an .xlsx file writes the list's own workbook: the
// forint sheet with each voucher's balance (7 000 and 6 700 on P2, -1 300 on P3, 700 on P4).
void TestCashLists::gridExportsWorkbook()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(KindCashList);
    TListQueryResult result;
    QVERIFY2(RunListQuery(d, f.db(), result), qPrintable(result.error));
    TListaFM grid(d, ReadGridRows(*result.ListaQ));
    QVERIFY(showActive(grid));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("penztar.xlsx"));
    f.seam.fileAnswers << file;
    {
        // F11 opens the export dialog; the workbook is chosen there.
        ModalAnswer answer = answerModal<TExportFM>([](TExportFM *dlg) {
            QVERIFY(activate(dlg));
            dlg->XLSRB->setChecked(true);
            QTest::keyClick(dlg, Qt::Key_PageDown);
        });
        QTest::keyClick(grid.ListaGrid, Qt::Key_F11);
    }
    // No error: only the closing note.
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(f.seam.messages[0].text, QStringLiteral("Az exportálás befejeződött."));
    QVERIFY(f.seam.files.value(0).filter.contains(QStringLiteral("*.xlsx")));
    const auto forint = xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet2.xml")));
    QStringList values;
    for (const auto &cell : forint) values << cell.value;
    for (const char *v : {"7000", "6700", "-1300", "700"}) QVERIFY2(values.contains(QLatin1String(v)), v);
}

// The grid of the cash list shows each line's direction as the print does, by the side of its
// cash account (P2's receipt line 3811/911 and its payment line 521/3811, P3's payment, P4's
// receipt), whether the desk is given by an account range, one account or the chart's cash
// kind; its forint column is in forints.
void TestCashLists::gridLinesShowTheirDirection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("account range") << 381 << 3819;
    QTest::newRow("one account") << 3811 << -1;
    QTest::newRow("the chart's cash accounts") << -1 << -1;
}

void TestCashLists::gridLinesShowTheirDirection()
{
    QFETCH(int, from); QFETCH(int, to);
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    QVERIFY(f.db().exec("UPDATE main.SzlaTukor SET KONTJELLEG=3 WHERE SZAMLASZAM='3811'"));
    QVERIFY(f.db().exec("UPDATE main.SzlaTukor SET KONTJELLEG=0 WHERE SZAMLASZAM<>'3811' AND KONTJELLEG=3"));
    TListaData d = cashData(KindCashList);
    d.Penztar.SZAMLASZAM1 = from;
    d.Penztar.SZAMLASZAM2 = to;
    TListQueryResult result;
    QVERIFY2(RunListQuery(d, f.db(), result), qPrintable(result.error));
    const TGridRows rows = ReadGridRows(*result.ListaQ);
    const QList<TGridColumn> columns = GridColumnsFor(KindCashList, rows.fields);
    const auto column = [&](const char *field) {
        for (const TGridColumn &c : columns)
            if (c.field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return c;
        return TGridColumn();
    };
    QStringList shown;
    for (int r = 0; r < rows.rows.size(); ++r) {
        const TGridContext ctx = GridRowContext(GridContextOf(d), rows, r);
        shown << rows.value(r, QStringLiteral("BIZONYSZAM")).toString() + u' '
                     + GridCellText(column("FORINTOSSZ"), rows.value(r, QStringLiteral("FORINTOSSZ")), ctx) + u' '
                     + GridCellText(column("TetelIrany"), rows.value(r, QStringLiteral("TetelIrany")), ctx);
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("P2 1.000 Ft Bevétel"), QStringLiteral("P2 300 Ft Kiadás"),
                                 QStringLiteral("P3 8.000 Ft Kiadás"), QStringLiteral("P4 2.000 Ft Bevétel")}));
}

void TestCashLists::linesReachedByTheirVoucher_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("list, account range") << int(KindCashList) << 381 << 3819;
    QTest::newRow("list, one account") << int(KindCashList) << 3811 << -1;
    QTest::newRow("report, account range") << int(KindCashReport) << 381 << 3819;
    QTest::newRow("report, one account") << int(KindCashReport) << -1 << 3811;
}

// The statements that join the posting lines to their vouchers or journals find each voucher's
// lines by its key, never by the cash account: looked up by the account index, the year's cash
// lines were read once per voucher, and a cash list of 20,000 vouchers took minutes.
void TestCashLists::linesReachedByTheirVoucher()
{
    QFETCH(int, kind);
    QFETCH(int, from);
    QFETCH(int, to);
    VoucherFixture f;
    QVERIFY(storeFixture(f));
    TListaData d = cashData(kind);
    d.Penztar.NAPLOJEL = QStringLiteral("P");
    d.Penztar.SZAMLASZAM1 = from;
    d.Penztar.SZAMLASZAM2 = to;
    const TListQueries q = BuildListQueries(d);
    for (const TSqlText *s : {&q.Main, &q.CashPrior, &q.CashOpening}) {
        const QStringList plan = planOf(f.db(), *s);
        QVERIFY2(!plan.isEmpty() && !plan.contains(QStringLiteral("prepare failed")), qPrintable(s->sql));
        for (const QString &step : plan) {
            QVERIFY2(!step.contains(QLatin1String("MULTI-INDEX OR")), qPrintable(plan.join(u'\n')));
            if (step.startsWith(QLatin1String("SEARCH T ")))
                QVERIFY2(step.contains(QLatin1String("BizonylatTetelek_BIZONYLAT")), qPrintable(plan.join(u'\n')));
        }
    }
    // The list still finds the cash lines through the changed conditions: the fixture's three
    // February vouchers (P2 receipt with a payment line, P3 payment, P4 receipt).
    TListQueryResult result;
    QVERIFY2(RunListQuery(d, f.db(), result), qPrintable(result.error));
    QCOMPARE(result.ListaQ->recordCount(), kind == KindCashList ? 4 : 3);
}

// A cash list of 120 lines of 1 Ft each (balances 1..120 Ft) fills its pages by where its rows
// print. With this filter the template's header ends with the column headings at 36.5 mm and
// their rule at 41 mm; the detail rows stand 3.5 mm apart from 42 mm, and a page takes the next
// line while its row would stand at 268 mm at the lowest (the summary: 252 mm).
// - Graphic: row k of a page at 42 + 3.5k mm; after row k the next stands at 42 + 3.5(k+1),
//   past 268 from k + 1 = 65: 65 rows a page; 120 = 65 + 55, and under the 55th the summary
//   starts at 42 + 3.5 * 55 = 234.5 mm (not past 252): 2 pages.
// - Character mode: the printer's lines are 4 mm. The header's rows fall on lines 2 (10 mm), 3
//   (15), 4 (16), 5 (20), 6 (24), 7 and 8 (27.5 and 31 take the lines after 24's, whose texts
//   they would print over), the headings on 9 (36.5); row k of a page (at 42 + 3.5k mm) takes
//   line 10 + k, its own, 40 + 4k mm below the top margin. The sheet's last place for a row
//   within the 15 mm margins, the top one fed as four lines (16 mm), stands 297 - 16 - 15 - 4 =
//   262 mm down, 13 mm above where a graphic list stops (275 of 297 mm): the next row is taken
//   while 40 + 4(k+1) + 13 <= 268, to k + 1 = 53, so 54 rows a page; 120 = 54 + 54 + 12, the
//   summary under the twelfth: 3 pages, 3 sheets. A row's
//   line on the sheet is 4 below its grid line (the top margin fed as four lines: 16 mm >= 15),
//   and no line may pass line 69, the last to end above 297 - 15 = 282 mm (69 * 4 + 4 = 280).
void TestCashLists::pagesBreakWhereTheRowsPrint_data()
{
    QTest::addColumn<bool>("character");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("graphic") << false << QList<int>{65, 55};
    QTest::newRow("character") << true << QList<int>{54, 54, 12};
}

void TestCashLists::pagesBreakWhereTheRowsPrint()
{
    QFETCH(bool, character);
    QFETCH(QList<int>, perPage);
    VoucherFixture f;
    QVERIFY(f.opened);
    const int lines = 120;
    QList<TBizonylatTetelRecord> posting;
    for (int i = 0; i < lines; ++i) posting << postingLine("3811", "911", 1);
    QVERIFY(storeVoucher(f, {"P", "PK1", QDate(2025, 2, 3), posting, {}, false, true}));
    TListaData d = cashData(KindCashList);
    TSetupData setup;
    setup.Karakteres = character;
    setup.Datumozo = 1;
    setup.TopMargin = setup.BottomMargin = 15;
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    run.ApplySetup(setup);
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    const TDocumentPages &doc = run.Printer.Document;

    // The detail rows of each page (the voucher number in its column) by their place: their
    // balances run 1..120 through the pages, the first at 42 mm, 3.5 mm apart.
    QList<int> counted;
    int balance = 0;
    for (int p = 0; p < doc.PageCount(); ++p) {
        QMap<int, QMap<int, QString>> texts;   // y -> x -> text
        for (const QString &line : doc.Page(p)) {
            if (!line.startsWith(QStringLiteral("text="))) continue;
            const QStringList parts = line.mid(5).split(u';');
            texts[parts.value(1).toInt()][parts.value(0).toInt()] = parts.mid(3).join(u';');
        }
        int rows = 0;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            if (it->value(240) != QLatin1String("PK1")) continue;
            QCOMPARE(it.key(), 420 + 35 * rows);
            QCOMPARE(it->value(2058), amount(++balance));
            ++rows;
        }
        counted << rows;
    }
    QCOMPARE(counted, perPage);
    QCOMPARE(balance, lines);
    if (!character) return;

    // Printed: a sheet for each page, the same rows on it, in order, none past the foot.
    const matrixbytes::PrintedJob job = matrixbytes::read(MatrixJobBytes(doc));
    QVERIFY2(job.unknown.isEmpty(), qPrintable(job.unknown.join(u'\n')));
    QVERIFY2(job.overprints.isEmpty(), qPrintable(job.overprints.mid(0, 10).join(u'\n')));
    QCOMPARE(job.pages.keys(), QList<int>({0, 1, 2}));
    QList<int> printed;
    balance = 0;
    for (auto page = job.pages.cbegin(); page != job.pages.cend(); ++page) {
        int rows = 0;
        for (auto line = page->cbegin(); line != page->cend(); ++line) {
            const QString text = job.lineText(page.key(), line.key());
            QVERIFY2(line.key() <= 69, qPrintable(QStringLiteral("sheet %1 line %2: %3").arg(page.key()).arg(line.key()).arg(text)));
            if (!text.contains(QStringLiteral("PK1 "))) continue;
            QVERIFY2(text.endsWith(u' ' + amount(++balance)), qPrintable(text));
            QCOMPARE(line.key(), 14 + rows);
            ++rows;
        }
        printed << rows;
    }
    QCOMPARE(printed, perPage);
}

QTEST_MAIN(TestCashLists)
#include "tst_cashlists.moc"
