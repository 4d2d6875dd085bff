/*
 * Walks and edits the rows of one table by key, not by offset: the current row's order fields and
 * its rowid say where the next read begins. Rows come as blocks of copies (m_block, m_pos) at the
 * ends, after jumps and on the way back, or one by one from a live statement on a longer walk
 * forward; leaveLive() turns the second form into the first and must run before m_block[m_pos] is
 * touched. Epochs stamped on block, row and walk are compared with the table's change counter to
 * tell when to read again. open() comes first, since it builds the SQL the rest runs.
 */
#include "data/storage/table.h"
#include "data/schema.h"
#include "platform/textcut.h"

#include <algorithm>
#include <optional>

namespace mvdata {

namespace {
// Rows asked for in the first read at either end and after a jump; reading back doubles it from
// there (64, 128 and so on) up to m_maxBlock.
constexpr int FirstBlock = 32;
}

Table::Table(CompanyDatabase *db, const QString &tableName) : DataSet(db)
{
    // The table's change epoch is looked up when it opens (the database may not be made yet).
    static const quint64 never = 0;
    // Points at a zero that outlives the cursor, so the pointer is not null before open() puts the
    // table's real counter in its place.
    m_changes = &never;
    m_def = schema::table(tableName);
    // Until the definition is found m_qualified holds the name as the caller gave it; prepareSql()
    // later overwrites it with the qualified name.
    if (!m_def) m_qualified = tableName;   // resolved again at open (the list may load later)
}

Table::~Table()
{
    // An open edit still holds a lease, and cancel() gives it back.
    if (isActive()) cancel();
    if (m_liveSt) {
        // m_live points into the statement, so it lets go before the statement is freed; the
        // database then drops this cursor from its list, or it would go on holding a pointer to a
        // destroyed table.
        m_live.m_statement = nullptr;
        m_liveSt.reset();
        m_db->removeLiveCursor(this);
    }
}

QString Table::tableName() const { return m_def ? m_def->name : m_qualified; }

// Builds the SQL texts of the table and its order from the schema. It runs at open and again at
// each change of order on an open table, because the order clauses and the key tuple depend on the
// index fields. It returns false with the error set when the table or an order field is unknown.
bool Table::prepareSql()
{
    if (!m_def) m_def = schema::table(m_qualified);
    if (!m_def) {
        setError(DataErrorKind::UnknownField, QStringLiteral("unknown table %1").arg(m_qualified));
        return false;
    }
    m_schemaName = CompanyDatabase::schemaNameOf(*m_def);
    m_qualified = CompanyDatabase::qualifiedName(*m_def);
    QStringList names, marks, sets;
    for (const schema::Field &f : m_def->fields) {
        names << f.name;
        marks << QStringLiteral("?");
        sets << f.name + QStringLiteral("=?");
    }
    setFieldNames(names);
    // The rowid comes first, so in the rows read with this list column 0 is the row id and the
    // fields start at column 1.
    m_selectList = QStringLiteral("rowid, ") + names.join(QStringLiteral(", "));
    m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_qualified, names.join(u','), marks.join(u','));
    // The field marks come first and the rowid's mark last: with three fields the values bind at
    // 0, 1 and 2 and the row id at 3, as post() does.
    m_updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(m_qualified, sets.join(u','));
    m_byIdSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(m_selectList, m_qualified);
    m_deleteSql = QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(m_qualified);
    // Statements kept so far may belong to other texts, and those of m_filterStatements are found
    // by their condition alone, so they are let go and fetched again at the next use.
    m_insertSt = m_updateSt = m_byIdSt = m_deleteSt = nullptr;
    for (auto &kept : m_filterStatements) kept.clear();
    // The row append() starts from: the cleared value of each field, converted once here and not
    // at every new record.
    m_clearedRow.resize(m_def->fields.size());
    for (int i = 0; i < m_def->fields.size(); ++i)
        m_clearedRow[i] = Cell::fromVariant(Filter::sqlValue(schema::clearedValue(m_def->fields[i])));

    // Order: the index fields, then rowid, so that every row has a unique position.
    m_orderColumns.clear();
    m_orderIsText.clear();
    QStringList asc, desc, key;
    for (const QString &f : std::as_const(m_orderFields)) {
        int i = m_def->fieldIndex(f);
        if (i < 0) {
            setError(DataErrorKind::UnknownField, QStringLiteral("unknown field %1 in %2").arg(f, m_def->name));
            return false;
        }
        m_orderColumns << i;
        bool text = m_def->fields[i].type == schema::FieldType::String;
        m_orderIsText << text;
        QString e = m_def->fields[i].name;
        // The collation goes into the key tuple as well as into the sort clauses. Were the two to
        // differ, the comparison that continues a walk could skip or repeat rows.
        if (text && m_orderHu) e += QStringLiteral(" COLLATE HU");
        key << e;
        asc << e + (m_orderDesc ? QStringLiteral(" DESC") : QString());
        desc << e + (m_orderDesc ? QString() : QStringLiteral(" DESC"));
    }
    key << QStringLiteral("rowid");
    // The rowid runs the same way as the fields. The single tuple comparison in walkSql() works
    // only while the whole key goes in one direction.
    asc << (m_orderDesc ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    desc << (m_orderDesc ? QStringLiteral("rowid") : QStringLiteral("rowid DESC"));
    m_orderAsc = asc.join(QStringLiteral(", "));
    m_orderDescSql = desc.join(QStringLiteral(", "));
    m_keyTuple = QStringLiteral("(") + key.join(QStringLiteral(", ")) + u')';
    return true;
}

// Changes the order to that of a named index; an empty tag leaves plain rowid order. An unknown
// tag returns false before the order is touched, so the cursor goes on in the old one.
bool Table::setIndexName(const QString &tag)
{
    if (!m_def) m_def = schema::table(m_qualified);
    if (tag.isEmpty()) {
        m_indexTag.clear();
        m_orderFields.clear();
        m_orderDesc = m_orderHu = false;
    } else {
        const schema::Index *ix = m_def ? m_def->index(tag) : nullptr;
        if (!ix) {
            setError(DataErrorKind::UnknownField, QStringLiteral("no index %1 on %2").arg(tag, tableName()));
            return false;
        }
        m_indexTag = ix->tag;
        m_orderFields = ix->fields;
        m_orderDesc = ix->descending;
        m_orderHu = ix->collateHu;
    }
    if (isActive()) {
        // The row is brought into the block and its bookmark taken before the SQL is rebuilt. The
        // cursor then returns to the same record in the new order, or goes to the first row when
        // that record is gone or its key has changed.
        leaveLive();
        Bookmark b = bookmark();
        if (!prepareSql()) return false;
        if (b.isNull() || !gotoBookmark(b)) first();
    }
    return true;
}

// Orders by fields listed with semicolons, ascending and without the HU collation: " nev;kod" is
// taken as NEV, then KOD. The list is checked in full before the order is replaced, so an unknown
// field leaves the old order in place.
bool Table::setIndexFieldNames(const QString &fields)
{
    if (!m_def) m_def = schema::table(m_qualified);
    QStringList list;
    for (const QString &f : fields.split(u';', Qt::SkipEmptyParts)) {
        const QString name = f.trimmed().toUpper();
        if (!m_def || m_def->fieldIndex(name) < 0) {
            setError(DataErrorKind::UnknownField, QStringLiteral("unknown field %1").arg(f));
            return false;
        }
        list << name;
    }
    m_indexTag.clear();
    m_orderFields = list;
    m_orderDesc = false;
    m_orderHu = false;
    if (isActive()) {
        leaveLive();
        Bookmark b = bookmark();
        if (!prepareSql()) return false;
        if (b.isNull() || !gotoBookmark(b)) first();
    }
    return true;
}

// Takes over which table the source reads and in what order, but not its position or its open
// state: this cursor is closed and has to be opened by the caller.
void Table::cloneFrom(const Table &source)
{
    close();
    m_def = source.m_def;
    m_qualified = source.m_def ? source.m_def->name : source.m_qualified;
    m_indexTag = source.m_indexTag;
    m_orderFields = source.m_orderFields;
    m_orderDesc = source.m_orderDesc;
    m_orderHu = source.m_orderHu;
}

// Opens on the first row in the present order. A table without rows opens as well: first() then
// returns false without an error, and only an error makes the open fail.
bool Table::open()
{
    if (isActive()) close();
    clearError();
    if (!m_db || !m_db->isOpen()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("database not open"));
        return false;
    }
    if (!prepareSql()) return false;
    // The counter is taken before the first read, because the block that first() reads is stamped
    // with this table's epoch.
    m_changes = m_db->changeCounter(m_def->name);
    m_state = DataSetState::Browse;
    if (!first() && m_error.isError()) {
        // A table the database does not have cannot be opened.
        if (m_error.text.contains(QLatin1String("no such table"))) m_error.kind = DataErrorKind::NotOpen;
        // The error is put by and set again after close(), so the caller finds the reason the open
        // failed whatever close() does to it.
        const DataError e = m_error;
        close();
        m_error = e;
        return false;
    }
    return true;
}

