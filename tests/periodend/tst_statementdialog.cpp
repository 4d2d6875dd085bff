// The statement dialogs driven by keys: the form choice over the shipped forms of the
// company's years, the statement dialog's defaults from the chosen year, its month rule, its
// checks and the list it hands over, its saved parameter and definition groups (carried from one
// dialog to the next, a group of another form or with a key that is no number, the question on
// leaving an unsaved definition), the row editor (input row, refused formula, operand at
// the caret) and the input panel.
#include "periodend/statementdialog.h"
#include "periodend/statementrowedit.h"

#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "printing/previewform.h"
#include "printing/reportparamsmenu.h"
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
    void parameterGroups();
    void definitionGroups();
    void definitionGroupRows();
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
    // The trial balance's voucher dates: a voucher of the year dated in the year before counts.
    QCOMPARE(dialog.BDatum1Edit->AsDate(), QDate(1990, 1, 1));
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

void TestStatementDialog::parameterGroups()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    const QString form = f.root.filePath(QStringLiteral("Listak/Merleg_Eves_2025.txt"));
    QString file;
    {
        TMerlegSzuresFM dialog;
        QVERIFY(dialog.Setup(202501, form, 2025));
        QVERIFY(showActive(dialog));
        type(dialog.EvszamEdit, QStringLiteral("2024"));
        type(dialog.Honap1Edit, QStringLiteral("3"));
        type(dialog.Honap2Edit, QStringLiteral("5"));
        dialog.BDatum1Edit->SetAsDate(QDate(2024, 2, 1));
        dialog.ReszletesCB->setChecked(true);
        TParametersPopupMenuClass *menu = dialog.ParameterMenu();
        file = menu->FileName();
        QCOMPARE(menu->SaveCaption, QStringLiteral("Paraméterek mentése..."));
        QCOMPARE(menu->GroupWord, QStringLiteral("Paraméter"));   // the group dialogs' title
        QCOMPARE(menu->SaveAsNew(QStringLiteral("Negyedév"), true), QStringLiteral("Negyedév"));
        QCOMPARE(menu->ReadValue(QStringLiteral("TDATUM1"), QString(), QString()), QStringLiteral("45352"));
        QCOMPARE(menu->ReadValue(QStringLiteral("NYITOT"), QString(), QString()), QStringLiteral("0"));
        QCOMPARE(menu->ReadValue(QStringLiteral("NYELV"), QString(), QString()), QStringLiteral("0"));
    }
    QVERIFY(file.endsWith(QStringLiteral("Parameterek/ParamNyomtatvany202501.ini")));
    {
        // The next dialog of the form opens with the default group.
        TMerlegSzuresFM dialog;
        QVERIFY(dialog.Setup(202501, form, 2025));
        QVERIFY(showActive(dialog));
        QCOMPARE(dialog.EvszamEdit->GetAsInteger(), 2024);
        QCOMPARE(dialog.Honap1Edit->text().trimmed(), QStringLiteral("3"));
        QCOMPARE(dialog.Honap2Edit->text().trimmed(), QStringLiteral("5"));
        QCOMPARE(dialog.TDatum1Edit->AsDate(), QDate(2024, 3, 1));
        QCOMPARE(dialog.TDatum2Edit->AsDate(), QDate(2024, 5, 31));
        QCOMPARE(dialog.BDatum1Edit->AsDate(), QDate(2024, 2, 1));
        QVERIFY(!dialog.NyitoCB->isChecked() && !dialog.ZaroCB->isChecked());
        QVERIFY(dialog.ReszletesCB->isChecked());
        // A run that presets the parameters gets the defaults, not the group.
        TMerlegSzuresFM preset;
        QVERIFY(preset.Setup(202501, form, 2025, [](TStatementParameters &p) { p.RESZLETES = false; }));
        QCOMPARE(preset.EvszamEdit->GetAsInteger(), 2025);
        QCOMPARE(preset.Honap1Edit->text().trimmed(), QStringLiteral("0"));
    }
    {
        // A language position that is no number: the keys before it are taken, the rest not.
        TParametersINIClass ini(file);
        QVERIFY(ini.LoadGroup(QStringLiteral("Negyedév"), true));
        ini.WriteValue(QStringLiteral("NYELV"), QStringLiteral("x"));
    }
    TMerlegSzuresFM dialog;
    QVERIFY(dialog.Setup(202501, form, 2025));
    QCOMPARE(dialog.EvszamEdit->GetAsInteger(), 2024);
    QCOMPARE(dialog.BDatum1Edit->AsDate(), QDate(2024, 2, 1));
    QVERIFY(!dialog.ReszletesCB->isChecked());
    QCOMPARE(dialog.Honap1Edit->text().trimmed(), QStringLiteral("0"));
    QCOMPARE(dialog.TDatum1Edit->AsDate(), QDate(2024, 1, 1));
    QCOMPARE(dialog.TDatum2Edit->AsDate(), QDate(2024, 12, 31));
}

