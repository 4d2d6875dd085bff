// Two desks, each a program of its own on one company, running the same period-end run: both
// are past their question before either stores, round after round. Each round one result
// stands; the other desk stores nothing and is refused or asked again, naming what changed;
// the books afterwards hold the figures worked out by hand.
#include "periodend/eulisting.h"
#include "periodend/exchangedifference.h"
#include "periodend/periodlock.h"
#include "periodend/transferdefs.h"
#include "periodend/transferrun.h"
#include "periodend/vatreturns.h"

#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "data/templates.h"
#include "companyfixture.h"
#include "costtransfer.h"
#include "monthvouchers.h"
#include "vatfixture.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace periodend;

namespace {

constexpr int Rounds = 40;
constexpr int Deadline = 30000;   // ms for any answer of a desk

Money Ft(qint64 forints) { return Money::fromInt(forints); }

// One desk: the program periodend_desk on the test's company, talked to line by line.
class Desk {
public:
    bool start(const QString &root)
    {
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/periodend_desk"),
                  {root, QStringLiteral("Dat001/")});
        return m_p.waitForStarted(Deadline) && answer() == u"OPEN";
    }
    ~Desk()
    {
        if (m_p.state() == QProcess::NotRunning) return;
        // The end of its input also ends a question the desk is held at.
        m_p.write("quit\n");
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(Deadline)) m_p.kill();
    }
    void send(const QString &command) { m_p.write((command + u'\n').toLocal8Bit()); }
    // The next line the desk says; empty when it said nothing within the deadline.
    QString answer()
    {
        while (!m_p.canReadLine())
            if (!m_p.waitForReadyRead(Deadline)) return QString();
        return QString::fromLocal8Bit(m_p.readLine()).trimmed();
    }
    QString ask(const QString &command)
    {
        send(command);
        return answer();
    }

private:
    QProcess m_p;
};

// Both desks given the same step at once; their answers, desk A's first.
QStringList both(Desk (&desks)[2], const QString &a, const QString &b)
{
    desks[0].send(a);
    desks[1].send(b);
    return {desks[0].answer(), desks[1].answer()};
}

enum class Run {
    VatList,
    VatListVoucherDeleted,
    EuListing,
    EuListingVoucherDeleted,
    TransferFirst,
    TransferRepeat,
    Exchange,
    PaymentDeleted,
    PaymentChanged,
    YearEnd,
    YearEndOtherNumber,
    MonthLocks,
    Apportionment,
    RetailVat,
    ReleaseAgainstReplace,
    ReleaseAgainstFinish,
    ReleaseTwice,
    StornoTwice,
    TakeBackTwice,
    CompanyDataTwice,
    DefinitionMadeTwice,
    DefinitionChangedTwice,
    DefinitionChangedAndDeleted,
    TransferReversedTwice,
};

// A payment of part of the supplier invoice V/V1 (EUR, in its own currency and in forints).
TBizonylatTetelRecord payment(qint64 euro, qint64 forints)
{
    TBizonylatTetelRecord l = postingLine("4541", "384", forints);
    l.KAPCSEV = 2025;
    l.KAPCSNAPLO = QStringLiteral("V");
    l.KAPCSBIZSZ = QStringLiteral("V1");
    l.DEVIZANEM2 = QStringLiteral("EUR");
    l.DEVIZAOSZ2 = Ft(euro);
    return l;
}

TExchangeRequest mayDifferences()
{
    TExchangeRequest r;
    r.Settings = {QStringLiteral("VE"), QStringLiteral("976"), QStringLiteral("876"), QString()};
    r.From = QDate(2025, 5, 1);
    r.To = r.VoucherDate = QDate(2025, 5, 31);
    r.Number = AutomaticNumberText();
    return r;
}

QString day(const QDate &d) { return d.toString(Qt::ISODate); }

// The test's own run of a transfer definition: January to November 2025 into journal VE.
TTransferParams januaryToNovember(const QString &code)
{
    TTransferParams p;
    p.Code = code;
    p.FilterYear = 2025;
    p.MonthFrom = 1;
    p.MonthTo = 11;
    p.PerformanceFrom = QDate(2025, 1, 1);
    p.PerformanceTo = p.VoucherDate = QDate(2025, 11, 30);
    p.Journal = QStringLiteral("VE");
    return p;
}

} // namespace

class TestTwoDesks : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_f = OpenCompanyWithFullRights();
        QVERIFY(m_f);
    }
    void cleanup() { m_f.reset(); }
    void oneResultEachRound_data();
    void oneResultEachRound();
    void deleteAsSeen_data();
    void deleteAsSeen();
    void pickEditViewAsSeen_data();
    void pickEditViewAsSeen();
    void duplicatePartnersAsListed_data();
    void duplicatePartnersAsListed();

private:
    Money sum(const QString &where, const QVariantList &binds = {})
    {
        return Money::fromUnits(m_f->db()
                                    .scalar(QStringLiteral("SELECT COALESCE(SUM(T.FORINTOSSZ), 0) FROM main.BizonylatTetelek T "
                                                           "JOIN main.BizonylatFej F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL "
                                                           "AND F.BIZONYSZAM=T.BIZONYSZAM WHERE ")
                                                + where,
                                            binds)
                                    .toLongLong());
    }
    void storeDefinition(const QString &code);
    void vatList(Desk (&desks)[2]);
    void vatListVoucherDeleted(Desk (&desks)[2]);
    void euListing(Desk (&desks)[2]);
    void euListingVoucherDeleted(Desk (&desks)[2]);
    void transfer(Desk (&desks)[2], bool repeat, int codeLength);
    void releaseAgainstReplace(Desk (&desks)[2]);
    void releaseAgainstFinish(Desk (&desks)[2]);
    void releaseTwice(Desk (&desks)[2]);
    void stornoTwice(Desk (&desks)[2], bool takeBack);
    void companyDataTwice(Desk (&desks)[2]);
    void definitionTwice(Desk (&desks)[2], Run run);
    void transferReversedTwice(Desk (&desks)[2]);
    // The transfer definition of the code as stored: its text and lines ("52/582/389" each).
    QStringList definition(const QString &code);
    // Every VAT-closed voucher is closed under the submission day of a final list that stands.
    int closedWithoutList()
    {
        return m_f->count(QStringLiteral("BizonylatFej"),
                          QStringLiteral("AFAZARAS<>? AND AFAZARAS NOT IN (SELECT BENYUJTDAT FROM main.KeszAFAListak WHERE BEVTIP=1)"),
                          {mv::dateToDbText(mv::nullDate())});
    }
    int closedOn(const QDate &d) { return m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AFAZARAS=?"), {mv::dateToDbText(d)}); }
    void exchange(Desk (&desks)[2], Run run);
    void yearEnd(Desk (&desks)[2], bool otherNumber);
    void monthLocks(Desk (&desks)[2]);
    void monthVouchers(Desk (&desks)[2], bool apportionment);
    std::unique_ptr<VoucherFixture> m_f;
};

void TestTwoDesks::oneResultEachRound_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<int>("codeLength");   // a transfer definition's code
    QTest::newRow("final VAT list") << int(Run::VatList) << 0;
    QTest::newRow("final VAT list, a voucher deleted on the other desk") << int(Run::VatListVoucherDeleted) << 0;
    QTest::newRow("EU sales listing") << int(Run::EuListing) << 0;
    QTest::newRow("EU sales listing, a sale deleted on the other desk") << int(Run::EuListingVoucherDeleted) << 0;
    QTest::newRow("transfer's first run") << int(Run::TransferFirst) << 2;
    for (int length : {1, 3, 4, 5, 6})
        QTest::addRow("transfer's first run, code of %d characters", length) << int(Run::TransferFirst) << length;
    QTest::newRow("transfer's repeat, both answer Yes") << int(Run::TransferRepeat) << 2;
    QTest::newRow("transfer's repeat, code of 6 characters") << int(Run::TransferRepeat) << 6;
    QTest::newRow("exchange differences") << int(Run::Exchange) << 0;
    QTest::newRow("exchange differences, payment deleted on the other desk") << int(Run::PaymentDeleted) << 0;
    QTest::newRow("exchange differences, payment changed on the other desk") << int(Run::PaymentChanged) << 0;
    QTest::newRow("year end, one closing number") << int(Run::YearEnd) << 0;
    QTest::newRow("year end, each desk its own closing number") << int(Run::YearEndOtherNumber) << 0;
    QTest::newRow("month locks") << int(Run::MonthLocks) << 0;
    QTest::newRow("VAT apportionment") << int(Run::Apportionment) << 0;
    QTest::newRow("retail VAT") << int(Run::RetailVat) << 0;
    QTest::newRow("final VAT list released while the other desk replaces it") << int(Run::ReleaseAgainstReplace) << 0;
    QTest::newRow("final VAT list released while the other desk finishes a month of it") << int(Run::ReleaseAgainstFinish) << 0;
    QTest::newRow("final VAT list released on both desks") << int(Run::ReleaseTwice) << 0;
    QTest::newRow("voucher reversed on both desks") << int(Run::StornoTwice) << 0;
    QTest::newRow("reversal taken back on both desks") << int(Run::TakeBackTwice) << 0;
    QTest::newRow("company data saved on both desks") << int(Run::CompanyDataTwice) << 0;
    QTest::newRow("transfer definition made on both desks") << int(Run::DefinitionMadeTwice) << 0;
    QTest::newRow("transfer definition changed on both desks") << int(Run::DefinitionChangedTwice) << 0;
    QTest::newRow("transfer definition changed on one desk, deleted on the other") << int(Run::DefinitionChangedAndDeleted) << 0;
    QTest::newRow("transfer reversed and taken back on both desks") << int(Run::TransferReversedTwice) << 0;
}

void TestTwoDesks::oneResultEachRound()
{
    QFETCH(int, run);
    QFETCH(int, codeLength);
    Desk desks[2];
    for (Desk &d : desks) QVERIFY(d.start(m_f->root.path()));
    switch (Run(run)) {
    case Run::VatList: vatList(desks); break;
    case Run::VatListVoucherDeleted: vatListVoucherDeleted(desks); break;
    case Run::EuListing: euListing(desks); break;
    case Run::EuListingVoucherDeleted: euListingVoucherDeleted(desks); break;
    case Run::TransferFirst: transfer(desks, false, codeLength); break;
    case Run::TransferRepeat: transfer(desks, true, codeLength); break;
    case Run::Exchange:
    case Run::PaymentDeleted:
    case Run::PaymentChanged: exchange(desks, Run(run)); break;
    case Run::YearEnd: yearEnd(desks, false); break;
    case Run::YearEndOtherNumber: yearEnd(desks, true); break;
    case Run::MonthLocks: monthLocks(desks); break;
    case Run::Apportionment:
    case Run::RetailVat: monthVouchers(desks, Run(run) == Run::Apportionment); break;
    case Run::ReleaseAgainstReplace: releaseAgainstReplace(desks); break;
    case Run::ReleaseAgainstFinish: releaseAgainstFinish(desks); break;
    case Run::ReleaseTwice: releaseTwice(desks); break;
    case Run::StornoTwice:
    case Run::TakeBackTwice: stornoTwice(desks, Run(run) == Run::TakeBackTwice); break;
    case Run::CompanyDataTwice: companyDataTwice(desks); break;
    case Run::DefinitionMadeTwice:
    case Run::DefinitionChangedTwice:
    case Run::DefinitionChangedAndDeleted: definitionTwice(desks, Run(run)); break;
    case Run::TransferReversedTwice: transferReversedTwice(desks); break;
    }
}

