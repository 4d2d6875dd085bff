#include "data/storage/database.h"

#include "platform/userfile.h"
#include "platform/folderhandle.h"
#include "shell/filehelpers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include "data/schema.h"
#include "data/storage/filter.h"
#include "data/storage/sharedfolder.h"
#include "data/storage/sqlitefiles.h"

#include <QDate>
#include <QStringEncoder>
#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QTemporaryDir>
#include <QStorageInfo>
#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include "shell/progress.h"
#include "data/storage/statementstop.h"

#include <QElapsedTimer>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace mvdata {

namespace {

constexpr int BusyTimeoutMs = 5000;
// A write transaction waits its turn silently for the first slice; after it the please-wait
// window tells the user why nothing happens, and the wait goes on in short slices with the
// windows repainted between them.
constexpr int WriteWaitSliceMs = 1000;
constexpr int WriteWaitPaintMs = 50;
int g_writeWaitMs = 30000;

sqlite3 *handleOf(const QSqlDatabase &db)
{
    QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Hungarian ordering of names: ICU's collator for "hu", one per connection.
int huCompare(void *arg, int alen, const void *a, int blen, const void *b)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(static_cast<UCollator *>(arg), static_cast<const char *>(a), alen,
                                          static_cast<const char *>(b), blen, &status);
    if (U_FAILURE(status)) {
        int c = memcmp(a, b, size_t(qMin(alen, blen)));
        return c != 0 ? c : alen - blen;
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void huDestroy(void *arg) { ucol_close(static_cast<UCollator *>(arg)); }

// Upper case of the whole Unicode range (SQLite's own upper() only knows ASCII).
void mvUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    int len = sqlite3_value_bytes(argv[0]);
    QByteArray up = QString::fromUtf8(text, len).toUpper().toUtf8();
    sqlite3_result_text(ctx, up.constData(), int(up.size()), SQLITE_TRANSIENT);
}

QString textOf(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// "text LIKE pattern [ESCAPE e]" with the program's own matcher (likeMatches), so that a filter
// gives the same rows in SQL as on rows in memory: SQLite's own LIKE folds only ASCII letters
// and stops at a NUL.
void mvLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    char32_t escape = 0;
    if (argc == 3) {
        const QList<uint> e = textOf(argv[2]).toUcs4();
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(ctx, likeMatches(textOf(argv[1]), textOf(argv[0]), escape) ? 1 : 0);
}

// MV_LEFT(text, n): the first n characters (code points) of the whole text. SQLite's substr
// stops counting at a NUL inside a text; this one does not, as the rows in memory do not.
void mvLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char *p = sqlite3_value_text(argv[0]);
    const int len = sqlite3_value_bytes(argv[0]);
    qint64 n = sqlite3_value_int64(argv[1]);
    int end = 0;
    while (end < len && n > 0) {
        ++end;
        while (end < len && (p[end] & 0xC0) == 0x80) ++end;   // continuation bytes
        --n;
    }
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(p), end, SQLITE_TRANSIENT);
}

// The URI of a database file with its query ("mode=rw", ...).
QString uriFor(const QString &path, QStringView query)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) + u'?' + query.toString();
}

// A refusal of the file layer fails SQLite's call as a file that could not be opened; one left
// from another call (a folder sync SQLite let pass, an earlier call whose failure was told
// otherwise) is not the reason of a failure of another kind (a full disk) and is dropped here.
void keepRefusalOnlyFor(int code)
{
    const int primary = code & 0xff;
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR) takeSqliteFileRefusal();
}

int primaryCode(const QSqlError &e)
{
    bool ok = false;
    int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

} // namespace

namespace {
// A null text binds as SQL NULL, which equals nothing: the tables keep empty texts, so an empty
// text compared or stored through these statements must bind as "".
QVariant boundValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull()) return QVariant(QStringLiteral(""));
    return v;
}
} // namespace

QString dateToSql(const QDate &date)
{
    if (!date.isValid()) return QStringLiteral("");
    char buf[11];
    // The three parts worked out of the day number once (each getter works them out anew).
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    buf[0] = char('0' + (y / 1000) % 10); buf[1] = char('0' + (y / 100) % 10);
    buf[2] = char('0' + (y / 10) % 10); buf[3] = char('0' + y % 10);
    buf[4] = '-'; buf[5] = char('0' + m / 10); buf[6] = char('0' + m % 10);
    buf[7] = '-'; buf[8] = char('0' + d / 10); buf[9] = char('0' + d % 10);
    buf[10] = 0;
    return QString::fromLatin1(buf, 10);
}

QDate dateFromText(QStringView s)
{
    if (s.size() < 10) return QDate();
    const QChar *p = s.data();
    auto dig = [&](int i) { return p[i].unicode() - '0'; };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (dig(i) < 0 || dig(i) > 9) return QDate();
    if (p[4] != u'-' || p[7] != u'-') return QDate();
    return QDate(dig(0) * 1000 + dig(1) * 100 + dig(2) * 10 + dig(3), dig(5) * 10 + dig(6), dig(8) * 10 + dig(9));
}

QDate dateFromSql(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    if (value.typeId() == QMetaType::QString) return dateFromText(*static_cast<const QString *>(value.constData()));
    return dateFromText(value.toString());
}

// ---------------------------------------------------------------------------------------

namespace {
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}
} // namespace

Cell Cell::fromVariant(const QVariant &value)
{
    if (isIntegerType(value.typeId())) return ofInteger(value.toLongLong());
    switch (value.typeId()) {
    case QMetaType::QString: return ofText(*static_cast<const QString *>(value.constData()));
    case QMetaType::Double:
    case QMetaType::Float: return ofReal(value.toDouble());
    case QMetaType::QDate: return ofText(dateToSql(value.toDate()));
    case QMetaType::QByteArray: {
        Cell c;
        c.kind = Blob;
        c.text = QString::fromLatin1(value.toByteArray());
        return c;
    }
    default: break;
    }
    if (!value.isValid() || value.isNull()) return Cell();
    return ofText(value.toString());
}

QVariant Cell::toVariant() const
{
    switch (kind) {
    case Integer: return QVariant(qlonglong(integer));
    case Real: return QVariant(real);
    case Text: return QVariant(text);
    case Blob: return QVariant(text.toLatin1());
    case Null: break;
    }
    return QVariant();
}

qint64 Cell::toInteger() const
{
    switch (kind) {
    case Integer: return integer;
    case Real: return qint64(real);
    case Text: return text.trimmed().toLongLong();
    default: return 0;
    }
}

double Cell::toReal() const
{
    switch (kind) {
    case Integer: return double(integer);
    case Real: return real;
    case Text: return text.trimmed().toDouble();
    default: return 0;
    }
}

QString Cell::toText() const
{
    switch (kind) {
    case Integer: return QString::number(integer);
    case Real: return QString::number(real, 'g', 17);
    case Text:
    case Blob: return text;
    default: return QString();
    }
}

// ---------------------------------------------------------------------------------------

// One text buffer per position from the start: a buffer never moves while SQLite points at it.
SqlStatement::SqlStatement(sqlite3 *db, sqlite3_stmt *stmt)
    : m_db(db), m_stmt(stmt), m_texts(size_t(qMax(0, sqlite3_bind_parameter_count(stmt)))), m_bound(m_texts.size()),
      m_boundKnown(m_texts.size(), false)
{
}

SqlStatement::~SqlStatement() { sqlite3_finalize(m_stmt); }

void SqlStatement::reset() { sqlite3_reset(m_stmt); }

bool SqlStatement::isBusy() const { return sqlite3_stmt_busy(m_stmt) != 0; }

