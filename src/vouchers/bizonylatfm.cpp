/*
 * Lists the vouchers in a grid and runs the operations on them. m_browser reads rows in the chosen
 * order and filter, m_pages holds a run of them in memory, and m_list shows that run, asking
 * m_pages for count and texts; a change of the run therefore has to go through the model.
 * keepRowsAhead lengthens the run as the user scrolls or moves, and m_growing stops it from
 * answering its own scrolling. An action that changes data copies the current row, runs its
 * operation, then has the list read again and stands on the right voucher. The order dialog only
 * returns two indexes, which the browser applies.
 */
#include "vouchers/bizonylatfm.h"

#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/storage/table.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogs.h"
#include "vouchers/listgrid.h"
#include "vouchers/searchdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace vouchers;

namespace {

// The fields of the detail panel of each kind.
struct DetailField {
    const char *label, *field;
};
// The position is the panel number: customer and supplier, bank, cash desk, mixed, in the order of
// the group titles in the browser's constructor. A number out of range is clamped: -1 gives panel
// 0 and 7 gives panel 3.
const QList<DetailField> &detailFields(int panel)
{
    static const QList<DetailField> panels[4] = {
        {{"ÁFA dátum", "AFADATUM"}, {"Fizetési határidő", "FIZETHATAR"}, {"Teljesítés", "TELJESKELT"},
         {"Kiegyenlítve", "KIEGYENLITES"}, {"Nyitott összeg", "NYITOTT"}, {"Deviza", "TETEL_DEV"}},
        {{"Deviza", "TETEL_DEV"}, {"Árfolyam", "ARFOLYAM"}, {"Nyitó egyenleg", "EGYEN_NYIT"},
         {"Záró egyenleg", "EGYEN_ZAR"}, {"Függő tétel", "FUGGOTETEL"}},
        {{"Deviza", "TETEL_DEV"}, {"Árfolyam", "ARFOLYAM"}, {"Irány", "BIZ_IRANY"}},
        {{"Deviza", "TETEL_DEV"}, {"Árfolyam", "ARFOLYAM"}}};
    return panels[qBound(0, panel, 3)];
}

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// Starts hidden; showRowState shows the ones that depend on the row, ToggleFreeze the one for the
// frozen list.
QLabel *indicator(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(hint);
    l->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    l->hide();
    return l;
}

} // namespace

// ---- the order dialog ---------------------------------------------------------------------------

TBizonylatSorrendDlg::TBizonylatSorrendDlg(int order, int filter, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBizonylatSorrendDlg"));
    setWindowTitle(QStringLiteral("  [  Bizonylatok sorrendje  ]  "));
    setModal(true);
    auto *orderGroup = new QGroupBox(QStringLiteral("-=[  Bizonylatok sorrendje  ]=-"), this);
    auto *orderBox = new QVBoxLayout(orderGroup);
    const QStringList orders = BrowserOrderDialogItems();
    for (int i = 0; i < BrowserOrderCount; ++i) {
        OrderButtons[i] = new QRadioButton(orders.at(i), orderGroup);
        orderBox->addWidget(OrderButtons[i]);
    }
    auto *filterGroup = new QGroupBox(QStringLiteral("-=[  Bizonylatok szűrése  ]=-"), this);
    auto *filterBox = new QVBoxLayout(filterGroup);
    const QStringList filters = BrowserFilterDialogItems();
    for (int i = 0; i < 3; ++i) {
        FilterButtons[i] = new QRadioButton(filters.at(i), filterGroup);
        filterBox->addWidget(FilterButtons[i]);
    }
    filterBox->addStretch(1);
    // A given index outside its group's items means the first item.
    OrderButtons[order >= 1 && order < BrowserOrderCount ? order : 0]->setChecked(true);
    FilterButtons[filter >= 1 && filter < 3 ? filter : 0]->setChecked(true);

    BTN_Store = KeyButton(this, QStringLiteral("Átrendez  [PgDn]"), "BTN_Store");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    auto *groups = new QHBoxLayout;
    groups->addWidget(orderGroup);
    groups->addWidget(filterGroup);
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(BTN_Store);
    plate->addWidget(BTN_Exit);
    auto *main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addLayout(plate);

    // Enter moves between the two groups; the arrows choose within one.
    auto *keys = new TBiDirKeys(this);
    keys->arrowsMove = false;
    // Built anew on each call, because a group's stop is its checked button and that changes as
    // the user chooses.
    keys->FieldOrder = [this](QWidget *) { return QList<QWidget *>{OrderButtons[Order()], FilterButtons[Filter()]}; };
    keys->attachAll(this);
    BindStoreAndExitKeys(this, BTN_Store, [this] { accept(); }, BTN_Exit);
    OrderButtons[Order()]->setFocus();
    CenterOnScreen(this);
}

