#pragma once
// The companies under the data root: finding their folders, the list the company form shows,
// the number of a new company, creating one from the template company (optionally taking
// master data over from another company), and switching the program to another company.
#include <QList>
#include <QString>
#include <QStringList>

namespace companies {

inline constexpr int MaxCompanyNumber = 999;
// The scan stops after this many missing numbers in a row.
inline constexpr int ScanGap = 10;

// "Dat007/" for 7.
QString CompanyFolder(int number);

// Numbers of the company folders under root, ascending: 1, 2, ... while no more than ScanGap
// numbers in a row are missing after the last folder found (or after the start).
QList<int> ScanCompanyNumbers(const QString &root);

// A tax number in the 8-1-2 grouping; an empty one shows as "00000000-0-00".
QString FormatTaxNumber(const QString &taxNumber);

// "[007] Name  (Adószám: 12345678-9-01)", the no-name text, or the damaged-folder text.
QString CompanyItemText(int number, bool loaded, const QString &name, const QString &taxNumber);

struct CompanyItem {
    int number = 0;
    QString text;
};
// The company list: every folder found, with its name and tax number, ordered by the text
// after the number prefix (trimmed, upper case); equal texts keep their number order.
QList<CompanyItem> ReadCompanyList(const QString &root);

// The item whose first five characters hold "[nnn]"; -1 when none.
int FindItemOfNumber(const QStringList &texts, int number);
// The number an item stands for (its characters 2-4); 1 when they are not a number.
int NumberOfItemText(const QString &text);
// After `current`, the first item whose name (text after the number prefix) begins with
// `ch` (case-insensitive), wrapping to the top; -1 when none.
int FindItemByInitial(const QStringList &texts, int current, QChar ch);

// The lowest number from 1 whose folder does not exist (after what killed creations left is
// finished or removed); 0 when all 999 are taken.
int NextFreeCompanyNumber(const QString &root);

// Master data a new company may take over from another one: the captions of the categories,
// and the tables each stands for.
QStringList CategoryNames();
QStringList CategoryTables(int category);

// Creates a company from the template company in the folder of the first free number from
// firstNumber on (a number whose folder another program made meanwhile is passed over) and,
// when templateNumber is not 0, copies the tables of `categories` from that company into it.
// Shows message 8101 on a failure and 8103 on success. Returns the number of the company made,
// 0 when none was made (nothing of it is left behind), also when the user's level does not
// reach a new company (9905 shown before anything is made).
int CreateCompany(const QString &root, int firstNumber, int templateNumber, const QList<int> &categories);

// Replaces the rows of `tables` in the company of toFolder with those of the company of
// fromFolder (full paths ending in "/"), all in one transaction. A work table (built by each
// session at opening) is passed over; a table the new company lacks is made first; one the
// template lacks keeps the new company's rows and is named in *notInTemplate. False (nothing
// changed) when a table cannot be copied; *failedTable names it (the database file when the
// template's database is refused, *why then saying what stands where).
bool CopyCompanyTables(const QString &fromFolder, const QString &toFolder, const QStringList &tables,
                       QString *failedTable = nullptr, QStringList *notInTemplate = nullptr, QString *why = nullptr);

enum class SwitchResult {
    Switched,      // the chosen company is open
    KeptPrevious,  // it did not open; the company open before is open again
    NoneOpen       // it did not open, and neither did the previous one
};
// Closes the open company and opens the one of `number` (upgrades run). When that fails,
// message 9991 names the folder, the previous company is opened again and the remembered
// last company stays as it was.
SwitchResult SwitchCompany(int number);

} // namespace companies
