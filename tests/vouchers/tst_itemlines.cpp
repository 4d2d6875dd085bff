// The two-line item panels' deciding logic over the template company: the bank rule, the line
// check's order, the forint amount of currency lines (and a line without a rate refused), the
// statement's remaining balance and the compensation's running balance.
#include "companyfixture.h"
#include "data/ledger.h"
#include "platform/interaction.h"
#include "storedvoucher.h"
#include "vouchers/itemlineslogic.h"

#include <QtTest>

using namespace vouchers;

namespace {

// Answers the questions TKontirItemLogic asks of its surrounding dialog from plain fields. The
// logic holds a pointer to it, so a test may change a field between two calls and the next call
// works with the new value, as the statement test does with closing. The year is fixed at 2004,
// which matches the journal records the tests read and the default voucher date.
struct Host : TKontirFrameHost {
    TNaploRecord journal;
    TDevizaRecord rate;
    QDate date = QDate(2004, 4, 15);
    Money opening, closing;
    QString statementCurrency = QStringLiteral("HUF");
    int VoucherYear() const override { return 2004; }
    TNaploRecord JournalRecord() const override { return journal; }
    TDevizaRecord CurrencyRecord() const override { return rate; }
    QDate VoucherDate() const override { return date; }
    Money OpeningBalance() const override { return opening; }
    Money ClosingBalance() const override { return closing; }
    QString StatementCurrency() const override { return statementCurrency; }
};

// Builds a posting line of whole forints with a direction: true is a "+" line, false a "-" line.
// Either account may be empty, which the order and compensation tests rely on.
TBizonylatTetelRecord item(bool incoming, const QString &debit, const QString &credit, qint64 forint)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.IRANY = incoming;
    // Both currency amounts repeat the forint amount, so a forint line agrees with itself
    // whichever of its three amounts a check reads.
    l.DEVIZAOSSZ = l.FORINTOSSZ;
    l.DEVIZAOSZ2 = l.FORINTOSSZ;
    return l;
}

} // namespace

// Each test builds its own buffer, host and logic, so no state passes from one to the next. Tests
// that read or write the database construct a VoucherFixture first; its seam records the messages
// told and hands out the queued answers.
class TestItemLines : public QObject {
    Q_OBJECT
private slots:
    // A bank line must have its bank account on the side its direction says.
    void bankRule_data()
    {
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("detail");   // empty: the line passes without a question
        QTest::addColumn<int>("focus");
        // The passing rows give 0 as focus only to fill the column; bankRule returns before it
        // compares the field.
        QTest::newRow("+ line debits the bank") << true << "384" << "911" << "" << 0;
        QTest::newRow("- line credits the bank") << false << "529" << "384" << "" << 0;
        // The focus expected is the side where the bank account is missing, not the side where it
        // wrongly stands: a "-" line with 384 on the debit side points to the credit field.
        QTest::newRow("- line debits the bank") << false << "384" << "911"
                                                << "(- irányú tételhez a követel oldalon BANK jellegű számlaszám szükséges!)"
                                                << int(ItemField::Credit);
        QTest::newRow("+ line credits the bank") << true << "911" << "384"
                                                 << "(+ irányú tételhez a tartozik oldalon BANK jellegű számlaszám szükséges!)"
                                                 << int(ItemField::Debit);
        // With 384 on both sides, or on neither as in the next row, no single side is the wrong
        // one, and the debit field gets the focus.
        QTest::newRow("bank on both sides") << true << "384" << "384" << "(A tartozik és a követel számla is BANK jellegű!)"
                                            << int(ItemField::Debit);
        QTest::newRow("no bank side") << true << "911" << "3811" << "(Sem a tartozik, sem a követel számla nem BANK jellegű!)"
                                      << int(ItemField::Debit);
    }
    // Runs one line through the check up to three times over the same buffer: silently, answered
    // No, then answered Yes. The order matters, because the Yes changes the stored line.
    void bankRule()
    {
        QFETCH(bool, incoming); QFETCH(QString, debit); QFETCH(QString, credit); QFETCH(QString, detail); QFETCH(int, focus);
        VoucherFixture f;
        Host host;
        ReadJournalRecord(2004, QStringLiteral("B"), host.journal);
        TKontirBuffer buffer;
        buffer.Add(item(incoming, debit, credit, 700));
        TKontirItemLogic logic(ItemFrameKind::Bank, &buffer, &host, 2, QStringLiteral("HUF"));

        // Silent: a fault, and nothing asked.
        LineFault fault = logic.CheckLines(true);
        // An empty detail in the data row stands for a line without a fault, so both kinds of row
        // share this comparison.
        QCOMPARE(fault.isFault(), !detail.isEmpty());
        QVERIFY(f.seam.messages.isEmpty());
        if (detail.isEmpty()) return;
        QCOMPARE(fault.message, 2203);
        QCOMPARE(int(fault.field), focus);

        // Asked: No refuses the line, Yes takes it as pending.
        f.seam.messageAnswers.enqueue(mv::mrNo);
        QCOMPARE(logic.CheckLines(false).message, 2203);
        // Only the end of the text is compared: the detail in brackets closes the message and
        // tells the four bank faults apart, as they share the number 2203.
        QVERIFY(f.seam.messages.constLast().text.endsWith(detail));
        f.seam.messageAnswers.enqueue(mv::mrYes);
        QVERIFY(!logic.CheckLines(false).isFault());
        // The check itself writes the pending mark into the buffer, so a caller holding an earlier
        // copy of the line must read it again.
        QCOMPARE(buffer.Get(0).FUGGOTETEL, uint8_t(2));
    }

