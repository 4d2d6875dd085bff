// The VAT-lines panel's deciding logic: the computations when a gross, net or VAT amount is
// left (forint and currency view, every rate), the rate warnings against the rates in force
// on the VAT date, the forint conversion of currency lines, line moves and the check totals.
#include "data/evadatok.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "testdataroot.h"
#include "vouchers/vatlineslogic.h"

#include <QtTest>

using namespace vouchers;

namespace {

Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

struct Host : TAFAKepHost {
    int year = 2006;
    QDate date = QDate(2006, 9, 1);
    QString number;
    TDevizaRecord rate;
    TNaploRecord journal;
    bool cashDesk = false;
    int VoucherYear() const override { return year; }
    QDate VatDate() const override { return date; }
    QString InvoiceNumber() const override { return number; }
    TDevizaRecord CurrencyRecord() const override { return rate; }
    TNaploRecord JournalRecord() const override { return journal; }
    bool IsCashDesk() const override { return cashDesk; }
};

TBizonylatAFARecord vatLine(const char *rate, const QStringList &codes = {})
{
    TBizonylatAFARecord l;
    TBizonylatAFAk::ClearRecord(l);
    l.AFA_SZAZ = m(rate);
    for (int i = 0; i < codes.size() && i < 4; ++i) l.AFABEVSOR[i] = codes[i];
    return l;
}

} // namespace