// The index counts in the order of BrowserOrderDialogItems and goes to the browser as it is. With
// none checked the answer is 0, the constructor's own fallback.
int TBizonylatSorrendDlg::Order() const
{
    for (int i = 0; i < BrowserOrderCount; ++i)
        if (OrderButtons[i]->isChecked()) return i;
    return 0;
}

// OrderFilter casts this index to BrowserFilter, so the items must stay in the order of that
// type's values.
int TBizonylatSorrendDlg::Filter() const
{
    for (int i = 0; i < 3; ++i)
        if (FilterButtons[i]->isChecked()) return i;
    return 0;
}

// ---- the browser --------------------------------------------------------------------------------

TBizonylatFM::TBizonylatFM(int order, const BrowserScope &scope, QWidget *parent)
    : QDialog(parent), m_browser(order, scope), m_pages(m_browser)
{
    setObjectName(QStringLiteral("TBizonylatFM"));
    setWindowTitle(QStringLiteral("  [  Bizonylatok karbantartása  ]  "));
    setModal(true);

    if (TDGear *gear = DGear()) {
        // The voucher operations work on a table object of the dialog's own, cloned from the
        // program's header table. Without a data gear it stays null and operate refuses
        // everything.
        m_headers = std::make_unique<mvdata::Table>(&gear->database(), QStringLiteral("BizonylatFej"));
        m_headers->cloneFrom(gear->DB_BizFej);
        m_headers->open();
    }

    BizonylatGrid = new QTableView(this);
    BizonylatGrid->setObjectName(QStringLiteral("BizonylatGrid"));
    const QFontMetrics fm = BizonylatGrid->fontMetrics();
    QList<TListColumn> columns;
    for (const BrowserColumn &col : BrowserColumns()) {
        const QString field = QString::fromLatin1(col.field);
        // A width of 0 stays for a column that no test below matches. The tests run in turn and
        // the last match wins; a field such as BIZONYKELT takes the date width because its name
        // ends in KELT.
        int width = 0;
        if (col.amount) width = fm.horizontalAdvance(QStringLiteral("-999.999.999,00")) + 12;
        if (field == u"SZOVEG" || field == u"PARTNERNEV") width = fm.horizontalAdvance(QLatin1Char('x')) * 30;
        if (field.endsWith(u"KELT") || field == u"AFADATUM" || field == u"FIZETHATAR" || field == u"LEZARAS"
            || field == u"ROGZITES")
            width = fm.horizontalAdvance(QStringLiteral("2004.04.30.")) + 12;
        // The year's four digits, wider than its title "Év".
        if (field == u"EV") width = fm.horizontalAdvance(QStringLiteral("20000")) + 12;
        columns.append(TListColumn{col.title, width, col.amount});
    }
    // The model gets its count and texts from m_pages through these two functions, so a change of
    // the run shows only once the model is told of it.
    m_list = new TListModel(
        columns, [this] { return m_pages.count(); }, [this](int row, int column) { return m_pages.text(row, column); }, this);
    SetUpListGrid(BizonylatGrid, m_list, columns);
    BizonylatGrid->setMinimumSize(960, fm.height() * 16);

    // The current voucher above the grid.
    EvView = valueLabel(this, "EvView");
    NaplojelView = valueLabel(this, "NaplojelView");
    BizonylatszamView = valueLabel(this, "BizonylatszamView");
    BizonylatKeltView = valueLabel(this, "BizonylatKeltView");
    RogzitesView = valueLabel(this, "RogzitesView");
    PartnerNevView = valueLabel(this, "PartnerNevView");
    PartnerCimView = valueLabel(this, "PartnerCimView");
    SzamlaSzamView = valueLabel(this, "SzamlaSzamView");
    KepTipusView = valueLabel(this, "KepTipusView");
    auto *header = new QGroupBox(this);
    auto *hg = new QGridLayout(header);
    const struct {
        const char *caption;
        QLabel *value;
    } fields[] = {{"Év :", EvView},
                  {"Naplójel :", NaplojelView},
                  {"Bizonylatszám :", BizonylatszamView},
                  {"Bizonylat kelte :", BizonylatKeltView},
                  {"Rögz. :", RogzitesView},
                  {"Eredeti biz.szám :", SzamlaSzamView}};
    // Three caption and value pairs to a row: item 4, "Rögz. :", goes to row 1, its caption in
    // column 2 and its value in column 3.
    for (int i = 0; i < 6; ++i) {
        hg->addWidget(new QLabel(QString::fromUtf8(fields[i].caption), header), i / 3, (i % 3) * 2);
        hg->addWidget(fields[i].value, i / 3, (i % 3) * 2 + 1);
    }
    hg->addWidget(new QLabel(QStringLiteral("Partner :"), header), 2, 0);
    hg->addWidget(PartnerNevView, 2, 1, 1, 3);
    hg->addWidget(PartnerCimView, 2, 4, 1, 2);
    hg->addWidget(KepTipusView, 3, 0, 1, 4);
    hg->setColumnStretch(5, 1);

    StornoIndicator = indicator(this, "StornoIndicator", QStringLiteral("STORNO"), QStringLiteral("Logikai storno bizonylat"));
    LockedIndicator = indicator(this, "LockedIndicator", QStringLiteral("Lezárt"),
                                QStringLiteral("Lezárt bizonylat (felhasználó által zárolva)."));
    AFALockIndicator = indicator(this, "AFALockIndicator", QStringLiteral("ÁFA zárlat"),
                                 QStringLiteral("Lezárt bizonylat (ÁFA zárlat)."));
    LED = indicator(this, "LED", QStringLiteral("● Frissítés szünetel"), QStringLiteral("A lista frissítése szünetel."));
    auto *indicators = new QHBoxLayout;
    for (QLabel *l : {StornoIndicator, LockedIndicator, AFALockIndicator, LED}) indicators->addWidget(l);
    indicators->addStretch(1);
    hg->addLayout(indicators, 3, 4, 1, 2);

    // Titles and names follow the panel numbers of detailFields; the three lists must change
    // together.
    static const char *const detailTitles[] = {"Vevő / Szállító", "Bank", "Pénztár", "Vegyes"};
    static const char *const detailNames[] = {"Detail_VSZGroup", "Detail_BankGroup", "Detail_PenztarGroup", "Detail_VegyesGroup"};
    auto *details = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        DetailGroups[i] = new QGroupBox(QString::fromUtf8(detailTitles[i]), this);
        DetailGroups[i]->setObjectName(QString::fromLatin1(detailNames[i]));
        DetailViews[i] = new QLabel(DetailGroups[i]);
        (new QVBoxLayout(DetailGroups[i]))->addWidget(DetailViews[i]);
        details->addWidget(DetailGroups[i], 1);
    }
    auto *vat = new QGroupBox(QStringLiteral("-=[  ÁFA  ]=-"), this);
    auto *vg = new QGridLayout(vat);
    BruttoView = valueLabel(vat, "BruttoView");
    NettoView = valueLabel(vat, "NettoView");
    AfaView = valueLabel(vat, "AfaView");
    vg->addWidget(new QLabel(QStringLiteral("Bruttó :"), vat), 0, 0);
    vg->addWidget(BruttoView, 0, 1);
    vg->addWidget(new QLabel(QStringLiteral("Nettó :"), vat), 1, 0);
    vg->addWidget(NettoView, 1, 1);
    vg->addWidget(new QLabel(QStringLiteral("ÁFA Összeg :"), vat), 2, 0);
    vg->addWidget(AfaView, 2, 1);
    details->addWidget(vat);

    BTN_New = KeyButton(this, QStringLiteral("Új bizonylat  [F3]"), "BTN_New");
    BTN_Edit = KeyButton(this, QStringLiteral("Módosítás  [F4]"), "BTN_Edit");
    BTN_View = KeyButton(this, QStringLiteral("Részletek  [F10]"), "BTN_View");
    BTN_SoftDelete = KeyButton(this, QStringLiteral("Logikai stornó  [F8]"), "BTN_SoftDelete");
    BTN_Storno = KeyButton(this, QStringLiteral("Stornó  [Ctrl+F8]"), "BTN_Storno");
    BTN_Order = KeyButton(this, QStringLiteral("Sorrend, szűkítés  [F5]"), "BTN_Order");
    BTN_Print = KeyButton(this, QStringLiteral("Bizonylat  [F2]"), "BTN_Print");
    BTN_Related = KeyButton(this, QStringLiteral("Kapcsolódó biz.  [F7]"), "BTN_Related");
    BTN_Search = KeyButton(this, QStringLiteral("Keresés  [F12]"), "BTN_Search");
    BTN_TextSearch = KeyButton(this, QStringLiteral("Keresés  [Ctrl+F12]"), "BTN_TextSearch");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    // Physical deletes are the company's choice.
    BTN_Storno->setEnabled(CompanyData().FizikaiTorles);

    OrderLabel = valueLabel(this, "OrderLabel");
    FilterLabel = valueLabel(this, "FilterLabel");
    auto *labels = new QHBoxLayout;
    labels->addWidget(new QLabel(QStringLiteral("Sorrend :"), this));
    labels->addWidget(OrderLabel);
    labels->addSpacing(24);
    labels->addWidget(new QLabel(QStringLiteral("Szűkítés :"), this));
    labels->addWidget(FilterLabel);
    labels->addStretch(1);
    auto *plate1 = new QHBoxLayout;
    for (QPushButton *b : {BTN_New, BTN_Edit, BTN_View, BTN_SoftDelete, BTN_Storno, BTN_Order}) plate1->addWidget(b);
    plate1->addStretch(1);
    auto *plate2 = new QHBoxLayout;
    for (QPushButton *b : {BTN_Print, BTN_Related, BTN_Search, BTN_TextSearch}) plate2->addWidget(b);
    plate2->addStretch(1);
    plate2->addWidget(BTN_Exit);

    auto *main = new QVBoxLayout(this);
    main->addWidget(header);
    main->addLayout(details);
    main->addWidget(BizonylatGrid, 1);
    main->addLayout(labels);
    main->addLayout(plate1);
    main->addLayout(plate2);

    BindFormKey(this, QKeySequence(Qt::Key_F3), BTN_New, [this] { NewVouchers(); });
    BindFormKey(this, QKeySequence(Qt::Key_F4), BTN_Edit, [this] { Edit(); });
    BindFormKey(this, QKeySequence(Qt::Key_F10), BTN_View, [this] { View(); });
    BindFormKey(this, QKeySequence(Qt::Key_F8), BTN_SoftDelete, [this] { SoftStorno(); });
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::Key_F8), BTN_Storno, [this] { Storno(); });
    BindFormKey(this, QKeySequence(Qt::Key_F5), BTN_Order, [this] { OrderFilter(); });
    BindFormKey(this, QKeySequence(Qt::Key_F2), BTN_Print, [this] { Print(); });
    BindFormKey(this, QKeySequence(Qt::Key_F7), BTN_Related, [this] { Related(); });
    BindFormKey(this, QKeySequence(Qt::Key_F12), BTN_Search, [this] { Search(); });
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::Key_F12), BTN_TextSearch, [this] { TextSearch(); });
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::Key_Delete), nullptr, [this] { ToggleFreeze(); });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });

    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::Key_Home), nullptr, [this] { GoFirst(); });
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::Key_End), nullptr, [this] { GoLast(); });

    // The list opens on the user's last voucher: the rows around it read by the order's keys.
    connect(BizonylatGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        showRowState();
        keepRowsAhead();
    });
    connect(BizonylatGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { keepRowsAhead(); });
    const LastVoucherKey last = LoadLastVoucher();
    std::optional<BrowserRow> start;
    if (!last.Naplo.isEmpty() && !last.BizSzam.isEmpty()) start = m_browser.Locate({last.Ev, last.Naplo, last.BizSzam});
    showRun(m_pages.OpenAt(start));
    // The grid is the accountant's daily window: as large as the screen allows.
    const QRect avail = screen()->availableGeometry();
    // A work area of 1920 by 1040 gives 1240 by 820; on 1024 by 728 the margins decide and the
    // window becomes 984 by 668.
    resize(qMin(avail.width() - 40, 1240), qMin(avail.height() - 60, 820));
    CenterOnScreen(this);
    BizonylatGrid->setFocus();
}

