// Every automatic period-end run done twice on one fixture company, as an accountant would:
// the books after the second run equal the books after the first, row by row, or the second
// run asked and, answered "No", stored nothing. The EU conversion back on a company whose
// vouchers the program recorded under the EU rules changes nothing at all. A run on a disk that
// takes no more bytes stores nothing and tells so (9007) with the company's folder. Over a year
// whose final VAT return is filed every run asks once, naming the return, No its default: No
// leaves the company's folder byte for byte as it was.
#include "periodend/euconvert.h"
#include "periodend/exchangedifference.h"
#include "periodend/retailvatrun.h"
#include "periodend/transferdefs.h"
#include "periodend/transferrun.h"
#include "periodend/vatapportionmentposting.h"
#include "periodend/vatapportionmentrun.h"
#include "periodend/yearend.h"

#include "data/bizonylat.h"
#include "data/ledger.h"
#include "data/templates.h"
#include "filedreturn.h"
#include "fulldisk.h"
#include "monthvouchers.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <functional>
#include <utility>

using namespace periodend;

namespace {

Money Ft(qint64 forints) { return Money::fromInt(forints); }

enum class Run { Apportionment, RetailVat, Transfer, RealisedDifferences, YearEndValuation, EuForward, EuBack, YearEndClosing };

TBizonylatTetelRecord euroLine(const QString &debit, const QString &credit)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, 30000, QStringLiteral("EUR"), 100);
    l.ARFOLYAM = Ft(300);
    return l;
}

TBizonylatTetelRecord settlement(const QString &debit, const QString &credit, const QString &journal, const QString &number,
                                 qint64 foreign, qint64 forint)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.KAPCSEV = 2025;
    l.KAPCSNAPLO = journal;
    l.KAPCSBIZSZ = number;
    l.DEVIZANEM2 = QStringLiteral("EUR");
    l.DEVIZAOSZ2 = Ft(foreign);
    return l;
}

// The fixture year 2025, with what each run reads (supplier lines on the leaf 4541, so the
// year can be closed):
//   apportionment  taxable 87 659 on 911, exempt 12 341 on 912, shared cost VAT 1 000 (row 45)
//                  and investment VAT 2 000 (rows 45, 53);
//   retail VAT     shop purchases of 105 000 at 5 % and 127 000 at 27 % on 8141, sales of
//                  232 000 and 10 000;
//   transfers      511 1 400 and 521 2 600 under definition 77 (51 -> 581 rounded, 52 -> 582);
//   differences    EUR 100 invoices at 300 (customer SZ/S1, supplier V/V1), settled in May at
//                  310 (EUR 100 and EUR 40);
//   conversion     one voucher of 2004-03 an older version stored with the old codes, unmarked.
bool storeYear(VoucherFixture &f)
{
    return StoreDatedVoucher(f, "VE", "A1", QDate(2025, 1, 15), {postingLine("3811", "911", 87659), postingLine("3811", "912", 12341)})
           && StoreDatedVoucher(f, "SZ", "A2", QDate(2025, 1, 20), {postingLine("466", "4541", 1000)}, {RowsLine({"45", "", "", ""}, 10000, 1000)})
           && StoreDatedVoucher(f, "SZ", "A3", QDate(2025, 2, 12), {postingLine("468", "4541", 2000)}, {RowsLine({"45", "53", "", ""}, 8000, 2000)})
           && StoreDatedVoucher(f, "SZ", "R1", QDate(2025, 1, 10), {postingLine("8141", "4541", 232000)},
                    {GrossVatLine(105000, 5), GrossVatLine(127000, 27)})
           && StoreDatedVoucher(f, "VE", "R2", QDate(2025, 1, 20), {postingLine("3811", "911", 232000)}, {GrossVatLine(232000, 27)})
           && StoreDatedVoucher(f, "VE", "R3", QDate(2025, 2, 20), {postingLine("3811", "911", 10000)}, {GrossVatLine(10000, 27)})
           && StoreDatedVoucher(f, "VE", "T1", QDate(2025, 3, 10), {postingLine("511", "4541", 1400)})
           && StoreDatedVoucher(f, "VE", "T2", QDate(2025, 4, 10), {postingLine("521", "384", 2600)})
           && StoreDatedVoucher(f, "SZ", "S1", QDate(2025, 3, 10), {euroLine("3111", "911")}, {}, QStringLiteral("EUR"), 100)
           && StoreDatedVoucher(f, "V", "V1", QDate(2025, 3, 10), {euroLine("521", "4541")}, {}, QStringLiteral("EUR"), 100)
           && StoreDatedVoucher(f, "B", "B1", QDate(2025, 5, 10), {settlement("384", "3111", "SZ", "S1", 100, 31000)})
           && StoreDatedVoucher(f, "B", "B2", QDate(2025, 5, 12), {settlement("4541", "384", "V", "V1", 40, 12400)});
}

