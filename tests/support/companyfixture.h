#pragma once
// One test's company world, shared by every test folder: a private data root with the built
// runtime data and the company "Dat001/", a fresh application context, the scripted interaction
// seam answering and recording every box, and a company data module installed in the context
// (nothing opened yet). Tests that want a fresh world per test function hold it in a
// std::unique_ptr made in init() and dropped in cleanup().
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/table.h"
#include "data/upgrade.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "testdataroot.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

// Builds what the runtime data lacks (the template databases when the build has not made them)
// and the company "Dat001/" from the template.
inline bool prepareCompanyRoot(const QString &root, QString *error = nullptr)
{
    QDir().mkpath(root + QStringLiteral("Alap"));
    QDir().mkpath(root + QStringLiteral("Dat000K"));
    if (!QFileInfo::exists(root + QStringLiteral("Alap/Mirovan.db"))
        && !upgrade::createDatabase(root + QStringLiteral("Alap/Mirovan.db"), schema::Location::Company, -1, error))
        return false;
    if (!QFileInfo::exists(root + QStringLiteral("Dat000K/Common.db"))
        && !upgrade::createDatabase(root + QStringLiteral("Dat000K/Common.db"), schema::Location::Common, -1, error))
        return false;
    return QFileInfo::exists(root + QStringLiteral("Dat001/Mirovan.db"))
           || CreateCompanyFromTemplate(QStringLiteral("Dat001/"), error);
}

struct CompanyFixture {
    TestDataRoot root;
    AppContextScope scope{root.path()};
    mv::ScriptedInteraction seam;
    TDGear gear;
    QString error;   // why the data root could not be prepared

    CompanyFixture()
    {
        // Sessions of the company database are recorded under the user's name.
        CurrentUserName() = QStringLiteral("TESZT");
        appContext().dgear = &gear;
        m_ready = prepareCompanyRoot(root.path(), &error);
    }
    ~CompanyFixture()
    {
        gear.CloseCompany();
        appContext().dgear = nullptr;
    }
    CompanyFixture(const CompanyFixture &) = delete;
    CompanyFixture &operator=(const CompanyFixture &) = delete;

    // The data root holds the template and the company "Dat001/".
    bool ready() const { return m_ready; }
    bool open(const QString &folder = QStringLiteral("Dat001/")) { return gear.OpenCompany(folder); }

private:
    bool m_ready = false;
};

// Appends one row to a company table: the named columns set, the others cleared.
inline bool addRow(mvdata::CompanyDatabase &db, const QString &table, const QVariantMap &values)
{
    mvdata::Table t(&db, table);
    if (!t.open() || !t.append()) return false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (!t.setValue(it.key(), it.value())) return false;
    return t.post();
}

// The second user's program (tests/data/leaseholder.cpp) and its answers.
inline QString leaseHolderPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/data_leaseholder"); }

inline QString nextAnswer(QProcess &p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(20000)) return QStringLiteral("<no answer>");
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}
