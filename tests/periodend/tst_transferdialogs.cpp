// The transfer and exchange-difference dialogs driven by keys: the run dialog's fields typed,
// PgDn accepting them (and keeping the dialog open when a repeated period is declined), the
// definition dialog refusing a line set on its row, and the exchange dialog posting from PgDn.
// With MV_SHOT_DIR set, pictures of the dialogs are written there.
#include "periodend/exchangedifference.h"
#include "periodend/exchangedifferencedialog.h"
#include "periodend/transferdefs.h"
#include "periodend/transferdefsform.h"
#include "periodend/performedtransfers.h"
#include "periodend/transferrundialog.h"

#include "controls/dateedit.h"
#include "controls/variantgrid.h"
#include "filedreturn.h"
#include "formpicture.h"
#include "monthvouchers.h"
#include "showactive.h"
#include "specialvatforms.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QLabel>
#include <QtTest>

using namespace periodend;

class TestTransferDialogs : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        f = std::make_unique<VoucherFixture>();
        QVERIFY(f->opened);
        UserRightsLevel() = 2;
    }
    void cleanup() { f.reset(); }

    void runDialogByKeys();
    void definitionDialogRefusesLines();
    void definitionDialogSearchesLines();
    void definitionDialogTakesTypedCells_data();
    void definitionDialogTakesTypedCells();
    void exchangeDialogByKeys();
    void definitionListFindsAndSelects();
    void definitionDeletedOnlyAsAsked_data();
    void definitionDeletedOnlyAsAsked();
    void performedTransfersListed();

private:
    // A definition of one line carrying 581 to 389.
    bool storeCashDefinition(const QString &code, const QString &text)
    {
        TAKodBuffer buffer(&f->gear.DB_AKodFej, &f->gear.DB_AKodSor);
        buffer.SetHeader({code, text});
        TAKodSorRecord line;
        TAKodSorok::ClearRecord(line);
        line.MIT = QStringLiteral("581");
        line.MIRE = QStringLiteral("389");
        buffer.AddLine(line);
        return buffer.Save();
    }
    std::unique_ptr<VoucherFixture> f;
};

