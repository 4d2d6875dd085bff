/*
 * Builds trees of conditions on field values and reads them two ways: as an SQL condition with
 * placeholders, and as a test on a row held in memory. A leaf holds its value already converted to
 * stored form, && and || join two trees under a new node, and toSql and matches walk the result
 * recursively. The two walks are meant to agree, so a change to an operator in nodeSql belongs in
 * nodeMatches too. For the walk in memory, compareValues follows SQLite's ordering and likeMatches
 * does the work of LIKE.
 */
#include "data/storage/filter.h"
#include "data/storage/database.h"
#include "platform/textcut.h"

namespace mvdata {

// The text 50%_a becomes 50\%\_a. The backslash is escaped too, or one already in the text would
// act on the character after it. It must stay the character that nodeSql names in ESCAPE and
// nodeMatches hands to likeMatches.
QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}

QVariant Filter::sqlValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        // A null text would be stored as NULL; the tables keep empty texts.
        return value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    case QMetaType::QDate: return dateToSql(value.toDate());
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    default: break;
    }
    // The id of a declared type is given out at run time, so Money cannot be a case label above.
    if (value.metaType() == QMetaType::fromType<Money>()) return qint64(value.value<Money>().units());
    return value;
}

Filter Filter::where(const QString &field, FilterOp op, const QVariant &value)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Cond;
    n->field = field.toUpper();
    n->op = op;
    if (op == FilterOp::In) {
        QVariantList list;
        // Converted one by one, as sqlValue leaves a list as it is and the dates or amounts in it
        // would stay unconverted.
        for (const QVariant &v : value.toList()) list << sqlValue(v);
        n->value = list;
    } else {
        n->value = sqlValue(value);
    }
    Filter f;
    f.m_node = n;
    return f;
}

// The new node points at both trees instead of copying them. That works because nodes are const
// once a filter holds them, so the operands stay usable and unchanged.
Filter Filter::operator&&(const Filter &other) const
{
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    auto n = std::make_shared<Node>();
    n->kind = Node::And;
    n->left = m_node;
    n->right = other.m_node;
    Filter f;
    f.m_node = n;
    return f;
}

// An empty side is dropped here as well: empty || A gives A, although an empty filter by itself
// passes every row. A caller can so start from Filter() and add alternatives in a loop.
Filter Filter::operator||(const Filter &other) const
{
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    auto n = std::make_shared<Node>();
    n->kind = Node::Or;
    n->left = m_node;
    n->right = other.m_node;
    Filter f;
    f.m_node = n;
    return f;
}

void Filter::nodeFields(const Node &n, QStringList &out)
{
    if (n.kind == Node::Cond) {
        if (!out.contains(n.field)) out << n.field;
        return;
    }
    nodeFields(*n.left, out);
    nodeFields(*n.right, out);
}

QStringList Filter::fields() const
{
    QStringList out;
    if (m_node) nodeFields(*m_node, out);
    return out;
}

QString Filter::toSql(QVariantList &binds, bool *ok, const std::function<QString(const QString &)> &fieldSql) const
{
    if (ok) *ok = true;
    if (!m_node) return QString();
    bool good = true;
    // One text the whole tree appends to: a key of three columns is asked for on every write
    // of a voucher, and a string made for each condition and each pair cost more than the
    // statement it names.
    QString s;
    s.reserve(96);
    nodeSql(*m_node, s, binds, &good, fieldSql);
    if (ok) *ok = good;
    // Part of the text may exist when a field is refused, so it is dropped whole. Values already
    // added to binds are not taken out again; the list is of no use after a failure.
    return good ? s : QString();
}

void Filter::nodeSql(const Node &n, QString &out, QVariantList &binds, bool *ok,
                     const std::function<QString(const QString &)> &fieldSql)
{
    if (n.kind != Node::Cond) {
        // Each pair gets its own brackets, so SQL's precedence of AND over OR cannot regroup the
        // tree: A or B, then and C, comes out as ((A OR B) AND C).
        out += u'(';
        nodeSql(*n.left, out, binds, ok, fieldSql);
        out += n.kind == Node::And ? QLatin1String(" AND ") : QLatin1String(" OR ");
        nodeSql(*n.right, out, binds, ok, fieldSql);
        out += u')';
        return;
    }
    const QString col = fieldSql ? fieldSql(n.field) : n.field;
    if (col.isEmpty()) {
        *ok = false;
        return;
    }
    switch (n.op) {
    case FilterOp::Eq: binds << n.value; out += col; out += QLatin1String(" = ?"); return;
    case FilterOp::Ne: binds << n.value; out += col; out += QLatin1String(" <> ?"); return;
    case FilterOp::Lt: binds << n.value; out += col; out += QLatin1String(" < ?"); return;
    case FilterOp::Le: binds << n.value; out += col; out += QLatin1String(" <= ?"); return;
    case FilterOp::Gt: binds << n.value; out += col; out += QLatin1String(" > ?"); return;
    case FilterOp::Ge: binds << n.value; out += col; out += QLatin1String(" >= ?"); return;
    case FilterOp::StartsWith: {
        // MV_LEFT counts characters (code points), as the prefix is counted here.
        const QString v = n.value.toString();
        // The length goes first because its placeholder does: the prefix abc binds 3, then abc.
        binds << qint64(mv::codePointCount(v)) << v;
        out += QLatin1String("MV_LEFT(") + col + QLatin1String(", ?) = ?");
        return;
    }
    case FilterOp::Contains:
        binds << n.value.toString();
        out += QLatin1String("instr(") + col + QLatin1String(", ?) > 0");
        return;
    case FilterOp::Like:
        binds << n.value.toString();
        out += col;
        out += QLatin1String(" LIKE ? ESCAPE '\\'");
        return;
    case FilterOp::EqNoCase:
        binds << n.value.toString();
        out += QLatin1String("MV_UPPER(") + col + QLatin1String(") = MV_UPPER(?)");
        return;
    case FilterOp::In: {
        const QVariantList list = n.value.toList();
        // With no values the condition is a plain 0, false for every row, as nodeMatches also
        // returns false after an empty loop.
        if (list.isEmpty()) {
            out += u'0';
            return;
        }
        out += col + QLatin1String(" IN (");
        for (qsizetype i = 0; i < list.size(); ++i) {
            binds << list[i];
            out += i ? QLatin1String(",?") : QLatin1String("?");
        }
        out += u')';
        return;
    }
    }
    *ok = false;
}

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Bool: return true;
    default: return false;
    }
}

