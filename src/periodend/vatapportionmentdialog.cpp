/*
 * Builds the apportionment dialog, moves its field contents to and from a TApportionSettings
 * record, and starts the posting run on PgDn. The constructor creates the fields, binds the keys
 * and then loads the settings, because the lock and the journal name are worked out from what the
 * fields hold. The year of the first date feeds the lock, the journal name and the account
 * pickers. Compute goes from rights to dates, settings file, request check and run; a refused
 * right, date or request ends it before the run starts.
 */
#include "periodend/vatapportionmentdialog.h"
#include "periodend/settingstexts.h"

#include "periodend/companyform.h"
#include "periodend/vatapportionmentformparts.h"
#include "periodend/vatapportionmentrun.h"

#include "controls/dateedit.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "masterdata/szamlatukor.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace periodend {

TAFAAranyositoDlg::TAFAAranyositoDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("  [  ÁFA arányosítás  ]  "));
    QGridLayout *revenue, *vat, *posting;
    QGroupBox *periodBox = SpecialVatPeriod(this, DatumTolView, DatumIgView);

    QGroupBox *revenueBox = SpecialVatGroup(this, "-=[  A bevételek főkönyvi számlaszámai  ]=-", revenue);
    Bevetel_AFA_View = SpecialVatField(revenueBox, "Bevetel_AFA_View", 255, "[0-9,]*");
    Bevetel_Mentes_View = SpecialVatField(revenueBox, "Bevetel_Mentes_View", 255, "[0-9,]*");
    SpecialVatRow(revenue, QStringLiteral("ÁFA köteles bevételek:"), Bevetel_AFA_View);
    SpecialVatRow(revenue, QStringLiteral("Tárgyi mentes bevételek:"), Bevetel_Mentes_View);

    QGroupBox *vatBox = SpecialVatGroup(this, "-=[  ÁFA könyvelésének főkönyvi számlaszámai  ]=-", vat);
    AFA_Koltseg_View = SpecialVatField(vatBox, "AFA_Koltseg_View", 8, "[0-9]*");
    AFA_Beruhazas_View = SpecialVatField(vatBox, "AFA_Beruhazas_View", 8, "[0-9]*");
    AFA_Raforditas_View = SpecialVatField(vatBox, "AFA_Raforditas_View", 8, "[0-9]*");
    AFA_Keszlet_View = SpecialVatField(vatBox, "AFA_Keszlet_View", 8, "[0-9]*");
    SpecialVatRow(vat, QStringLiteral("Megosztandó költségek ÁFA-ja:"), AFA_Koltseg_View);
    SpecialVatRow(vat, QStringLiteral("Megosztandó beruházások ÁFA-ja:"), AFA_Beruhazas_View);
    SpecialVatRow(vat, QStringLiteral("Nem levonható ÁFA ráfordításként:"), AFA_Raforditas_View);
    SpecialVatRow(vat, QStringLiteral("Nem levonható ÁFA készletre:"), AFA_Keszlet_View);

    QGroupBox *postingBox = SpecialVatGroup(this, "-=[  Könyvelési adatok  ]=-", posting);
    m_posting = SpecialVatPostingFields(postingBox, posting);
    // These members point to the same widgets as m_posting, so the shared posting helpers and the
    // dialog's own code work on one set of fields.
    NaploJelView = m_posting.Journal;
    NaploNevView = m_posting.JournalName;
    BizonylatSzamView = m_posting.Prefix;
    KtsgViseloView = m_posting.CostBearer;
    RaforditasSzovegView = SpecialVatField(postingBox, "RaforditasSzovegView", 50);
    ErteknovelesSzovegView = SpecialVatField(postingBox, "ErteknovelesSzovegView", 50);
    SpecialVatRow(posting, QStringLiteral("Ráfordítás szövege:"), RaforditasSzovegView);
    SpecialVatRow(posting, QStringLiteral("Készletre vezetés szövege:"), ErteknovelesSzovegView);
    // The texts and lists are long: wide enough to read them whole.
    for (QLineEdit *e : {Bevetel_AFA_View, Bevetel_Mentes_View, RaforditasSzovegView, ErteknovelesSzovegView})
        e->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);

    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{periodBox, revenueBox, vatBox, postingBox}) layout->addWidget(w);
    layout->addWidget(SpecialVatButtons(this, SzamitasButton, KilepesButton, [this] { Compute(); }));

    // Leaving a date may change the year, on which both the lock and the journal name depend;
    // leaving the journal field can change the name alone.
    BindSpecialVatKeys(
        this, DatumTolView, DatumIgView, NaploJelView, [this](QWidget *field) { return pick(field); },
        [this] {
            CheckModifiable();
            ShowJournalName();
        },
        [this] { ShowJournalName(); });
    // Merging with an empty account just puts the typed list in normal form: "92,911,911" becomes
    // "911,92". setText does not emit editingFinished, so the handler does not call itself.
    for (QLineEdit *list : {Bevetel_AFA_View, Bevetel_Mentes_View})
        connect(list, &QLineEdit::editingFinished, this, [list] { list->setText(MergeAccountList(list->text(), QString())); });

    if (TDGear *gear = DGear(); gear && gear->isOpen()) {
        QString unread;
        LoadSettings(LoadApportionSettings(gear->CompanyPath(), &unread));
        ShowSettingsFileProblem(unread);
    } else {
        LoadSettings(TApportionSettings());
    }
    // Both calls read the fields, so they must follow LoadSettings. Setting text from code emits
    // no editingFinished, so the name would otherwise stay blank until the user left the journal
    // field.
    CheckModifiable();
    ShowJournalName();
    DatumTolView->setFocus();
}

