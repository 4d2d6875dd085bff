/*
 * Collects the texts of the program information window into plain structs, without touching a
 * widget. One reader serves each page: the program file, the open company's database, the list
 * templates with the statement definitions, and the installed modules. Failures travel inside the
 * values, as an empty string, a count of -1 or a sentence giving the reason, so the caller can
 * show whatever it receives. Folder arguments must end in "/", because file names are appended to
 * them directly.
 */
#include "app/programinfo.h"

#include "app/mainwindowlogic.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "platform/fileversion.h"
#include "platform/inifile.h"
#include "platform/keystore.h"
#include "platform/userfile.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/programfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

namespace programinfo {

namespace {

QString versionValue(const QString &file, const char *name)
{
    return GetFileVersionValue(file, QString::fromLatin1(name));
}

} // namespace

// The time is the last modification in local time, for example "2024.03.05. 14:07:09". Callers
// pass paths without checking them first, since a missing file simply gives an empty text.
QString FileTimeText(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists()) return {};
    return fi.lastModified().toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
}

ProgramPage ReadProgramPage(const QString &programFile)
{
    ProgramPage p;
    p.title = QStringLiteral("Tolvar Mirovan  -  Kettős könyvviteli program");
    // This version comes from the program's own code, while the two after it are read from the
    // file given.
    p.versionText = mv::ProgramVersionText();
    p.productVersion = versionValue(programFile, "ProductVersion");
    p.fileVersion = versionValue(programFile, "FileVersion");
    p.fileTime = FileTimeText(programFile);
    p.filePath = QFileInfo(programFile).absoluteFilePath();
    return p;
}

// An empty table gives 0, and -1 is kept for a count that could not be made. COUNT over a column
// skips rows where that column is NULL, so the field chosen should be one that is filled in every
// row.
qint64 CountRows(const QString &tableName, const QString &fieldName)
{
    TDGear *gear = DGear();
    const schema::Table *table = schema::table(tableName);
    // Each pointer is tested before it is used, so the order of these conditions matters. The
    // field name is looked up in upper case, whatever the caller's spelling; the table name is
    // looked up as given.
    if (!gear || !gear->isOpen() || !table || !table->field(fieldName.toUpper())) return -1;
    // Table and column names come from the program's own table list only.
    const QString sql = QStringLiteral("SELECT COUNT(%1) AS COUNTFIELD FROM %2")
                            .arg(table->field(fieldName.toUpper())->name,
                                 mvdata::CompanyDatabase::qualifiedName(*table));
    // The flag separates a failed query from a real zero, since an invalid QVariant would also
    // convert to 0.
    bool ok = false;
    const QVariant v = gear->database().scalar(sql, {}, &ok);
    return ok ? v.toLongLong() : -1;
}

QString FormatCount(qint64 count)
{
    // The failure mark goes out as a plain "-1". Other numbers use an explicitly Hungarian locale,
    // so their grouping does not follow the system's regional settings.
    if (count < 0) return QString::number(count);
    QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    return hu.toString(count);
}

DatabasePage ReadDatabasePage()
{
    DatabasePage p;
    TDGear *gear = DGear();
    if (gear && gear->isOpen()) {
        p.companyName = CompanyData().Nev;
        const QString root = DataRootPath();
        QString rootShown = root;
        // The slash is dropped here because one is added again below: root "/srv/data/" and folder
        // "Dat001/" give "Dat001/ (/srv/data/Dat001/)".
        if (rootShown.endsWith(u'/')) rootShown.chop(1);
        p.companyFolder = gear->DataFolder() + QStringLiteral(" (") + rootShown + u'/' + gear->DataFolder() + u')';
    }
    struct Count { const char *label; const char *table; const char *field; const char *unit; };
    static const Count counts[] = {
        {"Számlatükör rekordok száma:", "SzlaTukor", "SZAMLASZAM", " rekord"},
        {"Partnerek száma:", "PartnerTorzs", "PARTNER", " db."},
        {"Bizonylat tételek száma:", "BizonylatFej", "BIZONYSZAM", " db."},
        {"Bizonylat tételsorok száma:", "BizonylatTetelek", "BIZONYSZAM", " tétel"},
        {"Bizonylat ÁFA-sorok száma:", "BizonylatAFAK", "BIZONYSZAM", " rekord"},
    };
    // Runs without an open company too, so the page keeps all its count lines. A failed count
    // still gets its unit, as in "-1 db.".
    for (const Count &c : counts) {
        const qint64 n = CountRows(QString::fromLatin1(c.table), QString::fromLatin1(c.field));
        p.counts.append(CountLine{QString::fromUtf8(c.label), FormatCount(n) + QString::fromUtf8(c.unit)});
    }
    // Asks the SQLite library in use at run time, which can differ from the one whose header was
    // compiled in.
    p.engineVersion = QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
    p.engineSettings = KeyStore::defaultPath();
    return p;
}

QString ListTemplateVersion(const QString &path, QString *error)
{
    // A template is a page description of some kilobytes; nothing but a plain file is read.
    QByteArray bytes;
    mv::UserFileOptions options;
    options.maxSize = MaxListTemplateSize;
    const mv::UserFileResult read = mv::readUserFile(path, &bytes, options);
    if (!read.ok) {
        // A missing file is no error: `error` stays untouched and the version is empty. Any other
        // refusal hands its reason to the caller.
        if (error && read.found != mv::EntryKind::Missing) *error = read.error;
        return {};
    }
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.contains(QStringLiteral("%LISTAVERZIO%"))) {
            // The first line with the marker ends the search, even if it has no "=". Only the
            // first "=" separates, and trimming also removes the carriage return of a Windows line
            // ending: "%LISTAVERZIO% = 2.10" gives "2.10".
            const int eq = int(line.indexOf(u'='));
            return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        }
    }
    return {};
}