void TestTransferDialogs::runDialogByKeys()
{
    QVERIFY(storeVoucher(*f, {"VE", "E1", QDate(2025, 3, 10), {postingLine("511", "4541", 1400)}}));
    TAKodBuffer buffer(&f->gear.DB_AKodFej, &f->gear.DB_AKodSor);
    TAKodFejRecord h{QStringLiteral("77"), QStringLiteral("Anyagköltség")};
    buffer.SetHeader(h);
    TAKodSorRecord line;
    TAKodSorok::ClearRecord(line);
    line.MIT = QStringLiteral("51");
    line.MIRE = QStringLiteral("581");
    line.KEREKITES = true;
    line.NYERESEG = QStringLiteral("969");
    line.VESZTESEG = QStringLiteral("869");
    buffer.AddLine(line);
    QVERIFY(buffer.Save());

    TAtvezetesekParameterForm dialog;
    QVERIFY(dialog.Prepare(QStringLiteral("77"), QStringLiteral("Anyagköltség")));
    QCOMPARE(dialog.AtvezetesLabel->text(), QStringLiteral("77  -  Anyagköltség"));
    QVERIFY(showActive(dialog));
    TypeInto(dialog.EvszamEdit, QStringLiteral("2025"));
    TypeInto(dialog.HonapEdit1, QStringLiteral("3"));
    TypeInto(dialog.HonapEdit2, QStringLiteral("2"));   // below the first month: pulls it down
    QCOMPARE(dialog.HonapEdit1->text(), QStringLiteral("2"));
    QCOMPARE(dialog.TDatum1Edit->AsDate(), QDate(2025, 2, 1));
    QCOMPARE(dialog.TDatum2Edit->AsDate(), QDate(2025, 2, 28));
    TypeInto(dialog.HonapEdit2, QStringLiteral("14"));
    QCOMPARE(dialog.HonapEdit2->text(), QStringLiteral("13"));
    QCOMPARE(dialog.TDatum2Edit->AsDate(), QDate(2025, 12, 31));
    dialog.BizonylatKelteEdit->SetAsDate(QDate(2025, 12, 31));
    TypeInto(dialog.NaplojelEdit, QStringLiteral("ve"));
    QCOMPARE(dialog.NaploNevEdit->text(), QStringLiteral("Vegyes"));
    QVERIFY(dialog.BizonylatszamEdit->isReadOnly());
    saveFormPicture(&dialog, QStringLiteral("transferrun.png"));

    QTest::keyClick(dialog.NaplojelEdit, Qt::Key_PageDown);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const TTransferParams p = dialog.Params();
    QCOMPARE(p.MonthTo, 13);
    QVERIFY(p.IncludeClosing());
    QCOMPARE(int(PerformTransfer(p).Outcome), int(TTransferOutcome::Stored));

    // The same period again: No to 2908 keeps the dialog open.
    TAtvezetesekParameterForm again;
    again.Prepare(QStringLiteral("77"), QStringLiteral("Anyagköltség"));
    QVERIFY(showActive(again));
    TypeInto(again.EvszamEdit, QStringLiteral("2025"));
    again.BizonylatKelteEdit->SetAsDate(QDate(2025, 12, 31));
    TypeInto(again.NaplojelEdit, QStringLiteral("VE"));
    f->seam.clear();
    f->seam.messageAnswers.enqueue(7);
    QTest::keyClick(again.NaplojelEdit, Qt::Key_PageDown);
    QCOMPARE(f->seam.messageNumbers(), QList<int>{2908});
    QVERIFY(again.isVisible());
    QCOMPARE(again.result(), int(QDialog::Rejected));

    // A cost booked since, then Yes to 2908, which names the run that stands: the repeat is
    // stored without a second question (no run was stored since the first).
    QVERIFY(storeVoucher(*f, {"VE", "E2", QDate(2025, 3, 12), {postingLine("511", "4541", 600)}}));
    const QString standing = QStringLiteral("2025|VE|%1").arg(f->gear.database()
        .scalar(QStringLiteral("SELECT TRIM(BIZONYSZAM) FROM main.Atvezetesek WHERE AKOD='77'")).toString());
    QVERIFY(f->seam.messages.first().text.contains(QStringLiteral("(Bizonylat: %1)").arg(standing)));
    f->seam.clear();
    f->seam.messageAnswers.enqueue(6);
    QTest::keyClick(again.NaplojelEdit, Qt::Key_PageDown);
    QCOMPARE(again.result(), int(QDialog::Accepted));
    QCOMPARE(int(PerformTransfer(again.Params()).Outcome), int(TTransferOutcome::Stored));
    QCOMPARE(f->seam.messageNumbers(), QList<int>{2908});
    QCOMPARE(f->count("Atvezetesek", "AKOD='77'"), 2);
}

void TestTransferDialogs::definitionDialogRefusesLines()
{
    TAKodBuffer buffer(&f->gear.DB_AKodFej, &f->gear.DB_AKodSor);
    TAtvezetesDlg dialog(buffer, 2);
    QVERIFY(showActive(dialog));
    TypeInto(dialog.AtvezetesKodView, QStringLiteral("12a3"));   // digits only
    QCOMPARE(dialog.AtvezetesKodView->text(), QStringLiteral("123"));
    TypeInto(dialog.AtvezetesNevView, QStringLiteral("Penzeszkozok"));
    // Leaving the name fills the first line's empty text.
    QCOMPARE(dialog.AtvezetesSorGrid->GetCell(int(TTransferColumn::Text), 1).toString(), QStringLiteral("Penzeszkozok"));
    dialog.AtvezetesSorGrid->SetRow(1, QVariantList{"581", "389", "", "", "", "", ""});
    dialog.AtvezetesSorGrid->AddRow(QVariantList{"58", "389", "", "", "", "", ""});
    saveFormPicture(&dialog, QStringLiteral("transferdefinition.png"));
    QTest::keyClick(dialog.AtvezetesNevView, Qt::Key_PageDown);
    QCOMPARE(f->seam.messageNumbers(), QList<int>{2906});
    QVERIFY(f->seam.messages[0].text.contains(QStringLiteral("A számlának egy alábontott számlája is szerepel!")));
    // The cursor stands on the refused line (58) in its Mit column.
    QCOMPARE(dialog.AtvezetesSorGrid->Row(), 2);
    QCOMPARE(dialog.AtvezetesSorGrid->Col(), int(TTransferColumn::Mit));
    QVERIFY(dialog.isVisible());

    // A fitting line set is stored into the buffer.
    dialog.AtvezetesSorGrid->DeleteRow(2);
    QTest::keyClick(dialog.AtvezetesNevView, Qt::Key_PageDown);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(buffer.Count(), 1);
    TAKodFejRecord h;
    buffer.GetHeader(h);
    QCOMPARE(h.KOD, QStringLiteral("123"));
}

