/*
 * Runs the dialog that computes exchange differences: it collects period, journal, number,
 * accounts and options and hands them on as one request. Months and performance dates mirror each
 * other, the year of the start date selects the journals, accounts and earlier vouchers, and the
 * journal decides whether the number can be typed. The journal, accounts and cost bearer are
 * loaded when the dialog opens and saved again as the user works. Generate checks a snapshot of
 * the fields before PostExchangeDifferences computes and stores the voucher.
 */
#include "periodend/exchangedifferencedialog.h"
#include "periodend/settingstexts.h"

#include "periodend/companyform.h"
#include "periodend/exchangedifference.h"

#include "controls/dateedit.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "data/ledger.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/naplo.h"
#include "masterdata/szamlatukor.h"
#include "reports/selectionframe.h"
#include "reports/voucherprint.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogs.h"

#include <QCheckBox>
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

// The validator belongs to the edit and goes with it. A pattern such as "[0-9]*" also accepts
// empty text, so handlers must cope with an empty field.
QLineEdit *edit(QWidget *parent, const char *name, int length, bool upper = false, const char *pattern = nullptr)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    if (upper) KeepUpperCase(e);
    if (pattern) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(pattern)), e));
    return e;
}

} // namespace

// Widgets come first, then layouts, keys and signals, and the starting values last. Setting a text
// from code does not emit editingFinished, so the constructor calls monthLeft and RefreshJournal
// itself to bring the dates and the journal name into line.
TArfolyamKulonbozetDlg::TArfolyamKulonbozetDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("[  Árfolyam-különbözet számítás  ]"));
    HonapTolView = edit(this, "HonapTolView", 2, false, "[0-9]*");
    HonapIgView = edit(this, "HonapIgView", 2, false, "[0-9]*");
    for (QLineEdit *m : {HonapTolView, HonapIgView}) m->setMaximumWidth(m->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 5);
    TeljesitesTolView = new TDateEdit(this);
    TeljesitesIgView = new TDateEdit(this);
    BizonylatKeltView = new TDateEdit(this);
    NaploJelView = edit(this, "NaploJelView", 3, true);
    NaploNevView = new QLabel(QStringLiteral("Napló megnevezése ide"), this);
    BizonylatszamView = edit(this, "BizonylatszamView", 25);
    BTN_BizSzamGenerator = new QPushButton(QStringLiteral("[+]"), this);
    // A click leaves the focus where it is, so the field being edited does not finish because of
    // it. This is why nextNumber reads the journal again.
    BTN_BizSzamGenerator->setFocusPolicy(Qt::NoFocus);
    ArfNyeresegSzlaView = edit(this, "ArfNyeresegSzlaView", 8, true, "[0-9]*");
    ArfVesztesegSzlaView = edit(this, "ArfVesztesegSzlaView", 8, true, "[0-9]*");
    KoltsegViseloView = edit(this, "KoltsegViseloView", 20);
    BizonylatNyomtatasView = new QCheckBox(QStringLiteral("A generált bizonylatról készüljön nyomtatott belső bizonylat?"), this);
    EvzaroErtekelesView = new QCheckBox(QStringLiteral("&Évzáró értékelés"), this);

    auto *period = new QGridLayout;
    period->addWidget(new QLabel(QStringLiteral("Hónap :"), this), 0, 0);
    auto *months = new QHBoxLayout;
    months->addWidget(HonapTolView);
    months->addWidget(new QLabel(QStringLiteral("-"), this));
    months->addWidget(HonapIgView);
    months->addStretch();
    period->addLayout(months, 0, 1);
    period->addWidget(new QLabel(QStringLiteral("Teljesítés dátuma: "), this), 1, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(TeljesitesTolView);
    dates->addWidget(new QLabel(QStringLiteral("- tól"), this));
    dates->addWidget(TeljesitesIgView);
    dates->addWidget(new QLabel(QStringLiteral("- ig"), this));
    dates->addStretch();
    period->addLayout(dates, 1, 1);
    period->addWidget(new QLabel(QStringLiteral("Bizonylat kelte :"), this), 2, 0);
    period->addWidget(BizonylatKeltView, 2, 1);

    auto *box = new QGroupBox(QStringLiteral("-=[  Könyvelési beállítások  ]=-"), this);
    auto *posting = new QGridLayout(box);
    int row = 0;
    posting->addWidget(new QLabel(QStringLiteral("Naplójel [F2] :"), box), row, 0);
    auto *journal = new QHBoxLayout;
    journal->addWidget(NaploJelView);
    journal->addWidget(NaploNevView, 1);
    posting->addLayout(journal, row++, 1);
    posting->addWidget(new QLabel(QStringLiteral("Bizonylatszám [F2] :"), box), row, 0);
    auto *number = new QHBoxLayout;
    number->addWidget(BizonylatszamView);
    number->addWidget(BTN_BizSzamGenerator);
    posting->addLayout(number, row++, 1);
    posting->addWidget(new QLabel(QStringLiteral("Árfolyam nyereség számla  [F2] :"), box), row, 0);
    posting->addWidget(ArfNyeresegSzlaView, row++, 1);
    posting->addWidget(new QLabel(QStringLiteral("Árfolyam veszteség számla [F2] :"), box), row, 0);
    posting->addWidget(ArfVesztesegSzlaView, row++, 1);
    posting->addWidget(new QLabel(QStringLiteral("Költségviselő : [F2] :"), box), row, 0);
    posting->addWidget(KoltsegViseloView, row++, 1);

    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    BTN_Generate = KeyButton(this, QStringLiteral("Különbözetszámítás  [PgDn]"), "BTN_Generate");
    BTN_Processed = KeyButton(this, QStringLiteral("Korábbi bizonylatok [F10]"), "BTN_Processed");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BTN_Processed);
    buttons->addStretch();
    buttons->addWidget(BTN_Generate);
    buttons->addWidget(BTN_Exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(box);
    layout->addWidget(BizonylatNyomtatasView);
    layout->addWidget(EvzaroErtekelesView);
    layout->addLayout(buttons);

    BindStoreAndExitKeys(this, BTN_Generate, [this] { Generate(); }, BTN_Exit);
    BindFormKey(this, QKeySequence(Qt::Key_F10), BTN_Processed, [this] { ShowProcessed(); });
    connect(BTN_BizSzamGenerator, &QPushButton::clicked, this, [this] { nextNumber(); });
    auto *keys = new TBiDirKeys(this);
    keys->attachAll(this);
    // pick runs only for F2, and its result tells whether the key was used up. Other keys, and
    // fields without a list, give false.
    keys->OnKey = [this](QWidget *field, QKeyEvent *e) { return e->key() == Qt::Key_F2 && pick(field); };
    connect(HonapTolView, &QLineEdit::editingFinished, this, [this] { monthLeft(HonapTolView); });
    connect(HonapIgView, &QLineEdit::editingFinished, this, [this] { monthLeft(HonapIgView); });
    connect(NaploJelView, &QLineEdit::editingFinished, this, [this] { RefreshJournal(); });
    connect(BizonylatszamView, &QLineEdit::editingFinished, this, [this] { numberLeft(); });
    for (TDateEdit *d : {TeljesitesTolView, TeljesitesIgView})
        connect(d, &QLineEdit::editingFinished, this, [this] { datesLeft(); });
    // Each call places its second field right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(HonapTolView, HonapIgView);
    setTabOrder(HonapIgView, TeljesitesTolView);
    setTabOrder(TeljesitesTolView, TeljesitesIgView);
    setTabOrder(TeljesitesIgView, BizonylatKeltView);
    setTabOrder(BizonylatKeltView, NaploJelView);
    setTabOrder(NaploJelView, BizonylatszamView);
    setTabOrder(BizonylatszamView, ArfNyeresegSzlaView);
    setTabOrder(ArfNyeresegSzlaView, ArfVesztesegSzlaView);
    setTabOrder(ArfVesztesegSzlaView, KoltsegViseloView);
    setTabOrder(KoltsegViseloView, BizonylatNyomtatasView);
    setTabOrder(BizonylatNyomtatasView, EvzaroErtekelesView);

    // Without an open company these stay empty and the four fields start blank.
    TExchangeSettings s;
    if (TDGear *gear = DGear(); gear && gear->isOpen()) {
        QString unread;
        s = LoadExchangeSettings(gear->CompanyPath(), &unread);
        ShowSettingsFileProblem(unread);
    }
    NaploJelView->setText(s.Journal);
    ArfNyeresegSzlaView->setText(s.GainAccount);
    ArfVesztesegSzlaView->setText(s.LossAccount);
    KoltsegViseloView->setText(s.CostBearer);

    // The previous month to this one; in January only January.
    const QDate today = QDate::currentDate();
    const int month = today.month();
    // In March this gives 2 and 3. January does not reach back to December, because a run has to
    // stay within one year (3101).
    HonapTolView->setText(QString::number(month == 1 ? 1 : month - 1));
    HonapIgView->setText(QString::number(month));
    // The months must be turned into dates before RefreshJournal below, which looks the journal up
    // in the year of the start date.
    monthLeft(HonapTolView);
    monthLeft(HonapIgView);
    BizonylatKeltView->SetAsDate(today);
    RefreshJournal();
    HonapTolView->setFocus();
}

