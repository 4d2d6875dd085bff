// The trial balance run end to end on a fixture company whose figures were worked out by
// hand: each account's debit and credit turnover and balance, the class totals, the opening
// journal left out, an account range, the monthly breakdown; the month rules of its filter.
#include "reports/listrun.h"
#include "reports/listkinds.h"
#include "reports/trialbalance.h"
#include "reports/trialbalancedialog.h"
#include "printing/reportparamsmenu.h"
#include "reports/listexport.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "showactive.h"
#include "xlsxread.h"
#include "shell/conversions.h"
#include "printing/fontmap.h"
#include "mixedyear.h"
#include "matrixbytes.h"
#include "printing/matrixprinter.h"
#include "shell/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace reports;

namespace {

QString amount(qint64 forint) { return FormatAmount(QString(), true, Money::fromInt(forint)); }

// The printed rows of a page: the texts standing on one line joined by " | ", left to right.
QStringList rows(const QStringList &page)
{
    QMap<int, QMap<int, QString>> byY;
    for (const QString &line : page) {
        if (!line.startsWith(QStringLiteral("text="))) continue;
        const QStringList parts = line.mid(5).split(u';');
        if (parts.size() < 4) continue;
        byY[parts[1].toInt()].insert(parts[0].toInt(), parts.mid(3).join(u';'));
    }
    QStringList out;
    for (const auto &line : std::as_const(byY)) out << QStringList(line.values()).join(QStringLiteral(" | "));
    return out;
}

QStringList allRows(const TListRun &run)
{
    QStringList out;
    for (int i = 0; i < run.Printer.Document.PageCount(); ++i) out << rows(run.Printer.Document.Page(i));
    return out;
}

// The row that begins with the account number (or label), or empty.
QString rowOf(const QStringList &rows, const QString &start)
{
    for (const QString &r : rows)
        if (r.startsWith(start + QStringLiteral(" | "))) return r;
    return QString();
}

// The opening journal puts 5000 into the cash desk and 2000 of suppliers against the opening
// balance account; in February a service bill of 1200, in March 700 paid to the supplier in
// cash and 400 of sales received in cash.
void storeFixture(VoucherFixture &f)
{
    QVERIFY(storeVoucher(f, {"NY", "N1", QDate(2025, 1, 1), {postingLine("3811", "491", 5000), postingLine("491", "454", 2000)}}));
    QVERIFY(storeVoucher(f, {"VE", "V1", QDate(2025, 2, 10), {postingLine("521", "454", 1200)}}));
    QVERIFY(storeVoucher(f, {"VE", "V2", QDate(2025, 3, 5), {postingLine("454", "3811", 700)}}));
    QVERIFY(storeVoucher(f, {"VE", "V3", QDate(2025, 3, 20), {postingLine("3811", "911", 400)}}));
}

TListaData trialBalance()
{
    TListaData d;
    d.ListKind = KindTrialBalance;
    d.CompanyName = QStringLiteral("Próba Kft.");
    ResetTrialBalanceParameters(d.FokonyviKivonat, 2025);
    return d;
}

} // namespace

class TestTrialBalance : public QObject {
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void imbalanceWarningOnlyOverTheWholeChart();
    void monthlyBreakdownPrintsEachMonth();
    void monthLinesPerAccountLandscape();
    void longNameIsCut();
    void longNameEndsBeforeTheAmounts();
    void longNameKeepsToItsRoomInCharacterMode();
    void monthRule_data();
    void monthRule();
    void defaultsFollowTheYear();
    void dialogMonthsAndChecks();
    void savedGroupThroughDialog();
    void currencyTypedThenPgDn_data();
    void currencyTypedThenPgDn();
    void workbookReadBack();
    void mixedYearEveryLineInForints();
    void rollingMonthsCumulate();
};

