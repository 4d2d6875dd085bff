/*
 * Offers a list of vouchers to choose an original from and hands the chosen row to the caller.
 * m_search holds the rows and the grid's model reads them on demand, so later changes of the rows
 * go through rebuilt, which reloads the model, selects a row and renews the labels. The partner
 * field narrows the list, the key fields move the selection within it, and the order dialog
 * rearranges it. Enter in the grid keeps the row in m_chosen and accepts; SelectOriginalVoucher
 * reads it after the form closes.
 */
#include "vouchers/bizonylatqsfm.h"

#include "controls/maskededit.h"
#include "platform/dates.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogs.h"
#include "vouchers/listgrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace vouchers;

namespace {

// These numbers are positions in kColumns, and rowText switches on them: cNyitott is 4, the fifth
// entry, "Nyitott összeg". A new column needs the same place in both lists and a case in rowText,
// or captions and values drift apart.
enum ColumnNo { cEv, cNaplo, cSzam, cSzamla, cNyitott, cFizHatar, cKelt, cAfaDatum, cFizetendo, cTeljes, cPartner,
                cTelep, cPartnerNev, cPartnerCim, cRogzites };

const char *const kDate = "0000.00.00.";
const char *const kAmount = "-999.999.999,99";
const QList<TListColumn> kColumns = {
    {"Év", 34, false, "0000"},
    {"Napló", 40},
    {"Bizonylatszám", 100},
    {"Eredeti bizonylatszám", 160},
    {"Nyitott összeg", 110, true, kAmount},
    {"Fiz. határ", 0, false, kDate},
    {"Biz.kelte", 0, false, kDate},
    {"Áfa dátum", 0, false, kDate},
    {"Fizetendő", 110, true, kAmount},
    {"Teljesítés", 0, false, kDate},
    {"Partnerkód", 115},
    {"Th.", 30, true},
    {"Partner neve", 200},
    {"Partner címe", 280},
    {"Rögzítve", 0, false, kDate},
};

// Dates that are invalid or the program's null date give an empty cell. The validity test comes
// first, so isNullDate is asked about valid dates only.
QString dateText(const QDate &d) { return !d.isValid() || mv::isNullDate(d) ? QString() : DateToDottedText(d); }

// The shown text of a cell of the list.
QString rowText(const TOriginalVoucherSearch &search, int row, int column)
{
    // The row is used unchecked: the model's row count comes from the same Rows(), so it stays in
    // range as long as the model is reloaded after the rows change.
    const OriginalVoucherRow &r = search.Rows()[row];
    const TBizonylatFejRecord &h = r.header;
    switch (column) {
    case cEv: return QString::number(h.EV);
    case cNaplo: return h.NAPLOJEL;
    case cSzam: return h.BIZONYSZAM;
    case cSzamla: return h.SZAMLASZAM;
    case cNyitott: return FormatAmount(QString(), true, r.open);
    case cFizHatar: return dateText(h.FIZETHATAR);
    case cKelt: return dateText(h.BIZONYKELT);
    case cAfaDatum: return dateText(h.AFADATUM);
    case cFizetendo: return FormatAmount(QString(), true, h.FIZETENDO);
    case cTeljes: return dateText(h.TELJESKELT);
    case cPartner: return h.PARTNER;
    case cTelep: return QString::number(h.PART_TELEP);
    case cPartnerNev: return r.partnerName;
    case cPartnerCim: return r.partnerAddress;
    case cRogzites: return dateText(h.ROGZITES);
    default: return {};
    }
}

} // namespace

// ---- the order dialog ---------------------------------------------------------------------------

