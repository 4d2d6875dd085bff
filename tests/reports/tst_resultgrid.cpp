// The result grid of the browsed lists: the texts each kind's columns show, the columns a
// result gets, the search walk, when printing and export are refused, and the grid driven by
// keys on a fixture company (search, print through the print-target dialog into the preview
// or to the printer, export to a file).
#include "reports/resultgrid.h"
#include "reports/gridfill.h"
#include "reports/listengine.h"
#include "reports/listfilterdialogs.h"
#include "reports/listfilterlauncher.h"
#include "reports/listexport.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/listparameters.h"
#include "reports/printtargetdlg.h"
#include "data/cegadatok.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/ui/progresswindows.h"
#include "printing/previewform.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "reportfixture.h"
#include "showactive.h"
#include "standinlp.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

using namespace reports;

namespace {

TGridColumn setupOf(int kind, const char *field)
{
    for (const TGridColumn &c : GridColumnSetup(kind))
        if (c.field == QLatin1String(field)) return c;
    return {};
}

TGridRows rowsOf(const QStringList &fields, const QList<QVariantList> &values)
{
    TGridRows r;
    r.fields = fields;
    for (const QVariantList &v : values) r.rows << QVector<QVariant>(v.begin(), v.end());
    return r;
}

qlonglong units(qlonglong whole, int tenThousandths = 0) { return whole * 10000 + tenThousandths; }

// A register of `count` vouchers of 2025 in journal V, numbered B000, B001, ... and stored in
// the reverse order (the grid lists them by number, the default order). Voucher Bnnn's gross
// amount is nnn + 1 forints; B000 belongs to the partner Alfa Bt. and has two VAT lines in
// euro, of 100 and 27.50 gross.
bool storeRegister(VoucherFixture &f, int count)
{
    if (!addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"NEV", "Alfa Bt."}})) return false;
    for (int i = count - 1; i >= 0; --i) {
        const QString number = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
        if (!f.db().exec(QStringLiteral("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, PARTNER, DEVIZANEM, "
                                        "AFABRUTTO) VALUES (2025, 'V', ?, ?, ?, ?)"),
                         {number, i == 0 ? QStringLiteral("P1") : QString(), i == 0 ? QStringLiteral("EUR") : QStringLiteral("HUF"),
                          units(i + 1)}))
            return false;
    }
    for (const auto &[line, gross] : {std::pair{1, units(100)}, std::pair{2, units(27, 5000)}})
        if (!f.db().exec(QStringLiteral("INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, DEVBRUTTO) "
                                        "VALUES (2025, 'V', 'B000', ?, ?)"),
                         {line, gross}))
            return false;
    return true;
}

// The register of 2025 as the filter dialog leaves it by default (ordered by voucher number).
TListaData registerList()
{
    TListaData data;
    PrepareListData(data, KindVoucherRegister, CompanyData());
    data.EgyeztetBizonylat.EV = 2025;
    return data;
}

int columnOf(const TListaFM &form, const char *field)
{
    for (int c = 0; c < form.Columns().size(); ++c)
        if (form.Columns()[c].field == QLatin1String(field)) return c;
    return -1;
}

// No statement of the connection is left stepped (a read of the data held open).
QString steppedStatements(mvdata::CompanyDatabase &db)
{
    QStringList held;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        if (sqlite3_stmt_busy(s)) held << QString::fromUtf8(sqlite3_sql(s));
    return held.join(u'\n');
}

// Leaves a grid that is still open once a busy machine would have been long done with it, so
// a fault shows as a failed check instead of a hung test.
struct GridGuard {
    QTimer timer;
    bool fired = false;
    GridGuard()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
        });
        timer.start(120000);
    }
};

} // namespace