// Defined here, where mvdata::Table is a complete type, as destroying the unique_ptr in m_headers
// requires.
TBizonylatFM::~TBizonylatFM() = default;

int TBizonylatFM::currentRow() const { return ListGridRow(BizonylatGrid); }

// Null when no row is current. The pointer leads into the held run, so code that has the list read
// again copies the row first.
const BrowserRow *TBizonylatFM::current() const { return m_pages.row(currentRow()); }

// The selection signal does not come when the row number is already current, though another
// voucher may now stand there; so the row's details are shown directly as well.
void TBizonylatFM::selectRow(int row)
{
    SelectListGridRow(BizonylatGrid, row);
    showRowState();
}

// Shows the run m_pages holds now and stands on the row at index. A negative index, for nothing
// found, selects the first row without centring it.
void TBizonylatFM::showRun(int index)
{
    // The run grows only once the grid stands on its row (the reset moves the scroll bar).
    m_growing = true;
    m_list->reload();
    selectRow(qMax(0, index));
    // The row stands in the middle of the grid, the rows before and after it in sight.
    if (index >= 0) BizonylatGrid->scrollTo(m_list->index(index, 0), QAbstractItemView::PositionAtCenter);
    m_growing = false;
    keepRowsAhead();
}

// Unlike RefreshAndLocate this reads again even when the list is frozen, because the user asked
// for a new order or a search.
void TBizonylatFM::standOn(const std::optional<BrowserRow> &row)
{
    m_browser.Reread();
    showRun(m_pages.OpenAt(row));
}

