#pragma once
// A data root with the template company, the common tables and one company made from the
// template ("Dat001/"), for the tests of the company data module.
#include "data/dgear.h"
#include "data/schema.h"
#include "data/upgrade.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "testdataroot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <memory>

// Builds what the runtime data lacks (the template databases come with the build once it
// makes them) and the company "Dat001/".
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

// Appends one row to a company table: the named columns set, the others cleared.
inline bool addRow(mvdata::CompanyDatabase &db, const QString &table, const QVariantMap &values)
{
    mvdata::Table t(&db, table);
    if (!t.open() || !t.append()) return false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (!t.setValue(it.key(), it.value())) return false;
    return t.post();
}

// The value of one column of the first row that a WHERE clause of the test selects.
inline QVariant valueOf(mvdata::CompanyDatabase &db, const QString &sql, const QVariantList &binds = {})
{
    return db.scalar(sql, binds);
}

// One test's world: a private data root with the company "Dat001/", a fresh application
// context, a scripted interaction that records the messages, and a data module (not opened).
struct CompanyTestEnv {
    std::unique_ptr<TestDataRoot> root;
    std::unique_ptr<AppContextScope> scope;
    std::unique_ptr<mv::ScriptedInteraction> ui;
    std::unique_ptr<TDGear> gear;

    bool start(QString *error)
    {
        root = std::make_unique<TestDataRoot>();
        scope = std::make_unique<AppContextScope>(root->path());
        ui = std::make_unique<mv::ScriptedInteraction>();
        mv::setInteraction(ui.get());
        CurrentUserName() = QStringLiteral("TESZT");
        if (!prepareCompanyRoot(root->path(), error)) return false;
        gear = std::make_unique<TDGear>();
        appContext().dgear = gear.get();
        return true;
    }
    void stop()
    {
        gear.reset();
        mv::setInteraction(nullptr);
        ui.reset();
        scope.reset();
        root.reset();
    }
};

// The second user's program (tests/data/leaseholder.cpp) and its answers.
inline QString leaseHolderPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/data_leaseholder"); }

inline QString nextAnswer(QProcess &p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(20000)) return QStringLiteral("<no answer>");
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}
