/*
 * Lets the user fill in the trial balance's filter and turns the fields into a
 * TFokonyviKivonatParameter and back. ShowParameters writes a record into the fields and
 * FillParameters reads one out; storing, exporting and saving a group all take their values
 * through the latter, the first two after checks(). Months, journal boxes and performance dates
 * belong together and are handled by m_months, whose Busy flag the dialog raises while it writes
 * them itself. m_enteredYear remembers the last accepted year and has to change with the year
 * shown, as yearLeft compares the two.
 */
#include "reports/trialbalancedialog.h"

#include "reports/balancemonthfields.h"
#include "reports/filterparts.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/trialbalance.h"
#include "reports/trialbalancedialoglogic.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "masterdata/devizaform.h"
#include "masterdata/ktsgviselo.h"
#include "printing/reportparamsmenu.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// `buttons` must have room for one pointer per item, and there must be at least one item, as the
// first is ticked at the end. The order of the items is also the stored number: checkedIndex reads
// it back, so "Havi göngyölítés" as third item is KIVONATMOD 2. The buttons exclude one another
// within their own group box, their shared parent.
QGroupBox *group(QWidget *parent, const QString &title, QRadioButton **buttons, std::initializer_list<std::pair<const char *, const char *>> items)
{
    auto *g = new QGroupBox(title, parent);
    auto *l = new QVBoxLayout(g);
    int i = 0;
    for (const auto &[text, name] : items) {
        buttons[i] = radio(g, QString::fromUtf8(text), name);
        l->addWidget(buttons[i++]);
    }
    buttons[0]->setChecked(true);
    return g;
}

int checkedIndex(QRadioButton *const *buttons, int count)
{
    for (int i = 0; i < count; ++i)
        if (buttons[i]->isChecked()) return i;
    return 0;
}

} // namespace

