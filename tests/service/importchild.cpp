// The program the import crash test kills: it opens the company as a second user, runs an
// ordinary import of an exchange file of the program's own layout, and tells the test on stdout:
//   "OPEN"          the company is open ("FAILED" and the program ends otherwise)
//   "START"         the import begins
//   "COMMITTED"     the first transaction that stored a voucher has committed (its COMMIT
//                   statement returned); given "pause", the program then waits for a line on
//                   stdin, so the test kills it right after the commit whatever comes next
//   "DONE <stored>" the import returned, with the vouchers it stored
// Arguments: <data root> <company folder> <exchange file> [pause]
#include "../support/secondsession.h"
#include "platform/scriptedinteraction.h"
#include "service/importlog.h"
#include "service/nativeimport.h"
#include "shell/appcontext.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace {

bool g_pause = false;
bool g_voucherWritten = false;
bool g_committed = false;

// Follows the statements as they finish: a transaction that inserted a voucher header, then
// its COMMIT, is the run's commit.
int onStatement(unsigned type, void *, void *statement, void *)
{
    if (type != SQLITE_TRACE_PROFILE || g_committed) return 0;
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
    if (!sql) return 0;
    if (std::strncmp(sql, "BEGIN", 5) == 0) g_voucherWritten = false;
    if (std::strstr(sql, "INSERT") && std::strstr(sql, "BizonylatFej")) g_voucherWritten = true;
    if (std::strcmp(sql, "COMMIT") == 0 && g_voucherWritten
        && sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt *>(statement)))) {
        g_committed = true;
        std::fputs("COMMITTED\n", stdout);
        std::fflush(stdout);
        if (g_pause) {
            char line[8];
            if (!std::fgets(line, sizeof line, stdin)) {}
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 4) return 2;
    g_pause = argc > 4 && std::strcmp(argv[4], "pause") == 0;
    mv::ScriptedInteraction seam;
    SecondSession session(argv[1]);
    UserRightsLevel() = 3;
    if (!session.open(argv[2], out)) return 1;
    sqlite3 *handle = session.gear.database().handle();
    if (!handle) return 3;
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, onStatement, nullptr);
    out << "START\n" << Qt::flush;
    service::TImportLog log;
    const service::TNativeImportRun run = service::ImportNativeXmlFile(QString::fromLocal8Bit(argv[3]), log);
    out << "DONE " << run.storedOf(service::TNativeKind::Voucher) << '\n' << Qt::flush;
    return 0;
}