void TestTransferDialogs::exchangeDialogByKeys()
{
    TBizonylatTetelRecord invoice = postingLine("3111", "911", 30000, QStringLiteral("EUR"), 100);
    QVERIFY(storeVoucher(*f, {"SZ", "S1", QDate(2025, 3, 10), {invoice}}));
    TBizonylatTetelRecord pay = postingLine("384", "3111", 31000);
    pay.KAPCSEV = 2025;
    pay.KAPCSNAPLO = QStringLiteral("SZ");
    pay.KAPCSBIZSZ = QStringLiteral("S1");
    pay.DEVIZANEM2 = QStringLiteral("EUR");
    pay.DEVIZAOSZ2 = Money::fromInt(100);
    QVERIFY(storeVoucher(*f, {"B", "B1", QDate(2025, 5, 10), {pay}}));

    TArfolyamKulonbozetDlg dialog;
    QVERIFY(showActive(dialog));
    // The months are of the current year; the fixture's period is typed as dates.
    TypeInto(dialog.NaploJelView, QStringLiteral("ve"));
    dialog.TeljesitesTolView->SetAsDate(QDate(2025, 5, 1));
    dialog.TeljesitesIgView->SetAsDate(QDate(2025, 5, 31));
    dialog.BizonylatKeltView->SetAsDate(QDate(2025, 5, 31));
    dialog.RefreshJournal();
    QCOMPARE(dialog.NaploNevView->text(), QStringLiteral("Vegyes"));
    QCOMPARE(dialog.BizonylatszamView->text(), AutomaticNumberText());
    QVERIFY(!dialog.BizonylatszamView->isEnabled());
    TypeInto(dialog.ArfNyeresegSzlaView, QStringLiteral("976"));
    TypeInto(dialog.ArfVesztesegSzlaView, QStringLiteral("9999"));
    saveFormPicture(&dialog, QStringLiteral("exchangedifference.png"));

    // An account missing from the chart is refused on its field.
    QTest::keyClick(dialog.ArfVesztesegSzlaView, Qt::Key_PageDown);
    QCOMPARE(f->seam.messageNumbers(), QList<int>{6007});
    QVERIFY(dialog.ArfVesztesegSzlaView->hasFocus());
    f->seam.clear();
    TypeInto(dialog.ArfVesztesegSzlaView, QStringLiteral("876"));
    QTest::keyClick(dialog.ArfVesztesegSzlaView, Qt::Key_PageDown);
    QCOMPARE(f->seam.messageNumbers(), QList<int>{1861});
    QCOMPARE(f->count("BizonylatFej", "AUTOMATA=14"), 1);
    // The settings are kept for the next time.
    QCOMPARE(LoadExchangeSettings(f->gear.CompanyPath()).LossAccount, QStringLiteral("876"));
}

