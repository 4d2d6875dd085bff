#pragma once
// The SQL of the list queries: text that is the program's own (table names from its table
// list, column names written here) and every value from a record bound as a parameter, so a
// quote, "%" or "_" typed into a filter is only ever compared, never read as SQL or as a
// wildcard it did not mean.
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace reports {

struct TSqlText {
    QString sql;
    QVariantList binds;

    // Appends SQL text written by the program.
    TSqlText &t(const char *text) { sql += QString::fromUtf8(text); return *this; }
    TSqlText &t(const QString &text) { sql += text; return *this; }
    // Appends one "?" bound to the value.
    TSqlText &v(const QVariant &value) { sql += u'?'; binds << value; return *this; }
    // Appends a date bound as the database keeps it ("YYYY-MM-DD"), kept within the
    // program's date range.
    TSqlText &d(const QDate &date);
    // Appends another text with its values.
    TSqlText &operator+=(const TSqlText &other)
    {
        sql += other.sql;
        binds += other.binds;
        return *this;
    }
    bool isEmpty() const { return sql.isEmpty(); }
    void clear() { sql.clear(); binds.clear(); }
    bool operator==(const TSqlText &) const = default;
};

// The SQL name of a table of the program's list ("main.BizonylatFej", "common.FizetesModok").
// Only names of that list are accepted; any other name gives an empty text, which no
// statement can run with.
QString Table(const char *name);

// One comparison of a column with a typed value. Modes: 0 equal, 1 from, 2 to (these three
// become a LIKE when the value holds "*" or "?"), 3 from and 4 to (never a pattern). Any
// other mode compares for equality; a negative one behaves as 0.
TSqlText BuildFilterCondition(const QString &column, const QString &value, int mode);
// "column LIKE ?" on a user's pattern: its first "*" any run, each "?" one character; a "%",
// "_" or backslash it holds matches only itself. The program's LIKE ignores letter case.
TSqlText LikePattern(const QString &column, const QString &pattern);
// "column LIKE ?" matching every text that begins with the value (taken literally).
TSqlText LikePrefix(const QString &column, const QString &prefix);

// N / 1000 rounded half away from zero (1500 gives 2, -1500 gives -2, -499 gives 0).
qint64 RoundToThousands(qint64 n);

} // namespace reports
