// The voucher maintenance browser driven by keys: it opens on the user's last voucher, F5
// reorders and filters the list through the order dialog, F8 reverses a voucher on Yes and the
// list stays on it, Ctrl+F8 deletes where the company allows it and the list stands on the
// voucher that followed, F2 says printing comes later or hands the voucher to the print hook
// when one is set, Ctrl+F12 finds a text of the column, Ctrl+Delete freezes the list, and a
// long list is held as a run of rows around where the user stands, grown as the keys walk it.
#include "../masterdata/registerfixture.h"
#include "browserbooks.h"
#include "data/cegadatok.h"
#include "shell/settings.h"
#include "vouchers/bizonylatfm.h"
#include "vouchers/entrydialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace vouchers;
using namespace browserbooks;

namespace {

QString currentId(const TBizonylatFM &form) { return form.current() ? id(*form.current()) : QString(); }

QStringList shown(const TBizonylatFM &form)
{
    QStringList out;
    for (int i = 0; i < form.pages().count(); ++i) out << id(*form.pages().row(i));
    return out;
}

// F5, the order and filter chosen with the arrows and Enter, PgDn.
void reorder(TBizonylatFM &form, int order, int filter)
{
    auto answer = answerModal<TBizonylatSorrendDlg>([order, filter](TBizonylatSorrendDlg *dlg) {
        QVERIFY(settle(dlg));
        auto choose = [](int from, int to) {
            for (int i = from; i != to; i += to > from ? 1 : -1)
                QTest::keyClick(QApplication::focusWidget(), to > from ? Qt::Key_Down : Qt::Key_Up);
        };
        QVERIFY(dlg->OrderButtons[dlg->Order()]->hasFocus());
        choose(dlg->Order(), order);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dlg->FilterButtons[dlg->Filter()]->hasFocus());
        choose(dlg->Filter(), filter);
        QCOMPARE(dlg->Order(), order);
        QCOMPARE(dlg->Filter(), filter);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    });
    press(form.BizonylatGrid, Qt::Key_F5);
    QVERIFY(answer.seen());
}

void goTo(TBizonylatFM &form, const QString &which)
{
    for (int i = 0; i < form.pages().count(); ++i)
        if (id(*form.pages().row(i)) == which) form.selectRow(i);
    QCOMPARE(currentId(form), which);
}

} // namespace

