#include "masterdata/registerlogic.h"

#include "data/storage/table.h"
#include "data/storageclass.h"
#include "data/writeoperation.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/settings.h"

#include <QDate>
#include <QLocale>

#include <unicode/ucol.h>

#include <memory>

namespace reg {

QString ChangeNote(const QString &tag, const QString &verb, const QStringList &keys)
{
    return QStringLiteral("%1 %2 {%3} <%4>").arg(tag, verb, keys.join(u'|'), CurrentUserName());
}

int ClampYear(int year)
{
    return year < FirstYear ? FirstYear : (year > LastYear ? LastYear : year);
}

int StartYear(int year)
{
    return year == 0 ? QDate::currentDate().year() : year;
}

QString SearchUpper(const QString &text)
{
    static const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    return hu.toUpper(text);
}

int SearchWalk(int current, int count, const std::function<QString(int)> &valueAt, const QString &upperText)
{
    if (count <= 0) return -1;
    int row = current + 1;
    if (row >= count || row < 0) row = 0;
    for (; row < count; ++row)
        if (SearchUpper(valueAt(row)).contains(upperText)) return row;
    return count - 1;
}

namespace {

// One primary-strength Hungarian collator per thread (case and the dictionary's ignored
// accents do not count).
UCollator *huPrimary()
{
    struct Holder {
        UCollator *coll = nullptr;
        Holder()
        {
            UErrorCode status = U_ZERO_ERROR;
            coll = ucol_open("hu_HU", &status);
            if (U_FAILURE(status)) {
                coll = nullptr;
                return;
            }
            ucol_setStrength(coll, UCOL_PRIMARY);
        }
        ~Holder() { if (coll) ucol_close(coll); }
    };
    thread_local Holder holder;
    return holder.coll;
}

} // namespace

int HuCompare(const QString &a, const QString &b)
{
    UCollator *coll = huPrimary();
    if (!coll) return QString::compare(a, b, Qt::CaseInsensitive);
    const UCollationResult r = ucol_strcoll(coll, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                            reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

bool HuPrefixMatch(const QString &value, const QString &prefix)
{
    if (prefix.isEmpty()) return true;
    if (value.size() < prefix.size()) return false;
    return HuCompare(value.left(prefix.size()), prefix) == 0;
}

int LocatePrefix(int count, const std::function<QString(int)> &valueAt, const QString &prefix)
{
    for (int row = 0; row < count; ++row)
        if (HuPrefixMatch(valueAt(row), prefix)) return row;
    return -1;
}

TFastFindBuffer::TFastFindBuffer(std::function<bool(QChar)> accepts, int maxLength)
    : m_accepts(std::move(accepts)), m_maxLength(maxLength)
{
}

bool TFastFindBuffer::accepts(QChar c) const
{
    return m_accepts ? m_accepts(c) : c.isPrint();
}

bool TFastFindBuffer::type(QChar c)
{
    if (!accepts(c) || (m_maxLength > 0 && m_text.size() >= m_maxLength)) return false;
    m_text.append(c);
    return true;
}

bool TFastFindBuffer::backspace()
{
    if (m_text.isEmpty()) return false;
    m_text.chop(1);
    return true;
}

bool TFastFindBuffer::noteCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return true;
    return QStringView(u" ,-.:;_ÁÉÍÓÖŐÜŰáéíóöőüű").contains(c);
}

// ---- TRegisterModel -------------------------------------------------------------------------

TRegisterModel::TRegisterModel(QObject *parent) : QAbstractTableModel(parent) {}

void TRegisterModel::setColumns(const QList<TColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_marks.clear();
    m_states.clear();
    m_texts.clear();
    endResetModel();
}

void TRegisterModel::clear()
{
    beginResetModel();
    m_marks.clear();
    m_states.clear();
    m_texts.clear();
    endResetModel();
}

bool TRegisterModel::load(mvdata::DataSet &data)
{
    beginResetModel();
    m_marks.clear();
    m_states.clear();
    m_texts.clear();
    bool ok = data.isActive();
    if (ok) {
        const mvdata::Bookmark was = data.bookmark();
        QVector<int> positions;
        for (const TColumn &c : m_columns) positions.append(data.fieldIndex(c.field));
        data.first();
        while (data.hasCurrentRow() && !data.eof()) {
            QStringList texts;
            texts.reserve(m_columns.size());
            for (int i = 0; i < m_columns.size(); ++i) {
                const QVariant v = data.value(positions[i]);
                texts.append(m_columns[i].format ? m_columns[i].format(v) : v.toString());
            }
            m_marks.append(data.bookmark());
            m_states.append(data.rowState());
            m_texts.append(std::move(texts));
            if (!data.next()) break;
        }
        // Back where it stood; a row gone meanwhile leaves it on the first.
        if (!was.isNull() && !data.gotoBookmark(was)) data.first();
    }
    endResetModel();
    return ok;
}

int TRegisterModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_marks.size()); }
int TRegisterModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant TRegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size() || index.column() >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_texts[index.row()][index.column()];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_columns[index.column()].alignment);
    return {};
}

