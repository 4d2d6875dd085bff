// Year-end closing: the parameter checks, a fixture year closed end to end (the closing
// vouchers row by row against hand-computed figures, the result carried to the balance-sheet
// result account, every balance-sheet account emptied against the closing-balance account, the
// year then locked and a change refused), a year with a posting to an unknown account refused
// with nothing posted, and the wizard driven by its keys with its blinking step arrows.
#include "periodend/periodlock.h"
#include "periodend/servicecheckhook.h"
#include "periodend/textresultwindow.h"
#include "periodend/yearend.h"
#include "periodend/yearendwizard.h"

#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/balances.h"
#include "filedreturn.h"
#include "modaldialog.h"
#include "formpicture.h"
#include "monthvouchers.h"
#include "reportfixture.h"
#include "reports/selectionframe.h"
#include "showactive.h"
#include "reports/trialbalancedialog.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QListWidget>
#include <QtTest>

using namespace periodend;

namespace {

// The fixture year 2025 on the general journal, in forints:
//   capital paid into the bank 1 000 000, material 300 000 from a supplier (paid), sales
//   800 000 to a customer (500 000 received), services 50 000 and interest 10 000 paid.
// Hand-computed: costs 360 000, revenue 800 000, profit 440 000; bank 1 140 000, customer
// 300 000 = capital 1 000 000 + profit 440 000 = 1 440 000.
void storeYear(VoucherFixture &f)
{
    const struct { const char *number; QDate date; const char *debit, *credit; qint64 amount; } lines[] = {
        {"E1", QDate(2025, 1, 10), "384", "411", 1000000},
        {"E2", QDate(2025, 2, 10), "511", "4541", 300000},
        {"E3", QDate(2025, 3, 10), "3111", "911", 800000},
        {"E4", QDate(2025, 4, 10), "384", "3111", 500000},
        {"E5", QDate(2025, 5, 10), "4541", "384", 300000},
        {"E6", QDate(2025, 6, 10), "521", "384", 50000},
        {"E7", QDate(2025, 7, 10), "872", "384", 10000},
    };
    for (const auto &l : lines)
        QVERIFY(storeVoucher(f, {QStringLiteral("VE"), QString::fromLatin1(l.number), l.date,
                                 {postingLine(QString::fromLatin1(l.debit), QString::fromLatin1(l.credit), l.amount)}}));
}

TYearEndParams params(const QString &base = QStringLiteral("zár'ás")) { return YearEndParams2025(base); }

// The posting lines of a stored voucher of the closing journal: "debit/credit amount".
QStringList voucherLines(VoucherFixture &f, const QString &number)
{
    QStringList out;
    std::unique_ptr<mvdata::SqlStatement> st = f.db().ownStatement(QStringLiteral(
        "SELECT TARTOZIK, KOVETEL, FORINTOSSZ FROM main.BizonylatTetelek WHERE EV=2025 AND NAPLOJEL='Z' AND BIZONYSZAM=? "
        "AND FORINTOSSZ<>0 ORDER BY TETELSORSZ"));
    st->bindAll({number});
    while (st->step() == 1)
        out << QStringLiteral("%1/%2 %3").arg(st->column(0).toString().trimmed(), st->column(1).toString().trimmed(),
                                              QString::number(st->columnInt(2) / 10000));
    return out;
}

// Debit minus credit of an account (and its sub-accounts) over the whole year.
qint64 balance(const QString &account)
{
    TGyujtoHalmozo totals;
    totals.Year = 2025;
    totals.StoreToTable = false;
    bool cancelled = false;
    totals.Collect(1, cancelled);
    TSzamlaGyujtoRecord r;
    totals.GetAccount(account, r);
    return (r.TARTOZIK[15] - r.KOVETEL[15]).units() / 10000;
}

} // namespace

class TestYearEnd : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_f = OpenCompanyWithFullRights();
        QVERIFY(m_f);
        storeYear(*m_f);
    }
    void cleanup() { m_f.reset(); }

    void parameterChecks_data();
    void parameterChecks();
    void closingLineSides();
    void yearClosedEndToEnd();
    void twoDesksCloseOneYear_data();
    void twoDesksCloseOneYear();
    void unbalancedYearRefused();
    void staleNodeFlagRefreshedBeforeClosing();
    void wizardByKeys();
    void wizardAsksOnceForItsRun_data();
    void wizardAsksOnceForItsRun();
    void dataCheckStep();
    void stepArrows();

