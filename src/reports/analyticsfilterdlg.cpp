/*
 * Builds and runs the filter dialog of the partner and subcontractor analytics, and the entry
 * points that turn its values into a list, an export or late-interest letters. FillParameters and
 * ShowParameters are the two directions between the widgets and a TVSZAnalitikaParameter; saved
 * groups, preview, export and Store go through them. The column layout travels apart from the
 * parameters: the designer pages work on the ListFormat of the caller's TListaData, and a change
 * of list type swaps the columns offered. Preview, export and Store share validate, and only Store
 * writes the parameters back to the caller's record. The overdue, list type and payment method
 * widgets exist only for KindPartnerAnalytics, so code touching them tests the kind or the pointer
 * first.
 */
#include "reports/analyticsfilterdlg.h"
#include "reports/letterrun.h"

#include "reports/analytics.h"
#include "reports/analyticsbody.h"
#include "reports/columnlayout.h"
#include "reports/listexportdialog.h"
#include "printing/designerframe.h"
#include "reports/filterparts.h"
#include "reports/ledgerfilterlogic.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/records/masterrecords.h"
#include "masterdata/fizetesmod.h"
#include "masterdata/lateinterest.h"
#include "masterdata/szamlatukor.h"
#include "platform/dates.h"
#include "printing/reportparamsmenu.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// Negative values mean "not given" and show as an empty field, while 0 is a real value and shows
// as "0". FillParameters makes the reverse step for the account and the payment method, where an
// empty field becomes -1.
QString number(int v) { return v < 0 ? QString() : QString::number(v); }

// A field for one end of a debt range: up to twelve integer digits in groups of three and two
// decimals after a comma. The values pass through GetAsCurrency and SetAsCurrency, so the
// separators of the mask never need parsing here.
TMaskedEdit *amountField(QWidget *parent, const char *name)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetMask(QStringLiteral("999.999.999.999,99"));
    e->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->Loaded();
    return e;
}

} // namespace