QVariant TRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString TRegisterModel::text(int row, int column) const
{
    if (row < 0 || row >= m_texts.size() || column < 0 || column >= m_columns.size()) return {};
    return m_texts[row][column];
}

mvdata::Bookmark TRegisterModel::bookmarkAt(int row) const
{
    return row >= 0 && row < m_marks.size() ? m_marks[row] : mvdata::Bookmark{};
}

mvdata::RowState TRegisterModel::stateAt(int row) const
{
    return row >= 0 && row < m_states.size() ? m_states[row] : mvdata::RowState{};
}

int TRegisterModel::rowOf(const mvdata::Bookmark &bookmark) const
{
    return bookmark.isNull() ? -1 : int(m_marks.indexOf(bookmark));
}

// ---- the runs ------------------------------------------------------------------------------

void ShowRefusal(const TRefusal &refusal)
{
    if (refusal.number != 0)
        ShowMessageNo(refusal.number, refusal.detail);
    else if (!refusal.detail.isEmpty())
        ShowWarning(refusal.detail, QStringLiteral("Figyelmeztetés"));
}

namespace {

bool usable(const TStoreRun &run)
{
    return run.table && run.record && run.dialog && run.table->database() && run.table->isActive();
}

void clearRecord(const TStoreRun &run)
{
    if (run.clear)
        run.clear();
    else
        run.record->Clear();
}

TRefusal checksOf(const TStoreRun &run, bool isNew)
{
    TRefusal r;
    if (isNew && run.duplicate) r = run.duplicate();
    if (!r.refused() && run.check) r = run.check();
    return r;
}

// Asks a refusal test, showing its message when it refuses.
bool refuses(const std::function<TRefusal()> &test)
{
    if (!test) return false;
    const TRefusal r = test();
    if (r.refused()) ShowRefusal(r);
    return r.refused();
}

QStringList keysOf(const TStoreRun &run)
{
    return run.keys ? run.keys() : QStringList();
}

// The record's key fields as a message names it: "key | key" (empty when the register gives none).
QString keyText(const TStoreRun &run)
{
    QStringList keys;
    for (const QString &k : keysOf(run))
        if (!k.trimmed().isEmpty()) keys << k.trimmed();
    return keys.join(QStringLiteral(" | "));
}

// The record named in a message: "(key | key)", or nothing when the register gives no key.
QString keyDetail(const TStoreRun &run)
{
    const QString keys = keyText(run);
    return keys.isEmpty() ? QString() : QStringLiteral("(%1)").arg(keys);
}

} // namespace

bool WriteRecord(const TStoreRun &run, bool inPlace, const QString &verb)
{
    mvdata::Table &table = *run.table;
    const TRegisterChange change = inPlace ? TRegisterChange::ChangeRecord
                                   : verb == u"KLON" ? TRegisterChange::CloneRecord
                                                     : TRegisterChange::NewRecord;
    const TWriteResult result = RunWrite(*table.database(), TWriteChange(run.rights, change), inPlace ? &table : nullptr, {&table},
        [&](TWriteOperation &op, TWriteResult &res) {
            // The lease given up by the write is taken again inside its transaction.
            if (inPlace && !table.edit()) {
                res.fail(table.lastError());
                return false;
            }
            if (!run.record->Write(inPlace)) {
                res.fail(table.lastError(), !inPlace);
                return false;
            }
            if (!run.tag.isEmpty()) op.note(ChangeNote(run.tag, verb, keysOf(run)));
            return true;
        });
    if (result.ok()) return true;
    if (result.failure == TWriteFailure::KeyTaken && run.keyTakenMessage != 0)
        ShowMessageNo(run.keyTakenMessage);
    else
        ShowWriteFailure(result.failure == TWriteFailure::KeyTaken ? TWriteFailure::Database : result.failure,
                         result.failure == TWriteFailure::Locked ? QString()
                                                                 : QStringLiteral("(%1)").arg(result.error.text));
    return false;
}

int RunNew(const TStoreRun &run, int mode, const QString &verb, const std::function<void()> &prepare)
{
    const TRegisterChange change = verb == u"KLON" ? TRegisterChange::CloneRecord : TRegisterChange::NewRecord;
    if (!usable(run) || RefuseRegisterChange(run.rights, change)) return 0;
    int stored = 0;
    if (prepare)
        prepare();
    else
        clearRecord(run);
    for (;;) {
        if (!run.dialog(mode)) break;
        const TRefusal r = checksOf(run, true);
        if (r.refused()) {
            // The dialog opens again on what the user typed.
            ShowRefusal(r);
            continue;
        }
        if (!WriteRecord(run, false, verb)) continue;
        ++stored;
        if (run.stored) run.stored();
        if (!SetupData().AutoUjTetel) break;
        clearRecord(run);
    }
    return stored;
}

