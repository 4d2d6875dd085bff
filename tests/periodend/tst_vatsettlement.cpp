// The VAT settlement: the recompute of the eight amounts (tax to settle, to pay, unpaid
// supplier invoices, refund never above what they leave, claim carried forward), the warning
// of a negative tax without collected invoices, and the dialog driven by its keys.
#include "periodend/vatsettlementform.h"
#include "controls/maskededit.h"
#include "platform/scriptedinteraction.h"

#include <QLabel>
#include <QtTest>

using namespace periodend;

class TestVatSettlement : public QObject {
    Q_OBJECT

private slots:
    void recompute_data();
    void recompute();
    void negativeTaxWarning();
    void dialogByKeys();
    void negativeAmountRefused_data();
    void negativeAmountRefused();
};

void TestVatSettlement::recompute_data()
{
    QTest::addColumn<qint64>("deduction");
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<qint64>("unpaid");
    QTest::addColumn<qint64>("typedRefund");
    QTest::addColumn<QList<qint64>>("expected");   // amounts 2, 3, 4, 6, 7
    QTest::addColumn<bool>("claimEditable");
    QTest::newRow("tax to pay") << qint64(30) << qint64(100) << qint64(0) << qint64(0)
                                << QList<qint64>{70, 70, 0, 0, 0} << false;
    QTest::newRow("refund capped by the unpaid invoices") << qint64(0) << qint64(-100) << qint64(30) << qint64(90)
                                                          << QList<qint64>{-100, 0, -30, 70, 30} << true;
    QTest::newRow("refund within the cap") << qint64(0) << qint64(-100) << qint64(30) << qint64(50)
                                           << QList<qint64>{-100, 0, -30, 50, 50} << true;
    QTest::newRow("unpaid invoices cover the claim") << qint64(0) << qint64(-20) << qint64(30) << qint64(10)
                                                     << QList<qint64>{-20, 0, -30, 0, 20} << true;
    // 670 carried in, no tax in the period: 0 - 670 = -670 to settle; nothing refunded, all
    // 670 carried forward; a refund of 1,000 asked is capped at the 670 claimed, leaving 0.
    QTest::newRow("claim carried in, no tax") << qint64(670) << qint64(0) << qint64(0) << qint64(0)
                                              << QList<qint64>{-670, 0, 0, 0, 670} << true;
    QTest::newRow("refund asked above the claim") << qint64(670) << qint64(0) << qint64(0) << qint64(1000)
                                                  << QList<qint64>{-670, 0, 0, 670, 0} << true;
    // A negative refund (the dialog refuses it first) refunds nothing and carries the claim of
    // 100, never 100 + 50.
    QTest::newRow("negative refund") << qint64(0) << qint64(-100) << qint64(0) << qint64(-50)
                                     << QList<qint64>{-100, 0, 0, 0, 100} << true;
}

void TestVatSettlement::recompute()
{
    QFETCH(qint64, deduction);
    QFETCH(qint64, balance);
    QFETCH(qint64, typedRefund);
    QFETCH(qint64, unpaid);
    QFETCH(QList<qint64>, expected);
    TVatSettlement s;
    s.Amounts[0] = deduction;
    s.Amounts[1] = balance;
    s.Amounts[6] = typedRefund;
    s.UnpaidSupplierInvoices = unpaid;
    // The deduction as the dialog opens: the claim the previous return carried forward.
    s.CarriedIn = deduction;
    // As the dialog opens on a list with nothing to pay, the carried claim is open.
    s.CarriedClaimEditable = balance - deduction <= 0;
    s.Recompute();
    const auto &a = s.Amounts;
    QCOMPARE((QList<qint64>{a[2], a[3], a[4], a[6], a[7]}), expected);
    QTEST(s.ClaimEditable(), "claimEditable");
}