private:
    std::unique_ptr<VoucherFixture> m_f;
};

void TestYearEnd::parameterChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("refusedField");
    QTest::newRow("fit") << QString() << QString() << 3 << int(TYearEndField::None);
    QTest::newRow("year beyond 2050") << "year" << "2051" << 0 << int(TYearEndField::Year);
    QTest::newRow("not a closing journal") << "journal" << "VE" << 0 << int(TYearEndField::Journal);
    QTest::newRow("unknown journal") << "journal" << "QQ" << 0 << int(TYearEndField::Journal);
    QTest::newRow("no base number") << "number" << "  " << 0 << int(TYearEndField::Number);
    QTest::newRow("unknown account") << "result" << "4939" << 0 << int(TYearEndField::ResultAccount);
    QTest::newRow("node account") << "closing" << "49" << 0 << int(TYearEndField::ClosingBalanceAccount);
}

void TestYearEnd::parameterChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, step);
    QFETCH(int, refusedField);
    TYearEndParams p = params();
    if (field == u"year") p.Year = value.toInt();
    if (field == u"journal") p.Journal = value;
    if (field == u"number") p.BaseNumber = value;
    if (field == u"result") p.ResultAccount = value;
    if (field == u"closing") p.ClosingBalanceAccount = value;
    QCOMPARE(int(CheckClosingParameters(p, step).Field), refusedField);
}

// A debit balance is credited, a credit balance debited; the amount is never negative.
void TestYearEnd::closingLineSides()
{
    QVector<TClosingLine> lines;
    AddClosingLine(lines, QStringLiteral("511"), QStringLiteral("493"), Money::fromInt(1000));
    AddClosingLine(lines, QStringLiteral("521"), QStringLiteral("493"), Money::fromInt(-200));
    AddClosingLine(lines, QStringLiteral("529"), QStringLiteral("493"), Money());
    QCOMPARE(lines, (QVector<TClosingLine>{{"493", "511", Money::fromInt(1000)}, {"521", "493", Money::fromInt(200)}}));
}

void TestYearEnd::yearClosedEndToEnd()
{
    const TClosingRun result = CloseResultAccounts(params());
    QVERIFY(result.Done);
    QCOMPARE(result.Stored, (QStringList{"zár'ás_5", "zár'ás_8", "zár'ás_9", "zár'ás_msze"}));
    QCOMPARE(voucherLines(*m_f, "zár'ás_5"), (QStringList{"493/511 300000", "493/521 50000"}));
    QCOMPARE(voucherLines(*m_f, "zár'ás_8"), QStringList{"493/872 10000"});
    QCOMPARE(voucherLines(*m_f, "zár'ás_9"), QStringList{"911/493 800000"});
    QCOMPARE(voucherLines(*m_f, "zár'ás_msze"), QStringList{"493/419 440000"});
    // The profit sits on the balance-sheet result account; the result accounts are empty.
    QCOMPARE(balance("419"), -440000);
    for (const char *a : {"5", "8", "9", "493"}) QCOMPARE(balance(QString::fromLatin1(a)), 0);

    // The same base number again is refused before anything is posted; a new one finds
    // nothing left to close and says which closing emptied the accounts.
    QCOMPARE(int(CheckClosingParameters(params(), 3).Field), int(TYearEndField::Number));
    const TClosingRun again = CloseResultAccounts(params(QStringLiteral("második")));
    QVERIFY(!again.Done);
    QVERIFY(again.Stored.isEmpty());
    QCOMPARE(again.RefusalMessage, 3153);
    QVERIFY2(again.Detail.contains(QStringLiteral("2025|Z|zár'ás_5 (2025.12.31.")), qPrintable(again.Detail));

    const TClosingRun closing = CloseBalanceAccounts(params());
    QVERIFY(closing.Done);
    QCOMPARE(closing.Stored, (QStringList{"zár'ás_3", "zár'ás_4"}));
    QCOMPARE(voucherLines(*m_f, "zár'ás_3"), (QStringList{"492/3111 300000", "492/384 1140000"}));
    QCOMPARE(voucherLines(*m_f, "zár'ás_4"), (QStringList{"411/492 1000000", "419/492 440000"}));
    // Assets equal equity and liabilities: the closing-balance account balances, and no
    // balance-sheet account keeps a balance.
    for (const char *a : {"1", "2", "3", "4", "492"}) QCOMPARE(balance(QString::fromLatin1(a)), 0);
    QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z' AND AUTOMATA=13")), 6);
    // Dated under the EU rules, every closing voucher carries their status bit (0x8000, stored
    // as the signed word it is).
    QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z' AND AUTOMATA=13 AND (STATUSZ & 32768)=0")), 0);

    // The year locked: every month closed, and a change of its vouchers refused.
    std::array<bool, 12> all;
    all.fill(true);
    QVERIFY(ApplyMonthLocks(m_f->db(), m_f->gear.DataFolder(), 2025, all, QDate(2026, 1, 15)).Written);
    QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("EV=2025 AND LEZARAS='1980-01-01'")), 0);
    TBizonylat v(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
    v.SetQuiet(true);
    QVERIFY(!v.Delete(2025, QStringLiteral("VE"), QStringLiteral("E2")));
    QVERIFY(v.LastWriteFailure() == TWriteFailure::PeriodClosed || v.LastWriteFailure() == TWriteFailure::VoucherLocked);
    // A closing posted into the locked year is refused as a whole.
    const TClosingRun locked = CloseResultAccounts(params(QStringLiteral("harmadik")));
    QVERIFY(!locked.Done);
}