void SqlStatement::bindText(int index, QStringView text)
{
    if (size_t(index) >= m_texts.size()) return;   // no such position
    forgetBound(index);
    std::string &buf = m_texts[size_t(index)];
    // The buffer keeps its capacity from run to run; SQLite reads it in place until the
    // position is bound again.
    buf.resize(size_t(text.size()) * 3);
    // Codes, numbers and dates are plain ASCII, the same bytes in UTF-8: copied as they are
    // (every field of every row written binds one); the rest goes through the encoder.
    const char16_t *from = text.utf16();
    qsizetype n = 0;
    while (n < text.size() && from[n] < 0x80) {
        buf[size_t(n)] = char(from[n]);
        ++n;
    }
    if (n < text.size()) {
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        char *end = encoder.appendToBuffer(buf.data() + n, text.sliced(n));
        buf.resize(size_t(end - buf.data()));
    } else {
        buf.resize(size_t(n));
    }
    sqlite3_bind_text(m_stmt, index + 1, buf.data(), int(buf.size()), SQLITE_STATIC);
}

void SqlStatement::bindInteger(int index, qint64 value)
{
    forgetBound(index);
    sqlite3_bind_int64(m_stmt, index + 1, value);
}

namespace {
// The same stored value: the same kind, and the same integer, bits of a real, or text.
bool sameBinding(const Cell &a, const Cell &b)
{
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case Cell::Integer: return a.integer == b.integer;
    case Cell::Real: return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case Cell::Text:
    case Cell::Blob: return a.text == b.text;
    case Cell::Null: return true;
    }
    return false;
}
} // namespace

void SqlStatement::bind(int index, const Cell &value)
{
    const size_t at = size_t(index);
    const bool known = at < m_boundKnown.size();
    // The position holds this value since the run before (a text still in its buffer).
    if (known && m_boundKnown[at] && sameBinding(m_bound[at], value)) return;
    switch (value.kind) {
    case Cell::Integer: sqlite3_bind_int64(m_stmt, index + 1, value.integer); break;
    case Cell::Real: sqlite3_bind_double(m_stmt, index + 1, value.real); break;
    case Cell::Text: bindText(index, value.text); break;
    case Cell::Blob: {
        const QByteArray b = value.text.toLatin1();
        sqlite3_bind_blob(m_stmt, index + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Cell::Null: sqlite3_bind_null(m_stmt, index + 1); break;
    }
    if (known) {
        m_bound[at] = value;
        m_boundKnown[at] = true;
    }
}

void SqlStatement::bind(int index, const QVariant &value)
{
    forgetBound(index);
    const int i = index + 1;
    if (isIntegerType(value.typeId())) {
        sqlite3_bind_int64(m_stmt, i, value.toLongLong());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: bindText(index, *static_cast<const QString *>(value.constData())); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(m_stmt, i, value.toDouble()); return;
    case QMetaType::QDate: bindText(index, dateToSql(value.toDate())); return;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        if (!value.isValid() || value.isNull()) {
            sqlite3_bind_null(m_stmt, i);
            return;
        }
        bindText(index, value.toString());
    }
}

void SqlStatement::bindAll(const QVariantList &values, int from)
{
    for (int k = 0; k < values.size(); ++k) bind(from + k, values[k]);
}

int SqlStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return 1;
    if (rc == SQLITE_DONE) return 0;
    return -1;
}

bool SqlStatement::run(const QVariantList &values)
{
    reset();
    bindAll(values);
    const int rc = step();
    sqlite3_reset(m_stmt);
    return rc >= 0;
}

int SqlStatement::columnCount() const { return sqlite3_column_count(m_stmt); }

qint64 SqlStatement::columnInt(int index) const { return sqlite3_column_int64(m_stmt, index); }

QVariant SqlStatement::column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, index)), sqlite3_column_bytes(m_stmt, index));
    default: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        const int n = sqlite3_column_bytes(m_stmt, index);
        return n == 0 ? QVariant(QStringLiteral("")) : QVariant(QString::fromUtf8(p, n));
    }
    }
}

Cell SqlStatement::cell(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return Cell::ofInteger(sqlite3_column_int64(m_stmt, col));
    case SQLITE_FLOAT: return Cell::ofReal(sqlite3_column_double(m_stmt, col));
    case SQLITE_TEXT: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        return Cell::ofText(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)));
    }
    case SQLITE_BLOB: {
        Cell c;
        c.kind = Cell::Blob;
        c.text = QString::fromLatin1(static_cast<const char *>(sqlite3_column_blob(m_stmt, col)),
                                     sqlite3_column_bytes(m_stmt, col));
        return c;
    }
    default: return Cell();
    }
}

const QString &TextCache::text(int c, const char *p, int len)
{
    std::string &last = bytes[size_t(c)];
    QString &value = values[c];
    if (last.size() != size_t(len) || memcmp(last.data(), p, size_t(len)) != 0 || value.isNull()) {
        last.assign(p, size_t(len));
        value = len == 0 ? QStringLiteral("") : QString::fromUtf8(p, len);
    }
    return value;
}

QString SqlStatement::text(int index, TextCache &cache, int slot) const
{
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    return cache.text(slot, p ? p : "", sqlite3_column_bytes(m_stmt, index));
}

void SqlStatement::readRow(int from, int n, Cell *out, TextCache *cache) const
{
    if (cache) cache->resize(n);
    static const QString empty = QStringLiteral("");
    for (int c = 0; c < n; ++c) {
        const int col = from + c;
        Cell &cell = out[c];
        const int type = sqlite3_column_type(m_stmt, col);
        if (type == SQLITE_INTEGER) {
            cell.kind = Cell::Integer;
            cell.integer = sqlite3_column_int64(m_stmt, col);
        } else if (type == SQLITE_TEXT) {
            cell.kind = Cell::Text;
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
            const int len = sqlite3_column_bytes(m_stmt, col);
            if (len == 0) {
                cell.text = empty;
            } else if (!cache) {
                cell.text = QString::fromUtf8(p, len);
            } else {
                // Neighbouring rows repeat their texts (the key, codes, currencies): share them.
                cell.text = cache->text(c, p, len);
            }
        } else {
            cell = this->cell(col);
        }
    }
}

// ---------------------------------------------------------------------------------------

// Field positions count after the row id, which every cursor statement selects first. The
// columns hold the types their fields are written with; SQLite converts one that does not
// (an integer read as a text gives its digits, a text read as an integer its leading number).
int LiveRow::type(int field) const { return sqlite3_column_type(m_statement->handle(), field + 1); }

qint64 LiveRow::integer(int field) const { return sqlite3_column_int64(m_statement->handle(), field + 1); }

QString LiveRow::text(int field) const { return m_statement->text(field + 1, m_cache, field); }

QDate LiveRow::date(int field) const
{
    sqlite3_stmt *st = m_statement->handle();
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, field + 1));
    const int n = sqlite3_column_bytes(st, field + 1);
    if (!p || n < 10) return QDate();
    // The stored form is ASCII: "YYYY-MM-DD".
    char16_t digits[10];
    for (int i = 0; i < 10; ++i) digits[i] = char16_t(static_cast<unsigned char>(p[i]));
    return dateFromText(QStringView(digits, 10));
}

Cell LiveRow::cell(int field) const { return m_statement->cell(field + 1); }

qint64 SqlStatement::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

int SqlStatement::changes() const { return sqlite3_changes(m_db); }

quint64 NextLayoutId()
{
    static std::atomic<quint64> id{0};
    return ++id;
}

const ColumnLayout &SqlStatement::columnLayout()
{
    const int n = columnCount();
    bool same = m_layout.id != 0 && int(m_layout.raw.size()) == n;
    for (int i = 0; same && i < n; ++i) {
        const char *name = sqlite3_column_name(m_stmt, i);
        same = name && m_layout.raw[size_t(i)] == name;
    }
    if (same) return m_layout;
    ColumnLayout l;
    l.names.reserve(n);
    for (int i = 0; i < n; ++i) {
        const char *name = sqlite3_column_name(m_stmt, i);
        l.raw.emplace_back(name ? name : "");
        l.names << QString::fromUtf8(l.raw.back().c_str()).toUpper();
        l.index.insert(l.names.back(), i);
    }
    l.id = NextLayoutId();
    m_layout = std::move(l);
    return m_layout;
}

int SqlStatement::errorCode() const { return sqlite3_errcode(m_db); }

QString SqlStatement::errorText() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

// ---------------------------------------------------------------------------------------

