#pragma once
// The quick menu: a column of flat buttons on the main window, each running one item of the
// main menu. The links are kept by the items' captions (the program settings hold them).
#include "controls/quicklinklist.h"

#include <QFrame>
#include <QList>
#include <QStringList>

class QAction;
class QMenuBar;
class QToolButton;

// A menu item's caption as the quick menu keeps and shows it: without the "&" that marks an
// accelerator letter ("&&" stays one "&").
QString MenuCaption(const QAction *item);

// Every item of a menu bar, depth first in menu order (submenu items follow their submenu).
QList<QAction *> MenuItemsInOrder(const QMenuBar *menuBar);

class TQuickMenu : public QFrame {
    Q_OBJECT
public:
    explicit TQuickMenu(QWidget *parent = nullptr);

    void setMainMenu(QMenuBar *menu) { m_mainMenu = menu; }
    QMenuBar *mainMenu() const { return m_mainMenu; }
    void setMaxLinks(int n) { m_maxLinks = n; }
    int maxLinks() const { return m_maxLinks; }

    // Adds a button for the item; ignored beyond maxLinks and for separators.
    void AddLink(QAction *item);
    void ClearLinks();
    // Links, in order, the first item of the main menu whose caption is exactly each text;
    // texts that match no item are skipped.
    void AddLinksByCaption(const QStringList &captions);
    // Opens the link editor; on save the links are rebuilt from its list. Returns true when saved.
    bool Customize();

    QStringList captions() const { return m_captions; }
    QList<QAction *> linkedItems() const;
    QList<QToolButton *> buttons() const;

    static constexpr int ButtonHeight = 20;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton(QToolButton *button, int number, QAction *item);

    QMenuBar *m_mainMenu = nullptr;
    int m_maxLinks = 5;
    struct Link {
        QToolButton *button;
        QAction *item;
    };
    QList<Link> m_links;
    QStringList m_captions;
};