// Shows the current year's defaults and then the default saved group, not the values of the record
// passed in. The order counts: the fields have to exist before m_months is built on them, m_months
// before ShowParameters uses it, and the saved groups have to be set up before the default one is
// loaded.
TFokonyviKivonatSzuresFM::TFokonyviKivonatSzuresFM(TFokonyviKivonatParameter &p, QWidget *parent)
    : TListFilterDialog(KindTrialBalance, parent), m_p(p)
{
    setObjectName(QStringLiteral("TFokonyviKivonatSzuresFM"));
    setWindowTitle(QStringLiteral("Főkönyvi kivonat paraméterezés"));
    const int year = CurrentYear();
    EvszamEdit = yearField("EvszamEdit", year);
    HonapEdit1 = textField("HonapEdit1", 2);
    HonapEdit2 = textField("HonapEdit2", 2);
    NaplojelEdit = textField("NaplojelEdit", 3, true);
    NaploNevEdit = nameField("NaploNevEdit");
    TDatum1Edit = dateField("TDatum1Edit", YearStart(year));
    TDatum2Edit = dateField("TDatum2Edit", YearEnd(year));
    BizKelte1Edit = dateField("BizKelte1Edit", QDate(1990, 1, 1));
    BizKelte2Edit = dateField("BizKelte2Edit", DefaultVoucherDateEnd(year));
    Szamlaszam1Edit = textField("Szamlaszam1Edit", 8);
    Szamlaszam2Edit = textField("Szamlaszam2Edit", 8);
    KoltsegviseloEdit = textField("KoltsegviseloEdit", 20);
    KoltsegviseloSzovegEdit = nameField("KoltsegviseloSzovegEdit");
    DevizanemEdit = textField("DevizanemEdit", 3, true);
    DevizanevEdit = nameField("DevizanevEdit");

    QGroupBox *mode = group(this, QStringLiteral("Kivonat módja"), ModRB,
                            {{"Összesítés", "OsszesitesRB"}, {"Havi bontás", "HaviBontasRB"},
                             {"Havi göngyölítés", "HaviGyongyolitesRB"}, {"Számlánként havi összesítés", "HaviGyongyolites2RB"}});
    QGroupBox *names = group(this, QStringLiteral("Számlatükör"), SzamlatukorRB,
                             {{"1. megnevezés", "Szamlatukor1RB"}, {"2. megnevezés", "Szamlatukor2RB"}, {"3. megnevezés", "Szamlatukor3RB"}});
    QGroupBox *language = group(this, QStringLiteral("Fejléc nyelve"), FejlecRB,
                                {{"Magyar", "FejlecMagyarRB"}, {"Angol", "FejlecAngolRB"}, {"Német", "FejlecNemetRB"}});
    NyitoCB = checkBox(this, QStringLiteral("Nyitó napló"), "NyitoCB", true);
    ZaroCB = checkBox(this, QStringLiteral("Záró napló"), "ZaroCB", true);
    CsakForgalmatCB = checkBox(this, QStringLiteral("Csak ahol forgalom van"), "CsakForgalmatCB", true);
    EszkozForrasCB = checkBox(this, QStringLiteral("Eszköz és forrás számlák összesítése"), "EszkozForrasCB", false);
    MerlegEredmenyCB = checkBox(this, QStringLiteral("Mérleg és eredmény számlák összesítése"), "MerlegEredmenyCB", true);
    CsakSzamlaosztalyokCB = checkBox(this, QStringLiteral("Csak számlaosztályokat"), "CsakSzamlaosztalyokCB", false);
    SzamlaosztalyonkentUjlapCB = checkBox(this, QStringLiteral("Számlaosztályonként új lapra"), "SzamlaosztalyonkentUjlapCB", false);
    FekvoA4CB = checkBox(this, QStringLiteral("Fekvő A4 formátum"), "FekvoA4CB", false);
    BTN_Export = new QPushButton(QStringLiteral("Export [F11]"), this);
    BTN_Export->setObjectName(QStringLiteral("BTN_Export"));
    // A click leaves the focus in the field being edited, so the click alone does not make that
    // field emit editingFinished.
    BTN_Export->setFocusPolicy(Qt::NoFocus);
    auto exportNow = [this] {
        TFieldLeft left(this, BTN_Export);
        if (!checks()) return;
        // Export works on the fields as they stand; m_p is not touched, so leaving the dialog
        // afterwards without storing keeps the earlier parameters.
        if (OnExport) OnExport(FillParameters());
    };
    BindFormKey(this, Qt::Key_F11, BTN_Export, exportNow);
    ParameterekSB = KeyButton(this, QStringLiteral("Paraméterek...  [F9]"), "ParameterekSB");

    // The signal can come twice, on Enter and again on losing the focus; yearLeft ignores the
    // second because the year is then already m_enteredYear.
    connect(EvszamEdit, &QLineEdit::editingFinished, this, [this] { yearLeft(); });
    m_months = std::make_unique<TBalanceMonthFields>(
        HonapEdit1, HonapEdit2, TDatum1Edit, TDatum2Edit, NyitoCB, ZaroCB,
        [this](const TDateEdit *field) { return DateValue(field); }, [this] { return yearOf(EvszamEdit); },
        [](TTrialBalanceMonths &m) { MonthsFromDates(m); });
    m_months->Connect(this);
    connect(NaplojelEdit, &QLineEdit::editingFinished, this,
            [this] { lookUpJournal(yearOf(EvszamEdit), NaplojelEdit, NaploNevEdit, this); });
    connect(DevizanemEdit, &QLineEdit::editingFinished, this, [this] {
        QString name;
        GetCurrencyName(DevizanemEdit->text().trimmed(), name);
        DevizanevEdit->setText(name);
    });
    connect(KoltsegviseloEdit, &QLineEdit::editingFinished, this,
            [this] { KoltsegviseloSzovegEdit->setText(CostBearerText(KoltsegviseloEdit->text())); });

    auto *g = new QGridLayout;
    int row = 0;
    g->addWidget(label(QStringLiteral("Év:")), row, 0);
    g->addWidget(EvszamEdit, row++, 1, Qt::AlignLeft);
    rangeRow(g, row++, label(QStringLiteral("Hónapok:")), HonapEdit1, HonapEdit2, this);
    auto pair = [&](const QString &text, QLineEdit *code, QLineEdit *name) {
        g->addWidget(label(text), row, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(code);
        h->addWidget(name, 1);
        g->addLayout(h, row++, 1);
    };
    pair(QStringLiteral("Napló [F2]:"), NaplojelEdit, NaploNevEdit);
    rangeRow(g, row++, label(QStringLiteral("Teljesítés:")), TDatum1Edit, TDatum2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Bizonylat kelte:")), BizKelte1Edit, BizKelte2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Számlák [F2]:")), Szamlaszam1Edit, Szamlaszam2Edit, this);
    pair(QStringLiteral("Költségviselő [F2]:"), KoltsegviseloEdit, KoltsegviseloSzovegEdit);
    pair(QStringLiteral("Devizanem [F2]:"), DevizanemEdit, DevizanevEdit);
    auto *boxes = new QVBoxLayout;
    for (QCheckBox *b : {NyitoCB, ZaroCB, CsakForgalmatCB, EszkozForrasCB, MerlegEredmenyCB, CsakSzamlaosztalyokCB,
                         SzamlaosztalyonkentUjlapCB, FekvoA4CB})
        boxes->addWidget(b);
    g->addLayout(boxes, row++, 0, 1, 2);
    auto *groups = new QVBoxLayout;
    groups->addWidget(mode);
    groups->addWidget(names);
    groups->addWidget(language);
    groups->addWidget(BTN_Export);
    groups->addWidget(ParameterekSB);
    groups->addStretch(1);
    // Placed last because its height is the number of rows filled so far; a row added after it
    // would lie below the groups' span.
    g->addLayout(groups, 0, 2, row, 1);
    finishLayout(g);

    savedGroups(
        TrialBalanceParameterFile(), ParameterekSB, [this] { WriteTrialBalanceParameters(*m_menu, FillParameters()); },
        [this] { loadGroup(); });

    TFokonyviKivonatParameter defaults;
    ResetTrialBalanceParameters(defaults, year);
    ShowParameters(defaults);
    m_menu->LoadDefaultGroup();
    EvszamEdit->setFocus();
}

