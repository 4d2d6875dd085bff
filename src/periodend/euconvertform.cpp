/*
 * Runs the dialog that converts VAT lines between the two numberings and saves the two company
 * settings behind the proposed date. The constructor builds the fields and ties the function keys
 * to the action methods. SetCompanyData has to come before any action: Convert and the date
 * proposal take the tax number and frequency from m_company, not from what is typed in the fields,
 * and SaveCompanyData is what carries typed values into it. Convert and ListConverted put their
 * lines in a window owned by the form. ShowEuConvert loads the company, runs the dialog and
 * reloads the data.
 */
#include "periodend/euconvertform.h"

#include "periodend/euconvert.h"
#include "periodend/servicecheckhook.h"
#include "periodend/textresultwindow.h"

#include "periodend/perioddatefield.h"

#include "controls/dateedit.h"
#include "data/writeoperation.h"
#include "data/dgear.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace periodend {

namespace {

// The new date field goes back through the reference into the form's member, while the box it sits
// in owns it.
QGroupBox *dateGroup(QWidget *parent, const QString &title, TDateEdit *&field, const char *name, const QString &suffix)
{
    auto *box = new QGroupBox(title, parent);
    field = PeriodDateField(box, name);
    auto *l = new QHBoxLayout(box);
    l->addWidget(field);
    l->addWidget(new QLabel(suffix, box));
    l->addStretch(1);
    return box;
}

} // namespace

TEUConvertForm::TEUConvertForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEUConvertForm"));
    setWindowTitle(QStringLiteral("ÁFA sorok konvertálása"));
    QGroupBox *from = dateGroup(this, QStringLiteral("[ Régi sorok átkonvertálása ]"), FromDate, "FromDate", QStringLiteral("-tól"));
    QGroupBox *to = dateGroup(this, QStringLiteral("[ Új (konvertált) sorok visszakonvertálása ]"), ToDate, "ToDate", QStringLiteral("-ig"));
    ToDate->SetAsDate(QDate::currentDate());

    EuTaxNumber = new QLineEdit(this);
    EuTaxNumber->setObjectName(QStringLiteral("EuTaxNumber"));
    // Up to two letters, turned to upper case, then up to eight digits; no position is required,
    // so the field may stay empty.
    EuTaxNumber->setInputMask(QStringLiteral(">aa00000000;_"));
    EuTaxNumber->setMaximumWidth(140);
    auto *freq = new QGroupBox(QStringLiteral("[  ÁFA gyakoriság  ]"), this);
    auto *fl = new QVBoxLayout(freq);
    const char *const captions[4] = {"&1 - Havi", "&2 - Negyedéves", "&3 - Éves", "&4 - Gyakorított"};
    // The button's index is the stored frequency: 0 monthly, 1 quarterly, 2 yearly, 3 accelerated.
    // Captions and object names count from 1.
    for (int i = 0; i < 4; ++i) {
        Frequency[i] = new QRadioButton(QString::fromUtf8(captions[i]), freq);
        Frequency[i]->setObjectName(QStringLiteral("Frequency%1").arg(i + 1));
        fl->addWidget(Frequency[i]);
    }
    Frequency[0]->setChecked(true);

    ConvertBtn = KeyButton(this, QStringLiteral("Átkonvertál [F2]"), "ConvertBtn");
    BackBtn = KeyButton(this, QStringLiteral("Visszakonvertál [F3]"), "BackBtn");
    ListBtn = KeyButton(this, QStringLiteral("Konvertált biz.-ok listázása [F4]"), "ListBtn");
    SaveBtn = KeyButton(this, QStringLiteral("Mentés [PgDn]"), "SaveBtn");
    ExitBtn = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ExitBtn");

    auto *dates = new QVBoxLayout;
    dates->addWidget(from);
    dates->addWidget(to);
    auto *company = new QFormLayout;
    company->addRow(QStringLiteral("Közösségi adószám:"), EuTaxNumber);
    company->addRow(freq);
    auto *body = new QHBoxLayout;
    body->addLayout(dates);
    body->addLayout(company);
    auto *actions = new QHBoxLayout;
    actions->addWidget(ConvertBtn);
    actions->addWidget(BackBtn);
    actions->addWidget(ListBtn);
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(SaveBtn);
    plate->addWidget(ExitBtn);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addLayout(actions);
    outer->addLayout(plate);

    BindFormKey(this, Qt::Key_F2, ConvertBtn, [this] { Convert(false); });
    BindFormKey(this, Qt::Key_F3, BackBtn, [this] { Convert(true); });
    BindFormKey(this, Qt::Key_F4, ListBtn, [this] { ListConverted(); });
    BindStoreAndExitKeys(this, SaveBtn, [this] { SaveCompanyData(); }, ExitBtn);
    auto *keys = new TBiDirKeys(this);
    keys->attachAll(this);
    adjustSize();   // its laid-out size, so that centring uses the real frame
    CenterOnScreen(this);
}

void TEUConvertForm::SetCompanyData(const TCegAdatRecord &company)
{
    m_company = company;
    const int f = company.AFAGyakorisag;
    // A stored value outside 0-3 leaves the button that was checked before, at first the monthly
    // one set by the constructor.
    if (f >= 0 && f < 4) Frequency[f]->setChecked(true);
    EuTaxNumber->setText(company.EUAdoSzam.trimmed());
    proposeDate();
}

