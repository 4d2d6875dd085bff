// Exchange-rate differences: the realised and the year-end difference against hand-worked
// cases (EUR invoices booked at 300 and settled or valued at 310, a partial settlement, a
// zero foreign amount), and runs on a fixture company with the stored voucher read back row by
// row; all-zero differences, a taken number and a missing rate store nothing.
#include "periodend/exchangedifference.h"

#include "formpicture.h"
#include "postedlines.h"
#include "shell/ui/usermessagebox.h"
#include "reportfixture.h"
#include "vouchers/voucheroperationslogic.h"

#include <QtTest>

using namespace periodend;

namespace {

using SettledLines = QList<QPair<qint64, qint64>>;   // EUR, Ft of each settlement line

// What happens to a voucher between two runs: stored again with other lines, or deleted or
// reversed in the voucher maintenance.
enum class Change { Replaced, Deleted, Reversed };

const QString Gain = QStringLiteral("976");
const QString Loss = QStringLiteral("876");

Money m(qint64 whole) { return Money::fromInt(whole); }

// A voucher in a currency: header with the currency and the payable amount, one posting line.
bool storeForeign(VoucherFixture &f, const QString &journal, const QString &number, const QDate &date,
                  TBizonylatTetelRecord line, qint64 payableForeign)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2025;
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    h.DEVIZANEM = QStringLiteral("EUR");
    h.FIZETENDO = m(payableForeign);
    v.SetHeader(h);
    TKontirBuffer items;
    items.Add(line);
    v.SetPostingLines(items);
    return v.Save(TPeriodLocks::Override);
}

TBizonylatTetelRecord invoiceLine(const QString &debit, const QString &credit)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, 30000, QStringLiteral("EUR"), 100);
    l.ARFOLYAM = m(300);
    return l;
}

// A bank line settling an invoice with a foreign amount at its forint value.
TBizonylatTetelRecord settlement(const QString &debit, const QString &credit, const QString &invoiceJournal,
                                 const QString &invoiceNumber, qint64 foreign, qint64 forint)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.KAPCSEV = 2025;
    l.KAPCSNAPLO = invoiceJournal;
    l.KAPCSBIZSZ = invoiceNumber;
    l.DEVIZANEM2 = QStringLiteral("EUR");
    l.DEVIZAOSZ2 = m(foreign);
    return l;
}


} // namespace

class TestExchangeDifference : public QObject {
    Q_OBJECT

private slots:
    void realised_data();
    void realised();
    void valuation_data();
    void valuation();

    void init();
    void cleanup() { m_f.reset(); }
    void realisedRun();
    void rerunPostsTheNewDifference_data();
    void rerunPostsTheNewDifference();
    void valuationRerunAfterAChange_data();
    void valuationRerunAfterAChange();
    void allZeroStoresNothing();
    void settlementWithoutForeignAmountLeftOut();
    void takenNumberRefused();
    void yearEndRun();
    void missingRateRefused();
    void settingsKept();

private:
    TExchangeRequest request(bool yearEnd = false) const;
    // The realised run once more with both first-run settlements posted before: asked (1864),
    // "Yes", stored (1861).
    TExchangeResult rerunAnsweringYes();
    void addRate(const QDate &date, qint64 rate);
    // Deletes or reverses a voucher as the voucher maintenance does.
    void deleteOrReverse(const QString &journal, const QString &number, Change change);
    std::unique_ptr<VoucherFixture> m_f;
};

