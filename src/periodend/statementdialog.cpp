/*
 * Lets the user choose a statement form for a year, set its parameters and edit its row
 * definitions, then list, export or submit the statement. RunStatementWithDialog drives it: the
 * form choice yields a code and file name, Setup loads them into the parameter dialog, and the
 * callbacks set there hand Definition and Parameters to the statement run. The controls hold what
 * is being typed, while Parameters holds the last accepted values; ShowParameters carries values
 * to the controls and FillParameters collects them back. Setup must succeed before the dialog is
 * executed, because the rows, languages and saved-group menus are filled there.
 */
#include "periodend/statementdialog.h"
#include "platform/folderhandle.h"

#include "periodend/statementrowedit.h"
#include "periodend/statementrun.h"

#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "masterdata/devizaform.h"
#include "masterdata/ktsgviselo.h"
#include "platform/interaction.h"
#include "printing/reportparamsmenu.h"
#include "reports/balancemonthfields.h"
#include "reports/filterparts.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "reports/trialbalance.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace periodend {

using reports::TTrialBalanceMonths;

namespace {

// Yields an empty text when the lookup fills in no name; ShowParameters relies on that to fall
// back to the name stored with the parameters.
QString currencyName(const QString &code)
{
    QString name;
    GetCurrencyName(code.trimmed(), name);
    return name;
}

// The mask limits the field to two digits, and the width is measured from the widget's own font,
// so it follows the font in use.
TMaskedEdit *monthField(QWidget *parent, const char *name)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetMask(QStringLiteral("99"));
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    return e;
}

}  // namespace

// ---- Form choice ----------------------------------------------------------------------------

TMerlegNyomtatvanyFM::TMerlegNyomtatvanyFM(const QList<int> &Years, int Year, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TMerlegNyomtatvanyFM"));
    setWindowTitle(QStringLiteral("Mérleg nyomtatvány kiválasztása"));
    Folder = StatementFormFolder();
    EvCB = new QComboBox(this);
    EvCB->setObjectName(QStringLiteral("EvCB"));
    // The year is stored as item data as well as text; ListForms, the preselection and
    // RunStatementWithDialog all read the data, not the caption.
    for (int y : Years) EvCB->addItem(QString::number(y), y);
    NyomtatvanyLB = new QListWidget(this);
    NyomtatvanyLB->setObjectName(QStringLiteral("NyomtatvanyLB"));
    NyomtatvanyLB->setMinimumSize(560, 220);
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BTN_Exit");
    BTN_Select = KeyButton(this, QStringLiteral("Kiválaszt [Enter]"), "BTN_Select");

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Év:"), this));
    top->addWidget(EvCB);
    top->addStretch(1);
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(BTN_Exit);
    plate->addWidget(BTN_Select);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(new QLabel(QStringLiteral("Nyomtatványok:"), this));
    outer->addWidget(NyomtatvanyLB, 1);
    outer->addLayout(plate);

    // Every way of confirming goes through this check, so the dialog cannot be accepted by key or
    // double click while no form is selected.
    auto confirm = [this] {
        if (Chosen()) accept();
    };
    BindFormKey(this, QKeySequence(Qt::Key_Return), BTN_Select, confirm);
    BindFormKey(this, QKeySequence(Qt::Key_Enter), nullptr, confirm);
    BindFormKey(this, QKeySequence(Qt::Key_Space), nullptr, confirm);
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    connect(NyomtatvanyLB, &QListWidget::itemDoubleClicked, this, confirm);
    connect(EvCB, &QComboBox::currentIndexChanged, this, [this] { ListForms(); });
    // A year that is not offered gives -1 here, and the last year in the list is taken instead.
    const int at = EvCB->findData(Year);
    EvCB->setCurrentIndex(at >= 0 ? at : EvCB->count() - 1);
    // Called explicitly because the combo box sends no change signal when the wanted year is
    // already current, as when it is the first item added.
    ListForms();
    CenterOnScreen(this);
}

