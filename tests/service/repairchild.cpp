// The program the repair crash test stops: it opens the company as a second user and runs the
// service's partner repair of voucher headers, and ends itself with SIGKILL at the moment named:
//   "commit"  right after the repair's COMMIT returned
//   "before"  as the COMMIT statement starts (the repair's rows written, not yet committed)
//   "none"    not at all: the repair runs to its end
// Arguments: <data root> <company folder> <moment>
#include "../support/secondsession.h"
#include "platform/scriptedinteraction.h"
#include "service/checks.h"
#include "shell/appcontext.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTextStream>

#include <sqlite3.h>

#include <csignal>
#include <cstring>

namespace {

const char *g_moment = "none";

int onStatement(unsigned type, void *, void *statement, void *)
{
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    const char *sql = sqlite3_sql(stmt);
    if (!sql || std::strcmp(sql, "COMMIT") != 0) return 0;
    if ((type == SQLITE_TRACE_STMT && std::strcmp(g_moment, "before") == 0)
        || (type == SQLITE_TRACE_PROFILE && std::strcmp(g_moment, "commit") == 0 && sqlite3_get_autocommit(sqlite3_db_handle(stmt))))
        std::raise(SIGKILL);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 4) return 2;
    g_moment = argv[3];
    mv::ScriptedInteraction seam;
    SecondSession session(argv[1]);
    UserRightsLevel() = 3;
    if (!session.open(argv[2], out)) return 1;
    sqlite3 *handle = session.gear.database().handle();
    if (!handle) return 3;
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, onStatement, nullptr);
    service::TServiceChecks checks(session.gear);
    service::TLinesReport report;
    const bool ok = checks.AssignPartnersToHeaders(report);
    out << (ok ? "DONE\n" : "FAILED\n") << Qt::flush;
    return ok ? 0 : 4;
}
