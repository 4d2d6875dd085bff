// The invoice dialog's decisions: the header check's messages in their order with the field
// each refusal focuses (a closed month refused at store, a deadline before the voucher date and
// an unknown payment method refused too), the store check's questions and refusals, the taken
// invoice number with apostrophes and LIKE wildcards in it, what the store writes into the
// voucher, the field defaults, and the posting proposal of customer, supplier and currency
// invoices.
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "platform/interaction.h"
#include "storedvoucher.h"
#include "vouchers/invoicelogic.h"

#include <QtTest>

using namespace vouchers;

// Checks the decision functions behind the invoice dialog without opening it: rows of typed
// faults, posting lines and VAT lines are turned into voucher records, passed to the functions,
// and the returned field, number or record is compared with the row. The voucher fixture's seam
// stands in for the message boxes, recording what is shown and handing back queued answers. Tests
// that need the company's data build the fixture first, because the partners, locks, rates and
// stored vouchers are written after it. InvoiceField is registered as a metatype because it
// travels through the QTest data table as a column.
Q_DECLARE_METATYPE(vouchers::InvoiceField)

namespace {

// Adds a partner without an EU tax number (P1) and one with it (EU1); the EU-row cases of
// storeCheck differ in just this. QVERIFY in a helper returns from the helper only: a failed
// insert is recorded as a failure, but the calling test runs on.
void addPartners(VoucherFixture &f)
{
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}, {"FIZETESIDO", 8}, {"SZEKIRSZ", "1111"},
                    {"SZEKVAROS", "Budapest"}, {"SZEKCIM", "Fő utca 1."}}));
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "EU1"}, {"TELEPHELY", 0}, {"NEV", "Beta GmbH"}, {"EUADOSZAM", "ATU12345678"}}));
}

// A voucher of the journal as the dialog leaves it at the store key: header and lines set.
struct Invoice {
    // Built without the three tables that a stored voucher is opened on, so the checks see only
    // what apply() puts into it.
    TBizonylat voucher{nullptr, nullptr, nullptr};
    TBizonylatFejRecord h;
    TKontirBuffer postings;
    TAFAKepBuffer vat;

    // The defaults form a header that passes the check, so a test breaks only the field it is
    // about. 10 April lies outside the March that closeMarch2004 locks, and the deadline is 8 days
    // later, P1's own payment term.
    explicit Invoice(const QString &journal)
    {
        TBizonylatFejek::ClearRecord(h);
        h.EV = 2004;
        h.NAPLOJEL = journal;
        h.BIZONYSZAM = QStringLiteral("SZ-0001");
        h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 4, 10);
        h.FIZETHATAR = QDate(2004, 4, 18);
        h.PARTNER = QStringLiteral("P1");
        h.DEVIZANEM = QStringLiteral("HUF");
    }
    // "debit/credit/amount" lines.
    void post(const QStringList &lines)
    {
        // Empty parts are kept by the split, so "/467/270" becomes a line with no debit account,
        // which is how the unbalanced cases are made. With a fourth part the third is ignored and
        // the forint amount is 0: "3111/911/0/100" is 100 EUR and no forints.
        for (const QString &s : lines) {
            const QStringList p = s.split(u'/');
            // A fourth part is a currency-only amount in EUR.
            postings.Add(p.size() > 3 ? postingLine(p[0], p[1], 0, "EUR", p[3].toLongLong())
                                      : postingLine(p[0], p[1], p[2].toLongLong()));
        }
    }
    // Call it after the last change to h, vat or postings, since the voucher gets its contents
    // here. The reference returned points into this Invoice, which must outlive its use.
    TBizonylat &apply()
    {
        voucher.SetHeader(h);
        voucher.SetVatLines(vat);
        voucher.SetPostingLines(postings);
        return voucher;
    }
};

// Amounts are whole units and the gross is derived, so net 1000 and VAT 250 give 1250 in forints,
// and likewise in the currency fields. The foreign amounts stay 0 for a forint line.
TBizonylatAFARecord vatLine(qint64 net, qint64 vatAmount, const QString &row, qint64 foreignNet = 0, qint64 foreignVat = 0)
{
    TBizonylatAFARecord l;
    TBizonylatAFAk::ClearRecord(l);
    l.NETTO = Money::fromInt(net);
    l.AFAOSSZEG = Money::fromInt(vatAmount);
    l.BRUTTO = l.NETTO + l.AFAOSSZEG;
    l.DEVNETTO = Money::fromInt(foreignNet);
    l.DEVAFAOSSZ = Money::fromInt(foreignVat);
    l.DEVBRUTTO = l.DEVNETTO + l.DEVAFAOSSZ;
    // "09+22": a line that carries both rows.
    const QStringList codes = row.split(u'+');
    // "09+22" puts "09" into slot 0 and "22" into slot 1 of the same line; a plain code fills slot
    // 0 alone.
    for (int i = 0; i < codes.size(); ++i) l.AFABEVSOR[i] = codes[i];
    return l;
}