void Table::close()
{
    // An unfinished edit is dropped, not posted, and its lease goes back while the state still
    // says Edit, which cancel() needs to see.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    leaveLive();
    clearBlock();
    DataSet::close();
}

// Empties the block and stamps it with the present epoch, so rows put in right after count as
// fresh. m_row, m_rowId and m_hasRow stay as they are; a caller that wants the current row in the
// block copies it out before this call.
void Table::clearBlock()
{
    m_blockEpoch = m_db ? epoch() : 0;
    m_block.clear();
    m_spare.clear();
    m_pos = -1;
    m_blockReachesEnd = m_blockReachesStart = false;
}

// Gives the field's name as the schema spells it, or an empty string for a field the table lacks;
// callers put this spelling into SQL text, not the one they were handed.
QString Table::fieldSql(const QString &name) const
{
    if (!m_def) return QString();
    int i = m_def->fieldIndex(name);
    return i < 0 ? QString() : m_def->fields[i].name;
}

// The condition of the cursor's own filter. Its values are appended to `binds`, so a caller that
// adds conditions after it must append their values after it too.
QString Table::whereClause(QVariantList &binds, bool *ok) const
{
    return activeFilter().toSql(binds, ok, [this](const QString &f) { return fieldSql(f); });
}

// The values for m_keyTuple, in the same order: the order fields, then the row id that tells rows
// with equal fields apart.
QVariantList Table::keyOf(const Row &row) const
{
    QVariantList key;
    for (int c : m_orderColumns) key << row.values[c].toVariant();
    key << row.rowId;
    return key;
}

// Builds the query of a walk, from one end or from just beyond `from`. The row itself need not
// exist any more, since only its key is compared. An empty string means the filter could not be
// put into SQL, and the error is set.
QString Table::walkSql(Dir dir, const Row *from, QVariantList &binds)
{
    bool ok = true;
    QString where = whereClause(binds, &ok);
    if (!ok) {
        setError(DataErrorKind::UnknownField, QStringLiteral("the filter names a field that %1 does not have").arg(tableName()));
        return QString();
    }
    QStringList conds;
    if (!where.isEmpty()) conds << where;
    if (from) {
        // The sign follows the order of the index: forward is ">" on an ascending index and "<" on
        // a descending one, and backward the reverse. Forward on a descending index gives true !=
        // true, so "<".
        const bool after = (dir == Dir::Forward) != m_orderDesc;
        QStringList marks;
        // One mark for each order field and one for the rowid, hence "<=": two order fields give
        // three marks.
        for (int i = 0; i <= m_orderColumns.size(); ++i) marks << QStringLiteral("?");
        conds << QStringLiteral("%1 %2 (%3)").arg(m_keyTuple, after ? QStringLiteral(">") : QStringLiteral("<"),
                                                  marks.join(u','));
        binds << keyOf(*from);
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_selectList, m_qualified);
    if (!conds.isEmpty()) sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY ") + (dir == Dir::Forward ? m_orderAsc : m_orderDescSql);
}

// Reads up to `n` rows into `out`, nearest to `from` first in the SQL. A backward read is turned
// round afterwards, so a block stands in walking order whichever way it was read.
bool Table::fetch(Dir dir, const Row *from, int n, std::deque<Row> &out)
{
    out.clear();
    QVariantList binds;
    const QString sql = walkSql(dir, from, binds);
    if (sql.isEmpty()) return false;
    // The limit is the last mark of the text, so its value goes in after those of the filter and
    // the key.
    binds << n;
    return readRows(sql + QStringLiteral(" LIMIT ?"), binds, out, dir == Dir::Backward);
}

// Starts a walk whose current row stays in the statement and is copied only when somebody needs
// it. False without an error means no row follows `from`; false with one means the read failed. In
// both cases the block and the current row are left as they were.
bool Table::startLive(const Row &from)
{
    QVariantList binds;
    const QString sql = walkSql(Dir::Forward, &from, binds);
    if (sql.isEmpty()) return false;
    // The values are bound, not written into the text, so restarting from another row usually
    // finds the same text and needs no new statement.
    if (!m_liveSt || sql != m_liveSql) {
        m_live.m_statement = nullptr;
        m_liveSt = m_db->ownStatement(sql);
        if (!m_liveSt) {
            m_db->removeLiveCursor(this);
            setErrorFrom(m_db->lastError());
            return false;
        }
        m_db->addLiveCursor(this);
        m_liveSql = sql;
        m_live.m_statement = m_liveSt.get();
        // A new statement begins with an empty text cache, sized to the fields it reads.
        m_live.m_cache = TextCache();
        m_live.m_cache.resize(fieldCount());
    }
    m_liveSt->reset();
    m_liveSt->bindAll(binds);
    m_db->countStatement();
    const int rc = m_liveSt->step();
    if (rc <= 0) {
        if (rc < 0) setErrorFrom(m_db->errorOf(*m_liveSt));
        m_liveSt->reset();
        return false;
    }
    // While the walk is live the block is empty and m_pos is -1. The position is the statement's,
    // and leaveLive() has to run before anything indexes m_block.
    clearBlock();
    m_onLive = true;
    m_liveEpoch = m_rowEpoch = epoch();
    m_liveRows = 1;
    m_rowId = m_liveSt->columnInt(0);
    m_hasRow = true;
    // Only the row id is taken here; the field values are copied by loadPendingRow() or settle()
    // if they are asked for.
    m_rowPending = true;
    m_db->noteLive();
    return true;
}

