// The bank, compensation and general entry dialog driven by keys: a bank statement with an
// incoming item settling an open invoice picked with the quick search and an outgoing item,
// stored through the voucher object; a compensation and a general voucher; the refusals of bad
// input with their messages and the focus where the user corrects them, nothing accepted.
#include "../masterdata/registerfixture.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "masterdata/gazdesemenyform.h"
#include "shell/conversions.h"
#include "storedvoucher.h"
#include "voucherfixture.h"
#include "vouchers/bizonylatbdlg.h"

#include <QScreen>
#include "vouchers/afakep.h"
#include "vouchers/bizonylatqsfm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

QWidget *focused() { return QApplication::focusWidget(); }

// Enter until the focus is on `target`.
void enterTo(QWidget *target)
{
    for (int i = 0; i < 20 && focused() != target; ++i) press(focused(), Qt::Key_Return);
    QCOMPARE(focused(), target);
}

void typeDate(TDateEdit *date, const QString &digits)
{
    QCOMPARE(focused(), date);
    press(date, Qt::Key_Home);
    QTest::keyClicks(date, digits);
}

// A new voucher of a journal of 2004, as the voucher operations hand it to the dialog.
std::unique_ptr<TBizonylat> newVoucher(VoucherFixture &f, const QString &journalCode)
{
    auto v = std::make_unique<TBizonylat>(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TNaploRecord journal;
    ReadJournalRecord(2004, journalCode, journal);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    v->SetHeader(h);
    v->SetJournal(journal);
    return v;
}

// Closes a month of 2004 of the fixture's company.
bool closeMonth(int month)
{
    TIdoszakZarasok locks(QStringLiteral("Dat001/"));
    locks.Load(2004);
    locks.SetMonth(month, true);
    return locks.Save(TDataChange::LockVouchers);
}

std::unique_ptr<TBizonylatItemDlg> dialogOf(const QString &journalCode, TBizonylat &v, int mode = 2)
{
    if (journalCode.startsWith(u'B')) return std::make_unique<TBizonylat_B_Dlg>(v, mode);
    if (journalCode == u"K") return std::make_unique<TBizonylat_K_Dlg>(v, mode);
    return std::make_unique<TBizonylat_D_Dlg>(v, mode);
}


// The euro's rates of 10 June 2004, all four apart: buying 391.17, selling 395.43, central
// bank 393.00, valuation 394.20; currency amounts kept and shown.
void addEuroRates(VoucherFixture &f)
{
    CompanyData().KulkerValtozat = true;
    QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                        "VALUES ('EUR', 'Euró', 1, 3911700, 3954300, 3930000, 3942000, '2004-06-10')"));
}

// The euro statement's head typed by keys: dated 10 June 2004, opening EUR 1,000, closing
// 1,160, then PgDn to the items.
void typeEuroStatementHead(TBizonylatItemDlg &dlg)
{
    typeDate(dlg.BizonylatKeltView, QStringLiteral("20040610"));
    enterTo(dlg.BankNyitoView);
    typeText(dlg.BankNyitoView, QStringLiteral("1000"));
    press(dlg.BankNyitoView, Qt::Key_Return);
    typeText(dlg.BankZaroView, QStringLiteral("1160"));
    press(dlg.BankZaroView, Qt::Key_PageDown);
}

} // namespace

