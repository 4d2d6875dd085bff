#include "data/balances.h"

#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/query.h"
#include "data/storage/statementstop.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "shell/conversions.h"

#include "shell/progress.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

using namespace mvdata;

namespace {

CompanyDatabase *companyDb() { return OpenCompanyDatabase(); }
QString tableSql(const QString &name) { return CompanyTableSql(name); }

// The posting lines "t" with the header "h" of each; a line whose header is missing reads it
// as cleared (not reversed, empty dates).
QString linesWithHeaders()
{
    return QStringLiteral("%1 t LEFT JOIN %2 h ON h.EV=t.EV AND h.NAPLOJEL=t.NAPLOJEL AND h.BIZONYSZAM=t.BIZONYSZAM")
        .arg(tableSql(QStringLiteral("BizonylatTetelek")), tableSql(QStringLiteral("BizonylatFej")));
}

QString headerDate(const char *column)
{
    return QStringLiteral("COALESCE(h.%1, '1980-01-01')").arg(QLatin1String(column));
}

// Rows of the posting-line table walked per step of a collection.
constexpr qint64 kRowsPerStep = 131072;

} // namespace

// ---- one account's balance ---------------------------------------------------------------------

void TSzamlaEgyenleg::Reset()
{
    VoucherDateFrom = PerformanceDateFrom = VatDateFrom = mv::nullDate();
    VoucherDateTo = PerformanceDateTo = VatDateTo = mv::openEndDate();
    Journal.clear();
}

Money TSzamlaEgyenleg::GetBalance(int Year, const QString &Account, const QString &ExceptNumber)
{
    CompanyDatabase *db = companyDb();
    if (!db) return Money();
    const bool prefix = Account.contains(u'*');
    QString account = Account;
    account.replace(QStringLiteral("*"), QStringLiteral("        "));
    account = account.trimmed().left(8);

    // Stored account numbers compare without trailing blanks.
    const QString match = prefix ? QStringLiteral("substr(rtrim(t.%1), 1, ?)=?") : QStringLiteral("rtrim(t.%1)=?");
    QVariantList accountBinds = prefix ? QVariantList{qint64(account.size()), account} : QVariantList{account};
    const QString debit = match.arg(QStringLiteral("TARTOZIK"));
    const QString credit = match.arg(QStringLiteral("KOVETEL"));

    QString sql = QStringLiteral("SELECT COALESCE(SUM(CASE WHEN %1 THEN t.FORINTOSSZ ELSE 0 END), 0) - "
                                 "COALESCE(SUM(CASE WHEN %2 THEN t.FORINTOSSZ ELSE 0 END), 0) FROM %3")
                      .arg(debit, credit, linesWithHeaders());
    QVariantList binds = accountBinds + accountBinds;
    sql += QStringLiteral(" WHERE t.EV=? AND COALESCE(h.STORNO, 0)=0");
    binds << Year;
    if (!Journal.isEmpty()) {
        sql += QStringLiteral(" AND t.NAPLOJEL=?");
        binds << Journal;
    }
    sql += QStringLiteral(" AND %1 BETWEEN ? AND ? AND %2 BETWEEN ? AND ? AND %3 BETWEEN ? AND ?")
               .arg(headerDate("BIZONYKELT"), headerDate("TELJESKELT"), headerDate("AFADATUM"));
    binds << dateToSql(VoucherDateFrom) << dateToSql(VoucherDateTo) << dateToSql(PerformanceDateFrom)
          << dateToSql(PerformanceDateTo) << dateToSql(VatDateFrom) << dateToSql(VatDateTo);
    if (!ExceptNumber.isEmpty()) {
        sql += QStringLiteral(" AND t.NAPLOJEL=? AND t.BIZONYSZAM<>?");
        binds << Journal << ExceptNumber;
    }
    sql += QStringLiteral(" AND (%1 OR %2)").arg(debit, credit);
    binds += accountBinds + accountBinds;
    bool ok = false;
    const QVariant v = db->scalar(sql, binds, &ok);
    return ok ? Money::fromUnits(v.toLongLong()) : Money();
}

// ---- the accumulator -----------------------------------------------------------------------------

TGyujtoHalmozo::TGyujtoHalmozo() { m_accounts.reserve(64); }

