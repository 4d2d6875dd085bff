/*
 * Shows the found vouchers as aligned columns and opens the chosen one for editing. The
 * constructor pads each tab-separated line for display and stores the original line with its item.
 * EditListedVoucher reads the voucher's key back from that stored line, checks the rights and
 * calls the function held by editor().
 */
#include "service/servicevoucherlist.h"

#include "shell/rights.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogs.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Returns a reference to one static function, so an assignment through it changes how every list
// opens its vouchers from then on.
std::function<bool(int, const QString &, const QString &, QWidget *)> &TServiceVoucherList::editor()
{
    static std::function<bool(int, const QString &, const QString &, QWidget *)> f =
        [](int year, const QString &journal, const QString &number, QWidget *parent) { return EditVoucherByKey(year, journal, number, parent); };
    return f;
}

TServiceVoucherList::TServiceVoucherList(const service::TVoucherList &List, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(List.caption);
    resize(720, 420);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox"));
    QFont mono(QStringLiteral("Liberation Mono"), 9);
    m_list->setFont(mono);
    // Tab stops in dialog units (a quarter of the average character width).
    const int stop = QFontMetrics(mono).averageCharWidth() * List.tabWidth / 4;
    for (const QString &line : List.lines) {
        QString shown;
        for (const QString &field : line.split(u'\t')) {
            // With a tab width of 40 and characters 7 pixels wide, stop is 70 and the column 10
            // characters. The inner qMax keeps a zero character width from dividing by zero.
            const int width = qMax(1, stop / qMax(1, QFontMetrics(mono).averageCharWidth()));
            // A field as long as its column or longer still gets one blank after it: 12 characters
            // in a column of 10 take 13, so neighbours never run together.
            shown += field.leftJustified(qMax(width, int(field.size()) + 1), u' ');
        }
        auto *item = new QListWidgetItem(shown.trimmed(), m_list);
        // The shown text has lost its tabs, so the untouched line is kept for ParseListedVoucher.
        item->setData(Qt::UserRole, line);
    }
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    QPushButton *select = KeyButton(this, QStringLiteral("Kiválasztás"), "BTN_Select");
    QPushButton *exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(select);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { EditListedVoucher(); });
    connect(select, &QPushButton::clicked, this, [this] { EditListedVoucher(); });
    BindFormKey(this, Qt::Key_Escape, exit, [this] { reject(); });
    BindFormKey(this, Qt::Key_Return, nullptr, [this] { accept(); });
    BindFormKey(this, Qt::Key_Enter, nullptr, [this] { accept(); });
    BindFormKey(this, Qt::Key_Space, nullptr, [this] { accept(); });
    CenterOnScreen(this);
}

// Each check returns before the next step, so the editor is called only with a parsed key and
// granted rights.
bool TServiceVoucherList::EditListedVoucher()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item) return false;
    int year = 0;
    QString journal, number;
    if (!service::ParseListedVoucher(item->data(Qt::UserRole).toString(), year, journal, number)) return false;
    if (!CheckChangeRights(TDataChange::EditVoucher)) return false;
    return editor()(year, journal, number, this);
}

void ShowServiceVoucherList(const service::TVoucherList &List, QWidget *parent)
{
    TServiceVoucherList dialog(List, parent);
    // The result is not used: accept and reject both just end the list.
    dialog.exec();
}