TBizonylatQSOrderDlg::TBizonylatQSOrderDlg(int narrowing, int listType, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBizonylatQSOrderDlg"));
    setWindowTitle(QStringLiteral("  [  Gyorskereső  ]  "));
    setModal(true);

    // The position of a text is the number the dialog returns and the search takes: "Partner
    // szerinti sorrend" is list type 3. Changing the order here changes what a choice does. The
    // ampersand marks the letter used with Alt.
    static const char *const types[] = {"Öss&zes bizonylat", "&Vevő számla likvidálás", "&Szállító számla likvidálás",
                                        "&Partner szerinti sorrend", "&Eredeti bizonylatszám szerint"};
    static const char *const narrowings[] = {"Nincs szűkítés", "Partnerre szűkítés", "Bizonylatdátumra szűkítés",
                                             "Teljesítés napjára szűkítés"};
    // Radio buttons exclude each other within one parent, so each set has its own group box; under
    // a common parent, choosing a list type would uncheck the narrowing.
    auto *typeGroup = new QGroupBox(QStringLiteral("-=[  Lista típusok  ]=-"), this);
    auto *typeBox = new QVBoxLayout(typeGroup);
    for (int i = 0; i < 5; ++i) {
        ListTypeButtons[i] = new QRadioButton(QString::fromUtf8(types[i]), typeGroup);
        typeBox->addWidget(ListTypeButtons[i]);
    }
    auto *narrowGroup = new QGroupBox(QStringLiteral("-=[  Lista szűkítése  ]=-"), this);
    auto *narrowBox = new QVBoxLayout(narrowGroup);
    for (int i = 0; i < 4; ++i) {
        NarrowingButtons[i] = new QRadioButton(QString::fromUtf8(narrowings[i]), narrowGroup);
        narrowBox->addWidget(NarrowingButtons[i]);
    }
    // Out-of-range numbers go to the nearest end, for example list type 7 to 4 and -1 to 0. One
    // button in each group is thus checked before ListType() and Narrowing() are used for the
    // focus below.
    ListTypeButtons[qBound(0, listType, 4)]->setChecked(true);
    NarrowingButtons[qBound(0, narrowing, 3)]->setChecked(true);

    BTN_Store = KeyButton(this, QStringLiteral("Átrendez  [PgDn]"), "BTN_Store");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(BTN_Store);
    plate->addWidget(BTN_Exit);
    auto *groups = new QHBoxLayout;
    groups->addWidget(typeGroup);
    groups->addWidget(narrowGroup);
    auto *main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addLayout(plate);

    // Enter moves from the list types to the narrowings; the arrows choose within a group.
    auto *keys = new TBiDirKeys(this);
    keys->arrowsMove = false;
    // Worked out at each call, because the stop for a group is its checked button, and that
    // changes with the arrows.
    keys->FieldOrder = [this](QWidget *) {
        QList<QWidget *> order;
        order << (ListTypeButtons[ListType()]) << (NarrowingButtons[Narrowing()]);
        return order;
    };
    keys->attachAll(this);
    BindStoreAndExitKeys(this, BTN_Store, [this] { accept(); }, BTN_Exit);
    ListTypeButtons[ListType()]->setFocus();
}

int TBizonylatQSOrderDlg::ListType() const
{
    for (int i = 0; i < 5; ++i)
        if (ListTypeButtons[i]->isChecked()) return i;
    return 0;
}

int TBizonylatQSOrderDlg::Narrowing() const
{
    for (int i = 0; i < 4; ++i)
        if (NarrowingButtons[i]->isChecked()) return i;
    return 0;
}

// ---- the quick search -----------------------------------------------------------------------------