void TestYearEnd::twoDesksCloseOneYear_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("first");   // the first voucher desk B's closing stores
    QTest::addColumn<QString>("numberA"); // the base number desk A closes under
    QTest::addColumn<int>("told");        // what desk A is told
    QTest::newRow("result closing, one number") << 3 << QStringLiteral("2025|Z|zár'ás_5") << QStringLiteral("zár'ás") << 2025;
    QTest::newRow("balance closing, one number") << 6 << QStringLiteral("2025|Z|zár'ás_3") << QStringLiteral("zár'ás") << 2025;
    QTest::newRow("result closing, another number") << 3 << QStringLiteral("2025|Z|zár'ás_5") << QStringLiteral("ZAR2") << 3153;
    QTest::newRow("balance closing, another number") << 6 << QStringLiteral("2025|Z|zár'ás_3") << QStringLiteral("ZAR2") << 3153;
}

// Two desks close the year, both past the number's check before either posts: desk B's closing
// stands; desk A's posts nothing and says why, naming B's voucher. Under the same number it is
// taken (2025); under another the accounts are already empty and the year closed by B's
// vouchers (3153, with their date and who stored them) - before, A said nothing at all.
void TestYearEnd::twoDesksCloseOneYear()
{
    QFETCH(int, step);
    QFETCH(QString, first);
    QFETCH(QString, numberA);
    QFETCH(int, told);
    // The balances are closed after the result, as the wizard's steps go.
    if (step == 6) QVERIFY(CloseResultAccounts(params()).Done);
    QCOMPARE(int(CheckClosingParameters(params(numberA), step).Field), int(TYearEndField::None));
    const TClosingRun b = step == 3 ? CloseResultAccounts(params()) : CloseBalanceAccounts(params());
    QVERIFY(b.Done);
    QCOMPARE(VoucherKeyText(2025, QStringLiteral("Z"), b.Stored.first()), first);
    const int stored = m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z'"));

    const TClosingRun a = step == 3 ? CloseResultAccounts(params(numberA)) : CloseBalanceAccounts(params(numberA));
    QVERIFY(!a.Done);
    QVERIFY(a.Stored.isEmpty());
    QCOMPARE(a.RefusalMessage, told);
    QVERIFY2(a.Detail.contains(first), qPrintable(a.Detail));
    if (told == 3153) {
        QVERIFY2(a.Detail.contains(QStringLiteral("(2025.12.31., ") + CurrentUserName() + u')'), qPrintable(a.Detail));
        QVERIFY(!mv::MessageCatalogue::text(3153).isEmpty());
    }
    QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z'")), stored);
}

// A posting to an account the chart lacks leaves the trial balance unbalanced: the closing is
// refused, names the voucher, and posts nothing.
void TestYearEnd::unbalancedYearRefused()
{
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("VE"), QStringLiteral("E8"), QDate(2025, 8, 1),
                                {postingLine(QStringLiteral("5999"), QStringLiteral("384"), 70)}}));
    const TClosingRun run = CloseResultAccounts(params());
    QVERIFY(!run.Done);
    QCOMPARE(run.Problems, QStringList{"2025|VE|E8: nem létező tartozik számla (5999)"});
    QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z'")), 0);
}

