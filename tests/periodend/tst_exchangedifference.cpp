// Exchange-rate differences: the realised and the year-end difference against hand-worked
// cases (EUR invoices booked at 300 and settled or valued at 310, a partial settlement, a
// zero foreign amount), and runs on a fixture company with the stored voucher read back row by
// row; all-zero differences, a taken number and a missing rate store nothing. Bank statements
// settling invoices of another currency (forint statements paying euro invoices, euro statements
// paying forint invoices; part, full and over-payments; every rate mode) against a model: the
// line's figures, the differences posted and the partner's account and open amount afterwards.
#include "periodend/exchangedifference.h"
#include "data/storage/leases.h"
#include "platform/scriptedinteraction.h"

#include "exactdivision.h"
#include "formpicture.h"
#include "interposedinteraction.h"
#include "postedlines.h"
#include "shell/ui/usermessagebox.h"
#include "reportfixture.h"
#include "data/balances.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "vouchers/itemlineslogic.h"
#include "vouchers/subviewlogic.h"
#include "vouchers/voucheroperationslogic.h"

#include <QRandomGenerator>

#include <cerrno>
#include <functional>
#include <utility>
#include <QSqlQuery>
#include <QtTest>

using namespace periodend;
using namespace vouchers;

namespace {

using SettledLines = QList<QPair<qint64, qint64>>;   // EUR, Ft of each settlement line

// What happens to a voucher between two runs: stored again with other lines, or deleted or
// reversed in the voucher maintenance.
enum class Change { Replaced, Deleted, Reversed };

const QString Gain = QStringLiteral("976");
const QString Loss = QStringLiteral("876");

Money m(qint64 whole) { return Money::fromInt(whole); }

// A voucher of 2025 with its header's currency, payable amount and partner, and its posting lines.
bool storeWithLines(VoucherFixture &f, const QString &journal, const QString &number, const QDate &date,
                    const QString &currency, Money payable, const QString &partner, const QList<TBizonylatTetelRecord> &lines)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2025;
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    h.DEVIZANEM = currency;
    h.FIZETENDO = payable;
    h.PARTNER = partner;
    v.SetHeader(h);
    TKontirBuffer items;
    for (const TBizonylatTetelRecord &l : lines) items.Add(l);
    v.SetPostingLines(items);
    return v.Save(TPeriodLocks::Override);
}

// A voucher in a currency: header with the currency and the payable amount, one posting line.
bool storeForeign(VoucherFixture &f, const QString &journal, const QString &number, const QDate &date,
                  TBizonylatTetelRecord line, qint64 payableForeign)
{
    return storeWithLines(f, journal, number, date, QStringLiteral("EUR"), m(payableForeign), QString(), {line});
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


// The interaction of a desk beside which another desk works: every request goes to the test's
// seam, and once the question `number` has been answered, `meanwhile` runs (the other desk's
// work done while this desk's user was deciding).
class DeskBeside final : public InterposedInteraction {
public:
    DeskBeside(mv::ScriptedInteraction &seam, int number, std::function<void()> meanwhile)
        : InterposedInteraction(seam), m_number(number), m_meanwhile(std::move(meanwhile))
    {
    }
    int showMessage(const mv::MessageRequest &request) override
    {
        const int answer = InterposedInteraction::showMessage(request);
        if (m_meanwhile && request.number == m_number) std::exchange(m_meanwhile, nullptr)();
        return answer;
    }

private:
    int m_number;
    std::function<void()> m_meanwhile;
};


// ---- bank statements settling invoices of another currency, against a model ------------------
//
// The model, from the rules of entry and of the exchange differences:
//   - a bank line picks the invoice it settles; the invoice's currency differs from the
//     statement's, so the line keeps the amount settled in the invoice's currency (the original
//     amount) beside its own;
//   - a forint statement settling a euro invoice: the line's forints are the euros settled at the
//     conversion rate the currency sub-dialog proposes (the statement date's buying rate on a
//     "+" line and selling rate on a "-" line in mode 0, the central-bank rate in mode 1, the
//     valuation rate in mode 2), the product kept to four decimals and rounded once to whole
//     forints;
//   - a dollar statement settling a euro invoice: no rate is proposed (a forint rate is no rate
//     between dollars and euros); the dollars and the euros they settle are typed, the line's
//     forints the dollars at the statement's rate chosen as above, rounded once;
//   - a euro statement settling a forint invoice: the euros received or paid are typed, their
//     forints converted at the statement's rate chosen the same way, rounded once; a forint
//     original amount is the line's forints when it is stored, whatever was typed for it, so the
//     invoice is settled by the forints booked;
//   - the realised difference of a euro invoice: the part settled at the invoice's own forints
//     (invoice forints x euros settled / invoice euros) less the forints of the settlement,
//     rounded once to whole forints, half away from zero; a customer's negative and a
//     supplier's positive difference is a gain (partner / gain account), the other a loss
//     (loss account / partner); a forint invoice has none;
//   - afterwards the partner's account stands at the invoice's forints less the part settled at
//     the invoice's own rate, and the invoice is open by its payable less what was settled (an
//     overpayment leaves it open by a negative amount).
struct StatementHost : TKontirFrameHost {
    TNaploRecord journal;
    TDevizaRecord rate;
    QDate date;
    int VoucherYear() const override { return 2025; }
    TNaploRecord JournalRecord() const override { return journal; }
    TDevizaRecord CurrencyRecord() const override { return rate; }
    QDate VoucherDate() const override { return date; }
};

// The statement date's euro and dollar rates (buying, selling, central bank, valuation: all
// different, with four decimals).
struct DayRates {
    qint64 buying, selling, central, valuation;
};
constexpr DayRates EuroRates{3954321, 4012345, 3981111, 3999876}, DollarRates{3501234, 3567890, 3533333, 3544444};
qint64 statementRate(const QString &currency, int mode, bool incoming)
{
    const DayRates &r = currency == u"USD" ? DollarRates : EuroRates;
    return mode == 0 ? (incoming ? r.buying : r.selling) : mode == 1 ? r.central : r.valuation;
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
    void otherDeskStoredMeanwhile();
    void readOnlyCompanyRefusedAtOnce();
    void rerunPostsTheNewDifference_data();
    void rerunPostsTheNewDifference();
    void valuationRerunAfterAChange_data();
    void valuationRerunAfterAChange();
    void rerunAfterACorrection_data();
    void rerunAfterACorrection();
    void rerunsBringEverySettlementToItsDue_data();
    void rerunsBringEverySettlementToItsDue();
    void allZeroStoresNothing();
    void settlementWithoutForeignAmountLeftOut();
    void takenNumberRefused();
    void yearEndRun();
    void missingRateRefused();
    void settingsKept();
    void statementsAgainstTheModel_data();
    void statementsAgainstTheModel();

private:
    TExchangeRequest request(bool yearEnd = false) const;
    // The realised run once more with both first-run settlements posted before: asked (1864),
    // "Yes", stored (1861).
    TExchangeResult rerunAnsweringYes();
    void addRate(const QDate &date, qint64 rate);
    // Deletes or reverses a voucher as the voucher maintenance does.
    void deleteOrReverse(const QString &journal, const QString &number, Change change);
    // Stores B2 again with one settlement line of V1, EUR 40 at 12 400, on another partner account
    // or date.
    void storeB2Again(const QString &partner, const QDate &date);
    // What the difference vouchers not reversed post on an account (debit +, credit -), forints.
    qint64 standingOn(const QString &account);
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
    if (journal == u"V" && change == Change::Reversed) {
        // A paid invoice is no longer reversed by any write (its payment would settle nothing),
        // but books kept before that rule may hold one: its storno mark set in the table.
        QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatFej SET STORNO=1 WHERE EV=2025 AND NAPLOJEL=? AND BIZONYSZAM=?"),
                               {journal, number}));
        return;
    }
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

