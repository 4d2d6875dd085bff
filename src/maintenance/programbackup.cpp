#include "maintenance/programbackup.h"

TProgramBackup::TProgramBackup(const TProgramIdentity &program) : m_program(program) {}
int TProgramBackup::BackupProgram(const QString &) { return -1; }
bool TProgramBackup::ReadProgramBackupInfo(const QString &) { return false; }
int TProgramBackup::RestoreProgram(const QString &) { return -1; }