// The start date stands for the whole period, since the run's check accepts one year only. An
// invalid date gives year 0.
int TArfolyamKulonbozetDlg::year() const { return TeljesitesTolView->AsDate().year(); }

// Forces the month into 1 to 12 and sets the matching date from it: empty text or 0 becomes 1, and
// 13 becomes 12. The year is CurrentYear(), not that of the date shown before. The first field
// gives the first day of its month, the other the last, so month 2 ends on the 29th in a leap
// year.
void TArfolyamKulonbozetDlg::monthLeft(QLineEdit *e)
{
    const int month = std::clamp(e->text().toInt(), 1, 12);
    e->setText(QString::number(month));
    const int y = CurrentYear();
    if (e == HonapTolView) TeljesitesTolView->SetAsDate(QDate(y, month, 1));
    else TeljesitesIgView->SetAsDate(QDate(y, month, QDate(y, month, 1).daysInMonth()));
}

// Puts the two dates in order and shows their months: 10 March to 5 February becomes 5 February to
// 10 March, with months 2 and 3. Writing the months does not start monthLeft, so the days typed
// survive. The journal is read again because the year may have changed.
void TArfolyamKulonbozetDlg::datesLeft()
{
    QDate from = TeljesitesTolView->AsDate(), to = TeljesitesIgView->AsDate();
    // An invalid QDate sorts before every valid one, so without the validity tests an empty end
    // date would be swapped into the start.
    if (from.isValid() && to.isValid() && to < from) {
        std::swap(from, to);
        TeljesitesTolView->SetAsDate(from);
        TeljesitesIgView->SetAsDate(to);
    }
    if (from.isValid()) HonapTolView->setText(QString::number(from.month()));
    if (to.isValid()) HonapIgView->setText(QString::number(to.month()));
    writeSettings();
    RefreshJournal();
}

