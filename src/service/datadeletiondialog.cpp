/*
 * Builds the deletion dialog, turns its widgets into a TDeletionRequest and reports how the run
 * ended. The constructor fills the check lists from the category titles, so a row number doubles
 * as the category index that RunDataDeletion expects. Delete() reads the widgets through
 * request(), hands the result to RunDataDeletion and keeps the outcome in m_result, which the
 * caller can still read after the dialog closes. Nothing here touches the database itself; rights,
 * the confirming question and the backups belong to the run.
 */
#include "service/datadeletiondialog.h"

#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace service;

namespace {

// Rows are added in the order of items and never sorted, which keeps row i equal to category i.
QListWidget *checkList(const QStringList &items, QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A double click anywhere on a row flips its check mark. The signal can also come for a
    // disabled row, hence the test of the flag. The list is the connection's context, so the
    // connection ends with it.
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [](QListWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEnabled) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    return list;
}

// Returns ascending row numbers, ready to use as category indexes: with "Partnerek" and "ÁFA
// típusok" checked in the company list the result is {1, 3}, which CompanyCategoryTables maps to
// PartnerTorzs and AFATipusok. A disabled row is left out even if its box is checked.
QList<int> checkedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked && (list->item(i)->flags() & Qt::ItemIsEnabled)) rows << i;
    return rows;
}

} // namespace

TExclusiveAdatTorlesDlg::TExclusiveAdatTorlesDlg(TDGear &Gear, QWidget *parent) : QDialog(parent), m_gear(Gear)
{
    setWindowTitle(QStringLiteral("  [  Adatváltozások törlése, kiindulási állapot visszaállítása  ]"));
    auto *modes = new QGroupBox(QStringLiteral("-=[  Adatok helyreállításának, módosítások törlésének módjai  ]=-"), this);
    m_none = new QRadioButton(QStringLiteral("Nincs törlés, minden adat megmarad"), modes);
    m_custom = new QRadioButton(QStringLiteral("A bejelölt adatok törlése, program alapadatok átvétele"), modes);
    m_full = new QRadioButton(QStringLiteral("Aktuális könyvelés adatainak teljes törlése"), modes);
    m_permanentMode = new QRadioButton(QStringLiteral("Meghatározott adatok végleges törlése"), modes);
    // The four buttons share one parent, so Qt keeps them mutually exclusive. With this one
    // preselected, F8 in an untouched dialog deletes nothing.
    m_none->setChecked(true);
    auto *modeLayout = new QVBoxLayout(modes);
    for (QRadioButton *b : {m_none, m_custom, m_full, m_permanentMode}) modeLayout->addWidget(b);

    m_company = checkList(CompanyCategoryTitles(), this, "List_CegAdatok");
    // The cash-desk group can be chosen only when the cash-desk program runs as a module.
    if (!appContext().cashDeskIsModule) m_company->item(9)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    m_common = checkList(CommonCategoryTitles(), this, "List_KozosAdatok");
    m_permanent = checkList({QStringLiteral("Gazdasági események")}, this, "CegAdatokTorlesCLB");
    auto *warning = new QLabel(QStringLiteral("A közös programadatok alaphelyzetre állítása az összes céget érinti!  A közös adatok "
                                              "módosításait csak akkor módosítsa, hogyha teljesen biztos a dolgában! "),
                               this);
    warning->setWordWrap(true);
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Céghez kapcsolódó adatok :"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Közös programadatok :"), this), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Céghez kapcsolódó adatok :"), this), 0, 2);
    lists->addWidget(m_company, 1, 0);
    lists->addWidget(m_common, 1, 1);
    lists->addWidget(m_permanent, 1, 2);
    lists->addWidget(warning, 2, 1);

    QPushButton *del = KeyButton(this, QStringLiteral("Törlés  [F8]"), "AC_Delete");
    QPushButton *exit = KeyButton(this, QStringLiteral("Kilépés  [ESC]"), "AC_Exit");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(del);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(modes);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    BindFormKey(this, Qt::Key_F8, del, [this] { Delete(); });
    BindFormKey(this, Qt::Key_Escape, exit, [this] { reject(); });
    auto *keys = new TBiDirKeys(this);
    keys->attachAll(modes);
    CenterOnScreen(this);
}

QRadioButton *TExclusiveAdatTorlesDlg::modeButton(TDeletionMode mode) const
{
    switch (mode) {
    case TDeletionMode::Custom: return m_custom;
    case TDeletionMode::Full: return m_full;
    case TDeletionMode::Permanent: return m_permanentMode;
    default: return m_none;
    }
}

// The lists are read whatever the mode is; RunDataDeletion looks at the categories only in Custom
// mode and at economicEvents only in Permanent mode, so marks left in the other lists have no
// effect.
TDeletionRequest TExclusiveAdatTorlesDlg::request() const
{
    TDeletionRequest r;
    r.mode = m_custom->isChecked() ? TDeletionMode::Custom
             : m_full->isChecked() ? TDeletionMode::Full
             : m_permanentMode->isChecked() ? TDeletionMode::Permanent
                                            : TDeletionMode::None;
    r.companyCategories = checkedRows(m_company);
    r.commonCategories = checkedRows(m_common);
    // The list has a single row, so any checked row means the economic events.
    r.economicEvents = !checkedRows(m_permanent).isEmpty();
    return r;
}

void TExclusiveAdatTorlesDlg::Delete()
{
    const TDeletionRequest r = request();
    m_result = RunDataDeletion(m_gear, r);
    // A finished Permanent run closes without a message, and so does a run that ended with no
    // failure text, such as mode None or a declined question.
    if (m_result.done && r.mode != TDeletionMode::Permanent) {
        ShowMessageNo(9702);
    } else if (!m_result.done && !m_result.failure.isEmpty()) {
        // A template that could not be taken over names the folder it belongs to.
        if (m_result.failure.startsWith(u'(')) ShowMessageNo(9992, m_result.failure);
        else ShowError(m_result.failure, QStringLiteral("Hibaüzenet"));
    }
    // The dialog closes with Accepted after a failure or a refusal too; whether anything was
    // deleted is told by result().done, not by the dialog code.
    accept();
}