// Moves the live statement one row on. At its end, or on an error, the walk goes back to a block
// of one row and sets eof, with the last row still current.
bool Table::stepLive()
{
    const int rc = m_liveSt->step();
    if (rc == 1) {
        m_rowId = m_liveSt->columnInt(0);
        m_rowPending = true;
        // The row was read by the statement that began at m_liveEpoch, so it is as fresh as that
        // and no fresher.
        m_rowEpoch = m_liveEpoch;
        ++m_liveRows;
        return true;
    }
    // At the end the statement no longer holds the row that stays current: it is read again
    // (a row another user deleted meanwhile leaves the last row current).
    if (rc < 0) setErrorFrom(m_db->errorOf(*m_liveSt));
    Row r;
    r.rowId = m_rowId;
    r.values = m_row;
    // Remembered before the flags are cleared: a pending row was never copied into m_row, so the
    // copy in `r` would be some earlier row's values.
    const bool pending = m_rowPending;
    m_onLive = false;
    m_rowPending = false;
    m_liveSt->reset();
    if (pending && !loadRowById(m_rowId, r)) {
        last();
        // last() clears eof when it finds a row, so it is set again: the caller asked for a step
        // beyond the end.
        m_eof = true;
        return false;
    }
    clearBlock();
    m_block.push_back(std::move(r));
    setCurrent(0);
    // An exact 0 means the statement ran out of rows. After an error the end is not known, and a
    // later step asks again.
    m_blockReachesEnd = rc == 0;
    m_eof = true;
    return false;
}

// Makes the current row a block of its own, from which a walk can go on in either direction by
// key. With `reread` the stored row is fetched anew; if that finds nothing, loadRowById() leaves
// `r` untouched and the last known values remain, so a deleted row still gives the walk its place.
void Table::settle(bool reread)
{
    Row r;
    r.rowId = m_rowId;
    if (m_onLive) {
        if (m_rowPending) {
            r.values.resize(fieldCount());
            // The values are copied out before the reset below, after which the statement no
            // longer holds the row.
            m_liveSt->readRow(1, fieldCount(), r.values.data(), &m_live.m_cache);
        } else {
            r.values = m_row;
        }
        m_onLive = false;
        m_rowPending = false;
        m_liveSt->reset();
    } else if (m_pos >= 0 && m_pos < int(m_block.size())) {
        r.values = m_block[size_t(m_pos)].values;
    } else {
        // No row in the statement or the block: there is nothing to read again, and the stamp
        // keeps liveRow() from coming back here until the table changes.
        m_rowEpoch = epoch();
        return;
    }
    if (reread) loadRowById(m_rowId, r);
    clearBlock();
    m_block.push_back(std::move(r));
    setCurrent(0);
}

// Ends a live walk and reads the row again only if the table changed since the walk began. Without
// a live walk it does nothing, so it can be called at the start of each operation.
void Table::leaveLive()
{
    if (m_onLive) settle(m_liveEpoch != epoch());
}

// Carries the stamps over this cursor's own write, so that the write does not make its own block
// look stale. `before` is the epoch taken ahead of the write: a block at 7 moves to 8 with it,
// while one already behind at 5 stays stale and is read again.
void Table::keepFresh(quint64 before)
{
    const quint64 now = epoch();
    if (m_blockEpoch == before) m_blockEpoch = now;
    if (m_rowEpoch == before) m_rowEpoch = now;
}

// Frees the live statement from its row; with `drop` the statement itself goes too and the next
// walk prepares a new one. The cursor keeps its place in both cases.
void Table::park(bool drop)
{
    leaveLive();
    if (drop && m_liveSt) {
        m_live.m_statement = nullptr;
        m_liveSt.reset();
        m_liveSql.clear();
        m_db->removeLiveCursor(this);
    }
}

// Gives the row still held by the statement, or null when the values have to be read from the
// cursor's own copy. Before returning null in browse it settles a row that has gone stale, so that
// copy is up to date.
const LiveRow *Table::liveRow()
{
    if (m_state != DataSetState::Browse || !m_hasRow) return nullptr;
    if (m_onLive && m_liveEpoch == epoch()) return &m_live;
    if (m_onLive || m_rowEpoch != epoch()) settle(true);
    return nullptr;
}

// Fills m_row on first use, which is why it is const to its callers and casts that away inside. If
// the table changed since the walk began, the held row may be out of date and settle() reads it by
// its id.
void Table::loadPendingRow() const
{
    auto *self = const_cast<Table *>(this);
    // An edit or insert buffer is the caller's; a closed table has nothing to read.
    if (m_state != DataSetState::Browse || !m_hasRow) {
        self->m_rowPending = false;
        return;
    }
    if (m_onLive && m_liveEpoch == epoch()) {
        self->m_row.resize(fieldCount());
        m_liveSt->readRow(1, fieldCount(), self->m_row.data(), &self->m_live.m_cache);
        self->m_rowPending = false;
        self->m_rowEpoch = m_liveEpoch;
        return;
    }
    self->settle(true);
}

// The kept pointers are good for one generation of the database's statements. When the number has
// moved they are dropped, so this has to run before a kept pointer is used.
void Table::checkStatementGeneration()
{
    if (m_statementsFor == m_db->generation()) return;
    m_insertSt = m_updateSt = m_byIdSt = m_deleteSt = nullptr;
    for (auto &kept : m_filterStatements) kept.clear();
    m_statementsFor = m_db->generation();
}

// Fetches a statement at its first use and keeps it in the slot. A failure leaves the slot null
// with the error set, so the next call tries again.
SqlStatement *Table::cachedStatement(SqlStatement *&slot, const QString &sql)
{
    checkStatementGeneration();
    if (!slot) slot = m_db->statement(sql);
    if (!slot) setErrorFrom(m_db->lastError());
    return slot;
}

// Keeps one statement for each kind and condition text. The values are not part of the text, so
// deletes of the same shape with different keys share one.
SqlStatement *Table::filterStatement(FilterStatement kind, const QString &where)
{
    checkStatementGeneration();
    QHash<QString, SqlStatement *> &kept = m_filterStatements[int(kind)];
    if (SqlStatement *st = kept.value(where)) return st;
    // An empty condition becomes "1", which holds for each row: a filter without terms therefore
    // reads, checks or deletes the whole table.
    const QString cond = where.isEmpty() ? QStringLiteral("1") : where;
    QString sql;
    switch (kind) {
    case FilterStatement::States:
        // In no order: statesWhere puts the rows in row-id order itself (an ORDER BY over the
        // rows an index finds would sort them in a temporary tree on every read).
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(m_selectList, m_qualified, cond);
        break;
    case FilterStatement::Leases:
        // From the leases of the table (as a rule none) to the rows they hold: no list of the
        // rows to delete is built only to find that nobody edits them. A session holding
        // several of the rows comes once a row (no DISTINCT: its table would be made on every
        // delete, leases or none).
        sql = QStringLiteral("SELECT l.SESSION FROM %1.MvLease l WHERE l.TBL=? "
                             "AND EXISTS (SELECT 1 FROM %2 WHERE rowid=l.RID AND (%3))")
                  .arg(m_schemaName, m_qualified, cond);
        break;
    case FilterStatement::Delete: sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_qualified, cond); break;
    }
    SqlStatement *st = m_db->statement(sql);
    if (!st) {
        setErrorFrom(m_db->lastError());
        return nullptr;
    }
    kept.insert(where, st);
    return st;
}