void TestTrialBalance::figures_data()
{
    QTest::addColumn<bool>("opening");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // Debit, credit, then the balance on its side.
    QTest::newRow("whole year") << true
        << QStringList{"3 | Követelések, pénzügyi eszközök és aktív elhatárolások | " + amount(5400) + " | " + amount(700) + " | " + amount(4700),
                       "3811 | Forintpénztár | " + amount(5400) + " | " + amount(700) + " | " + amount(4700),
                       "4 | Források | " + amount(2700) + " | " + amount(8200) + " | " + amount(5500),
                       "454 | Szállítók (áruszállítás és szolgáltatás kötelezettségei) | " + amount(700) + " | " + amount(3200) + " | " + amount(2500),
                       "491 | Nyitómérleg számla | " + amount(2000) + " | " + amount(5000) + " | " + amount(3000),
                       "521 | Szállítás, rakodás, raktározás költségei | " + amount(1200) + " | " + amount(0) + " | " + amount(1200),
                       "911 | Belföldi értékesítés árbevétele | " + amount(0) + " | " + amount(400) + " | " + amount(400),
                       "Mérleg számlák | " + amount(8100) + " | " + amount(8900) + " | " + amount(800),
                       "Eredmény számlák | " + amount(1200) + " | " + amount(400) + " | " + amount(800),
                       // A zero balance stands on the side of the last account's class (9: credit).
                       "Összesen (1-4=5-9) | " + amount(9300) + " | " + amount(9300) + " | " + amount(0)}
        << QStringList{"1", "111", "Hiba! Nem egyezik a tartozik-követel forgalom!"};
    QTest::newRow("without the opening journal") << false
        << QStringList{"3811 | Forintpénztár | " + amount(400) + " | " + amount(700) + " | " + amount(300),
                       "454 | Szállítók (áruszállítás és szolgáltatás kötelezettségei) | " + amount(700) + " | " + amount(1200) + " | " + amount(500),
                       "Mérleg számlák | " + amount(1100) + " | " + amount(1900) + " | " + amount(800)}
        << QStringList{"491"};
}

void TestTrialBalance::figures()
{
    QFETCH(bool, opening);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    VoucherFixture f;
    QVERIFY(f.opened);
    storeFixture(f);
    TListaData d = trialBalance();
    d.FokonyviKivonat.NYITOT = opening;
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QVERIFY2(run.Printer.UnresolvedVariables.isEmpty(), qPrintable(run.Printer.UnresolvedVariables.join(u' ')));
    const QStringList printed = allRows(run);
    for (const QString &e : expected) {
        const QString start = e.section(QStringLiteral(" | "), 0, 0);
        QCOMPARE(rowOf(printed, start), e);
    }
    for (const QString &a : absent)
        QVERIFY2(rowOf(printed, a).isEmpty() && !printed.contains(a), qPrintable(a));
    // The headings and the year in the page header.
    QVERIFY(printed.contains(QStringLiteral("Számlaszám | Megnevezés | Tartozik | Követel | Tartozik | Követel")));
    QVERIFY(printed.join(u'\n').contains(QStringLiteral("2025. év")));
}

void TestTrialBalance::imbalanceWarningOnlyOverTheWholeChart()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    storeFixture(f);
    // A cost booked on class 6 counts in neither total: the totals differ by 100.
    QVERIFY(storeVoucher(f, {"VE", "V5", QDate(2025, 4, 1), {postingLine("6", "3811", 100)}}));
    const QString warning = QStringLiteral("Hiba! Nem egyezik a tartozik-követel forgalom!");
    for (const bool wholeChart : {true, false}) {
        TListaData d = trialBalance();
        d.FokonyviKivonat.SZAMLASZAM2 = wholeChart ? QString() : QStringLiteral("59999999");
        TListRun run(d, f.db());
        run.ShowProgressWindow = false;
        QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
        const QStringList printed = allRows(run);
        QCOMPARE(rowOf(printed, QStringLiteral("911")).isEmpty(), !wholeChart);
        QCOMPARE(printed.contains(warning), wholeChart);
        QCOMPARE(rowOf(printed, QStringLiteral("Összesen (1-4=5-9)")),
                 wholeChart ? "Összesen (1-4=5-9) | " + amount(9300) + " | " + amount(9400) + " | " + amount(100)
                            : "Összesen (1-4=5-9) | " + amount(9300) + " | " + amount(9000) + " | " + amount(300));
    }
}

