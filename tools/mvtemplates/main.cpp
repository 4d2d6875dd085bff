// Builds the program's shipped databases from the text tables in resources/templates-src:
//   <out>/Alap/Mirovan.db + Alap/CegAdatok.cfg   the template company
//   <out>/Dat000K/Common.db                      the tables common to all companies
//   <out>/Alap/Common.db                         the same common tables as shipped, which the
//                                                data step of existing installations fills
//                                                their common tables from
//   <out>/Dat001/                                the first company, made from the template
//                                                (only when it does not exist yet, so a
//                                                rebuild never overwrites data typed into it)
// Usage: mvtemplates <templates-src folder> <output folder>
// Any value that does not fit its column stops the build with a message naming the file
// and line, so the shipped content is always complete; so does a reference that the year it
// belongs to cannot resolve (a journal's VAT type, an account, a currency, a VAT-return row),
// checked against the VAT-return rows of <templates-src folder>/../Dat000K/AFABevallasok.txt.
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/templatecheck.h"
#include "data/upgrade.h"
#include "platform/money.h"
#include "shell/appcontext.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

struct BuildError {
    QString text;
};

[[noreturn]] void fail(const QString &text) { throw BuildError{text}; }

// Splits one line at ";" outside double quotes; "" inside quotes is one quote.
QStringList splitLine(const QString &line)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    cur += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u';') {
            out.append(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.append(cur);
    return out;
}

struct TextTable {
    QString file;
    QStringList columns;
    QList<QStringList> rows;
    QList<int> lineNumbers;
};

TextTable readTable(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    TextTable t;
    t.file = QFileInfo(path).fileName();
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList cells = splitLine(line);
        if (t.columns.isEmpty()) {
            for (QString &c : cells)
                c = c.trimmed().toUpper();
            t.columns = cells;
            continue;
        }
        if (cells.size() != t.columns.size())
            fail(QStringLiteral("%1:%2: %3 fields, the header names %4")
                     .arg(t.file).arg(lineNo).arg(cells.size()).arg(t.columns.size()));
        t.rows.append(cells);
        t.lineNumbers.append(lineNo);
    }
    return t;
}

// The database value of one text cell, checked against its column.
QVariant cellValue(const schema::Field &f, const QString &text, const QString &where)
{
    const QString t = f.type == schema::FieldType::String ? text : text.trimmed();
    switch (f.type) {
    case schema::FieldType::String:
        if (t.size() > f.width)
            fail(QStringLiteral("%1: %2 is longer than %3 characters").arg(where, f.name).arg(f.width));
        return t.isNull() ? QStringLiteral("") : t;  // an empty text, never NULL
    case schema::FieldType::Byte:
    case schema::FieldType::Int16:
    case schema::FieldType::Int32:
    case schema::FieldType::Boolean: {
        if (t.isEmpty())
            return schema::clearedValue(f).toInt();
        bool ok = false;
        const int v = t.toInt(&ok);
        const bool fits = f.type == schema::FieldType::Byte ? v >= 0 && v <= 255
                        : f.type == schema::FieldType::Int16 ? v >= -32768 && v <= 32767
                        : f.type == schema::FieldType::Boolean ? v == 0 || v == 1
                        : true;
        if (!ok || !fits)
            fail(QStringLiteral("%1: %2 is not a valid value: %3").arg(where, f.name, t));
        return v;
    }
    case schema::FieldType::Money: {
        if (t.isEmpty())
            return schema::clearedValue(f).toLongLong();
        Money m;
        if (!Money::parse(t, &m))
            fail(QStringLiteral("%1: %2 is not an amount: %3").arg(where, f.name, t));
        return qlonglong(m.units());
    }
    case schema::FieldType::Date: {
        if (t.isEmpty())
            return schema::clearedValue(f).toDate().toString(Qt::ISODate);
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid())
            fail(QStringLiteral("%1: %2 is not a date: %3").arg(where, f.name, t));
        return d.toString(Qt::ISODate);
    }
    case schema::FieldType::Float: {
        bool ok = false;
        const double v = t.isEmpty() ? 0.0 : t.toDouble(&ok);
        if (!t.isEmpty() && !ok)
            fail(QStringLiteral("%1: %2 is not a number: %3").arg(where, f.name, t));
        return v;
    }
    }
    return QVariant();
}

QList<int> readYears(const QString &srcDir)
{
    QFile f(srcDir + QStringLiteral("/years.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read years.txt"));
    QList<int> years;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString s = QString::fromUtf8(line).trimmed();
        if (s.isEmpty() || s.startsWith(u'#'))
            continue;
        bool ok = false;
        const int y = s.toInt(&ok);
        if (!ok || y < 1980 || y > 2199)
            fail(QStringLiteral("years.txt: not a year: %1").arg(s));
        years.append(y);
    }
    return years;
}