// Two desks rerun May at once after the supplier's last payment (EUR 60 at 18 300 Ft on V1,
// booked at 30 000 Ft for EUR 100: 18 000 - 18 300, a loss of 300). While this desk's user
// answers 1864, the other desk stores the 300; this desk, told "Yes", must not post it again:
// it is told of the other desk's voucher, computes anew, asks again, finds nothing due (1862)
// and stores nothing.
void TestExchangeDifference::otherDeskStoredMeanwhile()
{
    QCOMPARE(int(PostExchangeDifferences(request()).Outcome), int(TExchangeOutcome::Stored));
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("B"), QStringLiteral("B3"), QDate(2025, 5, 20),
                                {settlement("4541", "384", "V", "V1", 60, 18300)}}));
    m_f->seam.clear();
    m_f->seam.messageAnswers << 6 << 6 << 6 << 6 << 6;
    TExchangeResult other;
    DeskBeside desk(m_f->seam, 1864, [&] { other = PostExchangeDifferences(request()); });
    const TExchangeResult mine = PostExchangeDifferences(request());

    QCOMPARE(int(other.Outcome), int(TExchangeOutcome::Stored));
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", other.Number), (QStringList{"876/4541 300"}));
    QCOMPARE(int(mine.Outcome), int(TExchangeOutcome::Nothing));
    // This desk's question, the other desk's question and store, this desk told of the other's
    // voucher, its question again.
    QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{1864, 1864, 1861, 0, 1864, 1862}));
    QVERIFY2(m_f->seam.messages[3].text.contains(QStringLiteral("2025|VE|") + other.Number), qPrintable(m_f->seam.messages[3].text));
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=14"), 2);
}

// A company whose folder keeps no locks opens read-only: a rerun that would ask 1864 (the
// supplier's last payment since the first run) is refused at once with 9013, before any
// question, and stores nothing.
void TestExchangeDifference::readOnlyCompanyRefusedAtOnce()
{
    QCOMPARE(int(PostExchangeDifferences(request()).Outcome), int(TExchangeOutcome::Stored));
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("B"), QStringLiteral("B3"), QDate(2025, 5, 20),
                                {settlement("4541", "384", "V", "V1", 60, 18300)}}));
    m_f->gear.CloseCompany();
    const QString root = QFileInfo(m_f->root.path()).absoluteFilePath();
    mvdata::LockFile::setFailureSeam([root](const QString &lockPath) { return lockPath.startsWith(root) ? ENOLCK : 0; });
    const bool opened = m_f->gear.OpenCompany(QStringLiteral("Dat001/"));
    mvdata::LockFile::setFailureSeam({});
    QVERIFY(opened && m_f->gear.isReadOnly());
    m_f->seam.clear();
    m_f->seam.messageAnswers << 6;

    QCOMPARE(int(PostExchangeDifferences(request()).Outcome), int(TExchangeOutcome::Refused));
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{9013});
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=14"), 1);
}