QString StatementVersionText(const QString &verzio)
{
    const QString v = verzio.trimmed();
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Text that is not a whole number, such as "1.5" or an empty value, and numbers up to 99 are
    // shown as they stand.
    if (!ok || n <= 99) return v;
    // One decimal, rounded half up, '.' as the separator.
    const qint64 tenths = (n + 5) / 10;
    // 105 makes (105 + 5) / 10 = 11 tenths, shown as "1.1"; 104 makes 10 tenths and "1.0"; 1996
    // makes 200 tenths and "20.0".
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QStringList StatementDefinitionFiles()
{
    return {QStringLiteral("EEredmA2004Def.txt"), QStringLiteral("EredmA2004Def.txt"),
            QStringLiteral("EMerlegA2004Def.txt"), QStringLiteral("MerlegA2004Def.txt"),
            QStringLiteral("FizKot2004def.txt")};
}

QList<ListRow> ListPageRows(const QString &listsFolder, const QList<ListKindTemplate> &kinds)
{
    QList<ListRow> rows;
    for (const ListKindTemplate &k : kinds) {
        const QString path = listsFolder + k.templateFile;
        // What stands there in place of a template is shown where its version would be.
        QString refused;
        const QString version = ListTemplateVersion(path, &refused);
        rows.append(ListRow{k.title, refused.isEmpty() ? version : refused, FileTimeText(path)});
    }
    // The statement definitions: the five older ones where they are present, then every
    // statement form the folder holds (a file with a basic-data section). A definition the
    // program does not ship leaves no empty row.
    const QString section = QStringLiteral("Alapadatok");
    QStringList files;
    for (const QString &file : StatementDefinitionFiles())
        if (QFileInfo(listsFolder + file).isFile()) files << file;
    const QStringList present = QDir(listsFolder).entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name);
    // Names are compared without regard to case, so an older definition found above under another
    // spelling is not listed twice. Other text files in the folder drop out because they have no
    // keys in the basic-data section.
    for (const QString &file : present)
        if (!files.contains(file, Qt::CaseInsensitive)) {
            IniFile def(listsFolder + file);
            if (!def.keys(section).isEmpty()) files << file;
        }
    for (const QString &file : std::as_const(files)) {
        const QString path = listsFolder + file;
        IniFile def(path);
        const QString title = def.readString(section, QStringLiteral("FOCIM")).trimmed();
        const QString year = def.readString(section, QStringLiteral("EV")).trimmed();
        // A title that names its year already does not get it twice.
        rows.append(ListRow{year.isEmpty() || title.endsWith(year) ? title : title + u' ' + year,
                            StatementVersionText(def.readString(section, QStringLiteral("VERZIO"))),
                            FileTimeText(path)});
    }
    return rows;
}

// The position in this list is the entry number DescribeModule takes. Its table must keep the same
// order and length, or a name would be shown with another module's details.
QStringList ModuleEntries()
{
    return {QStringLiteral("Osterlin modul"), QStringLiteral("Naplózási modul"), QStringLiteral("Quorvel segédprogram"),
            QStringLiteral("TolvarUninstall segédprogram"), QStringLiteral("Partnernyilvántartás modul")};
}

ModuleInfo DescribeModule(int entry, const QString &programFolder)
{
    const QString moduleMissing = QStringLiteral("A modul nincs telepítve a számítógépre!");
    const QString utilityMissing = QStringLiteral("A segédprogram nincs telepítve a számítógépre!");
    struct Entry { const char *kind; QString file; QString missing; };
    const Entry entries[] = {
        {"Modul", mainwindow::CashDeskProgram, moduleMissing},
        {"Beépülő modul", progfiles::PluginFolder + QStringLiteral("Grendal.so"), moduleMissing},
        {"Segédprogram", progfiles::MaintenanceProgram, utilityMissing},
        {"Segédprogram", QStringLiteral("Uninstall/TolvarUninstall"), utilityMissing},
        {"Beépülő modul", QStringLiteral("libPartner.so"), moduleMissing},
    };
    ModuleInfo m;
    // An entry outside the table, such as the -1 of a combo box without a selection, gives an
    // empty description.
    if (entry < 0 || entry >= int(std::size(entries))) return m;
    const Entry &e = entries[entry];
    m.kind = QString::fromUtf8(e.kind);
    const QString path = programFolder + e.file;
    const bool present = QFileInfo(path).isFile();
    // The first entry needs more than its file: it must also be installed as a module. If it is
    // not, the text tells a program that is present but installed otherwise from one that is
    // absent.
    if (entry == 0 && !mainwindow::CashDeskIsInstalledAsModule(programFolder)) {
        m.fullName = present ? QStringLiteral("A program nem modulként van telepítve a számítógépre!") : moduleMissing;
        return m;
    }
    // The reason takes the place of the product name; the kind stays filled and the remaining
    // fields stay empty.
    if (!present) {
        m.fullName = e.missing;
        return m;
    }
    m.fullName = versionValue(path, "ProductName");
    m.fileName = QFileInfo(path).absoluteFilePath();
    m.productVersion = versionValue(path, "ProductVersion");
    m.fileVersion = versionValue(path, "FileVersion");
    m.fileTime = FileTimeText(path);
    return m;
}

} // namespace programinfo