// Refills the list for the selected year. List rows and m_forms must keep the same order and
// length, since Chosen uses the row number as an index into m_forms.
void TMerlegNyomtatvanyFM::ListForms()
{
    NyomtatvanyLB->clear();
    QStringList refused;
    m_forms = StatementFormsOfYear(Folder, EvCB->currentData().toInt(), &refused);
    // Unreadable files are only reported; the forms that could be read are still offered.
    if (!refused.isEmpty())
        ShowWarning(QStringLiteral("A következő állományok nem olvashatók, ezért nem szerepelnek a nyomtatványok között:\n")
                        + refused.join(u'\n'),
                    QStringLiteral("Figyelmeztetés"));
    for (const TStatementFormEntry &f : m_forms) NyomtatvanyLB->addItem(f.Title);
    BTN_Select->setEnabled(!m_forms.isEmpty());
    // Preselecting the first form lets Enter confirm at once.
    if (!m_forms.isEmpty()) NyomtatvanyLB->setCurrentRow(0);
    NyomtatvanyLB->setFocus();
}

// Null when nothing is selected. The pointer leads into m_forms, so it must not be kept across
// another ListForms call, which replaces that list.
const TStatementFormEntry *TMerlegNyomtatvanyFM::Chosen() const
{
    const int row = NyomtatvanyLB->currentRow();
    return row >= 0 && row < m_forms.size() ? &m_forms[row] : nullptr;
}

// ---- Statement dialog -----------------------------------------------------------------------