// A UTF-16 unit weighted so that texts compare in code-point order, as SQLite compares their
// UTF-8 bytes (surrogates after U+E000..U+FFFF).
inline int codePointWeight(char16_t c) { return c >= 0xE000 ? c - 0x800 : (c >= 0xD800 ? c + 0x2000 : c); }

// The first differing unit decides; with none, the shorter text comes first. The weights matter
// for U+FFFD against U+1F600: the plain units FFFD and D83D would put the second one first, while
// the weights F7FD and F83D put it last.
int compareText(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return codePointWeight(a[i].unicode()) < codePointWeight(b[i].unicode()) ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// SQLite's ordering of the values this layer stores: numbers before text, text binary.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool na = isNumber(a), nb = isNumber(b);
    if (na && nb) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
            double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (na != nb) return na ? -1 : 1;
    // An invalid value is no number and reads as empty text here, so it equals an empty text and
    // sorts after numbers.
    return compareText(a.toString(), b.toString());
}

} // namespace

bool Filter::nodeMatches(const Node &n, const std::function<QVariant(const QString &)> &value)
{
    if (n.kind == Node::And) return nodeMatches(*n.left, value) && nodeMatches(*n.right, value);
    if (n.kind == Node::Or) return nodeMatches(*n.left, value) || nodeMatches(*n.right, value);
    // The row's value is compared as the callback gives it, so the callback must return stored
    // forms: an amount as its whole number of units, not as Money.
    const QVariant v = value(n.field);
    switch (n.op) {
    case FilterOp::Eq: return compareValues(v, n.value) == 0;
    case FilterOp::Ne: return compareValues(v, n.value) != 0;
    case FilterOp::Lt: return compareValues(v, n.value) < 0;
    case FilterOp::Le: return compareValues(v, n.value) <= 0;
    case FilterOp::Gt: return compareValues(v, n.value) > 0;
    case FilterOp::Ge: return compareValues(v, n.value) >= 0;
    case FilterOp::StartsWith: return v.toString().startsWith(n.value.toString());
    case FilterOp::Contains: return v.toString().contains(n.value.toString());
    case FilterOp::Like: return likeMatches(v.toString(), n.value.toString(), u'\\');
    case FilterOp::EqNoCase: return v.toString().toUpper() == n.value.toString().toUpper();
    case FilterOp::In:
        for (const QVariant &x : n.value.toList())
            if (compareValues(v, x) == 0) return true;
        return false;
    }
    return false;
}

bool Filter::matches(const std::function<QVariant(const QString &)> &value) const
{
    return !m_node || nodeMatches(*m_node, value);
}

namespace {
char32_t fold(char32_t c) { return QChar::toCaseFolded(c); }
} // namespace

bool likeMatches(QStringView text, QStringView pattern, char32_t escape)
{
    const QList<uint> t = text.toUcs4(), p = pattern.toUcs4();
    // Greedy match with one point of return: the last '%' seen and where the text stood.
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size()) {
            const char32_t c = p[pi];
            if (c == u'%') {
                starP = ++pi;
                starT = ti;
                continue;
            }
            // An escape at the very end of the pattern has nothing to act on; it falls to the next
            // branch and stands for itself.
            if (c == escape && escape != 0 && pi + 1 < p.size()) {
                if (fold(p[pi + 1]) == fold(t[ti])) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (c == u'_' || fold(c) == fold(t[ti])) {
                ++pi;
                ++ti;
                continue;
            }
        }
        // On a mismatch the last % takes one more character and matching resumes behind it. With
        // text abcb and pattern %b, the b at index 1 fits but leaves text over, so the % grows
        // until the b at index 3 ends both. Without a % there is nothing to go back to.
        if (starP < 0) return false;
        pi = starP;
        ti = ++starT;
    }
    while (pi < p.size() && p[pi] == u'%') ++pi;
    return pi == p.size();
}

} // namespace mvdata