class TestBizonylatFM : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_world = std::make_unique<VoucherFixture>();
        QVERIFY(m_world->opened);
        fillBooks(*m_world);
    }
    void cleanup() { m_world.reset(); }

    void opensOnLastVoucherAndReorders()
    {
        QVERIFY(SaveLastVoucher({2004, "V", "V2"}));
        TBizonylatFM form;
        QVERIFY(showActive(form));
        QCOMPARE(currentId(form), QStringLiteral("V2/1"));
        QCOMPARE(form.OrderLabel->text(), QStringLiteral("Bizonylatszám"));
        QCOMPARE(form.KepTipusView->text(), QStringLiteral("Vevő bizonylat"));
        QVERIFY(form.DetailGroups[0]->isVisible());
        QVERIFY(!form.DetailGroups[1]->isVisible());

        // Teljesítés napja, every voucher: the list stays on its row.
        reorder(form, 10, 0);
        QCOMPARE(shown(form), (QStringList{"V2/1", "V'1%/1", "V'1%/2", "S1/1", "S1/2", "B1/1"}));
        QCOMPARE(form.OrderLabel->text(), QStringLiteral("Teljesítés napja"));
        QCOMPARE(currentId(form), QStringLiteral("V2/1"));
        QCOMPARE(form.focusWidget(), form.BizonylatGrid);

        // The cost bearer of the row current at that moment ("K_1%": no wildcard).
        goTo(form, "V'1%/1");
        reorder(form, 1, 2);
        QCOMPARE(shown(form), QStringList{"V'1%/1"});
        QCOMPARE(form.FilterLabel->text(), QStringLiteral("Költségviselő"));
        // The partner of a row that has none: the whole list.
        reorder(form, 1, 0);
        goTo(form, "B1/1");
        reorder(form, 1, 1);
        QCOMPARE(form.pages().count(), 6);
        QCOMPARE(form.FilterLabel->text(), QStringLiteral("Partner"));
    }

    void reverseDeleteAndPrint()
    {
        VoucherFixture &f = *m_world;
        TBizonylatFM form;
        QVERIFY(showActive(form));
        QVERIFY(!form.BTN_Storno->isEnabled());
        goTo(form, "S1/2");
        f.seam.messageAnswers << mv::mrYes;
        press(form.BizonylatGrid, Qt::Key_F8);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2012});
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='S1' AND STORNO=1"), 1);
        QCOMPARE(currentId(form), QStringLiteral("S1/2"));
        QVERIFY(form.StornoIndicator->isVisible());

        // A settled invoice is refused.
        goTo(form, "V'1%/1");
        f.seam.clear();
        press(form.BizonylatGrid, Qt::Key_F8);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2027});

        // Without the program's print hook F2 neither prints nor shows anything.
        f.seam.clear();
        press(form.BizonylatGrid, Qt::Key_F2);
        QVERIFY(f.seam.messages.isEmpty());
        QVERIFY(f.seam.openedDocuments.isEmpty());

        // With a print hook set, F2 hands it the current voucher's key and says nothing itself.
        QStringList printed;
        SetVoucherPrintHook([&](int year, const QString &journal, const QString &number, QWidget *parent) {
            printed << QStringLiteral("%1 %2 %3").arg(year).arg(journal, number);
            QCOMPARE(parent, &form);
        });
        f.seam.clear();
        press(form.BizonylatGrid, Qt::Key_F2);
        SetVoucherPrintHook({});
        QCOMPARE(printed, QStringList{QStringLiteral("2004 V V'1%")});
        QVERIFY(f.seam.messages.isEmpty());
    }

    // The locks refuse a storno in the write itself, as a delete: a month closed after the
    // list was read (the supplier invoice S1 is fulfilled on 20 April 2004), and a lock date
    // another user set after the list was read (the list's own test sees none).
    void stornoRefusedByTheLocks_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("closed month") << "month" << QList<int>{2012, 3151};
        // A lock date stored on another desk after the list read the row changes the voucher
        // as the list showed it: named with 9005 before any question.
        QTest::newRow("lock date") << "date" << QList<int>{9005};
    }
    void stornoRefusedByTheLocks()
    {
        QFETCH(QString, lock); QFETCH(QList<int>, messages);
        VoucherFixture &f = *m_world;
        TBizonylatFM form;
        QVERIFY(showActive(form));
        goTo(form, "S1/2");
        if (lock == u"month") {
            TIdoszakZarasok locks(QStringLiteral("Dat001/"));
            locks.Load(2004);
            locks.SetMonth(4, true);
            QVERIFY(locks.Save(TDataChange::LockVouchers));
        } else {
            QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET LEZARAS='2004-05-02' WHERE BIZONYSZAM='S1'")));
        }
        f.seam.messageAnswers << mv::mrYes;
        press(form.BizonylatGrid, Qt::Key_F8);
        QCOMPARE(f.seam.messageNumbers(), messages);
        if (lock == u"month") QVERIFY(f.seam.messages.constLast().text.endsWith(QStringLiteral("( 4. hónap )")));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='S1' AND STORNO=0"), 1);
        QVERIFY(f.notesStartingWith("BIZ STORNO").isEmpty());
        QVERIFY(!form.StornoIndicator->isVisible());
        // Refused as changed since the list read it, the list reads the voucher again: it shows
        // the lock date stored meanwhile, on the same row, and the next F8 is asked on it.
        QCOMPARE(currentId(form), QStringLiteral("S1/2"));
        QCOMPARE(form.LockedIndicator->isVisible(), lock == u"date");
    }

    void deleteStandsOnTheNextVoucher()
    {
        VoucherFixture &f = *m_world;
        CompanyData().FizikaiTorles = true;
        TBizonylatFM form;
        QVERIFY(showActive(form));
        QVERIFY(form.BTN_Storno->isEnabled());
        goTo(form, "S1/1");
        f.seam.messageAnswers << mv::mrYes;
        (void)activate(&form);
        QTest::keyClick(form.BizonylatGrid, Qt::Key_F8, Qt::ControlModifier);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2013});
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='S1'"), 0);
        QCOMPARE(shown(form), (QStringList{"B1/1", "V'1%/1", "V'1%/2", "V2/1"}));
        QCOMPARE(currentId(form), QStringLiteral("V'1%/1"));
    }

    void textSearchAndFreeze()
    {
        VoucherFixture &f = *m_world;
        TBizonylatFM form;
        QVERIFY(showActive(form));
        goTo(form, "B1/1");
        const int textColumn = 6;
        QCOMPARE(QString::fromLatin1(BrowserColumns().at(textColumn).field), QStringLiteral("SZOVEG"));
        form.BizonylatGrid->setCurrentIndex(form.BizonylatGrid->model()->index(0, textColumn));
        f.seam.inputAnswers.enqueue(QStringLiteral("alm"));
        (void)activate(&form);
        QTest::keyClick(form.BizonylatGrid, Qt::Key_F12, Qt::ControlModifier);
        QCOMPARE(currentId(form), QStringLiteral("S1/1"));
        // The text typed last is offered again.
        f.seam.inputAnswers.enqueue(std::nullopt);
        (void)activate(&form);
        QTest::keyClick(form.BizonylatGrid, Qt::Key_F12, Qt::ControlModifier);
        QCOMPARE(f.seam.inputs.constLast().value, QStringLiteral("ALM"));

        // Frozen, a reversed voucher leaves the list as it was read.
        (void)activate(&form);
        QTest::keyClick(form.BizonylatGrid, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(form.LED->isVisible());
        goTo(form, "V2/1");
        f.seam.messageAnswers << mv::mrYes;
        press(form.BizonylatGrid, Qt::Key_F8);
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='V2' AND STORNO=1"), 1);
        QVERIFY(!form.StornoIndicator->isVisible());
        (void)activate(&form);
        QTest::keyClick(form.BizonylatGrid, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(!form.LED->isVisible());
        form.RefreshAndLocate({2004, "V", "V2"});
        QVERIFY(form.StornoIndicator->isVisible());
    }

    // F3 asks for the year and journal of a new voucher; cancelled, nothing is stored and the
    // list stays where it was.
    void newVoucherAsksForTheJournal()
    {
        VoucherFixture &f = *m_world;
        TBizonylatFM form;
        QVERIFY(showActive(form));
        goTo(form, "V2/1");
        {
            auto prompt = rejectModal<TPreBizonylatDlg>();
            press(form.BizonylatGrid, Qt::Key_F3);
            QVERIFY(prompt.seen());
        }
        QCOMPARE(f.count("BizonylatFej"), 4);
        QCOMPARE(currentId(form), QStringLiteral("V2/1"));
        QCOMPARE(form.focusWidget(), form.BizonylatGrid);
    }

    // A long list: the grid holds a run of rows around the last voucher, grown as the keys move
    // towards either end; Down and Up walk every row in order, Ctrl+End and Ctrl+Home reach
    // the list's ends and Page Down walks back to the end.
    void longListWalkedByKeys()
    {
        VoucherFixture &f = *m_world;
        QStringList all{"B1/1", "S1/1", "S1/2", "V'1%/1", "V'1%/2", "V2/1"};
        for (int i = 0; i < 150; ++i) {
            const QString number = QStringLiteral("VE-%1").arg(i, 4, 10, QLatin1Char('0'));
            QVERIFY(store(f, "VE", number, {{"529", "384", 10 + i, "", "", ""}},
                          dates(QDate(2004, 6, 1), QDate(2004, 6, 1), QDate(2004, 6, 1), "")));
            all << number + QStringLiteral("/1");
        }
        QVERIFY(SaveLastVoucher({2004, "VE", "VE-0075"}));
        TBizonylatFM form;
        QVERIFY(showActive(form));
        QCOMPARE(currentId(form), QStringLiteral("VE-0075/1"));
        QVERIFY(form.pages().count() < all.size());
        auto walk = [&](Qt::Key key) {
            QStringList seen{currentId(form)};
            for (int i = 0; i < 2 * all.size(); ++i) {
                press(form.BizonylatGrid, key);
                if (currentId(form) == seen.constLast()) break;
                seen << currentId(form);
            }
            return seen;
        };
        QCOMPARE(walk(Qt::Key_Down), all.mid(all.indexOf("VE-0075/1")));
        QStringList up = walk(Qt::Key_Up);
        std::reverse(up.begin(), up.end());
        QCOMPARE(up, all);

        (void)activate(&form);
        QTest::keyClick(form.BizonylatGrid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(currentId(form), all.constLast());
        QTest::keyClick(form.BizonylatGrid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(currentId(form), all.constFirst());
        for (int i = 0; i < 60 && currentId(form) != all.constLast(); ++i) press(form.BizonylatGrid, Qt::Key_PageDown);
        QCOMPARE(currentId(form), all.constLast());
        // Read again far from where the grid was scrolled, it stands on the voucher asked for.
        form.RefreshAndLocate({2004, "VE", "VE-0010"});
        QCOMPARE(currentId(form), QStringLiteral("VE-0010/1"));
        press(form.BizonylatGrid, Qt::Key_Up);
        QCOMPARE(currentId(form), QStringLiteral("VE-0009/1"));
    }

private:
    std::unique_ptr<VoucherFixture> m_world;
};

QTEST_MAIN(TestBizonylatFM)
#include "tst_bizonylatfm.moc"
