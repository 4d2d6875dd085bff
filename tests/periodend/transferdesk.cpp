// A second desk running a transfer, for the two-desk tests: opens the company, then follows
// commands read line by line from stdin and answers each on stdout.
//   confirm <code> <year> <month from> <month to> [yes]
//              the questions before the run (2908 is answered No, or Yes with "yes"):
//              "CONFIRMED" or "DECLINED"
//   perform    runs the confirmed transfer: "STORED <number>" or "NOTSTORED"
//   messages   the numbers of the messages shown so far: "MESSAGES <n> <n> ..."
//   quit
// Arguments: <data root> <company folder>. Prints "OPEN" or "FAILED" first.
#include "../support/commandloop.h"
#include "../support/secondsession.h"
#include "data/ledger.h"
#include "periodend/transferrun.h"

#include <QApplication>
#include <QTextStream>

using namespace periodend;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 3) return 2;
    mv::ScriptedInteraction seam;
    SecondSession session(argv[1]);
    if (!session.open(argv[2], out)) return 1;
    TTransferParams p;
    runCommandLoop(out, seam, [&](const QStringList &cmd) {
        if (cmd[0] == u"confirm" && (cmd.size() == 5 || cmd.size() == 6)) {
            p = TTransferParams();
            p.Code = cmd[1];
            p.FilterYear = cmd[2].toInt();
            p.MonthFrom = cmd[3].toInt();
            p.MonthTo = cmd[4].toInt();
            p.PerformanceFrom = TransferMonthStart(p.FilterYear, p.MonthFrom);
            p.PerformanceTo = TransferMonthEnd(p.FilterYear, p.MonthTo);
            p.VoucherDate = p.PerformanceTo;
            p.Journal = QStringLiteral("VE");
            p.Print = false;
            TNaploRecord journal;
            ReadJournalRecord(p.VoucherDate.year(), p.Journal, journal);
            seam.messageAnswers.enqueue(cmd.size() == 6 && cmd[5] == u"yes" ? mv::mrYes : mv::mrNo);
            const bool go = ConfirmTransfer(p, journal);
            seam.messageAnswers.clear();
            out << (go ? "CONFIRMED\n" : "DECLINED\n") << Qt::flush;
        } else if (cmd[0] == u"perform") {
            seam.messageAnswers.enqueue(mv::mrNo);
            const TTransferResult r = PerformTransfer(p);
            seam.messageAnswers.clear();
            if (r.Outcome == TTransferOutcome::Stored) out << "STORED " << r.Number << '\n' << Qt::flush;
            else out << "NOTSTORED\n" << Qt::flush;
        } else {
            return false;
        }
        return true;
    });
    return 0;
}
