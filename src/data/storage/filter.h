#pragma once
// Structured row filters: (field, operator, value) conditions combined with AND / OR.
// A filter is turned into a WHERE clause whose values are all bound; field names are checked
// against the dataset's columns, so nothing typed by a user ever becomes SQL text.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class Money;

namespace mvdata {

enum class FilterOp {
    Eq, Ne, Lt, Le, Gt, Ge,
    StartsWith,     // text begins with the value (its own % and _ are literal)
    Contains,       // text contains the value (literal)
    Like,           // the value is a LIKE pattern whose % and _ are wildcards (escape: backslash)
    In,             // the value is a QVariantList
    EqNoCase        // equal without regard to case (Unicode upper case)
};

class Filter {
public:
    Filter() = default;   // no condition: every row passes

    static Filter where(const QString &field, FilterOp op, const QVariant &value);
    static Filter eq(const QString &field, const QVariant &value) { return where(field, FilterOp::Eq, value); }

    // Combinations; an empty side is ignored.
    Filter operator&&(const Filter &other) const;
    Filter operator||(const Filter &other) const;
    Filter &operator&=(const Filter &other) { *this = *this && other; return *this; }

    bool isEmpty() const { return !m_node; }
    // Field names used (upper case), for checking against a column list.
    QStringList fields() const;

    // The WHERE clause (without "WHERE") with '?' placeholders, appending the values to
    // binds. fieldSql maps a field name to its SQL column text; an unknown field gives an
    // empty clause and *ok false.
    QString toSql(QVariantList &binds, bool *ok,
                  const std::function<QString(const QString &)> &fieldSql = {}) const;

    // Evaluates the filter on one row (rows held in memory); value gives a field's value.
    bool matches(const std::function<QVariant(const QString &)> &value) const;

    // A value as the database stores it: QDate as 'YYYY-MM-DD', bool as 0/1, Money as
    // ten-thousandths.
    static QVariant sqlValue(const QVariant &value);

private:
    struct Node {
        enum Kind { Cond, And, Or } kind = Cond;
        QString field;
        FilterOp op = FilterOp::Eq;
        QVariant value;
        std::shared_ptr<const Node> left, right;
    };
    std::shared_ptr<const Node> m_node;
    static void nodeSql(const Node &n, QString &out, QVariantList &binds, bool *ok,
                        const std::function<QString(const QString &)> &fieldSql);
    static bool nodeMatches(const Node &n, const std::function<QVariant(const QString &)> &value);
    static void nodeFields(const Node &n, QStringList &out);
};

// Escapes % _ and \ of a literal for LIKE ... ESCAPE '\'.
QString escapeLike(const QString &text);
// The program's LIKE, in SQL (the connection's like function) and on rows in memory alike:
// '%' any run of characters, '_' one character (code point), `escape` (0: none) makes the
// next one literal; letters compare case-folded over all of Unicode (Á matches á), and a
// NUL is a character like any other.
bool likeMatches(QStringView text, QStringView pattern, char32_t escape = 0);

} // namespace mvdata

// Money travels through QVariant as its ten-thousandths (see Filter::sqlValue).
#include "platform/money.h"
Q_DECLARE_METATYPE(Money)