void TGyujtoHalmozo::SetAccountFrom(const QString &Account)
{
    if (Account > AccountTo) {
        AccountFrom = AccountTo;
        AccountTo = Account;
    } else {
        AccountFrom = Account;
    }
}

void TGyujtoHalmozo::SetAccountTo(const QString &Account)
{
    if (Account < AccountFrom) {
        AccountTo = AccountFrom;
        AccountFrom = Account;
    } else {
        AccountTo = Account;
    }
}

void TGyujtoHalmozo::SetCurrency(const QString &Code) { Currency = Code.trimmed().toUpper().left(3); }

void TGyujtoHalmozo::SetPeriod(const QDate &DateA, const QDate &DateB)
{
    PerformanceDateFrom = qMin(DateA, DateB);
    PerformanceDateTo = qMax(DateA, DateB);
}

void TGyujtoHalmozo::Clear()
{
    m_accounts.clear();
    m_index.clear();
}

void TGyujtoHalmozo::SetCount(int Count)
{
    Count = qMax(0, Count);
    const int old = int(m_accounts.size());
    if (Count < old) {
        for (int i = Count; i < old; ++i) m_index.remove(m_accounts[i].SZAMLASZAM);
        m_accounts.resize(Count);
        return;
    }
    // The array grows 64 records at a time.
    if (Count > m_accounts.capacity()) m_accounts.reserve((Count + 63) / 64 * 64);
    for (int i = old; i < Count; ++i) {
        TSzamlaGyujtoRecord rec;
        TSzamlaGyujtok::ClearRecord(rec);
        rec.EV = int16_t(Year);
        m_accounts.append(rec);
    }
}

void TGyujtoHalmozo::AddToAccount(const QString &Account, int Month, Money Debit, Money Credit)
{
    if (Month < 0 || Month >= 16) return;
    // The account and every prefix of it, each trimmed (account 4541 also feeds 454, 45 and 4).
    QString account = Account.trimmed().left(8);
    for (; !account.isEmpty(); account = account.chopped(1).trimmed()) {
        auto it = m_index.constFind(account);
        int at;
        if (it == m_index.constEnd()) {
            at = Count();
            SetCount(at + 1);
            m_accounts[at].SZAMLASZAM = account;
            m_index.insert(account, at);
        } else {
            at = it.value();
        }
        TSzamlaGyujtoRecord &rec = m_accounts[at];
        rec.TARTOZIK[Month] += Debit;
        rec.KOVETEL[Month] += Credit;
        rec.TARTOZIK[15] += Debit;
        rec.KOVETEL[15] += Credit;
    }
}

void TGyujtoHalmozo::GetAccount(const QString &Account, TSzamlaGyujtoRecord &Rec) const
{
    const QString account = Account.trimmed().left(8);
    auto it = m_index.constFind(account);
    if (it != m_index.constEnd()) {
        Rec = m_accounts[it.value()];
        return;
    }
    TSzamlaGyujtok::ClearRecord(Rec);
    Rec.EV = int16_t(Year);
    Rec.SZAMLASZAM = account;
}

