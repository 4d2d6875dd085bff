// A date refused stops the save: in the company data dialog and the environment dialog, a date
// typed that is no date (or past the last year a date field takes) is said wrong, the focus stays
// in its field, and PgDn neither closes the dialog nor stores anything, also when PgDn is pressed
// on another page. Everything by keys, through the launchers; also run under a window manager
// (see CMakeLists.txt), where the focus after a message is the desktop's.
#include "app/cegadatdlg.h"
#include "app/environmentsetupdlg.h"
#include "app/launchers.h"
#include "controls/dateedit.h"
#include "data/cegadatok.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "showactive.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtTest>

namespace {

QWidget *focused() { return QApplication::focusWidget(); }

void press(Qt::Key key)
{
    if (QWidget *w = focused()) QTest::keyClick(w, key);
    else QFAIL("no widget has the focus");
}

// Types a whole date from the year down, as a user does: Home, then the eight digits.
void typeDate(TDateEdit *field, const QString &digits)
{
    QCOMPARE(focused(), static_cast<QWidget *>(field));
    press(Qt::Key_Home);
    QTest::keyClicks(field, digits);
}

// Enter in a refused field: the error is said once more, once, and the focus comes back to the
// field (once the focus change has finished); the key moved nowhere on the way, so the next
// field was not entered (an empty date there would have taken this year's first day).
void enterIsRefused(TDateEdit *field, mv::ScriptedInteraction &seam, Qt::Key leave = Qt::Key_Return)
{
    const qsizetype said = seam.messages.size();
    press(leave);
    QTRY_COMPARE(seam.messages.size(), said + 1);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(field));
    QCoreApplication::processEvents();
    QCOMPARE(seam.messages.size(), said + 1);
}

// PgDn: the error is said, the dialog stays open on the field's page with the focus in it and
// the typed text in it.
void storeIsRefused(QDialog *dlg, QTabWidget *pages, int page, TDateEdit *field, const QString &typed,
                    mv::ScriptedInteraction &seam)
{
    const qsizetype said = seam.messages.size();
    press(Qt::Key_PageDown);
    QCOMPARE(seam.messages.size(), said + 1);
    QVERIFY(dlg->isVisible());
    QCOMPARE(pages->currentIndex(), page);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(field));
    // What was typed stays to be mended.
    QCOMPARE(field->text().remove(field->Separator()), typed);
}

// The company's data as the dialog finds them: founded 2001.05.04, closing at the open end.
bool saveCompanyData(const QString &folder)
{
    TCegAdatok data(folder);
    TCegAdatok::ClearRecord(data.Rec);
    data.Rec.Nev = QStringLiteral("Minta Kft");
    data.Rec.AdoSzam = QStringLiteral("12345678901");
    data.Rec.Alakulas = QDate(2001, 5, 4);
    data.Rec.Megszunes = QDate(2199, 12, 31);
    return data.Save(TDataChange::CompanyData);
}

// The company data saved as the dialog finds them and the company opened: its folder, empty
// when something failed.
QString openCompanyWithData(CompanyFixture &f)
{
    const QString folder = f.root.filePath(QStringLiteral("Dat001/"));
    return saveCompanyData(folder) && f.open() ? folder : QString();
}

// The company data dialog's date field `name`, reached by keys: F7 to the dates' page, Down
// until the field has the focus.
TDateEdit *reachDate(TCegAdatDlg *dlg, const QString &name)
{
    auto *date = dlg->findChild<TDateEdit *>(name);
    if (!date) return nullptr;
    press(Qt::Key_F7);
    for (int i = 0; i < 30 && focused() != date; ++i) press(Qt::Key_Down);
    return date;
}

// The first page shown while the refused field has the focus: the keys would not let the
// focus go (a form key and a click elsewhere are held back at a refused text), the window
// system can. The field keeps its typed text; the focus is on the first page.
void leaveThroughThePage(QTabWidget *pages, TDateEdit *field)
{
    const QString typed = field->text();
    pages->setCurrentIndex(0);
    QCoreApplication::processEvents();
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(focused() != field);
    QCOMPARE(field->text(), typed);
    QVERIFY(field->isModified());
}

void refusedDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("2001.02.29: no leap year") << "20010229";
    QTest::newRow("2200.01.01: past the last year") << "22000101";
    QTest::newRow("2023.02.31: no such day") << "20230231";
}

} // namespace

class TestRefusedDates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { UserRightsLevel() = 3; }
    void companyDataKeepsItsDate_data();
    void companyDataKeepsItsDate();
    void companyDataTakesADateMadeRight_data();
    void companyDataTakesADateMadeRight();
    void environmentKeepsItsListDate_data() { refusedDates_data(); }
    void environmentKeepsItsListDate();
};

void TestRefusedDates::companyDataKeepsItsDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Qt::Key>("leave");   // the key that tries to leave the field first
    QTest::newRow("2001.02.29 as the founding date") << "20010229" << "CegAlakulasView" << Qt::Key_Return;
    QTest::newRow("2200.01.01 as the founding date") << "22000101" << "CegAlakulasView" << Qt::Key_Return;
    QTest::newRow("2023.02.31 as the founding date") << "20230231" << "CegAlakulasView" << Qt::Key_Return;
    QTest::newRow("2023.02.31 as the closing date") << "20230231" << "CegMegszunesView" << Qt::Key_Return;
    // Every date of the dialog, left by each key that moves on: 2100 is no leap year (divisible
    // by 100, not by 400), 2023 neither.
    QTest::newRow("2100.02.29 as the registration date, Tab") << "21000229" << "CegBejegyzesView" << Qt::Key_Tab;
    QTest::newRow("2023.02.29 as the closing date, Up") << "20230229" << "CegMegszunesView" << Qt::Key_Up;
    QTest::newRow("2023.13.01 as the EVA start, Down") << "20231301" << "EVAKezdetEdit" << Qt::Key_Down;
    QTest::newRow("2023.04.31 as the EVA end, Return") << "20230431" << "EVAVegeEdit" << Qt::Key_Return;
    QTest::newRow("2023.00.10 as the EVA end, Tab") << "20230010" << "EVAVegeEdit" << Qt::Key_Tab;
}

// A date of the company data: the earlier dates stay in the company's file.
void TestRefusedDates::companyDataKeepsItsDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(Qt::Key, leave);
    CompanyFixture f;
    QVERIFY2(f.ready(), qPrintable(f.error));
    const QString folder = openCompanyWithData(f);
    QVERIFY(!folder.isEmpty());
    const QByteArray before = readTestFile(folder + QStringLiteral("CegAdatok.cfg"));
    QVERIFY(before.contains("2001.05.04"));

    ModalAnswer answer = answerModal<TCegAdatDlg>([&](TCegAdatDlg *dlg) {
        QVERIFY(settle(dlg));
        TDateEdit *date = reachDate(dlg, field);
        QVERIFY(date);
        typeDate(date, typed);
        enterIsRefused(date, f.seam, leave);
        storeIsRefused(dlg, dlg->CegSetupPages, 2, date, typed, f.seam);
        // The focus taken off the field with its refused text (the window system moving it,
        // the page changed under it): PgDn on the other page goes back to the field's page.
        leaveThroughThePage(dlg->CegSetupPages, date);
        storeIsRefused(dlg, dlg->CegSetupPages, 2, date, typed, f.seam);
        press(Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
    });
    EditCompanyData(nullptr);
    QVERIFY(answer.seen());
    QCOMPARE(readTestFile(folder + QStringLiteral("CegAdatok.cfg")), before);
    QCOMPARE(CompanyData().Alakulas, QDate(2001, 5, 4));
    QCOMPARE(CompanyData().Megszunes, QDate(2199, 12, 31));
}

