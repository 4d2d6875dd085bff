#pragma once
// Shared set-up of the application tests: a private data root with the built runtime data,
// a fresh application context, the interaction seam answering every box, and a company data
// module installed in the context (nothing opened yet).
#include "data/dgear.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "testdataroot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

struct CompanyFixture {
    TestDataRoot root;
    AppContextScope scope{root.path()};
    mv::ScriptedInteraction seam;
    TDGear gear;

    CompanyFixture()
    {
        // Sessions of the company database are recorded under the user's name.
        CurrentUserName() = QStringLiteral("TESZT");
        appContext().dgear = &gear;
    }
    ~CompanyFixture() { appContext().dgear = nullptr; }
    bool open(const QString &folder = QStringLiteral("Dat001/")) { return gear.OpenCompany(folder); }
};

// Writes a file, making its folder.
inline bool writeTestFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