TMerlegSzuresFM::TMerlegSzuresFM(QWidget *parent) : reports::TListFilterDialog(reports::KindStatement, parent)
{
    setObjectName(QStringLiteral("TMerlegSzuresFM"));
    setWindowTitle(QStringLiteral("Mérleg és eredménykimutatás paraméterezés"));
    Lapok = new QTabWidget(this);
    Lapok->setObjectName(QStringLiteral("Lapok"));
    auto *params = new QWidget(Lapok);
    params->setObjectName(QStringLiteral("ParameterekLap"));
    auto *rows = new QWidget(Lapok);
    rows->setObjectName(QStringLiteral("DefinicioLap"));

    EvszamEdit = yearField("EvszamEdit", QDate::currentDate().year());
    EvszamEdit->setParent(params);
    Honap1Edit = monthField(params, "Honap1Edit");
    Honap2Edit = monthField(params, "Honap2Edit");
    DevizanemEdit = textField("DevizanemEdit", 3, true);
    DevizanevEdit = nameField("DevizanevEdit");
    KoltsegviseloEdit = textField("KoltsegviseloEdit", 20);
    KoltsegviseloSzovegEdit = nameField("KoltsegviseloSzovegEdit");
    TDatum1Edit = dateField("TDatum1Edit", QDate());
    TDatum2Edit = dateField("TDatum2Edit", QDate());
    BDatum1Edit = dateField("BDatum1Edit", QDate());
    BDatum2Edit = dateField("BDatum2Edit", QDate());
    NyelvCB = new QComboBox(params);
    NyelvCB->setObjectName(QStringLiteral("NyelvCB"));
    NyitoCB = reports::checkBox(params, QStringLiteral("Nyitó naplóval"), "NyitoCB", true);
    ZaroCB = reports::checkBox(params, QStringLiteral("Záró naplóval"), "ZaroCB", true);
    ReszletesCB = reports::checkBox(params, QStringLiteral("Sorban szereplő főkönyvi számlák összegeivel"),
                                    "ReszletesCB", false);
    SzuroadatokCB = reports::checkBox(params, QStringLiteral("Szűrési paraméterek megjelenítése a listán"),
                                      "SzuroadatokCB", false);

    auto *g = new QGridLayout(params);
    int row = 0;
    g->addWidget(label(QStringLiteral("Év:")), row, 0);
    g->addWidget(EvszamEdit, row++, 1, Qt::AlignLeft);
    reports::rangeRow(g, row++, label(QStringLiteral("Hónapok:")), Honap1Edit, Honap2Edit, params);
    reports::rangeRow(g, row++, label(QStringLiteral("Teljesítés dátuma:")), TDatum1Edit, TDatum2Edit, params);
    reports::rangeRow(g, row++, label(QStringLiteral("Bizonylat kelte dátum:")), BDatum1Edit, BDatum2Edit, params);
    // Adds a code field and its name field as one grid row. It captures the row counter by
    // reference and advances it, so the calls must stay in visual order.
    auto pair = [&](const QString &text, QLineEdit *code, QLineEdit *name) {
        g->addWidget(label(text), row, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(code);
        h->addWidget(name, 1);
        g->addLayout(h, row++, 1);
    };
    pair(QStringLiteral("Devizanem [F2]:"), DevizanemEdit, DevizanevEdit);
    pair(QStringLiteral("Költségviselő [F2]:"), KoltsegviseloEdit, KoltsegviseloSzovegEdit);
    g->addWidget(label(QStringLiteral("Nyelv:")), row, 0);
    g->addWidget(NyelvCB, row++, 1, Qt::AlignLeft);
    for (QCheckBox *b : {NyitoCB, ZaroCB, ReszletesCB, SzuroadatokCB}) g->addWidget(b, row++, 0, 1, 2);
    g->setRowStretch(row++, 1);
    ParameterekSB = KeyButton(params, QStringLiteral("Paraméterek... [F9]"), "ParameterekSB");
    g->addWidget(ParameterekSB, row, 1, Qt::AlignRight);

    SorokLV = new QTreeWidget(rows);
    SorokLV->setObjectName(QStringLiteral("SorokLV"));
    SorokLV->setRootIsDecorated(false);
    SorokLV->setHeaderLabels({QStringLiteral("Kód"), QStringLiteral("Azon."), QStringLiteral("Megnevezés"),
                              QStringLiteral("Definíció")});
    SorokLV->setColumnWidth(0, 50);
    SorokLV->setColumnWidth(1, 60);
    SorokLV->setColumnWidth(2, 330);
    BTN_Row = new QPushButton(QStringLiteral("Sor adatai [Enter]"), rows);
    BTN_Row->setObjectName(QStringLiteral("BTN_Row"));
    // Without focus on click, the button leaves the current row and the keyboard in the list.
    BTN_Row->setFocusPolicy(Qt::NoFocus);
    DefiniciokSB = KeyButton(rows, QStringLiteral("Definíciók... [F9]"), "DefiniciokSB");
    auto *rl = new QVBoxLayout(rows);
    rl->addWidget(new QLabel(QStringLiteral("Bevallássorok:"), rows));
    rl->addWidget(SorokLV, 1);
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addStretch(1);
    rowButtons->addWidget(DefiniciokSB);
    rowButtons->addWidget(BTN_Row);
    rl->addLayout(rowButtons);
    Lapok->addTab(params, QStringLiteral("Paraméterek [F6]"));
    Lapok->addTab(rows, QStringLiteral("Definíció [F6]"));
    Lapok->setMinimumSize(640, 380);

    BTN_Submit = KeyButton(this, QStringLiteral("Feladás [F12]"), "BTN_Submit");
    BTN_Submit->setToolTip(QStringLiteral("Feladás készítése a Pellomar programnak"));
    auto *body = new QGridLayout;
    body->addWidget(Lapok, 0, 0);
    BTN_Export = KeyButton(this, QStringLiteral("Export [F11]"), "BTN_Export");
    auto *side = new QHBoxLayout;
    side->addStretch(1);
    side->addWidget(BTN_Export);
    side->addWidget(BTN_Submit);
    body->addLayout(side, 1, 0);
    finishLayout(body);
    // In the language box only Enter moves on; its arrows choose the language.
    m_keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        // Up and down are reported as handled even at the first and last language, where the index
        // simply stays put.
        if (field != NyelvCB || (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down)) return false;
        const int i = NyelvCB->currentIndex() + (e->key() == Qt::Key_Down ? 1 : -1);
        if (i >= 0 && i < NyelvCB->count()) NyelvCB->setCurrentIndex(i);
        return true;
    };

    BindFormKey(this, QKeySequence(Qt::Key_F6), nullptr, [this] {
        // Switching by subtraction works only with exactly two tabs, 0 and 1; a third tab would
        // need another rule.
        Lapok->setCurrentIndex(1 - Lapok->currentIndex());
        if (Lapok->currentIndex() == 1) SorokLV->setFocus();
        else EvszamEdit->setFocus();
    });
    BindFormKey(this, QKeySequence(Qt::Key_F11), BTN_Export, [this] {
        // The list button takes the focus first, so that a field being typed in is taken.
        BTN_List->setFocus();
        if (OnExport && ReadParameters()) OnExport(*this);
    });
    BindFormKey(this, QKeySequence(Qt::Key_F12), BTN_Submit, [this] {
        // The parameters are read and checked before a file name is asked for, and an empty name
        // means the user cancelled.
        if (!OnSubmit || !ReadParameters()) return;
        const QString file = ChooseSubmissionFile();
        if (!file.isEmpty()) OnSubmit(*this, file);
    });
    // This option has no control on the form. It is flipped directly in Parameters, and
    // FillParameters carries it on because it starts from that copy.
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_K), nullptr,
                [this] { Parameters.KODDAL = !Parameters.KODDAL; });
    // F9 opens the saved-group menu belonging to the visible tab: parameters on the first,
    // definitions on the second.
    BindFormKey(this, QKeySequence(Qt::Key_F9), nullptr, [this] {
        if (Lapok->currentIndex() == 0) ParameterekSB->click();
        else DefiniciokSB->click();
    });
    connect(ParameterekSB, &QPushButton::clicked, this, [this] {
        // The menu exists only after Setup, since its file depends on the form code.
        if (m_paramMenu) m_paramMenu->Popup(0, 0, ParameterekSB);
    });
    connect(DefiniciokSB, &QPushButton::clicked, this, [this] {
        if (m_defMenu) m_defMenu->Popup(0, 0, DefiniciokSB);
    });
    connect(BTN_Row, &QPushButton::clicked, this, [this] { EditSelectedRow(); });
    connect(SorokLV, &QTreeWidget::itemActivated, this, [this] { EditSelectedRow(); });

    // Leaving the field triggers this even if nothing was typed, so yearLeft itself compares the
    // year with the last one shown.
    connect(EvszamEdit, &QLineEdit::editingFinished, this, [this] { yearLeft(); });
    // A performance date changed by hand: the months follow the dates, the journals are off.
    m_months = std::make_unique<reports::TBalanceMonthFields>(
        Honap1Edit, Honap2Edit, TDatum1Edit, TDatum2Edit, NyitoCB, ZaroCB,
        [this](const TDateEdit *field) { return DateValue(field); }, [this] { return yearOf(EvszamEdit); },
        [](TTrialBalanceMonths &m) {
            // Performance dates from 1 March to 30 June give the months "3" and "6".
            m.from = QString::number(m.start.month());
            m.to = QString::number(m.end.month());
            m.opening = m.closing = false;
        });
    m_months->Connect(this);
    connect(DevizanemEdit, &QLineEdit::editingFinished, this,
            [this] { DevizanevEdit->setText(currencyName(DevizanemEdit->text())); });
    connect(KoltsegviseloEdit, &QLineEdit::editingFinished, this,
            [this] { KoltsegviseloSzovegEdit->setText(reports::CostBearerText(KoltsegviseloEdit->text())); });
    // The row captions depend on the language, so the list is rebuilt on each change.
    connect(NyelvCB, &QComboBox::currentIndexChanged, this, [this] { ShowRows(); });
    // Delete in a voucher-date field empties it.
    for (TDateEdit *d : {BDatum1Edit, BDatum2Edit})
        BindFormKey(d, QKeySequence(Qt::Key_Delete), nullptr, [d] { d->SetAsDate(mv::nullDate()); });
}

