#include "periodend/transferdefs.h"

#include "data/balances.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "masterdata/registerlogic.h"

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

// Runs the buffer's own store or delete inside one write that adds the definition's note.
bool writeDefinition(TAKodBuffer &buffer, const QString &verb, const QString &code, const std::function<bool()> &work)
{
    mvdata::Table *head = DGear() ? &DGear()->DB_AKodFej : nullptr;
    if (!head || !head->database()) return false;
    const TRegisterChange change = verb == u"DEL"    ? TRegisterChange::DeleteRecord
                                   : verb == u"KLON" ? TRegisterChange::CloneRecord
                                   : verb == u"EDIT" ? TRegisterChange::ChangeRecord
                                                     : TRegisterChange::NewRecord;
    if (RefuseRegisterChange(*head->database(), TRegister::Transfers, change)) return false;
    const TWriteResult write = RunWrite(*head->database(), nullptr, {head, &DGear()->DB_AKodSor},
                                        [&](TWriteOperation &op, TWriteResult &result) {
                                            if (!work()) {
                                                result.failure = buffer.LastWriteFailure();
                                                return false;
                                            }
                                            op.note(reg::ChangeNote(QStringLiteral("ATVEZ"), verb, {code}));
                                            return true;
                                        });
    return write.ok();
}

} // namespace

bool StoreTransferDefinition(TAKodBuffer &buffer, const QString &verb)
{
    TAKodFejRecord h;
    buffer.GetHeader(h);
    return writeDefinition(buffer, verb, h.KOD, [&] { return buffer.Save(); });
}

bool DeleteTransferDefinition(TAKodBuffer &buffer, const QString &code)
{
    return writeDefinition(buffer, QStringLiteral("DEL"), code, [&] { return buffer.Delete(code); });
}

} // namespace periodend
