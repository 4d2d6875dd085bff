#pragma once
// A company opened for one test: a private data root with the template company Dat001, a
// fresh application context with the data module, the scripted interaction seam, and, when
// the test is built with the test plug-in, the event notifier loading it so the notes sent can
// be read back.
#include "data/dgear.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/storage/database.h"
#include "data/storage/table.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/notifier.h"
#include "testdataroot.h"

#include <QDir>
#include <QSqlQuery>
#include <QFile>
#include <QtTest>

#include <memory>

struct VoucherFixture {
    TestDataRoot root;
    AppContextScope scope{root.path()};
    mv::ScriptedInteraction seam;
    QString noteLog = root.filePath(QStringLiteral("notes.log"));
    std::unique_ptr<TNonVisualComponents> components;
    TDGear gear;

    VoucherFixture()
    {
        CurrentUserName() = QStringLiteral("TESZT");
#ifdef MV_TEST_PLUGIN
        QDir().mkpath(root.filePath(QStringLiteral("Plugin")));
        QFile::copy(QStringLiteral(MV_TEST_PLUGIN), root.filePath(QStringLiteral("Plugin/notes.so")));
        qputenv("MV_TESTPLUGIN_LOG", QFile::encodeName(noteLog));
#endif
        components = std::make_unique<TNonVisualComponents>();
        scope.context().dgear = &gear;
        opened = gear.OpenCompany(QStringLiteral("Dat001/"));
    }
    ~VoucherFixture() { gear.CloseCompany(); }

    bool opened = false;
    mvdata::CompanyDatabase &db() { return gear.database(); }

    // The notes the plug-in received so far, in order.
    QStringList notes() const
    {
        QFile f(noteLog);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (line.startsWith(QStringLiteral("notes.so\t"))) out << line.mid(9);
        return out;
    }
    QStringList notesStartingWith(const QString &prefix) const
    {
        QStringList out;
        for (const QString &n : notes())
            if (n.startsWith(prefix)) out << n;
        return out;
    }

    // Rows of a table, counted by SQL.
    int count(const QString &table, const QString &where = QString(), const QVariantList &binds = {})
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM main.%1%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           binds).toInt();
    }
};

// A second user of the same company (another connection with its own session), for leases.
struct OtherUser {
    mvdata::CompanyDatabase db;
    explicit OtherUser(const TestDataRoot &root)
    {
        db.open(root.filePath(QStringLiteral("Dat001/Mirovan.db")), root.filePath(QStringLiteral("Dat000K/Common.db")));
        db.leases(QStringLiteral("main"))->start(QStringLiteral("MASIK"));
    }
    // Puts the first row of the table matching the fields into edit state (its lease taken).
    std::unique_ptr<mvdata::Table> edit(const QString &table, const QString &fields, const QVariantList &values)
    {
        auto t = std::make_unique<mvdata::Table>(&db, table);
        if (!t->open() || !t->locate(fields, values) || !t->edit()) return nullptr;
        return t;
    }
};

// A posting line and a VAT line with the fields the tests vary.
inline TBizonylatTetelRecord postingLine(const QString &debit, const QString &credit, qint64 forint,
                                         const QString &currency = QStringLiteral("HUF"), qint64 foreign = 0)
{
    TBizonylatTetelRecord l;
    TBizonylatTetelek::ClearRecord(l);
    l.TARTOZIK = debit;
    l.KOVETEL = credit;
    l.FORINTOSSZ = Money::fromInt(forint);
    l.DEVIZANEM = currency;
    l.DEVIZAOSSZ = Money::fromInt(foreign);
    return l;
}

inline TBizonylatAFARecord vatLine(qint64 gross, qint64 net, qint64 vat, int type = 101)
{
    TBizonylatAFARecord l;
    TBizonylatAFAk::ClearRecord(l);
    l.AFATIPUS = int16_t(type);
    l.BRUTTO = Money::fromInt(gross);
    l.NETTO = Money::fromInt(net);
    l.AFAOSSZEG = Money::fromInt(vat);
    return l;
}

// Copies of a stored voucher (its header, posting and VAT lines) numbered "<prefix>1" ..
// "<prefix><copies>", written in one statement per table: a large year for the tests of long
// runs, made in a moment.
inline bool copyVoucherRows(mvdata::CompanyDatabase &db, const QString &number, int copies,
                            const QString &prefix = QStringLiteral("G"))
{
    for (const char *table : {"BizonylatFej", "BizonylatTetelek", "BizonylatAFAK"}) {
        QSqlQuery info(db.connection());
        if (!info.exec(QStringLiteral("PRAGMA main.table_info(%1)").arg(QLatin1String(table)))) return false;
        QStringList columns, values;
        while (info.next()) {
            const QString name = info.value(1).toString();
            if (info.value(5).toInt() != 0) continue;   // the row key is given by SQLite
            columns << name;
            values << (name.compare(QLatin1String("BIZONYSZAM"), Qt::CaseInsensitive) == 0 ? QStringLiteral("? || n.i") : name);
        }
        QSqlQuery copy(db.connection());
        copy.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO main.%1 (%2) SELECT %3 FROM main.%1, n WHERE BIZONYSZAM = ?")
                         .arg(QLatin1String(table), columns.join(u','), values.join(u',')));
        // The values in the order the statement names them.
        copy.addBindValue(copies);
        copy.addBindValue(prefix);
        copy.addBindValue(number);
        if (!copy.exec()) return false;
    }
    return true;
}