// The proposed lines with an amount: "debit/credit forint [foreign currency] text".
QStringList described(const TKontirBuffer &b)
{
    QStringList out;
    for (const TBizonylatTetelRecord &l : b.lines()) {
        // The buffer also holds blank lines and a line with only an account; skipping zero forints
        // leaves just the proposed ones for comparison.
        if (l.FORINTOSSZ.isZero()) continue;
        QString s = QStringLiteral("%1/%2 %3").arg(l.TARTOZIK, l.KOVETEL).arg(l.FORINTOSSZ.wholePart());
        // Anything but HUF gets the bracket, an empty code included, so an expected text without a
        // bracket also proves that the line is in HUF.
        if (l.DEVIZANEM != u"HUF") s += QStringLiteral(" [%1 %2]").arg(l.DEVIZAOSSZ.wholePart()).arg(l.DEVIZANEM);
        out << s + u' ' + l.SZOVEG;
    }
    return out;
}

// Needs a VoucherFixture alive, as both callers have. The year's locks are loaded before March is
// set and then saved, because the functions under test are not handed this object and must find
// the lock in the stored data. Months count from 1.
void closeMarch2004()
{
    TIdoszakZarasok locks(QStringLiteral("Dat001/"));
    locks.Load(2004);
    locks.SetMonth(3, true);
    QVERIFY(locks.Save(TDataChange::LockVouchers));
}

} // namespace