// The final VAT list of the fixture quarter, submitted on a day of its own by each desk: one
// registers, the other is told the list standing now and asked again; on odd rounds it answers
// Yes and replaces it. The hand rule: one final row of the quarter, and every voucher of the
// quarter (V0001-V0003, V0005-V0007, SZ0001-SZ0004) closed with that row's submission day;
// V0004, of April, never.
void TestTwoDesks::vatList(Desk (&desks)[2])
{
    QVERIFY(vatfixture::store(*m_f));
    const QString period = QStringLiteral("%1 %2").arg(day(vatfixture::QuarterFrom), day(vatfixture::QuarterTo));
    QString standing = QStringLiteral("-");
    for (int round = 0; round < Rounds; ++round) {
        const QDate dayA = QDate(2025, 4, 1).addDays(2 * round), dayB = dayA.addDays(1);
        const QStringList asked = both(desks, QStringLiteral("vat ask %1 %2").arg(period, day(dayA)),
                                       QStringLiteral("vat ask %1 %2").arg(period, day(dayB)));
        QCOMPARE(asked, QStringList({QStringLiteral("ASKED ") + standing, QStringLiteral("ASKED ") + standing}));
        const QStringList stored = both(desks, QStringLiteral("vat store"), QStringLiteral("vat store"));
        QVERIFY2(stored.count(QStringLiteral("REGISTERED")) == 1, qPrintable(stored.join(u',')));
        const int winner = stored[0] == u"REGISTERED" ? 0 : 1, loser = 1 - winner;
        const QDate won = winner == 0 ? dayA : dayB, lost = winner == 0 ? dayB : dayA;
        // Asked again about the list the other desk registered.
        QCOMPARE(stored[loser], QStringLiteral("FINALEXISTS ") + day(won));
        QDate expected = won;
        if (round % 2 == 1) {
            QCOMPARE(desks[loser].ask(QStringLiteral("vat again")), QStringLiteral("REGISTERED"));
            expected = lost;
        }
        standing = day(expected);
        const QList<TKeszAFAListaRecord> rows = FinishedVatLists(m_f->db(), 1);
        QCOMPARE(rows.size(), qsizetype(1));
        QCOMPARE(rows[0].BENYUJTDAT, expected);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AFAZARAS=?"), {mv::dateToDbText(expected)}), 10);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM='V0004' AND AFAZARAS=?"),
                            {mv::dateToDbText(mv::nullDate())}),
                 1);
    }
}

// Desk A has run the quarter's final list when desk B deletes a sale of the quarter booked
// for the round (VX<r>: 1 000 at 27 %). A's finish closes and registers nothing, naming the
// voucher; made again, it registers. The hand rule as above: one final row with A's day, the
// fixture's ten vouchers of the quarter closed with it, V0004 open, no VX voucher left.
void TestTwoDesks::vatListVoucherDeleted(Desk (&desks)[2])
{
    QVERIFY(vatfixture::store(*m_f));
    const QString period = QStringLiteral("%1 %2").arg(day(vatfixture::QuarterFrom), day(vatfixture::QuarterTo));
    for (int round = 0; round < Rounds; ++round) {
        const QString number = QStringLiteral("VX%1").arg(round);
        // From the second round on the quarter's final return is filed: the sale goes in on Yes.
        m_f->seam.messageAnswers << mv::mrYes;
        QVERIFY(vatfixture::storeVouchers(*m_f, {{"V", number, QDate(2025, 2, 14), "VEVO1", 0, {{501, {"05"}, 27, 1000, 270}}, 1270, 0,
                                                  QStringLiteral("K-") + number}}));
        m_f->seam.messageAnswers.clear();
        const QDate submitted = QDate(2025, 4, 1).addDays(round);
        const QString ask = QStringLiteral("vat ask %1 %2").arg(period, day(submitted));
        QVERIFY(desks[0].ask(ask).startsWith(u"ASKED "));
        QCOMPARE(desks[1].ask(QStringLiteral("delete 2025 V ") + number), QStringLiteral("DELETED"));
        const QString refused = desks[0].ask(QStringLiteral("vat store"));
        QVERIFY2(refused.startsWith(u"FAILED ") && refused.contains(QStringLiteral("2025/V/") + number), qPrintable(refused));
        const QList<TKeszAFAListaRecord> before = FinishedVatLists(m_f->db(), 1);
        QCOMPARE(before.size(), qsizetype(round == 0 ? 0 : 1));
        if (round > 0) QCOMPARE(before[0].BENYUJTDAT, submitted.addDays(-1));
        QVERIFY(desks[0].ask(ask).startsWith(u"ASKED "));
        QCOMPARE(desks[0].ask(QStringLiteral("vat store")), QStringLiteral("REGISTERED"));
        const QList<TKeszAFAListaRecord> rows = FinishedVatLists(m_f->db(), 1);
        QCOMPARE(rows.size(), qsizetype(1));
        QCOMPARE(rows[0].BENYUJTDAT, submitted);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AFAZARAS=?"), {mv::dateToDbText(submitted)}), 10);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM LIKE 'VX%'")), 0);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM='V0004' AND AFAZARAS=?"),
                            {mv::dateToDbText(mv::nullDate())}),
                 1);
    }
}

// The quarter's sales listing, saved by both desks; before each round one more sale to the
// Austrian customer (round r: 1 000 x (r + 1)) is booked, so every round's listing is new. The
// hand figures after round r: the Czech customer 25 000 (V0005); the Austrian one 40 000 (V0003)
// plus 1 000 x (1 + 2 + ... + (r + 1)) = 40 000 + 500 x (r + 1) x (r + 2).
void TestTwoDesks::euListing(Desk (&desks)[2])
{
    QVERIFY(vatfixture::store(*m_f));
    const QString period = QStringLiteral("%1 %2").arg(day(vatfixture::QuarterFrom), day(vatfixture::QuarterTo));
    const QString file = QStringLiteral("Bevallas0460_250101_250331.xml");
    for (int round = 0; round < Rounds; ++round) {
        const qint64 sale = 1000 * (round + 1);
        const QString number = QStringLiteral("EU%1").arg(round);
        QVERIFY(vatfixture::storeVouchers(*m_f, {{"V", number, QDate(2025, 3, 1), "EUVEVO", 0, {{513, {"01"}, 0, sale, 0}}, sale, 0,
                                                  QStringLiteral("K-") + number}}));
        const QStringList asked = both(desks, QStringLiteral("eu ask ") + period, QStringLiteral("eu ask ") + period);
        const QString before = QStringLiteral("ASKED ") + (round == 0 ? QStringLiteral("-") : file);
        QCOMPARE(asked, QStringList({before, before}));
        const QStringList stored = both(desks, QStringLiteral("eu store"), QStringLiteral("eu store"));
        QVERIFY2(stored.count(QStringLiteral("SAVED")) == 1, qPrintable(stored.join(u',')));
        const int loser = stored[0] == u"SAVED" ? 1 : 0;
        // Nothing written, naming the listing the other desk saved.
        QVERIFY2(stored[loser].startsWith(u"REFUSED ") && stored[loser].contains(QStringLiteral("másik munkahely mentette (") + file),
                 qPrintable(stored[loser]));
        QCOMPARE(m_f->count(QStringLiteral("KeszAFAListak"), QStringLiteral("AZONOSITO='0460'")), 1);
        TEuListingHeader header;
        TEuListing saved;
        QVERIFY(LoadEuListingFile(FinishedVatListPath(file), header, saved));
        QCOMPARE(saved.Rows.size(), 2);
        QCOMPARE(saved.Rows[0].EUADOSZAM, QStringLiteral("CZ12345678"));
        QCOMPARE(saved.Rows[0].OSSZEG, Ft(25000));
        QCOMPARE(saved.Rows[1].EUADOSZAM, QStringLiteral("ATU12345678"));
        QCOMPARE(saved.Rows[1].OSSZEG, Ft(40000 + 500 * (round + 1) * (round + 2)));
    }
}