// 311 has the sub-account 3111 (the customer, 300 000 open) but has lost its node flag: the
// data check names it, and the closing refreshes the flags first, so 3111 is emptied (as in
// the end-to-end case: 492/3111 300 000) rather than 311 under its own number.
void TestYearEnd::staleNodeFlagRefreshedBeforeClosing()
{
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.SzlaTukor SET CSOMOPONT=0 WHERE EV=2025 AND SZAMLASZAM='311'")));
    QVERIFY(YearEndDataProblems(2025).contains(
        QStringLiteral("311: a számla csomóponti jelölése hibás (számlatükör csomópont-ellenőrzés szükséges)")));
    const TClosingRun closing = CloseBalanceAccounts(params());
    QVERIFY(closing.Done);
    QCOMPARE(voucherLines(*m_f, "zár'ás_3"), (QStringList{"492/3111 300000", "492/384 1140000"}));
    QCOMPARE(balance(QStringLiteral("3111")), 0);
    QVERIFY(YearEndDataProblems(2025).isEmpty());
}

// Keys: the year typed and left clears the journal; PgDn enters the steps box (checking the
// parameters), Up from the first step wraps to the last, Down to the result closing, Enter
// runs it and marks it; F6 lists the closing vouchers.
void TestYearEnd::wizardByKeys()
{
    TEvzarasForm w;
    QVERIFY(w.InitDefaults());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.ResultEdit->text(), QStringLiteral("493"));
    w.YearEdit->setFocus();
    w.YearEdit->selectAll();
    QTest::keyClicks(w.YearEdit, QStringLiteral("2051"));
    QTest::keyClick(w.YearEdit, Qt::Key_Enter);
    QCOMPARE(w.YearEdit->text(), QStringLiteral("2050"));
    QVERIFY(w.JournalEdit->text().isEmpty());
    w.YearEdit->setFocus();
    w.YearEdit->selectAll();
    QTest::keyClicks(w.YearEdit, QStringLiteral("2025"));
    QTest::keyClick(w.YearEdit, Qt::Key_Enter);
    QCOMPARE(w.PerfTo->AsDate(), QDate(2025, 12, 31));
    QCOMPARE(w.VoucherDate->AsDate().year(), 2025);

    // Without a journal the steps box refuses: the warning, the focus on the journal.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(m_f->seam.messages.size(), 1);
    QCOMPARE(m_f->seam.messages.last().text, QStringLiteral("Nem adta meg, vagy nem záró naplót adott meg."));
    QCOMPARE(QApplication::focusWidget(), w.JournalEdit);
    QTest::keyClicks(w.JournalEdit, QStringLiteral("z"));
    QTest::keyClick(w.JournalEdit, Qt::Key_Enter);
    QCOMPARE(w.JournalEdit->text(), QStringLiteral("Z"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(QApplication::focusWidget(), w.StepsBox);
    QCOMPARE(m_f->seam.messages.size(), 1);
    QTest::keyClick(w.StepsBox, Qt::Key_Up);
    QCOMPARE(w.CurrentStep(), 6);
    for (int i = 0; i < 4; ++i) QTest::keyClick(w.StepsBox, Qt::Key_Down);
    QCOMPARE(w.CurrentStep(), 3);
    QTest::keyClick(w.StepsBox, Qt::Key_Return);
    QVERIFY(w.StepDone(3));
    QCOMPARE(w.StepsBox->item(3)->checkState(), Qt::Checked);
    QCOMPARE(w.ClosingVouchers().size(), 4);
    saveFormPicture(&w, QStringLiteral("yearend.png"));

    ModalAnswer listed = answerModal<reports::TTetelSelectFM>([](reports::TTetelSelectFM *list) {
        QCOMPARE(list->TetelekListBox->count(), 4);
        QCOMPARE(list->TetelekListBox->item(0)->text(), QStringLiteral("2025\tZ\tévzárás_5"));
        list->reject();
    });
    QTest::keyClick(w.StepsBox, Qt::Key_F6);
    QVERIFY(listed.seen());

    // The trial balance of step 2 opens on the wizard's year and dates with only the accounts
    // with turnover; left with Esc, the step stays unmarked.
    w.StepsBox->setFocus();
    QTest::keyClick(w.StepsBox, Qt::Key_Up);
    QTest::keyClick(w.StepsBox, Qt::Key_Up);
    QCOMPARE(w.CurrentStep(), 1);
    ModalAnswer trial = answerModal<reports::TFokonyviKivonatSzuresFM>([](reports::TFokonyviKivonatSzuresFM *dlg) {
        QCOMPARE(dlg->EvszamEdit->text().trimmed(), QStringLiteral("2025"));
        QCOMPARE(dlg->TDatum2Edit->AsDate(), QDate(2025, 12, 31));
        QVERIFY(dlg->CsakForgalmatCB->isChecked());
        QVERIFY(dlg->EszkozForrasCB->isChecked());
        QVERIFY(!dlg->CsakSzamlaosztalyokCB->isChecked());
        dlg->reject();
    });
    QTest::keyClick(w.StepsBox, Qt::Key_Return);
    QVERIFY(trial.seen());
    QVERIFY(!w.StepDone(1));
}

void TestYearEnd::wizardAsksOnceForItsRun_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("filedMeanwhile");   // a third return filed on another desk at the question
    QTest::newRow("No") << false << false;
    QTest::newRow("Yes") << true << false;
    QTest::newRow("Yes, a return filed meanwhile") << true << true;
}