namespace {

// A read-only statement straight on the connection's SQLite handle, for the one walk over
// every posting line: texts are compared and grouped as the bytes SQLite holds, without a
// string made for each value. The SQL is the same portable text as everywhere else.
class RawStatement {
public:
    RawStatement(CompanyDatabase &db, const QString &sql)
    {
        if (sqlite3 *handle = db.handle()) {
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
        }
    }
    ~RawStatement() { sqlite3_finalize(m_stmt); }
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    // Binds from position `from` (0-based): integers and texts.
    void bind(int from, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(m_stmt, from + i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(m_stmt, from + i + 1, v.toLongLong());
            }
        }
    }
    void reset() { sqlite3_reset(m_stmt); }
    // 1 a row, 0 done, -1 an error.
    int step()
    {
        const int rc = sqlite3_step(m_stmt);
        return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    }
    // The readers of a row, made part of the walk that calls them for each of a million rows.
    Q_ALWAYS_INLINE qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    Q_ALWAYS_INLINE std::string_view bytes(int column) const
    {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return p ? std::string_view(p, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// A hash table from byte keys to small numbers whose keys live in one growing text, so a
// look-up makes no allocation and an insert none beyond the text's and table's growth.
class ByteKeyTable {
public:
    ByteKeyTable() { m_slots.resize(1024); }
    // Room for n keys without growing.
    void reserve(size_t n)
    {
        size_t size = m_slots.size();
        while (size < n * 2) size *= 2;
        if (size != m_slots.size()) {
            m_slots.clear();
            m_slots.resize(size);
            m_count = 0;
            m_keys.clear();
        }
        m_keys.reserve(n * 16);
    }
    // The value of the key, or nullptr.
    int *find(std::string_view key)
    {
        Slot &slot = slotOf(key, hashOf(key));
        return slot.used ? &slot.value : nullptr;
    }
    // The value of the key, inserted with `value` when new.
    int &findOrInsert(std::string_view key, int value)
    {
        const quint64 h = hashOf(key);
        Slot *slot = &slotOf(key, h);
        if (slot->used) return slot->value;
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
            slot = &slotOf(key, h);
        }
        *slot = Slot{h, quint32(m_keys.size()), quint32(key.size()), value, true};
        m_keys.append(key);
        ++m_count;
        return slot->value;
    }
    std::string_view keyAt(quint32 offset, quint32 length) const { return std::string_view(m_keys).substr(offset, length); }

private:
    struct Slot {
        quint64 hash = 0;
        quint32 offset = 0, length = 0;
        int value = 0;
        bool used = false;
    };
    static quint64 hashOf(std::string_view key)
    {
        quint64 h = 1469598103934665603ULL;   // FNV-1a
        for (unsigned char c : key) h = (h ^ c) * 1099511628211ULL;
        return h;
    }
    Slot &slotOf(std::string_view key, quint64 h)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (!s.used || (s.hash == h && keyAt(s.offset, s.length) == key)) return s;
        }
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (!s.used) continue;
            size_t i = size_t(s.hash) & mask;
            while (m_slots[i].used) i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    std::vector<Slot> m_slots;   // a power of two, at most half full
    std::string m_keys;
    size_t m_count = 0;
};

// The voucher key as bytes (year, journal, number) into a buffer that keeps its capacity.
void voucherKeyInto(std::string &key, qint64 year, std::string_view journal, std::string_view number)
{
    key.assign(reinterpret_cast<const char *>(&year), sizeof year);
    key.append(journal);
    key.push_back('\x1f');
    key.append(number);
}

// The totals of one account on one side, by month, while the lines are read.
struct SideTotals {
    std::string account;
    std::array<qint64, 16> units{};
    quint32 months = 0;   // the months that had a line (a line of 0 still makes its record)
};

// A hash table from account numbers of at most 8 bytes (none of them zero) to small numbers:
// such a number is its own 64-bit key, its bytes in order and zeros after them, so a look-up
// hashes and compares one integer.
class ShortKeyTable {
public:
    ShortKeyTable() { m_slots.resize(256); }
    // The key of `text`; false when it has more than 8 bytes or a zero byte.
    static Q_ALWAYS_INLINE bool pack(std::string_view text, quint64 &key)
    {
        if (text.size() > 8) return false;
        key = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == 0) return false;
            key |= quint64(c) << (8 * i);
        }
        return true;
    }
    // The value of the key, inserted with `value` when new.
    Q_ALWAYS_INLINE int findOrInsert(quint64 key, int value)
    {
        Slot *slot = &slotOf(key);
        if (slot->value >= 0) return slot->value;
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
            slot = &slotOf(key);
        }
        *slot = Slot{key, value};
        ++m_count;
        return value;
    }

private:
    struct Slot {
        quint64 key = 0;
        int value = -1;   // -1: free
    };
    Q_ALWAYS_INLINE Slot &slotOf(quint64 key)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (s.value < 0 || s.key == key) return s;
        }
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_count = 0;
        for (const Slot &s : old)
            if (s.value >= 0) {
                slotOf(s.key) = s;
                ++m_count;
            }
    }
    std::vector<Slot> m_slots;   // a power of two, at most half full
    size_t m_count = 0;
};