// Desk A has built the quarter's sales listing when desk B deletes a sale to the Austrian
// customer booked for the round (EUX<r>: 5 000). A's save files nothing, naming the voucher;
// made again, it saves the listing of the books as they stand: the Czech customer 25 000
// (V0005), the Austrian 40 000 (V0003).
void TestTwoDesks::euListingVoucherDeleted(Desk (&desks)[2])
{
    QVERIFY(vatfixture::store(*m_f));
    const QString period = QStringLiteral("%1 %2").arg(day(vatfixture::QuarterFrom), day(vatfixture::QuarterTo));
    const QString file = QStringLiteral("Bevallas0460_250101_250331.xml");
    for (int round = 0; round < Rounds; ++round) {
        const QString number = QStringLiteral("EUX%1").arg(round);
        QVERIFY(vatfixture::storeVouchers(*m_f, {{"V", number, QDate(2025, 3, 1), "EUVEVO", 0, {{513, {"01"}, 0, 5000, 0}}, 5000, 0,
                                                  QStringLiteral("K-") + number}}));
        const auto savedBytes = [&] {
            QFile f(FinishedVatListPath(file));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = savedBytes();
        QVERIFY(desks[0].ask(QStringLiteral("eu ask ") + period).startsWith(u"ASKED "));
        QCOMPARE(desks[1].ask(QStringLiteral("delete 2025 V ") + number), QStringLiteral("DELETED"));
        const QString refused = desks[0].ask(QStringLiteral("eu store"));
        QVERIFY2(refused.startsWith(u"REFUSED ") && refused.contains(QStringLiteral("2025/V/") + number), qPrintable(refused));
        QCOMPARE(savedBytes(), before);
        QCOMPARE(m_f->count(QStringLiteral("KeszAFAListak"), QStringLiteral("AZONOSITO='0460'")), round == 0 ? 0 : 1);
        QVERIFY(desks[0].ask(QStringLiteral("eu ask ") + period).startsWith(u"ASKED "));
        QCOMPARE(desks[0].ask(QStringLiteral("eu store")), QStringLiteral("SAVED"));
        QCOMPARE(m_f->count(QStringLiteral("KeszAFAListak"), QStringLiteral("AZONOSITO='0460'")), 1);
        TEuListingHeader header;
        TEuListing saved;
        QVERIFY(LoadEuListingFile(FinishedVatListPath(file), header, saved));
        QCOMPARE(saved.Rows.size(), 2);
        QCOMPARE(saved.Rows[0].OSSZEG, Ft(25000));
        QCOMPARE(saved.Rows[1].OSSZEG, Ft(40000));
        QVERIFY(saved.Vouchers.size() == 2);
    }
}

void TestTwoDesks::storeDefinition(const QString &code)
{
    TAKodBuffer buffer(&m_f->gear.DB_AKodFej, &m_f->gear.DB_AKodSor);
    SetCostTransfer(buffer, code, QStringLiteral("Költségek átvezetése"));
    QVERIFY(buffer.Save());
}

// A definition code of `length` characters (1 to 6), one of its own for each round.
static QString transferCode(int length, int round)
{
    if (length == 2) return QString::number(60 + round);
    const QString symbols = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (length == 1) return symbols.mid(round % symbols.size(), 1);
    // The same first characters each round: only the whole code tells the definitions apart.
    return QString(length - 2, u'K') + QStringLiteral("%1").arg(round, 2, 10, QChar(u'0'));
}

// A transfer of 52 to 582 through 389, a new definition each round (so the earlier rounds'
// runs stay out of its question), January to November. The only balance under 52 is 521's
// 2 600 (T1), which the transfer never touches itself: every stored run posts 582/389 2 600.
// The first run: one run per definition. The repeat: the test's own run, then both desks,
// asked 2908 and answering Yes: one run more, two per definition. Codes of every length a
// definition may have: one desk stores, the other is asked about the run stored.
void TestTwoDesks::transfer(Desk (&desks)[2], bool repeat, int codeLength)
{
    QVERIFY(StoreDatedVoucher(*m_f, "VE", "T1", QDate(2025, 4, 10), {postingLine("521", "384", 2600)}));
    const int rounds = codeLength == 1 ? 36 : Rounds;   // 36 one-character codes
    for (int round = 0; round < rounds; ++round) {
        const QString code = transferCode(codeLength, round);
        QCOMPARE(code.size(), codeLength);
        storeDefinition(code);
        if (repeat) {
            QCOMPARE(int(PerformTransfer(januaryToNovember(code)).Outcome), int(TTransferOutcome::Stored));
        }
        const QString confirm = QStringLiteral("confirm %1 2025 1 11%2").arg(code, repeat ? QStringLiteral(" yes") : QString());
        QCOMPARE(both(desks, confirm, confirm), QStringList({QStringLiteral("CONFIRMED"), QStringLiteral("CONFIRMED")}));
        const QStringList stored = both(desks, QStringLiteral("perform"), QStringLiteral("perform"));
        QVERIFY2(stored.filter(QStringLiteral("STORED ")).size() == 1, qPrintable(stored.join(u',')));
        const int loser = stored[0].startsWith(u"STORED ") ? 1 : 0;
        QCOMPARE(stored[loser], QStringLiteral("NOTSTORED"));
        // The loser is asked 2908 inside its write (after the repeat's own 2908 before it).
        const QStringList told = both(desks, QStringLiteral("messages"), QStringLiteral("messages"));
        QCOMPARE(told[loser], repeat ? QStringLiteral("MESSAGES 2908 2908") : QStringLiteral("MESSAGES 2908"));
        QCOMPARE(told[1 - loser], repeat ? QStringLiteral("MESSAGES 2908") : QStringLiteral("MESSAGES"));
        QCOMPARE(both(desks, QStringLiteral("forget"), QStringLiteral("forget")),
                 QStringList({QStringLiteral("FORGOTTEN"), QStringLiteral("FORGOTTEN")}));
        const int runs = repeat ? 2 : 1;
        QCOMPARE(m_f->count(QStringLiteral("Atvezetesek"), QStringLiteral("AKOD=?"), {code}), runs);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=13")), (round + 1) * runs);
        QCOMPARE(sum(QStringLiteral("F.AUTOMATA=13 AND T.TARTOZIK='582' AND T.KOVETEL='389'")), Ft(2600) * ((round + 1) * runs));
    }
}

// Realised differences of May on the supplier invoice V/V1: EUR 1 000 at 300, 300 000 forints,
// so EUR 10 of it stands at 3 000. The test first posts P0 (EUR 10 paid with 3 100: 100), so
// each desk's run asks 1864 (differences of May already posted). Each round one more payment
// Q<r> of EUR 10 with 3 100 is booked, and then:
//   both desks run: one posts Q<r>'s 100; the other, told of that voucher, is asked again and
//     stores nothing; after round r the difference lines total 100 x (r + 2);
//   desk B deletes Q<r> while desk A is at its question: A, told of Q<r>, computes anew and
//     finds nothing due; the lines stay at P0's 100;
//   desk B books Q<r> at 3 200 instead: A, told of Q<r>, posts 200; after round r
//     100 + 200 x (r + 1).
void TestTwoDesks::exchange(Desk (&desks)[2], Run run)
{
    TBizonylatTetelRecord invoice = postingLine("521", "4541", 300000, QStringLiteral("EUR"), 1000);
    invoice.ARFOLYAM = Ft(300);
    QVERIFY(StoreDatedVoucher(*m_f, "V", "V1", QDate(2025, 3, 10), {invoice}, {}, QStringLiteral("EUR"), 1000));
    QVERIFY(StoreDatedVoucher(*m_f, "B", "P0", QDate(2025, 5, 2), {payment(10, 3100)}));
    QCOMPARE(int(PostExchangeDifferences(mayDifferences()).Outcome), int(TExchangeOutcome::Stored));
    const QString request = QStringLiteral("exchange 2025-05-01 2025-05-31");
    const QString asked = QStringLiteral("ASKED 1864");
    for (int round = 0; round < Rounds; ++round) {
        const QString number = QStringLiteral("Q%1").arg(round);
        QVERIFY(StoreDatedVoucher(*m_f, "B", number, QDate(2025, 5, 3).addDays(round % 28), {payment(10, 3100)}));
        const int vouchers = m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=14"));
        Money expected;
        if (run == Run::Exchange) {
            QCOMPARE(both(desks, request, request), QStringList({asked, asked}));
            const QStringList stored = both(desks, QStringLiteral("answer 6"), QStringLiteral("answer 6"));
            QVERIFY2(stored.filter(QStringLiteral("STORED ")).size() == 1, qPrintable(stored.join(u',')));
            const int loser = stored[0].startsWith(u"STORED ") ? 1 : 0;
            const QString winnerVoucher = QStringLiteral("2025|VE|") + stored[1 - loser].mid(7);
            // The other desk stores nothing and is asked again: No leaves it there; Yes (odd
            // rounds) finds every difference posted and stores nothing either (1862).
            QCOMPARE(stored[loser], asked);
            QCOMPARE(desks[loser].ask(round % 2 ? QStringLiteral("answer 6") : QStringLiteral("answer 7")),
                     round % 2 ? QStringLiteral("NOTHING") : QStringLiteral("DECLINED"));
            const QString texts = desks[loser].ask(QStringLiteral("texts"));
            QVERIFY2(texts.contains(winnerVoucher), qPrintable(texts));
            QCOMPARE(vouchers + 1, m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=14")));
            expected = Ft(100) * (round + 2);
        } else {
            const bool deleted = run == Run::PaymentDeleted;
            QCOMPARE(desks[0].ask(request), asked);
            QCOMPARE(desks[1].ask(deleted ? QStringLiteral("delete 2025 B ") + number
                                          : QStringLiteral("reprice 2025 B %1 3200").arg(number)),
                     deleted ? QStringLiteral("DELETED") : QStringLiteral("REPRICED"));
            // Told what changed, computed anew and asked again (P0 stands posted).
            QCOMPARE(desks[0].ask(QStringLiteral("answer 6")), asked);
            const QString outcome = desks[0].ask(QStringLiteral("answer 6"));
            const QString texts = desks[0].ask(QStringLiteral("texts"));
            QVERIFY2(texts.contains(QStringLiteral("2025|B|") + number), qPrintable(texts));
            if (deleted) {
                QCOMPARE(outcome, QStringLiteral("NOTHING"));
                QCOMPARE(vouchers, m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=14")));
                expected = Ft(100);
            } else {
                QVERIFY2(outcome.startsWith(u"STORED "), qPrintable(outcome));
                QCOMPARE(vouchers + 1, m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=14")));
                expected = Ft(100) + Ft(200) * (round + 1);
            }
        }
        QCOMPARE(desks[0].ask(QStringLiteral("forget")), QStringLiteral("FORGOTTEN"));
        QCOMPARE(desks[1].ask(QStringLiteral("forget")), QStringLiteral("FORGOTTEN"));
        QCOMPARE(sum(QStringLiteral("F.AUTOMATA=14")), expected);
    }
}

// The result closing of 2025 into journal Z: 911 credit 100 000, 521 debit 30 000, 8141 debit
// 20 000. By hand: _5 493/521 30 000, _8 493/8141 20 000, _9 911/493 100 000, and the result
// carried: 493 stands at 50 000 credit, so _msze 493/419 50 000. Each round both desks close
// the year; the closing is then removed for the next round.
void TestTwoDesks::yearEnd(Desk (&desks)[2], bool otherNumber)
{
    QVERIFY(StoreDatedVoucher(*m_f, "VE", "E1", QDate(2025, 2, 10), {postingLine("3811", "911", 100000)}));
    QVERIFY(StoreDatedVoucher(*m_f, "SZ", "E2", QDate(2025, 3, 10), {postingLine("521", "4541", 30000)}));
    QVERIFY(StoreDatedVoucher(*m_f, "SZ", "E3", QDate(2025, 4, 10), {postingLine("8141", "4541", 20000)}));
    for (int round = 0; round < Rounds; ++round) {
        const QString baseA = QStringLiteral("ZR%1").arg(round), baseB = otherNumber ? QStringLiteral("ZS%1").arg(round) : baseA;
        QCOMPARE(both(desks, QStringLiteral("yearend ask ") + baseA, QStringLiteral("yearend ask ") + baseB),
                 QStringList({QStringLiteral("ASKED"), QStringLiteral("ASKED")}));
        const QStringList stored = both(desks, QStringLiteral("yearend store"), QStringLiteral("yearend store"));
        QVERIFY2(stored.filter(QStringLiteral("CLOSED ")).size() == 1, qPrintable(stored.join(u',')));
        const int winner = stored[0].startsWith(u"CLOSED ") ? 0 : 1;
        const QString base = winner == 0 ? baseA : baseB;
        QCOMPARE(stored[winner], QStringLiteral("CLOSED %1_5,%1_8,%1_9,%1_msze").arg(base));
        // Refused, naming the closing vouchers stored meanwhile (under the same numbers: 2025).
        const QString &lost = stored[1 - winner];
        QVERIFY2(lost.startsWith(u"REFUSED ") && lost.contains(QStringLiteral("2025|Z|") + base + QStringLiteral("_5")), qPrintable(lost));
        if (!otherNumber) QVERIFY2(lost.startsWith(u"REFUSED 2025 "), qPrintable(lost));
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z'")), 4);
        const QVariantList z{QStringLiteral("Z")};
        QCOMPARE(sum(QStringLiteral("F.NAPLOJEL=? AND T.TARTOZIK='493' AND T.KOVETEL='521'"), z), Ft(30000));
        QCOMPARE(sum(QStringLiteral("F.NAPLOJEL=? AND T.TARTOZIK='493' AND T.KOVETEL='8141'"), z), Ft(20000));
        QCOMPARE(sum(QStringLiteral("F.NAPLOJEL=? AND T.TARTOZIK='911' AND T.KOVETEL='493'"), z), Ft(100000));
        QCOMPARE(sum(QStringLiteral("F.NAPLOJEL=? AND T.TARTOZIK='493' AND T.KOVETEL='419'"), z), Ft(50000));
        QCOMPARE(sum(QStringLiteral("F.NAPLOJEL=?"), z), Ft(200000));
        TBizonylat v(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
        for (const QString &suffix : {"_5", "_8", "_9", "_msze"})
            QVERIFY(v.Delete(2025, QStringLiteral("Z"), base + suffix, TPeriodLocks::Override));
    }
}

// The month locks of 2025, one voucher in each month. Each round starts with every month open;
// desk A closes month a, desk B month b. One change stands: its month closed and its voucher
// locked, nothing else; the other desk is told the month changed meanwhile.
void TestTwoDesks::monthLocks(Desk (&desks)[2])
{
    for (int m = 1; m <= 12; ++m)
        QVERIFY(StoreDatedVoucher(*m_f, "VE", QStringLiteral("H%1").arg(m), QDate(2025, m, 5), {postingLine("3811", "911", 1000 * m)}));
    const std::array<bool, 12> open{};
    for (int round = 0; round < Rounds; ++round) {
        QVERIFY(ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, open, QDate(2025, 12, 31)).Written);
        const int monthA = round % 12 + 1, monthB = (round + 5) % 12 + 1;
        const auto flags = [](int month) {
            QString text(12, u'.');
            text[month - 1] = u'X';
            return text;
        };
        const QString none(12, u'.');
        QCOMPARE(both(desks, QStringLiteral("months ask 2025"), QStringLiteral("months ask 2025")),
                 QStringList({QStringLiteral("ASKED ") + none, QStringLiteral("ASKED ") + none}));
        const QStringList stored = both(desks, QStringLiteral("months store ") + flags(monthA), QStringLiteral("months store ") + flags(monthB));
        QVERIFY2(stored.count(QStringLiteral("LOCKED 1")) == 1, qPrintable(stored.join(u',')));
        const int winner = stored[0] == u"LOCKED 1" ? 0 : 1;
        const int month = winner == 0 ? monthA : monthB;
        QCOMPARE(stored[1 - winner], QStringLiteral("CHANGED %1").arg(month));
        TIdoszakZarasok locks(m_f->gear.DataFolder());
        QVERIFY(locks.Load(2025));
        for (int m = 1; m <= 12; ++m) QCOMPARE(locks.IsClosed(m), m == month);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("LEZARAS<>?"), {mvdata::dateToSql(mv::nullDate())}), 1);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM=? AND LEZARAS=?"),
                            {QStringLiteral("H%1").arg(month), mvdata::dateToSql(QDate(2025, 12, 31))}),
                 1);
    }
}

