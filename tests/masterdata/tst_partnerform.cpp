// The partner register's forms driven by keys: F3 new (a taken code reopens the dialog as
// typed), F4 edit, F5 new site, F8 refused for a partner a voucher names, F11 export, F12
// search, typing names in Hungarian order, and the picker returning the chosen row.
#include "data/cegadatok.h"
#include "controls/variantgrid.h"
#include "masterdata/devizaform.h"
#include "masterdata/iranyitoszam.h"
#include "masterdata/partnerform.h"
#include "printing/xmlreader.h"
#include "registerfixture.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "shell/users.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using Step = std::function<void(TPartnerDlg *)>;

// Each test function runs in its own RegisterWorld, made in init and dropped in cleanup. A test
// seeds rows with addPartner, opens the register with showList, sends keys to its grid and then
// compares the grid, the database, or both. A dialog opened by a key runs inside that key press,
// so answerModal and answerChain are prepared before the press. Messages, file names and text
// questions go through m_world->seam, where answers are queued in advance and the questions asked
// can be read afterwards.
class TestPartnerForm : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at separate folders, so a run does not touch the settings
    // and data of the user who starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // A failed check in init makes Qt Test skip the test function and go on to the next one,
        // so no test runs on a world that did not open.
        m_world = std::make_unique<RegisterWorld>();
        QVERIFY(m_world->opened);
        // Tests type their own codes unless they say otherwise. automaticCodeShownAndGivenOnStore
        // turns this on, so it is set again before each test and the tests do not depend on their
        // order.
        CompanyData().PartnerAutomata = false;
    }
    // Runs after the test function has returned, when its local lists and dialogs are already
    // destroyed, so the forms go before the world they work on.
    void cleanup() { m_world.reset(); }

    // One F3 leads through two dialogs: "p1" collides with the seeded P1, message 1401 comes, and
    // the dialog opens again for a second try with another code.
    void newPartnerAndTakenCode()
    {
        QVERIFY(addPartner(QStringLiteral("P1"), 0, QStringLiteral("Első Kft.")));
        auto list = showList();
        QCOMPARE(list->BTN_New->text(), QStringLiteral("Új partner  [F3]"));
        QCOMPARE(list->BTN_Clone->text(), QStringLiteral("Új Telephely  [F5]"));
        // The steps are used in order, one for each dialog that opens, so the second step runs
        // only if the refused code really brought the dialog back.
        auto chain = answerChain<TPartnerDlg>({
            typeAndStore(QStringLiteral("p1"), QStringLiteral("Másik")),
            [](TPartnerDlg *dlg) {
                QVERIFY(settle(dlg));
                // Reopened with what was typed.
                QCOMPARE(dlg->PartnerKodView->text(), QStringLiteral("P1"));
                QCOMPARE(dlg->PartnerNevView->text(), QStringLiteral("Másik"));
                // The null name tells typeAndStore to leave the name field alone, so "Másik" can
                // reach the database only if the reopened dialog kept it.
                typeAndStore(QStringLiteral("O'NEIL"), QString())(dlg);
            },
        });
        press(list->Grid, Qt::Key_F3);
        // The list holds one number, so the first code was refused once and the second was stored
        // without a message.
        QCOMPARE(m_world->seam.messageNumbers(), QList<int>{1401});
        QCOMPARE(partners(), 2);
        QCOMPARE(nameOf(QStringLiteral("O'NEIL")), QStringLiteral("Másik"));
        // After storing, the list stands on the new partner and not on the row from which F3 was
        // pressed.
        QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("O'NEIL"));
    }

    // With automatic codes the dialog shows only a placeholder. The real code exists once the
    // record is stored, so it is checked in the database and not in the dialog.
    void automaticCodeShownAndGivenOnStore()
    {
        CompanyData().PartnerAutomata = true;
        auto list = showList();
        auto answer = answerModal<TPartnerDlg>([](TPartnerDlg *dlg) {
            QVERIFY(settle(dlg));
            QCOMPARE(dlg->PartnerKodView->text(), QStringLiteral("Automatikus"));
            QVERIFY(dlg->PartnerKodView->isReadOnly());
            // The code cannot be typed here, so the focus starts on the name, whereas typeAndStore
            // expects it on the code.
            QVERIFY(dlg->focusWidget() == dlg->PartnerNevView);
            typeText(dlg->PartnerNevView, QStringLiteral("Automata Bt."));
            QTest::keyClick(dlg->PartnerNevView, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F3);
        // A QVERIFY inside the lambda returns only from the lambda. This check, in the test
        // itself, shows that the dialog did open.
        QVERIFY(answer.seen());
        // The world is new, so the first number given is 10000001, placed after the company's
        // prefix from PartnerJel.
        QCOMPARE(nameOf(CompanyData().PartnerJel + QStringLiteral("10000001")), QStringLiteral("Automata Bt."));
    }

    // The two halves depend on each other: the address stored with F4 must be in the list's
    // current row when F5 takes that row as the start of the new site.
    void editAndNewSite()
    {
        QVERIFY(addPartner(QStringLiteral("P1"), 0, QStringLiteral("Első Kft.")));
        auto list = showList();
        auto edit = answerModal<TPartnerDlg>([](TPartnerDlg *dlg) {
            QVERIFY(settle(dlg));
            QVERIFY(dlg->PartnerKodView->isReadOnly());
            dlg->SzekhelyCimView->setFocus();
            typeText(dlg->SzekhelyCimView, QStringLiteral("Fő út 1."));
            QTest::keyClick(dlg->SzekhelyCimView, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F4);
        QVERIFY(edit.seen());
        // Read by SQL, so the check sees what was written to the table and not what the list still
        // shows.
        QCOMPARE(m_world->db().scalar(QStringLiteral("SELECT SZEKCIM FROM PartnerTorzs WHERE PARTNER='P1'")).toString(),
                 QStringLiteral("Fő út 1."));

        auto site = answerModal<TPartnerDlg>([](TPartnerDlg *dlg) {
            QVERIFY(settle(dlg));
            // Only site 0 exists, so the next number is 1, shown with two digits as "01".
            QCOMPARE(dlg->TelephelyView->text(), QStringLiteral("01"));
            // Code and name are shared by all sites of a partner, so neither can be changed while
            // a site is added.
            QVERIFY(dlg->PartnerKodView->isReadOnly());
            QVERIFY(dlg->PartnerNevView->isReadOnly());
            QCOMPARE(dlg->SzekhelyCimView->text(), QStringLiteral("Fő út 1."));   // the current row's data
            dlg->TelephelyVarosView->setFocus();
            typeText(dlg->TelephelyVarosView, QStringLiteral("Győr"));
            QTest::keyClick(dlg->TelephelyVarosView, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F5);
        QVERIFY(site.seen());
        // The condition names the new site and its city together, so a change written over site 0
        // by mistake would give 0 here.
        QCOMPARE(m_world->count(QStringLiteral("PartnerTorzs"), QStringLiteral("PARTNER='P1' AND TELEPHELY=1 AND TELEPVAROS='Győr'")), 1);
        QCOMPARE(list->cellText(list->currentRow(), 1), QStringLiteral("01"));
    }

    // Both outcomes of F8 in one list: P1 is named by a posting line and stays, P2 is named by
    // nothing and goes after a Yes.
    void deleteRefusedWhileAVoucherNamesIt()
    {
        QVERIFY(addPartner(QStringLiteral("P1"), 0, QStringLiteral("Első")));
        QVERIFY(addPartner(QStringLiteral("P2"), 0, QStringLiteral("Második")));
        QVERIFY(addRow(m_world->db(), QStringLiteral("BizonylatTetelek"),
                       {{QStringLiteral("EV"), 2024}, {QStringLiteral("NAPLOJEL"), QStringLiteral("B1")},
                        {QStringLiteral("BIZONYSZAM"), QStringLiteral("7")}, {QStringLiteral("PARTNER"), QStringLiteral("P1")}}));
        auto list = showList();   // by name: Első, Második
        press(list->Grid, Qt::Key_F8);
        QCOMPARE(m_world->seam.messageNumbers(), QList<int>{1405});
        // The refusal names the voucher as year, journal and number, so the user can find what
        // holds the partner.
        QVERIFY(m_world->seam.messages.last().text.contains(QStringLiteral("( 2024 | B1 | 7 )")));
        QCOMPARE(partners(), 2);
        press(list->Grid, Qt::Key_Down);
        // The answer has to be waiting before F8, because the question is asked and answered
        // within that key press.
        m_world->seam.messageAnswers.enqueue(mv::mrYes);
        press(list->Grid, Qt::Key_F8);
        // The numbers add up over the test, 1405 from the first F8 and then 1404, so only the last
        // one is compared.
        QCOMPARE(m_world->seam.messageNumbers().last(), 1404);
        QCOMPARE(partners(), 1);
        QCOMPARE(list->rowCount(), 1);
    }

    // The name carries the characters that have a meaning in XML, and a semicolon, and must come
    // back from the file as it was stored.
    void exportWritesEverySite()
    {
        QVERIFY(addPartner(QStringLiteral("A&B"), 0, QStringLiteral("Őz <és> \"Társa\"; Bt.")));
        QVERIFY(addPartner(QStringLiteral("A&B"), 1, QStringLiteral("Őz <és> \"Társa\"; Bt.")));
        auto list = showList();
        const QString file = m_world->root.filePath(QStringLiteral("PartnerExport.xml"));
        // F11 asks for a file name; this queued answer stands in for the user's choice.
        m_world->seam.fileAnswers.enqueue(file);
        press(list->Grid, Qt::Key_F11);
        QCOMPARE(m_world->seam.files.size(), 1);
        QCOMPARE(m_world->seam.files[0].caption, QStringLiteral("Adja meg a partneradatok exportálásához az állománynevet!"));
        TSmallXML xml;
        QCOMPARE(xml.LoadFromFile(file), 0);
        QVERIFY(xml.FindElement(QStringLiteral("PARTNER_ADAT"), false) >= 0);
        QCOMPARE(xml.AttributeValue(QStringLiteral("NEV")), QStringLiteral("Őz <és> \"Társa\"; Bt."));
        // With true the search goes on from the element found before, with false it starts at the
        // beginning. The second hit is therefore the second site, whose number is written as "1",
        // without the leading zero of the list.
        QVERIFY(xml.FindElement(QStringLiteral("PARTNER_ADAT"), true) >= 0);
        QCOMPARE(xml.AttributeValue(QStringLiteral("TELEPHELY")), QStringLiteral("1"));
        // A successful export is silent.
        QVERIFY(m_world->seam.messageNumbers().isEmpty());
    }

    // Names are listed and typed in Hungarian order: Cs after C, Ö after O.
    void namesInHungarianOrderAndTyping()
    {
        // The names are stored out of order, so the sorting cannot come from the order of
        // insertion. The code is the first three letters in capitals, for example "Csiga" gives
        // CSI.
        for (const QString &n : {QStringLiteral("Zebra"), QStringLiteral("Ödön"), QStringLiteral("Csiga"),
                                 QStringLiteral("Oszkár"), QStringLiteral("Cukor")})
            QVERIFY(addPartner(n.toUpper().left(3), 0, n));
        auto list = showList();
        QStringList names;
        for (int r = 0; r < list->rowCount(); ++r) names << list->cellText(r, 2);
        // A plain comparison of characters would put Csiga before Cukor and Ödön after Zebra.
        QCOMPARE(names, (QStringList{"Cukor", "Csiga", "Oszkár", "Ödön", "Zebra"}));
        // The current column follows the order in force, and typing searches in that column: 2 is
        // the name, 0 the code.
        QCOMPARE(list->Grid->currentIndex().column(), 2);
        typeText(list->Grid, QStringLiteral("ö"));
        QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Ödön"));
        // Takes the "ö" back out of the search text. Without it the next letters would be added to
        // it and "öcs" would be looked for.
        QTest::keyClick(list->Grid, Qt::Key_Backspace);
        typeText(list->Grid, QStringLiteral("cs"));
        QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Csiga"));
        QCOMPARE(list->StatusView->text(), QStringLiteral(" GyorsKeresés : cs"));
        // The order from the keyboard: Tab from the list reaches the order in force (by name),
        // Up takes the code order, which lists by code, stays on the partner and gives the
        // list the focus back in the code column, so typing finds codes.
        QTest::keyClick(list->Grid, Qt::Key_Tab);
        QVERIFY(list->NevSorrendView->hasFocus());
        QTest::keyClick(list->NevSorrendView, Qt::Key_Up);
        QVERIFY(list->KodSorrendView->isChecked());
        QCOMPARE(list->order(), 0);
        QVERIFY(list->Grid->hasFocus());
        // By code CSI comes before CUK, while by name Cukor came before Csiga, so this first row
        // shows that the order really changed.
        QCOMPARE(list->cellText(0, 0), QStringLiteral("CSI"));
        QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Csiga"));
        QCOMPARE(list->Grid->currentIndex().column(), 0);
        // The search now runs over codes: "ze" finds ZEB, whatever the case.
        typeText(list->Grid, QStringLiteral("ze"));
        QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Zebra"));
        saveShot(list.get(), QStringLiteral("partner-list.png"));
        // And back: Tab reaches the code order now, Down takes the name order.
        QTest::keyClick(list->Grid, Qt::Key_Tab);
        QVERIFY(list->KodSorrendView->hasFocus());
        QTest::keyClick(list->KodSorrendView, Qt::Key_Down);
        QCOMPARE(list->order(), 1);
        QVERIFY(list->Grid->hasFocus());
        QCOMPARE(list->cellText(0, 2), QStringLiteral("Cukor"));
        QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Zebra"));
        QCOMPARE(list->Grid->currentIndex().column(), 2);
    }

    // The text is typed in small letters and stands in the middle of the name, so the search must
    // ignore case, look inside the name and treat the quote as an ordinary character. The list
    // opens on Anna, so the cursor has to move to reach the match.
    void searchFindsAQuote()
    {
        QVERIFY(addPartner(QStringLiteral("A"), 0, QStringLiteral("Anna")));
        QVERIFY(addPartner(QStringLiteral("B"), 0, QStringLiteral("Bill O'Reilly")));
        QVERIFY(addPartner(QStringLiteral("C"), 0, QStringLiteral("Cecil")));
        auto list = showList();
        m_world->seam.inputAnswers.enqueue(QStringLiteral("o'rei"));
        press(list->Grid, Qt::Key_F12);
        QCOMPARE(m_world->seam.inputs.last().caption, QStringLiteral("Partner keresése"));
        QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Bill O'Reilly"));
    }

    // The picker runs twice with the same record: first Enter on another row than the one it
    // opened on, then Esc.
    void pickerReturnsTheChosenRow()
    {
        QVERIFY(addPartner(QStringLiteral("K1"), 0, QStringLiteral("Kovács")));
        QVERIFY(addPartner(QStringLiteral("K2"), 0, QStringLiteral("Kozma")));
        QLineEdit field;
        field.setText(QStringLiteral("kov"));
        TPartnerRecord rec;
        TPartner::ClearRecord(rec);
        // The record carries only a name, and the list takes it both as its starting row and as
        // the text typed so far.
        rec.NEV = field.text();
        auto answer = answerModal<TPartnerFM>([](TPartnerFM *list) {
            QVERIFY(settle(list));
            QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Kovács"));   // opened on the name
            // While a partner is being picked the list does not offer deletion.
            QVERIFY(!list->BTN_Delete->isEnabled());
            // Typing goes on from the name given: "kov" + "z" finds nothing and is dropped,
            // Backspace leaves "ko", and "z" then finds Kozma.
            QCOMPARE(list->fastFindText(), QStringLiteral("kov"));
            typeText(list->Grid, QStringLiteral("z"));
            QCOMPARE(list->fastFindText(), QStringLiteral("kov"));
            QTest::keyClick(list->Grid, Qt::Key_Backspace);
            typeText(list->Grid, QStringLiteral("z"));
            QCOMPARE(list->cellText(list->currentRow(), 2), QStringLiteral("Kozma"));
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        QVERIFY(SelectPartner(rec, 1, &field));
        QVERIFY(answer.seen());
        // The record now holds the chosen row, although the picker was opened with "kov" and stood
        // on Kovács, K1.
        QCOMPARE(rec.PARTNER, QStringLiteral("K2"));
        QCOMPARE(rec.NEV, QStringLiteral("Kozma"));

        auto cancel = answerModal<TPartnerFM>([](TPartnerFM *list) { QTest::keyClick(list->Grid, Qt::Key_Escape); });
        QVERIFY(!SelectPartner(rec, 0, &field));
        // Esc does not leave the record as it was: Kozma's data is gone and the defaults for
        // country and currency are back. A caller that needs the old values must keep them itself.
        QVERIFY(rec.PARTNER.isEmpty());
        QCOMPARE(rec.ORSZAGKOD, QStringLiteral("HU"));
        QCOMPARE(rec.DEVIZANEM, QStringLiteral("HUF"));
    }

    // F2 in the dialog's fields: a Budapest postal code fills the city without a list; the
    // settlement currency takes the row chosen in the currency list.
    void pickersFromTheDialogFields()
    {
        // The table is refilled with exactly three currencies, so that the row below HUF is known
        // to be USD.
        QVERIFY(m_world->db().exec(QStringLiteral("DELETE FROM Devizak")));
        for (const QString &c : {QStringLiteral("EUR"), QStringLiteral("HUF"), QStringLiteral("USD")})
            QVERIFY(addRow(m_world->db(), QStringLiteral("Devizak"), {{QStringLiteral("DEVIZANEM"), c}, {QStringLiteral("DEVIZANEV"), c}}));
        TPartnerRecord rec;
        TPartner::ClearRecord(rec);
        // The dialog is shown without its own modal loop, so the test sends keys to it directly.
        // Only the lists it opens need an answer prepared.
        TPartnerDlg dlg(rec, partners::pmNew, false);
        dlg.show();
        QVERIFY(activate(&dlg));
        dlg.SzekhelyIrszView->setFocus();
        typeText(dlg.SzekhelyIrszView, QStringLiteral("1051"));
        QTest::keyClick(dlg.SzekhelyIrszView, Qt::Key_F2);
        QCOMPARE(dlg.SzekhelyVarosView->text(), QStringLiteral("Budapest"));
        // With the city filled the focus moves on to it, so the user can carry on from there.
        QVERIFY(dlg.focusWidget() == dlg.SzekhelyVarosView);

        dlg.ElszamolasiDevizaView->setFocus();
        auto choose = answerModal<TDevizaFM>([](TDevizaFM *list) {
            QVERIFY(settle(list));
            // HUF comes from ClearRecord's defaults, and the list opens on the currency the field
            // already holds.
            QCOMPARE(list->currentCode(), QStringLiteral("HUF"));
            QTest::keyClick(list->DevizaGrid, Qt::Key_Down);
            QTest::keyClick(list->DevizaGrid, Qt::Key_Return);
        });
        QTest::keyClick(dlg.ElszamolasiDevizaView, Qt::Key_F2);
        QVERIFY(choose.seen());
        QCOMPARE(dlg.ElszamolasiDevizaView->text(), QStringLiteral("USD"));

        // An unknown currency is asked about when the field is left; No keeps it as typed.
        QVERIFY(activate(&dlg));
        dlg.ElszamolasiDevizaView->setFocus();
        dlg.ElszamolasiDevizaView->selectAll();
        typeText(dlg.ElszamolasiDevizaView, QStringLiteral("xyz"));
        m_world->seam.messageAnswers.enqueue(mv::mrNo);
        // Return leaves the field, and that is what starts the check, so the No must already be
        // queued.
        QTest::keyClick(dlg.ElszamolasiDevizaView, Qt::Key_Return);
        QCOMPARE(m_world->seam.messageNumbers(), QList<int>{1406});
        // "As typed" applies to the letters but not to their case: the currency code is put in
        // capitals.
        QCOMPARE(dlg.ElszamolasiDevizaView->text(), QStringLiteral("XYZ"));
    }

    // F2 on a typed code that has two places (2066: Szár, Újbarok): the list opens on its
    // first place; the place chosen with Enter fills the city, Esc changes no city written.
    void postalCodeOfTwoPlaces_data()
    {
        QTest::addColumn<Qt::Key>("leaveWith");
        QTest::addColumn<QString>("cityBefore");
        QTest::addColumn<QString>("cityAfter");
        QTest::newRow("second place chosen") << Qt::Key_Return << "" << QStringLiteral("Újbarok");
        // The cursor stands on Újbarok when Esc is pressed, yet the empty city gets Szár, the
        // first place of the code, and not the row left.
        QTest::newRow("Esc, empty city") << Qt::Key_Escape << "" << QStringLiteral("Szár");
        QTest::newRow("Esc, city written") << Qt::Key_Escape << QStringLiteral("Újbarok") << QStringLiteral("Újbarok");
    }
    void postalCodeOfTwoPlaces()
    {
        QFETCH(Qt::Key, leaveWith); QFETCH(QString, cityBefore); QFETCH(QString, cityAfter);
        TPartnerRecord rec;
        TPartner::ClearRecord(rec);
        TPartnerDlg dlg(rec, partners::pmNew, false);
        dlg.show();
        QVERIFY(activate(&dlg));
        // Set directly and before the code is typed, so the city is already there when F2 decides
        // whether it may be filled.
        dlg.SzekhelyVarosView->setText(cityBefore);
        dlg.SzekhelyIrszView->setFocus();
        typeText(dlg.SzekhelyIrszView, QStringLiteral("2066"));
        auto pick = answerModal<TIranyitoSzamFM>([leaveWith](TIranyitoSzamFM *list) {
            QVERIFY(settle(list));
            QCOMPARE(list->cellText(list->currentRow(), 1).trimmed(), QStringLiteral("Szár"));
            // All three rows move to the second place first, so the Esc rows show that the
            // cursor's position counts only with Enter.
            QTest::keyClick(list->Grid, Qt::Key_Down);
            QCOMPARE(list->cellText(list->currentRow(), 1).trimmed(), QStringLiteral("Újbarok"));
            QTest::keyClick(list->Grid, leaveWith);
        });
        QTest::keyClick(dlg.SzekhelyIrszView, Qt::Key_F2);
        QVERIFY(pick.seen());
        QCOMPARE(dlg.SzekhelyIrszView->text(), QStringLiteral("2066"));
        QCOMPARE(dlg.SzekhelyVarosView->text(), cityAfter);
    }

    // An edit that touches both pages, then the same record in view mode. Tax number and bank
    // account go in as bare digits and must come out the same, though the tax number is shown with
    // dashes.
    void dialogPagesAndViewMode()
    {
        TPartnerRecord rec;
        TPartner::ClearRecord(rec);
        rec.PARTNER = QStringLiteral("P1");
        rec.NEV = QStringLiteral("Nagy és Társa Kereskedelmi Kft.");
        rec.ADOSZAM = QStringLiteral("12345678212");
        rec.BANKSZLA = QStringLiteral("117730011234567800000000");
        TPartnerDlg dlg(rec, partners::pmEdit, false);
        dlg.show();
        QVERIFY(activate(&dlg));
        QCOMPARE(dlg.AdoszamView->text(), QStringLiteral("12345678-2-12"));
        // F6 turns to the other page and puts the focus on a field there: from the first page to
        // the tax identifier, from the second back to the name.
        QTest::keyClick(dlg.focusWidget(), Qt::Key_F6);
        QCOMPARE(dlg.Pages->currentIndex(), 1);
        QVERIFY(dlg.focusWidget() == dlg.AdoazonositoView);
        typeText(dlg.AdoazonositoView, QStringLiteral("8123456789"));
        QTest::keyClick(dlg.AdoazonositoView, Qt::Key_F6);
        QVERIFY(dlg.focusWidget() == dlg.PartnerNevView);
        saveShot(&dlg, QStringLiteral("partner-dialog.png"));
        QTest::keyClick(dlg.PartnerNevView, Qt::Key_PageDown);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The dialog works on the caller's record, so after acceptance the typed value is in rec
        // itself.
        QCOMPARE(rec.ADOAZON, QStringLiteral("8123456789"));
        // The dashes exist only in the field: "12345678-2-12" is stored again as 12345678212.
        QCOMPARE(rec.ADOSZAM, QStringLiteral("12345678212"));
        QCOMPARE(rec.BANKSZLA, QStringLiteral("117730011234567800000000"));

        TPartnerDlg view(rec, partners::pmView, false);
        view.show();
        QVERIFY(activate(&view));
        QVERIFY(view.ViewIndicator->isVisible());
        QVERIFY(view.PartnerNevView->isReadOnly());
        // PageDown stores in the other modes; in view mode it must not accept the dialog.
        QTest::keyClick(view.focusWidget(), Qt::Key_PageDown);
        QCOMPARE(view.result(), int(QDialog::Rejected));
    }

private:
    // Writes the row straight into the table, past the dialog and its checks, so a code must be
    // given as it should be stored, in capitals. The refresh lets the register's open data set see
    // the new row; it is skipped if the insert fails.
    bool addPartner(const QString &code, int site, const QString &name)
    {
        return addRow(m_world->db(), QStringLiteral("PartnerTorzs"),
                      {{QStringLiteral("PARTNER"), code}, {QStringLiteral("TELEPHELY"), site}, {QStringLiteral("NEV"), name}})
               && m_world->gear.DB_Partnerek.refresh();
    }
    // Counts rows, so a partner with two sites counts as two.
    int partners() { return m_world->count(QStringLiteral("PartnerTorzs")); }
    QString nameOf(const QString &code)
    {
        return m_world->db().scalar(QStringLiteral("SELECT NEV FROM PartnerTorzs WHERE PARTNER=?"), {code}).toString();
    }
    // Opens the register in name order; the 1 is the value order() reports for it. The caller owns
    // the list and must keep it while it sends keys.
    std::unique_ptr<TPartnerFM> showList()
    {
        auto list = std::make_unique<TPartnerFM>(nullptr, nullptr, 1, true, true);
        list->show();
        // QVERIFY cannot be used in a function that returns a value, so an inactive window is only
        // logged. Checks of the focus may then fail later, and this line in the log tells why.
        if (!QTest::qWaitForWindowActive(list.get())) qWarning("list not active");
        return list;
    }
    // Makes a step that fills a new partner's dialog and stores it with PageDown. The texts are
    // captured by copy because the step runs later, when the dialog opens.
    static Step typeAndStore(const QString &code, const QString &name)
    {
        return [code, name](TPartnerDlg *dlg) {
            QVERIFY(settle(dlg));
            QVERIFY(dlg->focusWidget() == dlg->PartnerKodView);   // a new partner starts on its code
            dlg->PartnerKodView->selectAll();
            typeText(dlg->PartnerKodView, code);
            QTest::keyClick(dlg->PartnerKodView, Qt::Key_Return);
            QVERIFY(dlg->focusWidget() == dlg->PartnerNevView);
            // Null and empty differ here: a null name skips the field, while an empty one would
            // clear it.
            if (!name.isNull()) {
                dlg->PartnerNevView->selectAll();
                typeText(dlg->PartnerNevView, name);
            }
            QTest::keyClick(dlg->PartnerNevView, Qt::Key_PageDown);
        };
    }
    // A picture of the form for looking at it, when MV_SHOT_DIR names a folder.
    static void saveShot(QWidget *w, const QString &name)
    {
        // Without the variable the folder is empty and nothing is written, so normal runs leave no
        // pictures behind.
        const QString dir = qEnvironmentVariable("MV_SHOT_DIR");
        if (!dir.isEmpty()) w->grab().save(dir + u'/' + name);
    }

    std::unique_ptr<RegisterWorld> m_world;
};

// The tests need real widgets, so this main creates a full QApplication. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPartnerForm)
#include "tst_partnerform.moc"
