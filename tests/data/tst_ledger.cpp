// Ledger lookups: next voucher and invoice numbers, the journal's counter and numbering with
// the store, exchange rates valid on a date and asked for, partner matching by level, totals
// of posting lines and settlements, the chart's node flags and missing parents, and the bulk
// corrections of vouchers and partners.
#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/ledger.h"
#include "data/cegadatok.h"
#include "shell/conversions.h"
#include "shell/settings.h"
#include "filedreturn.h"
#include "voucherfixture.h"

#include <QtTest>

#include <sqlite3.h>

namespace {

// Builds a header from cleared defaults with its three dates all on 10 March of the year. Vouchers
// made here therefore tie on the date, and lookups have to order them by number unless a test sets
// other dates.
TBizonylatFejRecord header(int year, const QString &journal, const QString &number)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(year);
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(year, 3, 10);
    return h;
}

// Saves through a new TBizonylat over the fixture's tables and returns what Save says, so a
// refusal shows at the caller's QVERIFY. Without lines just the header is given, which is enough
// for tests about numbers and dates.
bool store(VoucherFixture &f, const TBizonylatFejRecord &h, const QList<TBizonylatTetelRecord> &lines = {})
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    v.SetHeader(h);
    TKontirBuffer b;
    for (const auto &l : lines) b.Add(l);
    v.SetPostingLines(b);
    return v.Save();
}

// Writes a rate row with nothing but the name, the middle rate and the date set on a cleared
// record. The date 1980-01-01 is the empty date, used for a currency's name row. The name is Euró
// for USD rows too, and the test that adds one does not read it.
void addRate(VoucherFixture &f, const QString &currency, const QDate &date, qint64 middle)
{
    TDevizaRecord r;
    TDevizak::ClearRecord(r);
    r.DEVIZANEM = currency;
    r.DEVIZANEV = QStringLiteral("Euró");
    r.MNB = Money::fromInt(middle);
    r.DATUM = date;
    TDevizak w(&f.gear.DB_Devizak);
    w.rec = r;
    QVERIFY(w.Write(false));
}

// Duplicate codes are accepted, which the duplicate partner test relies on. Writing goes through
// the shared DB_Partnerek table, so a test that cares about its current row has to locate one
// afterwards, as partnerMatching does.
void addPartner(VoucherFixture &f, const QString &code, const QString &name, const QString &taxNumber = QString())
{
    TPartner w(&f.gear.DB_Partnerek);
    TPartner::ClearRecord(w.rec);
    w.rec.PARTNER = code;
    w.rec.NEV = name;
    w.rec.ADOSZAM = taxNumber;
    QVERIFY(w.Write(false));
}

// The rows SQLite steps through for what runs on a connection while it lives: its progress
// callback, asked for at every instruction, is called at each row a statement moves to (a loop
// of its program), whichever statement runs and however it ends. A count, the same however busy
// the machine is.
class StepCounter {
public:
    // SQLite keeps one progress handler per connection, so two live counters on the same one would
    // displace each other; the counters below each sit in a block of their own. The handler holds
    // this object's address, so the counter must not be copied or moved.
    explicit StepCounter(sqlite3 *db) : m_db(db) { sqlite3_progress_handler(m_db, 1, &StepCounter::onProgress, this); }
    // Clearing the handler before the object dies keeps SQLite from calling into a dead object at
    // the next statement.
    ~StepCounter() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    qint64 total() const { return m_steps; }

private:
    static int onProgress(void *self)
    {
        ++static_cast<StepCounter *>(self)->m_steps;
        // A non-zero result would make SQLite interrupt the running statement.
        return 0;
    }
    sqlite3 *m_db;
    qint64 m_steps = 0;
};

} // namespace

