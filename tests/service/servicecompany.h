#pragma once
// A fresh, opened company for the service tests, with SQL helpers on its database.
#include "companyfixture.h"

#include <QStringList>
#include <QtTest>

#include <memory>

class ServiceCompany {
protected:
    std::unique_ptr<CompanyFixture> m_env;

    // A new company opened in place of the last one; a failure fails the calling test
    // (check QTest::currentTestFailed() before going on).
    void openCompany()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        QVERIFY(m_env->open());
    }
    mvdata::CompanyDatabase &db() { return m_env->gear.database(); }
    void sql(const QStringList &statements)
    {
        for (const QString &s : statements) QVERIFY2(db().exec(s), qPrintable(s + u' ' + db().lastError().text));
    }
};