void TestExchangeDifference::realised_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("settledForeign");
    QTest::addColumn<QString>("settledForint");
    QTest::addColumn<QString>("lines");
    // Invoice EUR 100 booked at 300 (30 000 Ft).
    QTest::newRow("customer paid at 310: gain") << int(TPartnerKind::Customer) << qint64(100) << "31000" << "3111/976 1000";
    QTest::newRow("supplier paid at 310: loss") << int(TPartnerKind::Supplier) << qint64(100) << "31000" << "876/4541 1000";
    QTest::newRow("supplier, 40 EUR at 310: loss 400") << int(TPartnerKind::Supplier) << qint64(40) << "12400" << "876/4541 400";
    QTest::newRow("customer paid at 290: loss") << int(TPartnerKind::Customer) << qint64(100) << "29000" << "876/3111 1000";
    // 1 EUR of 300 Ft paid with 300.50 Ft: half a forint rounds away from zero to 1 (the old
    // rule of adding 0.51 and cutting gave 0 here).
    QTest::newRow("half a forint") << int(TPartnerKind::Customer) << qint64(1) << "300.5" << "3111/976 1";
}

void TestExchangeDifference::realised()
{
    QFETCH(int, kind);
    QFETCH(qint64, settledForeign);
    QFETCH(QString, settledForint);
    QFETCH(QString, lines);
    Money forint;
    QVERIFY(Money::parse(settledForint, &forint));
    Money d;
    QVERIFY(RealisedDifference(m(30000), m(100), m(settledForeign), forint, &d));
    const QString partner = kind == int(TPartnerKind::Customer) ? QStringLiteral("3111") : QStringLiteral("4541");
    QString debit, credit;
    RealisedLineAccounts(TPartnerKind(kind), d, partner, Gain, Loss, &debit, &credit);
    QCOMPARE(QStringLiteral("%1/%2 %3").arg(debit, credit, d.abs().toPlainString(0)), lines);

    // An invoice without a foreign amount gives no part to compare with.
    QVERIFY(!RealisedDifference(m(30000), Money(), m(100), m(31000), &d));
}

void TestExchangeDifference::valuation_data()
{
    QTest::addColumn<bool>("claim");
    QTest::addColumn<qint64>("open");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("endRate");
    QTest::addColumn<QString>("lines");
    // Invoice rate 300; quantity 0 counts as 1.
    QTest::newRow("claim, rate up: gain") << true << qint64(100) << 1 << "310" << "3111/976 1000";
    QTest::newRow("debt, rate up: loss") << false << qint64(100) << 1 << "310" << "876/4541 1000";
    QTest::newRow("claim, rate down: loss") << true << qint64(100) << 0 << "290" << "876/3111 1000";
    QTest::newRow("debt, rate down: gain") << false << qint64(100) << 1 << "290" << "4541/976 1000";
    // Half a forint down rounds away from zero to 1 (the old rule of adding 0.51 gave 0).
    QTest::newRow("claim, half a forint down") << true << qint64(1) << 1 << "299.5" << "876/3111 1";
    QTest::newRow("per 100 units") << true << qint64(10000) << 100 << "310" << "3111/976 1000";
}

void TestExchangeDifference::valuation()
{
    QFETCH(bool, claim);
    QFETCH(qint64, open);
    QFETCH(int, quantity);
    QFETCH(QString, endRate);
    QFETCH(QString, lines);
    Money rate;
    QVERIFY(Money::parse(endRate, &rate));
    const Money d = ValuationDifference(m(open), quantity, rate, m(300));
    QString debit, credit;
    ValuationLineAccounts(claim, d, claim ? QStringLiteral("3111") : QStringLiteral("4541"), Gain, Loss, &debit, &credit);
    QCOMPARE(QStringLiteral("%1/%2 %3").arg(debit, credit, d.abs().toPlainString(0)), lines);
}

// ---- runs on the fixture company ---------------------------------------------------------------

// A customer invoice SZ/S1 and a supplier invoice V/V1 of EUR 100 at 300, both dated 10 March;
// the customer pays EUR 100 at 310 on 10 May (B/B1), the supplier is paid EUR 40 at 310 (B/B2).
void TestExchangeDifference::init()
{
    m_f = std::make_unique<VoucherFixture>();
    QVERIFY(m_f->opened);
    QVERIFY(storeForeign(*m_f, "SZ", "S1", QDate(2025, 3, 10), invoiceLine("3111", "911"), 100));
    QVERIFY(storeForeign(*m_f, "V", "V1", QDate(2025, 3, 10), invoiceLine("521", "4541"), 100));
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("B"), QStringLiteral("B1"), QDate(2025, 5, 10),
                                {settlement("384", "3111", "SZ", "S1", 100, 31000)}}));
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("B"), QStringLiteral("B2"), QDate(2025, 5, 12),
                                {settlement("4541", "384", "V", "V1", 40, 12400)}}));
}

