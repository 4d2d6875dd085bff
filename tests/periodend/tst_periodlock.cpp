// Voucher locks and month locks: which vouchers a range locks (either order, a journal or all
// but one, by the chosen date), unlocking from a date, a month closed refusing a store, and a
// lock over vouchers another user is editing changing nothing and naming them. The dialog is
// driven once by its keys.
#include "periodend/periodlock.h"
#include "periodend/periodlockdialog.h"

#include "companyfixture.h"
#include "controls/dateedit.h"
#include "formpicture.h"
#include "monthvouchers.h"
#include "plantedentries.h"
#include "testfiles.h"
#include "reportfixture.h"
#include "shell/appcontext.h"

#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace periodend;

namespace {

// Four vouchers of 2025: two customer invoices, two general ones; the VAT dates lag a month.
void storeFixture(VoucherFixture &f)
{
    const struct { const char *journal, *number; QDate date; } vouchers[] = {
        {"V", "V1", QDate(2025, 1, 15)},
        {"V", "V2", QDate(2025, 3, 10)},
        {"VE", "E1", QDate(2025, 2, 1)},
        {"VE", "E2", QDate(2025, 5, 20)},
    };
    for (const auto &v : vouchers) {
        ListVoucher in{QString::fromLatin1(v.journal), QString::fromLatin1(v.number), v.date,
                       {postingLine(QStringLiteral("311"), QStringLiteral("911"), 100)}};
        QVERIFY(storeVoucher(f, in));
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET AFADATUM=? WHERE BIZONYSZAM=?"),
                            {mvdata::dateToSql(v.date.addMonths(1)), in.number}));
    }
}

// Numbers of the locked vouchers and their lock dates, "V1=2025-06-30".
QStringList lockState(VoucherFixture &f)
{
    QStringList out;
    std::unique_ptr<mvdata::SqlStatement> st =
        f.db().ownStatement(QStringLiteral("SELECT BIZONYSZAM, LEZARAS FROM main.BizonylatFej WHERE LEZARAS<>'1980-01-01' ORDER BY BIZONYSZAM"));
    while (st && st->step() == 1) out << st->column(0).toString() + u'=' + st->column(1).toString();
    return out;
}

const QDate LockDay(2025, 6, 30);

} // namespace

class TestPeriodLock : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_f = OpenCompanyWithFullRights();
        QVERIFY(m_f);
        storeFixture(*m_f);
    }
    void cleanup() { m_f.reset(); }

    void lockRange_data();
    void lockRange();
    void earlierLockKept();
    void unlockFromDate();
    void closedMonthRefusesAndOpenMonthUnlocks();
    void twoDesksChangeMonths_data();
    void twoDesksChangeMonths();
    void voucherInEditLocksNothing();
    void monthLockFileRefusedByName_data();
    void monthLockFileRefusedByName();
    void dialogByKeys();
    void dialogAppliesTwiceInARow();
    void yearTypedButNotLeftIsShownFirst();

private:
    std::unique_ptr<VoucherFixture> m_f;
};

void TestPeriodLock::lockRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("allBut");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("locked");
    QTest::newRow("first quarter, reversed range") << QDate(2025, 3, 31) << QDate(2025, 1, 1) << QString() << false << 0
                                                   << QStringList{"E1", "V1", "V2"};
    QTest::newRow("one journal") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QStringLiteral("ve") << false << 0
                                 << QStringList{"E1", "E2"};
    QTest::newRow("all but one journal") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QStringLiteral("VE") << true << 0
                                         << QStringList{"V1", "V2"};
    QTest::newRow("by VAT date") << QDate(2025, 3, 1) << QDate(2025, 4, 30) << QString() << false << 1
                                 << QStringList{"E1", "V2"};
}

void TestPeriodLock::lockRange()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, journal);
    QFETCH(bool, allBut);
    QFETCH(int, kind);
    QFETCH(QStringList, locked);
    const TLockOutcome out = LockVouchers(m_f->db(), {from, to, journal, allBut, TLockDateKind(kind), LockDay});
    QVERIFY2(out.Written, qPrintable(out.Error));
    QCOMPARE(out.Changed, locked.size());
    QStringList expected;
    for (const QString &n : locked) expected << n + QStringLiteral("=2025-06-30");
    QCOMPARE(lockState(*m_f), expected);
#ifdef MV_TEST_PLUGIN
    QCOMPARE(m_f->notesStartingWith(QStringLiteral("BIZ LOCK")).size(), locked.size());
#endif
}

