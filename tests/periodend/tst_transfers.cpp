// Transfer run: the line computation against hand-worked cases (leaf walk, transfer account,
// rounding to thousands with its gain and loss lines), and runs on a fixture company: the
// voucher and register row stored together and checked row by row, a repeated period asking
// before a second voucher, a closed month, a taken number and a definition naming a deleted
// account storing nothing, a year far ahead accepted.
#include "periodend/periodlock.h"
#include "periodend/transferdefs.h"
#include "periodend/transferrun.h"

#include "data/ledger.h"
#include "data/templates.h"
#include "postedlines.h"
#include "reportfixture.h"

#include <QProcess>
#include <QtTest>

using namespace periodend;

namespace {

TAKodSorRecord defLine(const QString &what, const QString &to, const QString &via = QString(), bool round = false,
                       const QString &gain = QString(), const QString &loss = QString())
{
    TAKodSorRecord l;
    TAKodSorok::ClearRecord(l);
    l.MIT = what;
    l.MIRE = to;
    l.ATVSZAMLA = via;
    l.SZOVEG = QStringLiteral("Átvezetés");
    l.KEREKITES = round;
    l.NYERESEG = gain;
    l.VESZTESEG = loss;
    return l;
}

// A small chart: 5 and 51 are nodes, 511, 512 and 5191 leaves (5191 hangs two levels below 51
// with no 519 between: never visited), 581, 969, 869 and 389 leaves.
TTransferChart smallChart()
{
    static const QStringList nodes{"5", "51"};
    static const QStringList leaves{"511", "512", "5191", "581", "969", "869", "389"};
    return {[](const QString &a) { return nodes.contains(a) || leaves.contains(a); },
            [](const QString &a) { return nodes.contains(a); }};
}

TDefinitionChart smallChartOfDefinitions()
{
    static const QStringList nodes{"5", "51", "52", "58"};
    static const QStringList leaves{"511", "512", "581", "582", "969", "869", "389"};
    return {[](const QString &a) { return nodes.contains(a) || leaves.contains(a); },
            [](const QString &a) { return nodes.contains(a); }};
}

QStringList texts(const QVector<TTransferPosting> &lines)
{
    QStringList out;
    for (const TTransferPosting &l : lines)
        out << QStringLiteral("%1/%2 %3").arg(l.Debit, l.Credit, l.Amount.toPlainString(0));
    return out;
}


} // namespace

class TestTransfers : public QObject {
    Q_OBJECT

private slots:
    void roundToThousands_data();
    void roundToThousands();
    void lines_data();
    void lines();
    void definitionRules_data();
    void definitionRules();
    void parentCodes();

    void init();
    void cleanup() { m_f.reset(); }
    void runStoresVoucherAndRegister();
    void repeatedPeriodAsks_data();
    void repeatedPeriodAsks();
    void runStoredSinceTheQuestionAsksInTheWrite_data();
    void runStoredSinceTheQuestionAsksInTheWrite();
    void twoDesksAtOnceStoreOneTransfer_data();
    void twoDesksAtOnceStoreOneTransfer();
    void nothingToTransfer();
    void openingAndClosingMonths_data();
    void openingAndClosingMonths();
    void closedMonthStoresNothing();
    void takenNumberRefused();
    void deletedAccountRefused();
    void inputChecks_data();
    void inputChecks();
    void definitionNotes();

private:
    TTransferParams params() const;
    void storeDefinition(const QString &code, const QVector<TAKodSorRecord> &lines);
    std::unique_ptr<VoucherFixture> m_f;
};

void TestTransfers::roundToThousands_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rounded");
    QTest::newRow("1 400 down") << "1400" << "1000";
    // The old rule (add 0.51 thousand, cut) gave 2 000 here; half away from zero gives 1 000.
    QTest::newRow("1 490 down (old rule: up)") << "1490" << "1000";
    QTest::newRow("1 500 half up") << "1500" << "2000";
    QTest::newRow("1 499,9999 down") << "1499.9999" << "1000";
    QTest::newRow("credit -1 500 away from zero") << "-1500" << "-2000";
    QTest::newRow("credit -1 400") << "-1400" << "-1000";
    QTest::newRow("below half a thousand") << "499" << "0";
}