// The VAT apportionment or the retail average VAT of January and February, both desks past
// their reading of the year before either writes; each round starts without month vouchers.
// The other desk stores nothing and names the month vouchers written meanwhile.
// Apportionment: January's taxable 87 659 and exempt 12 341 give 0.8765, so of the cost VAT
// 1 000 876.5 -> 877 is deductible and 123 expensed (8691/4661). February adds 10 000 taxable:
// 97 659 / 110 000 = 0.8878; 888 deductible, 112 due where 123 is booked: 11 taken back
// (4661/8691); of the investment VAT 2 000, 1 776 deductible, 224 to stock (1291/4662).
// Retail VAT: January's purchases of 105 000 at 5 % and 127 000 at 27 % share the sales of
// 232 000 as 0.4526 / 0.5474: 105 003 holds 5 000 and 126 997 holds 26 999 of VAT, 31 999
// (911/467). February's 242 000 in all: 109 529 holds 5 216, 132 471 holds 28 163; 33 379
// less the 31 999 booked: 1 380.
void TestTwoDesks::monthVouchers(Desk (&desks)[2], bool apportionment)
{
    const QString prefix = apportionment ? QStringLiteral("AFAAR_") : QStringLiteral("BOLTI_");
    QStringList expected;
    if (apportionment) {
        QVERIFY(StoreDatedVoucher(*m_f, "VE", "B1", QDate(2025, 1, 15), {postingLine("3811", "911", 87659), postingLine("3811", "912", 12341)}));
        QVERIFY(StoreDatedVoucher(*m_f, "SZ", "S1", QDate(2025, 1, 20), {postingLine("4661", "454", 1000)},
                      {RowsLine({"45", "", "", ""}, 10000, 1000)}));
        QVERIFY(StoreDatedVoucher(*m_f, "VE", "B2", QDate(2025, 2, 10), {postingLine("3811", "911", 10000)}));
        QVERIFY(StoreDatedVoucher(*m_f, "SZ", "S2", QDate(2025, 2, 12), {postingLine("4662", "454", 2000)},
                      {RowsLine({"45", "53", "", ""}, 8000, 2000)}));
        expected = QStringList{"AFAAR_01 8691/4661 123", "AFAAR_02 4661/8691 11", "AFAAR_02 1291/4662 224"};
    } else {
        QVERIFY(StoreDatedVoucher(*m_f, "SZ", "S1", QDate(2025, 1, 10), {postingLine("8141", "454", 232000)},
                      {GrossVatLine(105000, 5), GrossVatLine(127000, 27)}));
        QVERIFY(StoreDatedVoucher(*m_f, "VE", "E1", QDate(2025, 1, 20), {postingLine("3811", "911", 232000)},
                      {GrossVatLine(232000, 27)}));
        QVERIFY(StoreDatedVoucher(*m_f, "VE", "E2", QDate(2025, 2, 20), {postingLine("3811", "911", 10000)},
                      {GrossVatLine(10000, 27)}));
        expected = QStringList{"BOLTI_01 911/467 31999", "BOLTI_02 911/467 1380"};
    }
    const QString ask = QStringLiteral("%1 ask 2025-01-01 2025-02-28").arg(apportionment ? u"apportion" : u"retail");
    const QString write = apportionment ? QStringLiteral("apportion store") : QStringLiteral("retail store");
    const QVariantList mine{prefix + u'%'};
    for (int round = 0; round < Rounds; ++round) {
        for (const char *table : {"BizonylatAFAK", "BizonylatTetelek", "BizonylatFej"})
            QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM main.%1 WHERE BIZONYSZAM LIKE ?").arg(QLatin1String(table)), mine));
        QCOMPARE(both(desks, ask, ask), QStringList({QStringLiteral("ASKED"), QStringLiteral("ASKED")}));
        const QStringList stored = both(desks, write, write);
        QVERIFY2(stored.count(QStringLiteral("POSTED")) == 1, qPrintable(stored.join(u',')));
        const QString &lost = stored[stored[0] == u"POSTED" ? 1 : 0];
        QVERIFY2(lost.startsWith(u"CHANGED ") && lost.contains(QStringLiteral("2025|VE|") + prefix + QStringLiteral("01")),
                 qPrintable(lost));
        QStringList posted;
        QSqlQuery q(m_f->db().connection());
        q.prepare(QStringLiteral("SELECT BIZONYSZAM, TARTOZIK, KOVETEL, FORINTOSSZ FROM main.BizonylatTetelek "
                                 "WHERE BIZONYSZAM LIKE ? ORDER BY BIZONYSZAM, TETELSORSZ"));
        q.addBindValue(mine[0]);
        QVERIFY(q.exec());
        while (q.next())
            posted << QStringLiteral("%1 %2/%3 %4").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                                        q.value(2).toString().trimmed(),
                                                        Money::fromUnits(q.value(3).toLongLong()).toPlainString(0));
        QCOMPARE(posted, expected);
    }
}

// The final VAT list of the fixture quarter stands; desk A is asked to release it while desk B
// is asked to replace it with a list submitted on the round's day. Even rounds: B replaces it
// first, and A's release, asked on the row B replaced, changes nothing and names the new row.
// Odd rounds: both at once; B's list stands either way (released first, B registers anew).
// The hand rule after each round: one final row with B's day; the fixture's ten vouchers of
// the quarter closed under it, V0004 open; B's copy of the lines in place.
void TestTwoDesks::releaseAgainstReplace(Desk (&desks)[2])
{
    QVERIFY(vatfixture::store(*m_f));
    const QString period = QStringLiteral("%1 %2").arg(day(vatfixture::QuarterFrom), day(vatfixture::QuarterTo));
    const QString copy = FinishedVatListPath(FinishedVatListFileName(vatfixture::QuarterFrom, vatfixture::QuarterTo));
    QDate standing(2025, 4, 1);
    QCOMPARE(desks[1].ask(QStringLiteral("vat ask %1 %2").arg(period, day(standing))), QStringLiteral("ASKED -"));
    QCOMPARE(desks[1].ask(QStringLiteral("vat store")), QStringLiteral("REGISTERED"));
    for (int round = 0; round < Rounds; ++round) {
        const QDate replaced = standing.addDays(1);
        QCOMPARE(desks[0].ask(QStringLiteral("release ask ") + period), QStringLiteral("ASKED ") + day(standing));
        QCOMPARE(desks[1].ask(QStringLiteral("vat ask %1 %2").arg(period, day(replaced))), QStringLiteral("ASKED ") + day(standing));
        if (round % 2 == 0) {
            QCOMPARE(desks[1].ask(QStringLiteral("vat store")), QStringLiteral("REGISTERED"));
            const QString refused = desks[0].ask(QStringLiteral("release store"));
            QVERIFY2(refused.startsWith(u"CHANGED ") && refused.contains(replaced.toString(QStringLiteral("yyyy.MM.dd."))),
                     qPrintable(refused));
        } else {
            const QStringList stored = both(desks, QStringLiteral("release store"), QStringLiteral("vat store"));
            QCOMPARE(stored[1], QStringLiteral("REGISTERED"));
            QVERIFY2(stored[0] == u"RELEASED" || stored[0].startsWith(u"CHANGED "), qPrintable(stored[0]));
        }
        standing = replaced;
        const QList<TKeszAFAListaRecord> rows = FinishedVatLists(m_f->db(), 1);
        QCOMPARE(rows.size(), qsizetype(1));
        QCOMPARE(rows[0].BENYUJTDAT, standing);
        QCOMPARE(closedOn(standing), 10);
        QCOMPARE(closedWithoutList(), 0);
        QList<reports::TVatListRow> lines;
        QString why;
        QVERIFY2(LoadVatListRows(copy, lines, &why), qPrintable(why));
    }
}

// The quarter's final list stands (submitted on day Q); desk A is asked to release it while
// desk B finishes the final list of January (day M, the next day). January's vouchers V0001
// and SZ0001 are closed under the quarter's list, so B's list closes nothing anew. Even
// rounds: B first; A's release, whose vouchers B's list now also holds, is refused naming
// January, and both lists stand with the ten vouchers under Q. Odd rounds: both at once; a
// release that won re-opened the quarter, and B's list then closed January's two under M.
void TestTwoDesks::releaseAgainstFinish(Desk (&desks)[2])
{
    QVERIFY(vatfixture::store(*m_f));
    const QString quarter = QStringLiteral("%1 %2").arg(day(vatfixture::QuarterFrom), day(vatfixture::QuarterTo));
    const QString january = QStringLiteral("2025-01-01 2025-01-31");
    for (int round = 0; round < Rounds; ++round) {
        QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM main.KeszAFAListak")));
        QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatFej SET AFAZARAS=?"), {mv::dateToDbText(mv::nullDate())}));
        const QDate q = QDate(2025, 4, 1).addDays(2 * round), m = q.addDays(1);
        QCOMPARE(desks[1].ask(QStringLiteral("vat ask %1 %2").arg(quarter, day(q))), QStringLiteral("ASKED -"));
        QCOMPARE(desks[1].ask(QStringLiteral("vat store")), QStringLiteral("REGISTERED"));
        QCOMPARE(desks[0].ask(QStringLiteral("release ask ") + quarter), QStringLiteral("ASKED ") + day(q));
        QCOMPARE(desks[1].ask(QStringLiteral("vat ask %1 %2").arg(january, day(m))), QStringLiteral("ASKED -"));
        QString release;
        if (round % 2 == 0) {
            QCOMPARE(desks[1].ask(QStringLiteral("vat store")), QStringLiteral("REGISTERED"));
            release = desks[0].ask(QStringLiteral("release store"));
        } else {
            const QStringList stored = both(desks, QStringLiteral("release store"), QStringLiteral("vat store"));
            QCOMPARE(stored[1], QStringLiteral("REGISTERED"));
            release = stored[0];
        }
        const QList<TKeszAFAListaRecord> rows = FinishedVatLists(m_f->db(), 1);
        if (release == u"RELEASED") {
            QVERIFY(round % 2 == 1);
            QCOMPARE(rows.size(), qsizetype(1));
            QCOMPARE(rows[0].BENYUJTDAT, m);
            QCOMPARE(closedOn(m), 2);
            QCOMPARE(closedOn(q), 0);
        } else {
            QVERIFY2(release.startsWith(u"COVERED ") && release.contains(QStringLiteral("2025.01.01. - 2025.01.31.")),
                     qPrintable(release));
            QCOMPARE(rows.size(), qsizetype(2));
            QCOMPARE(closedOn(q), 10);
            QCOMPARE(closedOn(m), 0);
        }
        QCOMPARE(closedWithoutList(), 0);
    }
}

