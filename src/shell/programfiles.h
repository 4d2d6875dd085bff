/*
 * Gives the whole program one shared constant for each name, since inline lets many sources
 * include these definitions without clashing. The values are relative, so a caller puts the root
 * or company folder in front. No code runs here beyond creating the strings.
 */
#pragma once
// Program-wide names: the program title, the files and folders the program keeps under its
// data root and in each company folder. Folder names end with "/".
#include <QString>

namespace progfiles {

// Caption of message boxes and the login window.
inline const QString ProgramTitle = QStringLiteral("Mirovan - Kettős könyvvitel");

// These are names on disk: after a change the program looks for the new name, and a file stored
// under the old one is left behind.
inline const QString SettingsFile = QStringLiteral("MirovanConfig.cfg");
inline const QString MachineSettingsFile = QStringLiteral("MirovanGepConfig.cfg");
inline const QString UserStoreFile = QStringLiteral("MirovanBindery.cfg");
inline const QString UserConfigFile = QStringLiteral("UserConfig.ini");
inline const QString CompanyDataFile = QStringLiteral("CegAdatok.cfg");
inline const QString HelpFile = QStringLiteral("Mirovan.hlp");
// Has neither an extension nor a closing slash, unlike the names around it.
inline const QString MaintenanceProgram = QStringLiteral("Quorvel");
inline const QString ChangeLogIndex = QStringLiteral("Valtozasok.ver");
inline const QString VatReturnRowsFile = QStringLiteral("AFABevallasok.txt");
inline const QString SubmissionMappingFile = QStringLiteral("AbevAtad.ini");

// The slash is part of the value: TemplateCompanyFolder + CompanyDataFile gives
// "Alap/CegAdatok.cfg", and a caller adding its own would double it.
inline const QString ChangeLogFolder = QStringLiteral("Valtozasok/");
inline const QString TemplateCompanyFolder = QStringLiteral("Alap/");
inline const QString CommonTablesFolder = QStringLiteral("Dat000K/");
inline const QString NotesFolder = QStringLiteral("Jegyzetek/");
inline const QString PluginFolder = QStringLiteral("Plugin/");
inline const QString ExportFolder = QStringLiteral("Export/");
inline const QString ListTemplatesFolder = QStringLiteral("Listak/");
inline const QString VatStatementsFolder = QStringLiteral("AFAListak/");
inline const QString BackupFolder = QStringLiteral("Mentes/");
inline const QString LetterTemplatesFolder = QStringLiteral("Levelek/");
inline const QString SavedListsFolder = QStringLiteral("ListaMentesek/");
inline const QString UserDocumentsFolder = QStringLiteral("ESzDokumentumok/");
inline const QString ReportParametersFolder = QStringLiteral("Parameterek/");
inline const QString CashDeskExchangeFolder = QStringLiteral("Feladas/");
inline const QString FixedAssetProgramFolder = QStringLiteral("Valcroft/");
inline const QString InvoicingProgramFolder = QStringLiteral("Trennick/");

} // namespace progfiles