// Reads the list again and stands on the given voucher, unless the list is frozen. If the line
// asked for is no longer there, the voucher is sought without a line number; a negative lineNo
// means no line was asked for.
void TBizonylatFM::RefreshAndLocate(const VoucherKey &key, int lineNo)
{
    if (m_browser.Frozen()) return;
    m_browser.Reread();
    std::optional<BrowserRow> found = m_browser.Locate(key, lineNo);
    if (!found && lineNo >= 0) found = m_browser.Locate(key);
    showRun(m_pages.OpenAt(found));
}

void TBizonylatFM::GoFirst()
{
    if (m_pages.reachesStart()) selectRow(0);
    else showRun(m_pages.OpenFirst());
    afterAction();
}

void TBizonylatFM::GoLast()
{
    if (m_pages.reachesEnd()) selectRow(m_pages.count() - 1);
    else showRun(m_pages.OpenLast());
    afterAction();
}

// Keeps the run ahead of the user on both sides, with one read a call: rows are added at the end
// if the view comes near it, otherwise at the beginning. With 200 rows held, pageRows() 100 and
// rows 120 to 139 in sight, the current one among them, the margin is 50 + 20 = 70 and 139 >= 130
// reads on; with 100 to 119 in sight, 119 does not.
void TBizonylatFM::keepRowsAhead()
{
    // Inserting, removing and scrolling rows move the scroll bar, whose signal calls this method
    // again; the flag ends those calls.
    if (m_growing || m_pages.count() == 0) return;
    m_growing = true;
    // The rows in sight and the current row keep half a page and a screen of the run on
    // either side, so Page Down and Page Up never stop short at the run's end.
    const int top = qMax(0, BizonylatGrid->rowAt(0));
    const int lastShown = BizonylatGrid->rowAt(BizonylatGrid->viewport()->height() - 1);
    const int bottom = lastShown < 0 ? m_pages.count() - 1 : lastShown;   // the run ends in sight
    const int margin = m_pages.pageRows() / 2 + (lastShown < 0 ? 0 : lastShown - top + 1);
    const int current = qMax(0, currentRow());
    if (qMax(bottom, current) >= m_pages.count() - margin && !m_pages.reachesEnd()) {
        const QList<BrowserRow> rows = m_pages.ReadAfter();
        if (!rows.isEmpty()) {
            // The run grows inside the callback, so that the model and m_pages change as one step
            // for the view.
            m_list->insertRowsWith(m_pages.count(), int(rows.size()), [&] { m_pages.AddAfter(rows); });
            // A long run loses its first rows (never those in sight or the current one); the
            // rows in sight stay where they are.
            if (const int cut = m_pages.Excess(); cut > 0 && qMin(top, current) >= cut) {
                // Taking rows off the front lowers the number of each remaining row: with 100
                // dropped, the row at 250 becomes 150 and is put back at the top.
                const int shownTop = BizonylatGrid->rowAt(0);
                m_list->removeRowsWith(0, cut, [&] { m_pages.DropFront(cut); });
                if (shownTop >= cut)
                    BizonylatGrid->scrollTo(m_list->index(shownTop - cut, 0), QAbstractItemView::PositionAtTop);
            }
        }
    } else if (qMin(top, current) < margin && !m_pages.reachesStart()) {
        const QList<BrowserRow> rows = m_pages.ReadBefore();
        if (!rows.isEmpty()) {
            // Rows put in front push the others down, so the top row is noted before: with 100
            // rows added, row 10 is found again at 110.
            const int shownTop = BizonylatGrid->rowAt(0);
            m_list->insertRowsWith(0, int(rows.size()), [&] { m_pages.AddBefore(rows); });
            // The rows in sight stay where they were on the screen.
            BizonylatGrid->scrollTo(m_list->index(qMax(0, shownTop) + int(rows.size()), 0), QAbstractItemView::PositionAtTop);
            // The values bottom and current are row numbers from before the insert, so the added
            // rows are counted in. With bottom 30, 100 rows added, 400 now held and 100 in excess,
            // 130 < 300 and the last 100 go.
            if (const int cut = m_pages.Excess(); cut > 0 && qMax(bottom, current) + int(rows.size()) < m_pages.count() - cut)
                m_list->removeRowsWith(m_pages.count() - cut, cut, [&] { m_pages.DropBack(cut); });
        }
    }
    m_growing = false;
}