TExchangeRequest TestExchangeDifference::request(bool yearEnd) const
{
    TExchangeRequest r;
    r.Settings = {QStringLiteral("ve"), Gain, Loss, QString()};
    r.From = yearEnd ? QDate(2025, 1, 1) : QDate(2025, 5, 1);
    r.To = yearEnd ? QDate(2025, 12, 31) : QDate(2025, 5, 31);
    r.VoucherDate = r.To;
    r.Number = AutomaticNumberText();
    r.YearEnd = yearEnd;
    return r;
}

TExchangeResult TestExchangeDifference::rerunAnsweringYes()
{
    m_f->seam.clear();
    m_f->seam.messageAnswers << 6;
    const TExchangeResult r = PostExchangeDifferences(request());
    [&] {
        QCOMPARE(int(r.Outcome), int(TExchangeOutcome::Stored));
        QCOMPARE(r.AlreadyPosted, 2);
        QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{1864, 1861}));
    }();
    return r;
}

void TestExchangeDifference::addRate(const QDate &date, qint64 rate)
{
    QVERIFY(m_f->db().exec(QStringLiteral("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, VETELI, ELADASI, MNB, ERTEKELESI, "
                                          "MENNYISEG, DATUM) VALUES ('EUR', 'Euro', ?, ?, ?, ?, 1, ?)"),
                           {qlonglong(m(rate).units()), qlonglong(m(rate).units()), qlonglong(m(rate).units()), qlonglong(m(rate).units()), date}));
}

void TestExchangeDifference::deleteOrReverse(const QString &journal, const QString &number, Change change)
{
    m_f->gear.DB_BizFej.refresh();
    QVERIFY(m_f->gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2025, journal, number}));
    TVoucherOperations maintenance([](TBizonylat &, int, int) { return false; });
    QVERIFY(maintenance.StornoOrDeleteVoucher(m_f->gear.DB_BizFej, change == Change::Reversed));
}

void TestExchangeDifference::realisedRun()
{
    const TExchangeResult r = PostExchangeDifferences(request());
    QCOMPARE(int(r.Outcome), int(TExchangeOutcome::Stored));
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{1861});
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", r.Number), (QStringList{"3111/976 1000", "876/4541 400"}));
    const StoredVoucher v = LoadStoredVoucher(*m_f, 2025, "VE", r.Number);
    QCOMPARE(int(v.head.AUTOMATA), ExchangeDifferenceAutomaticKind);
    // Dated under the EU rules, it carries their status bit as every stored voucher does.
    QVERIFY(v.head.STATUSZ & voucherstatus::EuVatRules);
    QCOMPARE(v.lines[0].KAPCSBIZSZ.trimmed(), QStringLiteral("S1"));
    QCOMPARE(v.lines[0].DEVIZANEM.trimmed(), QStringLiteral("EUR"));
    QCOMPARE(v.lines[0].SZOVEG.trimmed(), QStringLiteral("Árf. különbözet (2025|B|B1)"));
    QCOMPARE(v.lines[1].KAPCSBIZSZ.trimmed(), QStringLiteral("V1"));

    // A second run of the same period finds only differences already posted: it asks, and
    // "No" (the default) stores nothing.
    m_f->seam.clear();
    QCOMPARE(int(PostExchangeDifferences(request()).Outcome), int(TExchangeOutcome::Declined));
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{1864});
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=14"), 1);
    {
        // The question as the program's message box shows it ("&Nem" the default).
        TUserMessageBox box(m_f->seam.messages[0]);
        box.show();
        saveFormPicture(&box, QStringLiteral("exchange-question.png"));
    }

    // The supplier pays the remaining EUR 60 at 305 (18 300 Ft): 60 / 100 x 30 000 = 18 000,
    // D = 18 000 - 18 300 = -300 on the supplier side, a loss of 300. "Yes" posts that alone.
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("B"), QStringLiteral("B3"), QDate(2025, 5, 20),
                                {settlement("4541", "384", "V", "V1", 60, 18300)}}));
    const TExchangeResult again = rerunAnsweringYes();
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", again.Number), (QStringList{"876/4541 300"}));
    QCOMPARE(EarlierExchangeVouchers(2025), (QStringList{"2025|VE|" + r.Number, "2025|VE|" + again.Number}));

    // A reversed difference voucher no longer counts: its differences are posted again, unasked.
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatFej SET STORNO=1 WHERE AUTOMATA=14")));
    m_f->seam.clear();
    const TExchangeResult third = PostExchangeDifferences(request());
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{1861});
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", third.Number), (QStringList{"3111/976 1000", "876/4541 400", "876/4541 300"}));
}

