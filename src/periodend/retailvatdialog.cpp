/*
 * Lets the user enter the ledger accounts, opening and closing stocks, coefficient and posting
 * data of the retail VAT calculation, and starts the posting run with them. The constructor builds
 * the fields and fills them from the settings of the open company. Compute() goes the other way:
 * it reads the fields back through Settings(), saves them, has them checked as one request and
 * passes that same request to RunRetailVat. The year of the start date steers the rate captions,
 * the journal name, the account picker and whether the settings may be edited, so these must be
 * refreshed when the date changes.
 */
#include "periodend/retailvatdialog.h"
#include "periodend/settingstexts.h"

#include "periodend/companyform.h"
#include "periodend/retailvatrun.h"
#include "periodend/vatapportionmentformparts.h"
#include "periodend/vatapportionmentposting.h"

#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "data/evadatok.h"
#include "data/writeoperation.h"
#include "masterdata/szamlatukor.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace periodend {

namespace {

// Builds a right-aligned masked field for a number. Its value travels through SetAsCurrency and
// GetAsCurrency, unlike the account fields, which are read as plain text. The parent widget owns
// the result.
TMaskedEdit *Amount(QWidget *parent, const QString &name, const QString &mask)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(name);
    e->SetMask(mask);
    e->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->Loaded();
    return e;
}

} // namespace

