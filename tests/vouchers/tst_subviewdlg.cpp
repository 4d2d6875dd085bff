// The currency sub-dialog driven by keys: the rate it proposes, the journal amount Enter in the
// rate field computes, the store refused on a zero amount with the focus on it, the currency
// picker on F2, the calculator on F6, and view mode where only Esc works.
#include "../masterdata/registerfixture.h"
#include "controls/gencalcdlg.h"
#include "controls/maskededit.h"
#include "controls/variantgrid.h"
#include "masterdata/devizaform.h"
#include "voucherfixture.h"
#include "vouchers/subviewdlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vouchers;

namespace {

const QDate Date(2004, 4, 15);

void addRates(VoucherFixture &f)
{
    QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                        "VALUES ('USD', 'Dollár', 1, 3800000, 4000000, 3900000, 3850000, '2004-04-01'), "
                        "('JPY', 'Jen', 100, 3800000, 4000000, 390000000, 3850000, '2004-04-01')"));
}

} // namespace

class TestSubViewDlg : public QObject {
    Q_OBJECT
private slots:
    // The rate proposed for the line's direction and rate mode; Enter in the rate field makes the
    // journal amount per unit of the original currency; PgDn hands the values back.
    void enterInRateComputesTheJournalAmount_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("rateMode");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QString>("typedRate");   // empty: the proposal is kept
        QTest::addColumn<qint64>("proposed");
        QTest::addColumn<qint64>("journal");
        QTest::newRow("selling rate of a - line") << "USD" << 0 << false << "" << qint64(400) << qint64(400000);
        QTest::newRow("buying rate of a + line") << "USD" << 0 << true << "" << qint64(380) << qint64(380000);
        QTest::newRow("central-bank rate") << "USD" << 1 << false << "" << qint64(390) << qint64(390000);
        QTest::newRow("rate of 100 units") << "JPY" << 1 << false << "" << qint64(39000) << qint64(390000);
        QTest::newRow("typed rate") << "USD" << 0 << false << "390" << qint64(400) << qint64(390000);
    }
    void enterInRateComputesTheJournalAmount()
    {
        QFETCH(QString, currency); QFETCH(int, rateMode); QFETCH(bool, incoming); QFETCH(QString, typedRate);
        QFETCH(qint64, proposed); QFETCH(qint64, journal);
        VoucherFixture f;
        addRates(f);
        TSubViewValues values{Money(), currency, Money(), QStringLiteral("HUF")};
        TFrame_SubViewDlg dlg(values, 1, Date, rateMode, incoming);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.ValtoArfolyamEdit->GetAsCurrency(), Money::fromInt(proposed));
        QCOMPARE(QApplication::focusWidget(), dlg.EredetiOsszegView);
        typeText(dlg.EredetiOsszegView, QStringLiteral("1000"));
        press(dlg.EredetiOsszegView, Qt::Key_Return);
        press(dlg.EredetiDevizaNemView, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.ValtoArfolyamEdit);
        if (!typedRate.isEmpty()) {
            dlg.ValtoArfolyamEdit->selectAll();
            typeText(dlg.ValtoArfolyamEdit, typedRate);
        }
        // Changing the original amount alone does not touch the journal amount.
        QCOMPARE(dlg.NaploOsszegView->GetAsCurrency(), Money());
        press(dlg.ValtoArfolyamEdit, Qt::Key_Return);
        QCOMPARE(dlg.NaploOsszegView->GetAsCurrency(), Money::fromInt(journal));
        QCOMPARE(QApplication::focusWidget(), dlg.NaploOsszegView);
        press(dlg.NaploOsszegView, Qt::Key_PageDown);
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));
        QCOMPARE(values.OriginalAmount, Money::fromInt(1000));
        QCOMPARE(values.OriginalCurrency, currency);
        QCOMPARE(values.JournalAmount, Money::fromInt(journal));
        QCOMPARE(values.JournalCurrency, QStringLiteral("HUF"));
        QVERIFY(f.seam.messages.isEmpty());
    }

    // A euro statement's line settling a forint invoice: no forint rate is proposed as a rate
    // into euros (40,000 Ft at 1.0000 would be EUR 40,000); the euros received are typed.
    void noForintRateProposedInACurrencyJournal()
    {
        VoucherFixture f;
        addRates(f);
        TSubViewValues values{Money::fromInt(40000), QStringLiteral("HUF"), Money(), QStringLiteral("EUR")};
        TFrame_SubViewDlg dlg(values, 1, Date, 0, true);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.ValtoArfolyamEdit->GetAsCurrency(), Money());
        press(dlg.EredetiOsszegView, Qt::Key_Return);
        press(dlg.EredetiDevizaNemView, Qt::Key_Return);
        press(dlg.ValtoArfolyamEdit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.NaploOsszegView);
        QCOMPARE(dlg.NaploOsszegView->GetAsCurrency(), Money());
        typeText(dlg.NaploOsszegView, QStringLiteral("101,15"));
        press(dlg.NaploOsszegView, Qt::Key_PageDown);
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));
        QCOMPARE(values.OriginalAmount, Money::fromInt(40000));
        QCOMPARE(values.JournalAmount, Money::fromUnits(1011500));
        QCOMPARE(values.JournalCurrency, QStringLiteral("EUR"));
        QVERIFY(f.seam.messages.isEmpty());
    }

    // A zero amount keeps the dialog open with the focus on that amount.
    void zeroAmountsAreRefused_data()
    {
        QTest::addColumn<qint64>("original");
        QTest::addColumn<qint64>("journal");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no original amount") << qint64(0) << qint64(5) << 2201 << "EredetiOsszegView";
        QTest::newRow("no journal amount") << qint64(5) << qint64(0) << 2202 << "NaploOsszegView";
    }
    void zeroAmountsAreRefused()
    {
        QFETCH(qint64, original); QFETCH(qint64, journal); QFETCH(int, message); QFETCH(QString, field);
        VoucherFixture f;
        TSubViewValues values{Money::fromInt(original), QStringLiteral("EUR"), Money::fromInt(journal), QStringLiteral("HUF")};
        TFrame_SubViewDlg dlg(values, 1, Date, 0, true);
        QVERIFY(showActive(dlg));
        press(dlg.EredetiOsszegView, Qt::Key_Down);   // the focus elsewhere before the store
        press(dlg.EredetiDevizaNemView, Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), 0);
        QCOMPARE(QApplication::focusWidget()->objectName(), field);
        press(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(dlg.ModalResult(), int(mv::mrCancel));
    }

    // F2 in the original currency picks it from the currency list; F6 puts the calculator's
    // result into the amount field entered last.
    void pickerAndCalculator()
    {
        VoucherFixture f;
        TSubViewValues values{Money::fromInt(10), QStringLiteral("EUR"), Money::fromInt(3000), QStringLiteral("HUF")};
        TFrame_SubViewDlg dlg(values, 1, Date, 0, true);
        QVERIFY(showActive(dlg));
        press(dlg.EredetiOsszegView, Qt::Key_Return);
        {
            auto choose = answerModal<TDevizaFM>([](TDevizaFM *list) {
                QVERIFY(settle(list));
                QCOMPARE(list->currentCode(), QStringLiteral("EUR"));
                QTest::keyClick(list->DevizaGrid, Qt::Key_Down);
                QTest::keyClick(list->DevizaGrid, Qt::Key_Return);
            });
            press(dlg.EredetiDevizaNemView, Qt::Key_F2);
        }
        QVERIFY(dlg.EredetiDevizaNemView->text() != QStringLiteral("EUR"));
        const QString picked = dlg.EredetiDevizaNemView->text();
        press(dlg.EredetiDevizaNemView, Qt::Key_Return);
        press(dlg.ValtoArfolyamEdit, Qt::Key_Down);   // Down moves on without computing
        QCOMPARE(dlg.NaploOsszegView->GetAsCurrency(), Money::fromInt(3000));
        {
            auto calc = answerModal<TGenCalcDlg>([](TGenCalcDlg *) {});   // cancelled: 0
            press(dlg.NaploOsszegView, Qt::Key_F6);
        }
        QCOMPARE(dlg.NaploOsszegView->GetAsCurrency(), Money());
        QCOMPARE(dlg.EredetiOsszegView->GetAsCurrency(), Money::fromInt(10));
        press(dlg.NaploOsszegView, Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2202});
        QCOMPARE(values.OriginalCurrency, picked);
    }

    // In view mode the exit button keeps the focus and Esc closes.
    void viewModeOnlyLeaves()
    {
        VoucherFixture f;
        TSubViewValues values{Money::fromInt(10), QStringLiteral("EUR"), Money::fromInt(3000), QStringLiteral("HUF")};
        TFrame_SubViewDlg dlg(values, 0, Date, 0, true);
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.ViewIndicator->isVisible());
        QCOMPARE(QApplication::focusWidget(), dlg.BTN_Exit);
        QTest::keyClick(dlg.BTN_Exit, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), dlg.BTN_Exit);
        QVERIFY(dlg.EredetiOsszegView->isReadOnly());
        QTest::keyClick(dlg.BTN_Exit, Qt::Key_Escape);
        QCOMPARE(dlg.ModalResult(), int(mv::mrCancel));
        QCOMPARE(values.JournalAmount, Money::fromInt(3000));
    }
};

QTEST_MAIN(TestSubViewDlg)
#include "tst_subviewdlg.moc"
