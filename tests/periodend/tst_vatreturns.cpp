// Finished VAT lists: a confirmed final list closes its vouchers and is registered with a copy
// of its lines, all or nothing; a run stopped half-way or not confirmed changes nothing; a
// second run never takes over the first's closing; the copy prints the list again; the
// register window releases a list only after asking, its copy removed after its row.
#include "periodend/vatreturns.h"
#include "periodend/vatapportionmentrun.h"
#include "periodend/vatreturnsdialog.h"
#include "periodend/vatreturnsparams.h"
#include "controls/dateedit.h"
#include "periodend/vatreturnsform.h"
#include "printing/previewform.h"
#include "periodend/vatsettlementform.h"
#include "reports/listkinds.h"
#include "platform/userfile.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "masterdata/naplo.h"
#include "modaldialog.h"
#include "showactive.h"
#include "vatfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace periodend;
using namespace reports;

namespace {

struct Quarter {
    TListaData data;
    std::unique_ptr<TVatListRun> run;
    TListRunOutcome outcome = TListRunOutcome::Failed;
    TVatListFinish finish = TVatListFinish::Failed;
    QString error;
};

// A run of a period (the fixture's quarter unless given), then its finish. `settle` answers
// the settlement dialog (confirmed when empty); `replace` is the answer to the question whether
// a final list of the period is to be replaced.
Quarter runPeriod(VoucherFixture &f, int type, const QDate &submitted, const QDate &from, const QDate &to,
                  bool replace = false, std::function<bool(TVatSettlementAmounts &)> settle = {},
                  std::function<bool()> cancelled = {})
{
    Quarter q;
    q.data.ListKind = KindVatList;
    q.data.AFALista = vatfixture::quarter();
    q.data.AFALista.ISZAK_TOL = from;
    q.data.AFALista.ISZAK_IG = to;
    q.data.AFALista.BEVTIP = type;
    q.data.AFALista.BENYUJTDAT = submitted;
    q.run = std::make_unique<TVatListRun>(q.data, f.db());
    q.run->ShowProgressWindow = false;
    q.run->Cancelled = cancelled;
    if (settle) q.run->Settle = [settle](TVatSettlementAmounts &a, const TVatListState &) { return settle(a); };
    q.outcome = q.run->Run();
    if (q.outcome == TListRunOutcome::Printed)
        q.finish = FinishVatList(q.data.AFALista, *q.run, f.db(), &q.error, replace);
    return q;
}

Quarter runQuarter(VoucherFixture &f, int type, const QDate &submitted,
                   std::function<bool(TVatSettlementAmounts &)> settle = {}, std::function<bool()> cancelled = {})
{
    return runPeriod(f, type, submitted, vatfixture::QuarterFrom, vatfixture::QuarterTo, false, settle, cancelled);
}

QMap<QString, QString> closings(VoucherFixture &f)
{
    QMap<QString, QString> out;
    mvdata::Query q(&f.db());
    q.setSql(QStringLiteral("SELECT BIZONYSZAM, AFAZARAS FROM main.BizonylatFej"));
    if (q.open())
        for (q.first(); q.hasCurrentRow() && !q.eof(); q.next()) out[q.value(0).toString()] = q.value(1).toString();
    return out;
}

QString day(const QDate &d) { return mv::dateToDbText(d); }

// The final list of the last quarter of 2024 in the register, carrying `carriedForward`
// thousands forward.
bool registerPreviousQuarter(VoucherFixture &f, qint64 carriedForward)
{
    mvdata::Table table(&f.db(), QStringLiteral("KeszAFAListak"));
    if (!table.open()) return false;
    TKeszAFAListak record(&table);
    TAFAListaParameter previous = vatfixture::quarter();
    previous.ISZAK_TOL = QDate(2024, 10, 1);
    previous.ISZAK_IG = QDate(2024, 12, 31);
    previous.BEVTIP = 1;
    record.rec = FinishedVatListRecord(previous, carriedForward);
    return record.Write(false);
}

const QDate Submitted{2025, 4, 20};

} // namespace

class TestVatReturns : public QObject {
    Q_OBJECT

private slots:
    void finalListClosesAndRegisters();
    void stoppedOrUnconfirmedChangesNothing_data();
    void stoppedOrUnconfirmedChangesNothing();
    void secondRunKeepsTheFirstClosing();
    void registerAndClosingsAgree_data();
    void registerAndClosingsAgree();
    void twoDesksFinishOnePeriod_data();
    void twoDesksFinishOnePeriod();
    void submissionCheckedBeforeClosing();
    void voucherInEditWritesNothing();
    void savedCopyPrintsTheSameList();
    void apportionedQuarterByHand();
    void reprintStartsFromTheFiledSettlement();
    void typedDeductionSettles_data();
    void typedDeductionSettles();
    void refusedSettlementRegistersNothing_data();
    void refusedSettlementRegistersNothing();
    void refundChainAndOldRowReprint();
    void copyOutsideItsFolderRefused();
    void carriedAmountOfThePreviousList();
    void releaseAsksFirst();
    void releaseActsOnlyOnItsOwnCopy_data();
    void releaseActsOnlyOnItsOwnCopy();
    void coveredReleaseRefusedBeforeTheQuestion();
    void listingRegisterAndMissingCopy();
    void defaultPeriod_data();
    void defaultPeriod();
    void periodChecks_data();
    void periodChecks();
    void parameterDialogFillsTheRecord();
    void finalReturnByKeysAlone();
};

void TestVatReturns::finalListClosesAndRegisters()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const QMap<QString, QString> before = closings(f);
    const Quarter q = runQuarter(f, 1, Submitted);
    QCOMPARE(q.outcome, TListRunOutcome::Printed);
    QCOMPARE(q.finish, TVatListFinish::Registered);
    const QMap<QString, QString> after = closings(f);
    for (const char *n : {"V0001", "V0002", "V0003", "V0005", "V0006", "V0007", "SZ0001", "SZ0002", "SZ0003", "SZ0004"})
        QCOMPARE(after[n], day(Submitted));
    QCOMPARE(after["V0004"], before["V0004"]);

    const QList<TKeszAFAListaRecord> rows = FinishedVatLists(f.db(), 1);
    QCOMPARE(rows.size(), qsizetype(1));
    QCOMPARE(rows[0].FILENEV, QStringLiteral("250101-250331.txt"));
    QCOMPARE(rows[0].BEVTIP, uint8_t(1));
    QCOMPARE(rows[0].BENYUJTDAT, Submitted);
    QCOMPARE(rows[0].AZONOSITO, QStringLiteral("0465"));
    QCOMPARE(rows[0].FELHASZN, QStringLiteral("TESZT"));
    QVERIFY(QFile::exists(FinishedVatListPath(rows[0].FILENEV)));

    // The return's rows for the submission file, in thousands: every row of the summary in its
    // place, since the file numbers the rows by their position.
    QStringList submitted;
    for (const TVatReturnRow &r : SubmissionRows(q.run->State.ReturnRows))
        submitted << QStringLiteral("%1:%2/%3").arg(r.Code).arg(r.Amount1).arg(r.Amount2);
    QCOMPARE(submitted.size(), q.run->State.ReturnRows.size());
    // The figures are the quarter's, worked out by hand in the VAT list's tests.
    QCOMPARE(submitted.mid(0, 5), QStringList({"01:65/0", "02:55/0", "03:28/1", "04:52/9", "05:92/25"}));
    QVERIFY(submitted.contains(QStringLiteral("19:452/71")));
    QVERIFY(submitted.contains(QStringLiteral("39:218/55")));
    QVERIFY(submitted.contains(QStringLiteral("80:0/16")));
}

void TestVatReturns::stoppedOrUnconfirmedChangesNothing_data()
{
    QTest::addColumn<bool>("stopHalfWay");
    QTest::newRow("Esc after three lines") << true;
    QTest::newRow("settlement not confirmed") << false;
}

// A final run stopped in the middle of its lines, or whose settlement is not confirmed, leaves
// every voucher as it was and registers nothing.
void TestVatReturns::stoppedOrUnconfirmedChangesNothing()
{
    QFETCH(bool, stopHalfWay);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const QMap<QString, QString> before = closings(f);
    int asked = 0;
    const Quarter q = runQuarter(f, 1, Submitted, [](TVatSettlementAmounts &) { return false; },
                                 [&] { return stopHalfWay && ++asked > 3; });
    QCOMPARE(q.outcome, stopHalfWay ? TListRunOutcome::Cancelled : TListRunOutcome::Printed);
    if (!stopHalfWay) QCOMPARE(q.finish, TVatListFinish::NotConfirmed);
    QCOMPARE(closings(f), before);
    QCOMPARE(FinishedVatLists(f.db(), 1).size(), qsizetype(0));
    QVERIFY(!QFile::exists(FinishedVatListPath(QStringLiteral("250101-250331.txt"))));
}

