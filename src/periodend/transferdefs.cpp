#include "periodend/transferdefs.h"

#include "data/balances.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "masterdata/registerlogic.h"
#include "shell/messages.h"

#include <memory>

namespace periodend {

TDefinitionChart DefinitionChartOfAllYears()
{
    auto chart = std::make_shared<TMemSzamlaTukor>(0, false);
    TDefinitionChart c;
    c.exists = [chart](const QString &a) {
        TSzamlaTukorRecord r;
        chart->FindAccount(a, 0, r);
        return !a.trimmed().isEmpty() && r.SZAMLASZAM.trimmed() == a.trimmed();
    };
    c.isNode = [chart](const QString &a) {
        TSzamlaTukorRecord r;
        chart->FindAccount(a, 0, r);
        return !a.trimmed().isEmpty() && r.SZAMLASZAM.trimmed() == a.trimmed() && r.CSOMOPONT;
    };
    return c;
}

void DropTrailingEmptyLines(QVector<TAKodSorRecord> &lines)
{
    while (lines.size() > 1 && lines.last().MIT.trimmed().isEmpty() && lines.last().MIRE.trimmed().isEmpty())
        lines.removeLast();
}

TTransferDefinitionCheck CheckTransferDefinitionLines(const QVector<TAKodSorRecord> &lines, const TDefinitionChart &chart)
{
    if (lines.isEmpty() || (lines.size() == 1 && lines[0].MIT.trimmed().isEmpty()))
        return {-1, TTransferColumn::Mit, QStringLiteral("Nem töltött ki egyetlen sort sem!")};
    const QString realAccount = QStringLiteral("Valós számlát kell megadnia!");
    const QString mustBeReal = QStringLiteral("Meg kell adnia egy valós számlát!");
    for (int i = 0; i < lines.size(); ++i) {
        const TAKodSorRecord &l = lines[i];
        const QString mit = l.MIT.trimmed();
        const QString mire = l.MIRE.trimmed();
        const QString via = l.ATVSZAMLA.trimmed();
        const QString gain = l.NYERESEG.trimmed();
        const QString loss = l.VESZTESEG.trimmed();
        auto fail = [i](TTransferColumn c, const QString &t) { return TTransferDefinitionCheck{i, c, t}; };
        if (mit.isEmpty()) return fail(TTransferColumn::Mit, QStringLiteral("Nem adta meg a számlaszámot!"));
        if (!chart.exists(mit)) return fail(TTransferColumn::Mit, realAccount);
        if (mire.isEmpty() || !chart.exists(mire)) return fail(TTransferColumn::Mire, realAccount);
        for (int j = 0; j < lines.size(); ++j) {
            const QString other = lines[j].MIT.trimmed();
            if (j != i && other.size() > mit.size() && other.startsWith(mit))
                return fail(TTransferColumn::Mit, QStringLiteral("A számlának egy alábontott számlája is szerepel!"));
        }
        for (int j = 0; j < lines.size(); ++j)
            if (j != i && lines[j].MIT.trimmed() == mit)
                return fail(TTransferColumn::Mit, QStringLiteral("Ez a számla már szerepel a felsosorolásban!"));
        if (chart.isNode(mire))
            return fail(TTransferColumn::Mire, QStringLiteral("Csomóponti számlát nem adhat meg a \"Mire\" oszlopban!"));
        if (chart.isNode(via))
            return fail(TTransferColumn::Via, QStringLiteral("Csomóponti számlát nem adhat meg az \"Átvezetési szla.\" oszlopban!"));
        if (chart.isNode(gain))
            return fail(TTransferColumn::Gain, QStringLiteral("Csomóponti számlát nem adhat meg a \"Kerekítési nyereség\" oszlopban!"));
        if (chart.isNode(loss))
            return fail(TTransferColumn::Loss, QStringLiteral("Csomóponti számlát nem adhat meg a \"Kerekítési veszteség\" oszlopban!"));
        if (l.KEREKITES) {
            if (gain.isEmpty() || !chart.exists(gain)) return fail(TTransferColumn::Gain, mustBeReal);
            if (loss.isEmpty() || !chart.exists(loss)) return fail(TTransferColumn::Loss, mustBeReal);
            if (!via.isEmpty())
                return fail(TTransferColumn::Rounding, QStringLiteral("Nem adhat meg kerekítést, ha megadta az átvezetési számlát!"));
        }
        // A transfer account that is not in the chart would take postings to nowhere.
        if (!via.isEmpty() && !chart.exists(via)) return fail(TTransferColumn::Via, realAccount);
    }
    return {};
}

bool ParentCodesExist(const QString &code, const std::function<bool(const QString &)> &codeExists)
{
    QString c = code.trimmed().left(6);
    c.chop(1);
    for (; !c.isEmpty(); c.chop(1))
        if (!codeExists(c)) return false;
    return true;
}

bool TransferCodeExists(const QString &code)
{
    TAKodFejRecord h;
    return !code.trimmed().isEmpty()
           && ReadFirstRow<TAKodFejek>(QStringLiteral("AKodFejek"), QStringLiteral("KOD=?"), {code.trimmed()}, h);
}

bool IsTransferCode(const QString &code)
{
    if (code.isEmpty() || code.size() > 6) return false;
    for (QChar ch : code)
        if (ch < u'0' || ch > u'9') return false;
    return true;
}

namespace {

QString definitionLineText(const TAKodSorRecord &l)
{
    return QStringList{l.MIT, l.MIRE, l.ATVSZAMLA, l.SZOVEG, l.KEREKITES ? QStringLiteral("1") : QStringLiteral("0"),
                       l.NYERESEG, l.VESZTESEG}
        .join(u'\t');
}

} // namespace

QStringList TransferDefinitionState(const TAKodBuffer &buffer)
{
    TAKodFejRecord h;
    buffer.GetHeader(h);
    if (h.KOD.trimmed().isEmpty()) return {};
    QStringList out{h.SZOVEG};
    for (int i = 0; i < buffer.Count(); ++i) {
        TAKodSorRecord l;
        buffer.GetLine(i, l);
        out << definitionLineText(l);
    }
    return out;
}

QStringList StoredTransferDefinition(const QString &code)
{
    TAKodFejRecord h;
    if (code.trimmed().isEmpty() || !ReadFirstRow<TAKodFejek>(QStringLiteral("AKodFejek"), QStringLiteral("KOD=?"), {code.trimmed()}, h))
        return {};
    QStringList out{h.SZOVEG};
    // The lines in the order they were stored in, as a definition is loaded.
    mvdata::Query q(OpenCompanyDatabase());
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE KOD=? ORDER BY rowid").arg(CompanyTableSql(QStringLiteral("AKodSorok"))),
             {code.trimmed()});
    if (!q.open()) return out << QStringLiteral("?");   // unreadable: never taken for what was seen
    TAKodSorok line(&q);
    for (bool more = q.hasCurrentRow(); more; more = q.next()) {
        if (!line.Read()) return out << QStringLiteral("?");
        out << definitionLineText(line.rec);
    }
    return out;
}

