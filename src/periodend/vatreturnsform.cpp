#include "periodend/vatreturnsform.h"

#include "periodend/eulistingrun.h"
#include "periodend/vatreturns.h"
#include "periodend/vatreturnslauncher.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "platform/interaction.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"

#include <algorithm>

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace periodend {

namespace {

QString dateText(const QDate &d) { return mv::isNullDate(d) ? QString() : d.toString(QStringLiteral("yyyy.MM.dd.")); }

} // namespace

std::function<void(const TKeszAFAListaRecord &, QWidget *)> &TAFAToltesForm::VatListPrinter()
{
    static std::function<void(const TKeszAFAListaRecord &, QWidget *)> printer = PrintSavedVatList;
    return printer;
}

std::function<void(const QString &, int, QWidget *)> &TAFAToltesForm::EuListingPrinter()
{
    static std::function<void(const QString &, int, QWidget *)> printer = PrintSavedEuReturn;
    return printer;
}

TAFAToltesForm::TAFAToltesForm(int kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(kind == 2   ? QStringLiteral("Eddig elkészült 0460 (közösségi termékértékesítések) - kimutatások")
                   : kind == 3 ? QStringLiteral("Eddig elkészült 0461 (közösségi termékbeszerzések) - kimutatások")
                               : QStringLiteral("Eddig elkészült ÁFA-kimutatások"));
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    ReprintButton = KeyButton(this, QStringLiteral("Töltés [Enter]"), "ReprintButton");
    ReleaseButton = KeyButton(this, QStringLiteral("Zárlat feloldás  [F8]"), "ReleaseButton");
    ExitButton = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "ExitButton");
    BindFormKey(this, QKeySequence(Qt::Key_Return), ReprintButton, [this] { Reprint(); });
    BindFormKey(this, QKeySequence(Qt::Key_Enter), nullptr, [this] { Reprint(); });
    if (kind == 1) {
        BindFormKey(this, QKeySequence(Qt::Key_F8), ReleaseButton, [this] { Release(); });
    } else {
        ReleaseButton->hide();
        ReleaseButton->setEnabled(false);
    }
    BindFormKey(this, QKeySequence(Qt::Key_Escape), ExitButton, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ReprintButton);
    buttons->addWidget(ReleaseButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addLayout(buttons);
    resize(kind == 1 ? 900 : 700, 420);
}

bool TAFAToltesForm::Reload()
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) {
        ShowError(QStringLiteral("Az adatok összegyűjtése során hiba történt (Nincs megnyitott cég.)"), QStringLiteral("Hiba"));
        return false;
    }
    // The row the user stood on stays current when it still stands (after a reprint), else the
    // one now in its place.
    const int was = Grid->currentRow();
    const QString wasFile = was >= 0 && was < m_rows.size() ? m_rows[was].FILENEV : QString();
    m_rows = FinishedVatLists(gear->database(), m_kind);
    const bool vat = m_kind == 1;
    const QStringList headings = vat ? QStringList{"Dátum típusa", "Időszak kezdete", "Időszak vége", "Bevallás", "Bev. típusa",
                                                   "Benyújt. dátuma", "Rendszerdátum", "Felhasználó", "Fájl neve"}
                                     : QStringList{"Dátum típusa", "Időszak kezdete", "Időszak vége", "Bev. típusa",
                                                   "Rendszerdátum", "Felhasználó", "Fájl neve"};
    Grid->clear();
    Grid->setColumnCount(int(headings.size()));
    Grid->setHorizontalHeaderLabels(headings);
    Grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const TKeszAFAListaRecord &row = m_rows[r];
        QStringList cells{PeriodKindText(row.ISZAKTIP), dateText(row.ISZAK_TOL), dateText(row.ISZAK_IG)};
        if (vat) cells << ReturnKindText(row.BEV);
        cells << ReturnTypeText(row.BEVTIP);
        if (vat) cells << dateText(row.BENYUJTDAT);
        cells << dateText(row.GEPDAT) << row.FELHASZN << row.FILENEV;
        for (int c = 0; c < cells.size(); ++c) Grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    Grid->resizeColumnsToContents();
    // The window grows to show every column whole, the file name last of all.
    int columns = 0;
    for (int c = 0; c < Grid->columnCount(); ++c)
        columns += std::max(Grid->columnWidth(c), Grid->horizontalHeader()->sectionSizeHint(c));
    const int wanted = columns + 2 * Grid->frameWidth() + Grid->verticalScrollBar()->sizeHint().width() + 40;
    if (width() < wanted) resize(wanted, height());
    if (!m_rows.isEmpty()) {
        int current = was >= 0 ? std::min(was, int(m_rows.size()) - 1) : 0;
        for (int r = 0; r < m_rows.size(); ++r)
            if (!wasFile.isEmpty() && m_rows[r].FILENEV == wasFile) current = r;
        Grid->selectRow(current);
    }
    Grid->setFocus();
    return true;
}

void TAFAToltesForm::Reprint()
{
    Grid->setFocus();
    const int r = Grid->currentRow();
    if (r < 0 || r >= m_rows.size()) return;
    const TKeszAFAListaRecord row = m_rows[r];
    // A VAT list's reprint reads its row again first (released or filed anew on another desk
    // meanwhile is said as such) and names a missing copy itself.
    if (m_kind == 1) {
        if (VatListPrinter()) VatListPrinter()(row, this);
        Reload();
        return;
    }
    const QString path = FinishedVatListPath(row.FILENEV);
    if (path.isEmpty() || !QFile::exists(path)) {
        ShowError(QStringLiteral("Hiányzik a mentett állomány! [%1]").arg(row.FILENEV), QStringLiteral("Hiba"));
        return;
    }
    if (EuListingPrinter()) {
        EuListingPrinter()(path, m_kind == 2 ? 22 : 23, this);
    }
}

void TAFAToltesForm::Release()
{
    const int r = Grid->currentRow();
    if (m_kind != 1 || r < 0 || r >= m_rows.size()) return;
    const TKeszAFAListaRecord row = m_rows[r];
    if (RefuseCompanyChange(DGear()->database(), TDataChange::ReleaseVatReturn)) return;
    // A list whose vouchers another final list also holds is refused before the question.
    if (const auto covering = CoveringFinalVatList(DGear()->database(), row)) {
        ShowWarning(CoveredReleaseText(row, *covering), QStringLiteral("Zárlat feloldás"));
        return;
    }
    const QString question = QStringLiteral("Feloldja a(z) %1 - %2 időszak ÁFA-kimutatásának zárását? A bizonylatok "
                                            "újra módosíthatók lesznek, a kimutatás törlődik.")
                                 .arg(dateText(row.ISZAK_TOL), dateText(row.ISZAK_IG));
    if (AskYesNo(question, AskDefaultNo, QStringLiteral("Zárlat feloldás")) != mv::mrYes) return;
    QString error;
    switch (ReleaseFinishedVatList(DGear()->database(), row, &error)) {
    case TVatListRelease::Released:
    case TVatListRelease::NotAllowed: break;
    case TVatListRelease::VoucherInEdit: ShowMessageNo(9001, error); break;
    case TVatListRelease::Covered: ShowWarning(error, QStringLiteral("Zárlat feloldás")); break;
    case TVatListRelease::Changed: ShowMessageNo(9005, error); break;
    case TVatListRelease::Failed: ShowError(error, QStringLiteral("Hiba")); break;
    }
    Reload();
}

void ShowFinishedVatLists(int kind, QWidget *parent)
{
    TAFAToltesForm form(kind, parent);
    if (!form.Reload()) return;
    CenterOnScreen(&form);
    form.exec();
}

} // namespace periodend
