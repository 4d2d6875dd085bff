// The browser's search dialog driven by keys: the field entered last decides the criterion and
// its values reach the criterion as typed and trimmed; the partner is chosen by a typed letter
// and cleared at the next show. The related-vouchers dialog: the lines referring to an invoice
// in the order of their vouchers' dates, the storno mark, an invoice nothing refers to.
#include "../masterdata/registerfixture.h"
#include "controls/dateedit.h"
#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "masterdata/partnerform.h"
#include "masterdata/szamlatukor.h"
#include "storedvoucher.h"
#include "vouchers/listgrid.h"
#include "vouchers/searchdlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include <variant>

using vouchers::AmountBasis;
using vouchers::DateBasis;
using vouchers::TVoucherSearchCriteria;
using vouchers::VoucherSearchKind;

namespace {

// A step of the keys: a key, or a text typed into the focused field.
struct Keys {
    QList<std::variant<Qt::Key, QString>> steps;
};

void send(const Keys &keys)
{
    for (const auto &s : keys.steps) {
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        if (std::holds_alternative<Qt::Key>(s))
            QTest::keyClick(w, std::get<Qt::Key>(s));
        else
            typeText(w, std::get<QString>(s));
    }
}

TBizonylatTetelRecord settling(qint64 amount, const QString &text)
{
    TBizonylatTetelRecord l = postingLine(QStringLiteral("384"), QStringLiteral("3111"), amount);
    l.SZOVEG = text;
    l.KAPCSEV = 2004;
    l.KAPCSNAPLO = QStringLiteral("V");
    l.KAPCSBIZSZ = QStringLiteral("V1");
    return l;
}

} // namespace

Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(TVoucherSearchCriteria)