// After the first run (customer S1 settled by B1: gain 1 000; supplier V1 by B2, EUR 40 at
// 12 400: loss 400), the settling voucher B2 is changed, deleted or reversed and the run
// repeated; "Yes" to 1864. V1 is EUR 100 booked at 30 000 Ft, so a settled part of x EUR is
// worth x / 100 x 30 000 Ft. What stands for B2 is the 400 loss posted for it (876 +400,
// 4541 -400, debit +); the rerun posts, account by account, what is due now less that:
//   a second line EUR 60 at 18 300: 18 000 - 18 300 = -300 beside line 1's -400: due 876 +700,
//     4541 -700; the rest 876 +300, 4541 -300: 876/4541 300;
//   line 1 corrected to 12 600: 12 000 - 12 600 = -600, the rest a loss of 200: 876/4541 200;
//   line 1 corrected to 11 900: 12 000 - 11 900 = +100, a gain on the supplier side (4541 +100,
//     976 -100); less what stands: 4541 +500, 976 -100, 876 -400: 4541/976 100 and
//     4541/876 400 (the loss account keeps no loss for a settlement that gained);
//   line 1 corrected to 12 000: nothing is due, the loss is taken back: 4541/876 400;
//   B2 deleted, or reversed (a reversed voucher settles nothing): no payment of V1 is left,
//     nothing is due, the loss is taken back: 4541/876 400.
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
    QTest::newRow("loss corrected into a gain") << replaced << Lines{{40, 11900}} << QStringList{"4541/976 100", "4541/876 400"};
    QTest::newRow("corrected to no difference") << replaced << Lines{{40, 12000}} << QStringList{"4541/876 400"};
    QTest::newRow("payment deleted") << int(Change::Deleted) << Lines{} << QStringList{"4541/876 400"};
    QTest::newRow("payment reversed") << int(Change::Reversed) << Lines{} << QStringList{"4541/876 400"};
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
// valuation of the same period end again, "Yes" to 1864. Against the 600 loss standing for V1
// (876 +600, 4541 -600):
//   B2 deleted or reversed: EUR 100 open, 100 x 10 = 1 000 loss, the rest 876/4541 400;
//   the remaining EUR 60 paid on 1 June (B3): nothing open, the loss taken back: 4541/876 600;
//   V1 itself reversed: no invoice to value, the loss taken back: 4541/876 600.
void TestExchangeDifference::valuationRerunAfterAChange_data()
{
    QTest::addColumn<QString>("voucher");   // journal/number changed
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("posted");
    QTest::newRow("payment deleted") << "B/B2" << int(Change::Deleted) << QStringList{"876/4541 400"};
    QTest::newRow("payment reversed") << "B/B2" << int(Change::Reversed) << QStringList{"876/4541 400"};
    QTest::newRow("rest paid") << "" << int(Change::Replaced) << QStringList{"4541/876 600"};
    QTest::newRow("invoice reversed") << "V/V1" << int(Change::Reversed) << QStringList{"4541/876 600"};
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

void TestExchangeDifference::storeB2Again(const QString &partner, const QDate &date)
{
    TBizonylat old(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
    QVERIFY(old.Delete(2025, QStringLiteral("B"), QStringLiteral("B2")));
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("B"), QStringLiteral("B2"), date, {settlement(partner, "384", "V", "V1", 40, 12400)}}));
}

qint64 TestExchangeDifference::standingOn(const QString &account)
{
    const QVariant units = m_f->db().scalar(
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN T.TARTOZIK=? THEN T.FORINTOSSZ ELSE 0 END) - "
                       "SUM(CASE WHEN T.KOVETEL=? THEN T.FORINTOSSZ ELSE 0 END), 0) FROM main.BizonylatTetelek T "
                       "JOIN main.BizonylatFej F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL AND F.BIZONYSZAM=T.BIZONYSZAM "
                       "WHERE F.AUTOMATA=14 AND F.STORNO=0"),
        {account, account});
    return Money::fromUnits(units.toLongLong()).wholePart();
}

// Corrections the earlier rules missed, each after the first run of May (3111/976 1000 for
// B1, 876/4541 400 for B2: EUR 40 of V1 at 12 400 against 40 / 100 x 30 000 = 12 000, a loss
// of 400). The last run's lines and what then stands on 876, 4541 and 4542:
//   B2's partner account corrected to 4542, May again: due 876 +400, 4542 -400; standing
//     876 +400, 4541 -400; the rest moves the credit: 4541/4542 400; 876 stays 400;
//   B2 moved to 12 June, June run (B2 is June's now: due and standing equal, nothing to post),
//     then May again: B2 is no longer May's to take back; nothing posted, 876 stays 400;
//   the loss account set to 879, B2 deleted, May again: what stands for B2 is taken back from
//     the account it stands on: 4541/876 400, 876 0, 879 0;
//   B2 dated 12 February and the first run over Q1 instead (B1 of May is outside it: only
//     876/4541 400), B2 deleted, a run over February: the Q1 voucher's period meets February,
//     B2 is gone: 4541/876 400.
void TestExchangeDifference::rerunAfterACorrection_data()
{
    QTest::addColumn<QString>("correction");
    QTest::addColumn<QStringList>("lastLines");   // empty: the last run stored nothing
    QTest::addColumn<qint64>("on876");
    QTest::addColumn<qint64>("on4541");
    QTest::addColumn<qint64>("on4542");
    QTest::newRow("partner account corrected") << "partner" << QStringList{"4541/4542 400"} << qint64(400) << qint64(0) << qint64(-400);
    QTest::newRow("payment moved into June") << "moved" << QStringList{} << qint64(400) << qint64(-400) << qint64(0);
    QTest::newRow("loss account changed, payment deleted") << "setting" << QStringList{"4541/876 400"} << qint64(0) << qint64(0)
                                                           << qint64(0);
    QTest::newRow("February after Q1, payment deleted") << "narrower" << QStringList{"4541/876 400"} << qint64(0) << qint64(0)
                                                        << qint64(0);
}

