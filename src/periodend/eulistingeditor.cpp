#include "periodend/eulistingeditor.h"

#include "controls/gridcells.h"
#include "controls/variantgrid.h"
#include "reports/listkinds.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QAbstractItemDelegate>
#include <QVBoxLayout>

namespace periodend {

namespace {

// Columns of the listing and the totals grid.
enum { ColPartner, ColName, ColCountry, ColNumber, ColAmount, ColThousands, ColRows, ColumnCount };
const int Widths[ColumnCount] = {115, 160, 70, 100, 90, 90, 70};

void setupColumns(TVariantGrid *g, int rows, int fixedRows)
{
    g->ResizeCells(ColumnCount, rows);
    g->SetFixedCols(0);
    g->SetFixedRows(fixedRows);
    g->SetThousandSeparators(true);
    for (int c = 0; c < ColumnCount; ++c) g->SetColWidth(c, Widths[c]);
    g->horizontalHeader()->setStretchLastSection(true);
}

QWidget *buttonPlate(QWidget *parent, const QList<QPushButton *> &buttons)
{
    auto *plate = new QWidget(parent);
    auto *row = new QHBoxLayout(plate);
    row->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : buttons) row->addWidget(b);
    row->addStretch();
    return plate;
}

} // namespace

// ---- listing editor --------------------------------------------------------------------------

TBevallas0460Form::TBevallas0460Form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Bevallas0460Form"));
    ListGrid = new TVariantGrid(this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    TotalGrid = new TVariantGrid(this);
    TotalGrid->setObjectName(QStringLiteral("TotalGrid"));
    setupColumns(ListGrid, 2, 1);
    setupColumns(TotalGrid, 2, 0);
    TotalGrid->horizontalHeader()->hide();
    // The totals stand right-aligned under the amounts above them, the "N ezer" texts too.
    TotalGrid->OnGetCellAlignment = [](int col, int, Qt::Alignment &alignment) {
        if (col == ColAmount || col == ColThousands) alignment = Qt::AlignRight;
    };
    TotalGrid->setFixedHeight(2 * TotalGrid->verticalHeader()->defaultSectionSize() + 4);
    TotalGrid->setFocusPolicy(Qt::NoFocus);
    TotalGrid->setSelectionMode(QAbstractItemView::NoSelection);
    // The totals are never a selection: no cell of them is drawn highlighted.
    TotalGrid->OnDrawCell = [this](int, int, const QRect &, bool, QBrush &brush, QColor &text) {
        brush = TotalGrid->palette().brush(QPalette::Base);
        text = TotalGrid->palette().color(QPalette::Text);
    };
    const QStringList heads{QStringLiteral("Partnerkód"), QStringLiteral("Név"),        QStringLiteral("Orsz.kód"),
                            QStringLiteral("EU adószám"), QStringLiteral("Összeg"),     QStringLiteral("Ezer összeg"),
                            QStringLiteral("ÁFA sor")};
    for (int c = 0; c < ColumnCount; ++c) ListGrid->SetCell(c, 0, heads[c]);

    AcceptButton = KeyButton(this, QStringLiteral("Listakészítés [PgDn]"), "AcceptButton");
    RestoreButton = KeyButton(this, QStringLiteral("Visszaállítás [F5]"), "RestoreButton");
    RoundButton = KeyButton(this, QStringLiteral("Kerekítés [F9]"), "RoundButton");
    VouchersButton = KeyButton(this, QStringLiteral("Bizonylatok [F2]"), "VouchersButton");
    ExitButton = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ExitButton");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListGrid, 1);
    layout->addWidget(TotalGrid);
    layout->addWidget(buttonPlate(this, {AcceptButton, RestoreButton, RoundButton, VouchersButton, ExitButton}));
    int width = 0;
    for (int w : Widths) width += w;
    resize(width + 60, 420);

    BindStoreAndExitKeys(this, AcceptButton, [this] { Accept(); }, ExitButton, [this] { Leave(); });
    BindFormKey(this, QKeySequence(Qt::Key_F5), RestoreButton, [this] { Restore(); });
    BindFormKey(this, QKeySequence(Qt::Key_F9), RoundButton, [this] { RoundColumn(); });
    BindFormKey(this, QKeySequence(Qt::Key_F2), VouchersButton, [this] { ShowVouchers(); });
    connect(ListGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() != ColThousands) ShowVouchers();
    });

    // Only the thousands can be typed over.
    ListGrid->OnSelectCell = [this](int col, int, bool &) { ListGrid->SetEditing(col == ColThousands); };
    ListGrid->OnGetEditText = [this](int, int row, QString &text) {
        const int i = row - 1;
        if (i >= 0 && i < m_logic.Rows().size()) text = QString::number(m_logic.Rows()[i].EZEROSSZEG.wholePart());
    };
    ListGrid->OnSetEditText = [this](int, int row, const QString &text) {
        m_logic.SetThousands(row - 1, text);
        const int i = row - 1;
        if (i < 0 || i >= m_logic.Rows().size()) return;
        ListGrid->SetCell(ColThousands, row, MoneyVariant(m_logic.Rows()[i].EZEROSSZEG));
        showTotals();
        m_nextRow = row < ListGrid->RowCount() - 1 ? row + 1 : 0;
    };
    // Enter moves one row down once the cell editor has closed.
    connect(ListGrid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        const int next = m_nextRow;
        m_nextRow = 0;
        if (next > 0) ListGrid->SetCurrentCell(ColThousands, next);
    });
    CenterOnScreen(this);
}

