// The statement dialogs driven by keys: the form choice over the shipped forms of the
// company's years, the statement dialog's defaults from the chosen year, its month rule, its
// checks and the list it hands over, the row editor (input row, refused formula, operand at
// the caret) and the input panel.
#include "periodend/statementdialog.h"
#include "periodend/statementrowedit.h"

#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "printing/previewform.h"
#include "modaldialog.h"
#include "showactive.h"
#include "voucherfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

using namespace periodend;

namespace {

void type(QWidget *w, const QString &text)
{
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Return);
}

}  // namespace

class TestStatementDialog : public QObject {
    Q_OBJECT
private slots:
    void formChoice();
    void dialogByKeys();
    void definitionSaved();
    void refusedParameters();
    void rowEditor();
    void operandAtCaret_data();
    void operandAtCaret();
    void inputPanel();
    void launcher();
};

void TestStatementDialog::formChoice()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    const QList<int> years = StatementYears(f.db());
    QVERIFY(years.contains(2003) && years.contains(2025));
    QCOMPARE(DefaultStatementYear(years, 2025), 2025);
    QCOMPARE(DefaultStatementYear({2003, 2004}, 2025), 2004);

    TMerlegNyomtatvanyFM choice(years, 2025);
    QVERIFY(showActive(choice));
    QCOMPARE(choice.NyomtatvanyLB->count(), 4);
    QVERIFY(choice.BTN_Select->isEnabled());
    choice.EvCB->setCurrentIndex(choice.EvCB->findText(QStringLiteral("2003")));
    QCOMPARE(choice.NyomtatvanyLB->count(), 4);
    QVERIFY(choice.Chosen()->FileName.endsWith(QStringLiteral("_2003.txt")));
    // Down to the second form and Enter confirms it.
    QTest::keyClick(choice.NyomtatvanyLB, Qt::Key_Down);
    QTest::keyClick(choice.NyomtatvanyLB, Qt::Key_Return);
    QCOMPARE(choice.result(), int(QDialog::Accepted));
    QCOMPARE(choice.Chosen()->Code, 200302);

    // A folder without forms for the year: nothing to choose.
    TMerlegNyomtatvanyFM empty({1999}, 1999);
    QCOMPARE(empty.NyomtatvanyLB->count(), 0);
    QVERIFY(!empty.BTN_Select->isEnabled());
}

void TestStatementDialog::dialogByKeys()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TMerlegSzuresFM dialog;
    QVERIFY(dialog.Setup(202501, f.root.filePath(QStringLiteral("Listak/Merleg_Eves_2025.txt")), 2025));
    QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("2025 paraméterezés")));
    QVERIFY(showActive(dialog));
    QCOMPARE(dialog.TDatum1Edit->AsDate(), QDate(2025, 1, 1));
    QCOMPARE(dialog.TDatum2Edit->AsDate(), QDate(2025, 12, 31));
    QCOMPARE(dialog.BDatum1Edit->AsDate(), QDate(2025, 1, 1));
    QCOMPARE(dialog.NyelvCB->currentText(), QStringLiteral("Magyar"));
    QCOMPARE(dialog.SorokLV->topLevelItemCount(), int(dialog.Definition.Sorok.size()));
    // A picture of the dialog for a look at it (when MV_STATEMENT_SHOT names a file).
    if (const QByteArray shot = qgetenv("MV_STATEMENT_SHOT"); !shot.isEmpty())
        QVERIFY(dialog.grab().save(QString::fromLocal8Bit(shot)));

    // Another year: the dates follow it.
    type(dialog.EvszamEdit, QStringLiteral("2024"));
    QCOMPARE(dialog.TDatum1Edit->AsDate(), QDate(2024, 1, 1));
    QCOMPARE(dialog.TDatum2Edit->AsDate(), QDate(2024, 12, 31));
    QCOMPARE(dialog.BDatum2Edit->AsDate(), QDate(2025, 12, 31));

    // Month 14 becomes 13: the closing journal, the first date 31 December.
    type(dialog.Honap1Edit, QStringLiteral("14"));
    QCOMPARE(dialog.Honap1Edit->text().trimmed(), QStringLiteral("13"));
    QVERIFY(dialog.ZaroCB->isChecked());
    QCOMPARE(dialog.TDatum1Edit->AsDate(), QDate(2024, 12, 31));
    // Months 5 and 3 left on the second: the first follows, March.
    type(dialog.Honap1Edit, QStringLiteral("5"));
    type(dialog.Honap2Edit, QStringLiteral("3"));
    QCOMPARE(dialog.Honap1Edit->text().trimmed(), QStringLiteral("3"));
    QCOMPARE(dialog.TDatum1Edit->AsDate(), QDate(2024, 3, 1));
    QCOMPARE(dialog.TDatum2Edit->AsDate(), QDate(2024, 3, 31));
    QVERIFY(!dialog.NyitoCB->isChecked() && !dialog.ZaroCB->isChecked());

    // PgDn hands the parameters to the list and the dialog stays open.
    int lists = 0;
    TStatementParameters listed;
    dialog.OnList = [&](TMerlegSzuresFM &d) {
        ++lists;
        listed = d.Parameters;
    };
    dialog.ReszletesCB->setChecked(true);
    QTest::keyClick(&dialog, Qt::Key_PageDown);
    QCOMPARE(lists, 1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(listed.EV, 2024);
    QCOMPARE(listed.HONAP1, 3);
    QCOMPARE(listed.HONAP2, 3);
    QCOMPARE(listed.TDATUM2, QDate(2024, 3, 31));
    QCOMPARE(listed.DEVIZANEM, QStringLiteral("HUF"));
    QVERIFY(listed.RESZLETES);
    QCOMPARE(listed.NYELV, 1);
}