// Fills everything around the grid from the current row. Without one, each cell text is empty, the
// three row indicators are hidden and panel 3 stands with labels only, so nothing of an earlier
// voucher remains.
void TBizonylatFM::showRowState()
{
    OrderLabel->setText(m_browser.OrderLabel());
    FilterLabel->setText(m_browser.FilterLabel());
    const BrowserRow *r = current();
    const bool has = r != nullptr;
    auto cell = [&](const char *field) { return has ? BrowserCellText(*r, QString::fromLatin1(field)) : QString(); };
    EvView->setText(cell("EV"));
    NaplojelView->setText(cell("NAPLOJEL"));
    BizonylatszamView->setText(cell("BIZONYSZAM"));
    BizonylatKeltView->setText(cell("BIZONYKELT"));
    RogzitesView->setText(cell("ROGZITES"));
    PartnerNevView->setText(cell("PARTNERNEV"));
    PartnerCimView->setText(cell("PARTNERCIM"));
    SzamlaSzamView->setText(cell("SZAMLASZAM"));
    KepTipusView->setText(cell("KEPTIPUS"));
    BruttoView->setText(cell("AFABRUTTO"));
    NettoView->setText(cell("AFANETTO"));
    AfaView->setText(cell("AFAOSSZEG"));
    StornoIndicator->setVisible(has && r->header.STORNO);
    LockedIndicator->setVisible(has && !mv::isNullDate(r->header.LEZARAS));
    AFALockIndicator->setVisible(has && !mv::isNullDate(r->header.AFAZARAS));
    const int panel = has ? BrowserDetailPanel(r->journalKind) : 3;
    for (int i = 0; i < 4; ++i) DetailGroups[i]->setVisible(i == panel);
    QStringList lines;
    for (const DetailField &d : detailFields(panel))
        lines << QString::fromUtf8(d.label) + QStringLiteral(" : ") + cell(d.field);
    DetailViews[panel]->setText(lines.join(u'\n'));
}

