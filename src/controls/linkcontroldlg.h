#pragma once
// The quick menu's link editor: the whole main menu as a tree on the left, the chosen links on
// the right. Ins adds the selected command, Del removes a link, Ctrl+Up/Down reorder, PgDn saves.
#include "controls/quicklinklist.h"

#include <QDialog>

class QAction;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;
class QListWidget;

class TLinkControlDlg : public QDialog {
    Q_OBJECT
public:
    TLinkControlDlg(int maxLinks, QMenuBar *menu, const QList<QAction *> &currentLinks,
                    QWidget *parent = nullptr);

    QTreeWidget *menuTree() const { return m_menuTree; }
    QListWidget *linkList() const { return m_linkList; }
    // The links as the editor holds them, in order.
    const QuickLinkList &links() const { return m_links; }
    QStringList linkTexts() const { return m_links.texts(); }

public slots:
    void addLink();
    void removeLink();
    void moveUp();
    void moveDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillTree(QMenuBar *menu);
    void refreshList(int select);
    QAction *itemOf(QTreeWidgetItem *node) const;

    QuickLinkList m_links;
    QTreeWidget *m_menuTree;
    QListWidget *m_linkList;
};