TBizonylatQSFM::TBizonylatQSFM(const TBizonylatFejRecord &position, QWidget *parent)
    : QDialog(parent), m_position(position)
{
    setObjectName(QStringLiteral("TBizonylatQSFM"));
    setWindowTitle(QStringLiteral("  [  Bizonylat gyorskeresés  ]  "));
    setModal(true);

    m_model = new TListModel(
        kColumns, [this] { return int(m_search.Rows().size()); },
        [this](int row, int column) { return rowText(m_search, row, column); }, this);
    BizonylatGrid = new QTableView(this);
    BizonylatGrid->setObjectName(QStringLiteral("BizonylatGrid"));
    SetUpListGrid(BizonylatGrid, m_model, kColumns);
    BizonylatGrid->installEventFilter(this);
    const QFontMetrics fm = BizonylatGrid->fontMetrics();
    BizonylatGrid->setMinimumSize(1100, fm.height() * 16);

    ListaTipusView = new QLabel(this);
    ListaTipusView->setObjectName(QStringLiteral("ListaTipusView"));
    FilterTipusView = new QLabel(this);
    FilterTipusView->setObjectName(QStringLiteral("FilterTipusView"));
    PartnerNevView = new QLabel(this);
    PartnerNevView->setObjectName(QStringLiteral("PartnerNevView"));
    PartnerCimView = new QLabel(this);
    PartnerCimView->setObjectName(QStringLiteral("PartnerCimView"));

    PartnerView = new QLineEdit(this);
    PartnerView->setObjectName(QStringLiteral("PartnerView"));
    // Read-only, since its text comes from the partner search; partnerKey passes the keys pressed
    // here to m_partner.
    PartnerView->setReadOnly(true);
    m_partner = std::make_unique<TPartnerSearchField>(PartnerView);
    EvView = new TMaskedEdit(this);
    EvView->setObjectName(QStringLiteral("EvView"));
    EvView->SetMask(QStringLiteral("9999"));
    EvView->SetAsInteger(0);
    EvView->Loaded();
    EvView->setMaximumWidth(fm.horizontalAdvance(QStringLiteral("00000")) + 16);
    NaplojelView = new QLineEdit(this);
    NaplojelView->setObjectName(QStringLiteral("NaplojelView"));
    NaplojelView->setMaxLength(3);
    NaplojelView->setMaximumWidth(fm.horizontalAdvance(QStringLiteral("WWWW")) + 16);
    KeepUpperCase(NaplojelView);
    BizonylatSzamView = new QLineEdit(this);
    BizonylatSzamView->setObjectName(QStringLiteral("BizonylatSzamView"));
    BizonylatSzamView->setMaxLength(15);
    SzamlaSzamView = new QLineEdit(this);
    SzamlaSzamView->setObjectName(QStringLiteral("SzamlaSzamView"));
    SzamlaSzamView->setMaxLength(25);

    BTN_View = KeyButton(this, QStringLiteral("Részletek  [F10]"), "BTN_View");
    BTN_Search = KeyButton(this, QStringLiteral("Keresés  [F12]"), "BTN_Search");
    BTN_Select = KeyButton(this, QStringLiteral("Választ  [Enter]"), "BTN_Select");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    BTN_Order = KeyButton(this, QStringLiteral("Sorrend, szűkítés  [F5]"), "BTN_Order");

    // Layout: the list types and the partner of the row above the grid, the quick-search group
    // and the buttons below it.
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Lista típus :"), this));
    top->addWidget(ListaTipusView);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("Szűkítés :"), this));
    top->addWidget(FilterTipusView);
    top->addStretch(1);
    top->addWidget(BTN_Order);
    auto *partnerRow = new QHBoxLayout;
    partnerRow->addWidget(new QLabel(QStringLiteral("Partner :"), this));
    partnerRow->addWidget(PartnerNevView);
    partnerRow->addSpacing(12);
    partnerRow->addWidget(PartnerCimView, 1);

    auto *quick = new QGroupBox(QStringLiteral("-=[  Gyorskeresés  ]=-"), this);
    auto *quickGrid = new QGridLayout(quick);
    quickGrid->addWidget(new QLabel(QStringLiteral("Partner :"), quick), 0, 0);
    quickGrid->addWidget(PartnerView, 0, 1, 1, 5);
    quickGrid->addWidget(new QLabel(QStringLiteral("Év :"), quick), 1, 0);
    quickGrid->addWidget(EvView, 1, 1);
    quickGrid->addWidget(new QLabel(QStringLiteral("Naplójel :"), quick), 1, 2);
    quickGrid->addWidget(NaplojelView, 1, 3);
    quickGrid->addWidget(new QLabel(QStringLiteral("Bizonylatszám :"), quick), 1, 4);
    quickGrid->addWidget(BizonylatSzamView, 1, 5);
    quickGrid->addWidget(new QLabel(QStringLiteral("Eredeti biz. szám :"), quick), 2, 0);
    quickGrid->addWidget(SzamlaSzamView, 2, 1, 1, 5);
    quickGrid->setColumnStretch(5, 1);

    auto *plate = new QVBoxLayout;
    plate->addWidget(BTN_View);
    plate->addWidget(BTN_Search);
    plate->addStretch(1);
    plate->addWidget(BTN_Select);
    plate->addWidget(BTN_Exit);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(quick, 1);
    bottom->addLayout(plate);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(BizonylatGrid, 1);
    main->addLayout(partnerRow);
    main->addLayout(bottom);

    setTabOrder(PartnerView, EvView);
    setTabOrder(EvView, NaplojelView);
    setTabOrder(NaplojelView, BizonylatSzamView);
    setTabOrder(BizonylatSzamView, SzamlaSzamView);
    setTabOrder(SzamlaSzamView, BizonylatGrid);

    // The grid is the last stop of the order but is not attached below: its keys are handled in
    // eventFilter, where Enter chooses instead of moving on.
    m_keys = new TBiDirKeys(this);
    m_keys->FieldOrder = [this](QWidget *) {
        return QList<QWidget *>{PartnerView, EvView, NaplojelView, BizonylatSzamView, SzamlaSzamView, BizonylatGrid};
    };
    m_keys->OnKey = [this](QWidget *field, QKeyEvent *e) { return fieldKey(field, e); };
    for (QWidget *w : {static_cast<QWidget *>(PartnerView), static_cast<QWidget *>(EvView),
                       static_cast<QWidget *>(NaplojelView), static_cast<QWidget *>(BizonylatSzamView),
                       static_cast<QWidget *>(SzamlaSzamView)}) {
        m_keys->attach(w);
        w->installEventFilter(this);
    }

    BindFormKey(this, QKeySequence(Qt::Key_F5), BTN_Order, [this] { Order(); });
    BindFormKey(this, QKeySequence(Qt::Key_F10), BTN_View, [this] { ViewCurrent(); });
    BindFormKey(this, QKeySequence(Qt::Key_F12), BTN_Search, [this] { Search(); });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    // Joined to the click alone: Enter cannot be a form-wide key, because in the fields it starts
    // a search. The grid's Enter reaches Select through eventFilter.
    connect(BTN_Select, &QPushButton::clicked, this, [this] { Select(); });
    // Must follow SetUpListGrid: a view gets a new selection model along with its model, and a
    // connection made to the former one would stay silent.
    connect(BizonylatGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showPartnerOfRow(); });

    // The list built and positioned on the caller's voucher.
    m_search.Build();
    m_model->reload();
    // Year 0 means the caller gave no voucher. Otherwise its key goes into the fields, and the
    // focus follows the outcome: the grid when the voucher is found, the journal sign when it is
    // not and no number was given, the number field when there was one. m_firstFocus only notes
    // the choice; showEvent sets it.
    if (m_position.EV != 0) {
        EvView->SetAsInteger(m_position.EV);
        NaplojelView->setText(m_position.NAPLOJEL.trimmed());
        BizonylatSzamView->setText(m_position.BIZONYSZAM.trimmed());
        const int row = m_search.Find(m_position.EV, m_position.NAPLOJEL, m_position.BIZONYSZAM);
        if (row >= 0) {
            selectRow(row);
            m_firstFocus = BizonylatGrid;
        } else {
            selectRow(0);
            m_firstFocus = m_position.BIZONYSZAM.trimmed().isEmpty() ? static_cast<QWidget *>(NaplojelView)
                                                                      : static_cast<QWidget *>(BizonylatSzamView);
        }
    } else {
        selectRow(0);
        m_firstFocus = PartnerView;
    }
    updateLabels();
    resize(sizeHint());
}

