// The opening and closing vouchers: the itemised opening's header check (partner checked at
// store time) and self-assessed bits, the store check of both opening dialogs (balance, mixed
// opening, supplier without VAT lines), the closing voucher's dates, and the four-block posting
// panel: scrolling, line store with currency conversion (a zero unit never divides), inserts
// and the line check with the offending line scrolled into view.
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "platform/interaction.h"
#include "voucherfixture.h"
#include "vouchers/openinglogic.h"

#include <QtTest>

using namespace vouchers;

// Lets the enum travel in a QVariant, which addColumn and QFETCH need for the "field" column. It
// has to stand at global scope and ahead of the first use of the type in a test table.
Q_DECLARE_METATYPE(vouchers::InvoiceField)

namespace {

// Answers the posting panel's questions in place of a dialog. The year and the voucher date are
// fixed; the journal is an empty record unless a test fills it, as lineStore does before it looks
// at the journal code written to the line.
struct Host : TKontirFrameHost {
    TNaploRecord journal;
    int VoucherYear() const override { return 2004; }
    TNaploRecord JournalRecord() const override { return journal; }
    TDevizaRecord CurrencyRecord() const override { return TDevizaRecord(); }
    QDate VoucherDate() const override { return QDate(2004, 1, 1); }
};

// Rates are in ten-thousandths of a forint: 3855000 is 385.50 for one EUR, and 25000 is 2.50 for
// 100 JPY. XXX has the unit 0, so that a conversion which divided by the unit would show. A failed
// QVERIFY here leaves only this helper, and the calling test runs on.
void addRates(VoucherFixture &f)
{
    QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                        "VALUES ('EUR', 'Euro', 1, 3855000, 3855000, 3855000, 3855000, '2004-01-01'), "
                        "('JPY', 'Jen', 100, 25000, 25000, 25000, 25000, '2004-01-01'), "
                        "('XXX', 'Hibás', 0, 10000, 10000, 10000, 10000, '2004-01-01')"));
}

// "debit/credit/amount[/partner]" lines.
TKontirBuffer lines(const QStringList &specs)
{
    // Each spec needs its first two slashes even when an account is empty, since p[0] to p[2] are
    // read unchecked: "//100" is an amount without accounts. The partner is read with value(3),
    // which gives an empty string when the fourth part is absent.
    TKontirBuffer b;
    for (const QString &s : specs) {
        const QStringList p = s.split(u'/');
        TBizonylatTetelRecord l = postingLine(p[0], p[1], p[2].toLongLong());
        // The currency amounts follow the forint amount, so a spec with amount 0 gives a line that
        // has no amount in any of the three fields.
        l.DEVIZAOSSZ = l.DEVIZAOSZ2 = l.FORINTOSSZ;
        l.PARTNER = p.value(3);
        b.Add(l);
    }
    return b;
}

// Closes one month of 2004 in the company folder Dat001/. Both callers create their VoucherFixture
// first and close the month before the check that has to meet the lock.
void closeMonth(int month)
{
    TIdoszakZarasok locks(QStringLiteral("Dat001/"));
    locks.Load(2004);
    locks.SetMonth(month, true);
    QVERIFY(locks.Save(TDataChange::LockVouchers));
}

// VAT is a quarter of the net in whole forints: a net of 1000 gives 250 and a gross of 1250, 900
// gives 225 and 1125. The integer division drops a remainder, so use nets divisible by four. The
// row code is what tells the two lines of the self-assessment test apart.
TBizonylatAFARecord vatLine(qint64 net, const QString &row)
{
    TBizonylatAFARecord l;
    TBizonylatAFAk::ClearRecord(l);
    l.NETTO = Money::fromInt(net);
    l.AFAOSSZEG = Money::fromInt(net / 4);
    l.BRUTTO = l.NETTO + l.AFAOSSZEG;
    l.AFABEVSOR[0] = row;
    return l;
}

} // namespace