CompanyDatabase::CompanyDatabase()
    : m_connectionName(QStringLiteral("mv_company_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

namespace {
// The innermost StopWithinStatements living (the GUI thread's: the stops let its events run),
// and the connections whose park came meanwhile.
StopWithinStatements *g_stopWithin = nullptr;
std::vector<CompanyDatabase *> g_deferredParks;
void deferPark(CompanyDatabase *db)
{
    if (std::find(g_deferredParks.begin(), g_deferredParks.end(), db) == g_deferredParks.end()) g_deferredParks.push_back(db);
}
} // namespace

CompanyDatabase::~CompanyDatabase()
{
    g_deferredParks.erase(std::remove(g_deferredParks.begin(), g_deferredParks.end(), this), g_deferredParks.end());
    close();
}

// Asked on every cursor move and write: the handle is kept from open to close.
bool CompanyDatabase::isOpen() const { return m_handle != nullptr; }

QSqlDatabase CompanyDatabase::connection() const { return QSqlDatabase::database(m_connectionName, false); }

QString CompanyDatabase::companyFolder() const { return QFileInfo(m_companyPath).absolutePath() + u'/'; }

void CompanyDatabase::setError(DataErrorKind kind, const QString &text) { m_error = DataError{kind, text}; }

bool CompanyDatabase::openConnection(const QString &path, Access access)
{
    setUpSqlite();
    close();
    clearError();
    takeSqliteFileRefusal();  // one left by an earlier failure is no longer news
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        nameSqliteDatabase(db, uriFor(path, access == Access::Create ? u"mode=rwc"
                                            : access == Access::Copy ? u"mode=ro&immutable=1"
                                                                     : u"mode=rw"));
        if (!db.open()) {
            // A companion refused by the file layer is named rather than SQLite's "unable to open".
            const QString refusal = takeSqliteFileRefusal();
            if (!refusal.isEmpty()) setError(DataErrorKind::Io, refusal);
            else setError(DataErrorKind::Sql, db.lastError().text());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return false;
        }
    }
    m_companyPath = path;
    if (access != Access::Copy) recordIdentity(path);
    m_handle = handleOf(connection());
    if (m_handle) {
        sqlite3_rollback_hook(m_handle, &CompanyDatabase::onRollback, this);
        sqlite3_update_hook(m_handle, &CompanyDatabase::onUpdate, this);
    }
    return true;
}

QString CompanyDatabase::lockPathOf(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".lock");
}

QString CompanyDatabase::companionFileProblem(const QString &databasePath)
{
    // The database itself first: SQLite follows a link to its target and makes its journal,
    // log and index beside it, where the companions below were never looked at. A database is
    // opened only as a plain file, reached through no link from the data root.
    if (const QString problem = mv::savePlaceProblem(databasePath); !problem.isEmpty()) return problem;
    const QStringList companions{databasePath + QStringLiteral("-journal"), databasePath + QStringLiteral("-wal"),
                                 databasePath + QStringLiteral("-shm"), lockPathOf(databasePath)};
    for (const QString &companion : companions) {
        const mv::EntryKind kind = mv::entryKind(companion);
        // SQLite and the program write plain files only: a link there is someone else's too.
        if (kind != mv::EntryKind::Missing && kind != mv::EntryKind::File) return mv::notAFileText(companion, kind);
    }
    return {};
}

namespace {

// A wait at an opening for another program (its switch of the journal, its write): silent for
// the first slice, then in the please-wait window with the windows repainted; up to the write
// wait.
class OpeningWait {
public:
    OpeningWait() { m_waited.start(); }
    ~OpeningWait()
    {
        if (m_window) ShowWaitWindow(false);
    }
    OpeningWait(const OpeningWait &) = delete;
    OpeningWait &operator=(const OpeningWait &) = delete;
    // Sleeps a moment; false once the write wait is over.
    bool again()
    {
        if (m_waited.elapsed() >= g_writeWaitMs) return false;
        QThread::msleep(OpeningWaitStepMs);
        const bool onGuiThread =
            QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (onGuiThread && m_waited.elapsed() >= WriteWaitSliceMs) {
            if (!m_window && !IsWaitWindowOpen()) {
                ShowWaitWindow(true);
                m_window = true;
            } else {
                LetWindowsPaint();
            }
        }
        return true;
    }

private:
    static constexpr int OpeningWaitStepMs = 20;
    QElapsedTimer m_waited;
    bool m_window = false;
};

QString nativePath(const QString &path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// Switches the journal of a database file through a connection of its own, closed before the
// program's connection opens. A failure leaves SQLite's code and text in `code` and `message`.
bool switchJournalOf(const QString &path, JournalKind stored, JournalKind wanted, int *code, QString *message)
{
    sqlite3 *h = nullptr;
    bool ok = openSqliteFile(path, &h, SQLITE_OPEN_READWRITE) == SQLITE_OK;
    const auto failed = [&] {
        *code = h ? sqlite3_errcode(h) : SQLITE_CANTOPEN;
        *message = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("unable to open database file");
    };
    if (ok) {
        sqlite3_busy_timeout(h, BusyTimeoutMs);
        ok = sqlite3_exec(h, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok && stored == JournalKind::Wal)
            ok = sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
        const QByteArray sql = QByteArray("PRAGMA journal_mode=") + journalModeName(wanted);
        sqlite3_stmt *st = nullptr;
        ok = ok && sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK
             && sqlite3_step(st) == SQLITE_ROW
             && qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), journalModeName(wanted)) == 0;
        if (!ok) failed();
        sqlite3_finalize(st);
    } else {
        failed();
    }
    sqlite3_close(h);
    return ok;
}

// What tells whether a database file changed: its size, its modification time and the change
// counter of its header (raised by every commit with the rollback journal).
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedNs = 0;
    QByteArray counter;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    FileStamp stamp;
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return stamp;
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    QFile f;
    if (mv::openUserFile(f, path).ok && f.seek(24)) stamp.counter = f.read(4);
    return stamp;
}

enum class CopyOutcome { Taken, LogInUse, Written, Unreadable };

// Copies a database file that this program may not lock while nobody writes it. A writer with
// the rollback journal changes the file only while its journal lies beside it, and every commit
// raises the header's change counter; so a copy is the file as one commit left it when no
// journal was there after the first look at the file nor after the copy, and the file is the
// same at both looks. The file is only read. A log (the file in WAL mode, used by a program on
// the server's own disk or left by one that stopped) cannot be read without locks.
CopyOutcome copyUnwritten(const QString &path, const QString &copy, QString *why)
{
    const QString journal = path + QStringLiteral("-journal");
    const QString log = path + QStringLiteral("-wal");
    OpeningWait wait;
    for (;;) {
        if (QFileInfo::exists(log)) {
            *why = QStringLiteral("%1: a cég naplóját (WAL) egy másik program használja, vagy egy megszakadt munka "
                                  "hagyta ott; zárolás nélkül nem olvasható ki")
                       .arg(nativePath(log));
            return CopyOutcome::LogInUse;
        }
        const FileStamp before = stampOf(path);
        if (!QFileInfo::exists(journal)) {
            mv::removePath(copy, nullptr);
            // Only the plain file is read (whatever else stands there is refused at once).
            if (before.size < 0 || !CopyFileTo(path, copy, true)) {
                const mv::EntryKind kind = mv::entryKind(path);
                *why = kind == mv::EntryKind::File ? QStringLiteral("%1: nem másolható").arg(nativePath(path))
                                                   : mv::notAFileText(path, kind);
                return CopyOutcome::Unreadable;
            }
            if (!QFileInfo::exists(journal) && !QFileInfo::exists(log) && stampOf(path) == before)
                return CopyOutcome::Taken;
        }
        if (!wait.again()) {
            const int seconds = (g_writeWaitMs + 999) / 1000;
            *why = QFileInfo::exists(journal)
                       ? QStringLiteral("%1: egy írás naplója %2 mp alatt sem tűnt el (egy másik munkaállomás most "
                                        "ír, vagy egy megszakadt írás maradt félbe)")
                             .arg(nativePath(journal))
                             .arg(seconds)
                       : QStringLiteral("%1: az állomány %2 mp alatt egy másolás idejére sem maradt változatlan")
                             .arg(nativePath(path))
                             .arg(seconds);
            return CopyOutcome::Written;
        }
    }
}

} // namespace