TBizonylatQSFM::~TBizonylatQSFM() = default;

void TBizonylatQSFM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the form again must not wipe a partner chosen meanwhile or move the focus, so the
    // rest runs once.
    if (m_shown) return;
    m_shown = true;
    // The partner chosen in the field is cleared when the form is shown.
    m_partner->clear();
    CenterOnScreen(this);
    if (m_firstFocus) m_firstFocus->setFocus();
}

int TBizonylatQSFM::currentRow() const { return ListGridRow(BizonylatGrid); }

void TBizonylatQSFM::selectRow(int row)
{
    SelectListGridRow(BizonylatGrid, row);
    // Called directly as well as by currentRowChanged: the signal comes only when the current row
    // changes, and after a rebuild the same row number may stand for another voucher.
    showPartnerOfRow();
}

void TBizonylatQSFM::rebuilt(int row)
{
    // The model is reloaded before the selection, because the row number refers to the new rows. A
    // negative row, meaning no place was found, becomes the first row.
    m_model->reload();
    selectRow(row < 0 ? 0 : row);
    updateLabels();
}

void TBizonylatQSFM::updateLabels()
{
    ListaTipusView->setText(QStringLiteral("< %1 >").arg(TOriginalVoucherSearch::ListTypeLabel(m_search.ListType())));
    FilterTipusView->setText(QStringLiteral("< %1 >").arg(TOriginalVoucherSearch::NarrowingLabel(m_search.Narrowing())));
}

void TBizonylatQSFM::showPartnerOfRow()
{
    const int row = currentRow();
    const bool has = row >= 0;
    PartnerNevView->setText(has ? m_search.Rows()[row].partnerName : QString());
    PartnerCimView->setText(has ? m_search.Rows()[row].partnerAddress : QString());
}

