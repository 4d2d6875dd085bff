#pragma once
// Pieces shared by the check files of the service: bound row walks, the progress window of a
// long check and the voucher key texts of the reports.
#include "data/storage/database.h"
#include "platform/money.h"
#include "service/checks.h"
#include "shell/progress.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace service::detail {

// A SELECT with bound values on the company connection; isActive() false when it failed.
inline QSqlQuery selectRows(mvdata::CompanyDatabase &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return q;
    for (const QVariant &v : binds) q.addBindValue(v);
    db.countStatement();
    q.exec();
    return q;
}

// The line a repair that failed (and changed nothing) leaves in the report.
inline void reportFailureLine(TCheckReport &Report, const QString &failure)
{
    Report.addLine(QStringLiteral("  A javítás nem sikerült, semmi sem változott: ") + failure);
}

inline Money money(const QVariant &v) { return Money::fromUnits(v.toLongLong()); }

// "2004|V01|B1"
inline QString pipeKey(const QVariant &ev, const QVariant &journal, const QVariant &number)
{
    return ev.toString() + u'|' + journal.toString() + u'|' + number.toString();
}

// "   Év=2004   Naplójel=V01   Bizonylatszám=B1" (the field separators of the reports differ
// between checks: sep is put before "Naplójel" and "Bizonylatszám").
inline QString keyFields(const QVariant &ev, const QVariant &journal, const QVariant &number, const QString &sep,
                         const QString &numberLabel = QStringLiteral("Bizonylatszám"))
{
    return QStringLiteral("Év=") + ev.toString() + sep + QStringLiteral("Naplójel=") + journal.toString() + sep + numberLabel + u'='
           + number.toString();
}

// The progress window of a long check: a bar of Steps steps, closed when the scope ends.
class CheckProgress {
public:
    CheckProgress(const QString &text, int steps)
    {
        ShowProgress(text, QStringLiteral("Folyamat"), ProgressOptions{.showBar = true, .recreate = true});
        ProgressCancelFlag() = false;
        if (TProgressForm *f = ProgressForm()) {
            f->ProgressBar.setMaximum(qMax(1, steps));
            f->ProgressBar.setPosition(0);
        }
    }
    ~CheckProgress() { CloseProgress(); }
    CheckProgress(const CheckProgress &) = delete;
    CheckProgress &operator=(const CheckProgress &) = delete;

    // One step done; true when the user asked to stop.
    bool step()
    {
        if (TProgressForm *f = ProgressForm()) f->ProgressBar.stepBy();
        return ProgressCancelled();
    }
};

} // namespace service::detail
