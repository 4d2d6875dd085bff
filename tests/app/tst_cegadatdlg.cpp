// The company data dialog: the checks before storing and the page they lead to, rights, the
// one-time offer to copy the seat's address, the postal-code key, emptying a date, and the
// launcher that saves the record and re-reads the open company's data.
#include "app/cegadatdlg.h"
#include "app/cegadatrules.h"
#include "app/launchers.h"
#include "masterdata/iranyitoszam.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "platform/dates.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "showactive.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

TCegAdatRecord completeRecord()
{
    TCegAdatRecord r;
    TCegAdatok::ClearRecord(r);
    r.Nev = QStringLiteral("Minta Kft");
    r.AdoSzam = QStringLiteral("12345678901");
    r.Irsz = QStringLiteral("6720");
    r.Varos = QStringLiteral("Szeged");
    r.Cim = QStringLiteral("Fő utca 1.");
    r.BankSzla[0] = QStringLiteral("117730160000000000000000");
    r.Megszunes = QDate(2199, 12, 31);
    r.Alakulas = QDate(2001, 5, 4);
    r.FizetesiIdo = 15;
    r.AFAGyakorisag = 1;
    return r;
}

} // namespace

class TestCegAdatDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { UserRightsLevel() = 3; }
    void controlsKeepTheRecord();
    void checkNamesMessageAndField_data();
    void checkNamesMessageAndField();
    void storeChecks_data();
    void storeChecks();
    void limitedRightsStoreNothing();
    void postalCopyOfferedOnce_data();
    void postalCopyOfferedOnce();
    void budapestPostalCode();
    void postalCodePicker_data();
    void postalCodePicker();
    void deleteEmptiesADate();
    void launcherSavesAndRereads();
};

void TestCegAdatDlg::controlsKeepTheRecord()
{
    mv::ScriptedInteraction seam;
    TCegAdatRecord rec = completeRecord();
    const TCegAdatRecord before = rec;
    TCegAdatDlg dlg(rec);
    dlg.StoreControls();
    QCOMPARE(rec.Nev, before.Nev);
    QCOMPARE(rec.AdoSzam, before.AdoSzam);       // digits only, as kept
    QCOMPARE(rec.BankSzla[0], before.BankSzla[0]);
    QCOMPARE(rec.Alakulas, before.Alakulas);
    QCOMPARE(rec.Megszunes, before.Megszunes);
    QCOMPARE(rec.FizetesiIdo, 15);
    QCOMPARE(rec.AFAGyakorisag, 1);
    QCOMPARE(rec.PartnerJel, QStringLiteral("PARTNER"));
    QVERIFY(rec.PartnerAutomata);
}

void TestCegAdatDlg::checkNamesMessageAndField_data()
{
    using cegadat::CegAdatField;
    QTest::addColumn<QString>("nev");
    QTest::addColumn<QString>("adoszam");
    QTest::addColumn<QString>("partnerJel");
    QTest::addColumn<int>("message");
    QTest::addColumn<CegAdatField>("field");
    QTest::addColumn<int>("page");
    QTest::newRow("all given") << "Minta Kft" << "12345678901" << "PARTNER" << 0 << CegAdatField::None << 0;
    QTest::newRow("blank name") << " " << "12345678901" << "PARTNER" << 8002 << CegAdatField::Name << 0;
    QTest::newRow("nothing: the name first") << "" << "" << "" << 8002 << CegAdatField::Name << 0;
    QTest::newRow("no tax number") << "Minta Kft" << " " << "" << 8003 << CegAdatField::TaxNumber << 0;
    QTest::newRow("no partner prefix") << "Minta Kft" << "12345678901" << "" << 8004 << CegAdatField::PartnerMark << 3;
}

// The check decides the message, the field it points at and that field's page.
void TestCegAdatDlg::checkNamesMessageAndField()
{
    QFETCH(QString, nev);
    QFETCH(QString, adoszam);
    QFETCH(QString, partnerJel);
    QFETCH(int, message);
    QFETCH(cegadat::CegAdatField, field);
    QFETCH(int, page);
    TCegAdatRecord rec = completeRecord();
    rec.Nev = nev;
    rec.AdoSzam = adoszam;
    rec.PartnerJel = partnerJel;
    const cegadat::StoreCheck check = cegadat::CheckBeforeStore(rec);
    QCOMPARE(check.message, message);
    QCOMPARE(check.field, field);
    QCOMPARE(check.page, page);
}