// A voucher locked before keeps its lock date; a locked voucher refuses a change.
void TestPeriodLock::earlierLockKept()
{
    QVERIFY(LockVouchers(m_f->db(), {QDate(2025, 1, 1), QDate(2025, 1, 31), {}, false, TLockDateKind::VoucherDate, QDate(2025, 2, 1)}).Written);
    const TLockOutcome out =
        LockVouchers(m_f->db(), {QDate(2025, 1, 1), QDate(2025, 3, 31), {}, false, TLockDateKind::VoucherDate, LockDay});
    QCOMPARE(out.Changed, 2);
    QCOMPARE(lockState(*m_f), (QStringList{"E1=2025-06-30", "V1=2025-02-01", "V2=2025-06-30"}));

    TBizonylat v(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
    v.SetQuiet(true);
    QVERIFY(!v.Delete(2025, QStringLiteral("V"), QStringLiteral("V1")));
    QCOMPARE(v.LastWriteFailure(), TWriteFailure::VoucherLocked);
}

// Unlocking by VAT date from 2025-04-01 frees every locked voucher of any journal whose VAT
// date is on or after that day.
void TestPeriodLock::unlockFromDate()
{
    QVERIFY(LockVouchers(m_f->db(), {QDate(2025, 1, 1), QDate(2025, 12, 31), {}, false, TLockDateKind::VoucherDate, LockDay}).Written);
    const TLockOutcome out = UnlockVouchers(m_f->db(), QDate(2025, 4, 1), TLockDateKind::VatDate);
    QVERIFY(out.Written);
    QCOMPARE(out.Changed, 2);
    QCOMPARE(lockState(*m_f), (QStringList{"E1=2025-06-30", "V1=2025-06-30"}));
}

// Closing March locks the voucher performed in March and refuses a new voucher there; opening
// March again unlocks it, also after a range lock.
void TestPeriodLock::closedMonthRefusesAndOpenMonthUnlocks()
{
    std::array<bool, 12> months{};
    months[2] = true;
    TLockOutcome out = ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, months, LockDay);
    QVERIFY2(out.Written, qPrintable(out.Error));
    QCOMPARE(lockState(*m_f), QStringList{"V2=2025-06-30"});
    QVERIFY(IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 3, 5)));

    TBizonylat v(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
    v.SetQuiet(true);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2025;
    h.NAPLOJEL = QStringLiteral("VE");
    h.BIZONYSZAM = QStringLiteral("E3");
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2025, 3, 20);
    v.SetHeader(h);
    TKontirBuffer lines;
    lines.Add(postingLine(QStringLiteral("311"), QStringLiteral("911"), 5));
    v.SetPostingLines(lines);
    QVERIFY(!v.Save());
    QCOMPARE(v.LastWriteFailure(), TWriteFailure::PeriodClosed);

    QVERIFY(LockVouchers(m_f->db(), {QDate(2025, 3, 1), QDate(2025, 5, 31), {}, false, TLockDateKind::VoucherDate, LockDay}).Written);
    months[2] = false;
    out = ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, months, LockDay);
    QVERIFY(out.Written);
    // Every month open: the range locks of March and May are lifted as well.
    QCOMPARE(lockState(*m_f), QStringList{});
    QVERIFY(!IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 3, 5)));
}

void TestPeriodLock::twoDesksChangeMonths_data()
{
    QTest::addColumn<bool>("marchClosedBefore");   // desk B turns March the other way
    QTest::newRow("B closes March") << false;
    QTest::newRow("B opens March") << true;
}

// Both desks have the month flags on screen; desk B turns March, then desk A, which wants April
// closed and still shows March as it was, applies: nothing changes, March is named; shown the
// flags again, A's April closes and B's March stands.
void TestPeriodLock::twoDesksChangeMonths()
{
    QFETCH(bool, marchClosedBefore);
    std::array<bool, 12> before{};
    before[2] = marchClosedBefore;
    QVERIFY(ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, before, LockDay).Written);
    std::array<bool, 12> b = before;
    b[2] = !marchClosedBefore;
    QVERIFY(ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, b, LockDay, before).Written);
    const QStringList locksAfterB = lockState(*m_f);
    // V2 is the fixture's voucher performed in March: locked exactly while March is closed.
    QCOMPARE(locksAfterB, marchClosedBefore ? QStringList{} : QStringList{"V2=2025-06-30"});

    std::array<bool, 12> a = before;
    a[3] = true;
    TLockOutcome out = ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, a, LockDay, before);
    QVERIFY(!out.Written);
    QCOMPARE(out.ChangedMonths, QList<int>{3});
    QVERIFY2(out.Error.contains(QStringLiteral("(március)")), qPrintable(out.Error));
    QCOMPARE(IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 3, 5)), !marchClosedBefore);
    QVERIFY(!IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 4, 5)));
    QCOMPARE(lockState(*m_f), locksAfterB);

    std::array<bool, 12> again = b;
    again[3] = true;
    out = ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, again, LockDay, b);
    QVERIFY2(out.Written, qPrintable(out.Error));
    QCOMPARE(IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 3, 5)), !marchClosedBefore);
    QVERIFY(IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 4, 5)));
}