void TestExchangeDifference::rerunAfterACorrection()
{
    QFETCH(QString, correction);
    QFETCH(QStringList, lastLines);
    QFETCH(qint64, on876);
    QFETCH(qint64, on4541);
    QFETCH(qint64, on4542);
    const auto runOver = [&](const QDate &from, const QDate &to, const QString &loss = Loss) {
        m_f->seam.clear();
        m_f->seam.messageAnswers << 6;
        TExchangeRequest rq = request();
        rq.Settings.LossAccount = loss;
        rq.From = from;
        rq.To = rq.VoucherDate = to;
        return PostExchangeDifferences(rq);
    };
    const QDate may1(2025, 5, 1), may31(2025, 5, 31);
    if (correction == u"narrower") {
        storeB2Again(QStringLiteral("4541"), QDate(2025, 2, 12));
        const TExchangeResult q1 = runOver(QDate(2025, 1, 1), QDate(2025, 3, 31));
        QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", q1.Number), QStringList{"876/4541 400"});
    } else {
        const TExchangeResult first = runOver(may1, may31);
        QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", first.Number), (QStringList{"3111/976 1000", "876/4541 400"}));
    }

    TExchangeResult last;
    if (correction == u"partner") {
        storeB2Again(QStringLiteral("4542"), QDate(2025, 5, 12));
        last = runOver(may1, may31);
    } else if (correction == u"moved") {
        storeB2Again(QStringLiteral("4541"), QDate(2025, 6, 12));
        QCOMPARE(int(runOver(QDate(2025, 6, 1), QDate(2025, 6, 30)).Outcome), int(TExchangeOutcome::Nothing));
        last = runOver(may1, may31);
    } else if (correction == u"setting") {
        deleteOrReverse(QStringLiteral("B"), QStringLiteral("B2"), Change::Deleted);
        last = runOver(may1, may31, QStringLiteral("879"));
    } else {
        deleteOrReverse(QStringLiteral("B"), QStringLiteral("B2"), Change::Deleted);
        last = runOver(QDate(2025, 2, 1), QDate(2025, 2, 28));
    }
    if (lastLines.isEmpty()) {
        QCOMPARE(int(last.Outcome), int(TExchangeOutcome::Nothing));
        QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{1864, 1862}));
    } else {
        QCOMPARE(int(last.Outcome), int(TExchangeOutcome::Stored));
        QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", last.Number), lastLines);
    }
    QCOMPARE(standingOn(QStringLiteral("876")), on876);
    QCOMPARE(standingOn(QStringLiteral("879")), qint64(0));
    QCOMPARE(standingOn(QStringLiteral("4541")), on4541);
    QCOMPARE(standingOn(QStringLiteral("4542")), on4542);
}

namespace {

// The property of the reruns, against a model of the books kept in the test: invoices in EUR
// and their payments through the bank journal B, each payment settling one invoice with one line.
struct ModelInvoice {
    QString journal, number;
    bool customer;
    qint64 foreign, rate;   // booked at foreign x rate forints
};
struct ModelPayment {
    QString number;
    int invoice;
    qint64 foreign, forint;
    QDate date;
    QString partner;
    bool reversed = false, deleted = false;
};
using Amounts = QMap<QString, qint64>;   // account -> forints, debit +, credit -

struct RerunModel {
    QVector<ModelInvoice> invoices;
    QVector<ModelPayment> payments;
    QString gain = Gain, loss = Loss;

    static QString key(const ModelInvoice &i, const ModelPayment &p)
    {
        return i.number + QStringLiteral("|Árf. különbözet (2025|B|%1)").arg(p.number);
    }
    QString key(const ModelPayment &p) const { return key(invoices[p.invoice], p); }
    static bool present(const ModelPayment &p) { return !p.deleted && !p.reversed; }

    // The difference due for a payment from the vouchers as they are now: the settled part at
    // the invoice's own value (foreign x the invoice's rate) against the forints paid. A
    // customer paying more forints than that part is a gain, a supplier paid more a loss; a
    // gain debits the partner and credits the gain account, a loss debits the loss account.
    Amounts due(const ModelPayment &p) const
    {
        Amounts a;
        if (!present(p)) return a;
        const ModelInvoice &i = invoices[p.invoice];
        const qint64 d = p.foreign * i.rate - p.forint;
        if (d == 0) return a;
        const bool gained = i.customer ? d < 0 : d > 0;
        const qint64 amount = d < 0 ? -d : d;
        a[gained ? p.partner : loss] += amount;
        a[gained ? gain : p.partner] -= amount;
        return a;
    }
};

Amounts withoutZeros(Amounts a)
{
    for (auto it = a.begin(); it != a.end();) it = it.value() == 0 ? a.erase(it) : std::next(it);
    return a;
}

QString amountsText(const Amounts &a)
{
    QStringList parts;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (it.value() != 0) parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return parts.join(u' ');
}

// What the difference vouchers not reversed post for each settlement, read from the books.
QHash<QString, Amounts> standingBySettlement(VoucherFixture &f)
{
    QHash<QString, Amounts> out;
    QSqlQuery q(f.db().connection());
    q.exec(QStringLiteral("SELECT T.KAPCSBIZSZ, T.SZOVEG, T.TARTOZIK, T.KOVETEL, T.FORINTOSSZ FROM main.BizonylatTetelek T "
                          "JOIN main.BizonylatFej F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL AND F.BIZONYSZAM=T.BIZONYSZAM "
                          "WHERE F.AUTOMATA=14 AND F.STORNO=0"));
    while (q.next()) {
        Amounts &a = out[q.value(0).toString().trimmed() + u'|' + q.value(1).toString().trimmed()];
        const qint64 ft = Money::fromUnits(q.value(4).toLongLong()).wholePart();
        a[q.value(2).toString().trimmed()] += ft;
        a[q.value(3).toString().trimmed()] -= ft;
    }
    return out;
}

} // namespace

