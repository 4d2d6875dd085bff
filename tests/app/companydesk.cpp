// A desk of the two-desk test of company creation: the number a new company will get is read
// first (what the company form shows before "Új cég" makes it), then, on the test's word, the
// company is made from that number on. Argument: <data root>.
//   "READY" first; "ask" answers "ASKED <number>"; "store" creates and answers
//   "<number made, 0 for none> <message numbers...>" and then the text of the last message.
#include "app/companylist.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) return 2;
    AppContextScope scope(QString::fromLocal8Bit(argv[1]));
    appContext().suppressSaveSettings = true;
    mv::ScriptedInteraction seam;
    out << "READY\n" << Qt::flush;
    const QString root = DataRootPath();
    int number = 0;
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const QString cmd = QString::fromLocal8Bit(line).trimmed();
        if (cmd == u"ask") {
            number = companies::NextFreeCompanyNumber(root);
            out << "ASKED " << number << '\n' << Qt::flush;
        } else if (cmd == u"store") {
            const int made = companies::CreateCompany(root, number, 0, {});
            out << made;
            for (int n : seam.messageNumbers()) out << ' ' << n;
            out << '\n' << (seam.messages.isEmpty() ? QString() : seam.messages.last().text.simplified()) << '\n' << Qt::flush;
        } else if (cmd == u"quit") {
            break;
        } else {
            out << "UNKNOWN\n" << Qt::flush;
        }
    }
    return 0;
}
