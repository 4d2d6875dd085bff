#pragma once
// Structure and data upgrades of a company.
//
// Structure: numbered migrations per database (company, common), recorded in the database's
// user_version. Each migration runs in its own transaction together with the version it
// reaches, so a failed one leaves the database as it was and is tried again next time.
//
// Data: the data-version steps compare the company's recorded data version (kept in the
// database beside the data it describes, and mirrored into CegAdatok.cfg) with the
// program's; each step runs in its own transaction that also records the version it
// reaches, so a step that failed is tried again at the next opening.
#include <QString>

namespace schema { enum class Location; }
namespace mvdata { class CompanyDatabase; }

namespace upgrade {

// Identifies the program's databases (PRAGMA application_id).
constexpr int ApplicationId = 0x4d69726f;

// The newest migration of a database kind.
int latestSchemaVersion(schema::Location location);
// The database's recorded migration number (0 for a new, empty database).
int schemaVersion(mvdata::CompanyDatabase &db, const QString &schemaName);

// Runs the migrations the database lacks, up to `upTo` (-1: all). False with *error when
// one failed (that one and the later ones are not recorded).
bool migrate(mvdata::CompanyDatabase &db, const QString &schemaName, schema::Location location,
             int upTo = -1, QString *error = nullptr);

// Creates a new database file with the tables of a location, migrated up to `upTo` (-1: all).
// Used by the template build and by tests that need an older structure.
bool createDatabase(const QString &path, schema::Location location, int upTo = -1, QString *error = nullptr);

// The data version recorded in the company database (empty when none is), and its build.
QString storedDataVersion(mvdata::CompanyDatabase &db, int *build = nullptr);
// Records the data version in the company database (inside the caller's transaction).
bool storeDataVersion(mvdata::CompanyDatabase &db, const QString &version, int build);

// Versions compare as plain text, character by character, as they have always been stored.
int compareDataVersions(const QString &a, const QString &b);

// One data-version step: when it is due, the version it records, and its event note.
struct DataStep {
    enum class Note {
        None,         // no note
        BeforeWork,   // the note names the version the data had before the step
        AfterWork     // the note names the version the step recorded (plus the suffix)
    };
    int number;             // 1, 2, ... in running order
    QString dueUpTo;        // due while the stored version is below this one ...
    bool alsoWhenEqual;     // ... or equal to it
    bool againForOlderBuild;// also due at dueUpTo when the stored build is older than the program's
    QString reaches;        // the version recorded afterwards
    Note note;
    QString noteSuffix;
};
// The steps in running order.
const QList<DataStep> &dataSteps();
// The base rates of the earlier templates corrected to the central bank's decisions by the data
// step that records `version`, in the open company: only a row still as the template shipped it
// changes (a row the user entered or changed is kept); false on a database failure.
bool correctBaseRates(mvdata::CompanyDatabase &db, const QString &version);
// Whether a step is due for the data version (and its build) the company has at that moment.
bool dataStepDue(const DataStep &step, const QString &stored, int storedBuild, int programBuild);
// The numbers of the steps that run, in order, for a company of that stored version and
// build: each step that runs raises the version the later ones see.
QList<int> dueDataSteps(QString stored, int storedBuild, int programBuild);

// Adds to the common postal-code and country tables of `db` ("common") the rows of the shipped
// common tables in the database file `shippedPath` that they lack, in the caller's
// transaction. A country is added when its code is missing. A postal code's shipped places
// are added when every place the table holds for that code is a shipped one; a code with a
// place of the user's own (added or changed) is left as it is. Nothing is changed or removed.
// A missing shipped file adds nothing. False with *error when a read or write fails.
bool fillCommonReferenceRows(mvdata::CompanyDatabase &db, const QString &shippedPath, QString *error = nullptr);

} // namespace upgrade