// After the first run (customer S1 settled by B1: gain 1 000; supplier V1 by B2, EUR 40 at
// 12 400: loss 400), the settling voucher B2 is changed, deleted or reversed and the run
// repeated; "Yes" to 1864. V1 is EUR 100 booked at 30 000 Ft, so a settled part of x EUR is
// worth x / 100 x 30 000 Ft. The difference now due for B2 against the 400 loss posted for it
// (as the partner account's change: a loss credits 4541, -400):
//   a second line EUR 60 at 18 300: 18 000 - 18 300 = -300 beside line 1's -400: due -700,
//     rest -300: a loss of 300 (876/4541);
//   line 1 corrected to 12 600: 12 000 - 12 600 = -600, rest -200: a loss of 200;
//   line 1 corrected to 11 900: 12 000 - 11 900 = +100, a gain on the supplier side (debit
//     4541), rest +100 - (-400) = +500: 4541/976 500;
//   line 1 corrected to 12 000: no difference is due, rest +400 takes the posted loss back;
//   B2 deleted, or reversed (a reversed voucher settles nothing): no payment of V1 is left in
//     May, due 0, rest 0 - (-400) = +400 takes the posted loss back: 4541/976 400.
// S1/B1 is unchanged: posted, nothing more due. Both count as posted before.
void TestExchangeDifference::rerunPostsTheNewDifference_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<SettledLines>("settled");   // the lines of B2 stored again
    QTest::addColumn<QStringList>("posted");
    using Lines = SettledLines;
    const int replaced = int(Change::Replaced);
    QTest::newRow("second settlement line") << replaced << Lines{{40, 12400}, {60, 18300}} << QStringList{"876/4541 300"};
    QTest::newRow("corrected amount") << replaced << Lines{{40, 12600}} << QStringList{"876/4541 200"};
    QTest::newRow("loss corrected into a gain") << replaced << Lines{{40, 11900}} << QStringList{"4541/976 500"};
    QTest::newRow("corrected to no difference") << replaced << Lines{{40, 12000}} << QStringList{"4541/976 400"};
    QTest::newRow("payment deleted") << int(Change::Deleted) << Lines{} << QStringList{"4541/976 400"};
    QTest::newRow("payment reversed") << int(Change::Reversed) << Lines{} << QStringList{"4541/976 400"};
}