// The last date plays no part here: a period is looked up under the year it starts in.
int TAFAAranyositoDlg::year() const { return DatumTolView->AsDate().year(); }

void TAFAAranyositoDlg::LoadSettings(const TApportionSettings &s)
{
    Bevetel_AFA_View->setText(s.TaxableAccounts);
    Bevetel_Mentes_View->setText(s.ExemptAccounts);
    AFA_Koltseg_View->setText(s.CostVatAccount);
    AFA_Beruhazas_View->setText(s.InvestmentVatAccount);
    AFA_Raforditas_View->setText(s.ExpenseAccount);
    AFA_Keszlet_View->setText(s.StockAccount);
    ShowSpecialVatPosting(m_posting, s);
    RaforditasSzovegView->setText(s.ExpenseText);
    ErteknovelesSzovegView->setText(s.StockText);
}

// The counterpart of LoadSettings: a field handled in one must be handled in the other, or its
// value is lost between saving and the next opening.
TApportionSettings TAFAAranyositoDlg::Settings() const
{
    TApportionSettings s;
    s.TaxableAccounts = Bevetel_AFA_View->text().trimmed();
    s.ExemptAccounts = Bevetel_Mentes_View->text().trimmed();
    s.CostVatAccount = AFA_Koltseg_View->text().trimmed();
    s.InvestmentVatAccount = AFA_Beruhazas_View->text().trimmed();
    s.ExpenseAccount = AFA_Raforditas_View->text().trimmed();
    s.StockAccount = AFA_Keszlet_View->text().trimmed();
    TakeSpecialVatPosting(m_posting, s);
    s.ExpenseText = RaforditasSzovegView->text().trimmed();
    s.StockText = ErteknovelesSzovegView->text().trimmed();
    return s;
}

// Judges by the present field contents, saved or not, and enables as well as disables, so moving
// to another year can unlock the fields again. The revenue lists, cost bearer and line texts are
// left out and stay editable.
void TAFAAranyositoDlg::CheckModifiable()
{
    const bool editable = !ApportionFieldsLocked(year(), Settings());
    for (QWidget *w : std::initializer_list<QWidget *>{AFA_Koltseg_View, AFA_Beruhazas_View, AFA_Raforditas_View,
                                                        AFA_Keszlet_View, NaploJelView, BizonylatSzamView})
        w->setEnabled(editable);
}