    // The first fault of the first faulty line, in the order the panel checks.
    void lineCheckOrder_data()
    {
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<qint64>("forint");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<bool>("journalNeedsPartner");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("amount without account") << "" << "" << qint64(100) << "" << false << 6003 << "";
        // This line has three faults: no partner, the unknown debit account 999 and no credit
        // account. Only 2046 is expected, so the journal's demand for a partner comes before the
        // account checks.
        QTest::newRow("journal needs a partner first") << "999" << "" << qint64(100) << "" << true << 2046 << "";
        QTest::newRow("unknown partner") << "384" << "3111" << qint64(100) << "NINCS" << false << 2006 << "";
        // The customer account 3111 stands here without a partner too, which alone would give 2005
        // as in the last row. Expecting 6007 fixes that unknown accounts are told before a missing
        // partner.
        QTest::newRow("unknown debit account") << "999" << "3111" << qint64(100) << "" << false << 6007 << "( Tartozik : 999 )";
        QTest::newRow("node credit account") << "384" << "311" << qint64(100) << "" << false << 6008 << "( Követel : 311 )";
        QTest::newRow("customer account needs a partner") << "384" << "3111" << qint64(100) << "" << false << 2005
                                                          << "( A használt főkönyvi számlához kötelező partnert megadni! )";
    }
    // Puts a line without an amount before the faulty one, so that each row also shows that the
    // check passes over it and still reports the right line.
    void lineCheckOrder()
    {
        QFETCH(QString, debit); QFETCH(QString, credit); QFETCH(qint64, forint); QFETCH(QString, partner);
        QFETCH(bool, journalNeedsPartner); QFETCH(int, message); QFETCH(QString, detail);
        VoucherFixture f;
        Host host;
        ReadJournalRecord(2004, QStringLiteral("B"), host.journal);
        // Set after ReadJournalRecord, which fills the record and could overwrite an earlier
        // value.
        host.journal.PART_KELL = journalNeedsPartner;
        TKontirBuffer buffer;
        TBizonylatTetelRecord zero = item(true, "384", "3111", 0);   // dropped silently
        zero.SZOVEG = QStringLiteral("semmi");
        buffer.Add(zero);
        TBizonylatTetelRecord l = item(true, debit, credit, forint);
        l.PARTNER = partner;
        buffer.Add(l);
        TKontirItemLogic logic(ItemFrameKind::Bank, &buffer, &host, 2, QStringLiteral("HUF"));
        const LineFault fault = logic.CheckLines(false);
        // Lines count from 0 and the dropped line keeps its place, so the faulty line is still 1.
        QCOMPARE(fault.line, 1);
        // The whole list is compared: exactly one message may be told, even for a line with
        // several faults.
        QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        if (!detail.isEmpty()) QVERIFY(f.seam.messages.constLast().text.endsWith(detail));
        // The line without an amount is blanked in place: its text "semmi" is gone after the
        // check.
        QCOMPARE(buffer.Get(0).SZOVEG, QString());
    }