bool RunEdit(const TStoreRun &run, int mode)
{
    // A company open read-only: its refusal (9013 naming the folder), not another user's lease.
    if (!usable(run) || RefuseRegisterChange(run.rights, TRegisterChange::ChangeRecord))
        return false;
    // The row as the user chose it (the list put the table on it while it stood as shown).
    const mvdata::RowState seen = run.table->rowState();
    if (seen.isNull() || !run.record->Read() || refuses(run.protect)) return false;
    if (!run.record->BeginEdit()) {
        // Not in edit elsewhere: the row went since it was chosen, told as any row gone.
        if (run.table->lastError().kind != mvdata::DataErrorKind::RowLocked
            && ShownRowChanged(*run.table, seen, QStringLiteral("Rekord"), keyText(run)))
            return false;
        if (run.lockedMessage) ShowMessageNo(9001, keyDetail(run));
        return false;
    }
    // Under the lease nobody else writes the row: it must still be the record chosen, else
    // another desk deleted it (or deleted it and made it anew) or changed it, and the edit is
    // not opened on what the user never chose.
    if (ShownRowChanged(*run.table, seen, QStringLiteral("Rekord"), keyText(run))) {
        run.record->CancelEdit();
        return false;
    }
    run.record->Read();
    bool done = false;
    for (;;) {
        if (!run.dialog(mode)) break;
        const TRefusal r = checksOf(run, false);
        if (r.refused()) {
            ShowRefusal(r);
            continue;
        }
        if (WriteRecord(run, true, QStringLiteral("EDIT"))) {
            done = true;
            break;
        }
    }
    if (run.table->state() == mvdata::DataSetState::Edit) run.record->CancelEdit();
    if (done && run.stored) run.stored();
    return done;
}

void RunView(const TStoreRun &run)
{
    if (!usable(run) || !run.record->Read()) return;
    run.dialog(0);
}

bool ShownRowChanged(mvdata::Table &table, const mvdata::RowState &seen, const QString &what, const QString &named)
{
    if (table.standsAs(seen) == mvdata::DataErrorKind::None) return false;
    TWriteResult now;
    now.fail(table.lastError());
    if (now.failure == TWriteFailure::Changed) ShowMessageNo(9005, ChangedSinceQuestionDetail(what, named, now));
    else ShowWriteFailure(now);
    return true;
}

bool RunDelete(const TStoreRun &run, const TDeleteRun &del)
{
    if (!usable(run) || RefuseRegisterChange(run.rights, TRegisterChange::DeleteRecord))
        return false;
    mvdata::Table &table = *run.table;
    const mvdata::RowState seen = del.seen.isNull() ? table.rowState() : del.seen;
    // The record as the user was asked about it, named by its key fields (read as seen once the
    // row stands as seen), else as the list showed it.
    const auto named = [&] {
        const QString keys = keyText(run);
        return keys.isEmpty() ? del.shown.trimmed() : keys;
    };
    if (seen.isNull() || !run.record->Read()) return false;
    // The row the cursor reads now must be the one shown: another record under its row id, or
    // the row changed since the list was read, is told before anything is asked.
    // Named as the list showed it: the row id may hold another record now.
    if (ShownRowChanged(table, seen, del.what, del.shown.isEmpty() ? named() : del.shown)) return false;
    if (refuses(run.protect)) return false;
    if (del.confirmMessage != 0 && ShowMessageNo(del.confirmMessage, del.confirmDetail) != 6) return false;
    const QStringList keys = keysOf(run);
    // The row goes only while it stands as asked about, compared under the write lock; the use
    // test runs in the same write, right after: a voucher or partner stored meanwhile by another
    // user of the company is seen (the store waits for this write), and its refusal rolls the
    // delete back. It is shown once the transaction has ended.
    TRefusal refusal;
    const TWriteResult result = RunWrite(*table.database(), TWriteChange(run.rights, TRegisterChange::DeleteRecord), nullptr,
                                         {&table}, [&](TWriteOperation &op, TWriteResult &res) {
        if (!table.remove(seen)) {
            res.fail(table.lastError());
            return false;
        }
        if (del.inUse) refusal = del.inUse();
        if (refusal.refused()) {
            res.failure = TWriteFailure::Database;
            return false;
        }
        if (!run.tag.isEmpty()) op.note(ChangeNote(run.tag, QStringLiteral("DEL"), keys));
        return true;
    });
    if (refusal.refused()) {
        ShowRefusal(refusal);
        return false;
    }
    if (result.failure == TWriteFailure::Changed) {
        ShowMessageNo(9005, ChangedSinceQuestionDetail(del.what, named(), result));
        return false;
    }
    if (!result.ok()) {
        // Another user editing the row: the record is named, so the user knows which one.
        ShowWriteFailure(result.failure, result.failure == TWriteFailure::Locked
                                             ? keyDetail(run) : QStringLiteral("(%1)").arg(result.error.text));
        return false;
    }
    if (run.stored) run.stored();
    return true;
}

} // namespace reg