// Every row of the vouchers, their VAT lines and the transfer register, as text.
QStringList books(VoucherFixture &f)
{
    QStringList out;
    for (const char *table : {"BizonylatFej", "BizonylatTetelek", "BizonylatAFAK", "Atvezetesek"}) {
        QSqlQuery q(f.db().connection());
        q.exec(QStringLiteral("SELECT * FROM main.%1 ORDER BY 1, 2, 3, rowid").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList fields;
            // The record's columns: the row identity (a row stored anew has a new one) is none.
            for (int i = 0; i < q.record().count(); ++i)
                if (q.record().fieldName(i).toUpper() != u"MVROWID") fields << q.value(i).toString();
            out << QLatin1String(table) + u':' + fields.join(u'|');
        }
    }
    return out;
}

TTransferParams transferParams()
{
    TTransferParams p;
    p.Code = QStringLiteral("77");
    p.Text = QStringLiteral("Költségek átvezetése");
    p.FilterYear = 2025;
    p.MonthFrom = 1;
    p.MonthTo = 11;
    p.PerformanceFrom = QDate(2025, 1, 1);
    p.PerformanceTo = QDate(2025, 11, 30);
    p.VoucherDate = QDate(2025, 11, 30);
    p.Journal = QStringLiteral("VE");
    return p;
}

TExchangeRequest exchangeRequest(bool yearEnd)
{
    TExchangeRequest r;
    r.Settings = {QStringLiteral("VE"), QStringLiteral("976"), QStringLiteral("876"), QString()};
    r.From = yearEnd ? QDate(2025, 1, 1) : QDate(2025, 5, 1);
    r.To = yearEnd ? QDate(2025, 12, 31) : QDate(2025, 5, 31);
    r.VoucherDate = r.To;
    r.Number = AutomaticNumberText();
    r.YearEnd = yearEnd;
    return r;
}

TApportionRequest apportionRequest()
{
    TApportionRequest r{QDate(2025, 1, 1), QDate(2025, 2, 28), {}};
    r.Settings.TaxableAccounts = QStringLiteral("911");
    r.Settings.ExemptAccounts = QStringLiteral("912");
    r.Settings.CostVatAccount = QStringLiteral("466");
    r.Settings.InvestmentVatAccount = QStringLiteral("468");
    r.Settings.ExpenseAccount = QStringLiteral("869");
    r.Settings.StockAccount = QStringLiteral("129");
    r.Settings.Journal = QStringLiteral("VE");
    r.Settings.Prefix = QStringLiteral("AFAAR_");
    return r;
}

TRetailVatRequest retailVatRequest()
{
    TRetailVatRequest r;
    r.From = QDate(2025, 1, 1);
    r.To = QDate(2025, 2, 28);
    r.Settings.Journal = QStringLiteral("VE");
    return r;
}

enum class TwoDesks { TransferFirstRun, TransferRepeat, PaymentDeleted, PaymentChanged };

} // namespace

class TestRepeatedRuns : public QObject {
    Q_OBJECT
private slots:
    // The failing disk stands in front of every company opened from here on.
    void initTestCase() { FullDisk::install(); }
    void init();
    void cleanup() { m_f.reset(); }
    void secondRunChangesNothing_data();
    void secondRunChangesNothing();
    void failedDiskIsToldByEveryRun_data();
    void failedDiskIsToldByEveryRun();
    void twoDesksOneResult_data();
    void twoDesksOneResult();
    void filedReturnIsAskedOnceByEveryRun_data();
    void filedReturnIsAskedOnceByEveryRun();

private:
    // One run as its dialog makes it; true when it went through (stored, or found nothing).
    bool runOnce(Run run);
    // The same run on a full disk: the message the user is told and its detail.
    std::pair<int, QString> toldOnFullDisk(Run run);
    std::unique_ptr<VoucherFixture> m_f;
};