bool CompanyDatabase::open(const QString &companyPath, const QString &commonPath)
{
    close();
    setUpSqlite();
    for (const QString &path : {companyPath, commonPath}) {
        const QString problem = path.isEmpty() ? QString() : companionFileProblem(path);
        if (!problem.isEmpty()) {
            setError(DataErrorKind::Io, problem);
            return false;
        }
    }
    if (!QFileInfo(companyPath).isFile()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("missing file %1").arg(companyPath));
        return false;
    }
    if (!commonPath.isEmpty() && !QFileInfo(commonPath).isFile()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("missing file %1").arg(commonPath));
        return false;
    }
    // The locks of both folders are probed before SQLite takes any of its own.
    LockCheck locks = checkLocks(lockPathOf(companyPath));
    if (!commonPath.isEmpty()) {
        const LockCheck common = checkLocks(lockPathOf(commonPath));
        if (common.result > locks.result) locks = common;
    }
    if (locks.result == LockCheck::ReadOnly) {
        if (!openCopies(companyPath, commonPath)) return false;
        m_lockCheck = locks;
        return true;
    }
    if (!settleJournal(companyPath) || (!commonPath.isEmpty() && !settleJournal(commonPath))) return false;
    if (!openConnection(companyPath, Access::ReadWrite)) return false;
    m_lockCheck = locks;
    auto fail = [&] {
        DataError e = m_error;
        close();
        m_error = e;
        return false;
    };
    if (!configure() || !checkJournal(QStringLiteral("main"), companyPath)) return fail();
    if (!commonPath.isEmpty()
        && (!attachCommon(uriFor(commonPath, u"mode=rw"), commonPath) || !checkJournal(QStringLiteral("common"), commonPath)))
        return fail();
    m_mainLeases = std::make_unique<LeaseRegistry>(this, QStringLiteral("main"), lockPathOf(companyPath));
    return true;
}

namespace {

const QString CopiesFolderPrefix = QStringLiteral("mirovan-");
const QString CopiesInUseName = QStringLiteral(".inuse");

CompanyDatabase::RoomProbe g_roomProbe;

qint64 roomIn(const QString &folder)
{
    if (g_roomProbe) return g_roomProbe(folder);
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

// The temp folder named, with the room the copies need (whole megabytes up) and the room it
// has (whole megabytes down; below a megabyte whole kilobytes down, so 256 KB is not "0 MB").
QString tooSmallTempFolder(const QString &temp, qint64 needed, qint64 room)
{
    constexpr qint64 KB = 1 << 10, MB = 1 << 20;
    const qint64 free = qMax<qint64>(room, 0);
    const QString freeText = free < MB ? QStringLiteral("%1 KB").arg(free / KB) : QStringLiteral("%1 MB").arg(free / MB);
    return QStringLiteral("%1: az ideiglenes mappában nincs elég hely a cég olvasásra szánt másolatához: %2 MB kellene, "
                          "%3 szabad (a TMPDIR környezeti változóval másik mappa adható meg)")
        .arg(QDir::toNativeSeparators(temp))
        .arg((needed + MB - 1) / MB)
        .arg(freeText);
}

} // namespace

void CompanyDatabase::setTempRoomSeam(RoomProbe probe) { g_roomProbe = std::move(probe); }

int CompanyDatabase::removeStaleCopies()
{
    const QString temp = QDir::tempPath();
    const uid_t me = ::getuid();
    int removed = 0;
    const QStringList names = QDir(temp).entryList({CopiesFolderPrefix + u'*'},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    const QDateTime aMinuteAgo = QDateTime::currentDateTime().addSecs(-60);
    for (const QString &name : names) {
        if (name.size() != CopiesFolderPrefix.size() + 6) continue;
        const QString folder = temp + u'/' + name;
        // Only plain folders and lock files of this user are looked into: another user's pipe in
        // place of the lock file would block the probe.
        struct stat st = {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me) continue;
        const QString inUse = folder + u'/' + CopiesInUseName;
        struct stat lock = {};
        if (::lstat(QFile::encodeName(inUse).constData(), &lock) != 0) {
            // Copies without a holder: of a program before its lock was taken (a moment), or
            // of an older program.
            if (errno == ENOENT && QFileInfo(folder).lastModified() < aMinuteAgo && mv::removeFolderTree(folder, nullptr))
                ++removed;
            continue;
        }
        if (!S_ISREG(lock.st_mode) || lock.st_uid != me) continue;
        // Only a program that has ended frees it.
        if (mv::UserLock::probe(inUse) != mv::UserLock::Error::None) continue;
        if (mv::removeFolderTree(folder, nullptr)) ++removed;
    }
    return removed;
}

bool CompanyDatabase::openCopies(const QString &companyPath, const QString &commonPath)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(companyPath).absolutePath());
    const QString temp = QDir::tempPath();
    auto copies = std::make_unique<QTemporaryDir>(temp + u'/' + CopiesFolderPrefix + QStringLiteral("XXXXXX"));
    if (!copies->isValid()) {
        setError(DataErrorKind::Io, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(temp), copies->errorString()));
        return false;
    }
    // Held while the copies live: a later start removes them when this program ended without.
    auto inUse = std::make_unique<mv::UserLock>(copies->filePath(CopiesInUseName));
    if (!inUse->tryLock(0)) {
        setError(DataErrorKind::Io, inUse->errorString());
        return false;
    }
    const QString lives[2] = {companyPath, commonPath};
    qint64 needed = 0;
    for (const QString &live : lives)
        if (!live.isEmpty()) needed += QFileInfo(live).size();
    if (const qint64 room = roomIn(copies->path()); room >= 0 && room < needed) {
        setError(DataErrorKind::Io, tooSmallTempFolder(temp, needed, room));
        return false;
    }
    QString copied[2];
    for (int i = 0; i < 2; ++i) {
        if (lives[i].isEmpty()) continue;
        copied[i] = copies->filePath(QString::number(i) + QStringLiteral(".db"));
        QString why;
        const CopyOutcome outcome = copyUnwritten(lives[i], copied[i], &why);
        if (outcome == CopyOutcome::Taken) continue;
        // A copy the temp folder ran out of room for (others filled it meanwhile) names it.
        const qint64 room = roomIn(copies->path());
        if (outcome == CopyOutcome::Unreadable && room >= 0 && room < QFileInfo(lives[i]).size()) {
            setError(DataErrorKind::Io, tooSmallTempFolder(temp, needed, room));
            return false;
        }
        setError(outcome == CopyOutcome::Unreadable ? DataErrorKind::Io : DataErrorKind::NoLocks,
                 outcome == CopyOutcome::Unreadable ? QStringLiteral("%1: %2").arg(folder, why) : why);
        return false;
    }
    if (!openConnection(copied[0], Access::Copy)) return false;
    m_copies = std::move(copies);
    m_copiesInUse = std::move(inUse);
    // Messages and the lock files name the company's own files.
    m_companyPath = companyPath;
    if (!configure() || (!commonPath.isEmpty() && !attachCommon(uriFor(copied[1], u"mode=ro&immutable=1"), commonPath))) {
        DataError e = m_error;
        close();
        m_error = e;
        return false;
    }
    m_mainLeases = std::make_unique<LeaseRegistry>(this, QStringLiteral("main"), lockPathOf(companyPath));
    return true;
}

bool CompanyDatabase::attachCommon(const QString &uri, const QString &commonPath)
{
    if (!exec(QStringLiteral("ATTACH DATABASE ? AS common"), {uri})) return false;
    bool ok = false;
    scalar(QStringLiteral("SELECT count(*) FROM common.sqlite_master"), {}, &ok);
    if (!ok || !exec(QStringLiteral("PRAGMA common.synchronous=FULL"))) {
        m_error.text = QStringLiteral("%1: %2").arg(commonPath, m_error.text);
        return false;
    }
    m_commonPath = commonPath;
    if (!m_copies) recordIdentity(commonPath);
    m_commonLeases = std::make_unique<LeaseRegistry>(this, QStringLiteral("common"), lockPathOf(commonPath));
    return true;
}

