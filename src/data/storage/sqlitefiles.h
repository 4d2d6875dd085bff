#pragma once
// SQLite opens a database's companion files (its rollback journal, its write-ahead log, the
// log's shared-memory index, the journal of a transaction over several databases) by name
// whenever it needs them, long after the company was opened and its folder looked at. In a
// folder other users write to, whatever stands at such a name then decides what happens: a
// pipe holds the program in open() for ever (SIGTERM with it), a device or a folder is read or
// written as the database's own.
//
// The program's file layer, put over SQLite's own as the default of the process, opens every
// file SQLite asks for without following a link and without waiting, and takes nothing but a
// plain file: anything else is refused with SQLITE_CANTOPEN (SQLITE_IOERR_SHMOPEN for the
// index) and the refusal, naming the file and what stands there, is kept for the error the
// user is shown (takeSqliteFileRefusal).
//
// The journals and the log are opened by this layer itself and handed to SQLite as open
// files, so nothing can be swapped in between the check and the use. The database file and the
// index are opened by SQLite's own layer, which keeps their locks, through the open this layer
// gives it: the file's folder reached by handles from the data root and the file itself opened
// with no link followed and no wait, a plain file only. A database's name is not resolved
// through links, and SQLite removes only the files it names itself; a super-journal another
// journal names is opened only where SQLite makes one, beside its database.
#include <QString>

class QSqlDatabase;
struct sqlite3;

namespace mvdata {

// SQLite's process-wide settings and the layer put over its default one, once per process,
// before the first connection: every connection opened after it (QtSql's included) goes
// through the layer. Later calls do nothing.
void setUpSqlite();

// The refusal of the last file this thread's SQLite calls were refused ("A(z) <path> helyén
// <kind> áll, nem fájl."), cleared by the call; empty when there was none since.
QString takeSqliteFileRefusal();

// The only places SQLite is handed a file's name: each puts the layer above in place first, so
// the database and every companion SQLite opens later go through it. The caller has looked at
// the place before (CompanyDatabase::companionFileProblem, savePlaceProblem): these open, they
// do not judge.
// sqlite3_open_v2 of `path` with `flags` into `*db` (SQLite's result code; *db may be set on a
// failure too, for its message, and is the caller's to close either way).
int openSqliteFile(const QString &path, sqlite3 **db, int flags);
// Names the database `name` (a path or a file: URI) to a QtSql connection of the SQLite driver.
void nameSqliteDatabase(QSqlDatabase &db, const QString &name);

} // namespace mvdata
