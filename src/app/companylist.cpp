#include "app/companylist.h"

#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "shell/appcontext.h"
#include "shell/rights.h"
#include "shell/messages.h"
#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace companies {

namespace {

const QString NumberPrefixOpen = QStringLiteral("[");

QString threeDigits(int number) { return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')); }

bool folderExists(const QString &root, int number)
{
    return QFileInfo(root + QStringLiteral("Dat") + threeDigits(number)).isDir();
}

QString nameOfItem(const QString &text) { return text.mid(6).trimmed(); }

struct Category {
    const char *caption;
    QStringList tables;
};

const QList<Category> &categoryTable()
{
    static const QList<Category> t = {
        // The chart's account totals (SzlaGyujto) are no stored table: each session sums them
        // afresh into a work table of its own, so the chart alone is taken over.
        {"Számlatükör", {QStringLiteral("SzlaTukor")}},
        {"Naplók", {QStringLiteral("Naplok"), QStringLiteral("AFATipusok")}},
        {"Költségviselők", {QStringLiteral("Koltsegviselok")}},
        {"Partnerek", {QStringLiteral("PartnerTorzs"), QStringLiteral("PartnerJelleg")}},
        {"Devizák", {QStringLiteral("Devizak")}},
        {"Gazd. események", {QStringLiteral("GKodFejek"), QStringLiteral("GKodSorok")}},
    };
    return t;
}

} // namespace

QString CompanyFolder(int number) { return QStringLiteral("Dat") + threeDigits(number) + u'/'; }

QList<int> ScanCompanyNumbers(const QString &root)
{
    QList<int> found;
    int lastFound = 0;
    for (int n = 1; n <= MaxCompanyNumber && n - lastFound <= ScanGap; ++n) {
        if (folderExists(root, n)) {
            found.append(n);
            lastFound = n;
        }
    }
    return found;
}

QString FormatTaxNumber(const QString &taxNumber)
{
    QString s = taxNumber.trimmed();
    if (s.isEmpty()) s = QStringLiteral("00000000000");
    // A '-' before the 9th and before the 10th character; a shorter text gets it at its end.
    s.insert(qMin<qsizetype>(8, s.size()), u'-');
    s.insert(qMin<qsizetype>(10, s.size()), u'-');
    return s;
}

QString CompanyItemText(int number, bool loaded, const QString &name, const QString &taxNumber)
{
    const QString prefix = NumberPrefixOpen + threeDigits(number) + QStringLiteral("] ");
    if (!loaded) return prefix + QStringLiteral("Nem cégkönyvtár vagy megsérült!");
    const QString tax = QStringLiteral("  (Adószám: ") + FormatTaxNumber(taxNumber) + u')';
    const QString n = name.trimmed();
    if (n.isEmpty()) return prefix + QStringLiteral("!  Nincs név megadva  !") + tax;
    return prefix + n + tax;
}

QList<CompanyItem> ReadCompanyList(const QString &root)
{
    QList<CompanyItem> items;
    for (int n : ScanCompanyNumbers(root)) {
        TCegAdatok data(root + CompanyFolder(n));
        const bool loaded = data.Load(true);
        items.append(CompanyItem{n, CompanyItemText(n, loaded, data.Rec.Nev, data.Rec.AdoSzam)});
    }
    std::stable_sort(items.begin(), items.end(), [](const CompanyItem &a, const CompanyItem &b) {
        return nameOfItem(a.text).toUpper() < nameOfItem(b.text).toUpper();
    });
    return items;
}

int FindItemOfNumber(const QStringList &texts, int number)
{
    const QString tag = NumberPrefixOpen + threeDigits(number) + u']';
    for (int i = 0; i < texts.size(); ++i)
        if (texts.at(i).left(5).contains(tag)) return i;
    return -1;
}

int NumberOfItemText(const QString &text)
{
    bool ok = false;
    const int n = text.mid(1, 3).toInt(&ok);
    return ok ? n : 1;
}

int FindItemByInitial(const QStringList &texts, int current, QChar ch)
{
    const QChar wanted = ch.toUpper();
    auto matches = [&](int i) {
        const QString name = nameOfItem(texts.at(i));
        return !name.isEmpty() && name.at(0).toUpper() == wanted;
    };
    for (int i = current + 1; i < texts.size(); ++i)
        if (matches(i)) return i;
    for (int i = 0; i < texts.size(); ++i)
        if (matches(i)) return i;
    return -1;
}

int NextFreeCompanyNumber(const QString &root)
{
    // A creation killed half-way holds no number: what it left is finished or removed first.
    FinishUnfinishedCompanyCreations();
    for (int n = 1; n <= MaxCompanyNumber; ++n)
        if (!QFileInfo::exists(root + QStringLiteral("Dat") + threeDigits(n))) return n;
    return 0;
}

QStringList CategoryNames()
{
    QStringList out;
    for (const Category &c : categoryTable()) out.append(QString::fromUtf8(c.caption));
    return out;
}

QStringList CategoryTables(int category)
{
    const QList<Category> &t = categoryTable();
    return category >= 0 && category < t.size() ? t.at(category).tables : QStringList();
}

bool CopyCompanyTables(const QString &fromFolder, const QString &toFolder, const QStringList &tables,
                       QString *failedTable, QStringList *notInTemplate, QString *why)
{
    auto fail = [&](const QString &table) {
        if (failedTable) *failedTable = table;
        return false;
    };
    if (notInTemplate) notInTemplate->clear();
    if (why) why->clear();
    if (tables.isEmpty()) return true;
    mvdata::CompanyDatabase db;
    if (!db.open(toFolder + dbfiles::CompanyDatabase, QString())) return fail(tables.first());
    const QString sourcePath = fromFolder + dbfiles::CompanyDatabase;
    // The template's own database only, in the shared data root: a plain file reached through no
    // link (not a company folder that is a link to someone else's), with its journal, log and
    // lock files plain or missing. A pipe planted as its journal would hold SQLite's look for an
    // unfinished write for ever; a link would lead the reading elsewhere. Refused by name.
    if (QString problem = mvdata::CompanyDatabase::companionFileProblem(sourcePath); !problem.isEmpty()) {
        if (why) *why = problem;
        return fail(dbfiles::CompanyDatabase);
    }
    if (!QFileInfo(sourcePath).isFile()) return fail(dbfiles::CompanyDatabase);
    const QString uri = QUrl::fromLocalFile(QFileInfo(sourcePath).absoluteFilePath()).toString(QUrl::FullyEncoded)
                        + QStringLiteral("?mode=ro");
    if (!db.exec(QStringLiteral("ATTACH DATABASE ? AS src"), {uri})) return fail(tables.first());

    // Whether a database holds the table; false with *ok false when the question failed.
    auto holds = [&](const QString &schemaName, const QString &table, bool *ok) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")
                             .arg(schemaName),
                         {table}, ok)
                   .toInt()
               > 0;
    };
    bool ok = true;
    QString failed;
    QStringList skipped;
    {
        mvdata::Transaction tx(db);
        ok = tx.isActive();
        if (!ok) failed = tables.first();
        for (const QString &table : tables) {
            if (!ok) break;
            const schema::Table *def = schema::table(table);
            // Only the company's own stored tables are taken over; a work table is built by
            // each session when it opens the company and holds nothing to take.
            if (def && def->location == schema::Location::Temp) continue;
            bool asked = def && def->location == schema::Location::Company;
            const bool inTemplate = asked && holds(QStringLiteral("src"), def->name, &asked);
            const bool inNew = asked && holds(QStringLiteral("main"), def->name, &asked);
            if (!asked) {
                ok = false;
                failed = table;
                break;
            }
            // A template company of an older data version may lack a table its opening would
            // make: the new company keeps the empty template's rows of it, and the user is told.
            if (!inTemplate) {
                skipped << def->name;
                continue;
            }
            // A new company that lacks the table gets it as the program defines it.
            if (!inNew)
                for (const QString &sql : schema::createTableSql(*def, QStringLiteral("main")))
                    if (ok) ok = db.exec(sql);
            // Both sides name their columns; only the ones they share are copied, so a template
            // company of an older data version still hands its rows over.
            const QStringList target = ok ? db.columnsOf(QStringLiteral("main"), def->name) : QStringList();
            const QStringList sourceColumns = db.columnsOf(QStringLiteral("src"), def->name);
            const QSet<QString> source(sourceColumns.begin(), sourceColumns.end());
            QStringList shared;
            for (const QString &c : target)
                if (source.contains(c)) shared.append(c);
            // Names come from the program's own table list, never from input.
            const QString cols = shared.join(QStringLiteral(", "));
            ok = ok && !target.isEmpty() && !shared.isEmpty()
                 && db.exec(QStringLiteral("DELETE FROM main.%1").arg(def->name))
                 && db.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1").arg(def->name, cols));
            if (!ok) failed = table;
        }
        if (ok) ok = tx.commit();
        if (!ok && failed.isEmpty()) failed = tables.first();
    }
    db.exec(QStringLiteral("DETACH DATABASE src"));
    if (!ok) return fail(failed);
    if (notInTemplate) *notInTemplate = skipped;
    return true;
}