// The order of building matters: the fields come first, then their connections, then the defaults,
// and the column pages last because they need the list type already shown. Until m_layout exists,
// typeChanged, currencyLayout and formatPageRule return at once. The dialog keeps a reference to
// `data`, so the record must outlive it.
TVSZAnalitikaSzuresFM::TVSZAnalitikaSzuresFM(int kind, TListaData &data, QWidget *parent)
    : TListFilterDialog(kind, parent), m_data(data), m_kind(kind),
      m_letters(kind == KindPartnerAnalytics && data.ListMode == 1)
{
    const bool customers = kind == KindPartnerAnalytics;
    setObjectName(customers ? QStringLiteral("TVSZAnalitikaSzuresFM") : QStringLiteral("TAlvallalkozoAnalitikaSzuresForm"));
    setWindowTitle(m_letters   ? QStringLiteral("Egyenlegközlő | felszólító levelek készítése")
                   : customers ? QStringLiteral("Vevő-szállító analitika paraméterezés")
                               : QStringLiteral("Alvállalkozói analitika paraméterezés"));
    TVSZAnalitikaParameter defaults;
    ResetAnalyticsParameters(defaults, kind, CurrentYear(), QDate::currentDate());

    EvszamEdit = yearField("EvszamEdit", defaults.EV);
    HonapEdit1 = textField("HonapEdit1", 2);
    HonapEdit2 = textField("HonapEdit2", 2);
    SzamlaszamEdit = textField("SzamlaszamEdit", 8);
    // The upper limit is the largest number the eight characters can hold, and it fits an int,
    // which is what FillParameters converts the text to.
    SzamlaszamEdit->setValidator(new QIntValidator(0, 99999999, SzamlaszamEdit));
    PartnerEdit = textField("PartnerEdit", 60);
    TDatum1Edit = dateField("TDatum1Edit", defaults.TDATUM1);
    TDatum2Edit = dateField("TDatum2Edit", defaults.TDATUM2);
    EDatum1Edit = dateField("EDatum1Edit", QDate());
    EDatum2Edit = dateField("EDatum2Edit", QDate());
    KiEDatum1Edit = dateField("KiEDatum1Edit", QDate());
    KiEDatum2Edit = dateField("KiEDatum2Edit", QDate());
    KDatum1Edit = dateField("KDatum1Edit", QDate());
    KDatum2Edit = dateField("KDatum2Edit", QDate());
    // Entering an empty bound offers one of the dialog's year: due and settlement dates its
    // first and last day, voucher dates January 1 of the year before and of the year after.
    auto yearDay = [this](int yearShift, int month, int day) {
        // The year is read when the returned function is called, not while the dialog is built, so
        // a year typed later is followed. A year outside 1950 to 2050 is replaced by the current
        // one. With 2024 in the field the voucher date bounds come out as 2023-01-01 and
        // 2025-01-01.
        return [this, yearShift, month, day] {
            int year = yearOf(EvszamEdit);
            if (year < 1950 || year > 2050) year = CurrentYear();
            return QDate(year + yearShift, month, day);
        };
    };
    proposeDate(EDatum1Edit, yearDay(0, 1, 1));
    proposeDate(EDatum2Edit, yearDay(0, 12, 31));
    proposeDate(KiEDatum1Edit, yearDay(0, 1, 1));
    proposeDate(KiEDatum2Edit, yearDay(0, 12, 31));
    proposeDate(KDatum1Edit, yearDay(-1, 1, 1));
    proposeDate(KDatum2Edit, yearDay(1, 1, 1));

    // The position of a caption is the value stored in RENDEZETTSEG, 0 to 5. Reordering the
    // captions would change what a stored value selects.
    static const char *const orders[6] = {"Bizonylatszám", "Eredeti bizonylatszám", "Rögzítési dátum", "Teljesítési dátum",
                                          "Fizetési határidő", "Bizonylat kelte"};
    QGroupBox *order = orderGroup(orders, 6, OrderRB);

    auto *g = new QGridLayout;
    int row = 0;
    QGroupBox *types = nullptr;
    QGroupBox *overdue = nullptr;
    if (customers) {
        types = new QGroupBox(QStringLiteral("Listaösszesítések"), this);
        auto *tl = new QVBoxLayout(types);
        static const char *const captions[3] = {"&Tételes kimutatás", "&Bizonylat egyenleg", "&Partner egyenleg"};
        for (int i = 0; i < 3; ++i) {
            TipusRB[i] = radio(types, QString::fromUtf8(captions[i]), "TipusRB");
            TipusRB[i]->setObjectName(QStringLiteral("TipusRB%1").arg(i + 1));
            tl->addWidget(TipusRB[i]);
            connect(TipusRB[i], &QRadioButton::toggled, this, [this](bool on) {
                // Changing the type toggles two buttons, the one released and the one pressed.
                // Only the pressed one acts, so the columns are exchanged once, when listType
                // already gives the new type.
                if (on) typeChanged();
            });
        }
        CsakKiegyenlitetlenCB = checkBox(this, QStringLiteral("Csak a kiegyenlítetlen tételekről"), "CsakKiegyenlitetlenCB", true);
        FizetesmodEdit = textField("FizetesmodEdit", 2);
        FizetesmodEdit->setValidator(new QIntValidator(0, 99, FizetesmodEdit));
        FizetesmodSzovegEdit = nameField("FizetesmodSzovegEdit");
        connect(FizetesmodEdit, &QLineEdit::editingFinished, this, [this] { showMethodText(); });
        overdue = new QGroupBox(QStringLiteral("Móratórium+egyebek"), this);
        overdue->setObjectName(QStringLiteral("MoratoriumBox"));
        MoratoriumCB = checkBox(overdue, QStringLiteral("Moratórium gyűjtés"), "MoratoriumCB", false);
        auto day = [&](const char *name) {
            auto *e = new QLineEdit(overdue);
            e->setObjectName(QString::fromLatin1(name));
            e->setMaxLength(3);
            e->setValidator(new QIntValidator(0, 999, e));
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8);
            return e;
        };
        Moratorium1Edit = day("Moratorium1Edit");
        Moratorium2Edit = day("Moratorium2Edit");
        Moratorium3Edit = day("Moratorium3Edit");
        MoratoriumDatumEdit = dateField("MoratoriumDatumEdit", defaults.MORATORIUMDATUM);
        Osszeg1Edit = amountField(overdue, "Osszeg1Edit");
        Osszeg2Edit = amountField(overdue, "Osszeg2Edit");
        Osszeg3Edit = amountField(overdue, "Osszeg3Edit");
        Osszeg4Edit = amountField(overdue, "Osszeg4Edit");
        auto *og = new QGridLayout(overdue);
        og->addWidget(MoratoriumCB, 0, 0, 1, 4);
        auto *days = new QHBoxLayout;
        for (QLineEdit *e : {Moratorium1Edit, Moratorium2Edit, Moratorium3Edit}) days->addWidget(e);
        days->addWidget(new QLabel(QStringLiteral("napon túli esedékességű kiegyenlítetlen bizonylatokról"), overdue));
        days->addStretch(1);
        og->addLayout(days, 1, 0, 1, 4);
        og->addWidget(new QLabel(QStringLiteral("Viszonyítási dátum:"), overdue), 2, 0);
        og->addWidget(MoratoriumDatumEdit, 2, 1);
        og->addWidget(new QLabel(QStringLiteral("Csak azok a tételek, ahol a tartozás összege:"), overdue), 3, 0, 1, 4);
        og->addWidget(new QLabel(QStringLiteral("forintnál:"), overdue), 4, 0);
        og->addWidget(Osszeg1Edit, 4, 1);
        og->addWidget(new QLabel(QStringLiteral("-"), overdue), 4, 2);
        og->addWidget(Osszeg2Edit, 4, 3);
        og->addWidget(new QLabel(QStringLiteral("devizánál:"), overdue), 5, 0);
        og->addWidget(Osszeg3Edit, 5, 1);
        og->addWidget(new QLabel(QStringLiteral("-"), overdue), 5, 2);
        og->addWidget(Osszeg4Edit, 5, 3);
        // Both boxes lead to the same rule, because the overdue limits depend on the two states
        // together.
        connect(CsakKiegyenlitetlenCB, &QCheckBox::toggled, this, [this] { openItemsRule(); });
        connect(MoratoriumCB, &QCheckBox::toggled, this, [this] { openItemsRule(); });
    }

    m_months = monthRange(EvszamEdit, HonapEdit1, HonapEdit2, TDatum1Edit, TDatum2Edit);
    // A new year makes the performance range that whole year.
    connect(EvszamEdit, &QLineEdit::editingFinished, this, [this] {
        const int year = yearOf(EvszamEdit);
        if (wholeYearRange(year, m_enteredYear, TDatum1Edit, TDatum2Edit))
            m_months->RememberDates(YearStart(year), YearEnd(year));
    });
    m_partner = std::make_unique<TPartnerField>(PartnerEdit);

    // This has to stay the first row: the letters' branch further down finds the month fields by
    // looking at row 0, column 1 of the grid.
    yearMonthsRow(g, row++, EvszamEdit, HonapEdit1, HonapEdit2);
    g->addWidget(label(customers ? QStringLiteral("Analitikus biz.-ok [F2]:") : QStringLiteral("Számlaszám [F2]:")), row, 0);
    g->addWidget(SzamlaszamEdit, row++, 1);
    g->addWidget(label(QStringLiteral("Partner [F2]:")), row, 0);
    g->addWidget(PartnerEdit, row++, 1);
    rangeRow(g, row++, label(QStringLiteral("Teljesítés:")), TDatum1Edit, TDatum2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Esedékesség:")), EDatum1Edit, EDatum2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Kiegyenlítések dátuma:")), KiEDatum1Edit, KiEDatum2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Bizonylat kelte:")), KDatum1Edit, KDatum2Edit, this);
    if (customers) {
        g->addWidget(label(QStringLiteral("Fizetés módja [F2]:")), row, 0);
        auto *method = new QHBoxLayout;
        method->addWidget(FizetesmodEdit);
        method->addWidget(FizetesmodSzovegEdit, 1);
        g->addLayout(method, row++, 1);
        g->addWidget(CsakKiegyenlitetlenCB, row++, 1);
    }
    DevizasSB = KeyButton(this, QStringLiteral("Devizás formátumú lista [F7]"), "DevizasSB");
    DevizasSB->setCheckable(true);
    // Connected to clicked and not to toggled on purpose: the setChecked calls elsewhere only make
    // the button show which layout stands, and with toggled they would exchange the columns again.
    connect(DevizasSB, &QPushButton::clicked, this, [this](bool down) { currencyLayout(down); });
    BindFormKey(this, QKeySequence(Qt::Key_F7), nullptr, [this] {
        // click() flips the button and raises clicked, so the key and the mouse take the same
        // path. With the button hidden, as in the letters, the key does nothing.
        if (DevizasSB->isVisible()) DevizasSB->click();
    });
    ParameterekSB = KeyButton(this, QStringLiteral("Paraméterek...  [F9]"), "ParameterekSB");
    BTN_Export = KeyButton(this, QStringLiteral("Export [F11]"), "BTN_Export");
    BindFormKey(this, QKeySequence(Qt::Key_F11), BTN_Export, [this] {
        if (BTN_Export->isVisible()) exportList();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ParameterekSB);
    buttons->addWidget(DevizasSB);
    buttons->addWidget(BTN_Export);
    buttons->addStretch(1);
    g->addLayout(buttons, row, 0, 1, 2);
    auto *side = new QVBoxLayout;
    if (types) side->addWidget(types);
    side->addWidget(order);
    side->addStretch(1);
    g->addLayout(side, 0, 2, row + 1, 1);

    savedGroups(
        AnalyticsParameterFile(kind, m_letters), ParameterekSB,
        [this] { WriteAnalyticsParameters(*m_menu, m_kind, FillParameters(), DevizasSB->isChecked()); },
        [this] {
            // The group is read over the dialog's current values, so whatever the read leaves
            // alone keeps what is on the screen.
            TVSZAnalitikaParameter loaded = FillParameters();
            ReadAnalyticsParameters(*m_menu, m_kind, loaded);
            // Showing the group may change the list type, and typeChanged then loads that type's
            // layouts. The currency button is therefore set only after this.
            ShowParameters(loaded);
            m_months->MonthsLeft(yearOf(EvszamEdit));
            // The currency button follows the layout the group's list type brought.
            DevizasSB->setChecked(IsCurrencyLayout(m_data.ListFormat));
        });
    if (m_letters) {
        // The letters go by voucher or partner balances, over open items, with no payment
        // method, overdue groups, month range or currency layout.
        TipusRB[0]->setEnabled(false);
        // The button of type 1 was just disabled, so a default of 1 would leave a choice checked
        // that the user cannot pick; it becomes 2, the voucher balances.
        if (defaults.TIPUS == 1) defaults.TIPUS = 2;
        CsakKiegyenlitetlenCB->setEnabled(false);
        FizetesmodEdit->setEnabled(false);
        // Everything in the year row except the year itself is hidden. The month fields still
        // exist, and FillParameters goes on reading them.
        if (QLayoutItem *yearRow = g->itemAtPosition(0, 1); yearRow && yearRow->layout())
            for (int i = 0; i < yearRow->layout()->count(); ++i)
                if (QWidget *w = yearRow->layout()->itemAt(i)->widget(); w && w != EvszamEdit) w->hide();
        DevizasSB->hide();
        BTN_Export->hide();
    }
    // This checks a list type button while m_layout is still null, so typeChanged does nothing
    // yet. The type shown here is picked up into m_shownType below, before the pages are made.
    ShowParameters(defaults);
    finishLayout(g);

    // The "Formátum [F6]" page: the list type's columns and its saved layouts; the overdue
    // settings on a page of their own before it (not in the letters).
    const bool ownOverduePage = overdue && !m_letters;
    // In the letters the overdue box gets no page and is only hidden; its widgets stay alive
    // because FillParameters and ShowParameters use them for this kind.
    if (overdue && !ownOverduePage) overdue->hide();
    m_shownType = listType();
    // The pages get the address of the caller's ListFormat, and the rest of the dialog reads the
    // layout from there. That is why Store copies only the parameters.
    m_layout = std::make_unique<TColumnDesignerPages>(
        this, AnalyticsLayoutWord(kind, m_shownType, m_letters), AnalyticsColumnDefinition(kind, m_shownType, m_letters),
        &m_data.ListFormat, [this] { previewList(); }, ownOverduePage ? overdue : nullptr,
        QStringLiteral("Móratórium+egyebek [F6]"));
    TListaKeszitoFrame *frame = m_layout->Frame();
    frame->setObjectName(customers ? QStringLiteral("VSZListaKeszitoFrame") : QStringLiteral("AlvallalkozoAnalitikaListaKeszitoFrame"));
    if (m_letters) {
        frame->LaphelyzetCB()->setEnabled(false);
        frame->PreviewButton()->setEnabled(false);
        frame->PreviewButton()->hide();
        frame->OnPreview = nullptr;
    }
    formatPageRule();
    DevizasSB->setChecked(IsCurrencyLayout(m_data.ListFormat));
    // The default group is loaded only now, because a list type stored in it must reach
    // typeChanged with the column pages in place. Loaded earlier, the type would change without
    // its columns.
    m_menu->LoadDefaultGroup();
    m_layout->Pages()->setCurrentIndex(0);
    EvszamEdit->setFocus();
}