void TestTrialBalance::monthlyBreakdownPrintsEachMonth()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    storeFixture(f);
    TListaData d = trialBalance();
    d.FokonyviKivonat.KIVONATMOD = 1;
    d.FokonyviKivonat.TDATUM1 = QDate(2025, 2, 1);
    d.FokonyviKivonat.TDATUM2 = QDate(2025, 3, 31);
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QCOMPARE(run.Printer.Document.PageCount(), 2);
    const QStringList february = rows(run.Printer.Document.Page(0));
    const QStringList march = rows(run.Printer.Document.Page(1));
    QVERIFY(february.join(u'\n').contains(QStringLiteral("Hónap: | február")));
    QVERIFY(march.join(u'\n').contains(QStringLiteral("Hónap: | március")));
    QVERIFY(february.join(u'\n').contains(QStringLiteral("2025. év, február hónap")));
    QCOMPARE(rowOf(february, QStringLiteral("521")), "521 | Szállítás, rakodás, raktározás költségei | " + amount(1200) + " | " + amount(0) + " | " + amount(1200));
    QCOMPARE(rowOf(march, QStringLiteral("3811")), "3811 | Forintpénztár | " + amount(400) + " | " + amount(700) + " | " + amount(300));
    // Listed for its turnover over the period, with nothing in March.
    QCOMPARE(rowOf(march, QStringLiteral("521")), "521 | Szállítás, rakodás, raktározás költségei | " + amount(0) + " | " + amount(0) + " | " + amount(0));
}

// Every account followed by its twelve months, on a landscape page with the whole names.
void TestTrialBalance::monthLinesPerAccountLandscape()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    storeFixture(f);
    TListaData d = trialBalance();
    d.FokonyviKivonat.KIVONATMOD = 3;
    d.FokonyviKivonat.FEKVOA4 = true;
    d.FokonyviKivonat.SZAMLASZAM1 = QStringLiteral("521");
    d.FokonyviKivonat.SZAMLASZAM2 = QStringLiteral("521");
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QCOMPARE(run.Printer.Document.PageLayout, plA4L);
    const QStringList printed = allRows(run);
    const qsizetype at = printed.indexOf("521 | Szállítás, rakodás, raktározás költségei | " + amount(1200) + " | " + amount(0) + " | " + amount(1200));
    QVERIFY2(at >= 0, qPrintable(printed.join(u'\n')));
    QCOMPARE(printed.value(at + 1), "január | " + amount(0) + " | " + amount(0) + " | " + amount(0));
    QCOMPARE(printed.value(at + 2), "február | " + amount(1200) + " | " + amount(0) + " | " + amount(1200));
    QCOMPARE(printed.value(at + 12), "december | " + amount(0) + " | " + amount(0) + " | " + amount(0));
}

void TestTrialBalance::longNameIsCut()
{
    const double room = 700;   // tenths of a millimetre
    const QString shortName = QStringLiteral("Pénztár");
    QCOMPARE(ShortenedAccountName(shortName, false, room), shortName);
    const QString longName = QString(120, u'W');
    const QString cut = ShortenedAccountName(longName, false, room);
    QVERIFY(cut.endsWith(QStringLiteral("...")));
    // The kept part with the dots fits (it comes back whole); one more character would not.
    const QString kept = cut.left(cut.size() - 3);
    QVERIFY(!kept.isEmpty());
    QCOMPARE(ShortenedAccountName(cut, false, room), cut);
    const QString oneMore = longName.left(kept.size() + 1) + QStringLiteral("...");
    QVERIFY(ShortenedAccountName(oneMore, false, room) != oneMore);
    // Bold takes more room: it keeps no more than the plain cut.
    QVERIFY(ShortenedAccountName(longName, true, room).size() <= cut.size());
}

// The long name of account 529 on the portrait page ends, dots included, before the widest
// debit amount of the column (the grand total 3 530 000,00, right-aligned at 1280) begins;
// measured here with the printed fonts (Arial 8 for the name, Arial 9 bold for the total).
void TestTrialBalance::longNameEndsBeforeTheAmounts()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeMixedYear(f));
    TListaData d = trialBalance();
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QString name;
    for (const QString &line : run.Printer.Document.Page(0))
        if (line.startsWith(QStringLiteral("text=300;")) && line.section(u';', 3).startsWith(QStringLiteral("Egyéb igénybe")))
            name = line.section(u';', 3);
    QVERIFY2(name.endsWith(QStringLiteral("...")), qPrintable(name));
    QVERIFY(longAccountName().startsWith(name.chopped(3)));
    auto width = [](const QString &text, int points, bool bold) {
        QFont font(MappedFontFamily(QStringLiteral("Arial")));
        font.setPixelSize(1000);
        font.setBold(bold);
        return QFontMetricsF(font).horizontalAdvance(text) * points * 254.0 / 72.0 / 1000.0;
    };
    const double nameEnd = 300 + width(name, 8, false);
    const double totalStart = 1280 - width(amount(3530000), 9, true);
    QVERIFY2(nameEnd < totalStart, qPrintable(QStringLiteral("%1 >= %2").arg(nameEnd).arg(totalStart)));
}

