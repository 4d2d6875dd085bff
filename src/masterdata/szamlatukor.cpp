/*
 * Shows the chart of accounts as a list, edits one account in a dialog and lets other code pick an
 * account. The list hands new, edit and view to the shared store runs through accountRun, while
 * deleting and copying a year ask their questions here and leave the database work to
 * DeleteAccount and CopyChartToYear. The pickers work on the shared chart table: the list leaves
 * it on the chosen row, and the record is read from there afterwards. The dialog writes straight
 * into the caller's record, which must therefore outlive it.
 */
#include "masterdata/szamlatukor.h"

#include "data/dgear.h"
#include "masterdata/szamlatukorlogic.h"
#include "masterdata/usage.h"
#include "data/writeoperation.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/nametables.h"
#include "shell/rights.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

using namespace szamlatukor;

namespace {

// Used for the edits' lengths and again when the texts are read back, so both limits change
// together.
constexpr int ChartNameWidth = 60, ChartName2Width = 50;

// With 4 digits the pattern becomes [0-9]{0,4}. Empty text still matches, so a missing year or
// number is left to CheckRecord.
void digitsOnly(QLineEdit *edit, int digits)
{
    AcceptOnly(edit, QStringLiteral("[0-9]{0,%1}").arg(digits), digits);
}

} // namespace

void AcceptOnly(QLineEdit *edit, const QString &pattern, int maxLength)
{
    // The edit is the validator's parent and deletes it. A validator judges typing only; text set
    // from code does not pass through it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    edit->setMaxLength(maxLength);
}

// ---- the account dialog ------------------------------------------------------------------------

TSzamlaTukorDlg::TSzamlaTukorDlg(TSzamlaTukorRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Főkönyvi számla adatai  ]  "), parent), m_rec(rec)
{
    setObjectName(QStringLiteral("SzamlaTukorDlg"));
    EvView = addLineEdit(QStringLiteral("Év :"), "EvView", 4);
    digitsOnly(EvView, 4);
    SzamlaSzamView = addLineEdit(QStringLiteral("Számlaszám :"), "SzamlaSzamView", MaxAccountLength);
    digitsOnly(SzamlaSzamView, MaxAccountLength);
    SzamlaNevView = addLineEdit(QStringLiteral("Megnevezés :"), "SzamlaNevView", ChartNameWidth);
    SzamlaNev2View = addLineEdit(QStringLiteral("2. megnevezés :"), "SzamlaNev2View", ChartName2Width);
    SzamlaNev3View = addLineEdit(QStringLiteral("3. megnevezés :"), "SzamlaNev3View", ChartName2Width);
    JellegView = addField(QStringLiteral("Jelleg [F2] :"), new QComboBox(this));
    JellegView->setObjectName(QStringLiteral("JellegView"));
    // The position in this box is stored as KONTJELLEG, so the names must stay in the order of the
    // kind numbers.
    JellegView->addItems(AccountKindNames());
    KoltsegViseloView = addField(QString(), new QCheckBox(QStringLiteral("&Költségviselő kötelező"), this));
    KoltsegViseloView->setObjectName(QStringLiteral("KoltsegViseloView"));
    PartnerKellView = addField(QString(), new QCheckBox(QStringLiteral("&Partner kötelező"), this));
    PartnerKellView->setObjectName(QStringLiteral("PartnerKellView"));
    CsomopontView = new QLabel(this);
    CsomopontView->setObjectName(QStringLiteral("CsomopontView"));
    CsomopontView->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    addField(QString(), CsomopontView);
    setKeyFields({EvView, SzamlaSzamView});
    // Runs once every control exists, because RecordToControls and ControlsToRecord use them
    // without a null test.
    initialize();
    // Asked before the field keys: a letter picks the kind.
    JellegView->installEventFilter(this);
}

