#pragma once
// Data deletion and restoration of the initial state: chosen groups of the company's data (or
// of the common data) taken over again from the program's template, the company's books
// deleted altogether, or the economic-event templates emptied for good.
//
// Every form of it asks for full rights, makes a backup copy of the databases it will change
// beside them first (the online backup, safe while the company is open), and then works in one
// transaction: a template that cannot be read, or a write that fails, leaves everything as it
// was.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDGear;

namespace service {

enum class TDeletionMode { None, Custom, Full, Permanent };

// The items of the company and the common lists, in order.
QStringList CompanyCategoryTitles();
QStringList CommonCategoryTitles();
// The tables of a company category (index of CompanyCategoryTitles); category 0 is the
// company data file, category 9 the cash-desk module's data, which this program keeps none of.
QStringList CompanyCategoryTables(int Category);
QStringList CommonCategoryTables(int Category);

struct TDeletionRequest {
    TDeletionMode mode = TDeletionMode::None;
    QList<int> companyCategories;   // Custom: the checked company items
    QList<int> commonCategories;    // Custom: the checked common items
    bool economicEvents = false;    // Permanent: "Gazdasági események" checked
};

struct TDeletionResult {
    bool done = false;              // something was restored or deleted
    QStringList backups;            // the backup copies made (full paths)
    QString failure;                // why nothing changed
};

// Runs the request on the open company: rights (level 2, message 9905), the question 9993,
// the backups, then one transaction. Mode None does nothing. The message of the end (9702, or
// 9992 with its detail) is the caller's.
TDeletionResult RunDataDeletion(TDGear &Gear, const TDeletionRequest &Request);
// Tests: runs between the backups and the change, where another desk may commit.
extern std::function<void()> DataDeletionAfterBackupHook;

// The backup copy of a database of the connection ("main" or "common") beside it, named
// "<base>-mentes-<yyyyMMdd-hhmmsszzz>.db" only once it is whole (written under the unfinished
// name of unfinishedbackups.h until then); empty (with *Error) when it failed, and then no copy
// is left. BetweenSteps runs between the steps of a large copy.
QString BackupBesideDatabase(TDGear &Gear, const QString &SchemaName, QString *Error = nullptr,
                             const std::function<void()> &BetweenSteps = {});

} // namespace service
