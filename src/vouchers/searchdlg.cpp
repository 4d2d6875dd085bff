/*
 * Two modal dialogs for finding vouchers: one collects a search criterion, the other lists posting
 * lines related to a given voucher. In the first, the control that last had the focus decides the
 * kind of search; Search tidies the fields and accepts, and the caller then reads Criteria. In the
 * second, ShowLinkedLines loads m_lines, the grid's model reads them through callbacks, and each
 * change of the current row updates the storno and lock signs. Neither dialog runs the voucher
 * search itself: the first only hands over the criteria.
 */
#include "vouchers/searchdlg.h"

#include "controls/dateedit.h"
#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/naplo.h"
#include "masterdata/szamlatukor.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogs.h"
#include "vouchers/listgrid.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using vouchers::VoucherSearchKind;

namespace {

// The parent owns the field. The object name is read as Latin-1, so it should stay plain ASCII.
QLineEdit *textField(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// Falls back to the first button when none is checked, so the result is a valid index from 0 to 3
// in any case.
int checkedOf(QRadioButton *const (&buttons)[4])
{
    for (int i = 0; i < 4; ++i)
        if (buttons[i]->isChecked()) return i;
    return 0;
}

} // namespace

// ---- search criterion ---------------------------------------------------------------------------

TBizKarbantartoKeresoDlg::TBizKarbantartoKeresoDlg(int year, QWidget *parent) : QDialog(parent), m_year(year)
{
    setObjectName(QStringLiteral("TBizKarbantartoKeresoDlg"));
    setWindowTitle(QStringLiteral("  [  Bizonylat keresés  ]  "));
    setModal(true);

    // The partner field is read-only: its content comes from m_partner, which gets the field's
    // keys in fieldKey and later supplies the partner and site for Criteria.
    PartnerView = textField(this, "PartnerView", 80);
    PartnerView->setReadOnly(true);
    m_partner = std::make_unique<TPartnerSearchField>(PartnerView);
    EvView = new TMaskedEdit(this);
    EvView->setObjectName(QStringLiteral("EvView"));
    EvView->SetMask(QStringLiteral("9999"));
    // The year typed here goes into the criteria only. The account and journal pickers work with
    // m_year, the year given to the constructor.
    EvView->SetAsInteger(CurrentYear());
    EvView->Loaded();
    NaplojelView = textField(this, "NaplojelView", 3);
    KeepUpperCase(NaplojelView);
    BizonylatSzamView = textField(this, "BizonylatSzamView", 15);
    SzamlaSzamView = textField(this, "SzamlaSzamView", 25);
    KtsgViseloView = textField(this, "KtsgViseloView", 25);
    TartozikView = textField(this, "TartozikView", 8);
    KovetelView = textField(this, "KovetelView", 8);
    OsszegKeresoView = new TMaskedEdit(this);
    OsszegKeresoView->setObjectName(QStringLiteral("OsszegKeresoView"));
    // The number of decimals follows the setting for double decimals: four with it, two without.
    OsszegKeresoView->SetMask(SetupData().DuplaTizedes ? QStringLiteral("999.999.999.999,9999")
                                                       : QStringLiteral("999.999.999.999,99"));
    OsszegKeresoView->SetNegativeEnable(true);
    OsszegKeresoView->SetAlignment(Qt::AlignRight);
    OsszegKeresoView->SetAsCurrency(Money());
    OsszegKeresoView->Loaded();
    DatumKeresoView = new TDateEdit(this);
    DatumKeresoView->setObjectName(QStringLiteral("DatumKeresoView"));
    DatumKeresoView->SetSeparator(u'.');
    DatumKeresoView->SetMinDate(QDate(1980, 1, 1));
    DatumKeresoView->SetMaxDate(QDate(2199, 12, 31));
    DatumKeresoView->SetDefaultYear(CurrentYear());
    DatumKeresoView->SetAsDate(QDate(1980, 1, 1));

    // The order of both label lists is part of the logic: Criteria casts the index of the checked
    // button to AmountBasis or DateBasis. A label moved here without the enum would search by
    // another amount or date.
    static const char *const amounts[] = {"ÁFA nettó", "ÁFA bruttó", "Nyitott", "Kiegyenlített"};
    static const char *const dates[] = {"Bizonylat kelte", "Teljesítés dátum", "Fizetési határidő", "ÁFA dátum"};
    // Each radio row has a parent widget of its own, because Qt makes radio buttons exclusive
    // among those with the same parent. With one common parent, choosing a date basis would
    // uncheck the amount basis.
    auto *amountGroup = new QWidget(this);
    auto *amountRow = new QHBoxLayout(amountGroup);
    amountRow->setContentsMargins(0, 0, 0, 0);
    auto *dateGroup = new QWidget(this);
    auto *dateRow = new QHBoxLayout(dateGroup);
    dateRow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        AmountButtons[i] = new QRadioButton(QString::fromUtf8(amounts[i]), amountGroup);
        amountRow->addWidget(AmountButtons[i]);
        DateButtons[i] = new QRadioButton(QString::fromUtf8(dates[i]), dateGroup);
        dateRow->addWidget(DateButtons[i]);
    }
    amountRow->addStretch(1);
    dateRow->addStretch(1);
    AmountButtons[0]->setChecked(true);
    DateButtons[0]->setChecked(true);

    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    EvView->setMaximumWidth(charWidth * 6 + 16);
    NaplojelView->setMaximumWidth(charWidth * 5 + 16);
    TartozikView->setMaximumWidth(charWidth * 10 + 16);
    KovetelView->setMaximumWidth(charWidth * 10 + 16);
    // Wide enough for the four-decimal mask, also when the two-decimal one is set.
    OsszegKeresoView->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("999.999.999.999,9999")) + 16);
    PartnerView->setMinimumWidth(charWidth * 50);

    auto *grid = new QGridLayout;
    // row is raised by the last widget of each grid line, so a field added to a line must go
    // before the one with row++.
    int row = 0;
    auto label = [&](const QString &text) { return new QLabel(text, this); };
    grid->addWidget(label(QStringLiteral("Partner :")), row, 0);
    grid->addWidget(PartnerView, row++, 1, 1, 5);
    grid->addWidget(label(QStringLiteral("Év :")), row, 0);
    grid->addWidget(EvView, row, 1);
    grid->addWidget(label(QStringLiteral("Naplójel :")), row, 2);
    grid->addWidget(NaplojelView, row, 3);
    grid->addWidget(label(QStringLiteral("Bizonylatszám :")), row, 4);
    grid->addWidget(BizonylatSzamView, row++, 5);
    grid->addWidget(label(QStringLiteral("Eredeti bizonylatszám :")), row, 0);
    grid->addWidget(SzamlaSzamView, row++, 1, 1, 5);
    grid->addWidget(label(QStringLiteral("Költségviselő  [F2] :")), row, 0);
    grid->addWidget(KtsgViseloView, row++, 1, 1, 5);
    grid->addWidget(label(QStringLiteral("Tartozik  [F2] :")), row, 0);
    grid->addWidget(TartozikView, row, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Követel  [F2] :")), row, 3);
    grid->addWidget(KovetelView, row++, 4, 1, 2);
    grid->addWidget(label(QStringLiteral("Összeg :")), row, 0);
    grid->addWidget(OsszegKeresoView, row++, 1, 1, 3);
    grid->addWidget(amountGroup, row++, 1, 1, 5);
    grid->addWidget(label(QStringLiteral("Dátum :")), row, 0);
    grid->addWidget(DatumKeresoView, row++, 1, 1, 3);
    grid->addWidget(dateGroup, row++, 1, 1, 5);
    grid->setColumnStretch(5, 1);

    BTN_Search = KeyButton(this, QStringLiteral("Keresés  [PgDn]"), "BTN_Search");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(BTN_Search);
    plate->addWidget(BTN_Exit);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(plate);

    using K = VoucherSearchKind;
    // Ties each control to the kind of search it stands for, and its order is also the tab order.
    // Several controls may share a kind: year, journal and number together make a Voucher search,
    // and the amount field goes with its four radio buttons. A control left out here would get no
    // event filter, no key handling and no say in the kind.
    m_controls = {{PartnerView, K::Partner},        {EvView, K::Voucher},
                  {NaplojelView, K::Voucher},       {BizonylatSzamView, K::Voucher},
                  {SzamlaSzamView, K::InvoiceNumber}, {KtsgViseloView, K::CostBearer},
                  {TartozikView, K::DebitAccount},  {KovetelView, K::CreditAccount},
                  {OsszegKeresoView, K::Amount}};
    for (QRadioButton *b : AmountButtons) m_controls.append({b, K::Amount});
    m_controls.append({DatumKeresoView, K::Date});
    for (QRadioButton *b : DateButtons) m_controls.append({b, K::Date});
    QWidget *previous = nullptr;
    for (const auto &c : m_controls) {
        c.first->installEventFilter(this);
        // setTabOrder links only two widgets at a time, so the chain is built pair by pair.
        if (previous) setTabOrder(previous, c.first);
        previous = c.first;
    }

    // Enter and Down move on, Up back; within a radio row the arrows choose, Enter moves on.
    auto order = [this](QWidget *) {
        // Worked out anew at each call, since the checked button stands for its whole radio row.
        // With the third amount button checked, the step after the amount field is that button,
        // and the next one is the date.
        QList<QWidget *> fields{PartnerView, EvView, NaplojelView, BizonylatSzamView, SzamlaSzamView,
                                KtsgViseloView, TartozikView, KovetelView, OsszegKeresoView};
        fields << AmountButtons[checkedOf(AmountButtons)] << DatumKeresoView << DateButtons[checkedOf(DateButtons)];
        return fields;
    };
    // Two key handlers share one field order. Only the first has the F2 pickers and moves on the
    // arrows; the radio rows need the arrows for choosing.
    auto *keys = new TBiDirKeys(this);
    keys->FieldOrder = order;
    keys->OnKey = [this](QWidget *field, QKeyEvent *e) { return fieldKey(field, e); };
    auto *radioKeys = new TBiDirKeys(this);
    radioKeys->FieldOrder = order;
    radioKeys->arrowsMove = false;
    for (const auto &c : m_controls) (qobject_cast<QRadioButton *>(c.first) ? radioKeys : keys)->attach(c.first);

    BindStoreAndExitKeys(this, BTN_Search, [this] { Search(); }, BTN_Exit);
    // Needs m_controls filled, as the colouring runs over that list.
    setKind(K::Partner);
}