bool CompanyDatabase::settleJournal(const QString &path)
{
    QString why;
    const JournalKind wanted = journalFor(QFileInfo(path).absolutePath(), &why);
    std::optional<JournalKind> stored = storedJournal(path);
    // A file that is not a database, or a new empty one, is left to the connection.
    if (!stored || *stored == wanted) return true;
    // Another program has the database in the other journal and stays in it.
    const auto inUse = [&] {
        // The others run with the rollback journal, which this host can share with them.
        if (wanted == JournalKind::Wal) return true;
        setError(DataErrorKind::OtherJournal, QStringLiteral("%1 is in use in WAL mode, which %2 cannot share")
                                                  .arg(QDir::toNativeSeparators(path), why));
        return false;
    };
    // The journal mode changes only while this program has the database alone. Every session
    // of a company holds the first byte of its lock file shared (a session of the common tables
    // its own byte), and the program that switches holds it exclusively meanwhile: a program
    // that finds it so waits for the switch and then opens the database in the journal it left.
    // The switch byte is held around the company byte, so a session on its way in that finds
    // the company byte taken by this look waits for it instead of taking the company for in
    // exclusive use (takeCompanyLock).
    LockFile guard;
    if (!guard.open(lockPathOf(path))) return inUse();
    OpeningWait wait;
    for (;;) {
        const bool mine = guard.lock(LeaseRegistry::SwitchOffset, LockFile::Mode::Exclusive);
        const bool held = mine && guard.lock(LeaseRegistry::CompanyLockOffset, LockFile::Mode::Exclusive);
        stored = storedJournal(path);
        if (!stored || *stored == wanted) return true;
        const bool switching =
            !mine || (!held && guard.isLockedByOther(LeaseRegistry::CompanyLockOffset, LockFile::Mode::Shared));
        if (!switching) {
            if (!held || guard.isAnyLockedByOther(LeaseRegistry::sessionOffset(0))) return inUse();
            // Alone, unless another program is probing the file's locks on its way in.
            if (!guard.isAnyLockedByOther()) {
                int code = SQLITE_OK;
                QString message;
                if (switchJournalOf(path, *stored, wanted, &code, &message)) return true;
                // A disk or share that failed the switch is told as such, with the folder.
                switch (code & 0xff) {
                case SQLITE_IOERR:
                case SQLITE_CANTOPEN:
                case SQLITE_FULL:
                case SQLITE_PROTOCOL:
                    setError(DataErrorKind::Io, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), message));
                    return false;
                default: return inUse();
                }
            }
            guard.lock(LeaseRegistry::CompanyLockOffset, LockFile::Mode::Unlock);
        }
        if (mine) guard.lock(LeaseRegistry::SwitchOffset, LockFile::Mode::Unlock);
        if (!wait.again()) return inUse();
    }
}

bool CompanyDatabase::takeCompanyLock(LockFile &lock, LockFile::Mode mode)
{
    OpeningWait wait;
    for (;;) {
        if (lock.lock(LeaseRegistry::CompanyLockOffset, mode)) return true;
        const int refused = lock.lastErrno();
        if (refused != EAGAIN && refused != EACCES) return false;
        // No switch under way: the holder may just have let go of both bytes between the two
        // looks, so the byte is asked for once more before the holder is taken for a session
        // or an exclusive user.
        if (!lock.isLockedByOther(LeaseRegistry::SwitchOffset)) {
            if (lock.lock(LeaseRegistry::CompanyLockOffset, mode)) return true;
            if (!lock.isLockedByOther(LeaseRegistry::SwitchOffset)) return false;
        }
        if (!wait.again()) return false;
    }
}

bool CompanyDatabase::checkJournal(const QString &schemaName, const QString &path)
{
    if (journalFor(QFileInfo(path).absolutePath()) != JournalKind::Rollback) return true;
    bool ok = false;
    const QString now = scalar(QStringLiteral("PRAGMA %1.journal_mode").arg(schemaName), {}, &ok).toString();
    if (!ok) return false;
    // Someone came in after all: a share never runs on in WAL mode.
    if (now.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) return true;
    setError(DataErrorKind::OtherJournal, QStringLiteral("%1 stays in %2 mode").arg(QDir::toNativeSeparators(path), now));
    return false;
}

sqlite3 *CompanyDatabase::handle() const { return m_handle; }

bool CompanyDatabase::openOrCreate(const QString &path)
{
    close();
    setUpSqlite();
    if (const QString problem = companionFileProblem(path); !problem.isEmpty()) {
        setError(DataErrorKind::Io, problem);
        return false;
    }
    if (!settleJournal(path)) return false;
    const bool fresh = !storedJournal(path).has_value();
    if (!openConnection(path, Access::Create)) return false;
    bool ok = configure();
    if (ok && fresh) {
        // A new database starts in the journal of its folder.
        const QString mode = QString::fromLatin1(journalModeName(journalFor(QFileInfo(path).absolutePath())));
        bool read = false;
        const QString now = scalar(QStringLiteral("PRAGMA main.journal_mode=%1").arg(mode), {}, &read).toString();
        ok = read && now.compare(mode, Qt::CaseInsensitive) == 0;
        if (read && !ok) setError(DataErrorKind::OtherJournal, QStringLiteral("%1 stays in %2 mode").arg(path, now));
    } else if (ok) {
        ok = checkJournal(QStringLiteral("main"), path);
    }
    if (!ok) {
        DataError e = m_error;
        close();
        m_error = e;
        return false;
    }
    m_mainLeases = std::make_unique<LeaseRegistry>(this, QStringLiteral("main"), lockPathOf(path));
    return true;
}

bool CompanyDatabase::configure()
{
    // A file that is not a database fails here already.
    bool ok = false;
    scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master"), {}, &ok);
    if (!ok) {
        m_error.text = QStringLiteral("%1: %2").arg(m_companyPath, m_error.text);
        return false;
    }
    // FULL: a commit waits until its log frames (or, with the rollback journal, the journal and
    // then the database file) are on the disk, so a voucher the user saw stored survives a
    // power cut, not only a crash of the program. (The journal was settled before.)
    if (!exec(QStringLiteral("PRAGMA synchronous=FULL"))
        || !exec(QStringLiteral("PRAGMA temp_store=MEMORY"))
        // Checkpoints are the only writes that wait for the disk in this mode; running them
        // every 64 MB of log instead of every 4 MB keeps bulk stores and imports fast; the last
        // connection to close folds the log back into the company file.
        || !exec(QStringLiteral("PRAGMA wal_autocheckpoint=16000")))
        return false;
    return registerCollation();
}

