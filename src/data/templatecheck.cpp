#include "data/templatecheck.h"

#include "data/evadatok.h"
#include "data/schema.h"
#include "data/storage/database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

using namespace mvdata;

namespace {

QString tableSql(const QString &name) { return CompanyDatabase::qualifiedName(*schema::table(name)); }

// Runs a query of dangling rows and adds one line per row.
void collect(CompanyDatabase &db, QStringList &out, const QString &sql, const std::function<QString(const QSqlQuery &)> &line)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        out << QStringLiteral("cannot check: %1 (%2)").arg(q.lastError().text(), sql);
        return;
    }
    while (q.next()) out << line(q);
}

QStringList journalAccountColumns()
{
    QStringList columns{QStringLiteral("K_AFA_T"), QStringLiteral("K_AFA_K")};
    for (int i = 1; i <= 5; ++i) columns << QStringLiteral("TETEL%1_T").arg(i) << QStringLiteral("TETEL%1_K").arg(i);
    return columns;
}

// Whether a code is a row of the return of a year (either row set of 2004, when the journals
// of that year serve both rules).
class ReturnRows {
public:
    bool has(int year, bool eu, const QString &code)
    {
        TAFASorokRec rec;
        m_rules.LoadVatRows(year, eu, rec);
        QString text;
        m_rules.GetVatRowText(0, code, text);
        return text != u"!none!";
    }
    bool hasAny(int year, const QString &code) { return has(year, year > 2004, code) || (year == 2004 && has(year, false, code)); }
    QString filePath() const { return m_rules.RowFilePath(); }

private:
    TEvAdatok m_rules;
};

} // namespace

