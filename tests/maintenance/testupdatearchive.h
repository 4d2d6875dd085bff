#pragma once
#include "amswriter.h"

#include <QString>

// A real update archive (of product MIROVAN unless told): the information section, the
// program in the program folder and a list template in "Listak". `damaged`: the list's compressed bytes are
// broken, so its expansion fails after the program was replaced.
inline QByteArray updateArchive(const QString &version, bool damaged, const QByteArray &productKey = "MIROVAN")
{
    auto marker = [](qint32 id, const QByteArray &name) { return AmsTestEntry{0, id, name.left(32), {}, name, {}}; };
    auto value = [](const QByteArray &key, const QByteArray &text) { return AmsTestEntry{2, 1, key.left(32), {}, key, text}; };
    auto file = [](qint32 id, const QByteArray &name, const QByteArray &plain) {
        AmsTestEntry e{3, id, name.left(32), {}, name, zlibBytes(plain)};
        e.plainSize = quint32(plain.size());
        return e;
    };
    QList<AmsTestEntry> entries = {
        marker(1, "UPDATEINFO"), value("PROGRAMAZONOSITO", productKey), value("PACKVERSION", "3"),
        value("PACKDATUM", "2026.12.01."), value("PACKTIME", "10:00"), value("PROGRAMNEV", "Mirovan"),
        value("PROGRAMVERZIOSZAM", version.toUtf8()),
        marker(2, "."), file(2, "Mirovan", QByteArray(3000, 'N')),
        marker(3, "Listak"), file(3, "Lista1.lst", QByteArray(2000, 'L'))};
    if (damaged) entries.last().data.fill('\x55');
    return amsTestVolume(amsTestHeader(1), entries).bytes;
}

