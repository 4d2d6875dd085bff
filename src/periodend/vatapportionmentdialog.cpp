#include "periodend/vatapportionmentdialog.h"

#include "periodend/vatapportionmentrun.h"

#include "controls/dateedit.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/naplo.h"
#include "masterdata/szamlatukor.h"
#include "printing/listprinter.h"
#include "printing/previewform.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace periodend {

namespace {

QLineEdit *Field(QWidget *parent, const char *name, int length, const char *allowed = nullptr)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    if (allowed)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(allowed)), e));
    return e;
}

QGroupBox *Group(QWidget *parent, const char *title, QGridLayout *&grid)
{
    auto *box = new QGroupBox(QString::fromUtf8(title), parent);
    grid = new QGridLayout(box);
    return box;
}

void Row(QGridLayout *grid, const char *label, QWidget *field, QWidget *extra = nullptr)
{
    const int r = grid->rowCount();
    auto *l = new QLabel(QString::fromUtf8(label));
    l->setBuddy(field);
    grid->addWidget(l, r, 0);
    grid->addWidget(field, r, 1);
    if (extra) grid->addWidget(extra, r, 2);
}

} // namespace

TAFAAranyositoDlg::TAFAAranyositoDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("  [  ÁFA arányosítás  ]  "));
    const int current = QDate::currentDate().year();

    QGridLayout *period, *revenue, *vat, *posting;
    QGroupBox *periodBox = Group(this, "-=[  Időszak  ]=-", period);
    DatumTolView = new TDateEdit(periodBox);
    DatumTolView->setObjectName(QStringLiteral("DatumTolView"));
    DatumIgView = new TDateEdit(periodBox);
    DatumIgView->setObjectName(QStringLiteral("DatumIgView"));
    for (TDateEdit *d : {DatumTolView, DatumIgView}) {
        d->SetDefaultYear(current);
        d->OnDateInvalid = [] { ShowMessageNo(9101); };
    }
    DatumTolView->SetAsDate(QDate(current, 1, 1));
    DatumIgView->SetAsDate(QDate(current, 12, 31));
    Row(period, "Kezdő dátum:", DatumTolView);
    Row(period, "Záró dátum:", DatumIgView);

    QGroupBox *revenueBox = Group(this, "-=[  A bevételek főkönyvi számlaszámai  ]=-", revenue);
    Bevetel_AFA_View = Field(revenueBox, "Bevetel_AFA_View", 255, "[0-9,]*");
    Bevetel_Mentes_View = Field(revenueBox, "Bevetel_Mentes_View", 255, "[0-9,]*");
    Row(revenue, "ÁFA köteles bevételek:", Bevetel_AFA_View);
    Row(revenue, "Tárgyi mentes bevételek:", Bevetel_Mentes_View);

    QGroupBox *vatBox = Group(this, "-=[  ÁFA könyvelésének főkönyvi számlaszámai  ]=-", vat);
    AFA_Koltseg_View = Field(vatBox, "AFA_Koltseg_View", 8, "[0-9]*");
    AFA_Beruhazas_View = Field(vatBox, "AFA_Beruhazas_View", 8, "[0-9]*");
    AFA_Raforditas_View = Field(vatBox, "AFA_Raforditas_View", 8, "[0-9]*");
    AFA_Keszlet_View = Field(vatBox, "AFA_Keszlet_View", 8, "[0-9]*");
    Row(vat, "Megosztandó költségek ÁFA-ja:", AFA_Koltseg_View);
    Row(vat, "Megosztandó beruházások ÁFA-ja:", AFA_Beruhazas_View);
    Row(vat, "Nem levonható ÁFA ráfordításként:", AFA_Raforditas_View);
    Row(vat, "Nem levonható ÁFA készletre:", AFA_Keszlet_View);

    QGroupBox *postingBox = Group(this, "-=[  Könyvelési adatok  ]=-", posting);
    NaploJelView = Field(postingBox, "NaploJelView", 3);
    KeepUpperCase(NaploJelView);
    NaploNevView = new QLabel(postingBox);
    NaploNevView->setObjectName(QStringLiteral("NaploNevView"));
    BizonylatSzamView = Field(postingBox, "BizonylatSzamView", 8);
    KtsgViseloView = Field(postingBox, "KtsgViseloView", 20);
    RaforditasSzovegView = Field(postingBox, "RaforditasSzovegView", 50);
    ErteknovelesSzovegView = Field(postingBox, "ErteknovelesSzovegView", 50);
    // The texts and lists are long: wide enough to read them whole.
    for (QLineEdit *e : {Bevetel_AFA_View, Bevetel_Mentes_View, RaforditasSzovegView, ErteknovelesSzovegView})
        e->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    Row(posting, "Naplójel:", NaploJelView, NaploNevView);
    Row(posting, "Bizonylatszám előtag:", BizonylatSzamView);
    Row(posting, "Költségviselő:", KtsgViseloView);
    Row(posting, "Ráfordítás szövege:", RaforditasSzovegView);
    Row(posting, "Készletre vezetés szövege:", ErteknovelesSzovegView);

    SzamitasButton = KeyButton(this, QStringLiteral("Számítás  [PgDn]"), "SzamitasButton");
    KilepesButton = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "KilepesButton");
    BindStoreAndExitKeys(this, SzamitasButton, [this] { Compute(); }, KilepesButton);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SzamitasButton);
    buttons->addWidget(KilepesButton);
    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{periodBox, revenueBox, vatBox, postingBox}) layout->addWidget(w);
    layout->addLayout(buttons);

    auto *keys = new TBiDirKeys(this);
    keys->attachAll(this);
    keys->OnKey = [this](QWidget *field, QKeyEvent *e) { return e->key() == Qt::Key_F2 && pick(field); };
    for (TDateEdit *d : {DatumTolView, DatumIgView})
        connect(d, &TDateEdit::exited, this, [this] {
            CheckModifiable();
            ShowJournalName();
        });
    for (QLineEdit *list : {Bevetel_AFA_View, Bevetel_Mentes_View})
        connect(list, &QLineEdit::editingFinished, this, [list] { list->setText(MergeAccountList(list->text(), QString())); });
    connect(NaploJelView, &QLineEdit::editingFinished, this, [this] { ShowJournalName(); });

    if (TDGear *gear = DGear(); gear && gear->isOpen()) LoadSettings(LoadApportionSettings(gear->CompanyPath()));
    else LoadSettings(TApportionSettings());
    CheckModifiable();
    ShowJournalName();
    DatumTolView->setFocus();
}