// Runs while the members still exist. The child widgets are deleted later, by the base class, when
// m_months is gone and a handler that reached it would use freed memory.
TFokonyviKivonatSzuresFM::~TFokonyviKivonatSzuresFM() { CutChildHandlers(this); }

// A saved group shown: the record as the whole year, then the saved account range (which the
// record alone never shows) and the saved months, whose rule narrows the dates within the
// saved dates' years.
void TFokonyviKivonatSzuresFM::loadGroup()
{
    TFokonyviKivonatParameter loaded = FillParameters();
    ReadTrialBalanceParameters(*m_menu, loaded);
    ShowParameters(loaded);
    Szamlaszam1Edit->setText(loaded.SZAMLASZAM1);
    Szamlaszam2Edit->setText(loaded.SZAMLASZAM2);
    // Comes after ShowParameters, which has just set the months to 0 and 13. A saved month below 0
    // is passed on as an empty text.
    m_months->ShowSaved(loaded.NYITOT, loaded.ZAROT, loaded.HONAP1 >= 0 ? QString::number(loaded.HONAP1) : QString(),
                        loaded.HONAP2 >= 0 ? QString::number(loaded.HONAP2) : QString());
    EvszamEdit->setFocus();
}

void TFokonyviKivonatSzuresFM::ShowParameters(const TFokonyviKivonatParameter &p)
{
    // Raised for the whole filling, as dates, boxes and months pass through combinations that do
    // not agree until m_months->Show has run. No path may return before it is lowered again.
    m_months->Busy = true;
    EvszamEdit->SetAsInteger(p.EV);
    // Without it, leaving the year field untouched could look like a new year and put the dates
    // back to the whole year.
    m_enteredYear = p.EV;
    NaplojelEdit->setText(p.NAPLOJEL);
    NaploNevEdit->setText(p.NAPLONEV);
    DevizanemEdit->setText(p.DEVIZANEM);
    QString currencyName;
    GetCurrencyName(p.DEVIZANEM, currencyName);
    DevizanevEdit->setText(currencyName.isEmpty() ? p.DEVIZANEV : currencyName);
    KoltsegviseloEdit->setText(p.KOLTSEGVISELO);
    KoltsegviseloSzovegEdit->setText(p.KOLTSEGVISELOSZOVEG);
    FekvoA4CB->setChecked(p.FEKVOA4);
    TDatum1Edit->SetAsDate(p.TDATUM1);
    TDatum2Edit->SetAsDate(p.TDATUM2);
    showDate(BizKelte1Edit, p.BDATUM1);
    showDate(BizKelte2Edit, p.BDATUM2);
    Szamlaszam1Edit->clear();
    Szamlaszam2Edit->clear();
    // A number outside the buttons, such as 7, ticks the first one instead of reading past the
    // array.
    ModRB[p.KIVONATMOD >= 0 && p.KIVONATMOD <= 3 ? p.KIVONATMOD : 0]->setChecked(true);
    SzamlatukorRB[p.SZAMLATUKORMEGNEVEZES >= 0 && p.SZAMLATUKORMEGNEVEZES <= 2 ? p.SZAMLATUKORMEGNEVEZES : 0]->setChecked(true);
    FejlecRB[p.FEJLECNYELV >= 0 && p.FEJLECNYELV <= 2 ? p.FEJLECNYELV : 0]->setChecked(true);
    CsakForgalmatCB->setChecked(p.CSAKFORGALOM);
    EszkozForrasCB->setChecked(p.ESZKOZFORRAS);
    MerlegEredmenyCB->setChecked(p.MERLEGEREDMENY);
    CsakSzamlaosztalyokCB->setChecked(p.CSAKSZAMLAOSZTALYOK);
    SzamlaosztalyonkentUjlapCB->setChecked(p.SZAMLAOSZTALYONKENTUJLAP);
    // The whole of the year is shown: months 0 to 13 with both journals.
    m_months->Show(TBalanceMonthFields::Over(QStringLiteral("0"), QStringLiteral("13"), p.TDATUM1, p.TDATUM2, p.EV));
    ForgetPassedDates();
    m_months->Busy = false;
}

