#pragma once
// A data root with the template company, the common tables and one company made from the
// template ("Dat001/"), for the tests of the company data module.
#include "data/dgear.h"
#include "data/schema.h"
#include "data/upgrade.h"
#include "shell/appcontext.h"
#include "testdataroot.h"

#include <QDir>
#include <QFileInfo>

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