// In character mode the name of account 529 at its field's length (60 characters) is measured
// in the printer's characters: the name and the amounts print at size 8 and 9, condensed, 1.52
// mm a character. The widest debit amount, the grand total "3.530.000,00", begins at 128 -
// 12 * 1.52 = 109.76 mm; the name's room from 30 mm to 2 mm before it is 77.76 mm, 51
// characters: 48 of the name and the dots. Read back from the printer's bytes, nothing prints
// over anything and the account's line ends with its figures (debit 80 000, credit 0).
void TestTrialBalance::longNameKeepsToItsRoomInCharacterMode()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeMixedYear(f));
    const QString name = longAccountName().left(60);
    QVERIFY(f.db().exec(QStringLiteral("UPDATE main.SzlaTukor SET SZAMLANEV=? WHERE EV=2025 AND SZAMLASZAM='529'"), {name}));
    TListaData d = trialBalance();
    TSetupData setup;
    setup.Karakteres = true;
    setup.Kodtabla = QStringLiteral("852");
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    run.ApplySetup(setup);
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QVERIFY(run.Printer.Document.MatrixPrinting);
    const QString row = rowOf(allRows(run), QStringLiteral("529"));
    QCOMPARE(row, QStringLiteral("529 | ") + name.left(48) + QStringLiteral("... | ") + amount(80000) + QStringLiteral(" | ")
                      + amount(0) + QStringLiteral(" | ") + amount(80000));

    const matrixbytes::PrintedJob job = matrixbytes::read(MatrixJobBytes(run.Printer.Document));
    QVERIFY2(job.unknown.isEmpty(), qPrintable(job.unknown.join(u'\n')));
    QVERIFY2(job.overprints.isEmpty(), qPrintable(job.overprints.mid(0, 10).join(u'\n')));
    const int line = job.lineOf(0, QStringLiteral("529 Egy"));
    QVERIFY(line >= 0);
    QVERIFY2(job.lineText(0, line).endsWith(QStringLiteral("... ") + amount(80000) + u' ' + amount(0) + u' ' + amount(80000)),
             qPrintable(job.lineText(0, line)));
}

void TestTrialBalance::monthRule_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("leftFrom");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("fromOut");
    QTest::addColumn<QString>("toOut");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("opening");
    QTest::addColumn<bool>("closing");
    QTest::newRow("15 becomes 13") << "0" << "15" << false << 2024 << "0" << "13" << QDate(2024, 1, 1) << QDate(2024, 12, 31) << true << true;
    QTest::newRow("from after to") << "5" << "3" << true << 2024 << "5" << "5" << QDate(2024, 5, 1) << QDate(2024, 5, 31) << false << false;
    QTest::newRow("to before from") << "5" << "3" << false << 2024 << "3" << "3" << QDate(2024, 3, 1) << QDate(2024, 3, 31) << false << false;
    QTest::newRow("February of a leap year") << "1" << "2" << false << 2024 << "1" << "2" << QDate(2024, 1, 1) << QDate(2024, 2, 29) << false << false;
    QTest::newRow("February of a common year") << "1" << "2" << false << 2025 << "1" << "2" << QDate(2025, 1, 1) << QDate(2025, 2, 28) << false << false;
    QTest::newRow("not a number") << "x" << "13" << true << 2025 << "0" << "13" << QDate(2025, 1, 1) << QDate(2025, 12, 31) << true << true;
}

void TestTrialBalance::monthRule()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, leftFrom);
    QFETCH(int, year);
    TTrialBalanceMonths m;
    m.from = from;
    m.to = to;
    m.start = QDate(year, 1, 1);
    m.end = QDate(year, 12, 31);
    ApplyMonthRule(m, leftFrom);
    QTEST(m.from, "fromOut");
    QTEST(m.to, "toOut");
    QTEST(m.start, "start");
    QTEST(m.end, "end");
    QTEST(m.opening, "opening");
    QTEST(m.closing, "closing");
}

