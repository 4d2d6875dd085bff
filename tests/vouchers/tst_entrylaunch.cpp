// Voucher entry as the menu runs it, by keys: the year-and-journal prompt, the entry dialog of
// the journal's kind with the stored rows checked (new with the AutoUjTetel loop, edit, storno,
// delete), an itemised opening through the dispatcher, a voucher opened by the document number
// a sibling program knows it by.
#include "../masterdata/registerfixture.h"
#include "controls/maskededit.h"
#include "controls/variantedit.h"
#include "masterdata/naplo.h"
#include "shell/settings.h"
#include "storedvoucher.h"
#include "vouchers/afakep.h"
#include "controls/dateedit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/bizonylatbdlg.h"
#include "vouchers/bizonylatcdlg.h"
#include "vouchers/bizonylatn1dlg.h"
#include "vouchers/bizonylatqsfm.h"
#include "vouchers/kontirframe.h"
#include "vouchers/entrydialogs.h"
#include "vouchers/kontirkep.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// The prompt answered: the year and journal typed, PgDn.
void typePrompt(TPreBizonylatDlg *dlg, const QString &year, const QString &journal)
{
    QVERIFY(settle(dlg));
    QVERIFY(dlg->NaploJelView->hasFocus());
    QTest::keyClick(dlg->NaploJelView, Qt::Key_Up);
    typeText(dlg->EvView, year);
    QTest::keyClick(dlg->EvView, Qt::Key_Return);
    typeText(dlg->NaploJelView, journal);
    QTest::keyClick(dlg->NaploJelView, Qt::Key_PageDown);
}

[[nodiscard]] ModalAnswer answerPrompt(const QString &year, const QString &journal)
{
    return answerModal<TPreBizonylatDlg>([year, journal](TPreBizonylatDlg *dlg) { typePrompt(dlg, year, journal); });
}

// Keys to whatever has the focus in the active dialog.
void keys(Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        QTest::keyClick(w, key);
    }
}
void typed(const QString &text)
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    typeText(w, text);
}

// The prompt answered with the journal, then left with Esc the next time (the AutoUjTetel
// loop asks again after a stored voucher).
[[nodiscard]] std::shared_ptr<ModalChain> promptThenLeave(const QString &journal)
{
    return answerChain<TPreBizonylatDlg>({[journal](TPreBizonylatDlg *dlg) { typePrompt(dlg, QStringLiteral("2004"), journal); },
                                           [](TPreBizonylatDlg *dlg) {
                                               QVERIFY(settle(dlg));
                                               QTest::keyClick(dlg->NaploJelView, Qt::Key_Escape);
                                           }});
}

int rows(VoucherFixture &f, const QString &table, const QString &number, const QString &where = QString(),
         const QString &journal = QStringLiteral("P"))
{
    return f.count(table, QStringLiteral("EV=2004 AND NAPLOJEL=? AND BIZONYSZAM=?") + (where.isEmpty() ? QString() : u' ' + where),
                   {journal, number});
}

// Enter until `target` has the focus.
void enterTo(QWidget *target)
{
    for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i) keys(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), target);
}

// The voucher date typed over the proposed one.
void typeDate(TDateEdit *date, const QString &digits)
{
    QCOMPARE(QApplication::focusWidget(), date);
    QTest::keyClick(date, Qt::Key_Home);
    typeText(date, digits);
}

// The number the journal gave the voucher stored last.
QString lastNumber() { return LoadLastVoucher().BizSzam; }

} // namespace