// Brings the name and the number field into line with the journal code. It first undoes what an
// automatic journal left behind, enabling the field and removing the automatic text, and then
// applies the new journal. A number typed by the user is kept unless the new journal numbers
// automatically. An unknown code leaves the number editable.
void TArfolyamKulonbozetDlg::RefreshJournal()
{
    const QString code = NaploJelView->text().trimmed().toUpper();
    NaploJelView->setText(code);
    BizonylatszamView->setEnabled(true);
    if (BizonylatszamView->text() == AutomaticNumberText()) BizonylatszamView->clear();
    TNaploRecord journal;
    ReadJournalRecord(year(), code, journal);
    if (journal.NAPLOJEL.isEmpty()) {
        NaploNevView->setText(QStringLiteral("* ismeretlen napló *"));
        return;
    }
    NaploNevView->setText(journal.NAPLONEV.trimmed());
    if (journal.SORSZ_AUTO) {
        // Has to be read before the field is disabled, as disabling it takes the focus away. The
        // focus then goes on to the next field that can be filled in.
        const bool hadFocus = BizonylatszamView->hasFocus();
        BizonylatszamView->setText(AutomaticNumberText());
        BizonylatszamView->setEnabled(false);
        if (hadFocus) FocusEdit(ArfNyeresegSzlaView);
    }
}

// An early warning while the user is still at the field. Storing can still refuse with 2025, since
// another desk may take the number in the meantime. A disabled field holds the automatic text and
// needs no check.
void TArfolyamKulonbozetDlg::numberLeft()
{
    if (!BizonylatszamView->isEnabled()) return;
    if (ExchangeNumberTaken(Request())) {
        ShowMessageNo(2025);
        FocusEdit(BizonylatszamView);
    }
}

void TArfolyamKulonbozetDlg::nextNumber()
{
    // The journal may have been typed without being left yet. Whether the number field is enabled
    // afterwards tells if a number may be proposed at all.
    RefreshJournal();
    if (!BizonylatszamView->isEnabled()) return;
    QString proposed;
    ProposeNextNumber(year(), NaploJelView->text().trimmed(), false, proposed);
    // A proposal of "*" is not a number to use, so the field keeps what it had.
    if (proposed != u"*") BizonylatszamView->setText(proposed);
}

// Opens the list that belongs to the field. True means the field has one, even when the user chose
// nothing, and in that case the old value stays.
bool TArfolyamKulonbozetDlg::pick(QWidget *field)
{
    if (field == BizonylatszamView) {
        nextNumber();
        return true;
    }
    if (field == KoltsegViseloView) {
        const QString chosen = SelectCostBearer(KoltsegViseloView->text().trimmed(), this);
        if (!chosen.isEmpty()) KoltsegViseloView->setText(chosen);
        return true;
    }
    if (field == ArfNyeresegSzlaView || field == ArfVesztesegSzlaView) {
        // The cast holds because both account fields are created as QLineEdit in the constructor.
        auto *e = static_cast<QLineEdit *>(field);
        const QString chosen = SelectAccount(year(), e->text().trimmed(), false, this);
        if (!chosen.isEmpty()) e->setText(chosen.left(8));
        return true;
    }
    if (field == NaploJelView) {
        TNaploRecord chosen;
        SelectJournal(false, year(), NaploJelView->text().trimmed().toUpper(), chosen, this);
        if (!chosen.NAPLOJEL.isEmpty()) NaploJelView->setText(chosen.NAPLOJEL.trimmed());
        // Needed here because setText does not emit editingFinished; without it the name and the
        // number field would still belong to the previous journal.
        RefreshJournal();
        return true;
    }
    return false;
}