// Totals per account of one side, with the account of the previous line at hand (lines of a
// voucher tend to repeat accounts).
class SideAccumulator {
public:
    SideAccumulator(int side, QVector<QPair<int, int>> &firstMet) : m_side(side), m_firstMet(firstMet) {}
    Q_ALWAYS_INLINE void add(std::string_view account, int month, qint64 units)
    {
        quint64 key;
        if (ShortKeyTable::pack(account, key)) {
            if (!m_lastShort || key != m_lastKey) {
                m_last = m_short.findOrInsert(key, int(m_totals.size()));
                m_lastKey = key;
                m_lastShort = true;
                met(account);
            }
        } else {
            m_last = m_long.findOrInsert(account, int(m_totals.size()));
            m_lastShort = false;
            met(account);
        }
        SideTotals &t = m_totals[size_t(m_last)];
        t.units[size_t(month)] += units;
        t.months |= 1u << month;
    }
    const SideTotals &at(int i) const { return m_totals[size_t(i)]; }

private:
    // Makes the record of a newly met account.
    void met(std::string_view account)
    {
        if (m_last != int(m_totals.size())) return;
        m_totals.push_back(SideTotals{std::string(account), {}, 0});
        m_firstMet.append({m_side, m_last});
    }
    int m_side;
    QVector<QPair<int, int>> &m_firstMet;
    std::vector<SideTotals> m_totals;
    ShortKeyTable m_short;   // accounts of at most 8 bytes
    ByteKeyTable m_long;     // the others
    int m_last = -1;
    quint64 m_lastKey = 0;     // the previous line's account, when it had a short key
    bool m_lastShort = false;
};

// Whether a walk of `table` for `year` (9999: every year) must test each row's year: false when
// the table holds rows of that year only (its first and last year, from its key index). False
// returned when the table cannot be read.
bool needsYearTest(CompanyDatabase &db, const QString &table, int year, bool &test)
{
    test = year != 9999;
    if (!test) return true;
    bool lowRead = false, highRead = false;
    const QVariant low = db.scalar(QStringLiteral("SELECT MIN(EV) FROM %1").arg(table), {}, &lowRead);
    const QVariant high = db.scalar(QStringLiteral("SELECT MAX(EV) FROM %1").arg(table), {}, &highRead);
    if (!lowRead || !highRead) return false;
    test = low.isNull() || low.toLongLong() != year || high.toLongLong() != year;
    return true;
}

// Between steps of a long walk: the progress window (when one is shown) moves on and is
// asked whether Esc was pressed; the data layer itself never runs the event loop.
bool keepGoing(bool &Cancelled, int step, int steps)
{
    if (TProgressForm *form = ProgressForm()) {
        form->ProgressBar.setMaximum(qMax(1, steps));
        form->ProgressBar.setPosition(step);
        if (ProgressCancelled()) Cancelled = true;
    }
    return !Cancelled;
}

} // namespace

// The month each voucher's lines count in (0: they do not count), by voucher key. Each
// voucher decides it once: reversed and excluded automatic vouchers do not count; opening
// journals (a missing journal is of kind 0) count in January and closing ones in December,
// both whatever their dates, each only when included; the others within the two date ranges
// unless only opening and closing journals count. A line whose header is missing reads the
// header as cleared (not reversed, by hand, every date the empty date).
struct TGyujtoHalmozo::VoucherMonths {
    // The headers in stored order with their months; the lines of a voucher are stored after
    // its header as a rule, so the line walk meets the vouchers in this order and takes each
    // one's month from the next header without a look-up.
    struct Head {
        qint64 year;
        quint32 journal, journalLength, number, numberLength;   // in `texts`
        int month;
    };
    std::vector<Head> heads;
    std::string texts;
    size_t next = 0;
    // Every header by key, made only when a voucher's lines come out of that order (a voucher
    // changed after others were stored, lines without a header).
    ByteKeyTable index;
    bool indexed = false;
    std::map<std::pair<qint64, std::string>, int, std::less<>> kinds;   // journal kinds by year and code
    std::string key;
    // The rule's values, dates as stored text.
    int excluded = -1;
    int opening = 1, closing = 12;
    bool openingClosingOnly = false;
    std::string performanceFrom, performanceTo, voucherFrom, voucherTo;
    // The journal looked up last (headers come journal by journal).
    qint64 lastYear = -1;
    std::string lastJournal;
    int lastKind = 0;

