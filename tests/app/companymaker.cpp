// Another program creating a company, for the tests of several programs creating companies at
// once. Argument: <data root>. Prints "READY", then follows lines on stdin:
//   "go"     creates a company as the company form's "Új cég" does, from the first free number,
//            prints the number it was told it made (0 for none) and the numbers of the messages
//            shown, on one line, and ends
//   "ask"    reads the number a new company will get (what the company form shows before
//            "Új cég" makes it): "ASKED <number>"
//   "store"  creates the company from that number on: the line "go" prints, then the text of
//            the last message
//   "quit"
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
    auto create = [&] {
        const int made = companies::CreateCompany(root, number, 0, {});
        out << made;
        for (int n : seam.messageNumbers()) out << ' ' << n;
        out << '\n';
    };
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const QString cmd = QString::fromLocal8Bit(line).trimmed();
        if (cmd == u"go") {
            number = companies::NextFreeCompanyNumber(root);
            create();
            out << Qt::flush;
            return 0;
        } else if (cmd == u"ask") {
            number = companies::NextFreeCompanyNumber(root);
            out << "ASKED " << number << '\n' << Qt::flush;
        } else if (cmd == u"store") {
            create();
            out << (seam.messages.isEmpty() ? QString() : seam.messages.last().text.simplified()) << '\n' << Qt::flush;
        } else if (cmd == u"quit") {
            break;
        } else {
            out << "UNKNOWN\n" << Qt::flush;
        }
    }
    return 0;
}