void TestTransfers::roundToThousands()
{
    QFETCH(QString, amount);
    QFETCH(QString, rounded);
    Money a, r;
    QVERIFY(Money::parse(amount, &a));
    QVERIFY(Money::parse(rounded, &r));
    QCOMPARE(RoundToThousands(a).units(), r.units());
}

void TestTransfers::lines_data()
{
    QTest::addColumn<QVector<TAKodSorRecord>>("definition");
    QTest::addColumn<QStringList>("expected");
    // Balances: 511 debit 1 400, 512 credit 1 400, 5191 debit 7 000 (never reached), 51 total 7 000.
    QTest::newRow("leaf debit 1 400 rounded: loss 400")
        << QVector<TAKodSorRecord>{defLine("511", "581", {}, true, "969", "869")}
        << QStringList{"581/511 1400", "869/581 400"};
    QTest::newRow("leaf credit 1 400 rounded: gain 400")
        << QVector<TAKodSorRecord>{defLine("512", "581", {}, true, "969", "869")}
        << QStringList{"512/581 1400", "581/969 400"};
    QTest::newRow("node walked in digit order, not two levels down")
        << QVector<TAKodSorRecord>{defLine("5", "581")}
        << QStringList{"581/511 1400", "512/581 1400"};
    QTest::newRow("transfer account: prefix total, no rounding")
        << QVector<TAKodSorRecord>{defLine("51", "581", "389", true, "969", "869")}
        << QStringList{"581/389 7000"};
    QTest::newRow("missing account posts nothing") << QVector<TAKodSorRecord>{defLine("513", "581")} << QStringList{};
}

void TestTransfers::lines()
{
    QFETCH(QVector<TAKodSorRecord>, definition);
    QFETCH(QStringList, expected);
    const TTransferBalance balance = [](const QString &a) {
        if (a == u"511") return Money::fromInt(1400);
        if (a == u"512") return Money::fromInt(-1400);
        if (a == u"5191") return Money::fromInt(7000);
        if (a == u"51" || a == u"5") return Money::fromInt(7000);
        return Money();
    };
    QCOMPARE(texts(ComputeTransferLines(definition, smallChart(), balance)), expected);
}

void TestTransfers::definitionRules_data()
{
    QTest::addColumn<QVector<TAKodSorRecord>>("definition");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("fits") << QVector<TAKodSorRecord>{defLine("51", "581", {}, true, "969", "869"), defLine("52", "582", "389"),
                                                     defLine("", "")}
                          << -1 << 0 << QString();
    QTest::newRow("only an empty line") << QVector<TAKodSorRecord>{defLine("", ""), defLine("", "")} << -1 << 0
                                        << "Nem töltött ki egyetlen sort sem!";
    QTest::newRow("account with its sub-account, on the shorter one")
        << QVector<TAKodSorRecord>{defLine("581", "389"), defLine("58", "389")} << 1 << int(TTransferColumn::Mit)
        << "A számlának egy alábontott számlája is szerepel!";
    QTest::newRow("same account twice") << QVector<TAKodSorRecord>{defLine("581", "389"), defLine("581", "389")} << 0
                                        << int(TTransferColumn::Mit) << "Ez a számla már szerepel a felsosorolásban!";
    QTest::newRow("unknown Mire") << QVector<TAKodSorRecord>{defLine("581", "5888")} << 0 << int(TTransferColumn::Mire)
                                  << "Valós számlát kell megadnia!";
    QTest::newRow("node Mire") << QVector<TAKodSorRecord>{defLine("581", "51")} << 0 << int(TTransferColumn::Mire)
                               << "Csomóponti számlát nem adhat meg a \"Mire\" oszlopban!";
    QTest::newRow("rounding without loss account")
        << QVector<TAKodSorRecord>{defLine("581", "389", {}, true, "969", "")} << 0 << int(TTransferColumn::Loss)
        << "Meg kell adnia egy valós számlát!";
    QTest::newRow("rounding with a transfer account")
        << QVector<TAKodSorRecord>{defLine("581", "389", "582", true, "969", "869")} << 0 << int(TTransferColumn::Rounding)
        << "Nem adhat meg kerekítést, ha megadta az átvezetési számlát!";
}