    int kindOf(qint64 year, std::string_view journal)
    {
        if (year != lastYear || journal != lastJournal) {
            lastYear = year;
            lastJournal.assign(journal);
            auto it = kinds.find(std::pair<qint64, std::string>(year, lastJournal));
            lastKind = it != kinds.end() ? it->second : 0;
        }
        return lastKind;
    }
    static int monthOfDate(std::string_view date)
    {
        // The two digits after "YYYY-" (what CAST(substr(date, 6, 2) AS INTEGER) gives).
        int month = 0;
        for (size_t i = 5; i < 7 && i < date.size() && date[i] >= '0' && date[i] <= '9'; ++i) month = month * 10 + (date[i] - '0');
        return month;
    }
    int rule(qint64 year, std::string_view journal, bool storno, qint64 automatic, std::string_view performance,
             std::string_view voucherDate, std::string_view chosenDate)
    {
        if (storno || (excluded != -1 && automatic == excluded)) return 0;
        const int kind = kindOf(year, journal);
        if (kind == 5 || kind == 6) return opening;
        if (kind == 7) return closing;
        if (openingClosingOnly) return 0;
        if (performance < performanceFrom || performance > performanceTo || voucherDate < voucherFrom || voucherDate > voucherTo)
            return 0;
        return monthOfDate(chosenDate);
    }
    void addHead(qint64 year, std::string_view journal, std::string_view number, int month)
    {
        Head h{year, quint32(texts.size()), quint32(journal.size()), quint32(texts.size() + journal.size()),
               quint32(number.size()), month};
        texts.append(journal);
        texts.append(number);
        heads.push_back(h);
    }
    bool isHead(const Head &h, qint64 year, std::string_view journal, std::string_view number) const
    {
        const std::string_view all(texts);
        return h.year == year && all.substr(h.number, h.numberLength) == number && all.substr(h.journal, h.journalLength) == journal;
    }
    int monthOf(qint64 year, std::string_view journal, std::string_view number)
    {
        if (next < heads.size() && isHead(heads[next], year, journal, number)) return heads[next++].month;
        if (!indexed) {
            index.reserve(heads.size());
            const std::string_view all(texts);
            for (size_t i = 0; i < heads.size(); ++i) {
                const Head &h = heads[i];
                voucherKeyInto(key, h.year, all.substr(h.journal, h.journalLength), all.substr(h.number, h.numberLength));
                index.findOrInsert(key, int(i));
            }
            indexed = true;
        }
        voucherKeyInto(key, year, journal, number);
        if (const int *at = index.find(key)) {
            next = size_t(*at) + 1;   // the vouchers stored after it are likely to follow
            return heads[size_t(*at)].month;
        }
        return rule(year, journal, false, 0, "1980-01-01", "1980-01-01", "1980-01-01");
    }
};