// The chart's node flag: an account is a node when another account of the same year begins
// with its number.
QSet<QString> nodeAccounts(const TextTable &t)
{
    const int col = t.columns.indexOf(QStringLiteral("SZAMLASZAM"));
    QStringList numbers;
    for (const QStringList &r : t.rows)
        numbers.append(r[col].trimmed());
    QSet<QString> nodes;
    for (const QString &a : numbers)
        for (const QString &b : numbers)
            if (b.size() > a.size() && b.startsWith(a)) {
                nodes.insert(a);
                break;
            }
    return nodes;
}

// The years of years.txt a row of a per-year table is written for: every year when the cell
// is empty, else the years it names ("2003 2004", "2003-2004", "2005-", "-2004").
QList<int> rowYears(const QString &cell, const QList<int> &years, const QString &where)
{
    if (cell.trimmed().isEmpty())
        return years;
    QList<int> out;
    for (const QString &part : cell.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        const int dash = part.indexOf(u'-');
        bool okFrom = true, okTo = true;
        const int from = dash == 0 ? 0 : (dash < 0 ? part : part.left(dash)).toInt(&okFrom);
        const int to = dash < 0 ? from : dash == part.size() - 1 ? 9999 : part.mid(dash + 1).toInt(&okTo);
        if (!okFrom || !okTo || from > to)
            fail(QStringLiteral("%1: EV is not a year or range of years: %2").arg(where, part));
        for (int y : years)
            if (y >= from && y <= to && !out.contains(y))
                out.append(y);
    }
    return out;
}

void fillTable(mvdata::CompanyDatabase &db, const schema::Table &table, const TextTable &text,
               const QList<int> &years)
{
    QStringList columns = text.columns;
    for (const QString &c : columns)
        if (!table.field(c))
            fail(QStringLiteral("%1: %2 has no column %3").arg(text.file, table.name, c));
    // The chart and the journals are written for the years of years.txt; an EV column, when
    // the file has one, narrows a row to some of them.
    const bool perYear = table.name == u"SzlaTukor" || table.name == u"Naplok";
    const int yearColumn = perYear ? text.columns.indexOf(QStringLiteral("EV")) : -1;
    const bool chart = table.name == u"SzlaTukor";
    QSet<QString> nodes;
    if (chart) {
        nodes = nodeAccounts(text);
        columns.append(QStringLiteral("CSOMOPONT"));
    }
    if (perYear && yearColumn < 0)
        columns.prepend(QStringLiteral("EV"));

    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                            .arg(table.name, columns.join(u','), marks.join(u','));
    auto whereOf = [&](int r) { return QStringLiteral("%1:%2").arg(text.file).arg(text.lineNumbers[r]); };
    QList<QList<int>> rowYearLists;
    for (int r = 0; r < text.rows.size(); ++r)
        rowYearLists.append(!perYear ? QList<int>{0}
                                     : rowYears(yearColumn < 0 ? QString() : text.rows[r][yearColumn], years, whereOf(r)));
    // Year by year, each year's rows in the file's order.
    for (int year : perYear ? years : QList<int>{0}) {
        for (int r = 0; r < text.rows.size(); ++r) {
            if (!rowYearLists[r].contains(year))
                continue;
            const QString where = whereOf(r);
            QVariantList binds;
            if (perYear && yearColumn < 0)
                binds.append(year);
            for (int c = 0; c < text.columns.size(); ++c)
                binds.append(c == yearColumn ? QVariant(year)
                                             : cellValue(*table.field(text.columns[c]), text.rows[r][c], where));
            if (chart) {
                const QString account = text.rows[r][text.columns.indexOf(QStringLiteral("SZAMLASZAM"))].trimmed();
                binds.append(nodes.contains(account) ? 1 : 0);
            }
            if (!db.exec(sql, binds))
                fail(QStringLiteral("%1: %2").arg(where, db.lastError().text));
        }
    }
}

// Creates a database of a location at `path` and fills every table that has a text file.
void buildDatabase(const QString &srcDir, const QString &path, schema::Location location, const QList<int> &years)
{
    QFile::remove(path);
    QString error;
    if (!upgrade::createDatabase(path, location, -1, &error))
        fail(QStringLiteral("%1: %2").arg(path, error));
    mvdata::CompanyDatabase db;
    if (!db.openOrCreate(path))
        fail(QStringLiteral("%1: %2").arg(path, db.lastError().text));
    {
        mvdata::Transaction tx(db);
        if (!tx.isActive())
            fail(QStringLiteral("%1: %2").arg(path, db.lastError().text));
        for (const schema::Table *t : schema::tablesAt(location)) {
            const QString file = srcDir + u'/' + t->name + QStringLiteral(".csv");
            if (QFileInfo::exists(file))
                fillTable(db, *t, readTable(file), years);
        }
        if (!tx.commit())
            fail(QStringLiteral("%1: %2").arg(path, db.lastError().text));
    }
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    db.close();
}