void TestStatementDialog::definitionGroups()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    const QString form = f.root.filePath(QStringLiteral("Listak/Eredmeny_Eves_2025.txt"));
    QString file;
    {
        TMerlegSzuresFM dialog;
        QVERIFY(dialog.Setup(202502, form, 2025));
        QVERIFY(showActive(dialog));
        dialog.Definition.Sorok[1].DEFINICIO = QStringLiteral("E911");
        dialog.Definition.Sorok[1].FELIRAT2 = QStringLiteral("Domestic sales");
        dialog.DefinitionChanged = true;
        // Leaving with an unsaved definition asks; No keeps the dialog open.
        f.seam.messageAnswers.enqueue(7);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.seam.messages.size(), 1);
        QVERIFY(f.seam.messages.last().text.startsWith(QStringLiteral("A definíciót megváltoztatta")));
        // Saved as the default group: Esc leaves without a question.
        TParametersPopupMenuClass *menu = dialog.DefinitionMenu();
        file = menu->FileName();
        QCOMPARE(menu->SaveCaption, QStringLiteral("Definíció mentése..."));
        QCOMPARE(menu->SaveAsNew(QStringLiteral("Saját"), true), QStringLiteral("Saját"));
        QVERIFY(!dialog.DefinitionChanged);
        const QString key = QStringLiteral("SOR%1_DEFINICIO").arg(dialog.Definition.Sorok[1].KOD);
        QCOMPARE(menu->ReadValue(key, QString(), QString()), QStringLiteral("E911"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.seam.messages.size(), 1);
    }
    QVERIFY(file.endsWith(QStringLiteral("Parameterek/DefNyomtatvany202502.ini")));
    // The form's own file is not touched.
    TBevallasDefinicio shipped;
    QVERIFY(LoadDefinitionFile(form, shipped));
    QVERIFY(shipped.Sorok[1].DEFINICIO != QStringLiteral("E911"));
    {
        // The next dialog of the form loads the group.
        TMerlegSzuresFM dialog;
        QVERIFY(dialog.Setup(202502, form, 2025));
        QCOMPARE(dialog.Definition.Sorok[1].DEFINICIO, QStringLiteral("E911"));
        QCOMPARE(dialog.Definition.Sorok[1].FELIRAT1, shipped.Sorok[1].FELIRAT1);
        QCOMPARE(dialog.SorokLV->topLevelItem(1)->text(3), QStringLiteral("E911"));
        QVERIFY(!dialog.DefinitionChanged);
    }
    // The group under another form's name changes nothing there.
    const QString other = f.root.filePath(QStringLiteral("Listak/Merleg_Eves_2025.txt"));
    QVERIFY(QFile::copy(file, QString(file).replace(QStringLiteral("202502"), QStringLiteral("202501"))));
    TBevallasDefinicio balance;
    QVERIFY(LoadDefinitionFile(other, balance));
    TMerlegSzuresFM dialog;
    QVERIFY(dialog.Setup(202501, other, 2025));
    QCOMPARE(dialog.Definition.Sorok.size(), balance.Sorok.size());
    for (size_t i = 0; i < balance.Sorok.size(); ++i) {
        QCOMPARE(dialog.Definition.Sorok[i].DEFINICIO, balance.Sorok[i].DEFINICIO);
        QCOMPARE(dialog.Definition.Sorok[i].FELIRAT2, balance.Sorok[i].FELIRAT2);
    }
}