// The closing date 31 December 2025 lies in two filed returns: the fourth quarter by
// performance date (submitted 20 January 2026) and December by VAT date (12 January). The
// wizard's run asks once, before its first closing writes, naming both, No the default; its
// second closing then asks nothing. No posts nothing (the folder byte for byte as it was), and
// the next closing asks again. A return of the year filed on another desk while the question
// is open is refused by the write itself, named, and nothing is posted. Yes posts the four
// result and the two balance closing vouchers of the fixture year (see yearClosedEndToEnd).
void TestYearEnd::wizardAsksOnceForItsRun()
{
    QFETCH(bool, yes);
    QFETCH(bool, filedMeanwhile);
    const QString quarter = QStringLiteral("2025.10.01. - 2025.12.31., benyújtva: 2026.01.20.");
    const QString december = QStringLiteral("2025.12.01. - 2025.12.31., benyújtva: 2026.01.12.");
    const QString year = QStringLiteral("2025.01.01. - 2025.12.31., benyújtva: 2026.02.25.");
    QVERIFY(FileFinalVatReturn(m_f->db(), QDate(2025, 10, 1), QDate(2025, 12, 31), QDate(2026, 1, 20)));
    QVERIFY(FileFinalVatReturn(m_f->db(), QDate(2025, 12, 1), QDate(2025, 12, 31), QDate(2026, 1, 12), true));
    const QString folder = QFileInfo(m_f->db().companyPath()).absolutePath();
    const auto files = CompanyFolderHashes(folder);
    m_f->seam.clear();
    if (yes) m_f->seam.messageAnswers << mv::mrYes;
    AtQuestion user(m_f->seam, IsFiledPeriodQuestion, [&] {
        if (filedMeanwhile) QVERIFY(FileFinalVatReturn(m_f->db(), QDate(2025, 1, 1), QDate(2025, 12, 31), QDate(2026, 2, 25)));
    });

    TEvzarasForm w;
    QVERIFY(w.InitDefaults());
    w.YearEdit->setText(QStringLiteral("2025"));
    w.JournalEdit->setText(QStringLiteral("Z"));
    w.PerfFrom->SetAsDate(QDate(2025, 1, 1));
    w.PerfTo->SetAsDate(QDate(2025, 12, 31));
    w.VoucherDate->SetAsDate(QDate(2025, 12, 31));
    const bool posted = yes && !filedMeanwhile;
    QCOMPARE(w.RunStep(3), posted);
    QList<mv::MessageRequest> asked = FiledPeriodQuestions(m_f->seam);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains(quarter) && asked[0].text.contains(december) && !asked[0].text.contains(year),
             qPrintable(asked[0].text));
    QCOMPARE(asked[0].defaultResult, int(mv::mrNo));
    if (filedMeanwhile) {
        // Said once, naming the return the user was not asked about.
        QCOMPARE(m_f->seam.messages.size(), qsizetype(2));
        QVERIFY2(m_f->seam.messages.last().text.contains(year), qPrintable(m_f->seam.messages.last().text));
    }
    if (!posted) {
        if (!filedMeanwhile) QCOMPARE(m_f->seam.messages.size(), qsizetype(1));
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z'")), 0);
        if (!filedMeanwhile) QCOMPARE(CompanyFolderHashes(folder), files);
        // The next closing is a new try: asked again (No by default), nothing posted.
        m_f->seam.clear();
        QVERIFY(!w.RunStep(6));
        QCOMPARE(FiledPeriodQuestions(m_f->seam).size(), 1);
        QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z'")), 0);
        return;
    }
    QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z'")), 4);
    m_f->seam.clear();
    QVERIFY(w.RunStep(6));
    QVERIFY(m_f->seam.messages.isEmpty());
    QCOMPARE(m_f->count(QStringLiteral("BizonylatFej"), QStringLiteral("NAPLOJEL='Z'")), 6);
    for (const char *a : {"1", "2", "3", "4", "5", "8", "9", "492", "493"}) QCOMPARE(balance(QString::fromLatin1(a)), 0);
}