void TestTrialBalance::defaultsFollowTheYear()
{
    TFokonyviKivonatParameter p;
    ResetTrialBalanceParameters(p, 2026);
    QCOMPARE(p.TDATUM1, QDate(2026, 1, 1));
    QCOMPARE(p.TDATUM2, QDate(2026, 12, 31));
    // Vouchers of the year dated up to the following year's end still count.
    QVERIFY(p.BDATUM2 >= QDate(2027, 1, 31));
    // Unticking the opening journal with month 0 starts the range in the start date's month.
    TTrialBalanceMonths m;
    m.start = QDate(2026, 1, 1);
    m.end = QDate(2026, 12, 31);
    ToggleJournalBox(m, true, false);
    QCOMPARE(m.from, QStringLiteral("1"));
    QVERIFY(!m.opening);
    QCOMPARE(m.start, QDate(2026, 1, 1));
}

// The dialog by keys: month 15 typed, a blank currency and a backwards account range refused,
// the record written on PgDn.
void TestTrialBalance::dialogMonthsAndChecks()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TFokonyviKivonatParameter p;
    TFokonyviKivonatSzuresFM d(p);
    QVERIFY(showActive(d));
    d.EvszamEdit->SetAsInteger(2024);
    emit d.EvszamEdit->editingFinished();
    QCOMPARE(d.TDatum2Edit->AsDate(), QDate(2024, 12, 31));
    // The closing journal unticked by month 2, then month 15 typed: 13, ticked, 31 December.
    d.HonapEdit2->setFocus();
    d.HonapEdit2->selectAll();
    QTest::keyClicks(d.HonapEdit2, QStringLiteral("2"));
    QTest::keyClick(d.HonapEdit2, Qt::Key_Return);
    QCOMPARE(d.TDatum2Edit->AsDate(), QDate(2024, 2, 29));
    QVERIFY(!d.ZaroCB->isChecked());
    d.HonapEdit2->setFocus();
    d.HonapEdit2->selectAll();
    QTest::keyClicks(d.HonapEdit2, QStringLiteral("15"));
    QTest::keyClick(d.HonapEdit2, Qt::Key_Return);
    QCOMPARE(d.HonapEdit2->text(), QStringLiteral("13"));
    QVERIFY(d.ZaroCB->isChecked());
    QCOMPARE(d.TDatum2Edit->AsDate(), QDate(2024, 12, 31));

    // A blank currency: the field takes the focus, nothing is said or written.
    d.DevizanemEdit->clear();
    QTest::keyClick(d.EvszamEdit, Qt::Key_PageDown);
    QVERIFY(d.isVisible());
    QCOMPARE(QApplication::focusWidget(), d.DevizanemEdit);
    QVERIFY(f.seam.messages.isEmpty());
    QCOMPARE(p.EV, 0);
    d.DevizanemEdit->setText(QStringLiteral("HUF"));
    // Accounts running backwards.
    d.Szamlaszam1Edit->setText(QStringLiteral("5"));
    d.Szamlaszam2Edit->setText(QStringLiteral("3"));
    QTest::keyClick(d.EvszamEdit, Qt::Key_PageDown);
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(QApplication::focusWidget(), d.Szamlaszam1Edit);
    QCOMPARE(p.EV, 0);
    d.Szamlaszam2Edit->setText(QStringLiteral("59"));
    QTest::keyClick(d.EvszamEdit, Qt::Key_PageDown);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(p.EV, 2024);
    QCOMPARE(p.HONAP2, 13);
    QCOMPARE(p.SZAMLASZAM1, QStringLiteral("5"));
    QCOMPARE(p.SZAMLASZAM2, QStringLiteral("59"));
    QCOMPARE(p.BDATUM2, DefaultVoucherDateEnd(2024));
    QVERIFY(p.ZAROT && p.NYITOT && p.CSAKFORGALOM && p.MERLEGEREDMENY);
}

