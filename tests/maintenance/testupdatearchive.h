#pragma once
#include "amswriter.h"

#include <QString>

// The entries of update archives, as the packing tool lays them out.
inline AmsTestEntry amsMarker(qint32 id, const QByteArray &name) { return AmsTestEntry{0, id, name.left(32), {}, name, {}}; }
inline AmsTestEntry amsValue(const QByteArray &key, const QByteArray &text)
{
    return AmsTestEntry{2, 1, key.left(32), {}, key, text};
}
inline AmsTestEntry amsFile(qint32 id, const QByteArray &name, const QByteArray &plain)
{
    AmsTestEntry e{3, id, name.left(32), {}, name, zlibBytes(plain)};
    e.plainSize = quint32(plain.size());
    return e;
}
// The information section (Id 1) of an update of `version` for `productKey`.
inline QList<AmsTestEntry> amsInfoSection(const QString &version, const QByteArray &productKey = "MIROVAN")
{
    return {amsMarker(1, "UPDATEINFO"), amsValue("PROGRAMAZONOSITO", productKey), amsValue("PACKVERSION", "3"),
            amsValue("PACKDATUM", "2026.12.01."), amsValue("PACKTIME", "10:00"), amsValue("PROGRAMNEV", "Mirovan"),
            amsValue("PROGRAMVERZIOSZAM", version.toUtf8())};
}

// A real update archive (of product MIROVAN unless told): the information section, the
// program in the program folder and a list template in "Listak". `damaged`: the list's compressed bytes are
// broken, so its expansion fails after the program was replaced.
inline QByteArray updateArchive(const QString &version, bool damaged, const QByteArray &productKey = "MIROVAN")
{
    QList<AmsTestEntry> entries = amsInfoSection(version, productKey);
    entries << amsMarker(2, ".") << amsFile(2, "Mirovan", QByteArray(3000, 'N')) << amsMarker(3, "Listak")
            << amsFile(3, "Lista1.lst", QByteArray(2000, 'L'));
    if (damaged) entries.last().data.fill('\x55');
    return amsTestVolume(amsTestHeader(1), entries).bytes;
}