void TestExchangeDifference::rerunsBringEverySettlementToItsDue_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Random sequences of payments, reversals (and their undoing), deletions, corrections of a
// payment's amounts, date (across months) and partner account, of an invoice's rate, changes
// of the gain and loss accounts, and runs over a random month, quarter or the year ("Yes" to
// 1864). After each run over a period: every settlement lying in it stands at what the model
// says is due, every other settlement still there stands as before, and one gone stands as
// before or at nothing. Now and then, and at the end, a run over the whole year: every
// settlement stands at its due, every gone one at nothing, and so does every account.
void TestExchangeDifference::rerunsBringEverySettlementToItsDue()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    // The fixture's vouchers (init), then two more invoices: S2 a customer's EUR 200 at 310,
    // V2 a supplier's EUR 50 at 295.
    RerunModel model;
    model.invoices = {{"SZ", "S1", true, 100, 300}, {"V", "V1", false, 100, 300}};
    model.payments = {{"B1", 0, 100, 31000, QDate(2025, 5, 10), "3111"}, {"B2", 1, 40, 12400, QDate(2025, 5, 12), "4541"}};
    for (const ModelInvoice &i : {ModelInvoice{"SZ", "S2", true, 200, 310}, ModelInvoice{"V", "V2", false, 50, 295}}) {
        TBizonylatTetelRecord l = i.customer ? invoiceLine("3111", "911") : invoiceLine("521", "4541");
        l.FORINTOSSZ = m(i.foreign * i.rate);
        l.DEVIZAOSSZ = m(i.foreign);
        l.ARFOLYAM = m(i.rate);
        QVERIFY(storeForeign(*m_f, i.journal, i.number, QDate(2025, 1, 20), l, i.foreign));
        model.invoices << i;
    }

    const auto storePayment = [&](const ModelPayment &p) {
        const ModelInvoice &i = model.invoices[p.invoice];
        const TBizonylatTetelRecord line = i.customer ? settlement("384", p.partner, i.journal, i.number, p.foreign, p.forint)
                                                      : settlement(p.partner, "384", i.journal, i.number, p.foreign, p.forint);
        ListVoucher v{QStringLiteral("B"), p.number, p.date, {line}};
        v.storno = p.reversed;
        return storeVoucher(*m_f, v);
    };
    const auto dropPayment = [&](const ModelPayment &p) {
        TBizonylat old(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
        return old.Delete(2025, QStringLiteral("B"), p.number, TPeriodLocks::Override);
    };
    const auto run = [&](const QDate &from, const QDate &to) {
        m_f->seam.clear();
        m_f->seam.messageAnswers << 6;
        TExchangeRequest rq = request();
        rq.Settings.GainAccount = model.gain;
        rq.Settings.LossAccount = model.loss;
        rq.From = from;
        rq.To = rq.VoucherDate = to;
        return PostExchangeDifferences(rq).Outcome;
    };
    const auto randomDate = [&] { return QDate(2025, 1, 1).addDays(rng.bounded(365)); };
    const auto otherPartner = [](const QString &a) {
        return a == u"3111" ? QStringLiteral("3112") : a == u"3112" ? QStringLiteral("3111") : a == u"4541" ? QStringLiteral("4542")
                                                                                                           : QStringLiteral("4541");
    };
    // Whole year: every settlement at its due, every gone one at nothing, every account as the
    // model's sum.
    const auto wholeYearAgrees = [&](QString *why) {
        if (run(QDate(2025, 1, 1), QDate(2025, 12, 31)) == TExchangeOutcome::Refused) return *why = "whole-year run refused", false;
        QHash<QString, Amounts> after = standingBySettlement(*m_f);
        Amounts modelAccounts, bookAccounts;
        for (const ModelPayment &p : model.payments) {
            const Amounts due = model.due(p);
            for (auto it = due.cbegin(); it != due.cend(); ++it) modelAccounts[it.key()] += it.value();
            if (withoutZeros(after.take(model.key(p))) != due)
                return *why = QStringLiteral("%1 stands otherwise than due %2").arg(p.number, amountsText(due)), false;
        }
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!withoutZeros(it.value()).isEmpty()) return *why = QStringLiteral("%1 gone, still %2").arg(it.key(), amountsText(it.value())), false;
        for (const Amounts &a : standingBySettlement(*m_f))
            for (auto it = a.cbegin(); it != a.cend(); ++it) bookAccounts[it.key()] += it.value();
        if (withoutZeros(bookAccounts) != withoutZeros(modelAccounts))
            return *why = QStringLiteral("accounts %1, model %2").arg(amountsText(bookAccounts), amountsText(modelAccounts)), false;
        return true;
    };

    int nextNumber = 10;
    for (int step = 0; step < 40; ++step) {
        const QString where = QStringLiteral("seed %1 step %2: ").arg(seed).arg(step);
        QVector<int> live;   // payments not deleted
        for (int i = 0; i < model.payments.size(); ++i)
            if (!model.payments[i].deleted) live << i;
        const int op = rng.bounded(10);
        if (op == 0 || live.isEmpty()) {   // a new payment of part of an invoice
            ModelPayment p;
            p.number = QStringLiteral("B%1").arg(nextNumber++);
            p.invoice = rng.bounded(int(model.invoices.size()));
            const ModelInvoice &i = model.invoices[p.invoice];
            p.foreign = 1 + rng.bounded(int(i.foreign));
            p.forint = p.foreign * (i.rate - 20 + rng.bounded(41));
            p.date = randomDate();
            p.partner = i.customer ? QStringLiteral("3111") : QStringLiteral("4541");
            QVERIFY2(storePayment(p), qPrintable(where + p.number));
            model.payments << p;
        } else if (op <= 4) {   // a correction of one payment
            ModelPayment &p = model.payments[live[rng.bounded(int(live.size()))]];
            switch (rng.bounded(5)) {
            case 0: p.forint += rng.bounded(2) ? 150 : -150; break;
            case 1: p.foreign = 1 + rng.bounded(int(model.invoices[p.invoice].foreign)); break;
            case 2: p.date = randomDate(); break;
            case 3: p.partner = otherPartner(p.partner); break;
            default: {   // reversed, or the reversal undone, as the voucher maintenance does it
                p.reversed = !p.reversed;
                QVERIFY(m_f->gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2025, QStringLiteral("B"), p.number}));
                TVoucherOperations maintenance([](TBizonylat &, int, int) { return false; });
                QVERIFY2(maintenance.StornoOrDeleteVoucher(m_f->gear.DB_BizFej, true), qPrintable(where + p.number));
                continue;
            }
            }
            QVERIFY2(dropPayment(p) && storePayment(p), qPrintable(where + p.number));
        } else if (op == 5) {   // a payment deleted
            ModelPayment &p = model.payments[live[rng.bounded(int(live.size()))]];
            QVERIFY2(dropPayment(p), qPrintable(where + p.number));
            p.deleted = true;
        } else if (op == 6) {   // an invoice's rate corrected
            ModelInvoice &i = model.invoices[rng.bounded(int(model.invoices.size()))];
            i.rate += rng.bounded(2) ? 5 : -5;
            QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatTetelek SET FORINTOSSZ=?, ARFOLYAM=? WHERE EV=2025 AND "
                                                  "NAPLOJEL=? AND BIZONYSZAM=?"),
                                   {qlonglong(m(i.foreign * i.rate).units()), qlonglong(m(i.rate).units()), i.journal, i.number}));
        } else if (op == 7) {   // the gain or the loss account changed
            if (rng.bounded(2)) model.gain = model.gain == Gain ? QStringLiteral("979") : Gain;
            else model.loss = model.loss == Loss ? QStringLiteral("879") : Loss;
        } else {   // a run over a month, a quarter or the year
            const int kind = rng.bounded(3);
            QDate from(2025, 1, 1), to(2025, 12, 31);
            if (kind == 0) {
                from = QDate(2025, 1 + rng.bounded(12), 1);
                to = from.addMonths(1).addDays(-1);
            } else if (kind == 1) {
                from = QDate(2025, 1 + 3 * rng.bounded(4), 1);
                to = from.addMonths(3).addDays(-1);
            }
            const QHash<QString, Amounts> before = standingBySettlement(*m_f);
            QVERIFY2(run(from, to) != TExchangeOutcome::Refused, qPrintable(where + "refused"));
            QHash<QString, Amounts> after = standingBySettlement(*m_f);
            const QString period = QStringLiteral("run %1 - %2: ").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
            for (const ModelPayment &p : model.payments) {
                const QString k = model.key(p);
                const Amounts now = withoutZeros(after.value(k)), then = withoutZeros(before.value(k));
                if (!RerunModel::present(p)) continue;   // gone: checked below with the others
                if (p.date >= from && p.date <= to)
                    QVERIFY2(now == model.due(p), qPrintable(where + period + p.number + " stands " + amountsText(now) + ", due "
                                                             + amountsText(model.due(p))));
                else
                    QVERIFY2(now == then, qPrintable(where + period + p.number + " outside, changed from " + amountsText(then)
                                                     + " to " + amountsText(now)));
                after.remove(k);
            }
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                const Amounts now = withoutZeros(it.value());
                QVERIFY2(now.isEmpty() || now == withoutZeros(before.value(it.key())),
                         qPrintable(where + period + it.key() + " gone, changed to " + amountsText(now)));
            }
        }
        if (rng.bounded(4) == 0 || step == 39) {
            QString why;
            QVERIFY2(wholeYearAgrees(&why), qPrintable(where + why));
        }
    }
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
    QVERIFY(SaveExchangeSettings(folder, TDataChange::PostingRun, {QStringLiteral(" ve "), Gain, Loss, QStringLiteral("KV1")}));
    const TExchangeSettings s = LoadExchangeSettings(folder);
    QCOMPARE(s.Journal, QStringLiteral("VE"));
    QCOMPARE(s.LossAccount, Loss);
    QCOMPARE(s.CostBearer, QStringLiteral("KV1"));
}

