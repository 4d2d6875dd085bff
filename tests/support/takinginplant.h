#pragma once
// What another user swaps in at the worst moment of a save, as the written file is about to
// take its target's name (the save's commit hook: mv::SaveFile::setCommitHook(&TakingInPlant::plant)):
// a link to `theirs` when `kind` is "link", otherwise an entry of that kind (plantEntry), at the
// save's work name when `where` is "work", otherwise at the target. The work file's path the
// save had is kept in `seenWork`.
#include "plantedentries.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

struct TakingInPlant {
    static inline QString where, kind, theirs, seenWork;
    static void plant(const QString &target, const QString &workName)
    {
        seenWork = QFileInfo(target).absolutePath() + u'/' + workName;
        const QString at = where == QLatin1String("work") ? seenWork : target;
        QFile::remove(at);
        if (kind == QLatin1String("link")) QFile::link(theirs, at);
        else plantEntry(at, kind);
    }
};