// Refuses templates with a reference its year cannot resolve.
void checkReferences(const QString &srcDir, const QString &company, const QString &common)
{
    // The VAT-return rows ship beside the template sources (resources/Dat000K).
    AppContextScope rows(QFileInfo(srcDir + QStringLiteral("/..")).absoluteFilePath());
    QStringList problems;
    {
        mvdata::CompanyDatabase db;
        if (!db.open(company, common))
            fail(QStringLiteral("%1: %2").arg(company, db.lastError().text));
        problems = DanglingTemplateReferences(db);
        db.close();
    }
    if (!problems.isEmpty())
        fail(QStringLiteral("dangling references:\n  ") + problems.join(QStringLiteral("\n  ")));
}

void writeCompanyData(const QString &folder, const QString &name)
{
    TCegAdatok data(folder);
    data.Clear();
    data.Rec.Nev = name;
    data.Rec.AdatVerzio = ProgramDataVersion();
    data.Rec.AdatBuild = ProgramBuild();
    if (!data.Save(TDataChange::NewCompany))
        fail(QStringLiteral("cannot write %1").arg(data.filePath()));
}

// Moves a freshly built file over its target (the target is removed only once the new file
// is complete).
void replaceFile(const QString &built, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString old = target + QStringLiteral(".old");
    QFile::remove(old);
    if (QFileInfo::exists(target) && !QFile::rename(target, old))
        fail(QStringLiteral("cannot replace %1").arg(target));
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (!QFile::rename(built, target)) {
        QFile::rename(old, target);
        fail(QStringLiteral("cannot move %1 to %2").arg(built, target));
    }
    QFile::remove(old);
}

void build(const QString &srcDir, const QString &outDir)
{
    const QList<int> years = readYears(srcDir);
    QDir out(outDir);
    const QString work = out.filePath(QStringLiteral(".mvtemplates"));
    QDir(work).removeRecursively();
    QDir().mkpath(work + QStringLiteral("/company"));
    QDir().mkpath(work + QStringLiteral("/common"));

    const QString company = work + QStringLiteral("/company/Mirovan.db");
    const QString common = work + QStringLiteral("/common/Common.db");
    buildDatabase(srcDir, company, schema::Location::Company, years);
    buildDatabase(srcDir, common, schema::Location::Common, years);
    checkReferences(srcDir, company, common);

    // The built common tables are closed and checkpointed: a plain copy is a whole database.
    const QString commonTemplate = work + QStringLiteral("/common/Template.db");
    if (!QFile::copy(common, commonTemplate))
        fail(QStringLiteral("cannot copy %1").arg(common));
    replaceFile(company, out.filePath(QStringLiteral("Alap/Mirovan.db")));
    replaceFile(commonTemplate, out.filePath(QStringLiteral("Alap/") + dbfiles::CommonDatabase));
    replaceFile(common, out.filePath(QStringLiteral("Dat000K/Common.db")));
    QFile::remove(out.filePath(QStringLiteral("Alap/CegAdatok.cfg")));
    writeCompanyData(out.filePath(QStringLiteral("Alap")), QString());

    // The first company, which the program opens when no other is remembered. It is build
    // output like the templates, made again from the new template each time (an older one would
    // keep the old year rules and journal defaults); installed companies are never touched here.
    QDir(out.filePath(QStringLiteral("Dat001"))).removeRecursively();
    {
        QString error;
        if (!CreateCompanyFromTemplate(QStringLiteral("Dat001/"), &error))
            fail(QStringLiteral("Dat001: %1").arg(error));
        TCegAdatok data(out.filePath(QStringLiteral("Dat001")));
        if (!data.Load())
            fail(QStringLiteral("cannot read %1").arg(data.filePath()));
        data.Rec.Nev = QStringLiteral("Első cég");
        if (!data.Save(TDataChange::NewCompany))
            fail(QStringLiteral("cannot write %1").arg(data.filePath()));
    }
    QDir(work).removeRecursively();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: mvtemplates <templates-src folder> <output folder>\n");
        return 2;
    }
    AppContextScope scope(QFileInfo(args[2]).absoluteFilePath());
    try {
        build(QFileInfo(args[1]).absoluteFilePath(), QFileInfo(args[2]).absoluteFilePath());
    } catch (const BuildError &e) {
        std::fprintf(stderr, "mvtemplates: %s\n", qPrintable(e.text));
        return 1;
    }
    return 0;
}