void TBevallas0460Form::Setup(TEuListing *listing)
{
    m_listing = listing;
    setWindowTitle(reports::ListKindInfo(listing->Which == EuPurchases ? reports::KindEuPurchases
                                                                         : reports::KindEuSales).Title);
    m_logic.Setup(listing->Which, listing->Rows);
    showRows();
}

void TBevallas0460Form::showRows()
{
    const QVector<TEuReturnRow> &rows = m_logic.Rows();
    ListGrid->SetRowCount(1 + std::max<qsizetype>(1, rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const TEuReturnRow &r = rows[i];
        const int g = i + 1;
        ListGrid->SetCell(ColPartner, g, r.PARTNER);
        ListGrid->SetCell(ColName, g, r.NEV);
        ListGrid->SetCell(ColCountry, g, r.EUADOSZAM.left(2));
        ListGrid->SetCell(ColNumber, g, r.EUADOSZAM.mid(2));
        ListGrid->SetCell(ColAmount, g, MoneyVariant(r.OSSZEG));
        ListGrid->SetCell(ColThousands, g, MoneyVariant(r.EZEROSSZEG));
        ListGrid->SetCell(ColRows, g, r.AFASOR);
    }
    ListGrid->SetCurrentCell(ColThousands, 1);
    showTotals();
}

void TBevallas0460Form::showTotals()
{
    TotalGrid->SetCell(ColAmount, 0, MoneyVariant(m_logic.TotalAmount()));
    TotalGrid->SetCell(ColThousands, 0, MoneyVariant(m_logic.TotalThousands()));
    TotalGrid->SetCell(ColAmount, 1, EuThousandsText(m_logic.RoundedAmountThousands()));
    TotalGrid->SetCell(ColThousands, 1, EuThousandsText(m_logic.TotalThousands()));
}

int TBevallas0460Form::currentIndex() const
{
    const int i = ListGrid->Row() - 1;
    return i >= 0 && i < m_logic.Rows().size() ? i : -1;
}

void TBevallas0460Form::Accept()
{
    if (m_listing) m_listing->Rows = m_logic.Rows();
    accept();
}

void TBevallas0460Form::Restore()
{
    if (AskYesNo(QStringLiteral("Valóban visszaállítja a bevallás kiinduló adatait?"), 0, QStringLiteral("Kérdés")) == 6) {
        m_logic.Restore();
        showRows();
    }
    ListGrid->setFocus();
}

void TBevallas0460Form::RoundColumn()
{
    const int row = ListGrid->Row();
    m_logic.Round();
    showRows();
    if (row > 0) ListGrid->SetCurrentCell(ColThousands, row);
    ListGrid->setFocus();
}

void TBevallas0460Form::Leave()
{
    // An open cell editor takes the Esc itself and reverts its text.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != ListGrid && ListGrid->isAncestorOf(focus)) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &esc);
        ListGrid->setFocus();
        return;
    }
    reject();
}