// After a real closing, a second final run of the period whose settlement is not confirmed,
// or whose replacement the user did not confirm, changes nothing: the first closing and its
// register row stand.
void TestVatReturns::secondRunKeepsTheFirstClosing()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    QCOMPARE(runQuarter(f, 1, Submitted).finish, TVatListFinish::Registered);
    const QMap<QString, QString> first = closings(f);
    const QByteArray copy = [] {
        QFile c(FinishedVatListPath(QStringLiteral("250101-250331.txt")));
        return c.open(QIODevice::ReadOnly) ? c.readAll() : QByteArray();
    }();
    QVERIFY(!copy.isEmpty());
    const QDate later(2025, 5, 2);
    QCOMPARE(runQuarter(f, 1, later, [](TVatSettlementAmounts &) { return false; }).finish, TVatListFinish::NotConfirmed);
    QCOMPARE(closings(f), first);
    QCOMPARE(runQuarter(f, 1, later).finish, TVatListFinish::FinalExists);
    QCOMPARE(closings(f), first);
    const QList<TKeszAFAListaRecord> rows = FinishedVatLists(f.db(), 1);
    QCOMPARE(rows.size(), qsizetype(1));
    QCOMPARE(rows[0].BENYUJTDAT, Submitted);
    QFile c(FinishedVatListPath(QStringLiteral("250101-250331.txt")));
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), copy);
    QVERIFY(FinalVatListText(rows[0]).contains(QStringLiteral("2025.04.20.")));
}

void TestVatReturns::registerAndClosingsAgree_data()
{
    // Steps, separated by ";": "F" a final and "I" an informative list of the first quarter
    // ("Q1") or of April ("APR") submitted on a day ("0420" is 2025-04-20), "F!" a final list
    // whose replacement the user confirms, "R" the release of the period's register row, "R-" a
    // release refused because another final list holds the period's vouchers ("FEB" is February).
    // Expected: the register rows ("period type day") and the closing day of the quarter's
    // vouchers and of the April voucher ("-" open).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("register");
    QTest::addColumn<QString>("quarterClosed");
    QTest::addColumn<QString>("aprilClosed");
    QTest::newRow("final, informative the same day, release the informative")
        << "F Q1 0420; I APR 0420; R APR" << QStringList{"Q1 1 0420"} << "0420" << "-";
    QTest::newRow("final, informative the same day, release the final")
        << "F Q1 0420; I APR 0420; R Q1" << QStringList{"APR 0 0420"} << "-" << "-";
    QTest::newRow("final twice, replaced") << "F Q1 0420; F! Q1 0502" << QStringList{"Q1 1 0502"} << "0502" << "-";
    QTest::newRow("final twice, replaced, released") << "F Q1 0420; F! Q1 0502; R Q1" << QStringList{} << "-" << "-";
    QTest::newRow("final twice, not replaced") << "F Q1 0420; F Q1 0502" << QStringList{"Q1 1 0420"} << "0420" << "-";
    QTest::newRow("informative over a final") << "F Q1 0420; I Q1 0502" << QStringList{"Q1 1 0420"} << "0420" << "-";
    QTest::newRow("two finals the same day, release the later")
        << "F Q1 0505; F APR 0505; R APR" << QStringList{"Q1 1 0505"} << "0505" << "-";
    QTest::newRow("informative, then final") << "I Q1 0420; F Q1 0502" << QStringList{"Q1 1 0502"} << "0502" << "-";
    // A final quarter over a final February lists February's vouchers too: February's release
    // would re-open them under a quarter that stays final, so it waits for the quarter's.
    QTest::newRow("final February under a final quarter, its release refused")
        << "F FEB 0320; F Q1 0420; R- FEB" << QStringList{"Q1 1 0420", "FEB 1 0320"} << "0420" << "-";
    QTest::newRow("the quarter released first, then February")
        << "F FEB 0320; F Q1 0420; R Q1; R FEB" << QStringList{} << "-" << "-";
    // Both submitted the same day: February's vouchers carry the quarter's date as well, so
    // either release leaves them closed under the list that stays.
    QTest::newRow("February and the quarter the same day, release February")
        << "F FEB 0420; F Q1 0420; R FEB" << QStringList{"Q1 1 0420"} << "0420" << "-";
    QTest::newRow("February and the quarter the same day, release the quarter")
        << "F FEB 0420; F Q1 0420; R Q1" << QStringList{"FEB 1 0420"} << "-" << "-";
}

