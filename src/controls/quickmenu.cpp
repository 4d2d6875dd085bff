#include "controls/quickmenu.h"
#include "controls/linkcontroldlg.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {
void collect(const QList<QAction *> &actions, QList<QAction *> &out)
{
    for (QAction *a : actions) {
        if (a->isSeparator()) continue;
        out.append(a);
        if (QMenu *sub = a->menu()) collect(sub->actions(), out);
    }
}
} // namespace

QString MenuCaption(const QAction *item)
{
    const QString text = item ? item->text() : QString();
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

QList<QAction *> MenuItemsInOrder(const QMenuBar *menuBar)
{
    QList<QAction *> out;
    if (menuBar) collect(menuBar->actions(), out);
    return out;
}

TQuickMenu::TQuickMenu(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void TQuickMenu::AddLink(QAction *item)
{
    if (!item || m_links.size() >= m_maxLinks) return;
    if (item->isSeparator() || MenuCaption(item) == u"-") return;
    auto *button = new QToolButton(this);
    const int number = int(m_links.size()) + 1;
    button->setObjectName(QStringLiteral("QuickButton%1").arg(number));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    m_links.append(Link{button, item});
    m_captions.append(MenuCaption(item));
    placeButton(button, number, item);
    // The button runs the menu item as if it had been chosen from the menu.
    connect(button, &QToolButton::clicked, item, [item] {
        if (item->isEnabled()) item->trigger();
    });
    button->show();
}

void TQuickMenu::placeButton(QToolButton *button, int number, QAction *item)
{
    const int width = contentsRect().width() - 4;
    button->setGeometry(2, (number - 1) * (ButtonHeight + 2) + 2, width, ButtonHeight);
    const QFontMetrics fm = button->fontMetrics();
    button->setText(FitCaption(MenuCaption(item), width,
                               [&fm](const QString &s) { return fm.horizontalAdvance(s); }));
    button->setToolTip(MenuCaption(item));
    button->setEnabled(item->isEnabled());
}

void TQuickMenu::ClearLinks()
{
    for (const Link &l : m_links) delete l.button;
    m_links.clear();
    m_captions.clear();
}

void TQuickMenu::AddLinksByCaption(const QStringList &captions)
{
    const QList<QAction *> items = MenuItemsInOrder(m_mainMenu);
    for (const QString &caption : captions) {
        for (QAction *a : items) {
            if (MenuCaption(a) == caption) {
                AddLink(a);
                break;
            }
        }
    }
}

bool TQuickMenu::Customize()
{
    TLinkControlDlg dlg(m_maxLinks, m_mainMenu, linkedItems(), window());
    if (dlg.exec() != QDialog::Accepted) return false;
    ClearLinks();
    AddLinksByCaption(dlg.linkTexts());
    return true;
}

QList<QAction *> TQuickMenu::linkedItems() const
{
    QList<QAction *> out;
    for (const Link &l : m_links) out.append(l.item);
    return out;
}

QList<QToolButton *> TQuickMenu::buttons() const
{
    QList<QToolButton *> out;
    for (const Link &l : m_links) out.append(l.button);
    return out;
}

void TQuickMenu::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    for (int i = 0; i < m_links.size(); ++i) placeButton(m_links[i].button, i + 1, m_links[i].item);
}