class TestBankDlg : public QObject {
    Q_OBJECT
private slots:
    // A statement of two items by keys: the incoming one settles an open invoice picked with
    // F2 (its open amount, partner and counter account proposed), the outgoing one pays a
    // service; the balances agree, the voucher object gets header and lines, and they store.
    void bankStatementByKeys()
    {
        VoucherFixture f;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        QVERIFY(storeVoucher(f, {"V", "V1", {postingLine("3111", "911", 1000), postingLine("3111", "467", 270)}, 1270, "P1"}));
        auto v = newVoucher(f, QStringLiteral("B"));
        auto dlg = dialogOf(QStringLiteral("B"), *v);
        QVERIFY(showActive(*dlg));
        QCOMPARE(dlg->BizonylatSzamView->text(), QStringLiteral("Automatikus"));
        QVERIFY(dlg->BizonylatSzamView->isReadOnly());
        QVERIFY(!dlg->VatFrame->isVisible());
        typeDate(dlg->BizonylatKeltView, QStringLiteral("20040415"));
        enterTo(dlg->BankNyitoView);
        typeText(dlg->BankNyitoView, QStringLiteral("1000"));
        press(dlg->BankNyitoView, Qt::Key_Return);
        typeText(dlg->BankZaroView, QStringLiteral("2070"));
        press(dlg->BankZaroView, Qt::Key_PageDown);   // past the hidden VAT panel to the items
        const TKontirFrame::Item &in = dlg->ItemFrame->item(1);
        QCOMPARE(focused(), in.Irany);

        press(in.Irany, Qt::Key_Return);
        QCOMPARE(in.Tartozik->text(), QStringLiteral("384"));
        enterTo(in.Bizonylat);
        typeText(in.Bizonylat, QStringLiteral("V1"));
        {
            auto pick = answerModal<TBizonylatQSFM>([](TBizonylatQSFM *qs) {
                QVERIFY(settle(qs));
                const int row = qs->search().Find(2004, QStringLiteral("V"), QStringLiteral("V1"));
                QVERIFY(row >= 0);
                QCOMPARE(qs->search().Rows()[row].open, Money::fromInt(1270));
                qs->selectRow(row);
                QTest::keyClick(qs->BizonylatGrid, Qt::Key_Return);
            });
            press(in.Bizonylat, Qt::Key_F2);
        }
        QCOMPARE(in.Naplo->text(), QStringLiteral("V"));
        QCOMPARE(in.Osszeg->GetAsCurrency(), Money::fromInt(1270));
        QCOMPARE(in.Kovetel->text(), QStringLiteral("3111"));
        QCOMPARE(in.PartnerKod->text(), QStringLiteral("P1"));
        QCOMPARE(in.PartnerNev->text(), QStringLiteral("Alfa Kft."));
        QVERIFY(activate(dlg.get()));
        QCOMPARE(focused(), in.Bizonylat);
        press(in.Bizonylat, Qt::Key_Down);

        const TKontirFrame::Item &out = dlg->ItemFrame->item(2);
        QCOMPARE(focused(), out.Irany);
        typeText(out.Irany, QStringLiteral("-"));
        press(out.Irany, Qt::Key_Return);
        QCOMPARE(out.Kovetel->text(), QStringLiteral("384"));
        enterTo(out.Osszeg);
        typeText(out.Osszeg, QStringLiteral("200"));
        enterTo(out.Tartozik);
        typeText(out.Tartozik, QStringLiteral("529"));
        press(out.Tartozik, Qt::Key_Down);
        QCOMPARE(dlg->BalanceDifference(), Money());
        QCOMPARE(dlg->BankEgyenlegView->text(), FormatAmount(QStringLiteral(" HUF"), true, Money()));
        press(focused(), Qt::Key_PageDown);

        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QCOMPARE(dlg->ModalResult(), int(mv::mrOk));
        const TBizonylatFejRecord h = v->header();
        QCOMPARE(h.BIZONYKELT, QDate(2004, 4, 15));
        QCOMPARE(h.AFADATUM, QDate(2004, 4, 15));
        QCOMPARE(h.EGYEN_NYIT, Money::fromInt(1000));
        QCOMPARE(h.EGYEN_ZAR, Money::fromInt(2070));
        QCOMPARE(h.DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(v->vatLines().Count(), 0);
        const TKontirBuffer &lines = v->postingLines();
        QCOMPARE(lines.Count(), 2);
        QCOMPARE(lines.Get(0).TARTOZIK + u'|' + lines.Get(0).KOVETEL + u'|' + lines.Get(0).PARTNER, QStringLiteral("384|3111|P1"));
        QCOMPARE(lines.Get(0).KAPCSBIZSZ, QStringLiteral("V1"));
        QCOMPARE(lines.Get(1).TARTOZIK + u'|' + lines.Get(1).KOVETEL, QStringLiteral("529|384"));
        QVERIFY(!lines.Get(1).IRANY);

        // Numbered and stored as the voucher operations do after OK.
        QString number;
        QVERIFY(SaveWithNextNumber(*v, &number));
        const QVariantList key{2004, QStringLiteral("B"), number};
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND EGYEN_ZAR=20700000"), key), 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND KAPCSBIZSZ='V1' "
                                                                            "AND FORINTOSSZ=12700000 AND PARTNER='P1'"), key), 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"), key), 2);
        Money settled;
        QString currency;
        SumLinkedSettlements(2004, QStringLiteral("V"), QStringLiteral("V1"), settled, currency, nullptr, 0, QString(), QString());
        QCOMPARE(settled, Money::fromInt(1270));
    }

    // A compensation and a general voucher of one line each, typed and accepted.
    void compensationAndGeneral_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("partner");
        QTest::newRow("compensation") << "K" << "4541" << "3111" << "P1";
        QTest::newRow("general") << "VE" << "529" << "384" << "";
    }
    void compensationAndGeneral()
    {
        QFETCH(QString, journal); QFETCH(QString, debit); QFETCH(QString, credit); QFETCH(QString, partner);
        VoucherFixture f;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        auto v = newVoucher(f, journal);
        auto dlg = dialogOf(journal, *v);
        QVERIFY(showActive(*dlg));
        QCOMPARE(dlg->BankNyitoView, nullptr);
        QCOMPARE(dlg->DevizaNemView == nullptr, journal == u"VE");
        typeDate(dlg->BizonylatKeltView, QStringLiteral("20040420"));
        press(dlg->BizonylatKeltView, Qt::Key_PageDown);
        if (dlg->VatFrame->isVisible()) press(focused(), Qt::Key_PageDown);
        const TKontirFrame::Item &it = dlg->ItemFrame->item(1);
        enterTo(it.Osszeg);
        typeText(it.Osszeg, QStringLiteral("500"));
        enterTo(it.Tartozik);
        typeText(it.Tartozik, debit);
        press(it.Tartozik, Qt::Key_Return);
        typeText(it.Kovetel, credit);
        if (!partner.isEmpty()) {
            enterTo(it.PartnerKod);
            typeText(it.PartnerKod, partner);
        }
        press(focused(), Qt::Key_Return);
        press(focused(), Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QCOMPARE(dlg->ModalResult(), int(mv::mrOk));
        const TKontirBuffer &lines = v->postingLines();
        QCOMPARE(lines.Count(), 1);
        const TBizonylatTetelRecord l = lines.Get(0);
        QCOMPARE(l.TARTOZIK + u'|' + l.KOVETEL + u'|' + l.PARTNER, debit + u'|' + credit + u'|' + partner);
        QCOMPARE(l.FORINTOSSZ, Money::fromInt(500));
        QCOMPARE(v->header().BIZONYKELT, QDate(2004, 4, 20));
        QString number;
        QVERIFY(SaveWithNextNumber(*v, &number));
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND TARTOZIK=?"),
                         {2004, journal, number, debit}), 1);
    }

    // A compensation voucher in euros, its journal on the central bank rate (393.00): an item
    // of EUR 500.50 is 196,696.5 -> 196,697 Ft (half a forint away from zero), stored with its
    // rate and both amounts.
    void compensationInEuros()
    {
        VoucherFixture f;
        addEuroRates(f);
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        auto v = newVoucher(f, QStringLiteral("K"));
        TNaploRecord journal;
        v->GetJournal(journal);
        journal.DEVIZAMOD = 1;
        journal.DEVIZANEM = QStringLiteral("EUR");   // the journal decides the voucher's currency
        v->SetJournal(journal);
        auto dlg = dialogOf(QStringLiteral("K"), *v);
        QVERIFY(showActive(*dlg));
        QCOMPARE(dlg->DevizaNemView->text(), QStringLiteral("EUR"));
        typeDate(dlg->BizonylatKeltView, QStringLiteral("20040610"));
        press(dlg->BizonylatKeltView, Qt::Key_PageDown);
        QVERIFY(dlg->CurrencyView());
        const TKontirFrame::Item &it = dlg->ItemFrame->item(1);
        enterTo(it.Osszeg);
        typeText(it.Osszeg, QStringLiteral("500,50"));
        enterTo(it.Tartozik);
        typeText(it.Tartozik, QStringLiteral("4541"));
        press(it.Tartozik, Qt::Key_Return);
        typeText(it.Kovetel, QStringLiteral("3111"));
        enterTo(it.PartnerKod);
        typeText(it.PartnerKod, QStringLiteral("P1"));
        press(focused(), Qt::Key_Return);
        press(focused(), Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QCOMPARE(dlg->ModalResult(), int(mv::mrOk));
        const TBizonylatTetelRecord l = v->postingLines().Get(0);
        QCOMPARE(l.DEVIZANEM, QStringLiteral("EUR"));
        QCOMPARE(l.DEVIZAOSSZ, Money::fromUnits(5005000));
        QCOMPARE(l.FORINTOSSZ, Money::fromInt(196697));
        QCOMPARE(l.ARFOLYAM, Money::fromUnits(3930000));
    }

    // Bad input is refused with the message in the dialog's order and the focus where it is
    // corrected; the dialog stays open.
    void badInputIsRefused_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("lines");   // "amount debit credit" of each item, "-" for none
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<QString>("focus");
        QTest::newRow("unbalanced") << "20040420" << QStringList{"100 529 -", "50 - 384"} << QList<int>{6005} << "Osszeg1View";
        QTest::newRow("missing account") << "20040420" << QStringList{"100 - -"} << QList<int>{6003} << "Tartozik1View";
        QTest::newRow("letters in the amount") << "20040420" << QStringList{"abc 529 384"} << QList<int>{2029} << "Osszeg1View";
        QTest::newRow("unknown account") << "20040420" << QStringList{"100 529 3849"} << QList<int>{6007} << "Kovetel1View";
        QTest::newRow("date outside the year") << "20050110" << QStringList{"100 529 384"} << QList<int>{9101}
                                               << "BizonylatKeltView";
        QTest::newRow("closed month") << "20040315" << QStringList{"100 529 384"} << QList<int>{3151, 3151}
                                      << "BizonylatKeltView";
    }
    void badInputIsRefused()
    {
        QFETCH(QString, date); QFETCH(QStringList, lines); QFETCH(QList<int>, messages); QFETCH(QString, focus);
        VoucherFixture f;
        QVERIFY(closeMonth(3));
        auto v = newVoucher(f, QStringLiteral("VE"));
        auto dlg = dialogOf(QStringLiteral("VE"), *v);
        QVERIFY(showActive(*dlg));
        typeDate(dlg->BizonylatKeltView, date);
        press(dlg->BizonylatKeltView, Qt::Key_PageDown);
        // A closed month is told each time the date is left and the focus returns to it; the
        // store button refuses the voucher again.
        const bool dateKept = focused() == dlg->BizonylatKeltView;
        for (int row = 1; !dateKept && row <= lines.size(); ++row) {
            const QStringList parts = lines[row - 1].split(u' ');
            const TKontirFrame::Item &it = dlg->ItemFrame->item(row);
            QCOMPARE(focused(), it.Osszeg);
            typeText(it.Osszeg, parts[0]);
            enterTo(it.Tartozik);
            if (parts[1] != u"-") typeText(it.Tartozik, parts[1]);
            press(it.Tartozik, Qt::Key_Return);
            if (parts[2] != u"-") typeText(it.Kovetel, parts[2]);
            press(it.Kovetel, Qt::Key_Down);
        }
        if (dateKept) dlg->BTN_Store->click();
        else press(focused(), Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), messages);
        QVERIFY(dlg->isVisible());
        QCOMPARE(focused()->objectName(), focus);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej")), 0);
    }

    // The voucher date of a journal that numbers itself has the focus on its month when the
    // dialog opens, and again when the dialog puts the focus back after a closed month: the
    // month and day typed at once, or a whole date of eight digits typed there, make the date.
    void dateTypedOnTheMonth_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        QTest::newRow("month and day") << "0415" << QDate(2004, 4, 15);
        QTest::newRow("eight digits") << "20040416" << QDate(2004, 4, 16);
    }
    void dateTypedOnTheMonth()
    {
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        VoucherFixture f;
        QVERIFY(closeMonth(3));
        auto v = newVoucher(f, QStringLiteral("B"));
        auto dlg = dialogOf(QStringLiteral("B"), *v);
        QVERIFY(showActive(*dlg));
        TDateEdit *field = dlg->BizonylatKeltView;
        QCOMPARE(focused(), field);
        QCOMPARE(field->selectionStart(), 5);
        QTest::keyClicks(field, QStringLiteral("0315"));
        press(field, Qt::Key_Return);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{3151});
        QCOMPARE(focused(), field);
        QCOMPARE(field->selectionStart(), 5);
        QCOMPARE(field->selectedText(), QStringLiteral("0"));
        QTest::keyClicks(field, keys);
        press(field, Qt::Key_Return);
        QVERIFY(focused() != field);
        QCOMPARE(field->AsDate(), date);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{3151});
    }

    // A euro statement typed by keys in a journal that keeps buying (391.17) and selling
    // (395.43) rates apart, its six items reached by PgDn, then Down and Enter from the last
    // field in turn (the panel shows four, so it scrolls): each item keeps the rate of its
    // direction, its forints converted at that rate, and the rest to post ("Könyvelendő")
    // follows every digit typed. Opening EUR 1,000, closing 1,160 (+300 +40 -190 +12 -7 +5):
    //   + 300 at 391.17 = 117,351.00 Ft           rest 160 -3 = 157, -30 = 130, -300 = -140
    //   +  40 at 391.17 =  15,646.80 -> 15,647    rest -140 -4 = -144, -40 = -180
    //   - 190 at 395.43 =  75,131.70 -> 75,132    rest -180 +1 = -179, +19 = -161, +190 = 10
    //   +  12 at 391.17 =   4,694.04 -> 4,694     rest 10 -1 = 9, -12 = -2
    //   -   7 at 395.43 =   2,768.01 -> 2,768     rest -2 +7 = 5
    //   +   5 at 391.17 =   1,955.85 -> 1,956     rest 5 -5 = 0
    // (a "-" item typed over the "+" its rate was proposed for). With the central bank rate
    // (393.00) or the valuation rate (394.20) every item takes that one:
    //   393.00: 117,900  15,720  74,670  4,716  2,751  1,965
    //   394.20: 118,260  15,768  74,898  4,730.4 -> 4,730  2,759.4 -> 2,759  1,971
    void currencyStatementKeepsEachLinesRate_data()
    {
        QTest::addColumn<int>("rateMode");
        QTest::addColumn<QStringList>("expected");   // direction/debit/credit/EUR/forint/rate in ten-thousandths
        QTest::newRow("buying and selling") << 0
            << QStringList{"+/386/911/300/117351/3911700", "+/386/911/40/15647/3911700", "-/529/386/190/75132/3954300",
                           "+/386/911/12/4694/3911700", "-/529/386/7/2768/3954300", "+/386/911/5/1956/3911700"};
        QTest::newRow("central bank") << 1
            << QStringList{"+/386/911/300/117900/3930000", "+/386/911/40/15720/3930000", "-/529/386/190/74670/3930000",
                           "+/386/911/12/4716/3930000", "-/529/386/7/2751/3930000", "+/386/911/5/1965/3930000"};
        QTest::newRow("valuation") << 2
            << QStringList{"+/386/911/300/118260/3942000", "+/386/911/40/15768/3942000", "-/529/386/190/74898/3942000",
                           "+/386/911/12/4730/3942000", "-/529/386/7/2759/3942000", "+/386/911/5/1971/3942000"};
    }
    void currencyStatementKeepsEachLinesRate()
    {
        QFETCH(int, rateMode); QFETCH(QStringList, expected);
        VoucherFixture f;
        addEuroRates(f);
        auto v = newVoucher(f, QStringLiteral("BD"));
        TNaploRecord journal;
        v->GetJournal(journal);
        journal.DEVIZAMOD = rateMode;
        v->SetJournal(journal);
        auto dlg = dialogOf(QStringLiteral("BD"), *v);
        QVERIFY(showActive(*dlg));
        QVERIFY(dlg->CurrencyView());
        typeEuroStatementHead(*dlg);

        struct Typed {
            QString direction, amount, account;
            QList<int> rests;   // after each digit of the amount
        };
        const QList<Typed> items{{"+", "300", "911", {157, 130, -140}}, {"+", "40", "911", {-144, -180}},
                                 {"-", "190", "529", {-179, -161, 10}},  {"+", "12", "911", {9, -2}},
                                 {"-", "7", "529", {5}},                 {"+", "5", "911", {0}}};
        for (int i = 0; i < items.size(); ++i) {
            const Typed &t = items[i];
            const TKontirFrame::Item &it = dlg->ItemFrame->item(dlg->ItemFrame->Logic().CurrentRow());
            QCOMPARE(focused(), it.Irany);
            typeText(it.Irany, t.direction);
            press(it.Irany, Qt::Key_Return);
            enterTo(it.Osszeg);
            for (int d = 0; d < t.amount.size(); ++d) {
                typeText(it.Osszeg, t.amount.mid(d, 1));
                QCOMPARE(dlg->BalanceDifference(), Money::fromInt(t.rests[d]));
            }
            QCOMPARE(dlg->BankEgyenlegView->text(), FormatAmount(QStringLiteral(" EUR"), true, Money::fromInt(t.rests.last())));
            enterTo(t.direction == u"+" ? it.Kovetel : it.Tartozik);
            typeText(focused(), t.account);
            if (i % 2 == 0) {
                press(focused(), Qt::Key_Down);
            } else {
                enterTo(it.PartnerTelep);
                press(it.PartnerTelep, Qt::Key_Return);
            }
            QCOMPARE(dlg->BalanceDifference(), Money::fromInt(t.rests.last()));
        }
        press(focused(), Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QCOMPARE(dlg->ModalResult(), int(mv::mrOk));

        QStringList stored;
        for (const TBizonylatTetelRecord &l : v->postingLines().lines())
            if (!l.FORINTOSSZ.isZero())
                stored << QStringLiteral("%1/%2/%3/%4/%5/%6")
                              .arg(l.IRANY ? QStringLiteral("+") : QStringLiteral("-"))
                              .arg(l.TARTOZIK, l.KOVETEL)
                              .arg(l.DEVIZAOSSZ.wholePart())
                              .arg(l.FORINTOSSZ.wholePart())
                              .arg(l.ARFOLYAM.units());
        QCOMPARE(stored, expected);
    }

    // The rest to post follows an item's amount deleted, its direction turned, a line put
    // before it and the line itself dropped. Opening EUR 1,000, closing 1,160: the rest is 160
    // with no items; "+" 300 makes it 160 - 300 = -140; turned to "-" it is 160 + 300 = 460;
    // the amount deleted, 160; typed again (460), an empty line put before it leaves 460; the
    // item dropped by Ctrl+Del, 160 again.
    void restFollowsDeletedAndInsertedItems()
    {
        VoucherFixture f;
        addEuroRates(f);
        auto v = newVoucher(f, QStringLiteral("BD"));
        auto dlg = dialogOf(QStringLiteral("BD"), *v);
        QVERIFY(showActive(*dlg));
        typeEuroStatementHead(*dlg);
        QCOMPARE(dlg->BalanceDifference(), Money::fromInt(160));
        const TKontirFrame::Item &it = dlg->ItemFrame->item(1);
        QCOMPARE(focused(), it.Irany);
        typeText(it.Irany, QStringLiteral("+"));
        press(it.Irany, Qt::Key_Return);
        enterTo(it.Osszeg);
        typeText(it.Osszeg, QStringLiteral("300"));
        QCOMPARE(dlg->BalanceDifference(), Money::fromInt(-140));
        it.Irany->setFocus();
        typeText(it.Irany, QStringLiteral("-"));
        QCOMPARE(dlg->BalanceDifference(), Money::fromInt(460));
        it.Osszeg->setFocus();
        press(it.Osszeg, Qt::Key_Delete);
        QCOMPARE(it.Osszeg->GetAsCurrency(), Money());
        QCOMPARE(dlg->BalanceDifference(), Money::fromInt(160));
        it.Osszeg->selectAll();
        typeText(it.Osszeg, QStringLiteral("300"));
        QCOMPARE(dlg->BalanceDifference(), Money::fromInt(460));
        QTest::keyClick(it.Osszeg, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(dlg->BalanceDifference(), Money::fromInt(460));
        // The item now stands on the second line: drop it.
        const TKontirFrame::Item &second = dlg->ItemFrame->item(2);
        QCOMPARE(second.Osszeg->GetAsCurrency(), Money::fromInt(300));
        second.Osszeg->setFocus();
        f.seam.clear();
        f.seam.messageAnswers << mv::mrYes << mv::mrYes;
        QTest::keyClick(second.Osszeg, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dlg->BalanceDifference(), Money::fromInt(160));
    }

    // A line of a foreign-currency statement whose currency has no rate on the voucher date
    // gets no forint amount and is refused; the statement is not accepted.
    void foreignLineWithoutRateIsRefused()
    {
        VoucherFixture f;
        CompanyData().KulkerValtozat = true;
        QVERIFY(f.db().exec("DELETE FROM main.Devizak WHERE DEVIZANEM = 'EUR'"));
        auto v = newVoucher(f, QStringLiteral("BD"));
        auto dlg = dialogOf(QStringLiteral("BD"), *v);
        QVERIFY(showActive(*dlg));
        QVERIFY(dlg->CurrencyView());
        typeDate(dlg->BizonylatKeltView, QStringLiteral("20040420"));
        press(dlg->BizonylatKeltView, Qt::Key_PageDown);
        const TKontirFrame::Item &it = dlg->ItemFrame->item(1);
        QCOMPARE(focused(), it.Irany);
        press(it.Irany, Qt::Key_Return);
        enterTo(it.Osszeg);
        typeText(it.Osszeg, QStringLiteral("100"));
        enterTo(it.Kovetel);
        typeText(it.Kovetel, QStringLiteral("911"));
        press(it.Kovetel, Qt::Key_Down);
        f.seam.messages.clear();
        f.seam.messageAnswers.enqueue(mv::mrYes);   // the statement's balance: go on
        press(focused(), Qt::Key_PageDown);
        // Told once for the store, not again by the line check that follows the rows' store.
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9102});
        QVERIFY(dlg->isVisible());
        QCOMPARE(focused()->objectName(), QStringLiteral("Osszeg1View"));
        QVERIFY(v->postingLines().Get(0).FORINTOSSZ.isZero());
    }

    // The dialog's keys: F4 on an automatically numbered journal, F3 without the foreign-trade
    // variant, F9 showing and hiding the VAT lines, PgUp back from the items, F6 filling lines
    // from an economic event's templates.
    void dialogKeys()
    {
        VoucherFixture f;
        auto v = newVoucher(f, QStringLiteral("B"));
        auto dlg = dialogOf(QStringLiteral("B"), *v);
        QVERIFY(showActive(*dlg));
        QCOMPARE(focused(), dlg->BizonylatKeltView);
        press(focused(), Qt::Key_F4);
        press(focused(), Qt::Key_F3);
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{2008, 2026}));
        QVERIFY(!dlg->CurrencyView());
        QCOMPARE(focused(), dlg->BizonylatKeltView);

        // F9 shows and hides the VAT lines; the dialog stays in the middle of the screen (within
        // the few pixels of its frame).
        const int middle = dlg->screen()->availableGeometry().center().x();
        press(focused(), Qt::Key_F9);
        QVERIFY(dlg->VatPanelShown());
        QVERIFY(dlg->VatFrame->isVisible());
        QVERIFY(dlg->VatFrame->isAncestorOf(focused()));
        QVERIFY(qAbs(dlg->frameGeometry().center().x() - middle) <= 4);
        press(focused(), Qt::Key_F9);
        QVERIFY(!dlg->VatFrame->isVisible());
        QVERIFY(qAbs(dlg->frameGeometry().center().x() - middle) <= 4);
        const TKontirFrame::Item &it = dlg->ItemFrame->item(1);
        QCOMPARE(focused(), it.Irany);
        press(it.Irany, Qt::Key_PageUp);
        QCOMPARE(focused(), dlg->BizonylatSzamView);
        press(focused(), Qt::Key_PageDown);
        QCOMPARE(focused(), it.Irany);

        {
            auto choose = answerModal<TGazdEsemenyFM>([](TGazdEsemenyFM *list) {
                QVERIFY(settle(list));
                QTest::keyClick(list->Grid, Qt::Key_Down);   // from the group "1" to its first event
                QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("101"));
                QTest::keyClick(list->Grid, Qt::Key_Return);
            });
            press(it.Irany, Qt::Key_F6);
        }
        const TKontirBuffer &lines = dlg->ItemFrame->Logic().Buffer();
        // The accounts come from the templates; a text already on the line stays.
        QCOMPARE(lines.Get(0).TARTOZIK + u'|' + lines.Get(0).KOVETEL + u'|' + lines.Get(0).SZOVEG,
                 QStringLiteral("511|4541|Jóváírás bankszámlán"));
        QCOMPARE(lines.Get(1).TARTOZIK + u'|' + lines.Get(1).KOVETEL + u'|' + lines.Get(1).SZOVEG,
                 QStringLiteral("466|4541|Levonható ÁFA"));
        QCOMPARE(dlg->ItemFrame->item(2).Tartozik->text(), QStringLiteral("466"));
    }

    // A stored voucher without VAT lines (it keeps one blank line) opens with the VAT panel
    // hidden; one with a VAT line opens with it shown.
    void vatPanelFollowsTheStoredLines_data()
    {
        QTest::addColumn<bool>("withVat");
        QTest::newRow("no VAT line") << false;
        QTest::newRow("one VAT line") << true;
    }
    void vatPanelFollowsTheStoredLines()
    {
        QFETCH(bool, withVat);
        VoucherFixture f;
        {
            auto v = newVoucher(f, QStringLiteral("VE"));
            TBizonylatFejRecord h = v->header();
            h.BIZONYSZAM = QStringLiteral("VE-0009");
            h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 4, 20);
            v->SetHeader(h);
            TAFAKepBuffer vat;
            if (withVat) vat.Add(vatLine(1270, 1000, 270));
            v->SetVatLines(vat);
            TKontirBuffer lines;
            lines.Add(postingLine("529", "384", 1000));
            v->SetPostingLines(lines);
            QVERIFY(v->Save());
        }
        QVERIFY(f.gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, QStringLiteral("VE"), QStringLiteral("VE-0009")}));
        TBizonylat stored(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        QVERIFY(stored.Load(true));
        auto dlg = dialogOf(QStringLiteral("VE"), stored, 1);
        QVERIFY(showActive(*dlg));
        QCOMPARE(dlg->VatFrame->isVisible(), withVat);
    }

    // The VAT of the VAT lines is compared with the VAT posted (2045, answered No: refused);
    // a voucher already VAT-closed keeps its VAT lines read-only but can be changed.
    void vatLinesAgainstPostings_data()
    {
        QTest::addColumn<qint64>("postedVat");
        QTest::addColumn<bool>("vatClosed");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("VAT posted") << qint64(270) << false << QList<int>{};
        QTest::newRow("VAT posted short") << qint64(200) << false << QList<int>{2045};
        QTest::newRow("VAT-closed voucher") << qint64(270) << true << QList<int>{};
    }
    void vatLinesAgainstPostings()
    {
        QFETCH(qint64, postedVat); QFETCH(bool, vatClosed); QFETCH(QList<int>, messages);
        VoucherFixture f;
        auto v = newVoucher(f, QStringLiteral("VE"));
        TBizonylatFejRecord h = v->header();
        h.BIZONYSZAM = QStringLiteral("VE-0007");
        h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 4, 20);
        if (vatClosed) h.AFAZARAS = QDate(2004, 5, 10);
        v->SetHeader(h);
        TAFAKepBuffer vat;
        vat.Add(vatLine(1270, 1000, 270));
        v->SetVatLines(vat);
        TKontirBuffer lines;
        lines.Add(postingLine("529", "384", 1000));
        lines.Add(postingLine("466", "384", postedVat));
        v->SetPostingLines(lines);
        auto dlg = dialogOf(QStringLiteral("VE"), *v, 1);
        QVERIFY(showActive(*dlg));
        QVERIFY(dlg->VatFrame->isVisible());
        QCOMPARE(dlg->VatFrame->Editable(), vatClosed ? 0 : 1);
        f.seam.messageAnswers.enqueue(mv::mrNo);
        dlg->BTN_Store->click();
        QCOMPARE(f.seam.messageNumbers(), messages);
        QCOMPARE(dlg->ModalResult(), messages.isEmpty() ? int(mv::mrOk) : 0);
        if (!messages.isEmpty()) return;
        QCOMPARE(v->vatLines().Count(), 1);
        QCOMPARE(v->vatLines().Get(0).BRUTTO, Money::fromInt(1270));
        QCOMPARE(v->header().AFAOSSZEG, Money::fromInt(270));
        QCOMPARE(v->postingLines().Count(), 2);
    }

    // Esc asks before the entry is dropped; in view mode PgDn just closes.
    void leaving()
    {
        VoucherFixture f;
        auto v = newVoucher(f, QStringLiteral("B"));
        auto dlg = dialogOf(QStringLiteral("B"), *v);
        QVERIFY(showActive(*dlg));
        f.seam.messageAnswers.enqueue(mv::mrNo);
        press(focused(), Qt::Key_Escape);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2022});
        QVERIFY(dlg->isVisible());
        f.seam.messageAnswers.enqueue(mv::mrYes);
        press(focused(), Qt::Key_Escape);
        QCOMPARE(dlg->ModalResult(), int(mv::mrCancel));

        auto view = dialogOf(QStringLiteral("B"), *v, 0);
        QVERIFY(showActive(*view));
        QVERIFY(view->ViewIndicator->isVisible());
        QVERIFY(view->BankNyitoView->isReadOnly());
        view->BTN_Store->click();
        QCOMPARE(view->ModalResult(), int(mv::mrCancel));
    }
};

QTEST_MAIN(TestBankDlg)
#include "tst_bankdlg.moc"