bool CompanyDatabase::registerCollation()
{
    sqlite3 *h = m_handle;
    if (!h) {
        setError(DataErrorKind::Sql, QStringLiteral("no database handle"));
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollator *coll = ucol_open("hu_HU", &status);
    if (U_FAILURE(status)) {
        setError(DataErrorKind::Sql, QStringLiteral("Hungarian collation unavailable"));
        return false;
    }
    if (sqlite3_create_collation_v2(h, "HU", SQLITE_UTF8, coll, huCompare, huDestroy) != SQLITE_OK) {
        ucol_close(coll);
        setError(DataErrorKind::Sql, QString::fromUtf8(sqlite3_errmsg(h)));
        return false;
    }
    if (sqlite3_create_function_v2(h, "MV_UPPER", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, mvUpper,
                                   nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(h, "MV_LEFT", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, mvLeft, nullptr,
                                      nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(h, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, mvLike, nullptr,
                                      nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(h, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, mvLike, nullptr,
                                      nullptr, nullptr) != SQLITE_OK) {
        setError(DataErrorKind::Sql, QString::fromUtf8(sqlite3_errmsg(h)));
        return false;
    }
    return true;
}

void CompanyDatabase::close()
{
    if (m_readOnly) setReadOnly(false);   // the session's registration is removed below
    if (m_mainLeases) m_mainLeases->stop();
    if (m_commonLeases) m_commonLeases->stop();
    m_mainLeases.reset();
    m_commonLeases.reset();
    m_prepared.clear();
    dropStatements();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen()) {
                if (m_depth > 0) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_handle = nullptr;
    if (m_copiesInUse) m_copiesInUse->unlock();
    m_copies.reset();
    m_copiesInUse.reset();
    m_depth = 0;
    m_rollbackOnly = false;
    m_readOnly = false;
    m_readOnlyWhy.clear();
    m_companyPath.clear();
    m_commonPath.clear();
    m_identities.clear();
    m_lockCheck = {};
}

void CompanyDatabase::recordIdentity(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return;
    m_identities.push_back(FileIdentity{path, quint64(st.st_dev), quint64(st.st_ino)});
}

bool CompanyDatabase::filesInPlace()
{
    for (const FileIdentity &id : m_identities) {
        struct stat st = {};
        const bool there = ::stat(QFile::encodeName(id.path).constData(), &st) == 0;
        if (there && quint64(st.st_dev) == id.device && quint64(st.st_ino) == id.inode) continue;
        const QFileInfo file(id.path);
        m_error = DataError{DataErrorKind::Io,
                            QStringLiteral("%1: a(z) %2 adatbázis nincs többé ebben a könyvtárban (a könyvtárat a "
                                           "megnyitás óta áthelyezték, átnevezték vagy törölték), ezért semmi nem "
                                           "tárolódott; nyissa meg újra a céget")
                                .arg(QDir::toNativeSeparators(file.absolutePath()), file.fileName())};
        return false;
    }
    return true;
}

namespace {
// A read-only company refuses every change to its own and the common database, while the
// connection's TEMP work tables (the account accumulator) stay writable.
// (SQLite reports reading the schema table through the table-info pragma as an update of
// it; real schema changes come as their own actions and are denied there.)
int denyPersistentWrites(void *, int action, const char *table, const char *, const char *dbName, const char *)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (table && std::strncmp(table, "sqlite_", 7) == 0) return SQLITE_OK;
        return dbName && std::strcmp(dbName, "temp") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return dbName && std::strcmp(dbName, "temp") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}
} // namespace

void CompanyDatabase::setReadOnly(bool readOnly, const QString &why)
{
    m_readOnlyWhy = readOnly ? why : QString();
    if (isOpen()) {
        // The rule is checked when a statement is prepared: prepared statements are dropped so
        // none made under the other rule is used again.
        m_prepared.clear();
        dropStatements();
        sqlite3_set_authorizer(m_handle, readOnly ? denyPersistentWrites : nullptr, nullptr);
    }
    m_readOnly = readOnly;
}

QString CompanyDatabase::schemaNameOf(const schema::Table &table)
{
    switch (table.location) {
    case schema::Location::Common: return QStringLiteral("common");
    case schema::Location::Temp: return QStringLiteral("temp");
    default: return QStringLiteral("main");
    }
}

QString CompanyDatabase::qualifiedName(const schema::Table &table)
{
    return schemaNameOf(table) + u'.' + table.name;
}

bool CompanyDatabase::tableExists(const schema::Table &table)
{
    const QString sn = schemaNameOf(table);
    if (sn == u"common" && !hasCommon()) return false;
    bool ok = false;
    QVariant n = scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE")
                            .arg(sn),
                        {table.name}, &ok);
    return ok && n.toInt() > 0;
}

QHash<QString, QStringList> CompanyDatabase::tableColumns(const QString &schemaName)
{
    QHash<QString, QStringList> out;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT m.name, p.name FROM %1.sqlite_master AS m, pragma_table_info(m.name, ?) AS p "
                             "WHERE m.type='table' ORDER BY m.name, p.cid")
                  .arg(schemaName));
    q.addBindValue(schemaName);
    ++m_statements;
    if (!q.exec()) {
        m_error = errorOf(q);
        return out;
    }
    while (q.next()) out[q.value(0).toString().toUpper()] << q.value(1).toString().toUpper();
    return out;
}

QStringList CompanyDatabase::columnsOf(const QString &schemaName, const QString &tableName)
{
    QStringList out;
    QSqlQuery q(connection());
    // The schema and table names are the program's own; pragma functions take them bound.
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?, ?) WHERE upper(name)<>? ORDER BY cid"));
    q.addBindValue(tableName);
    q.addBindValue(schemaName);
    q.addBindValue(QString::fromUtf16(schema::RowIdentityColumn));
    if (!q.exec()) return out;
    while (q.next()) out << q.value(0).toString().toUpper();
    return out;
}

DataError CompanyDatabase::ioError(const QString &text) const
{
    // A disk or a share that failed (a lost connection, a full disk): the user is told which
    // folder, since that is where to look.
    // A file SQLite asked for that the file layer refused (a pipe, a link or a folder at the
    // journal's name, another user's log) is named itself, with what stands there.
    if (const QString refusal = takeSqliteFileRefusal(); !refusal.isEmpty())
        return DataError{DataErrorKind::Io, QStringLiteral("%1 (%2)").arg(refusal, text)};
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_companyPath).absolutePath());
    return DataError{DataErrorKind::Io, m_companyPath.isEmpty() ? text : QStringLiteral("%1: %2").arg(folder, text)};
}

DataError CompanyDatabase::readOnlyError() const
{
    // The user is told which folder and why: its locks fail, or its data is newer.
    QString why = m_lockCheck.result == LockCheck::ReadOnly ? m_lockCheck.reason : m_readOnlyWhy;
    if (why.isEmpty()) why = QStringLiteral("a cég csak olvasásra nyílt meg");
    return DataError{DataErrorKind::NoLocks, QStringLiteral("Könyvtár : %1   [%2]")
                                                 .arg(QDir::toNativeSeparators(QFileInfo(m_companyPath).absolutePath()), why)};
}

DataError CompanyDatabase::errorOf(const QSqlQuery &query) const
{
    QSqlError e = query.lastError();
    DataError d;
    d.text = e.text();
    switch (primaryCode(e)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: d.kind = DataErrorKind::Busy; break;
    case SQLITE_CONSTRAINT: d.kind = DataErrorKind::Constraint; break;
    case SQLITE_READONLY:
    case SQLITE_AUTH: d.kind = DataErrorKind::ReadOnly; break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_PROTOCOL:
        keepRefusalOnlyFor(primaryCode(e));
        return ioError(d.text);
    default:
        d.kind = m_readOnly && e.text().contains(QLatin1String("not authorized")) ? DataErrorKind::ReadOnly
                                                                                : DataErrorKind::Sql;
    }
    if (d.kind == DataErrorKind::Sql && e.text().contains(QLatin1String("attempt to write a readonly")))
        d.kind = DataErrorKind::ReadOnly;
    return d.kind == DataErrorKind::ReadOnly && m_readOnly ? readOnlyError() : d;
}

bool CompanyDatabase::exec(const QString &sql, const QVariantList &binds)
{
    // A text with bound values has a fixed shape and runs again (a voucher's write runs its
    // statements once per voucher): it is kept prepared. Texts without values (schema changes,
    // pragmas) are prepared each time, so no name made up at run time is kept for good.
    return binds.isEmpty() ? execOnce(sql) : execKept(sql, binds);
}

bool CompanyDatabase::execKept(const QString &sql, const QVariantList &binds)
{
    beforeWrite();
    SqlStatement *st = statement(sql);
    if (!st) return false;
    // A caller further up still walking the same text: this run takes a statement of its own.
    if (st->isBusy()) return execOnce(sql, binds);
    ++m_statements;
    st->reset();
    for (int k = 0; k < binds.size(); ++k) st->bind(k, boundValue(binds[k]));
    const int rc = st->step();
    if (rc < 0) {
        m_error = errorOf(*st);
        st->reset();
        return false;
    }
    st->reset();
    noteChanges();
    return true;
}

