#pragma once
// The rules of the quick menu's link list, apart from any widget: which menu commands may be
// linked, their order, and how a caption is shortened to fit its button.
#include <QList>
#include <QString>

#include <functional>

class QAction;

class QuickLinkList {
public:
    struct Entry {
        QString text;
        QAction *item = nullptr;
    };

    explicit QuickLinkList(int maxLinks) : m_maxLinks(maxLinks) {}

    int maxLinks() const { return m_maxLinks; }
    int count() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    QStringList texts() const;

    // A command (no sub-items) may be added while there is room and no entry has its text.
    bool canAdd(const QString &text, bool hasChildren) const;
    bool add(const QString &text, QAction *item, bool hasChildren);
    void remove(int index);
    // Swaps the entry with its neighbour; returns the entry's new index (unchanged at the ends
    // or for an invalid index).
    int moveUp(int index);
    int moveDown(int index);
    void clear() { m_entries.clear(); }

private:
    int m_maxLinks;
    QList<Entry> m_entries;
};

// The caption as a button of `buttonWidth` pixels shows it: unchanged when it fits into the
// width minus 4 (or the button is 20 pixels or narrower); otherwise characters are dropped from
// the end until the rest followed by "..." fits, and "..." is appended.
QString FitCaption(const QString &caption, int buttonWidth,
                   const std::function<int(const QString &)> &textWidth);