void TestCegAdatDlg::storeChecks_data()
{
    QTest::addColumn<QString>("nev");
    QTest::addColumn<QString>("adoszam");
    QTest::addColumn<QString>("partnerJel");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::newRow("all given") << "Minta Kft" << "12345678901" << "PARTNER" << 0 << 0 << "";
    QTest::newRow("no name") << "  " << "12345678901" << "PARTNER" << 8002 << 0 << "CegNevView";
    QTest::newRow("no name, no tax: the name first") << "" << "" << "" << 8002 << 0 << "CegNevView";
    QTest::newRow("no tax number") << "Minta Kft" << "" << "PARTNER" << 8003 << 0 << "CegAdoszamView";
    QTest::newRow("no partner prefix") << "Minta Kft" << "12345678901" << " " << 8004 << 3 << "PartnerJelView";
}

void TestCegAdatDlg::storeChecks()
{
    QFETCH(QString, nev);
    QFETCH(QString, adoszam);
    QFETCH(QString, partnerJel);
    QFETCH(int, message);
    QFETCH(int, page);
    QFETCH(QString, focus);
    mv::ScriptedInteraction seam;
    TCegAdatRecord rec = completeRecord();
    TCegAdatDlg dlg(rec);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.CegNevView->setText(nev);
    dlg.CegAdoszamView->SetAsString(adoszam);
    dlg.PartnerJelView->setText(partnerJel);
    dlg.CegSetupPages->setCurrentIndex(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    if (message == 0) {
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rec.Nev, nev);
        return;
    }
    QCOMPARE(seam.messageNumbers(), QList<int>{message});
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.CegSetupPages->currentIndex(), page);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestCegAdatDlg::limitedRightsStoreNothing()
{
    mv::ScriptedInteraction seam;
    UserRightsLevel() = 1;
    TCegAdatRecord rec = completeRecord();
    TCegAdatDlg dlg(rec);
    dlg.show();
    dlg.CegNevView->setText(QStringLiteral("Más név"));
    dlg.AC_StoreExecute();
    QCOMPARE(seam.messageNumbers(), QList<int>{9905});
    QVERIFY(dlg.isVisible());
    QCOMPARE(rec.Nev, QStringLiteral("Minta Kft"));
}

void TestCegAdatDlg::postalCopyOfferedOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes copies") << int(mv::mrYes);
    QTest::newRow("no leaves it") << int(mv::mrNo);
}

void TestCegAdatDlg::postalCopyOfferedOnce()
{
    QFETCH(int, answer);
    mv::ScriptedInteraction seam;
    seam.messageAnswers.enqueue(answer);
    TCegAdatRecord rec = completeRecord();
    TCegAdatDlg dlg(rec);
    dlg.show();
    dlg.CegSetupPages->setCurrentIndex(1);
    QCOMPARE(seam.messageNumbers(), QList<int>{8005});
    const bool copied = answer == mv::mrYes;
    QCOMPARE(dlg.PostaVarosView->text(), copied ? QStringLiteral("Szeged") : QString());
    QCOMPARE(dlg.PostaNevView->text(), copied ? QStringLiteral("Minta Kft") : QString());
    dlg.CegSetupPages->setCurrentIndex(0);
    dlg.CegSetupPages->setCurrentIndex(1);
    QCOMPARE(seam.messages.size(), 1);
}

void TestCegAdatDlg::budapestPostalCode()
{
    mv::ScriptedInteraction seam;
    TCegAdatRecord rec = completeRecord();
    TCegAdatDlg dlg(rec);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.CegIrszView->setFocus();
    dlg.CegIrszView->setText(QStringLiteral(" 1055 "));
    QTest::keyClick(dlg.CegIrszView, Qt::Key_F2);
    QCOMPARE(dlg.CegIrszView->text(), QStringLiteral("1055"));
    QCOMPARE(dlg.CegVarosView->text(), QStringLiteral("Budapest"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.CegVarosView));
}