// Dialogs and buttons take the focus; it goes back to the grid so that the arrow keys move in the
// list again.
void TBizonylatFM::afterAction()
{
    showRowState();
    BizonylatGrid->setFocus();
}

void TBizonylatFM::NewVouchers()
{
    TVoucherOperations ops = EntryOperations(this);
    VoucherKey stored;
    // With AutoUjTetel on the next voucher follows every stored one until one is not stored.
    while (BrowserRecordNew(ops, &stored)) {
        // The list is brought up to date before the next entry opens, so a stored voucher is seen
        // at once unless the list is frozen.
        RefreshAndLocate(stored);
        if (!SetupData().AutoUjTetel) break;
    }
    afterAction();
}

// Runs an operation on the current row. False covers two cases: nothing to work on, when row stays
// as the caller made it, and an operation that was refused or not carried through. The row handed
// back is a copy and outlives a new reading of the list.
bool TBizonylatFM::operate(const VoucherOperation &operation, BrowserRow *row)
{
    const BrowserRow *r = current();
    if (!r || !m_headers) return false;
    *row = *r;
    TVoucherOperations ops = EntryOperations(this);
    return operation(ops, *m_headers, *row);
}

// An operation refused because the row no longer stands as listed (changed, gone or stored anew
// on another desk): the list reads the voucher again, so what the user is shown and asked next is
// the voucher as it stands.
void TBizonylatFM::rereadUnlessAsListed(const BrowserRow &row)
{
    // A row that still stands as listed needs no new reading, so the list keeps its place. Rows
    // without a positive lineId are not compared at all.
    if (row.lineId > 0 && !BrowserRowStandsAsListed(row)) RefreshAndLocate(row.key(), row.line.TETELSORSZ);
}