bool Table::readRows(const QString &sql, const QVariantList &binds, std::deque<Row> &out, bool reversed)
{
    SqlStatement *st = m_db->statement(sql);
    if (!st) {
        setErrorFrom(m_db->lastError());
        return false;
    }
    return readRows(st, binds, out, reversed);
}

// Runs the statement to its end and copies the rows out. step() gives 1 for a row, 0 at the end
// and less than 0 on an error; after an error `out` is emptied, so a caller does not take half a
// result for a whole one.
bool Table::readRows(SqlStatement *st, const QVariantList &binds, std::deque<Row> &out, bool reversed)
{
    st->reset();
    st->bindAll(binds);
    m_db->countStatement();
    const int cols = fieldCount();
    TextCache cache;
    int rc;
    while ((rc = st->step()) == 1) {
        Row r;
        if (!m_spare.empty()) {
            // The rows of the block read before lend their value arrays (no allocation).
            r = std::move(m_spare.back());
            m_spare.pop_back();
        }
        // Column 0 is the row id and the fields begin at column 1, as m_selectList lays them out.
        r.rowId = st->columnInt(0);
        r.values.resize(cols);
        st->readRow(1, cols, r.values.data(), &cache);
        out.push_back(std::move(r));
    }
    if (rc < 0) {
        setErrorFrom(m_db->errorOf(*st));
        st->reset();
        out.clear();
        return false;
    }
    st->reset();
    if (reversed) std::reverse(out.begin(), out.end());
    return true;
}

// Reads one row by its id, without the cursor's filter. False stands for both a missing row and a
// failed read; callers tell them apart by m_error, and `out` is written only on success.
bool Table::loadRowById(qint64 rowId, Row &out)
{
    SqlStatement *st = cachedStatement(m_byIdSt, m_byIdSql);
    if (!st) return false;
    std::deque<Row> rows;
    if (!readRows(st, {rowId}, rows, false) || rows.empty()) return false;
    out = std::move(rows.front());
    return true;
}

// Makes row `i` of the block current; `i` must lie within the block. The values are copied into
// m_row, so an edit changes the buffer and leaves the block as stored until it is posted.
void Table::setCurrent(int i)
{
    m_rowPending = false;
    m_rowEpoch = m_blockEpoch;
    m_pos = i;
    m_row = m_block[size_t(i)].values;
    m_rowId = m_block[size_t(i)].rowId;
    m_hasRow = true;
}

// Stands on the first (Forward) or last (Backward) row of the order.
bool Table::toEnd(Dir dir)
{
    if (!isActive()) return false;
    if (!checkBrowseMode()) return false;
    leaveLive();
    clearError();
    m_blockSize = FirstBlock;
    std::deque<Row> rows;
    const bool fetched = fetch(dir, nullptr, m_blockSize, rows);
    const bool forward = dir == Dir::Forward;
    clearBlock();
    (forward ? m_bof : m_eof) = true;
    // Nothing to stand on, through an empty result or a failed read: bof and eof are both set and
    // the row is cleared. Callers tell the two apart by the error.
    if (!fetched || rows.empty()) {
        m_eof = m_bof = true;
        m_hasRow = false;
        m_rowId = 0;
        m_row.clear();
        return false;
    }
    // Fewer rows than asked for means the whole set is in the block: 5 of 32 set both flags and
    // later steps run no query. Exactly 32 leave the far end open, and a further read has to find
    // it.
    const bool all = int(rows.size()) < m_blockSize;
    m_blockReachesStart = forward || all;
    m_blockReachesEnd = !forward || all;
    m_block = std::move(rows);
    setCurrent(forward ? 0 : int(m_block.size()) - 1);
    (forward ? m_eof : m_bof) = false;
    return true;
}

bool Table::first() { return toEnd(Dir::Forward); }

bool Table::last() { return toEnd(Dir::Backward); }

// One row on (Forward) or back (Backward); at the end the row stays and eof / bof is set.
bool Table::step(Dir dir)
{
    if (!isActive()) return false;
    if (!checkBrowseMode()) return false;
    const bool forward = dir == Dir::Forward;
    bool &atEnd = forward ? m_eof : m_bof;
    if (!m_hasRow) {
        atEnd = true;
        return false;
    }
    if (m_onLive) {
        // Rows written on this connection since the walk started may move through its order:
        // the walk then goes on from the current row's key.
        if (forward && m_liveEpoch == epoch() && m_liveRows < m_maxBlock) return stepLive();
        leaveLive();
    } else if (m_blockEpoch != epoch()) {
        // The rows around may have changed since the block was read: the walk goes on from
        // the current row's key.
        settle(m_rowEpoch != epoch());
    }
    (forward ? m_bof : m_eof) = false;
    // For a block of one row both neighbours lie outside it, so the reach flags decide next: with
    // them unset the table is asked for what follows.
    const int target = forward ? m_pos + 1 : m_pos - 1;
    if (target >= 0 && target < int(m_block.size())) {
        setCurrent(target);
        return true;
    }
    if (forward ? m_blockReachesEnd : m_blockReachesStart) {
        atEnd = true;
        return false;
    }
    // Copied, because startLive() empties the block when it succeeds.
    if (forward) {
        // Past the first block a walk forward reads each row where the statement holds it.
        const Row current = m_block[size_t(m_pos)];
        if (startLive(current)) return true;
        if (m_error.isError()) return false;
        m_blockReachesEnd = true;
        atEnd = true;
        return false;
    }
    // Reading back takes ever larger blocks.
    m_blockSize = qMin(m_blockSize * 2, m_maxBlock);
    std::deque<Row> rows;
    const Row current = m_block[size_t(m_pos)];
    if (!fetch(dir, &current, m_blockSize, rows)) return false;
    if (rows.empty()) {
        (forward ? m_blockReachesEnd : m_blockReachesStart) = true;
        atEnd = true;
        return false;
    }
    (forward ? m_blockReachesEnd : m_blockReachesStart) = int(rows.size()) < m_blockSize;
    (forward ? m_blockReachesStart : m_blockReachesEnd) = false;
    // The old rows are kept for their value arrays only; readRows() reuses them at the next read.
    m_spare = std::move(m_block);
    m_block = std::move(rows);
    m_blockEpoch = epoch();
    // The new block ends with the row just before the one left, so a step back lands on its last
    // row.
    setCurrent(forward ? 0 : int(m_block.size()) - 1);
    return true;
}

bool Table::next() { return step(Dir::Forward); }

bool Table::prior() { return step(Dir::Backward); }

