#pragma once
// A final VAT return registered as filed (the finished-returns register's row), and the
// filed-period questions the scripted seam was asked.
#include "data/storage/database.h"
#include "interposedinteraction.h"
#include "platform/dates.h"
#include "platform/scriptedinteraction.h"
#include "testfiles.h"

#include <QDate>
#include <QList>

#include <functional>
#include <utility>

// Registers a final return of the period From..To (its dates by performance, or with
// `byVatDate` by VAT date), submitted on Submitted.
inline bool FileFinalVatReturn(mvdata::CompanyDatabase &db, const QDate &from, const QDate &to, const QDate &submitted,
                               bool byVatDate = false)
{
    return db.exec(QStringLiteral("INSERT INTO main.KeszAFAListak (ISZAKTIP, ISZAK_TOL, ISZAK_IG, BEVTIP, BENYUJTDAT, AZONOSITO, "
                                  "FILENEV) VALUES (?, ?, ?, 1, ?, '0465', ?)"),
                   {byVatDate ? 1 : 0, mv::dateToDbText(from), mv::dateToDbText(to), mv::dateToDbText(submitted),
                    from.toString(QStringLiteral("yyMMdd")) + u'-' + to.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".dbf")});
}

// The filed-period questions asked so far: Yes/No boxes under their caption.
inline bool IsFiledPeriodQuestion(const mv::MessageRequest &m)
{
    return m.caption == QStringLiteral("Benyújtott áfa-bevallás") && (m.buttons & mv::BtnNo);
}
inline QList<mv::MessageRequest> FiledPeriodQuestions(const mv::ScriptedInteraction &seam)
{
    QList<mv::MessageRequest> out;
    for (const mv::MessageRequest &m : seam.messages)
        if (IsFiledPeriodQuestion(m)) out << m;
    return out;
}

// What a company folder holds, each file's SHA-256: the database, its write-ahead log and every
// other file. The shared-memory index of the log ("-shm") is left out: every read marks it, and
// it holds nothing of the company (it is made anew when the last connection has closed).
inline QMap<QString, QByteArray> CompanyFolderHashes(const QString &folder)
{
    QMap<QString, QByteArray> hashes = fileTreeHashes(folder);
    for (auto it = hashes.begin(); it != hashes.end();)
        it = it.key().endsWith(QStringLiteral("-shm")) ? hashes.erase(it) : std::next(it);
    return hashes;
}

// Stands in front of the test's scripted answers: at the first question `which` picks,
// `meanwhile` runs (another desk acting between this desk's question and its write), then the
// scripted answer is given.
class AtQuestion final : public InterposedInteraction {
public:
    using Which = std::function<bool(const mv::MessageRequest &)>;
    AtQuestion(mv::ScriptedInteraction &inner, Which which, std::function<void()> meanwhile)
        : InterposedInteraction(inner), m_which(std::move(which)), m_meanwhile(std::move(meanwhile))
    {
    }
    int showMessage(const mv::MessageRequest &request) override
    {
        if (m_meanwhile && m_which(request)) std::exchange(m_meanwhile, {})();
        return InterposedInteraction::showMessage(request);
    }

private:
    Which m_which;
    std::function<void()> m_meanwhile;
};
