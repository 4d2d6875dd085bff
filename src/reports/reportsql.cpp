#include "reports/reportsql.h"

#include "data/storage/database.h"
#include "data/storage/filter.h"
#include "data/schema.h"
#include "platform/dates.h"
#include "shell/conversions.h"

namespace reports {

TSqlText &TSqlText::d(const QDate &date)
{
    return v(mv::dateToDbText(mv::clampToRecordRange(date)));
}

QString Table(const char *name)
{
    const schema::Table *table = schema::table(QString::fromUtf8(name));
    return table ? mvdata::CompanyDatabase::qualifiedName(*table) : QString();
}

TSqlText LikePattern(const QString &column, const QString &pattern)
{
    TSqlText q;
    q.t(column).t(" LIKE ").v(WildcardToSqlLike(pattern)).t(SqlLikeEscapeClause);
    return q;
}

TSqlText LikePrefix(const QString &column, const QString &prefix)
{
    TSqlText q;
    q.t(column).t(" LIKE ").v(mvdata::escapeLike(prefix) + u'%').t(SqlLikeEscapeClause);
    return q;
}

TSqlText BuildFilterCondition(const QString &column, const QString &value, int mode)
{
    const bool wild = value.contains(u'*') || value.contains(u'?');
    if (mode < 0) mode = 0;
    if (wild && mode >= 0 && mode <= 2) return LikePattern(column, value);
    TSqlText q;
    q.t(column);
    switch (mode) {
    case 1: case 3: q.t(">="); break;
    case 2: case 4: q.t("<="); break;
    default: q.t("="); break;
    }
    q.v(value);
    return q;
}

qint64 RoundToThousands(qint64 n)
{
    // Exact in integers: the remainder decides, no floating point.
    qint64 q = n / 1000;
    const qint64 r = n % 1000;
    if (r >= 500) ++q;
    else if (r <= -500) --q;
    return q;
}

} // namespace reports
