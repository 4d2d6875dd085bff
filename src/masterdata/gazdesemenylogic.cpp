#include "masterdata/gazdesemenylogic.h"

#include "data/dgear.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "masterdata/registerlogic.h"
#include "masterdata/usage.h"
#include "platform/textcut.h"
#include "shell/rights.h"

namespace events {

namespace {

QString cell(const QStringList &row, int column, int width)
{
    return mv::cutToWidth(row.value(column).trimmed(), width);
}

// Runs the work as one write on the buffer's tables; the buffer's own stores and deletes
// inside it become part of it, and the note goes out after the commit.
TEventResult runWrite(TGKodBuffer &buffer, const QString &code, TRegisterChange change,
                      const std::function<bool(TWriteOperation &, TEventResult &)> &work)
{
    mvdata::Table *head = DGear() ? &DGear()->DB_GKodFej : nullptr;
    if (!head || !head->database()) return {9005, QString(), QString()};
    TEventResult refusal;
    buffer.SetQuiet(true);
    const TWriteResult write = RunWrite(*head->database(), TWriteChange(TRegister::EconomicEvents, change), nullptr,
                                        {head, &DGear()->DB_GKodSor},
                                        [&](TWriteOperation &op, TWriteResult &result) {
                                            if (work(op, refusal)) return true;
                                            if (refusal.ok()) result.failure = buffer.LastWriteFailure();
                                            return false;
                                        });
    buffer.SetQuiet(false);
    if (!refusal.ok()) return refusal;
    if (write.ok()) return {};
    if (write.failure == TWriteFailure::Locked) return {9001, QStringLiteral("(GKOD: %1)").arg(code), QString()};
    if (write.failure == TWriteFailure::Rights || write.failure == TWriteFailure::NoLocks) {
        const TWriteFailureMessage m = WriteFailureMessage(write);
        return {m.number, m.detail, QString()};
    }
    return {9005, QStringLiteral("(%1)").arg(write.error.text), QString()};
}

bool codeStored(mvdata::CompanyDatabase &db, const QString &code)
{
    bool ok = false;
    const QVariant v = db.scalar(QStringLiteral("SELECT 1 FROM GKodFejek WHERE GKOD=? LIMIT 1"), {code}, &ok);
    return ok && v.isValid();
}

QString note(const QString &verb, const QString &code)
{
    return reg::ChangeNote(QStringLiteral("GAZDES"), verb, {code});
}

// The rights refusal of a change of the templates, handed back like any other refusal.
TEventResult rightsRefusal(TRegisterChange change)
{
    // A company open read-only is refused first (9013 naming the folder), then the level.
    const TChangeRefusal r = RegisterChangeRefusal(TRegister::EconomicEvents, change);
    return {r.message, r.detail, QString()};
}

} // namespace

TEventCheck CheckEventHeader(const TGKodFejRecord &header)
{
    if (header.GKOD.trimmed().isEmpty()) return {2702, CodeField};
    if (header.SZOVEG.trimmed().isEmpty()) return {2703, NameField};
    return {};
}

QVector<TGKodPosting> LinesOfRows(const QVector<QStringList> &rows)
{
    QVector<TGKodPosting> lines;
    for (const QStringList &row : rows) {
        TGKodPosting p{cell(row, 0, 8), cell(row, 1, 8), cell(row, 2, 50), cell(row, 3, 20)};
        if (p.Debit.isEmpty() && p.Credit.isEmpty() && p.Text.isEmpty()) continue;
        lines.append(p);
    }
    return lines;
}

void FillBuffer(TGKodBuffer &buffer, const TGKodFejRecord &header, const QVector<TGKodPosting> &lines)
{
    buffer.Clear();
    TGKodFejRecord h = header;
    h.GKOD = mv::cutToWidth(h.GKOD.trimmed(), CodeWidth);
    h.SZOVEG = mv::cutToWidth(h.SZOVEG.trimmed(), NameWidth);
    buffer.SetHeader(h);
    for (const TGKodPosting &p : lines) buffer.AddPosting(p);
}

QString TypeFindKey(const QString &buffer, QChar key, const std::function<bool(const QString &)> &exists)
{
    if (key == QLatin1Char('\b')) return buffer.left(qMax<qsizetype>(0, buffer.size() - 1));
    if (buffer.size() >= FindLength) return buffer;
    const QString typed = buffer + key;
    return exists(typed) ? typed : buffer;
}

TEventResult StoreNewEvent(TGKodBuffer &buffer, const QString &verb)
{
    const TRegisterChange change = verb == u"KLON" ? TRegisterChange::CloneRecord : TRegisterChange::NewRecord;
    if (TEventResult refused = rightsRefusal(change); !refused.ok()) return refused;
    TGKodFejRecord header;
    buffer.GetHeader(header);
    return runWrite(buffer, header.GKOD, change, [&](TWriteOperation &op, TEventResult &refusal) {
        if (codeStored(*DGear()->DB_GKodFej.database(), header.GKOD)) {
            refusal = {2704, QString(), QString()};
            return false;
        }
        if (!buffer.Save()) return false;
        op.note(note(verb, header.GKOD));
        return true;
    });
}

TEventResult StoreEditedEvent(TGKodBuffer &buffer)
{
    if (TEventResult refused = rightsRefusal(TRegisterChange::ChangeRecord); !refused.ok()) return refused;
    TGKodFejRecord header;
    buffer.GetHeader(header);
    header.EREDETI = false;
    buffer.SetHeader(header);
    return runWrite(buffer, header.GKOD, TRegisterChange::ChangeRecord, [&](TWriteOperation &op, TEventResult &) {
        if (!buffer.Save()) return false;
        op.note(note(QStringLiteral("EDIT"), header.GKOD));
        return true;
    });
}

QList<mvdata::RowState> EventState(const QString &code)
{
    QList<mvdata::RowState> state;
    mvdata::CompanyDatabase *db = DGear() ? DGear()->DB_GKodFej.database() : nullptr;
    if (!db) return state;
    const mvdata::Filter ofCode = mvdata::Filter::eq(QStringLiteral("GKOD"), code);
    for (const QString &name : {QStringLiteral("GKodFejek"), QStringLiteral("GKodSorok")}) {
        mvdata::Table table(db, name);
        QList<mvdata::RowState> rows;
        // Unreadable: a state no stored template has, never taken for what was seen.
        if (!table.open() || !table.statesWhere(ofCode, rows)) return {mvdata::RowState{-1, {}}};
        // The header alone says whether the template is there at all.
        if (name == u"GKodFejek" && rows.isEmpty()) return {};
        state += rows;
    }
    return state;
}

TEventResult DeleteEvent(TGKodBuffer &buffer, const QString &code, const QList<mvdata::RowState> &seen)
{
    if (TEventResult refused = rightsRefusal(TRegisterChange::DeleteRecord); !refused.ok()) return refused;
    return runWrite(buffer, code, TRegisterChange::DeleteRecord, [&](TWriteOperation &op, TEventResult &refusal) {
        // Read again under the write lock: the template goes only as the user was asked about it.
        if (const QList<mvdata::RowState> now = EventState(code); now != seen) {
            refusal = {9005, ChangedSinceQuestionDetail(QStringLiteral("Gazdasági esemény"), code, mvdata::StatesStandAsSeen(seen, now)), QString()};
            return false;
        }
        // Under the write lock, so an event stored meanwhile below this one is seen.
        const QString use = usage::EconomicEventUse(code);
        if (!use.isEmpty()) {
            refusal = {0, QString(),
                       QStringLiteral("A(z) %1 gazdasági esemény nem törölhető, mert használatban van: %2").arg(code, use)};
            return false;
        }
        if (!buffer.Delete(code)) return false;
        op.note(note(QStringLiteral("DEL"), code));
        return true;
    });
}

} // namespace events