void TestRepeatedRuns::init()
{
    m_f = OpenCompanyWithFullRights();
    QVERIFY(m_f);
    QVERIFY(storeYear(*m_f));
    // The older version's voucher: before the EU rules, old codes, not marked.
    TBizonylatAFARecord old = vatLine(127, 100, 27, 101);
    old.AFABEVSOR[0] = QStringLiteral("02");
    old.AFA_SZAZ = Ft(27);
    QVERIFY(StoreDatedVoucher(*m_f, "VE", "O1", QDate(2004, 3, 15), {postingLine("384", "911", 127)}, {old}));
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatFej SET STATUSZ=0 WHERE EV=2004 AND BIZONYSZAM='O1'")));
    // The transfer definition and the exchange rates of the year-end valuation.
    TAKodBuffer definition(&m_f->gear.DB_AKodFej, &m_f->gear.DB_AKodSor);
    TAKodFejRecord h;
    h.KOD = QStringLiteral("77");
    h.SZOVEG = QStringLiteral("Költségek átvezetése");
    definition.SetHeader(h);
    for (const auto &[what, to, via, round] : {std::tuple{"51", "581", "", true}, std::tuple{"52", "582", "389", false}}) {
        TAKodSorRecord l;
        TAKodSorok::ClearRecord(l);
        l.MIT = QString::fromLatin1(what);
        l.MIRE = QString::fromLatin1(to);
        l.ATVSZAMLA = QString::fromLatin1(via);
        l.SZOVEG = QStringLiteral("Átvezetés");
        l.KEREKITES = round;
        if (round) {
            l.NYERESEG = QStringLiteral("969");
            l.VESZTESEG = QStringLiteral("869");
        }
        definition.AddLine(l);
    }
    QVERIFY(definition.Save());
    for (const auto &[date, rate] : {std::pair{QDate(2025, 3, 10), 300}, std::pair{QDate(2025, 12, 31), 310}})
        QVERIFY(m_f->db().exec(QStringLiteral("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, VETELI, ELADASI, MNB, ERTEKELESI, "
                                              "MENNYISEG, DATUM) VALUES ('EUR', 'Euro', ?, ?, ?, ?, 1, ?)"),
                               {qlonglong(Ft(rate).units()), qlonglong(Ft(rate).units()), qlonglong(Ft(rate).units()),
                                qlonglong(Ft(rate).units()), date}));
}

bool TestRepeatedRuns::runOnce(Run run)
{
    switch (run) {
    case Run::Apportionment: return RunApportionment(apportionRequest()).Posted;
    case Run::RetailVat: return RunRetailVat(retailVatRequest()).Posted;
    case Run::Transfer: {
        TNaploRecord journal;
        ReadJournalRecord(2025, QStringLiteral("VE"), journal);
        TTransferParams p = transferParams();
        if (!ConfirmTransfer(p, journal)) return true;   // asked, and "No"
        return PerformTransfer(p).Outcome == TTransferOutcome::Stored;
    }
    case Run::RealisedDifferences:
    case Run::YearEndValuation: {
        const TExchangeOutcome o = PostExchangeDifferences(exchangeRequest(run == Run::YearEndValuation)).Outcome;
        return o == TExchangeOutcome::Stored || o == TExchangeOutcome::Declined;
    }
    case Run::EuForward:
    case Run::EuBack: {
        const bool back = run == Run::EuBack;
        return ConvertVatLines(m_f->db(), back, back ? QDate(2026, 12, 15) : QDate(2004, 3, 1), false, QDate(2004, 5, 1)).Written;
    }
    case Run::YearEndClosing: {
        const TYearEndParams p = YearEndParams2025(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=13"))
                                                   ? QStringLiteral("ZAR2")
                                                   : QStringLiteral("ZAR1"));
        if (!CheckClosingParameters(p, 3).ok()) return false;
        const TClosingRun result = CloseResultAccounts(p);
        const TClosingRun balance = CloseBalanceAccounts(p);
        return result.Problems.isEmpty() && result.Write.ok() && balance.Problems.isEmpty() && balance.Write.ok();
    }
    }
    return false;
}