int TAFAAranyositoDlg::year() const { return DatumTolView->AsDate().year(); }

void TAFAAranyositoDlg::LoadSettings(const TApportionSettings &s)
{
    Bevetel_AFA_View->setText(s.TaxableAccounts);
    Bevetel_Mentes_View->setText(s.ExemptAccounts);
    AFA_Koltseg_View->setText(s.CostVatAccount);
    AFA_Beruhazas_View->setText(s.InvestmentVatAccount);
    AFA_Raforditas_View->setText(s.ExpenseAccount);
    AFA_Keszlet_View->setText(s.StockAccount);
    NaploJelView->setText(s.Journal.toUpper());
    BizonylatSzamView->setText(s.Prefix);
    KtsgViseloView->setText(s.CostBearer);
    RaforditasSzovegView->setText(s.ExpenseText);
    ErteknovelesSzovegView->setText(s.StockText);
}

TApportionSettings TAFAAranyositoDlg::Settings() const
{
    TApportionSettings s;
    s.TaxableAccounts = Bevetel_AFA_View->text().trimmed();
    s.ExemptAccounts = Bevetel_Mentes_View->text().trimmed();
    s.CostVatAccount = AFA_Koltseg_View->text().trimmed();
    s.InvestmentVatAccount = AFA_Beruhazas_View->text().trimmed();
    s.ExpenseAccount = AFA_Raforditas_View->text().trimmed();
    s.StockAccount = AFA_Keszlet_View->text().trimmed();
    s.Journal = NaploJelView->text().trimmed();
    s.Prefix = BizonylatSzamView->text().trimmed();
    s.CostBearer = KtsgViseloView->text().trimmed();
    s.ExpenseText = RaforditasSzovegView->text().trimmed();
    s.StockText = ErteknovelesSzovegView->text().trimmed();
    return s;
}