QStringList DanglingTemplateReferences(CompanyDatabase &db)
{
    QStringList out;
    const QString journals = tableSql(QStringLiteral("Naplok"));
    const QString chart = tableSql(QStringLiteral("SzlaTukor"));
    const QString vatTypes = tableSql(QStringLiteral("AFATipusok"));
    const QString currencies = tableSql(QStringLiteral("Devizak"));
    const QString partners = tableSql(QStringLiteral("PartnerTorzs"));

    collect(db, out,
            QStringLiteral("SELECT N.EV, N.NAPLOJEL, N.AFA_TIPUS FROM %1 N WHERE N.AFA_TIPUS<>0 AND NOT EXISTS "
                           "(SELECT 1 FROM %2 T WHERE T.EV=N.EV AND T.AFATIPUS=N.AFA_TIPUS) ORDER BY N.EV, N.NAPLOJEL")
                .arg(journals, vatTypes),
            [](const QSqlQuery &q) {
                return QStringLiteral("Naplok %1 %2: AFA_TIPUS %3 is no VAT type of %1")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            });
    for (const QString &c : journalAccountColumns()) {
        collect(db, out,
                QStringLiteral("SELECT N.EV, N.NAPLOJEL, N.%1 FROM %2 N WHERE trim(N.%1)<>'' AND NOT EXISTS "
                               "(SELECT 1 FROM %3 S WHERE S.EV=N.EV AND S.SZAMLASZAM=N.%1) ORDER BY N.EV, N.NAPLOJEL")
                    .arg(c, journals, chart),
                [c](const QSqlQuery &q) {
                    return QStringLiteral("Naplok %1 %2: %3 %4 is no account of %1")
                        .arg(q.value(0).toString(), q.value(1).toString(), c, q.value(2).toString());
                });
    }
    // Economic events and transfer templates serve every year.
    const QList<QPair<QString, QStringList>> yearless = {
        {QStringLiteral("GKodSorok"), {QStringLiteral("TARTOZIK"), QStringLiteral("KOVETEL")}},
        {QStringLiteral("AKodSorok"),
         {QStringLiteral("MIT"), QStringLiteral("MIRE"), QStringLiteral("ATVSZAMLA"), QStringLiteral("NYERESEG"),
          QStringLiteral("VESZTESEG")}},
    };
    for (const auto &[table, columns] : yearless) {
        for (const QString &c : columns) {
            collect(db, out,
                    QStringLiteral("SELECT group_concat(Y.EV, ', '), R.KOD_, R.%1 FROM (SELECT rowid, %2 AS KOD_, %1 FROM %3) R "
                                   "CROSS JOIN (SELECT DISTINCT EV FROM %4 ORDER BY EV) Y WHERE trim(R.%1)<>'' AND NOT EXISTS "
                                   "(SELECT 1 FROM %4 S WHERE S.EV=Y.EV AND S.SZAMLASZAM=R.%1) GROUP BY R.rowid ORDER BY R.rowid")
                        .arg(c, table == u"GKodSorok" ? QStringLiteral("GKOD") : QStringLiteral("KOD"), tableSql(table), chart),
                    [table = table, c](const QSqlQuery &q) {
                        return QStringLiteral("%1 %2: %3 %4 is no account of %5")
                            .arg(table, q.value(1).toString(), c, q.value(2).toString(), q.value(0).toString());
                    });
        }
    }
    // A posting slot proposes an account that a voucher stores as it stands, and no voucher
    // line may post to a node account (one with sub-accounts): every slot names a leaf.
    for (const QString &c : journalAccountColumns()) {
        collect(db, out,
                QStringLiteral("SELECT N.EV, N.NAPLOJEL, N.%1 FROM %2 N WHERE trim(N.%1)<>'' AND EXISTS "
                               "(SELECT 1 FROM %3 S WHERE S.EV=N.EV AND S.SZAMLASZAM=N.%1 AND S.CSOMOPONT<>0) "
                               "ORDER BY N.EV, N.NAPLOJEL")
                    .arg(c, journals, chart),
                [c](const QSqlQuery &q) {
                    return QStringLiteral("Naplok %1 %2: %3 %4 is a node account of %1")
                        .arg(q.value(0).toString(), q.value(1).toString(), c, q.value(2).toString());
                });
    }
    // The transfer's MIT may name a prefix (every account under it is carried), so it alone
    // may be a node.
    const QList<QPair<QString, QStringList>> leafOnly = {
        {QStringLiteral("GKodSorok"), {QStringLiteral("TARTOZIK"), QStringLiteral("KOVETEL")}},
        {QStringLiteral("AKodSorok"),
         {QStringLiteral("MIRE"), QStringLiteral("ATVSZAMLA"), QStringLiteral("NYERESEG"), QStringLiteral("VESZTESEG")}},
    };
    for (const auto &[table, columns] : leafOnly) {
        for (const QString &c : columns) {
            collect(db, out,
                    QStringLiteral("SELECT group_concat(S.EV, ', '), R.KOD_, R.%1 FROM (SELECT rowid, %2 AS KOD_, %1 FROM %3) R "
                                   "JOIN (SELECT EV, SZAMLASZAM FROM %4 WHERE CSOMOPONT<>0 ORDER BY EV) S ON S.SZAMLASZAM=R.%1 "
                                   "WHERE trim(R.%1)<>'' GROUP BY R.rowid ORDER BY R.rowid")
                        .arg(c, table == u"GKodSorok" ? QStringLiteral("GKOD") : QStringLiteral("KOD"), tableSql(table), chart),
                    [table, c](const QSqlQuery &q) {
                        return QStringLiteral("%1 %2: %3 %4 is a node account of %5")
                            .arg(table, q.value(1).toString(), c, q.value(2).toString(), q.value(0).toString());
                    });
        }
    }
    for (const QString &table : {journals, partners}) {
        collect(db, out,
                QStringLiteral("SELECT X.DEVIZANEM FROM %1 X WHERE trim(X.DEVIZANEM)<>'' AND NOT EXISTS "
                               "(SELECT 1 FROM %2 D WHERE D.DEVIZANEM=X.DEVIZANEM) GROUP BY X.DEVIZANEM")
                    .arg(table, currencies),
                [table](const QSqlQuery &q) {
                    return QStringLiteral("%1: DEVIZANEM %2 is no currency").arg(table, q.value(0).toString());
                });
    }
    if (db.hasCommon()) {
        collect(db, out,
                QStringLiteral("SELECT P.PARTNER, P.FIZETESMOD FROM %1 P WHERE NOT EXISTS (SELECT 1 FROM %2 F "
                               "WHERE F.FIZETESMOD=P.FIZETESMOD)")
                    .arg(partners, tableSql(QStringLiteral("FizetesModok"))),
                [](const QSqlQuery &q) {
                    return QStringLiteral("PartnerTorzs %1: FIZETESMOD %2 is no payment method")
                        .arg(q.value(0).toString(), q.value(1).toString());
                });
    }
    collect(db, out,
            QStringLiteral("SELECT P.PARTNER, P.JELLEG FROM %1 P WHERE NOT EXISTS (SELECT 1 FROM %2 J WHERE J.JELLEG=P.JELLEG)")
                .arg(partners, tableSql(QStringLiteral("PartnerJelleg"))),
            [](const QSqlQuery &q) {
                return QStringLiteral("PartnerTorzs %1: JELLEG %2 is no partner kind").arg(q.value(0).toString(), q.value(1).toString());
            });

    // VAT-return rows of the VAT types and of the journals.
    ReturnRows rows;
    if (!QFileInfo(rows.filePath()).isFile()) {
        out << QStringLiteral("no VAT-return rows: %1").arg(rows.filePath());
        return out;
    }
    QStringList dangling;
    collect(db, dangling,
            QStringLiteral("SELECT EV, AFATIPUS, BEVSOR1, BEVSOR2, BEVSOR3, BEVSOR4 FROM %1 ORDER BY EV, AFATIPUS").arg(vatTypes),
            [&rows](const QSqlQuery &q) {
                const int year = q.value(0).toInt();
                const bool eu = q.value(1).toInt() >= 500 || year > 2004;
                QStringList missing;
                for (int i = 2; i < 6; ++i) {
                    const QString code = q.value(i).toString().trimmed();
                    if (!code.isEmpty() && !rows.has(year, eu, code)) missing << code;
                }
                return missing.isEmpty() ? QString()
                                         : QStringLiteral("AFATipusok %1 %2: BEVSOR %3 is no row of the return of %1")
                                               .arg(q.value(0).toString(), q.value(1).toString(), missing.join(u','));
            });
    collect(db, dangling,
            QStringLiteral("SELECT EV, NAPLOJEL, AFA_SOR1, AFA_SOR2, AFA_SOR3, AFA_SOR4 FROM %1 ORDER BY EV, NAPLOJEL").arg(journals),
            [&rows](const QSqlQuery &q) {
                const int year = q.value(0).toInt();
                QStringList missing;
                for (int i = 2; i < 6; ++i) {
                    const QString code = q.value(i).toString().trimmed();
                    if (!code.isEmpty() && !rows.hasAny(year, code)) missing << code;
                }
                return missing.isEmpty() ? QString()
                                         : QStringLiteral("Naplok %1 %2: AFA_SOR %3 is no row of the return of %1")
                                               .arg(q.value(0).toString(), q.value(1).toString(), missing.join(u','));
            });
    for (const QString &d : std::as_const(dangling))
        if (!d.isEmpty()) out << d;
    return out;
}
