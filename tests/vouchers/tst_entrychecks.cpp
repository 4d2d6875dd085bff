// The entry dialogs' store checks: the header (short number, no date, a closed month refused
// with its month) and the totals, whose questions and messages come in the dialog's order and
// whose answers decide the store.
#include "data/cegadatok.h"
#include "platform/interaction.h"
#include "voucherfixture.h"
#include "platform/userfile.h"
#include "vouchers/entrycheckslogic.h"

#include <QtTest>

#include <sys/stat.h>

using namespace vouchers;

// Feeds table rows to the header check and the totals check, then compares the messages raised,
// the answers' effect and the verdict with the row. The header test saves a month lock through a
// fixture and reads the messages from the fixture's seam. The totals test needs no stored data: it
// queues its answers in a scripted seam before the check runs. Neither check is handed the seam,
// so it has to exist before the call. Registering EntryKind as a metatype lets it be a table
// column.
Q_DECLARE_METATYPE(vouchers::EntryKind)

class TestEntryChecks : public QObject {
    Q_OBJECT
private slots:
    void header_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("date");
        // Zero means that no message may come; other values are message numbers, so 2004 in the
        // "no date" row is not a year.
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("pipe");   // a pipe in place of the month locks' file
        // The date lies in an open month, so the number alone causes the refusal.
        QTest::newRow("number too short") << "B1" << QDate(2004, 4, 2) << 2003 << "" << false;
        // 1 January 1980 is the date the check takes as not filled in.
        QTest::newRow("no date") << "B-0001" << QDate(1980, 1, 1) << 2004 << "" << false;
        // The last day of March and, in the next row, the first of April pin the edge of the lock.
        QTest::newRow("closed month") << "B-0001" << QDate(2004, 3, 31) << 3151 << "( 3. hónap )" << false;
        QTest::newRow("open month") << "B-0001" << QDate(2004, 4, 1) << 0 << "" << false;
        // A month whose lock cannot be read is refused, naming the file (the detail is made below).
        QTest::newRow("month locks unreadable") << "B-0001" << QDate(2004, 4, 1) << 9007 << "pipe" << true;
    }
    void header()
    {
        QFETCH(QString, number); QFETCH(QDate, date); QFETCH(int, message); QFETCH(QString, detail); QFETCH(bool, pipe);
        VoucherFixture f;
        TIdoszakZarasok locks(QStringLiteral("Dat001/"));
        locks.Load(2004);
        locks.SetMonth(3, true);
        // CheckEntryHeader gets no locks object, so the closed month reaches it only if it has
        // been saved.
        QVERIFY(locks.Save(TDataChange::LockVouchers));
        if (pipe) {
            // mkfifo fails on a path that exists, so the saved file has to go first.
            QVERIFY(QFile::remove(locks.filePath()));
            QVERIFY(::mkfifo(QFile::encodeName(locks.filePath()).constData(), 0600) == 0);
            // The path is known only at run time, so the row's "pipe" is replaced here by the real
            // ending of the message.
            detail = u'(' + mv::notAFileText(locks.filePath(), mv::EntryKind::Fifo) + u')';
        }
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.EV = 2004;
        h.NAPLOJEL = QStringLiteral("B");
        h.BIZONYSZAM = number;
        h.BIZONYKELT = h.TELJESKELT = date;
        TNaploRecord journal;
        journal.KEPTIPUS = 2;
        const EntryCheck check = CheckEntryHeader(EntryKind::Bank, h, journal);
        QCOMPARE(check.message, message);
        // A nonzero number must be the one message raised; a second message would fail the row
        // too.
        QCOMPARE(f.seam.messageNumbers(), message ? QList<int>{message} : QList<int>{});
        if (!detail.isEmpty()) {
            QCOMPARE(check.focus, EntryFocus::Date);
            // Only the ending is compared. The list can't be empty here, because the rows with a
            // detail also expect a message, which was compared above.
            QVERIFY(f.seam.messages.constLast().text.endsWith(detail));
        }
    }

    // Which messages come, in which order, and whether the voucher may be stored.
    void totals_data()
    {
        QTest::addColumn<EntryKind>("kind");
        QTest::addColumn<qint64>("vatLinesVat");
        QTest::addColumn<qint64>("debit");
        QTest::addColumn<qint64>("credit");
        QTest::addColumn<qint64>("balanceLeft");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<bool>("stored");
        const int Y = mv::mrYes, N = mv::mrNo;
        // The posted VAT is 25 in every row, yet a VAT of zero on the VAT lines raises no
        // question.
        QTest::newRow("bank balanced") << EntryKind::Bank << qint64(0) << qint64(500) << qint64(500) << qint64(0) << QList<int>{}
                                       << QList<int>{} << true;
        // VAT 27 against 25, debit 500 against credit 400 and a remainder of 100 each bring a
        // message. Two answers serve three messages, as 6005 only informs; it blocks the store
        // although both answers are Yes.
        QTest::newRow("bank: VAT, lines, statement all asked") << EntryKind::Bank << qint64(27) << qint64(500) << qint64(400)
                                                               << qint64(100) << QList<int>{Y, Y} << QList<int>{2045, 6005, 2204} << false;
        QTest::newRow("bank: No to the VAT ends the checks") << EntryKind::Bank << qint64(27) << qint64(500) << qint64(400)
                                                             << qint64(100) << QList<int>{N} << QList<int>{2045} << false;
        QTest::newRow("bank: statement left over, Yes") << EntryKind::Bank << qint64(0) << qint64(500) << qint64(500)
                                                        << qint64(100) << QList<int>{Y} << QList<int>{2204} << true;
        // Missing amounts are a question for a bank voucher (2030), while the general voucher
        // below is refused outright with 2029.
        QTest::newRow("bank: no amounts, Yes twice") << EntryKind::Bank << qint64(0) << qint64(0) << qint64(0) << qint64(100)
                                                     << QList<int>{Y, Y} << QList<int>{2030, 2204} << true;
        QTest::newRow("compensation: No to the VAT, lines still told") << EntryKind::Compensation << qint64(27) << qint64(500)
                                                                      << qint64(400) << qint64(0) << QList<int>{N}
                                                                      << QList<int>{2045, 6005} << false;
        QTest::newRow("general: no amounts") << EntryKind::General << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                                             << QList<int>{} << QList<int>{2029} << false;
        // The Yes to 2043 doesn't undo the earlier No; the next row changes only that first answer
        // and is stored.
        QTest::newRow("cash desk: No to the VAT, Yes to the gross") << EntryKind::CashDesk << qint64(27) << qint64(500)
                                                                   << qint64(500) << qint64(0) << QList<int>{N, Y}
                                                                   << QList<int>{2045, 2043} << false;
        QTest::newRow("cash desk: Yes to both") << EntryKind::CashDesk << qint64(27) << qint64(500) << qint64(500) << qint64(0)
                                                << QList<int>{Y, Y} << QList<int>{2045, 2043} << true;
    }
    void totals()
    {
        QFETCH(EntryKind, kind); QFETCH(qint64, vatLinesVat); QFETCH(qint64, debit); QFETCH(qint64, credit);
        QFETCH(qint64, balanceLeft); QFETCH(QList<int>, answers); QFETCH(QList<int>, messages); QFETCH(bool, stored);
        mv::ScriptedInteraction seam;
        for (int a : answers) seam.messageAnswers.enqueue(a);
        TKontirBuffer lines;
        // Debit and credit sit on separate lines, so a row can make the two sides differ.
        lines.Add(postingLine("384", "", debit));
        lines.Add(postingLine("", "911", credit));
        EntryTotals t;
        t.vatVat = Money::fromInt(vatLinesVat);
        // A VAT of 27 gives a gross of 135 against the posted cash of 100, which is what brings
        // the cash desk's 2043.
        t.vatGross = Money::fromInt(vatLinesVat * 5);
        t.postedVat = Money::fromInt(25);
        t.postedCash = Money::fromInt(100);
        t.balanceDifference = Money::fromInt(balanceLeft);
        QCOMPARE(CheckEntryTotals(kind, t, lines), stored);
        QCOMPARE(seam.messageNumbers(), messages);
        // Numbers and texts share their order, so the index found in one list serves the other.
        // The rows expecting 6005 all use 500 and 400, which allows fixed amounts in the text.
        if (messages.contains(6005))
            QVERIFY(seam.messages[messages.indexOf(6005)].text.contains(QStringLiteral("( Tartozik összeg= 500,00 Ft\n      Követel összeg= 400,00 Ft")));
    }
};

// No GUI application is needed, since the seam answers in place of dialogs. The moc include
// follows the class because the generated code needs its full declaration.
QTEST_GUILESS_MAIN(TestEntryChecks)
#include "tst_entrychecks.moc"