// Both desks are asked to release the quarter's final list, registered anew each round: one
// releases it, the other changes nothing and is told it was released meanwhile. The hand rule:
// no VAT list row left, none of the fixture's eleven vouchers closed, the copy gone.
void TestTwoDesks::releaseTwice(Desk (&desks)[2])
{
    QVERIFY(vatfixture::store(*m_f));
    const QString period = QStringLiteral("%1 %2").arg(day(vatfixture::QuarterFrom), day(vatfixture::QuarterTo));
    const QString copy = FinishedVatListPath(FinishedVatListFileName(vatfixture::QuarterFrom, vatfixture::QuarterTo));
    for (int round = 0; round < Rounds; ++round) {
        const QDate submitted = QDate(2025, 4, 1).addDays(round);
        QCOMPARE(desks[round % 2].ask(QStringLiteral("vat ask %1 %2").arg(period, day(submitted))), QStringLiteral("ASKED -"));
        QCOMPARE(desks[round % 2].ask(QStringLiteral("vat store")), QStringLiteral("REGISTERED"));
        QVERIFY(QFile::exists(copy));
        const QString ask = QStringLiteral("release ask ") + period;
        QCOMPARE(both(desks, ask, ask), QStringList({QStringLiteral("ASKED ") + day(submitted), QStringLiteral("ASKED ") + day(submitted)}));
        const QStringList stored = both(desks, QStringLiteral("release store"), QStringLiteral("release store"));
        QVERIFY2(stored.count(QStringLiteral("RELEASED")) == 1, qPrintable(stored.join(u',')));
        const QString &lost = stored[stored[0] == u"RELEASED" ? 1 : 0];
        QVERIFY2(lost.startsWith(u"CHANGED ") && lost.contains(QStringLiteral("feloldották")), qPrintable(lost));
        QCOMPARE(FinishedVatLists(m_f->db(), 1).size(), qsizetype(0));
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("AFAZARAS<>?"), {mv::dateToDbText(mv::nullDate())}), 0);
        QVERIFY(!QFile::exists(copy));
    }
}

// One voucher (R1: 521/384 1 000) reversed, or its reversal taken back, on both desks, both
// asked on the same mark: one changes it, the other changes nothing and is told, naming the
// voucher, what the other desk did. By hand: reversed, 521 holds nothing of live vouchers;
// taken back, 1 000.
void TestTwoDesks::stornoTwice(Desk (&desks)[2], bool takeBack)
{
    QVERIFY(StoreDatedVoucher(*m_f, "VE", "R1", QDate(2025, 3, 10), {postingLine("521", "384", 1000)}));
    const QString ask = QStringLiteral("storno ask 2025 VE R1");
    for (int round = 0; round < Rounds; ++round) {
        QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatFej SET STORNO=? WHERE BIZONYSZAM='R1'"), {int(takeBack)}));
        const QString seen = QStringLiteral("ASKED %1").arg(int(takeBack));
        QCOMPARE(both(desks, ask, ask), QStringList({seen, seen}));
        const QStringList stored = both(desks, QStringLiteral("storno store"), QStringLiteral("storno store"));
        const QString done = QStringLiteral("DONE %1").arg(int(!takeBack));
        QVERIFY2(stored.count(done) == 1, qPrintable(stored.join(u',')));
        const QString &lost = stored[stored[0] == done ? 1 : 0];
        QVERIFY2(lost.startsWith(u"REFUSED 9005 ") && lost.contains(QStringLiteral("2025|VE|R1"))
                     && lost.contains(takeBack ? QStringLiteral("visszavették") : QStringLiteral("stornózták")),
                 qPrintable(lost));
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM='R1' AND STORNO=?"), {int(!takeBack)}), 1);
        QCOMPARE(sum(QStringLiteral("F.STORNO=0 AND T.TARTOZIK='521'")), takeBack ? Ft(1000) : Ft(0));
    }
}

// The company data read on both desks and saved with a name of each desk's own: one name is
// saved, the other desk writes nothing and is told the name changed meanwhile.
void TestTwoDesks::companyDataTwice(Desk (&desks)[2])
{
    TCegAdatok file(m_f->gear.CompanyPath());
    QVERIFY(file.Load());
    QString name = file.Rec.Nev;
    for (int round = 0; round < Rounds; ++round) {
        QCOMPARE(both(desks, QStringLiteral("company ask"), QStringLiteral("company ask")),
                 QStringList({QStringLiteral("ASKED ") + name, QStringLiteral("ASKED ") + name}));
        const QString names[2] = {QStringLiteral("Elso%1").arg(round), QStringLiteral("Masik%1").arg(round)};
        const QStringList stored = both(desks, QStringLiteral("company store ") + names[0], QStringLiteral("company store ") + names[1]);
        QVERIFY2(stored.count(QStringLiteral("SAVED")) == 1, qPrintable(stored.join(u',')));
        const int winner = stored[0] == u"SAVED" ? 0 : 1;
        QCOMPARE(stored[1 - winner], QStringLiteral("CHANGED [AlapAdat] Nev"));
        TCegAdatok now(m_f->gear.CompanyPath());
        QVERIFY(now.Load());
        QCOMPARE(now.Rec.Nev, names[winner]);
        name = names[winner];
    }
}

QStringList TestTwoDesks::definition(const QString &code)
{
    QStringList out;
    QSqlQuery q(m_f->db().connection());
    q.prepare(QStringLiteral("SELECT SZOVEG FROM main.AKodFejek WHERE KOD=?"));
    q.addBindValue(code);
    if (!q.exec() || !q.next()) return out;
    out << q.value(0).toString();
    q.prepare(QStringLiteral("SELECT MIT, MIRE, ATVSZAMLA FROM main.AKodSorok WHERE KOD=? ORDER BY rowid"));
    q.addBindValue(code);
    if (!q.exec()) return out;
    while (q.next())
        out << QStringLiteral("%1/%2/%3").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                              q.value(2).toString().trimmed());
    return out;
}

// A transfer definition written on both desks, both asked on the same state of it: made anew
// under one free code (a new code each round), changed from the test's own definition 88
// ("Költségek átvezetése", stored again each round), or changed on desk A and deleted on desk
// B. One write stands; the other writes nothing and names the code and what the other desk did
// (2904 for a code taken meanwhile, 9005 for a definition changed or deleted). By hand: the
// definition holds the winner's text and its one line 52/582/389, or, deleted, nothing at all.
void TestTwoDesks::definitionTwice(Desk (&desks)[2], Run run)
{
    const QStringList line{QStringLiteral("52/582/389")};
    for (int round = 0; round < Rounds; ++round) {
        const QString code = run == Run::DefinitionMadeTwice ? QStringLiteral("9%1").arg(round, 2, 10, QChar(u'0'))
                                                             : QStringLiteral("88");
        if (run != Run::DefinitionMadeTwice) storeDefinition(code);
        const QString seen = run == Run::DefinitionMadeTwice ? QStringLiteral("-") : QStringLiteral("Költségek átvezetése");
        const QString ask = QStringLiteral("definition ask ") + code;
        QCOMPARE(both(desks, ask, ask), QStringList({QStringLiteral("ASKED ") + seen, QStringLiteral("ASKED ") + seen}));
        const QString names[2] = {QStringLiteral("Elso%1").arg(round), QStringLiteral("Masik%1").arg(round)};
        const bool deleting = run == Run::DefinitionChangedAndDeleted;
        const QStringList stored = both(desks, QStringLiteral("definition store ") + names[0],
                                        deleting ? QStringLiteral("definition delete") : QStringLiteral("definition store ") + names[1]);
        const int winner = stored[0] == u"STORED" ? 0 : 1;
        QVERIFY2(stored[winner] == (winner == 1 && deleting ? QStringLiteral("DELETED") : QStringLiteral("STORED")),
                 qPrintable(stored.join(u',')));
        const QString &lost = stored[1 - winner];
        const QString did = run == Run::DefinitionMadeTwice ? QStringLiteral("rögzítették")
                            : deleting && winner == 1     ? QStringLiteral("törölték")
                                                          : QStringLiteral("módosították");
        QVERIFY2(lost.startsWith(run == Run::DefinitionMadeTwice ? QStringLiteral("REFUSED 2904 ") : QStringLiteral("REFUSED 9005 "))
                     && lost.contains(QStringLiteral("Átvezetés: ") + code) && lost.contains(did),
                 qPrintable(lost));
        if (deleting && winner == 1) QCOMPARE(definition(code), QStringList());
        else QCOMPARE(definition(code), QStringList{names[winner]} + line);
    }
}

// A transfer voucher (52 to 582 through 389 over T1's 2 600 on 521) reversed on both desks,
// then its reversal taken back on both, round after round, both desks asked on the same mark:
// one changes it, the other is refused naming the voucher. The performed-transfer register row
// follows the one change: reversed, it is left out of the performed transfers and the live
// vouchers hold nothing on 582; taken back, it is listed and 582 holds 2 600.
void TestTwoDesks::transferReversedTwice(Desk (&desks)[2])
{
    QVERIFY(StoreDatedVoucher(*m_f, "VE", "T1", QDate(2025, 4, 10), {postingLine("521", "384", 2600)}));
    storeDefinition(QStringLiteral("77"));
    const TTransferResult stored = PerformTransfer(januaryToNovember(QStringLiteral("77")));
    QCOMPARE(int(stored.Outcome), int(TTransferOutcome::Stored));
    const QString ask = QStringLiteral("storno ask 2025 VE ") + stored.Number;
    for (int round = 0; round < Rounds; ++round) {
        const bool reversing = round % 2 == 0;
        const QString seen = QStringLiteral("ASKED %1").arg(int(!reversing));
        QCOMPARE(both(desks, ask, ask), QStringList({seen, seen}));
        const QStringList told = both(desks, QStringLiteral("storno store"), QStringLiteral("storno store"));
        const QString done = QStringLiteral("DONE %1").arg(int(reversing));
        QVERIFY2(told.count(done) == 1, qPrintable(told.join(u',')));
        const QString &lost = told[told[0] == done ? 1 : 0];
        QVERIFY2(lost.startsWith(u"REFUSED 9005 ") && lost.contains(QStringLiteral("2025|VE|") + stored.Number), qPrintable(lost));
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM=? AND STORNO=?"), {stored.Number, int(reversing)}), 1);
        QCOMPARE(m_f->count(QStringLiteral("Atvezetesek"), QStringLiteral("BIZONYSZAM=? AND STORNO=?"), {stored.Number, int(reversing)}), 1);
        QCOMPARE(PerformedTransfers(QStringLiteral("77")).size(), reversing ? 0 : 1);
        QCOMPARE(sum(QStringLiteral("F.STORNO=0 AND T.TARTOZIK='582'")), reversing ? Ft(0) : Ft(2600));
    }
}