namespace {

// Runs the buffer's own store or delete inside one write that adds the definition's note. The
// definition stored under the code is read again first: `seen` is what the user was asked on
// (empty: no definition of the code); when it is no longer so, nothing is written and the
// user is told what the other desk did.
bool writeDefinition(TAKodBuffer &buffer, const QString &verb, const QString &code, const std::optional<QStringList> &seen,
                     const std::function<bool()> &work)
{
    mvdata::Table *head = DGear() ? &DGear()->DB_AKodFej : nullptr;
    if (!head || !head->database()) return false;
    const TRegisterChange change = verb == u"DEL"    ? TRegisterChange::DeleteRecord
                                   : verb == u"KLON" ? TRegisterChange::CloneRecord
                                   : verb == u"EDIT" ? TRegisterChange::ChangeRecord
                                                     : TRegisterChange::NewRecord;
    if (RefuseRegisterChange(*head->database(), TRegister::Transfers, change)) return false;
    QString changed;   // what another desk did to the definition since the question
    const TWriteResult write = RunWrite(*head->database(), TWriteChange(TRegister::Transfers, change), nullptr,
                                        {head, &DGear()->DB_AKodSor},
                                        [&](TWriteOperation &op, TWriteResult &result) {
                                            if (seen) {
                                                const QStringList now = StoredTransferDefinition(code);
                                                if (now != *seen) {
                                                    changed = now.isEmpty()     ? QStringLiteral("törölték")
                                                              : seen->isEmpty() ? QStringLiteral("rögzítették")
                                                                                : QStringLiteral("módosították");
                                                    result.failure = TWriteFailure::Changed;
                                                    return false;
                                                }
                                            }
                                            if (!work()) {
                                                result.failure = buffer.LastWriteFailure();
                                                return false;
                                            }
                                            op.note(reg::ChangeNote(QStringLiteral("ATVEZ"), verb, {code}));
                                            return true;
                                        });
    if (write.failure == TWriteFailure::Rights || write.failure == TWriteFailure::NoLocks) ShowWriteFailure(write);
    if (!changed.isEmpty())
        ShowMessageNo(seen->isEmpty() ? 2904 : 9005,
                      QStringLiteral("(Átvezetés: %1 - a kérdés óta egy másik munkahelyen %2; nem változott semmi.)").arg(code, changed));
    return write.ok();
}

} // namespace

bool StoreTransferDefinition(TAKodBuffer &buffer, const QString &verb, const std::optional<QStringList> &seen)
{
    TAKodFejRecord h;
    buffer.GetHeader(h);
    // A new definition or a clone was asked for under a code no definition had.
    const bool made = verb == u"NEW" || verb == u"KLON";
    return writeDefinition(buffer, verb, h.KOD, made ? std::optional<QStringList>(QStringList()) : seen,
                           [&] { return buffer.Save(); });
}

bool DeleteTransferDefinition(TAKodBuffer &buffer, const QString &code, const std::optional<QStringList> &seen)
{
    return writeDefinition(buffer, QStringLiteral("DEL"), code, seen, [&] { return buffer.Delete(code); });
}

} // namespace periodend