bool TGyujtoHalmozo::loadVoucherMonths(CompanyDatabase &db, int DateKind, VoucherMonths &out) const
{
    out.excluded = ExcludedAutomatic;
    out.opening = IncludeOpening ? 1 : 0;
    out.closing = IncludeClosing ? 12 : 0;
    out.openingClosingOnly = OpeningClosingOnly;
    out.performanceFrom = mv::dateToDbText(PerformanceDateFrom).toStdString();
    out.performanceTo = mv::dateToDbText(PerformanceDateTo).toStdString();
    out.voucherFrom = mv::dateToDbText(VoucherDateFrom).toStdString();
    out.voucherTo = mv::dateToDbText(VoucherDateTo).toStdString();
    {
        RawStatement journals(db, QStringLiteral("SELECT EV, NAPLOJEL, KEPTIPUS FROM %1").arg(tableSql(QStringLiteral("Naplok"))));
        if (!journals.isValid()) return false;
        int rc;
        while ((rc = journals.step()) == 1)
            out.kinds.emplace(std::pair<qint64, std::string>(journals.integer(0), std::string(journals.bytes(1))),
                              int(journals.integer(2)));
        if (rc < 0) return false;
    }
    const QString table = tableSql(QStringLiteral("BizonylatFej"));
    // The year's test on every header is a good part of this walk: left out when every header
    // is of the year.
    bool yearTest = false;
    if (!needsYearTest(db, table, Year, yearTest)) return false;
    // Only what the rule reads: the year when every year counts (else each header read is of
    // Year), the automatic kind when one is left out; the chosen date once (the performance and
    // voucher dates are read anyway).
    const bool readYear = Year == 9999;
    const bool readAutomatic = out.excluded != -1;
    const int stornoAt = readYear ? 3 : 2, performanceAt = stornoAt + (readAutomatic ? 2 : 1);
    const int dateAt = DateKind == 0 ? performanceAt + 1 : DateKind == 2 ? performanceAt + 2 : performanceAt;
    // "+" keeps the year off the index: a walk of the whole table is cheaper than index
    // look-ups when most rows are of the year.
    RawStatement heads(db, QStringLiteral("SELECT %1NAPLOJEL, BIZONYSZAM, STORNO, %2TELJESKELT, BIZONYKELT%3 FROM %4%5")
                               .arg(readYear ? QStringLiteral("EV, ") : QString(),
                                    readAutomatic ? QStringLiteral("AUTOMATA, ") : QString(),
                                    DateKind == 2 ? QStringLiteral(", AFADATUM") : QString(), table,
                                    yearTest ? QStringLiteral(" WHERE +EV=?") : QString()));
    if (!heads.isValid()) return false;
    if (yearTest) heads.bind(0, {Year});
    // The table sized once for every voucher there may be.
    bool ok = false;
    const qint64 rows = db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(table), {}, &ok).toLongLong();
    if (!ok) return false;
    out.heads.reserve(size_t(std::clamp<qint64>(rows, 0, 50000000)));
    const int journalAt = readYear ? 1 : 0;
    int rc;
    while ((rc = heads.step()) == 1) {
        const qint64 year = readYear ? heads.integer(0) : Year;
        const std::string_view journal = heads.bytes(journalAt);
        const int month = out.rule(year, journal, heads.integer(stornoAt) != 0, readAutomatic ? heads.integer(stornoAt + 1) : 0,
                                   heads.bytes(performanceAt), heads.bytes(performanceAt + 1), heads.bytes(dateAt));
        out.addHead(year, journal, heads.bytes(journalAt + 1), month);
    }
    return rc == 0;
}

// The SELECT of the line walk, in stored order, and its values; yearTest: the lines of other
// years than Year are left out. The year leads the columns only when every year counts (the
// journal, the number, both accounts and the amount follow).
QString TGyujtoHalmozo::linesSql(bool yearTest, QVariantList &binds) const
{
    const bool foreign = !Currency.isEmpty() && Currency != u"FT" && Currency != u"HUF";
    QString sql = QStringLiteral("SELECT %1NAPLOJEL, BIZONYSZAM, TARTOZIK, KOVETEL, %2 FROM %3 WHERE 1")
                      .arg(Year == 9999 ? QStringLiteral("EV, ") : QString(),
                           foreign ? QStringLiteral("DEVIZAOSZ2") : QStringLiteral("FORINTOSSZ"),
                           tableSql(QStringLiteral("BizonylatTetelek")));
    if (yearTest) {
        sql += QStringLiteral(" AND +EV=?");
        binds << Year;
    }
    if (!Currency.isEmpty()) {
        sql += QStringLiteral(" AND +DEVIZANEM=?");
        binds << Currency;
    }
    const QString pattern = CostBearerPattern.trimmed();
    if (!pattern.isEmpty() && pattern != u"*") {
        QString low = pattern, high = pattern;
        low.replace(QStringLiteral("*"), QString(25, u' '));
        high.replace(QStringLiteral("*"), QString(25, u'Z'));
        sql += QStringLiteral(" AND (MV_UPPER(trim(KTSGVISELO)) COLLATE HU) BETWEEN ? AND ?");
        binds << low.trimmed().toUpper().left(20) << high.trimmed().toUpper().left(20);
    }
    if (!Journal.isEmpty() && Journal != u"*") {
        sql += QStringLiteral(" AND +NAPLOJEL=?");
        binds << Journal.trimmed().toUpper();
    }
    return sql + QStringLiteral(" ORDER BY rowid");
}