// Defined here and not in the header, where the classes held by the unique_ptr members are only
// declared; deleting them needs their full definitions.
TVSZAnalitikaSzuresFM::~TVSZAnalitikaSzuresFM() = default;

// The result is 1 to 3. Kind 19 has no type buttons, so its pointers are null and it gets 2, as
// does a moment when no button is checked; for kind 19 the type therefore never changes.
int TVSZAnalitikaSzuresFM::listType() const
{
    for (int i = 0; i < 3; ++i)
        if (TipusRB[i] && TipusRB[i]->isChecked()) return i + 1;
    return 2;
}

// F7 or the button: the designer's layout takes the currency columns (down) or the forint
// ones; a layout that could not be exchanged whole releases the button.
void TVSZAnalitikaSzuresFM::currencyLayout(bool down)
{
    if (!m_layout) return;
    TListaKeszitoFrame *frame = m_layout->Frame();
    const bool whole = SwapCurrencyColumns(frame->Design(), m_kind, listType(), down);
    // The view is refreshed whether or not the exchange was whole, since a partial one may still
    // have altered the design.
    frame->RefreshView();
    // Releasing the button does not raise clicked, so this does not start a second exchange. When
    // the user was switching back to forint, the button is already up and the line changes
    // nothing.
    if (!whole) DevizasSB->setChecked(false);
}