// Builds a fresh record from the fields without judging it; a range running backwards comes
// through as typed, so callers that need a valid one run checks() first. Blanks are trimmed from
// the codes and accounts, but not from the cost bearer.
TFokonyviKivonatParameter TFokonyviKivonatSzuresFM::FillParameters() const
{
    TFokonyviKivonatParameter p;
    p.EV = yearOf(EvszamEdit);
    p.NAPLOJEL = NaplojelEdit->text().trimmed().left(3);
    p.NAPLONEV = NaploNevEdit->text().trimmed().left(48);
    p.DEVIZANEM = DevizanemEdit->text().trimmed().left(3);
    p.DEVIZANEV = DevizanevEdit->text().trimmed().left(20);
    p.KOLTSEGVISELO = KoltsegviseloEdit->text().left(20);
    p.KOLTSEGVISELOSZOVEG = KoltsegviseloSzovegEdit->text().left(50);
    p.TDATUM1 = DateValue(TDatum1Edit);
    p.TDATUM2 = DateValue(TDatum2Edit);
    p.BDATUM1 = DateValue(BizKelte1Edit);
    p.BDATUM2 = DateValue(BizKelte2Edit);
    p.SZAMLASZAM1 = Szamlaszam1Edit->text().trimmed().left(8);
    p.SZAMLASZAM2 = Szamlaszam2Edit->text().trimmed().left(8);
    p.KIVONATMOD = checkedIndex(ModRB, 4);
    p.SZAMLATUKORMEGNEVEZES = checkedIndex(SzamlatukorRB, 3);
    p.FEJLECNYELV = checkedIndex(FejlecRB, 3);
    p.NYITOT = NyitoCB->isChecked();
    p.ZAROT = ZaroCB->isChecked();
    p.CSAKFORGALOM = CsakForgalmatCB->isChecked();
    p.ESZKOZFORRAS = EszkozForrasCB->isChecked();
    p.MERLEGEREDMENY = MerlegEredmenyCB->isChecked();
    p.CSAKSZAMLAOSZTALYOK = CsakSzamlaosztalyokCB->isChecked();
    p.SZAMLAOSZTALYONKENTUJLAP = SzamlaosztalyonkentUjlapCB->isChecked();
    p.FEKVOA4 = FekvoA4CB->isChecked();
    m_months->ReadNumbers(p.HONAP1, p.HONAP2);
    return p;
}

