/*
 * Holds the fixed caption lists and looks up single captions by code. Each list is built on the
 * first call and then shared by reference until the program ends. Position is meaning here:
 * inserting or reordering an entry would give existing codes another name, so new kinds belong at
 * the end.
 */
#include "shell/nametables.h"

namespace {
// Both bounds are checked because QStringList::at() requires a valid index; -1 or list.size()
// gives an empty string.
QString entry(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}
} // namespace

const QStringList &AccountKindNames()
{
    static const QStringList names{
        QStringLiteral("Egyéb"), QStringLiteral("Vevő"), QStringLiteral("Szállító"),
        QStringLiteral("Pénztár"), QStringLiteral("Bank"), QStringLiteral("Fizetendő ÁFA"),
        QStringLiteral("Levonható ÁFA"), QStringLiteral("ÁFA átvezetés"), QStringLiteral("Alvállalkozó")};
    return names;
}

// Not interchangeable with the account kinds: "Bank" is 2 here but 4 there.
const QStringList &JournalKindNames()
{
    static const QStringList names{
        QStringLiteral("Vevő"), QStringLiteral("Szállító"), QStringLiteral("Bank"),
        QStringLiteral("Pénztár"), QStringLiteral("Vegyes"), QStringLiteral("Nyitó (vegyes)"),
        QStringLiteral("Nyitó (V / Sz)"), QStringLiteral("Záró"), QStringLiteral("Kompenzáló")};
    return names;
}

const QStringList &MonthNames()
{
    static const QStringList names{
        QStringLiteral("Január"), QStringLiteral("Február"), QStringLiteral("Március"),
        QStringLiteral("Április"), QStringLiteral("Május"), QStringLiteral("Június"),
        QStringLiteral("Július"), QStringLiteral("Augusztus"), QStringLiteral("Szeptember"),
        QStringLiteral("Október"), QStringLiteral("November"), QStringLiteral("December")};
    return names;
}

// Lengths differ, "Márc." having five characters and "Jan." four.
const QStringList &MonthShortNames()
{
    static const QStringList names{
        QStringLiteral("Jan."), QStringLiteral("Feb."), QStringLiteral("Márc."),
        QStringLiteral("Ápr."), QStringLiteral("Máj."), QStringLiteral("Jún."),
        QStringLiteral("Júl."), QStringLiteral("Aug."), QStringLiteral("Szep."),
        QStringLiteral("Okt."), QStringLiteral("Nov."), QStringLiteral("Dec.")};
    return names;
}

QString AccountKindName(int kind) { return entry(AccountKindNames(), kind); }
QString JournalKindName(int kind) { return entry(JournalKindNames(), kind); }
// Month 1 reads index 0; month 0 becomes -1 and month 13 becomes 12, both outside the list, so
// both give an empty string.
QString MonthName(int month) { return entry(MonthNames(), month - 1); }
QString MonthShortName(int month) { return entry(MonthShortNames(), month - 1); }