// Works in a fixed order: first the widgets, then the key bindings, then the stored settings, and
// last the lock and the captions, which are worked out from what the fields contain by then.
TBoltiAranyositasFM::TBoltiAranyositasFM(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("  [  Bolti ÁFA arányosítás  ]"));
    QGridLayout *accounts, *opening, *closing, *params, *posting;

    QGroupBox *periodBox = SpecialVatPeriod(this, DatumTolView, DatumIgView);

    QGroupBox *accountBox = SpecialVatGroup(this, "-=[  Bolti ÁFA könyveléssel kapcsolatos főkönyvi számlaszámok  ]=-", accounts);
    Beszerzes_Boltiaru_View = SpecialVatField(accountBox, "Beszerzes_Boltiaru_View", 8, "[0-9]*");
    Beszerzes_Dohany_View = SpecialVatField(accountBox, "Beszerzes_Dohany_View", 8, "[0-9]*");
    Eladas_Boltiaru_View = SpecialVatField(accountBox, "Eladas_Boltiaru_View", 8, "[0-9]*");
    Eladas_Dohany_View = SpecialVatField(accountBox, "Eladas_Dohany_View", 8, "[0-9]*");
    Fizetendo_AFA_View = SpecialVatField(accountBox, "Fizetendo_AFA_View", 8, "[0-9]*");
    SpecialVatRow(accounts, QStringLiteral("Bolti árubeszerzés :"), Beszerzes_Boltiaru_View);
    SpecialVatRow(accounts, QStringLiteral("Adójegyes dohányáru beszerzés :"), Beszerzes_Dohany_View);
    SpecialVatRow(accounts, QStringLiteral("Bolti értékesítés :"), Eladas_Boltiaru_View);
    SpecialVatRow(accounts, QStringLiteral("Adójegyes dohányáru értékesítés :"), Eladas_Dohany_View);
    SpecialVatRow(accounts, QStringLiteral("Fizetendő ÁFA :"), Fizetendo_AFA_View);

    const QString stockMask = SetupData().DuplaTizedes ? QStringLiteral("999.999.999.999,9999") : QStringLiteral("999.999.999.999,99");
    QGroupBox *openingBox = SpecialVatGroup(this, "-=[  Évnyitó bruttó árukészlet  ]=-", opening);
    QGroupBox *closingBox = SpecialVatGroup(this, "-=[  Záró bruttó árukészlet  ]=-", closing);
    // The index c stands for the same class in the names, in both stock arrays and in the
    // settings; c = 0 gives Evnyito_alapAFAs_View and Evzaro_alapAFAs_View. Reordering the names
    // alone would put amounts under the wrong field name.
    static const char *const classNames[4] = {"alapAFAs", "kozepAFAs", "magasAFAs", "dohany"};
    for (int c = 0; c < 4; ++c) {
        Evnyito[size_t(c)] = Amount(openingBox, QStringLiteral("Evnyito_%1_View").arg(QLatin1String(classNames[c])), stockMask);
        Evzaro[size_t(c)] = Amount(closingBox, QStringLiteral("Evzaro_%1_View").arg(QLatin1String(classNames[c])), stockMask);
        // Only tobacco has a fixed caption. The other three depend on the year's rates and stay
        // empty until ShowLabels() fills them.
        const QString caption = c == 3 ? QStringLiteral("Adójegyes dohányáru :") : QString();
        QLabel *a = SpecialVatRow(opening, caption, Evnyito[size_t(c)]);
        QLabel *b = SpecialVatRow(closing, caption, Evzaro[size_t(c)]);
        // Opening captions take places 0 to 2 and closing captions 3 to 5, so the middle rate sits
        // at 1 and 4. ShowLabels() relies on this layout.
        if (c < 3) {
            RateLabels[size_t(c)] = a;
            RateLabels[size_t(c + 3)] = b;
        }
    }

    QGroupBox *paramBox = SpecialVatGroup(this, "-=[  Számítási paraméterek  ]=-", params);
    Modosito_Koefficiens_View = Amount(paramBox, QStringLiteral("Modosito_Koefficiens_View"), QStringLiteral("99,9999"));
    Mezogazd_komp_AFA_View = Amount(paramBox, QStringLiteral("Mezogazd_komp_AFA_View"), QStringLiteral("99,99"));
    SpecialVatRow(params, QStringLiteral("Árrésmódosító koefficiens :"), Modosito_Koefficiens_View);
    SpecialVatRow(params, QStringLiteral("Mezőg. komp. beszerzések ÁFA %-a :"), Mezogazd_komp_AFA_View);

    QGroupBox *postingBox = SpecialVatGroup(this, "-=[  Könyvelési adatok  ]=-", posting);
    m_posting = SpecialVatPostingFields(postingBox, posting);
    // These four are second pointers to the widgets held in m_posting, not further fields. The
    // shared helpers reach them through m_posting, the dialog's own code through these names.
    NaploJelView = m_posting.Journal;
    NaploNevView = m_posting.JournalName;
    BizonylatSzamView = m_posting.Prefix;
    KtsgViseloView = m_posting.CostBearer;
    FizAFA_Szoveg_View = SpecialVatField(postingBox, "FizAFA_Szoveg_View", 50);
    FizAFA_Szoveg_View->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    SpecialVatRow(posting, QStringLiteral("Könyvelési szöveg:"), FizAFA_Szoveg_View);

    auto *stocks = new QHBoxLayout;
    stocks->addWidget(openingBox);
    stocks->addWidget(closingBox);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(periodBox);
    layout->addWidget(accountBox);
    layout->addLayout(stocks);
    layout->addWidget(paramBox);
    layout->addWidget(postingBox);
    ReszletesCB = new QCheckBox(QStringLiteral("Részletes lista"), this);
    ReszletesCB->setObjectName(QStringLiteral("ReszletesCB"));
    layout->addWidget(ReszletesCB);
    layout->addWidget(SpecialVatButtons(this, SzamitasButton, KilepesButton, [this] { Compute(); }));

    // The callbacks differ in what they refresh: one redoes both the lock and the captions, the
    // last only the captions and the journal name. They read the fields afresh at each call, so
    // nothing has to be passed in.
    BindSpecialVatKeys(
        this, DatumTolView, DatumIgView, NaploJelView, [this](QWidget *field) { return pick(field); },
        [this] {
            CheckModifiable();
            ShowLabels();
        },
        [this] { ShowLabels(); });

    // With no company open there is no settings file to read, and the fields take the defaults of
    // a fresh TRetailVatSettings.
    if (TDGear *gear = DGear(); gear && gear->isOpen()) {
        QString unread;
        LoadSettings(LoadRetailVatSettings(gear->CompanyPath(), &unread));
        ShowSettingsFileProblem(unread);
    } else {
        LoadSettings(TRetailVatSettings());
    }
    // Must follow LoadSettings(), because the journal and the voucher prefix it asks about are
    // read from the fields.
    CheckModifiable();
    ShowLabels();
    DatumTolView->setFocus();
}

