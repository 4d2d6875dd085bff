/*
 * Shows the companies found under the data root and lets the user switch to one or create a new
 * one. FillCompanyList rebuilds the list from disk and is the common end of creating a company and
 * of a switch that kept the previous one. The highlighted row is the company to switch to, while
 * the check mark names the template for a new company; the two are independent. The caller learns
 * of a switch only through the dialog's result code.
 */
#include "app/firmfm.h"

#include "app/companylist.h"
#include "data/dgear.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/ui/formhelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The item data slot that holds the company number beside the visible text; checkedCompany reads
// it back.
constexpr int NumberRole = Qt::UserRole + 1;
}

TFirmFM::TFirmFM(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FirmFM"));
    setWindowTitle(QStringLiteral("  [  Cégek karbantartása  ]  "));

    FirmList = new QListWidget(this);
    FirmList->setObjectName(QStringLiteral("FirmList"));
    ImportList = new QListWidget(this);
    ImportList->setObjectName(QStringLiteral("ImportList"));
    // Row i of this list is category i of CategoryNames, and AC_NewExecute passes the row numbers
    // on, so the list must not be sorted or filtered.
    for (const QString &c : companies::CategoryNames()) {
        auto *it = new QListWidgetItem(c, ImportList);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    ImportList->setMaximumWidth(200);

    auto makeButton = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // An auto-default button in a QDialog would be pressed by Enter from another widget; Enter
        // is handled in eventFilter for the company list instead.
        b->setAutoDefault(false);
        return b;
    };
    BTN_Select = makeButton(QStringLiteral("Váltás  [Enter]"), "BTN_Select");
    BTN_New = makeButton(QStringLiteral("Új cég  [F3]"), "BTN_New");
    BTN_SelectAll = makeButton(QStringLiteral("Mindet jelöl  [F5]"), "BTN_SelectAll");
    BTN_Exit = makeButton(QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");

    auto *hint = new QLabel(QStringLiteral("A listában kijelölt céget felhasználhatja sablonként, melyből "
                                           "átvehet adatokat az új cégbe!"), this);
    hint->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->addWidget(FirmList, 0, 0, 2, 1);
    grid->addWidget(ImportList, 0, 1);
    grid->addWidget(hint, 1, 1);
    grid->setColumnStretch(0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BTN_Select);
    buttons->addWidget(BTN_New);
    buttons->addWidget(BTN_SelectAll);
    buttons->addStretch();
    buttons->addWidget(BTN_Exit);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    resize(720, 420);

    BindFormKey(this, QKeySequence(Qt::Key_F3), BTN_New, [this] { AC_NewExecute(); });
    BindFormKey(this, QKeySequence(Qt::Key_F5), BTN_SelectAll, [this] { AC_SelectAllExecute(); });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    connect(BTN_Select, &QPushButton::clicked, this, &TFirmFM::AC_SelectExecute);
    connect(FirmList, &QListWidget::itemDoubleClicked, this, [this] { AC_SelectExecute(); });
    connect(FirmList, &QListWidget::itemChanged, this, &TFirmFM::onItemChanged);
    FirmList->installEventFilter(this);
    ImportList->installEventFilter(this);

    FillCompanyList(0);
}

void TFirmFM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FirmList->setFocus();
}