// A group saved from the dialog opens the next dialog as its default: the saved months narrow
// the dates within the saved year, the account range (never shown from the record itself) and
// the options come back; a blank account end is stored as -1, the dates as day numbers.
void TestTrialBalance::savedGroupThroughDialog()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    auto leave = [](QLineEdit *e, const QString &text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    };
    QString file;
    {
        TFokonyviKivonatParameter p;
        TFokonyviKivonatSzuresFM d(p);
        QVERIFY(showActive(d));
        d.EvszamEdit->SetAsInteger(2024);
        emit d.EvszamEdit->editingFinished();
        leave(d.HonapEdit1, QStringLiteral("3"));
        leave(d.HonapEdit2, QStringLiteral("5"));
        d.Szamlaszam1Edit->setText(QStringLiteral("38"));
        d.DevizanemEdit->setText(QStringLiteral("EUR"));
        d.ModRB[1]->setChecked(true);
        d.FejlecRB[2]->setChecked(true);
        d.FekvoA4CB->setChecked(true);
        d.CsakForgalmatCB->setChecked(false);
        TParametersPopupMenuClass *menu = d.ParameterMenu();
        file = menu->FileName();
        QCOMPARE(menu->SaveAsNew(QStringLiteral("Negyedév"), true), QStringLiteral("Negyedév"));
        QCOMPARE(menu->ReadValue(QStringLiteral("SZAMLASZAM2"), QString(), QString()), QStringLiteral("-1"));
        QCOMPARE(menu->ReadValue(QStringLiteral("TDATUM1"), QString(), QString()), QStringLiteral("45352"));
    }
    QVERIFY(file.endsWith(QStringLiteral("ParamFokonyviKivonat.ini")));

    TFokonyviKivonatParameter p;
    TFokonyviKivonatSzuresFM d(p);
    QVERIFY(showActive(d));
    QCOMPARE(d.EvszamEdit->GetAsInteger(), 2024);
    QCOMPARE(d.HonapEdit1->text(), QStringLiteral("3"));
    QCOMPARE(d.HonapEdit2->text(), QStringLiteral("5"));
    QCOMPARE(d.TDatum1Edit->AsDate(), QDate(2024, 3, 1));
    QCOMPARE(d.TDatum2Edit->AsDate(), QDate(2024, 5, 31));
    QVERIFY(!d.NyitoCB->isChecked() && !d.ZaroCB->isChecked());
    QCOMPARE(d.Szamlaszam1Edit->text(), QStringLiteral("38"));
    QCOMPARE(d.Szamlaszam2Edit->text(), QString());
    QCOMPARE(d.DevizanemEdit->text(), QStringLiteral("EUR"));
    QVERIFY(d.ModRB[1]->isChecked() && d.FejlecRB[2]->isChecked());
    QVERIFY(d.FekvoA4CB->isChecked() && !d.CsakForgalmatCB->isChecked() && d.MerlegEredmenyCB->isChecked());
    d.Confirm();
    QCOMPARE(p.EV, 2024);
    QCOMPARE(p.TDATUM1, QDate(2024, 3, 1));
    QCOMPARE(p.HONAP2, 5);
    QCOMPARE(p.SZAMLASZAM1, QStringLiteral("38"));
    QVERIFY(!p.NYITOT && !p.ZAROT);
    QVERIFY(QFile::remove(file));
}