// Counts the filtered rows in the database at each call, so it costs a query; the cursor does not
// move. On an error it returns 0.
int Table::recordCount()
{
    if (!isActive()) return 0;
    QVariantList binds;
    bool ok = true;
    QString where = whereClause(binds, &ok);
    if (!ok) return 0;
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(m_qualified);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    bool good = false;
    QVariant n = m_db->scalar(sql, binds, &good);
    if (!good) setErrorFrom(m_db->lastError());
    return n.toInt();
}

// Tables in the temporary location can be written even when the database is open read-only.
bool Table::isWorkTable() const
{
    return m_def && m_def->location == schema::Location::Temp;
}

bool Table::ensureWritable()
{
    if (!isActive() || !m_db->isOpen()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("the table is not open"));
        return false;
    }
    if (m_db->isReadOnly() && !isWorkTable()) {
        setErrorFrom(m_db->readOnlyError());
        return false;
    }
    return true;
}

bool Table::requireCurrentRow()
{
    if (!m_hasRow) {
        setError(DataErrorKind::NoCurrentRow, QStringLiteral("%1 has no current row").arg(tableName()));
        return false;
    }
    return true;
}

// Puts the current row into edit. A pending insert is posted first, and an edit already under way
// keeps its buffer.
bool Table::edit()
{
    clearError();
    if (m_state == DataSetState::Edit) return true;
    if (m_state == DataSetState::Insert && !post()) return false;
    leaveLive();
    m_db->beforeWrite();
    if (!ensureWritable() || !requireCurrentRow()) return false;
    LeaseRegistry *leases = m_db->leases(m_schemaName);
    // The lease is taken before the row is read. The other way round, another user could store a
    // change between the read and the lease, and this edit would begin from old values.
    if (leases && !leases->acquire(m_def->name, m_rowId)) {
        setErrorFrom(m_db->lastError());
        if (!m_error.isError()) setError(DataErrorKind::RowLocked, QStringLiteral("row locked"));
        return false;
    }
    // Edit works on the row as it is stored now, not as this cursor read it earlier.
    Row fresh;
    if (!loadRowById(m_rowId, fresh)) {
        // No edit begins, so the lease just taken is given back.
        if (leases) leases->release(m_def->name, m_rowId);
        if (!m_error.isError()) setError(DataErrorKind::RowGone, QStringLiteral("the row was deleted by another user"));
        return false;
    }
    m_block[size_t(m_pos)].values = fresh.values;
    m_row = fresh.values;
    // Three copies start equal: m_row takes the changes, m_saved is what cancel() restores and
    // bookmarkKey() reads, and the block holds the row as stored.
    m_saved = fresh.values;
    m_rowEpoch = epoch();
    m_leased = leases != nullptr;
    m_state = DataSetState::Edit;
    return true;
}

// Starts a new record in the buffer alone; the table is not written until post(). The block and
// m_pos keep the old place for cancel().
bool Table::append()
{
    clearError();
    if (!checkBrowseMode()) return false;
    if (!ensureWritable()) return false;
    // Ending the live walk also fills m_row, so m_saved below gets the row the cursor stands on
    // and not an earlier one.
    leaveLive();
    m_saved = m_row;
    m_row = m_clearedRow;
    m_state = DataSetState::Insert;
    return true;
}

// Stores the buffer. When storing fails the state stays Insert or Edit and the buffer is kept, so
// the caller can correct it and post again, or cancel. In browse there is nothing to store and it
// succeeds.
bool Table::post()
{
    clearError();
    if (m_state == DataSetState::Browse) return true;
    if (m_state == DataSetState::Inactive) {
        setError(DataErrorKind::NotOpen, QStringLiteral("the table is not open"));
        return false;
    }
    if (m_db->isReadOnly() && !isWorkTable()) {
        setErrorFrom(m_db->readOnlyError());
        return false;
    }
    const int cols = fieldCount();
    // Taken ahead of the write, for keepFresh() to tell whether the block was fresh up to it.
    const quint64 before = epoch();
    if (m_state == DataSetState::Insert) {
        m_db->beforeWrite();
        SqlStatement *st = cachedStatement(m_insertSt, m_insertSql);
        if (!st) return false;
        for (int c = 0; c < cols; ++c) st->bind(c, m_row[c]);
        m_db->countStatement();
        if (st->step() < 0) {
            setErrorFrom(m_db->errorOf(*st));
            st->reset();
            return false;
        }
        st->reset();
        Row r;
        r.rowId = st->lastInsertRowId();
        r.values = m_row;
        // The neighbours of a new row are unknown, so it stands alone in the block and the next
        // step looks them up by its key. It becomes current even if the cursor's filter would
        // leave it out.
        clearBlock();
        m_block.push_back(std::move(r));
        setCurrent(0);
        m_state = DataSetState::Browse;
        m_eof = m_bof = false;
        m_blockSize = FirstBlock;
        return true;
    }
    // Edit: the row and the release of its lease in one transaction.
    Transaction tx(*m_db);
    if (!tx.isActive()) {
        setErrorFrom(m_db->lastError());
        return false;
    }
    SqlStatement *st = cachedStatement(m_updateSt, m_updateSql);
    if (!st) return false;
    for (int c = 0; c < cols; ++c) st->bind(c, m_row[c]);
    st->bindInteger(cols, m_rowId);
    // A row deleted meanwhile fails here, before the lease is released and the transaction
    // committed.
    if (!writeCurrentRow(st)) return false;
    LeaseRegistry *leases = m_db->leases(m_schemaName);
    if (m_leased && leases) leases->release(m_def->name, m_rowId);
    if (!tx.commit()) {
        setErrorFrom(m_db->lastError());
        return false;
    }
    // Cleared only once the commit has gone through: until then cancel() must still know there is
    // a lease to give back.
    m_leased = false;
    m_block[size_t(m_pos)].values = m_row;
    m_state = DataSetState::Browse;
    keepFresh(before);
    m_rowEpoch = epoch();
    return true;
}

// Gives back the lease on the current row. In edit that means dropping the edit, since the changes
// may not go on without the lease.
void Table::releaseLease()
{
    if (m_state == DataSetState::Edit) {
        cancel();
        return;
    }
    LeaseRegistry *leases = m_db && m_db->isOpen() ? m_db->leases(m_schemaName) : nullptr;
    if (leases && m_def && hasCurrentRow()) leases->release(m_def->name, m_rowId);
}

// Drops the buffer without writing the row. After an edit the row is as edit() read it from the
// table; after an insert it is the row the cursor stood on before, from the block or else from
// m_saved.
void Table::cancel()
{
    if (m_state == DataSetState::Edit) {
        LeaseRegistry *leases = m_db ? m_db->leases(m_schemaName) : nullptr;
        if (m_leased && leases && m_db->isOpen()) leases->release(m_def->name, m_rowId);
        m_leased = false;
        m_row = m_saved;
        if (m_pos >= 0 && m_pos < int(m_block.size())) m_block[size_t(m_pos)].values = m_saved;
        m_state = DataSetState::Browse;
    } else if (m_state == DataSetState::Insert) {
        m_row = m_hasRow && m_pos >= 0 && m_pos < int(m_block.size()) ? m_block[size_t(m_pos)].values : m_saved;
        m_state = DataSetState::Browse;
    }
}