TBizKarbantartoKeresoDlg::~TBizKarbantartoKeresoDlg() = default;

// Only the partner is emptied. If the same dialog object is shown again, the other fields still
// hold what was entered before.
void TBizKarbantartoKeresoDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A partner is chosen anew for every search.
    m_partner->clear();
    CenterOnScreen(this);
    // The focus event that follows also sets the kind back to Partner through eventFilter.
    PartnerView->setFocus();
}

// Colours all edit fields of the chosen kind, so the user sees which ones belong together; with
// Voucher these are three. Radio buttons are passed over but still count in choosing the kind.
void TBizKarbantartoKeresoDlg::setKind(VoucherSearchKind kind)
{
    m_kind = kind;
    for (const auto &c : m_controls) {
        if (qobject_cast<QRadioButton *>(c.first)) continue;
        SetEditColor(c.first, c.second == kind ? FocusEditColor() : WindowEditColor());
    }
}

// The search and exit buttons are not in m_controls, so moving to them keeps the kind of the last
// field. The event is only watched and goes on to the base class; swallowing it would disturb the
// normal focus handling.
bool TBizKarbantartoKeresoDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (const auto &c : m_controls)
            if (c.first == watched) setKind(c.second);
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up and must not be handled further. The partner field passes
// its keys to m_partner before the F2 test, so F2 there is the partner search's matter too.
bool TBizKarbantartoKeresoDlg::fieldKey(QWidget *field, QKeyEvent *e)
{
    if (field == PartnerView) return m_partner->key(e);
    if (e->key() != Qt::Key_F2) return false;
    // F2 belongs to the field in every control, picker or not.
    if (field == TartozikView || field == KovetelView) {
        auto *edit = static_cast<QLineEdit *>(field);
        // The text already typed is handed to the picker, and what it returns replaces the field's
        // content.
        edit->setText(SelectAccount(m_year, edit->text().trimmed(), false, this));
    } else if (field == KtsgViseloView) {
        KtsgViseloView->setText(SelectCostBearer(KtsgViseloView->text().trimmed(), this));
    } else if (field == NaplojelView) {
        TNaploRecord journal;
        SelectJournal(false, m_year, NaplojelView->text().trimmed(), journal, this);
        NaplojelView->setText(journal.NAPLOJEL);
    }
    // Brings the focus back to the field after a picker dialog, and with it the kind of search
    // that belongs to the field.
    field->setFocus();
    return true;
}

