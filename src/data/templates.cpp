#include "data/templates.h"

#include "data/storage/query.h"
#include "data/storage/table.h"
#include "shell/appcontext.h"

using namespace mvdata;

template <class Traits>
TTemplateBuffer<Traits>::TTemplateBuffer(Table *HeaderTable, Table *LineTable)
    : m_headerTable(HeaderTable), m_lineTable(LineTable)
{
    Clear();
}

template <class Traits>
void TTemplateBuffer<Traits>::Clear()
{
    m_lines.clear();
    Traits::HeadStorage::ClearRecord(m_header);
}

template <class Traits>
typename TTemplateBuffer<Traits>::Line TTemplateBuffer<Traits>::lineWithCode(int Index) const
{
    Line line;
    if (!validIndex(Index)) {
        Traits::LineStorage::ClearRecord(line);
        return line;
    }
    line = m_lines[Index];
    Traits::codeOf(line) = Traits::codeOf(m_header);
    return line;
}

template <class Traits>
bool TTemplateBuffer<Traits>::LoadCurrent()
{
    if (!m_headerTable || !m_lineTable) return false;
    Clear();
    {
        typename Traits::HeadStorage head(m_headerTable);
        if (head.Read()) m_header = head.rec;
    }
    const QString code = Traits::codeOf(m_header);
    if (code.isEmpty() || !m_lineTable->database()) return false;
    // The lines of the code in the order of the line table's index.
    Query q(m_lineTable->database());
    typename Traits::LineStorage line(&q);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2=? ORDER BY %3")
                 .arg(CompanyDatabase::qualifiedName(*line.tableDefinition()), QLatin1String(Traits::Code),
                      QLatin1String(Traits::LineOrder)),
             {code});
    if (!q.open()) return false;
    for (bool more = q.hasCurrentRow(); more; more = q.next()) {
        if (!line.Read()) return false;
        m_lines.append(line.rec);
    }
    return true;
}

template <class Traits>
bool TTemplateBuffer<Traits>::deleteCode(TWriteOperation &op, TWriteResult &result, const QString &code)
{
    const Filter byCode = Filter::eq(QLatin1String(Traits::Code), code);
    for (Table *t : {m_lineTable, m_headerTable}) {
        if (t->deleteWhere(byCode) < 0) {
            result.fail(t->lastError());
            return false;
        }
    }
    op.note(QStringLiteral("%1 DEL {%2} <%3>").arg(QLatin1String(Traits::Tag), code, CurrentUserName()));
    return true;
}

template <class Traits>
bool TTemplateBuffer<Traits>::run(const QString &code, TRegisterChange change, const std::function<bool(TWriteOperation &, TWriteResult &)> &work)
{
    m_result = TWriteResult();
    if (!m_headerTable || !m_lineTable || !m_headerTable->database()) {
        m_result.failure = TWriteFailure::NoTables;
        return false;
    }
    m_result = RunWrite(*m_headerTable->database(), TWriteChange(Traits::Register, change), m_headerTable, {m_headerTable, m_lineTable}, work);
    if (m_result.ok()) return true;
    if (!m_quiet) {
        ShowWriteFailure(m_result.failure, m_result.failure == TWriteFailure::Locked
                                               ? QStringLiteral("(%1: %2)").arg(QLatin1String(Traits::Code), code)
                                               : QStringLiteral("(%1)").arg(m_result.error.text));
    }
    return false;
}

template <class Traits>
bool TTemplateBuffer<Traits>::Save()
{
    const QString code = Traits::codeOf(m_header);
    return run(code, TRegisterChange::ChangeRecord, [&](TWriteOperation &op, TWriteResult &result) {
        if (!deleteCode(op, result, code)) return false;
        typename Traits::HeadStorage head(m_headerTable);
        head.rec = m_header;
        if (!head.Write(false)) {
            result.fail(m_headerTable->lastError(), true);
            return false;
        }
        typename Traits::LineStorage line(m_lineTable);
        for (int i = 0; i < Count(); ++i) {
            line.rec = lineWithCode(i);
            if (!line.Write(false)) {
                result.fail(m_lineTable->lastError());
                return false;
            }
        }
        op.note(QStringLiteral("%1 ADD {%2} <%3>").arg(QLatin1String(Traits::Tag), code, CurrentUserName()));
        return true;
    });
}

template <class Traits>
bool TTemplateBuffer<Traits>::Delete(const QString &Code)
{
    return run(Code, TRegisterChange::DeleteRecord, [&](TWriteOperation &op, TWriteResult &result) { return deleteCode(op, result, Code); });
}

template <class Traits>
bool TTemplateBuffer<Traits>::BeginEdit()
{
    if (!m_headerTable) return false;
    if (m_headerTable->state() == DataSetState::Edit) m_headerTable->cancel();
    return m_headerTable->edit();
}

template <class Traits>
void TTemplateBuffer<Traits>::CancelEdit()
{
    if (m_headerTable && m_headerTable->state() == DataSetState::Edit) m_headerTable->cancel();
}

template class TTemplateBuffer<TGKodTraits>;
template class TTemplateBuffer<TAKodTraits>;

// ---- economic events ---------------------------------------------------------------------------

void TGKodBuffer::AddPosting(const TGKodPosting &Posting)
{
    TGKodSorRecord line;
    TGKodSorok::ClearRecord(line);
    line.TARTOZIK = Posting.Debit;
    line.KOVETEL = Posting.Credit;
    line.SZOVEG = Posting.Text;
    line.KTSGVISELO = Posting.CostBearer;
    line.TETELSORSZ = int16_t(Count() + 1);
    addWholeLine(line);
}

void TGKodBuffer::GetPosting(int Index, TGKodPosting &Posting) const
{
    Posting = TGKodPosting();
    if (!validIndex(Index)) return;
    const TGKodSorRecord &line = m_lines[Index];
    Posting = {line.TARTOZIK, line.KOVETEL, line.SZOVEG, line.KTSGVISELO};
}

bool TGKodBuffer::Load(const QString &Code)
{
    if (!m_headerTable || !m_lineTable) return false;
    if (!m_headerTable->locate(QStringLiteral("GKOD"), {Code})) return false;
    return LoadCurrent();
}

// ---- transfer templates -----------------------------------------------------------------------

void TAKodBuffer::AddLine(const TAKodSorRecord &Line)
{
    TAKodSorRecord line = Line;
    line.KOD.clear();
    addWholeLine(line);
}

void TAKodBuffer::GetLine(int Index, TAKodSorRecord &Line) const
{
    TAKodSorok::ClearRecord(Line);
    if (!validIndex(Index)) return;
    Line = m_lines[Index];
    Line.KOD.clear();
}