void TestTransfers::definitionRules()
{
    QFETCH(QVector<TAKodSorRecord>, definition);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    DropTrailingEmptyLines(definition);
    const TTransferDefinitionCheck c = CheckTransferDefinitionLines(definition, smallChartOfDefinitions());
    QCOMPARE(c.Text, text);
    QCOMPARE(c.Row, row);
    if (!text.isEmpty()) QCOMPARE(int(c.Column), column);
}

void TestTransfers::parentCodes()
{
    const QStringList stored{"1", "11"};
    const auto exists = [&](const QString &c) { return stored.contains(c); };
    QVERIFY(ParentCodesExist("12", exists));
    QVERIFY(ParentCodesExist("7", exists));
    QVERIFY(!ParentCodesExist("22", exists));
    QVERIFY(!ParentCodesExist("123", exists));
    QVERIFY(IsTransferCode("123456"));
    QVERIFY(!IsTransferCode("12a"));
    QVERIFY(!IsTransferCode("1234567"));
}

// ---- runs on the fixture company ---------------------------------------------------------------

// 2025: material 1 400 (511) in March, services 2 600 (521) in April, 300 (521) in December.
void TestTransfers::init()
{
    m_f = std::make_unique<VoucherFixture>();
    QVERIFY(m_f->opened);
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("VE"), QStringLiteral("E1"), QDate(2025, 3, 10), {postingLine("511", "4541", 1400)}}));
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("VE"), QStringLiteral("E2"), QDate(2025, 4, 10), {postingLine("521", "384", 2600)}}));
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("VE"), QStringLiteral("E3"), QDate(2025, 12, 10), {postingLine("521", "384", 300)}}));
    storeDefinition(QStringLiteral("77"), {defLine("51", "581", {}, true, "969", "869"), defLine("52", "582", "389")});
}

void TestTransfers::storeDefinition(const QString &code, const QVector<TAKodSorRecord> &lines)
{
    TAKodBuffer buffer(&m_f->gear.DB_AKodFej, &m_f->gear.DB_AKodSor);
    TAKodFejRecord h;
    h.KOD = code;
    h.SZOVEG = QStringLiteral("Költségek átvezetése");
    buffer.SetHeader(h);
    for (const TAKodSorRecord &l : lines) buffer.AddLine(l);
    QVERIFY(buffer.Save());
}

TTransferParams TestTransfers::params() const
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
    p.Print = false;
    return p;
}

void TestTransfers::runStoresVoucherAndRegister()
{
    const TTransferResult r = PerformTransfer(params());
    QCOMPARE(int(r.Outcome), int(TTransferOutcome::Stored));
    QVERIFY(!r.Number.isEmpty());
    // The December posting lies outside the window.
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", r.Number), (QStringList{"581/511 1400", "869/581 400", "582/389 2600"}));
    const StoredVoucher v = LoadStoredVoucher(*m_f, 2025, "VE", r.Number);
    QCOMPARE(int(v.head.AUTOMATA), TransferAutomaticKind);
    QCOMPARE(v.head.BIZONYKELT, QDate(2025, 11, 30));
    QCOMPARE(v.head.MEGJEGYZ[0].trimmed(), QStringLiteral("Költségek átvezetése"));
    QCOMPARE(v.lines.value(0).SZOVEG.trimmed(), QStringLiteral("Átvezetés"));

    const QVector<TAtvezetesRecord> runs = PerformedTransfers(QStringLiteral("77"));
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].NAPLOJEL.trimmed(), QStringLiteral("VE"));
    QCOMPARE(runs[0].BIZONYSZAM.trimmed(), r.Number);
    QCOMPARE(runs[0].SZUROEV, 2025);
    QCOMPARE(runs[0].HONAP1, 1);
    QCOMPARE(runs[0].HONAP2, 11);
    QCOMPARE(runs[0].TDATUM2, QDate(2025, 11, 30));
    QCOMPARE(runs[0].USERNAME.trimmed(), QStringLiteral("TESZT"));
}

