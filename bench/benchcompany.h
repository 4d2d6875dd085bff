#pragma once
// The company a benchmark measures: a private copy of the built data root with Dat001 open
// for the user "BENCH".
#include "data/dgear.h"
#include "shell/appcontext.h"
#include "testdataroot.h"

#include <cstdio>

class BenchCompany {
public:
    BenchCompany() : m_scope(m_root.path())
    {
        appContext().suppressSaveSettings = true;
        CurrentUserName() = QStringLiteral("BENCH");
        appContext().dgear = &gear;
    }
    // Opens Dat001; reports on stderr and returns false when it cannot.
    bool open()
    {
        if (gear.OpenCompany(QStringLiteral("Dat001/"))) return true;
        std::fprintf(stderr, "cannot open the company: %s\n", qPrintable(gear.lastOpenError()));
        return false;
    }

private:
    TestDataRoot m_root;
    AppContextScope m_scope;

public:
    TDGear gear;
};
