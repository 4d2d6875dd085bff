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

} // namespace upgrade