// A new list type: the designer offers its columns and its saved layouts (the default one
// loaded), and the currency button shows the layout that stands.
void TVSZAnalitikaSzuresFM::typeChanged()
{
    // m_layout is null while the constructor shows the defaults. The comparison keeps a type that
    // already stands from reloading its default layout over the columns in use.
    if (!m_layout || listType() == m_shownType) return;
    m_shownType = listType();
    m_layout->SetLayouts(AnalyticsLayoutWord(m_kind, m_shownType, m_letters),
                         AnalyticsColumnDefinition(m_kind, m_shownType, m_letters));
    formatPageRule();
    // Read after SetLayouts, because a saved layout of the new type may hold currency columns
    // whatever the button showed before.
    DevizasSB->setChecked(IsCurrencyLayout(m_data.ListFormat));
}

// The letters by partner balance print the partner's balance alone: no columns to lay out.
void TVSZAnalitikaSzuresFM::formatPageRule()
{
    if (!m_layout || !m_letters) return;
    QTabWidget *pages = m_layout->Pages();
    // Relies on the format page being the last one. The letters have no overdue page, so with the
    // parameter and format pages this is index 1; types 1 and 2 make it visible again.
    pages->setTabVisible(pages->count() - 1, listType() != 3);
}

// Overdue groups only over open items: unticking "only open items" clears the collection and
// its limits are open to edit only while it is ticked.
void TVSZAnalitikaSzuresFM::openItemsRule()
{
    // Null for kind 19, where there is nothing to enable.
    if (!CsakKiegyenlitetlenCB) return;
    // Unticking raises toggled and runs this function once more from inside; the inner run finds
    // the box already clear and does not recurse again.
    if (!CsakKiegyenlitetlenCB->isChecked() && MoratoriumCB->isChecked()) MoratoriumCB->setChecked(false);
    MoratoriumCB->setEnabled(CsakKiegyenlitetlenCB->isChecked());
    const bool on = MoratoriumCB->isChecked();
    // Only the three day limits and the reference date follow the collection box. The four amount
    // fields are not touched here, so they stay open to edit.
    for (QWidget *w : std::initializer_list<QWidget *>{Moratorium1Edit, Moratorium2Edit, Moratorium3Edit, MoratoriumDatumEdit})
        w->setEnabled(on);
}

