// Another program creating a company, for the test of several programs creating companies at
// once. Argument: <data root>. Prints "READY", waits for a line on stdin (so that all start
// together), creates a company as the company form's "Új cég" does, then prints the number it
// was told it made (0 for none) and the numbers of the messages shown, on one line.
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
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) return 1;
    const QString root = DataRootPath();
    const int made = companies::CreateCompany(root, companies::NextFreeCompanyNumber(root), 0, {});
    out << made;
    for (int n : seam.messageNumbers()) out << ' ' << n;
    out << '\n' << Qt::flush;
    return 0;
}