// F12 in the line grid: the text looked for in the current column from the line after the
// current one, remembered in upper case; without a hit the last line, from the last line the
// walk starts over at the first.
void TestTransferDialogs::definitionDialogSearchesLines()
{
    TAKodBuffer buffer(&f->gear.DB_AKodFej, &f->gear.DB_AKodSor);
    buffer.SetHeader({QStringLiteral("5"), QStringLiteral("Zárás")});
    for (const char *text : {"Anyag", "Átvezetés bér", "Átvezetés anyag"}) {
        TAKodSorRecord line;
        TAKodSorok::ClearRecord(line);
        line.MIT = QStringLiteral("581");
        line.MIRE = QStringLiteral("389");
        line.SZOVEG = QString::fromUtf8(text);
        buffer.AddLine(line);
    }
    TAtvezetesDlg dialog(buffer, 1);
    QVERIFY(showActive(dialog));
    TVariantGrid *grid = dialog.AtvezetesSorGrid;
    grid->SetCurrentCell(int(TTransferColumn::Text), 1);
    grid->setFocus();
    const auto search = [&](const QString &text) {
        f->seam.inputAnswers.enqueue(text);
        QTest::keyClick(grid, Qt::Key_F12);
        return grid->Row();
    };
    QCOMPARE(search(QStringLiteral("átvezetés")), 2);
    QCOMPARE(f->seam.inputs.last().caption, QStringLiteral("Tételsor keresése"));
    QCOMPARE(search(QStringLiteral("átvezetés")), 3);
    QCOMPARE(f->seam.inputs.last().value, QStringLiteral("ÁTVEZETÉS"));
    QCOMPARE(search(QStringLiteral("anyag")), grid->RowCount() - 1);   // the empty last line
    QCOMPARE(search(QStringLiteral("anyag")), 1);
    QCOMPARE(grid->Col(), int(TTransferColumn::Text));
    // In the Mit column the text is not found.
    grid->SetCurrentCell(int(TTransferColumn::Mit), 1);
    QCOMPARE(search(QStringLiteral("anyag")), grid->RowCount() - 1);
}

// A typed cell is committed by Enter: an account shorter than the column's eight digits, and
// the rounding flag's "i" (stored as "I").
void TestTransferDialogs::definitionDialogTakesTypedCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    QTest::newRow("short account") << int(TTransferColumn::Mit) << "581" << "581";
    QTest::newRow("full account") << int(TTransferColumn::Mire) << "38912345" << "38912345";
    QTest::newRow("rounding flag") << int(TTransferColumn::Rounding) << "i" << "I";
}

void TestTransferDialogs::definitionDialogTakesTypedCells()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    TAKodBuffer buffer(&f->gear.DB_AKodFej, &f->gear.DB_AKodSor);
    TAtvezetesDlg dialog(buffer, 2);
    QVERIFY(showActive(dialog));
    TVariantGrid *grid = dialog.AtvezetesSorGrid;
    grid->setFocus();
    grid->SetCurrentCell(column, 1);
    QTest::keyClicks(grid, typed.left(1));   // the first key opens the cell's editor
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the grid commits the cell after the key
    QCOMPARE(grid->GetCell(column, 1).toString(), cell);
}

void TestTransferDialogs::definitionListFindsAndSelects()
{
    for (const char *code : {"1", "12"})
        QVERIFY(storeCashDefinition(QString::fromLatin1(code), QStringLiteral("Átvezetés ") + QLatin1String(code)));
    TAtvezetesekFM list{QString()};
    QVERIFY(showActive(list));
    // 1 finds "1", 12 finds "12", and the 9 of 129 finds nothing and is forgotten.
    QTest::keyClicks(list.Grid, QStringLiteral("1"));
    QCOMPARE(list.cellText(list.currentRow(), 0), QStringLiteral("1"));
    QTest::keyClicks(list.Grid, QStringLiteral("29"));
    QCOMPARE(list.cellText(list.currentRow(), 0), QStringLiteral("12"));
    QCOMPARE(list.fastFindText(), QStringLiteral("12"));
    saveFormPicture(&list, QStringLiteral("transferdefinitions.png"));
    QTest::keyClick(list.Grid, Qt::Key_Return);
    QCOMPARE(list.result(), int(QDialog::Accepted));
    TAKodFejek head(&f->gear.DB_AKodFej);
    QVERIFY(head.Read());
    QCOMPARE(head.rec.KOD, QStringLiteral("12"));
}