// After every step each final register row's submission day is the closing day of every
// voucher of its period, and every closed voucher belongs to such a row.
void TestVatReturns::registerAndClosingsAgree()
{
    QFETCH(QString, steps);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    struct Period { QDate from, to; };
    const QMap<QString, Period> periods{{"Q1", {vatfixture::QuarterFrom, vatfixture::QuarterTo}},
                                        {"APR", {QDate(2025, 4, 1), QDate(2025, 4, 30)}},
                                        {"FEB", {QDate(2025, 2, 1), QDate(2025, 2, 28)}}};
    auto dayOf = [](const QString &mmdd) { return QDate(2025, mmdd.left(2).toInt(), mmdd.mid(2).toInt()); };
    auto shortDay = [](const QString &text) {
        return text == day(mv::nullDate()) ? QStringLiteral("-") : text.mid(5, 2) + text.mid(8, 2);
    };
    QMap<QString, QDate> dated;   // voucher number -> performance date
    for (const vatfixture::Voucher &v : vatfixture::vouchers()) dated[v.number] = v.date;
    auto agree = [&]() -> QString {
        const QMap<QString, QString> closed = closings(f);
        const QList<TKeszAFAListaRecord> rows = FinishedVatLists(f.db(), 1);
        for (auto it = closed.begin(); it != closed.end(); ++it) {
            QString expected = day(mv::nullDate());
            for (const TKeszAFAListaRecord &r : rows)
                if (r.BEVTIP == 1 && dated[it.key()] >= r.ISZAK_TOL && dated[it.key()] <= r.ISZAK_IG)
                    expected = day(r.BENYUJTDAT);
            if (it.value() != expected) return it.key() + u' ' + it.value() + QStringLiteral(" <> ") + expected;
        }
        return {};
    };
    for (const QString &step : steps.split(u';')) {
        const QStringList w = step.simplified().split(u' ');
        const Period p = periods.value(w[1]);
        if (w[0].startsWith(u'R')) {
            TKeszAFAListaRecord row;
            for (const TKeszAFAListaRecord &r : FinishedVatLists(f.db(), 1))
                if (r.ISZAK_TOL == p.from) row = r;
            QString error;
            const bool refused = w[0] == QLatin1String("R-");
            const QMap<QString, QString> before = closings(f);
            QCOMPARE(ReleaseFinishedVatList(f.db(), row, &error), refused ? TVatListRelease::Covered : TVatListRelease::Released);
            if (refused) {
                // The refusal names the covering final list; nothing changed.
                QCOMPARE(error, QStringLiteral("A(z) 2025.02.01. - 2025.02.28. időszak ÁFA-kimutatásának zárása nem oldható "
                                               "fel: bizonylatait a(z) 2025.01.01. - 2025.03.31. időszak végleges "
                                               "ÁFA-kimutatása is tartalmazza (Normál végleges lista, benyújtva: 2025.04.20.). "
                                               "Előbb azt kell feloldani!"));
                QCOMPARE(closings(f), before);
                QVERIFY(QFile::exists(FinishedVatListPath(row.FILENEV)));
            }
        } else {
            const Quarter q = runPeriod(f, w[0].startsWith(u'F') ? 1 : 0, dayOf(w[2]), p.from, p.to,
                                        w[0] == QLatin1String("F!"));
            QCOMPARE(q.outcome, TListRunOutcome::Printed);
            QVERIFY2(q.finish != TVatListFinish::Failed, qPrintable(q.error));
        }
        const QString disagreement = agree();
        QVERIFY2(disagreement.isEmpty(), qPrintable(step + QStringLiteral(": ") + disagreement));
    }
    QStringList reg;
    for (const TKeszAFAListaRecord &r : FinishedVatLists(f.db(), 1))
        reg << QStringLiteral("%1 %2 %3")
                   .arg(r.ISZAK_TOL == vatfixture::QuarterFrom ? QStringLiteral("Q1")
                        : r.ISZAK_TOL.month() == 2             ? QStringLiteral("FEB")
                                                               : QStringLiteral("APR"))
                   .arg(r.BEVTIP)
                   .arg(shortDay(day(r.BENYUJTDAT)));
    QTEST(reg, "register");
    const QMap<QString, QString> closed = closings(f);
    QTEST(shortDay(closed["V0001"]), "quarterClosed");
    QTEST(shortDay(closed["SZ0004"]), "quarterClosed");
    QTEST(shortDay(closed["V0004"]), "aprilClosed");
    // A copy stands beside each register row, none without one.
    QStringList copies = QDir(FinishedVatListFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    copies.sort();
    QStringList named;
    for (const TKeszAFAListaRecord &r : FinishedVatLists(f.db(), 1)) named << r.FILENEV;
    named.sort();
    QCOMPARE(copies, named);
}

void TestVatReturns::twoDesksFinishOnePeriod_data()
{
    QTest::addColumn<bool>("finalBefore");   // a final list of the quarter stands before both desks
    QTest::addColumn<bool>("againYes");      // desk A's answer when it is asked again
    QTest::newRow("both finish a new final list, A declines") << false << false;
    QTest::newRow("both finish a new final list, A replaces") << false << true;
    QTest::newRow("both replace the standing list, A declines") << true << false;
    QTest::newRow("both replace the standing list, A replaces") << true << true;
}

// Two desks finish the quarter's final list, both past their question before either stores:
// desk B registers; desk A's finish stores nothing and hands back the row that stands now, to
// be asked about again. Whatever A answers, the register row and the closing date of every
// voucher of the quarter agree (the hand rule: a voucher's closing day is the submission day
// of the final row of its period).
void TestVatReturns::twoDesksFinishOnePeriod()
{
    QFETCH(bool, finalBefore);
    QFETCH(bool, againYes);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    if (finalBefore) QCOMPARE(runQuarter(f, 1, QDate(2025, 4, 15)).finish, TVatListFinish::Registered);
    // Desk A: asked, answered, its list run; it has not stored yet.
    const std::optional<TKeszAFAListaRecord> askedA = FinalVatListOfPeriod(f.db(), vatfixture::QuarterFrom, vatfixture::QuarterTo);
    QCOMPARE(askedA.has_value(), finalBefore);
    Quarter a;
    a.data.ListKind = KindVatList;
    a.data.AFALista = vatfixture::quarter();
    a.data.AFALista.BEVTIP = 1;
    a.data.AFALista.BENYUJTDAT = QDate(2025, 4, 20);
    a.run = std::make_unique<TVatListRun>(a.data, f.db());
    a.run->ShowProgressWindow = false;
    QCOMPARE(a.run->Run(), TListRunOutcome::Printed);
    // Desk B does the same from its question to its register row.
    QCOMPARE(runPeriod(f, 1, QDate(2025, 4, 22), vatfixture::QuarterFrom, vatfixture::QuarterTo, finalBefore).finish,
             TVatListFinish::Registered);
    const QMap<QString, QString> afterB = closings(f);

    std::optional<TKeszAFAListaRecord> standing;
    QString error;
    QCOMPARE(FinishVatList(a.data.AFALista, *a.run, f.db(), &error, finalBefore, askedA, &standing), TVatListFinish::FinalExists);
    QVERIFY(standing);
    QCOMPARE(standing->BENYUJTDAT, QDate(2025, 4, 22));
    QVERIFY(FinalVatListText(*standing).contains(QStringLiteral("2025.04.22.")));
    QCOMPARE(closings(f), afterB);
    if (againYes)
        QCOMPARE(FinishVatList(a.data.AFALista, *a.run, f.db(), &error, true, standing, &standing), TVatListFinish::Registered);
    const QDate expected = againYes ? QDate(2025, 4, 20) : QDate(2025, 4, 22);
    const QList<TKeszAFAListaRecord> rows = FinishedVatLists(f.db(), 1);
    QCOMPARE(rows.size(), qsizetype(1));
    QCOMPARE(rows[0].BENYUJTDAT, expected);
    const QMap<QString, QString> closed = closings(f);
    for (const char *n : {"V0001", "V0002", "V0003", "V0005", "V0006", "V0007", "SZ0001", "SZ0002", "SZ0003", "SZ0004"})
        QCOMPARE(closed[n], day(expected));
    QCOMPARE(closed["V0004"], day(mv::nullDate()));
}

// The submission file is checked before anything is closed: a transfer asked for without a
// folder refuses the whole finish (no closing, no register row, no copy); with a folder and the
// field map the final list is closed and then the file written, its identifier in place.
void TestVatReturns::submissionCheckedBeforeClosing()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const QMap<QString, QString> before = closings(f);
    Quarter q;
    q.data.ListKind = KindVatList;
    q.data.AFALista = vatfixture::quarter();
    q.data.AFALista.BEVTIP = 1;
    q.data.AFALista.BENYUJTDAT = Submitted;
    q.run = std::make_unique<TVatListRun>(q.data, f.db());
    q.run->ShowProgressWindow = false;
    QCOMPARE(q.run->Run(), TListRunOutcome::Printed);
    TCegAdatRecord company;
    company.AdoSzam = QStringLiteral("12345678-2-42");
    company.AFAGyakorisag = 1;
    const QString map = QStringLiteral(MV_FIXTURES_DIR "/AbevAtad.ini");
    TAFAListaParameter p = q.data.AFALista;
    p.ATADAS = true;
    QString error;
    TSubmissionResult written;
    QCOMPARE(FinishVatListWithSubmission(p, *q.run, f.db(), company, false, &error, &written, map),
             TVatListFinish::SubmissionRefused);
    QVERIFY2(error.contains(QStringLiteral("Nincs megadva")), qPrintable(error));
    QCOMPARE(closings(f), before);
    QCOMPARE(FinishedVatLists(f.db(), 1).size(), qsizetype(0));
    QVERIFY(!QFile::exists(FinishedVatListPath(QStringLiteral("250101-250331.txt"))));

    QTemporaryDir out;
    p.ATADASUTVONAL = out.path();
    QCOMPARE(FinishVatListWithSubmission(p, *q.run, f.db(), company, false, &error, &written, map),
             TVatListFinish::Registered);
    QVERIFY2(written.Written, qPrintable(written.Error));
    QCOMPARE(closings(f)["V0001"], day(Submitted));
    QFile file(written.FileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("$ny_azon=0465A\r\n"));
}

void TestVatReturns::voucherInEditWritesNothing()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    f.db().leases(QStringLiteral("main"))->start(QStringLiteral("TESZT"));
    OtherUser other(f.root);
    auto held = other.edit(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM"), {QStringLiteral("SZ0002")});
    QVERIFY(held);
    const QMap<QString, QString> before = closings(f);
    const Quarter q = runQuarter(f, 1, Submitted);
    QCOMPARE(q.finish, TVatListFinish::VoucherInEdit);
    QVERIFY(q.error.contains(QStringLiteral("SZ0002")));
    QCOMPARE(closings(f), before);
    QCOMPARE(FinishedVatLists(f.db(), 1).size(), qsizetype(0));
}

