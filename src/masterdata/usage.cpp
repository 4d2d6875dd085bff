#include "masterdata/usage.h"
#include "platform/userfile.h"

#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/storage/sqlitefiles.h"
#include "shell/appcontext.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QVariantList>

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace usage {

namespace {

// How the columns a probe selects are described.
enum class Shape {
    Voucher,        // EV, NAPLOJEL, BIZONYSZAM
    Partner,        // PARTNER, TELEPHELY
    Journal,        // EV, NAPLOJEL
    SubAccount,     // SZAMLASZAM
    EventTemplate,  // GKOD
    SubEvent,       // GKOD
    TransferTemplate,  // KOD
};

struct Probe {
    const char *sql;   // selects the describing columns of the first referring row
    Shape shape;
};

QString describe(Shape shape, const mvdata::SqlStatement &q)
{
    const auto text = [&q](int i) { return q.column(i).toString().trimmed(); };
    switch (shape) {
    case Shape::Voucher:
        return QStringLiteral("bizonylat: %1 / %2 / %3").arg(text(0), text(1), text(2));
    case Shape::Partner:
        if (q.columnInt(1) != 0)
            return QStringLiteral("partner: %1 (%2. telephely)").arg(text(0)).arg(q.columnInt(1));
        return QStringLiteral("partner: %1").arg(text(0));
    case Shape::Journal:
        return QStringLiteral("napló: %1 / %2").arg(text(0), text(1));
    case Shape::SubAccount:
        return QStringLiteral("alszámla: %1").arg(text(0));
    case Shape::EventTemplate:
        return QStringLiteral("gazdasági esemény: %1").arg(text(0));
    case Shape::SubEvent:
        return QStringLiteral("alárendelt gazdasági esemény: %1").arg(text(0));
    case Shape::TransferTemplate:
        return QStringLiteral("átvezetési sablon: %1").arg(text(0));
    }
    return QString();
}

// The source is UTF-8: the text is made a QString as such (never byte by byte as Latin-1).
QString failureLead() { return QStringLiteral("a hivatkozások nem olvashatók"); }

// A failed look-up refuses the delete: an unread table must not pass for an unused key.
QString failure(const QString &reason)
{
    return QStringLiteral("%1 (%2)").arg(failureLead(), reason);
}

// Runs the probes in order (prepare gives the statement of a text, nullptr when it fails);
// the description of the first row found.
QString firstUse(const std::function<mvdata::SqlStatement *(const QString &sql, QString *error)> &prepare,
                 const QList<Probe> &probes, const QVariantList &binds)
{
    for (const Probe &p : probes) {
        QString error;
        mvdata::SqlStatement *q = prepare(QString::fromLatin1(p.sql), &error);
        if (!q) return failure(error);
        q->reset();
        q->bindAll(binds);
        const int rc = q->step();
        const QString found = rc == 1 ? describe(p.shape, *q) : QString();
        const QString reason = rc < 0 ? q->errorText() : QString();
        q->reset();
        if (rc < 0) return failure(reason);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

// The probes on the company open in the data module; empty when none is open.
QString useInOpenCompany(const QList<Probe> &probes, const QVariantList &binds)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return QString();
    mvdata::CompanyDatabase &db = gear->database();
    return firstUse(
        [&db](const QString &sql, QString *error) {
            mvdata::SqlStatement *s = db.statement(sql);
            if (!s) *error = db.lastError().text;
            return s;
        },
        probes, binds);
}

// The probes on the database of another company folder, opened read-only for the look-up.
QString useInCompanyFile(const QString &databasePath, const QList<Probe> &probes, const QVariantList &binds)
{
    if (const QString problem = mvdata::CompanyDatabase::companionFileProblem(databasePath); !problem.isEmpty())
        return failure(problem);
    sqlite3 *h = nullptr;
    if (mvdata::openSqliteFile(databasePath, &h, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        QString reason = mvdata::takeSqliteFileRefusal();
        if (reason.isEmpty()) reason = h ? QString::fromUtf8(sqlite3_errmsg(h)) : databasePath;
        sqlite3_close(h);
        return failure(reason);
    }
    sqlite3_busy_timeout(h, 5000);
    // The schema's name indexes use the Hungarian collation; these look-ups only test for a
    // row, so any order serves, and the plain byte order lets the statements prepare.
    sqlite3_create_collation(h, "HU", SQLITE_UTF8, nullptr, [](void *, int n1, const void *a, int n2, const void *b) {
        const int c = memcmp(a, b, size_t(qMin(n1, n2)));
        return c != 0 ? c : n1 - n2;
    });
    QString found;
    {
        std::vector<std::unique_ptr<mvdata::SqlStatement>> statements;
        found = firstUse(
            [h, &statements](const QString &sql, QString *error) -> mvdata::SqlStatement * {
                sqlite3_stmt *stmt = nullptr;
                const QByteArray text = sql.toUtf8();
                if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
                    *error = QString::fromUtf8(sqlite3_errmsg(h));
                    sqlite3_finalize(stmt);
                    return nullptr;
                }
                statements.push_back(std::make_unique<mvdata::SqlStatement>(h, stmt));
                return statements.back().get();
            },
            probes, binds);
    }
    sqlite3_close(h);
    return found;
}

// The company folders under the data root ("DatNNN"), by name.
QStringList companyFolders()
{
    static const QRegularExpression folderName(QStringLiteral("^Dat[0-9]{3}$"));
    QStringList out;
    const QStringList names = QDir(DataRootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &n : names)
        if (folderName.match(n).hasMatch()) out.append(n);
    return out;
}

bool isOpenCompanyFolder(const QString &folderPath)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return false;
    return QFileInfo(folderPath).canonicalFilePath() == QFileInfo(gear->CompanyPath()).canonicalFilePath();
}

// For a common table: the open company first, then every other company folder, each with the
// extra test `inFolder` (the company data file) after its database.
QString useInEveryCompany(const QList<Probe> &probes, const QVariantList &binds,
                          const std::function<QString(const QString &folderPath)> &inFolder = {})
{
    TDGear *gear = DGear();
    if (gear && gear->isOpen()) {
        QString found = useInOpenCompany(probes, binds);
        if (found.isEmpty() && inFolder) found = inFolder(gear->CompanyPath());
        if (!found.isEmpty()) return found;
    }
    for (const QString &folder : companyFolders()) {
        const QString path = DataRootPath() + folder + u'/';
        if (isOpenCompanyFolder(path)) continue;
        const QString file = path + dbfiles::CompanyDatabase;
        mv::EntryKind kind = mv::entryKind(file);
        if (kind == mv::EntryKind::Missing) continue;   // not a company folder
        if (kind == mv::EntryKind::Link) {
            const QString target = QFileInfo(file).canonicalFilePath();
            if (!target.isEmpty()) kind = mv::entryKind(target);
        }
        // Something else in the database's place (a pipe, a folder, a device) cannot be looked
        // in, and the key may be used there: the look-up fails closed.
        if (kind != mv::EntryKind::File) return failure(mv::notAFileText(file, kind));
        QString found = useInCompanyFile(file, probes, binds);
        if (found.isEmpty() && inFolder) found = inFolder(path);
        if (!found.isEmpty()) return QStringLiteral("%1 (%2)").arg(found, folder);
    }
    return QString();
}

// Account numbers and event codes below a key begin with it; binary order keeps them
// together, between the key and the key followed by the greatest character.
const char *const PrefixUpperBound = "?1 || char(1114111)";

} // namespace

bool IsLookupFailure(const QString &use) { return use.startsWith(failureLead()); }

QString VatTypeUse(int year, int code)
{
    static const QList<Probe> probes{
        {"SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatAFAK WHERE EV=?1 AND AFATIPUS=?2 LIMIT 1",
         Shape::Voucher},
        {"SELECT EV, NAPLOJEL FROM main.Naplok WHERE EV=?1 AND AFA_TIPUS=?2 LIMIT 1", Shape::Journal},
    };
    return useInOpenCompany(probes, {year, code});
}

QString CurrencyUse(const QString &code)
{
    static const QList<Probe> probes{
        {"SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatFej WHERE DEVIZANEM=?1 LIMIT 1", Shape::Voucher},
        {"SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatTetelek WHERE DEVIZANEM=?1 OR DEVIZANEM2=?1 LIMIT 1",
         Shape::Voucher},
        {"SELECT PARTNER, TELEPHELY FROM main.PartnerTorzs WHERE DEVIZANEM=?1 LIMIT 1", Shape::Partner},
        {"SELECT EV, NAPLOJEL FROM main.Naplok WHERE DEVIZANEM=?1 LIMIT 1", Shape::Journal},
    };
    return useInOpenCompany(probes, {code.trimmed()});
}

QString AccountUse(int year, const QString &account)
{
    static const QString subAccounts = QStringLiteral(
        "SELECT SZAMLASZAM FROM main.SzlaTukor WHERE EV=?2 AND SZAMLASZAM>?1 AND SZAMLASZAM<%1 "
        "ORDER BY SZAMLASZAM LIMIT 1").arg(QLatin1String(PrefixUpperBound));
    static const QByteArray subAccountsSql = subAccounts.toLatin1();
    static const QList<Probe> probes{
        {"SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatTetelek WHERE TARTOZIK=?1 AND EV=?2 LIMIT 1",
         Shape::Voucher},
        {"SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatTetelek WHERE KOVETEL=?1 AND EV=?2 LIMIT 1",
         Shape::Voucher},
        {subAccountsSql.constData(), Shape::SubAccount},
        {"SELECT EV, NAPLOJEL FROM main.Naplok WHERE EV=?2 AND ?1 IN (K_AFA_T, K_AFA_K, TETEL1_T, TETEL1_K, "
         "TETEL2_T, TETEL2_K, TETEL3_T, TETEL3_K, TETEL4_T, TETEL4_K, TETEL5_T, TETEL5_K) LIMIT 1",
         Shape::Journal},
        {"SELECT GKOD FROM main.GKodSorok WHERE ?1 IN (TARTOZIK, KOVETEL) LIMIT 1", Shape::EventTemplate},
        {"SELECT KOD FROM main.AKodSorok WHERE ?1 IN (MIT, MIRE, ATVSZAMLA, NYERESEG, VESZTESEG) LIMIT 1",
         Shape::TransferTemplate},
    };
    const QString number = account.trimmed();
    if (number.isEmpty()) return QString();
    return useInOpenCompany(probes, {number, year});
}

QString EconomicEventUse(const QString &code)
{
    static const QString sub = QStringLiteral(
        "SELECT GKOD FROM main.GKodFejek WHERE GKOD>?1 AND GKOD<%1 ORDER BY GKOD LIMIT 1")
                                   .arg(QLatin1String(PrefixUpperBound));
    static const QByteArray subSql = sub.toLatin1();
    static const QList<Probe> probes{{subSql.constData(), Shape::SubEvent}};
    const QString key = code.trimmed();
    if (key.isEmpty()) return QString();
    return useInOpenCompany(probes, {key});
}

QString PostalCodeUse(const QString &code, const QString &place)
{
    static const QList<Probe> anyPlace{
        {"SELECT PARTNER, TELEPHELY FROM main.PartnerTorzs WHERE SZEKIRSZ=?1 OR TELEPIRSZ=?1 LIMIT 1",
         Shape::Partner},
    };
    static const QList<Probe> withPlace{
        {"SELECT PARTNER, TELEPHELY FROM main.PartnerTorzs WHERE (SZEKIRSZ=?1 AND SZEKVAROS=?2) "
         "OR (TELEPIRSZ=?1 AND TELEPVAROS=?2) LIMIT 1",
         Shape::Partner},
    };
    const QString key = code.trimmed();
    const QString town = place.trimmed();
    if (key.isEmpty()) return QString();
    const auto companyData = [&key, &town](const QString &folderPath) -> QString {
        TCegAdatok data(folderPath);
        if (!QFileInfo::exists(data.filePath())) return QString();
        if (!data.Load()) return failure(data.filePath());
        const TCegAdatRecord &r = data.Rec;
        const auto same = [&](const QString &c, const QString &p) {
            return c.trimmed() == key && (town.isEmpty() || p.trimmed() == town);
        };
        if (same(r.Irsz, r.Varos) || same(r.PostaIrsz, r.PostaVaros)) return QStringLiteral("cégadatok");
        return QString();
    };
    if (town.isEmpty()) return useInEveryCompany(anyPlace, {key}, companyData);
    return useInEveryCompany(withPlace, {key, town}, companyData);
}

QString PaymentMethodUse(int code)
{
    static const QList<Probe> probes{
        {"SELECT PARTNER, TELEPHELY FROM main.PartnerTorzs WHERE FIZETESMOD=?1 LIMIT 1", Shape::Partner},
        {"SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatFej WHERE FIZETESMOD=?1 LIMIT 1", Shape::Voucher},
    };
    return useInEveryCompany(probes, {code});
}

QString PartnerTypeUse(int code)
{
    static const QList<Probe> probes{
        {"SELECT PARTNER, TELEPHELY FROM main.PartnerTorzs WHERE JELLEG=?1 LIMIT 1", Shape::Partner},
    };
    return useInOpenCompany(probes, {code});
}

QString CountryUse(const QString &code)
{
    static const QList<Probe> probes{
        {"SELECT PARTNER, TELEPHELY FROM main.PartnerTorzs WHERE ORSZAGKOD=?1 LIMIT 1", Shape::Partner},
    };
    const QString key = code.trimmed();
    if (key.isEmpty()) return QString();
    return useInEveryCompany(probes, {key});
}

QString CostBearerUse(const QString &code)
{
    static const QList<Probe> probes{
        {"SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatTetelek WHERE KTSGVISELO=?1 LIMIT 1", Shape::Voucher},
        {"SELECT GKOD FROM main.GKodSorok WHERE KTSGVISELO=?1 LIMIT 1", Shape::EventTemplate},
    };
    const QString key = code.trimmed();
    if (key.isEmpty()) return QString();
    return useInOpenCompany(probes, {key});
}

} // namespace usage