void TFirmFM::FillCompanyList(int selectNumber)
{
    // Setting data, flags or check state on an item already in the list emits itemChanged; the
    // flag makes onItemChanged return at once during the rebuild.
    m_filling = true;
    FirmList->clear();
    for (const companies::CompanyItem &item : companies::ReadCompanyList(DataRootPath())) {
        auto *it = new QListWidgetItem(item.text, FirmList);
        it->setData(NumberRole, item.number);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
    const int number = selectNumber != 0 ? selectNumber : CurrentCompanyNumber();
    QStringList texts;
    for (int i = 0; i < FirmList->count(); ++i) texts.append(FirmList->item(i)->text());
    // The row is looked up by the item texts, not by NumberRole. A negative row means no such
    // company: nothing stays selected, and AC_SelectExecute then asks for a selection.
    const int row = companies::FindItemOfNumber(texts, number);
    FirmList->setCurrentRow(row);
    if (row < 0) FirmList->clearSelection();
}

void TFirmFM::onItemChanged(QListWidgetItem *item)
{
    // At most one company is checked: it is the template of a new company.
    if (m_filling || item->checkState() != Qt::Checked) return;
    // Unchecking the other rows emits itemChanged again for each of them, so the flag keeps this
    // handler from re-entering its own loop.
    m_filling = true;
    for (int i = 0; i < FirmList->count(); ++i)
        if (FirmList->item(i) != item) FirmList->item(i)->setCheckState(Qt::Unchecked);
    m_filling = false;
    FirmList->setFocus();
}

int TFirmFM::checkedCompany() const
{
    // onItemChanged keeps at most one row checked, so the first hit is the only one. 0 means that
    // no template was chosen.
    for (int i = 0; i < FirmList->count(); ++i)
        if (FirmList->item(i)->checkState() == Qt::Checked) return FirmList->item(i)->data(NumberRole).toInt();
    return 0;
}

void TFirmFM::AC_SelectExecute()
{
    if (FirmList->count() == 0) {
        BTN_Exit->setFocus();
        return;
    }
    QListWidgetItem *item = FirmList->currentItem();
    // A row can be current without being selected, for example after clearSelection, so both are
    // tested before a switch.
    if (!item || !item->isSelected()) {
        ShowMessageNo(8102, QStringLiteral("(A listában kék sávban jelenik meg!)"));
        FirmList->setFocus();
        return;
    }
    // Switched closes the form with SwitchedResult. KeptPrevious leaves it open with the list
    // reread and the open company selected. NoneOpen closes it as rejected, which ShowCompanyList
    // reports as false.
    switch (companies::SwitchCompany(companies::NumberOfItemText(item->text()))) {
    case companies::SwitchResult::Switched:
        done(SwitchedResult);
        break;
    case companies::SwitchResult::KeptPrevious:
        FillCompanyList(0);
        FirmList->setFocus();
        break;
    case companies::SwitchResult::NoneOpen:
        reject();
        break;
    }
}

void TFirmFM::AC_NewExecute()
{
    // The level is asked by the creation itself.
    const QString root = DataRootPath();
    const int number = companies::NextFreeCompanyNumber(root);
    QList<int> categories;
    for (int i = 0; i < ImportList->count(); ++i)
        if (ImportList->item(i)->checkState() == Qt::Checked) categories.append(i);
    // The template and the categories are read before the refill clears the company list and its
    // check marks. With rows 0 and 2 checked, categories is {0, 2}. A returned number of 0 would
    // select the open company.
    FillCompanyList(companies::CreateCompany(root, number, checkedCompany(), categories));
    FirmList->setFocus();
}

void TFirmFM::AC_SelectAllExecute()
{
    // ImportList is not connected to onItemChanged, so its rows can all be checked together.
    for (int i = 0; i < ImportList->count(); ++i) ImportList->item(i)->setCheckState(Qt::Checked);
    FirmList->setFocus();
}

bool TFirmFM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (watched == FirmList && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            AC_SelectExecute();
            return true;
        }
        // A letter or digit jumps to the next company whose name starts with it.
        const QString typed = ke->text();
        // Keys with Ctrl or Alt pass on, so shortcuts keep working; Shift is allowed for capitals.
        // The search gets the current row as its starting point.
        if (watched == FirmList && typed.size() == 1 && typed.at(0).isLetterOrNumber()
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QStringList texts;
            for (int i = 0; i < FirmList->count(); ++i) texts.append(FirmList->item(i)->text());
            const int row = companies::FindItemByInitial(texts, FirmList->currentRow(), typed.at(0));
            if (row >= 0) FirmList->setCurrentRow(row);
            // Consumed even without a match, otherwise the list's own keyboard search would move
            // the selection as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowCompanyList(QWidget *parent)
{
    TFirmFM form(parent);
    // Closing by Escape gives Rejected (0), which differs from SwitchedResult (6), so the answer
    // is true only after a switch.
    return form.exec() == TFirmFM::SwitchedResult;
}
