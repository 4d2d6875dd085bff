#include "controls/quicklinklist.h"

#include <QStringList>

QStringList QuickLinkList::texts() const
{
    QStringList out;
    for (const Entry &e : m_entries) out.append(e.text);
    return out;
}

bool QuickLinkList::canAdd(const QString &text, bool hasChildren) const
{
    if (hasChildren || count() >= m_maxLinks) return false;
    for (const Entry &e : m_entries)
        if (e.text == text) return false;
    return true;
}

bool QuickLinkList::add(const QString &text, QAction *item, bool hasChildren)
{
    if (!canAdd(text, hasChildren)) return false;
    m_entries.append(Entry{text, item});
    return true;
}

void QuickLinkList::remove(int index)
{
    if (index >= 0 && index < count()) m_entries.removeAt(index);
}

int QuickLinkList::moveUp(int index)
{
    if (index <= 0 || index >= count()) return index;
    m_entries.swapItemsAt(index, index - 1);
    return index - 1;
}

int QuickLinkList::moveDown(int index)
{
    if (index < 0 || index >= count() - 1) return index;
    m_entries.swapItemsAt(index, index + 1);
    return index + 1;
}

QString FitCaption(const QString &caption, int buttonWidth,
                   const std::function<int(const QString &)> &textWidth)
{
    const int room = buttonWidth - 4;
    if (buttonWidth <= 20 || textWidth(caption) <= room) return caption;
    const QString dots = QStringLiteral("...");
    QString s = caption;
    while (!s.isEmpty() && textWidth(s + dots) > room) s.chop(1);
    return s + dots;
}