void TVSZAnalitikaSzuresFM::showMethodText()
{
    // An empty field is handled apart because toInt would turn it into 0 and look up the text of
    // code 0.
    const QString typed = FizetesmodEdit->text().trimmed();
    FizetesmodSzovegEdit->setText(typed.isEmpty() ? QString() : GetPaymentMethodText(typed.toInt()));
}

// True means the field was handled here, even when nothing was chosen or the choice was refused;
// false means this dialog has no selection for it.
bool TVSZAnalitikaSzuresFM::Pick(QWidget *field)
{
    // The second test matters for kind 19, where FizetesmodEdit is null and a null `field` would
    // otherwise match it.
    if (field == FizetesmodEdit && FizetesmodEdit) {
        const QString typed = FizetesmodEdit->text().trimmed();
        // 99 stands for "none chosen yet"; a code below 99 becomes the filter.
        const int code = SelectPaymentMethod(typed.isEmpty() ? 99 : typed.toInt(), true, this);
        if (code >= 0 && code < 99) FizetesmodEdit->setText(QString::number(code));
        // Called directly because setText does not raise editingFinished, the signal that normally
        // updates the text beside the code.
        showMethodText();
        FizetesmodEdit->selectAll();
        return true;
    }
    if (field == SzamlaszamEdit && m_kind == KindPartnerAnalytics) {
        // The customer/supplier analytics takes only a customer or supplier account; another
        // one chosen is refused and the typed text stays.
        const int year = yearOf(EvszamEdit);
        const QString chosen = SelectAccount(year, SzamlaszamEdit->text().trimmed(), false, this);
        TDGear *gear = appContext().dgear;
        // An empty choice leaves the field as it was, and so does a missing data module, since the
        // account's kind could not be checked without a database.
        if (!chosen.isEmpty() && gear) {
            if (IsCustomerOrSupplierAccount(gear->database(), year, chosen)) SzamlaszamEdit->setText(chosen.left(8));
            else ShowMessageNo(7009);
        }
        SzamlaszamEdit->selectAll();
        return true;
    }
    // The subcontractor's account is taken without a test of its kind; that test waits for
    // validate, where an account of another kind can still be confirmed.
    if (field == SzamlaszamEdit) return pickAccount(yearOf(EvszamEdit), field, this);
    if (field == PartnerEdit) {
        m_partner->Pick(this);
        return true;
    }
    return false;
}

