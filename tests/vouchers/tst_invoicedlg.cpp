// The customer and supplier invoice dialog driven by keys: an invoice typed field by field
// (partner by its code, the VAT date following the fulfilment date, a VAT line of 1270 gross at
// 27 %, the posting proposal taken, PgDn) and then numbered and stored, its rows checked; the
// store refused with the checks' messages in their order and the focus where they put it, nothing
// stored; a taken invoice number told when its field is left.
#include "../masterdata/registerfixture.h"
#include "companyfixture.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "data/storage/table.h"
#include "masterdata/partnerform.h"
#include "screenwatch.h"
#include "showactive.h"
#include "vouchers/afakep.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/kontirkep.h"
#include "voucherfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

const QDate Day(2004, 6, 10);

void addPartner(VoucherFixture &f)
{
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}, {"FIZETESIDO", 8}, {"FIZETESMOD", 1},
                    {"DEVIZANEM", "HUF"}, {"SZEKIRSZ", "1111"}, {"SZEKVAROS", "Budapest"}, {"SZEKCIM", "Fő utca 1."}}));
}

TNaploRecord journalOf(const QString &code)
{
    TNaploRecord j;
    ReadJournalRecord(2004, code, j);
    return j;
}

// A voucher of the journal for the dialog: a new one dated `Day` (VAT date and deadline still
// empty), or a stored invoice of 1270 to P1 with its VAT line and its two posting lines.
void prepare(TBizonylat &v, const TNaploRecord &journal, bool stored)
{
    v.SetJournal(journal);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = 2004;
    h.NAPLOJEL = journal.NAPLOJEL;
    h.BIZONYKELT = h.TELJESKELT = Day;
    h.DEVIZANEM = QStringLiteral("HUF");
    TDevizaRecord huf;
    GetRateValidOn(QStringLiteral("HUF"), huf, Day);
    v.SetCurrency(huf);
    if (stored) {
        h.BIZONYSZAM = journal.NAPLOJEL + QStringLiteral("-0001");
        h.SZAMLASZAM = QStringLiteral("SZLA-1");
        h.AFADATUM = h.FIZETHATAR = Day;
        h.PARTNER = QStringLiteral("P1");
        TAFAKepBuffer vat;
        TBizonylatAFARecord l = vatLine(1270, 1000, 270, journal.AFA_TIPUS);
        l.AFA_SZAZ = Money::fromInt(27);
        l.AFABEVSOR[0] = journal.AFA_SOR[0];
        vat.Add(l);
        v.SetVatLines(vat);
        TKontirBuffer postings;
        const bool supplier = journal.KEPTIPUS == 1;
        postings.Add(postingLine(supplier ? "529" : "3111", supplier ? "4541" : "911", 1000));
        postings.Add(postingLine(supplier ? "466" : "3111", supplier ? "4541" : "467", 270));
        v.SetPostingLines(postings);
    }
    v.SetHeader(h);
}

// A new voucher of the currency journal `code` in rate mode `rateMode`, in the invoice dialog
// (not shown yet); the dialog works on the voucher, so the two live together.
struct NewCurrencyInvoice {
    NewCurrencyInvoice(VoucherFixture &f, const QString &code, int rateMode)
        : journal(journalOf(code)), voucher(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel),
          dlg(prepared(voucher, journal, rateMode), journal.KEPTIPUS, 2, nullptr)
    {
    }
    static TBizonylat &prepared(TBizonylat &v, TNaploRecord &j, int rateMode)
    {
        j.DEVIZAMOD = rateMode;
        prepare(v, j, false);
        return v;
    }
    // PgDn stores the invoice with no message; it is then numbered and saved as the voucher
    // operations do. Its number, empty when that failed (the failure recorded).
    QString storeByPgDn(VoucherFixture &f)
    {
        QString number;
        f.seam.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        [&] {
            QCOMPARE(f.seam.messageNumbers(), QList<int>{});
            QTRY_VERIFY(!dlg.isVisible());
            QVERIFY(SaveWithNextNumber(voucher, &number));
        }();
        return number;
    }
    TNaploRecord journal;
    TBizonylat voucher;
    TBizonylat_A_Dlg dlg;
};

// The euro's rates on the day, all four apart so that a wrong choice shows: buying 391.17,
// selling 395.43, central bank 393.00, valuation 394.20; a partner who is invoiced in euros.
void addEuroPartnerAndRates(VoucherFixture &f)
{
    CompanyData().KulkerValtozat = true;   // currency amounts are kept and shown
    QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                        "VALUES ('EUR', 'Euró', 1, 3911700, 3954300, 3930000, 3942000, '2004-06-10')"));
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "E1"}, {"TELEPHELY", 0}, {"NEV", "Gamma GmbH"}, {"FIZETESIDO", 8}, {"FIZETESMOD", 2},
                    {"DEVIZANEM", "EUR"}, {"EUADOSZAM", "ATU12345678"}}));
}

// Dollars (buying 350.00, selling 360.00, central bank 358.00, valuation 355.00) and Swiss
// francs (410.10, 420.20, 415.00, 415.50) on the day, with a partner invoiced in each.
void addOtherCurrencies(VoucherFixture &f)
{
    CompanyData().KulkerValtozat = true;
    QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                        "VALUES ('USD', 'Dollár', 1, 3500000, 3600000, 3580000, 3550000, '2004-06-10'), "
                        "('CHF', 'Svájci frank', 1, 4101000, 4202000, 4150000, 4155000, '2004-06-10')"));
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "U1"}, {"TELEPHELY", 0}, {"NEV", "Delta Inc."}, {"FIZETESIDO", 8}, {"FIZETESMOD", 2},
                    {"DEVIZANEM", "USD"}}));
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                   {{"PARTNER", "C1"}, {"TELEPHELY", 0}, {"NEV", "Epsilon AG"}, {"FIZETESIDO", 8}, {"FIZETESMOD", 2},
                    {"DEVIZANEM", "CHF"}}));
}

// How an invoice's currency comes to be changed, and what the new currency has for a rate.
enum class CurrencyFrom { Typed, PartnerTyped, PartnerPicked };
enum class DollarRate { OnTheDay, OnlyPlaceholderGiven, OnlyPlaceholderEsc };