// Worked by hand, mode 0, a customer's forint statement settling EUR 400.00 of the euro invoice:
// 400.00 x 395.4321 = 158,172.84 -> 158,173 Ft; its part at the invoice's rate 391,170 x 400 /
// 1,000 = 156,468; D = 156,468 - 158,173 = -1,705, a gain (3111 / 976 1,705); the account then
// stands at 391,170 - 158,173 + 1,705 = 234,702 = 391,170 x 600 / 1,000, the invoice open by
// EUR 600. A euro statement settling the forint invoice with EUR 101.15: 101.15 x 395.4321 =
// 39,997.96 -> 39,998 Ft booked and settled, the invoice and the account open by 60,002 Ft.
void TestExchangeDifference::statementsAgainstTheModel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("statement");   // its currency: a euro one settles a forint invoice, the others a euro one
    QTest::addColumn<qint64>("settled");      // in the invoice's currency, ten-thousandths
    QTest::addColumn<qint64>("paid");         // typed on a currency statement, ten-thousandths
    // The euro invoice: EUR 1,000.00 at 391.17, 391,170 Ft; the forint invoice 100,000 Ft.
    struct Settlement {
        const char *name;
        qint64 euros;                      // of the euro invoice settled
        qint64 forints, eurosPaid;         // of the forint invoice settled, and the euros that paid them
        qint64 dollarsPaid;                // the dollars that paid the euros settled
    };
    const Settlement settlements[] = {
        {"part", 4000000, 400000000, 1011500, 4471300},
        {"in full", 10000000, 1000000000, 2528900, 11178200},
        {"overpaid", 11000000, 1100000000, 2781800, 12296000},
    };
    for (int mode : {0, 1, 2})
        for (bool customer : {true, false})
            for (const char *statement : {"HUF", "EUR", "USD"})
                for (const Settlement &st : settlements) {
                    const bool euro = qstrcmp(statement, "EUR") == 0;
                    QTest::addRow("mode %d, %s, %s statement, %s invoice, %s", mode, customer ? "customer" : "supplier", statement,
                                  euro ? "forint" : "euro", st.name)
                        << mode << customer << QString::fromLatin1(statement) << (euro ? st.forints : st.euros)
                        << (euro ? st.eurosPaid : qstrcmp(statement, "USD") == 0 ? st.dollarsPaid : qint64(0));
                }
}

