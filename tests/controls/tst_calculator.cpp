#include "controls/gencalcdlg.h"
#include "controls/maskededit.h"
#include "controls/variantgrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "modaldialog.h"

#include "showactive.h"

namespace {
Money money(const QString &text)
{
    Money m;
    if (!Money::parse(text, &m)) qFatal("bad money literal %s", qPrintable(text));
    return m;
}

// A tape script: numbers are typed into the entry, the signs + - * / C = and ± are operations.
void runScript(CalcTape &tape, const QString &script)
{
    for (const QString &token : script.split(u' ', Qt::SkipEmptyParts)) {
        if (token == u"+") tape.Operation(calcAdd);
        else if (token == u"-") tape.Operation(calcSubtract);
        else if (token == u"*") tape.Operation(calcMultiply);
        else if (token == u"/") tape.Operation(calcDivide);
        else if (token == u"C") tape.Operation(calcClear);
        else if (token == u"=") tape.Operation(calcEquals);
        else if (token == u"±") tape.Operation(calcPlusMinus);
        else tape.SetEntry(money(token));
    }
}

QString tapeText(const CalcTape &tape)
{
    QStringList rows;
    for (const auto &r : tape.Rows()) rows << MoneyToShortText(r.amount) + r.sign;
    return rows.join(u'|');
}

} // namespace