int TEUConvertForm::frequency() const
{
    for (int i = 0; i < 4; ++i)
        if (Frequency[i]->isChecked()) return i;
    return 0;
}

void TEUConvertForm::proposeDate()
{
    // An unknown frequency without a tax number gives an invalid date, and the field then keeps
    // what it shows.
    const QDate proposed = ProposedConversionDate(m_company.EUAdoSzam, m_company.AFAGyakorisag);
    if (proposed.isValid()) FromDate->SetAsDate(proposed);
}

TTextResultWindow *TEUConvertForm::resultWindow(const QString &caption, const QStringList &lines)
{
    // The window deletes itself when closed and otherwise goes with the form, so a caller must not
    // keep the pointer beyond that.
    auto *window = new TTextResultWindow(caption, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->addLines(lines);
    window->show();
    return window;
}

TTextResultWindow *TEUConvertForm::Convert(bool back)
{
    TDateEdit *field = back ? ToDate : FromDate;
    // A date that cannot be committed stops the action before anything is asked or read, and the
    // user is put back in the field.
    if (!field->CommitEdit()) {
        FocusEdit(field);
        return nullptr;
    }
    TDGear *gear = appContext().dgear;
    // Asked before the question of the count, so nobody answers it in vain.
    if (!gear || !gear->isOpen() || RefuseCompanyChange(gear->database(), TDataChange::ConvertVatLines)) return nullptr;
    const QDate euStart = EuRulesStart(m_company.EUAdoSzam, m_company.AFAGyakorisag);
    // Going back rewrites codes with lossy maps: the user hears how many vouchers first.
    if (back) {
        // With a count of 0 no question is asked, but the run still goes on and produces its
        // report.
        const int count = CountVouchersToConvertBack(gear->database(), field->AsDate(), euStart);
        if (count > 0 && ShowMessageNo(8111, QStringLiteral("Érintett bizonylatok száma: %1").arg(count)) != 6) return nullptr;
    }
    ShowProgress(back ? QStringLiteral("ÁFA sorok visszakonvertálása...") : QStringLiteral("ÁFA sorok konvertálása..."),
                 QStringLiteral("Folyamat"), ProgressOptions{.showBar = true, .recreate = true});
    // The flag is shared, so it is cleared before each run; an Esc left over from an earlier
    // progress window would otherwise stop this one.
    ProgressCancelFlag() = false;
    const TEuConvertRun run =
        ConvertVatLines(gear->database(), back, field->AsDate(), !m_company.EUAdoSzam.trimmed().isEmpty(), euStart);
    CloseProgress();
    if (run.NotAllowed) return nullptr;   // told by the run
    // Looked at before Written, because a cancelled run is not written either and would be shown
    // as a failure. Its report opens without the service check.
    if (run.Cancelled)
        return resultWindow(back ? QStringLiteral("Visszakonvertált bizonylatok...") : QStringLiteral("Átkonvertált bizonylatok..."),
                            run.Lines);
    if (!run.Written) {
        // A refusal by the database has its own message; any other failure is told by the run's
        // Error text.
        if (!run.Write.ok()) ShowWriteFailure(run.Write);
        else ShowMessageNo(9005, run.Error);
        return nullptr;
    }
    QStringList lines = run.Lines;
    // The check runs only after a committed run, and its result is added below the report's own
    // lines.
    lines << RunServiceCheck(ServiceCheckVatLines);
    return resultWindow(back ? QStringLiteral("Visszakonvertált bizonylatok...") : QStringLiteral("Átkonvertált bizonylatok..."), lines);
}

TTextResultWindow *TEUConvertForm::ListConverted()
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen()) return nullptr;
    ShowProgress(QStringLiteral("Konvertált bizonylatok keresése..."), QStringLiteral("Folyamat"), ProgressOptions{});
    const QStringList lines = ConvertedVoucherList(gear->database());
    CloseProgress();
    return resultWindow(QStringLiteral("Konvertált bizonylatok..."), lines);
}

bool TEUConvertForm::SaveCompanyData()
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen()) return false;
    // The record is read from the file again and only two fields are set, so the save does not put
    // back the copy in m_company taken when the form opened.
    TCegAdatok company(gear->CompanyPath());
    company.Load(false);
    company.Rec.EUAdoSzam = EuTaxNumber->text().trimmed().left(17);
    company.Rec.AFAGyakorisag = frequency();
    // The company data file is the company's: its save asks read-only and the user's level.
    if (!company.Save(TDataChange::CompanyData)) {
        if (company.Refusal().refused()) ShowMessageNo(company.Refusal().message, company.Refusal().detail);
        else ShowError(QStringLiteral("A cégadatok mentése nem sikerült!"), QStringLiteral("Hiba"));
        return false;
    }
    ShowMessageNo(8110);
    // Only a successful save reaches m_company; from here the proposed date and the next Convert
    // use the new values.
    m_company = company.Rec;
    proposeDate();
    return true;
}

void ShowEuConvert(QWidget *parent)
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen()) return;
    TCegAdatok company(gear->CompanyPath());
    if (!company.Load(false)) ShowMessageNo(8001);
    {
        // The inner block ends the form, and with it any report window still open, before the
        // company's data is read again.
        TEUConvertForm form(parent);
        form.SetCompanyData(company.Rec);
        form.exec();
    }
    gear->LoadCompanyData();
}

} // namespace periodend