namespace {

// What the other desk did while the first desk's delete question stood open.
enum class Meanwhile {
    Nothing,            // the delete goes through
    DeletedAndRemade,   // deleted, and another record stored (which never takes the freed row id)
    Changed,            // changed and stored
    Deleted,            // deleted first
    RemadeUnderItsKey,  // deleted, and stored anew as it was: the same key and values, stored
                        // as the table's highest row again (where a freed row id would be given)
};

// A register's record for the delete rows: the record asked about, stored fresh (the table's
// newest row) each round; the record the other desk stores after deleting it; the change the
// other desk stores; how the desk's list finds the row, and what names it in the message.
struct DeletedRecord {
    QString reg, table;
    QVariantMap record, remade;
    QString where, remadeWhere;   // the record and the remade one, by key
    QString changedColumn;
    QStringList shown;            // the desk's "<column>=<text>" of the row
    QString named;                // what the refusal names
    int question = 0;             // the delete question the desk is held at
    QList<QVariantMap> before;    // rows stored once before the rounds
    QString schema = QStringLiteral("main");   // "common": a table all companies share
};

QList<DeletedRecord> deletedRecords()
{
    const QVariantMap basePartner{{"PARTNER", "PD"}, {"TELEPHELY", 0}, {"NEV", "Központ Kft."}};
    return {
        {"partner", "PartnerTorzs", {{"PARTNER", "PD"}, {"NEV", "Törlendő Kft."}}, {{"PARTNER", "PE"}, {"NEV", "Új Partner Bt."}},
         "PARTNER='PD'", "PARTNER='PE'", "NEV", {"0=PD"}, "PD  TH:0", 1404, {}},
        {"site", "PartnerTorzs", {{"PARTNER", "PD"}, {"TELEPHELY", 1}, {"NEV", "Fióktelep"}},
         {{"PARTNER", "PD"}, {"TELEPHELY", 2}, {"NEV", "Új telephely"}}, "PARTNER='PD' AND TELEPHELY=1",
         "PARTNER='PD' AND TELEPHELY=2", "NEV", {"0=PD", "2=Fióktelep"}, "PD  TH:1", 1404, {basePartner}},
        {"account", "SzlaTukor", {{"EV", 2025}, {"SZAMLASZAM", "9999"}, {"SZAMLANEV", "Törlendő számla"}},
         {{"EV", 2025}, {"SZAMLASZAM", "9998"}, {"SZAMLANEV", "Új számla"}}, "EV=2025 AND SZAMLASZAM='9999'",
         "EV=2025 AND SZAMLASZAM='9998'", "SZAMLANEV", {"0=9999"}, "2025 | 9999", 1507, {}},
        {"journal", "Naplok", {{"EV", 2025}, {"NAPLOJEL", "DJ"}, {"NAPLONEV", "Törlendő napló"}},
         {{"EV", 2025}, {"NAPLOJEL", "DK"}, {"NAPLONEV", "Új napló"}}, "EV=2025 AND NAPLOJEL='DJ'", "EV=2025 AND NAPLOJEL='DK'",
         "NAPLONEV", {"0=2025", "1=DJ"}, "DJ", 1202, {}},
        {"vattype", "AFATipusok", {{"EV", 2025}, {"AFATIPUS", 99}, {"SZOVEG", "Törlendő típus"}},
         {{"EV", 2025}, {"AFATIPUS", 98}, {"SZOVEG", "Új típus"}}, "EV=2025 AND AFATIPUS=99", "EV=2025 AND AFATIPUS=98", "SZOVEG",
         {"0=99"}, "99", 1804, {}},
        {"currency", "Devizak", {{"DEVIZANEM", "XYZ"}, {"DEVIZANEV", "Próba"}, {"DATUM", QDate(2025, 3, 10)}},
         {{"DEVIZANEM", "XYQ"}, {"DEVIZANEV", "Új próba"}, {"DATUM", QDate(2025, 3, 10)}}, "DEVIZANEM='XYZ'", "DEVIZANEM='XYQ'",
         "DEVIZANEV", {"XYZ"}, "Deviza: XYZ", 1309, {}},
        {"rate", "Devizak", {{"DEVIZANEM", "XYZ"}, {"DEVIZANEV", "Próba"}, {"DATUM", QDate(2025, 3, 10)}},
         {{"DEVIZANEM", "XYZ"}, {"DEVIZANEV", "Próba"}, {"DATUM", QDate(2025, 3, 11)}}, "DEVIZANEM='XYZ' AND DATUM='2025-03-10'",
         "DEVIZANEM='XYZ' AND DATUM='2025-03-11'", "VETELI", {"0=XYZ", "5=2025.03.10."}, "XYZ 2025.03.10.", 1309,
         {{{"DEVIZANEM", "XYZ"}, {"DEVIZANEV", "Próba"}, {"DATUM", QDate(2025, 1, 2)}}}},
        {"event", "GKodFejek", {{"GKOD", "77"}, {"SZOVEG", "Törlendő esemény"}}, {{"GKOD", "78"}, {"SZOVEG", "Új esemény"}},
         "GKOD='77'", "GKOD='78'", "SZOVEG", {"0=77"}, "Gazdasági esemény: 77", 2701, {}},
        {"country", "Orszagok", {{"ORSZAGKOD", "QQX"}, {"ORSZAG", "Törlendő ország"}}, {{"ORSZAGKOD", "QQY"}, {"ORSZAG", "Új ország"}},
         "ORSZAGKOD='QQX'", "ORSZAGKOD='QQY'", "ORSZAG", {"0=QQX"}, "QQX", 1004, {}, QStringLiteral("common")},
        {"bearer", "Koltsegviselok", {{"KTSGVISELO", "KVD"}, {"SZOVEG", "Törlendő viselő"}},
         {{"KTSGVISELO", "KVE"}, {"SZOVEG", "Új viselő"}}, "KTSGVISELO='KVD'", "KTSGVISELO='KVE'", "SZOVEG", {"0=KVD"}, "KVD", 2802, {}},
        {"payment", "FizetesModok", {{"FIZETESMOD", 77}, {"SZOVEG", "Törlendő mód"}}, {{"FIZETESMOD", 78}, {"SZOVEG", "Új mód"}},
         "FIZETESMOD=77", "FIZETESMOD=78", "SZOVEG", {"0=77"}, "77", 1603, {}, QStringLiteral("common")},
        // Notes sharing the first letters of their text (the desk finds a row by a text without
        // spaces); the other desk changes the second line.
        {"note", "Megjegyzesek", {{"MEGJEGYZ1", "Átutalással"}, {"MEGJEGYZ2", "8 napon belül"}},
         {{"MEGJEGYZ1", "Átutalással-15"}, {"MEGJEGYZ2", "napon belül"}}, "MEGJEGYZ1='Átutalással'",
         "MEGJEGYZ1='Átutalással-15'", "MEGJEGYZ2", {"0=Átutalással"}, "Megjegyzések: Átutalással | 8 napon belül", 1902,
         {{{"MEGJEGYZ1", "Átutalás"}, {"MEGJEGYZ2", "8 napon belül"}}}},
    };
}


// The register record of a row of the tests, with the rows stored before its rounds; null when
// there is none of that name.
const DeletedRecord *preparedRecord(VoucherFixture &f, const QString &reg)
{
    static const QList<DeletedRecord> all = deletedRecords();
    const auto found = std::find_if(all.begin(), all.end(), [&](const DeletedRecord &r) { return r.reg == reg; });
    if (found == all.end()) return nullptr;
    for (const QVariantMap &row : found->before)
        if (!addRow(f.db(), found->table, row)) return nullptr;
    return &*found;
}

// What the other desk does in a round while the first one waits (the record the newest row of
// its table, at `rowId`): changes it ("Masik <round>"; a rate's buying rate 400 + round
// forints), deletes it from its list, and, deleted and made anew, stores the remade record, or
// the record itself again under its key. Neither takes the freed row id: a row id is never
// given twice.
// The row id of the record the other desk stored after its delete (0: none).
qint64 madeRowId(VoucherFixture &f, const DeletedRecord &r, Meanwhile did)
{
    if (did != Meanwhile::DeletedAndRemade && did != Meanwhile::RemadeUnderItsKey) return 0;
    return f.db().scalar(QStringLiteral("SELECT rowid FROM %1.%2 WHERE %3")
                             .arg(r.schema, r.table, did == Meanwhile::RemadeUnderItsKey ? r.where : r.remadeWhere)).toLongLong();
}

void otherDeskMeanwhile(VoucherFixture &f, Desk &other, const DeletedRecord &r, Meanwhile did, int round)
{
    const QString table = r.schema + u'.' + r.table;
    const auto count = [&](const QString &where) {
        return f.db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    };
    if (did == Meanwhile::Changed) {
        const QVariant value = r.changedColumn == u"VETELI" ? QVariant(qlonglong(Money::fromInt(400 + round).units()))
                                                            : QVariant(QStringLiteral("Masik %1").arg(round));
        QVERIFY(f.db().exec(QStringLiteral("UPDATE %1 SET %2=? WHERE %3").arg(table, r.changedColumn, r.where), {value}));
    }
    if (did == Meanwhile::Deleted || did == Meanwhile::DeletedAndRemade || did == Meanwhile::RemadeUnderItsKey) {
        const QString remove = QStringLiteral("remove %1 %2").arg(r.reg == u"currency" ? QStringLiteral("currency") : r.reg, r.shown.join(u' '));
        QCOMPARE(other.ask(remove), QStringLiteral("ASKED %1").arg(r.question));
        QCOMPARE(other.ask(QStringLiteral("answer 6")), QStringLiteral("TOLD -"));
        QCOMPARE(count(r.where), 0);
    }
    if (did == Meanwhile::DeletedAndRemade || did == Meanwhile::RemadeUnderItsKey) {
        QVERIFY(addRow(f.db(), r.table, did == Meanwhile::RemadeUnderItsKey ? r.record : r.remade));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(table)).toLongLong(), madeRowId(f, r, did));
    }
}
} // namespace

void TestTwoDesks::deleteAsSeen_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<int>("meanwhile");
    const QList<std::pair<Meanwhile, const char *>> kinds{{Meanwhile::Nothing, "nothing else"},
                                                          {Meanwhile::DeletedAndRemade, "deleted and made anew on the other desk"},
                                                          {Meanwhile::Changed, "changed on the other desk"},
                                                          {Meanwhile::Deleted, "already deleted on the other desk"},
                                                          {Meanwhile::RemadeUnderItsKey, "deleted and stored anew under its key on the other desk"}};
    QStringList regs;
    for (const DeletedRecord &r : deletedRecords()) regs << r.reg;
    regs << QStringLiteral("definition") << QStringLiteral("voucher");
    for (const QString &reg : std::as_const(regs))
        for (const auto &k : kinds)
            if (reg != u"definition" || k.first != Meanwhile::RemadeUnderItsKey)
                QTest::addRow("%s, %s", qPrintable(reg), k.second) << reg << int(k.first);
}