int TBoltiAranyositasFM::year() const { return DatumTolView->AsDate().year(); }

// The counterpart of Settings(): a value added to one must be added to the other, or the next
// Compute() saves it without what was loaded.
void TBoltiAranyositasFM::LoadSettings(const TRetailVatSettings &s)
{
    Beszerzes_Boltiaru_View->setText(s.ShopPurchaseAccount);
    Beszerzes_Dohany_View->setText(s.TobaccoPurchaseAccount);
    Eladas_Boltiaru_View->setText(s.ShopSalesAccount);
    Eladas_Dohany_View->setText(s.TobaccoSalesAccount);
    Fizetendo_AFA_View->setText(s.VatPayableAccount);
    for (int c = 0; c < 4; ++c) {
        Evnyito[size_t(c)]->SetAsCurrency(s.OpeningStock[size_t(c)]);
        Evzaro[size_t(c)]->SetAsCurrency(s.ClosingStock[size_t(c)]);
    }
    Modosito_Koefficiens_View->SetAsCurrency(s.Coefficient);
    Mezogazd_komp_AFA_View->SetAsCurrency(s.AgriculturalVat);
    ShowSpecialVatPosting(m_posting, s);
    FizAFA_Szoveg_View->setText(s.Text);
}

// Starts from a default object, not from the settings loaded earlier, so anything not taken from a
// field here goes out with its default. Surrounding spaces are dropped from the accounts and the
// text.
TRetailVatSettings TBoltiAranyositasFM::Settings() const
{
    TRetailVatSettings s;
    s.ShopPurchaseAccount = Beszerzes_Boltiaru_View->text().trimmed();
    s.TobaccoPurchaseAccount = Beszerzes_Dohany_View->text().trimmed();
    s.ShopSalesAccount = Eladas_Boltiaru_View->text().trimmed();
    s.TobaccoSalesAccount = Eladas_Dohany_View->text().trimmed();
    s.VatPayableAccount = Fizetendo_AFA_View->text().trimmed();
    for (int c = 0; c < 4; ++c) {
        s.OpeningStock[size_t(c)] = Evnyito[size_t(c)]->GetAsCurrency();
        s.ClosingStock[size_t(c)] = Evzaro[size_t(c)]->GetAsCurrency();
    }
    s.Coefficient = Modosito_Koefficiens_View->GetAsCurrency();
    s.AgriculturalVat = Mezogazd_komp_AFA_View->GetAsCurrency();
    TakeSpecialVatPosting(m_posting, s);
    s.Text = FizAFA_Szoveg_View->text().trimmed();
    return s;
}

void TBoltiAranyositasFM::ShowLabels()
{
    const TEvAdatok &rules = CompanyYearRules();
    // The order low, middle, high must match that of the stock fields.
    const Money rates[3] = {rules.GetVatRate(year(), u'S'), rules.GetVatRate(year(), u'M'), rules.GetVatRate(year(), u'L')};
    // The remainder by 3 gives both halves the same rates: i = 4, the closing stock's middle
    // caption, takes rates[1], just as i = 1 does.
    for (int i = 0; i < 6; ++i)
        RateLabels[size_t(i)]->setText(FormatAmount(QStringLiteral("%"), false, rates[i % 3]) + QStringLiteral("-os ÁFA :"));
    ShowSpecialVatJournalName(year(), m_posting);
}

// Enables or disables the fields together, according to the year, journal and prefix. The journal
// and prefix are themselves among the locked fields, so while they are disabled the start date is
// what the user can still change to get another answer. The agricultural percentage, cost bearer
// and posting text are not touched here.
void TBoltiAranyositasFM::CheckModifiable()
{
    const bool editable = RetailVatSettingsEditable(year(), NaploJelView->text(), BizonylatSzamView->text());
    QList<QWidget *> locked{Beszerzes_Boltiaru_View, Beszerzes_Dohany_View, Eladas_Boltiaru_View, Eladas_Dohany_View,
                            Fizetendo_AFA_View, Modosito_Koefficiens_View, NaploJelView, BizonylatSzamView};
    for (int c = 0; c < 4; ++c) locked << Evnyito[size_t(c)] << Evzaro[size_t(c)];
    for (QWidget *w : std::as_const(locked)) w->setEnabled(editable);
}