// The workbook: title rows, the accounts with their turnover and balance as numbers, the
// class accounts bold, the totals; one sheet per month in the monthly breakdown, last first.
// A currency typed and PgDn pressed in its field (or F11 for the export): the name beside the
// code is the typed currency's ("Euró" in the template's currencies), so the header reads
// "EUR - Euró", never the forint's name the dialog opened with.
void TestTrialBalance::currencyTypedThenPgDn_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("list") << int(Qt::Key_PageDown);
    QTest::newRow("export") << int(Qt::Key_F11);
}
void TestTrialBalance::currencyTypedThenPgDn()
{
    QFETCH(int, key);
    VoucherFixture f;
    QVERIFY(f.opened);
    TFokonyviKivonatParameter p;
    TFokonyviKivonatSzuresFM d(p);
    std::optional<TFokonyviKivonatParameter> exported;
    d.OnExport = [&exported](const TFokonyviKivonatParameter &e) { exported = e; };
    QVERIFY(showActive(d));
    QCOMPARE(d.DevizanemEdit->text(), QStringLiteral("HUF"));
    d.DevizanemEdit->setFocus();
    d.DevizanemEdit->selectAll();
    QTest::keyClicks(d.DevizanemEdit, QStringLiteral("EUR"));
    QTest::keyClick(d.DevizanemEdit, Qt::Key(key));
    const TFokonyviKivonatParameter &got = key == Qt::Key_F11 ? exported.value() : p;
    QCOMPARE(got.DEVIZANEM, QStringLiteral("EUR"));
    QCOMPARE(got.DEVIZANEV, QStringLiteral("Euró"));
    if (key == Qt::Key_F11) {
        // The dialog stays open with the focus back in the field.
        QVERIFY(d.isVisible());
        QCOMPARE(QApplication::focusWidget(), d.DevizanemEdit);
    } else {
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
}

void TestTrialBalance::workbookReadBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    VoucherFixture f;
    QVERIFY(f.opened);
    storeFixture(f);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kivonat.xlsx"));
    TListaData d = trialBalance();
    QString error;
    QVERIFY2(exportWorkbook(f, d, file, &error), qPrintable(error));
    const auto c = xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QCOMPARE(c.value(QStringLiteral("A1")).value, QStringLiteral("Főkönyvi kivonat"));
    QCOMPARE(c.value(QStringLiteral("A2")).value, QStringLiteral("2025. év"));
    QCOMPARE(c.value(QStringLiteral("A3")).value, QStringLiteral("Próba Kft."));
    QCOMPARE(xlsxread::row(c, 6, QStringLiteral("ABCDEF")),
             QStringLiteral("Számlaszám|Megnevezés|Tartozik Forgalom|Követel Forgalom|Tartozik Egyenleg|Követel Egyenleg"));
    // The rows in the chart's order: each listed account once.
    QStringList rows;
    for (int r = 7; r < 40; ++r) rows << xlsxread::row(c, r, QStringLiteral("ACDEF"));
    QVERIFY2(rows.contains(QStringLiteral("3811|5400|700|4700|")), qPrintable(rows.join(u'\n')));
    QVERIFY(rows.contains(QStringLiteral("454|700|3200||2500")));
    QVERIFY(rows.contains(QStringLiteral("4|2700|8200||5500")));
    QVERIFY(rows.contains(QStringLiteral("|8100|8900||800")));    // balance-sheet accounts
    QVERIFY(rows.contains(QStringLiteral("|9300|9300||")));       // no balance when it is zero
    const QString styles = xlsxread::part(file, QStringLiteral("xl/styles.xml"));
    for (const auto &cell : c)
        if (cell.value == u"5400") QCOMPARE(xlsxread::numberFormat(styles, cell.style), QStringLiteral("#,##0.00\" Ft\""));

    d.FokonyviKivonat.KIVONATMOD = 1;
    d.FokonyviKivonat.TDATUM1 = QDate(2025, 1, 1);
    d.FokonyviKivonat.TDATUM2 = QDate(2025, 3, 31);
    QVERIFY2(exportWorkbook(f, d, file, &error), qPrintable(error));
    const QString workbook = xlsxread::part(file, QStringLiteral("xl/workbook.xml"));
    const qsizetype march = workbook.indexOf(QStringLiteral("name=\"március\"")), february = workbook.indexOf(QStringLiteral("name=\"február\"")),
                    january = workbook.indexOf(QStringLiteral("name=\"január\""));
    QVERIFY(march > 0 && march < february && february < january);
}

namespace {

// The figures of a printed row after the account and its name: "debit | credit | balance".
QString figuresOf(const QStringList &rows, const QString &account)
{
    return rowOf(rows, account).section(QStringLiteral(" | "), 2);
}

QString turnover(qint64 debit, qint64 credit, qint64 balance)
{
    return amount(debit) + " | " + amount(credit) + " | " + amount(balance);
}

// The workbook rows of a sheet, column A and C-F joined with "|", from row 7 on.
QStringList sheetRows(const QString &file, int sheet)
{
    const auto c = xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    QStringList out;
    for (int r = 7; r < 60; ++r) out << xlsxread::row(c, r, QStringLiteral("ACDEF"));
    return out;
}

} // namespace

