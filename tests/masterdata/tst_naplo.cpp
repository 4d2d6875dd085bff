// The journal list and dialog driven by keys: a new journal, the duplicate, the numbering test
// on edit, a bank journal turned into a supplier journal, the clone, delete refused while
// vouchers use the journal, the account picker called with F2 from a template field, and the
// journal picker's answers.
#include "masterdata/naplo.h"
#include "masterdata/szamlatukor.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "registerfixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

constexpr int Year = 2030;

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Typed keys carry ASCII only; accented text is put in as a paste.
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

} // namespace

class TestNaplo : public QObject {
    Q_OBJECT
    std::unique_ptr<VoucherFixture> w;
    mvdata::CompanyDatabase &db() { return w->db(); }

    void addJournal(const QString &code, int kind, const QString &currency = QStringLiteral("HUF"))
    {
        QVERIFY(addRow(db(), QStringLiteral("Naplok"),
                       {{QStringLiteral("EV"), Year}, {QStringLiteral("NAPLOJEL"), code},
                        {QStringLiteral("NAPLONEV"), QStringLiteral("Napló ") + code}, {QStringLiteral("KEPTIPUS"), kind},
                        {QStringLiteral("DEVIZANEM"), currency}, {QStringLiteral("TETEL1_T"), QStringLiteral("311")}}));
    }
    QString field(const QString &code, const QString &column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM main.Naplok WHERE EV=? AND NAPLOJEL=?").arg(column), {Year, code}).toString();
    }
    int journals() { return w->count(QStringLiteral("Naplok"), QStringLiteral("EV=?"), {Year}); }
    std::unique_ptr<TNaplokFM> showList(bool maintenance = true)
    {
        auto list = std::make_unique<TNaplokFM>(maintenance, Year);
        list->show();
        if (!QTest::qWaitForWindowActive(list.get())) qWarning("list not active");
        return list;
    }
    void goTo(TNaplokFM &list, const QString &code)
    {
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cellText(r, 1) == code) return list.selectRow(r);
        QFAIL("journal not listed");
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        w = std::make_unique<VoucherFixture>();
        QVERIFY(w->opened);
        UserRightsLevel() = 3;
        SetupData().AutoUjTetel = false;
        addJournal(QStringLiteral("B"), 2, QStringLiteral("EUR"));
        addJournal(QStringLiteral("V"), 0);
        QVERIFY(addRow(db(), QStringLiteral("BizonylatFej"),
                       {{QStringLiteral("EV"), Year}, {QStringLiteral("NAPLOJEL"), QStringLiteral("V")},
                        {QStringLiteral("BIZONYSZAM"), QStringLiteral("V00120")}}));
        for (const QString &a : {QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("311")})
            QVERIFY(addRow(db(), QStringLiteral("SzlaTukor"),
                           {{QStringLiteral("EV"), Year}, {QStringLiteral("SZAMLASZAM"), a}, {QStringLiteral("SZAMLANEV"), a},
                            {QStringLiteral("CSOMOPONT"), a.size() < 3}}));
    }
    void cleanup() { w.reset(); }

    void newJournalAndItsDuplicate()
    {
        auto list = showList();
        QCOMPARE(list->BTN_Clone->text(), QStringLiteral("Napló klón  [F5]"));
        auto chain = answerChain<TNaplokDlg>({[](TNaplokDlg *dlg) {
                                                  QTRY_VERIFY(dlg->EvView->hasFocus());
                                                  QCOMPARE(dlg->EvView->text(), QString::number(QDate::currentDate().year()));
                                                  retype(dlg->EvView, QString::number(Year));
                                                  retype(dlg->NaploJelView, QStringLiteral("v"));   // upper-cased: V exists
                                                  retype(dlg->NaploNevView, QStringLiteral("Vevők 2"));
                                                  QTest::keyClick(dlg->NaploNevView, Qt::Key_PageDown);
                                              },
                                              [](TNaplokDlg *dlg) {
                                                  QCOMPARE(dlg->NaploJelView->text(), QStringLiteral("V"));
                                                  retype(dlg->NaploJelView, QStringLiteral("K"));
                                                  retype(dlg->AFASorView[0], QStringLiteral("7"));
                                                  QTest::keyClick(dlg->AFASorView[0], Qt::Key_Return);
                                                  QCOMPARE(dlg->AFASorView[0]->text(), QStringLiteral("07"));
                                                  QTest::keyClick(dlg->AFASorView[1], Qt::Key_PageDown);
                                              }});
        QTest::keyClick(list->Grid, Qt::Key_F3);
        QCOMPARE(w->seam.messageNumbers(), QList<int>{1201});
        QCOMPARE(field(QStringLiteral("K"), QStringLiteral("NAPLONEV || '/' || AFA_SOR1 || '/' || DEVIZANEM")),
                 QStringLiteral("Vevők 2/07/HUF"));
        QCOMPARE(w->notesStartingWith(QStringLiteral("NAPLO")), QStringList{QStringLiteral("NAPLO NEW {2030|K} <TESZT>")});
    }

    void numberingTestOnEdit()
    {
        auto list = showList();
        goTo(*list, QStringLiteral("V"));
        auto chain = answerChain<TNaplokDlg>({[](TNaplokDlg *dlg) {
                                                  QTRY_VERIFY(dlg->NaploNevView->hasFocus());
                                                  QVERIFY(dlg->NaploJelView->isReadOnly());
                                                  dlg->SorszamAutomataView->setChecked(true);
                                                  retype(dlg->SorszamJelView, QStringLiteral("V"));
                                                  retype(dlg->SorszamView, QStringLiteral("120"));   // V00120 is used
                                                  QTest::keyClick(dlg->SorszamView, Qt::Key_PageDown);
                                              },
                                              [](TNaplokDlg *dlg) {
                                                  retype(dlg->SorszamView, QStringLiteral("121"));
                                                  QTest::keyClick(dlg->SorszamView, Qt::Key_PageDown);
                                              }});
        QTest::keyClick(list->Grid, Qt::Key_F4);
        QCOMPARE(w->seam.messageNumbers(), QList<int>{1209});
        QCOMPARE(field(QStringLiteral("V"), QStringLiteral("SORSZAM")), QStringLiteral("121"));
        QCOMPARE(w->notesStartingWith(QStringLiteral("NAPLO")), QStringList{QStringLiteral("NAPLO EDIT {2030|V} <TESZT>")});
    }

    void bankTurnedSupplierKeepsNoCurrency()
    {
        auto list = showList();
        goTo(*list, QStringLiteral("B"));
        auto answer = answerModal<TNaplokDlg>([](TNaplokDlg *dlg) {
            QTRY_VERIFY(dlg->NaploNevView->hasFocus());
            QCOMPARE(dlg->KontirPages->currentIndex(), 1);   // the bank page
            QCOMPARE(dlg->DevizaNem1View->text(), QStringLiteral("EUR"));
            dlg->KontirPages->setCurrentIndex(0);
            dlg->SzallitoNaploView->setChecked(true);
            dlg->NaploNevView->setFocus();
            QTest::keyClick(dlg->NaploNevView, Qt::Key_PageDown);
        });
        QTest::keyClick(list->Grid, Qt::Key_F4);
        QVERIFY(answer.seen());
        QCOMPARE(field(QStringLiteral("B"), QStringLiteral("KEPTIPUS || '/' || DEVIZANEM")), QStringLiteral("1/HUF"));
    }

    void cloneStartsFromTheJournal()
    {
        auto list = showList();
        goTo(*list, QStringLiteral("V"));
        auto answer = answerModal<TNaplokDlg>([](TNaplokDlg *dlg) {
            QTRY_VERIFY(dlg->EvView->hasFocus());
            QCOMPARE(dlg->NaploNevView->text(), QStringLiteral("Napló V"));
            QCOMPARE(dlg->findChild<QLineEdit *>(QStringLiteral("Tetel1TartozikView"))->text(), QStringLiteral("311"));
            retype(dlg->NaploJelView, QStringLiteral("V2"));
            QTest::keyClick(dlg->NaploJelView, Qt::Key_PageDown);
        });
        QTest::keyClick(list->Grid, Qt::Key_F5);
        QVERIFY(answer.seen());
        QCOMPARE(field(QStringLiteral("V2"), QStringLiteral("NAPLONEV || '/' || TETEL1_T")), QStringLiteral("Napló V/311"));
        QCOMPARE(w->notesStartingWith(QStringLiteral("NAPLO")), QStringList{QStringLiteral("NAPLO KLON {2030|V2} <TESZT>")});
    }

    void deleteRefusedWithVouchers()
    {
        auto list = showList();
        goTo(*list, QStringLiteral("V"));
        QTest::keyClick(list->Grid, Qt::Key_F8);
        QCOMPARE(w->seam.messageNumbers(), QList<int>{1208});
        goTo(*list, QStringLiteral("B"));
        w->seam.messageAnswers.enqueue(6);
        QTest::keyClick(list->Grid, Qt::Key_F8);
        QCOMPARE(w->seam.messageNumbers(), (QList<int>{1208, 1202}));
        QCOMPARE(journals(), 1);
        QCOMPARE(w->notesStartingWith(QStringLiteral("NAPLO")), QStringList{QStringLiteral("NAPLO DEL {2030|B} <TESZT>")});
    }

    void accountPickerFromATemplateField()
    {
        auto list = showList();
        goTo(*list, QStringLiteral("V"));
        auto picker = answerModal<TSzamlaTukorFM>([](TSzamlaTukorFM *chart) {
            QTRY_VERIFY(chart->Grid->hasFocus());
            QVERIFY(chart->BTN_Delete->isEnabled());   // opened for maintenance
            chart->selectRow(1);                        // 31, a node
            QTest::keyClick(chart->Grid, Qt::Key_Return);
        });
        auto answer = answerModal<TNaplokDlg>([](TNaplokDlg *dlg) {
            QTRY_VERIFY(dlg->NaploNevView->hasFocus());
            auto *debit = dlg->findChild<QLineEdit *>(QStringLiteral("Tetel2TartozikView"));
            debit->setFocus();
            QTest::keyClick(debit, Qt::Key_F2);
            QCOMPARE(debit->text(), QStringLiteral("31"));
            dlg->BTN_Store->click();   // the store key's button
        });
        QTest::keyClick(list->Grid, Qt::Key_F4);
        QVERIFY(picker.seen());
        QCOMPARE(w->seam.messageNumbers(), QList<int>{1203});
        QCOMPARE(field(QStringLiteral("V"), QStringLiteral("TETEL2_T")), QStringLiteral("31"));
    }

    void journalPicker()
    {
        TNaploRecord rec;
        SelectJournal(true, Year, QStringLiteral("ZZ"), rec);   // the year's first journal, no list
        QCOMPARE(rec.NAPLOJEL, QStringLiteral("B"));
        SelectJournal(true, Year, QStringLiteral("V"), rec);
        QCOMPARE(rec.NAPLONEV, QStringLiteral("Napló V"));
        auto answer = answerModal<TNaplokFM>([](TNaplokFM *list) {
            QVERIFY(!list->BTN_Delete->isEnabled());
            QCOMPARE(list->cellText(list->currentRow(), 1), QStringLiteral("V"));
            QTest::keyClick(list->Grid, Qt::Key_Up);
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        SelectJournal(false, Year, QStringLiteral("V"), rec);
        QCOMPARE(rec.NAPLOJEL, QStringLiteral("B"));
        auto cancel = rejectModal<TNaplokFM>();
        SelectJournal(false, Year, QStringLiteral("V"), rec);   // cancelled: the journal looked up
        QCOMPARE(rec.NAPLOJEL, QStringLiteral("V"));

        // Typing a code in the list finds that journal by its code, and Enter picks it.
        auto typed = answerModal<TNaplokFM>([](TNaplokFM *list) {
            QVERIFY(settle(list));
            QTest::keyClick(list->Grid, Qt::Key_B);
            QCOMPARE(list->cellText(list->currentRow(), 1).trimmed(), QStringLiteral("B"));
            QTest::keyClick(list->Grid, Qt::Key_Backspace);
            QTest::keyClick(list->Grid, Qt::Key_V);
            QCOMPARE(list->cellText(list->currentRow(), 1).trimmed(), QStringLiteral("V"));
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        SelectJournal(false, Year, QString(), rec);
        QVERIFY(typed.seen());
        QCOMPARE(rec.NAPLOJEL, QStringLiteral("V"));
    }
};

QTEST_MAIN(TestNaplo)
#include "tst_naplo.moc"