// Each test builds its own VoucherFixture, so closed months, rates and partners do not carry over
// from one data row to the next. The fixture's seam stands in for the user: it hands out the
// queued answers and records the messages in the order they were told.
class TestOpeningLogic : public QObject {
    Q_OBJECT
private slots:
    // Every fault row differs from the sound voucher in one respect, so the message and the field
    // can be put down to that fault alone. A refused posting line gives message 0 with the field
    // Postings: the line check has its own say, and the header check only passes on where to go.
    void itemisedHeaderCheck_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("message");
        QTest::addColumn<InvoiceField>("field");
        QTest::addColumn<QString>("detail");
        QTest::newRow("sound") << "" << 0 << InvoiceField::None << "";
        QTest::newRow("short number") << "number" << 2003 << InvoiceField::Number << "";
        QTest::newRow("no date") << "date" << 2004 << InvoiceField::VoucherDate << "";
        // Only the fulfilment date falls in the closed January (31 January); the voucher date
        // stays at 1 February. The row therefore shows that the lock is tested on the fulfilment
        // date and that the month is named in the text.
        QTest::newRow("closed month") << "closed" << 3151 << InvoiceField::Fulfilment << "( 1. hónap )";
        QTest::newRow("no partner at store") << "nopartner" << 2005 << InvoiceField::PartnerName << "";
        QTest::newRow("unknown partner at store") << "stranger" << 2006 << InvoiceField::PartnerCode
                                                  << "( Partner : NINCS  <> \"\" )";
        QTest::newRow("no posting line") << "nolines" << 2007 << InvoiceField::Postings << "";
        QTest::newRow("line refused") << "badline" << 0 << InvoiceField::Postings << "";
    }
    void itemisedHeaderCheck()
    {
        QFETCH(QString, fault); QFETCH(int, message); QFETCH(InvoiceField, field); QFETCH(QString, detail);
        VoucherFixture f;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        closeMonth(1);
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.EV = 2004;
        h.NAPLOJEL = QStringLiteral("NYV");
        h.BIZONYSZAM = fault == u"number" ? QStringLiteral("N1") : QStringLiteral("NYV-001");
        // 1 January 1980 stands for "no date" here: the row expects message 2004 for it, not a
        // complaint about a wrong year.
        h.BIZONYKELT = fault == u"date" ? QDate(1980, 1, 1) : QDate(2004, 2, 1);
        h.TELJESKELT = fault == u"closed" ? QDate(2004, 1, 31) : QDate(2004, 2, 1);
        h.PARTNER = fault == u"nopartner" ? QString() : fault == u"stranger" ? QStringLiteral("NINCS") : QStringLiteral("P1");
        // Without tables behind it the voucher is only a carrier of the header and lines; this
        // test never stores it.
        TBizonylat v(nullptr, nullptr, nullptr);
        v.SetHeader(h);
        TKontirBuffer b = lines(fault == u"nolines" ? QStringList{} : QStringList{"3111/491/1000"});
        v.SetPostingLines(b);
        // The callback reports a faulty line by returning true, and does so only when asked with
        // silent false. The "line refused" row can thus pass only if the header check runs the
        // line check aloud.
        const InvoiceCheck check = CheckItemisedOpeningHeader(v, [&](bool silent) { return !silent && fault == u"badline"; });
        QCOMPARE(check.message, message);
        QCOMPARE(check.field, field);
        QCOMPARE(f.seam.messageNumbers(), message ? QList<int>{message} : QList<int>{});
        if (!detail.isEmpty()) QVERIFY(f.seam.messages.constFirst().text.endsWith(detail));
    }

    // "answers" are given in the order the questions come, and "messages" is the full list
    // expected, so a question too many or too few fails the row. A line with both accounts
    // balances by itself; only lines with one side empty can make the totals differ, as 100 000
    // against 99 000 does.
    void storeCheck_data()
    {
        QTest::addColumn<bool>("itemised");
        QTest::addColumn<QStringList>("postings");
        QTest::addColumn<qint64>("vatNet");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<bool>("stored");
        const int Y = mv::mrYes, N = mv::mrNo;
        QTest::newRow("balanced opening") << false << QStringList{"384/491/100000"} << qint64(0) << QList<int>{} << QList<int>{}
                                          << true;
        QTest::newRow("only texts") << false << QStringList{"/491/0"} << qint64(0) << QList<int>{} << QList<int>{2029} << false;
        QTest::newRow("debit 100 000, credit 99 000") << false << QStringList{"384//100000", "/491/99000"} << qint64(0)
                                                      << QList<int>{} << QList<int>{6005} << false;
        QTest::newRow("closing: customer with VAT, No") << false << QStringList{"492/3111/1000", "467/492/1000"} << qint64(0)
                                                        << QList<int>{N} << QList<int>{2081} << false;
        QTest::newRow("closing: customer with VAT, Yes") << false << QStringList{"492/3111/1000", "467/492/1000"} << qint64(0)
                                                         << QList<int>{Y} << QList<int>{2081} << true;
        // The same posting, 491/4541/1000, comes back in the last rows as an itemised opening:
        // there it raises question 2082 when the VAT net is 0, while the general opening stores it
        // without a word.
        QTest::newRow("general opening: supplier without VAT lines") << false << QStringList{"491/4541/1000"} << qint64(0)
                                                                     << QList<int>{} << QList<int>{} << true;
        // Two questions in a row: Yes to 2081 only lets the check go on, and No to 2082 still
        // stops the store.
        QTest::newRow("itemised: supplier against VAT, then no VAT net")
            << true << QStringList{"466/4541/250", "491/4541/1000"} << qint64(0) << QList<int>{Y, N} << QList<int>{2081, 2082}
            << false;
        QTest::newRow("itemised: supplier with VAT net") << true << QStringList{"491/4541/1000"} << qint64(1000) << QList<int>{}
                                                         << QList<int>{} << true;
        QTest::newRow("itemised: supplier without VAT net, Yes") << true << QStringList{"491/4541/1000"} << qint64(0)
                                                                 << QList<int>{Y} << QList<int>{2082} << true;
    }
    void storeCheck()
    {
        QFETCH(bool, itemised); QFETCH(QStringList, postings); QFETCH(qint64, vatNet); QFETCH(QList<int>, answers);
        QFETCH(QList<int>, messages); QFETCH(bool, stored);
        VoucherFixture f;
        // The answers must be queued before the check runs, because it asks its questions during
        // the call.
        for (int a : answers) f.seam.messageAnswers.enqueue(a);
        const bool ok = CheckOpeningBeforeStore(itemised ? OpeningDialog::Itemised : OpeningDialog::General, lines(postings),
                                                Money::fromInt(vatNet), 2004);
        QCOMPARE(f.seam.messageNumbers(), messages);
        QCOMPARE(ok, stored);
        // In the unbalanced row the message also has to show the credit total, 99 000, in the
        // program's dotted form.
        if (messages == QList<int>{6005})
            QVERIFY(f.seam.messages.constFirst().text.contains(QStringLiteral("Követel összeg= 99.000")));
    }

    // Payable nets equal to deductible nets mark the voucher self-assessed at every store, with
    // the supplier bit when a supplier account is posted; unequal nets clear both.
    void selfAssessedBitsAtEveryStore()
    {
        // One header goes through both rounds, so the second starts with the bits set by the first
        // and proves that they are cleared, not merely left unset. Each round marks first and
        // collects afterwards, and the bits are read only when both calls are done.
        VoucherFixture f;
        TEvAdatok rules;
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.AFADATUM = QDate(2004, 1, 1);
        h.PARTNER = QStringLiteral("P1");
        // A VAT total other than zero at the start, so that the zero expected after the store
        // steps is a real change.
        h.AFAOSSZEG = Money::fromInt(250);
        TAFAKepBuffer vat;
        vat.Add(vatLine(1000, "09"));
        vat.Add(vatLine(1000, "22"));
        // The line is made without a partner; the code P1 expected on it later can only have come
        // from the header.
        TKontirBuffer posted = lines({"491/4541/1250"});
        QVERIFY(MarkSelfAssessedAtStore(h, vat, rules, 2004));
        CollectInvoiceVoucher(InvoiceDialogKind::ItemisedOpening, h, posted, 6, 2004);
        QCOMPARE(h.STATUSZ & (voucherstatus::SelfAssessed | voucherstatus::SelfAssessedSupplier),
                 voucherstatus::SelfAssessed | voucherstatus::SelfAssessedSupplier);
        QCOMPARE(h.AFAOSSZEG, Money());
        QCOMPARE(posted.Get(0).PARTNER, QStringLiteral("P1"));

        // Nets are now 900 against 1000. The supplier account is still posted, yet the supplier
        // bit has to go too, since it depends on the nets being equal.
        vat.Put(1, vatLine(900, "22"));
        QVERIFY(MarkSelfAssessedAtStore(h, vat, rules, 2004));
        CollectInvoiceVoucher(InvoiceDialogKind::ItemisedOpening, h, posted, 6, 2004);
        QCOMPARE(h.STATUSZ & (voucherstatus::SelfAssessed | voucherstatus::SelfAssessedSupplier), 0);
        // With no VAT lines at all the marking returns false.
        QVERIFY(!MarkSelfAssessedAtStore(h, TAFAKepBuffer(), rules, 2004));
    }

    // The shortest number accepted has three characters: "AB" is refused with 2003, "ABC" passes.
    void generalOpeningHeader_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("message");
        QTest::newRow("AB") << "AB" << QDate(2004, 12, 31) << 2003;
        QTest::newRow("ABC") << "ABC" << QDate(2004, 12, 31) << 0;
        QTest::newRow("no date") << "ABC" << QDate(1980, 1, 1) << 2004;
        QTest::newRow("closed month") << "ABC" << QDate(2004, 6, 30) << 3151;
    }
    void generalOpeningHeader()
    {
        QFETCH(QString, number); QFETCH(QDate, date); QFETCH(int, message);
        VoucherFixture f;
        closeMonth(6);
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.EV = 2004;
        h.NAPLOJEL = QStringLiteral(" Z ");
        // The two trailing spaces would make "AB" four characters long. It must still be refused
        // as too short, so the padding may not count towards the length.
        h.BIZONYSZAM = number + QStringLiteral("  ");
        h.BIZONYKELT = date;
        // These three dates start out different from the voucher date, to show that collecting the
        // header overwrites them. In the closed month row, 30 June has to reach all three.
        h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = QDate(2004, 1, 5);
        CollectGeneralOpeningHeader(h);
        QCOMPARE(h.NAPLOJEL, QStringLiteral("Z"));
        QCOMPARE(h.TELJESKELT, date);
        QCOMPARE(h.AFADATUM, date);
        QCOMPARE(h.FIZETHATAR, date);
        TBizonylat v(nullptr, nullptr, nullptr);
        v.SetHeader(h);
        bool linesChecked = false;
        // The callback finds no fault and only notes that it was called: the lines are to be
        // checked only once the header has passed.
        const InvoiceCheck check = CheckGeneralOpeningHeader(v, 7, [&](bool) {
            linesChecked = true;
            return false;
        });
        QCOMPARE(check.message, message);
        QCOMPARE(linesChecked, message == 0);
    }

    // A new voucher starts with four empty lines; Down on the fourth block appends a line only
    // below a used last line.
    void blocksScroll()
    {
        VoucherFixture f;
        Host host;
        TKontirBuffer b;
        TKontirNyitoLogic frame(&b, &host, 2);
        QCOMPARE(b.Count(), 4);
        frame.SetCurrentBlock(4);
        frame.MoveBlock(+1);
        QCOMPARE(b.Count(), 4);
        QCOMPARE(frame.TopIndex(), 0);
        OpeningBlock used;
        used.amount = Money::fromInt(10);
        used.debit = QStringLiteral("384");
        QVERIFY(frame.BlockToLine(3, used));
        frame.MoveBlock(+1);
        QCOMPARE(b.Count(), 5);
        QCOMPARE(frame.TopIndex(), 1);
        QCOMPARE(frame.CurrentBlock(), 4);
    }

    // rateUnits are ten-thousandths, amounts whole forints or currency units. 100 EUR at 385.50
    // make 38 550 Ft; 1000 JPY at 2.50 per 100 make 1000 x 2.50 / 100 = 25 Ft. The lower-case
    // "eur" is stored as "EUR".
    void lineStore_data()
    {
        QTest::addColumn<bool>("currencyView");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("rateUnits");
        QTest::addColumn<qint64>("forint");
        QTest::addColumn<qint64>("foreign");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("message");
        QTest::newRow("EUR at 385.50") << true << "eur" << qint64(100) << qint64(3855000) << qint64(38550) << qint64(100)
                                       << "EUR" << 0;
        QTest::newRow("JPY per 100 units") << true << "JPY" << qint64(1000) << qint64(25000) << qint64(25) << qint64(1000)
                                           << "JPY" << 0;
        QTest::newRow("forint line in step") << false << "HUF" << qint64(5000) << qint64(10000) << qint64(5000)
                                             << qint64(5000) << "HUF" << 0;
        QTest::newRow("empty currency is forint") << false << "" << qint64(700) << qint64(10000) << qint64(700)
                                                  << qint64(700) << "HUF" << 0;
        // No rate row exists for USD, so the store returns false with 9102 although a rate was
        // typed. The line still receives the currency and the foreign amount, with 0 Ft.
        QTest::newRow("no rate of the currency") << true << "USD" << qint64(100) << qint64(2500000) << qint64(0)
                                                 << qint64(100) << "USD" << 9102;
        // A unit of 0 gives 0 Ft without any message, and the store counts as successful.
        QTest::newRow("unit 0 never divides") << true << "XXX" << qint64(100) << qint64(20000) << qint64(0) << qint64(100)
                                              << "XXX" << 0;
    }
    void lineStore()
    {
        QFETCH(bool, currencyView); QFETCH(QString, currency); QFETCH(qint64, amount); QFETCH(qint64, rateUnits);
        QFETCH(qint64, forint); QFETCH(qint64, foreign); QFETCH(QString, stored); QFETCH(int, message);
        VoucherFixture f;
        addRates(f);
        Host host;
        ReadJournalRecord(2004, QStringLiteral("NY"), host.journal);
        TKontirBuffer b;
        TKontirNyitoLogic frame(&b, &host, 2);
        // The view has to be set before the block is stored: it decides whether the typed amount
        // is taken as currency or as forint.
        frame.SetCurrencyView(currencyView);
        OpeningBlock block;
        block.amount = Money::fromInt(amount);
        block.rate = Money::fromUnits(rateUnits);
        block.currency = currency;
        block.debit = QStringLiteral(" 384 ");
        block.pending = true;
        // The line is read back even when the call returns false, because a refused conversion
        // leaves its values in the buffer as well.
        QCOMPARE(frame.BlockToLine(0, block), message == 0);
        const TBizonylatTetelRecord l = b.Get(0);
        QCOMPARE(l.FORINTOSSZ, Money::fromInt(forint));
        QCOMPARE(l.DEVIZAOSSZ, Money::fromInt(foreign));
        QCOMPARE(l.DEVIZAOSZ2, l.DEVIZAOSSZ);
        QCOMPARE(l.DEVIZANEM, stored);
        QCOMPARE(l.DEVIZANEM2, stored);
        QCOMPARE(l.TARTOZIK, QStringLiteral("384"));
        QCOMPARE(int(l.EV), 2004);
        QCOMPARE(l.NAPLOJEL, QStringLiteral("NY"));
        QCOMPARE(int(l.FUGGOTETEL), 1);
        QCOMPARE(f.seam.messageNumbers(), message ? QList<int>{message} : QList<int>{});
        // Reading the line back must give the amount of the current view: for the EUR row 100, not
        // 38 550.
        QCOMPARE(frame.LineToBlock(0).amount, currencyView ? Money::fromInt(foreign) : Money::fromInt(forint));
    }

    // The first faulty line is told and scrolled into view; lines without amounts are cleared.
    void lineCheck_data()
    {
        QTest::addColumn<QString>("faulty");   // the ninth line
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("amount without account") << "//100" << 6003 << int(ItemField::Debit);
        // Both the partner and the debit account are unknown here; only the partner may be told,
        // which fixes the order of the checks.
        QTest::newRow("unknown partner before unknown account") << "999/491/100/NINCS" << 2006 << int(ItemField::PartnerCode);
        QTest::newRow("unknown debit account") << "999/491/100" << 6007 << int(ItemField::Debit);
        QTest::newRow("node credit account") << "384/49/100" << 6008 << int(ItemField::Credit);
        QTest::newRow("partner required") << "3111/491/100" << 2005 << int(ItemField::PartnerCode);
        QTest::newRow("all sound") << "3111/491/100/P1" << 0 << 0;
    }
    // Nine lines are more than the panel shows at once, and the faulty one is last (index 8), so
    // the check has to scroll to it. The fourth has accounts but no amount, and is emptied whether
    // or not a later line is at fault.
    void lineCheck()
    {
        QFETCH(QString, faulty); QFETCH(int, message); QFETCH(int, field);
        VoucherFixture f;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        Host host;
        QStringList specs;
        for (int i = 0; i < 8; ++i) specs << (i == 3 ? QStringLiteral("384/491/0") : QStringLiteral("384/491/10"));
        specs << faulty;
        TKontirBuffer b = lines(specs);
        TKontirNyitoLogic frame(&b, &host, 1);
        const LineFault fault = frame.CheckLines(false);
        QCOMPARE(fault.message, message);
        QCOMPARE(b.Get(3).TARTOZIK, QString());   // a line without amounts is cleared
        if (message == 0) {
            QCOMPARE(f.seam.messageNumbers(), QList<int>{});
            return;
        }
        QCOMPARE(fault.line, 8);
        QCOMPARE(int(fault.field), field);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        QVERIFY(frame.TopIndex() <= 8 && 8 < frame.TopIndex() + TKontirNyitoLogic::Blocks);
        QCOMPARE(frame.CurrentLine(), 8);
    }

    void insertCloneAndClear()
    {
        VoucherFixture f;
        Host host;
        TKontirBuffer b = lines({"529/491/5000/P1", "384/491/10"});
        TKontirNyitoLogic frame(&b, &host, 1);
        frame.SetCurrentBlock(1);
        QVERIFY(frame.InsertRow(true));
        QCOMPARE(b.Count(), 5);
        QCOMPARE(b.Get(0).TARTOZIK, QStringLiteral("529"));
        QCOMPARE(b.Get(0).PARTNER, QStringLiteral("P1"));
        QCOMPARE(b.Get(0).FORINTOSSZ, Money());
        QCOMPARE(b.Get(1).FORINTOSSZ, Money::fromInt(5000));
        QCOMPARE(frame.CurrentLine(), 1);
        // Ctrl+Del on the line the clone was made of names what would go: No (the default)
        // keeps it, Yes empties it.
        QVERIFY(!frame.DeleteRow());
        QCOMPARE(b.Get(1).FORINTOSSZ, Money::fromInt(5000));
        QVERIFY(f.seam.messages.constLast().text.contains(QStringLiteral("529 / 491   5.000,00 Ft")));
        // Queued only now, so that the first deletion met the default answer and this one gets
        // Yes. The line is emptied in place, not removed, and the count stays 5.
        f.seam.messageAnswers << 6;
        QVERIFY(frame.DeleteRow());
        QVERIFY(frame.IsLineEmpty(1));
        QCOMPARE(b.Count(), 5);
        // An empty line gets nothing inserted before it.
        QVERIFY(!frame.InsertRow(false));
        // In view mode nothing is changed and every line counts as empty.
        TKontirNyitoLogic view(&b, &host, 0);
        view.SetCurrentBlock(1);
        QVERIFY(view.IsLineEmpty(0));
        QVERIFY(!view.InsertRow(true));
        view.DeleteRow();
        QCOMPARE(b.Get(0).TARTOZIK, QStringLiteral("529"));
    }
};

// Runs with a QCoreApplication only, so nothing tested here may create a widget. The moc include
// has to follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOpeningLogic)
#include "tst_openinglogic.moc"
