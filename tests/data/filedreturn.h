#pragma once
// A final VAT return registered as filed (the finished-returns register's row), and the
// filed-period questions the scripted seam was asked.
#include "data/storage/database.h"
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
class AtQuestion final : public mv::Interaction {
public:
    using Which = std::function<bool(const mv::MessageRequest &)>;
    AtQuestion(mv::ScriptedInteraction &inner, Which which, std::function<void()> meanwhile)
        : m_inner(inner), m_which(std::move(which)), m_meanwhile(std::move(meanwhile))
    {
        m_previous = mv::setInteraction(this);
    }
    ~AtQuestion() override { mv::setInteraction(m_previous); }
    int showMessage(const mv::MessageRequest &request) override
    {
        if (m_meanwhile && m_which(request)) std::exchange(m_meanwhile, {})();
        return m_inner.showMessage(request);
    }
    bool inputText(const mv::InputRequest &request, QString *value) override { return m_inner.inputText(request, value); }
    QString chooseFile(const mv::FileRequest &request) override { return m_inner.chooseFile(request); }
    int choosePrinter(const QStringList &printers, int current) override { return m_inner.choosePrinter(printers, current); }
    bool openDocument(const QString &path) override { return m_inner.openDocument(path); }

private:
    mv::ScriptedInteraction &m_inner;
    Which m_which;
    std::function<void()> m_meanwhile;
    mv::Interaction *m_previous = nullptr;
};