void TestRepeatedRuns::secondRunChangesNothing_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<QList<int>>("secondAsks");   // the question the second run asks ("No")
    QTest::addColumn<bool>("firstChanges");       // whether the first run changes the books
    QTest::newRow("VAT apportionment") << int(Run::Apportionment) << QList<int>{} << true;
    QTest::newRow("retail VAT") << int(Run::RetailVat) << QList<int>{} << true;
    QTest::newRow("transfer") << int(Run::Transfer) << QList<int>{2908} << true;
    QTest::newRow("realised differences") << int(Run::RealisedDifferences) << QList<int>{1864} << true;
    QTest::newRow("year-end valuation") << int(Run::YearEndValuation) << QList<int>{1864} << true;
    QTest::newRow("EU conversion forward") << int(Run::EuForward) << QList<int>{} << true;
    QTest::newRow("EU conversion back") << int(Run::EuBack) << QList<int>{} << false;
    QTest::newRow("year-end closing") << int(Run::YearEndClosing) << QList<int>{} << true;
}

void TestRepeatedRuns::secondRunChangesNothing()
{
    QFETCH(int, run);
    QFETCH(QList<int>, secondAsks);
    QFETCH(bool, firstChanges);
    const QStringList before = books(*m_f);
    QVERIFY(runOnce(Run(run)));
    const QStringList once = books(*m_f);
    QCOMPARE(once != before, firstChanges);
    m_f->seam.clear();
    QVERIFY(runOnce(Run(run)));
    // Only the question, with "No" for its answer: no success message, no warning.
    QCOMPARE(m_f->seam.messageNumbers(), secondAsks);
    const QStringList twice = books(*m_f);
    for (int i = 0; i < qMin(once.size(), twice.size()); ++i) QCOMPARE(twice[i], once[i]);
    QCOMPARE(twice.size(), once.size());
}

std::pair<int, QString> TestRepeatedRuns::toldOnFullDisk(Run run)
{
    m_f->seam.clear();
    FullDisk full;
    // The runs whose dialog shows the outcome's message; the others tell it themselves.
    auto outcome = [](const TSpecialVatRunOutcome &o) { return std::pair{o.Message, o.Detail}; };
    auto write = [](const TWriteResult &w) {
        const TWriteFailureMessage m = WriteFailureMessage(w);
        return std::pair{m.number, m.detail};
    };
    switch (run) {
    case Run::Apportionment: return outcome(RunApportionment(apportionRequest()));
    case Run::RetailVat: return outcome(RunRetailVat(retailVatRequest()));
    case Run::EuForward:
        return write(ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, QDate(2004, 5, 1)).Write);
    case Run::YearEndClosing: return write(CloseResultAccounts(YearEndParams2025(QStringLiteral("ZAR1"))).Write);
    default: runOnce(run); break;
    }
    if (m_f->seam.messages.isEmpty()) return {0, QString()};
    return {m_f->seam.messages.constLast().number, m_f->seam.messages.constLast().text};
}

void TestRepeatedRuns::failedDiskIsToldByEveryRun_data()
{
    QTest::addColumn<int>("run");
    QTest::newRow("VAT apportionment") << int(Run::Apportionment);
    QTest::newRow("retail VAT") << int(Run::RetailVat);
    QTest::newRow("transfer") << int(Run::Transfer);
    QTest::newRow("realised differences") << int(Run::RealisedDifferences);
    QTest::newRow("EU conversion") << int(Run::EuForward);
    QTest::newRow("year-end closing") << int(Run::YearEndClosing);
}

void TestRepeatedRuns::failedDiskIsToldByEveryRun()
{
    QFETCH(int, run);
    const QStringList before = books(*m_f);
    const auto [number, text] = toldOnFullDisk(Run(run));
    QCOMPARE(number, 9007);
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_f->db().companyPath()).absolutePath());
    QVERIFY2(text.contains(folder), qPrintable(text));
    QCOMPARE(books(*m_f), before);
}

