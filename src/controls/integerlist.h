#pragma once
// A small growable list of integers, and a component that owns one so a form can carry it
// (visible/hidden field lists of the list maker, code lists of the statement forms).
#include <QList>
#include <QObject>

#include <stdexcept>

// Raised for an index outside 0..Count-1; the text is the one the user sees.
class IntegerListIndexError : public std::out_of_range {
public:
    IntegerListIndexError();
};

class TIntegerList {
public:
    TIntegerList() = default;

    // Item access; an index outside 0..Count()-1 raises IntegerListIndexError ("Érvénytelen index").
    void SetItem(int index, int value);
    int GetItem(int index) const;
    int Count() const { return int(m_items.size()); }
    // Zeroes every item, then empties the list.
    void Clear();
    // Appends; returns the new item's index.
    int Add(int value);
    // Appends every item of another list, in order.
    void AddList(const TIntegerList &other);
    // Removes one item; later items move down one place.
    void Delete(int index);
    // Index of the first equal item, -1 when absent.
    int IndexOf(int value) const;

    const QList<int> &items() const { return m_items; }

private:
    void checkIndex(int index) const;
    QList<int> m_items;
};

// Owns one TIntegerList for the lifetime of the object.
class TIntegerListComponent : public QObject {
    Q_OBJECT
public:
    explicit TIntegerListComponent(QObject *owner = nullptr) : QObject(owner) {}
    TIntegerList &list() { return m_list; }
    const TIntegerList &list() const { return m_list; }

private:
    TIntegerList m_list;
};