// Opens the picker that belongs to the field. For an account field the result is true whatever
// SelectAccount returned, so it tells that the field was handled, not that a new account was
// chosen; other fields are left to the posting helper.
bool TBoltiAranyositasFM::pick(QWidget *field)
{
    for (QLineEdit *account : {Beszerzes_Boltiaru_View, Beszerzes_Dohany_View, Eladas_Boltiaru_View, Eladas_Dohany_View, Fizetendo_AFA_View}) {
        if (field != account) continue;
        // Cut to 8 characters, the same number the account fields are built with.
        account->setText(SelectAccount(year(), account->text().trimmed(), false, this).left(8));
        return true;
    }
    return PickSpecialVatPosting(field, year(), m_posting, this);
}

// Returns false when the change is refused, the period is not accepted or the check fails;
// otherwise the result is that of the run.
bool TBoltiAranyositasFM::Compute()
{
    // The run posts vouchers: the rights and the read-only opening first, before the dates or
    // fields are checked or the settings file is written.
    if (RefuseCompanyChange(TDataChange::PostingRun)) return false;
    TDGear *gear = CommitSpecialVatPeriod(DatumTolView, DatumIgView);
    if (!gear) return false;
    TRetailVatSettings settings = Settings();
    // ComputeRetailVat counts a coefficient below 1 as 1 as well. Raising it here, for example
    // from 0.8 to 1, makes the saved and the displayed value agree with the one calculated with.
    if (settings.Coefficient < Money::fromInt(1)) {
        settings.Coefficient = Money::fromInt(1);
        Modosito_Koefficiens_View->SetAsCurrency(settings.Coefficient);
    }
    // Saved before the check, so the entries are kept even when the check then rejects them. A
    // failed save is reported but does not stop the run.
    if (QString unsaved; !SaveRetailVatSettings(gear->CompanyPath(), TDataChange::PostingRun, settings, &unsaved)) ShowSettingsFileProblem(unsaved);
    const TRetailVatRequest request{DatumTolView->AsDate(), DatumIgView->AsDate(), settings, ReszletesCB->isChecked()};
    const TRetailVatCheck check = CheckRetailVatRequest(request);
    if (!check.ok()) {
        // Pairs each field the check can name with its widget; a new TRetailVatField value needs
        // its own pair here.
        ShowSpecialVatCheck<TRetailVatField>(check, DatumTolView,
                                             {{TRetailVatField::ShopPurchase, Beszerzes_Boltiaru_View},
                                              {TRetailVatField::TobaccoPurchase, Beszerzes_Dohany_View},
                                              {TRetailVatField::ShopSales, Eladas_Boltiaru_View},
                                              {TRetailVatField::TobaccoSales, Eladas_Dohany_View},
                                              {TRetailVatField::VatPayable, Fizetendo_AFA_View},
                                              {TRetailVatField::Journal, NaploJelView},
                                              {TRetailVatField::Prefix, BizonylatSzamView}});
        return false;
    }
    // Run captures the local request by reference, so it has to be called before Compute()
    // returns. Posted asks for the lock again, because the answer may differ once vouchers have
    // been posted.
    return RunSpecialVatAndShow<TRetailVatRunResult>(
        this, {.Run = [&] { return RunRetailVat(request); },
               .FocusAfterRun = DatumTolView,
               .Posted = [this] { CheckModifiable(); },
               .ShowPages = ShowPages,
               .DocumentName = QStringLiteral("Bolti átlag ÁFA számítás"),
               .AddPages = [](const TRetailVatRunResult &run,
                              TDocumentPages &document) { AddRetailVatPages(run, RetailVatPageContextOfCompany(), document); },
               .SavedListIni = gear->CompanyPath() + progfiles::SavedListsFolder + QStringLiteral("LMBoltiAFALista.ini")});
}

void RunRetailAverageVat(QWidget *parent) { ExecCompanyForm<TBoltiAranyositasFM>(parent); }

} // namespace periodend