// Writes the trimmed texts back into the fields, because Criteria reads most of them as they
// stand. The two account fields are not touched here; Criteria trims them.
void TBizKarbantartoKeresoDlg::Search()
{
    NaplojelView->setText(NaplojelView->text().trimmed().toUpper());
    BizonylatSzamView->setText(BizonylatSzamView->text().trimmed());
    SzamlaSzamView->setText(SzamlaSzamView->text().trimmed());
    KtsgViseloView->setText(KtsgViseloView->text().trimmed());
    // A date typed but not yet taken counts.
    if (DatumKeresoView->hasFocus() && !DatumKeresoView->CommitEdit()) return;
    // Not reached when the date field has the focus and its text cannot be taken: the dialog then
    // stays open with the cursor on the date.
    accept();
}

// Copies the fields of every kind, not just the chosen one; c.kind tells which of them matter.
vouchers::TVoucherSearchCriteria TBizKarbantartoKeresoDlg::Criteria() const
{
    vouchers::TVoucherSearchCriteria c;
    c.kind = m_kind;
    c.partner = m_partner->partner();
    c.site = m_partner->site();
    c.year = EvView->GetAsInteger();
    c.journal = NaplojelView->text();
    c.number = BizonylatSzamView->text();
    c.invoiceNumber = SzamlaSzamView->text();
    c.costBearer = KtsgViseloView->text();
    // Debit and credit searches share one account member, and the kind tells the sides apart. For
    // kinds other than CreditAccount the debit field is copied.
    c.account = (m_kind == VoucherSearchKind::CreditAccount ? KovetelView : TartozikView)->text().trimmed();
    c.amount = OsszegKeresoView->GetAsCurrency();
    c.amountBasis = vouchers::AmountBasis(checkedOf(AmountButtons));
    c.date = DatumKeresoView->AsDate();
    c.dateBasis = vouchers::DateBasis(checkedOf(DateButtons));
    // Comes last, since it works on the filled criteria.
    c.Normalize();
    return c;
}