void TestRefusedDates::companyDataTakesADateMadeRight_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("mended");
    QTest::addColumn<QDate>("stored");
    // The last day of February: the 28th in 2001 and 2100 (divisible by 100, not by 400), the
    // 29th in 2024 and 2000 (divisible by 400).
    QTest::newRow("founding 2001.02.28") << "CegAlakulasView" << "20010229" << "20010228" << QDate(2001, 2, 28);
    QTest::newRow("registration 2024.02.29") << "CegBejegyzesView" << "20240230" << "20240229" << QDate(2024, 2, 29);
    QTest::newRow("EVA start 2000.02.29") << "EVAKezdetEdit" << "20000230" << "20000229" << QDate(2000, 2, 29);
    QTest::newRow("EVA end 2100.02.28") << "EVAVegeEdit" << "21000229" << "21000228" << QDate(2100, 2, 28);
}

// After a refusal the same field takes a date made right, and PgDn stores it.
void TestRefusedDates::companyDataTakesADateMadeRight()
{
    QFETCH(QString, field);
    QFETCH(QString, refused);
    QFETCH(QString, mended);
    QFETCH(QDate, stored);
    CompanyFixture f;
    QVERIFY2(f.ready(), qPrintable(f.error));
    const QString folder = openCompanyWithData(f);
    QVERIFY(!folder.isEmpty());
    ModalAnswer answer = answerModal<TCegAdatDlg>([&](TCegAdatDlg *dlg) {
        QVERIFY(settle(dlg));
        TDateEdit *date = reachDate(dlg, field);
        QVERIFY(date);
        typeDate(date, refused);
        storeIsRefused(dlg, dlg->CegSetupPages, 2, date, refused, f.seam);
        typeDate(date, mended);
        press(Qt::Key_PageDown);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
    });
    EditCompanyData(nullptr);
    QVERIFY(answer.seen());
    TCegAdatok saved(folder);
    QVERIFY(saved.Load(false));
    const QDate values[] = {saved.Rec.Alakulas, saved.Rec.Bejegyzes, saved.Rec.EVAKezdet, saved.Rec.EVAVege};
    const QStringList fields{QStringLiteral("CegAlakulasView"), QStringLiteral("CegBejegyzesView"),
                             QStringLiteral("EVAKezdetEdit"), QStringLiteral("EVAVegeEdit")};
    QCOMPARE(values[fields.indexOf(field)], stored);
    // The founding date typed nowhere else keeps its earlier value.
    if (field != fields.first()) QCOMPARE(saved.Rec.Alakulas, QDate(2001, 5, 4));
}

// The list date of the environment settings keeps its earlier value.
void TestRefusedDates::environmentKeepsItsListDate()
{
    QFETCH(QString, typed);
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    SetupData().ListaDatum = QDate(2024, 3, 15);
    ModalAnswer answer = answerModal<TEnvironmentSetupDlg>([&](TEnvironmentSetupDlg *dlg) {
        QVERIFY(settle(dlg));
        press(Qt::Key_F6);
        QCOMPARE(dlg->EnvironmentPages->currentIndex(), 1);
        for (int i = 0; i < 10 && focused() != dlg->ListaDatumEdit; ++i) press(Qt::Key_Down);
        typeDate(dlg->ListaDatumEdit, typed);
        enterIsRefused(dlg->ListaDatumEdit, seam);
        storeIsRefused(dlg, dlg->EnvironmentPages, 1, dlg->ListaDatumEdit, typed, seam);
        leaveThroughThePage(dlg->EnvironmentPages, dlg->ListaDatumEdit);
        storeIsRefused(dlg, dlg->EnvironmentPages, 1, dlg->ListaDatumEdit, typed, seam);
        press(Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
    });
    ShowEnvironmentSetup(nullptr);
    QVERIFY(answer.seen());
    QCOMPARE(SetupData().ListaDatum, QDate(2024, 3, 15));
}

QTEST_MAIN(TestRefusedDates)
#include "tst_refuseddates.moc"
