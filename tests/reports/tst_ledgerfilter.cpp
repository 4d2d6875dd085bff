// The filter of the journal list, the ledger card and the cost-bearer analytics: the month
// rule between the month fields and the performance dates, the checks that refuse a filter
// (with the field they focus), saved groups read back per mode, and the dialog driven by keys.
#include "reports/columnlayout.h"
#include "reports/ledgerfilterdlg.h"
#include "reports/ledgerfilterlogic.h"
#include "reports/listexportdialog.h"
#include "reports/listfilterdialogs.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "printing/designerframe.h"
#include "printing/reportparamsmenu.h"
#include "data/cegadatok.h"
#include "printing/reportparams.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "reportfixture.h"
#include "showactive.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;

namespace {

void typeInto(QWidget *w, const QString &text)
{
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types into `field` and leaves it with Enter.
void enter(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->clear();
    typeInto(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestLedgerFilter : public QObject {
    Q_OBJECT

private slots:
    void monthRule_data();
    void monthRule();
    void typedDateSetsMonth();
    void checks_data();
    void checks();
    void savedGroupReadBack();
    void dialogMonthsReachRecord();
    void dialogRefusesPositions();
    void layoutReachesListData_data();
    void layoutReachesListData();
    void costBearerOtherPage();
    void exportFromTheFilter_data();
    void exportFromTheFilter();
};

void TestLedgerFilter::monthRule_data()
{
    QTest::addColumn<QString>("month1");
    QTest::addColumn<QString>("month2");
    QTest::addColumn<bool>("first");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");   // month1|month2|date1|date2|opening|closing

    QTest::newRow("15 becomes 13") << "0" << "15" << false << 2025 << "0|13|2025-01-01|2025-12-31|1|1";
    QTest::newRow("not a number becomes 0") << "x" << "3" << true << 2025 << "0|3|2025-01-01|2025-03-31|1|0";
    QTest::newRow("negative becomes 0") << "-4" << "12" << true << 2025 << "0|12|2025-01-01|2025-12-31|1|0";
    QTest::newRow("from after to moves to") << "5" << "3" << true << 2025 << "5|5|2025-05-01|2025-05-31|0|0";
    QTest::newRow("to before from moves from") << "5" << "3" << false << 2025 << "3|3|2025-03-01|2025-03-31|0|0";
    QTest::newRow("February, common year") << "2" << "2" << false << 2025 << "2|2|2025-02-01|2025-02-28|0|0";
    QTest::newRow("February, leap year") << "2" << "2" << false << 2024 << "2|2|2024-02-01|2024-02-29|0|0";
    QTest::newRow("emptied end opens it") << "4" << "" << false << 2025 << "4||2025-04-01||0|0";
    QTest::newRow("only the closing journal") << "13" << "13" << true << 2025 << "13|13|2025-12-31|2025-12-31|0|1";
}

void TestLedgerFilter::monthRule()
{
    QFETCH(QString, month1);
    QFETCH(QString, month2);
    QFETCH(bool, first);
    QFETCH(int, year);
    QFETCH(QString, expected);
    TMonthFields m;
    m.month1 = month1;
    m.month2 = month2;
    m.date1 = QDate(year, 1, 1);
    m.date2 = QDate(year, 12, 31);
    MonthFieldLeft(m, first, year);
    const QString got = QStringList{m.month1, m.month2, m.date1.toString(Qt::ISODate), m.date2.toString(Qt::ISODate),
                                    QString::number(m.opening), QString::number(m.closing)}
                            .join(u'|');
    QCOMPARE(got, expected);
}

// A start date typed by hand shows its month and leaves the opening journal out.
void TestLedgerFilter::typedDateSetsMonth()
{
    TMonthFields m{QStringLiteral("0"), QStringLiteral("13"), QDate(2004, 3, 15), QDate(2004, 12, 31), true, true};
    MonthsFromDates(m);
    QCOMPARE(m.month1, QStringLiteral("3"));
    QCOMPARE(m.month2, QStringLiteral("12"));
    QVERIFY(!m.opening);
    QVERIFY(!m.closing);
}

void TestLedgerFilter::checks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("accounts backwards") << 2 << "accounts" << AccountRangeMessage() << "Szamlaszam1Edit";
    QTest::newRow("dates backwards") << 1 << "dates" << DateRangeMessage() << "TDatum1Edit";
    QTest::newRow("positions 5-3") << 3 << "positions" << CostBearerPositionMessage() << "Munkaszamindex1Edit";
    QTest::newRow("grand-total positions 0-3") << 3 << "grand" << CostBearerPositionMessage() << "Munkaszamindex3Edit";
    QTest::newRow("positions ignored by the journal") << 1 << "positions" << QString() << QString();
    QTest::newRow("unknown cost bearer") << 3 << "bearer" << UnknownCostBearerMessage() << "Koltsegviselo2Edit";
    QTest::newRow("year out of range") << 1 << "year" << YearRangeMessage() << "EvszamEdit";
}

void TestLedgerFilter::checks()
{
    QFETCH(int, mode);
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TNaploListaParameter p;
    ResetJournalListParameters(p, 2025);
    if (change == u"accounts") { p.SZAMLASZAM1 = 500; p.SZAMLASZAM2 = 400; }
    if (change == u"dates") p.TDATUM1 = QDate(2025, 6, 1), p.TDATUM2 = QDate(2025, 5, 31);
    if (change == u"positions") { p.MUNKASZAMINDEX1 = 5; p.MUNKASZAMINDEX2 = 3; }
    if (change == u"grand") { p.MUNKASZAMINDEX3 = 0; p.MUNKASZAMINDEX4 = 3; }
    if (change == u"bearer") { p.MUNKASZAM1 = QStringLiteral("K1"); p.MUNKASZAM2 = QStringLiteral("NINCS"); }
    if (change == u"year") p.EV = 1900;
    const TFilterCheck c = CheckJournalListParameters(mode, p, [](const QString &code) { return code == u"K1"; });
    QCOMPARE(c.Message, message);
    QCOMPARE(c.Field, field);
}

// A ledger-card group with an open month end and a partner chosen comes back as it was saved;
// the analytics keys are not written for it.
void TestLedgerFilter::savedGroupReadBack()
{
    QTemporaryDir dir;
    TParametersINIClass ini(dir.filePath(QStringLiteral("ParamKonyvKarton.ini")));
    TNaploListaParameter p;
    ResetJournalListParameters(p, 2026);
    p.NAPLOJEL = QStringLiteral("V*");
    p.HONAP2 = -1;
    p.TDATUM2 = QDate();
    p.RDATUM1 = QDate(2025, 1, 1);
    p.PARTNERKOD = QStringLiteral("P1");
    p.PARTNERTH = 2;
    p.PARTNERNEV = QStringLiteral("Alfa Bt.");
    p.SZAMLASZAM1 = 311;
    p.KARTONSZAMLASZAMTIPUS = 1;
    p.RENDEZETTSEG = 2;
    p.CSAKOSSZESENEK = p.UJLAP = true;
    p.MUNKASZAMINDEX1 = 7;
    ini.OnBeforeSave = [&] { WriteJournalListParameters(ini, 2, p); };
    QVERIFY(ini.SaveGroup(QStringLiteral("Év eleje"), true));

    TNaploListaParameter back;
    ini.OnAfterLoad = [&] { ReadJournalListParameters(ini, 2, back); };
    QVERIFY(ini.LoadDefaultGroup());
    p.MUNKASZAMINDEX1 = 1;   // analytics positions are not part of a ledger-card group
    auto key = [](const TNaploListaParameter &r) {
        return QStringList{QString::number(r.EV), r.NAPLOJEL, r.TDATUM1.toString(Qt::ISODate), r.TDATUM2.toString(Qt::ISODate),
                           r.RDATUM1.toString(Qt::ISODate), r.PARTNERKOD, QString::number(r.PARTNERTH), r.PARTNERNEV,
                           QString::number(r.SZAMLASZAM1), QString::number(r.SZAMLASZAM2), QString::number(r.KARTONSZAMLASZAMTIPUS),
                           QString::number(r.RENDEZETTSEG), QString::number(r.CSAKOSSZESENEK), QString::number(r.UJLAP),
                           QString::number(r.MUNKASZAMINDEX1), QString::number(r.NYITONAPLO), QString::number(r.ZARONAPLO),
                           QString::number(r.HONAP1), QString::number(r.HONAP2)}
            .join(u'|');
    };
    QCOMPARE(key(back), key(p));
}

// Month 15 typed into the end becomes 13: the record takes the closing journal and the whole
// year; emptying the start month opens the start of the range.
void TestLedgerFilter::dialogMonthsReachRecord()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    PrepareListData(d, KindJournal, CompanyData());
    TNaploSzuresFM dlg(KindJournal, d.Naplo);
    QVERIFY(showActive(dlg));
    const int year = dlg.EvszamEdit->GetAsInteger();
    enter(dlg.HonapEdit2, QStringLiteral("15"));
    QCOMPARE(dlg.HonapEdit2->text(), QStringLiteral("13"));
    enter(dlg.HonapEdit1, QString());
    dlg.Confirm();
    QVERIFY2(f.seam.messages.isEmpty(), qPrintable(f.seam.messages.value(0).text));
    QCOMPARE(d.Naplo.EV, year);
    QCOMPARE(d.Naplo.HONAP1, -1);
    QCOMPARE(d.Naplo.HONAP2, 13);
    QVERIFY(!DateGiven(d.Naplo.TDATUM1));
    QCOMPARE(d.Naplo.TDATUM2, QDate(year, 12, 31));
    QVERIFY(d.Naplo.ZARONAPLO);
    QVERIFY(!d.Naplo.NYITONAPLO);
}

// Positions 5-3 are refused with the message on the position field; the record stays as it was.
void TestLedgerFilter::dialogRefusesPositions()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData d;
    PrepareListData(d, KindCostBearerAnalytics, CompanyData());
    TNaploSzuresFM dlg(KindCostBearerAnalytics, d.KtsgvAnalitika);
    QVERIFY(showActive(dlg));
    enter(dlg.MunkaszamIndexEdit[0], QStringLiteral("5"));
    enter(dlg.MunkaszamIndexEdit[1], QStringLiteral("3"));
    dlg.Confirm();
    QVERIFY(dlg.isVisible());
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(f.seam.messages[0].text, CostBearerPositionMessage());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.MunkaszamIndexEdit[0]));
    QCOMPARE(d.KtsgvAnalitika.EV, 0);
}

