// Voucher entry as the menu runs it, by keys: the year-and-journal prompt, the entry dialog of
// the journal's kind, a journal kind whose dialog the program lacks, a voucher opened by the
// document number a sibling program knows it by.
#include "../masterdata/registerfixture.h"
#include "controls/maskededit.h"
#include "masterdata/naplo.h"
#include "storedvoucher.h"
#include "vouchers/entrydialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Answers the prompt: the year and journal typed, PgDn.
[[nodiscard]] ModalAnswer answerPrompt(const QString &year, const QString &journal)
{
    return answerModal<TPreBizonylatDlg>([year, journal](TPreBizonylatDlg *dlg) {
        QVERIFY(settle(dlg));
        QVERIFY(dlg->NaploJelView->hasFocus());
        QTest::keyClick(dlg->NaploJelView, Qt::Key_Up);
        typeText(dlg->EvView, year);
        QTest::keyClick(dlg->EvView, Qt::Key_Return);
        typeText(dlg->NaploJelView, journal);
        QTest::keyClick(dlg->NaploJelView, Qt::Key_PageDown);
    });
}

} // namespace

class TestEntryLaunch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_world = std::make_unique<VoucherFixture>();
        QVERIFY(m_world->opened);
        SetupData().AutoUjTetel = false;
    }
    void cleanup() { m_world.reset(); }

    // The prompt takes the typed journal of the typed year; F2 opens the year's journal list
    // and shows the chosen journal's name; a code of no journal opens the list instead of
    // closing.
    void promptChoosesJournal()
    {
        TNaploRecord journal;
        TNaplok::ClearRecord(journal);
        journal.NAPLOJEL = QStringLiteral("B");
        TPreBizonylatDlg dlg(journal);
        QCOMPARE(dlg.EvView->GetAsInteger(), QDate::currentDate().year());   // year 0: this year
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.NaploJelView->text(), QStringLiteral("B"));
        QTest::keyClick(dlg.NaploJelView, Qt::Key_Up);
        typeText(dlg.EvView, QStringLiteral("2004"));
        QTest::keyClick(dlg.EvView, Qt::Key_Down);

        auto pick = answerModal<TNaplokFM>([](TNaplokFM *list) {
            QVERIFY(settle(list));
            QCOMPARE(list->year(), 2004);
            QCOMPARE(list->cellText(list->currentRow(), 1).trimmed(), QStringLiteral("B"));
            QTest::keyClick(list->Grid, Qt::Key_Down);
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        QTest::keyClick(dlg.NaploJelView, Qt::Key_F2);
        QVERIFY(pick.seen());
        const QString chosen = dlg.NaploJelView->text();
        QVERIFY(chosen != QStringLiteral("B"));
        QVERIFY(!dlg.NaploNevView->text().isEmpty());

        dlg.NaploJelView->selectAll();
        typeText(dlg.NaploJelView, QStringLiteral("qq"));
        auto list = rejectModal<TNaplokFM>();
        press(dlg.NaploJelView, Qt::Key_PageDown);
        QVERIFY(list.seen());
        QVERIFY(dlg.isVisible());

        dlg.NaploJelView->selectAll();
        typeText(dlg.NaploJelView, QStringLiteral("p"));
        press(dlg.NaploJelView, Qt::Key_PageDown);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(journal.EV, int16_t(2004));
        QCOMPARE(journal.NAPLOJEL, QStringLiteral("P"));
        QCOMPARE(int(journal.KEPTIPUS), 3);
    }

    // Journal kinds whose entry dialog the program does not have yet say so, and nothing is
    // stored or remembered as the user's last voucher.
    void kindWithoutDialogStoresNothing_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("customer invoices") << "V";
        QTest::newRow("opening") << "NY";
        QTest::newRow("itemised opening") << "NYV";
        QTest::newRow("closing") << "Z";
    }
    void kindWithoutDialogStoresNothing()
    {
        QFETCH(QString, journal);
        auto prompt = answerPrompt(QStringLiteral("2004"), journal);
        QCOMPARE(RunVoucherEntry(), 0);
        QVERIFY(prompt.seen());
        QCOMPARE(m_world->seam.messages.size(), 1);
        QVERIFY(m_world->seam.messages.first().text.contains(QStringLiteral("még nem")));
        QCOMPARE(m_world->count(QStringLiteral("BizonylatFej")), 0);
        QCOMPARE(LoadLastVoucher().Ev, 0);
    }

    // A cancelled prompt opens nothing.
    void cancelledPromptOpensNothing()
    {
        auto prompt = answerModal<TPreBizonylatDlg>([](TPreBizonylatDlg *dlg) {
            QVERIFY(settle(dlg));
            QTest::keyClick(dlg->NaploJelView, Qt::Key_Escape);
        });
        QCOMPARE(RunVoucherEntry(), 0);
        QVERIFY(m_world->seam.messages.isEmpty());
    }

    // The sibling program's "show" request finds the voucher by its document number in the
    // year and journal and opens it for a change; an unknown number opens nothing.
    void voucherByDocumentNumber()
    {
        QVERIFY(storeVoucher(*m_world, {"V", "V7", {postingLine("3111", "911", 1000)}, 1000, "", 0, false, "DOC-1"}));
        QVERIFY(!EditVoucherByDocument(2004, QStringLiteral("V"), QStringLiteral("DOC-2")));
        QVERIFY(!EditVoucherByDocument(2003, QStringLiteral("V"), QStringLiteral("DOC-1")));
        QVERIFY(m_world->seam.messages.isEmpty());
        // Found: the customer invoice opens in its (not yet available) dialog, which says so.
        QVERIFY(EditVoucherByDocument(2004, QStringLiteral("V"), QStringLiteral("DOC-1")));
        QCOMPARE(m_world->seam.messages.size(), 1);
        QCOMPARE(m_world->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM='V7'")), 1);
        QVERIFY(!ViewVoucherByKey(2004, QStringLiteral("V"), QStringLiteral("V8")));
    }

private:
    std::unique_ptr<VoucherFixture> m_world;
};

QTEST_MAIN(TestEntryLaunch)
#include "tst_entrylaunch.moc"