void TestTransfers::repeatedPeriodAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("vouchers");
    QTest::newRow("No stores nothing") << 7 << 1;
    QTest::newRow("Yes posts a second voucher") << 6 << 2;
}

void TestTransfers::repeatedPeriodAsks()
{
    QFETCH(int, answer);
    QFETCH(int, vouchers);
    TNaploRecord journal;
    ReadJournalRecord(2025, QStringLiteral("VE"), journal);
    TTransferParams first = params();
    QVERIFY(ConfirmTransfer(first, journal));
    QCOMPARE(int(PerformTransfer(first).Outcome), int(TTransferOutcome::Stored));
    m_f->seam.clear();

    // A period that only touches the first one on its last day still overlaps.
    TTransferParams again = params();
    again.PerformanceFrom = QDate(2025, 11, 30);
    again.PerformanceTo = QDate(2025, 12, 31);
    m_f->seam.messageAnswers.enqueue(answer);
    const bool go = ConfirmTransfer(again, journal);
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{2908});
    QCOMPARE(go, answer == 6);
    if (go) QCOMPARE(int(PerformTransfer(again).Outcome), int(TTransferOutcome::Stored));
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=13"), vouchers);
    QCOMPARE(m_f->count("Atvezetesek"), vouchers);

    // A period of another year does not ask.
    m_f->seam.clear();
    TTransferParams other = params();
    other.FilterYear = 2026;
    QVERIFY(ConfirmTransfer(other, journal));
    QVERIFY(m_f->seam.messageNumbers().isEmpty());
}

void TestTransfers::runStoredSinceTheQuestionAsksInTheWrite_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("secondLines");
    QTest::newRow("No stores nothing") << int(mv::mrNo) << QStringList();
    // A Yes collects the balances anew: the first run cleared 511 (1 400) into 581, so the 51
    // line has nothing left to move; the 52 line moves 521's 2 600 through 389 again (it never
    // touches 521 itself). Posting 581/511 1 400 a second time would mean stale balances.
    QTest::newRow("Yes runs again from the balances as they stand")
        << int(mv::mrYes) << QStringList{"582/389 2600"};
}

void TestTransfers::runStoredSinceTheQuestionAsksInTheWrite()
{
    QFETCH(int, answer);
    QFETCH(QStringList, secondLines);
    TNaploRecord journal;
    ReadJournalRecord(2025, QStringLiteral("VE"), journal);
    // Both desks are past their questions before either stores.
    TTransferParams first = params(), second = params();
    QVERIFY(ConfirmTransfer(first, journal));
    QVERIFY(ConfirmTransfer(second, journal));
    QVERIFY(m_f->seam.messageNumbers().isEmpty());
    QCOMPARE(int(PerformTransfer(first).Outcome), int(TTransferOutcome::Stored));

    m_f->seam.messageAnswers.enqueue(answer);
    const TTransferResult r = PerformTransfer(second);
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{2908});
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=13"), secondLines.isEmpty() ? 1 : 2);
    QCOMPARE(m_f->count("Atvezetesek"), secondLines.isEmpty() ? 1 : 2);
    if (secondLines.isEmpty()) {
        QCOMPARE(int(r.Outcome), int(TTransferOutcome::Refused));
    } else {
        QCOMPARE(int(r.Outcome), int(TTransferOutcome::Stored));
        QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", r.Number), secondLines);
    }
}