// Runs an UPDATE or DELETE that names one row by its id and demands that it met that row. SQLite
// counts a row updated to the values it already had, so a count of 0 means the row is not there.
bool Table::writeCurrentRow(SqlStatement *st)
{
    m_db->countStatement();
    if (st->step() < 0) {
        setErrorFrom(m_db->errorOf(*st));
        st->reset();
        return false;
    }
    const int affected = st->changes();
    st->reset();
    if (affected != 1) {
        setError(DataErrorKind::RowGone, QStringLiteral("%1 row %2 was deleted by another user").arg(tableName()).arg(m_rowId));
        return false;
    }
    return true;
}

bool Table::remove() { return removeRow(nullptr); }

bool Table::remove(const RowState &seen) { return removeRow(&seen); }

// Gives the column numbers of the fields that name a record, worked out once for a definition and
// then kept; empty for a table without an index.
QVector<int> Table::keyColumns() const
{
    // The program's table list lives as long as the program: a definition's key stays put.
    if (m_keyColumnsOf == m_def && m_def) return m_keyColumns;
    // The first unique index names a record; a table without one (partners, whose duplicate
    // rows older data may hold) is named by its first index.
    QVector<int> columns;
    if (!m_def) return columns;
    const schema::Index *keyIndex = m_def->indexes.isEmpty() ? nullptr : &m_def->indexes.first();
    for (const schema::Index &index : m_def->indexes)
        if (index.unique) {
            keyIndex = &index;
            break;
        }
    if (keyIndex)
        for (const QString &field : keyIndex->fields)
            if (const int at = m_def->fieldIndex(field); at >= 0) columns.append(at);
    m_keyColumns = columns;
    m_keyColumnsOf = m_def;
    return columns;
}

// Picks the key cells out of a whole row. A row with too few values gives a shorter key, which
// callers notice by its size.
QVector<Cell> Table::uniqueKeyOf(const QVector<Cell> &values) const
{
    QVector<Cell> key;
    for (const int at : keyColumns())
        if (at < values.size()) key.append(values[at]);
    return key;
}

// Goes into a bookmark beside the row id, so that gotoBookmark() can tell when the record has been
// given another key.
QVector<Cell> Table::bookmarkKey() const
{
    // The key as the row is stored: in edit, the row as it was before the edit; in insert, the
    // row the cursor stood on (the buffer is no stored row).
    if (m_state == DataSetState::Insert)
        return m_pos >= 0 && m_pos < int(m_block.size()) ? uniqueKeyOf(m_block[size_t(m_pos)].values) : QVector<Cell>{};
    const QVector<int> columns = keyColumns();
    QVector<Cell> key;
    key.reserve(columns.size());
    const bool editing = m_state == DataSetState::Edit && m_saved.size() == fieldCount();
    for (const int at : columns) key.append(editing ? m_saved[at] : cell(at));
    return key;
}

// Compares the row as seen with what was found under its id, where `rows` holds that row or
// nothing. Say row 41 was seen with key A12: nothing under 41 and A12 on row 58 gives RowRemade,
// A12 nowhere gives RowGone, and 41 with another value in a field gives RowChanged.
DataErrorKind Table::judge(const RowState &seen, const std::deque<Row> &rows)
{
    const QString named = QStringLiteral("%1 row %2").arg(tableName()).arg(seen.rowId);
    // A row id names one record for its whole life (schema::RowIdentityColumn): a row standing
    // under it is the record seen, as it was or changed (its key as well, when another desk
    // typed another); none is the record gone, and its key stored on another row the record
    // deleted and made anew.
    if (rows.empty()) {
        const DataErrorKind kind = keyStoredElsewhere(seen.rowId, uniqueKeyOf(seen.values)) ? DataErrorKind::RowRemade
                                                                                           : DataErrorKind::RowGone;
        setError(kind, named + QStringLiteral(" was deleted by another user")
                           + (kind == DataErrorKind::RowRemade ? QStringLiteral(", its key stored anew on another row") : QString()));
        return kind;
    }
    if (RowState{rows.front().rowId, rows.front().values} == seen) return DataErrorKind::None;
    setError(DataErrorKind::RowChanged, named + QStringLiteral(" was changed by another user"));
    return DataErrorKind::RowChanged;
}

// Looks for the key on a row other than `rowId`. It only refines an error message, so a table
// without a key or a failed query answers false and the record counts as simply gone.
bool Table::keyStoredElsewhere(qint64 rowId, const QVector<Cell> &key)
{
    const QVector<int> columns = keyColumns();
    if (columns.isEmpty() || key.size() != columns.size()) return false;
    QStringList terms;
    // IS finds an empty key field as well: in SQL, NULL = NULL does not hold, while NULL IS NULL
    // does.
    for (const int at : columns) terms << m_def->fields[at].name + QStringLiteral(" IS ?");
    SqlStatement *st = m_db->statement(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND rowid<>? LIMIT 1").arg(m_qualified, terms.join(QStringLiteral(" AND "))));
    if (!st) return false;
    st->reset();
    int c = 0;
    for (const Cell &value : key) st->bind(c++, value);
    // After the loop `c` is the number of key values bound, which is the place of the rowid's
    // mark.
    st->bindInteger(c, rowId);
    m_db->countStatement();
    const bool found = st->step() == 1;
    st->reset();
    return found;
}

// Asks whether the row is still stored just as it was seen; None means yes, and for another answer
// the error is set too. The cursor does not move.
DataErrorKind Table::standsAs(const RowState &seen)
{
    clearError();
    if (!isActive() || seen.isNull()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("the table is not open"));
        return DataErrorKind::NotOpen;
    }
    SqlStatement *st = cachedStatement(m_byIdSt, m_byIdSql);
    std::deque<Row> rows;
    if (!st || !readRows(st, {seen.rowId}, rows, false)) {
        if (!m_error.isError()) setErrorFrom(m_db->lastError());
        return m_error.isError() ? m_error.kind : DataErrorKind::Sql;
    }
    return judge(seen, rows);
}

