#pragma once
// The start of a second user's program in the two-process tests: its own application context
// on the test's data root, the user "MASIK", settings never written back, and the company
// opened without upgrades. Header only: the helper programs link no test support library.
#include "data/dgear.h"
#include "shell/appcontext.h"

#include <QString>
#include <QTextStream>

struct SecondSession {
    AppContextScope scope;
    TDGear gear;

    explicit SecondSession(const char *dataRoot) : scope(QString::fromLocal8Bit(dataRoot))
    {
        appContext().suppressSaveSettings = true;
        CurrentUserName() = QStringLiteral("MASIK");
        appContext().dgear = &gear;
    }
    // Opens the company folder and tells the test: "OPEN" or "FAILED".
    bool open(const char *folder, QTextStream &out)
    {
        const bool ok = gear.OpenCompany(QString::fromLocal8Bit(folder), false, false);
        out << (ok ? "OPEN\n" : "FAILED\n") << Qt::flush;
        return ok;
    }
};
