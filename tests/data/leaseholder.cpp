// A second user of a company for the two-process tests: opens the company, then follows
// commands read line by line from stdin and answers each on stdout.
//   lease <table> <rowid>   edit state on that row ("LEASED" or "REFUSED")
//   release                 leaves the edit state ("RELEASED")
//   exclusive               takes the company exclusively ("EXCLUSIVE" or "REFUSED")
//   voucher <currency> <ms> stores a voucher header in that currency in a write it holds open
//                           for <ms> milliseconds: "WRITING" once the write lock is held, then
//                           "STORED" after the commit (or "REFUSED"); with "until" in place
//                           of <ms> it holds the write until the next input line
//   read <ms>               holds a read of the vouchers open for <ms> milliseconds: "READING"
//                           once the read has its snapshot, then "READ"
//   half <currency>         stores a voucher header in a write that never ends: "HALF" once the
//                           row is written (the test kills the program then)
//   number <count>          stores <count> vouchers of journal VE in 2004 one by one, each
//                           numbered from the journal's counter: each number stored, then "DONE"
//   count                   the vouchers this program reads: "COUNT <n>" (or "REFUSED")
//   sql <statement>         one statement of the other desk's own run on the company (the
//                           rest of the line): "DONE" or "REFUSED"
//   messages                the numbers of the messages shown so far: "MESSAGES <n> <n> ..."
//                           (also printed after "FAILED", before the program ends)
//   quit
// Arguments: <data root> <company folder>. Prints "OPEN" or "FAILED" first.
#include "../support/commandloop.h"
#include "../support/secondsession.h"
#include "generalvoucher.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/table.h"
#include "platform/interaction.h"
#include "shell/appcontext.h"

#include <QCoreApplication>
#include <QThread>
#include <QTextStream>

#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 3) return 2;
    mv::ScriptedInteraction seam;
    SecondSession session(argv[1]);
    TDGear &gear = session.gear;
    if (!session.open(argv[2], out)) {
        printMessageNumbers(out, seam);   // why it failed
        return 1;
    }
    std::unique_ptr<mvdata::Table> table;
    runCommandLoop(out, seam, [&](const QStringList &cmd) {
        if (cmd[0] == u"lease" && cmd.size() == 3) {
            table = std::make_unique<mvdata::Table>(&gear.database(), cmd[1]);
            // The row of that row id as it stands now: a row id alone names no record to move to.
            QList<mvdata::RowState> rows;
            bool ok = table->open() && table->statesWhere(mvdata::Filter(), rows);
            const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                          [&](const mvdata::RowState &r) { return r.rowId == cmd[2].toLongLong(); });
            ok = ok && row != rows.cend() && table->gotoRow(*row) && table->edit();
            out << (ok ? "LEASED\n" : "REFUSED\n") << Qt::flush;
        } else if (cmd[0] == u"sql" && cmd.size() > 1) {
            out << (gear.database().exec(cmd.mid(1).join(u' ')) ? "DONE\n" : "REFUSED\n") << Qt::flush;
        } else if (cmd[0] == u"release") {
            if (table) table->cancel();
            out << "RELEASED\n" << Qt::flush;
        } else if (cmd[0] == u"voucher" && cmd.size() == 3) {
            mvdata::Transaction tx(gear.database());
            bool ok = tx.isActive();
            out << (ok ? "WRITING\n" : "REFUSED\n") << Qt::flush;
            if (!ok) return true;
            mvdata::Table heads(&gear.database(), QStringLiteral("BizonylatFej"));
            ok = heads.open() && heads.append() && heads.setValue(QStringLiteral("EV"), 2024)
                 && heads.setValue(QStringLiteral("NAPLOJEL"), QStringLiteral("VE"))
                 && heads.setValue(QStringLiteral("BIZONYSZAM"), QStringLiteral("MASIK-1"))
                 && heads.setValue(QStringLiteral("DEVIZANEM"), cmd[1]) && heads.post();
            // The other user's store is under way while this one holds the write: for the time
            // given, or until the test has seen what it waits for (a loaded machine takes any
            // time to get there).
            if (cmd[2] == u"until") {
                char line[64];
                if (!std::fgets(line, sizeof line, stdin)) ok = false;
            } else {
                QThread::msleep(cmd[2].toULong());
            }
            ok = ok && tx.commit();
            out << (ok ? "STORED\n" : "REFUSED\n") << Qt::flush;
        } else if (cmd[0] == u"read" && cmd.size() == 2) {
            // A report of another workstation: its read keeps the file's shared lock, which a
            // commit on the rollback journal must wait for.
            mvdata::CompanyDatabase &db = gear.database();
            bool ok = db.exec(QStringLiteral("BEGIN"));
            ok = ok && db.scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej")).isValid();
            out << (ok ? "READING\n" : "REFUSED\n") << Qt::flush;
            QThread::msleep(cmd[1].toULong());
            ok = ok && db.exec(QStringLiteral("COMMIT"));
            out << (ok ? "READ\n" : "REFUSED\n") << Qt::flush;
        } else if (cmd[0] == u"half" && cmd.size() == 2) {
            mvdata::Transaction tx(gear.database());
            mvdata::Table heads(&gear.database(), QStringLiteral("BizonylatFej"));
            const bool ok = tx.isActive() && heads.open() && heads.append()
                            && heads.setValue(QStringLiteral("EV"), 2024)
                            && heads.setValue(QStringLiteral("NAPLOJEL"), QStringLiteral("VE"))
                            && heads.setValue(QStringLiteral("BIZONYSZAM"), QStringLiteral("FELBEN-1"))
                            && heads.setValue(QStringLiteral("DEVIZANEM"), cmd[1]) && heads.post();
            out << (ok ? "HALF\n" : "REFUSED\n") << Qt::flush;
            if (ok)
                for (;;) QThread::sleep(1);
        } else if (cmd[0] == u"number" && cmd.size() == 2) {
            TBizonylat v(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel);
            v.SetQuiet(true);
            for (int i = 0; i < cmd[1].toInt(); ++i) {
                fillGeneralVoucher(v, QString(), 100 + i);
                QString number;
                out << (SaveWithNextNumber(v, &number) ? number : QStringLiteral("REFUSED")) << '\n' << Qt::flush;
            }
            out << "DONE\n" << Qt::flush;
        } else if (cmd[0] == u"count") {
            bool ok = false;
            const int n = gear.database().scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej"), {}, &ok).toInt();
            out << (ok ? QStringLiteral("COUNT %1\n").arg(n) : QStringLiteral("REFUSED\n")) << Qt::flush;
        } else if (cmd[0] == u"exclusive") {
            out << (gear.OpenExclusive(0) ? "EXCLUSIVE\n" : "REFUSED\n") << Qt::flush;
        } else {
            return false;
        }
        return true;
    });
    table.reset();
    gear.CloseCompany();
    return 0;
}