void TSzamlaTukorDlg::RecordToControls()
{
    EvView->setText(QString::number(m_rec.EV));
    SzamlaSzamView->setText(m_rec.SZAMLASZAM);
    SzamlaNevView->setText(m_rec.SZAMLANEV);
    SzamlaNev2View->setText(m_rec.SZLANEV_2);
    SzamlaNev3View->setText(m_rec.SZLANEV_3);
    // A kind beyond the known names shows the first entry instead of an index the box does not
    // have.
    JellegView->setCurrentIndex(m_rec.KONTJELLEG < JellegView->count() ? m_rec.KONTJELLEG : 0);
    KoltsegViseloView->setChecked(m_rec.KTSGV_KELL);
    PartnerKellView->setChecked(m_rec.PARTN_KELL);
    CsomopontView->setText(m_rec.CSOMOPONT ? QStringLiteral("Csomópont") : QString());
}

// The node flag is not read back: CsomopontView only displays it, and TSzamlaTukorWriter works it
// out from the table when a new account is written.
void TSzamlaTukorDlg::ControlsToRecord()
{
    // Empty text gives 0, which CheckAccountRecord refuses as a year outside its range.
    m_rec.EV = int16_t(EvView->text().toInt());
    m_rec.SZAMLASZAM = FieldText(SzamlaSzamView, MaxAccountLength);
    m_rec.SZAMLANEV = FieldText(SzamlaNevView, ChartNameWidth);
    m_rec.SZLANEV_2 = FieldText(SzamlaNev2View, ChartName2Width);
    m_rec.SZLANEV_3 = FieldText(SzamlaNev3View, ChartName2Width);
    // With nothing selected the index is -1, which the cast would turn into 255; it is raised to 0
    // first.
    m_rec.KONTJELLEG = uint8_t(qMax(0, JellegView->currentIndex()));
    m_rec.KTSGV_KELL = KoltsegViseloView->isChecked();
    m_rec.PARTN_KELL = PartnerKellView->isChecked();
}

reg::TFieldCheck TSzamlaTukorDlg::CheckRecord() { return CheckAccountRecord(m_rec); }

// Must cover each field number CheckAccountRecord can return; another number gives no control.
QWidget *TSzamlaTukorDlg::FieldControl(int field) const
{
    switch (AccountField(field)) {
    case AccountField::Year: return EvView;
    case AccountField::Number: return SzamlaSzamView;
    case AccountField::Name: return SzamlaNevView;
    default: return nullptr;
    }
}

// Works as a switch: asking again while the list is open closes it. False means the field has
// nothing to pick from.
bool TSzamlaTukorDlg::PickField(QWidget *field)
{
    if (field != JellegView) return false;
    if (JellegView->view()->isVisible())
        JellegView->hidePopup();
    else
        JellegView->showPopup();
    return true;
}

// Qt asks the filter installed last first, which is why the constructor installs this one after
// initialize. A handled letter returns true and goes no further.
bool TSzamlaTukorDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == JellegView && event->type() == QEvent::KeyPress && mode() != 0) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && text[0].isLetter()) {
            // "s" picks entry 2; a letter that stands for no kind picks entry 0. Digits, arrows
            // and function keys fall through to the base class.
            JellegView->setCurrentIndex(AccountKindOfLetter(text[0]));
            return true;
        }
    }
    return TRegisterDialog::eventFilter(watched, event);
}