class TestCalculator : public QObject {
    Q_OBJECT
private slots:
    void tape_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("entry");
        QTest::newRow("add") << "0" << "5 + 3 =" << "5|3 +|8 =" << "8";
        QTest::newRow("subtract") << "0" << "10 - 4 =" << "10|4 -|6 =" << "6";
        QTest::newRow("equals twice") << "0" << "5 + 3 = =" << "5|3 +|8 =|8|8 =" << "8";
        QTest::newRow("divide by zero") << "0" << "7 / 0 =" << "7|0 /|0 =" << "0";
        QTest::newRow("multiply") << "0" << "2,5 * 3 =" << "2,5|3 *|7,5 =" << "7,5";
        QTest::newRow("third") << "0" << "10 / 3 =" << "10|3 /|3,3333 =" << "3,3333";
        QTest::newRow("half rounds to even down") << "0" << "0,0001 / 2 =" << "0,0001|2 /|0 =" << "0";
        QTest::newRow("half rounds to even up") << "0" << "0,0003 / 2 =" << "0,0003|2 /|0,0002 =" << "0,0002";
        QTest::newRow("chain") << "0" << "2 + 3 * 4 =" << "2|3 +|4 *|20 =" << "20";
        QTest::newRow("clear") << "0" << "5 + C" << "5|0 C" << "0";
        QTest::newRow("sign change") << "0" << "5 ± + 2 =" << "-5|2 +|-3 =" << "-3";
        QTest::newRow("overflow gives zero") << "0" << "900000000000000 * 900000000000000 ="
                                             << "900000000000000|0 *|0 =" << "0";
        QTest::newRow("start value") << "12" << "+ 3 =" << "12|3 +|15 =" << "15";
    }
    void tape()
    {
        QFETCH(QString, start);
        QFETCH(QString, script);
        QFETCH(QString, rows);
        QFETCH(QString, entry);
        CalcTape t(money(start));
        runScript(t, script);
        QCOMPARE(tapeText(t), rows);
        QCOMPARE(MoneyToShortText(t.Entry()), entry);
    }

    void clipboardText()
    {
        CalcTape t;
        QCOMPARE(t.ClipboardText(), QString());
        runScript(t, QStringLiteral("1234,5 + 3 ="));
        QCOMPARE(t.ClipboardText(), QStringLiteral("    1234,5\n +  3\n =  1237,5\n"));
        t.ClearTape();
        QVERIFY(t.Rows().isEmpty());
        QCOMPARE(t.ClipboardText(), QString());
    }

    void converter()
    {
        QCOMPARE(ConvertToA(money("1"), money("38912.34"), money("389.1234")), std::optional<Money>(money("100")));
        QCOMPARE(ConvertToB(money("1"), money("100"), money("389.1234")), std::optional<Money>(money("38912.34")));
        QCOMPARE(ConvertToB(money("100"), money("1000"), money("250")), std::optional<Money>(money("2500")));
        QCOMPARE(ConvertToA(money("1"), money("1"), money("3")), std::optional<Money>(money("0.3333")));
        QVERIFY(!ConvertToA(money("1"), money("100"), Money()));
        QVERIFY(!ConvertToB(Money(), money("100"), money("1")));
    }

    void vat_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<QString>("result");    // net/vat/gross afterwards
        QTest::newRow("from net, half to even") << "25" << "1002" << "0" << "0" << int(taxNet) << true << "1002/250/1252";
        QTest::newRow("from net, rounds up") << "25" << "1003" << "0" << "0" << int(taxNet) << true << "1003/251/1254";
        QTest::newRow("from VAT") << "25" << "0" << "250" << "0" << int(taxVat) << true << "1000/250/1250";
        QTest::newRow("from gross") << "25" << "0" << "0" << "1250" << int(taxGross) << true << "1000/250/1250";
        QTest::newRow("from rate uses the net") << "27" << "1000" << "5" << "5" << int(taxRate) << true << "1000/270/1270";
        QTest::newRow("rate without net") << "27" << "0" << "5" << "5" << int(taxRate) << false << "0/5/5";
        QTest::newRow("VAT at rate 0") << "0" << "7" << "250" << "9" << int(taxVat) << false << "7/250/9";
        QTest::newRow("gross at rate 0") << "0" << "0" << "0" << "1250" << int(taxGross) << true << "1250/0/1250";
    }
    void vat()
    {
        QFETCH(QString, rate);
        QFETCH(QString, net);
        QFETCH(QString, vat);
        QFETCH(QString, gross);
        QFETCH(int, field);
        QFETCH(bool, computed);
        QFETCH(QString, result);
        TaxPageAmounts v{money(rate), money(net), money(vat), money(gross)};
        QCOMPARE(RecomputeVat(v, field), computed);
        QCOMPARE(MoneyToShortText(v.net) + u'/' + MoneyToShortText(v.vat) + u'/' + MoneyToShortText(v.gross), result);
    }

    // ---- the dialog ----

    void tapeByKeys()
    {
        TGenCalcDlg dlg(0, Money());
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.Calc_Osszeg->hasFocus());
        QTest::keyClicks(dlg.Calc_Osszeg, QStringLiteral("10-4"));
        QTest::keyClick(dlg.Calc_Osszeg, Qt::Key_Return);
        QCOMPARE(dlg.Calc_Osszeg->text(), QStringLiteral("6,0000"));
        QCOMPARE(dlg.Calc_Szalag->RowCount(), 3);
        QCOMPARE(dlg.Calc_Szalag->CellDisplay(0, 0).text, QStringLiteral("10,0000"));
        QCOMPARE(dlg.Calc_Szalag->CellDisplay(1, 1).text, QStringLiteral(" -"));
        QCOMPARE(dlg.Calc_Szalag->CellDisplay(0, 2).text, QStringLiteral("6,0000"));
        QCOMPARE(dlg.Calc_Szalag->Row(), 2);     // the tape shows its last row
        QTest::keyClicks(dlg.Calc_Osszeg, QStringLiteral("1234*2"));
        QTest::keyClick(dlg.Calc_Osszeg, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(dlg.Calc_Osszeg->text(), QStringLiteral("2.468,0000"));
        QTest::keyClick(dlg.Calc_Osszeg, Qt::Key_C);
        QCOMPARE(dlg.Calc_Osszeg->text(), QStringLiteral("0,0000"));
        QCOMPARE(dlg.Tape().Accumulator(), Money());
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.ResultValue(), Money());
    }

    void tapeMenu()
    {
        TGenCalcDlg dlg(0, Money());
        QVERIFY(showActive(dlg));
        QGuiApplication::clipboard()->setText(QStringLiteral("régi"));
        dlg.AC_TapeCopy->trigger();                       // a blank tape copies nothing
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("régi"));
        QTest::keyClicks(dlg.Calc_Osszeg, QStringLiteral("5+3"));
        QTest::keyClick(dlg.Calc_Osszeg, Qt::Key_Return);
        QTest::keyClick(dlg.Calc_Osszeg, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("    5\n +  3\n =  8\n"));
        QTest::keyClick(dlg.Calc_Osszeg, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dlg.Calc_Szalag->RowCount(), 1);
        QVERIFY(!dlg.Calc_Szalag->GetCell(0, 0).isValid());
    }

    void vatPageByKeys()
    {
        TGenCalcDlg dlg(0, Money());
        QVERIFY(showActive(dlg));
        QTest::keyClick(&dlg, Qt::Key_F7);
        QCOMPARE(dlg.CurrentPage(), 2);
        QVERIFY(dlg.TAX_Netto->hasFocus());
        QTest::keyClicks(dlg.TAX_Netto, QStringLiteral("1002"));
        QTest::keyClick(dlg.TAX_Netto, Qt::Key_Return);
        QVERIFY(dlg.TAX_AfaOsszeg->hasFocus());
        QCOMPARE(dlg.TAX_Brutto->text(), QStringLiteral("1.252"));
        QCOMPARE(dlg.TAX_AfaOsszeg->text(), QStringLiteral("250"));
        QCOMPARE(dlg.LastTaxField(), int(taxVat));         // the VAT field was entered last
        QCOMPARE(dlg.ResultValue(), money("250"));
        QTest::keyClick(dlg.TAX_AfaOsszeg, Qt::Key_Up);            // leaving the VAT recomputes from it
        QCOMPARE(dlg.TAX_Netto->text(), QStringLiteral("1.000"));
        QTest::keyClick(dlg.TAX_Netto, Qt::Key_Up);
        QVERIFY(dlg.TAX_Szazalek->hasFocus());
        QTest::keyClicks(dlg.TAX_Szazalek, QStringLiteral("0"));   // rate 0
        QTest::keyClick(dlg.TAX_Szazalek, Qt::Key_Down);
        QCOMPARE(dlg.TAX_Brutto->text(), QStringLiteral("1.000"));
        QTest::keyClick(dlg.TAX_Netto, Qt::Key_Down);
        QTest::keyClicks(dlg.TAX_AfaOsszeg, QStringLiteral("300"));
        QTest::keyClick(dlg.TAX_AfaOsszeg, Qt::Key_Down);          // no net from VAT at rate 0
        QCOMPARE(dlg.TAX_AfaOsszeg->text(), QStringLiteral("300"));
        QCOMPARE(dlg.TAX_Netto->text(), QStringLiteral("1.000"));
        QCOMPARE(dlg.TAX_Brutto->text(), QStringLiteral("1.000"));
        QCOMPARE(dlg.LastTaxField(), int(taxGross));
    }

    void converterPage()
    {
        TGenCalcDlg dlg(1, money("100"));
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.Deviza_Egysegar->hasFocus());
        QTest::keyClicks(dlg.Deviza_Egysegar, QStringLiteral("389,1234"));
        QTest::keyClick(dlg.Deviza_Egysegar, Qt::Key_Return);
        QVERIFY(dlg.Deviza_Alap->hasFocus());
        QCOMPARE(dlg.Deviza_Alap->GetAsCurrency(), money("100"));
        dlg.findChild<QPushButton *>(QStringLiteral("Deviza_ValtAlap2B"))->click();
        QCOMPARE(dlg.Deviza_Valtott->text(), QStringLiteral("38.912,3400"));
        QVERIFY(dlg.Deviza_Alap->hasFocus());
        dlg.Deviza_Egysegar->SetAsCurrency(Money());
        dlg.ConvertToA();
        QCOMPARE(dlg.Deviza_Valtott->GetAsCurrency(), Money());
        QCOMPARE(dlg.ResultValue(), Money());
    }

    void launcherReturnsStartValueOnCancel()
    {
        int page = -1;
        {
            const ModalAnswer answer = answerModal<TGenCalcDlg>([&page](TGenCalcDlg *dlg) {
                page = dlg->CurrentPage();
                dlg->Calc_Osszeg->SetAsCurrency(money("99"));
                QTest::keyClick(dlg, Qt::Key_Escape);
            });
            QCOMPARE(ShowCalculator(5, money("12.5")), money("12.5"));
        }
        QCOMPARE(page, 0);

        const ModalAnswer answer = answerModal<TGenCalcDlg>([](TGenCalcDlg *dlg) {
            dlg->Calc_Osszeg->SetAsCurrency(money("99"));
            dlg->BTN_Store->click();
        });
        QCOMPARE(ShowCalculator(0, money("12.5")), money("99"));
    }
};

QTEST_MAIN(TestCalculator)
#include "tst_calculator.moc"
