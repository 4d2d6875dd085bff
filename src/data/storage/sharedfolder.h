#pragma once
// What the folder of a database is: a local disk, or a share that other hosts reach too, and
// whether byte locks taken in it reach the other hosts.
//
// The write-ahead log keeps its index in shared memory, which only processes of one host see:
// on a network filesystem every database runs with the rollback journal instead. Sessions, row
// leases and the exclusive mode stand on byte locks of the lock file; a share that keeps its
// locks on the client cannot keep two workstations apart, so such a company opens for this
// program alone, and one whose locks fail altogether opens read-only.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace mvdata {

// The filesystem a folder lies on: the statfs type, and the mount's type name and options as
// the mount table gives them ("nfs4", "rw,vers=4.2,local_lock=none"; empty when unknown).
struct FolderMount {
    quint64 type = 0;
    QString fsName;
    QString options;
};

// The name of a network filesystem for a statfs type ("NFS", "SMB2", ...), empty for a local
// one. The one table of the program's network filesystem types.
QString networkFilesystemName(quint64 statfsType);

// The mount of a folder (the nearest existing folder above a missing one).
FolderMount folderMount(const QString &folder);
// Tests feed the mount of a folder here; the seam answers nothing for a folder it leaves to the
// system. An empty function removes it.
using FolderMountSeam = std::function<std::optional<FolderMount>(const QString &folder)>;
void setFolderMountSeam(FolderMountSeam seam);

// Why locks of this mount stay on this host (an NFS mount without the lock manager, a CIFS
// mount with nobrl, a FUSE share that passes no locks); empty when the mount passes them on
// or keeps them itself.
QString localOnlyLocksReason(const FolderMount &mount);

// The journal of the databases: the write-ahead log, or the rollback journal with which
// several hosts may share the file.
enum class JournalKind { Wal, Rollback };

// The rollback journal forced on every folder: the machine-local setting HalozatiAdatok (for
// shares the detection does not recognise) or the environment variable
// MIROVAN_ROLLBACK_JOURNAL=1.
bool rollbackJournalForced();

// The journal a database in `folder` must run with; `why` receives the reason of the rollback
// journal ("NFS", "machine setting").
JournalKind journalFor(const QString &folder, QString *why = nullptr);

// "wal" or "delete": the value of the journal_mode pragma for a kind.
const char *journalModeName(JournalKind kind);

// The journal a database file was last left in by its header (the write-ahead log when its
// read and write versions are 2). Nothing for a missing or unreadable file.
std::optional<JournalKind> storedJournal(const QString &databasePath);

} // namespace mvdata
