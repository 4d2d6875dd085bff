/*
 * Builds the dialog that collects the parameters of a late-interest run and edits the dated base
 * rates in place. The constructor creates the controls, binds the keys and loads m_rates; from
 * then on the rate buttons change m_rates and showRates rebuilds the visible rows from it. Row
 * number and list index are therefore the same, and the handlers rely on that. Edits stay in
 * memory until GoOn stores the list, and the outcome of the store decides whether the form closes,
 * stays as it is or reloads. Two getters turn the controls into the parameter structs for the
 * caller.
 */
#include "masterdata/lateinterest.h"

#include "data/writeoperation.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "platform/dates.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace lateinterest;

namespace {

TDateEdit *dateEdit(QWidget *parent, const char *name, const QDate &value)
{
    auto *d = new TDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->SetSeparator(u'.');
    d->SetMinDate(FirstDate());
    d->SetMaxDate(LastDate());
    // A date the edit cannot take is named, never an empty box.
    d->DateErrorMessage = QStringLiteral("Hibás dátumot adott meg!");
    d->DateErrorTitle = QStringLiteral("Hibaüzenet");
    d->SetAsDate(value);
    return d;
}

// The width limit is measured in digits of the edit's own font: the mask length plus two, and 16
// pixels more. The mask "9999,99" has seven characters, so its edit is at most nine digits and 16
// pixels wide.
TMaskedEdit *maskedEdit(QWidget *parent, const char *name, const char *mask)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetMask(QString::fromLatin1(mask));
    e->Loaded();
    // As wide as the mask, so the unit beside it stays close.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(int(qstrlen(mask)) + 2, u'0')) + 16);
    return e;
}

// The date as the rate list shows it: "2004. 01. 15.".
QString listDate(const QDate &d) { return FormatDateWithSeparator(u'.', QStringLiteral("yyyy/ mm/ dd"), d); }

} // namespace