void TestVatSettlement::negativeTaxWarning()
{
    reports::TVatSettlementAmounts a{};
    a[2] = -100;
    QVERIFY(NegativeTaxWarning(a, false));
    QVERIFY(!NegativeTaxWarning(a, true));
    a[2] = 0;
    QVERIFY(!NegativeTaxWarning(a, false));
}

// Enter in the refund recomputes (a typed 90 becomes the 70 the unpaid invoices leave), PgDn
// confirms; the record holds what the dialog showed.
void TestVatSettlement::dialogByKeys()
{
    TAFAElszamolForm form;
    reports::TVatSettlementAmounts a{};
    a[1] = -100;
    a[2] = -100;
    form.SetSettlement(a);
    form.SetUnpaidSupplierInvoices(30);
    form.ShowNegativeTaxWarning(false);
    form.ShowValues();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.WarningLabel->isHidden());
    QVERIFY(form.Edits[6]->isEnabled());
    QVERIFY(!form.Edits[1]->isEnabled());
    form.Edits[6]->setFocus();
    form.Edits[6]->SetAsInteger(90);
    QTest::keyClick(form.Edits[6], Qt::Key_Return);
    QCOMPARE(form.Edits[6]->GetAsInteger(), 70);
    QCOMPARE(form.Edits[7]->GetAsInteger(), 30);
    QCOMPARE(form.Edits[4]->GetAsInteger(), -30);
    QTest::keyClick(form.Edits[6], Qt::Key_PageDown);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.Settlement().Amounts[6], qint64(70));
    QCOMPARE(form.Settlement().Amounts[7], qint64(30));
}

// A negative deduction (670 carried in, 14 of tax: -50 would make 64 to pay) or refund (a
// claim of 100: -50 would carry 150 forward) is refused by Enter and PgDn with a message naming
// the field, which keeps the focus; the dialog stays open and the amounts are not recomputed.
void TestVatSettlement::negativeAmountRefused_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("typed");
    const QString deduction = QStringLiteral("Előző időszakról beszámítható csökkentő tétel: nem lehet negatív.");
    const QString refund = QStringLiteral("Visszaigényelhető adó: nem lehet negatív.");
    QTest::newRow("deduction, Enter") << 0 << int(Qt::Key_Return) << deduction << -50;
    QTest::newRow("deduction, PgDn") << 0 << int(Qt::Key_PageDown) << deduction << -50;
    QTest::newRow("refund, Enter") << 6 << int(Qt::Key_Return) << refund << -50;
    QTest::newRow("refund, PgDn") << 6 << int(Qt::Key_PageDown) << refund << -50;
    // 670 carried in from the earlier return: 800 typed would deduct 130 that no return claimed.
    QTest::newRow("deduction above the claim carried in")
        << 0 << int(Qt::Key_Return)
        << QStringLiteral("Előző időszakról beszámítható csökkentő tétel: legfeljebb 670 lehet (az előző bevallásból "
                          "áthozott követelés).")
        << 800;
}

void TestVatSettlement::negativeAmountRefused()
{
    QFETCH(int, edit);
    QFETCH(int, key);
    QFETCH(int, typed);
    mv::ScriptedInteraction seam;
    TAFAElszamolForm form;
    reports::TVatSettlementAmounts a{};
    if (edit == 0) {
        a = {670, 14, -656, 0, 0, 0, 0, 656};
        form.SetCarriedIn(670);
    } else {
        a = {0, -100, -100, 0, 0, 0, 0, 100};
    }
    form.SetSettlement(a);
    form.ShowValues();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TMaskedEdit *field = form.Edits[size_t(edit)];
    field->setFocus();
    field->SetAsInteger(typed);
    QTest::keyClick(field, Qt::Key(key));
    QCOMPARE(seam.messages.size(), 1);
    QTEST(seam.messages.last().text, "message");
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), 0);
    QCOMPARE(form.Edits[3]->GetAsInteger(), 0);
    QCOMPARE(form.Edits[7]->GetAsInteger(), int(a[7]));
}

QTEST_MAIN(TestVatSettlement)
#include "tst_vatsettlement.moc"