// A delete asked on one desk, answered Yes only after the other desk did something with the
// record (nothing, deleted it and stored another record, changed it, deleted it, or deleted it
// and stored it anew as it was, the table's highest row again), round after round, for every
// register and for vouchers. The delete removes the record asked about only when it still
// stands as asked; otherwise nothing changes and the first desk is told 9005 naming the record
// and what the other desk did ("törölték" for a record gone; "módosították" for one changed;
// "törölték, majd újra felvették" for one stored anew under its key, though on the row where a
// freed row id would be given). By hand: the record asked about is gone after the plain delete
// and after the other desk's delete; the remade record, and the record stored anew, stand on a
// row id above the one deleted; the changed record stands with the other desk's value.
// Vouchers: D1 of 1 000 on 521; the other desk's change books it at 2 500; deleted, D2 of 300
// takes its place and D1 is stored anew at 700, told "törölték, majd újra felvették"; deleted
// and stored anew as it was at 1 000, told the same; so 521 holds 0, 1 000, 2 500, 0 and
// 1 000 after the rounds.
void TestTwoDesks::deleteAsSeen()
{
    QFETCH(QString, reg);
    QFETCH(int, meanwhile);
    const Meanwhile did = Meanwhile(meanwhile);
    Desk desks[2];
    for (Desk &d : desks) QVERIFY(d.start(m_f->root.path()));
    Desk &asking = desks[0], &other = desks[1];
    const QString gone = QStringLiteral("a kérdés óta egy másik munkahelyen törölték; nem változott semmi.");
    const QString changed = QStringLiteral("a kérdés óta egy másik munkahelyen módosították; nem változott semmi.");
    const QString remade = QStringLiteral("a kérdés óta egy másik munkahelyen törölték, majd újra felvették; nem változott semmi.");
    const auto answerYes = [](Desk &d) { return d.ask(QStringLiteral("answer 6")); };
    constexpr int DeleteRounds = 10;

    if (reg == u"voucher") {
        TCegAdatok file(m_f->gear.CompanyPath());
        QVERIFY(file.Load());
        file.Rec.FizikaiTorles = true;   // the browser deletes vouchers for good
        QVERIFY(file.Save(TDataChange::CompanyData));
        const QString key = QStringLiteral("2025 VE D1");
        for (int round = 0; round < DeleteRounds; ++round) {
            QVERIFY(StoreDatedVoucher(*m_f, "VE", "D1", QDate(2025, 3, 10), {postingLine("521", "384", 1000)}));
            QCOMPARE(asking.ask(QStringLiteral("remove voucher ") + key), QStringLiteral("ASKED 2013"));
            if (did == Meanwhile::Changed) QCOMPARE(other.ask(QStringLiteral("reprice ") + key + QStringLiteral(" 2500")), QStringLiteral("REPRICED"));
            if (did == Meanwhile::Deleted || did == Meanwhile::DeletedAndRemade || did == Meanwhile::RemadeUnderItsKey)
                QCOMPARE(other.ask(QStringLiteral("delete ") + key), QStringLiteral("DELETED"));
            // D1 stored anew as it was, its rows the tables' highest again.
            if (did == Meanwhile::RemadeUnderItsKey)
                QVERIFY(StoreDatedVoucher(*m_f, "VE", "D1", QDate(2025, 3, 10), {postingLine("521", "384", 1000)}));
            if (did == Meanwhile::DeletedAndRemade) {
                // D2 stored first takes D1's freed rows; D1 stored anew stands on rows of its own.
                QVERIFY(StoreDatedVoucher(*m_f, "VE", "D2", QDate(2025, 3, 11), {postingLine("521", "384", 300)}));
                QVERIFY(StoreDatedVoucher(*m_f, "VE", "D1", QDate(2025, 3, 12), {postingLine("521", "384", 700)}));
            }
            const QString told = answerYes(asking);
            if (did == Meanwhile::Nothing) {
                QCOMPARE(told, QStringLiteral("TOLD -"));
            } else {
                const bool madeAnew = did == Meanwhile::DeletedAndRemade || did == Meanwhile::RemadeUnderItsKey;
                QVERIFY2(told.startsWith(u"TOLD 9005 ") && told.contains(QStringLiteral("Bizonylat: 2025|VE|D1"))
                             && told.contains(did == Meanwhile::Deleted ? gone : madeAnew ? remade : changed),
                         qPrintable(told));
            }
            // By hand: D1 anew 700 beside D2's 300 makes 1 000; D1 anew as it was 1 000.
            const Money left = did == Meanwhile::Changed ? Ft(2500) : did == Meanwhile::Nothing || did == Meanwhile::Deleted ? Ft(0) : Ft(1000);
            QCOMPARE(sum(QStringLiteral("T.TARTOZIK='521'")), left);
            QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM='D1'")), did == Meanwhile::Nothing || did == Meanwhile::Deleted ? 0 : 1);
            // The next round starts on a voucher D1 of its own.
            for (const char *table : {"BizonylatTetelek", "BizonylatAFAK", "BizonylatFej"})
                QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM main.%1 WHERE BIZONYSZAM IN ('D1', 'D2')").arg(QLatin1String(table))));
        }
        return;
    }

    if (reg == u"definition") {
        // The transfer definition 88 as its editor shows it, deleted from the editor.
        for (int round = 0; round < DeleteRounds; ++round) {
            storeDefinition(QStringLiteral("88"));
            const QString seen = QStringLiteral("ASKED Költségek átvezetése");
            QCOMPARE(asking.ask(QStringLiteral("definition ask 88")), seen);
            if (did != Meanwhile::Nothing) QCOMPARE(other.ask(QStringLiteral("definition ask 88")), seen);
            if (did == Meanwhile::Changed) QCOMPARE(other.ask(QStringLiteral("definition store Masik%1").arg(round)), QStringLiteral("STORED"));
            if (did == Meanwhile::Deleted || did == Meanwhile::DeletedAndRemade)
                QCOMPARE(other.ask(QStringLiteral("definition delete")), QStringLiteral("DELETED"));
            if (did == Meanwhile::DeletedAndRemade) {
                QCOMPARE(other.ask(QStringLiteral("definition ask 88")), QStringLiteral("ASKED -"));
                QCOMPARE(other.ask(QStringLiteral("definition store Ujra%1").arg(round)), QStringLiteral("STORED"));
            }
            const QString told = asking.ask(QStringLiteral("definition delete"));
            if (did == Meanwhile::Nothing) {
                QCOMPARE(told, QStringLiteral("DELETED"));
                QCOMPARE(definition(QStringLiteral("88")), QStringList());
                continue;
            }
            QVERIFY2(told.startsWith(u"REFUSED 9005 ") && told.contains(QStringLiteral("Átvezetés: 88"))
                         && told.contains(did == Meanwhile::Deleted ? gone : changed),
                     qPrintable(told));
            const QStringList line{QStringLiteral("52/582/389")};
            QCOMPARE(definition(QStringLiteral("88")), did == Meanwhile::Deleted ? QStringList()
                                                       : QStringList{(did == Meanwhile::Changed ? QStringLiteral("Masik%1") : QStringLiteral("Ujra%1")).arg(round)} + line);
        }
        return;
    }

    const DeletedRecord *found = preparedRecord(*m_f, reg);
    QVERIFY(found);
    const DeletedRecord &r = *found;
    const QString table = r.schema + u'.' + r.table;
    const auto count = [&](const QString &where) {
        return m_f->db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    };
    const QString remove = QStringLiteral("remove %1 %2").arg(r.reg == u"currency" ? QStringLiteral("currency") : r.reg, r.shown.join(u' '));
    for (int round = 0; round < DeleteRounds; ++round) {
        // The record asked about is the table's newest row.
        QVERIFY(addRow(m_f->db(), r.table, r.record));
        const qint64 rowId = m_f->db().scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(table, r.where)).toLongLong();
        QVERIFY(rowId > 0);
        QCOMPARE(m_f->db().scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(table)).toLongLong(), rowId);
        QCOMPARE(asking.ask(remove), QStringLiteral("ASKED %1").arg(r.question));
        const QString newValue = QStringLiteral("Masik %1").arg(round);
        otherDeskMeanwhile(*m_f, other, r, did, round);
        if (QTest::currentTestFailed()) return;
        const QString told = answerYes(asking);
        if (did == Meanwhile::Nothing) QCOMPARE(told, QStringLiteral("TOLD -"));
        else
            QVERIFY2(told.startsWith(u"TOLD 9005 ") && told.contains(r.named)
                         && told.contains(did == Meanwhile::Changed ? changed : did == Meanwhile::RemadeUnderItsKey ? remade : gone),
                     qPrintable(told));
        // By hand: asked-about record gone unless the other desk changed it or stored it anew;
        // the remade one stands, on a row id never given before.
        QCOMPARE(count(r.where), did == Meanwhile::Changed || did == Meanwhile::RemadeUnderItsKey ? 1 : 0);
        if (did == Meanwhile::Changed && r.changedColumn != u"VETELI")
            QCOMPARE(m_f->db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(r.changedColumn, table, r.where)).toString(), newValue);
        QCOMPARE(count(r.remadeWhere), did == Meanwhile::DeletedAndRemade ? 1 : 0);
        if (const qint64 made = madeRowId(*m_f, r, did); did == Meanwhile::DeletedAndRemade || did == Meanwhile::RemadeUnderItsKey)
            QVERIFY2(made > rowId, qPrintable(QStringLiteral("stored anew on row %1, the record deleted stood on %2").arg(made).arg(rowId)));
        // The next round starts on the record alone.
        QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 OR %3").arg(table, r.where, r.remadeWhere)));
    }
}

void TestTwoDesks::pickEditViewAsSeen_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("meanwhile");
    const QList<std::pair<Meanwhile, const char *>> kinds{{Meanwhile::Nothing, "nothing else"},
                                                          {Meanwhile::DeletedAndRemade, "deleted and made anew on the other desk"},
                                                          {Meanwhile::Changed, "changed on the other desk"},
                                                          {Meanwhile::Deleted, "deleted on the other desk"},
                                                          {Meanwhile::RemadeUnderItsKey, "deleted and stored anew under its key on the other desk"}};
    // The registers whose list shows F10.
    const QStringList viewed{"partner", "site", "account", "journal", "vattype", "rate", "event", "note"};
    for (const DeletedRecord &r : deletedRecords()) {
        for (const char *action : {"pick", "edit", "view"}) {
            // The currency list is a line a currency, picked by its code; its rates are the rate rows.
            if (r.reg == u"currency" && action != QLatin1String("pick")) continue;
            if (action == QLatin1String("view") && !viewed.contains(r.reg)) continue;
            for (const auto &k : kinds) QTest::addRow("%s, %s, %s", qPrintable(r.reg), action, k.second) << r.reg << action << int(k.first);
        }
    }
}