// ---- related vouchers ---------------------------------------------------------------------------

namespace {

// The position of a column here is the number relatedText switches on. A column added or moved
// needs the same change there, or titles and contents drift apart.
const QList<TListColumn> kRelated = {
    {"Év", 34, false, "0000"},
    {"Naplójel"},
    {"Bizonylatszám", 100},
    {"Forint összeg", 100, true, "-999.999.999,99"},
    {"Tartozik", 60},
    {"Követel", 60},
    {"Szöveg", 200},
    {"Deviza összeg", 100, true, "-999.999.999,99"},
    {"Deviza", 46},
    {"Költségviselő"},
};

// The text of one cell, made on demand from the loaded line. A column number outside 0 to 9 gives
// an empty text.
QString relatedText(const vouchers::RelatedLine &l, int column)
{
    switch (column) {
    case 0: return QString::number(l.voucher.year);
    case 1: return l.voucher.journal;
    case 2: return l.voucher.number;
    case 3: return FormatAmount(QString(), true, l.forint);
    case 4: return l.debit;
    case 5: return l.credit;
    case 6: return l.text;
    case 7: return FormatAmount(QString(), true, l.foreign);
    case 8: return l.currency;
    case 9: return l.costBearer;
    default: return {};
    }
}

} // namespace

TKapcsolodoDlg::TKapcsolodoDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TKapcsolodoDlg"));
    setWindowTitle(QStringLiteral("  [  Kapcsolódó bizonylatok (tételek)  ]"));
    setModal(true);

    EvView = textField(this, "EvView", 4);
    NaplojelView = textField(this, "NaplojelView", 3);
    BizonylatszamView = textField(this, "BizonylatszamView", 15);
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    EvView->setMaximumWidth(charWidth * 6 + 16);
    NaplojelView->setMaximumWidth(charWidth * 5 + 16);
    // These fields only show the key of the original voucher. Without focus they leave the
    // keyboard to the grid.
    for (QLineEdit *e : {EvView, NaplojelView, BizonylatszamView}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    StornoIndicator = new QLabel(this);
    StornoIndicator->setObjectName(QStringLiteral("StornoIndicator"));
    StornoIndicator->setPixmap(style()->standardIcon(QStyle::SP_DialogDiscardButton).pixmap(icon, icon));
    StornoIndicator->setToolTip(QStringLiteral("Logikai storno bizonylat"));
    LockedIndicator = new QLabel(this);
    LockedIndicator->setObjectName(QStringLiteral("LockedIndicator"));
    LockedIndicator->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(icon, icon));
    LockedIndicator->setToolTip(QStringLiteral("Lezárt bizonylat (felhasználó által zárolva)."));
    // Both signs start hidden; rowChanged shows them according to the current line.
    StornoIndicator->hide();
    LockedIndicator->hide();

    auto *original = new QGroupBox(QStringLiteral("-=[  Eredeti bizonylat  ]=-"), this);
    auto *keyRow = new QHBoxLayout(original);
    keyRow->addWidget(new QLabel(QStringLiteral("Év :"), original));
    keyRow->addWidget(EvView);
    keyRow->addWidget(new QLabel(QStringLiteral("Naplójel :"), original));
    keyRow->addWidget(NaplojelView);
    keyRow->addWidget(new QLabel(QStringLiteral("Bizonylatszám :"), original));
    keyRow->addWidget(BizonylatszamView, 1);
    keyRow->addWidget(StornoIndicator);
    keyRow->addWidget(LockedIndicator);

    // The model holds no copy of the lines: its callbacks read m_lines each time. Whoever replaces
    // m_lines must call reload, as ShowLinkedLines does, or the view keeps an outdated row count.
    m_model = new TListModel(
        kRelated, [this] { return int(m_lines.size()); },
        [this](int row, int column) { return relatedText(m_lines[row], column); }, this);
    KapcsolodoGrid = new QTableView(this);
    KapcsolodoGrid->setObjectName(QStringLiteral("KapcsolodoGrid"));
    const int total = SetUpListGrid(KapcsolodoGrid, m_model, kRelated);
    KapcsolodoGrid->horizontalHeader()->setStretchLastSection(true);
    // The minimum width is the sum of the columns with 24 pixels to spare, and the height is
    // fourteen text lines.
    KapcsolodoGrid->setMinimumSize(total + 24, KapcsolodoGrid->fontMetrics().height() * 14);
    // Has to follow SetUpListGrid: a Qt view has no selection model until it is given a model, so
    // connecting earlier would find nothing to connect to.
    connect(KapcsolodoGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });

    BTN_View = KeyButton(this, QStringLiteral("Részletek  [F10]"), "BTN_View");
    BTN_Search = KeyButton(this, QStringLiteral("Keresés  [F12]"), "BTN_Search");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    auto *plate = new QHBoxLayout;
    plate->addWidget(BTN_View);
    plate->addWidget(BTN_Search);
    plate->addStretch(1);
    plate->addWidget(BTN_Exit);
    auto *main = new QVBoxLayout(this);
    main->addWidget(original);
    main->addWidget(KapcsolodoGrid, 1);
    main->addLayout(plate);

    BindFormKey(this, QKeySequence(Qt::Key_F10), BTN_View, [this] { ViewCurrent(); });
    BindFormKey(this, QKeySequence(Qt::Key_F12), BTN_Search, [this] { Search(); });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    KapcsolodoGrid->setFocus();
}

