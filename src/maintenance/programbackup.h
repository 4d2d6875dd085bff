#pragma once
// Program backup and restore: the program's own files (program file, common tables, list
// templates, report parameters, exports, settings, log, letters and the machine settings file)
// in a backup archive of the kind "PROGRAM". The user store with its password hashes is left
// out. A restore checks the whole archive (kind, program, every name and size) before it writes
// anything; "{win}" names go only to the machine settings file.
//
// API summary
//   TProgramBackup p(identity);          identity as for the data backup (databackup.h)
//   p.BackupProgram(file)                0 / -1 (p.LastError())
//   p.ReadProgramBackupInfo(file)        true: p.BackupDateTime, p.ProgramVersion filled
//   p.RestoreProgram(file)               0 / -1 (failures shown)
//   ProgramItems(cashDeskModule)         the items saved, relative to the data root
#include "maintenance/databackup.h"

#include <QString>
#include <QStringList>

// The program items in their order: files, folders (ending in "\", their files one level
// deep) and "{win}\" names.
QStringList ProgramItems(bool cashDeskModule);

class TProgramBackup {
public:
    explicit TProgramBackup(const TProgramIdentity &program);

    int BackupProgram(const QString &fileName);
    bool ReadProgramBackupInfo(const QString &fileName);
    int RestoreProgram(const QString &fileName);

    QString BackupDateTime;
    QString ProgramVersion;
    QString LastError() const { return m_lastError; }

private:
    TProgramIdentity m_program;
    QString m_lastError;
};