void TestRepeatedRuns::filedReturnIsAskedOnceByEveryRun_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<bool>("yes");
    const std::pair<const char *, Run> runs[] = {
        {"VAT apportionment", Run::Apportionment}, {"retail VAT", Run::RetailVat}, {"transfer", Run::Transfer},
        {"realised differences", Run::RealisedDifferences}, {"year-end valuation", Run::YearEndValuation},
        {"EU conversion", Run::EuForward}, {"year-end closing", Run::YearEndClosing}};
    for (const auto &[name, run] : runs) {
        QTest::addRow("%s, No", name) << int(run) << false;
        QTest::addRow("%s, Yes", name) << int(run) << true;
    }
}

// The whole year 2025 filed (submitted on 20 January 2026) and the year 2004 by VAT dates: each
// run writes into 2025, asks once naming its return before it writes, and on No (the default)
// changes no byte of the company's folder; on Yes it posts.
void TestRepeatedRuns::filedReturnIsAskedOnceByEveryRun()
{
    QFETCH(int, run);
    QFETCH(bool, yes);
    QVERIFY(FileFinalVatReturn(m_f->db(), QDate(2025, 1, 1), QDate(2025, 12, 31), QDate(2026, 1, 20)));
    QVERIFY(FileFinalVatReturn(m_f->db(), QDate(2004, 1, 1), QDate(2004, 12, 31), QDate(2005, 1, 20), true));
    const QStringList before = books(*m_f);
    const QString folder = QFileInfo(m_f->db().companyPath()).absolutePath();
    const auto files = CompanyFolderHashes(folder);
    m_f->seam.clear();
    if (yes) m_f->seam.messageAnswers << mv::mrYes;
    if (Run(run) == Run::YearEndClosing) {
        // One step of the closing, as the wizard's page posts it.
        const TClosingRun closing = CloseResultAccounts(YearEndParams2025(QStringLiteral("ZAR1")));
        QCOMPARE(closing.Done, yes);
    } else {
        runOnce(Run(run));
    }
    const QList<mv::MessageRequest> asked = FiledPeriodQuestions(m_f->seam);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains(QStringLiteral("2025.01.01. - 2025.12.31., benyújtva: 2026.01.20.")), qPrintable(asked[0].text));
    QCOMPARE(asked[0].defaultResult, int(mv::mrNo));
    if (yes) {
        QVERIFY(books(*m_f) != before);
        return;
    }
    // Nothing said after the No, nothing written.
    QCOMPARE(m_f->seam.messages.size(), qsizetype(1));
    QCOMPARE(books(*m_f), before);
    QCOMPARE(CompanyFolderHashes(folder), files);
}

void TestRepeatedRuns::twoDesksOneResult_data()
{
    QTest::addColumn<int>("scenario");
    QTest::newRow("transfer's first run") << int(TwoDesks::TransferFirstRun);
    QTest::newRow("transfer's repeat, both answered Yes") << int(TwoDesks::TransferRepeat);
    QTest::newRow("differences, payment deleted on the other desk") << int(TwoDesks::PaymentDeleted);
    QTest::newRow("differences, payment changed on the other desk") << int(TwoDesks::PaymentChanged);
}