bool RunSzamlaTukorDlg(TSzamlaTukorRecord &rec, int mode, QWidget *parent)
{
    TSzamlaTukorDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

// ---- the list --------------------------------------------------------------------------------------

TSzamlaTukorFM::TSzamlaTukorFM(int year, bool maintenance, const QString &positionKey, QWidget *parent)
    : TRegisterListForm(DGear()->DB_SzlaTukor, maintenance, parent), m_positionKey(positionKey.left(MaxAccountLength))
{
    setObjectName(QStringLiteral("SzamlaTukorFM"));
    setCaptions(QStringLiteral("  [  Számlatükör karbantartása  ]  "), QStringLiteral("Új számla  [F3]"),
                QStringLiteral("Főkönyvi számla keresése"));
    setIndexName(QStringLiteral("EVSZAMLA"));
    // The account number must stay in column 0: fastFindRow and the Home key read it from there
    // and trim off the indent added here.
    setColumns({{QStringLiteral("SZAMLASZAM"), QStringLiteral("Számlaszám"), 16, Qt::AlignLeft | Qt::AlignVCenter,
                 [](const QVariant &v) { return IndentedAccountNumber(v.toString()); }},
                {QStringLiteral("KONTJELLEG"), QStringLiteral("Jelleg"), 15, Qt::AlignLeft | Qt::AlignVCenter,
                 [](const QVariant &v) { return KindColumnText(v.toInt()); }},
                {QStringLiteral("SZAMLANEV"), QStringLiteral("Számla megnevezése (szövege)"), 52}});
    setCloneCaption(QStringLiteral("Új év nyitás  [F5]"));
    showViewButton();
    enableYearFilter(year, QStringLiteral("számlatükör."));
    // A picker shows the year it was asked for.
    EvFilterView->setEnabled(maintenance);
    // Deleting is the chart's own maintenance: always offered.
    BTN_Delete->setEnabled(true);
    // Digits alone are collected, up to the longest account number, so the buffer can match a key
    // from its start.
    enableFastFind([](QChar c) { return c >= u'0' && c <= u'9'; }, MaxAccountLength);
    // A chart runs to hundreds of accounts: room for a good part of a class at once.
    Grid->setMinimumHeight(Grid->verticalHeader()->defaultSectionSize() * 24);
}

int TSzamlaTukorFM::fastFindRow(const QString &buffer) const
{
    // Each text starts with an empty string, so without this test an empty buffer would jump to
    // the first row.
    if (buffer.isEmpty()) return -1;
    // The numbers are shown indented; the key itself is what is matched.
    for (int r = 0; r < rowCount(); ++r)
        if (cellText(r, 0).trimmed().startsWith(buffer)) return r;
    return -1;
}

// The opening position is taken on the first show only; a later show keeps the row the user is on.
// When no account begins with the key, the selection stays where the base class put it.
void TSzamlaTukorFM::showEvent(QShowEvent *event)
{
    TRegisterListForm::showEvent(event);
    if (m_positioned) return;
    m_positioned = true;
    const int row = fastFindRow(m_positionKey);
    if (row >= 0) selectRow(row);
}

bool TSzamlaTukorFM::eventFilter(QObject *watched, QEvent *event)
{
    // Home: the first account of the current account's class.
    if (watched == Grid && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Home
        && !isListEmpty()) {
        // On account 121 the cell is trimmed and cut to "1", and the first row starting with 1 is
        // selected. The key is consumed in either case, so the grid's own Home does not run.
        const int row = fastFindRow(cellText(currentRow(), 0).trimmed().left(1));
        if (row >= 0) selectRow(row);
        return true;
    }
    return TRegisterListForm::eventFilter(watched, event);
}

void TSzamlaTukorFM::Select()
{
    // All three conditions are needed: a picker's list must choose on Enter, and once the focus is
    // in the year field Enter goes to the base class.
    if (maintenance() && !m_chooser && Grid->hasFocus()) {
        EvFilterView->setFocus();
        EvFilterView->selectAll();
        return;
    }
    TRegisterListForm::Select();
}

namespace {

// Bundles what the shared store runs need for one account. The callbacks hold the record by
// reference and the list by pointer, so the result must not outlive either; the callers below use
// it within a single call.
reg::TStoreRun accountRun(TRegisterListForm *list, TSzamlaTukorWriter &record)
{
    reg::TStoreRun run;
    run.table = &list->table();
    run.record = &record;
    run.tag = QStringLiteral("SZLATUKOR");
    // Read when called, not when built, so it gives the number as it stands after the dialog.
    run.keys = [&record] { return QStringList{record.rec.SZAMLASZAM}; };
    run.dialog = [list, &record](int mode) { return RunSzamlaTukorDlg(record.rec, mode, list); };
    run.clear = [list, &record] {
        TSzamlaTukrok::ClearRecord(record.rec);
        // Set after the clearing, which would otherwise wipe it: a new account starts in the year
        // the list shows.
        record.rec.EV = int16_t(list->year());
    };
    run.duplicate = [list, &record] {
        // Covers both a taken number and a missing parent account. The field number is dropped
        // here; only message and detail go on.
        const reg::TFieldCheck c = CheckNewAccount(*list->table().database(), record.rec);
        return reg::TRefusal{c.message, c.detail};
    };
    run.stored = [&record] {
        // The account itself was written; this tells that a parent's node flag could not be
        // updated because another user holds that row.
        if (record.lockedParent()) ShowMessageNo(9001, QStringLiteral("(Számlatükör)"));
    };
    // The same number CheckNewAccount gives for a taken account, so the user reads one message
    // whichever test finds it.
    run.keyTakenMessage = 1501;
    run.rights = TRegister::ChartOfAccounts;
    return run;
}

} // namespace

// Needs no current row, so it also works on an empty list.
void TSzamlaTukorFM::NewRecord()
{
    TSzamlaTukorWriter record(&table());
    reg::RunNew(accountRun(this, record));
    refresh();
}

void TSzamlaTukorFM::EditRecord()
{
    // Without a row to stand on there is nothing to load, and the dialog is not opened.
    if (!standOnCurrent()) return;
    TSzamlaTukorWriter record(&table());
    reg::RunEdit(accountRun(this, record));
    refresh();
}

void TSzamlaTukorFM::ViewRecord()
{
    if (!standOnCurrent()) return;
    TSzamlaTukorWriter record(&table());
    reg::RunView(accountRun(this, record));
    // Viewing stores nothing, so the list is not read again; only the focus goes back.
    Grid->setFocus();
}

// Tests in order: the right to delete, whether the row is still as shown, sub-accounts, then the
// question. DeleteAccount repeats the right and the row comparison, because both can change while
// the question is open.
void TSzamlaTukorFM::DeleteRecord()
{
    // Refused before the question (DeleteAccount asks the same table again).
    if (!standOnCurrent() || RefuseRegisterChange(TRegister::ChartOfAccounts, TRegisterChange::DeleteRecord)) return;
    // The account as the list shows it: another account under its row id, or the account
    // changed since the list was read, is told before the question.
    const reg::TDeleteRun shown = shownRowDelete();
    TSzamlaTukrok record(&table());
    // Without a remembered row state there is nothing to compare with, so the deletion ends before
    // any question.
    if (shown.seen.isNull() || !record.Read()) return;
    mvdata::CompanyDatabase &db = *table().database();
    const int year = record.rec.EV;
    const QString number = record.rec.SZAMLASZAM;
    if (reg::ShownRowChanged(table(), shown.seen, QStringLiteral("Számlatükör"), shown.shown)) {
        refresh();
        return;
    }
    // Deleting 12 while 121 exists would leave 121 without its parent, which MissingPrefix forbids
    // for new accounts.
    if (HasSubAccount(db, year, number)) {
        ShowMessageNo(1508);
        return;
    }
    // Any answer but 6 leaves the account alone.
    if (ShowMessageNo(1507) != 6) return;
    const ChartWrite w = DeleteAccount(db, year, number, shown.seen);
    if (w.refused) return;   // 9905 was shown; nothing changed
    // The order matters: lockedRow can come with ok true or false, so it is tested before the
    // plain failure, which would otherwise hide the row that was held.
    if (!w.changed.isEmpty())
        ShowMessageNo(9005, w.changed);
    else if (!w.use.isEmpty())
        reg::ShowRefusal({0, QStringLiteral("A kijelölt főkönyvi számla nem törölhető, mert használatban van:\n") + w.use});
    else if (w.lockedRow)
        // The account itself in another user's edit (nothing deleted), or, once it went, a
        // parent whose node flag could not be updated.
        ShowMessageNo(9001, w.ok ? QStringLiteral("(Számlatükör: a(z) %1 számla gyűjtőszámlái, %2)").arg(number).arg(year)
                                 : QStringLiteral("(Számlatükör: %1 | %2)").arg(year).arg(number));
    else if (!w.ok)
        ShowWriteFailure(TWriteFailure::Database, QStringLiteral("(%1)").arg(w.error));
    refresh();
}

// Asks for a year until one can be used or the user cancels. A year out of range or already taken
// asks again with the typed value still in place; a failed copy ends the loop, since another year
// would not cure it.
void TSzamlaTukorFM::CloneRecord()
{
    // Refused before the question (CopyChartToYear asks the same table again).
    if (isListEmpty() || RefuseRegisterChange(TRegister::ChartOfAccounts, TRegisterChange::CloneRecord)) return;
    if (ShowMessageNo(1509) != 6) return;
    mvdata::CompanyDatabase &db = *table().database();
    // One past the newest year in the chart, which need not be the year after the one shown.
    int newYear = ProposedNewYear(db, year());
    for (;;) {
        if (!ShowInputInteger(newYear, QStringLiteral("Új éves számlatükör nyitása"),
                              QStringLiteral("Adja meg a megnyitandó új évet :")))
            return;
        if (newYear < reg::FirstYear || newYear > reg::LastYear) {
            ShowMessageNo(1502);
            continue;
        }
        // The source is the year the list shows. The taken year is tested inside the copy, not
        // here, so that test and insert belong to one transaction.
        const ChartCopy copy = CopyChartToYear(db, year(), newYear);
        if (copy.refused) return;   // 9905 was shown
        if (copy.yearTaken) {
            ShowMessageNo(1510, QStringLiteral("(%1)").arg(newYear));
            continue;
        }
        if (!copy.ok) {
            // Nothing was copied: the new year stays as it was.
            ShowError(QStringLiteral("A számlatükör másolása nem sikerült, a(z) %1. évbe nem került számla!\n(%2)")
                          .arg(newYear)
                          .arg(copy.error),
                      mv::MessageCaption());
            Grid->setFocus();
            return;
        }
        break;
    }
    ShowMessageNo(1511);
    Grid->setFocus();
}

// ---- pickers -------------------------------------------------------------------------------------------

QString SelectAccount(int Year, const QString &Typed, bool AcceptExact, QWidget *parent)
{
    TDGear *gear = DGear();
    // Without an open chart the typed text goes back unchanged, as after a cancel.
    if (!gear || !gear->DB_SzlaTukor.isActive()) return Typed;
    const AccountProbeResult probe = AccountPickerProbe(gear->database(), Year, Typed, AcceptExact);
    if (probe.acceptAtOnce) {
        // Puts the shared table on the accepted account, as choosing from the list would.
        gear->DB_SzlaTukor.locate(QStringLiteral("EV;SZAMLASZAM"), {Year, probe.positionKey});
        return Typed;
    }
    TSzamlaTukorFM list(Year, false, probe.positionKey, parent);
    // The list has run on the same shared table, so after a choice Read loads the row it was left
    // on.
    if (!RunPicker(list)) return Typed;
    TSzamlaTukrok record(&gear->DB_SzlaTukor);
    return record.Read() ? record.rec.SZAMLASZAM : Typed;
}

// Rec is overwritten only after a successful Read, so a cancelled list leaves it as it was or as
// the first lookup loaded it.
bool SelectAccountRecord(TSzamlaTukorRecord &Rec, bool Force, bool ListMaintenance, QWidget *parent)
{
    TDGear *gear = DGear();
    if (!gear || !gear->DB_SzlaTukor.isActive()) return false;
    mvdata::Table &t = gear->DB_SzlaTukor;
    TSzamlaTukrok record(&t);
    bool loaded = false;
    const QString number = Rec.SZAMLASZAM.trimmed();
    // Year and number are both needed for the key; a record lacking either goes straight to the
    // list.
    if (Rec.EV != 0 && !number.isEmpty() && t.locate(QStringLiteral("EV;SZAMLASZAM"), {int(Rec.EV), number})
        && record.Read()) {
        Rec = record.rec;
        loaded = true;
    }
    if (!Force && loaded) return true;
    // No opening position is passed, so the list does not jump to the number in Rec.
    TSzamlaTukorFM list(Rec.EV, ListMaintenance, QString(), parent);
    // Needed when ListMaintenance is set: otherwise Enter in the grid would move to the year field
    // instead of choosing.
    list.setChooser(true);
    if (RunPicker(list) && record.Read()) {
        Rec = record.rec;
        loaded = true;
    }
    // With Force set and the list cancelled this is still true if the first lookup found the
    // account.
    return loaded;
}

void ShowChartOfAccounts(QWidget *parent)
{
    // Year 0 stands for the current year, and maintenance leaves the year field open for change.
    TSzamlaTukorFM form(0, true, QString(), parent);
    form.exec();
}