bool TGyujtoHalmozo::Collect(int DateKind, bool &Cancelled)
{
    CompanyDatabase *db = companyDb();
    if (!db) return false;
    VoucherMonths months;
    if (!loadVoucherMonths(*db, DateKind, months)) return false;

    // The lines, read in stored order (a voucher's lines lie together) in one walk; the filters
    // carry a "+" so that no index pulls the walk away from the row ids. The stop is asked
    // every so many rows and, for a walk that finds few rows, within the statement's steps.
    const QString lines = tableSql(QStringLiteral("BizonylatTetelek"));
    bool ok = false;
    const qint64 firstRow = db->scalar(QStringLiteral("SELECT COALESCE(MIN(rowid), 0) FROM %1").arg(lines), {}, &ok).toLongLong();
    if (!ok) return false;
    const qint64 lastRow = db->scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), -1) FROM %1").arg(lines), {}, &ok).toLongLong();
    if (!ok) return false;
    // The year's test on every line is a good part of the walk: left out when every line is of
    // the year.
    bool yearTest = false;
    if (!needsYearTest(*db, lines, Year, yearTest)) return false;
    // The year is read only when every year counts (else each line read is of Year); `at` is
    // the column of the journal.
    const bool readYear = Year == 9999;
    const int at = readYear ? 1 : 0;
    QVariantList binds;
    RawStatement st(*db, linesSql(yearTest, binds));
    if (!st.isValid()) return false;
    st.bind(0, binds);

    // Totals per account and side; the accounts in the order they are first met.
    QVector<QPair<int, int>> firstMet;
    SideAccumulator sides[2] = {SideAccumulator(0, firstMet), SideAccumulator(1, firstMet)};
    // The voucher of the line before (a voucher's lines lie together).
    qint64 lastYear = -1;
    std::string lastJournal, lastNumber;
    int month = 0;
    // The progress counts the rows read against the span of row ids (a filtered walk reads
    // fewer and ends at once at its end).
    const int steps = int((lastRow - firstRow) / kRowsPerStep) + 1;
    int step = 0;
    if (!keepGoing(Cancelled, step, steps)) return false;
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    StopWithinStatements within(*db, [&] {
        if (sinceAsked.elapsed() < 50) return false;
        sinceAsked.restart();
        return !keepGoing(Cancelled, step, steps);
    });
    qint64 untilStep = kRowsPerStep;
    int rc;
    while ((rc = st.step()) == 1) {
        if (--untilStep == 0) {
            untilStep = kRowsPerStep;
            step = qMin(step + 1, steps);
            if (!keepGoing(Cancelled, step, steps)) return false;
            sinceAsked.restart();
        }
        const qint64 year = readYear ? st.integer(0) : Year;
        const std::string_view journal = st.bytes(at), number = st.bytes(at + 1);
        if (year != lastYear || number != lastNumber || journal != lastJournal) {
            lastYear = year;
            lastJournal.assign(journal);
            lastNumber.assign(number);
            month = months.monthOf(year, journal, number);
        }
        if (month <= 0 || month >= 16) continue;
        const qint64 units = st.integer(at + 4);
        sides[0].add(st.bytes(at + 2), month, units);
        sides[1].add(st.bytes(at + 3), month, units);
    }
    if (rc < 0) {
        if (within.stopped()) Cancelled = true;
        return false;
    }
    st.reset();
    if (!keepGoing(Cancelled, steps, steps)) return false;

    // Into the accumulator (every prefix of each account in range), on a copy so a failed
    // store of the work table leaves the totals as they were.
    const QVector<TSzamlaGyujtoRecord> savedAccounts = m_accounts;
    const QHash<QString, int> savedIndex = m_index;
    for (const auto &[side, at] : std::as_const(firstMet)) {
        const SideTotals &t = sides[side].at(at);
        const QString account = QString::fromUtf8(t.account.data(), qsizetype(t.account.size()));
        if (!IsTextBetween(AccountFrom, account, AccountTo)) continue;
        for (int m = 0; m < 16; ++m) {
            if (!(t.months & (1u << m))) continue;
            const Money amount = Money::fromUnits(t.units[size_t(m)]);
            if (side == 0) AddToAccount(account, m, amount, Money());
            else AddToAccount(account, m, Money(), amount);
        }
    }
    if (StoreToTable && !replaceTable(true)) {
        m_accounts = savedAccounts;
        m_index = savedIndex;
        return false;
    }
    return true;
}