class TestEntryLaunch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_world = std::make_unique<VoucherFixture>();
        QVERIFY(m_world->opened);
        SetupData().AutoUjTetel = false;
    }
    void cleanup() { m_world.reset(); }

    // The prompt takes the typed journal of the typed year; F2 opens the year's journal list
    // and shows the chosen journal's name; a code of no journal opens the list instead of
    // closing.
    void promptChoosesJournal()
    {
        TNaploRecord journal;
        TNaplok::ClearRecord(journal);
        journal.NAPLOJEL = QStringLiteral("B");
        TPreBizonylatDlg dlg(journal);
        QCOMPARE(dlg.EvView->GetAsInteger(), QDate::currentDate().year());   // year 0: this year
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.NaploJelView->text(), QStringLiteral("B"));
        QTest::keyClick(dlg.NaploJelView, Qt::Key_Up);
        typeText(dlg.EvView, QStringLiteral("2004"));
        QTest::keyClick(dlg.EvView, Qt::Key_Down);

        auto pick = answerModal<TNaplokFM>([](TNaplokFM *list) {
            QVERIFY(settle(list));
            QCOMPARE(list->year(), 2004);
            QCOMPARE(list->cellText(list->currentRow(), 1).trimmed(), QStringLiteral("B"));
            QTest::keyClick(list->Grid, Qt::Key_Down);
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        QTest::keyClick(dlg.NaploJelView, Qt::Key_F2);
        QVERIFY(pick.seen());
        const QString chosen = dlg.NaploJelView->text();
        QVERIFY(chosen != QStringLiteral("B"));
        QVERIFY(!dlg.NaploNevView->text().isEmpty());

        // The name beside the code follows what is typed: none for a code of no journal.
        dlg.NaploJelView->selectAll();
        typeText(dlg.NaploJelView, QStringLiteral("qq"));
        QVERIFY(dlg.NaploNevView->text().isEmpty());
        auto list = rejectModal<TNaplokFM>();
        press(dlg.NaploJelView, Qt::Key_PageDown);
        QVERIFY(list.seen());
        QVERIFY(dlg.isVisible());

        dlg.NaploJelView->selectAll();
        typeText(dlg.NaploJelView, QStringLiteral("p"));
        QCOMPARE(dlg.NaploNevView->text(),
                 m_world->db().scalar(QStringLiteral("SELECT NAPLONEV FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='P'")).toString());
        QVERIFY(!dlg.NaploNevView->text().isEmpty());
        press(dlg.NaploJelView, Qt::Key_PageDown);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(journal.EV, int16_t(2004));
        QCOMPARE(journal.NAPLOJEL, QStringLiteral("P"));
        QCOMPARE(int(journal.KEPTIPUS), 3);
    }

    // An itemised opening from "Könyvelés": the partner code typed first, the dates after it,
    // no VAT line and no proposal, one customer line posted by hand against the opening account;
    // the rows stored with the header's partner on the line.
    void itemisedOpeningRoad()
    {
        VoucherFixture &f = *m_world;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        auto prompt = answerPrompt(QStringLiteral("2004"), QStringLiteral("NYV"));
        auto entry = answerModal<TBizonylat_N1_Dlg>([](TBizonylat_N1_Dlg *dlg) {
            QVERIFY(settle(dlg));
            QTRY_VERIFY(dlg->SzamlaSzamView->hasFocus());
            typed(QStringLiteral("SZLA-2003/17"));
            keys(Qt::Key_Return, 2);   // partner name, code
            QVERIFY(dlg->PartnerKodView->hasFocus());
            typed(QStringLiteral("p1"));
            keys(Qt::Key_Return, 2);   // site, voucher date
            QCOMPARE(dlg->PartnerNevView->text(), QStringLiteral("Alfa Kft."));
            typeDate(dlg->BizonylatKeltView, QStringLiteral("20040101"));
            keys(Qt::Key_Return, 2);   // deadline, fulfilment
            QVERIFY(dlg->TeljesitesKelt->hasFocus());
            typeDate(dlg->TeljesitesKelt, QStringLiteral("20031215"));
            keys(Qt::Key_Return);
            QCOMPARE(dlg->AFADatumView->AsDate(), QDate(2003, 12, 15));   // the VAT date follows
            keys(Qt::Key_PageDown, 2);   // the VAT lines, the postings: nothing proposed
            QVERIFY(dlg->KontirFrame->Rows[0].Osszeg->hasFocus());
            QVERIFY(dlg->KontirFrame->Rows[0].Tartozik->text().isEmpty());
            typed(QStringLiteral("1270"));
            keys(Qt::Key_Return);
            typed(QStringLiteral("3111"));
            keys(Qt::Key_Return);
            typed(QStringLiteral("491"));
            keys(Qt::Key_PageDown);   // store
        });
        QCOMPARE(RunVoucherEntry(), 1);
        QVERIFY(prompt.seen());
        QVERIFY(entry.seen());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2021});
        const QString number = lastNumber();
        QCOMPARE(rows(f, "BizonylatFej", number,
                      "AND SZAMLASZAM='SZLA-2003/17' AND PARTNER='P1' AND TELJESKELT='2003-12-15' AND FIZETENDO=12700000",
                      "NYV"),
                 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number, "AND TARTOZIK='3111' AND KOVETEL='491' AND PARTNER='P1' AND FORINTOSSZ=12700000",
                      "NYV"),
                 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number, QString(), "NYV"), 1);
        QCOMPARE(rows(f, "BizonylatAFAK", number, "AND (BRUTTO<>0 OR NETTO<>0)", "NYV"), 0);
    }

    // A cancelled prompt opens nothing.
    void cancelledPromptOpensNothing()
    {
        auto prompt = answerModal<TPreBizonylatDlg>([](TPreBizonylatDlg *dlg) {
            QVERIFY(settle(dlg));
            QTest::keyClick(dlg->NaploJelView, Qt::Key_Escape);
        });
        QCOMPARE(RunVoucherEntry(), 0);
        QVERIFY(m_world->seam.messages.isEmpty());
    }

    // A currency journal chosen in a company without the foreign-trade option: the prompt says
    // so (2026, the journal and its currency named) and stays open, and no entry dialog opens;
    // with the option set, the same journal opens its entry dialog.
    void currencyJournalNeedsForeignTrade()
    {
        VoucherFixture &f = *m_world;
        CompanyData().KulkerValtozat = false;
        auto prompt = answerModal<TPreBizonylatDlg>([&f](TPreBizonylatDlg *dlg) {
            typePrompt(dlg, QStringLiteral("2004"), QStringLiteral("VD"));
            QCOMPARE(f.seam.messageNumbers(), QList<int>{2026});
            QVERIFY(f.seam.messages[0].text.endsWith(QStringLiteral("( VD : EUR )")));
            QVERIFY(dlg->isVisible());
            QVERIFY(dlg->NaploJelView->hasFocus());
            QTest::keyClick(dlg->NaploJelView, Qt::Key_Escape);
        });
        QCOMPARE(RunVoucherEntry(), 0);
        QVERIFY(prompt.seen());

        f.seam.clear();
        CompanyData().KulkerValtozat = true;
        auto again = answerPrompt(QStringLiteral("2004"), QStringLiteral("VD"));
        auto entry = rejectModal<TBizonylat_A_Dlg>();
        QCOMPARE(RunVoucherEntry(), 0);
        QVERIFY(entry.seen());
        QVERIFY(!f.seam.messageNumbers().contains(2026));
    }

    // The sibling program's "show" request finds the voucher by its document number in the
    // year and journal and opens it for a change; an unknown number opens nothing.
    void voucherByDocumentNumber()
    {
        QVERIFY(storeVoucher(*m_world, {"V", "V7", {postingLine("3111", "911", 1000)}, 1000, "", 0, false, "DOC-1"}));
        QVERIFY(!EditVoucherByDocument(2004, QStringLiteral("V"), QStringLiteral("DOC-2")));
        QVERIFY(!EditVoucherByDocument(2003, QStringLiteral("V"), QStringLiteral("DOC-1")));
        QVERIFY(m_world->seam.messages.isEmpty());
        // Found: the customer invoice opens in its dialog.
        auto invoice = rejectModal<TBizonylat_A_Dlg>();
        QVERIFY(EditVoucherByDocument(2004, QStringLiteral("V"), QStringLiteral("DOC-1")));
        QVERIFY(invoice.seen());
        QVERIFY(m_world->seam.messages.isEmpty());
        QCOMPARE(m_world->count(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM='V7'")), 1);
        QVERIFY(!ViewVoucherByKey(2004, QStringLiteral("V"), QStringLiteral("V8")));
    }

    // The cash desk's road: "Könyvelés" with AutoUjTetel, the prompt, the dialog by keys with
    // its VAT line and posting proposal, the number given and told, the rows stored; then the
    // voucher changed, reversed and deleted.
    void cashDeskVoucherRoad()
    {
        VoucherFixture &f = *m_world;
        SetupData().AutoUjTetel = true;
        auto prompt = promptThenLeave(QStringLiteral("P"));
        auto entry = answerModal<TBizonylat_C_Dlg>([](TBizonylat_C_Dlg *dlg) {
            QVERIFY(settle(dlg));
            QTRY_VERIFY(dlg->SzamlaSzamView->hasFocus());
            typed(QStringLiteral("PT-1"));
            keys(Qt::Key_Return, 3);   // date, currency, first note
            typed(QStringLiteral("Kassza"));
            keys(Qt::Key_Return, 5);   // second note, partner name, code, site, direction
            QVERIFY(dlg->IranyView->hasFocus());
            typed(QStringLiteral("b"));
            keys(Qt::Key_PageDown);    // the VAT lines
            keys(Qt::Key_Return, 2);   // rate, gross
            typed(QStringLiteral("1250"));
            keys(Qt::Key_Return);
            keys(Qt::Key_PageDown);    // the postings: the proposal
            QCOMPARE(dlg->KontirFrame->Rows[1].Osszeg->GetAsCurrency(), Money::fromInt(250));
            keys(Qt::Key_PageDown);    // store
        });
        QCOMPARE(RunVoucherEntry(), 1);
        QVERIFY(entry.seen());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2021});   // the automatic number told

        const LastVoucherKey last = LoadLastVoucher();
        QCOMPARE(last.Ev, 2004);
        QCOMPARE(last.Naplo, QStringLiteral("P"));
        const QString number = last.BizSzam;
        QVERIFY(!number.isEmpty());
        QVERIFY(f.seam.messages.first().text.contains(number));
        QCOMPARE(rows(f, "BizonylatFej", number, "AND SZAMLASZAM='PT-1' AND MEGJEGYZ1='Kassza' AND IRANY=1"), 1);
        QCOMPARE(rows(f, "BizonylatAFAK", number, "AND BRUTTO=12500000 AND NETTO=10000000"), 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number, "AND TARTOZIK='3811' AND KOVETEL='911' AND FORINTOSSZ=10000000"), 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number, "AND TARTOZIK='3811' AND KOVETEL='467' AND FORINTOSSZ=2500000"), 1);
        QCOMPARE(f.notesStartingWith(QStringLiteral("BIZ ADD")).size(), 1);

        // Changed: the first note typed anew; the old rows replaced in one change.
        auto edit = answerModal<TBizonylat_C_Dlg>([](TBizonylat_C_Dlg *dlg) {
            QVERIFY(settle(dlg));
            QTRY_VERIFY(dlg->SzamlaSzamView->hasFocus());
            keys(Qt::Key_Return, 3);
            QVERIFY(dlg->Megjegyzes1View->hasFocus());
            dlg->Megjegyzes1View->selectAll();
            typed(QStringLiteral("Kassza javítva"));
            keys(Qt::Key_PageDown, 3);   // the VAT lines, the postings, store
        });
        QVERIFY(EditVoucherByKey(2004, QStringLiteral("P"), number));
        QVERIFY(edit.seen());
        QCOMPARE(rows(f, "BizonylatFej", number, "AND MEGJEGYZ1='Kassza javítva' AND LASTUSER='TESZT'"), 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number), 2);
        QCOMPARE(rows(f, "BizonylatAFAK", number), 1);
        const QStringList notes = f.notesStartingWith(QStringLiteral("BIZ "));
        QCOMPARE(notes.size(), 3);
        QVERIFY(notes[1].startsWith(QStringLiteral("BIZ DEL {2004|P|%1}").arg(number)));
        QVERIFY(notes[2].startsWith(QStringLiteral("BIZ ADD {2004|P|%1}").arg(number)));

        // Viewing changes nothing, whatever the dialog answers.
        auto view = answerModal<TBizonylat_C_Dlg>([](TBizonylat_C_Dlg *dlg) {
            QVERIFY(settle(dlg));
            QCOMPARE(dlg->Mode(), 0);
            keys(Qt::Key_PageDown);
        });
        QVERIFY(ViewVoucherByKey(2004, QStringLiteral("P"), number));
        QVERIFY(view.seen());
        QCOMPARE(f.notesStartingWith(QStringLiteral("BIZ ")).size(), 3);

        // Reversed, then deleted: its rows gone, the deletion told once.
        mvdata::Table &headers = f.gear.DB_BizFej;
        QVERIFY(headers.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, QStringLiteral("P"), number}));
        TVoucherOperations operations = EntryOperations();
        QVERIFY(operations.StornoOrDeleteVoucher(headers, true));
        QCOMPARE(rows(f, "BizonylatFej", number, "AND STORNO=1"), 1);
        QVERIFY(headers.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, QStringLiteral("P"), number}));
        QVERIFY(operations.StornoOrDeleteVoucher(headers, false));
        QCOMPARE(rows(f, "BizonylatFej", number), 0);
        QCOMPARE(rows(f, "BizonylatTetelek", number), 0);
        QCOMPARE(rows(f, "BizonylatAFAK", number), 0);
        QCOMPARE(f.notesStartingWith(QStringLiteral("BIZ DEL {2004|P|%1}").arg(number)).size(), 2);   // edit and delete
    }

    // A bank statement by keys from "Könyvelés": an incoming item settling an open invoice
    // chosen with the quick search (its open amount, partner and account proposed), and an
    // outgoing payment; the balances agree and the rows are stored with the reference.
    void bankStatementRoad()
    {
        VoucherFixture &f = *m_world;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        QVERIFY(storeVoucher(f, {"V", "V1", {postingLine("3111", "911", 1000), postingLine("3111", "467", 270)}, 1270, "P1"}));
        auto prompt = answerPrompt(QStringLiteral("2004"), QStringLiteral("B"));
        auto entry = answerModal<TBizonylatItemDlg>([](TBizonylatItemDlg *dlg) {
            QVERIFY(settle(dlg));
            QCOMPARE(dlg->Kind(), vouchers::EntryKind::Bank);
            QTRY_COMPARE(QApplication::focusWidget(), dlg->BizonylatKeltView);
            typeDate(dlg->BizonylatKeltView, QStringLiteral("20040415"));
            enterTo(dlg->BankZaroView);
            typed(QStringLiteral("1070"));   // 0 + 1270 - 200
            keys(Qt::Key_PageDown);          // the items

            const TKontirFrame::Item &in = dlg->ItemFrame->item(1);
            QCOMPARE(QApplication::focusWidget(), in.Irany);
            keys(Qt::Key_Return);
            enterTo(in.Bizonylat);
            typed(QStringLiteral("V1"));
            {
                auto pick = answerModal<TBizonylatQSFM>([](TBizonylatQSFM *qs) {
                    QVERIFY(settle(qs));
                    // Opened on the typed key, the invoice with its whole amount open.
                    QCOMPARE(qs->search().Rows()[qs->currentRow()].header.BIZONYSZAM, QStringLiteral("V1"));
                    QCOMPARE(qs->search().Rows()[qs->currentRow()].open, Money::fromInt(1270));
                    QTest::keyClick(qs->BizonylatGrid, Qt::Key_Return);
                });
                keys(Qt::Key_F2);
            }
            QCOMPARE(in.Osszeg->GetAsCurrency(), Money::fromInt(1270));
            QCOMPARE(in.Kovetel->text(), QStringLiteral("3111"));
            QCOMPARE(in.PartnerKod->text(), QStringLiteral("P1"));
            QVERIFY(activate(dlg));
            keys(Qt::Key_Down);

            const TKontirFrame::Item &out = dlg->ItemFrame->item(2);
            QCOMPARE(QApplication::focusWidget(), out.Irany);
            typed(QStringLiteral("-"));
            keys(Qt::Key_Return);
            enterTo(out.Osszeg);
            typed(QStringLiteral("200"));
            enterTo(out.Tartozik);
            typed(QStringLiteral("529"));
            keys(Qt::Key_Down);
            QCOMPARE(dlg->BalanceDifference(), Money());
            keys(Qt::Key_PageDown);   // store
        });
        QCOMPARE(RunVoucherEntry(), 1);
        QVERIFY(entry.seen());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2021});

        const QString number = lastNumber();
        const QString B = QStringLiteral("B");
        QCOMPARE(rows(f, "BizonylatFej", number, "AND BIZONYKELT='2004-04-15' AND EGYEN_NYIT=0 AND EGYEN_ZAR=10700000", B), 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number,
                      "AND TARTOZIK='384' AND KOVETEL='3111' AND FORINTOSSZ=12700000 AND PARTNER='P1' "
                      "AND KAPCSEV=2004 AND KAPCSNAPLO='V' AND KAPCSBIZSZ='V1'", B),
                 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number, "AND TARTOZIK='529' AND KOVETEL='384' AND FORINTOSSZ=2000000", B), 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number, QString(), B), 2);
        // The invoice is settled: it leaves the customer settlement list.
        vouchers::TOriginalVoucherSearch open;
        QVERIFY(open.Build());
        open.Rearrange(1, 0, -1);
        QCOMPARE(open.Find(2004, QStringLiteral("V"), QStringLiteral("V1")), -1);
    }

    // A compensation and a general voucher of one item each from "Könyvelés".
    void compensationAndGeneralRoad_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("partner");
        QTest::newRow("compensation") << "K" << "4541" << "3111" << "P1";
        QTest::newRow("general") << "VE" << "529" << "384" << "";
    }
    void compensationAndGeneralRoad()
    {
        QFETCH(QString, journal); QFETCH(QString, debit); QFETCH(QString, credit); QFETCH(QString, partner);
        VoucherFixture &f = *m_world;
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        auto prompt = answerPrompt(QStringLiteral("2004"), journal);
        auto entry = answerModal<TBizonylatItemDlg>([=](TBizonylatItemDlg *dlg) {
            QVERIFY(settle(dlg));
            QTRY_COMPARE(QApplication::focusWidget(), dlg->BizonylatKeltView);
            typeDate(dlg->BizonylatKeltView, QStringLiteral("20040420"));
            keys(Qt::Key_PageDown);
            if (dlg->VatFrame->isVisible()) keys(Qt::Key_PageDown);
            const TKontirFrame::Item &it = dlg->ItemFrame->item(1);
            enterTo(it.Osszeg);
            typed(QStringLiteral("500"));
            enterTo(it.Tartozik);
            typed(debit);
            keys(Qt::Key_Return);
            typed(credit);
            if (!partner.isEmpty()) {
                enterTo(it.PartnerKod);
                typed(partner);
            }
            keys(Qt::Key_Return);
            keys(Qt::Key_PageDown);
        });
        QCOMPARE(RunVoucherEntry(), 1);
        QVERIFY(entry.seen());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2021});
        const QString number = lastNumber();
        QCOMPARE(rows(f, "BizonylatFej", number, "AND BIZONYKELT='2004-04-20'", journal), 1);
        QCOMPARE(f.count(QStringLiteral("BizonylatTetelek"),
                         QStringLiteral("EV=2004 AND NAPLOJEL=? AND BIZONYSZAM=? AND TARTOZIK=? AND KOVETEL=? AND PARTNER=? "
                                        "AND FORINTOSSZ=5000000"),
                         {journal, number, debit, credit, partner}),
                 1);
        QCOMPARE(rows(f, "BizonylatTetelek", number, QString(), journal), 1);
    }

private:
    std::unique_ptr<VoucherFixture> m_world;
};

QTEST_MAIN(TestEntryLaunch)
#include "tst_entrylaunch.moc"