// A register's list stands on a row on one desk (a picker for Enter, the maintenance list for
// F4 and F10); the other desk then does something with the record (nothing, deletes it and
// stores another record, changes it, deletes it, or deletes it and stores it anew as it was,
// the table's highest row again), round after round. Enter hands over, and F4 and F10 open,
// the record the user stood on while it stands as the list showed it; otherwise nothing is
// handed over or opened, and the desk is told naming the row as the list showed it: 9002
// "törölték" for a row gone, "törölték, majd újra felvették" for one stored anew under its key
// (a row id is never given twice, so the record stored anew is never the one listed), 9005
// "módosították" for one changed.
void TestTwoDesks::pickEditViewAsSeen()
{
    QFETCH(QString, reg);
    QFETCH(QString, action);
    QFETCH(int, meanwhile);
    const Meanwhile did = Meanwhile(meanwhile);
    Desk desks[2];
    for (Desk &d : desks) QVERIFY(d.start(m_f->root.path()));
    Desk &standing = desks[0], &other = desks[1];
    const QString gone = QStringLiteral("a lista olvasása óta egy másik munkahelyen törölték; nem történt semmi.");
    const QString changed = QStringLiteral("a lista olvasása óta egy másik munkahelyen módosították; nem történt semmi.");
    const QString remade = QStringLiteral("a lista olvasása óta egy másik munkahelyen törölték, majd újra felvették; nem történt semmi.");
    constexpr int Rounds = 5;
    const DeletedRecord *found = preparedRecord(*m_f, reg);
    QVERIFY(found);
    const DeletedRecord &r = *found;
    const QString table = r.schema + u'.' + r.table;
    const auto count = [&](const QString &where) {
        return m_f->db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    };
    QStringList texts;
    for (const QString &m : r.shown) texts << (m.contains(u'=') ? m.section(u'=', 1) : m);
    const QString chosen = texts.join(u' ');
    const QString stand = QStringLiteral("stand %1 %2 %3").arg(action, reg, r.shown.join(u' '));
    for (int round = 0; round < Rounds; ++round) {
        QVERIFY(addRow(m_f->db(), r.table, r.record));
        const qint64 rowId = m_f->db().scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(table, r.where)).toLongLong();
        QCOMPARE(m_f->db().scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(table)).toLongLong(), rowId);
        QCOMPARE(standing.ask(stand), QStringLiteral("STANDING"));
        otherDeskMeanwhile(*m_f, other, r, did, round);
        if (QTest::currentTestFailed()) return;
        const QString told = standing.ask(QStringLiteral("act"));
        if (did == Meanwhile::Nothing) {
            QCOMPARE(told, (action == u"pick" ? QStringLiteral("PICKED ") : QStringLiteral("OPENED ")) + chosen);
        } else {
            const bool asChanged = did == Meanwhile::Changed;
            QVERIFY2(told.startsWith(asChanged ? QStringLiteral("TOLD 9005 ") : QStringLiteral("TOLD 9002 "))
                         && told.contains(asChanged ? changed : did == Meanwhile::RemadeUnderItsKey ? remade : gone)
                         && told.contains(texts.first()),
                     qPrintable(told));
        }
        // Nothing was written by the standing desk: the other desk's record stands as it left it.
        QCOMPARE(count(r.where), did == Meanwhile::Nothing || did == Meanwhile::Changed || did == Meanwhile::RemadeUnderItsKey ? 1 : 0);
        QCOMPARE(count(r.remadeWhere), did == Meanwhile::DeletedAndRemade ? 1 : 0);
        if (const qint64 made = madeRowId(*m_f, r, did); did == Meanwhile::DeletedAndRemade || did == Meanwhile::RemadeUnderItsKey)
            QVERIFY2(made > rowId, qPrintable(QStringLiteral("stored anew on row %1, the record deleted stood on %2").arg(made).arg(rowId)));
        QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 OR %3").arg(table, r.where, r.remadeWhere)));
    }
}

namespace {

// What the other desk did to the duplicate partners while the removal's question stood open.
enum class DuplicatesMeanwhile {
    Nothing,
    Changed,            // a listed duplicate changed and stored
    Deleted,            // a listed duplicate deleted from the other desk's list
    DeletedAndRemade,   // ... and a new partner stored (on a row id of its own)
    VoucherMade,        // a voucher naming the duplicated code and site stored
    KeptDeleted,        // the first row of the code and site, which the removal keeps, deleted
};

} // namespace

void TestTwoDesks::duplicatePartnersAsListed_data()
{
    QTest::addColumn<int>("meanwhile");
    QTest::newRow("nothing else") << int(DuplicatesMeanwhile::Nothing);
    QTest::newRow("a duplicate changed on the other desk") << int(DuplicatesMeanwhile::Changed);
    QTest::newRow("a duplicate deleted on the other desk") << int(DuplicatesMeanwhile::Deleted);
    QTest::newRow("a duplicate deleted and another partner stored on the other desk") << int(DuplicatesMeanwhile::DeletedAndRemade);
    QTest::newRow("a voucher naming the code stored on the other desk") << int(DuplicatesMeanwhile::VoucherMade);
    QTest::newRow("the row kept deleted on the other desk") << int(DuplicatesMeanwhile::KeptDeleted);
}

// The removal of duplicate partners asked on one desk, answered Yes only after the other desk
// did something with the rows listed, round after round. The partners, stored in this order:
// PDA/1 "Fiók" and "Fiókja", PD/0 "Első", "Második" and "Harmadik" (the newest row). The
// removal keeps the first row of each code and site and deletes the others only as listed. By
// hand, the rows left:
//   nothing else, or a voucher naming PD/0:  PD/0 Első, PDA/1 Fiók (three rows deleted, each
//                                            named; the voucher's PD/0 is Első's)
//   Harmadik changed to Harmadik2:          PD/0 Első, PD/0 Harmadik2, PDA/1 Fiók
//   Harmadik deleted on the other desk:     PD/0 Első, PDA/1 Fiók
//   ... and PE/0 Új stored after it:        PD/0 Első, PDA/1 Fiók, PE/0 Új
//   Első deleted on the other desk:         PD/0 Második, PD/0 Harmadik, PDA/1 Fiók (PD/0 keeps
//                                            both its rows: deleting them would lose it)
// Each row listed and left is named in 9005 with what happened; only the rows deleted are
// said deleted.
void TestTwoDesks::duplicatePartnersAsListed()
{
    QFETCH(int, meanwhile);
    const DuplicatesMeanwhile did = DuplicatesMeanwhile(meanwhile);
    Desk desks[2];
    for (Desk &d : desks) QVERIFY(d.start(m_f->root.path()));
    Desk &asking = desks[0], &other = desks[1];
    const QString rows = QStringLiteral("SELECT group_concat(PARTNER || '/' || TELEPHELY || ' ' || NEV, ', ') FROM "
                                        "(SELECT * FROM main.PartnerTorzs WHERE PARTNER IN ('PD', 'PDA', 'PE') "
                                        "ORDER BY PARTNER, TELEPHELY, NEV)");
    const QString deletedPd = QStringLiteral("0 Duplikált partner : PD  TH:0");
    const QString deletedPda = QStringLiteral("0 Duplikált partner : PDA  TH:1");
    constexpr int DuplicateRounds = 5;
    for (int round = 0; round < DuplicateRounds; ++round) {
        for (const auto &[code, site, name] : {std::tuple{"PDA", 1, "Fiók"}, std::tuple{"PDA", 1, "Fiókja"}, std::tuple{"PD", 0, "Első"},
                                                std::tuple{"PD", 0, "Második"}, std::tuple{"PD", 0, "Harmadik"}})
            QVERIFY(addRow(m_f->db(), QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", code}, {"TELEPHELY", site}, {"NEV", QString::fromUtf8(name)}}));
        const qint64 newest = m_f->db().scalar(QStringLiteral("SELECT max(rowid) FROM main.PartnerTorzs")).toLongLong();
        QCOMPARE(m_f->db().scalar(QStringLiteral("SELECT NEV FROM main.PartnerTorzs WHERE rowid=?"), {newest}).toString(),
                 QStringLiteral("Harmadik"));

        QCOMPARE(asking.ask(QStringLiteral("dedupe")), QStringLiteral("ASKED 9993"));
        switch (did) {
        case DuplicatesMeanwhile::Nothing: break;
        case DuplicatesMeanwhile::Changed:
            QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.PartnerTorzs SET NEV='Harmadik2' WHERE rowid=?"), {newest}));
            break;
        case DuplicatesMeanwhile::Deleted:
        case DuplicatesMeanwhile::DeletedAndRemade:
        case DuplicatesMeanwhile::KeptDeleted: {
            const QString name = did == DuplicatesMeanwhile::KeptDeleted ? QStringLiteral("Első") : QStringLiteral("Harmadik");
            QCOMPARE(other.ask(QStringLiteral("remove partner 0=PD 2=") + name), QStringLiteral("ASKED 1404"));
            QCOMPARE(other.ask(QStringLiteral("answer 6")), QStringLiteral("TOLD -"));
            if (did == DuplicatesMeanwhile::DeletedAndRemade) {
                QVERIFY(addRow(m_f->db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "PE"}, {"TELEPHELY", 0}, {"NEV", "Új"}}));
                QVERIFY(m_f->db().scalar(QStringLiteral("SELECT rowid FROM main.PartnerTorzs WHERE PARTNER='PE'")).toLongLong() > newest);
            }
            break;
        }
        case DuplicatesMeanwhile::VoucherMade: {
            TBizonylatTetelRecord line = postingLine("311", "911", 1000);
            line.PARTNER = QStringLiteral("PD");
            line.TELEPHELY = 0;
            QVERIFY(StoreDatedVoucher(*m_f, "VE", "DP1", QDate(2025, 3, 10), {line}));
            break;
        }
        }
        const QString told = asking.ask(QStringLiteral("answer 6"));
        QString left, expectTold;
        const QString listed = QStringLiteral("9005 A keresett adat nem áll rendelkezésre, feltehetőleg időközben törölték, vagy valaki "
                                              "módosítja azt! (Duplikált partner: PD  TH:0 (%1) - %2)");
        switch (did) {
        case DuplicatesMeanwhile::Nothing:
        case DuplicatesMeanwhile::VoucherMade:
            left = QStringLiteral("PD/0 Első, PDA/1 Fiók");
            expectTold = QStringList{deletedPd, deletedPd, deletedPda}.join(QStringLiteral(" | "));
            break;
        case DuplicatesMeanwhile::Changed:
            left = QStringLiteral("PD/0 Első, PD/0 Harmadik2, PDA/1 Fiók");
            expectTold = QStringList{deletedPd, deletedPda,
                                     listed.arg(QStringLiteral("Harmadik"),
                                                QStringLiteral("a kérdés óta egy másik munkahelyen módosították; nem törlődött."))}
                             .join(QStringLiteral(" | "));
            break;
        case DuplicatesMeanwhile::Deleted:
            left = QStringLiteral("PD/0 Első, PDA/1 Fiók");
            expectTold = QStringList{deletedPd, deletedPda,
                                     listed.arg(QStringLiteral("Harmadik"), QStringLiteral("a kérdés óta egy másik munkahelyen törölték."))}
                             .join(QStringLiteral(" | "));
            break;
        case DuplicatesMeanwhile::DeletedAndRemade:
            left = QStringLiteral("PD/0 Első, PDA/1 Fiók, PE/0 Új");
            expectTold = QStringList{deletedPd, deletedPda,
                                     listed.arg(QStringLiteral("Harmadik"), QStringLiteral("a kérdés óta egy másik munkahelyen törölték."))}
                             .join(QStringLiteral(" | "));
            break;
        case DuplicatesMeanwhile::KeptDeleted: {
            left = QStringLiteral("PD/0 Harmadik, PD/0 Második, PDA/1 Fiók");
            const QString why = QStringLiteral("a megmaradó sorát (PD  TH:0 (Első)) a kérdés óta egy másik munkahelyen törölték; "
                                               "ez a sor nem törlődött, hogy a partner el ne vesszen.");
            expectTold = QStringList{deletedPda, listed.arg(QStringLiteral("Második"), why), listed.arg(QStringLiteral("Harmadik"), why)}
                             .join(QStringLiteral(" | "));
            break;
        }
        }
        QCOMPARE(told, QStringLiteral("TOLD ") + expectTold);
        QCOMPARE(m_f->db().scalar(rows).toString(), left);
        // No partner a voucher names is lost: the voucher's code and site keep one row.
        if (did == DuplicatesMeanwhile::VoucherMade) {
            QCOMPARE(m_f->count(QStringLiteral("BizonylatTetelek"), QStringLiteral("BIZONYSZAM='DP1' AND PARTNER='PD' AND TELEPHELY=0")), 1);
            QCOMPARE(m_f->count(QStringLiteral("PartnerTorzs"), QStringLiteral("PARTNER='PD' AND TELEPHELY=0")), 1);
        }
        // The next round starts on the rows alone.
        for (const char *table : {"BizonylatTetelek", "BizonylatAFAK", "BizonylatFej"})
            QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM main.%1 WHERE BIZONYSZAM='DP1'").arg(QLatin1String(table))));
        QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM main.PartnerTorzs WHERE PARTNER IN ('PD', 'PDA', 'PE')")));
    }
}

QTEST_MAIN(TestTwoDesks)
#include "tst_twodesks.moc"