bool TGyujtoHalmozo::ClearTable() { return replaceTable(false); }

bool TGyujtoHalmozo::WriteTable()
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen() || !gear->DB_SzlaGyujto.isActive()) return false;
    bool ok;
    {
        TWriteOperation op(gear->database(), TDataChange::PostingRun);
        TSzamlaGyujtok record(&gear->DB_SzlaGyujto);
        ok = op.isActive();
        for (const TSzamlaGyujtoRecord &rec : std::as_const(m_accounts)) {
            if (!ok) break;
            record.rec = rec;
            ok = record.Write(false);
        }
        ok = ok && op.commit();
    }
    if (!ok) gear->DB_SzlaGyujto.first();
    return ok;
}

bool TGyujtoHalmozo::replaceTable(bool write)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen() || !gear->DB_SzlaGyujto.isActive()) return false;
    TWriteOperation op(gear->database(), TDataChange::PostingRun);
    if (!op.isActive() || gear->DB_SzlaGyujto.deleteWhere(Filter()) < 0) return false;
    if (write && !WriteTable()) return false;
    return op.commit();
}

// ---- the chart of accounts in memory ---------------------------------------------------------------

TMemSzamlaTukor::TMemSzamlaTukor(int Year, bool KindOnly) : m_year(Year), m_kindOnly(KindOnly) { Load(Year); }

void TMemSzamlaTukor::Load(int Year)
{
    m_year = Year;
    m_accounts.clear();
    CompanyDatabase *db = companyDb();
    if (!db) return;
    QStringList conditions;
    QVariantList binds;
    if (Year != 0) {
        conditions << QStringLiteral("EV=?");
        binds << Year;
    }
    if (m_kindOnly) conditions << QStringLiteral("KONTJELLEG<>0");
    Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1%2 ORDER BY EV, SZAMLASZAM")
                 .arg(tableSql(QStringLiteral("SzlaTukor")),
                      conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))),
             binds);
    if (!q.open()) return;
    m_accounts.reserve(q.recordCount());
    TSzamlaTukrok record(&q);
    for (bool more = q.hasCurrentRow(); more; more = q.next()) {
        if (!record.Read()) TSzamlaTukrok::ClearRecord(record.rec);
        m_accounts.append(record.rec);
    }
}

void TMemSzamlaTukor::EnsureYear(int Year)
{
    if (m_year != 0 && m_year != Year) Load(Year);
}

void TMemSzamlaTukor::FindAccount(const QString &Account, int Year, TSzamlaTukorRecord &Rec) const
{
    const QString account = Account.trimmed().left(8);
    if (Year != 0) {
        auto it = std::lower_bound(m_accounts.cbegin(), m_accounts.cend(), std::pair{Year, account},
                                   [](const TSzamlaTukorRecord &r, const std::pair<int, QString> &key) {
                                       return r.EV != key.first ? r.EV < key.first : r.SZAMLASZAM < key.second;
                                   });
        if (it != m_accounts.cend() && it->EV == Year && it->SZAMLASZAM == account) {
            Rec = *it;
            return;
        }
    } else {
        for (auto it = m_accounts.crbegin(); it != m_accounts.crend(); ++it) {
            if (it->SZAMLASZAM == account) {
                Rec = *it;
                return;
            }
        }
    }
    TSzamlaTukrok::ClearRecord(Rec);
}

bool TMemSzamlaTukor::IsOfKind(const QString &Account, int Kind) const
{
    TSzamlaTukorRecord rec;
    FindAccount(Account, 0, rec);
    return rec.KONTJELLEG == Kind;
}

bool TMemSzamlaTukor::HasSubAccounts(const QString &Account, int Year) const
{
    if (Account.isEmpty()) return false;
    for (const TSzamlaTukorRecord &r : m_accounts) {
        if (Year != 0 && r.EV != Year) continue;
        if (r.SZAMLASZAM != Account && r.SZAMLASZAM.startsWith(Account)) return true;
    }
    return false;
}