    // The Part's example: 100.0000 on a "+" line at buying rate 300.5000 gives 30050 forints,
    // the selling rate on a "-" line; the forint amount follows a changed currency amount
    // unless it was typed.
    void currencyItemsConvert()
    {
        VoucherFixture f;
        // Rates are stored in ten-thousandths: 3005000 is 300.5000 buying and 3105000 is 310.5000
        // selling. The four rates differ, so a conversion with the wrong one would show; the third
        // would turn 100 into 30500. The rate's day, 1 April, lies before the host's voucher date
        // of 15 April.
        QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                            "VALUES ('EUR', 'Euró', 1, 3005000, 3105000, 3050000, 3000000, '2004-04-01')"));
        Host host;
        ReadJournalRecord(2004, QStringLiteral("BD"), host.journal);
        host.journal.DEVIZAMOD = 0;
        TKontirBuffer buffer;
        TKontirItemLogic logic(ItemFrameKind::Bank, &buffer, &host, 2, QStringLiteral("EUR"));
        logic.SetCurrencyView(true);
        for (int i : {0, 1}) {
            TBizonylatTetelRecord l = buffer.Get(i);
            l.IRANY = i == 0;
            // The direction goes into the buffer before the amount is set, so the line handed to
            // StoreItem differs from the stored one only in its amount.
            buffer.Put(i, l);
            l.DEVIZAOSSZ = Money::fromInt(100);
            QVERIFY(logic.StoreItem(i, l, true));
        }
        QCOMPARE(buffer.Get(0).FORINTOSSZ, Money::fromInt(30050));
        // The "-" line takes the selling rate: 100 x 310.5 = 31050.
        QCOMPARE(buffer.Get(1).FORINTOSSZ, Money::fromInt(31050));
        QCOMPARE(buffer.Get(0).DEVIZAOSZ2, Money::fromInt(100));

        TBizonylatTetelRecord changed = buffer.Get(0);
        changed.DEVIZAOSSZ = Money::fromInt(200);
        QVERIFY(logic.StoreItem(0, changed, true));
        // The earlier 30050 was computed, not typed, so it gives way to 200 x 300.5 = 60100.
        QCOMPARE(buffer.Get(0).FORINTOSSZ, Money::fromInt(60100));

        // The forint amount counts as typed when it is changed in the forint view, so the view is
        // switched for this store and then back.
        logic.SetCurrencyView(false);
        TBizonylatTetelRecord typed = buffer.Get(1);
        typed.FORINTOSSZ = Money::fromInt(31000);
        QVERIFY(logic.StoreItem(1, typed, true));
        logic.SetCurrencyView(true);
        typed = buffer.Get(1);
        typed.DEVIZAOSSZ = Money::fromInt(300);
        QVERIFY(logic.StoreItem(1, typed, true));
        // Converting again would give 300 x 310.5 = 93150; the typed 31000 stays.
        QCOMPARE(buffer.Get(1).FORINTOSSZ, Money::fromInt(31000));

        // A blank line inserted before a stored one, and a line cleared, stay in the journal's
        // currency: 100 typed into them in the currency view is kept and converted.
        logic.SetCurrentRow(1);
        QVERIFY(logic.InsertRow(false));
        logic.SetCurrentRow(3);
        logic.DeleteRow();
        for (int i : {0, 2}) {
            QCOMPARE(buffer.Get(i).DEVIZANEM, QStringLiteral("EUR"));
            QCOMPARE(buffer.Get(i).DEVIZANEM2, QStringLiteral("EUR"));
            TBizonylatTetelRecord blank = buffer.Get(i);
            // A "+" direction makes both blank lines use the buying rate, so both must give 30050
            // and not the 31050 of the selling rate.
            blank.IRANY = true;
            buffer.Put(i, blank);
            blank.DEVIZAOSSZ = Money::fromInt(100);
            QVERIFY(logic.StoreItem(i, blank, true));
            QCOMPARE(buffer.Get(i).DEVIZAOSSZ, Money::fromInt(100));
            QCOMPARE(buffer.Get(i).FORINTOSSZ, Money::fromInt(30050));
        }
    }

    // Without a rate of the journal's currency up to the voucher date the line gets no forint
    // amount and the line check refuses it, naming the currency and the day its rate is missing
    // for.
    void currencyLineWithoutARateIsRefused()
    {
        VoucherFixture f;
        // All euro rates go, whatever their day, so no earlier one can be found for the voucher
        // date.
        QVERIFY(f.db().exec("DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'"));
        Host host;
        ReadJournalRecord(2004, QStringLiteral("BD"), host.journal);
        TKontirBuffer buffer;
        TKontirItemLogic logic(ItemFrameKind::Bank, &buffer, &host, 2, QStringLiteral("EUR"));
        logic.SetCurrencyView(true);
        TBizonylatTetelRecord l = item(true, "386", "3112", 0);
        l.DEVIZANEM = QStringLiteral("EUR");
        l.DEVIZAOSSZ = Money::fromInt(100);
        QVERIFY(!logic.StoreItem(0, l, true));
        QCOMPARE(buffer.Get(0).FORINTOSSZ, Money());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9102});
        // The last line of the message carries the detail; its date is the host's voucher date,
        // not the current day.
        QCOMPARE(f.seam.messages.constLast().text.section(u'\n', -1), QStringLiteral("( Dev:EUR  Dátum:2004.04.15. )"));
        // The line check after that store refuses the line without telling it a second time;
        // a later check (a new store) tells it again.
        LineFault fault = logic.CheckLines(false);
        // The fault is returned even when its message is held back, so a caller must go by the
        // returned fault and not by whether something was told.
        QCOMPARE(fault.message, 9102);
        QCOMPARE(fault.field, ItemField::Amount);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9102});
        fault = logic.CheckLines(false);
        QCOMPARE(fault.message, 9102);
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9102, 9102}));
        QCOMPARE(f.seam.messages.constLast().text.section(u'\n', -1), QStringLiteral("( Dev:EUR  Dátum:2004.04.15. )"));
        // Rows stored together tell it once.
        f.seam.messages.clear();
        // Opens a group of stores that share one telling: both stores below fail, yet the list
        // holds a single 9102.
        logic.BeginRowsStore();
        QVERIFY(!logic.StoreItem(0, l, true));
        QVERIFY(!logic.StoreItem(1, l, true));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9102});
    }

    // The third argument is the number of currency units the rate is quoted for, and the amount
    // times the rate is divided by it. With a unit of 0 the function returns false and leaves the
    // result as it was, here 5.
    void unitOfZeroDividesNothing()
    {
        Money forint = Money::fromInt(5);
        QVERIFY(!ConvertToForint(Money::fromInt(100), Money::fromInt(300), 0, &forint));
        QCOMPARE(forint, Money::fromInt(5));
        // A rate of 39000 for 100 units: 1000 x 39000 / 100 = 390000.
        QVERIFY(ConvertToForint(Money::fromInt(1000), Money::fromInt(39000), 100, &forint));
        QCOMPARE(forint, Money::fromInt(390000));
    }

    // The product of a currency amount and its rate is rounded once, to the forint, a half
    // away from zero (taken to four decimals first, the first would tip over to 485,214):
    //   1,234.59 x 393.0159 = 485,213.499981 -> 485,213
    //   1,234.50 x 393.0000 = 485,158.5      -> 485,159
    //  -1,234.50 x 393.0000 = -485,158.5     -> -485,159
    void conversionRoundsToTheForint_data()
    {
        QTest::addColumn<qint64>("amount");   // ten-thousandths
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("forint");
        QTest::newRow("just below the half") << qint64(12345900) << qint64(3930159) << qint64(485213);
        QTest::newRow("half") << qint64(12345000) << qint64(3930000) << qint64(485159);
        // Rounding a half upwards instead of away from zero would give -485158 here, so this row
        // tells the two apart.
        QTest::newRow("negative half") << qint64(-12345000) << qint64(3930000) << qint64(-485159);
    }
    void conversionRoundsToTheForint()
    {
        QFETCH(qint64, amount); QFETCH(qint64, rate); QFETCH(qint64, forint);
        Money out;
        QVERIFY(ConvertToForint(Money::fromUnits(amount), Money::fromUnits(rate), 1, &out));
        QCOMPARE(out, Money::fromInt(forint));
    }

    void statementAndCompensationBalances()
    {
        VoucherFixture f;
        Host host;
        host.opening = Money::fromInt(1000);
        host.closing = Money::fromInt(1500);
        TKontirBuffer bank;
        bank.Add(item(true, "384", "3111", 700));
        bank.Add(item(false, "4541", "384", 200));
        TKontirItemLogic statement(ItemFrameKind::Bank, &bank, &host, 2, QStringLiteral("HUF"));
        // Opening 1000 + 700 - 200 = 1500, which is the closing balance, so nothing remains. With
        // 1600 as closing balance 100 remains, and the sign is positive while "+" items are
        // missing.
        QCOMPARE(statement.BalanceDifference(), Money());
        host.closing = Money::fromInt(1600);
        QCOMPARE(statement.BalanceDifference(), Money::fromInt(100));

        TKontirBuffer comp;
        comp.Add(item(true, "4541", "", 100));
        TKontirItemLogic compensation(ItemFrameKind::Compensation, &comp, &host, 2, QStringLiteral("HUF"));
        // Only the debit side holds 100, so the text names the credit side, "K", as the one still
        // to be posted.
        QCOMPARE(compensation.RunningBalanceText(), QStringLiteral("K  100,00 HUF"));
        comp.Put(1, item(true, "", "3111", 100));
        QCOMPARE(compensation.RunningBalanceText(), QString());
        comp.Put(2, item(true, "", "3111", 40));
        // Credits are now 100 + 40 against a debit of 100, so 40 is missing on the debit side,
        // "T". All three lines have the same direction; the accounts decide the side.
        QCOMPARE(compensation.RunningBalanceText(), QStringLiteral("T  40,00 HUF"));
    }

    // Picking an open invoice for a "+" bank item proposes its open amount, the counter
    // account and the partner; leaving the amount warns when the voucher pays more than the
    // invoice still asks.
    void pickedInvoiceSettles()
    {
        VoucherFixture f;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        // The invoice debits 3111 twice, 1000 + 270, which makes the 1270 that the pick must
        // propose as the open amount.
        QVERIFY(storeVoucher(f, {"V", "V1", {postingLine("3111", "911", 1000), postingLine("3111", "467", 270)}, 1270, "P1"}));
        TBizonylatFejRecord h;
        ReadVoucherHeader(2004, QStringLiteral("V"), QStringLiteral("V1"), h);

        Host host;
        ReadJournalRecord(2004, QStringLiteral("B"), host.journal);
        host.rate.DEVIZANEM = QStringLiteral("HUF");
        TKontirBuffer buffer;
        TKontirItemLogic logic(ItemFrameKind::Bank, &buffer, &host, 2, QStringLiteral("HUF"));
        QVERIFY(!logic.ApplyReferencedVoucher(0, h, true));
        TBizonylatTetelRecord l = buffer.Get(0);
        QCOMPARE(l.FORINTOSSZ, Money::fromInt(1270));
        // The invoice's debit account returns on the credit side, so that paying it settles the
        // customer account.
        QCOMPARE(l.KOVETEL, QStringLiteral("3111"));
        QCOMPARE(l.PARTNER, QStringLiteral("P1"));
        QCOMPARE(l.KAPCSBIZSZ, QStringLiteral("V1"));
        // The pick leaves the bank side to the journal's template. It has to be filled before the
        // line check, which would otherwise ask about a line without a bank account.
        TKontirItemLogic::DefaultLineAccounts(l, host.journal);
        QVERIFY(logic.StoreItem(0, l, false));
        QVERIFY(!logic.CheckLines(false).isFault());
        QVERIFY(!logic.CheckReference(0));

        TBizonylatTetelRecord more = buffer.Get(0);
        more.FORINTOSSZ = Money::fromInt(1300);
        QVERIFY(logic.StoreItem(0, more, true));
        // True means that the warning was given: 1300 paid against 1270 open is 30 too much. The
        // single 2002 in the list also shows that the exact payment before it told nothing.
        QVERIFY(logic.CheckReference(0));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2002});
        QVERIFY(f.seam.messages.constLast().text.contains(QStringLiteral("(30,00 Ft)")));
        QCOMPARE(logic.PartnerBalanceText(QStringLiteral("P1"), 0), QStringLiteral("Alfa Kft. : 1.300,00 Ft."));
    }

    // A template holds the debit account, the credit account and the text, in that order. A "-"
    // line takes its missing credit account from template 1, a "+" line its missing debit account
    // from template 2. The journal is filled by hand, so no database is needed.
    void bankSideFromTheJournalsTemplates()
    {
        TNaploRecord journal;
        journal.SABLON[1] = {QString(), QStringLiteral("384"), QStringLiteral("Kifizetés")};
        journal.SABLON[2] = {QStringLiteral("384"), QString(), QStringLiteral("Jóváírás")};
        TBizonylatTetelRecord in = item(true, "", "3111", 10), out = item(false, "4541", "", 10);
        TKontirItemLogic::DefaultLineAccounts(in, journal);
        TKontirItemLogic::DefaultLineAccounts(out, journal);
        // Account and text are joined with a bar, so one comparison covers both and a failure
        // shows both.
        QCOMPARE(in.TARTOZIK + u'|' + in.SZOVEG, QStringLiteral("384|Jóváírás"));
        QCOMPARE(out.KOVETEL + u'|' + out.SZOVEG, QStringLiteral("384|Kifizetés"));
    }
};

// Runs without a GUI application, so the logic tested here must not create widgets.
QTEST_GUILESS_MAIN(TestItemLines)
#include "tst_itemlines.moc"