// Members are destroyed before the base class deletes the child widgets, so a child's handler
// running in between would reach m_months or the menus when they are already gone.
TMerlegSzuresFM::~TMerlegSzuresFM() { CutChildHandlers(this); }

// Loads the form and prepares the controls in a fixed order: definition, languages, default
// parameters, menus, saved default groups, then the preset. Returns false, after showing the
// reason, when the definition cannot be read; the dialog must not be run then.
bool TMerlegSzuresFM::Setup(int FormCode, const QString &FileName, int Year,
                            const std::function<void(TStatementParameters &)> &Preset)
{
    m_formCode = FormCode;
    m_fileName = FileName;
    DefinitionChanged = false;
    TDefinitionFileError error;
    {
        ShowProgress(QStringLiteral("Definíciós adatok betöltése folyamatban..."), QStringLiteral("Folyamat"));
        const bool loaded = LoadDefinitionFile(FileName, Definition, &error);
        // The progress window is closed before the result is looked at, so it is gone on the
        // failure path too, before the message appears.
        CloseProgress();
        if (!loaded) {
            ShowMessageNo(7014, error.Message);
            return false;
        }
    }
    setWindowTitle(Definition.FOCIM.trimmed() + QStringLiteral(" paraméterezés"));
    // Signals are held back because clearing and filling the box would run ShowRows for each
    // intermediate state; the rows are shown once further down.
    NyelvCB->blockSignals(true);
    NyelvCB->clear();
    NyelvCB->addItems(StatementLanguageNames(Definition.Nyelvek));
    // Guarantees at least one entry, so there is a language text for the rows and the parameters
    // to work from.
    if (NyelvCB->count() == 0) NyelvCB->addItem(QStringLiteral("Magyar"));
    NyelvCB->setCurrentIndex(0);
    NyelvCB->blockSignals(false);

    // A given year wins; with 0 or less, the year written in the form's definition is used.
    TStatementParameters p = DefaultStatementParameters(Year > 0 ? Year : Definition.EV);
    // Parameters must be set before anything calls FillParameters, which starts from this copy and
    // overwrites only what the controls show.
    Parameters = p;
    ShowParameters(p);
    ShowRows();

    m_paramMenu = std::make_unique<TParametersPopupMenuClass>(StatementParameterFile(FormCode));
    m_paramMenu->GroupWord = QStringLiteral("Paraméter");
    m_paramMenu->OnBeforeSave = [this] { WriteStatementParameterGroup(*m_paramMenu, parameterGroup()); };
    m_paramMenu->OnAfterLoad = [this] { loadParameterGroup(); };
    m_defMenu = std::make_unique<TParametersPopupMenuClass>(StatementDefinitionFile(FormCode),
                                                            QStringLiteral("Definíció mentése..."));
    m_defMenu->GroupWord = QStringLiteral("Definíció");
    m_defMenu->OnBeforeSave = [this] { saveDefinitionGroup(); };
    m_defMenu->OnAfterLoad = [this] { loadDefinitionGroup(); };
    // A preset replaces the user's default parameter group, but the default definition group is
    // loaded either way.
    if (!Preset) m_paramMenu->LoadDefaultGroup();
    m_defMenu->LoadDefaultGroup();
    if (Preset) {
        // The preset works on top of the values now in the controls, so it needs to set only what
        // it cares about. The result goes to Parameters as well, because values without a control
        // would otherwise be lost.
        p = FillParameters();
        Preset(p);
        Parameters = p;
        ShowParameters(p);
    }
    Lapok->setCurrentIndex(0);
    EvszamEdit->setFocus();
    return true;
}