// Deletes the current row and stands on its neighbour; with `seen` it does so only if the row is
// still as the user saw it. In insert there is no stored row to delete, so the buffer is dropped
// and the result is false.
bool Table::removeRow(const RowState *seen)
{
    clearError();
    if (m_state == DataSetState::Insert) {
        cancel();
        return false;
    }
    if (!ensureWritable() || !requireCurrentRow()) return false;
    // The question to the user was about `seen`; if the cursor has moved since, nothing is
    // deleted.
    if (seen && seen->rowId != m_rowId) {
        setError(DataErrorKind::NoCurrentRow, QStringLiteral("%1 does not stand on the row asked about").arg(tableName()));
        return false;
    }
    leaveLive();
    const quint64 before = epoch();
    LeaseRegistry *leases = m_db->leases(m_schemaName);
    {
        Transaction tx(*m_db);
        if (!tx.isActive()) {
            setErrorFrom(m_db->lastError());
            return false;
        }
        // Looked at inside the transaction, so the answer and the DELETE belong together.
        if (leases && leases->heldByOther(m_def->name, m_rowId)) {
            setError(DataErrorKind::RowLocked, QStringLiteral("the row is being edited by another user"));
            return false;
        }
        // Read under the write lock: what the user was asked about must stand as seen.
        if (seen && standsAs(*seen) != DataErrorKind::None) return false;
        SqlStatement *del = cachedStatement(m_deleteSt, m_deleteSql);
        if (!del) return false;
        del->bindInteger(0, m_rowId);
        // Nothing deleted is no success: another workplace removed the row first.
        if (!writeCurrentRow(del)) return false;
        if (m_leased && leases) leases->release(m_def->name, m_rowId);
        if (!tx.commit()) {
            setErrorFrom(m_db->lastError());
            return false;
        }
    }
    m_leased = false;
    m_state = DataSetState::Browse;
    keepFresh(before);
    // Stand on the row that followed; at the end on the new last row, with eof.
    Row gone = m_block[size_t(m_pos)];
    m_block.erase(m_block.begin() + m_pos);
    // After the erase the following row has moved into the same place: in a block of 10, 11, 12
    // with m_pos at 1, deleting 11 leaves 12 at 1.
    if (m_pos < int(m_block.size())) {
        setCurrent(m_pos);
        return true;
    }
    std::deque<Row> rows;
    m_blockSize = FirstBlock;
    if (!m_blockReachesEnd) {
        if (!fetch(Dir::Forward, &gone, m_blockSize, rows)) return false;
        if (!rows.empty()) {
            m_blockReachesEnd = int(rows.size()) < m_blockSize;
            m_blockReachesStart = false;
            m_block = std::move(rows);
            m_blockEpoch = epoch();
            setCurrent(0);
            return true;
        }
    }
    // Nothing follows the deleted row, and the row before it is still in the block.
    if (!m_block.empty()) {
        m_blockReachesEnd = true;
        setCurrent(int(m_block.size()) - 1);
        m_eof = true;
        return true;
    }
    // The block held only the deleted row and nothing follows it, so the rows before it are read;
    // if there are none either, the cursor is empty with bof and eof set.
    if (!fetch(Dir::Backward, &gone, m_blockSize, rows)) return false;
    if (rows.empty()) {
        clearBlock();
        m_hasRow = false;
        m_rowId = 0;
        m_row.clear();
        m_eof = m_bof = true;
        return true;
    }
    m_blockReachesEnd = true;
    m_blockReachesStart = int(rows.size()) < m_blockSize;
    m_block = std::move(rows);
    m_blockEpoch = epoch();
    setCurrent(int(m_block.size()) - 1);
    m_eof = true;
    return true;
}

int Table::deleteWhere(const Filter &filter) { return deleteRows(filter, nullptr); }

int Table::deleteWhere(const Filter &filter, const QList<RowState> &seen) { return deleteRows(filter, &seen); }

// Reads the rows a filter finds, with their values, as the picture that a later deleteWhere()
// compares with. Only the given filter counts, not the cursor's own, and the cursor stays where it
// is.
bool Table::statesWhere(const Filter &filter, QList<RowState> &out)
{
    clearError();
    out.clear();
    if (!isActive()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("the table is not open"));
        return false;
    }
    QVariantList binds;
    bool ok = true;
    const QString where = filter.toSql(binds, &ok, [this](const QString &f) { return fieldSql(f); });
    if (!ok) {
        setError(DataErrorKind::UnknownField, QStringLiteral("the filter names a field that %1 does not have").arg(tableName()));
        return false;
    }
    std::deque<Row> rows;
    SqlStatement *st = filterStatement(FilterStatement::States, where);
    if (!st || !readRows(st, binds, rows, false)) return false;
    // In row-id order, so two reads of the same rows compare equal whatever order the
    // statement found them in.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.rowId < b.rowId; });
    out.reserve(qsizetype(rows.size()));
    for (Row &r : rows) out.append(RowState{r.rowId, std::move(r.values)});
    return true;
}

// Deletes the rows of the given filter, whatever the cursor's own filter is, and returns how many
// went: 0 when none matched, -1 on an error. One row leased by another living session stops the
// whole delete, and so does a difference from `seen`.
int Table::deleteRows(const Filter &filter, const QList<RowState> *seen)
{
    clearError();
    if (!ensureWritable()) return -1;
    if (!checkBrowseMode()) return -1;
    QVariantList binds;
    bool ok = true;
    const QString where = filter.toSql(binds, &ok, [this](const QString &f) { return fieldSql(f); });
    if (!ok) {
        setError(DataErrorKind::UnknownField, QStringLiteral("the filter names a field that %1 does not have").arg(tableName()));
        return -1;
    }
    // The look at the leases and the one DELETE under the write lock: alone a transaction of
    // their own; inside the caller's write the DELETE is atomic as it stands (no savepoint).
    std::optional<Transaction> tx;
    if (m_db->transactionDepth() == 0) {
        tx.emplace(*m_db);
        if (!tx->isActive()) {
            setErrorFrom(m_db->lastError());
            return -1;
        }
    }
    // The texts repeat with the filter's shape (a voucher's key on every delete of a voucher):
    // they run through kept statements.
    const auto kept = [&](FilterStatement kind) {
        SqlStatement *st = filterStatement(kind, where);
        // A kept statement may still be in the middle of a walk begun further out. Resetting it
        // here would end that walk, so the delete is refused.
        if (st && st->isBusy()) setError(DataErrorKind::Sql, QStringLiteral("a statement of %1 is in use").arg(tableName()));
        return st && !st->isBusy() ? st : nullptr;
    };
    LeaseRegistry *leases = m_db->leases(m_schemaName);
    if (leases) {
        SqlStatement *q = kept(FilterStatement::Leases);
        if (!q) return -1;
        q->reset();
        q->bindText(0, m_def->name);
        // The table's name takes mark 0, the first in the text, and the filter's values follow
        // from 1.
        q->bindAll(binds, 1);
        int rc;
        while ((rc = q->step()) == 1) {
            const qint64 s = q->columnInt(0);
            // This session's own leases do not stand in the way, nor do those left by a session
            // that is no longer alive.
            if (s != leases->sessionId() && leases->isSessionAlive(s)) {
                q->reset();
                setError(DataErrorKind::RowLocked, QStringLiteral("a row is being edited by another user"));
                return -1;
            }
        }
        if (rc < 0) {
            setErrorFrom(m_db->errorOf(*q));
            q->reset();
            return -1;
        }
        q->reset();
    }
    // Read under the write lock: the rows asked about must stand as seen.
    if (seen) {
        QList<RowState> now;
        if (!statesWhere(filter, now)) return -1;
        if (const DataErrorKind stands = StatesStandAsSeen(*seen, now); stands != DataErrorKind::None) {
            const QString how = stands == DataErrorKind::RowGone     ? QStringLiteral("deleted")
                              : stands == DataErrorKind::RowRemade ? QStringLiteral("deleted and stored anew")
                                                                   : QStringLiteral("changed");
            setError(stands, QStringLiteral("the rows of %1 were %2 by another user").arg(tableName(), how));
            return -1;
        }
    }
    SqlStatement *del = kept(FilterStatement::Delete);
    if (!del) return -1;
    del->reset();
    del->bindAll(binds);
    m_db->countStatement();
    if (del->step() < 0) {
        setErrorFrom(m_db->errorOf(*del));
        del->reset();
        return -1;
    }
    // Read before the reset and the commit, while the count is still that of this DELETE.
    const int n = del->changes();
    del->reset();
    if (tx && !tx->commit()) {
        setErrorFrom(m_db->lastError());
        return -1;
    }
    // The cursor leaves a row that went; a cursor standing on no row has none to leave.
    if (m_hasRow) refresh();
    return n;
}