// Stops at the first failure, in the order year, currency, accounts, dates, so one thing at a time
// is reported.
bool TFokonyviKivonatSzuresFM::checks()
{
    if (!Passes(CheckYear(yearOf(EvszamEdit), EvszamEdit->objectName()))) return false;
    // No currency: the field takes the focus without a message.
    if (DevizanemEdit->text().trimmed().isEmpty()) {
        DevizanemEdit->setFocus();
        return false;
    }
    const QString a1 = Szamlaszam1Edit->text().trimmed(), a2 = Szamlaszam2Edit->text().trimmed();
    // Compared as text, like the list's own range test: 9 to 10 is refused as running backwards, 1
    // to 1999 passes. An empty end is open and skips the test.
    if (!a1.isEmpty() && !a2.isEmpty() && a1 > a2 && !Passes({AccountRangeMessage(), Szamlaszam1Edit->objectName()}))
        return false;
    if (!Passes(CheckDateRange(DateValue(TDatum1Edit), DateValue(TDatum2Edit), TDatum1Edit->objectName()))
        || !Passes(CheckDateRange(DateValue(BizKelte1Edit), DateValue(BizKelte2Edit), BizKelte1Edit->objectName())))
        return false;
    return true;
}

bool TFokonyviKivonatSzuresFM::Store()
{
    if (!checks()) return false;
    m_p = FillParameters();
    return true;
}

// For the journal, currency and cost bearer true means that the field has a list, even if nothing
// was chosen; for accounts the answer is pickAccount's, and other fields give false. Texts set
// from code do not emit editingFinished, so the names beside the codes are refreshed here as well.
bool TFokonyviKivonatSzuresFM::Pick(QWidget *field)
{
    if (field == NaplojelEdit) {
        // The choice may bring another year with it, whose dates have to follow; yearLeft is
        // called by hand for them.
        if (pickJournalAndYear(ListKind(), EvszamEdit, NaplojelEdit, NaploNevEdit, this)) yearLeft();
        return true;
    }
    if (field == Szamlaszam1Edit || field == Szamlaszam2Edit) return pickAccount(yearOf(EvszamEdit), field, this);
    if (field == DevizanemEdit) {
        const QString code = SelectCurrency(DevizanemEdit->text().trimmed(), this);
        if (!code.isEmpty()) DevizanemEdit->setText(code);
        QString name;
        GetCurrencyName(DevizanemEdit->text().trimmed(), name);
        DevizanevEdit->setText(name);
        return true;
    }
    if (field == KoltsegviseloEdit) {
        const QString code = SelectCostBearer(QString(), this);
        if (!code.isEmpty()) {
            KoltsegviseloEdit->setText(code);
            KoltsegviseloSzovegEdit->setText(CostBearerText(code));
        }
        return true;
    }
    return false;
}

void TFokonyviKivonatSzuresFM::yearLeft()
{
    const int year = yearOf(EvszamEdit);
    // A year outside 1950 to 2050, such as a half-typed 20, changes neither the dates nor
    // m_enteredYear, so the next accepted year is still compared with the last good one.
    if (year == m_enteredYear || year < 1950 || year > 2050) return;
    // The voucher-date end still at the old year's default follows the year too.
    if (DateValue(BizKelte2Edit) == DefaultVoucherDateEnd(m_enteredYear)) BizKelte2Edit->SetAsDate(DefaultVoucherDateEnd(year));
    // Has to follow the comparison above, which needs the old year: going from 2024 to 2025 moves
    // an end of 31 December 2025 to 31 December 2026, while any other end stays.
    m_enteredYear = year;
    m_months->Busy = true;
    TDatum1Edit->SetAsDate(YearStart(year));
    TDatum2Edit->SetAsDate(YearEnd(year));
    m_months->RememberDates(YearStart(year), YearEnd(year));
    m_months->Busy = false;
}

// The export handler keeps `data` by reference, so it must outlive the dialog; the raw pointer to
// the dialog is good as long as the handler, which the dialog itself holds.
std::unique_ptr<TListFilterDialog> MakeTrialBalanceFilter(TListaData &data, QWidget *parent)
{
    auto dialog = std::make_unique<TFokonyviKivonatSzuresFM>(data.FokonyviKivonat, parent);
    TFokonyviKivonatSzuresFM *d = dialog.get();
    d->OnExport = [&data, d](const TFokonyviKivonatParameter &p) {
        // A copy carries the parameters not yet stored into the export, so `data` itself stays as
        // it was.
        TListaData copy = data;
        copy.FokonyviKivonat = p;
        RunListExport(copy, d);
    };
    return dialog;
}

} // namespace reports
