#include "data/unfinishedbackups.h"

#include "platform/folderhandle.h"
#include "platform/userfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace mvdata {

namespace {
const QString Suffix = QStringLiteral(".felkesz");
}

QString UnfinishedBackupPath(const QString &FinalPath)
{
    const QString base = FinalPath.endsWith(QStringLiteral(".db")) ? FinalPath.chopped(3) : FinalPath;
    return base + Suffix;
}

QString UnfinishedBackupLockPath(const QString &UnfinishedPath) { return UnfinishedPath + QStringLiteral(".lock"); }

int RemoveUnfinishedBackups(const QString &Folder)
{
    // Only the names this program gives its own unfinished copies.
    static const QRegularExpression own(QStringLiteral("^.+-mentes-\\d{8}-\\d{9}\\.felkesz$"));
    const QDir dir(Folder);
    int removed = 0;
    for (const QString &name : dir.entryList({QStringLiteral("*-mentes-*") + Suffix}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!own.match(name).hasMatch()) continue;
        const QString path = dir.filePath(name);
        // A plain file only (a link or a pipe of that name is not this program's copy), and a
        // lock that is a plain file or missing: a pipe there would block the probe.
        if (mv::entryKind(path) != mv::EntryKind::File) continue;
        const QString lockPath = UnfinishedBackupLockPath(path);
        const mv::EntryKind lockKind = mv::entryKind(lockPath);
        if (lockKind != mv::EntryKind::File && lockKind != mv::EntryKind::Missing) continue;
        mv::UserLock probe(lockPath);
        if (!probe.tryLock(0)) continue;   // being written now (only a program that has ended frees it)
        // The database engine's own files of the copy go with it.
        mv::FolderHandle folder;
        if (!folder.open(dir.absolutePath(), false, nullptr)) break;
        for (const char *own : {"-journal", "-wal", "-shm"})
            if (folder.kindOf(name + QLatin1String(own)) == mv::EntryKind::File) folder.remove(name + QLatin1String(own), nullptr);
        if (folder.kindOf(name) == mv::EntryKind::File && folder.remove(name, nullptr)) ++removed;
        probe.unlock();
    }
    return removed;
}

} // namespace mvdata