// Puts a parameter set into the controls. Busy stays on throughout, so yearLeft ignores the
// filling; Parameters itself is not changed, and a caller that wants it updated must do so.
void TMerlegSzuresFM::ShowParameters(const TStatementParameters &p)
{
    m_months->Busy = true;
    EvszamEdit->SetAsInteger(p.EV);
    // Remembered so that leaving the field without a change does not reset the dates.
    m_enteredYear = p.EV;
    DevizanemEdit->setText(p.DEVIZANEM);
    const QString name = currencyName(p.DEVIZANEM);
    // The name found by code takes precedence; the stored one is used only when the lookup gives
    // nothing.
    DevizanevEdit->setText(name.isEmpty() ? p.DEVIZANEV : name);
    KoltsegviseloEdit->setText(p.KOLTSEGVISELO);
    KoltsegviseloSzovegEdit->setText(p.KOLTSEGVISELOSZOVEG);
    BDatum1Edit->SetAsDate(DateGiven(p.BDATUM1) ? p.BDATUM1 : mv::nullDate());
    BDatum2Edit->SetAsDate(DateGiven(p.BDATUM2) ? p.BDATUM2 : mv::nullDate());
    ReszletesCB->setChecked(p.RESZLETES);
    SzuroadatokCB->setChecked(p.SZUROADATOK);
    // Searched by text because the box holds only the languages of this form, so position and
    // number can differ. A language the form lacks gives -1 and leaves the current choice.
    const int language = NyelvCB->findText(p.NYELV == 2 ? QStringLiteral("Angol")
                                           : p.NYELV == 3 ? QStringLiteral("Német")
                                                          : QStringLiteral("Magyar"));
    if (language >= 0) NyelvCB->setCurrentIndex(language);
    TTrialBalanceMonths m = reports::TBalanceMonthFields::Over(QString::number(p.HONAP1), QString::number(p.HONAP2),
                                                               p.TDATUM1, p.TDATUM2, p.EV);
    // Months 0 and 13 stand for the journals; the boxes say whether they are included.
    m.opening = p.NYITOT;
    m.closing = p.ZAROT;
    m_months->Show(m);
    ForgetPassedDates();
    m_months->Busy = false;
}

