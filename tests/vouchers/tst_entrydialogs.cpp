// The entry dialogs' small decisions: the prompt's year, the journal's defaults on a new
// voucher, the rate lines, the cash desk's direction keys, account, balance and collected
// lines, and an economic event's template lines.
#include "companyfixture.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "storedvoucher.h"
#include "vouchers/entrydialogslogic.h"

#include <QtTest>

using namespace vouchers;

// Calls the dialogs' decision functions directly, without opening a dialog, and compares what they
// return or write into the line buffers. The simple cases pass plain values; those that depend on
// journals, partners or stored vouchers first build a VoucherFixture and read the journal record
// from it. Some tests then overwrite fields of that record in memory, so the expected values come
// partly from the fixture and partly from the test. The cash desk test goes furthest: it completes
// the lines, saves the voucher and reads the balance back.
class TestEntryDialogs : public QObject {
    Q_OBJECT
private slots:
    void promptYear()
    {
        // Zero stands for no year given and yields the current one.
        QCOMPARE(PromptYear(0), QDate::currentDate().year());
        // Years outside the range are moved to its nearest end, 1980 or 2199, and not refused;
        // 2004 passes unchanged.
        QCOMPARE(PromptYear(1979), 1980);
        QCOMPARE(PromptYear(2300), 2199);
        QCOMPARE(PromptYear(2004), 2004);
    }