void CompanyDatabase::noteChanges()
{
    // Rows SQLite counts but the update hook did not meet (a whole table emptied at once).
    const qint64 total = sqlite3_total_changes64(m_handle);
    if (total - m_changesSeen > m_hookedRows - m_hookedRowsSeen) changedEverywhere();
    m_changesSeen = total;
    m_hookedRowsSeen = m_hookedRows;
}

bool CompanyDatabase::execOnce(const QString &sql, const QVariantList &binds)
{
    beforeWrite();
    QSqlQuery q(connection());
    ++m_statements;
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : binds) q.addBindValue(boundValue(v));
            ok = q.exec();
        }
    }
    if (!ok) {
        m_error = errorOf(q);
        return false;
    }
    q.finish();
    noteChanges();
    return true;
}

QVariant CompanyDatabase::scalar(const QString &sql, const QVariantList &binds, bool *ok)
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    ++m_statements;
    bool good = q.prepare(sql);
    if (good) {
        for (const QVariant &v : binds) q.addBindValue(boundValue(v));
        good = q.exec();
    }
    if (!good) {
        m_error = errorOf(q);
        if (ok) *ok = false;
        return QVariant();
    }
    QVariant v;
    if (q.next()) v = q.value(0);
    q.finish();
    if (ok) *ok = true;
    return v;
}

QSqlQuery &CompanyDatabase::prepared(const QString &sql, bool *ok)
{
    std::string key = sql.toStdString();
    auto it = m_prepared.find(key);
    if (it == m_prepared.end()) {
        auto q = std::make_unique<QSqlQuery>(connection());
        q->setForwardOnly(true);
        bool good = q->prepare(sql);
        if (!good) m_error = errorOf(*q);
        if (ok) *ok = good;
        it = m_prepared.emplace(key, std::move(q)).first;
        if (!good) {
            QSqlQuery &bad = *it->second;
            return bad;
        }
        return *it->second;
    }
    if (ok) *ok = true;
    it->second->finish();
    return *it->second;
}

bool CompanyDatabase::begin()
{
    if (!isOpen()) {
        setError(DataErrorKind::NotOpen, QStringLiteral("database not open"));
        return false;
    }
    if (m_depth == 0) {
        beforeWrite();
        if (!m_readOnly && !filesInPlace()) return false;
        // A read-only company only ever writes its TEMP work tables: no write lock on the
        // company file is taken for them.
        if (!(m_readOnly ? exec(QStringLiteral("BEGIN")) : beginWrite())) return false;
        m_rollbackOnly = false;
        static std::atomic<quint64> serials{0};
        m_transactionSerial = ++serials;
    } else if (!execKept(QStringLiteral("SAVEPOINT mv_sp%1").arg(m_depth))) {
        return false;
    }
    ++m_depth;
    return true;
}

int CompanyDatabase::writeWaitMs() { return g_writeWaitMs; }

void CompanyDatabase::setWriteWaitMs(int ms) { g_writeWaitMs = qMax(ms, 0); }

bool CompanyDatabase::beginWrite() { return execWaitingForWrite(QStringLiteral("BEGIN IMMEDIATE")); }