// Two programs run one definition for one period at once, both past ConfirmTransfer before
// either stores (the race two desks meet): each round one voucher and one register row, and
// the other desk is asked 2908 (it answers No). A new definition each round keeps the earlier
// rounds' runs out of the question.
void TestTransfers::twoDesksAtOnceStoreOneTransfer_data()
{
    QTest::addColumn<bool>("repeat");   // a run of the period stands, and both desks answer Yes to 2908
    QTest::newRow("first run") << false;
    QTest::newRow("repeat, both answer Yes") << true;
}

void TestTransfers::twoDesksAtOnceStoreOneTransfer()
{
    QFETCH(bool, repeat);
    const QString desk = QCoreApplication::applicationDirPath() + QStringLiteral("/periodend_desk");
    constexpr int rounds = 6;
    for (int round = 0; round < rounds; ++round) {
        const QString code = QString::number(60 + round);
        storeDefinition(code, {defLine("52", "582", "389")});
        if (repeat) {
            TTransferParams first = params();
            first.Code = code;
            QCOMPARE(int(PerformTransfer(first).Outcome), int(TTransferOutcome::Stored));
        }
        QProcess desks[2];
        auto answer = [](QProcess &d) {
            while (!d.canReadLine())
                if (!d.waitForReadyRead(30000)) return QString();
            return QString::fromLocal8Bit(d.readLine()).trimmed();
        };
        for (QProcess &d : desks) {
            d.start(desk, {m_f->root.path(), QStringLiteral("Dat001/")});
            QVERIFY(d.waitForStarted());
        }
        for (QProcess &d : desks) QCOMPARE(answer(d), QStringLiteral("OPEN"));
        for (QProcess &d : desks)
            d.write(QStringLiteral("confirm %1 2025 1 11%2\n").arg(code, repeat ? QStringLiteral(" yes") : QString()).toLocal8Bit());
        for (QProcess &d : desks) QCOMPARE(answer(d), QStringLiteral("CONFIRMED"));
        for (QProcess &d : desks) d.write("perform\n");
        QStringList outcomes;
        for (QProcess &d : desks) outcomes << answer(d);
        QStringList messages;
        for (QProcess &d : desks) {
            d.write("messages\nquit\n");
            messages << answer(d);
            QVERIFY(d.waitForFinished(30000));
        }
        const int stored = int(outcomes.filter(QStringLiteral("STORED ")).size());
        QVERIFY2(stored == 1, qPrintable(outcomes.join(u',')));
        const int loser = outcomes[0].startsWith(u"STORED ") ? 1 : 0;
        QCOMPARE(outcomes[loser], QStringLiteral("NOTSTORED"));
        // 2908 asked by the confirmation of a repeat too, then again inside the write.
        QCOMPARE(messages[loser], repeat ? QStringLiteral("MESSAGES 2908 2908") : QStringLiteral("MESSAGES 2908"));
        QCOMPARE(messages[1 - loser], repeat ? QStringLiteral("MESSAGES 2908") : QStringLiteral("MESSAGES"));
        // Each stored run moves 521's 2 600 through 389 to 582: one run more than before.
        const int runs = repeat ? 2 : 1;
        QCOMPARE(m_f->count("Atvezetesek", "AKOD=?", {code}), runs);
        QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=13"), (round + 1) * runs);
        QCOMPARE(m_f->db().scalar(QStringLiteral("SELECT SUM(T.FORINTOSSZ) FROM main.BizonylatTetelek T JOIN main.Atvezetesek A "
                                                 "ON A.EV=T.EV AND A.NAPLOJEL=T.NAPLOJEL AND A.BIZONYSZAM=T.BIZONYSZAM "
                                                 "WHERE A.AKOD=? AND T.TARTOZIK='582'"),
                                  {code})
                     .toLongLong(),
                 Money::fromInt(2600).units() * runs);
    }
}

