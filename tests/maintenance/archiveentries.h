#pragma once
// The file entries of one group of a backup archive, in their order (an error text when the
// archive cannot be read).
#include "maintenance/databackup.h"

#include <QStringList>

inline QStringList archiveFileEntries(const QString &archive, qint32 group)
{
    TMediaStream ms;
    QString error;
    if (!OpenArchiveForReading(ms, archive, &error)) return {error};
    QStringList names;
    while (!ms.EndOfIndex()) {
        TStreamIndexEntry e;
        if (!ms.ReadEntry(true, e)) break;
        if (e.Group == group && e.Kind != mxs::KindSection && e.Kind != mxs::KindValue) names << e.Name;
    }
    return names;
}