// The copy holds every line (a text with a tab and a line end included) and a reprint from it
// gives the list's figures again; a damaged copy is refused.
// The fixture's quarter with what the first part of it leaves out: exempt revenue on its own
// account (912) in January and February, shared costs (VAT on 4661, type 630, row 45) in
// January and March, a shared investment (VAT on 4662, type 634, rows 45 and 53) in February,
// a partly deductible purchase (type 608), import VAT, an advance paid and one received, and a
// claim of 30 thousand carried from the last quarter of 2024. The apportionment runs for
// January to March first.
//
// Apportionment (taxable revenue 911, year to date; exempt 912):
//   January   taxable 153 700, exempt 38 425: ratio 153 700 / 192 125 = 0.8000.
//             cost VAT 10 800: deductible 8 640, to expense 2 160; net 0.2 x 40 000 = 8 000.
//             voucher line: row 45, VAT -2 160, net -8 000.
//   February  taxable 153 700 + 58 000 + 40 000 = 251 700, exempt 83 900: 251 700 / 335 600 = 0.7500.
//             cost 10 800: non-deductible 2 700, 2 160 booked: -540; net -0.25 x 40 000 + 8 000 = -2 000.
//             investment 54 000: non-deductible 13 500: -13 500; net -0.25 x 200 000 = -50 000.
//   March     taxable 251 700 + 25 000 + 55 000 - 10 000 = 321 700, exempt 83 900:
//             321 700 / 405 600 = 0.79314.. cut to 0.7931.
//             cost 16 200: deductible 0.7931 x 16 200 = 12 848.22 -> 12 848, non-deductible 3 352,
//             2 700 booked: -652; net -0.2069 x 60 000 = -12 414, -10 000 booked: -2 414.
//             investment 54 000: deductible 42 827.4 -> 42 827, non-deductible 11 173, 13 500
//             booked: +2 327; net -0.2069 x 200 000 = -41 380, -50 000 booked: +8 620.
//   Row 45: VAT 10 800 + 54 000 + 5 400 - 2 160 - 540 - 13 500 - 652 + 2 327 = 55 675
//           (= 12 848 + 42 827, the deductible parts); net 260 000 - 8 000 - 2 000 - 50 000
//           - 2 414 + 8 620 = 206 206.
// Partly deductible 150 000 / 40 500: row 20 counts 70 %, 105 000 / 28 350; the correction
// takes 30 %, -45 000 / -12 150.
// Rows in forints:
//   A  01 65 000/0  02 55 000/0  03 28 000/1 400  04 52 200/9 396  05 91 500/24 705
//      08 80 000/21 600  09 50 000/13 500  10 20 000/1 000  11 30 000 + 83 900 = 113 900/0
//      19 = 555 600 / 71 601
//   B  20 88 000 + 105 000 = 193 000 / 20 200 + 28 350 = 48 550  21 80 000/21 600
//      22 50 000/13 500  23 100 000/27 000  24 10 000/2 700  45 206 206/55 675  53 0
//      39 = 639 206 / 169 025
// Section B on the totals page: 218 000 + 150 000 + 100 000 + 10 000 + 206 206 = 684 206 net,
// 55 300 + 40 500 + 27 000 + 2 700 + 55 675 = 181 175 VAT, less the correction 12 150:
// 169 025 deductible. Tax of the period 71 601 - 169 025 = -97 424; in thousands 72 - 169 = -97.
// Thousands: A 65, 55, 28/1, 52/9, 92/25, 80/22, 50/14, 20/1, 114 add up to 556/72 = row 19.
// B 193/49, 80/22, 50/14, 100/27, 10/3, 206/56 add up to 639/171, row 39 is 639/169: the VAT
// gives up two thousands in turn from its first row, 20 -> 48 and 21 -> 21.
// Settlement: carried over 30, period -97, difference -127, nothing to pay; refund base
// 556 - 639 < 4 000, so nothing claimed and 127 carried forward. Row 40 shows the 30 taken over.
void TestVatReturns::apportionedQuarterByHand()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    using vatfixture::Voucher;
    const QList<Voucher> more{
        {"V", "V0008", QDate(2025, 1, 20), "VEVO1", 0, {{507, {"11"}, 0, 38425, 0, "912"}}, 38425, 0, "K-2025/8"},
        {"V", "V0009", QDate(2025, 2, 15), "VEVO1", 0, {{507, {"11"}, 0, 45475, 0, "912"}}, 45475, 0, "K-2025/9"},
        // An advance received at 5 %, on the advance account, so no revenue.
        {"V", "V0010", QDate(2025, 3, 28), "VEVO1", 0, {{509, {"10"}, 5, 20000, 1000, "453"}}, 21000, 0, "K-2025/10"},
        {"SZ", "SZ0010", QDate(2025, 1, 25), "SZALL1", 0, {{630, {"45"}, 27, 40000, 10800, "4661"}}, 50800, 0, "S-150"},
        {"SZ", "SZ0011", QDate(2025, 2, 12), "SZALL1", 0, {{634, {"45", "53"}, 27, 200000, 54000, "4662"}}, 254000, 0,
         "S-151"},
        {"SZ", "SZ0012", QDate(2025, 3, 8), "SZALL1", 0, {{630, {"45"}, 27, 20000, 5400, "4661"}}, 25400, 0, "S-152"},
        {"SZ", "SZ0013", QDate(2025, 2, 22), "SZALL1", 0, {{608, {"20", "90"}, 27, 150000, 40500}}, 190500, 0, "S-153"},
        {"SZ", "SZ0014", QDate(2025, 3, 14), "SZALL1", 0, {{610, {"23"}, 27, 100000, 27000}}, 27000, 0, "VAM-7"},
        {"SZ", "SZ0015", QDate(2025, 1, 28), "SZALL1", 0, {{609, {"24"}, 27, 10000, 2700}}, 12700, 0, "S-154"},
    };
    QVERIFY(vatfixture::storeVouchers(f, more));
    // The claim the last quarter of 2024 carried forward: 30 thousand.
    QVERIFY(registerPreviousQuarter(f, 30));
    TApportionRequest r;
    r.From = QDate(2025, 1, 1);
    r.To = QDate(2025, 3, 31);
    r.Settings.TaxableAccounts = QStringLiteral("911");
    r.Settings.ExemptAccounts = QStringLiteral("912");
    r.Settings.CostVatAccount = QStringLiteral("4661");
    r.Settings.InvestmentVatAccount = QStringLiteral("4662");
    r.Settings.ExpenseAccount = QStringLiteral("8691");
    r.Settings.StockAccount = QStringLiteral("1291");
    r.Settings.Journal = QStringLiteral("V");
    r.Settings.Prefix = QStringLiteral("AFAAR_");
    const TApportionRunResult apportioned = RunApportionment(r);
    QVERIFY2(apportioned.Posted, qPrintable(QString::number(apportioned.Message) + apportioned.Detail));

    const Quarter q = runQuarter(f, 1, Submitted);
    QCOMPARE(q.outcome, TListRunOutcome::Printed);
    QVERIFY2(q.run->Unplaced.isEmpty(), qPrintable(VatUnplacedWarning(q.run->Unplaced)));
    QCOMPARE(q.finish, TVatListFinish::Registered);
    const TVatListBody &b = *q.run->Body;
    QCOMPARE(b.Groups.size(), qsizetype(2));
    QCOMPARE((QList<qint64>{b.Groups[0].Net, b.Groups[0].Vat}), (QList<qint64>{555600, 71601}));
    QCOMPARE((QList<qint64>{b.Groups[1].Net, b.Groups[1].Vat}), (QList<qint64>{684206, 181175}));
    QCOMPARE((QList<qint64>{b.CorrectionNet, b.CorrectionVat}), (QList<qint64>{-45000, -12150}));
    QCOMPARE(b.PayableForints, qint64(-97424));

    QStringList rows;
    for (const TVatReturnRow &row : SubmissionRows(q.run->State.ReturnRows))
        rows << QStringLiteral("%1:%2/%3").arg(row.Code).arg(row.Amount1).arg(row.Amount2);
    QCOMPARE(rows, QStringList({"01:65/0", "02:55/0", "03:28/1", "04:52/9", "05:92/25", "06:0/0", "07:0/0",
                                "08:80/22", "09:50/14", "10:20/1", "11:114/0", "19:556/72", "20:193/48",
                                "21:80/21", "22:50/14", "23:100/27", "24:10/3", "39:639/169", "40:0/30",
                                "41:0/0", "42:0/0", "45:206/56", "53:0/0", "70:0/0", "71:0/0", "80:0/0",
                                "81:0/0", "82:0/127", "90:150/41"}));
    const TVatSettlementAmounts &a = q.run->State.Settlement;
    QCOMPARE(QList<qint64>(a.begin(), a.end()), QList<qint64>({30, -97, -127, 0, 0, -83, 0, 127}));
    // The summary prints section B in one place, its total after the apportioned rows.
    QStringList printed;
    for (const TAFASor &row : q.run->State.ReturnRows) printed << row.Row;
    QCOMPARE(printed.mid(printed.indexOf("20"), 8), QStringList({"20", "21", "22", "23", "24", "45", "53", "39"}));
    // The register keeps what the settlement took over and carried forward.
    const QList<TKeszAFAListaRecord> filed = FinishedVatLists(f.db(), 1);
    QCOMPARE(filed.size(), qsizetype(2));
    QCOMPARE(filed[1].ATVKOV, 127);
    QCOMPARE(filed[1].BEVOSSZ, 30);
}