// Another user's program has V2 in edit: neither the range lock nor the month lock changes
// anything, and both name the voucher.
void TestPeriodLock::voucherInEditLocksNothing()
{
    const qint64 rowId = m_f->db().scalar(QStringLiteral("SELECT rowid FROM main.BizonylatFej WHERE BIZONYSZAM='V2'")).toLongLong();
    QProcess other;
    other.start(leaseHolderPath(), {m_f->root.path(), QStringLiteral("Dat001/")});
    QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
    QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
    other.write(QStringLiteral("lease BizonylatFej %1\n").arg(rowId).toLatin1());
    QCOMPARE(nextAnswer(other), QStringLiteral("LEASED"));

    TLockOutcome out = LockVouchers(m_f->db(), {QDate(2025, 1, 1), QDate(2025, 12, 31), {}, false, TLockDateKind::VoucherDate, LockDay});
    QVERIFY(!out.Written);
    QCOMPARE(out.HeldByOthers, QStringList{"2025|V|V2"});
    QCOMPARE(lockState(*m_f), QStringList{});

    std::array<bool, 12> months{};
    months[2] = true;
    out = ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, months, LockDay);
    QVERIFY(!out.Written);
    QCOMPARE(out.HeldByOthers, QStringList{"2025|V|V2"});
    QVERIFY(!IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 3, 5)));   // the flags were not stored either

    other.write("release\n");
    QCOMPARE(nextAnswer(other), QStringLiteral("RELEASED"));
    other.write("quit\n");
    QVERIFY(other.waitForFinished());
    QVERIFY(LockVouchers(m_f->db(), {QDate(2025, 1, 1), QDate(2025, 12, 31), {}, false, TLockDateKind::VoucherDate, LockDay}).Written);
    QCOMPARE(lockState(*m_f).size(), 4);
}

void TestPeriodLock::monthLockFileRefusedByName_data()
{
    QTest::addColumn<QString>("planted");   // "fifo" or "link" (to another file)
    QTest::addColumn<bool>("atLock");       // at the file's lock rather than the file
    QTest::addColumn<bool>("shown");        // the flags as shown are handed in
    for (const char *planted : {"fifo", "link"})
        for (const bool atLock : {false, true})
            for (const bool shown : {false, true})
                QTest::addRow("%s at the %s, %s", planted, atLock ? "lock" : "file", shown ? "shown" : "not shown")
                    << QString::fromLatin1(planted) << atLock << shown;
}

// A pipe or a link at the month locks' file or at its lock: the month locks are not applied,
// and the reason names what stands there; it is not taken for another desk's change, and the
// vouchers' locks are rolled back with it.
void TestPeriodLock::monthLockFileRefusedByName()
{
    QFETCH(QString, planted);
    QFETCH(bool, atLock);
    QFETCH(bool, shown);
    QTemporaryDir elsewhere;
    const QString file = TIdoszakZarasok(m_f->gear.DataFolder()).filePath();
    const QString at = atLock ? file + QStringLiteral(".zarlat.lock") : file;
    if (planted == u"link") {
        QVERIFY(writeTestFile(elsewhere.filePath(QStringLiteral("theirs.cfg")), "[Zarlat]\n2025=XXXXXXXXXXXX\n"));
        if (QFileInfo::exists(at)) QVERIFY(QFile::remove(at));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("theirs.cfg")), at));
    } else {
        if (QFileInfo::exists(at)) QVERIFY(QFile::remove(at));
        QVERIFY_PLANTED(at, planted);
    }
    FifoWatchdog watchdog({at});
    std::array<bool, 12> months{};
    months[2] = true;
    const TLockOutcome out = shown ? ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, months, LockDay, std::array<bool, 12>{})
                                   : ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, months, LockDay);
    QVERIFY(!watchdog.fired());
    QVERIFY(!out.Written);
    QVERIFY2(out.FileFailed, qPrintable(out.Error));
    QCOMPARE(out.ChangedMonths, QList<int>{});
    QVERIFY2(out.Error.contains(QDir::toNativeSeparators(at)), qPrintable(out.Error));
    QCOMPARE(lockState(*m_f), QStringList{});
    if (planted == u"link") {
        QFile theirs(elsewhere.filePath(QStringLiteral("theirs.cfg")));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("[Zarlat]\n2025=XXXXXXXXXXXX\n"));
    }
}