// Collects the controls into a new parameter set without storing or checking it. Texts are cut to
// their field lengths, so " EUR " becomes "EUR" and a currency name keeps at most 20 characters.
TStatementParameters TMerlegSzuresFM::FillParameters() const
{
    TStatementParameters p = Parameters;
    p.EV = yearOf(EvszamEdit);
    p.DEVIZANEM = DevizanemEdit->text().trimmed().left(3);
    p.DEVIZANEV = DevizanevEdit->text().trimmed().left(20);
    p.KOLTSEGVISELO = KoltsegviseloEdit->text().left(20);
    p.KOLTSEGVISELOSZOVEG = KoltsegviseloSzovegEdit->text().left(50);
    p.TDATUM1 = DateValue(TDatum1Edit);
    p.TDATUM2 = DateValue(TDatum2Edit);
    p.BDATUM1 = DateValue(BDatum1Edit);
    p.BDATUM2 = DateValue(BDatum2Edit);
    // The number comes from the text, not the position: German is 3 even in a form that has no
    // English captions.
    p.NYELV = StatementLanguageNumber(NyelvCB->currentText());
    p.NYITOT = NyitoCB->isChecked();
    p.ZAROT = ZaroCB->isChecked();
    p.RESZLETES = ReszletesCB->isChecked();
    p.SZUROADATOK = SzuroadatokCB->isChecked();
    m_months->ReadNumbers(p.HONAP1, p.HONAP2);
    return p;
}

// Accepts the typed values for the list, export and submission. When a date or a check is refused
// it returns false and Parameters keeps the last accepted set.
bool TMerlegSzuresFM::ReadParameters()
{
    // A function key does not move the focus, so a date still being typed has to be committed here
    // before it is read.
    for (TDateEdit *d : findChildren<TDateEdit *>())
        if (d->hasFocus() && !d->CommitEdit()) return false;
    const TStatementParameters p = FillParameters();
    if (!Passes(CheckStatementParameters(p))) return false;
    Parameters = p;
    return true;
}

// False covers both refused parameters and a finished list, so the caller cannot tell them apart;
// true comes back only when no OnList is set.
bool TMerlegSzuresFM::Store()
{
    if (!ReadParameters()) return false;
    if (!OnList) return true;
    OnList(*this);
    return false;   // the dialog stays open for further lists
}

// Returns true for a field that has a selection list, even if the selection was cancelled and the
// old code stays. The name is refreshed here because setting the text by program does not send
// editingFinished.
bool TMerlegSzuresFM::Pick(QWidget *field)
{
    if (field == DevizanemEdit) {
        const QString code = SelectCurrency(DevizanemEdit->text().trimmed(), this);
        if (!code.isEmpty()) DevizanemEdit->setText(code);
        DevizanevEdit->setText(currencyName(DevizanemEdit->text()));
        return true;
    }
    if (field == KoltsegviseloEdit) {
        const QString code = SelectCostBearer(KoltsegviseloEdit->text().trimmed(), this);
        if (!code.isEmpty()) KoltsegviseloEdit->setText(code);
        KoltsegviseloSzovegEdit->setText(reports::CostBearerText(KoltsegviseloEdit->text()));
        return true;
    }
    return false;
}

// Row edits live only in this dialog's Definition until saved as a group, so closing would lose
// them. Any answer other than 6 keeps the dialog open.
void TMerlegSzuresFM::reject()
{
    if (DefinitionChanged
        && AskYesNo(QStringLiteral("A definíciót megváltoztatta, de még nem mentette el.\r\nValóban ki szeretne lépni?"),
                    AskDefaultNo, QStringLiteral("Kérdés"))
               != 6)
        return;
    QDialog::reject();
}

