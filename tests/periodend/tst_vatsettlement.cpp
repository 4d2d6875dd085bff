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
    void warningFollowsTheFigures();
    void claimOfNoEarlierReturn();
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

// A negative deduction (670 carried in, 14 of tax: -50 would make 64 to pay), a deduction above
// the claim carried in (0 included) or a negative refund (a claim of 100: -50 would carry 150
// forward) is refused by Enter and PgDn with a message naming
// the field, which keeps the focus; the dialog stays open and the amounts are not recomputed.
void TestVatSettlement::negativeAmountRefused_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("carried");   // the claim carried in (-1: no earlier return)
    const QString deduction = QStringLiteral("Előző időszakról beszámítható csökkentő tétel: nem lehet negatív.");
    const QString refund = QStringLiteral("Visszaigényelhető adó: nem lehet negatív.");
    QTest::newRow("deduction, Enter") << 0 << int(Qt::Key_Return) << deduction << -50 << 670;
    QTest::newRow("deduction, PgDn") << 0 << int(Qt::Key_PageDown) << deduction << -50 << 670;
    QTest::newRow("refund, Enter") << 6 << int(Qt::Key_Return) << refund << -50 << -1;
    QTest::newRow("refund, PgDn") << 6 << int(Qt::Key_PageDown) << refund << -50 << -1;
    // 670 carried in from the earlier return: 800 typed would deduct 130 that no return claimed.
    QTest::newRow("deduction above the claim carried in")
        << 0 << int(Qt::Key_Return)
        << QStringLiteral("Előző időszakról beszámítható csökkentő tétel: legfeljebb 670 lehet (az előző bevallásból "
                          "áthozott követelés).")
        << 800 << 670;
    // The earlier return carried 0 (it paid its tax): 50 would be a claim from nothing.
    QTest::newRow("deduction after a return that carried 0")
        << 0 << int(Qt::Key_PageDown)
        << QStringLiteral("Előző időszakról beszámítható csökkentő tétel: legfeljebb 0 lehet (az előző bevallásból "
                          "áthozott követelés).")
        << 50 << 0;
}

void TestVatSettlement::negativeAmountRefused()
{
    QFETCH(int, edit);
    QFETCH(int, key);
    QFETCH(int, typed);
    QFETCH(int, carried);
    mv::ScriptedInteraction seam;
    TAFAElszamolForm form;
    reports::TVatSettlementAmounts a{};
    if (edit == 0)
        a = {carried, 14, 14 - carried, std::max(14 - carried, 0), 0, 0, 0, std::max(carried - 14, 0)};
    else
        a = {0, -100, -100, 0, 0, 0, 0, 100};
    if (carried >= 0) form.SetCarriedIn(carried);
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
    QCOMPARE(form.Edits[3]->GetAsInteger(), int(a[3]));
    QCOMPARE(form.Edits[7]->GetAsInteger(), int(a[7]));
}

// The warning of a negative tax without collected invoices speaks of the figures shown: 363
// carried in and deducted against 27 of tax leaves -336 to settle (warning); 10 typed leaves
// 27 - 10 = 17 to pay (no warning); 50 typed again, 27 - 50 = -23 (warning again).
void TestVatSettlement::warningFollowsTheFigures()
{
    mv::ScriptedInteraction seam;
    TAFAElszamolForm form;
    form.SetSettlement({363, 27, -336, 0, 0, 0, 0, 336});
    form.SetCarriedIn(363);
    form.ShowNegativeTaxWarning(false);
    form.ShowValues();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.WarningLabel->isHidden());
    form.Edits[0]->setFocus();
    form.Edits[0]->SetAsInteger(10);
    QTest::keyClick(form.Edits[0], Qt::Key_Return);
    QCOMPARE(form.Edits[3]->GetAsInteger(), 17);
    QVERIFY(form.WarningLabel->isHidden());
    form.Edits[0]->setFocus();
    form.Edits[0]->SetAsInteger(50);
    QTest::keyClick(form.Edits[0], Qt::Key_Return);
    QCOMPARE(form.Edits[2]->GetAsInteger(), -23);
    QVERIFY(!form.WarningLabel->isHidden());
    QVERIFY(seam.messages.isEmpty());
}

// Without an earlier return the typed deduction states the claim: 50 against 27 of tax leaves
// 0 to pay and carries 50 - 27 = 23 forward. An earlier return that carried 0 refuses it (the
// dialog's test above); one that carried 363 caps it at 363.
void TestVatSettlement::claimOfNoEarlierReturn()
{
    TVatSettlement s;
    s.Amounts = {50, 27, 0, 0, 0, 0, 0, 0};
    QVERIFY(s.Refusal().ok());
    s.Recompute();
    QCOMPARE(s.ClaimIn(), qint64(50));
    QCOMPARE((QList<qint64>{s.Amounts[2], s.Amounts[3], s.Amounts[7]}), (QList<qint64>{-23, 0, 23}));
    s.CarriedIn = 0;
    QVERIFY(s.Refusal().Message.contains(QStringLiteral("legfeljebb 0 lehet")));
    s.CarriedIn = 363;
    s.Amounts[0] = 400;
    QVERIFY(s.Refusal().Message.contains(QStringLiteral("legfeljebb 363 lehet")));
    // 363 deducted: 336 to settle back, all of it refundable, 336 carried when none is asked.
    s.Amounts[0] = 363;
    QVERIFY(s.Refusal().ok());
    s.Recompute();
    QCOMPARE(s.MostRefund(), qint64(336));
    QCOMPARE(s.Amounts[7], qint64(336));
    s.Amounts[6] = 337;
    QVERIFY(s.FilingRefusal().Message.contains(QStringLiteral("Visszaigényelhető adó: legfeljebb 336 lehet")));
}

QTEST_MAIN(TestVatSettlement)
#include "tst_vatsettlement.moc"