void TestExchangeDifference::rerunPostsTheNewDifference()
{
    QFETCH(int, change);
    QFETCH(SettledLines, settled);
    QFETCH(QStringList, posted);
    const TExchangeResult first = PostExchangeDifferences(request());
    QCOMPARE(int(first.Outcome), int(TExchangeOutcome::Stored));
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", first.Number), (QStringList{"3111/976 1000", "876/4541 400"}));

    if (Change(change) == Change::Replaced) {
        TBizonylat old(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
        QVERIFY(old.Delete(2025, QStringLiteral("B"), QStringLiteral("B2")));
        ListVoucher b2{QStringLiteral("B"), QStringLiteral("B2"), QDate(2025, 5, 12), {}};
        for (const auto &[foreign, forint] : settled) b2.lines << settlement("4541", "384", "V", "V1", foreign, forint);
        QVERIFY(storeVoucher(*m_f, b2));
    } else {
        deleteOrReverse(QStringLiteral("B"), QStringLiteral("B2"), Change(change));
    }

    const TExchangeResult again = rerunAnsweringYes();
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", again.Number), posted);
    const StoredVoucher v = LoadStoredVoucher(*m_f, 2025, "VE", again.Number);
    QCOMPARE(v.lines[0].KAPCSBIZSZ.trimmed(), QStringLiteral("V1"));
    QCOMPARE(v.lines[0].SZOVEG.trimmed(), QStringLiteral("Árf. különbözet (2025|B|B2)"));

    // Once more: everything due is posted now.
    m_f->seam.clear();
    m_f->seam.messageAnswers << 6;
    QCOMPARE(int(PostExchangeDifferences(request()).Outcome), int(TExchangeOutcome::Nothing));
    QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{1864, 1862}));
}

// The year-end valuation at 310 (V1 EUR 100 booked at 300, EUR 40 paid by B2: EUR 60 open, a
// debt: 60 x (310 - 300) = 600 loss, 876/4541 600; S1 is paid in full), then a change and the
// valuation of the same period end again, "Yes" to 1864. Against the -600 posted for V1:
//   B2 deleted or reversed: EUR 100 open, 100 x 10 = 1 000 loss, due -1 000, rest -400:
//     876/4541 400;
//   the remaining EUR 60 paid on 1 June (B3): nothing open, due 0, rest +600: 4541/976 600;
//   V1 itself reversed: no invoice to value, due 0, rest +600: 4541/976 600.
void TestExchangeDifference::valuationRerunAfterAChange_data()
{
    QTest::addColumn<QString>("voucher");   // journal/number changed
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("posted");
    QTest::newRow("payment deleted") << "B/B2" << int(Change::Deleted) << QStringList{"876/4541 400"};
    QTest::newRow("payment reversed") << "B/B2" << int(Change::Reversed) << QStringList{"876/4541 400"};
    QTest::newRow("rest paid") << "" << int(Change::Replaced) << QStringList{"4541/976 600"};
    QTest::newRow("invoice reversed") << "V/V1" << int(Change::Reversed) << QStringList{"4541/976 600"};
}

void TestExchangeDifference::valuationRerunAfterAChange()
{
    QFETCH(QString, voucher);
    QFETCH(int, change);
    QFETCH(QStringList, posted);
    addRate(QDate(2025, 3, 10), 300);
    addRate(QDate(2025, 12, 31), 310);
    const TExchangeResult first = PostExchangeDifferences(request(true));
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", first.Number), (QStringList{"876/4541 600"}));

    if (voucher.isEmpty())
        QVERIFY(storeVoucher(*m_f, {QStringLiteral("B"), QStringLiteral("B3"), QDate(2025, 6, 1),
                                    {settlement("4541", "384", "V", "V1", 60, 18300)}}));
    else
        deleteOrReverse(voucher.section(u'/', 0, 0), voucher.section(u'/', 1), Change(change));

    m_f->seam.clear();
    m_f->seam.messageAnswers << 6;
    const TExchangeResult again = PostExchangeDifferences(request(true));
    QCOMPARE(int(again.Outcome), int(TExchangeOutcome::Stored));
    QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{1864, 1861}));
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", again.Number), posted);
    QCOMPARE(LoadStoredVoucher(*m_f, 2025, "VE", again.Number).lines[0].KAPCSBIZSZ.trimmed(), QStringLiteral("V1"));
}