void TBizonylatQSFM::Order()
{
    // The dialog takes the narrowing first and the list type second, Rearrange the other way
    // round; both numbers are ints, so a swap would compile unnoticed.
    TBizonylatQSOrderDlg dialog(m_search.Narrowing(), m_search.ListType(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    rebuilt(m_search.Rearrange(dialog.ListType(), dialog.Narrowing(), currentRow()));
    BizonylatGrid->setFocus();
}

void TBizonylatQSFM::ViewCurrent()
{
    const int row = currentRow();
    if (row < 0) return;
    const TBizonylatFejRecord &h = m_search.Rows()[row].header;
    // The voucher is opened by its key of year, journal sign and number; message 9005 is shown
    // when that fails.
    if (!ViewVoucherByKey(h.EV, h.NAPLOJEL, h.BIZONYSZAM, this)) ShowMessageNo(9005);
}

void TBizonylatQSFM::Search()
{
    SearchListGrid(BizonylatGrid, m_model, m_searchText, QStringLiteral("Bizonylat keresése"));
    showPartnerOfRow();
}

void TBizonylatQSFM::Select()
{
    const int row = currentRow();
    // With nothing to choose the form ends as cancelled, so SelectOriginalVoucher returns false
    // and leaves the caller's header alone.
    if (row < 0) {
        reject();
        return;
    }
    // Kept before accept(), since the caller reads chosen() after exec returns.
    m_chosen = m_search.Rows()[row];
    accept();
}

// Puts the whole list type back before a key search, which would otherwise look through the
// narrowed rows only. It is called whenever one of the key fields gets the focus, so with no
// narrowing it returns at once and spares the reload.
void TBizonylatQSFM::dropNarrowing()
{
    if (m_search.Narrowing() == 0) return;
    rebuilt(m_search.DropNarrowing(currentRow()));
}

// Handles Enter in a key field. The original number is looked up alone; year, journal sign and
// number are looked up together, with whatever is filled in so far. Example: year 2021 with an
// empty journal sign searches nothing and moves to the journal field; journal sign VE then locates
// with 2021, VE and an empty number, and moves to the number field. A miss, a negative row, leaves
// the selection as it was, while the focus still moves.
void TBizonylatQSFM::keySearch(QWidget *field)
{
    if (field == SzamlaSzamView) {
        if (!SzamlaSzamView->text().trimmed().isEmpty()) {
            const int row = m_search.LocateInvoiceNumber(SzamlaSzamView->text());
            if (row >= 0) selectRow(row);
        }
        BizonylatGrid->setFocus();
        return;
    }
    if (!NaplojelView->text().trimmed().isEmpty() && !m_search.Rows().isEmpty()) {
        const int row = m_search.LocateKey(EvView->GetAsInteger(), NaplojelView->text(), BizonylatSzamView->text());
        if (row >= 0) selectRow(row);
    }
    // The number is the last part of the key, so the focus goes to the grid and passes over the
    // original number field.
    if (field == BizonylatSzamView)
        BizonylatGrid->setFocus();
    else
        FocusNextControl(field, true);
}

bool TBizonylatQSFM::partnerKey(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (m_partner->partner().isEmpty()) return false;   // moves on
        const int row = m_search.NarrowToPartner(m_partner->partner(), m_partner->site());
        if (row < 0) return true;                           // 2023 told, the list stays
        rebuilt(row);
        BizonylatGrid->setFocus();
        return true;
    }
    return m_partner->key(e);
}

// Called by m_keys for the attached fields; true marks the key as used up, false lets the usual
// moves go on.
bool TBizonylatQSFM::fieldKey(QWidget *field, QKeyEvent *e)
{
    if (field == PartnerView) return partnerKey(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        keySearch(field);
        return true;
    }
    return false;
}

bool TBizonylatQSFM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BizonylatGrid) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The grid shows the info colour while it has the focus.
            QPalette pal = BizonylatGrid->palette();
            // The normal colour is taken from the dialog's palette, because the grid's own is
            // overwritten here and no longer holds it.
            pal.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? palette().color(QPalette::ToolTipBase)
                                                                          : palette().color(QPalette::Base));
            BizonylatGrid->setPalette(pal);
        } else if (event->type() == QEvent::KeyPress) {
            auto *e = static_cast<QKeyEvent *>(event);
            if (m_search.Rows().isEmpty()) {
                // Nothing to choose: any key closes the form.
                reject();
                return true;
            }
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                Select();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    // Entering a key field while a narrowing is on shows every voucher of the list type again.
    if (event->type() == QEvent::FocusIn
        && (watched == EvView || watched == NaplojelView || watched == BizonylatSzamView || watched == SzamlaSzamView))
        dropNarrowing();
    return QDialog::eventFilter(watched, event);
}

// The header is read for the starting position and written at the end: untouched when the form is
// cancelled, otherwise handed to TakeChosen with the chosen row, whose result is the answer to the
// caller.
bool SelectOriginalVoucher(TBizonylatFejRecord &header, QWidget *parent)
{
    TBizonylatQSFM form(header, parent);
    if (form.exec() != QDialog::Accepted) return false;
    return TOriginalVoucherSearch::TakeChosen(form.chosen(), header);
}