class TestResultGrid : public QObject {
    Q_OBJECT

private slots:
    void cellTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("account 3111 indented") << 1 << "SZAMLASZAM" << QVariant("3111") << "      3111";
        QTest::newRow("account 3 not indented") << 1 << "SZAMLASZAM" << QVariant("3") << "3";
        QTest::newRow("account kind 0 empty") << 1 << "KONTJELLEG" << QVariant(0) << "";
        QTest::newRow("account kind past the list") << 1 << "KONTJELLEG" << QVariant(99) << "*** Ismeretlen ***";
        QTest::newRow("yes") << 1 << "KTSGV_KELL" << QVariant(1) << "Igen";
        QTest::newRow("no") << 1 << "PARTN_KELL" << QVariant(0) << "Nem";
        QTest::newRow("tax number") << 4 << "ADOSZAM" << QVariant("12345678213") << "12345678-2-13";
        QTest::newRow("payment days") << 4 << "FIZETESIDO" << QVariant(8) << "8 nap";
        QTest::newRow("rate two decimals") << 5 << "ELADASI" << QVariant(units(385, 5000)) << "385,50";
        QTest::newRow("units grouped") << 5 << "MENNYISEG" << QVariant(1000) << "1.000";
        QTest::newRow("rate date") << 5 << "DATUM" << QVariant("2025-03-07") << "2025.03.07.";
        QTest::newRow("reversed voucher") << 6 << "STORNO" << QVariant(1) << "Igen";
        QTest::newRow("bank balance") << 7 << "EGYEN_ZAR" << QVariant(units(-1234567, -5000)) << "-1.234.567,50";
        QTest::newRow("cash amount with first currency") << 10 << "DEVIZAOSSZ" << QVariant(units(1500, 1250)) << "1.500,125 EUR";
        // Currency amounts with the currency's two decimals, and any further ones they have.
        QTest::newRow("cash whole currency amount") << 10 << "DEVIZAOSSZ" << QVariant(units(1)) << "1,00 EUR";
        QTest::newRow("cash currency amount of four decimals") << 10 << "DEVIZAOSSZ" << QVariant(units(0, 7874)) << "0,7874 EUR";
        QTest::newRow("cash report whole currency amount") << 11 << "AFABRUTTO" << QVariant(units(1)) << "1,00 EUR";
        // The cash list's lines: forints in forints whatever the desk's currency, each line's
        // direction by the side of its cash account (none on a line that moves no cash).
        QTest::newRow("cash forint amount in forints") << 10 << "FORINTOSSZ" << QVariant(units(784600)) << "784.600 Ft";
        QTest::newRow("cash line receipt") << 10 << "TetelIrany" << QVariant(1) << "Bevétel";
        QTest::newRow("cash line payment") << 10 << "TetelIrany" << QVariant(0) << "Kiadás";
        QTest::newRow("cash line moving no cash") << 10 << "TetelIrany" << QVariant() << "";
        QTest::newRow("receipt") << 11 << "IRANY" << QVariant(1) << "Bevétel";
        QTest::newRow("payment") << 11 << "IRANY" << QVariant(0) << "Kiadás";
        QTest::newRow("register reversal") << 12 << "STORNO" << QVariant(1) << "Stornó";
        QTest::newRow("register not reversed") << 12 << "STORNO" << QVariant(0) << "";
        QTest::newRow("generated") << 12 << "AUTOMATA" << QVariant(1) << "Automata";
        QTest::newRow("entered") << 12 << "AUTOMATA" << QVariant(0) << "Kézi";
        QTest::newRow("register forint amount") << 12 << "AFABRUTTO" << QVariant(units(1270)) << "1.270,00 Ft";
        QTest::newRow("register currency amount") << 12 << "DEVNETTO" << QVariant(units(100)) << "100,00 USD";
        QTest::newRow("VAT percent") << 20 << "AFASZAZ" << QVariant(units(27)) << "27%";
        QTest::newRow("VAT percent with fraction") << 20 << "AFASZAZ" << QVariant(units(5, 5000)) << "5,5%";
        QTest::newRow("closing date empty") << 12 << "LEZARAS" << QVariant("1980-01-01") << "";
    }
    void cellTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        const TGridColumn c = setupOf(kind, field.toLatin1().constData());
        QCOMPARE(c.field, field);
        TGridContext ctx;
        ctx.kind = kind;
        ctx.rowCurrency = QStringLiteral("USD");
        ctx.firstRowCurrency = QStringLiteral("EUR");
        QCOMPARE(GridCellText(c, value, ctx), shown);
    }

    // The result's fields in their order; a set-up field the result lacks is skipped, one
    // without a set-up keeps its name.
    void columnsFollowTheResult()
    {
        const QList<TGridColumn> cols =
            GridColumnsFor(KindPartners, {QStringLiteral("PARTNER"), QStringLiteral("NEV"), QStringLiteral("EUADOSZAM"),
                                          QStringLiteral("FIZETESMOD")});
        QCOMPARE(cols.size(), 4);
        QCOMPARE(cols[0].caption, QStringLiteral("Partnerkód"));
        QCOMPARE(cols[1].caption, QStringLiteral("Név"));
        QCOMPARE(cols[2].caption, QStringLiteral("EUADOSZAM"));
        QVERIFY(!cols[3].visible);
    }

    void printAndExportRules()
    {
        const TGridRows none = rowsOf({QStringLiteral("EV")}, {});
        const TGridRows aggregate = rowsOf({QStringLiteral("EV")}, {{0}});
        const TGridRows one = rowsOf({QStringLiteral("EV")}, {{2025}});
        QVERIFY(!GridMayPrint(KindVoucherRegister, aggregate));
        QVERIFY(!GridMayExport(KindVoucherRegister, aggregate));
        QVERIFY(GridMayPrint(KindVoucherRegister, one));
        QVERIFY(!GridMayPrint(KindPartners, none));
        QVERIFY(GridMayExport(KindPartners, none));
        QVERIFY(GridMayPrint(KindCashReport, none));
    }

    void moneyDigits_data()
    {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("optional");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << units(1234567) << 0 << 4 << "1.234.567";
        QTest::newRow("optional digits trimmed") << units(12, 3400) << 0 << 4 << "12,34";
        QTest::newRow("fixed digits kept") << units(12) << 2 << 0 << "12,00";
        QTest::newRow("rounded half away") << units(-2, -5) << 2 << 1 << "-2,001";
        QTest::newRow("below a unit") << qlonglong(-1) << 0 << 2 << "0";
    }
    void moneyDigits()
    {
        QFETCH(qlonglong, value);
        QFETCH(int, decimals);
        QFETCH(int, optional);
        QFETCH(QString, text);
        QCOMPARE(FormatMoneyDigits(Money::fromUnits(value), decimals, optional), text);
    }

    // F12 on the grid: from the next row on; from the last row it wraps to the first; without a
    // hit it stands on the last row.
    void searchWalksTheCurrentColumn()
    {
        CompanyFixture f;
        TListaData data;
        data.ListKind = KindCostBearers;
        TListaFM form(data,
                      rowsOf({QStringLiteral("KTSGVISELO"), QStringLiteral("SZOVEG")},
                             {{"K1", "Alma"}, {"K2", "Körte"}, {"K3", "almafa"}, {"K4", "Szilva"}}));
        QVERIFY(showActive(form));
        QTableView *grid = form.ListaGrid;
        grid->setCurrentIndex(grid->model()->index(0, 1));
        f.seam.inputAnswers << QStringLiteral("alma") << QStringLiteral("alma") << QStringLiteral("barack");
        QTest::keyClick(grid, Qt::Key_F12);
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(form.SearchText(), QStringLiteral("ALMA"));
        grid->setCurrentIndex(grid->model()->index(3, 1));
        QTest::keyClick(grid, Qt::Key_F12);
        QCOMPARE(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_F12);
        QCOMPARE(grid->currentIndex().row(), 3);
        QCOMPARE(f.seam.inputs.size(), 3);
        QCOMPARE(f.seam.inputs[0].caption, QStringLiteral("Szöveg"));
    }

    // The partner list's query shown in the grid: the kind's captions, hidden code columns and
    // the tax number's text. (From the filter dialog through the grid into the preview: the
    // list filter test.)
    void partnerQueryInTheGrid()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"NEV", "Alfa Bt."}, {"ADOSZAM", "12345678213"}}));
        TListaData data;
        PrepareListData(data, KindPartners, CompanyData());
        QStringList shown, captions;
        QList<bool> hidden;
        ModalAnswer grid = answerModal<TListaFM>([&](TListaFM *form) {
            for (int c = 0; c < form->Columns().size(); ++c) {
                shown << form->CellText(0, c);
                captions << form->Columns()[c].caption;
                hidden << form->ListaGrid->isColumnHidden(c);
            }
        });
        ShowListGrid(data, nullptr);
        QVERIFY(grid.seen());
        const int tax = int(captions.indexOf(QStringLiteral("Adószám")));
        QVERIFY2(tax >= 0, qPrintable(captions.join(u'|')));
        QCOMPARE(shown[tax], QStringLiteral("12345678-2-13"));
        QVERIFY(shown.contains(QStringLiteral("Alfa Bt.")));
        QVERIFY(hidden[captions.indexOf(QStringLiteral("Országkód"))]);
        QVERIFY(f.seam.messages.isEmpty());
    }

    // Esc while a large register is read behind the please-wait window (the user presses it in
    // the window, the one that takes the keyboard then): the reading stops, no grid opens and
    // nothing is said; the window is gone. The register of 200,000 vouchers by modification
    // date (the one order no index gives) is sorted whole before its first row comes, so the
    // window stands until the Esc.
    void escInTheWaitStopsTheLoad()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(f.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                           "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) "
                                           "SELECT 2025, 'V', printf('B%06d', i) FROM n")));
        mv::ProgressWindowFactory windows;
        mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&windows);
        const auto restore = qScopeGuard([previous] { mv::setProgressViewFactory(previous); });
        TListaData data = registerList();
        data.EgyeztetBizonylat.SORREND = 2;
        // Esc once the wait window has the keyboard, into the widget that has it; the load is
        // under way then (its looks let the timer run).
        bool waitOpen = false;
        QString keysLine;
        bool escPressed = false;
        // A grid that opens all the same is closed, so the test does not wait on it.
        bool gridOpened = false;
        QTimer press;
        press.setInterval(5);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (auto *form = qobject_cast<TListaFM *>(QApplication::activeModalWidget())) {
                gridOpened = true;
                form->reject();
                return;
            }
            QWidget *focus = QApplication::focusWidget();
            if (escPressed || !focus || focus->window()->objectName() != QLatin1String("WaitWindow")) return;
            waitOpen = IsWaitWindowOpen();
            if (auto *keys = focus->window()->findChild<QLabel *>(QStringLiteral("WaitKeys"))) keysLine = keys->text();
            escPressed = true;
            QTest::keyClick(focus, Qt::Key_Escape);
        });
        press.start();
        ShowListGrid(data, nullptr);
        press.stop();
        QVERIFY(waitOpen);
        QCOMPARE(keysLine, QStringLiteral("Megszakítás: Esc"));
        QVERIFY2(!gridOpened, "the grid opened after Esc");
        QVERIFY(!IsWaitWindowOpen());
        QVERIFY(f.seam.messages.isEmpty());
    }

    // The reconciliation list of more vouchers than a screen shows: the grid opens on its first
    // screen before the rest is read (the keys work on the rows it has), the count under it
    // says the reading goes on, and the rest comes in behind it until the grid holds every
    // voucher of the fixture in number order, with their amounts.
    void registerShowsItsFirstScreenFirst()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        const int screen = TListaFM::FirstScreenRows();
        const int count = screen + 40;
        QVERIFY(storeRegister(f, count));
        TListaData data = registerList();

        bool first = false, fillingThen = false, labelThen = false, labelAtEnd = true;
        int shownThen = -1, readThen = -1, rowAfterDown = -1, rowAfterEnd = -1;
        QStringList numbers, gross;
        QString partner, euro;
        GridGuard guard;
        ShowListGrid(data, nullptr, [&](TListaFM &form) {
            first = form.isVisible();
            shownThen = form.ListaGrid->model()->rowCount();
            readThen = int(form.Rows().rows.size());
            fillingThen = form.Filling();
            labelThen = form.FillLabel->isVisibleTo(&form) && form.FillLabel->text().contains(QString::number(shownThen));
            QVERIFY(activate(&form));
            QTest::keyClick(form.ListaGrid, Qt::Key_Down);
            rowAfterDown = form.ListaGrid->currentIndex().row();
            QTest::keyClick(form.ListaGrid, Qt::Key_End, Qt::ControlModifier);
            rowAfterEnd = form.ListaGrid->currentIndex().row();
            QObject::connect(&form, &TListaFM::fillFinished, &form, [&] {
                labelAtEnd = form.FillLabel->isVisibleTo(&form);
                const int number = columnOf(form, "BIZONYSZAM"), amount = columnOf(form, "AFABRUTTO");
                for (int r = 0; r < form.ListaGrid->model()->rowCount(); ++r) {
                    numbers << form.CellText(r, number);
                    gross << form.CellText(r, amount);
                }
                partner = form.CellText(0, columnOf(form, "NEV"));
                euro = form.CellText(0, columnOf(form, "DEVBRUTTO"));
                form.reject();
            });
        });
        QVERIFY2(!guard.fired, "the grid never held the whole list");
        QVERIFY(first);
        QCOMPARE(shownThen, screen);
        QCOMPARE(readThen, screen);
        QVERIFY(fillingThen);
        QVERIFY(labelThen);
        QCOMPARE(rowAfterDown, 1);
        QCOMPARE(rowAfterEnd, screen - 1);   // the last row there was
        QVERIFY(!labelAtEnd);
        QStringList expectedNumbers, expectedGross;
        for (int i = 0; i < count; ++i) {
            expectedNumbers << QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
            expectedGross << QStringLiteral("%1,00 Ft").arg(i + 1);
        }
        QCOMPARE(numbers, expectedNumbers);
        QCOMPARE(gross, expectedGross);
        QCOMPARE(partner, QStringLiteral("Alfa Bt."));
        QCOMPARE(euro, QStringLiteral("127,50 EUR"));   // 100 + 27.50
        QCOMPARE(steppedStatements(f.db()), QString());
        QVERIFY(f.seam.messages.isEmpty());
    }

    // Esc while the rest of the rows is read leaves the grid: the reading ends there (no row
    // read after it), the statement is let go, nothing is said.
    void escWhileTheGridFillsLeavesIt()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(storeRegister(f, TListaFM::FirstScreenRows() + 40));
        TListaData data = registerList();
        int readAtClose = -1;
        bool filling = false, closed = false;
        GridGuard guard;
        ShowListGrid(data, nullptr, [&](TListaFM &form) {
            filling = form.Filling();
            QObject::connect(&form, &QDialog::finished, &form, [&] {
                closed = true;
                readAtClose = int(form.Rows().rows.size());
            });
            QVERIFY(activate(&form));
            QTest::keyClick(form.ListaGrid, Qt::Key_Escape);
        });
        QVERIFY(!guard.fired);
        QVERIFY(filling);
        QVERIFY(closed);
        QCOMPARE(readAtClose, TListaFM::FirstScreenRows());
        QCOMPARE(steppedStatements(f.db()), QString());
        QVERIFY(!IsWaitWindowOpen());
        QVERIFY(f.seam.messages.isEmpty());
    }

    // F12 while the grid fills searches the whole list: the voucher searched for, not yet read
    // when the key came, is found in its row.
    void searchWhileTheGridFillsSeesTheWholeList()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        const int screen = TListaFM::FirstScreenRows();
        QVERIFY(storeRegister(f, screen + 40));
        TListaData data = registerList();
        const int wanted = screen + 20;
        f.seam.inputAnswers << QStringLiteral("B%1").arg(wanted, 3, 10, QLatin1Char('0'));
        int found = -1, readBefore = -1;
        bool fillingAfter = true;
        GridGuard guard;
        ShowListGrid(data, nullptr, [&](TListaFM &form) {
            readBefore = int(form.Rows().rows.size());
            QVERIFY(activate(&form));
            form.ListaGrid->setCurrentIndex(form.ListaGrid->model()->index(0, columnOf(form, "BIZONYSZAM")));
            QTest::keyClick(form.ListaGrid, Qt::Key_F12);
            found = form.ListaGrid->currentIndex().row();
            fillingAfter = form.Filling();
            form.reject();
        });
        QVERIFY(!guard.fired);
        QVERIFY(readBefore <= wanted);
        QCOMPARE(found, wanted);
        QVERIFY(!fillingAfter);
        QCOMPARE(f.seam.inputs.size(), 1);
    }

    // The grid's reader over a result of 1..200: let go of its read halfway (as a write on the
    // connection asks) it runs again and goes on after the rows it had, none twice or missed;
    // a row that fails to compute ends the grid with the database's words, the rows before it
    // shown till then.
    void gridReaderResumesAndFails()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TSqlText numbers;
        numbers.t("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) SELECT i AS EV FROM n");
        TGridFill fill(f.db(), numbers);
        TGridRows rows;
        QVERIFY(fill.ReadUntil(rows, 50));
        QCOMPARE(rows.rows.size(), 50);
        f.db().parkLiveCursors(false);
        QVERIFY(fill.ReadUntil(rows, std::numeric_limits<int>::max()));
        QVERIFY(fill.AtEnd());
        QList<int> read;
        for (const auto &row : std::as_const(rows.rows)) read << row[0].toInt();
        QList<int> expected;
        for (int i = 1; i <= 200; ++i) expected << i;
        QCOMPARE(read, expected);

        // The 120th row's value is no valid JSON: its step fails.
        TSqlText failing;
        failing.t("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                  "SELECT CASE WHEN i = 120 THEN json('{') ELSE i END AS EV FROM n");
        TGridRows first;
        auto bad = std::make_unique<TGridFill>(f.db(), failing);
        QVERIFY(bad->ReadUntil(first, 10));
        TListaData data;
        data.ListKind = KindVoucherRegister;
        TListaFM form(data, std::move(first), std::move(bad));
        QVERIFY(form.Filling());
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 120000);
        QCOMPARE(form.Rows().rows.size(), 119);
        QCOMPARE(f.seam.messages.size(), 1);
        QVERIFY2(f.seam.messages[0].text.contains(QStringLiteral("JSON"), Qt::CaseInsensitive),
                 qPrintable(f.seam.messages[0].text));
        QCOMPARE(steppedStatements(f.db()), QString());
    }

    // The print-target dialog: "nyomtatóra" prints without the preview, Esc prints nothing.
    void printTargetDecides()
    {
        CompanyFixture f;
        TListaData data;
        data.ListKind = KindCostBearers;
        TListaFM form(data, rowsOf({QStringLiteral("KTSGVISELO")}, {{"K1"}}));
        QList<bool> printed;
        form.OnPrintList = [&](TListaData &, bool preview) { printed << preview; };
        QVERIFY(showActive(form));
        {
            ModalAnswer toPrinter = answerModal<TListaNyomtatFM>([](TListaNyomtatFM *d) {
                // Its keys are window shortcuts: they work once the dialog is the active window.
                QVERIFY(activate(d));
                QVERIFY(d->KepernyoreRB->isChecked());
                d->NyomtatoraRB->setChecked(true);
                QTest::keyClick(d, Qt::Key_PageDown);
            });
            QTest::keyClick(form.ListaGrid, Qt::Key_F2);
        }
        QVERIFY(activate(&form));
        {
            ModalAnswer left = answerModal<TListaNyomtatFM>([](TListaNyomtatFM *d) {
                QVERIFY(activate(d));
                QTest::keyClick(d, Qt::Key_Escape);
            });
            QTest::keyClick(form.ListaGrid, Qt::Key_F2);
        }
        QCOMPARE(printed, QList<bool>({false}));
    }

    // Character printing set in the printer settings: the list printed from the grid by keys
    // ("nyomtatóra", PgDn) goes to the print command as a raw job titled with the list's name,
    // its text in the settings' code page (852: ő = 8B), with the printer's escape sequences
    // and a form feed ending the page.
    void characterListToThePrintCommand()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K1"}, {"SZOVEG", "Fő munka"}}));
        StandInLp lp;
        QVERIFY(lp.ok());
        SetupData().Karakteres = true;
        SetupData().Kodtabla = QStringLiteral("852");
        TListaData data;
        PrepareListData(data, KindCostBearers, CompanyData());
        ModalAnswer grid = answerModal<TListaFM>([](TListaFM *form) {
            QVERIFY(activate(form));
            ModalAnswer target = answerModal<TListaNyomtatFM>([](TListaNyomtatFM *d) {
                QVERIFY(activate(d));
                QTest::keyClick(d->KepernyoreRB, Qt::Key_Down);
                QVERIFY(d->NyomtatoraRB->isChecked());
                QTest::keyClick(d, Qt::Key_PageDown);
            });
            QTest::keyClick(form->ListaGrid, Qt::Key_F2);
            QVERIFY(target.seen());
        });
        ShowListGrid(data, nullptr);
        QVERIFY(grid.seen());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        const QList<StandInLp::Job> jobs = lp.jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].args, QStringList({"-o", "raw", "-t", "Költségviselők lista"}));
        const QByteArray &bytes = jobs[0].bytes;
        QVERIFY(bytes.contains("F\x8B munka"));
        QVERIFY(!bytes.contains("F\xC5\x91"));   // never the UTF-8 of ő
        QVERIFY(bytes.startsWith("\x1B"));
        QCOMPARE(bytes.count('\f'), 1);
    }

    // The export dialog's text files of a grid kind (the chart of accounts): CSV and HTML
    // titled with the grid's captions, XML named by the fields; the user's upper case holds.
    void exportTitlesAreCaptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("expected");
        QTest::newRow("csv") << int(ekCSV) << false
                             << QStringLiteral("Számlaszám;Számla megnevezése (szövege);Számla 2. megnevezése;");
        QTest::newRow("csv upper case") << int(ekCSV) << true
                                        << QStringLiteral("SZÁMLASZÁM;SZÁMLA MEGNEVEZÉSE (SZÖVEGE);");
        QTest::newRow("html") << int(ekHTML) << false
                              << QStringLiteral("<TR><TD>Számlaszám</TD><TD>Számla megnevezése (szövege)</TD>");
        QTest::newRow("xml") << int(ekXML) << false << QStringLiteral("SZAMLASZAM=\"1\" SZAMLANEV=");
    }
    void exportTitlesAreCaptions()
    {
        QFETCH(int, kind);
        QFETCH(bool, upper);
        QFETCH(QString, expected);
        VoucherFixture f;
        QVERIFY(f.opened);
        TListaData data;
        PrepareListData(data, KindChartOfAccounts, CompanyData());
        data.Szamlatukor.EV = 2025;
        TExportOptions o;
        o.Kind = kind;
        o.UpperCase = upper;
        const QString file = f.root.path() + QStringLiteral("szamlak.txt");
        QString error;
        QVERIFY2(ExportList(data, f.db(), o, file, &error), qPrintable(error));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(in.readAll());
        QVERIFY2(text.contains(expected), qPrintable(text.left(400)));
        QVERIFY(!text.contains(QStringLiteral("SZAMLANEV;")));
        QVERIFY(text.contains(QStringLiteral("3811")));
    }

    // F11 of every grid kind goes through the export dialog and follows the saved export
    // settings: "|" between the fields, upper case, the XML names, UTF-8; the titles are the
    // grid's captions (XML: the fields), amounts are written as numbers. 1234.5 is stored as
    // 12345000 ten-thousandths; as a number in the Hungarian locale it is "1234,50" (no
    // grouping, the decimal comma, at least two decimals); 27 % is "27,00".
    void exportFollowsTheSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");      // a column of the kind
        QTest::addColumn<QVariant>("value");     // its stored value
        QTest::addColumn<QString>("written");    // how the file writes it (upper case)
        const QVariant amount = units(1234, 5000);
        QTest::newRow("1 chart") << int(KindChartOfAccounts) << "SZAMLANEV" << QVariant("Pénztár") << "PÉNZTÁR";
        QTest::newRow("2 events") << int(KindEconomicEvents) << "SZOVEG" << QVariant("Áruvásárlás") << "ÁRUVÁSÁRLÁS";
        QTest::newRow("3 cost bearers") << int(KindCostBearers) << "SZOVEG" << QVariant("Műhely") << "MŰHELY";
        QTest::newRow("4 partners") << int(KindPartners) << "NEV" << QVariant("Kő Kft.") << "KŐ KFT.";
        QTest::newRow("5 currencies") << int(KindCurrencies) << "ELADASI" << amount << "1234,50";
        QTest::newRow("6 vouchers") << int(KindVouchers) << "BIZONYSZAM" << QVariant("ví-1") << "VÍ-1";
        QTest::newRow("7 bank") << int(KindBankVouchers) << "EGYEN_NYIT" << amount << "1234,50";
        QTest::newRow("10 cash list") << int(KindCashList) << "FORINTOSSZ" << amount << "1234,50";
        QTest::newRow("11 cash report") << int(KindCashReport) << "AFABRUTTO" << amount << "1234,50";
        QTest::newRow("12 register") << int(KindVoucherRegister) << "AFABRUTTO" << amount << "1234,50";
        QTest::newRow("20 VAT types") << int(KindVatTypes) << "AFASZAZ" << QVariant(units(27)) << "27,00";
    }
    void exportFollowsTheSettings()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        CompanyFixture f;
        QVERIFY(f.open());
        const QLocale previousLocale;
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(previousLocale); });
        SetupData().CSVElvalaszto = QStringLiteral("|");
        SetupData().Nagybetus = true;
        SetupData().XMLGlobal = QStringLiteral("Lista");
        SetupData().XMLRecord = QStringLiteral("Sor");
        TListaData data;
        data.ListKind = kind;
        data.CompanyName = QStringLiteral("Teszt");
        // The year first: the register counts a result without one as empty.
        TListaFM form(data, rowsOf({QStringLiteral("EV"), field}, {{2025, value}}));
        QVERIFY(showActive(form));
        QString caption;
        for (const TGridColumn &c : form.Columns())
            if (c.field == field) caption = c.caption;
        QVERIFY(!caption.isEmpty());

        for (const bool xml : {false, true}) {
            QVERIFY(activate(&form));
            const QString file = f.root.path() + (xml ? QStringLiteral("lista.xml") : QStringLiteral("lista.csv"));
            f.seam.fileAnswers << file;
            {
                ModalAnswer choose = answerModal<TExportFM>([xml](TExportFM *d) {
                    QVERIFY(activate(d));
                    QCOMPARE(d->CSVElvalasztoEdit->text(), QStringLiteral("|"));
                    QVERIFY(d->UpCaseCB->isChecked());
                    (xml ? d->XMLRB : d->CSVRB)->setChecked(true);
                    QTest::keyClick(d, Qt::Key_PageDown);
                });
                QTest::keyClick(form.ListaGrid, Qt::Key_F11);
            }
            QFile in(file);
            QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(file));
            const QByteArray bytes = in.readAll();
            const QString text = QString::fromUtf8(bytes);
            QVERIFY2(bytes.toLower().contains("utf-8") || !xml, bytes.left(80).constData());
            if (xml) {
                QVERIFY2(text.contains(QStringLiteral("<LISTA>")), qPrintable(text.left(300)));
                QVERIFY2(text.contains(QStringLiteral("<SOR ")), qPrintable(text.left(300)));
                QVERIFY2(text.contains(field + QStringLiteral("=\"") + written + u'"'), qPrintable(text.left(600)));
            } else {
                const QStringList lines = text.split(QStringLiteral("\r\n"));
                QVERIFY2(lines.size() >= 2, qPrintable(text));
                const QStringList titles = lines[0].split(u'|');
                const int at = int(titles.indexOf(caption.toUpper()));
                QVERIFY2(at >= 0, qPrintable(lines[0]));
                QCOMPARE(lines[1].split(u'|').value(at), written);
            }
        }
        QCOMPARE(f.seam.files.size(), 2);
    }

    // An empty voucher register exports and prints nothing.
    void emptyRegisterExportsNothing()
    {
        CompanyFixture f;
        TListaData reg;
        reg.ListKind = KindVoucherRegister;
        TListaFM empty(reg, rowsOf({QStringLiteral("EV")}, {{0}}));
        empty.OnPrintList = [](TListaData &, bool) { QFAIL("an empty register must not print"); };
        QVERIFY(showActive(empty));
        QTest::keyClick(empty.ListaGrid, Qt::Key_F11);
        QTest::keyClick(empty.ListaGrid, Qt::Key_F2);
        QCOMPARE(f.seam.files.size(), 0);
    }
};

QTEST_MAIN(TestResultGrid)
#include "tst_resultgrid.moc"