// The mixed year (mixedyear.h, figures worked out there): the forint trial balance takes the
// euro lines at their forint amounts and the December-dated voucher of the year, on the page
// and in the workbook alike.
void TestTrialBalance::mixedYearEveryLineInForints()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeMixedYear(f));
    TListaData d = trialBalance();
    QCOMPARE(d.FokonyviKivonat.DEVIZANEM, QStringLiteral("HUF"));
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    const QStringList printed = allRows(run);
    QCOMPARE(figuresOf(printed, "3811"), turnover(400000, 80000, 320000));
    QCOMPARE(figuresOf(printed, "384"), turnover(1400000, 100000, 1300000));
    QCOMPARE(figuresOf(printed, "3152"), turnover(400000, 400000, 0));
    QCOMPARE(figuresOf(printed, "3"), turnover(2200000, 580000, 1620000));
    QCOMPARE(figuresOf(printed, "454"), turnover(50000, 50000, 0));
    QCOMPARE(figuresOf(printed, "4"), turnover(1250000, 2450000, 1200000));
    QCOMPARE(figuresOf(printed, "529"), turnover(80000, 0, 80000));
    QCOMPARE(figuresOf(printed, "931"), turnover(0, 390000, 390000));
    QCOMPARE(figuresOf(printed, "976"), turnover(0, 10000, 10000));
    QCOMPARE(figuresOf(printed, "9"), turnover(0, 500000, 500000));
    QCOMPARE(rowOf(printed, "Mérleg számlák"), "Mérleg számlák | " + turnover(3450000, 3030000, 420000));
    QCOMPARE(rowOf(printed, "Eredmény számlák"), "Eredmény számlák | " + turnover(80000, 500000, 420000));
    QCOMPARE(rowOf(printed, "Összesen (1-4=5-9)"), "Összesen (1-4=5-9) | " + turnover(3530000, 3530000, 0));

    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kivonat.xlsx"));
    QString error;
    QVERIFY2(exportWorkbook(f, d, file, &error), qPrintable(error));
    const QStringList rows = sheetRows(file, 1);
    for (const char *row : {"3152|400000|400000|0|", "931|0|390000||390000", "3|2200000|580000|1620000|", "|3530000|3530000||"})
        QVERIFY2(rows.contains(QString::fromLatin1(row)), qPrintable(QString::fromLatin1(row) + u'\n' + rows.join(u'\n')));
}

// The monthly rolling mode from June to July: each page and sheet shows January (with the
// opening journal) to its month on every row and total.
// To the end of June (N1, V0, P1, P2, D1, B1): 3811 380 000 / 30 000 (D 350 000); class 3
// 380 000 + 1 000 000 (384) + 390 000 (3152) = 1 770 000 / 30 000 + 100 000 = 130 000;
// class 4 1 200 000 / 1 200 000 + 1 200 000 + 50 000 = 2 450 000; balance-sheet accounts
// 2 970 000 / 2 580 000 (D 390 000); result accounts 80 000 / 80 000 + 390 000 = 470 000;
// together 3 050 000 on both sides. July adds V2, P3 and P4: the whole year's figures.
void TestTrialBalance::rollingMonthsCumulate()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeMixedYear(f));
    TListaData d = trialBalance();
    d.FokonyviKivonat.KIVONATMOD = 2;
    d.FokonyviKivonat.TDATUM1 = QDate(2025, 6, 1);
    d.FokonyviKivonat.TDATUM2 = QDate(2025, 7, 31);
    TListRun run(d, f.db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QCOMPARE(run.Printer.Document.PageCount(), 2);
    const QStringList june = rows(run.Printer.Document.Page(0)), july = rows(run.Printer.Document.Page(1));
    QVERIFY(june.join(u'\n').contains(QStringLiteral("Hónap: | június")));
    QCOMPARE(figuresOf(june, "3811"), turnover(380000, 30000, 350000));
    QCOMPARE(figuresOf(june, "3"), turnover(1770000, 130000, 1640000));
    QCOMPARE(rowOf(june, "Mérleg számlák"), "Mérleg számlák | " + turnover(2970000, 2580000, 390000));
    QCOMPARE(rowOf(june, "Eredmény számlák"), "Eredmény számlák | " + turnover(80000, 470000, 390000));
    QCOMPARE(rowOf(june, "Összesen (1-4=5-9)"), "Összesen (1-4=5-9) | " + turnover(3050000, 3050000, 0));
    QCOMPARE(figuresOf(july, "3811"), turnover(400000, 80000, 320000));
    QCOMPARE(rowOf(july, "Összesen (1-4=5-9)"), "Összesen (1-4=5-9) | " + turnover(3530000, 3530000, 0));

    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kivonat.xlsx"));
    QString error;
    QVERIFY2(exportWorkbook(f, d, file, &error), qPrintable(error));
    // The July sheet comes first, June second.
    const QStringList julySheet = sheetRows(file, 1), juneSheet = sheetRows(file, 2);
    QVERIFY2(juneSheet.contains(QStringLiteral("3811|380000|30000|350000|")), qPrintable(juneSheet.join(u'\n')));
    QVERIFY(juneSheet.contains(QStringLiteral("|3050000|3050000||")));
    QVERIFY(julySheet.contains(QStringLiteral("3811|400000|80000|320000|")));
    QVERIFY(julySheet.contains(QStringLiteral("|3530000|3530000||")));
}

QTEST_MAIN(TestTrialBalance)
#include "tst_trialbalance.moc"
