// A desk of the two-desk table of the service's runs that ask and then write: opens the company
// as a user with full rights, then follows commands read line by line from stdin and answers
// each on stdout.
//   run accounts <old> <new>    replaces the account on both sides of the year 2030's lines
//   run vattypes <old> <new>    replaces the VAT type of the December 2030 VAT lines
//   run headerpartners          the partner repair of voucher headers
//   run deletion                data deletion of the partners ("Partnerek"), question 9993 answered Yes
//               Once the run has read what it decides from and is about to write it prints
//               "ASKED" and waits for the line "store"; then "STORED" or "REFUSED <why>".
//   messages    the numbers of the messages shown so far: "MESSAGES <n> <n> ..."
//   quit
// Arguments: <data root> <company folder>. Prints "OPEN" or "FAILED" first.
#include "../support/commandloop.h"
#include "../support/secondsession.h"
#include "service/checks.h"
#include "service/datadeletion.h"
#include "service/replacement.h"
#include "shell/appcontext.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

using namespace service;

namespace {

// The moment both desks meet: the run has decided and waits for the test's word to write.
void waitForStore(QTextStream &out)
{
    out << "ASKED\n" << Qt::flush;
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) std::exit(5);
}

QString lastLine(const TLinesReport &report)
{
    for (auto it = report.lines.crbegin(); it != report.lines.crend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    return QString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 3) return 2;
    mv::ScriptedInteraction seam;
    SecondSession session(argv[1]);
    UserRightsLevel() = 3;
    if (!session.open(argv[2], out)) return 1;
    RepairBeforeWriteHook = [&out] { waitForStore(out); };
    DataDeletionAfterBackupHook = [&out] { waitForStore(out); };
    runCommandLoop(out, seam, [&](const QStringList &cmd) {
        if (cmd[0] != u"run" || cmd.size() < 2) return false;
        bool stored = false;
        QString why;
        TLinesReport report;
        if (cmd[1] == u"accounts" && cmd.size() == 4) {
            const TReplaceGrid grid = LoadAccountGrid(session.gear, {2030, QString(), cmd[2], true, true, 0});
            stored = ReplaceAccounts(session.gear, grid, cmd[2], cmd[3], 0, report);
            why = lastLine(report);
        } else if (cmd[1] == u"vattypes" && cmd.size() == 4) {
            const TReplaceGrid grid = LoadVatTypeGrid(session.gear, {QDate(2030, 12, 1), QDate(2030, 12, 31), QString(), cmd[2].toInt()});
            stored = ReplaceVatTypes(session.gear, grid, cmd[2].toInt(), cmd[3].toInt(), report);
            why = lastLine(report);
        } else if (cmd[1] == u"headerpartners") {
            TServiceChecks checks(session.gear);
            stored = checks.AssignPartnersToHeaders(report);
            why = lastLine(report);
        } else if (cmd[1] == u"deletion") {
            seam.messageAnswers.enqueue(mv::mrYes);
            TDeletionRequest request;
            request.mode = TDeletionMode::Custom;
            request.companyCategories = {1};
            const TDeletionResult r = RunDataDeletion(session.gear, request);
            seam.messageAnswers.clear();
            stored = r.done;
            why = r.failure;
        } else {
            return false;
        }
        if (stored) out << "STORED\n" << Qt::flush;
        else out << "REFUSED " << why << '\n' << Qt::flush;
        return true;
    });
    return 0;
}