void TestStatementDialog::definitionGroupRows()
{
    // Rows matched by code: a row the group lacks keeps its values, a stored row the
    // definition lacks is passed over, Hungarian texts and flags stay, a type that is no
    // number stays.
    VoucherFixture f;
    QVERIFY(f.opened);
    auto row = [](int code, const char *caption, const char *formula) {
        TBevallasDefinicioSor r;
        r.KOD = code;
        r.AZONOSITO = QString::number(code) + QLatin1Char('.');
        r.FELIRAT1 = QString::fromUtf8(caption);
        r.FELIRAT2 = QStringLiteral("English %1").arg(code);
        r.DEFINICIO = QString::fromUtf8(formula);
        return r;
    };
    TBevallasDefinicio saved;
    saved.KOD = 7;
    saved.Sorok = {row(1, "Első", "E31"), row(2, "Második", "$1*2"), row(9, "Kilenc", "T99")};
    saved.Sorok[1].FELTETEL = QStringLiteral("$1>0");
    saved.Sorok[1].TIPUS = SorTipusBeviteli;
    TParametersINIClass ini(f.root.filePath(QStringLiteral("Parameterek/DefNyomtatvany7.ini")));
    ini.OnBeforeSave = [&] { WriteStatementDefinitionGroup(ini, saved); };
    QVERIFY(ini.SaveGroup(QStringLiteral("A"), true));
    QCOMPARE(ini.ReadValue(QStringLiteral("SOR2_FELTETEL"), QString(), QString()), QStringLiteral("$1>0"));

    TBevallasDefinicio current;
    current.KOD = 7;
    current.Sorok = {row(2, "Kettő", "E1"), row(3, "Harmadik", "E3")};
    current.Sorok[0].JELLEMZOK = 5;
    ini.WriteValue(QStringLiteral("SOR2_TIPUS"), QStringLiteral("x"));
    QVERIFY(ReadStatementDefinitionGroup(ini, current));
    QCOMPARE(current.Sorok.size(), size_t(2));
    QCOMPARE(current.Sorok[0].DEFINICIO, QStringLiteral("$1*2"));
    QCOMPARE(current.Sorok[0].FELTETEL, QStringLiteral("$1>0"));
    QCOMPARE(current.Sorok[0].FELIRAT1, QStringLiteral("Kettő"));
    QCOMPARE(current.Sorok[0].JELLEMZOK, 5);
    QCOMPARE(current.Sorok[0].TIPUS, int(SorTipusSzamitott));
    QCOMPARE(current.Sorok[1].DEFINICIO, QStringLiteral("E3"));
    QCOMPARE(current.Sorok[1].FELIRAT2, QStringLiteral("English 3"));

    current.KOD = 8;
    current.Sorok[1].DEFINICIO = QStringLiteral("E33");
    QVERIFY(!ReadStatementDefinitionGroup(ini, current));
    QCOMPARE(current.Sorok[1].DEFINICIO, QStringLiteral("E33"));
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
    const TBevallasDefinicioSor original = def.Sorok[0];   // 01. Belföldi értékesítés: E91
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
        // The amounts entered by hand (the "of which" rows) are asked for first.
        auto inputs = answerModal<TBevallasInputFM>([](TBevallasInputFM *in) { in->BTN_Save->click(); });
        d->BTN_List->click();
        previewed = preview.seen();
    });
    QVERIFY(RunStatementWithDialog(nullptr, 2026, [](TStatementParameters &p) { p.ZAROT = false; }));
    QVERIFY(preset);
    QVERIFY(previewed);
}

QTEST_MAIN(TestStatementDialog)
#include "tst_statementdialog.moc"
