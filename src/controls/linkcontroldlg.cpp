#include "controls/linkcontroldlg.h"

#include "controls/quickmenu.h"
#include "shell/ui/formhelpers.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int ActionRole = Qt::UserRole + 1;

void addNodes(QTreeWidgetItem *parent, QTreeWidget *tree, const QList<QAction *> &actions)
{
    for (QAction *a : actions) {
        if (a->isSeparator()) continue;
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, MenuCaption(a));
        node->setData(0, ActionRole, QVariant::fromValue(static_cast<QObject *>(a)));
        if (QMenu *sub = a->menu()) addNodes(node, tree, sub->actions());
    }
}

QPushButton *actionButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

TLinkControlDlg::TLinkControlDlg(int maxLinks, QMenuBar *menu, const QList<QAction *> &currentLinks,
                                 QWidget *parent)
    : QDialog(parent), m_links(maxLinks)
{
    setWindowTitle(QStringLiteral("  [  Gyorsmenü elemei  ]  "));
    setObjectName(QStringLiteral("LinkControlDlg"));

    m_menuTree = new QTreeWidget(this);
    m_menuTree->setObjectName(QStringLiteral("MenuTree"));
    m_menuTree->setHeaderHidden(true);
    m_menuTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_linkList = new QListWidget(this);
    m_linkList->setObjectName(QStringLiteral("GyorsMenuLista"));
    m_linkList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *addB = actionButton(QStringLiteral("Hozzáad  [Ins]"), this);
    auto *delB = actionButton(QStringLiteral("Elvesz  [Del]"), this);
    auto *upB = actionButton(QStringLiteral("Feljebb  [Ctrl+Fel]"), this);
    auto *downB = actionButton(QStringLiteral("Lejjebb  [Ctrl+Le]"), this);
    auto *saveB = actionButton(QStringLiteral("Mentés  [PgDn]"), this);
    auto *exitB = actionButton(QStringLiteral("Kilépés  [Esc]"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("A menü elemei :"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("A gyorsmenü sorai :"), this), 0, 2);
    grid->addWidget(m_menuTree, 1, 0);
    auto *mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(addB);
    mid->addWidget(delB);
    mid->addWidget(upB);
    mid->addWidget(downB);
    mid->addStretch();
    grid->addLayout(mid, 1, 1);
    grid->addWidget(m_linkList, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveB);
    buttons->addWidget(exitB);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    resize(640, 420);

    BindFormKey(this, QKeySequence(Qt::Key_Insert), addB, [this] { addLink(); });
    BindFormKey(this, QKeySequence(Qt::Key_Delete), delB, [this] { removeLink(); });
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::Key_Up), upB, [this] { moveUp(); });
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::Key_Down), downB, [this] { moveDown(); });
    BindStoreAndExitKeys(this, saveB, [this] { accept(); }, exitB);

    fillTree(menu);
    for (QAction *a : currentLinks) m_links.add(MenuCaption(a), a, false);
    refreshList(m_links.count() > 0 ? 0 : -1);
    m_menuTree->installEventFilter(this);
    m_menuTree->setFocus();
}

void TLinkControlDlg::fillTree(QMenuBar *menu)
{
    m_menuTree->clear();
    if (menu) addNodes(nullptr, m_menuTree, menu->actions());
    if (m_menuTree->topLevelItemCount() > 0) m_menuTree->setCurrentItem(m_menuTree->topLevelItem(0));
}

QAction *TLinkControlDlg::itemOf(QTreeWidgetItem *node) const
{
    return node ? qobject_cast<QAction *>(node->data(0, ActionRole).value<QObject *>()) : nullptr;
}

void TLinkControlDlg::refreshList(int select)
{
    m_linkList->clear();
    m_linkList->addItems(m_links.texts());
    if (select >= 0 && select < m_linkList->count()) m_linkList->setCurrentRow(select);
}

void TLinkControlDlg::addLink()
{
    QTreeWidgetItem *node = m_menuTree->currentItem();
    if (node && m_links.add(node->text(0), itemOf(node), node->childCount() > 0))
        refreshList(m_links.count() - 1);
    m_menuTree->setFocus();
}

void TLinkControlDlg::removeLink()
{
    const int row = m_linkList->currentRow();
    if (row >= 0) {
        m_links.remove(row);
        refreshList(qMin(row, m_links.count() - 1));
    }
    m_linkList->setFocus();
}

void TLinkControlDlg::moveUp()
{
    refreshList(m_links.moveUp(m_linkList->currentRow()));
}

void TLinkControlDlg::moveDown()
{
    refreshList(m_links.moveDown(m_linkList->currentRow()));
}

bool TLinkControlDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Enter or Space on a submenu opens or closes it.
    if (watched == m_menuTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            QTreeWidgetItem *node = m_menuTree->currentItem();
            if (node && node->childCount() > 0) {
                node->setExpanded(!node->isExpanded());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
