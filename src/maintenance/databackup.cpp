#include "maintenance/databackup.h"

#include "maintenance/routines.h"

QString TProgramIdentity::machineFolder() const { return MachineFolder.isEmpty() ? GetWindowsFolder() : MachineFolder; }

TDataBackup::TDataBackup(const TProgramIdentity &program) : m_program(program) {}

int TDataBackup::BackupData(const QString &) { m_lastError = QStringLiteral("not yet"); return -1; }
bool TDataBackup::ReadBackupInfo(const QString &) { return false; }
int TDataBackup::RestoreData(const QString &) { return -1; }
int TDataBackup::FindCompanyByTaxNumber(const QString &) const { return -1; }
int RunAutomaticBackup(const TProgramIdentity &, const QString &) { return -1; }