TVSZAnalitikaParameter TVSZAnalitikaSzuresFM::FillParameters() const
{
    TVSZAnalitikaParameter p;
    // Starting from the reset record gives the fields without a widget in this kind a defined
    // value; for kind 19 the whole block for the partner analytics below is skipped.
    ResetAnalyticsParameters(p, m_kind, CurrentYear(), QDate::currentDate());
    p.EV = EvszamEdit->GetAsInteger();
    const QString account = SzamlaszamEdit->text().trimmed();
    bool ok = false;
    const int n = account.toInt(&ok);
    // Three outcomes: an empty field gives -1, "311" gives 311, and text that is not a number
    // gives 0. validate asks for the account only on a negative value, so the 0 goes on to the
    // later checks.
    p.SZAMLASZAM_A = account.isEmpty() ? -1 : ok ? n : 0;
    m_partner->Read(p);
    p.TDATUM1 = DateValue(TDatum1Edit);
    p.TDATUM2 = DateValue(TDatum2Edit);
    p.EDATUM1 = DateValue(EDatum1Edit);
    p.EDATUM2 = DateValue(EDatum2Edit);
    p.KiEDATUM1 = DateValue(KiEDatum1Edit);
    p.KiEDATUM2 = DateValue(KiEDatum2Edit);
    p.KDATUM1 = DateValue(KDatum1Edit);
    p.KDATUM2 = DateValue(KDatum2Edit);
    for (int i = 0; i < 6; ++i)
        if (OrderRB[i]->isChecked()) p.RENDEZETTSEG = i;
    // The opening and closing journals have no field of their own; m_months carries them from
    // ShowParameters or a month choice to here.
    p.NYITONAPLO = m_months->Opening;
    p.ZARONAPLO = m_months->Closing;
    p.HONAP1 = MonthValue(HonapEdit1->text(), 0);
    p.HONAP2 = MonthValue(HonapEdit2->text(), 13);
    if (m_kind == KindPartnerAnalytics) {
        for (int i = 0; i < 3; ++i)
            if (TipusRB[i]->isChecked()) p.TIPUS = i + 1;
        p.CSAKKIEGYENLITETLEN = CsakKiegyenlitetlenCB->isChecked();
        p.MORATORIUMOS = MoratoriumCB->isChecked();
        // An empty day limit converts to 0, and ShowParameters then shows it as "0", not as an
        // empty field.
        p.MORATORIUM1 = Moratorium1Edit->text().toInt();
        p.MORATORIUM2 = Moratorium2Edit->text().toInt();
        p.MORATORIUM3 = Moratorium3Edit->text().toInt();
        p.MORATORIUMDATUM = DateValue(MoratoriumDatumEdit);
        p.OSSZEG1 = Osszeg1Edit->GetAsCurrency();
        p.OSSZEG2 = Osszeg2Edit->GetAsCurrency();
        p.OSSZEG3 = Osszeg3Edit->GetAsCurrency();
        p.OSSZEG4 = Osszeg4Edit->GetAsCurrency();
        const QString method = FizetesmodEdit->text().trimmed();
        // -1 stands for no filter, which keeps 0 usable as a code; number() turns the -1 back into
        // an empty field.
        p.FIZETESMOD = method.isEmpty() ? -1 : method.toInt();
        ApplyOpenItemsRule(p);
    }
    return p;
}