void TAFAAranyositoDlg::ShowJournalName() { ShowSpecialVatJournalName(year(), m_posting); }

// The result tells the key handler whether F2 was used up: true for a field with a picker,
// whatever was chosen, false otherwise.
bool TAFAAranyositoDlg::pick(QWidget *field)
{
    if (PickSpecialVatPosting(field, year(), m_posting, this)) return true;
    if (field == Bevetel_AFA_View || field == Bevetel_Mentes_View) {
        auto *list = static_cast<QLineEdit *>(field);
        // The picker starts at the last account of the list, or at "9" when there is none. The
        // choice is added, not substituted: "911,92" opens at "92", and choosing 912 gives
        // "911,912,92". An empty choice merely normalizes the list.
        const QString chosen = SelectAccount(year(), LastAccountOfList(list->text(), QStringLiteral("9")), false, this);
        list->setText(MergeAccountList(list->text(), chosen.left(8)));
        return true;
    }
    if (field == AFA_Koltseg_View || field == AFA_Beruhazas_View || field == AFA_Raforditas_View || field == AFA_Keszlet_View) {
        auto *edit = static_cast<QLineEdit *>(field);
        const bool vat = field == AFA_Koltseg_View || field == AFA_Beruhazas_View;
        const QString typed = edit->text().trimmed();
        // Here the choice replaces the field. An empty field starts the picker at "46" for the two
        // VAT accounts and at "8" for the expense and stock accounts; the cut to eight characters
        // matches the field length.
        edit->setText(SelectAccount(year(), typed.isEmpty() ? QString::fromLatin1(vat ? "46" : "8") : typed, false, this).left(8));
        return true;
    }
    return false;
}

bool TAFAAranyositoDlg::Compute()
{
    // The run posts vouchers: the rights and the read-only opening first, before the dates or
    // fields are checked or the settings file is written.
    if (RefuseCompanyChange(TDataChange::PostingRun)) return false;
    TDGear *gear = CommitSpecialVatPeriod(DatumTolView, DatumIgView);
    if (!gear) return false;
    const TApportionSettings settings = Settings();
    // Saved before the request is checked, so a refused request still keeps what was typed. A
    // failed save is reported but does not stop the run, which takes its settings from the request
    // and not from the file.
    if (QString unsaved; !SaveApportionSettings(gear->CompanyPath(), TDataChange::PostingRun, settings, &unsaved)) ShowSettingsFileProblem(unsaved);
    const TApportionRequest request{DatumTolView->AsDate(), DatumIgView->AsDate(), settings};
    const TApportionCheck check = CheckApportionRequest(request);
    if (!check.ok()) {
        ShowSpecialVatCheck<TApportionField>(check, DatumTolView,
                                             {{TApportionField::Journal, NaploJelView},
                                              {TApportionField::Prefix, BizonylatSzamView},
                                              {TApportionField::CostVat, AFA_Koltseg_View},
                                              {TApportionField::InvestmentVat, AFA_Beruhazas_View},
                                              {TApportionField::Expense, AFA_Raforditas_View},
                                              {TApportionField::Stock, AFA_Keszlet_View}});
        return false;
    }
    // The steps may capture the local request by reference because the call returns after the run
    // and its pages are done; Run can be called more than once with the same request. Once
    // vouchers are posted the year may have become locked, hence the new CheckModifiable.
    return RunSpecialVatAndShow<TApportionRunResult>(
        this, {.Run = [&] { return RunApportionment(request); },
               .Posted = [this] { CheckModifiable(); },
               .ShowPages = ShowPages,
               .DocumentName = QStringLiteral("ÁFA arányosítás"),
               .AddPages = [](const TApportionRunResult &run, TDocumentPages &document) {
                   AddApportionPages(run, SpecialVatPageContextOfCompany(), document);
               }});
}

void RunVatApportionment(QWidget *parent) { ExecCompanyForm<TAFAAranyositoDlg>(parent); }

} // namespace periodend