// A final quarter settled with a deduction typed in the dialog (100 thousand, so 16 - 100 =
// -84 carried forward) reprints from the register with what was filed: row 40 100, row 82 84,
// nothing to pay.
void TestVatReturns::reprintStartsFromTheFiledSettlement()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const Quarter q = runQuarter(f, 1, Submitted, [](TVatSettlementAmounts &a) {
        a[0] = 100;
        a[2] = a[1] - 100;
        a[3] = 0;
        a[7] = 84;
        return true;
    });
    QCOMPARE(q.finish, TVatListFinish::Registered);
    const QList<TKeszAFAListaRecord> filed = FinishedVatLists(f.db(), 1);
    QCOMPARE(filed.size(), qsizetype(1));
    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = ParametersOfFinishedList(filed[0]);
    TVatListRun reprint(data, f.db());
    reprint.ShowProgressWindow = false;
    QString error;
    QVERIFY2(LoadVatListRows(FinishedVatListPath(filed[0].FILENEV), reprint.Rows, &error), qPrintable(error));
    reprint.UseSavedRows = true;
    TakeFiledSettlement(reprint, filed[0]);
    QCOMPARE(reprint.Run(), TListRunOutcome::Printed);
    const TVatSettlementAmounts &a = reprint.State.Settlement;
    QCOMPARE(QList<qint64>(a.begin(), a.end()), QList<qint64>({100, 16, -84, 0, 0, 234, 0, 84}));
    QMap<QString, qint64> vat;
    for (const TAFASor &row : reprint.State.ReturnRows) vat[row.Row] = row.Vat;
    QCOMPARE(vat.value("40"), qint64(100));
    QCOMPARE(vat.value("80"), qint64(0));
    QCOMPARE(vat.value("82"), qint64(84));
}

namespace {

// The settlement as the dialog makes it: the typed deduction and refund, then the recompute
// of PgDn (a reprint types nothing: PgDn alone).
void settleAsTheDialog(TVatSettlementAmounts &a, const TVatListState &state, std::optional<qint64> deduction,
                       std::optional<qint64> refund)
{
    TVatSettlement s;
    s.Amounts = a;
    s.CarriedIn = state.CarriedIn;
    if (deduction) s.Amounts[0] = *deduction;
    if (refund) s.Amounts[6] = *refund;
    s.Recompute();
    a = s.Amounts;
}

// The return rows 40 (deduction), 80 (to pay), 81 (refund) and 82 (carried forward).
QList<qint64> returnFigures(const TVatListState &state)
{
    QMap<QString, qint64> vat;
    for (const TAFASor &row : state.ReturnRows) vat[row.Row] = row.Vat;
    return QList<qint64>{vat.value("40"), vat.value("80"), vat.value("81"), vat.value("82")};
}

// A register row printed again from its saved copy, the dialog confirmed by PgDn alone: the
// return rows it shows (empty when the copy cannot be read or the run fails).
QList<qint64> reprintedFigures(VoucherFixture &f, const TKeszAFAListaRecord &row)
{
    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = ParametersOfFinishedList(row);
    TVatListRun reprint(data, f.db());
    reprint.ShowProgressWindow = false;
    QString error;
    if (!LoadVatListRows(FinishedVatListPath(row.FILENEV), reprint.Rows, &error)) return {};
    reprint.UseSavedRows = true;
    TakeFiledSettlement(reprint, row);
    reprint.Settle = [](TVatSettlementAmounts &a, const TVatListState &state) {
        settleAsTheDialog(a, state, std::nullopt, std::nullopt);
        return true;
    };
    if (reprint.Run() != TListRunOutcome::Printed) return {};
    return returnFigures(reprint.State);
}

} // namespace

// A typed deduction is a value, 0 included: the quarter's tax is 16 thousand (the fixture's),
// the previous quarter carried `carriedIn` forward (-1: no earlier return). What is carried forward is what was carried
// in (or the typed deduction, when larger) and arose, less what was deducted from the tax and
// refunded: e.g. 670 in, 5 deducted from 16 of tax: 11 to pay, 670 - 5 = 665 carried forward.
// The return rows (40 deduction, 80 to pay, 81 refund, 82 carried forward), the submission
// rows, the register and the reprint all show the same figures.
void TestVatReturns::typedDeductionSettles_data()
{
    QTest::addColumn<qint64>("carriedIn");
    QTest::addColumn<qint64>("deduction");
    QTest::addColumn<qint64>("refund");
    QTest::addColumn<QList<qint64>>("expected");   // rows 40, 80, 81, 82
    // 670 carried in, tax 16.
    QTest::newRow("670 in, 0 deducted") << qint64(670) << qint64(0) << qint64(0) << QList<qint64>{0, 16, 0, 670};
    QTest::newRow("670 in, 5 deducted") << qint64(670) << qint64(5) << qint64(0) << QList<qint64>{5, 11, 0, 665};
    QTest::newRow("670 in, the tax deducted") << qint64(670) << qint64(16) << qint64(0) << QList<qint64>{16, 0, 0, 654};
    // 670 - 16 = 654 left; 100 of it refunded: 554.
    QTest::newRow("670 in, all deducted") << qint64(670) << qint64(670) << qint64(0) << QList<qint64>{670, 0, 0, 654};
    QTest::newRow("670 in, all deducted, 100 refunded") << qint64(670) << qint64(670) << qint64(100)
                                                        << QList<qint64>{670, 0, 100, 554};
    // Nothing carried in: a typed deduction above the tax states the claim (30 - 16 = 14).
    QTest::newRow("none in, 0 deducted") << qint64(-1) << qint64(0) << qint64(0) << QList<qint64>{0, 16, 0, 0};
    QTest::newRow("none in, 5 deducted") << qint64(-1) << qint64(5) << qint64(0) << QList<qint64>{5, 11, 0, 0};
    QTest::newRow("none in, the tax deducted") << qint64(-1) << qint64(16) << qint64(0) << QList<qint64>{16, 0, 0, 0};
    QTest::newRow("none in, 30 deducted") << qint64(-1) << qint64(30) << qint64(0) << QList<qint64>{30, 0, 0, 14};
    QTest::newRow("none in, 30 deducted, 10 refunded") << qint64(-1) << qint64(30) << qint64(10) << QList<qint64>{30, 0, 10, 4};
    // The previous quarter paid its tax and carried 0: nothing to deduct, 16 to pay.
    QTest::newRow("0 in, 0 deducted") << qint64(0) << qint64(0) << qint64(0) << QList<qint64>{0, 16, 0, 0};
}

void TestVatReturns::typedDeductionSettles()
{
    QFETCH(qint64, carriedIn);
    QFETCH(qint64, deduction);
    QFETCH(qint64, refund);
    QFETCH(QList<qint64>, expected);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    if (carriedIn >= 0) QVERIFY(registerPreviousQuarter(f, carriedIn));

    Quarter q;
    q.data.ListKind = KindVatList;
    q.data.AFALista = vatfixture::quarter();
    q.data.AFALista.BEVTIP = 1;
    q.data.AFALista.BENYUJTDAT = Submitted;
    q.run = std::make_unique<TVatListRun>(q.data, f.db());
    q.run->ShowProgressWindow = false;
    q.run->Settle = [&](TVatSettlementAmounts &a, const TVatListState &state) {
        settleAsTheDialog(a, state, deduction, refund);
        return true;
    };
    QCOMPARE(q.run->Run(), TListRunOutcome::Printed);
    QCOMPARE(q.run->State.Settlement[1], qint64(16));
    QCOMPARE(returnFigures(q.run->State), expected);
    QStringList submitted;
    for (const TVatReturnRow &row : SubmissionRows(q.run->State.ReturnRows))
        if (row.Code == u"80" || row.Code == u"81" || row.Code == u"82") submitted << QString::number(row.Amount2);
    QCOMPARE(submitted, (QStringList{QString::number(expected[1]), QString::number(expected[2]), QString::number(expected[3])}));
    QCOMPARE(FinishVatList(q.data.AFALista, *q.run, f.db(), &q.error), TVatListFinish::Registered);

    const TKeszAFAListaRecord row = FinishedVatLists(f.db(), 1).constLast();
    // The claim carried in is kept as settled: with no earlier return, the one the deduction
    // stated.
    QCOMPARE((QList<qint64>{row.BEVOSSZ, row.VISSZAIG, row.ATVKOV, row.ATVBE}),
             (QList<qint64>{expected[0], expected[2], expected[3], carriedIn >= 0 ? carriedIn : deduction}));

    // The reprint: the dialog shows the filed figures and PgDn keeps them.
    QCOMPARE(reprintedFigures(f, row), expected);
}