void TVSZAnalitikaSzuresFM::ShowParameters(const TVSZAnalitikaParameter &p)
{
    ForgetPassedDates();
    EvszamEdit->SetAsInteger(p.EV);
    // The performance dates shown below belong to this year. Remembering it lets the year field's
    // handler tell a really new year from the loaded one, and so keep a loaded partial range.
    m_enteredYear = p.EV;
    SzamlaszamEdit->setText(number(p.SZAMLASZAM_A));
    m_partner->Show(p);
    showDate(TDatum1Edit, p.TDATUM1);
    showDate(TDatum2Edit, p.TDATUM2);
    showDate(EDatum1Edit, p.EDATUM1);
    showDate(EDatum2Edit, p.EDATUM2);
    showDate(KiEDatum1Edit, p.KiEDATUM1);
    showDate(KiEDatum2Edit, p.KiEDATUM2);
    showDate(KDatum1Edit, p.KDATUM1);
    showDate(KDatum2Edit, p.KDATUM2);
    // A value outside 0 to 5 falls back to the first order, so a stored 7 selects "Bizonylatszám"
    // and does not index past the array.
    OrderRB[p.RENDEZETTSEG >= 0 && p.RENDEZETTSEG <= 5 ? p.RENDEZETTSEG : 0]->setChecked(true);
    m_months->Opening = p.NYITONAPLO;
    m_months->Closing = p.ZARONAPLO;
    // A bound that does not count as given is remembered as a null date, so the month helper never
    // takes it for a real day.
    m_months->RememberDates(DateGiven(p.TDATUM1) ? p.TDATUM1 : QDate(), DateGiven(p.TDATUM2) ? p.TDATUM2 : QDate());
    HonapEdit1->setText(number(p.HONAP1));
    HonapEdit2->setText(number(p.HONAP2));
    if (m_kind == KindPartnerAnalytics) {
        // TIPUS counts from 1 and the array from 0, so 3 selects TipusRB[2]. A value out of range
        // selects index 1, type 2, the same fallback listType has.
        TipusRB[p.TIPUS >= 1 && p.TIPUS <= 3 ? p.TIPUS - 1 : 1]->setChecked(true);
        // This box must be set before MoratoriumCB. In the other order, ticking the collection
        // while this one is still clear would run openItemsRule, which would untick it again and
        // lose the loaded setting.
        CsakKiegyenlitetlenCB->setChecked(p.CSAKKIEGYENLITETLEN);
        MoratoriumCB->setChecked(p.MORATORIUMOS);
        Moratorium1Edit->setText(QString::number(p.MORATORIUM1));
        Moratorium2Edit->setText(QString::number(p.MORATORIUM2));
        Moratorium3Edit->setText(QString::number(p.MORATORIUM3));
        showDate(MoratoriumDatumEdit, p.MORATORIUMDATUM);
        Osszeg1Edit->SetAsCurrency(p.OSSZEG1);
        Osszeg2Edit->SetAsCurrency(p.OSSZEG2);
        Osszeg3Edit->SetAsCurrency(p.OSSZEG3);
        Osszeg4Edit->SetAsCurrency(p.OSSZEG4);
        FizetesmodEdit->setText(number(p.FIZETESMOD));
        showMethodText();
        // toggled is raised only when a box changes state. If both boxes already stood as loaded,
        // no signal came, and this call brings the enabled fields in line.
        openItemsRule();
    }
}

// The checks before a list, its preview or its export: the letters' layout must fit the
// letter; a layout without a column lists nothing; then the account (its page brought to the
// front first, so the user is never asked for a field not in view), the dates and limits, and
// the subcontractor account's kind.
bool TVSZAnalitikaSzuresFM::validate(TVSZAnalitikaParameter &p)
{
    // A layout exactly as wide as the letter still passes; only a wider one is refused.
    if (m_letters && LayoutWidthSum(m_data.ListFormat) > LetterLayoutWidth) {
        ShowMessageNo(6011);
        return false;
    }
    if (m_layout && !m_layout->Frame()->HasVisibleFields()) return false;
    // From here `p` holds the dialog's values even if a later check fails, so callers may use it
    // only when the result is true.
    p = FillParameters();
    if (p.SZAMLASZAM_A < 0) {
        ShowPageOf(SzamlaszamEdit);
        ShowMessageNo(1503);
        FocusEdit(SzamlaszamEdit);
        return false;
    }
    if (!Passes(CheckAnalyticsParameters(m_kind, p))) return false;
    if (m_kind == KindSubcontractorAnalytics) {
        TDGear *gear = appContext().dgear;
        // Without a data module the account's kind cannot be looked up, and the check is skipped,
        // not failed.
        if (gear) {
            switch (CheckSubcontractorAccount(gear->database(), p.EV, p.SZAMLASZAM_A)) {
            case TSubcontractorAccount::Missing:
                ShowPageOf(SzamlaszamEdit);
                ShowMessageNo(7021);
                FocusEdit(SzamlaszamEdit);
                return false;
            case TSubcontractorAccount::OtherKind:
                // Only the answer 6 goes on with an account of another kind; any other answer
                // returns the user to the account field.
                if (ShowMessageNo(7022) != 6) {
                    ShowPageOf(SzamlaszamEdit);
                    FocusEdit(SzamlaszamEdit);
                    return false;
                }
                break;
            case TSubcontractorAccount::Ok:
                break;
            }
        }
    }
    return true;
}