// The stored posting lines of a voucher in their order: "debit/credit/forint/currency amount".
QStringList storedPostings(VoucherFixture &f, const QVariantList &key)
{
    const QString all = f.db()
                            .scalar(QStringLiteral("SELECT group_concat(TARTOZIK || '/' || KOVETEL || '/' || (FORINTOSSZ / 10000) || '/' "
                                                   "|| printf('%g', DEVIZAOSSZ / 10000.0), ' ') FROM (SELECT * FROM main.BizonylatTetelek "
                                                   "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? ORDER BY rowid)"),
                                    key)
                            .toString();
    return all.split(u' ', Qt::SkipEmptyParts);
}

int linesWithAmounts(const TKontirBuffer &lines)
{
    int n = 0;
    for (const TBizonylatTetelRecord &l : lines.lines()) n += l.FORINTOSSZ.isZero() ? 0 : 1;
    return n;
}

void press(Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

// A new invoice's header typed by keys: its number and the partner's code; PgDn to the first
// VAT type field.
void typeHeader(TBizonylat_A_Dlg &dlg, const QString &number, const QString &partner)
{
    QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
    QTest::keyClicks(dlg.SzamlaSzamView, number);
    press(Qt::Key_Return, 9);   // dates, deadline, payment method, notes, partner name: to its code
    QVERIFY(dlg.PartnerKodView->hasFocus());
    QTest::keyClicks(dlg.PartnerKodView, partner);
    press(Qt::Key_Return);
    press(Qt::Key_PageDown);
    QVERIFY(dlg.VatFrame->AFATipus[0]->hasFocus());
}

// A new sale to the euro partner E1 typed by keys: its number, the partner, then VAT lines of
// type 501 (25 %) with the given gross amounts in euros; the focus ends in the VAT lines.
void typeEuroSale(TBizonylat_A_Dlg &dlg, const QString &number, const QStringList &grosses)
{
    typeHeader(dlg, number, QStringLiteral("E1"));
    for (int i = 0; i < grosses.size(); ++i) {
        QVERIFY(dlg.VatFrame->AFATipus[i]->hasFocus());
        QTest::keyClicks(dlg.VatFrame->AFATipus[i], QStringLiteral("501"));
        press(Qt::Key_Return, 2);
        QVERIFY(dlg.VatFrame->BruttoOssz[i]->hasFocus());
        QTest::keyClicks(dlg.VatFrame->BruttoOssz[i], grosses[i]);
        press(Qt::Key_Return);
        for (int k = 0; i + 1 < grosses.size() && k < 8 && !dlg.VatFrame->AFATipus[i + 1]->hasFocus(); ++k)
            press(Qt::Key_Return);
    }
}

class TestInvoiceDlg : public QObject {
    Q_OBJECT
private slots:
    // A new invoice by keys: the invoice number, the dates (the VAT date follows the fulfilment
    // date, the deadline the voucher date), the partner by its code (its payment method comes
    // along), a VAT line of 1270 gross at 27 %, the proposal from the journal's templates taken
    // on entering the postings, PgDn; then numbered and stored as the voucher operations do.
    void invoiceTypedAndStored_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QStringList>("proposed");   // "debit/credit/forint" of the two lines
        QTest::addColumn<QList<int>>("messages");
        // The domestic sales row of 2004 is a 25 % row: the rate typed over is warned about.
        QTest::newRow("customer") << "V" << QStringList{"3111/911/1000", "3111/467/270"} << QList<int>{2024};
        QTest::newRow("supplier") << "SZ" << QStringList{"529/4541/1000", "466/4541/270"} << QList<int>{};
    }
    void invoiceTypedAndStored()
    {
        QFETCH(QString, journal); QFETCH(QStringList, proposed); QFETCH(QList<int>, messages);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        TNaploRecord j = journalOf(journal);
        j.AFA_ALAPSZ = Money::fromInt(27);
        // The journal's posting templates as the template company ships them: the proposal
        // stores as it stands.
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, false);
        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, 2, nullptr);
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.BizonylatSzamView->text(), QStringLiteral("Automatikus"));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        QTest::keyClicks(dlg.SzamlaSzamView, QStringLiteral("SZLA-7"));
        press(Qt::Key_Return, 3);   // voucher date, fulfilment, VAT date
        QVERIFY(dlg.AFADatumView->hasFocus());
        QCOMPARE(dlg.AFADatumView->AsDate(), Day);
        press(Qt::Key_Return, 3);   // deadline, payment method, first note
        QVERIFY(dlg.Megjegyzes1View->hasFocus());
        QTest::keyClicks(dlg.Megjegyzes1View, QStringLiteral("Junius"));
        press(Qt::Key_Return, 3);   // second note, partner name, code
        QVERIFY(dlg.PartnerKodView->hasFocus());
        QTest::keyClicks(dlg.PartnerKodView, QStringLiteral("p1"));
        press(Qt::Key_Return);
        QCOMPARE(dlg.PartnerNevView->text(), QStringLiteral("Alfa Kft."));
        QCOMPARE(dlg.FizetesModView->GetAsInteger(), 1);
        QCOMPARE(dlg.FizetesModSzoveg->text(), QStringLiteral("Készpénz"));
        QVERIFY(dlg.PartnerCimView->text().contains(QStringLiteral("Budapest")));

        press(Qt::Key_PageDown);   // to the VAT lines
        QVERIFY(dlg.VatFrame->AFATipus[0]->hasFocus());
        QCOMPARE(dlg.VatFrame->AFATipus[0]->GetAsInteger(), j.AFA_TIPUS);
        press(Qt::Key_Return);   // the type's rate of 25 %, typed over
        QVERIFY(dlg.VatFrame->AFASzaz[0]->hasFocus());
        QTest::keyClicks(dlg.VatFrame->AFASzaz[0], QStringLiteral("27"));
        press(Qt::Key_Return);
        QVERIFY(dlg.VatFrame->BruttoOssz[0]->hasFocus());
        QTest::keyClicks(dlg.VatFrame->BruttoOssz[0], QStringLiteral("1270"));
        press(Qt::Key_Return);
        QCOMPARE(dlg.VatFrame->NettoOssz[0]->GetAsCurrency(), Money::fromInt(1000));
        QCOMPARE(dlg.VatFrame->AFAOssz[0]->GetAsCurrency(), Money::fromInt(270));
        press(Qt::Key_PageDown);   // to the postings: the proposal
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        for (int i = 0; i < 2; ++i) {
            const QStringList p = proposed[i].split(u'/');
            QCOMPARE(dlg.KontirFrame->Rows[i].Tartozik->text(), p[0]);
            QCOMPARE(dlg.KontirFrame->Rows[i].Kovetel->text(), p[1]);
            QCOMPARE(dlg.KontirFrame->Rows[i].Osszeg->GetAsCurrency(), Money::fromInt(p[2].toLongLong()));
        }
        press(Qt::Key_PageDown);   // store
        QCOMPARE(f.seam.messageNumbers(), messages);
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));

        QCOMPARE(v.header().AFADATUM, Day);
        QCOMPARE(v.header().FIZETHATAR, Day);   // the partner came after the voucher date
        QString number;
        QVERIFY(SaveWithNextNumber(v, &number));
        const QVariantList key{2004, journal, number};
        const QString voucher = QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?");
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"),
                         voucher + QStringLiteral(" AND SZAMLASZAM='SZLA-7' AND PARTNER='P1' AND FIZETESMOD=1 "
                                                  "AND MEGJEGYZ1='Junius' AND FIZETENDO=12700000"),
                         key),
                 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"), voucher + QStringLiteral(" AND BRUTTO=12700000 AND NETTO=10000000"), key), 1);
        for (const QString &line : proposed) {
            const QStringList p = line.split(u'/');
            QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                             voucher + QStringLiteral(" AND TARTOZIK=? AND KOVETEL=? AND FORINTOSSZ=? AND PARTNER='P1'"),
                             key + QVariantList{p[0], p[1], p[2].toLongLong() * 10000}),
                     1);
        }
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"), voucher, key), 2);
    }

    // A euro invoice typed by keys in the currency view: each VAT line of EUR 1,000.00 gross at
    // 25 % (net 800.00, VAT 200.00) is converted by the journal's rate mode, and the proposed
    // postings keep those forint amounts to the store, whatever rate the posting panel would
    // take for a line of its own. Gross forints G = 1000 x rate; net = G / 1.25; VAT = G - net:
    //   mode 0 (buying 391.17):    G 391,170  net 312,936  VAT 78,234
    //   mode 1 (central 393.00):   G 393,000  net 314,400  VAT 78,600
    //   mode 2 (valuation 394.20): G 394,200  net 315,360  VAT 78,840
    // A self-assessed set (EU goods 605 and domestic reverse charge 612 on one line, a service
    // from a member state as 632 + 633 on two) proposes the deductible net on TETEL1 and the VAT
    // twice without accounts, each of the whole VAT once (not halved when stated once); the
    // bookkeeper completes them as 466 debit and 467 credit. No 2043 / 2044 on any of them.
    void currencyInvoiceKeepsItsForints_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("rateMode");
        QTest::addColumn<QStringList>("types");   // the VAT type of each line typed
        QTest::addColumn<QStringList>("stored");  // debit/credit/forint/EUR of each posting line
        QTest::addColumn<int>("gross");           // EUR typed as each VAT line's gross
        QTest::newRow("sale, buying rate") << "VD" << 0 << QStringList{"501"}
                                           << QStringList{"3152/921/312936/800", "3152/467/78234/200"} << 1000;
        // A credit note of EUR 1,000.00: the same amounts, the sides exchanged.
        QTest::newRow("credit note, buying rate") << "VD" << 0 << QStringList{"501"}
                                                  << QStringList{"921/3152/312936/800", "467/3152/78234/200"} << -1000;
        QTest::newRow("sale, central bank rate") << "VD" << 1 << QStringList{"501"}
                                                 << QStringList{"3152/921/314400/800", "3152/467/78600/200"} << 1000;
        QTest::newRow("sale, valuation rate") << "VD" << 2 << QStringList{"501"}
                                              << QStringList{"3152/921/315360/800", "3152/467/78840/200"} << 1000;
        QTest::newRow("purchase, buying rate") << "SZD" << 0 << QStringList{"601"}
                                               << QStringList{"529/4542/312936/800", "466/4542/78234/200"} << 1000;
        QTest::newRow("purchase, valuation rate") << "SZD" << 2 << QStringList{"601"}
                                                  << QStringList{"529/4542/315360/800", "466/4542/78840/200"} << 1000;
        QTest::newRow("EU goods on one line") << "SZD" << 0 << QStringList{"605"}
                                              << QStringList{"529/4542/312936/800", "466//78234/200", "/467/78234/200"} << 1000;
        QTest::newRow("reverse charge on one line, central bank rate")
            << "SZD" << 1 << QStringList{"612"} << QStringList{"529/4542/314400/800", "466//78600/200", "/467/78600/200"} << 1000;
        // Two lines of 200.00 VAT (2 x 78,234 forints) state one VAT twice: halved.
        QTest::newRow("EU service on two lines") << "SZD" << 0 << QStringList{"632", "633"}
                                                 << QStringList{"529/4542/312936/800", "466//78234/200", "/467/78234/200"} << 1000;
    }
    void currencyInvoiceKeepsItsForints()
    {
        QFETCH(QString, journal); QFETCH(int, rateMode); QFETCH(QStringList, types); QFETCH(QStringList, stored);
        QFETCH(int, gross);
        VoucherFixture f;
        QVERIFY(f.opened);
        addEuroPartnerAndRates(f);
        NewCurrencyInvoice invoice(f, journal, rateMode);
        TBizonylat_A_Dlg &dlg = invoice.dlg;
        QVERIFY(showActive(dlg));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        QTest::keyClicks(dlg.SzamlaSzamView, QStringLiteral("E-7"));
        press(Qt::Key_Return, 9);   // dates, deadline, payment method, notes, partner name: to its code
        QVERIFY(dlg.PartnerKodView->hasFocus());
        QTest::keyClicks(dlg.PartnerKodView, QStringLiteral("E1"));
        press(Qt::Key_Return);
        QCOMPARE(dlg.DevizaNemView->text(), QStringLiteral("EUR"));

        press(Qt::Key_PageDown);   // to the VAT lines, in euros
        for (int i = 0; i < types.size(); ++i) {
            QVERIFY(dlg.VatFrame->AFATipus[i]->hasFocus());
            QTest::keyClicks(dlg.VatFrame->AFATipus[i], types[i]);
            QCOMPARE(dlg.VatFrame->AFATipus[i]->GetAsInteger(), types[i].toInt());
            press(Qt::Key_Return, 2);   // the type's rate of 25 %
            QVERIFY(dlg.VatFrame->BruttoOssz[i]->hasFocus());
            QTest::keyClicks(dlg.VatFrame->BruttoOssz[i], QString::number(gross));
            press(Qt::Key_Return);
            QCOMPARE(dlg.VatFrame->NettoOssz[i]->GetAsCurrency(), Money::fromInt(gross / 5 * 4));
            QCOMPARE(dlg.VatFrame->AFAOssz[i]->GetAsCurrency(), Money::fromInt(gross / 5));
            // On through the line's fields to the next line's type.
            for (int k = 0; i + 1 < types.size() && k < 8 && !dlg.VatFrame->AFATipus[i + 1]->hasFocus(); ++k)
                press(Qt::Key_Return);
        }
        press(Qt::Key_PageDown);   // to the postings: the proposal
        TKontirKep_A *k = dlg.KontirFrame;
        QVERIFY(k->Rows[0].Osszeg->hasFocus());
        if (stored.size() > 2) {   // the two VAT lines of a self-assessed set get their accounts
            k->Rows[1].Tartozik->setFocus();
            QTest::keyClicks(k->Rows[1].Tartozik, QStringLiteral("466"));
            k->Rows[2].Kovetel->setFocus();
            QTest::keyClicks(k->Rows[2].Kovetel, QStringLiteral("467"));
            press(Qt::Key_Return);
        }
        const QString number = invoice.storeByPgDn(f);
        QVERIFY(!number.isEmpty());
        QCOMPARE(storedPostings(f, {2004, journal, number}), stored);
    }

    // A proposed posting of a euro sale whose currency amount the bookkeeper changes has its
    // forints worked again at the journal's central bank rate 393.00, a half forint away from
    // zero; the VAT line left alone keeps its 78,600 (EUR 200.00 x 393):
    //   700.50 x 393 = 275,296.5 -> 275,297 (halves to even would give 275,296)
    //   700.49 x 393 = 275,292.57 -> 275,293
    void editedProposalConvertedAgain_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("foreign");   // ten-thousandths of a euro
        QTest::addColumn<qint64>("forint");
        QTest::newRow("half a forint") << "700,50" << qint64(7005000) << qint64(275297);
        QTest::newRow("below the half") << "700,49" << qint64(7004900) << qint64(275293);
    }
    void editedProposalConvertedAgain()
    {
        QFETCH(QString, typed); QFETCH(qint64, foreign); QFETCH(qint64, forint);
        VoucherFixture f;
        QVERIFY(f.opened);
        addEuroPartnerAndRates(f);
        NewCurrencyInvoice invoice(f, QStringLiteral("VD"), 1);
        TBizonylat_A_Dlg &dlg = invoice.dlg;
        QVERIFY(showActive(dlg));
        typeEuroSale(dlg, QStringLiteral("E-8"), {QStringLiteral("1000")});
        press(Qt::Key_PageDown);   // the proposal: 800.00 revenue, 200.00 VAT
        TKontirKep_A *k = dlg.KontirFrame;
        QVERIFY(k->Rows[0].Osszeg->hasFocus());
        QCOMPARE(k->Rows[0].Osszeg->GetAsCurrency(), Money::fromInt(800));
        k->Rows[0].Osszeg->selectAll();
        QTest::keyClicks(k->Rows[0].Osszeg, typed);
        press(Qt::Key_Down);
        press(Qt::Key_Down);   // over the VAT line, left as it is
        const TBizonylatTetelRecord edited = k->Logic().Buffer().Get(0), vat = k->Logic().Buffer().Get(1);
        QCOMPARE(edited.DEVIZAOSSZ.units(), foreign);
        QCOMPARE(edited.FORINTOSSZ, Money::fromInt(forint));
        QCOMPARE(vat.DEVIZAOSSZ, Money::fromInt(200));
        QCOMPARE(vat.FORINTOSSZ, Money::fromInt(78600));
    }

    // The final invoice of a euro sale whose advance of EUR 1,000.00 gross was invoiced before:
    // EUR 3,000.00 gross at 25 % with the advance taken off as a line of EUR -1,000.00 gross, at
    // the central bank rate 393.00. By hand:
    //   3,000.00: net 2,400.00, VAT 600.00; 1,179,000 Ft, net 943,200, VAT 235,800
    //  -1,000.00: net  -800.00, VAT -200.00; -393,000 Ft, net -314,400, VAT -78,600
    //   due: EUR 2,000.00 = 786,000 Ft; revenue 628,800 Ft (EUR 1,600.00), VAT 157,200 Ft (EUR 400.00)
    void finalInvoiceAfterAnAdvance()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        addEuroPartnerAndRates(f);
        NewCurrencyInvoice invoice(f, QStringLiteral("VD"), 1);
        TBizonylat_A_Dlg &dlg = invoice.dlg;
        QVERIFY(showActive(dlg));
        typeEuroSale(dlg, QStringLiteral("E-9"), {QStringLiteral("3000"), QStringLiteral("-1000")});
        QCOMPARE(dlg.VatFrame->NettoOssz[1]->GetAsCurrency(), Money::fromInt(-800));
        QCOMPARE(dlg.VatFrame->AFAOssz[1]->GetAsCurrency(), Money::fromInt(-200));
        press(Qt::Key_PageDown);
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        // The advance's line has no template of its own: the bookkeeper takes the revenue back on it.
        TKontirKep_A *k = dlg.KontirFrame;
        QCOMPARE(k->Logic().Buffer().Get(1).FORINTOSSZ, Money::fromInt(314400));
        QCOMPARE(k->Logic().Buffer().Get(1).DEVIZAOSSZ, Money::fromInt(800));
        k->Rows[1].Tartozik->setFocus();
        QTest::keyClicks(k->Rows[1].Tartozik, QStringLiteral("921"));
        k->Rows[1].Kovetel->setFocus();
        QTest::keyClicks(k->Rows[1].Kovetel, QStringLiteral("3152"));
        press(Qt::Key_Return);
        const QString number = invoice.storeByPgDn(f);
        QVERIFY(!number.isEmpty());
        const QVariantList key{2004, QStringLiteral("VD"), number};
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"),
                         QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND BRUTTO=11790000000 AND NETTO=9432000000 "
                                        "AND DEVBRUTTO=30000000 AND DEVNETTO=24000000"), key), 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"),
                         QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND BRUTTO=-3930000000 AND NETTO=-3144000000 "
                                        "AND DEVBRUTTO=-10000000 AND DEVNETTO=-8000000"), key), 1);
        // Whatever lines the proposal made, the partner owes 786,000 Ft (EUR 2,000.00) net of
        // its credits, the revenue 628,800 Ft and the VAT 157,200 Ft.
        const auto sumOn = [&](const char *column, const char *account, const char *what) {
            return f.db().scalar(QStringLiteral("SELECT coalesce(sum(%1), 0) / 10000 FROM main.BizonylatTetelek WHERE EV=? AND NAPLOJEL=? "
                                                "AND BIZONYSZAM=? AND %2='%3'").arg(QLatin1String(what), QLatin1String(column), QLatin1String(account)),
                                 key).toLongLong();
        };
        QCOMPARE(sumOn("TARTOZIK", "3152", "FORINTOSSZ") - sumOn("KOVETEL", "3152", "FORINTOSSZ"), 786000);
        QCOMPARE(sumOn("TARTOZIK", "3152", "DEVIZAOSSZ") - sumOn("KOVETEL", "3152", "DEVIZAOSSZ"), 2000);
        QCOMPARE(sumOn("KOVETEL", "921", "FORINTOSSZ") - sumOn("TARTOZIK", "921", "FORINTOSSZ"), 628800);
        QCOMPARE(sumOn("KOVETEL", "467", "FORINTOSSZ") - sumOn("TARTOZIK", "467", "FORINTOSSZ"), 157200);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND FIZETENDO=20000000"), key), 1);
    }

    // A stored forint invoice (1270 gross: postings 1000 and 270) whose currency is changed to
    // euros keeps its value in forints: its currency amounts are worked from the forints at
    // the journal's valuation rate 394.20 (in cents): 1000 / 394.2 = 2.5368 -> 2.54,
    // 270 / 394.2 = 0.6849 -> 0.68, payable 3.22 EUR. Changed back, the forints are the
    // currency amounts again; either way the forints stored are the ones typed.
    void currencyChangedKeepsTheValue_data()
    {
        QTest::addColumn<QStringList>("currencies");   // typed one after the other
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<qint64>("payable");   // FIZETENDO in ten-thousandths
        QTest::newRow("to euros") << QStringList{"EUR"} << QStringList{"3111/911/1000/2.54", "3111/467/270/0.68"}
                                  << qint64(32200);
        QTest::newRow("to euros and back") << QStringList{"EUR", "HUF"}
                                           << QStringList{"3111/911/1000/1000", "3111/467/270/270"} << qint64(12700000);
        // On from euros to dollars (300.00 in every column): 1000 / 300 = 3.3333 -> 3.33,
        // 270 / 300 = 0.90, 1270 / 300 = 4.2333 -> 4.23; the forints still the ones typed.
        QTest::newRow("to euros, then dollars") << QStringList{"EUR", "USD"}
                                                << QStringList{"3111/911/1000/3.33", "3111/467/270/0.9"} << qint64(42300);
    }
    void currencyChangedKeepsTheValue()
    {
        QFETCH(QStringList, currencies); QFETCH(QStringList, stored); QFETCH(qint64, payable);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        addEuroPartnerAndRates(f);
        QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                            "VALUES ('USD', 'Dollár', 1, 3000000, 3000000, 3000000, 3000000, '2004-06-10')"));
        const TNaploRecord j = journalOf(QStringLiteral("V"));
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, true);
        QVERIFY(v.Save());
        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, 1, nullptr);
        QVERIFY(showActive(dlg));
        for (const QString &currency : currencies) {
            dlg.DevizaNemView->setFocus();
            dlg.DevizaNemView->selectAll();
            QTest::keyClicks(dlg.DevizaNemView, currency);
            press(Qt::Key_Return);
            QCOMPARE(dlg.DevizaNemView->text(), currency);
        }
        dlg.FocusPostingFrame();
        f.seam.clear();
        press(Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QTRY_VERIFY(!dlg.isVisible());
        const QVariantList key{2004, QStringLiteral("V"), v.header().BIZONYSZAM};
        QVERIFY(v.SaveReplacing(2004, QStringLiteral("V"), v.header().BIZONYSZAM));
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND DEVIZANEM=? AND FIZETENDO=?"),
                         key + QVariantList{currencies.last(), payable}),
                 1);
        QCOMPARE(storedPostings(f, key), stored);
        // The VAT line likewise: 1270 / 394.2 = 3.2217 -> 3.22 EUR gross, net 2.54, its forints kept.
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"),
                         QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND BRUTTO=12700000 AND NETTO=10000000 "
                                        "AND DEVBRUTTO=?"),
                         key + QVariantList{payable}),
                 1);
    }

    // A line whose type carries its rate on the line (99) has its own net and VAT in the
    // currency: its forints are its gross and its net each converted, the VAT what is left;
    // nothing is worked from a rate of 99 %. By hand:
    //   USD advance 524, central bank rate 358.00 (mode 1): 1,270.00 x 358 = 454,660;
    //     1,000.00 x 358 = 358,000; VAT 96,660
    //   CHF reverse charge 510, valuation rate 415.50 (mode 2): 2,345.67 x 415.50
    //     = 974,625.885 -> 974,626 gross and net, VAT 0
    void lineCarryingItsRateConverted_data()
    {
        QTest::addColumn<int>("rateMode");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("typed");      // gross, net, VAT in the currency
        QTest::addColumn<QList<qint64>>("forints");  // gross, net, VAT stored
        QTest::newRow("USD advance, rate on the line") << 1 << "U1" << "524" << QStringList{"1270", "1000", "270"}
                                                       << QList<qint64>{454660, 358000, 96660};
        QTest::newRow("CHF reverse charge") << 2 << "C1" << "510" << QStringList{"2345,67", "2345,67", "0"}
                                            << QList<qint64>{974626, 974626, 0};
    }
    void lineCarryingItsRateConverted()
    {
        QFETCH(int, rateMode); QFETCH(QString, partner); QFETCH(QString, type); QFETCH(QStringList, typed);
        QFETCH(QList<qint64>, forints);
        VoucherFixture f;
        QVERIFY(f.opened);
        addOtherCurrencies(f);
        NewCurrencyInvoice invoice(f, QStringLiteral("VD"), rateMode);
        TBizonylat_A_Dlg &dlg = invoice.dlg;
        QVERIFY(showActive(dlg));
        typeHeader(dlg, QStringLiteral("A-1"), partner);
        QTest::keyClicks(dlg.VatFrame->AFATipus[0], type);
        press(Qt::Key_Return, 2);   // the type's rate, 99
        QCOMPARE(dlg.VatFrame->AFASzaz[0]->GetAsCurrency(), Money::fromInt(99));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(QApplication::focusWidget(), typed[i]);
            press(Qt::Key_Return);
        }
        press(Qt::Key_PageDown);   // the lines converted; the proposal
        const QString number = invoice.storeByPgDn(f);
        QVERIFY(!number.isEmpty());
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"),
                         QStringLiteral("EV=2004 AND NAPLOJEL='VD' AND BIZONYSZAM=? AND BRUTTO=? AND NETTO=? AND AFAOSSZEG=?"),
                         {number, forints[0] * 10000, forints[1] * 10000, forints[2] * 10000}),
                 1);
    }

    // A euro sale in a rate-mode-0 journal changed to dollars (buying 350.00, selling 360.00):
    // every line keeps its forints and takes its dollars at the buying rate the VAT lines use,
    // the postings those of the VAT line, as a fresh proposal makes them. By hand:
    //   EUR 127.00 x 391.17 = 49,678.59 -> 49,679 Ft; net 49,679 / 1.25 = 39,743.2 -> 39,743;
    //   VAT 9,936
    //   in dollars: 49,679 / 350 = 141.94; 39,743 / 350 = 113.5514 -> 113.55; VAT 28.39;
    //   payable 141.94 (at the selling rate the postings would make 110.40 + 27.60 = 138.00)
    // The same whether the euros were proposed (and so converted) before the currency changed,
    // or the header was reached from the VAT lines by PgUp with the euros still as typed.
    void changedCurrencyOneRateForEveryLine_data()
    {
        QTest::addColumn<bool>("proposedFirst");
        QTest::addColumn<bool>("byPartner");
        QTest::newRow("after the proposal") << true << false;
        QTest::newRow("from the VAT lines by PgUp") << false << false;
        // The code of the dollar partner U1 typed over the euro partner's: the currency follows
        // the partner, and the lines follow the currency as when it is typed.
        QTest::newRow("partner typed over, after the proposal") << true << true;
        QTest::newRow("partner typed over, from the VAT lines by PgUp") << false << true;
    }
    void changedCurrencyOneRateForEveryLine()
    {
        QFETCH(bool, proposedFirst); QFETCH(bool, byPartner);
        VoucherFixture f;
        QVERIFY(f.opened);
        addEuroPartnerAndRates(f);
        addOtherCurrencies(f);
        NewCurrencyInvoice invoice(f, QStringLiteral("VD"), 0);
        TBizonylat_A_Dlg &dlg = invoice.dlg;
        QVERIFY(showActive(dlg));
        typeEuroSale(dlg, QStringLiteral("E-10"), {QStringLiteral("127")});
        if (proposedFirst) {
            press(Qt::Key_PageDown);   // the proposal in euros
            QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        } else {
            press(Qt::Key_PageUp);   // back to the header
            QVERIFY(!dlg.VatFrame->isAncestorOf(QApplication::focusWidget()));
        }
        QLineEdit *field = byPartner ? dlg.PartnerKodView : dlg.DevizaNemView;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, byPartner ? QStringLiteral("U1") : QStringLiteral("USD"));
        press(Qt::Key_Return);
        QCOMPARE(dlg.DevizaNemView->text(), QStringLiteral("USD"));
        // The totals row shows the dollars at once.
        QCOMPARE(dlg.VatFrame->BruttoOsszes->text().trimmed(), QStringLiteral("141,94"));
        QCOMPARE(dlg.VatFrame->NettoOsszes->text().trimmed(), QStringLiteral("113,55"));
        if (proposedFirst) {
            dlg.FocusPostingFrame();
        } else {
            dlg.FocusVatFrame();
            press(Qt::Key_PageDown);   // the proposal, now in dollars
            QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        }
        const QString number = invoice.storeByPgDn(f);
        QVERIFY(!number.isEmpty());
        const QVariantList key{2004, QStringLiteral("VD"), number};
        QCOMPARE(storedPostings(f, key), (QStringList{"3152/921/39743/113.55", "3152/467/9936/28.39"}));
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"),
                         QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND DEVIZANEM='USD' AND FIZETENDO=1419400"), key),
                 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"),
                         QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND BRUTTO=496790000 AND NETTO=397430000 "
                                        "AND DEVBRUTTO=1419400 AND DEVNETTO=1135500 AND DEVAFAOSSZ=283900"),
                         key),
                 1);
    }

    // A euro sale of EUR 1,000 in a rate-mode-0 journal (buying 391.17: 391,170 Ft; net
    // 391,170 / 1.25 = 312,936, VAT 78,234) taken to dollars by typing the currency, typing the
    // partner's code or picking the partner (F2): the dollar rate of the day is taken as it is;
    // when the dollar's only row is the one on the empty date naming it (every rate 1.0000, no
    // rate) the day's rate is asked for. Esc keeps the euros and every figure; a rate (buying
    // 350.00, on the day or given) converts the forints: 391,170 / 350 = 1,117.6286 -> 1,117.63,
    // net 312,936 / 350 = 894.1029 -> 894.10, VAT 223.53.
    void currencyWithoutRateAskedFor_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("dollar");
        QTest::addColumn<QString>("currency");   // stored
        QTest::addColumn<qint64>("payable");     // FIZETENDO in ten-thousandths
        QTest::addColumn<QStringList>("stored");
        const QStringList euros{"3152/921/312936/800", "3152/467/78234/200"};
        const QStringList dollars{"3152/921/312936/894.1", "3152/467/78234/223.53"};
        const std::pair<CurrencyFrom, const char *> froms[] = {
            {CurrencyFrom::Typed, "currency typed"}, {CurrencyFrom::PartnerTyped, "partner typed"},
            {CurrencyFrom::PartnerPicked, "partner picked"}};
        const std::pair<DollarRate, const char *> rates[] = {
            {DollarRate::OnTheDay, "rate on the day"}, {DollarRate::OnlyPlaceholderGiven, "no rate, given"},
            {DollarRate::OnlyPlaceholderEsc, "no rate, Esc"}};
        for (const auto &[from, fromName] : froms)
            for (const auto &[rate, rateName] : rates) {
                const bool esc = rate == DollarRate::OnlyPlaceholderEsc;
                QTest::addRow("%s, %s", fromName, rateName)
                    << int(from) << int(rate) << QString::fromLatin1(esc ? "EUR" : "USD")
                    << qint64(esc ? 10000000 : 11176300) << (esc ? euros : dollars);
            }
    }
    void currencyWithoutRateAskedFor()
    {
        QFETCH(int, from); QFETCH(int, dollar); QFETCH(QString, currency); QFETCH(qint64, payable);
        QFETCH(QStringList, stored);
        VoucherFixture f;
        QVERIFY(f.opened);
        addEuroPartnerAndRates(f);
        // The dollar has only the template's row on the empty date.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT group_concat(DATUM || '/' || VETELI) FROM main.Devizak WHERE DEVIZANEM='USD'"))
                     .toString(),
                 QStringLiteral("1980-01-01/10000"));
        if (DollarRate(dollar) == DollarRate::OnTheDay)
            QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                                "VALUES ('USD', 'Dollár', 1, 3500000, 3600000, 3580000, 3550000, '2004-06-10')"));
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "U1"}, {"TELEPHELY", 0}, {"NEV", "Delta Inc."}, {"FIZETESIDO", 8}, {"FIZETESMOD", 2},
                        {"DEVIZANEM", "USD"}}));
        QList<QDate> asked;
        const bool given = DollarRate(dollar) != DollarRate::OnlyPlaceholderEsc;
        const TExchangeRatePrompt previous = SetExchangeRatePrompt([&](TDevizaRecord &r, int) {
            asked << r.DATUM;
            r.VETELI = Money::fromInt(350);
            r.ELADASI = Money::fromInt(360);
            r.MNB = Money::fromInt(358);
            r.ERTEKELESI = Money::fromInt(355);
            return given;
        });
        NewCurrencyInvoice invoice(f, QStringLiteral("VD"), 0);
        TBizonylat_A_Dlg &dlg = invoice.dlg;
        QVERIFY(showActive(dlg));
        typeEuroSale(dlg, QStringLiteral("E-11"), {QStringLiteral("1000")});
        press(Qt::Key_PageDown);   // the proposal in euros
        if (CurrencyFrom(from) == CurrencyFrom::PartnerPicked) {
            // F2 on the partner's name; the list is searched by the name typed into it.
            dlg.PartnerNevView->setFocus();
            auto pick = answerModal<TPartnerFM>([](TPartnerFM *list) {
                QVERIFY(settle(list));
                typeText(list->Grid, QStringLiteral("Delta"));
                QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Delta Inc."));
                QTest::keyClick(list->Grid, Qt::Key_Return);
            });
            QTRY_VERIFY(dlg.PartnerNevView->hasFocus());
            press(Qt::Key_F2);
            QVERIFY(pick.seen());
            QCOMPARE(dlg.PartnerKodView->text(), QStringLiteral("U1"));
            QVERIFY(activate(&dlg));
        } else {
            const bool byPartner = CurrencyFrom(from) == CurrencyFrom::PartnerTyped;
            QLineEdit *field = byPartner ? dlg.PartnerKodView : dlg.DevizaNemView;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, byPartner ? QStringLiteral("U1") : QStringLiteral("USD"));
            press(Qt::Key_Return);
        }
        QCOMPARE(asked, DollarRate(dollar) == DollarRate::OnTheDay ? QList<QDate>{} : QList<QDate>{Day});
        QCOMPARE(dlg.DevizaNemView->text(), currency);
        QVERIFY(dlg.ArfolyamView->text().contains(given ? QStringLiteral("350,00 USD") : QStringLiteral("391,17 EUR")));
        dlg.FocusPostingFrame();
        const QString number = invoice.storeByPgDn(f);
        SetExchangeRatePrompt(previous);
        QVERIFY(!number.isEmpty());
        const QVariantList key{2004, QStringLiteral("VD"), number};
        QCOMPARE(storedPostings(f, key), stored);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND DEVIZANEM=? AND FIZETENDO=?"),
                         key + QVariantList{currency, payable}),
                 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatAFAK"),
                         QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND BRUTTO=3911700000 AND NETTO=3129360000"), key),
                 1);
    }

    // Keys typed ahead reach their fields in order: the type code, Enter to the rate, Enter to
    // the gross, the amount and Enter, all pressed before the program looked at any of them
    // (through the window manager, as a bookkeeper types without looking), for types of every
    // kind: a plain rate, a rate on the line, 0 %, a purchase that warns about its rate row.
    void typedAheadReachesTheNextField_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("type");
        QTest::newRow("sale 25 %") << "V" << "501";
        QTest::newRow("advance, rate on the line") << "V" << "524";
        QTest::newRow("0 %") << "V" << "512";
        QTest::newRow("reverse charge") << "V" << "510";
        QTest::newRow("purchase 25 %") << "SZ" << "601";
        QTest::newRow("EU goods") << "SZ" << "605";
        QTest::newRow("pre-accession code replaced") << "SZ" << "201";
    }
    void typedAheadReachesTheNextField()
    {
        QFETCH(QString, journal); QFETCH(QString, type);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        const TNaploRecord j = journalOf(journal);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, false);
        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, 2, nullptr);
        QVERIFY(showActive(dlg));
        typeHeader(dlg, QStringLiteral("T-1"), QStringLiteral("P1"));
        dlg.VatFrame->AFATipus[0]->selectAll();
        // Every key before any is looked at.
        const char *names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        const auto digits = [&](const QString &text) {
            for (QChar c : text) QVERIFY(pressKeyAsUser(Qt::Key(Qt::Key_0 + c.digitValue()), names[c.digitValue()]));
        };
        digits(type);
        QVERIFY(pressKeyAsUser(Qt::Key_Return, "Return"));
        QVERIFY(pressKeyAsUser(Qt::Key_Return, "Return"));
        digits(QStringLiteral("1270"));
        QVERIFY(pressKeyAsUser(Qt::Key_Return, "Return"));
        QTRY_VERIFY(dlg.VatFrame->NettoOssz[0]->hasFocus());
        QCOMPARE(dlg.VatFrame->AFATipus[0]->GetAsInteger() % 100, type.toInt() % 100);
        QCOMPARE(dlg.VatFrame->BruttoOssz[0]->GetAsCurrency(), Money::fromInt(1270));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
    }

    // A new invoice that comes back to its dialog with its proposed postings (the store was
    // refused, say by No to a question) is not proposed again on entering the postings: its
    // two lines stay two, the voucher balances and is not booked twice.
    void postingsProposedOnce()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        const TNaploRecord j = journalOf(QStringLiteral("V"));
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, true);
        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, 2, nullptr);
        QVERIFY(showActive(dlg));
        dlg.FocusPostingFrame();
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(linesWithAmounts(dlg.KontirFrame->Logic().Buffer()), 2);
        f.seam.clear();
        press(Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(linesWithAmounts(v.postingLines()), 2);
    }

    // A stored invoice changed before PgDn in its postings: the messages in the checks' order,
    // the focus where they put it, the dialog open and nothing stored.
    void storeRefused_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<QString>("focus");
        QTest::newRow("missing partner") << "V" << "partner" << QList<int>{2005} << "PartnerNevView";
        QTest::newRow("closed month") << "V" << "closed" << QList<int>{3151} << "TeljesitesKelt";
        QTest::newRow("supplier VAT date before fulfilment") << "SZ" << "vatdate" << QList<int>{2033} << "AFADatumView";
        QTest::newRow("VAT lines disagree with the postings") << "V" << "vat" << QList<int>{2043} << "Osszeg1";
        QTest::newRow("unbalanced") << "V" << "unbalanced" << QList<int>{6005} << "Osszeg1";
        QTest::newRow("customer account on a supplier journal") << "SZ" << "kind" << QList<int>{2049} << "Osszeg1";
    }
    void storeRefused()
    {
        QFETCH(QString, journal); QFETCH(QString, change); QFETCH(QList<int>, messages); QFETCH(QString, focus);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        if (change == u"closed") {
            TIdoszakZarasok locks(QStringLiteral("Dat001/"));
            locks.Load(2004);
            locks.SetMonth(6, true);
            QVERIFY(locks.Save(TDataChange::LockVouchers));
        }
        const TNaploRecord j = journalOf(journal);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, true);
        TBizonylatFejRecord h = v.header();
        if (change == u"partner") h.PARTNER.clear();
        if (change == u"vatdate") h.AFADATUM = Day.addDays(-1);
        v.SetHeader(h);
        TKontirBuffer postings = v.postingLines();
        TBizonylatTetelRecord second = postings.Get(1);
        if (change == u"vat") second.FORINTOSSZ = Money::fromInt(200);
        if (change == u"unbalanced") second.KOVETEL.clear();
        if (change == u"kind") second.TARTOZIK = QStringLiteral("3111");
        postings.Put(1, second);
        v.SetPostingLines(postings);
        const int storedBefore = f.count(QStringLiteral("BizonylatFej"));

        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, 1, nullptr);
        QVERIFY(showActive(dlg));
        dlg.FocusPostingFrame();
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        f.seam.clear();
        f.seam.messageAnswers << 7 << 7;   // No to the questions
        press(Qt::Key_PageDown);
        QCOMPARE(f.seam.messageNumbers(), messages);
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(f.count(QStringLiteral("BizonylatFej")), storedBefore);
    }

    // An invoice number already used in the journal's year is told (2011) when the field is left;
    // the same number on the voucher being edited is not.
    void takenInvoiceNumberTold_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("new voucher") << 2 << QList<int>{2011};
        QTest::newRow("the stored voucher itself") << 1 << QList<int>{};
    }
    void takenInvoiceNumberTold()
    {
        QFETCH(int, mode); QFETCH(QList<int>, messages);
        VoucherFixture f;
        QVERIFY(f.opened);
        addPartner(f);
        const TNaploRecord j = journalOf(QStringLiteral("V"));
        TBizonylat stored(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(stored, j, true);
        QVERIFY(stored.Save());
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        prepare(v, j, mode == 1);
        TBizonylat_A_Dlg dlg(v, j.KEPTIPUS, mode, nullptr);
        QVERIFY(showActive(dlg));
        QTRY_VERIFY(dlg.SzamlaSzamView->hasFocus());
        if (mode == 2) QTest::keyClicks(dlg.SzamlaSzamView, QStringLiteral("SZLA-1"));
        QCOMPARE(dlg.SzamlaSzamView->text(), QStringLiteral("SZLA-1"));
        f.seam.clear();
        press(Qt::Key_Return);
        QCOMPARE(f.seam.messageNumbers(), messages);
        QVERIFY(dlg.isVisible());
    }
};

QTEST_MAIN(TestInvoiceDlg)
#include "tst_invoicedlg.moc"