// F3 locks the range typed in the dialog with the given date; space on a month and F6 apply
// the months.
void TestPeriodLock::dialogByKeys()
{
    TNyitoZaroDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.LockFrom->AsDate(), QDate(2025, 1, 15));   // the stored vouchers' first and last date
    QCOMPARE(dlg.LockTo->AsDate(), QDate(2025, 5, 20));
    saveFormPicture(&dlg, QStringLiteral("periodlock.png"));
    dlg.LockTo->SetAsDate(QDate(2025, 2, 28));
    dlg.GivenRB->setChecked(true);
    dlg.GivenDate->SetAsDate(LockDay);
    dlg.JournalEdit->setFocus();
    QTest::keyClicks(dlg.JournalEdit, QStringLiteral("v"));
    QTest::keyClick(dlg.JournalEdit, Qt::Key_F3);
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{2017});
    QCOMPARE(lockState(*m_f), QStringList{"V1=2025-06-30"});

    dlg.YearEdit->setText(QStringLiteral("2025"));
    dlg.LoadMonths();
    dlg.Months->setFocus();
    dlg.Months->setCurrentCell(1, 4);
    QTest::keyClick(dlg.Months, Qt::Key_Space);
    QCOMPARE(dlg.Months->item(1, 4)->text(), QStringLiteral("X"));
    QTest::keyClick(dlg.Months, Qt::Key_F6);
    QCOMPARE(m_f->seam.messageNumbers().last(), 3152);
    // May closed locks E2; January, open, lifts V1's range lock.
    QCOMPARE(lockState(*m_f), QStringList{"E2=" + QDate::currentDate().toString(Qt::ISODate)});
}

// In one dialog F6 closes March, then April: what the dialog itself stored is what it shows,
// so both are stored (3152 each). Another desk then closes June: the dialog's next F6 (May) is
// refused naming June alone, and nothing of it is stored.
void TestPeriodLock::dialogAppliesTwiceInARow()
{
    TNyitoZaroDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.YearEdit->setText(QStringLiteral("2025"));
    dlg.LoadMonths();
    const auto closeMonthAndApply = [&](int column) {
        dlg.Months->setFocus();
        dlg.Months->setCurrentCell(1, column);
        QTest::keyClick(dlg.Months, Qt::Key_Space);
        QTest::keyClick(dlg.Months, Qt::Key_F6);
    };
    closeMonthAndApply(2);
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{3152});
    closeMonthAndApply(3);
    QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{3152, 3152}));   // no refusal between
    QVERIFY(IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 3, 5)));
    QVERIFY(IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 4, 5)));

    std::array<bool, 12> other{};
    other[2] = other[3] = other[5] = true;
    std::array<bool, 12> otherSaw{};
    otherSaw[2] = otherSaw[3] = true;
    QVERIFY(ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, other, LockDay, otherSaw).Written);
    closeMonthAndApply(4);
    QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{3152, 3152, 0}));   // the refusal, a plain error box
    const QString told = m_f->seam.messages.last().text;
    QVERIFY2(told.contains(QStringLiteral("(június)")), qPrintable(told));
    QVERIFY(!IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 5, 5)));
    QVERIFY(IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 6, 5)));
}

// January of 2026 closed in the grid, then 2025 typed into the year field and F6 pressed at
// once: nothing is written for either year, the grid shows 2025 as stored (all open), and the
// user is told; a second F6 then applies what the grid shows for 2025.
void TestPeriodLock::yearTypedButNotLeftIsShownFirst()
{
    TNyitoZaroDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.YearEdit->setText(QStringLiteral("2026"));
    dlg.LoadMonths();
    dlg.Months->setFocus();
    dlg.Months->setCurrentCell(1, 0);
    QTest::keyClick(dlg.Months, Qt::Key_Space);
    QCOMPARE(dlg.Months->item(1, 0)->text(), QStringLiteral("X"));
    dlg.YearEdit->setFocus();
    dlg.YearEdit->selectAll();
    QTest::keyClicks(dlg.YearEdit, QStringLiteral("2025"));
    QTest::keyClick(dlg.YearEdit, Qt::Key_F6);
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{0});   // the plain error box
    QVERIFY2(m_f->seam.messages.last().text.contains(QStringLiteral("2025. év")), qPrintable(m_f->seam.messages.last().text));
    QVERIFY(!IsMonthClosed(m_f->gear.DataFolder(), QDate(2026, 1, 5)));
    QVERIFY(!IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 1, 5)));
    QCOMPARE(dlg.Months->item(1, 0)->text(), QString());
    dlg.Months->setFocus();
    dlg.Months->setCurrentCell(1, 1);
    QTest::keyClick(dlg.Months, Qt::Key_Space);
    QTest::keyClick(dlg.Months, Qt::Key_F6);
    QCOMPARE(m_f->seam.messageNumbers(), (QList<int>{0, 3152}));
    QVERIFY(IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 2, 5)));
    QVERIFY(!IsMonthClosed(m_f->gear.DataFolder(), QDate(2025, 1, 5)));
    QVERIFY(!IsMonthClosed(m_f->gear.DataFolder(), QDate(2026, 1, 5)));
}

QTEST_MAIN(TestPeriodLock)
#include "tst_periodlock.moc"