void TAFAAranyositoDlg::CheckModifiable()
{
    const bool editable = ApportionSettingsEditable(year(), NaploJelView->text(), BizonylatSzamView->text());
    for (QWidget *w : std::initializer_list<QWidget *>{AFA_Koltseg_View, AFA_Beruhazas_View, AFA_Raforditas_View,
                                                        AFA_Keszlet_View, NaploJelView, BizonylatSzamView})
        w->setEnabled(editable);
}

void TAFAAranyositoDlg::ShowJournalName()
{
    TNaploRecord journal;
    ReadJournalRecord(year(), NaploJelView->text().trimmed().toUpper(), journal);
    NaploNevView->setText(journal.NAPLOJEL.isEmpty() ? QString() : journal.NAPLONEV);
}

bool TAFAAranyositoDlg::pick(QWidget *field)
{
    if (field == NaploJelView) {
        TNaploRecord journal;
        SelectJournal(false, year(), NaploJelView->text().trimmed(), journal, this);
        if (!journal.NAPLOJEL.isEmpty()) {
            NaploJelView->setText(journal.NAPLOJEL);
            NaploNevView->setText(journal.NAPLONEV);
        }
        return true;
    }
    if (field == Bevetel_AFA_View || field == Bevetel_Mentes_View) {
        auto *list = static_cast<QLineEdit *>(field);
        const QString chosen = SelectAccount(year(), LastAccountOfList(list->text(), QStringLiteral("9")), false, this);
        list->setText(MergeAccountList(list->text(), chosen.left(8)));
        return true;
    }
    if (field == AFA_Koltseg_View || field == AFA_Beruhazas_View || field == AFA_Raforditas_View || field == AFA_Keszlet_View) {
        auto *edit = static_cast<QLineEdit *>(field);
        const bool vat = field == AFA_Koltseg_View || field == AFA_Beruhazas_View;
        const QString typed = edit->text().trimmed();
        edit->setText(SelectAccount(year(), typed.isEmpty() ? QString::fromLatin1(vat ? "46" : "8") : typed, false, this).left(8));
        return true;
    }
    if (field == KtsgViseloView) {
        KtsgViseloView->setText(SelectCostBearer(KtsgViseloView->text().trimmed(), this));
        return true;
    }
    return false;
}

bool TAFAAranyositoDlg::Compute()
{
    for (TDateEdit *d : {DatumTolView, DatumIgView})
        if (!d->CommitEdit()) return false;
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return false;
    const TApportionSettings settings = Settings();
    SaveApportionSettings(gear->CompanyPath(), settings);
    TApportionRequest request{DatumTolView->AsDate(), DatumIgView->AsDate(), settings};
    const TApportionCheck check = CheckApportionRequest(request);
    if (!check.ok()) {
        QWidget *focus = DatumTolView;
        switch (check.Field) {
        case TApportionField::Journal: focus = NaploJelView; break;
        case TApportionField::Prefix: focus = BizonylatSzamView; break;
        case TApportionField::CostVat: focus = AFA_Koltseg_View; break;
        case TApportionField::InvestmentVat: focus = AFA_Beruhazas_View; break;
        case TApportionField::Expense: focus = AFA_Raforditas_View; break;
        case TApportionField::Stock: focus = AFA_Keszlet_View; break;
        default: break;
        }
        if (check.Message != 0) {
            ShowMessageNo(check.Message, check.Text);
            FocusEdit(focus);
        } else {
            WarnAndFocus(check.Text, focus, false);
        }
        return false;
    }
    setEnabled(false);
    const TApportionRunResult run = RunApportionment(request);
    setEnabled(true);
    if (!run.Posted) {
        if (run.Message != 0) ShowMessageNo(run.Message, run.Detail);
        else ShowWarning(run.Detail, QStringLiteral("Figyelmeztetés"));
        return false;
    }
    CheckModifiable();
    if (ShowPages) {
        ShowPages(run);
        return true;
    }
    TListPrinter printer;
    printer.SetGraphicMode(!SetupData().Karakteres);
    printer.Document.SetDocumentName(QStringLiteral("ÁFA arányosítás"));
    AddApportionPages(run, ApportionPageContextOfCompany(), printer.Document);
    TPreviewForm preview(this);
    if (preview.PrepareDocument(&printer.Document, QString())) preview.exec();
    return true;
}

void RunVatApportionment(QWidget *parent)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return;
    TAFAAranyositoDlg dialog(parent);
    CenterOnScreen(&dialog);
    dialog.exec();
}

} // namespace periodend