void TestTransfers::nothingToTransfer()
{
    TTransferParams p = params();
    p.PerformanceFrom = QDate(2025, 1, 1);
    p.PerformanceTo = QDate(2025, 2, 28);
    QCOMPARE(int(PerformTransfer(p).Outcome), int(TTransferOutcome::Nothing));
    QCOMPARE(m_f->seam.messages.size(), 1);
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=13"), 0);
    QCOMPARE(m_f->count("Atvezetesek"), 0);
    // No journal number used up.
    QCOMPARE(m_f->db().scalar(QStringLiteral("SELECT SORSZAM FROM main.Naplok WHERE EV=2025 AND NAPLOJEL='VE'")).toInt(), 1);
}

void TestTransfers::openingAndClosingMonths_data()
{
    QTest::addColumn<int>("monthFrom");
    QTest::addColumn<int>("monthTo");
    QTest::addColumn<QStringList>("lines");
    // Opening 511 debit 5 000 on 1 January (NY), closing 511 credit 1 000 on 31 December (Z).
    QTest::newRow("months 1-12 leave both out") << 1 << 12 << QStringList{"581/511 1400", "869/581 400", "582/389 2900"};
    QTest::newRow("months 0-13 take both") << 0 << 13 << QStringList{"581/511 5400", "869/581 400", "582/389 2900"};
    QTest::newRow("month 0 alone: only the opening") << 0 << 0 << QStringList{"581/511 5000"};
}

void TestTransfers::openingAndClosingMonths()
{
    QFETCH(int, monthFrom);
    QFETCH(int, monthTo);
    QFETCH(QStringList, lines);
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("NY"), QStringLiteral("N1"), QDate(2025, 1, 1), {postingLine("511", "491", 5000)}}));
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("Z"), QStringLiteral("Z1"), QDate(2025, 12, 31), {postingLine("493", "511", 1000)}}));
    TTransferParams p = params();
    p.MonthFrom = monthFrom;
    p.MonthTo = monthTo;
    p.PerformanceFrom = TransferMonthStart(2025, monthFrom);
    p.PerformanceTo = TransferMonthEnd(2025, monthTo);
    p.VoucherDate = QDate(2025, 12, 31);
    const TTransferResult r = PerformTransfer(p);
    QCOMPARE(int(r.Outcome), int(TTransferOutcome::Stored));
    QCOMPARE(PostedLineTexts(*m_f, 2025, "VE", r.Number), lines);
}

void TestTransfers::closedMonthStoresNothing()
{
    std::array<bool, 12> months{};
    months[10] = true;
    QVERIFY(ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, months, QDate(2025, 12, 1)).Written);
    QCOMPARE(int(PerformTransfer(params()).Outcome), int(TTransferOutcome::Refused));
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{3151});
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=13"), 0);
    QCOMPARE(m_f->count("Atvezetesek"), 0);
    QCOMPARE(m_f->db().scalar(QStringLiteral("SELECT SORSZAM FROM main.Naplok WHERE EV=2025 AND NAPLOJEL='VE'")).toInt(), 1);
}

void TestTransfers::takenNumberRefused()
{
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.Naplok SET SORSZ_AUTO=0 WHERE EV=2025 AND NAPLOJEL='VE'")));
    TTransferParams p = params();
    p.Number = QStringLiteral("E2");
    QCOMPARE(int(PerformTransfer(p).Outcome), int(TTransferOutcome::Refused));
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{2025});
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=13"), 0);
    QCOMPARE(m_f->count("Atvezetesek"), 0);

    p.Number = QStringLiteral("ATV/1");
    const TTransferResult r = PerformTransfer(p);
    QCOMPARE(int(r.Outcome), int(TTransferOutcome::Stored));
    QCOMPARE(r.Number, QStringLiteral("ATV/1"));
}