// Amounts the dialog refuses are refused by the finish too, whoever typed them: the register and
// the vouchers' closings stay as they were, and the message names the field.
void TestVatReturns::refusedSettlementRegistersNothing_data()
{
    QTest::addColumn<qint64>("carriedIn");
    QTest::addColumn<int>("amount");     // which of the eight amounts is typed
    QTest::addColumn<qint64>("typed");
    QTest::addColumn<QString>("field");
    QTest::newRow("negative deduction") << qint64(-1) << 0 << qint64(-1) << QStringLiteral("Előző időszakról beszámítható");
    QTest::newRow("negative refund") << qint64(-1) << 6 << qint64(-5) << QStringLiteral("Visszaigényelhető adó");
    // 670 carried in: 671 would deduct a thousand never claimed.
    QTest::newRow("deduction above the claim") << qint64(670) << 0 << qint64(671)
                                               << QStringLiteral("Előző időszakról beszámítható csökkentő tétel: legfeljebb 670 lehet");
    // The previous return carried 0 (it paid its tax): any deduction is a claim from nothing.
    QTest::newRow("deduction after a return that carried 0")
        << qint64(0) << 0 << qint64(50) << QStringLiteral("Előző időszakról beszámítható csökkentő tétel: legfeljebb 0 lehet");
    // 16 of tax to pay and no deduction: nothing to refund.
    QTest::newRow("refund with a tax to pay") << qint64(-1) << 6 << qint64(5)
                                              << QStringLiteral("Visszaigényelhető adó: legfeljebb 0 lehet");
    // 670 in and deducted: 670 - 16 = 654 to settle back, the most a refund may be.
    QTest::newRow("refund above the claim") << qint64(670) << 6 << qint64(655)
                                            << QStringLiteral("Visszaigényelhető adó: legfeljebb 654 lehet");
}

void TestVatReturns::refusedSettlementRegistersNothing()
{
    QFETCH(qint64, carriedIn);
    QFETCH(int, amount);
    QFETCH(qint64, typed);
    QFETCH(QString, field);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    if (carriedIn >= 0) QVERIFY(registerPreviousQuarter(f, carriedIn));
    const int rowsBefore = FinishedVatLists(f.db(), 1).size();
    const QMap<QString, QString> closedBefore = closings(f);
    const QStringList filesBefore = QDir(FinishedVatListFolder()).entryList(QDir::Files);
    const Quarter q = runQuarter(f, 1, Submitted, [&](TVatSettlementAmounts &a) {
        a[size_t(amount)] = typed;
        return true;
    });
    QCOMPARE(q.outcome, TListRunOutcome::Printed);
    QCOMPARE(q.finish, TVatListFinish::Failed);
    QVERIFY2(q.error.contains(field), qPrintable(q.error));
    QCOMPARE(FinishedVatLists(f.db(), 1).size(), rowsBefore);
    QCOMPARE(closings(f), closedBefore);
    QCOMPARE(QDir(FinishedVatListFolder()).entryList(QDir::Files), filesBefore);
}

// Two returns in a row and the reprint of a row the register wrote before it kept the refund.
// Q4 2024 carried 379 forward. Q1 (tax 16): 379 deducted, 379 - 16 = 363 claimed, 100 of it
// refunded, 363 - 100 = 263 carried forward (rows 40 379, 80 0, 81 100, 82 263). Q2 has one
// invoice, V0004 of 2,700 Ft VAT (tax 3 thousand): it takes the 263 as deduction and claim,
// 3 - 263 = -260, refunds nothing (10 thousand of revenue is below the refund's threshold)
// and carries 263 - 3 = 260 forward. The Q1 row with the refund, the claim
// carried in and the mark of a whole settlement at 0 (as the upgrade leaves an older row)
// still reprints 379 / 0 / 100 / 263: the refund is the claim less what was carried forward.
void TestVatReturns::refundChainAndOldRowReprint()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    QVERIFY(registerPreviousQuarter(f, 379));
    auto run = [&](const QDate &from, const QDate &to, std::optional<qint64> refund) {
        Quarter q;
        q.data.ListKind = KindVatList;
        q.data.AFALista = vatfixture::quarter();
        q.data.AFALista.ISZAK_TOL = from;
        q.data.AFALista.ISZAK_IG = to;
        q.data.AFALista.BEVTIP = 1;
        q.data.AFALista.BENYUJTDAT = to.addDays(20);
        q.run = std::make_unique<TVatListRun>(q.data, f.db());
        q.run->ShowProgressWindow = false;
        q.run->Settle = [refund](TVatSettlementAmounts &a, const TVatListState &state) {
            settleAsTheDialog(a, state, std::nullopt, refund);
            return true;
        };
        q.outcome = q.run->Run();
        if (q.outcome == TListRunOutcome::Printed) q.finish = FinishVatList(q.data.AFALista, *q.run, f.db(), &q.error);
        return q;
    };

    const Quarter q1 = run(vatfixture::QuarterFrom, vatfixture::QuarterTo, 100);
    QCOMPARE(q1.finish, TVatListFinish::Registered);
    QCOMPARE(returnFigures(q1.run->State), (QList<qint64>{379, 0, 100, 263}));
    QCOMPARE(LastCarriedVat(f.db(), QDate(2025, 4, 1)).value_or(-1), qint64(263));

    const Quarter q2 = run(QDate(2025, 4, 1), QDate(2025, 6, 30), std::nullopt);
    QCOMPARE(q2.finish, TVatListFinish::Registered);
    const TVatSettlementAmounts &a2 = q2.run->State.Settlement;
    QCOMPARE((QList<qint64>{a2[0], a2[1], a2[2], a2[6], a2[7]}), (QList<qint64>{263, 3, -260, 0, 260}));

    // The columns' defaults, as the upgrade adds them to an older row.
    QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET VISSZAIG=0, ATVBE=0, ELSZAMOL=0 WHERE ISZAK_TOL=?"),
                        {day(vatfixture::QuarterFrom)}));
    TKeszAFAListaRecord old;
    for (const TKeszAFAListaRecord &row : FinishedVatLists(f.db(), 1))
        if (row.ISZAK_TOL == vatfixture::QuarterFrom) old = row;
    QCOMPARE(old.BEVOSSZ, 379);
    QCOMPARE(old.ATVKOV, 263);
    QVERIFY(!old.ELSZAMOL);
    QCOMPARE(reprintedFigures(f, old), (QList<qint64>{379, 0, 100, 263}));
}

void TestVatReturns::savedCopyPrintsTheSameList()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET MEGJEGYZ1=? WHERE BIZONYSZAM='V0003'"),
                        {QStringLiteral("szállítás\tBécsbe\nkamionnal")}));
    const Quarter q = runQuarter(f, 0, Submitted);
    QCOMPARE(q.finish, TVatListFinish::Registered);
    const TKeszAFAListaRecord row = FinishedVatLists(f.db(), 1).value(0);
    QList<TVatListRow> saved;
    QString error;
    QVERIFY2(LoadVatListRows(FinishedVatListPath(row.FILENEV), saved, &error), qPrintable(error));
    QCOMPARE(saved.size(), q.run->Rows.size());
    bool noteKept = false;
    for (int i = 0; i < saved.size(); ++i) {
        QCOMPARE(saved[i].BIZONYSZAM, q.run->Rows[i].BIZONYSZAM);
        QCOMPARE(saved[i].AFAOSSZEG, q.run->Rows[i].AFAOSSZEG);
        QCOMPARE(saved[i].AFABEVSOR, q.run->Rows[i].AFABEVSOR);
        noteKept = noteKept || saved[i].MEGJEGYZ1 == QStringLiteral("szállítás\tBécsbe\nkamionnal");
    }
    QVERIFY(noteKept);

    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = ParametersOfFinishedList(row);
    QCOMPARE(data.AFALista.ISZAK_IG, vatfixture::QuarterTo);
    TVatListRun reprint(data, f.db());
    reprint.ShowProgressWindow = false;
    reprint.UseSavedRows = true;
    reprint.Rows = saved;
    QCOMPARE(reprint.Run(), TListRunOutcome::Printed);
    QCOMPARE(reprint.Body->PayableForints, qint64(15301));
    QCOMPARE(reprint.State.Settlement, q.run->State.Settlement);

    QFile damaged(FinishedVatListPath(row.FILENEV));
    QVERIFY(damaged.open(QIODevice::Append));
    damaged.write("2025\tV\tcsonka\n");
    damaged.close();
    QVERIFY(!LoadVatListRows(FinishedVatListPath(row.FILENEV), saved, &error));
    QVERIFY(saved.isEmpty());
}