// The caller's parameters change only after all the checks have passed; a refusal leaves them as
// they were.
bool TVSZAnalitikaSzuresFM::Store()
{
    TVSZAnalitikaParameter p;
    if (!validate(p)) return false;
    m_data.VSZAnalitika = p;
    return true;
}

// The list of the dialog's current values and layout; the dialog stays open.
TListaData TVSZAnalitikaSzuresFM::listOf(const TVSZAnalitikaParameter &p) const
{
    // Working on a copy keeps a preview or an export from changing the parameters in the caller's
    // record, while the current layout and list mode come along with it.
    TListaData shown = m_data;
    shown.ListKind = m_kind;
    shown.VSZAnalitika = p;
    return shown;
}

void TVSZAnalitikaSzuresFM::previewList()
{
    TVSZAnalitikaParameter p;
    // The order counts: dates still being typed are taken into their fields first, because
    // validate reads the fields. If they are refused, the checks do not run.
    if (!TakeTypedDates() || !validate(p)) return;
    TListaData shown = listOf(p);
    RunPreparedList(shown, this);
}

// F11: the list exported through the export dialog; a written file ends the dialog without a
// list.
void TVSZAnalitikaSzuresFM::exportList()
{
    TVSZAnalitikaParameter p;
    if (!TakeTypedDates() || !validate(p)) return;
    TListaData shown = listOf(p);
    // reject() makes RunAnalyticsFilter return false, and RunAnalyticsList then stops without a
    // preview. If the export reports false, the dialog stays open with its values.
    if (RunListExport(shown, this)) reject();
}

// ListFormat in `data` may have changed even when the result is false, since the column pages work
// on it directly. RunAnalyticsList simply drops the record in that case.
bool RunAnalyticsFilter(int kind, TListaData &data, QWidget *parent)
{
    TVSZAnalitikaSzuresFM dialog(kind, data, parent);
    return dialog.exec() == QDialog::Accepted;
}

void RunAnalyticsList(int kind, QWidget *parent)
{
    if (!ListCompanyOpen()) return;
    TListaData data;
    // Has to come before the dialog, whose constructor already reads ListMode and the layout from
    // the record.
    PrepareListData(data, kind, CompanyData());
    if (!RunAnalyticsFilter(kind, data, parent)) return;
    RunPreparedList(data, parent);
}

void RunLateInterest(QWidget *parent)
{
    if (!ListCompanyOpen()) return;
    TDGear *gear = appContext().dgear;
    if (!gear) return;
    TKesKamatForm form(gear->database(), parent);
    if (form.exec() != QDialog::Accepted) return;
    TListaData data;
    PrepareListData(data, KindPartnerAnalytics, CompanyData());
    // The mode, the parameters and the interest settings are set after PrepareListData, so that
    // the preparation cannot overwrite them. No filter dialog follows: the late-interest form
    // supplies the list's parameters.
    data.ListMode = 2;
    LateInterestListParameters(form.GetListParameters(), data.VSZAnalitika);
    const lateinterest::TLateInterestSettings s = form.GetInterestSettings();
    // The same settings go into the list record here and into the letter source below, and
    // CollectLetterSource receives both, so a setting added to one may be needed in the other.
    data.KesKamat.MINKAMAT = s.minInterest;
    data.KesKamat.MINKESES = s.minDaysLate;
    data.KesKamat.KELTDATUM = s.letterDate;
    data.KesKamat.KINTLEVOSEGIS = s.includeOutstanding;
    // The late-interest letters of the partners with a late item.
    TLetterSource source;
    source.kind = LetterLateInterest;
    source.settings = s;
    source.today = QDate::currentDate();
    QString error;
    std::unique_ptr<TTolvarMemoryDataTable> table;
    // The rates are loaded first, and if that fails nothing is collected. Either failure ends the
    // run before the letters; one that leaves no error text ends it without a message.
    if (!source.rates.Load(gear->database(), &error) || !CollectLetterSource(data, source, table, &error)) {
        if (!error.isEmpty()) ShowError(error, QStringLiteral("Késedelmi kamat"));
        return;
    }
    RunLetterForms(source, parent);
}

} // namespace reports