void TestTransfers::deletedAccountRefused()
{
    QVERIFY(m_f->db().exec(QStringLiteral("DELETE FROM main.SzlaTukor WHERE EV=2025 AND SZAMLASZAM='582'")));
    QCOMPARE(int(PerformTransfer(params()).Outcome), int(TTransferOutcome::Refused));
    QCOMPARE(m_f->seam.messages.size(), 1);
    QVERIFY(m_f->seam.messages[0].text.contains(QStringLiteral("(582), mely ebben az évben (2025) nem létezik!")));
    QCOMPARE(m_f->count("BizonylatFej", "AUTOMATA=13"), 0);
    QCOMPARE(m_f->count("Atvezetesek"), 0);
}

void TestTransfers::inputChecks_data()
{
    QTest::addColumn<int>("filterYear");
    QTest::addColumn<QDate>("voucherDate");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<int>("field");
    QTest::newRow("fits") << 2025 << QDate(2025, 12, 31) << "VE" << int(TTransferField::None);
    // Years from 2020 on and dates up to the open end are accepted.
    QTest::newRow("far year") << 2150 << QDate(2199, 12, 31) << "VE" << int(TTransferField::Journal);
    QTest::newRow("year 1980") << 1980 << QDate(2025, 12, 31) << "VE" << int(TTransferField::Year);
    QTest::newRow("empty journal") << 2025 << QDate(2025, 12, 31) << "" << int(TTransferField::Journal);
    QTest::newRow("no date") << 2025 << QDate() << "VE" << int(TTransferField::VoucherDate);
}

void TestTransfers::inputChecks()
{
    QFETCH(int, filterYear);
    QFETCH(QDate, voucherDate);
    QFETCH(QString, journal);
    QFETCH(int, field);
    TTransferParams p = params();
    p.FilterYear = filterYear;
    p.VoucherDate = voucherDate;
    p.Journal = journal;
    p.Number = QStringLiteral("ATV1");
    TNaploRecord j;
    ReadJournalRecord(voucherDate.isValid() ? voucherDate.year() : 2025, journal, j);
    // In 2199 the journal does not exist: the year passes and the journal is what is refused.
    QCOMPARE(int(CheckTransferInput(p, j).Field), field);
}

// Every stored change of a definition sends its note after the commit; a refused one none.
void TestTransfers::definitionNotes()
{
    TAKodBuffer buffer(&m_f->gear.DB_AKodFej, &m_f->gear.DB_AKodSor);
    TAKodFejRecord h;
    h.KOD = QStringLiteral("771");
    h.SZOVEG = QStringLiteral("Anyagok");
    buffer.SetHeader(h);
    buffer.AddLine(defLine("51", "581"));
    QVERIFY(StoreTransferDefinition(buffer, QStringLiteral("NEW")));
    QVERIFY(StoreTransferDefinition(buffer, QStringLiteral("EDIT")));
    h.KOD = QStringLiteral("772");
    buffer.SetHeader(h);
    QVERIFY(StoreTransferDefinition(buffer, QStringLiteral("KLON")));
    QVERIFY(DeleteTransferDefinition(buffer, QStringLiteral("771")));
    QVERIFY(TransferCodeExists(QStringLiteral("772")));
    QVERIFY(!TransferCodeExists(QStringLiteral("771")));
    QCOMPARE(m_f->count(QStringLiteral("AKodSorok"), QStringLiteral("KOD=?"), {QStringLiteral("772")}), 1);
    QCOMPARE(m_f->db().transactionDepth(), 0);
#ifdef MV_TEST_PLUGIN
    QCOMPARE(m_f->notesStartingWith(QStringLiteral("ATVEZ")),
             (QStringList{"ATVEZ NEW {771} <TESZT>", "ATVEZ EDIT {771} <TESZT>", "ATVEZ KLON {772} <TESZT>",
                          "ATVEZ DEL {771} <TESZT>"}));
#endif
}

QTEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