void TestStatementDialog::definitionSaved()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    const QString file = f.root.filePath(QStringLiteral("Listak/Eredmeny_Eves_2025.txt"));
    TMerlegSzuresFM dialog;
    QVERIFY(dialog.Setup(202502, file, 2025));
    QVERIFY(showActive(dialog));
    dialog.Definition.Sorok[1].DEFINICIO = QStringLiteral("E911");
    dialog.DefinitionChanged = true;
    dialog.ShowRows();
    QCOMPARE(dialog.SorokLV->topLevelItem(1)->text(3), QStringLiteral("E911"));
    // Leaving with unsaved changes asks; No keeps the dialog open.
    f.seam.messageAnswers.enqueue(7);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.seam.messages.size(), 1);
    // F9 on the definition page writes the file; then Esc leaves without a question.
    QTest::keyClick(&dialog, Qt::Key_F6);
    QTest::keyClick(&dialog, Qt::Key_F9);
    QVERIFY(!dialog.DefinitionChanged);
    TBevallasDefinicio reread;
    QVERIFY(LoadDefinitionFile(file, reread));
    QCOMPARE(reread.Sorok[1].DEFINICIO, QStringLiteral("E911"));
    QCOMPARE(reread.Sorok.size(), dialog.Definition.Sorok.size());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.seam.messages.size(), 1);
}

void TestStatementDialog::refusedParameters()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TMerlegSzuresFM dialog;
    QVERIFY(dialog.Setup(202502, f.root.filePath(QStringLiteral("Listak/Eredmeny_Eves_2025.txt")), 2025));
    QVERIFY(showActive(dialog));
    int lists = 0;
    dialog.OnList = [&](TMerlegSzuresFM &) { ++lists; };
    dialog.DevizanemEdit->clear();
    QTest::keyClick(&dialog, Qt::Key_PageDown);
    QCOMPARE(lists, 0);
    QVERIFY(!f.seam.messages.isEmpty());
    QVERIFY(f.seam.messages.last().text.contains(QStringLiteral("Nem adta meg a devizanemet!")));
    QCOMPARE(QApplication::focusWidget(), dialog.DevizanemEdit);

    // A definition file without rows: message 7014 and no dialog.
    f.seam.clear();
    TMerlegSzuresFM broken;
    QVERIFY(!broken.Setup(1, f.root.filePath(QStringLiteral("Listak/nincs.txt")), 2025));
    QCOMPARE(f.seam.messageNumbers(), QList<int>{7014});
}

void TestStatementDialog::rowEditor()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TBevallasDefinicio def;
    LoadDefinitionFile(f.root.filePath(QStringLiteral("Listak/Eredmeny_Eves_2025.txt")), def);
    QVERIFY(def.Sorok.size() > 3);
    const TBevallasDefinicioSor original = def.Sorok[1];   // 01. Belföldi értékesítés: E91
    {
        TBevallasDefinicioEditFM editor(original.KOD, 2025, original, 1, def);
        QVERIFY(showActive(editor));
        QCOMPARE(editor.TeljesEdit->text(), QStringLiteral("E91"));
        QCOMPARE(editor.OsszetevokLV->topLevelItemCount(), 1);
        QCOMPARE(editor.OsszetevokLV->topLevelItem(0)->text(2), QStringLiteral("Belföldi értékesítés árbevétele"));
        // Hungarian captions come from the file.
        QVERIFY(editor.MegnevezesEdit->isReadOnly());
        // A formula with a comparison is refused with 7015 and the focus on the formula.
        type(editor.DefinicioEdit, QStringLiteral("E91<$1"));
        QTest::keyClick(&editor, Qt::Key_PageDown);
        QCOMPARE(f.seam.messages.size(), 1);
        QVERIFY(f.seam.messages.last().text.contains(QStringLiteral("A beírt képlet hibás!")));
        QCOMPARE(editor.result(), 0);
        // A row reference and a condition: the full definition and the components follow.
        type(editor.DefinicioEdit, QStringLiteral("E91+$1"));
        editor.FeltetelCB->setChecked(true);
        type(editor.FeltetelEdit, QStringLiteral("$1>0"));
        QCOMPARE(editor.TeljesEdit->text(), QStringLiteral("HA $1>0 AKKOR E91+$1"));
        QCOMPARE(editor.OsszetevokLV->topLevelItem(1)->text(2), def.Sorok[0].FELIRAT1);
        QTest::keyClick(&editor, Qt::Key_PageDown);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(editor.Row.FELTETEL, QStringLiteral("$1>0"));
    }
    {
        // Switched to an input row: formula and condition closed; TIPUS 1, no condition,
        // the formula kept.
        TBevallasDefinicioEditFM editor(original.KOD, 2025, original, 1, def);
        QVERIFY(showActive(editor));
        editor.BevitelRB->click();
        QVERIFY(!editor.DefinicioEdit->isEnabled());
        QVERIFY(!editor.FeltetelCB->isEnabled());
        QCOMPARE(editor.TeljesEdit->text(), QStringLiteral("INPUT"));
        QTest::keyClick(&editor, Qt::Key_PageDown);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(editor.Row.TIPUS, int(SorTipusBeviteli));
        QVERIFY(editor.Row.FELTETEL.isEmpty());
        QCOMPARE(editor.Row.DEFINICIO, QStringLiteral("E91"));
    }
}

