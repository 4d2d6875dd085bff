#include "controls/integerlist.h"

IntegerListIndexError::IntegerListIndexError()
    : std::out_of_range("Érvénytelen index")
{
}

void TIntegerList::checkIndex(int index) const
{
    if (index < 0 || index >= Count()) throw IntegerListIndexError();
}

void TIntegerList::SetItem(int index, int value)
{
    checkIndex(index);
    m_items[index] = value;
}

int TIntegerList::GetItem(int index) const
{
    checkIndex(index);
    return m_items.at(index);
}

void TIntegerList::Clear()
{
    m_items.fill(0);
    m_items.clear();
}

int TIntegerList::Add(int value)
{
    m_items.append(value);
    return Count() - 1;
}

void TIntegerList::AddList(const TIntegerList &other)
{
    // Copy first: adding a list to itself must not read what it appends.
    const QList<int> items = other.m_items;
    m_items.append(items);
}

void TIntegerList::Delete(int index)
{
    checkIndex(index);
    m_items.removeAt(index);
}

int TIntegerList::IndexOf(int value) const
{
    return int(m_items.indexOf(value));
}