void TestTransferDialogs::definitionDeletedOnlyAsAsked_data()
{
    QTest::addColumn<QString>("meanwhile");   // what another desk does while 2901 is asked
    QTest::addColumn<bool>("deleted");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("its text changed") << QStringLiteral("UPDATE main.AKodFejek SET SZOVEG='Más szöveg' WHERE KOD='1'") << false;
    QTest::newRow("a line added") << QStringLiteral("INSERT INTO main.AKodSorok (KOD, MIT, MIRE) VALUES ('1', '582', '389')") << false;
}

// F8 on definition 1 asks 2901; Yes deletes the definition as it was asked on. Changed on
// another desk meanwhile, nothing is deleted and 9005 names the definition and the change.
void TestTransferDialogs::definitionDeletedOnlyAsAsked()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, deleted);
    QVERIFY(storeCashDefinition(QStringLiteral("1"), QStringLiteral("Átvezetés 1")));
    TAtvezetesekFM list{QStringLiteral("1")};
    QVERIFY(showActive(list));
    f->seam.messageAnswers << mv::mrYes;
    AtQuestion otherDesk(f->seam, [](const mv::MessageRequest &m) { return m.number == 2901; }, [&] {
        if (!meanwhile.isEmpty()) QVERIFY(f->db().exec(meanwhile));
    });
    QTest::keyClick(list.Grid, Qt::Key_F8);
    QCOMPARE(TransferCodeExists(QStringLiteral("1")), !deleted);
    if (deleted) {
        QCOMPARE(f->seam.messageNumbers(), QList<int>{2901});
        return;
    }
    QCOMPARE(f->seam.messageNumbers(), (QList<int>{2901, 9005}));
    QVERIFY2(f->seam.messages.last().text.contains(QStringLiteral("Átvezetés: 1 - a kérdés óta egy másik munkahelyen módosították")),
             qPrintable(f->seam.messages.last().text));
}

void TestTransferDialogs::performedTransfersListed()
{
    QVERIFY(storeVoucher(*f, {"VE", "E1", QDate(2025, 3, 10), {postingLine("581", "4541", 1400)}}));
    QVERIFY(storeCashDefinition(QStringLiteral("5"), QStringLiteral("Pénzeszközök")));
    TTransferParams p;
    p.Code = QStringLiteral("5");
    p.FilterYear = 2025;
    p.PerformanceFrom = QDate(2025, 1, 1);
    p.PerformanceTo = QDate(2025, 12, 31);
    p.VoucherDate = QDate(2025, 12, 31);
    p.Journal = QStringLiteral("VE");
    const TTransferResult r = PerformTransfer(p);
    QCOMPARE(int(r.Outcome), int(TTransferOutcome::Stored));

    TAtvezetesekListaForm form;
    QVERIFY(form.Prepare(QString(), QString()));
    QVERIFY(showActive(form));
    QCOMPARE(form.AtvezetesekGrid->rowCount(), 1);
    QCOMPARE(form.AtvezetesekGrid->item(0, 6)->text(), r.Number);
    QCOMPARE(form.AtvezetesekGrid->item(0, 3)->text(), QStringLiteral("Pénzeszközök"));
    saveFormPicture(&form, QStringLiteral("performedtransfers.png"));
    // A reversed transfer voucher drops out of the list (F5 reads it again).
    QVERIFY(f->db().exec(QStringLiteral("UPDATE main.Atvezetesek SET STORNO=1")));
    QTest::keyClick(form.AtvezetesekGrid, Qt::Key_F5);
    QCOMPARE(form.AtvezetesekGrid->rowCount(), 0);
}

QTEST_MAIN(TestTransferDialogs)
#include "tst_transferdialogs.moc"