class TestLedger : public QObject {
    Q_OBJECT
private slots:
    // The rule behind the rows: a run of digits at the end is raised by one; failing that, a run
    // at the start; failing both, /00002 is appended, even when there are digits inside, as in
    // A1B.
    void proposeNextNumber_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        QTest::newRow("year and serial") << "2004/0000099" << "2004/0000100";
        QTest::newRow("digits before") << "99/A" << "100/A";
        QTest::newRow("zeros kept before") << "0009/B" << "0010/B";
        QTest::newRow("prefix and dash") << "SZ-0099" << "SZ-0100";
        QTest::newRow("no digits") << "ABC" << "ABC/00002";
        QTest::newRow("trailing run carries") << "ABC199" << "ABC200";
        QTest::newRow("leading run") << "12AB" << "13AB";
        // Leading zeros keep the width and a carry may widen it: 0009 becomes 0010, while 999
        // becomes 1000. The long run in the next row keeps its full width.
        QTest::newRow("digits only") << "999" << "1000";
        QTest::newRow("longer than eight digits") << "K0000000000099" << "K0000000000100";
        QTest::newRow("digits inside only") << "A1B" << "A1B/00002";
    }
    void proposeNextNumber()
    {
        QFETCH(QString, last); QFETCH(QString, next);
        VoucherFixture f;
        // Voucher 0 sorts below every number tested, so the proposal must come from the highest
        // one and not from the first stored. The journal is asked for as ve and stored as VE: case
        // does not matter.
        QVERIFY(store(f, header(2004, "VE", "0")));
        QVERIFY(store(f, header(2004, "VE", last)));
        QString number;
        ProposeNextNumber(2004, QStringLiteral("ve"), false, number);
        QCOMPARE(number, next);
    }

    void proposeFirstAndInvoiceNumbers()
    {
        VoucherFixture f;
        QString number;
        // A year without vouchers starts its numbering at 2005/0000001. Invoice numbers have no
        // pattern to start from, so their proposal is empty.
        ProposeNextNumber(2005, QStringLiteral("V"), false, number);
        QCOMPARE(number, QStringLiteral("2005/0000001"));
        ProposeNextNumber(2005, QStringLiteral("V"), true, number);
        QVERIFY(number.isEmpty());
        // Stored in the order 2, 1, 3: voucher 2 has the number to continue, 1 is stored later but
        // ranks lower, and 3 ranks highest but has no number and is passed over.
        auto a = header(2004, "V", "2");
        a.SZAMLASZAM = QStringLiteral("SZ-0041");
        auto b = header(2004, "V", "1");
        b.SZAMLASZAM = QStringLiteral("SZ-0007");
        auto c = header(2004, "V", "3");   // no document number
        QVERIFY(store(f, a) && store(f, b) && store(f, c));
        // The same recording day: the higher voucher number decides.
        ProposeNextNumber(2004, QStringLiteral("V"), true, number);
        QCOMPARE(number, QStringLiteral("SZ-0042"));
        // The last argument names the voucher to leave out of the search. SZ-0007 belongs to
        // voucher 1, so it is free for voucher 1 itself and taken for a new voucher or for 9.
        QVERIFY(IsInvoiceNumberTaken(QStringLiteral("SZ-0007"), 2004, QStringLiteral("V"), QString()));
        QVERIFY(!IsInvoiceNumberTaken(QStringLiteral("SZ-0007"), 2004, QStringLiteral("V"), QStringLiteral("1")));
        QVERIFY(IsInvoiceNumberTaken(QStringLiteral("SZ-0007"), 2004, QStringLiteral("V"), QStringLiteral("9")));
    }

    void journalCounter_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("number");
        // The length counts the digits after the sign, not the sign: 6 gives K and 000042. It is
        // capped at nine, and 42 is written in full when the length is 1.
        QTest::newRow("six digits") << 6 << "K000042";
        QTest::newRow("at most nine") << 12 << "K000000042";
        QTest::newRow("longer number kept") << 1 << "K42";
    }
    void journalCounter()
    {
        QFETCH(int, length); QFETCH(QString, number);
        VoucherFixture f;
        // SORSZAM holds the next number to give out, so 42 is what the first take returns and 43
        // is left behind.
        QVERIFY(f.db().exec("UPDATE main.Naplok SET SORSZ_JEL='K', SORSZAM=42 WHERE EV=2004 AND NAPLOJEL='VE'"));
        SetupData().SorszamHossz = length;
        QString taken;
        TakeJournalSerialNumber(2004, QStringLiteral("VE"), false, taken);
        QCOMPARE(taken, number);
        // A proposal writes nothing and locks nothing.
        OtherUser other(f.root);
        {
            // The other user's edit lasts as long as held lives; the end of this block frees the
            // journal row for the take that follows.
            auto held = other.edit("Naplok", "EV;NAPLOJEL", {2004, "VE"});
            QVERIFY(held);
            TakeJournalSerialNumber(2004, QStringLiteral("VE"), true, taken);
            QVERIFY(taken.isEmpty());   // the journal row is in another user's hands
        }
        TakeJournalSerialNumber(2004, QStringLiteral("VE"), true, taken);
        QCOMPARE(taken, number);
        // 43 shows that neither the proposal nor the refused take moved the counter. The edit
        // after it proves the take has let go of the row.
        QCOMPARE(f.db().scalar("SELECT SORSZAM FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='VE'").toInt(), 43);
        QVERIFY(other.edit("Naplok", "EV;NAPLOJEL", {2004, "VE"}));
        TakeJournalSerialNumber(2004, QStringLiteral("XX"), true, taken);
        QVERIFY(taken.isEmpty());
    }

    void timeStampForJournalsWithoutCounter()
    {
        VoucherFixture f;
        QVERIFY(f.db().exec("UPDATE main.Naplok SET SORSZ_AUTO=0 WHERE EV=2004 AND NAPLOJEL='VE'"));
        QString a, b;
        TakeJournalSerialNumber(2004, QStringLiteral("VE"), true, a);
        TakeJournalSerialNumber(2004, QStringLiteral("VE"), true, b);
        // The number is a stamp of twelve digits starting with yyMMdd. With equal length and
        // digits alone, comparing the strings orders them as numbers, which b > a needs.
        QCOMPARE(a.size(), 12);
        QVERIFY(IsAllDigits(a));
        QCOMPARE(a.left(6), QDate::currentDate().toString(QStringLiteral("yyMMdd")));
        QVERIFY(b > a);   // never the same number twice
    }

    void numberAndStoreInOneStep()
    {
        VoucherFixture f;
        SetupData().SorszamHossz = 4;
        // Someone typed the counter's next number by hand.
        QVERIFY(store(f, header(2004, "VE", "VE0002")));
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        QStringList numbers;
        // The counter starts at 1. The first pass takes VE0001; the second finds VE0002 already
        // used, steps over it to VE0003 and leaves the counter at 4.
        for (int i = 0; i < 2; ++i) {
            v.SetHeader(header(2004, "VE", QString()));
            TKontirBuffer lines;
            lines.Add(postingLine("311", "911", 10 + i));
            v.SetPostingLines(lines);
            QString number;
            QVERIFY(SaveWithNextNumber(v, &number));
            numbers << number;
        }
        QCOMPARE(numbers, (QStringList{"VE0001", "VE0003"}));
        QCOMPARE(f.db().scalar("SELECT SORSZAM FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='VE'").toInt(), 4);
        QCOMPARE(f.notesStartingWith("BIZ ADD").size(), 3);
        QVERIFY(f.seam.messages.isEmpty());
        // A journal without a counter continues after the highest number.
        QVERIFY(f.db().exec("UPDATE main.Naplok SET SORSZ_AUTO=0 WHERE EV=2004 AND NAPLOJEL='VE'"));
        v.SetHeader(header(2004, "VE", QString()));
        QString number;
        QVERIFY(SaveWithNextNumber(v, &number));
        QCOMPARE(number, QStringLiteral("VE0004"));
        // A journal that does not exist numbers nothing and stores nothing.
        const int headers = f.count("BizonylatFej");
        v.SetHeader(header(2004, "QQ", QString()));
        QVERIFY(!SaveWithNextNumber(v, &number));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9005});
        QCOMPARE(f.count("BizonylatFej"), headers);
    }

    // RAISE(ABORT) undoes the refused insert alone and leaves the transaction open, so taking back
    // the header and the counter is up to the save. Counts are taken before and compared after,
    // and a depth of 0 shows that no transaction is left hanging for the next store.
    void numberedStoreFailingAfterItsHeaderLeavesNothing()
    {
        VoucherFixture f;
        // The posting lines are refused after the header and the counter were written.
        QVERIFY(f.db().exec("CREATE TEMP TRIGGER refuse_lines BEFORE INSERT ON main.BizonylatTetelek "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const int counter = f.db().scalar("SELECT SORSZAM FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='VE'").toInt();
        const int headers = f.count("BizonylatFej");
        const int vatLines = f.count("BizonylatAFAK");
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        v.SetQuiet(true);
        v.SetHeader(header(2004, "VE", QString()));
        TKontirBuffer lines;
        lines.Add(postingLine("311", "911", 10));
        v.SetPostingLines(lines);
        QString number;
        QVERIFY(!SaveWithNextNumber(v, &number));
        // No number may be handed back, since the counter has been set back and would give the
        // same one to the next voucher.
        QVERIFY(number.isEmpty());
        QCOMPARE(f.count("BizonylatFej"), headers);
        QCOMPARE(f.count("BizonylatAFAK"), vatLines);
        QCOMPARE(f.db().scalar("SELECT SORSZAM FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='VE'").toInt(), counter);
        QVERIFY(f.notesStartingWith("BIZ ADD").isEmpty());
        QCOMPARE(f.db().transactionDepth(), 0);
    }

    void rateValidOn_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("rate");
        // The rate valid on a date is the one with the latest date not after it. 10 March lies
        // between 1 and 15 March and gets 250; 15 March itself gets 260.
        QTest::newRow("between") << QDate(2004, 3, 10) << true << 250LL;
        QTest::newRow("on the later date") << QDate(2004, 3, 15) << true << 260LL;
        QTest::newRow("after") << QDate(2199, 12, 31) << true << 260LL;
        QTest::newRow("before every rate") << QDate(2004, 2, 20) << false << 1LL;
    }
    void rateValidOn()
    {
        QFETCH(QDate, date); QFETCH(bool, found); QFETCH(qint64, rate);
        VoucherFixture f;
        QVERIFY(f.db().exec("DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'"));
        // The row a new currency starts with (empty date, rates 1.0000) is no rate.
        addRate(f, "EUR", QDate(1980, 1, 1), 1);
        addRate(f, "EUR", QDate(2004, 3, 1), 250);
        addRate(f, "EUR", QDate(2004, 3, 15), 260);
        TDevizaRecord r;
        // The trailing space in the code is ignored. Forints are answered without a rate being
        // added for them: 1, dated on the day asked for.
        QCOMPARE(GetRateValidOn(QStringLiteral("EUR "), r, date), found);
        QCOMPARE(r.MNB, Money::fromInt(rate));
        QVERIFY(GetRateValidOn(QStringLiteral("HUF"), r, date));
        QCOMPARE(r.DATUM, date);
        QCOMPARE(r.VETELI, Money::fromInt(1));
    }

    // The rate shown beside a rate being asked for: the one valid on the date, or before every
    // rate the latest of all; nothing for a currency whose only row is its empty-date name row,
    // nor for forints.
    void latestStoredRate_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint64>("rate");   // 0: none
        QTest::addColumn<QDate>("rateDate");
        QTest::newRow("valid on the date") << "EUR" << QDate(2004, 3, 10) << 250LL << QDate(2004, 3, 1);
        QTest::newRow("after the last") << "EUR" << QDate(2027, 1, 1) << 260LL << QDate(2004, 3, 15);
        QTest::newRow("before every rate: the latest") << "EUR" << QDate(2003, 5, 1) << 260LL << QDate(2004, 3, 15);
        QTest::newRow("name row only") << "USD" << QDate(2004, 3, 10) << 0LL << QDate();
        QTest::newRow("forint") << "HUF" << QDate(2004, 3, 10) << 0LL << QDate();
    }
    void latestStoredRate()
    {
        QFETCH(QString, currency); QFETCH(QDate, date); QFETCH(qint64, rate); QFETCH(QDate, rateDate);
        VoucherFixture f;
        QVERIFY(f.db().exec("DELETE FROM main.Devizak WHERE DEVIZANEM IN ('EUR', 'USD')"));
        addRate(f, "EUR", QDate(1980, 1, 1), 1);
        addRate(f, "EUR", QDate(2004, 3, 1), 250);
        addRate(f, "EUR", QDate(2004, 3, 15), 260);
        addRate(f, "USD", QDate(1980, 1, 1), 1);
        TDevizaRecord r;
        // A rate of 0 in the table means none is expected; the call then has to return false and
        // the record is not looked at.
        QCOMPARE(GetLatestStoredRate(currency, date, r), rate != 0);
        if (rate == 0) return;
        QCOMPARE(r.MNB, Money::fromInt(rate));
        QCOMPARE(r.DATUM, rateDate);
    }

    void requiredRateIsAskedFor()
    {
        VoucherFixture f;
        QVERIFY(f.db().exec("DELETE FROM main.Devizak WHERE DEVIZANEM='EUR'"));
        addRate(f, "EUR", QDate(2004, 3, 1), 250);
        QList<TDevizaRecord> asked;
        // Three answers for one question: 1 March already has a rate, 9 March is new but is not
        // the day required, 10 March ends the asking.
        QList<QDate> answers{QDate(2004, 3, 1), QDate(2004, 3, 9), QDate(2004, 3, 10)};
        auto previous = SetExchangeRatePrompt([&](TDevizaRecord &r, int kind) {
            asked << r;
            // Refusing when no answer is left keeps takeFirst off an empty list, which Qt does not
            // allow, and turns one question too many into a failed check.
            if (answers.isEmpty() || kind != 1) return false;
            r.DATUM = answers.takeFirst();
            r.MNB = Money::fromInt(255);
            return true;
        });
        TDevizaRecord rate;
        QVERIFY(RequireExchangeRate(QStringLiteral("EUR"), rate, 1, QDate(2004, 3, 10)));
        // The prompt holds references to asked and answers, which die with this function, so the
        // previous prompt must be back before the test ends. The later call that expects no answer
        // runs against that one.
        SetExchangeRatePrompt(previous);
        // The first answer's date has a rate (1311), the second is stored but is not the one
        // asked for, the third is.
        QCOMPARE(f.seam.messageNumbers(), QList<int>{1311});
        QCOMPARE(asked.size(), 3);
        // The prompt is opened with the currency's stored name, a rate of 1 and the required date
        // filled in.
        QCOMPARE(asked[0].DEVIZANEV, QStringLiteral("Euró"));
        QCOMPARE(asked[0].MNB, Money::fromInt(1));
        QCOMPARE(asked[0].DATUM, QDate(2004, 3, 10));
        QCOMPARE(rate.DATUM, QDate(2004, 3, 10));
        QCOMPARE(rate.MNB, Money::fromInt(255));
        // One row from the start plus those of 9 and 10 March; the refused answer for 1 March
        // added none.
        QCOMPARE(f.count("Devizak", "DEVIZANEM='EUR'"), 3);
        // Without an answer: false.
        QVERIFY(!RequireExchangeRate(QStringLiteral("EUR"), rate, 1, QDate(2004, 4, 1)));
        QVERIFY(RequireExchangeRate(QStringLiteral("HUF"), rate, 1, QDate(2004, 4, 1)));
    }

    // Each level loosens the comparison: 0 wants the exact name, 1 ignores case, spacing and
    // punctuation, 2 accents as well, 3 also lets letter groups such as cs and ch match. The rows
    // without a match use a name that the next level up would find.
    void partnerMatching_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact name") << 0 << "Példa és Társa Kft." << "P1";
        QTest::newRow("level 1 not enough") << 1 << "PELDA ES TARSA KFT" << "";
        QTest::newRow("level 2 accents") << 2 << "PELDA ES TARSA KFT" << "P1";
        QTest::newRow("level 1 punctuation") << 1 << "példa  és-társa kft" << "P1";
        QTest::newRow("level 3 letter groups") << 3 << "Kovach Kft" << "P2";
        QTest::newRow("level 2 no letter groups") << 2 << "Kovach Kft" << "";
    }
    void partnerMatching()
    {
        QFETCH(int, level); QFETCH(QString, name); QFETCH(QString, found);
        VoucherFixture f;
        addPartner(f, "P1", "Példa és Társa Kft.");
        addPartner(f, "P2", "Kovács Kft");
        addPartner(f, "P3", "Adós Bt", "12345678211");
        SetupData().PartnerLevel = level;
        // The table stands on P3 before the search, so a search without a hit can be seen to leave
        // the current row alone, and a hit to move it.
        QVERIFY(f.gear.DB_Partnerek.locate(QStringLiteral("PARTNER"), {QStringLiteral("P3")}));
        TPartnerRecord rec;
        TPartner::ClearRecord(rec);
        rec.NEV = name;
        QCOMPARE(FindMatchingPartner(rec), !found.isEmpty());
        QCOMPARE(f.gear.DB_Partnerek.value(QStringLiteral("PARTNER")).toString(), found.isEmpty() ? QStringLiteral("P3") : found);
        // With a tax number in the record the match goes to P3, even where the name alone has just
        // found P1 or P2.
        rec.ADOSZAM = QStringLiteral("12345678211");
        QVERIFY(FindMatchingPartner(rec));
        QCOMPARE(f.gear.DB_Partnerek.value(QStringLiteral("PARTNER")).toString(), QStringLiteral("P3"));
    }

    void nextPartnerCode()
    {
        VoucherFixture f;
        CompanyData().PartnerJel = QStringLiteral("A");
        QString code;
        GetNextPartnerCode(code);
        QCOMPARE(code, QStringLiteral("A10000001"));
        // Adds A10000001 to A10002345 in one statement. The code returned above was not reserved,
        // so the next free one is A10002346, one past the highest.
        QVERIFY(f.db().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2345) "
                            "INSERT INTO main.PartnerTorzs (PARTNER, NEV) SELECT 'A' || (10000000+i), 'x' FROM n"));
        GetNextPartnerCode(code);
        QCOMPARE(code, QStringLiteral("A10002346"));
    }

    void postingTotalsAndSettlements()
    {
        VoucherFixture f;
        // A customer invoice: customer debit, revenue and payable VAT credit.
        TKontirBuffer invoice;
        // postingLine takes the debit account, then the credit account. 311 is debited with 1000 +
        // 250 = 1250 payable; revenue on 911 is a credit and comes out as -1000, while the VAT on
        // 467 is given as a positive 250.
        invoice.Add(postingLine("311", "911", 1000));
        invoice.Add(postingLine("311", "467", 250));
        Money payable, net, vat;
        ComputePostingTotals(payable, net, vat, &invoice, 2004, false, nullptr, false, QString(), 0);
        QCOMPARE(payable, Money::fromInt(1250));
        QCOMPARE(net, Money::fromInt(-1000));
        QCOMPARE(vat, Money::fromInt(250));
        // Cash mode: cash moved either way adds up.
        TKontirBuffer cash;
        cash.Add(postingLine("381", "911", 100));
        cash.Add(postingLine("511", "381", 30));
        // Both movements of 381 count with their size: 100 in and 30 out make 130, not 70.
        ComputePostingTotals(payable, net, vat, &cash, 2004, false, nullptr, true, QString(), 0);
        QCOMPARE(payable, Money::fromInt(130));

        // Payments against invoice V|1: one counts, a reversed one and the excepted one do not.
        // The invoice is in the books, as a live payment may refer to a stored voucher only.
        QVERIFY(store(f, header(2004, "V", "1"), {postingLine("311", "911", 1000)}));
        auto pay = [](qint64 amount) {
            auto l = postingLine("384", "311", amount);
            l.KAPCSEV = 2004;
            l.KAPCSNAPLO = QStringLiteral("V");
            l.KAPCSBIZSZ = QStringLiteral("1");
            l.DEVIZANEM2 = QStringLiteral("HUF");
            return l;
        };
        QVERIFY(store(f, header(2004, "B", "1"), {pay(400)}));
        auto reversed = header(2004, "B", "2");
        reversed.STORNO = true;
        QVERIFY(store(f, reversed, {pay(300)}));
        QVERIFY(store(f, header(2004, "B", "3"), {pay(200)}));
        Money sum;
        QString currency;
        // The chart starts out at 2003; the call has to switch it to 2004, which the last check
        // confirms. The closing arguments B and 3 leave that payment out, so of 400, 300
        // (reversed) and 200 just 400 remains.
        TMemSzamlaTukor chart(2003, true);
        SumLinkedSettlements(2004, QStringLiteral("V"), QStringLiteral("1"), sum, currency, &chart, 2004,
                             QStringLiteral("B"), QStringLiteral("3"));
        QCOMPARE(sum, Money::fromInt(400));
        QCOMPARE(currency, QStringLiteral("HUF"));
        QCOMPARE(chart.year(), 2004);
    }

    // The settled-voucher rule reads what the voucher's own lines name, not the year: storing a
    // payment whose lines settle invoices (one reference spelled in lower case with trailing
    // spaces), reversing it and deleting it take as many steps in a year of 2,100 payments that
    // settle another invoice as in one of 100. The rule itself still holds at both sizes: a
    // reversal of a paid invoice is refused whichever spelling paid it.
    void referenceCheckReadsWhatItsLinesName()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        CompanyData().FizikaiTorles = true;
        for (const char *number : {"A1", "A2", "A3"})
            QVERIFY(store(f, header(2004, "SZ", number), {postingLine("529", "4541", 300000)}));
        auto settling = [](const QString &journal, const QString &number, qint64 amount) {
            TBizonylatTetelRecord l = postingLine("4541", "384", amount);
            l.KAPCSEV = 2004;
            l.KAPCSNAPLO = journal;
            l.KAPCSBIZSZ = number;
            return l;
        };
        // Payment P is the pattern that copyVoucherRows multiplies later; it settles A1, so its
        // copies settle that invoice too.
        QVERIFY(store(f, header(2004, "B", "P"), {settling("SZ", "A1", 1000)}));
        sqlite3 *handle = f.db().handle();
        auto positionOn = [&](const char *journal, const QString &number) {
            // The table is read afresh before the search, since vouchers were stored or removed
            // after it was last read.
            f.gear.DB_BizFej.refresh();
            return f.gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, QString::fromLatin1(journal), number});
        };
        // Tries to reverse invoice SZ/A3: refused (2027) naming payment `by`, the invoice live.
        auto paidInvoiceKept = [&](const QString &by) {
            TBizonylat invoice(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
            invoice.SetQuiet(true);
            // The terms run from left to right: the table has to stand on A3 before ToggleStorno,
            // which acts on the current row, and the refusal details exist only after the attempt.
            return positionOn("SZ", QStringLiteral("A3")) && !invoice.ToggleStorno(false) && invoice.LastRefusalMessage() == 2027
                   && invoice.LastRefusalDetail().contains(QStringLiteral("2004/B/") + by)
                   && f.count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='SZ' AND BIZONYSZAM='A3' AND STORNO=0")) == 1;
        };
        // The steps of storing payment B/<number>, of reversing it and of deleting it.
        auto work = [&](const QString &number) -> QList<qint64> {
            // A failure returns an empty list, because QVERIFY cannot return a value from a
            // lambda; the callers notice it by checking for three entries.
            QList<qint64> steps;
            TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
            v.SetQuiet(true);
            v.SetHeader(header(2004, "B", number));
            TKontirBuffer lines;
            lines.Add(settling(QStringLiteral("SZ"), QStringLiteral("A2"), 500));
            lines.Add(settling(QStringLiteral("sz "), QStringLiteral("a3  "), 700));
            lines.Add(settling(QStringLiteral("SZ"), QStringLiteral("A1"), 900));
            v.SetPostingLines(lines);
            {
                // The block ends the counting before paidInvoiceKept runs, so its lookups do not
                // enter the figure for storing.
                StepCounter c(handle);
                if (!v.Save()) return {};
                steps << c.total();
            }
            if (!paidInvoiceKept(number)) return {};
            TBizonylat payment(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
            payment.SetQuiet(true);
            if (!positionOn("B", number)) return {};
            {
                StepCounter c(handle);
                if (!payment.ToggleStorno(false)) return {};
                steps << c.total();
            }
            {
                StepCounter c(handle);
                // The payment deleted is the one just reversed, so work leaves no voucher of its
                // own behind and the second run differs from the first by the added copies.
                if (!payment.Delete(2004, QStringLiteral("B"), number)) return {};
                steps << c.total();
            }
            return steps;
        };
        QVERIFY(copyVoucherRows(f.db(), QStringLiteral("P"), 100, QStringLiteral("G")));
        const QList<qint64> small = work(QStringLiteral("Q"));
        QCOMPARE(small.size(), 3);
        QVERIFY(copyVoucherRows(f.db(), QStringLiteral("P"), 2000, QStringLiteral("H")));
        const QList<qint64> large = work(QStringLiteral("R"));
        QCOMPARE(large.size(), 3);
        // Reading the year would take at least one step for each of the 2,000 vouchers added.
        const QStringList what{QStringLiteral("store"), QStringLiteral("storno"), QStringLiteral("delete")};
        // The year has grown by 2,000 payments but the steps may grow by less than 200, which
        // leaves room for small differences and none for a pass over the year.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(large[i] < small[i] + 200, qPrintable(QStringLiteral("%1: %2 rows stepped at 100 payments, %3 at 2,100")
                                                              .arg(what[i]).arg(small[i]).arg(large[i])));
    }

    void recordLookups()
    {
        VoucherFixture f;
        TNaploRecord journal;
        ReadJournalRecord(2004, QStringLiteral("NY"), journal);
        QCOMPARE(journal.KEPTIPUS, uint8_t(5));
        QCOMPARE(GetJournalKind(2004, QStringLiteral("Z")), 7);
        ReadJournalRecord(2004, QStringLiteral("QQ"), journal);
        QVERIFY(journal.NAPLOJEL.isEmpty());
        TPartnerRecord partner;
        // Without a partner code the record still carries the TELEPHELY asked for.
        ReadPartnerRecord(QString(), 3, partner);
        QCOMPARE(partner.TELEPHELY, uint8_t(3));
        auto a = header(2004, "B", "0001");
        a.EGYEN_ZAR = Money::fromInt(77);
        a.BIZONYKELT = QDate(2004, 5, 2);
        auto b = header(2004, "B", "0002");
        b.EGYEN_ZAR = Money::fromInt(88);
        b.STORNO = true;
        b.BIZONYKELT = QDate(2004, 6, 1);
        QVERIFY(store(f, a) && store(f, b));
        // 0002 has the later date but is reversed, so 0001 supplies both the last date and the
        // closing balance of 77. A journal without vouchers answers with the first day of the
        // year.
        QCOMPARE(GetLastVoucherDate(2004, QStringLiteral("B ")), QDate(2004, 5, 2));
        QCOMPARE(GetLastVoucherDate(2004, QStringLiteral("V")), QDate(2004, 1, 1));
        QCOMPARE(GetLastClosingBalance(2004, QStringLiteral("B")), Money::fromInt(77));
        QString name;
        GetCurrencyName(QStringLiteral("USD"), name);
        QCOMPARE(name, QStringLiteral("Amerikai dollár"));
    }

    void accountNodesAndMissingParents()
    {
        VoucherFixture f;
        QVERIFY(f.db().exec("INSERT INTO main.SzlaTukor (EV, SZAMLASZAM, SZAMLANEV, KONTJELLEG) VALUES "
                            "(2004, '45411', 'Alszámla', 2), (2004, '8891', 'Mély alszámla', 0)"));
        QVERIFY(RefreshAccountNodeFlags(2004));
        // 889 was missing between 88 and 8891: a copy of 88 marked as a node.
        QCOMPARE(f.db().scalar("SELECT SZAMLANEV || '/' || CSOMOPONT FROM main.SzlaTukor WHERE EV=2004 AND SZAMLASZAM='889'")
                     .toString(),
                 QStringLiteral("Rendkívüli ráfordítások/1"));
        // 45411 turns 4541 into a node for 2004; the 2003 account of the same number stays at 0,
        // as the flags are set for the year asked for.
        QCOMPARE(f.db().scalar("SELECT CSOMOPONT FROM main.SzlaTukor WHERE EV=2004 AND SZAMLASZAM='4541'").toInt(), 1);
        QCOMPARE(f.db().scalar("SELECT CSOMOPONT FROM main.SzlaTukor WHERE EV=2003 AND SZAMLASZAM='4541'").toInt(), 0);
        QVERIFY(f.notesStartingWith("SZLATUKOR EDIT").contains("SZLATUKOR EDIT {2004|4541} <TESZT>"));
        // A row in another user's hands keeps its flag.
        QVERIFY(f.db().exec("DELETE FROM main.SzlaTukor WHERE EV=2004 AND SZAMLASZAM='45411'"));
        OtherUser other(f.root);
        auto held = other.edit("SzlaTukor", "EV;SZAMLASZAM", {2004, "4541"});
        QVERIFY(held);
        // With 45411 gone, 4541 would lose its flag, but the row cannot be written. The call
        // reports 9001, leaves the flag at 1 and still returns true, so a true result does not
        // prove that the flags are all current.
        QVERIFY(RefreshAccountNodeFlags(2004));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9001});
        QCOMPARE(f.db().scalar("SELECT CSOMOPONT FROM main.SzlaTukor WHERE EV=2004 AND SZAMLASZAM='4541'").toInt(), 1);
    }

    void vatClosingReopened()
    {
        VoucherFixture f;
        for (const QString &n : QStringList{"1", "2", "3"}) {
            auto h = header(2004, "V", n);
            h.AFAZARAS = n == u"3" ? QDate(2004, 6, 30) : QDate(2004, 3, 31);
            h.TELJESKELT = n == u"3" ? QDate(2004, 6, 1) : QDate(2004, 3, 1);
            QVERIFY(store(f, h));
        }
        {
            OtherUser other(f.root);
            auto held = other.edit("BizonylatFej", "EV;NAPLOJEL;BIZONYSZAM", {2004, "V", "2"});
            // The held voucher 2 blocks the whole change: voucher 1, which is free and has the
            // same closing date, keeps it as well.
            QVERIFY(!ClearVatClosingDate(true, QDate(2004, 3, 31)));
            QCOMPARE(f.seam.messageNumbers(), QList<int>{9001});
            QCOMPARE(f.seam.messages.last().text.contains(QStringLiteral("(Bizonylat: 2004|V|2)")), true);
            QCOMPARE(f.count("BizonylatFej", "AFAZARAS='1980-01-01'"), 0);   // nothing changed
        }
        QVERIFY(ClearVatClosingDate(true, QDate(2004, 3, 31)));
        QCOMPARE(f.count("BizonylatFej", "AFAZARAS='1980-01-01'"), 2);
        // With true, 31 March matched the AFAZARAS of vouchers 1 and 2. With false, 1 June is the
        // TELJESKELT of voucher 3, whose closing date is 30 June.
        QVERIFY(ClearVatClosingDate(false, QDate(2004, 6, 1)));
        QCOMPARE(f.count("BizonylatFej", "AFAZARAS='1980-01-01'"), 3);
    }

    // What another desk does between the listing of the automatic vouchers and their deletion
    // (while the filed-return question stands open).
    void automaticVouchersGoAsListed_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a listed voucher changed") << QStringLiteral("UPDATE main.BizonylatTetelek SET FORINTOSSZ=FORINTOSSZ*2 "
                                                                    "WHERE BIZONYSZAM='3'");
        QTest::newRow("a listed voucher deleted, a voucher typed by hand under its key")
            << QStringLiteral("DELETE FROM main.BizonylatTetelek WHERE BIZONYSZAM='3';"
                              "UPDATE main.BizonylatFej SET AUTOMATA=0 WHERE BIZONYSZAM='3'");
        QTest::newRow("a listed voucher deleted") << QStringLiteral("DELETE FROM main.BizonylatTetelek WHERE BIZONYSZAM='3';"
                                                                    "DELETE FROM main.BizonylatFej WHERE BIZONYSZAM='3'");
        QTest::newRow("another automatic voucher stored")
            << QStringLiteral("UPDATE main.BizonylatFej SET AUTOMATA=3 WHERE BIZONYSZAM='2'");
    }
    // The automatic vouchers (the opening's) go as they stood when listed, or none goes. The
    // vouchers: 2004 VE 1 and 3 automatic (kind 3), 2 typed by hand; all in a filed return, so
    // the deletion asks its question after listing them. By hand: with nothing done meanwhile 1
    // and 3 go and 2 stays; anything done to the run's vouchers meanwhile leaves all three keys
    // stored (9005 naming the voucher), the hand-typed voucher under 3's key above all.
    void automaticVouchersGoAsListed()
    {
        QFETCH(QString, meanwhile);
        VoucherFixture f;
        for (const QString &n : QStringList{"1", "2", "3"}) {
            auto h = header(2004, "VE", n);
            h.AUTOMATA = n == u"2" ? 0 : 3;
            QVERIFY(store(f, h, {postingLine("466", "468", 100 * n.toInt())}));
        }
        QVERIFY(FileFinalVatReturn(f.db(), QDate(2004, 1, 1), QDate(2004, 3, 31), QDate(2004, 4, 20)));
        OtherUser other(f.root);
        // The other desk's statements run at the moment the filed-return question appears, after
        // the listing and before the answer. They go through a second connection and are split at
        // semicolons, so a statement in the table must not contain one.
        AtQuestion at(f.seam, IsFiledPeriodQuestion, [&] {
            for (const QString &sql : meanwhile.split(u';', Qt::SkipEmptyParts)) QVERIFY(other.db.exec(sql));
        });
        f.seam.messageAnswers.enqueue(mv::mrYes);
        // Starting from -1 shows that the call itself writes the 0 it reports when it deletes
        // nothing.
        int deleted = -1;
        const bool done = DeleteAutomaticVouchers(TDataChange::DeleteOpening, 3, &deleted);
        QCOMPARE(FiledPeriodQuestions(f.seam).size(), 1);
        // Lists the keys left with their AUTOMATA, as 1/3 2/0 3/3 for the untouched state; the
        // inner ORDER BY feeds group_concat in key order.
        const QString left = f.db().scalar("SELECT group_concat(BIZONYSZAM || '/' || AUTOMATA, ' ') FROM "
                                           "(SELECT * FROM main.BizonylatFej ORDER BY BIZONYSZAM)").toString();
        if (meanwhile.isEmpty()) {
            QVERIFY(done);
            QCOMPARE(deleted, 2);
            QCOMPARE(left, QStringLiteral("2/0"));
            return;
        }
        QVERIFY(!done);
        QCOMPARE(deleted, 0);
        QCOMPARE(f.seam.messages.last().number, 9005);
        // The message names the voucher that no longer fits the list: 2 when it has newly become
        // automatic and was not listed, 3 in the other cases.
        const QString named = meanwhile.contains(u"AUTOMATA=3") ? QStringLiteral("2004|VE|2") : QStringLiteral("2004|VE|3");
        QVERIFY2(f.seam.messages.last().text.contains(QStringLiteral("(Bizonylat: ") + named + QStringLiteral(" - a kérdés óta")),
                 qPrintable(f.seam.messages.last().text));
        // Nothing deleted: the keys as they stand after the other desk's work.
        const QString expected = meanwhile.contains(u"AUTOMATA=0")             ? QStringLiteral("1/3 2/0 3/0")
                                 : meanwhile.contains(u"AUTOMATA=3")           ? QStringLiteral("1/3 2/3 3/3")
                                 : meanwhile.contains(u"DELETE FROM main.BizonylatFej") ? QStringLiteral("1/3 2/0")
                                                                               : QStringLiteral("1/3 2/0 3/3");
        QCOMPARE(left, expected);
    }

    void automaticVouchersAndDuplicatePartners()
    {
        VoucherFixture f;
        for (const QString &n : QStringList{"1", "2", "3"}) {
            auto h = header(2004, "VE", n);
            h.AUTOMATA = n == u"2" ? 0 : 3;
            QVERIFY(store(f, h, {postingLine("466", "468", 1)}));
        }
        // Voucher 2 with AUTOMATA 0 survives with its one line; the two of kind 3 leave a BIZ DEL
        // note each.
        QVERIFY(DeleteAutomaticVouchers(TDataChange::DeleteOpening, 3));
        QCOMPARE(f.count("BizonylatFej"), 1);
        QCOMPARE(f.count("BizonylatTetelek"), 1);
        QCOMPARE(f.notesStartingWith("BIZ DEL"),
                 (QStringList{"BIZ DEL {2004|VE|1} <TESZT>", "BIZ DEL {2004|VE|3} <TESZT>"}));

        addPartner(f, "D1", "Első");
        addPartner(f, "D1", "Második");
        addPartner(f, "D1", "Harmadik");
        const QString names = QStringLiteral("SELECT group_concat(NEV) FROM main.PartnerTorzs WHERE PARTNER='D1'");
        // Limited rights: refused before anything is asked or deleted.
        UserRightsLevel() = 1;
        QVERIFY(!RemoveDuplicatePartners());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9905});
        QCOMPARE(f.db().scalar(names).toString(), QStringLiteral("Első,Második,Harmadik"));
        // Full rights, but the user says No to the deletion.
        UserRightsLevel() = 2;
        f.seam.clear();
        f.seam.messageAnswers.enqueue(mv::mrNo);
        QVERIFY(!RemoveDuplicatePartners());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9993});
        QCOMPARE(f.db().scalar(names).toString(), QStringLiteral("Első,Második,Harmadik"));
        f.seam.clear();
        f.seam.messageAnswers.enqueue(mv::mrYes);
        QVERIFY(RemoveDuplicatePartners());
        QCOMPARE(f.db().scalar(names).toString(), QStringLiteral("Első"));
        // The question 9993 comes first, followed by a line for each duplicate removed, here
        // Második and Harmadik.
        QCOMPARE(f.seam.messages.size(), 3);
        QCOMPARE(f.seam.messages[0].number, 9993);
        QCOMPARE(f.seam.messages[1].text, QStringLiteral("Duplikált partner : D1  TH:0"));

        // A duplicate another user has in edit stays, named; the other one goes.
        addPartner(f, "D1", "Negyedik");
        addPartner(f, "D1", "Ötödik");
        OtherUser other(f.root);
        // Első, Negyedik and Ötödik now share the code. Ötödik goes, Negyedik is held and stays,
        // and the result is false because a duplicate remains, although one was deleted.
        auto held = other.edit("PartnerTorzs", "PARTNER;NEV", {"D1", "Negyedik"});
        QVERIFY(held);
        f.seam.clear();
        f.seam.messageAnswers.enqueue(mv::mrYes);
        QVERIFY(!RemoveDuplicatePartners());
        QCOMPARE(f.db().scalar(names).toString(), QStringLiteral("Első,Negyedik"));
        // The 0 is the unnumbered line for Ötödik, the 9005 the one for Negyedik, which gives its
        // name to tell it from others with the same code.
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9993, 0, 9005}));
        QCOMPARE(f.seam.messages[1].text, QStringLiteral("Duplikált partner : D1  TH:0"));
        QVERIFY2(f.seam.messages[2].text.endsWith(
                     QStringLiteral("(Duplikált partner: D1  TH:0 (Negyedik) - egy másik munkahelyen éppen szerkesztik; nem törlődött.)")),
                 qPrintable(f.seam.messages[2].text));
    }
};

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