void TBizonylatFM::Edit()
{
    BrowserRow row;
    if (operate(BrowserEdit, &row)) RefreshAndLocate(row.key());
    else rereadUnlessAsListed(row);
    afterAction();
}

void TBizonylatFM::View()
{
    BrowserRow row;
    // Viewing changes nothing, so the list is read again only when the view did not go through.
    if (!operate(BrowserView, &row)) rereadUnlessAsListed(row);
    afterAction();
}

void TBizonylatFM::SoftStorno()
{
    BrowserRow row;
    if (operate(BrowserReverse, &row)) RefreshAndLocate(row.key(), row.line.TETELSORSZ);
    else rereadUnlessAsListed(row);
    afterAction();
}

void TBizonylatFM::Storno()
{
    // Tested here as well, so the company's setting holds however the method is called.
    if (!BTN_Storno->isEnabled()) return;
    BrowserRow row;
    // Filled inside the operation, before the delete: once the voucher is gone, its place in the
    // order can no longer be asked from it.
    std::optional<BrowserRow> after;
    const bool deleted = operate(
        [&](TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &r) {
            // Where the list stands afterwards: the voucher that followed the deleted one.
            after = m_browser.RowAfterVoucher(r);
            return BrowserDelete(ops, headers, r);
        },
        &row);
    if (deleted) {
        if (after) RefreshAndLocate(after->key(), after->line.TETELSORSZ);
        else RefreshAndLocate(row.key());
    } else {
        rereadUnlessAsListed(row);
    }
    afterAction();
}