class TestSearchDlg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_world = std::make_unique<VoucherFixture>();
        QVERIFY(m_world->opened);
    }
    void cleanup() { m_world.reset(); }

    void criterionOfTheFieldEnteredLast_data()
    {
        using K = Qt::Key;
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<TVoucherSearchCriteria>("expected");
        const K e = Qt::Key_Return;
        TVoucherSearchCriteria c;
        c.year = 2004;
        c.kind = VoucherSearchKind::Voucher;
        c.journal = "V";
        c.number = "b1";
        QTest::newRow("voucher key") << Keys{{e, QString("2004"), e, QString("v"), e, QString("  b1 ")}} << c;
        c = {};
        c.kind = VoucherSearchKind::InvoiceNumber;
        c.invoiceNumber = "X-1";
        QTest::newRow("original number") << Keys{{e, e, e, e, QString(" X-1 ")}} << c;
        c = {};
        c.kind = VoucherSearchKind::CreditAccount;
        c.account = "911";
        QTest::newRow("credit account") << Keys{{e, e, e, e, e, e, e, QString("911")}} << c;
        // The journal typed first does not count once the amount field is entered.
        c = {};
        c.kind = VoucherSearchKind::Amount;
        c.journal = "V";
        c.amount = Money::fromInt(-1270);
        c.amountBasis = AmountBasis::Open;
        QTest::newRow("amount after a journal")
            << Keys{{e, e, QString("v"), e, e, e, e, e, e, QString("1270-"), e, Qt::Key_Right, Qt::Key_Right}} << c;
        c = {};
        c.kind = VoucherSearchKind::Date;
        c.date = QDate(2004, 4, 10);
        c.dateBasis = DateBasis::Fulfilment;
        QTest::newRow("fulfilment date")
            << Keys{{e, e, e, e, e, e, e, e, e, e, QString("2004.04.10"), e, Qt::Key_Right}} << c;
        // Up goes back: the debit account entered last counts.
        c = {};
        c.kind = VoucherSearchKind::DebitAccount;
        c.account = "384";
        QTest::newRow("debit account after going back")
            << Keys{{e, e, e, e, e, e, e, QString("911"), Qt::Key_Up, QString("384")}} << c;
    }
    void criterionOfTheFieldEnteredLast()
    {
        QFETCH(Keys, keys);
        QFETCH(TVoucherSearchCriteria, expected);
        TBizKarbantartoKeresoDlg dlg(2004);
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.PartnerView->hasFocus());
        send(keys);
        if (QTest::currentTestFailed()) return;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const TVoucherSearchCriteria c = dlg.Criteria();
        QCOMPARE(int(c.kind), int(expected.kind));
        switch (expected.kind) {
        case VoucherSearchKind::Voucher:
            QCOMPARE(c.year, expected.year);
            QCOMPARE(c.journal, expected.journal);
            QCOMPARE(c.number, expected.number);
            // The three key fields are the criterion's and are marked together.
            for (QWidget *w : {static_cast<QWidget *>(dlg.EvView), static_cast<QWidget *>(dlg.NaplojelView)})
                QCOMPARE(w->palette().color(QPalette::Base), FocusEditColor());
            QCOMPARE(dlg.SzamlaSzamView->palette().color(QPalette::Base), WindowEditColor());
            break;
        case VoucherSearchKind::InvoiceNumber: QCOMPARE(c.invoiceNumber, expected.invoiceNumber); break;
        case VoucherSearchKind::DebitAccount:
        case VoucherSearchKind::CreditAccount: QCOMPARE(c.account, expected.account); break;
        case VoucherSearchKind::Amount:
            QCOMPARE(c.journal, expected.journal);   // still held, not the criterion
            QCOMPARE(c.amount, expected.amount);
            QCOMPARE(int(c.amountBasis), int(expected.amountBasis));
            break;
        case VoucherSearchKind::Date:
            QCOMPARE(c.date, expected.date);
            QCOMPARE(int(c.dateBasis), int(expected.dateBasis));
            break;
        default: break;
        }
    }

    // A letter in the partner field opens the partner picker; the chosen partner is the
    // criterion. Reopened, the dialog keeps what was typed but not the partner.
    void partnerChosenAndClearedAtNextShow()
    {
        QVERIFY(addRow(m_world->db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 2}, {"NEV", "Alfa Kft."}}));
        TBizKarbantartoKeresoDlg dlg(2004);
        QVERIFY(showActive(dlg));
        auto answer = answerModal<TPartnerFM>([](TPartnerFM *list) {
            QVERIFY(settle(list));
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        typeText(dlg.PartnerView, QStringLiteral("a"));
        QVERIFY(answer.seen());
        QCOMPARE(dlg.PartnerView->text(), QStringLiteral("Alfa Kft. (P1 T:2)"));
        press(dlg.PartnerView, Qt::Key_Return);
        QVERIFY(dlg.EvView->hasFocus());
        typeText(dlg.EvView, QStringLiteral("2004"));
        QTest::keyClick(dlg.EvView, Qt::Key_Up);   // back to the partner: it counts
        press(dlg.PartnerView, Qt::Key_PageDown);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        TVoucherSearchCriteria c = dlg.Criteria();
        QCOMPARE(int(c.kind), int(VoucherSearchKind::Partner));
        QCOMPARE(c.partner, QStringLiteral("P1"));
        QCOMPARE(c.site, 2);

        QVERIFY(showActive(dlg));
        QVERIFY(dlg.PartnerView->text().isEmpty());
        QVERIFY(dlg.Criteria().partner.isEmpty());
        QCOMPARE(dlg.EvView->GetAsInteger(), 2004);
        // Backspace clears a chosen partner too.
        auto again = answerModal<TPartnerFM>([](TPartnerFM *list) {
            QVERIFY(settle(list));
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        typeText(dlg.PartnerView, QStringLiteral("a"));
        QVERIFY(again.seen());
        press(dlg.PartnerView, Qt::Key_Backspace);
        QVERIFY(dlg.PartnerView->text().isEmpty());
        QVERIFY(dlg.Criteria().partner.isEmpty());
    }

    // F2 in the debit field opens the chart of the dialog's year on the typed number.
    void accountPickerOnF2()
    {
        TBizKarbantartoKeresoDlg dlg(2004);
        QVERIFY(showActive(dlg));
        for (int i = 0; i < 6; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.TartozikView);
        typeText(dlg.TartozikView, QStringLiteral("38"));
        QString shown;
        auto answer = answerModal<TSzamlaTukorFM>([&shown](TSzamlaTukorFM *list) {
            QVERIFY(settle(list));
            QCOMPARE(list->year(), 2004);
            shown = list->cellText(list->currentRow(), 0).trimmed();   // the chart shows its levels indented
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        QTest::keyClick(dlg.TartozikView, Qt::Key_F2);
        QVERIFY(answer.seen());
        QVERIFY2(shown.startsWith(QStringLiteral("38")), qPrintable(shown));
        QCOMPARE(dlg.TartozikView->text(), shown);
    }

    // Two settlements of one invoice on different dates in date order, the reversed one marked;
    // an invoice nothing refers to gives an empty list and empty key fields.
    void relatedLinesInDateOrder()
    {
        StoredVoucher late{"B", "B1", {settling(600, "második")}};
        late.date = QDate(2004, 6, 1);
        StoredVoucher early{"B", "B2", {settling(400, "első")}, 0, QString(), 0, true};
        early.date = QDate(2004, 5, 1);
        QVERIFY(storeVoucher(*m_world, late));
        QVERIFY(storeVoucher(*m_world, early));

        TKapcsolodoDlg dlg;
        dlg.ShowLinkedLines(2004, QStringLiteral(" v "), QStringLiteral("V1 "), false);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.model()->rowCount(), 2);
        QCOMPARE(dlg.model()->text(0, 2), QStringLiteral("B2"));
        QCOMPARE(dlg.model()->text(1, 2), QStringLiteral("B1"));
        QCOMPARE(dlg.model()->text(0, 6), QStringLiteral("első"));
        QCOMPARE(dlg.NaplojelView->text(), QStringLiteral("V"));
        QVERIFY(dlg.StornoIndicator->isVisible());
        QTest::keyClick(dlg.KapcsolodoGrid, Qt::Key_Down);
        QVERIFY(!dlg.StornoIndicator->isVisible());
        QVERIFY(!dlg.LockedIndicator->isVisible());

        dlg.ShowLinkedLines(2004, QStringLiteral("V"), QStringLiteral("V9"), false);
        QCOMPARE(dlg.model()->rowCount(), 0);
        QVERIFY(dlg.EvView->text().isEmpty());
        QVERIFY(dlg.BizonylatszamView->text().isEmpty());
        QVERIFY(!dlg.StornoIndicator->isVisible());
        QTest::keyClick(dlg.KapcsolodoGrid, Qt::Key_F10);   // nothing to show
        QVERIFY(m_world->seam.messages.isEmpty());
    }

private:
    std::unique_ptr<VoucherFixture> m_world;
};

QTEST_MAIN(TestSearchDlg)
#include "tst_searchdlg.moc"