void TestStatementDialog::operandAtCaret_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("span");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("operand");

    QTest::newRow("inside the credit total") << "E311+T182-K911" << 12 << "K911" << "K" << "911";
    QTest::newRow("inside the first operand") << "E311+T182-K911" << 2 << "E311" << "E" << "311";
    QTest::newRow("in a row reference") << "E311+$12" << 7 << "$12" << "$" << "12";
    QTest::newRow("empty formula") << "" << 0 << "" << "" << "";
}

void TestStatementDialog::operandAtCaret()
{
    QFETCH(QString, formula);
    QFETCH(int, caret);
    QFETCH(QString, span);
    QFETCH(QString, letter);
    QFETCH(QString, operand);
    const TOperandAtCaret at = OperandAtCaret(formula, caret);
    QCOMPARE(formula.mid(at.Start, at.Length), span);
    QCOMPARE(at.Letter.isNull() ? QString() : QString(at.Letter), letter);
    QCOMPARE(at.Operand, operand);
}

void TestStatementDialog::inputPanel()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TBevallasDefinicio def;
    for (int code = 1; code <= 6; ++code) {
        TBevallasDefinicioSor row;
        row.KOD = code;
        row.AZONOSITO = QString::number(code);
        row.FELIRAT1 = QStringLiteral("Sor %1").arg(code);
        row.TIPUS = code == 6 ? SorTipusSzamitott : SorTipusBeviteli;
        def.Sorok.push_back(row);
    }
    TBevallasInputFM panel(def, 1);
    QCOMPARE(panel.Amounts.size(), 5);
    QCOMPARE(panel.height(), panel.Plate->sizeHint().height() + 189);
    QVERIFY(showActive(panel));
    QTest::keyClicks(panel.Amounts[0], QStringLiteral("1500"));
    QTest::keyClick(panel.Amounts[0], Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), panel.Amounts[1]);
    QTest::keyClicks(panel.Amounts[1], QStringLiteral("20"));
    QTest::keyClick(&panel, Qt::Key_PageDown);
    QCOMPARE(panel.result(), int(QDialog::Accepted));
    QCOMPARE(def.Sorok[0].Beirt, Money::fromInt(1500));
    QCOMPARE(def.Sorok[1].Beirt, Money::fromInt(20));

    // No input rows: nothing is shown and the statement goes on.
    TBevallasDefinicio computed;
    computed.Sorok.push_back(def.Sorok[5]);
    QVERIFY(EditInputRows(computed, 1));
    // Esc cancels and leaves the amounts.
    auto answer = rejectModal<TBevallasInputFM>();
    QVERIFY(!EditInputRows(def, 1));
    QCOMPARE(def.Sorok[0].Beirt, Money::fromInt(1500));
}

void TestStatementDialog::launcher()
{
    // From another run: the form chosen for its year, the preset parameters shown, the list
    // printed into the preview; the run is told that a statement was made.
    VoucherFixture f;
    QVERIFY(f.opened);
    auto choose = answerModal<TMerlegNyomtatvanyFM>([](TMerlegNyomtatvanyFM *d) {
        QCOMPARE(d->EvCB->currentText(), QStringLiteral("2026"));
        d->BTN_Select->click();
    });
    bool preset = false, previewed = false;
    auto dialog = answerModal<TMerlegSzuresFM>([&](TMerlegSzuresFM *d) {
        preset = !d->ZaroCB->isChecked();
        // Armed only now, so that it waits for the preview alone.
        auto preview = rejectModal<TPreviewForm>(120000);
        d->BTN_List->click();
        previewed = preview.seen();
    });
    QVERIFY(RunStatementWithDialog(nullptr, 2026, [](TStatementParameters &p) { p.ZAROT = false; }));
    QVERIFY(preset);
    QVERIFY(previewed);
}

QTEST_MAIN(TestStatementDialog)
#include "tst_statementdialog.moc"