void TestVatReturns::copyOutsideItsFolderRefused()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(FinishedVatListPath(QStringLiteral("../Mirovan.db")).isEmpty());
    QVERIFY(FinishedVatListPath(QStringLiteral("/etc/passwd")).isEmpty());
    QVERIFY(FinishedVatListPath(QStringLiteral("..")).isEmpty());
    QVERIFY(FinishedVatListPath(QStringLiteral("250101-250331.txt")).endsWith(QStringLiteral("/AFAListak/250101-250331.txt")));
}

// The claim carried forward that the user confirmed is what the next quarter starts from.
void TestVatReturns::carriedAmountOfThePreviousList()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    // No earlier list: no claim known (not a claim of 0).
    QVERIFY(!LastCarriedVat(f.db(), vatfixture::QuarterFrom));
    const Quarter q = runQuarter(f, 0, Submitted, [](TVatSettlementAmounts &a) {
        a[7] = 12;
        return true;
    });
    QCOMPARE(q.finish, TVatListFinish::Registered);
    QCOMPARE(LastCarriedVat(f.db(), QDate(2025, 4, 1)).value_or(-1), qint64(12));
    QVERIFY(!LastCarriedVat(f.db(), vatfixture::QuarterFrom));
    // A list that carried 0 forward carried 0: a claim of 0 is known.
    QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET ATVKOV=0")));
    QCOMPARE(LastCarriedVat(f.db(), QDate(2025, 4, 1)).value_or(-1), qint64(0));
}

// Something put at the copy's names by another user: a link for the copies' folder (to their
// folder holding a file of the copy's name), at the copy itself or at its set-aside name. The
// release moves and removes only the entries of the company's own folder, never through a
// link: their file keeps its bytes; a linked folder refuses the release, naming it, and the
// register row and the closings stay.
void TestVatReturns::releaseActsOnlyOnItsOwnCopy_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("link for the copies' folder") << "folder";
    QTest::newRow("link in place of the copy") << "copy";
    QTest::newRow("link at the set-aside name") << "aside";
}

void TestVatReturns::releaseActsOnlyOnItsOwnCopy()
{
    QFETCH(QString, planted);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    QCOMPARE(runQuarter(f, 1, Submitted).finish, TVatListFinish::Registered);
    const QMap<QString, QString> closed = closings(f);
    const QString folder = QDir::cleanPath(FinishedVatListFolder());
    const QString copy = FinishedVatListPath(QStringLiteral("250101-250331.txt"));
    QVERIFY(QFile::exists(copy));
    QTemporaryDir theirs;
    const QString theirFile = theirs.filePath(QStringLiteral("250101-250331.txt"));
    {
        QFile t(theirFile);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("their own");
    }
    if (planted == u"folder") {
        QVERIFY(QDir().rename(folder, folder + QStringLiteral("-sajat")));
        QVERIFY(QFile::link(theirs.path(), folder));
    } else if (planted == u"copy") {
        QVERIFY(QFile::remove(copy));
        QVERIFY(QFile::link(theirFile, copy));
    } else {
        QVERIFY(QFile::link(theirFile, copy + QStringLiteral(".feloldott")));
    }
    const QList<TKeszAFAListaRecord> rows = FinishedVatLists(f.db(), 1);
    QCOMPARE(rows.size(), 1);
    QString error;
    const TVatListRelease released = ReleaseFinishedVatList(f.db(), rows.first(), &error);
    if (planted == u"folder") {
        QCOMPARE(released, TVatListRelease::Failed);
        QVERIFY2(error.contains(mv::notAFolderText(folder, mv::EntryKind::Link)), qPrintable(error));
        QCOMPARE(FinishedVatLists(f.db(), 1).size(), 1);
        QCOMPARE(closings(f), closed);
    } else {
        QCOMPARE(released, TVatListRelease::Released);
        QCOMPARE(mv::entryKind(copy), mv::EntryKind::Missing);
        QCOMPARE(mv::entryKind(copy + QStringLiteral(".feloldott")), mv::EntryKind::Missing);
    }
    QFile t(theirFile);
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), QByteArray("their own"));
    QCOMPARE(QDir(theirs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("250101-250331.txt")});
}

// F8 asks first: No changes nothing; Yes re-opens the vouchers, removes the register row and
// then the copy.
void TestVatReturns::releaseAsksFirst()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const QMap<QString, QString> open = closings(f);
    QCOMPARE(runQuarter(f, 1, Submitted).finish, TVatListFinish::Registered);
    const QMap<QString, QString> closed = closings(f);
    const QString copy = FinishedVatListPath(QStringLiteral("250101-250331.txt"));

    TAFAToltesForm form(1);
    QVERIFY(form.Reload());
    showActive(form);
    QCOMPARE(form.Grid->rowCount(), 1);
    QCOMPARE(form.Grid->item(0, 4)->text(), QStringLiteral("Végleges"));
    f.seam.messageAnswers.enqueue(mv::mrNo);
    QTest::keyClick(form.Grid, Qt::Key_F8);
    QCOMPARE(f.seam.messages.size(), qsizetype(1));
    QCOMPARE(closings(f), closed);
    QVERIFY(QFile::exists(copy));

    f.seam.messageAnswers.enqueue(mv::mrYes);
    QTest::keyClick(form.Grid, Qt::Key_F8);
    QCOMPARE(closings(f), open);
    QCOMPARE(FinishedVatLists(f.db(), 1).size(), qsizetype(0));
    QVERIFY(!QFile::exists(copy));
    QCOMPARE(form.Grid->rowCount(), 0);
}

// F8 on a final February that a final quarter covers: the refusal names the quarter's list and
// comes before the release question; nothing is re-opened and both rows stay.
void TestVatReturns::coveredReleaseRefusedBeforeTheQuestion()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    QCOMPARE(runPeriod(f, 1, QDate(2025, 3, 20), QDate(2025, 2, 1), QDate(2025, 2, 28)).finish, TVatListFinish::Registered);
    QCOMPARE(runQuarter(f, 1, Submitted).finish, TVatListFinish::Registered);
    const QMap<QString, QString> closed = closings(f);
    TAFAToltesForm form(1);
    QVERIFY(form.Reload());
    showActive(form);
    QCOMPARE(form.Grid->rowCount(), 2);
    form.Grid->setCurrentCell(1, 0);   // by period: the quarter, then February
    QTest::keyClick(form.Grid, Qt::Key_F8);
    QCOMPARE(f.seam.messages.size(), qsizetype(1));
    QVERIFY(f.seam.messages[0].text.startsWith(QStringLiteral("A(z) 2025.02.01. - 2025.02.28. időszak")));
    QVERIFY(f.seam.messages[0].text.contains(QStringLiteral("2025.01.01. - 2025.03.31.")));
    QCOMPARE(closings(f), closed);
    QCOMPARE(FinishedVatLists(f.db(), 1).size(), qsizetype(2));
}

// The listings' register offers no release; a row whose saved file is missing says so; an
// empty register does nothing on Enter and F8.
void TestVatReturns::listingRegisterAndMissingCopy()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TAFAToltesForm empty(1);
    QVERIFY(empty.Reload());
    showActive(empty);
    QTest::keyClick(empty.Grid, Qt::Key_Return);
    QTest::keyClick(empty.Grid, Qt::Key_F8);
    QVERIFY(f.seam.messages.isEmpty());

    QVERIFY(addRow(f.db(), QStringLiteral("KeszAFAListak"),
                   {{"ISZAK_TOL", "2025-01-01"}, {"ISZAK_IG", "2025-03-31"}, {"FILENEV", "250101-250331-0460.xml"},
                    {"AZONOSITO", "0460"}, {"BEVTIP", 1}}));
    TAFAToltesForm form(2);
    QVERIFY(form.Reload());
    showActive(form);
    QCOMPARE(form.Grid->rowCount(), 1);
    QVERIFY(form.ReleaseButton->isHidden());
    QVERIFY(!form.ReleaseButton->isEnabled());
    QTest::keyClick(form.Grid, Qt::Key_F8);
    QVERIFY(f.seam.messages.isEmpty());
    QCOMPARE(FinishedVatLists(f.db(), 2).size(), qsizetype(1));
    QTest::keyClick(form.Grid, Qt::Key_Return);
    QCOMPARE(f.seam.messages.size(), qsizetype(1));
    QCOMPARE(f.seam.messages[0].text, QStringLiteral("Hiányzik a mentett állomány! [250101-250331-0460.xml]"));
    QCOMPARE(FinishedVatLists(f.db(), 1).size(), qsizetype(0));
}