    void directionKeys_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("result");   // -1 unchanged, 0 "Ki", 1 "Be"
        QTest::newRow("space toggles") << true << " " << 0;
        // The keys with a fixed direction start from the opposite one, so a key that did nothing
        // would fail the row.
        QTest::newRow("plus") << false << "+" << 1;
        QTest::newRow("b") << false << "b" << 1;
        QTest::newRow("minus") << true << "-" << 0;
        QTest::newRow("K") << true << "K" << 0;
        QTest::newRow("letter ignored") << true << "x" << -1;
        QTest::newRow("digit ignored") << false << "1" << -1;
    }
    void directionKeys()
    {
        QFETCH(bool, current); QFETCH(QString, key); QFETCH(int, result);
        const std::optional<bool> got = DirectionAfterKey(current, key.at(0));
        // An empty optional means the key is ignored, which differs from a returned false; -1
        // keeps the two apart.
        QCOMPARE(got.has_value() ? int(*got) : -1, result);
    }

    void newBankVoucherTakesTheJournalsTemplates()
    {
        VoucherFixture f;
        TNaploRecord journal;
        ReadJournalRecord(2004, QStringLiteral("B"), journal);
        // The VAT defaults are set by hand so that the lines can be checked against known values,
        // while the posting templates stay as the fixture stored them.
        journal.AFA_TIPUS = 101;
        journal.AFA_ALAPSZ = Money::fromInt(25);
        journal.AFA_SOR[0] = QStringLiteral("05");
        TAFAKepBuffer vat;
        TKontirBuffer postings;
        for (int i = 0; i < 3; ++i) vat.Add(TBizonylatAFARecord());
        for (int i = 0; i < 5; ++i) postings.Add(postingLine("", "", 0));
        ApplyNewVoucherDefaults(EntryKind::Bank, journal, vat, postings);
        // The last of the three VAT lines is checked, to show that the defaults don't stop at the
        // first.
        QCOMPARE(vat.Get(2).AFATIPUS, int16_t(101));
        QCOMPARE(vat.Get(2).AFA_SZAZ, Money::fromInt(25));
        QCOMPARE(vat.Get(0).AFABEVSOR[0], QStringLiteral("05"));
        // TETEL1 (the outgoing side), K_AFA (empty in this journal), TETEL2 (incoming).
        QCOMPARE(postings.Get(0).KOVETEL, QStringLiteral("384"));
        QCOMPARE(postings.Get(0).SZOVEG, QStringLiteral("Kifizetés bankszámláról"));
        QCOMPARE(postings.Get(1).TARTOZIK + postings.Get(1).KOVETEL, QString());
        QCOMPARE(postings.Get(2).TARTOZIK, QStringLiteral("384"));

        TKontirBuffer cash;
        for (int i = 0; i < 5; ++i) cash.Add(postingLine("", "", 0));
        // The same journal record is used with another kind: the bank's first line got 384 as
        // credit account, the cash desk's gets none.
        ApplyNewVoucherDefaults(EntryKind::CashDesk, journal, vat, cash);
        QCOMPARE(cash.Get(0).KOVETEL, QString());
    }

    void rateLines()
    {
        // Three different rates show which one each text picks.
        TDevizaRecord rate;
        rate.VETELI = Money::fromInt(300);
        rate.ELADASI = Money::fromInt(310);
        rate.MNB = Money::fromInt(305);
        // Mode 0 shows the buying and selling rates together, mode 1 the MNB rate alone.
        QCOMPARE(BankRateText(rate, 0), QStringLiteral("Árfolyam : V: 300,00 Ft / E: 310,00 Ft"));
        QCOMPARE(BankRateText(rate, 1), QStringLiteral("Árfolyam : 305,00 Ft"));
        // The cash desk shows a single rate, and the flag selects it: selling (310) for false,
        // buying (300) for true.
        QCOMPARE(CashRateText(rate, 0, false), QStringLiteral("( Árfolyam : 310,00 Ft )"));
        QCOMPARE(CashRateText(rate, 0, true), QStringLiteral("( Árfolyam : 300,00 Ft )"));
    }

    // The cash desk's account and balance; its lines take the header's partner unless they
    // settle a voucher of another partner.
    void cashDeskAccountBalanceAndLines()
    {
        VoucherFixture f;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa"}}));
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P2"}, {"TELEPHELY", 1}, {"NEV", "Béta"}}));
        TNaploRecord journal;
        ReadJournalRecord(2004, QStringLiteral("P"), journal);
        QCOMPARE(CashDeskAccount(journal, 2004), QStringLiteral("3811"));
        TNaploRecord general;
        ReadJournalRecord(2004, QStringLiteral("VE"), general);
        QCOMPARE(CashDeskAccount(general, 2004), QString());
        // A journal without a cash account has a zero balance.
        QCOMPARE(CashDeskBalance(general, 2004, QString()), Money());

        // This voucher belongs to P2 at site 1, and the cash desk line below settles it.
        QVERIFY(storeVoucher(f, {"SZ", "S1", {postingLine("529", "4541", 500)}, 0, "P2", 1}));

        TBizonylat cash(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.EV = 2004;
        h.NAPLOJEL = QStringLiteral("P");
        h.BIZONYSZAM = QStringLiteral("P1");
        h.BIZONYKELT = h.TELJESKELT = QDate(2004, 4, 1);
        h.PARTNER = QStringLiteral("P1");
        TKontirBuffer lines;
        lines.Add(postingLine("3811", "911", 300));
        TBizonylatTetelRecord paying = postingLine("4541", "3811", 500);
        // Year, journal and number together point to the stored voucher S1; the first line has no
        // such link.
        paying.KAPCSEV = 2004;
        paying.KAPCSNAPLO = QStringLiteral("SZ");
        paying.KAPCSBIZSZ = QStringLiteral("S1");
        lines.Add(paying);
        // The partners are filled in before the lines are handed to the voucher, so that they are
        // saved with it.
        CollectCashDeskVoucher(h, lines, 2004);
        QCOMPARE(lines.Get(0).PARTNER, QStringLiteral("P1"));
        // Partner and site are compared in one go: "P2" and site 1 make "P21". The header's P1
        // must not replace them.
        QCOMPARE(lines.Get(1).PARTNER + QString::number(lines.Get(1).TELEPHELY), QStringLiteral("P21"));
        cash.SetHeader(h);
        cash.SetPostingLines(lines);
        QVERIFY(cash.Save());
        // 300 in and 500 out on account 3811 leave -200.
        QCOMPARE(CashDeskBalance(journal, 2004, QString()), Money::fromInt(-200));
        // Naming voucher P1 leaves its own lines out, and as it is the only cash voucher, zero
        // remains. The partner is also called P1, but the argument is the voucher number.
        QCOMPARE(CashDeskBalance(journal, 2004, QStringLiteral("P1")), Money());
    }

    void cashDeskVatTypeFollowsTheDirection()
    {
        VoucherFixture f;
        TEvAdatok rules;
        TNaploRecord journal;
        ReadJournalRecord(2004, QStringLiteral("P"), journal);
        // With no VAT type in the journal, the direction decides: 101 for true, 201 for false.
        journal.AFA_TIPUS = 0;
        const QDate before(2004, 4, 15);
        QCOMPARE(DefaultVatTypeForDirection(rules, journal, 2004, before, true).AFATIPUS, int16_t(101));
        QCOMPARE(DefaultVatTypeForDirection(rules, journal, 2004, before, false).AFATIPUS, int16_t(201));
        journal.AFA_TIPUS = 201;
        journal.AFA_ALAPSZ = Money::fromInt(15);
        journal.AFA_SOR[0] = QStringLiteral("21");
        // The direction is true, which gave 101 above, yet the journal's own type 201 wins and
        // brings its rate and row along.
        const TAFATipusRecord own = DefaultVatTypeForDirection(rules, journal, 2004, before, true);
        QCOMPARE(own.AFATIPUS, int16_t(201));
        QCOMPARE(own.AFASZAZ, Money::fromInt(15));
        QCOMPARE(own.BEVSOR[0], QStringLiteral("21"));
    }

    void economicEventFillsLines()
    {
        TKontirBuffer postings;
        // This line already has a text and an amount but no accounts, as if the user had begun it.
        TBizonylatTetelRecord typed = postingLine("", "", 120);
        typed.SZOVEG = QStringLiteral("saját szöveg");
        postings.Add(postingLine("", "", 0));
        postings.Add(typed);
        TGKodSorRecord a{QString(), 1, QStringLiteral("KV1"), QStringLiteral("529"), QStringLiteral("4541"), QStringLiteral("Szolgáltatás")};
        TGKodSorRecord b{QString(), 2, QString(), QStringLiteral("466"), QStringLiteral("4541"), QStringLiteral("ÁFA")};
        // Filling starts at index 1: the first template goes into the typed line, and the second
        // needs a new one, so two lines become three.
        ApplyEconomicEventLines(postings, 1, {a, b});
        QCOMPARE(postings.Count(), 3);
        QCOMPARE(postings.Get(1).TARTOZIK, QStringLiteral("529"));
        // The typed text and the 120 survive, while the accounts and the cost bearer come from the
        // template. The added line has no text of its own and takes the template's.
        QCOMPARE(postings.Get(1).SZOVEG, QStringLiteral("saját szöveg"));
        QCOMPARE(postings.Get(1).FORINTOSSZ, Money::fromInt(120));
        QCOMPARE(postings.Get(1).KTSGVISELO, QStringLiteral("KV1"));
        QCOMPARE(postings.Get(2).SZOVEG, QStringLiteral("ÁFA"));
        // Lines before the starting index stay untouched.
        QCOMPARE(postings.Get(0).TARTOZIK, QString());
    }
};

QTEST_GUILESS_MAIN(TestEntryDialogs)
#include "tst_entrydialogs.moc"