class TestVatLines : public QObject {
    Q_OBJECT
private slots:
    // Leaving one amount field: which field was left, the view, the rate, what was typed.
    void amountLeft_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("currencyView");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("typed");     // gross, net, VAT
        QTest::addColumn<QStringList>("expected");
        const QStringList none{"0", "0", "0"};
        QTest::newRow("gross 1270 at 27 %") << "gross" << false << "27" << QStringList{"1270", "0", "0"} << QStringList{"1270", "1000", "270"};
        QTest::newRow("typed VAT rounded, kept within 1") << "gross" << false << "27" << QStringList{"1270", "0", "270.80"}
                                                         << QStringList{"1270", "999", "271"};
        QTest::newRow("typed VAT too far off") << "gross" << false << "27" << QStringList{"1270", "0", "268.40"} << QStringList{"1270", "1000", "270"};
        QTest::newRow("gross rounded to forints") << "gross" << false << "25" << QStringList{"1000.49", "0", "0"} << QStringList{"1000", "800", "200"};
        QTest::newRow("gross at 18 %") << "gross" << false << "18" << QStringList{"1000", "0", "0"} << QStringList{"1000", "847", "153"};
        QTest::newRow("gross at 5 %") << "gross" << false << "5" << QStringList{"1000", "0", "0"} << QStringList{"1000", "952", "48"};
        QTest::newRow("gross at 20 %") << "gross" << false << "20" << QStringList{"1000", "0", "0"} << QStringList{"1000", "833", "167"};
        QTest::newRow("gross at 15 %") << "gross" << false << "15" << QStringList{"1000", "0", "0"} << QStringList{"1000", "870", "130"};
        QTest::newRow("gross at 0 %") << "gross" << false << "0" << QStringList{"1000", "0", "0"} << QStringList{"1000", "1000", "0"};
        QTest::newRow("negative gross at 27 %") << "gross" << false << "27" << QStringList{"-1270", "0", "0"} << QStringList{"-1270", "-1000", "-270"};
        QTest::newRow("currency gross keeps decimals") << "gross" << true << "27" << QStringList{"100", "0", "0"}
                                                        << QStringList{"100", "78.7402", "21.2598"};
        QTest::newRow("net 1000 at 27 %") << "net" << false << "27" << QStringList{"0", "1000", "0"} << QStringList{"1270", "1000", "270"};
        QTest::newRow("net 999.6 rounds at 5 %") << "net" << false << "5" << QStringList{"0", "999.6", "0"} << QStringList{"1050", "1000", "50"};
        QTest::newRow("currency net at 18 %") << "net" << true << "18" << QStringList{"0", "10.55", "0"} << QStringList{"12.449", "10.55", "1.899"};
        QTest::newRow("VAT alone gives gross in forints") << "vat" << false << "27" << QStringList{"0", "0", "270"} << QStringList{"1270", "1000", "270"};
        QTest::newRow("forint VAT with a gross only rounds") << "vat" << false << "27" << QStringList{"1270", "1000", "269.6"}
                                                              << QStringList{"1270", "1000", "270"};
        QTest::newRow("currency VAT recomputes the gross") << "vat" << true << "27" << QStringList{"1000", "0", "27"}
                                                            << QStringList{"127", "100", "27"};
        QTest::newRow("currency VAT at rate 0") << "vat" << true << "0" << QStringList{"500", "0", "20"} << QStringList{"500", "500", "0"};
        // A currency VAT under one unit is worked, never kept at the 0 of a field nobody typed:
        // 0.99 / 1.27 = 0.779527 -> 0.7795, VAT 0.2105; 1.27 / 1.27 = 1, VAT 0.27;
        // 3.33 / 1.27 = 2.622047 -> 2.6220, VAT 0.7080. A typed VAT within one unit stays.
        QTest::newRow("currency VAT under one unit computed") << "gross" << true << "27" << QStringList{"0.99", "0", "0"}
                                                               << QStringList{"0.99", "0.7795", "0.2105"};
        QTest::newRow("currency 1.27 at 27 %") << "gross" << true << "27" << QStringList{"1.27", "0", "0"}
                                               << QStringList{"1.27", "1", "0.27"};
        QTest::newRow("currency 3.33 at 27 %") << "gross" << true << "27" << QStringList{"3.33", "0", "0"}
                                               << QStringList{"3.33", "2.622", "0.708"};
        QTest::newRow("typed currency VAT kept within one unit") << "gross" << true << "27" << QStringList{"0.99", "0", "0.20"}
                                                                  << QStringList{"0.99", "0.79", "0.20"};
        QTest::newRow("forint VAT nobody typed computed") << "gross" << false << "27" << QStringList{"3", "0", "0"}
                                                           << QStringList{"3", "2", "1"};
        QTest::newRow("rate 99 keeps what was typed") << "gross" << false << "99" << QStringList{"1270", "5", "7"} << QStringList{"1270", "5", "7"};
        QTest::newRow("rate -1 keeps what was typed") << "net" << false << "-1" << QStringList{"10", "5", "7"} << QStringList{"10", "5", "7"};
    }
    void amountLeft()
    {
        QFETCH(QString, field); QFETCH(bool, currencyView); QFETCH(QString, rate);
        QFETCH(QStringList, typed); QFETCH(QStringList, expected);
        TAFAKepBuffer buffer;
        buffer.Add(vatLine(rate.toLatin1().constData()));
        TAFAKepLogic logic(&buffer, nullptr, 2, false);
        logic.SetCurrencyView(currencyView);
        logic.SetAmounts(0, {m(typed[0].toLatin1()), m(typed[1].toLatin1()), m(typed[2].toLatin1())});
        // The amounts not 0 were typed into their fields.
        unsigned typedFields = 0;
        for (int i = 0; i < 3; ++i) typedFields |= m(typed[i].toLatin1()).isZero() ? 0u : 1u << i;
        logic.MarkAmountsTyped(0, typedFields);
        if (field == u"gross") logic.GrossFieldLeft(0);
        else if (field == u"net") logic.NetFieldLeft(0);
        else logic.VatFieldLeft(0);
        const VatAmounts got = logic.Amounts(0);
        QCOMPARE(got.gross.toPlainString(), m(expected[0].toLatin1()).toPlainString());
        QCOMPARE(got.net.toPlainString(), m(expected[1].toLatin1()).toPlainString());
        QCOMPARE(got.vat.toPlainString(), m(expected[2].toLatin1()).toPlainString());
    }

    // Two fields left one after the other, as the form stores them: first the field typed
    // into, then the next one, the form storing the amounts as its fields show them (two
    // decimals) and marking only what was typed into the second.
    //   net 100.01 at 27 %: VAT 27.0027, gross 127.0127, shown 127.01 / 100.01 / 27.00; Tab
    //   through the VAT nobody typed keeps them (not 127.00 / 100.00 from the VAT alone);
    //   net 0.50: VAT 0.135, gross 0.635, shown 0.64 / 0.50 / 0.14, kept the same way;
    //   VAT 0.30 typed first (gross 0.30 * 127 / 27 = 1.4111), then net 1.00 typed: the net
    //   stays, the typed VAT is within one unit of 0.27 and stays, gross 1.00 + 0.30 = 1.30;
    //   net 1.00 typed first (1.27 / 1.00 / 0.27), then VAT 0.30 typed: the net stays,
    //   gross 1.30; a VAT of 5.00 typed then is no VAT of that net: worked from the VAT,
    //   gross 5.00 * 127 / 27 = 23.5185, net 18.5185.
    void secondFieldLeft_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("typedFirst");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("shown");   // gross, net, VAT as the form stores them
        QTest::addColumn<bool>("secondTyped");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("VAT nobody typed passed") << "net" << QStringList{"0", "100.01", "0"} << "vat"
                                                 << QStringList{"127.01", "100.01", "27.00"} << false
                                                 << QStringList{"127.01", "100.01", "27.00"};
        QTest::newRow("VAT under one unit passed") << "net" << QStringList{"0", "0.50", "0"} << "vat"
                                                   << QStringList{"0.64", "0.50", "0.14"} << false
                                                   << QStringList{"0.64", "0.50", "0.14"};
        QTest::newRow("gross nobody typed passed") << "net" << QStringList{"0", "100.01", "0"} << "gross"
                                                   << QStringList{"127.01", "100.01", "27.00"} << false
                                                   << QStringList{"127.01", "100.01", "27.00"};
        QTest::newRow("net typed after a VAT") << "vat" << QStringList{"0", "0", "0.30"} << "net"
                                               << QStringList{"1.41", "1.00", "0.30"} << true
                                               << QStringList{"1.30", "1.00", "0.30"};
        QTest::newRow("VAT typed after a net") << "net" << QStringList{"0", "1.00", "0"} << "vat"
                                               << QStringList{"1.27", "1.00", "0.30"} << true
                                               << QStringList{"1.30", "1.00", "0.30"};
        QTest::newRow("VAT of another net typed after a net") << "net" << QStringList{"0", "1.00", "0"} << "vat"
                                                              << QStringList{"1.27", "1.00", "5.00"} << true
                                                              << QStringList{"23.5185", "18.5185", "5.00"};
    }
    void secondFieldLeft()
    {
        QFETCH(QString, first); QFETCH(QStringList, typedFirst); QFETCH(QString, second);
        QFETCH(QStringList, shown); QFETCH(bool, secondTyped); QFETCH(QStringList, expected);
        TAFAKepBuffer buffer;
        buffer.Add(vatLine("27"));
        TAFAKepLogic logic(&buffer, nullptr, 2, false);
        logic.SetCurrencyView(true);
        const auto bit = [](const QString &f) { return f == u"gross" ? GrossTyped : f == u"net" ? NetTyped : VatTyped; };
        const auto leave = [&](const QString &f) {
            if (f == u"gross") logic.GrossFieldLeft(0);
            else if (f == u"net") logic.NetFieldLeft(0);
            else logic.VatFieldLeft(0);
        };
        logic.SetAmounts(0, {m(typedFirst[0].toLatin1()), m(typedFirst[1].toLatin1()), m(typedFirst[2].toLatin1())});
        logic.MarkAmountsTyped(0, bit(first));
        leave(first);
        logic.SetAmounts(0, {m(shown[0].toLatin1()), m(shown[1].toLatin1()), m(shown[2].toLatin1())});
        if (secondTyped) logic.MarkAmountsTyped(0, bit(second));
        leave(second);
        const VatAmounts got = logic.Amounts(0);
        QCOMPARE(got.gross.toPlainString(), m(expected[0].toLatin1()).toPlainString());
        QCOMPARE(got.net.toPlainString(), m(expected[1].toLatin1()).toPlainString());
        QCOMPARE(got.vat.toPlainString(), m(expected[2].toLatin1()).toPlainString());
    }

    // A stored line opened again: its VAT is the user's only where it is not what the rate makes
    // of the stored gross or net (to the cent of a currency); a gross typed anew works a VAT
    // the panel had worked once more, and keeps one the user typed within the tolerance.
    //   EUR 1.27 / 1.00 / 0.27 at 27 %, gross 2.00 typed: 2 / 1.27 = 1.574803 -> 1.5748,
    //   VAT 0.4252 (not 0.27 kept, net 1.73);
    //   EUR 127.01 / 100.01 / 27.00 (the VAT of the net, shown to the cent), gross 254.02:
    //   254.02 / 1.27 = 200.015748 -> 200.0157, VAT 54.0043;
    //   EUR 1.27 / 0.97 / 0.30 (a VAT typed off the rate), gross 2.00: 0.30 kept, net 1.70.
    void reopenedLineWorksItsVatAgain_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("VAT of the gross") << QStringList{"1.27", "1.00", "0.27"} << "2.00"
                                          << QStringList{"2.00", "1.5748", "0.4252"};
        QTest::newRow("VAT of the net, to the cent") << QStringList{"127.01", "100.01", "27.00"} << "254.02"
                                                     << QStringList{"254.02", "200.0157", "54.0043"};
        QTest::newRow("VAT typed off the rate") << QStringList{"1.27", "0.97", "0.30"} << "2.00"
                                                << QStringList{"2.00", "1.70", "0.30"};
    }
    void reopenedLineWorksItsVatAgain()
    {
        QFETCH(QStringList, stored); QFETCH(QString, gross); QFETCH(QStringList, expected);
        TAFAKepBuffer buffer;
        TBizonylatAFARecord l = vatLine("27");
        l.DEVBRUTTO = m(stored[0].toLatin1());
        l.DEVNETTO = m(stored[1].toLatin1());
        l.DEVAFAOSSZ = m(stored[2].toLatin1());
        buffer.Add(l);
        TAFAKepLogic logic(&buffer, nullptr, 2, false);
        logic.SetCurrencyView(true);
        logic.SetAmounts(0, {m(gross.toLatin1()), m(stored[1].toLatin1()), m(stored[2].toLatin1())});
        logic.MarkAmountsTyped(0, GrossTyped);
        logic.GrossFieldLeft(0);
        QCOMPARE(logic.Amounts(0), (VatAmounts{m(expected[0].toLatin1()), m(expected[1].toLatin1()), m(expected[2].toLatin1())}));
    }

    // A VAT the panel worked is not the user's: a gross typed again (EUR 100, then 101 at 27 %)
    // works it again even within one unit of the earlier one: 101 / 1.27 = 79.527559 ->
    // 79.5276, VAT 21.4724 (the 21.2598 of 100 would make the net 79.7402). A VAT typed after
    // it is the user's and stays within the tolerance when the gross is left once more.
    void workedVatFollowsTheGross()
    {
        TAFAKepBuffer buffer;
        buffer.Add(vatLine("27"));
        TAFAKepLogic logic(&buffer, nullptr, 2, false);
        logic.SetCurrencyView(true);
        logic.SetAmounts(0, {m("100"), Money(), Money()});
        logic.MarkAmountsTyped(0, GrossTyped);
        logic.GrossFieldLeft(0);
        QCOMPARE(logic.Amounts(0), (VatAmounts{m("100"), m("78.7402"), m("21.2598")}));
        logic.SetAmounts(0, {m("101"), m("78.7402"), m("21.2598")});
        logic.MarkAmountsTyped(0, GrossTyped);
        logic.GrossFieldLeft(0);
        QCOMPARE(logic.Amounts(0), (VatAmounts{m("101"), m("79.5276"), m("21.4724")}));
        logic.SetAmounts(0, {m("101"), m("79.5276"), m("21.50")});
        logic.MarkAmountsTyped(0, VatTyped);
        logic.VatFieldLeft(0);
        logic.GrossFieldLeft(0);
        QCOMPARE(logic.Amounts(0), (VatAmounts{m("101"), m("79.50"), m("21.50")}));
    }

    void readOnlyPanelComputesNothing()
    {
        TAFAKepBuffer buffer;
        buffer.Add(vatLine("27"));
        TAFAKepLogic logic(&buffer, nullptr, 0, false);
        TBizonylatAFARecord l = buffer.Get(0);
        l.BRUTTO = m("1270");
        buffer.Put(0, l);
        logic.GrossFieldLeft(0);
        QCOMPARE(buffer.Get(0).NETTO, Money());
        QCOMPARE(buffer.Count(), 3);   // padded to three lines all the same
    }

    // The rate of the return row's class in force on the VAT date: the middle rate went from
    // 15 % to 20 % on 2006-09-01.
    void rateWarningFollowsTheVatDate_data()
    {
        QTest::addColumn<QDate>("vatDate");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("details");
        QTest::newRow("20 % on row 04 before the change") << QDate(2006, 8, 31) << "20" << "04" << QStringList{"04. bevallási sorhoz nem 20,00% tartozik!"};
        QTest::newRow("20 % on row 04 after the change") << QDate(2006, 9, 1) << "20" << "04" << QStringList{};
        QTest::newRow("15 % on row 04 before the change") << QDate(2006, 8, 31) << "15" << "04" << QStringList{};
        QTest::newRow("high row at the high rate") << QDate(2006, 8, 31) << "20" << "05" << QStringList{};
        QTest::newRow("low row at the high rate") << QDate(2006, 8, 31) << "20" << "03" << QStringList{"03. bevallási sorhoz nem 20,00% tartozik!"};
        QTest::newRow("row outside the main rows") << QDate(2006, 8, 31) << "20" << "19" << QStringList{};
    }
    void rateWarningFollowsTheVatDate()
    {
        QFETCH(QDate, vatDate); QFETCH(QString, rate); QFETCH(QString, code); QFETCH(QStringList, details);
        TestDataRoot root;
        AppContextScope scope(root.path());
        TEvAdatok rules;
        Host host;
        host.date = vatDate;
        TAFAKepBuffer buffer;
        buffer.Add(vatLine(rate.toLatin1().constData(), {code}));
        buffer.Add(vatLine("25"));   // no return rows: its rate goes back to 0
        TAFAKepLogic logic(&buffer, &host, 2, false);
        QStringList got;
        for (const VatRateMismatch &w : logic.RateFieldLeft(0, rules)) got << w.detail;
        QCOMPARE(got, details);
        QCOMPARE(buffer.Get(1).AFA_SZAZ, Money());
    }

    void defaultTypesBecomeTheEuOnes_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("eu");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("result");
        QTest::newRow("purchase under the EU rules") << 2004 << true << 201 << 601;
        QTest::newRow("sales under the EU rules") << 2004 << true << 101 << 501;
        QTest::newRow("before the accession") << 2004 << false << 201 << 201;
        QTest::newRow("another type") << 2004 << true << 217 << 217;
        QTest::newRow("a later year keeps its EU type") << 2006 << true << 601 << 601;
    }
    void defaultTypesBecomeTheEuOnes()
    {
        QFETCH(int, year); QFETCH(bool, eu); QFETCH(int, typed); QFETCH(int, result);
        TEvAdatok rules;
        QCOMPARE(EuReplacedVatType(rules, year, eu, typed), result);
    }

    void rowCodeOfOneCharacterIsPadded()
    {
        QCOMPARE(PadRowCode("5"), QStringLiteral("05"));
        QCOMPARE(PadRowCode("12"), QStringLiteral("12"));
        QCOMPARE(PadRowCode(""), QString());
    }

    // Currency lines get forint amounts from the voucher's rate; a forint amount follows a
    // changed currency amount unless the user typed it; a unit of 0 converts nothing.
    void currencyLinesConvertToForint()
    {
        Host host;
        host.rate.DEVIZANEM = QStringLiteral("EUR");
        host.rate.ERTEKELESI = m("250");
        host.journal.DEVIZAMOD = 2;
        TAFAKepBuffer buffer;
        buffer.Add(vatLine("25"));
        buffer.Add(vatLine("25"));
        TAFAKepLogic logic(&buffer, &host, 2, false);
        logic.SetCurrencyView(true);
        logic.SetAmounts(0, {m("100"), m("80"), m("20")});
        logic.SetAmounts(1, {m("10"), m("8"), m("2")});
        logic.SetCurrencyView(false);
        QCOMPARE(buffer.Get(0).BRUTTO, m("25000"));
        QCOMPARE(buffer.Get(0).NETTO, m("20000"));
        QCOMPARE(buffer.Get(0).AFAOSSZEG, m("5000"));
        logic.SetAmounts(1, {m("2600"), m("2080"), m("520")});   // typed in forints
        logic.SetCurrencyView(true);
        logic.SetAmounts(0, {m("200"), m("160"), m("40")});
        logic.SetAmounts(1, {m("20"), m("16"), m("4")});
        logic.SetCurrencyView(false);
        QCOMPARE(buffer.Get(0).BRUTTO, m("50000"));   // follows the new currency amount
        QCOMPARE(buffer.Get(1).BRUTTO, m("2600"));    // the typed amount stays

        host.rate.MENNYISEG = 0;
        TBizonylatAFARecord l = buffer.Get(2);
        l.DEVBRUTTO = m("30");
        buffer.Put(2, l);
        QVERIFY(!logic.ConvertLineToForint(2));
        QCOMPARE(buffer.Get(2).BRUTTO, Money());
    }

    void movingDownAppendsOnlyBelowAUsedLine()
    {
        TAFAKepBuffer buffer;
        TAFAKepLogic logic(&buffer, nullptr, 2, true);
        logic.SetCurrentRow(3);
        logic.MoveRow(1);
        QCOMPARE(buffer.Count(), 3);
        QCOMPARE(logic.TopIndex(), 0);
        TBizonylatAFARecord l = vatLine("27", {"05"});
        l.AFATIPUS = 501;
        l.SZAMLASZAM = QStringLiteral("SZ-1");
        l.BRUTTO = m("1270");
        buffer.Put(2, l);
        logic.MoveRow(1);
        QCOMPARE(buffer.Count(), 4);
        QCOMPARE(logic.TopIndex(), 1);
        const TBizonylatAFARecord added = buffer.Get(3);
        QCOMPARE(added.AFATIPUS, int16_t(501));
        QCOMPARE(added.AFA_SZAZ, m("27"));
        QCOMPARE(added.AFABEVSOR[0], QStringLiteral("05"));
        QCOMPARE(added.SZAMLASZAM, QStringLiteral("SZ-1"));
        QCOMPARE(added.BRUTTO, Money());
    }

    void invoiceNumberOfTheLine()
    {
        mv::ScriptedInteraction seam;
        Host host;
        host.number = QStringLiteral("A-1");
        TAFAKepBuffer buffer;
        TAFAKepLogic logic(&buffer, &host, 2, false);
        logic.SetAmounts(0, {m("100"), m("80"), m("20")});
        QCOMPARE(logic.CheckOriginalNumber(0), 0);
        QCOMPARE(buffer.Get(0).SZAMLASZAM, QStringLiteral("A-1"));
        TBizonylatAFARecord l = buffer.Get(0);
        l.SZAMLASZAM = QStringLiteral("B-2");
        buffer.Put(0, l);
        QCOMPARE(logic.CheckOriginalNumber(0), 2042);
        QCOMPARE(seam.messageNumbers(), QList<int>{2042});
        host.cashDesk = true;
        QCOMPARE(logic.CheckOriginalNumber(0), 0);
    }

    // Totals for the store checks: the partial-deduction row empties net and VAT; a set whose
    // payable and deductible gross agree is halved where each amount stands on two lines.
    void checkTotals_data()
    {
        QTest::addColumn<QStringList>("codes");   // one line's codes per entry, "|" between lines
        QTest::addColumn<QStringList>("expected"); // gross, net, VAT, flag
        QTest::newRow("plain sale") << QStringList{"05"} << QStringList{"2540", "2000", "540", "0"};
        QTest::newRow("partial deduction row") << QStringList{"20,90"} << QStringList{"2540", "0", "0", "0"};
        QTest::newRow("partial row first does not count") << QStringList{"90"} << QStringList{"2540", "2000", "540", "0"};
        QTest::newRow("self-assessed pair") << QStringList{"09", "22"} << QStringList{"1270", "1000", "0", "1"};
        // One line that carries both rows states its 2540 / 2000 once for both sides: nothing halved.
        QTest::newRow("self-assessed on one line") << QStringList{"09,22"} << QStringList{"2540", "2000", "0", "1"};
        // Both ways on one voucher, each line 1270 / 1000: the pair states its amounts twice (half
        // of 2540 / 2000 counts), the one line once: 1270 + 1270 = 2540 gross, 1000 + 1000 = 2000 net.
        QTest::newRow("a pair and a line of both sides") << QStringList{"09", "22", "09,22"}
                                                         << QStringList{"2540", "2000", "0", "1"};
    }
    void checkTotals()
    {
        QFETCH(QStringList, codes); QFETCH(QStringList, expected);
        TestDataRoot root;
        AppContextScope scope(root.path());
        TEvAdatok rules;
        Host host;
        TAFAKepBuffer buffer;
        for (const QString &c : codes) {
            TBizonylatAFARecord l = vatLine("27", c.split(u','));
            l.BRUTTO = m(codes.size() == 1 ? "2540" : "1270");
            l.NETTO = m(codes.size() == 1 ? "2000" : "1000");
            l.AFAOSSZEG = m(codes.size() == 1 ? "540" : "270");
            buffer.Add(l);
        }
        TAFAKepLogic logic(&buffer, &host, 2, false);
        const VatCheckTotals t = logic.GetCheckTotals(rules);
        QCOMPARE(t.gross, m(expected[0].toLatin1()));
        QCOMPARE(t.net, m(expected[1].toLatin1()));
        QCOMPARE(t.vat, m(expected[2].toLatin1()));
        QCOMPARE(t.flag, expected[3].toInt());
    }
};

QTEST_GUILESS_MAIN(TestVatLines)
#include "tst_vatlines.moc"