int CreateCompany(const QString &root, int firstNumber, int templateNumber, const QList<int> &categories)
{
    if (!CheckChangeRights(TDataChange::NewCompany)) return 0;   // 9905 said why; nothing made
    // Another program may create a company at the same moment: a number whose folder it made
    // first is passed over, and the next one tried.
    int number = qMax(1, firstNumber);
    NewCompanyFolder made = NewCompanyFolder::Taken;
    QString why;
    for (; firstNumber >= 1 && number <= MaxCompanyNumber; ++number) {
        made = CreateCompanyInNewFolder(CompanyFolder(number), &why);
        if (made != NewCompanyFolder::Taken) break;
    }
    if (made == NewCompanyFolder::Taken) {
        const QString folderName = QStringLiteral("Dat") + threeDigits(qMin(number, MaxCompanyNumber));
        ShowMessageNo(8101, QStringLiteral("(A %1 könyvtárat nem lehet létrehozni!)").arg(folderName));
        return 0;
    }
    if (made == NewCompanyFolder::Failed) {
        ShowMessageNo(8101, QStringLiteral("(A %1 állomány másolásakor.)").arg(dbfiles::CompanyDatabase));
        return 0;
    }
    const QString folderName = QStringLiteral("Dat") + threeDigits(number);
    if (templateNumber > 0) {
        QStringList tables;
        QList<int> ordered = categories;
        std::sort(ordered.begin(), ordered.end());
        for (int c : ordered) tables.append(CategoryTables(c));
        QString failed;
        QStringList notInTemplate;
        QString refusal;
        if (!CopyCompanyTables(root + CompanyFolder(templateNumber), root + CompanyFolder(number), tables, &failed,
                               &notInTemplate, &refusal)) {
            QString detail = QStringLiteral("(A %1 állomány másolásakor.)").arg(failed);
            if (!refusal.isEmpty()) detail += u'\n' + refusal;
            ShowMessageNo(8101, detail);
            return number;
        }
        if (!notInTemplate.isEmpty())
            ShowInfo(QStringLiteral("A sablonként kijelölt cég (%1) nem tartalmazza a következő táblákat: %2. Az új cég "
                                    "ezekben az üres alapadatokat kapta.")
                         .arg(QStringLiteral("Dat") + threeDigits(templateNumber), notInTemplate.join(QStringLiteral(", "))),
                     QStringLiteral("Információ"));
    }
    ShowMessageNo(8103, QStringLiteral("(Az új cég könyvtára : %1)").arg(folderName + u'/'));
    return number;
}

SwitchResult SwitchCompany(int number)
{
    TDGear *gear = DGear();
    if (!gear) return SwitchResult::NoneOpen;
    const bool hadCompany = gear->isOpen();
    const QString previous = gear->DataFolder();
    const int previousUtolso = SetupData().Utolso;

    SetupData().Utolso = number;
    gear->CloseCompany();
    const QString folder = CompanyFolder(number);
    if (gear->OpenCompany(folder, true, false)) return SwitchResult::Switched;

    // Said once: the opening may have named the file at fault already.
    if (!gear->OpenFailureTold()) gear->ShowOpenFailure(u'(' + folder + u')');
    SetupData().Utolso = previousUtolso;
    if (hadCompany && gear->OpenCompany(previous, true, false)) {
        ShowInfo(QStringLiteral("A(z) %1 cég nem nyitható meg; a korábbi cég (%2) maradt megnyitva.").arg(folder, previous),
                 QStringLiteral("Információ"));
        return SwitchResult::KeptPrevious;
    }
    return SwitchResult::NoneOpen;
}

} // namespace companies