// On each mode's "Formátum [F6]" page a default column is taken off and a hidden one shown, the
// layout saved as the default in the mode's Form file; PgDn from the parameters page brings it
// into the list data, and the next dialog opens with it.
void TestLedgerFilter::layoutReachesListData_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("hide");
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("file");
    QTest::newRow("journal") << int(KindJournal) << QStringLiteral("HUFK") << QStringLiteral("SZOVEG")
                             << QStringLiteral("FormNaploLista.ini");
    QTest::newRow("ledger card") << int(KindLedgerCard) << QStringLiteral("ELLENSZAMLA") << QStringLiteral("PARTNERNEV")
                                 << QStringLiteral("FormKonyvKarton.ini");
    QTest::newRow("cost-bearer analytics") << int(KindCostBearerAnalytics) << QStringLiteral("TARTOZIK")
                                           << QStringLiteral("DEVIZANEM") << QStringLiteral("FormMunkaszamAnalitika.ini");
}

void TestLedgerFilter::layoutReachesListData()
{
    QFETCH(int, kind);
    QFETCH(QString, hide);
    QFETCH(QString, show);
    QFETCH(QString, file);
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData data;
    PrepareListData(data, kind, CompanyData());
    ModalAnswer answer = answerModal<TNaploSzuresFM>([&](TNaploSzuresFM *d) {
        auto *pages = d->findChild<QTabWidget *>(QStringLiteral("FormatPages"));
        QVERIFY(pages);
        const int format = pages->count() - 1;
        QCOMPARE(pages->tabText(format), QStringLiteral("Formátum [F6]"));
        for (int i = 0; i < format; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(pages->currentIndex(), format);
        auto *frame = static_cast<TListaKeszitoFrame *>(
            d->findChild<QWidget *>(ColumnLayoutWord(kind) + QStringLiteral("ListaKeszitoFrame")));
        QVERIFY(frame);
        QVERIFY(frame->HideField(hide));
        QVERIFY(frame->ShowField(show));
        QVERIFY(!frame->FormatMenu()->SaveAsNew(QStringLiteral("Saját"), true).isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(pages->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    });
    QVERIFY(RunListFilter(kind, data, nullptr));
    QVERIFY(answer.seen());
    QVERIFY2(f.seam.messages.isEmpty(), qPrintable(f.seam.messages.value(0).text));
    QVERIFY(data.ListFormat.ColumnIndex(hide) < 0);
    QVERIFY(data.ListFormat.ColumnIndex(show) >= 0);
    QVERIFY(data.ListFormat.ColumnIndex(QStringLiteral("BIZONYSZAM")) >= 0);
    QVERIFY(QFile::exists(f.root.path() + QStringLiteral("Parameterek/") + file));

    TListaData again;
    PrepareListData(again, kind, CompanyData());
    ModalAnswer second = answerModal<TNaploSzuresFM>([](TNaploSzuresFM *) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    });
    QVERIFY(RunListFilter(kind, again, nullptr));
    QVERIFY(again.ListFormat.ColumnIndex(hide) < 0);
    QVERIFY(again.ListFormat.ColumnIndex(show) >= 0);
}

// The cost-bearer analytics keeps its job-number settings on "Egyebek [F6]", between the filter
// and the format page; positions 5-3 refused from the filter page bring that page to the front
// with the first position field focused.
void TestLedgerFilter::costBearerOtherPage()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData data;
    PrepareListData(data, KindCostBearerAnalytics, CompanyData());
    ModalAnswer answer = answerModal<TNaploSzuresFM>([&](TNaploSzuresFM *d) {
        auto *pages = d->findChild<QTabWidget *>(QStringLiteral("FormatPages"));
        QVERIFY(pages);
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(1), QStringLiteral("Egyebek [F6]"));
        QVERIFY(pages->widget(1)->isAncestorOf(d->MunkaszamIndexEdit[0]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->MunkaszamIndexEdit[0]));
        enter(d->MunkaszamIndexEdit[0], QStringLiteral("5"));
        enter(d->MunkaszamIndexEdit[1], QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(pages->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(f.seam.messages.size(), 1);
        QCOMPARE(f.seam.messages[0].text, CostBearerPositionMessage());
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->MunkaszamIndexEdit[0]));
        enter(d->MunkaszamIndexEdit[1], QStringLiteral("8"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    });
    QVERIFY(RunListFilter(KindCostBearerAnalytics, data, nullptr));
    QVERIFY(answer.seen());
    QCOMPARE(data.KtsgvAnalitika.MUNKASZAMINDEX1, 5);
    QCOMPARE(data.KtsgvAnalitika.MUNKASZAMINDEX2, 8);
}

// Export [F11] from the filter: the export dialog, the file asked for and written with the
// dialog's values (a journal code typed there narrows it), the dialog left open; the workbook
// where the list has one.
void TestLedgerFilter::exportFromTheFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("ledger card workbook") << int(KindLedgerCard) << "XLSRB" << "xlsx";
    QTest::newRow("ledger card CSV") << int(KindLedgerCard) << "CSVRB" << "csv";
    QTest::newRow("journal workbook") << int(KindJournal) << "XLSRB" << "xlsx";
    QTest::newRow("journal XML") << int(KindJournal) << "XMLRB" << "xml";
    QTest::newRow("cost-bearer analytics HTML") << int(KindCostBearerAnalytics) << "HTMLRB" << "htm";
}

void TestLedgerFilter::exportFromTheFilter()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    QFETCH(QString, suffix);
    VoucherFixture f;
    QVERIFY(f.opened);
    TBizonylatTetelRecord bearer = postingLine("521", "384", 1200);
    bearer.KTSGVISELO = QStringLiteral("K1");
    QVERIFY(storeVoucher(f, {"VE", "VE1", QDate(2025, 2, 1), {bearer}}));
    QVERIFY(storeVoucher(f, {"B", "B1", QDate(2025, 2, 3), {postingLine("384", "911", 500)}}));
    TListaData data;
    PrepareListData(data, kind, CompanyData());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.") + suffix);
    f.seam.fileAnswers << file;
    bool stillOpen = false, exported = false;
    ModalAnswer filter = answerModal<TNaploSzuresFM>([&](TNaploSzuresFM *d) {
        // The fixture's year: leaving the field moves the performance dates to it.
        d->EvszamEdit->setFocus();
        d->EvszamEdit->SetAsInteger(2025);
        d->NaplojelEdit->setFocus();
        QCOMPARE(d->TDatum1Edit->AsDate(), QDate(2025, 1, 1));
        d->NaplojelEdit->setText(QStringLiteral("VE"));
        // Armed here, so that it watches for the export dialog alone.
        ModalAnswer exporting = answerModal<TExportFM>([&](TExportFM *e) {
            auto *button = e->findChild<QRadioButton *>(type);
            QVERIFY(button && button->isEnabled());
            button->setChecked(true);
            e->BTN_OK->click();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        exported = exporting.seen();
        stillOpen = d->isVisible();
    });
    QVERIFY(!RunListFilter(kind, data, nullptr));
    QVERIFY(filter.seen());
    QVERIFY(exported);
    QVERIFY(stillOpen);
    QVERIFY2(QFile::exists(file), qPrintable(f.seam.messages.value(0).text));
    QCOMPARE(f.seam.messages.last().text, QStringLiteral("Az exportálás befejeződött."));
    if (suffix == u"xlsx") return;
    QFile text(file);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(text.readAll());
    QVERIFY2(written.contains(QStringLiteral("VE1")), qPrintable(written.left(500)));
    QVERIFY(!written.contains(QStringLiteral("B1")));
}

QTEST_MAIN(TestLedgerFilter)
#include "tst_ledgerfilter.moc"