TKesKamatForm::TKesKamatForm(mvdata::CompanyDatabase &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("KesKamatForm"));
    setWindowTitle(QStringLiteral("Késedelmi kamat számítás"));
    // Read once, so every default on the form shows the same day even when midnight passes while
    // it is being built. The ranges open at 1990, though the edits take dates back to FirstDate.
    const QDate today = QDate::currentDate();
    const QDate from = QDate(1990, 1, 1);

    auto *grid = new QGridLayout;
    int row = 0;
    // Lays one caption row; a second widget turns it into a from-to range. It advances row itself,
    // so whatever must join the row just laid uses row - 1, as the "Ft" and "nap" units do in
    // column 2, which is free when b is null.
    auto pair = [&](const char *caption, QWidget *a, QWidget *b) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(a, row, 1);
        if (b) {
            grid->addWidget(new QLabel(QStringLiteral("-tól"), this), row, 2);
            grid->addWidget(b, row, 3);
            grid->addWidget(new QLabel(QStringLiteral("-ig"), this), row, 4);
        }
        ++row;
    };
    EditEvszam = maskedEdit(this, "EditEvszam", "9999");
    EditEvszam->SetAsInteger(today.year());
    pair("Év:", EditEvszam, nullptr);
    EditTeljDatum1 = dateEdit(this, "EditTeljDatum1", from);
    EditTeljDatum2 = dateEdit(this, "EditTeljDatum2", today);
    pair("Teljesítés:", EditTeljDatum1, EditTeljDatum2);
    EditDatum1 = dateEdit(this, "EditDatum1", from);
    EditDatum2 = dateEdit(this, "EditDatum2", today);
    pair("Esedékesség:", EditDatum1, EditDatum2);
    EditKiegyDatum1 = dateEdit(this, "EditKiegyDatum1", from);
    EditKiegyDatum2 = dateEdit(this, "EditKiegyDatum2", today);
    pair("Kiegy.kelte:", EditKiegyDatum1, EditKiegyDatum2);
    // The start values here, 10 forints and 5 days, repeat the defaults of TLateInterestSettings;
    // a change to one belongs in the other too.
    EditMinKesKamat = maskedEdit(this, "EditMinKesKamat", "9999,99");
    EditMinKesKamat->SetAsCurrency(Money::fromInt(10));
    pair("Min.késedelmi kamat:", EditMinKesKamat, nullptr);
    grid->addWidget(new QLabel(QStringLiteral("Ft"), this), row - 1, 2);
    EditMinKeses = maskedEdit(this, "EditMinKeses", "99");
    EditMinKeses->SetAsInteger(5);
    pair("Min.késés:", EditMinKeses, nullptr);
    grid->addWidget(new QLabel(QStringLiteral("nap"), this), row - 1, 2);
    EditKelt = dateEdit(this, "EditKelt", today);
    pair("Levél kelte:", EditKelt, nullptr);
    CBoxKintlevosegIs = new QCheckBox(QStringLiteral("Kintlévőségekhez is"), this);
    CBoxKintlevosegIs->setObjectName(QStringLiteral("CBoxKintlevosegIs"));
    grid->addWidget(CBoxKintlevosegIs, row++, 1, 1, 4);

    auto *rates = new QGroupBox(QStringLiteral("Késedelmi kamatok"), this);
    auto *rl = new QGridLayout(rates);
    LViewKamatok = new QTreeWidget(rates);
    LViewKamatok->setObjectName(QStringLiteral("LViewKamatok"));
    LViewKamatok->setHeaderLabels({QStringLiteral("Időpont"), QStringLiteral("Kamat")});
    LViewKamatok->setRootIsDecorated(false);
    LViewKamatok->setSelectionBehavior(QAbstractItemView::SelectRows);
    LViewKamatok->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LViewKamatok->setColumnWidth(0, 120);
    LViewKamatok->setColumnWidth(1, 80);
    LViewKamatok->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    LViewKamatok->setMinimumHeight(180);
    rl->addWidget(LViewKamatok, 0, 0, 1, 3);
    EditKamatDatum = dateEdit(rates, "EditKamatDatum", today);
    EditKamat = maskedEdit(rates, "EditKamat", "99,99");
    EditKamat->SetAsCurrency(Money());
    rl->addWidget(EditKamatDatum, 1, 0);
    rl->addWidget(EditKamat, 1, 1);
    BtnUj = KeyButton(rates, QStringLiteral("Új [F2]"), "BtnUj");
    BtnModositas = KeyButton(rates, QStringLiteral("Módosítás [F4]"), "BtnModositas");
    BtnTorol = KeyButton(rates, QStringLiteral("Töröl [F8]"), "BtnTorol");
    auto *rb = new QHBoxLayout;
    rb->addWidget(BtnUj);
    rb->addWidget(BtnModositas);
    rb->addWidget(BtnTorol);
    rl->addLayout(rb, 2, 0, 1, 3);

    BtnTovabb = KeyButton(this, QStringLiteral("Tovább [PgDn]"), "BtnTovabb");
    BtnKilepes = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BtnKilepes");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnTovabb);
    buttons->addWidget(BtnKilepes);

    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(rates);
    top->addLayout(buttons);

    BindFormKey(this, QKeySequence(Qt::Key_F2), BtnUj, [this] { NewRate(); });
    BindFormKey(this, QKeySequence(Qt::Key_F4), BtnModositas, [this] { ModifyRate(); });
    BindFormKey(this, QKeySequence(Qt::Key_F8), BtnTorol, [this] { DeleteRate(); });
    BindStoreAndExitKeys(this, BtnTovabb, [this] { GoOn(); }, BtnKilepes);
    // Moving to a row copies its entry into the two edits, so that F4 starts from the values of
    // that entry.
    connect(LViewKamatok, &QTreeWidget::currentItemChanged, this, [this] { rowChosen(); });

    m_keys = new TBiDirKeys(this);
    m_keys->attachAll(this);

    QString error;
    // Loading comes after the controls are built, because showRates fills LViewKamatok.
    if (!m_rates.Load(m_db, &error)) ShowMessageNo(9991, QStringLiteral("(Állomány : AlapKamatok)"));
    showRates();
    CenterOnScreen(this);
}