void TBevallas0460Form::ShowVouchers()
{
    const int i = currentIndex();
    if (!m_listing || i < 0) return;
    TBevallasBizonylatokForm dialog(m_listing->VouchersOf(m_logic.Rows()[i]), this);
    if (OnVouchersDialog) OnVouchersDialog(&dialog);
    dialog.exec();
    ListGrid->setFocus();
}

// ---- vouchers behind a row -------------------------------------------------------------------

TBevallasBizonylatokForm::TBevallasBizonylatokForm(const QVector<const TEuVoucherRow *> &vouchers, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BevallasBizonylatokForm"));
    setWindowTitle(QStringLiteral("Bizonylatok"));
    Grid = new TVariantGrid(this);
    Grid->setObjectName(QStringLiteral("VoucherGrid"));
    Grid->ResizeCells(7, 1 + std::max<qsizetype>(1, vouchers.size()));
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->SetRowSelect(true);
    const QStringList heads{QStringLiteral("Év"),         QStringLiteral("Naplójel"),  QStringLiteral("Bizonylatszám"),
                            QStringLiteral("E.bizonylatszám"), QStringLiteral("Teljesítés"), QStringLiteral("ÁFA dátum"),
                            QStringLiteral("Megjegyzés")};
    // Each column at least as wide as its heading and a date ("2025.03.31."), whatever the font.
    const int minimum[] = {36, 56, 100, 100, 70, 70, 200};
    const QFontMetrics metrics = Grid->fontMetrics();
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("2025.03.31.")) + 12;
    int width = 0;
    for (int c = 0; c < 7; ++c) {
        int w = std::max(minimum[c], metrics.horizontalAdvance(heads[c]) + 16);
        if (c == 4 || c == 5) w = std::max(w, dateWidth);
        for (const TEuVoucherRow *v : vouchers)
            if (c == 2 || c == 3) w = std::max(w, metrics.horizontalAdvance(c == 2 ? v->BIZONYLATSZAM : v->EBIZONYLATSZAM) + 12);
        Grid->SetCell(c, 0, heads[c]);
        Grid->SetColWidth(c, w);
        width += w;
    }
    for (int i = 0; i < vouchers.size(); ++i) {
        const TEuVoucherRow &v = *vouchers[i];
        Grid->SetRow(i + 1, QVariantList{QString::number(v.EV), v.NAPLOJEL, v.BIZONYLATSZAM, v.EBIZONYLATSZAM,
                                         v.TELJESITES, v.AFADATUM, v.MEGJEGYZES});
    }
    if (!vouchers.isEmpty()) Grid->SetCurrentCell(0, 1);

    OpenButton = KeyButton(this, QStringLiteral("Bizonylat [F2]"), "OpenButton");
    ExitButton = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ExitButton");
    OpenButton->setEnabled(CheckChangeRights(TDataChange::EditVoucher));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addWidget(buttonPlate(this, {OpenButton, ExitButton}));
    resize(width + 60, 300);
    BindFormKey(this, QKeySequence(Qt::Key_F2), OpenButton, [this] {
        if (OpenButton->isEnabled()) OpenVoucher();
    });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), ExitButton, [this] { reject(); });
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (OpenButton->isEnabled()) OpenVoucher();
    });
    CenterOnScreen(this);
}

bool TBevallasBizonylatokForm::OpenVoucher()
{
    const int row = Grid->Row();
    if (row < 1 || row >= Grid->RowCount()) return false;
    const int year = Grid->GetCell(0, row).toString().toInt();
    const QString journal = Grid->GetCell(1, row).toString().left(3);
    const QString number = Grid->GetCell(2, row).toString().left(15);
    // The change itself asks for the rights.
    if (year == 0 || journal.isEmpty() || number.isEmpty()) return false;
    return EditVoucherByKey(year, journal, number, this);
}

bool EditEuListing(TEuListing &listing, QWidget *parent)
{
    TBevallas0460Form form(parent);
    form.Setup(&listing);
    return form.exec() == QDialog::Accepted;
}

} // namespace periodend
