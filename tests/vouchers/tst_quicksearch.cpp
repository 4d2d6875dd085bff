// The original-voucher quick search driven by keys: opened on the caller's voucher and chosen
// with Enter, the list types and narrowings of the order dialog, the key searches, the partner
// search, and a voucher deleted after the list was built.
#include "../masterdata/registerfixture.h"
#include "controls/maskededit.h"
#include "masterdata/partnerform.h"
#include "storedvoucher.h"
#include "vouchers/bizonylatqsfm.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

TBizonylatTetelRecord settling(qint64 amount, const QString &journal, const QString &number)
{
    TBizonylatTetelRecord l = postingLine(QStringLiteral("384"), QStringLiteral("3111"), amount);
    l.DEVIZAOSZ2 = l.FORINTOSSZ;
    l.KAPCSEV = 2004;
    l.KAPCSNAPLO = journal;
    l.KAPCSBIZSZ = number;
    return l;
}

// Customer invoices V1 (open, P1) and V2 (settled by the bank, P1, a voucher date of its own),
// supplier invoice S1 and credit note S2 (P2), the bank statement B1.
bool fillBooks(VoucherFixture &f)
{
    if (!addRow(f.db(), QStringLiteral("PartnerTorzs"),
                {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}, {"SZEKIRSZ", "1111"},
                 {"SZEKVAROS", "Budapest"}, {"SZEKCIM", "Fő utca 1."}}))
        return false;
    if (!addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P3"}, {"TELEPHELY", 0}, {"NEV", "Béta Bt."}}))
        return false;
    StoredVoucher v2{"V", "V2", {postingLine("3111", "911", 1000)}, 1000, "P1", 0, false, "O'Brien/2"};
    v2.date = QDate(2004, 5, 2);
    return storeVoucher(f, {"V", "V1", {postingLine("3111", "911", 1000)}, 1000, "P1"}) && storeVoucher(f, v2)
           && storeVoucher(f, {"SZ", "S1", {postingLine("529", "4541", 500)}, 500, "P2"})
           && storeVoucher(f, {"SZ", "S2", {postingLine("529", "4541", -300)}, -300, "P2"})
           && storeVoucher(f, {"B", "B1", {settling(1000, "V", "V2")}});
}

QStringList listed(const TBizonylatQSFM &form)
{
    QStringList out;
    for (const vouchers::OriginalVoucherRow &r : form.search().Rows()) out << r.header.BIZONYSZAM;
    return out;
}

QString currentNumber(const TBizonylatQSFM &form)
{
    const int row = form.currentRow();
    return row < 0 ? QString() : form.search().Rows()[row].header.BIZONYSZAM;
}

TBizonylatFejRecord keyOf(int year, const QString &journal, const QString &number)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(year);
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    return h;
}

// F5 with the list type and narrowing chosen by arrow keys in the order dialog, PgDn.
void rearrange(TBizonylatQSFM &form, int listType, int narrowing)
{
    auto answer = answerModal<TBizonylatQSOrderDlg>([listType, narrowing](TBizonylatQSOrderDlg *dlg) {
        QVERIFY(settle(dlg));
        // The dialog opens on the form's list type and narrowing; the arrows move from there.
        QVERIFY(dlg->ListTypeButtons[dlg->ListType()]->hasFocus());
        auto choose = [](int from, int to) {
            for (int i = from; i != to; i += to > from ? 1 : -1)
                QTest::keyClick(QApplication::focusWidget(), to > from ? Qt::Key_Down : Qt::Key_Up);
        };
        choose(dlg->ListType(), listType);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);   // on to the narrowings
        QVERIFY(dlg->NarrowingButtons[dlg->Narrowing()]->hasFocus());
        choose(dlg->Narrowing(), narrowing);
        QCOMPARE(dlg->ListType(), listType);
        QCOMPARE(dlg->Narrowing(), narrowing);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    });
    press(form.BizonylatGrid, Qt::Key_F5);
    QVERIFY(answer.seen());
}

} // namespace

class TestQuickSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_world = std::make_unique<VoucherFixture>();
        QVERIFY(m_world->opened);
        QVERIFY(fillBooks(*m_world));
    }
    void cleanup() { m_world.reset(); }

    // The picker opens on the caller's voucher with the grid focused; Enter returns the whole
    // stored header of the row chosen.
    void opensOnCallerAndReturnsChoice()
    {
        TBizonylatFejRecord header = keyOf(2004, QStringLiteral("V"), QStringLiteral("V1"));
        auto answer = answerModal<TBizonylatQSFM>([](TBizonylatQSFM *form) {
            QVERIFY(settle(form));
            QCOMPARE(currentNumber(*form), QStringLiteral("V1"));
            QVERIFY(form->BizonylatGrid->hasFocus());
            QCOMPARE(form->EvView->GetAsInteger(), 2004);
            QCOMPARE(form->NaplojelView->text(), QStringLiteral("V"));
            QCOMPARE(form->PartnerNevView->text(), QStringLiteral("Alfa Kft."));
            QCOMPARE(form->PartnerCimView->text(), QStringLiteral("1111, Budapest Fő utca 1."));
            // Bank vouchers are never offered.
            QCOMPARE(listed(*form), (QStringList{"S1", "S2", "V1", "V2"}));
            QTest::keyClick(form->BizonylatGrid, Qt::Key_Down);
            QTest::keyClick(form->BizonylatGrid, Qt::Key_Return);
        });
        QVERIFY(SelectOriginalVoucher(header));
        QCOMPARE(header.BIZONYSZAM, QStringLiteral("V2"));
        QCOMPARE(header.SZAMLASZAM, QStringLiteral("O'Brien/2"));
        QCOMPARE(header.FIZETENDO, Money::fromInt(1000));
        QCOMPARE(header.BIZONYKELT, QDate(2004, 5, 2));

        // Esc leaves the header as it was.
        auto cancel = answerModal<TBizonylatQSFM>([](TBizonylatQSFM *form) {
            QVERIFY(settle(form));
            QTest::keyClick(form->BizonylatGrid, Qt::Key_Escape);
        });
        QVERIFY(!SelectOriginalVoucher(header));
        QCOMPARE(header.BIZONYSZAM, QStringLiteral("V2"));
    }

    // A voucher that is gone when it is shown (F10) or chosen: 9005 each time, the header
    // cleared.
    void deletedMeanwhileGives9005()
    {
        TBizonylatFejRecord header = keyOf(2004, QStringLiteral("V"), QStringLiteral("V1"));
        VoucherFixture &f = *m_world;
        auto answer = answerModal<TBizonylatQSFM>([&f](TBizonylatQSFM *form) {
            QVERIFY(settle(form));
            TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
            QVERIFY(v.Delete(2004, QStringLiteral("V"), QStringLiteral("V1")));
            QTest::keyClick(form->BizonylatGrid, Qt::Key_F10);
            QTest::keyClick(form->BizonylatGrid, Qt::Key_Return);
        });
        QVERIFY(!SelectOriginalVoucher(header));
        QVERIFY(header.BIZONYSZAM.isEmpty());
        QCOMPARE(m_world->seam.messageNumbers(), (QList<int>{9005, 9005}));
    }

    // A list left empty by its type and narrowing closes on any key, choosing nothing.
    void emptyListClosesOnAnyKey()
    {
        TBizonylatQSFM form(keyOf(2004, QStringLiteral("V"), QStringLiteral("V1")));
        QVERIFY(showActive(form));
        rearrange(form, 2, 1);   // supplier invoices of V1's customer: none
        QVERIFY(listed(form).isEmpty());
        press(form.BizonylatGrid, Qt::Key_Down);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void listTypesByOrderDialog_data()
    {
        QTest::addColumn<int>("listType");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("customer invoices to settle")
            << 1 << "< Vevő szml likvidálás >" << QStringList{"V1", "S2"};
        QTest::newRow("supplier invoices to settle") << 2 << "< Szállító szla. likvidálás >" << QStringList{"S1"};
        QTest::newRow("by original number")
            << 4 << "< Eredeti bizonylatszám >" << QStringList{"V2", "S1", "S2", "V1"};
    }
    void listTypesByOrderDialog()
    {
        QFETCH(int, listType); QFETCH(QString, label); QFETCH(QStringList, rows);
        TBizonylatQSFM form(keyOf(0, QString(), QString()));
        QVERIFY(showActive(form));
        QVERIFY(form.PartnerView->hasFocus());   // year 0: the partner field first
        rearrange(form, listType, 0);
        QCOMPARE(listed(form), rows);
        QCOMPARE(form.ListaTipusView->text(), label);
        QCOMPARE(form.focusWidget(), form.BizonylatGrid);
    }

    // Narrowing to the current voucher's partner or date, and entering a key field drops it.
    void narrowingsAndKeyFieldDropsThem()
    {
        TBizonylatQSFM form(keyOf(2004, QStringLiteral("V"), QStringLiteral("V2")));
        QVERIFY(showActive(form));
        rearrange(form, 0, 1);
        QCOMPARE(listed(form), (QStringList{"V1", "V2"}));
        QCOMPARE(currentNumber(form), QStringLiteral("V2"));
        QCOMPARE(form.FilterTipusView->text(), QStringLiteral("< Partnerre szűkítés >"));

        rearrange(form, 0, 2);   // the voucher date of V2
        QCOMPARE(listed(form), QStringList{"V2"});

        press(form.BizonylatGrid, Qt::Key_Backtab);   // into the original-number field
        QVERIFY(form.SzamlaSzamView->hasFocus());
        QCOMPARE(form.search().Narrowing(), 0);
        QCOMPARE(listed(form).size(), 4);
        QCOMPARE(currentNumber(form), QStringLiteral("V2"));
    }

    // Enter in the key fields: year, journal and number as case-insensitive prefixes; the
    // original number likewise; a miss keeps the row.
    void keySearches()
    {
        TBizonylatQSFM form(keyOf(0, QString(), QString()));
        QVERIFY(showActive(form));
        QTest::keyClick(form.PartnerView, Qt::Key_Return);   // no partner: on to the year
        QVERIFY(form.EvView->hasFocus());
        QTest::keyClicks(form.EvView, QStringLiteral("2004"));
        QTest::keyClick(form.EvView, Qt::Key_Return);
        QTest::keyClicks(form.NaplojelView, QStringLiteral("sz"));
        QCOMPARE(form.NaplojelView->text(), QStringLiteral("SZ"));
        QTest::keyClick(form.NaplojelView, Qt::Key_Return);
        QCOMPARE(currentNumber(form), QStringLiteral("S1"));
        QVERIFY(form.BizonylatSzamView->hasFocus());
        QTest::keyClicks(form.BizonylatSzamView, QStringLiteral("s2"));
        QTest::keyClick(form.BizonylatSzamView, Qt::Key_Return);
        QCOMPARE(currentNumber(form), QStringLiteral("S2"));
        QVERIFY(form.BizonylatGrid->hasFocus());

        QTest::keyClick(form.BizonylatGrid, Qt::Key_Backtab);
        QTest::keyClicks(form.SzamlaSzamView, QStringLiteral("o'b"));
        QTest::keyClick(form.SzamlaSzamView, Qt::Key_Return);
        QCOMPARE(currentNumber(form), QStringLiteral("V2"));

        QTest::keyClick(form.BizonylatGrid, Qt::Key_Backtab);
        form.SzamlaSzamView->clear();
        QTest::keyClicks(form.SzamlaSzamView, QStringLiteral("nincs"));
        QTest::keyClick(form.SzamlaSzamView, Qt::Key_Return);
        QCOMPARE(currentNumber(form), QStringLiteral("V2"));
    }

    // A typed letter opens the partner picker; Enter narrows to the chosen partner; a partner
    // without vouchers gives 2023 and the list stays.
    void partnerSearch()
    {
        TBizonylatQSFM form(keyOf(0, QString(), QString()));
        QVERIFY(showActive(form));
        auto pick = [&form](const QString &name) {
            auto answer = answerModal<TPartnerFM>([name](TPartnerFM *list) {
                QVERIFY(settle(list));
                QCOMPARE(list->cellText(list->currentRow(), 2), name);
                QTest::keyClick(list->Grid, Qt::Key_Return);
            });
            typeText(form.PartnerView, name.left(1));
            QVERIFY(answer.seen());
        };
        pick(QStringLiteral("Béta Bt."));
        QCOMPARE(form.PartnerView->text(), QStringLiteral("Béta Bt. (P3 T:0)"));
        press(form.PartnerView, Qt::Key_Return);
        QCOMPARE(m_world->seam.messageNumbers(), QList<int>{2023});
        QCOMPARE(listed(form).size(), 4);
        QVERIFY(form.PartnerView->hasFocus());

        QTest::keyClick(form.PartnerView, Qt::Key_Backspace);
        QVERIFY(form.PartnerView->text().isEmpty());
        pick(QStringLiteral("Alfa Kft."));
        press(form.PartnerView, Qt::Key_Return);
        QCOMPARE(listed(form), (QStringList{"V1", "V2"}));
        QCOMPARE(form.FilterTipusView->text(), QStringLiteral("< Partnerre szűkítés >"));
        QVERIFY(form.BizonylatGrid->hasFocus());
    }

private:
    std::unique_ptr<VoucherFixture> m_world;
};

QTEST_MAIN(TestQuickSearch)
#include "tst_quicksearch.moc"