// QTest runs each private slot as a test and feeds it the rows of the slot with the same name plus
// _data. Whatever data a test needs is built inside it, for each row anew, so rows and tests don't
// depend on their order.
class TestInvoiceLogic : public QObject {
    Q_OBJECT
private slots:
    // The first failing test ends the check; each refusal names the field the focus goes to.
    void headerCheck_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("fault");
        // 0 means that no numbered message is expected: either the check passes, or the refusal is
        // a plain warning or comes from the posting panel. The field column tells these apart.
        QTest::addColumn<int>("message");
        QTest::addColumn<InvoiceField>("field");
        QTest::newRow("sound") << "SZ" << "" << 0 << InvoiceField::None;
        QTest::newRow("short number") << "SZ" << "number" << 2003 << InvoiceField::Number;
        // Two faults at once pin down the order: the number is tested before the date, so 2003
        // appears and 2004 does not.
        QTest::newRow("short number before no date") << "SZ" << "number,date" << 2003 << InvoiceField::Number;
        QTest::newRow("no voucher date") << "SZ" << "date" << 2004 << InvoiceField::VoucherDate;
        QTest::newRow("closed month") << "SZ" << "closed" << 3151 << InvoiceField::Fulfilment;
        QTest::newRow("supplier VAT date before fulfilment") << "SZ" << "vatdate" << 2033 << InvoiceField::VatDate;
        // The same fault as in the row above passes here, because the rule that the VAT date may
        // not precede the fulfilment date holds for the supplier journal and not for the customer
        // one.
        QTest::newRow("customer VAT date before fulfilment") << "V" << "vatdate" << 0 << InvoiceField::None;
        QTest::newRow("deadline before voucher date") << "V" << "deadline" << 0 << InvoiceField::Deadline;
        QTest::newRow("unknown payment method") << "V" << "payment" << 0 << InvoiceField::PaymentMethod;
        // Without the payment fault the same missing partner gives 2005 on PartnerName, so this
        // row shows that the payment method is tested first.
        QTest::newRow("payment method before partner") << "V" << "partner,payment" << 0 << InvoiceField::PaymentMethod;
        QTest::newRow("partner missing") << "V" << "partner" << 2005 << InvoiceField::PartnerName;
        QTest::newRow("partner unknown") << "V" << "stranger" << 2006 << InvoiceField::PartnerCode;
        QTest::newRow("no posting line") << "V" << "nolines" << 2007 << InvoiceField::Postings;
        QTest::newRow("line refused by the panel") << "V" << "badline" << 0 << InvoiceField::Postings;
    }
    void headerCheck()
    {
        QFETCH(QString, journal); QFETCH(QString, fault); QFETCH(int, message); QFETCH(InvoiceField, field);
        VoucherFixture f;
        addPartners(f);
        closeMarch2004();
        const QStringList faults = fault.split(u',', Qt::SkipEmptyParts);
        Invoice inv(journal);
        if (!faults.contains("nolines")) inv.post({"529/4541/1000"});
        if (faults.contains("number")) inv.h.BIZONYSZAM = QStringLiteral("S1");
        // 1 January 1980 is the program's empty date, not an early one: the expected refusal is
        // "no voucher date", and fieldDefaults relies on the same value.
        if (faults.contains("date")) inv.h.BIZONYKELT = QDate(1980, 1, 1);
        // Both dates move together. With only the fulfilment date in March the two would differ,
        // and the row would no longer isolate the closed month.
        if (faults.contains("closed")) inv.h.TELJESKELT = inv.h.AFADATUM = QDate(2004, 3, 31);
        // One day before the fulfilment date of 10 April, the smallest step that breaks the rule;
        // the deadline fault below does the same against the voucher date.
        if (faults.contains("vatdate")) inv.h.AFADATUM = QDate(2004, 4, 9);
        if (faults.contains("deadline")) inv.h.FIZETHATAR = QDate(2004, 4, 9);
        if (faults.contains("payment")) inv.h.FIZETESMOD = 42;
        if (faults.contains("partner")) inv.h.PARTNER.clear();
        if (faults.contains("stranger")) inv.h.PARTNER = QStringLiteral("NINCS");
        bool panelAsked = false;
        // Stands in for the posting panel's own line check, where true means that a line is
        // refused. It refuses only when asked silently, so the "badline" row also proves that the
        // header check passes true for silent.
        const LineCheck lines = [&](bool silent) {
            panelAsked = true;
            return silent && faults.contains("badline");
        };
        const InvoiceCheck check = CheckInvoiceHeader(inv.apply(), GetJournalKind(2004, journal), lines, false);
        QCOMPARE(check.field, field);
        QCOMPARE(check.message, message);
        const bool plainWarning = field != InvoiceField::None && field != InvoiceField::Postings && message == 0;
        QCOMPARE(f.seam.messages.size(), message || plainWarning ? 1 : 0);
        if (message) QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        if (faults.contains("closed")) QVERIFY(f.seam.messages.constFirst().text.endsWith("( 3. hónap )"));
        // The panel is asked last: only when all the header tests have passed. In the "nolines"
        // row the refusal on Postings comes before it, so the panel must not have been called
        // there.
        QCOMPARE(panelAsked, field == InvoiceField::None || faults.contains("badline"));
    }

    // Questions come in the Part's order; anything but Yes refuses.
    void storeCheck_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QStringList>("postings");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("vatRow");     // a VAT line's row code (dated in the EU period)
        QTest::addColumn<QList<qint64>>("vatTotals");   // gross, net, VAT, flag
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<bool>("stored");
        const int Y = mv::mrYes, N = mv::mrNo;
        const QList<qint64> invoice{1270, 1000, 270, 0};
        // 1000 and 270 debited to 3111 make the gross of 1270, 911 carries the net of 1000 and 467
        // the VAT of 270, so all three totals agree and nothing is asked.
        QTest::newRow("debit 1270 against 1000 + 270") << "V" << QStringList{"3111/911/1000", "3111/467/270"} << "P1" << ""
                                                       << invoice << QList<int>{} << QList<int>{} << true;
        // The second line has no debit account: debits are 1000 and credits 1270, which refuses
        // with 6005. No answer is queued, as this is not a question.
        QTest::newRow("unbalanced") << "V" << QStringList{"3111/911/1000", "/467/270"} << "P1" << "" << invoice
                                    << QList<int>{} << QList<int>{6005} << false;
        QTest::newRow("no forint amount at all") << "V" << QStringList{"3111/911/0/100"} << "P1" << ""
                                                 << QList<qint64>{0, 0, 0, 0} << QList<int>{} << QList<int>{2029} << false;
        // The zero totals keep the comparisons with the VAT lines out of this row and the next two
        // account rows, so 2049 is the only message expected.
        QTest::newRow("customer account on a supplier journal, No") << "SZ" << QStringList{"529/3111/1000"} << "P1" << ""
                                                                    << QList<qint64>{0, 0, 0, 0} << QList<int>{N}
                                                                    << QList<int>{2049} << false;
        QTest::newRow("customer account on a supplier journal, Yes") << "SZ" << QStringList{"529/3111/1000"} << "P1" << ""
                                                                     << QList<qint64>{0, 0, 0, 0} << QList<int>{Y}
                                                                     << QList<int>{2049} << true;
        QTest::newRow("supplier account on a customer journal") << "V" << QStringList{"4541/911/1000"} << "P1" << ""
                                                                << QList<qint64>{0, 0, 0, 0} << QList<int>{N}
                                                                << QList<int>{2049} << false;
        // P1 has no EU tax number, so row "01" raises question 2032. Gross and net agree with the
        // posted 1000 to keep the other questions away.
        QTest::newRow("EU row without EU tax number, No") << "V" << QStringList{"3111/911/1000"} << "P1" << "01"
                                                          << QList<qint64>{1000, 1000, 0, 0} << QList<int>{N}
                                                          << QList<int>{2032} << false;
        QTest::newRow("EU row with EU tax number") << "V" << QStringList{"3111/911/1000"} << "EU1" << "01"
                                                   << QList<qint64>{1000, 1000, 0, 0} << QList<int>{} << QList<int>{} << true;
        // Debits of 1000 stand against credits of 1005, so the voucher is refused as unbalanced.
        // The partner and row would raise 2032 as above, but a refused voucher is asked nothing
        // more.
        QTest::newRow("no 2032 after an earlier refusal") << "V" << QStringList{"3111/911/1000", "/467/5"} << "P1" << "01"
                                                          << QList<qint64>{1000, 1000, 0, 0} << QList<int>{}
                                                          << QList<int>{6005} << false;
        // The accounts are exchanged as on a credit note, so the posted amounts have the opposite
        // sign to the positive totals; the comparison must ignore this.
        QTest::newRow("gross differs only in sign") << "V" << QStringList{"911/3111/1000", "467/3111/270"} << "P1" << ""
                                                    << invoice << QList<int>{} << QList<int>{} << true;
        QTest::newRow("gross differs, No") << "V" << QStringList{"3111/911/1000", "3111/467/270"} << "P1" << ""
                                           << QList<qint64>{1300, 1000, 270, 0} << QList<int>{N} << QList<int>{2043} << false;
        // The posted net is 1000 against 990 from the VAT lines. Yes to 2044 accepts the
        // difference and the store goes ahead; the gross and VAT rows around it answer No.
        QTest::newRow("net differs, Yes") << "V" << QStringList{"3111/911/1000", "3111/467/270"} << "P1" << ""
                                          << QList<qint64>{1270, 990, 270, 0} << QList<int>{Y} << QList<int>{2044} << true;
        QTest::newRow("VAT differs") << "V" << QStringList{"3111/911/1000", "3111/467/270"} << "P1" << ""
                                     << QList<qint64>{1270, 1000, 260, 0} << QList<int>{N} << QList<int>{2045} << false;
        // The gross of 1500 does not match the 1000 on 4541, yet nothing is asked, because the
        // last total, the flag, is 1 and turns the gross comparison off.
        QTest::newRow("self-assessed: no gross comparison") << "SZ" << QStringList{"529/4541/1000", "466/467/250"} << "P1"
                                                            << "" << QList<qint64>{1500, 1000, 0, 1} << QList<int>{}
                                                            << QList<int>{} << true;
    }
    void storeCheck()
    {
        QFETCH(QString, journal); QFETCH(QStringList, postings); QFETCH(QString, partner); QFETCH(QString, vatRow);
        QFETCH(QList<qint64>, vatTotals); QFETCH(QList<int>, answers); QFETCH(QList<int>, messages); QFETCH(bool, stored);
        VoucherFixture f;
        addPartners(f);
        TEvAdatok rules;
        Invoice inv(journal);
        inv.h.PARTNER = partner;
        // Moves the VAT date from the default 10 April to after Hungary's entry into the EU on 1
        // May 2004, the period in which the EU rows are judged.
        inv.h.AFADATUM = QDate(2004, 6, 15);
        inv.post(postings);
        if (!vatRow.isEmpty()) inv.vat.Add(vatLine(1000, 0, vatRow));
        // Answers are taken in the order of the questions, so a row must list one for each
        // question it expects.
        for (int a : answers) f.seam.messageAnswers.enqueue(a);
        VatCheckTotals t;
        t.gross = Money::fromInt(vatTotals[0]);
        t.net = Money::fromInt(vatTotals[1]);
        t.vat = Money::fromInt(vatTotals[2]);
        t.flag = int(vatTotals[3]);
        const InvoiceCheck check = CheckInvoiceBeforeStore(inv.apply(), GetJournalKind(2004, journal), t, rules, 2004);
        // Comparing the whole list proves the order as well as the absence of any further question
        // after a refusal.
        QCOMPARE(f.seam.messageNumbers(), messages);
        QCOMPARE(check.passed(), stored);
    }

    // The same invoice number on another voucher of the year and journal, values bound: an
    // apostrophe or "%" / "_" in a number neither breaks the check nor widens it.
    void takenInvoiceNumber_data()
    {
        QTest::addColumn<int>("kind");
        // Mode 2 is a new voucher, 1 an edit and 0 viewing, as the row names show. In an edit the
        // "stored" column names the voucher being edited, which must not count as its own
        // duplicate.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("warned");
        const int inv = int(InvoiceDialogKind::Invoice), opening = int(InvoiceDialogKind::ItemisedOpening);
        QTest::newRow("new voucher, taken") << inv << 2 << "V" << "O'Brien/2" << "" << true;
        QTest::newRow("edit of the voucher itself") << inv << 1 << "V" << "O'Brien/2" << "V2" << false;
        // The number belongs to V2 while V1 is being edited, so it is taken; the row above edits
        // V2 itself and stays silent.
        QTest::newRow("edit of another voucher") << inv << 1 << "V" << "O'Brien/2" << "V1" << true;
        QTest::newRow("other journal") << inv << 2 << "SZ" << "O'Brien/2" << "" << false;
        QTest::newRow("view mode") << inv << 0 << "V" << "O'Brien/2" << "" << false;
        // Read as a LIKE pattern, "A_1%" would match the stored "A%1_": "_" stands for the "%" and
        // "%" for the trailing "_". No warning therefore proves that the numbers are compared for
        // equality.
        QTest::newRow("wildcards are literal") << inv << 2 << "V" << "A_1%" << "" << false;
        QTest::newRow("wildcard number taken") << inv << 2 << "V" << "A%1_" << "" << true;
        // V2 holds this number and no voucher is excluded, yet an edit in the opening dialog gives
        // no warning. The next row differs only in the mode and does warn.
        QTest::newRow("opening asks only when new") << opening << 1 << "V" << "O'Brien/2" << "" << false;
        QTest::newRow("opening, new") << opening << 2 << "V" << "O'Brien/2" << "" << true;
    }
    void takenInvoiceNumber()
    {
        QFETCH(int, kind); QFETCH(int, mode); QFETCH(QString, journal); QFETCH(QString, number); QFETCH(QString, stored);
        QFETCH(bool, warned);
        VoucherFixture f;
        // V1 holds the number made of wildcards and V2 the one with the apostrophe, both on
        // journal V; the rows are built around this pair.
        QVERIFY(storeVoucher(f, {"V", "V1", {postingLine("3111", "911", 10)}, 10, "", 0, false, "A%1_"}));
        QVERIFY(storeVoucher(f, {"V", "V2", {postingLine("3111", "911", 10)}, 10, "", 0, false, "O'Brien/2"}));
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.EV = 2004;
        h.NAPLOJEL = journal;
        h.SZAMLASZAM = number;
        QCOMPARE(InvoiceNumberLeft(InvoiceDialogKind(kind), mode, h, stored), warned ? 2011 : 0);
        QCOMPARE(f.seam.messageNumbers(), warned ? QList<int>{2011} : QList<int>{});
    }

    void fulfilmentInClosedMonthWarns()
    {
        VoucherFixture f;
        closeMarch2004();
        Invoice inv("V");
        inv.h.TELJESKELT = QDate(2004, 3, 5);
        QCOMPARE(FulfilmentLeft(0, inv.h, 0), 0);
        // A new voucher with a March fulfilment date gets 3, the month that was closed, while
        // viewing the same header above gives 0. The three calls together leave a single 3151,
        // checked at the end.
        QCOMPARE(FulfilmentLeft(2, inv.h, 0), 3);
        inv.h.TELJESKELT = QDate(2004, 4, 5);
        QCOMPARE(FulfilmentLeft(1, inv.h, 0), 0);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{3151});
    }

    // Works on bare records without a fixture, so these defaults need no stored company data. The
    // steps build on each other: later ones use the partner and dates set earlier.
    void fieldDefaults()
    {
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        TPartnerRecord p;
        TPartner::ClearRecord(p);
        p.PARTNER = QStringLiteral("P1");
        p.TELEPHELY = 2;
        p.FIZETESIDO = 8;
        p.FIZETESMOD = 1;
        // Lower case on purpose: the header must receive the code as "EUR".
        p.DEVIZANEM = QStringLiteral("eur");
        TakePartner(h, p);
        QCOMPARE(h.PARTNER, QStringLiteral("P1"));
        QCOMPARE(int(h.PART_TELEP), 2);
        QCOMPARE(int(h.FIZETESMOD), 1);
        QCOMPARE(h.DEVIZANEM, QStringLiteral("EUR"));
        // The deadline follows the voucher date by the partner's days while it is empty.
        h.BIZONYKELT = QDate(2004, 4, 28);
        // The empty date lets the partner's term apply: 28 April plus 8 days is 6 May. A date
        // already set, as 31 May below, is returned unchanged even though the term would give 6
        // May.
        h.FIZETHATAR = QDate(1980, 1, 1);
        QCOMPARE(DeadlineAfterVoucherDate(h, p), QDate(2004, 5, 6));
        h.FIZETHATAR = QDate(2004, 5, 31);
        QCOMPARE(DeadlineAfterVoucherDate(h, p), QDate(2004, 5, 31));
        // The VAT date follows the fulfilment date on a new voucher while it is empty.
        h.TELJESKELT = QDate(2004, 4, 20);
        h.AFADATUM = QDate(1980, 1, 1);
        // The edit mode must come first. The call for a new voucher fills the VAT date, after
        // which mode 1 would return false for that reason and prove nothing about the mode.
        QVERIFY(!VatDateFollowsFulfilment(h, 1));
        QVERIFY(VatDateFollowsFulfilment(h, 2));
        QCOMPARE(h.AFADATUM, QDate(2004, 4, 20));
        // The VAT date was filled by the earlier call, so moving the fulfilment date to 22 April
        // must leave it at the 20th.
        h.TELJESKELT = QDate(2004, 4, 22);
        QVERIFY(!VatDateFollowsFulfilment(h, 2));
        QCOMPARE(h.AFADATUM, QDate(2004, 4, 20));
    }

    void rateLineByRateMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("buying") << 0 << "( Árfolyam : 380,00 EUR )";
        QTest::newRow("central bank") << 1 << "( Árfolyam : 385,50 EUR )";
        QTest::newRow("valuation") << 2 << "( Árfolyam : 390,00 EUR )";
    }
    void rateLineByRateMode()
    {
        QFETCH(int, mode); QFETCH(QString, text);
        // The context is built on the root's path and declared after it, so it is also destroyed
        // first, while the directory still exists.
        TestDataRoot root;
        AppContextScope scope(root.path());
        TDevizaRecord r;
        r.DEVIZANEM = QStringLiteral("EUR");
        // Units are ten-thousandths: 3800000 is 380.00, shown with a decimal comma as "380,00".
        r.VETELI = Money::fromUnits(3800000);
        r.ELADASI = Money::fromUnits(3900000);
        r.MNB = Money::fromUnits(3855000);
        r.ERTEKELESI = Money::fromUnits(3900000);
        QCOMPARE(InvoiceRateText(r, mode), text);
    }

    // A voucher whose currency is changed keeps its forints; its currency amounts are the
    // forints at the new rate, rounded once to the cent, a half away from zero:
    //   1019 / 394.20 = 2.584982 -> 2.58 (not 2.5850 -> 2.59)
    //   1002 / 400.00 = 2.505    -> 2.51;  -1002 / 400.00 -> -2.51
    //   from euros to dollars: 1019 / 300.00 = 3.396667 -> 3.40
    void currencyChangeWorksFromForints_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<qint64>("rate");     // central bank rate, ten-thousandths
        QTest::addColumn<int>("forint");
        QTest::addColumn<qint64>("foreign");  // ten-thousandths
        // The qint64 casts are required: QTest checks the type of each value against its column,
        // and a plain int literal would abort the test.
        QTest::newRow("just below half a cent") << "HUF" << "EUR" << qint64(3942000) << 1019 << qint64(25800);
        QTest::newRow("half a cent") << "HUF" << "EUR" << qint64(4000000) << 1002 << qint64(25100);
        QTest::newRow("negative half a cent") << "HUF" << "EUR" << qint64(4000000) << -1002 << qint64(-25100);
        QTest::newRow("euros to dollars") << "EUR" << "USD" << qint64(3000000) << 1019 << qint64(34000);
    }
    void currencyChangeWorksFromForints()
    {
        QFETCH(QString, from); QFETCH(QString, to); QFETCH(qint64, rate); QFETCH(int, forint);
        QFETCH(qint64, foreign);
        TDevizaRecord r;
        r.DEVIZANEM = to;
        r.MENNYISEG = 1;
        // All four rates are equal, so the result depends on the arithmetic and not on which rate
        // is picked.
        r.VETELI = r.ELADASI = r.MNB = r.ERTEKELESI = Money::fromUnits(rate);
        TAFAKepBuffer vat;
        TBizonylatAFARecord v;
        v.BRUTTO = Money::fromInt(forint);
        vat.Add(v);
        TKontirBuffer postings;
        TBizonylatTetelRecord l;
        l.FORINTOSSZ = Money::fromInt(forint);
        // The stale 7 must vanish. A result built from the old currency amount instead of the
        // forints would miss the expected value, above all in the row from euros to dollars.
        l.DEVIZAOSSZ = l.DEVIZAOSZ2 = Money::fromInt(7);   // whatever the old currency said
        l.DEVIZANEM = l.DEVIZANEM2 = from;
        postings.Add(l);
        QVERIFY(CurrencyAmountsFollowForints(vat, postings, from, r, 1));
        QCOMPARE(vat.Get(0).DEVBRUTTO.units(), foreign);
        QCOMPARE(vat.Get(0).BRUTTO, Money::fromInt(forint));
        const TBizonylatTetelRecord after = postings.Get(0);
        QCOMPARE(after.FORINTOSSZ, Money::fromInt(forint));
        QCOMPARE(after.DEVIZAOSSZ.units(), foreign);
        QCOMPARE(after.DEVIZANEM, to);
        QCOMPARE(after.DEVIZAOSZ2.units(), foreign);   // its own original followed it
        QCOMPARE(after.DEVIZANEM2, to);
    }

    // Without asking, the latest rate up to the fulfilment date; asking wants that very day's
    // rate (here nobody enters one).
    void rateOfTheFulfilmentDate()
    {
        VoucherFixture f;
        // The only EUR rate the test adds is dated 2 January 2004; the three EUR calls below are
        // placed around that day. Rates are stored in ten-thousandths, so 3855000 reads back as
        // 385.50.
        QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                            "VALUES ('EUR', 'Euro', 1, 3800000, 3900000, 3855000, 3900000, '2004-01-02')"));
        Invoice inv("VD");
        inv.h.DEVIZANEM = QStringLiteral("EUR");
        inv.h.TELJESKELT = QDate(2004, 2, 1);
        TDevizaRecord rate;
        QVERIFY(InvoiceRateRecord(inv.h, 1, false, rate));
        QCOMPARE(rate.MNB, Money::fromUnits(3855000));
        // On 1 February there is no rate of that very day, so asking fails where the call above
        // found the January one. The record still carries the currency code.
        QVERIFY(!InvoiceRateRecord(inv.h, 1, true, rate));
        QCOMPARE(rate.DEVIZANEM, QStringLiteral("EUR"));
        // One day before the rate: a later rate is not used for an earlier fulfilment.
        inv.h.TELJESKELT = QDate(2004, 1, 1);
        QVERIFY(!InvoiceRateRecord(inv.h, 1, false, rate));
        // The forint has the fixed rate 1 and succeeds even with asking on and on a date where EUR
        // has just failed.
        inv.h.DEVIZANEM = QStringLiteral("HUF");
        QVERIFY(InvoiceRateRecord(inv.h, 1, true, rate));
        QCOMPARE(rate.MNB, Money::fromInt(1));
    }

    // FIZETENDO counts currency lines at their currency amounts; the header's partner goes on
    // every line; the supplier bit follows the self-assessed bit on a supplier journal only.
    void collectedVoucher_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("journalKind");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("selfAssessed");
        QTest::addColumn<bool>("supplierBit");
        const int inv = int(InvoiceDialogKind::Invoice), opening = int(InvoiceDialogKind::ItemisedOpening);
        QTest::newRow("supplier invoice, self-assessed") << inv << 1 << "4542" << true << true;
        QTest::newRow("supplier invoice") << inv << 1 << "4542" << false << false;
        QTest::newRow("customer invoice, self-assessed") << inv << 0 << "4542" << true << false;
        // In the opening dialog the account decides about the supplier bit: 4542 keeps it and 3111
        // in the next row loses it, with the journal kind unchanged.
        QTest::newRow("opening with a supplier account") << opening << 6 << "4542" << true << true;
        QTest::newRow("opening without one") << opening << 6 << "3111" << true << false;
    }
    void collectedVoucher()
    {
        QFETCH(int, kind); QFETCH(int, journalKind); QFETCH(QString, account); QFETCH(bool, selfAssessed);
        QFETCH(bool, supplierBit);
        VoucherFixture f;
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.PARTNER = QStringLiteral("P1");
        h.PART_TELEP = 1;
        // Both bits start set, so the rows that expect no supplier bit prove that it is cleared
        // and not merely left unset.
        h.STATUSZ = int16_t(selfAssessed ? voucherstatus::SelfAssessed | voucherstatus::SelfAssessedSupplier : 0);
        TKontirBuffer lines;
        lines.Add(postingLine("529", account, 38550, "EUR", 100));
        CollectInvoiceVoucher(InvoiceDialogKind(kind), h, lines, journalKind, 2004);
        QCOMPARE(bool(h.STATUSZ & voucherstatus::SelfAssessedSupplier), supplierBit);
        QCOMPARE(lines.Get(0).PARTNER, QStringLiteral("P1"));
        QCOMPARE(int(lines.Get(0).TELEPHELY), 1);
        // A supplier (or customer) account credited with 100 EUR: the payable is the currency amount.
        QCOMPARE(h.FIZETENDO.abs(), Money::fromInt(100));
    }

    // The proposal from the VAT lines by the journal's templates.
    void proposal_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("summedVat");
        QTest::addColumn<QString>("vatLines");   // "net;vat;row[;foreign net;foreign vat]|..."
        QTest::addColumn<QStringList>("proposed");
        QTest::addColumn<bool>("selfAssessed");
        // Each net amount gets a line of its own, while the VAT of 250 and 100 is summed into one
        // line of 350 because summedVat is true.
        QTest::newRow("domestic customer invoice") << "V" << true << "1000;250;05|400;100;05"
                                                   << QStringList{"3111/911 1000 Belföldi értékesítés árbevétele",
                                                                  "3111/912 400 Szolgáltatás árbevétele",
                                                                  "3111/467 350 Fizetendő ÁFA"}
                                                   << false;
        // The VAT is 0, so no VAT line is proposed; the 100 EUR travels along with the 38550
        // forints.
        QTest::newRow("currency customer invoice") << "VD" << true << "38550;0;02;100;0"
                                                   << QStringList{"3152/921 38550 [100 EUR] Exportértékesítés árbevétele"}
                                                   << false;
        // With summedVat false each net line is followed by its own VAT line, 250 after 1000 and
        // 500 after 2000, instead of one line of 750 at the end.
        QTest::newRow("supplier, VAT line by line") << "SZ" << false << "1000;250;20|2000;500;20"
                                                    << QStringList{"529/4541 1000 Igénybe vett szolgáltatás",
                                                                   "466/4541 250 Előzetesen felszámított ÁFA",
                                                                   "511/4541 2000 Anyagbeszerzés",
                                                                   "466/4541 500 Előzetesen felszámított ÁFA"}
                                                    << false;
        // Of the VAT of 250, 175 (70 %) goes to 466 and the remaining 75 to a line whose debit
        // account is left blank. Together they still credit 4541 with 250.
        QTest::newRow("partly deductible row") << "SZ" << false << "1000;250;90"
                                               << QStringList{"529/4541 1000 Igénybe vett szolgáltatás",
                                                              "466/4541 175 Előzetesen felszámított ÁFA",
                                                              "/4541 75 Telefondíj"}
                                               << false;
        // Negative amounts are not posted as such: debit and credit change places and the amounts
        // turn positive.
        QTest::newRow("credit note exchanges the sides") << "V" << true << "-1000;-250;05"
                                                         << QStringList{"911/3111 1000 Belföldi értékesítés árbevétele",
                                                                        "467/3111 250 Fizetendő ÁFA"}
                                                         << false;
        // Both VAT lines carry a net of 1000, but it is proposed once. The VAT appears twice, for
        // the payable and the deductible side, with the accounts left blank.
        QTest::newRow("self-assessed pair") << "SZ" << true << "1000;250;09|1000;250;22"
                                            << QStringList{"529/4541 1000 Igénybe vett szolgáltatás",
                                                           "/ 250 Előzetesen felszámított ÁFA",
                                                           "/ 250 Előzetesen felszámított ÁFA"}
                                            << true;
        // The payable and deductible VAT of 250 stand once, on one line: each side gets all of it.
        QTest::newRow("self-assessed on one line") << "SZ" << true << "1000;250;09+22"
                                                   << QStringList{"529/4541 1000 Igénybe vett szolgáltatás",
                                                                  "/ 250 Előzetesen felszámított ÁFA",
                                                                  "/ 250 Előzetesen felszámított ÁFA"}
                                                   << true;
        QTest::newRow("nothing without a net amount") << "V" << true << "0;0;05" << QStringList{} << false;
    }
    void proposal()
    {
        QFETCH(QString, journal); QFETCH(bool, summedVat); QFETCH(QString, vatLines); QFETCH(QStringList, proposed);
        QFETCH(bool, selfAssessed);
        VoucherFixture f;
        TEvAdatok rules;
        TNaploRecord j;
        ReadJournalRecord(2004, journal, j);
        // Makes sure the journal was really found before its templates are used.
        QCOMPARE(j.NAPLOJEL, journal);
        // Overrides the journal's own setting, so the row decides whether the VAT is summed.
        j.AFAOSSZES = summedVat;
        TAFAKepBuffer vat;
        for (const QString &v : vatLines.split(u'|')) {
            const QStringList p = v.split(u';');
            // value() gives an empty string past the end of the list, which converts to 0, so rows
            // may leave out the foreign amounts; p[3] would be out of range there.
            vat.Add(vatLine(p[0].toLongLong(), p[1].toLongLong(), p[2], p.value(3).toLongLong(), p.value(4).toLongLong()));
        }
        Invoice inv(journal);
        inv.h.DEVIZANEM = j.DEVIZANEM;
        // A non-zero start value makes it visible below that a self-assessed voucher has its VAT
        // gross zeroed.
        inv.h.AFABRUTTO = Money::fromInt(1);
        // A line with an account stays; the proposal goes onto the blank lines after it.
        TKontirBuffer postings;
        postings.Add(postingLine("3111", "", 0));
        postings.Add(postingLine("", "", 0));
        bool headerChanged = false;
        // Returns true when there was nothing to propose, the reverse of a success flag.
        const bool nothing = ProposeInvoicePostings(vat, postings, inv.h, j, rules, 2004, &headerChanged);
        QCOMPARE(nothing, proposed.isEmpty());
        QCOMPARE(described(postings), proposed);
        QCOMPARE(bool(inv.h.STATUSZ & voucherstatus::SelfAssessed), selfAssessed);
        QCOMPARE(headerChanged, selfAssessed);
        if (selfAssessed) QCOMPARE(inv.h.AFABRUTTO, Money());
        // The buffer is filled up with blank lines: the currency row has one kept line and one
        // proposed line, yet at least five must be there.
        if (!nothing) QVERIFY(postings.Count() >= 5);
        // The line with an account was kept although its amount is 0, and the proposal starts on
        // the blank line right after it.
        QCOMPARE(postings.Get(0).TARTOZIK, QStringLiteral("3111"));
        if (!proposed.isEmpty()) QVERIFY(!postings.Get(1).FORINTOSSZ.isZero());
    }

    void netDifferenceOfferedForANewLine()
    {
        VoucherFixture f;
        TKontirBuffer lines;
        lines.Add(postingLine("3111", "911", 600));
        lines.Add(postingLine("3111", "467", 250));
        // Only the 600 on 911 counts as net: 1000 - 600 = 400. Had the VAT of 250 on 467 been
        // counted too, the result would be 150.
        QCOMPARE(NetDifference(lines, 2004, Money::fromInt(1000)), Money::fromInt(400));
        // Without a net total nothing is offered, rather than -600.
        QCOMPARE(NetDifference(lines, 2004, Money()), Money());
        // Kind 5 finds 467 among the lines; a kind that no line has, such as 2 here, gives an
        // empty string.
        QCOMPARE(FindAccountOfKind(lines, 5, 2004), QStringLiteral("467"));
        QCOMPARE(FindAccountOfKind(lines, 2, 2004), QString());
    }
};

// No widget is created here, so the tests run without a GUI application. The moc include below is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestInvoiceLogic)
#include "tst_invoicelogic.moc"