void TestCegAdatDlg::postalCodePicker_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs");      // rows moved down in the list; -1 cancels it
    QTest::addColumn<QString>("startsOn");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("city");
    QTest::newRow("known code") << "6720" << 0 << "6720" << "6720" << "Szeged";
    QTest::newRow("second place of a shared code") << "7634" << 1 << "7634" << "7634" << "Pécs-Somogy";
    QTest::newRow("unknown: nearest code") << "67" << 0 << "6720" << "6720" << "Szeged";
    QTest::newRow("cancelled") << "0000" << -1 << "6720" << "0000" << "Régi";
}

void TestCegAdatDlg::postalCodePicker()
{
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(QString, startsOn);
    QFETCH(QString, code);
    QFETCH(QString, city);
    CompanyFixture f;
    QVERIFY(f.ready() && f.open());
    f.gear.DB_Helysegek.deleteWhere({});
    for (const auto &[c, p] : {std::pair{"6720", "Szeged"}, {"7634", "Pécs"}, {"7634", "Pécs-Somogy"}})
        QVERIFY(addRow(f.gear.database(), QStringLiteral("Helysegek"), {{"IRSZ", c}, {"HELYSEG", QString::fromUtf8(p)}}));
    QVERIFY(f.gear.DB_Helysegek.refresh());
    TCegAdatRecord rec = completeRecord();
    rec.Varos = QStringLiteral("Régi");
    TCegAdatDlg dlg(rec);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.CegIrszView->setFocus();
    dlg.CegIrszView->setText(typed);
    auto answer = answerModal<TIranyitoSzamFM>([&](TIranyitoSzamFM *list) {
        QVERIFY(settle(list));
        QVERIFY(!list->maintenance());
        QCOMPARE(list->cellText(list->currentRow(), 0), startsOn);
        for (int i = 0; i < downs; ++i) QTest::keyClick(list->Grid, Qt::Key_Down);
        QTest::keyClick(list->Grid, downs < 0 ? Qt::Key_Escape : Qt::Key_Return);
    });
    QTest::keyClick(dlg.CegIrszView, Qt::Key_F2);
    QVERIFY(answer.seen());
    QCOMPARE(dlg.CegIrszView->text(), code);
    QCOMPARE(dlg.CegVarosView->text(), city);
}

void TestCegAdatDlg::deleteEmptiesADate()
{
    mv::ScriptedInteraction seam;
    TCegAdatRecord rec = completeRecord();
    TCegAdatDlg dlg(rec);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.CegSetupPages->setCurrentIndex(2);
    dlg.CegMegszunesView->setFocus();
    QTest::keyClick(dlg.CegMegszunesView, Qt::Key_Delete);
    QVERIFY(QApplication::focusWidget() != dlg.CegMegszunesView);
    dlg.StoreControls();
    QCOMPARE(rec.Megszunes, mv::nullDate());
    QCOMPARE(rec.Alakulas, QDate(2001, 5, 4));
}

void TestCegAdatDlg::launcherSavesAndRereads()
{
    CompanyFixture f;
    QVERIFY(f.open());

    const ModalAnswer answer = answerModal<TCegAdatDlg>([](TCegAdatDlg *dlg) {
        dlg->CegNevView->setText(QStringLiteral("Átnevezett Kft"));
        dlg->CegAdoszamView->SetAsString(QStringLiteral("11112222333"));
        dlg->AC_StoreExecute();
    });
    EditCompanyData(nullptr);
    QCOMPARE(CompanyData().Nev, QStringLiteral("Átnevezett Kft"));
    TCegAdatok saved(f.root.filePath(QStringLiteral("Dat001/")));
    QVERIFY(saved.Load(false));
    QCOMPARE(saved.Rec.Nev, QStringLiteral("Átnevezett Kft"));
    QCOMPARE(saved.Rec.AdoSzam, QStringLiteral("11112222333"));
}

QTEST_MAIN(TestCegAdatDlg)
#include "tst_cegadatdlg.moc"