void TestExchangeDifference::allZeroStoresNothing()
{
    // Settled at the invoice's own rate: every difference is zero.
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatTetelek SET FORINTOSSZ=? WHERE NAPLOJEL='B' AND BIZONYSZAM='B1'"),
                           {qlonglong(m(30000).units())}));
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatTetelek SET FORINTOSSZ=? WHERE NAPLOJEL='B' AND BIZONYSZAM='B2'"),
                           {qlonglong(m(12000).units())}));
    QCOMPARE(int(PostExchangeDifferences(request()).Outcome), int(TExchangeOutcome::Nothing));
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{1862});
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=14"), 0);
}

void TestExchangeDifference::settlementWithoutForeignAmountLeftOut()
{
    // The supplier invoice lost its foreign amount: its settlement has no part to compare.
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatTetelek SET DEVIZAOSSZ=0 WHERE NAPLOJEL='V' AND BIZONYSZAM='V1'")));
    const TExchangeResult r = PostExchangeDifferences(request());
    QCOMPARE(int(r.Outcome), int(TExchangeOutcome::Stored));
    QCOMPARE(r.Skipped, 1);
    QCOMPARE(m_f->seam.messages.size(), 2);
    QVERIFY(m_f->seam.messages[0].text.startsWith(QStringLiteral("1 tétel kimaradt")));
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", r.Number), (QStringList{"3111/976 1000"}));
}

void TestExchangeDifference::takenNumberRefused()
{
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("VE"), QStringLiteral("K1"), QDate(2025, 5, 1), {postingLine("384", "411", 1)}}));
    TExchangeRequest rq = request();
    rq.Number = QStringLiteral("K1");
    QVERIFY(ExchangeNumberTaken(rq));
    QCOMPARE(int(PostExchangeDifferences(rq).Outcome), int(TExchangeOutcome::Refused));
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{2025});
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=14"), 0);
}

void TestExchangeDifference::yearEndRun()
{
    addRate(QDate(2025, 3, 10), 300);
    addRate(QDate(2025, 12, 31), 310);
    const TExchangeResult r = PostExchangeDifferences(request(true));
    QCOMPARE(int(r.Outcome), int(TExchangeOutcome::Stored));
    // Still open: the customer invoice nothing, the supplier invoice EUR 60 (a debt: loss 600).
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", r.Number), (QStringList{"876/4541 600"}));
    const StoredVoucher v = LoadStoredVoucher(*m_f, 2025, "VE", r.Number);
    QCOMPARE(v.lines[0].ARFOLYAM, m(310));
    QCOMPARE(v.lines[0].KAPCSBIZSZ.trimmed(), QStringLiteral("V1"));

    // The same valuation again, dated otherwise: the EUR 60 is already valued at this period
    // end. Asked; "Yes" finds nothing left to post (1862) and stores nothing.
    m_f->seam.clear();
    m_f->seam.messageAnswers << 6;
    TExchangeRequest rq = request(true);
    rq.VoucherDate = QDate(2025, 12, 20);
    QCOMPARE(int(PostExchangeDifferences(rq).Outcome), int(TExchangeOutcome::Nothing));
    QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{1864, 1862}));
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=14"), 1);
}

void TestExchangeDifference::missingRateRefused()
{
    addRate(QDate(2025, 12, 31), 310);
    QCOMPARE(int(PostExchangeDifferences(request(true)).Outcome), int(TExchangeOutcome::Refused));
    QCOMPARE(m_f->seam.messages.size(), 1);
    QVERIFY(m_f->seam.messages[0].text.contains(QStringLiteral("EUR (2025.03.10.)")));
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=14"), 0);
}

void TestExchangeDifference::settingsKept()
{
    const QString folder = m_f->gear.CompanyPath();
    QVERIFY(SaveExchangeSettings(folder, {QStringLiteral(" ve "), Gain, Loss, QStringLiteral("KV1")}));
    const TExchangeSettings s = LoadExchangeSettings(folder);
    QCOMPARE(s.Journal, QStringLiteral("VE"));
    QCOMPARE(s.LossAccount, Loss);
    QCOMPARE(s.CostBearer, QStringLiteral("KV1"));
}

QTEST_MAIN(TestExchangeDifference)
#include "tst_exchangedifference.moc"