TExchangeRequest TArfolyamKulonbozetDlg::Request() const
{
    TExchangeRequest r;
    // Filled by position, so the order must follow TExchangeSettings: journal, gain account, loss
    // account, cost bearer. All four are strings, and a swapped pair would compile without a
    // warning.
    r.Settings = {NaploJelView->text(), ArfNyeresegSzlaView->text(), ArfVesztesegSzlaView->text(), KoltsegViseloView->text()};
    r.From = TeljesitesTolView->AsDate();
    r.To = TeljesitesIgView->AsDate();
    r.VoucherDate = BizonylatKeltView->AsDate();
    r.Number = BizonylatszamView->text().trimmed();
    r.YearEnd = EvzaroErtekelesView->isChecked();
    r.Print = BizonylatNyomtatasView->isChecked();
    return r;
}

// Saves the fields as they stand, before any check of the run, so the next dialog may open with
// values a run has refused. Dates, number and the two options are not kept.
void TArfolyamKulonbozetDlg::writeSettings()
{
    // The settings are the run's: a user who may not run it (or a company open read-only)
    // leaves them as they are, without a word (the save asks the run's change).
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return;
    if (QString unsaved; !SaveExchangeSettings(gear->CompanyPath(), TDataChange::PostingRun, Request().Settings, &unsaved))
        ShowSettingsFileProblem(unsaved);
}

// Returns true only when a voucher was stored. PostExchangeDifferences tells the user about its
// other outcomes, so nothing is added here.
bool TArfolyamKulonbozetDlg::Generate()
{
    // The run can be started by key while a date is still being typed, so the dates are committed
    // before anything reads them; one that cannot be committed stops the run.
    for (TDateEdit *d : {TeljesitesTolView, TeljesitesIgView, BizonylatKeltView})
        if (!d->CommitEdit()) return false;
    if (RefuseCompanyChange(TDataChange::PostingRun)) return false;
    writeSettings();
    // One snapshot serves the check, the posting and the print option, so all three see the same
    // values.
    const TExchangeRequest request = Request();
    const TExchangeCheck check = CheckExchangeRequest(request);
    if (!check.ok()) {
        // Stays the target for a problem with the period, such as 3101, and for one that names no
        // field.
        QWidget *focus = TeljesitesTolView;
        switch (check.Field) {
        case TExchangeField::Journal: focus = NaploJelView; break;
        case TExchangeField::Number: focus = BizonylatszamView; break;
        case TExchangeField::GainAccount: focus = ArfNyeresegSzlaView; break;
        case TExchangeField::LossAccount: focus = ArfVesztesegSzlaView; break;
        default: break;
        }
        if (check.MessageNo != 0) {
            ShowMessageNo(check.MessageNo, check.Text);
            FocusEdit(focus);
            return false;
        }
        return WarnAndFocus(check.Text, focus, false);
    }
    const TExchangeResult r = PostExchangeDifferences(request);
    if (r.Outcome != TExchangeOutcome::Stored) return false;
    // Prints by the key in the result, because for an automatic journal the request holds only the
    // automatic text or nothing.
    if (request.Print) reports::PrintVoucher(r.Year, r.Journal, r.Number, this);
    return true;
}

void TArfolyamKulonbozetDlg::ShowProcessed()
{
    writeSettings();
    const QStringList keys = EarlierExchangeVouchers(year());
    if (keys.isEmpty()) {
        ShowMessageNo(1863);
        return;
    }
    const int chosen = reports::SelectListItem(QStringLiteral("Korábbi generált árfolyam-különbözet bizonylatok"), keys, 0, {}, 0, this);
    if (chosen < 0) return;
    // A key "2024|ABC|15" opens number 15 of journal ABC in 2024. The size is tested before the
    // parts are used, and a key with fewer parts or without a positive year opens nothing.
    const QStringList parts = keys[chosen].split(u'|');
    if (parts.size() >= 3 && parts[0].toInt() > 0) ViewVoucherByKey(parts[0].toInt(), parts[1].trimmed(), parts[2].trimmed(), this);
}

void RunExchangeDifferences(QWidget *parent) { ExecCompanyForm<TArfolyamKulonbozetDlg>(parent); }

} // namespace periodend