QString TMerlegSzuresFM::ChooseSubmissionFile()
{
    // The folder name is appended without a separator, so the root path has to end in one.
    const QString folder = DataRootPath() + QStringLiteral("Feladas");
    mv::makeFolderPath(folder, nullptr);
    mv::FileRequest request;
    request.kind = mv::FileRequest::Save;
    request.caption = QStringLiteral("Feladás a Pellomar programnak");
    request.directory = folder;
    request.filter = QStringLiteral("Feladásfájl (*.xml)");
    QString file = mv::interaction().chooseFile(request);
    // The extension is added only when there is none: "merleg" becomes "merleg.xml", while
    // "merleg.2024" counts as having one and stays. A cancelled choice stays empty.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xml");
    return file;
}

// ---- Saved groups ---------------------------------------------------------------------------

TStatementParameterGroup TMerlegSzuresFM::parameterGroup() const
{
    // The language is stored by its position in the box and the months as raw text, next to the
    // converted parameters, so that a load can put back the fields as they were typed.
    TStatementParameterGroup g;
    g.Parameters = FillParameters();
    g.LanguagePosition = NyelvCB->currentIndex();
    g.Month1 = Honap1Edit->text().trimmed();
    g.Month2 = Honap2Edit->text().trimmed();
    return g;
}

// A parameter group loaded: the controls take what was read (up to a key that is not a
// number), then the month fields are processed, so the performance dates follow them.
void TMerlegSzuresFM::loadParameterGroup()
{
    // Starting from the current controls means that whatever the group does not supply keeps its
    // present value.
    TStatementParameterGroup g = parameterGroup();
    ReadStatementParameterGroup(*m_paramMenu, g);
    TStatementParameters p = g.Parameters;
    // A position beyond this form's languages is ignored and the language number in the parameters
    // stands.
    if (g.LanguagePosition >= 0 && g.LanguagePosition < NyelvCB->count())
        p.NYELV = StatementLanguageNumber(NyelvCB->itemText(g.LanguagePosition));
    ShowParameters(p);
    // Has to follow ShowParameters, which would otherwise overwrite the saved month texts and
    // journal boxes.
    m_months->ShowSaved(p.NYITOT, p.ZAROT, g.Month1, g.Month2);
    EvszamEdit->setFocus();
}

void TMerlegSzuresFM::saveDefinitionGroup()
{
    ShowProgress(QStringLiteral("Definíció mentése folyamatban..."), QStringLiteral("Folyamat"));
    WriteStatementDefinitionGroup(*m_defMenu, Definition);
    CloseProgress();
    // Saved: leaving no longer asks, until the next edit.
    if (m_defMenu->LastWriteOk()) DefinitionChanged = false;
}

void TMerlegSzuresFM::loadDefinitionGroup()
{
    ShowProgress(QStringLiteral("Definíció betöltése folyamatban..."), QStringLiteral("Folyamat"));
    const bool loaded = ReadStatementDefinitionGroup(*m_defMenu, Definition);
    CloseProgress();
    // A group of another form changes nothing, an edit not yet saved included.
    if (!loaded) return;
    DefinitionChanged = false;
    ShowRows();
}

// Rebuilds the list with one item per definition row in the same order; EditSelectedRow uses the
// item's position as the index into Definition.Sorok.
void TMerlegSzuresFM::ShowRows()
{
    const int keep = SorokLV->currentIndex().isValid() ? SorokLV->currentIndex().row() : 0;
    const int language = StatementLanguageNumber(NyelvCB->currentText());
    SorokLV->clear();
    for (const TBevallasDefinicioSor &r : Definition.Sorok)
        new QTreeWidgetItem(SorokLV, {QString::number(r.KOD), r.AZONOSITO, r.Felirat(language),
                                      StatementRowDefinitionText(r)});
    if (SorokLV->topLevelItemCount() == 0) return;
    // The selection returns to the same position, or to the first row if the list has become
    // shorter: position 7 in a list of five rows gives 0.
    QTreeWidgetItem *item = SorokLV->topLevelItem(keep < SorokLV->topLevelItemCount() ? keep : 0);
    SorokLV->setCurrentItem(item);
    SorokLV->scrollToItem(item);
}

void TMerlegSzuresFM::EditSelectedRow()
{
    QTreeWidgetItem *item = SorokLV->currentItem();
    if (!item) return;
    const int index = SorokLV->indexOfTopLevelItem(item);
    if (index < 0 || index >= int(Definition.Sorok.size())) return;
    // The row is edited in place through a reference into the vector, so nothing may add or remove
    // rows of Definition while the editor is open.
    TBevallasDefinicioSor &row = Definition.Sorok[size_t(index)];
    if (EditDefinitionRow(row.KOD, yearOf(EvszamEdit), row, StatementLanguageNumber(NyelvCB->currentText()),
                          Definition, this)) {
        // Reached only when the editor reports success; the flag makes reject ask before closing.
        DefinitionChanged = true;
        ShowRows();
    }
}