// Step 1 shows the year's own findings and the service's account check in one window, and
// counts as done.
void TestYearEnd::dataCheckStep()
{
    QVERIFY(storeVoucher(*m_f, {QStringLiteral("VE"), QStringLiteral("E8"), QDate(2025, 8, 1),
                                {postingLine(QStringLiteral("51"), QStringLiteral("384"), 70)}}));
    int askedCheck = -1;
    SetServiceCheckRunner([&](int check) {
        askedCheck = check;
        return QStringList{QStringLiteral("a szerviz sora")};
    });
    TEvzarasForm w;
    QVERIFY(w.InitDefaults());
    w.YearEdit->setText(QStringLiteral("2025"));
    w.JournalEdit->setText(QStringLiteral("Z"));
    QStringList shown;
    ModalAnswer window = answerModal<TTextResultWindow>([&](TTextResultWindow *t) { shown = t->lines(); });
    QVERIFY(w.RunStep(0));
    SetServiceCheckRunner({});
    QVERIFY(window.seen());
    QCOMPARE(askedCheck, ServiceCheckPostingAccounts);
    QCOMPARE(shown, (QStringList{"2025|VE|E8: csomóponti tartozik számla (51)", "a szerviz sora"}));
    QVERIFY(w.StepDone(0));
}

// The arrows beside the current step: steady while the steps box has not the focus, blinking
// (a beat turns them) while it has, moved with the step, the step wrapping at both ends.
void TestYearEnd::stepArrows()
{
    TEvzarasForm w;
    QVERIFY(w.InitDefaults());
    QVERIFY(showActive(w));
    w.YearEdit->setFocus();
    QVERIFY(w.ArrowsShown());
    QVERIFY(!w.BlinkTimer->isActive());
    w.BlinkTick();
    QVERIFY(w.ArrowsShown());

    w.StepsBox->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.StepsBox);
    QVERIFY(w.BlinkTimer->isActive());
    QCOMPARE(w.BlinkTimer->interval(), 500);
    QVERIFY(!w.ArrowsShown());
    w.BlinkTick();
    QVERIFY(w.ArrowsShown());
    w.BlinkTick();
    QVERIFY(!w.ArrowsShown());

    // A step chosen while blinking: the arrows shown at once beside its line.
    auto lineMiddle = [&](int step) {
        const QRect r = w.StepsBox->visualItemRect(w.StepsBox->item(step));
        return w.StepsBox->viewport()->mapTo(w.LeftArrow->parentWidget(), r.center()).y();
    };
    w.SelectStep(-1);
    QCOMPARE(w.CurrentStep(), 6);
    QVERIFY(w.ArrowsShown());
    QVERIFY(qAbs(w.LeftArrow->geometry().center().y() - lineMiddle(6)) <= 1);
    QCOMPARE(w.RightArrow->y(), w.LeftArrow->y());
    QVERIFY(w.LeftArrow->geometry().right() < w.StepsBox->x());
    QVERIFY(w.RightArrow->x() > w.StepsBox->geometry().right());
    w.SelectStep(7);
    QCOMPARE(w.CurrentStep(), 0);
    QVERIFY(qAbs(w.LeftArrow->geometry().center().y() - lineMiddle(0)) <= 1);

    // Leaving the box: steady and shown.
    w.BlinkTick();
    QVERIFY(!w.ArrowsShown());
    w.YearEdit->setFocus();
    QVERIFY(!w.BlinkTimer->isActive());
    QVERIFY(w.ArrowsShown());
}

QTEST_MAIN(TestYearEnd)
#include "tst_yearend.moc"