// Rebuilds the rows in the order of m_rates, so it must follow each change of the list. An index
// outside the list, such as the default -1, selects nothing.
void TKesKamatForm::showRates(int select)
{
    // Without the block, clearing and selecting would call rowChosen in the middle of the rebuild
    // and overwrite what the user has in the date and rate edits.
    LViewKamatok->blockSignals(true);
    LViewKamatok->clear();
    for (const TBaseRate &r : m_rates.Entries()) {
        auto *item = new QTreeWidgetItem(LViewKamatok, {listDate(r.date), r.rate.toPlainString(2).replace(u'.', u',')});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (select >= 0 && select < LViewKamatok->topLevelItemCount())
        LViewKamatok->setCurrentItem(LViewKamatok->topLevelItem(select));
    LViewKamatok->blockSignals(false);
}

void TKesKamatForm::rowChosen()
{
    // With no current item the index is -1 and the edits keep their contents.
    const int i = LViewKamatok->indexOfTopLevelItem(LViewKamatok->currentItem());
    if (i < 0 || i >= m_rates.Count()) return;
    EditKamatDatum->SetAsDate(m_rates.Entries()[i].date);
    EditKamat->SetAsCurrency(m_rates.Entries()[i].rate);
}

// The date edit takes its typed text; a date it refuses (it says why) adds nothing.
bool TKesKamatForm::rateDateTaken()
{
    // CommitEdit goes first, so AsDate is asked only after the typed text has been taken.
    return EditKamatDatum->CommitEdit() && EditKamatDatum->AsDate().isValid();
}

void TKesKamatForm::NewRate()
{
    if (!rateDateTaken()) return;
    // Add returns the place in date order, so the row just added or overwritten becomes the
    // current one.
    showRates(m_rates.Add(EditKamatDatum->AsDate(), EditKamat->GetAsCurrency()));
}

void TKesKamatForm::ModifyRate()
{
    if (!rateDateTaken()) return;
    const int i = LViewKamatok->indexOfTopLevelItem(LViewKamatok->currentItem());
    if (i < 0) return;
    // The entry may move when its date changes, so the selection follows the index Replace
    // returns, not i.
    showRates(m_rates.Replace(i, EditKamatDatum->AsDate(), EditKamat->GetAsCurrency()));
}

void TKesKamatForm::DeleteRate()
{
    const int i = LViewKamatok->indexOfTopLevelItem(LViewKamatok->currentItem());
    if (i < 0) return;
    m_rates.Remove(i);
    // The row that moved up into the gap is selected, or the new last row. Deleting index 2 of
    // three leaves a count of 2 and selects 1; deleting the only row gives -1, no selection.
    showRates(qMin(i, m_rates.Count() - 1));
}

void TKesKamatForm::GoOn()
{
    if (m_rates.IsEmpty()) return;
    QString error;
    // A user who may not change the base rates (or a company open read-only) lists with the
    // rates as stored: nothing is written, and the list is not refused for it.
    if (RegisterChangeRefusal(m_db, TRegister::General, TRegisterChange::ChangeRecord).refused()) {
        accept();
        return;
    }
    bool changed = false;
    // The flag separates two failures. With changed false the form stays open with the user's list
    // intact, so he can try again; with changed true the list is out of date and has to be read
    // anew.
    if (!m_rates.Store(m_db, &error, &changed)) {
        if (!changed) {
            ShowMessageNo(9991, QStringLiteral("(Állomány : AlapKamatok)"));
            return;
        }
        // Rates stored on another desk since the list was read: shown as they stand now, for
        // the user to make his change again.
        ShowMessageNo(9005, u'(' + error + u')');
        // Load also renews the state that Store compares with. Without it each further attempt
        // would be refused for the same difference.
        if (!m_rates.Load(m_db, &error)) ShowMessageNo(9991, QStringLiteral("(Állomány : AlapKamatok)"));
        showRates();
        return;
    }
    accept();
}

// Reads the controls at the moment of the call, so the form must still exist. The dates are passed
// on as the edits hold them, without comparing the two ends of a range.
TLateInterestRequest TKesKamatForm::GetListParameters() const
{
    TLateInterestRequest r;
    r.year = EditEvszam->GetAsInteger();
    r.performance1 = EditTeljDatum1->AsDate();
    r.performance2 = EditTeljDatum2->AsDate();
    r.due1 = EditDatum1->AsDate();
    r.due2 = EditDatum2->AsDate();
    r.settled1 = EditKiegyDatum1->AsDate();
    r.settled2 = EditKiegyDatum2->AsDate();
    return r;
}

TLateInterestSettings TKesKamatForm::GetInterestSettings() const
{
    TLateInterestSettings s;
    s.minInterest = EditMinKesKamat->GetAsCurrency();
    s.minDaysLate = EditMinKeses->GetAsInteger();
    s.letterDate = EditKelt->AsDate();
    s.includeOutstanding = CBoxKintlevosegIs->isChecked();
    return s;
}