// ---- Month fields, dates and journal boxes --------------------------------------------------

// A new year: its whole year in the performance dates and its voucher dates.
void TMerlegSzuresFM::yearLeft()
{
    const int year = yearOf(EvszamEdit);
    // Comparing with the last year shown protects dates set by hand from being reset on a mere
    // pass through the field. Years outside 1980 to 2199, such as a half-typed 202, change
    // nothing.
    if (m_months->Busy || year == m_enteredYear || year < 1980 || year > 2199) return;
    // Everything except the year and the four dates is carried over from the controls.
    // ShowParameters then records the new year as the entered one.
    TStatementParameters p = FillParameters();
    const TStatementParameters d = DefaultStatementParameters(year);
    p.EV = year;
    p.TDATUM1 = d.TDATUM1;
    p.TDATUM2 = d.TDATUM2;
    p.BDATUM1 = d.BDATUM1;
    p.BDATUM2 = d.BDATUM2;
    ShowParameters(p);
}

// ---- From the menu --------------------------------------------------------------------------

void RunStatementWithDialog(QWidget *parent)
{
    // Starts with no given year and no preset; whether a statement was made is of no interest
    // here.
    RunStatementWithDialog(parent, 0, {});
}

// Runs the form choice and then the parameter dialog. True means that at least one statement was
// printed or one submission file written; an export alone does not count, nor does leaving either
// dialog.
bool RunStatementWithDialog(QWidget *parent, int Year, const std::function<void(TStatementParameters &)> &Preset)
{
    if (!reports::ListCompanyOpen()) return false;
    TDGear *gear = appContext().dgear;
    const QList<int> years = StatementYears(gear->database());
    TMerlegNyomtatvanyFM choice(years, Year > 0 ? Year : DefaultStatementYear(years, QDate::currentDate().year()),
                                parent);
    if (choice.exec() != QDialog::Accepted || !choice.Chosen()) return false;
    // Copied, so the form no longer depends on the choice dialog's list, into which Chosen points.
    const TStatementFormEntry form = *choice.Chosen();
    // Read from the box because the user may have switched to another year than the one passed in.
    const int year = choice.EvCB->currentData().toInt();

    TMerlegSzuresFM dialog(parent);
    if (!dialog.Setup(form.Code, form.FileName, year, Preset)) return false;
    bool made = false;
    // Shared by list, export and submission, so input rows are asked for in the same way, with the
    // parameter dialog as parent.
    const TInputRowsPrompt ask = [&dialog](TBevallasDefinicio &d, int language) {
        return EditInputRows(d, language, &dialog);
    };
    dialog.OnList = [ask, &made](TMerlegSzuresFM &d) {
        // The print call stands first so that it runs every time; with made in front, a second
        // list would be skipped once the first had succeeded. A later failure does not clear an
        // earlier success.
        made = PrintStatementWithPreview(d.Definition, d.Parameters, ask, &d) || made;
    };
    dialog.OnExport = [ask](TMerlegSzuresFM &d) { ExportStatement(d.Definition, d.Parameters, ask, &d); };
    dialog.OnSubmit = [ask, &made](TMerlegSzuresFM &d, const QString &file) {
        QString error;
        // Tells a cancelled input apart from a failure: the first ends without a message, the
        // second shows the error text.
        bool cancelled = false;
        if (WriteStatementSubmission(file, d.Definition, d.Parameters, StatementSubmitterOfCompany(), ask, &error,
                                     &cancelled)) {
            made = true;
            ShowInfo(QStringLiteral("A feladásfájl a Pellomar programnak elkészült."), QStringLiteral("Feladás"));
        } else if (!cancelled) {
            ShowError(error, QStringLiteral("Feladás"));
        }
    };
    // The callbacks refer to local variables here, which is sound because they run while exec has
    // not yet returned. Its result is not needed, as made records the outcome.
    dialog.exec();
    return made;
}

}  // namespace periodend