void TBizonylatFM::OrderFilter()
{
    TBizonylatSorrendDlg dialog(m_browser.Order(), int(m_browser.Filter()), this);
    if (dialog.exec() == QDialog::Accepted) {
        const BrowserRow *r = current();
        // Copied, because standOn replaces the run that the pointer leads into.
        const std::optional<BrowserRow> row = r ? std::optional<BrowserRow>(*r) : std::nullopt;
        m_browser.SetOrderAndFilter(dialog.Order(), BrowserFilter(dialog.Filter()), row ? &*row : nullptr);
        // Located only after SetOrderAndFilter, so the place found is the one in the new order.
        standOn(row ? m_browser.Locate(row->key(), row->line.TETELSORSZ) : std::nullopt);
    }
    afterAction();
}

namespace {
// A static inside the function is built at first use, so a hook can be installed from any start-up
// code, whatever the order in which globals are built.
TVoucherPrintHook &voucherPrintHook()
{
    static TVoucherPrintHook hook;
    return hook;
}
} // namespace

// Replaces the hook set before; an empty one turns printing off.
void SetVoucherPrintHook(TVoucherPrintHook hook) { voucherPrintHook() = std::move(hook); }

void TBizonylatFM::Print()
{
    // The program installs the voucher print at start-up; a host without it prints nothing.
    if (const BrowserRow *r = current()) {
        if (const TVoucherPrintHook &hook = voucherPrintHook())
            hook(r->header.EV, r->header.NAPLOJEL, r->header.BIZONYSZAM, this);
    }
    afterAction();
}

void TBizonylatFM::Related()
{
    if (const BrowserRow *r = current()) ShowLinkedLines(r->header.EV, r->header.NAPLOJEL, r->header.BIZONYSZAM, this);
    afterAction();
}

void TBizonylatFM::Search()
{
    const BrowserRow *r = current();
    if (!r) return;
    // The starting point of the search and the place to return to; a copy, since the list is read
    // again below.
    const BrowserRow bookmark = *r;
    // Created once and reused, as a child of this window; the year is set each time, as the
    // current voucher may be of another year.
    if (!m_searchDialog) m_searchDialog = new TBizKarbantartoKeresoDlg(bookmark.header.EV, this);
    m_searchDialog->setYear(bookmark.header.EV);
    if (m_searchDialog->exec() == QDialog::Accepted) {
        const std::optional<BrowserRow> found = m_browser.Search(m_searchDialog->Criteria(), &bookmark);
        // Nothing found: back to the row the search started from.
        const BrowserRow &target = found ? *found : bookmark;
        standOn(m_browser.Locate(target.key(), target.line.TETELSORSZ));
    }
    afterAction();
}

void TBizonylatFM::TextSearch()
{
    if (m_pages.count() > 0 && AskListSearchText(m_searchText, QStringLiteral("Bizonylat keresése"))) {
        // The walk goes on past the rows held; the list then stands on the row found.
        const int column = qMax(0, BizonylatGrid->currentIndex().column());
        const QString field = QString::fromLatin1(BrowserColumns().at(column).field);
        const std::optional<BrowserRow> found = m_pages.FindText(currentRow(), field, m_searchText);
        if (found) {
            // A row within the held run is simply selected; one beyond it has a new run opened for
            // it.
            if (const int at = m_pages.indexOf(*found); at >= 0) selectRow(at);
            else showRun(m_pages.OpenAt(found));
        }
    }
    afterAction();
}

// While frozen, RefreshAndLocate leaves the list as it is; the label LED reminds the user of it.
void TBizonylatFM::ToggleFreeze()
{
    m_browser.ToggleFrozen();
    LED->setVisible(m_browser.Frozen());
    afterAction();
}

// Opens the browser modally and returns when it is closed. Without an open database it does
// nothing. The order starts at index 1, with the default scope.
void ShowVoucherBrowser(QWidget *parent)
{
    if (!DGear() || !DGear()->isOpen()) return;
    TBizonylatFM form(1, {}, parent);
    form.exec();
}
