/*
 * Pure conversions between typed text, stored settings and list positions, with no state of their
 * own.
 */
#include "app/settingsrules.h"

#include <QtGlobal>

namespace settingsrules {

int StoredSerialLength(int typed) { return qMax(3, typed); }

int StoredAutoBackupDays(int typed) { return qBound(3, typed, 99); }

// " D:\Mentes " becomes "D:/Mentes/", and empty input becomes "/" and so an empty setting. The
// replacement repeats because one pass turns "///" into just "//".
QString StoredBackupFolder(const QString &typed)
{
    QString s = typed.trimmed();
    s.replace(u'\\', u'/');
    s += u'/';
    while (s.contains(QStringLiteral("//"))) s.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (s == u"/") return QString();
    return s.left(255);
}

QString StoredExchangeFolder(const QString &typed) { return StoredText(typed, 250); }

int ChoiceIndex(int value, int count, int fallback)
{
    return value >= 0 && value < count ? value : fallback;
}

QStringList CharSetItems() { return {QStringLiteral("852"), QStringLiteral("CWI")}; }

// The setting may hold more than the item: "cwi-2" finds "CWI". Blank items are passed over, since
// an empty text occurs in every setting.
int CharSetIndex(const QStringList &items, const QString &setting)
{
    const QString s = setting.trimmed().toUpper();
    for (int i = 0; i < items.size(); ++i) {
        const QString item = items.at(i).trimmed().toUpper();
        if (!item.isEmpty() && s.contains(item)) return i;
    }
    return 0;
}

QString StoredCharSet(const QString &item) { return item.trimmed().toUpper().left(10); }

int ExportTargetIndex(int setting) { return setting >= 1 && setting <= 3 ? setting : 0; }

QString StoredText(const QString &typed, int capacity) { return typed.trimmed().left(capacity); }

// Only the change from true to false asks for rights.
int AuthenticateChangeLevel(bool stored, bool wanted)
{
    constexpr int FullRights = 2;   // "3 - Teljes jog"
    return stored && !wanted ? FullRights : 0;
}

} // namespace settingsrules
