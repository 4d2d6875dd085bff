#include "periodend/performedtransfers.h"

#include "periodend/transferrun.h"

#include "data/dgear.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/bizonylatfm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace periodend {

namespace {

QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd.")) : QString(); }

} // namespace

TAtvezetesekListaForm::TAtvezetesekListaForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Eddig elkészített átvezetések"));
    AtvezetesLabel = new QLabel(this);
    AtvezetesekGrid = new QTableWidget(this);
    AtvezetesekGrid->setObjectName(QStringLiteral("AtvezetesekGrid"));
    AtvezetesekGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AtvezetesekGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    AtvezetesekGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    AtvezetesekGrid->setColumnCount(11);
    AtvezetesekGrid->setHorizontalHeaderLabels({QStringLiteral("Teljesítéstől"), QStringLiteral("Teljesítésig"),
                                                QStringLiteral("Átv. kódja"), QStringLiteral("Átvezetés szövege"),
                                                QStringLiteral("Biz.év"), QStringLiteral("Biz.naplójel"),
                                                QStringLiteral("Bizonylatszám"), QStringLiteral("Biz.kelte"),
                                                QStringLiteral("Hónaptól"), QStringLiteral("Hónapig"),
                                                QStringLiteral("Átvezetés dátuma")});
    AtvezetesekGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    AtvezetesekGrid->setMinimumSize(1000, 300);

    BTN_Bizonylat = KeyButton(this, QStringLiteral("Bizonylat [F2]"), "BTN_Bizonylat");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BTN_Exit");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BTN_Bizonylat);
    buttons->addStretch();
    buttons->addWidget(BTN_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(AtvezetesLabel);
    layout->addWidget(AtvezetesekGrid, 1);
    layout->addLayout(buttons);

    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    BindFormKey(this, QKeySequence(Qt::Key_F2), BTN_Bizonylat, [this] { OpenVoucher(); });
    BindFormKey(this, QKeySequence(Qt::Key_F5), nullptr, [this] { Reload(); });
}

bool TAtvezetesekListaForm::Prepare(const QString &code, const QString &text)
{
    // Without a code every definition's transfers are listed.
    AtvezetesLabel->setText(code.trimmed().isEmpty() ? QString() : code.trimmed() + QStringLiteral("  -  ") + text.trimmed());
    m_code = code.trimmed();
    return Reload();
}

bool TAtvezetesekListaForm::Reload()
{
    const int keep = AtvezetesekGrid->currentRow();
    const QVector<TAtvezetesRecord> runs = PerformedTransfers(m_code);
    AtvezetesekGrid->setRowCount(int(runs.size()));
    for (int r = 0; r < runs.size(); ++r) {
        const TAtvezetesRecord &t = runs[r];
        const QStringList cells{dateText(t.TDATUM1), dateText(t.TDATUM2), t.AKOD.trimmed(), t.ASZOVEG.trimmed(),
                                QString::number(t.EV), t.NAPLOJEL.trimmed(), t.BIZONYSZAM.trimmed(), dateText(t.KELTDATUM),
                                QString::number(t.HONAP1), QString::number(t.HONAP2), dateText(t.DATUM)};
        for (int c = 0; c < cells.size(); ++c) AtvezetesekGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!runs.isEmpty()) AtvezetesekGrid->selectRow(std::clamp(keep, 0, int(runs.size()) - 1));
    return true;
}

void TAtvezetesekListaForm::OpenVoucher()
{
    const int row = AtvezetesekGrid->currentRow();
    if (row >= 0 && AtvezetesekGrid->rowCount() > 0) {
        vouchers::BrowserScope scope;
        scope.year = AtvezetesekGrid->item(row, 4)->text().toInt();
        scope.journal = AtvezetesekGrid->item(row, 5)->text();
        scope.number = AtvezetesekGrid->item(row, 6)->text();
        TBizonylatFM browser(1, scope, this);
        browser.exec();
        Reload();
    }
    AtvezetesekGrid->setFocus();
}

void ShowPerformedTransfers(const QString &code, const QString &text, QWidget *parent)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return;
    TAtvezetesekListaForm form(parent);
    if (!form.Prepare(code, text)) return;
    CenterOnScreen(&form);
    form.exec();
}

} // namespace periodend