bool CompanyDatabase::execWaitingForWrite(const QString &sql)
{
    // Several users storing at once queue for the write lock. The first slice is waited
    // silently; after it the please-wait window shows while the wait goes on, up to the
    // write wait. A begin asked for while this one waits (the window lets events run) is
    // refused at once instead of queueing behind itself. With the rollback journal a commit
    // waits the same way: it needs the readers of other workstations gone from the file.
    if (m_waitingForWrite) {
        setError(DataErrorKind::Busy, QStringLiteral("database is locked"));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    bool windowOpened = false;
    bool ok = false;
    m_waitingForWrite = true;
    const bool onGuiThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    for (;;) {
        const qint64 left = g_writeWaitMs - waited.elapsed();
        // Inside a slice SQLite sleeps and nothing repaints: once the window shows, the slices
        // are short enough for it to stay drawn.
        const bool painting = windowOpened || IsWaitWindowOpen();
        sqlite3_busy_timeout(m_handle, int(qBound(qint64(0), left, qint64(painting ? WriteWaitPaintMs : WriteWaitSliceMs))));
        ok = execKept(sql);
        if (ok || m_error.kind != DataErrorKind::Busy || waited.elapsed() >= g_writeWaitMs) break;
        if (!onGuiThread) continue;
        if (!windowOpened && !IsWaitWindowOpen()) {
            ShowWaitWindow(true);
            windowOpened = true;
        } else {
            LetWindowsPaint();
        }
    }
    sqlite3_busy_timeout(m_handle, BusyTimeoutMs);
    m_waitingForWrite = false;
    if (windowOpened) ShowWaitWindow(false);
    return ok;
}

bool CompanyDatabase::commit()
{
    if (m_depth <= 0) return false;
    if (m_depth == 1) {
        if (m_rollbackOnly) {
            rollback();
            setError(DataErrorKind::Sql, QStringLiteral("an inner step failed; the transaction was rolled back"));
            return false;
        }
        // A busy COMMIT leaves the transaction open, so it is tried again within the write wait.
        // The folder may have been moved while the transaction ran.
        if ((!m_readOnly && !filesInPlace()) || !execWaitingForWrite(QStringLiteral("COMMIT"))) {
            DataError e = m_error;
            rollback();
            m_error = e;
            return false;
        }
        m_depth = 0;
        return true;
    }
    --m_depth;
    if (!execKept(QStringLiteral("RELEASE mv_sp%1").arg(m_depth))) {
        m_rollbackOnly = true;
        return false;
    }
    return true;
}

void CompanyDatabase::rollback()
{
    if (m_depth <= 0) return;
    DataError keep = m_error;
    if (m_depth == 1) {
        QSqlQuery q(connection());
        q.exec(QStringLiteral("ROLLBACK"));
        m_depth = 0;
        m_rollbackOnly = false;
    } else {
        --m_depth;
        changedEverywhere();   // the rows of the savepoint come back
        if (!execKept(QStringLiteral("ROLLBACK TO mv_sp%1").arg(m_depth))
            || !execKept(QStringLiteral("RELEASE mv_sp%1").arg(m_depth)))
            m_rollbackOnly = true;
    }
    m_error = keep;
}

bool CompanyDatabase::backupTo(const QString &targetPath, const QString &schemaName,
                               const std::function<void()> &betweenSteps)
{
    // Made only where nothing stands: a link that leads nowhere is something too (the copy
    // would be created where it points).
    if (mv::entryKind(targetPath) != mv::EntryKind::Missing) {
        setError(DataErrorKind::Sql, QStringLiteral("%1 already exists").arg(targetPath));
        return false;
    }
    sqlite3 *src = m_handle;
    if (!src) {
        setError(DataErrorKind::NotOpen, QStringLiteral("database not open"));
        return false;
    }
    sqlite3 *dst = nullptr;
    if (openSqliteFile(targetPath, &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
        setError(DataErrorKind::Sql, QString::fromUtf8(sqlite3_errmsg(dst)));
        sqlite3_close(dst);
        return false;
    }
    sqlite3_busy_timeout(dst, BusyTimeoutMs);
    const QByteArray from = schemaName.toUtf8();
    // One read of the source for the whole copy: a step reads from it, so a store of another
    // user between two steps neither reaches the copy nor starts it again.
    const bool ownRead = sqlite3_get_autocommit(src) != 0;
    if (ownRead) {
        const QByteArray start = "BEGIN; SELECT count(*) FROM \"" + from + "\".sqlite_master";
        sqlite3_exec(src, start.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, from.constData());
    int rc = b ? SQLITE_OK : sqlite3_errcode(dst);
    // 1024 pages a step (4 MB of 4 KB pages): the windows stay drawn during a large copy.
    constexpr int StepPages = 1024;
    QElapsedTimer busy;
    while (b && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)) {
        rc = sqlite3_backup_step(b, StepPages);
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Locked by another user: tried again within the write wait, then given up.
            if (!busy.isValid()) busy.start();
            if (busy.elapsed() >= g_writeWaitMs) break;
            sqlite3_sleep(20);
        }
        if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            LetWindowsPaint();
            if (betweenSteps) betweenSteps();
        }
    }
    if (b) sqlite3_backup_finish(b);
    if (ownRead) sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    bool ok = rc == SQLITE_DONE;
    if (!ok) setError(DataErrorKind::Sql, QString::fromUtf8(sqlite3_errmsg(dst)));
    // The copy runs with the journal of the folder it lies in.
    if (ok) {
        const QByteArray mode = QByteArray("PRAGMA journal_mode=")
                                + journalModeName(journalFor(QFileInfo(targetPath).absolutePath()));
        sqlite3_exec(dst, mode.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(dst);
    if (!ok) mv::removePath(targetPath, nullptr);
    return ok;
}

std::unique_ptr<SqlStatement> CompanyDatabase::ownStatement(const QString &sql)
{
    sqlite3 *h = m_handle;
    if (!h) {
        setError(DataErrorKind::NotOpen, QStringLiteral("database not open"));
        return nullptr;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        setError(DataErrorKind::Sql, QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return std::make_unique<SqlStatement>(h, stmt);
}

// Every row written on the connection and every rollback, which puts rows back. (A delete of
// a whole table without a condition empties it without visiting its rows: exec() notices it.)
const quint64 *CompanyDatabase::changeCounter(const QString &tableName)
{
    // Upper-cased as the update hook keys its counters (table names are ASCII), without a
    // second text made: the filed-period rule asks on every voucher stored.
    std::string key = tableName.toStdString();
    for (char &c : key)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return &m_tableChanges[key];
}

CompanyDatabase::ChangeMark CompanyDatabase::changeMark(bool outsideTransaction)
{
    ChangeMark mark;
    // Outside a transaction by this object's count and by SQLite's own word (a transaction begun
    // some other way would let the read see rows it may yet roll back).
    if (!isOpen() || (outsideTransaction && (m_depth > 0 || !sqlite3_get_autocommit(handle())))) return mark;
    // A kept statement: a user's delete takes a mark when asked and again inside its write.
    SqlStatement *st = statement(QStringLiteral("PRAGMA main.data_version"));
    if (!st || st->isBusy()) return mark;
    st->reset();
    const bool read = st->step() == 1;
    const qint64 version = read ? st->columnInt(0) : 0;
    st->reset();
    if (!read) return mark;
    mark.connection = handle();
    mark.generation = m_generation;
    mark.dataVersion = version;
    // Every row this connection inserted, updated or deleted, in any table (a rollback does
    // not take the count back: it only grows).
    mark.ownChanges = sqlite3_total_changes64(handle());
    return mark;
}

void CompanyDatabase::changedEverywhere()
{
    for (auto &entry : m_tableChanges) ++entry.second;
}

void CompanyDatabase::onRollback(void *self) { static_cast<CompanyDatabase *>(self)->changedEverywhere(); }

void CompanyDatabase::onUpdate(void *self, int, const char *, const char *table, sqlite3_int64)
{
    auto *d = static_cast<CompanyDatabase *>(self);
    ++d->m_hookedRows;
    // Writes come table by table: the counter of the table met last is at hand.
    if (!d->m_lastHookCounter || d->m_lastHookTable != table) {
        d->m_lastHookTable = table;
        std::string key = d->m_lastHookTable;
        for (char &c : key)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        d->m_lastHookCounter = &d->m_tableChanges[key];
    }
    ++*d->m_lastHookCounter;
}


void CompanyDatabase::addLiveCursor(LiveCursor *cursor)
{
    if (std::find(m_liveCursors.begin(), m_liveCursors.end(), cursor) == m_liveCursors.end()) m_liveCursors.push_back(cursor);
}

void CompanyDatabase::removeLiveCursor(LiveCursor *cursor)
{
    m_liveCursors.erase(std::remove(m_liveCursors.begin(), m_liveCursors.end(), cursor), m_liveCursors.end());
}


void CompanyDatabase::noteLive()
{
    // A cursor standing on a stepped statement would keep the snapshot it started on while
    // the user looks at the screen (others' writes unseen, the log never folded back): it
    // lets go as soon as the program waits for events again.
    if (m_parkPending || !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    if (!m_parkContext) m_parkContext = std::make_unique<QObject>();
    m_parkPending = true;
    QTimer::singleShot(0, m_parkContext.get(), [this] {
        m_parkPending = false;
        // Inside a statement's step (its stop letting events run), no other statement of the
        // connection may be touched: the park comes when the step is over.
        if (g_stopWithin) deferPark(this);
        else parkLiveCursors(false);
    });
}

StopWithinStatements::StopWithinStatements(CompanyDatabase &db, std::function<bool()> stop)
    : m_db(db), m_stop(std::move(stop)), m_outer(g_stopWithin)
{
    g_stopWithin = this;
    // A few thousand of the engine's steps take well under a millisecond: the stop (which
    // looks at the window only now and then) is asked far more often than it needs.
    if (sqlite3 *h = db.handle()) sqlite3_progress_handler(h, 4000, &StopWithinStatements::onProgress, this);
}

StopWithinStatements::~StopWithinStatements()
{
    g_stopWithin = m_outer;
    // An outer guard of the same connection asks again.
    const bool outerHere = m_outer && &m_outer->m_db == &m_db;
    if (sqlite3 *h = m_db.handle())
        sqlite3_progress_handler(h, outerHere ? 4000 : 0, outerHere ? &StopWithinStatements::onProgress : nullptr,
                                 outerHere ? m_outer : nullptr);
    if (!m_outer) {
        for (CompanyDatabase *db : std::exchange(g_deferredParks, {})) db->noteLive();
    }
}

int StopWithinStatements::onProgress(void *self)
{
    auto *guard = static_cast<StopWithinStatements *>(self);
    if (!guard->m_stopped && guard->m_stop && guard->m_stop()) guard->m_stopped = true;
    return guard->m_stopped ? 1 : 0;
}

void CompanyDatabase::parkLiveCursors(bool drop)
{
    // A cursor may unregister while parked (drop): walk a copy.
    const std::vector<LiveCursor *> cursors = m_liveCursors;
    for (LiveCursor *c : cursors) c->park(drop);
}

void CompanyDatabase::dropStatements()
{
    parkLiveCursors(true);
    qDeleteAll(m_cachedStatements);
    m_cachedStatements.clear();
    ++m_generation;
}

SqlStatement *CompanyDatabase::statement(const QString &sql)
{
    auto it = m_cachedStatements.constFind(sql);
    if (it != m_cachedStatements.constEnd()) return it.value();
    std::unique_ptr<SqlStatement> made = ownStatement(sql);
    if (!made) return nullptr;
    SqlStatement *s = made.release();
    m_cachedStatements.insert(sql, s);
    return s;
}

DataError CompanyDatabase::errorOf(const SqlStatement &statement) const
{
    DataError d;
    d.text = statement.errorText();
    switch (statement.errorCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: d.kind = DataErrorKind::Busy; break;
    case SQLITE_CONSTRAINT: d.kind = DataErrorKind::Constraint; break;
    case SQLITE_READONLY: d.kind = DataErrorKind::ReadOnly; break;
    case SQLITE_AUTH: d.kind = DataErrorKind::ReadOnly; break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_PROTOCOL:
        keepRefusalOnlyFor(statement.errorCode());
        return ioError(d.text);
    default: d.kind = d.text.contains(QLatin1String("not authorized")) ? DataErrorKind::ReadOnly : DataErrorKind::Sql;
    }
    return d.kind == DataErrorKind::ReadOnly && m_readOnly ? readOnlyError() : d;
}

LeaseRegistry *CompanyDatabase::leases(const QString &schemaName)
{
    if (schemaName == u"common") return m_commonLeases.get();
    if (schemaName == u"main") return m_mainLeases.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------

Transaction::Transaction(CompanyDatabase &db) : m_db(db) { m_active = m_db.begin(); }

Transaction::~Transaction()
{
    if (m_active) m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_active) return false;
    m_active = false;
    return m_db.commit();
}

void Transaction::rollback()
{
    if (!m_active) return;
    m_active = false;
    m_db.rollback();
}

} // namespace mvdata
