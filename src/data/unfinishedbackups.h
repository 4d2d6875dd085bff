#pragma once
// Backup copies written beside a database are made under a name of their own and given their
// real name only when whole, so a copy cut short (the program stopped during it) never passes
// for a backup. The copy's lock file, held while it is written, tells a copy under way from
// one left behind; the next opening of a company removes those left behind.
#include <QString>

namespace mvdata {

// The name a backup copy to be named FinalPath is written under ("<FinalPath without .db>.felkesz").
QString UnfinishedBackupPath(const QString &FinalPath);
// The lock file held while that copy is written.
QString UnfinishedBackupLockPath(const QString &UnfinishedPath);
// Removes from Folder the unfinished backup copies nobody is writing: plain files named as
// UnfinishedBackupPath names them ("<base>-mentes-<yyyyMMdd-hhmmsszzz>.felkesz") whose lock no
// running program holds, with their lock files and the database engine's journal files of
// them. Nothing else is touched. The number removed.
int RemoveUnfinishedBackups(const QString &Folder);

} // namespace mvdata
