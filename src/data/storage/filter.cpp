#include "data/storage/filter.h"
#include "data/storage/database.h"

namespace mvdata {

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
        for (const QVariant &v : value.toList()) list << sqlValue(v);
        n->value = list;
    } else {
        n->value = sqlValue(value);
    }
    Filter f;
    f.m_node = n;
    return f;
}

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
    QString s = nodeSql(*m_node, binds, &good, fieldSql);
    if (ok) *ok = good;
    return good ? s : QString();
}

QString Filter::nodeSql(const Node &n, QVariantList &binds, bool *ok,
                        const std::function<QString(const QString &)> &fieldSql)
{
    if (n.kind != Node::Cond) {
        QString l = nodeSql(*n.left, binds, ok, fieldSql);
        QString r = nodeSql(*n.right, binds, ok, fieldSql);
        return QStringLiteral("(%1 %2 %3)").arg(l, n.kind == Node::And ? QStringLiteral("AND") : QStringLiteral("OR"), r);
    }
    QString col = fieldSql ? fieldSql(n.field) : n.field;
    if (col.isEmpty()) {
        *ok = false;
        return QString();
    }
    switch (n.op) {
    case FilterOp::Eq: binds << n.value; return col + QStringLiteral(" = ?");
    case FilterOp::Ne: binds << n.value; return col + QStringLiteral(" <> ?");
    case FilterOp::Lt: binds << n.value; return col + QStringLiteral(" < ?");
    case FilterOp::Le: binds << n.value; return col + QStringLiteral(" <= ?");
    case FilterOp::Gt: binds << n.value; return col + QStringLiteral(" > ?");
    case FilterOp::Ge: binds << n.value; return col + QStringLiteral(" >= ?");
    case FilterOp::StartsWith: {
        const QString v = n.value.toString();
        binds << qint64(v.size()) << v;
        return QStringLiteral("substr(%1, 1, ?) = ?").arg(col);
    }
    case FilterOp::Contains:
        binds << n.value.toString();
        return QStringLiteral("instr(%1, ?) > 0").arg(col);
    case FilterOp::Like:
        binds << n.value.toString();
        return col + QStringLiteral(" LIKE ? ESCAPE '\\'");
    case FilterOp::EqNoCase:
        binds << n.value.toString();
        return QStringLiteral("MV_UPPER(%1) = MV_UPPER(?)").arg(col);
    case FilterOp::In: {
        const QVariantList list = n.value.toList();
        if (list.isEmpty()) return QStringLiteral("0");
        QStringList marks;
        for (const QVariant &v : list) {
            binds << v;
            marks << QStringLiteral("?");
        }
        return QStringLiteral("%1 IN (%2)").arg(col, marks.join(u','));
    }
    }
    *ok = false;
    return QString();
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
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

bool likeMatch(const QString &text, int ti, const QString &pat, int pi)
{
    while (pi < pat.size()) {
        QChar c = pat[pi];
        if (c == u'%') {
            for (int k = ti; k <= text.size(); ++k)
                if (likeMatch(text, k, pat, pi + 1)) return true;
            return false;
        }
        if (ti >= text.size()) return false;
        if (c == u'\\' && pi + 1 < pat.size()) {
            ++pi;
            if (text[ti] != pat[pi]) return false;
        } else if (c != u'_' && text[ti].toUpper() != c.toUpper()) {
            return false;
        }
        ++ti;
        ++pi;
    }
    return ti == text.size();
}

} // namespace

bool Filter::nodeMatches(const Node &n, const std::function<QVariant(const QString &)> &value)
{
    if (n.kind == Node::And) return nodeMatches(*n.left, value) && nodeMatches(*n.right, value);
    if (n.kind == Node::Or) return nodeMatches(*n.left, value) || nodeMatches(*n.right, value);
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
    case FilterOp::Like: return likeMatch(v.toString(), 0, n.value.toString(), 0);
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

} // namespace mvdata
