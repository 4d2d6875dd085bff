#pragma once
// Writing exchange files of the program's own layout for the import tests, and reading the
// stored rows back.
#include "data/companyquery.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/storage/query.h"

#include <QFile>
#include <QString>
#include <QVector>

#include <utility>

using Fields = QList<std::pair<QString, QString>>;

// One record: its tag on a line, one NAME="value" field a line, the sub-blocks, the closing tag.
inline QString xmlRecord(const QString &tag, const Fields &fields, const QString &inner = QString())
{
    QString s = QStringLiteral("<%1>\r\n").arg(tag);
    for (const auto &[name, value] : fields) s += QStringLiteral("  %1=\"%2\"\r\n").arg(name, value);
    return s + inner + QStringLiteral("</%1>\r\n").arg(tag);
}

// An outer block around records.
inline QString xmlBlock(const QString &tag, const QString &records)
{
    return QStringLiteral("<%1>\r\n%2</%1>\r\n").arg(tag, records);
}

inline QString exchangeFile(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ADATCSERE>\r\n%1</ADATCSERE>\r\n").arg(body);
}

inline bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every row of a company table that passes `where`, in `order`.
template <class Storage, class Rec>
QVector<Rec> storedRows(const QString &table, const QString &where = QStringLiteral("1=1"), const QVariantList &binds = {},
                        const QString &order = QStringLiteral("rowid"))
{
    QVector<Rec> out;
    mvdata::Query q(OpenCompanyDatabase());
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3").arg(CompanyTableSql(table), where, order), binds);
    if (!q.open()) return out;
    Storage row(&q);
    for (bool more = q.hasCurrentRow(); more && !q.eof(); more = q.next())
        if (row.Read()) out.append(row.rec);
    return out;
}

inline int rowCount(const QString &table, const QString &where = QStringLiteral("1=1"), const QVariantList &binds = {})
{
    return OpenCompanyDatabase()
        ->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(CompanyTableSql(table), where), binds)
        .toInt();
}