void TestVatReturns::defaultPeriod_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("monthly") << QDate(2025, 5, 14) << 0 << QDate(2025, 4, 1) << QDate(2025, 4, 30);
    QTest::newRow("monthly in January") << QDate(2025, 1, 5) << 0 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("quarterly") << QDate(2025, 5, 14) << 1 << QDate(2025, 1, 1) << QDate(2025, 3, 31);
    QTest::newRow("quarterly in February") << QDate(2025, 2, 10) << 1 << QDate(2024, 10, 1) << QDate(2024, 12, 31);
    QTest::newRow("yearly") << QDate(2025, 2, 10) << 2 << QDate(2025, 1, 1) << QDate(2025, 12, 31);
}

void TestVatReturns::defaultPeriod()
{
    QFETCH(QDate, today);
    QFETCH(int, frequency);
    const auto [from, to] = VatListDefaultPeriod(today, frequency);
    QTEST(from, "from");
    QTEST(to, "to");
}

void TestVatReturns::periodChecks_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("euNumber");
    QTest::addColumn<QString>("message");
    QTest::newRow("two years") << QDate(2024, 12, 1) << QDate(2025, 1, 31) << 0 << false << "Nem egyezik a két évszám!";
    QTest::newRow("April and May 2004, quarterly with EU number")
        << QDate(2004, 4, 1) << QDate(2004, 6, 30) << 1 << true
        << "Közösségi adószámmal rendelkezőknek, április hónapról külön bevallást kell készíteni!";
    QTest::newRow("the same without EU number") << QDate(2004, 4, 1) << QDate(2004, 6, 30) << 1 << false << "";
    QTest::newRow("a quarter of 2025") << QDate(2025, 1, 1) << QDate(2025, 3, 31) << 1 << true << "";
}

void TestVatReturns::periodChecks()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, frequency);
    QFETCH(bool, euNumber);
    const reports::TFilterCheck check = CheckVatListPeriod(from, to, frequency, euNumber);
    QTEST(check.Message, "message");
    if (!check.ok()) QCOMPARE(check.Field, QStringLiteral("DatumTol"));
}

// PgDn with two years refused with the focus on the first date; then a final self-revision list
// by VAT date with partner names: the record as chosen, the unpaid invoices up to the period's
// end, no submission folder without the transfer.
void TestVatReturns::parameterDialogFillsTheRecord()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TAFAListaParameter p;
    TVatListParamsForm form(p, 1, true, QStringLiteral("12345678-2-42"), QDate(2025, 5, 14));
    QVERIFY(showActive(form));
    QCOMPARE(form.DatumTol->AsDate(), QDate(2025, 1, 1));
    QCOMPARE(form.DatumIg->AsDate(), QDate(2025, 3, 31));
    QVERIFY(form.AtadasCB->text().endsWith(QStringLiteral("[0465_12345678-2-42.imp]")));
    form.DatumIg->SetAsDate(QDate(2026, 3, 31));
    form.DatumIg->setFocus();
    QTest::keyClick(&form, Qt::Key_PageDown);
    QVERIFY(form.isVisible());
    QCOMPARE(f.seam.messages.last().text, QStringLiteral("Nem egyezik a két évszám!"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.DatumTol));

    form.DatumIg->SetAsDate(QDate(2025, 3, 31));
    form.BenyujtDat->SetAsDate(QDate(2025, 4, 18));
    form.AfaDatumRB->setChecked(true);
    form.OnrevizioRB->setChecked(true);
    form.VeglegesRB->setChecked(true);
    form.TeljesitesSorrendRB->setChecked(true);
    form.PartnerCB->setChecked(true);
    // F2 on the journal code opens the journals of the period's year; Enter takes the one chosen.
    QString picked;
    auto pick = answerModal<TNaplokFM>([&](TNaplokFM *list) {
        QVERIFY(settle(list));
        QCOMPARE(list->year(), 2025);
        picked = list->cellText(list->currentRow(), 1).trimmed();
        QTest::keyClick(list->Grid, Qt::Key_Return);
    });
    form.NaploJel->setFocus();
    QTest::keyClick(form.NaploJel, Qt::Key_F2);
    QVERIFY(pick.seen());
    QVERIFY(!picked.isEmpty());
    QCOMPARE(form.NaploJel->text(), picked);
    QVERIFY(!form.NaploNev->text().isEmpty());
    QVERIFY(settle(&form));
    // A final list of one journal is refused, the journal field focused.
    QTest::keyClick(form.NaploJel, Qt::Key_PageDown);
    QVERIFY(form.isVisible());
    QCOMPARE(f.seam.messages.last().text, mv::MessageCatalogue::text(7043));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.NaploJel));
    form.TajekoztatoRB->setChecked(true);
    QTest::keyClick(form.NaploJel, Qt::Key_PageDown);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(p.NAPLOJEL, picked);
    QCOMPARE(p.NAPLONEV, form.NaploNev->text());
    QCOMPARE(p.EV, 2025);
    QVERIFY(p.EU2004);
    QCOMPARE(p.ISZAKTIP, 1);
    QCOMPARE(p.ISZAK_TOL, QDate(2025, 1, 1));
    QCOMPARE(p.ISZAK_IG, QDate(2025, 3, 31));
    QCOMPARE(p.BENYUJTDAT, QDate(2025, 4, 18));
    QVERIFY(p.SZGYUJT);
    QCOMPARE(p.SZGY_TOL, QDate(2025, 1, 1));
    QCOMPARE(p.SZGY_IG, QDate(2025, 3, 31));
    QCOMPARE(p.BEV, 1);
    QCOMPARE(p.BEVTIP, 0);
    QCOMPARE(p.SORREND, 2);
    QVERIFY(p.PARTNNEV);
    QVERIFY(!p.MEGJEGYZ);
    QVERIFY(p.ATADASUTVONAL.isEmpty());
}

// "Új ÁFA kimutatás" made final with the keys alone: the dates typed, Down through the fields
// to the return type, Right chooses "Végleges (áfa zárás)", PgDn; the settlement confirmed by
// PgDn, the preview left by Esc. The list is registered as final and the quarter's vouchers are
// closed on the submission date typed.
void TestVatReturns::finalReturnByKeysAlone()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    bool chosen = false;
    auto params = answerModal<TVatListParamsForm>([&chosen](TVatListParamsForm *form) {
        QVERIFY(settle(form));
        auto type = [](const QString &digits) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
            QTest::keyClicks(QApplication::focusWidget(), digits);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->DatumTol));
        type(QStringLiteral("20250101"));
        type(QStringLiteral("20250331"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->BenyujtDat));
        type(QStringLiteral("20250420"));
        for (int i = 0; i < 30 && QApplication::focusWidget() != form->TajekoztatoRB; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->TajekoztatoRB));
        QVERIFY(form->TajekoztatoRB->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(form->VeglegesRB->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->VeglegesRB));
        // Right at the group's end goes round, Left back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(form->TajekoztatoRB->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(form->VeglegesRB->isChecked());
        // Down leaves the group for the next control without changing the choice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(form->VeglegesRB->isChecked());
        QVERIFY(QApplication::focusWidget() != form->VeglegesRB && QApplication::focusWidget() != form->TajekoztatoRB);
        QVERIFY(!form->AtadasCB->isChecked());   // no submission folder set: no transfer
        chosen = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    });
    bool settled = false;
    auto settlement = answerModal<TAFAElszamolForm>([&settled](TAFAElszamolForm *form) {
        QVERIFY(settle(form));
        settled = true;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_PageDown);
    });
    auto preview = answerModal<TPreviewForm>([](TPreviewForm *form) {
        QVERIFY(settle(form));
        QTest::keyClick(form, Qt::Key_Escape);
    });
    RunVatListWithDialog(nullptr);
    QVERIFY(params.seen() && chosen);
    QVERIFY(settlement.seen() && settled);
    QVERIFY(preview.seen());
    const QList<TKeszAFAListaRecord> finals = FinishedVatLists(f.db(), 1);
    QCOMPARE(finals.size(), qsizetype(1));
    QCOMPARE(int(finals[0].BEVTIP), 1);
    QCOMPARE(finals[0].ISZAK_TOL, QDate(2025, 1, 1));
    QCOMPARE(finals[0].ISZAK_IG, QDate(2025, 3, 31));
    const QMap<QString, QString> closed = closings(f);
    QCOMPARE(closed["V0001"], day(Submitted));
    QCOMPARE(closed["SZ0001"], day(Submitted));
}

QTEST_MAIN(TestVatReturns)
#include "tst_vatreturns.moc"
