#pragma once
// What the program information window shows: the program file, the open company with the
// sizes of its main tables, the database engine, the versions of the list templates and
// statement definitions, and the modules and utilities installed beside the program.
#include <QList>
#include <QString>
#include <QStringList>

namespace programinfo {

struct ProgramPage {
    QString title;            // "Tolvar Mirovan  -  Kettős könyvviteli program"
    QString versionText;      // "v1.9.6."
    QString productVersion;
    QString fileVersion;
    QString fileTime;
    QString filePath;
};
// The program file's page (`programFile`: the running program).
ProgramPage ReadProgramPage(const QString &programFile);

struct CountLine {
    QString label;
    QString value;            // the number formatted, with its unit; "-1" when counting failed
};
struct DatabasePage {
    QString companyName;
    QString companyFolder;    // "Dat001/ (<root>/Dat001/)"
    QList<CountLine> counts;
    QString engineVersion;
    QString engineSettings;   // the engine settings store
};
// The open company's page (every count -1 when no company is open).
DatabasePage ReadDatabasePage();

// Rows of the table of an open company: COUNT(field) over the program's table; -1 when the
// table or column is not one of the program's, or the query fails.
qint64 CountRows(const QString &tableName, const QString &fieldName);
// "#,###,##0" with the Hungarian digit grouping.
QString FormatCount(qint64 count);

struct ListRow {
    QString title;
    QString version;
    QString time;             // empty when the file is missing
};
// A list kind of the report engine that names a template file.
struct ListKindTemplate {
    QString title;
    QString templateFile;
};
// A list template is never larger than this.
constexpr qint64 MaxListTemplateSize = 16 * 1024 * 1024;
// The template's version: the text after "=" on its first line that contains "%LISTAVERZIO%";
// empty when there is none or the file cannot be read. Only a plain file is read: for anything
// else in its place (a pipe, a device, a folder) `error` says what stands there.
QString ListTemplateVersion(const QString &path, QString *error = nullptr);
// A statement definition's version: VERZIO trimmed; a whole number above 99 shown divided by
// 100 with one decimal ("105" gives "1.1").
QString StatementVersionText(const QString &verzio);
// The statement definition files listed on the page, in order.
QStringList StatementDefinitionFiles();
// The rows of the lists page: one per list kind given (title, template version, file time),
// then one per statement definition present: the older definition files first, then the
// statement forms of the folder in file-name order. `listsFolder` ends in "/".
QList<ListRow> ListPageRows(const QString &listsFolder, const QList<ListKindTemplate> &kinds);

struct ModuleInfo {
    QString kind;             // "Típusa:"
    QString fullName;         // product name, or the reason it is not shown
    QString fileName;
    QString productVersion;
    QString fileVersion;
    QString fileTime;
};
// The entries of the modules list, in order.
QStringList ModuleEntries();
// What the page shows for an entry; `programFolder` ends in "/".
ModuleInfo DescribeModule(int entry, const QString &programFolder);

// Date and time of a file as the page shows them; empty when it does not exist.
QString FileTimeText(const QString &path);

} // namespace programinfo