// Reads the current row again and forgets its neighbours. The row is looked up by its id without
// the filter, so it stays current even if it no longer matches. Without a current row the cursor
// goes to the first.
bool Table::refresh()
{
    if (!isActive()) return false;
    if (!checkBrowseMode()) return false;
    leaveLive();
    if (!m_hasRow) return first();
    Row fresh;
    if (loadRowById(m_rowId, fresh)) {
        clearBlock();
        m_block.push_back(std::move(fresh));
        setCurrent(0);
        m_blockSize = FirstBlock;
        return true;
    }
    // The current row is gone: the next one (or the last) takes its place.
    Row gone = m_block[size_t(m_pos)];
    std::deque<Row> rows;
    m_blockSize = FirstBlock;
    // The last known values of the lost row still give its place in the order, and the read goes
    // on from there.
    if (fetch(Dir::Forward, &gone, m_blockSize, rows) && !rows.empty()) {
        m_block = std::move(rows);
        m_blockEpoch = epoch();
        m_blockReachesStart = false;
        m_blockReachesEnd = int(m_block.size()) < m_blockSize;
        setCurrent(0);
        return true;
    }
    return last();
}

// Tells whether the record still stands under the bookmark's row id with the same key, without
// moving the cursor.
bool Table::bookmarkValid(const Bookmark &b)
{
    if (!isActive() || b.isNull()) return false;
    Row r;
    return loadRowById(b.rowId, r) && b.key.size() == keyColumns().size()
           && RowState{0, uniqueKeyOf(r.values)} == RowState{0, b.key};
}

// Returns to a marked record, whose key must be unchanged while its other fields may differ. The
// cursor's filter is not asked. On failure the cursor stays on its row and the error says whether
// the record was deleted, made anew or given another key.
bool Table::gotoBookmark(const Bookmark &b)
{
    clearError();
    if (!isActive() || b.isNull()) return false;
    if (!checkBrowseMode()) return false;
    leaveLive();
    const QString named = QStringLiteral("%1 row %2").arg(tableName()).arg(b.rowId);
    if (b.key.size() != keyColumns().size()) {
        setError(DataErrorKind::RowGone, named + QStringLiteral(": a row id without its key names no record"));
        return false;
    }
    Row r;
    if (!loadRowById(b.rowId, r)) {
        // clearError() ran at the start, so an error here comes from the read itself and not from
        // a missing row.
        if (m_error.isError()) return false;
        // The record went (its row id is never given to another): its key on another row is
        // the record deleted and made anew.
        if (keyStoredElsewhere(b.rowId, b.key))
            setError(DataErrorKind::RowRemade, named + QStringLiteral(" was deleted by another user, its key stored anew on another row"));
        else
            setError(DataErrorKind::RowGone, named + QStringLiteral(" was deleted by another user"));
        return false;
    }
    // The record still stands, under another key: not the one marked.
    if (RowState{0, uniqueKeyOf(r.values)} != RowState{0, b.key}) {
        setError(DataErrorKind::RowChanged, named + QStringLiteral(" was given another key by another user"));
        return false;
    }
    standOn(std::move(r));
    return true;
}

// Goes to a row only if each of its values is still as it was seen, which is stricter than
// gotoBookmark(), where the key is enough. On failure the cursor stays and judge() has set the
// reason.
bool Table::gotoRow(const RowState &seen)
{
    clearError();
    if (!isActive() || seen.isNull()) {
        setError(DataErrorKind::NoCurrentRow, QStringLiteral("no row of %1 was shown").arg(tableName()));
        return false;
    }
    if (!checkBrowseMode()) return false;
    leaveLive();
    SqlStatement *st = cachedStatement(m_byIdSt, m_byIdSql);
    std::deque<Row> rows;
    if (!st || !readRows(st, {seen.rowId}, rows, false)) {
        if (!m_error.isError()) setErrorFrom(m_db->lastError());
        return false;
    }
    if (judge(seen, rows) != DataErrorKind::None) return false;
    standOn(std::move(rows.front()));
    return true;
}

// Makes a row that was just read the current one, alone in its block. Neither end is known to be
// reached, so the next step in either direction asks the table by this row's key.
void Table::standOn(Row &&row)
{
    clearBlock();
    m_block.push_back(std::move(row));
    setCurrent(0);
    m_eof = m_bof = false;
    m_blockSize = FirstBlock;
}

// Finds the first row, in the cursor's order and within its filter, whose fields match the values:
// fields come in one string split at semicolons, with one value each. When nothing matches it
// returns false without an error and the cursor keeps its row.
bool Table::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    clearError();
    if (!isActive()) return false;
    if (!checkBrowseMode()) return false;
    leaveLive();
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty() || names.size() != values.size()) {
        setError(DataErrorKind::UnknownField, QStringLiteral("locate needs one value per field"));
        return false;
    }
    QVariantList binds;
    bool ok = true;
    QString where = whereClause(binds, &ok);
    if (!ok) return false;
    QStringList conds;
    if (!where.isEmpty()) conds << where;
    for (int i = 0; i < names.size(); ++i) {
        const QString col = fieldSql(names[i].trimmed());
        if (col.isEmpty()) {
            setError(DataErrorKind::UnknownField, QStringLiteral("unknown field %1").arg(names[i]));
            return false;
        }
        const QVariant v = Filter::sqlValue(values[i]);
        // The options apply to text only; numbers and other values are compared for equality
        // whatever is asked.
        const bool text = v.typeId() == QMetaType::QString;
        if (text && options.partialKey) {
            const QString s = v.toString();
            if (options.caseInsensitive)
                conds << QStringLiteral("MV_UPPER(MV_LEFT(%1, ?)) = MV_UPPER(?)").arg(col);
            else
                conds << QStringLiteral("MV_LEFT(%1, ?) = ?").arg(col);
            // Two values go in, in the order of the marks: looking for "Kov" binds 3 and then
            // "Kov", so the first three characters of the field are compared.
            binds << qint64(mv::codePointCount(s)) << s;   // MV_LEFT counts code points
        } else if (text && options.caseInsensitive) {
            conds << QStringLiteral("MV_UPPER(%1) = MV_UPPER(?)").arg(col);
            binds << v;
        } else {
            conds << col + QStringLiteral(" = ?");
            binds << v;
        }
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                      .arg(m_selectList, m_qualified, conds.join(QStringLiteral(" AND ")), m_orderAsc);
    std::deque<Row> rows;
    if (!readRows(sql, binds, rows, false) || rows.empty()) return false;
    clearBlock();
    m_block.push_back(std::move(rows.front()));
    setCurrent(0);
    m_eof = m_bof = false;
    m_blockSize = FirstBlock;
    return true;
}

// The old row may lie outside the new filter, so the cursor starts again at the first row that
// matches. A closed table takes the filter up when it opens.
void Table::filterChanged()
{
    if (isActive()) first();
}

} // namespace mvdata