// Fills the dialog for one voucher and, with show, runs it until it is closed. With show false the
// lines are only loaded, and the caller decides what happens next. The key fields are set before
// rowChanged, which empties them again when no line was found.
void TKapcsolodoDlg::ShowLinkedLines(int year, const QString &journal, const QString &number, bool show)
{
    EvView->setText(QString::number(year));
    NaplojelView->setText(journal.trimmed().toUpper());
    BizonylatszamView->setText(number.trimmed());
    m_lines = vouchers::RelatedVoucherLines(year, journal, number);
    m_model->reload();
    SelectListGridRow(KapcsolodoGrid, 0);
    // Called directly as well, because selecting a row sends no signal when the current row does
    // not change, for instance when the list is empty.
    rowChanged();
    if (show) {
        CenterOnScreen(this);
        exec();
    }
}

int TKapcsolodoDlg::currentRow() const { return ListGridRow(KapcsolodoGrid); }

// Keeps the signs in step with the current line. Without a current row both are hidden, and the
// key fields are emptied only if the list itself has no rows, so a lost selection alone leaves
// them in place.
void TKapcsolodoDlg::rowChanged()
{
    const int row = currentRow();
    if (row < 0) {
        StornoIndicator->hide();
        LockedIndicator->hide();
        if (m_model->rowCount() == 0) {
            EvView->clear();
            NaplojelView->clear();
            BizonylatszamView->clear();
        }
        return;
    }
    const vouchers::RelatedLine &l = m_lines[row];
    StornoIndicator->setVisible(l.storno);
    // A lock date counts only when it is a valid QDate and also not the program's own null date;
    // either one alone would not be enough to tell an unlocked voucher.
    LockedIndicator->setVisible(l.lockDate.isValid() && !mv::isNullDate(l.lockDate));
}

// Opens the voucher the current line belongs to, not the original one named at the top. Without a
// current row nothing happens.
void TKapcsolodoDlg::ViewCurrent()
{
    const int row = currentRow();
    if (row < 0) return;
    const vouchers::VoucherKey &k = m_lines[row].voucher;
    ViewVoucherByKey(k.year, k.journal, k.number, this);
}

void TKapcsolodoDlg::Search()
{
    SearchListGrid(KapcsolodoGrid, m_model, m_searchText, QStringLiteral("Kapcsolódó bizonylat keresése"));
}

// The dialog lives on the stack for this one call: the inner call returns only after the user has
// closed it, and the loaded lines go with it.
void ShowLinkedLines(int year, const QString &journal, const QString &number, QWidget *parent)
{
    TKapcsolodoDlg dialog(parent);
    dialog.ShowLinkedLines(year, journal, number, true);
}