void TestExchangeDifference::statementsAgainstTheModel()
{
    QFETCH(int, mode); QFETCH(bool, customer); QFETCH(QString, statement); QFETCH(qint64, settled); QFETCH(qint64, paid);
    const bool forintInvoice = statement == u"EUR", currencyStatement = statement != u"HUF";
    CompanyData().KulkerValtozat = true;   // lines keep an original amount in another currency
    const QDate invoiceDate(2025, 6, 2), statementDate(2025, 6, 10);
    for (const auto &[code, r] : {std::pair{"EUR", EuroRates}, std::pair{"USD", DollarRates}})
        QVERIFY(m_f->db().exec(QStringLiteral("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, VETELI, ELADASI, MNB, ERTEKELESI, "
                                              "MENNYISEG, DATUM) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                               {QString::fromLatin1(code), QString::fromLatin1(code), r.buying, r.selling, r.central, r.valuation,
                                statementDate}));

    // The invoice, to partner P9 on its own partner account.
    const QString partnerAccount = customer ? QStringLiteral("3111") : QStringLiteral("4541");
    const qint64 invoiceForint = forintInvoice ? 1000000000 : 3911700000, invoiceForeign = forintInvoice ? invoiceForint : 10000000;
    const QString invoiceCurrency = forintInvoice ? QStringLiteral("HUF") : QStringLiteral("EUR");
    TBizonylatTetelRecord sale = customer ? postingLine("3111", "911", 0) : postingLine("521", "4541", 0);
    sale.FORINTOSSZ = Money::fromUnits(invoiceForint);
    sale.DEVIZAOSSZ = sale.DEVIZAOSZ2 = Money::fromUnits(invoiceForeign);
    sale.DEVIZANEM = sale.DEVIZANEM2 = invoiceCurrency;
    sale.PARTNER = QStringLiteral("P9");
    const QString invoiceJournal = customer ? QStringLiteral("SZ") : QStringLiteral("V");
    QVERIFY(storeWithLines(*m_f, invoiceJournal, QStringLiteral("I9"), invoiceDate, invoiceCurrency,
                           Money::fromUnits(invoiceForeign), QStringLiteral("P9"), {sale}));
    TBizonylatFejRecord invoice;
    ReadVoucherHeader(2025, invoiceJournal, QStringLiteral("I9"), invoice);
    QCOMPARE(invoice.BIZONYSZAM, QStringLiteral("I9"));

    // The statement's line as the bank panel makes it: the invoice picked, the currency
    // sub-dialog's amounts, the line stored.
    StatementHost host;
    ReadJournalRecord(2025, QStringLiteral("B"), host.journal);
    QCOMPARE(host.journal.NAPLOJEL, QStringLiteral("B"));
    host.journal.DEVIZANEM = statement;
    host.journal.DEVIZAMOD = mode;
    host.date = statementDate;
    QVERIFY(GetRateValidOn(host.journal.DEVIZANEM, host.rate, statementDate));
    TKontirBuffer lines;
    TKontirItemLogic panel(ItemFrameKind::Bank, &lines, &host, 2, host.journal.DEVIZANEM);
    panel.SetCurrencyView(currencyStatement);
    const bool incoming = customer;
    TBizonylatTetelRecord l = lines.Get(0);
    l.IRANY = incoming;
    lines.Put(0, l);
    QVERIFY(panel.ApplyReferencedVoucher(0, invoice, incoming));   // kept in another currency
    l = lines.Get(0);
    QCOMPARE(l.DEVIZANEM2.trimmed(), invoiceCurrency);
    QCOMPARE(l.DEVIZAOSZ2, Money::fromUnits(invoiceForeign));   // the open amount proposed
    TKontirItemLogic::DefaultLineAccounts(l, host.journal);
    l.DEVIZAOSZ2 = Money::fromUnits(settled);
    if (currencyStatement) {
        // No forint rate is proposed as a rate into the statement's currency (forints would be
        // euros one to one, a euro 395 dollars): the statement's amount is typed.
        QCOMPARE(ProposedConversionRate(invoiceCurrency, statementDate, mode, incoming, host.journal.DEVIZANEM), Money());
        l.DEVIZAOSSZ = Money::fromUnits(paid);
    } else {
        const Money rate = ProposedConversionRate(QStringLiteral("EUR"), statementDate, mode, incoming, host.journal.DEVIZANEM);
        QCOMPARE(rate, Money::fromUnits(statementRate(invoiceCurrency, mode, incoming)));
        l.DEVIZAOSSZ = JournalAmountOf(l.DEVIZAOSZ2, QStringLiteral("EUR"), statementDate, rate);
    }
    QVERIFY(panel.StoreItem(0, l, currencyStatement));
    l = lines.Get(0);
    QVERIFY(storeWithLines(*m_f, QStringLiteral("B"), QStringLiteral("B9"), statementDate, host.journal.DEVIZANEM, Money(),
                           QString(), {l}));

    // The model's settlement.
    const __int128 rate = statementRate(currencyStatement ? statement : invoiceCurrency, mode, incoming);
    qint64 forint;   // whole forints, ten-thousandths
    if (currencyStatement) forint = divAway(__int128(paid) * rate, __int128(10000) * 10000) * 10000;
    else forint = divAway(divAway(__int128(settled) * rate, 10000), 10000) * 10000;   // to 4 decimals, then whole Ft
    const auto stored = [&](const char *what) {
        return m_f->db()
            .scalar(QStringLiteral("SELECT %1 FROM main.BizonylatTetelek WHERE EV=2025 AND NAPLOJEL='B' AND BIZONYSZAM='B9'")
                        .arg(QLatin1String(what)))
            .toLongLong();
    };
    // What settles the invoice, in its currency.
    const qint64 settles = forintInvoice ? forint : settled;
    QCOMPARE(stored("FORINTOSSZ"), forint);
    QCOMPARE(stored("DEVIZAOSZ2"), settles);
    QCOMPARE(stored("DEVIZAOSSZ"), currencyStatement ? paid : forint);
    QCOMPARE(m_f->db().scalar(QStringLiteral("SELECT TARTOZIK || '/' || KOVETEL || '/' || KAPCSNAPLO || '/' || KAPCSBIZSZ || '/' "
                                             "|| DEVIZANEM || '/' || DEVIZANEM2 || '/' || PARTNER FROM main.BizonylatTetelek "
                                             "WHERE EV=2025 AND NAPLOJEL='B' AND BIZONYSZAM='B9'")).toString(),
             QStringLiteral("%1/%2/%3/I9/%4/%5/P9")
                 .arg(incoming ? host.journal.SABLON[2].T.trimmed() : partnerAccount,
                      incoming ? partnerAccount : host.journal.SABLON[1].K.trimmed(), invoiceJournal, host.journal.DEVIZANEM,
                      invoiceCurrency));

    // The realised differences of June: the part settled at the invoice's forints less the
    // settlement's forints, one rounding; none for a forint invoice.
    TExchangeRequest rq = request();
    rq.From = QDate(2025, 6, 1);
    rq.To = rq.VoucherDate = QDate(2025, 6, 30);
    m_f->seam.clear();
    const TExchangeResult run = PostExchangeDifferences(rq);
    qint64 difference = 0;
    if (forintInvoice) {
        QCOMPARE(int(run.Outcome), int(TExchangeOutcome::Nothing));
        QCOMPARE(m_f->seam.messageNumbers(), QList<int>{1862});
    } else {
        difference = divAway(__int128(invoiceForint) * settled - __int128(forint) * invoiceForeign, __int128(invoiceForeign) * 10000) * 10000;
        const bool gain = customer ? difference < 0 : difference > 0;
        QCOMPARE(int(run.Outcome), int(difference == 0 ? TExchangeOutcome::Nothing : TExchangeOutcome::Stored));
        if (difference != 0)
            QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", run.Number),
                     QStringList{QStringLiteral("%1/%2 %3")
                                     .arg(gain ? partnerAccount : Loss, gain ? Gain : partnerAccount)
                                     .arg(qAbs(difference) / 10000)});
    }

    // The partner's account: the invoice's forints less the part settled at the invoice's rate
    // (a forint invoice paid in euros: less the forints booked); the invoice open by the rest.
    const qint64 partAtInvoiceRate = forintInvoice ? forint : divAway(__int128(invoiceForint) * settled, __int128(invoiceForeign) * 10000) * 10000;
    // The account's balance over June (the vouchers of the other tests are of March and May).
    TSzamlaEgyenleg balance;
    balance.VoucherDateFrom = QDate(2025, 6, 1);
    const qint64 standing = balance.GetBalance(2025, partnerAccount, QString()).units();
    QCOMPARE(customer ? standing : -standing, invoiceForint - partAtInvoiceRate);
    Money settledSum;
    QString settledCurrency;
    SumLinkedSettlements(2025, invoiceJournal, QStringLiteral("I9"), settledSum, settledCurrency, nullptr, 0, QString(), QString());
    QCOMPARE(settledCurrency.trimmed(), invoiceCurrency);
    QCOMPARE((GetPayableAmount(2025, invoiceJournal, QStringLiteral("I9")) - settledSum).units(), invoiceForeign - settles);
}

QTEST_MAIN(TestExchangeDifference)
#include "tst_exchangedifference.moc"