// Desk A is past its question; desk B then runs (or changes what A computed from) and stores;
// only then does A write. One result stands: A stores nothing and is asked again, naming what
// changed, and the books hold the hand figures.
void TestRepeatedRuns::twoDesksOneResult()
{
    QFETCH(int, scenario);
    const auto sumOf = [this](const char *where) {
        return Money::fromUnits(m_f->db()
                                    .scalar(QStringLiteral("SELECT COALESCE(SUM(T.FORINTOSSZ), 0) FROM main.BizonylatTetelek T "
                                                           "JOIN main.BizonylatFej F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL "
                                                           "AND F.BIZONYSZAM=T.BIZONYSZAM WHERE ")
                                            + QLatin1String(where))
                                    .toLongLong());
    };
    TNaploRecord journal;
    ReadJournalRecord(2025, QStringLiteral("VE"), journal);
    switch (TwoDesks(scenario)) {
    case TwoDesks::TransferFirstRun:
    case TwoDesks::TransferRepeat: {
        const bool repeat = TwoDesks(scenario) == TwoDesks::TransferRepeat;
        if (repeat) QVERIFY(runOnce(Run::Transfer));
        m_f->seam.clear();
        TTransferParams a = transferParams(), b = transferParams();
        if (repeat) m_f->seam.messageAnswers << mv::mrYes << mv::mrYes;
        QVERIFY(ConfirmTransfer(a, journal));
        QVERIFY(ConfirmTransfer(b, journal));
        const TTransferResult byB = PerformTransfer(b);
        QCOMPARE(int(byB.Outcome), int(TTransferOutcome::Stored));
        m_f->seam.clear();
        m_f->seam.messageAnswers << mv::mrNo;
        QCOMPARE(int(PerformTransfer(a).Outcome), int(TTransferOutcome::Refused));
        // Asked again, naming the run stored since.
        QCOMPARE(m_f->seam.messageNumbers(), QList<int>{2908});
        QVERIFY2(m_f->seam.messages.first().text.contains(QStringLiteral("2025|VE|") + byB.Number),
                 qPrintable(m_f->seam.messages.first().text));
        // One run per desk that stored: 582 takes 521's balance through 389 each time, T2's
        // 2 600 and V1's 30 000 (32 600); the first run also moved 511's 1 400 to 581, which a
        // repeat finds at 0.
        const int runs = repeat ? 2 : 1;
        QCOMPARE(m_f->count(QStringLiteral("Atvezetesek")), runs);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=13")), runs);
        QCOMPARE(sumOf("F.AUTOMATA=13 AND T.TARTOZIK='582'"), Ft(32600) * runs);
        QCOMPARE(sumOf("F.AUTOMATA=13 AND T.TARTOZIK='581'"), Ft(1400));
        break;
    }
    case TwoDesks::PaymentDeleted:
    case TwoDesks::PaymentChanged: {
        const bool deleted = TwoDesks(scenario) == TwoDesks::PaymentDeleted;
        QVERIFY(runOnce(Run::RealisedDifferences));
        // A further payment of the supplier invoice V1 (EUR 100 for 30 000): EUR 30 for 9 300.
        QVERIFY(StoreDatedVoucher(*m_f, "B", "B3", QDate(2025, 5, 20), {settlement("4541", "384", "V", "V1", 30, 9300)}));
        m_f->seam.clear();
        // Desk A asks whether to go on over the differences already posted (1864); meanwhile
        // desk B deletes the payment, or books it at 320: EUR 30 for 9 600.
        AtQuestion otherDesk(m_f->seam, [](const mv::MessageRequest &m) { return m.number == 1864; }, [&] {
            const QVariantList key{2025, QStringLiteral("B"), QStringLiteral("B3")};
            if (deleted) {
                QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM main.BizonylatTetelek WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"), key));
                QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM main.BizonylatFej WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"), key));
            } else {
                QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatTetelek SET FORINTOSSZ=? WHERE EV=? AND NAPLOJEL=? "
                                                      "AND BIZONYSZAM=?"),
                                       QVariantList{qlonglong(Ft(9600).units())} + key));
            }
        });
        // Yes to go on, OK to what changed, Yes when asked anew.
        m_f->seam.messageAnswers << mv::mrYes << mv::mrOk << mv::mrYes;
        const TExchangeResult r = PostExchangeDifferences(exchangeRequest(false));
        // Told what changed, then computed and asked anew.
        const QList<int> asked = m_f->seam.messageNumbers();
        QCOMPARE(asked.count(1864), qsizetype(2));
        bool named = false;
        for (const mv::MessageRequest &m : m_f->seam.messages) named = named || m.text.contains(QStringLiteral("2025|B|B3"));
        QVERIFY(named);
        if (deleted) {
            // Nothing is due for a payment that is gone: no second difference voucher.
            QCOMPARE(int(r.Outcome), int(TExchangeOutcome::Nothing));
            QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=14")), 1);
        } else {
            // EUR 30 of the invoice is 30 000 x 30 / 100 = 9 000; paid 9 600: 600 difference.
            QCOMPARE(int(r.Outcome), int(TExchangeOutcome::Stored));
            QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=14")), 2);
            QCOMPARE(Money::fromUnits(m_f->db()
                                          .scalar(QStringLiteral("SELECT SUM(FORINTOSSZ) FROM main.BizonylatTetelek WHERE EV=2025 "
                                                                 "AND NAPLOJEL=? AND BIZONYSZAM=?"),
                                                  {r.Journal, r.Number})
                                          .toLongLong()),
                     Ft(600));
        }
        break;
    }
    }
}

QTEST_MAIN(TestRepeatedRuns)
#include "tst_repeatedruns.moc"
