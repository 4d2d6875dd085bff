#include "periodend/statementdialoglogic.h"

#include "data/storage/database.h"
#include "platform/inifile.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>

namespace periodend {

QString StatementFormFolder()
{
    return DataRootPath() + QStringLiteral("Listak");
}

QVector<TStatementFormEntry> StatementFormsOfYear(const QString &Folder, int Year)
{
    QVector<TStatementFormEntry> out;
    const QDir dir(Folder);
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : files) {
        IniFile ini;
        if (!ini.load(dir.filePath(name))) continue;
        const QString section = QStringLiteral("ALAPADATOK");
        if (ini.keys(section).isEmpty()) continue;
        if (ini.readString(section, QStringLiteral("EV")).trimmed().toInt() != Year) continue;
        TStatementFormEntry e;
        e.Code = ini.readString(section, QStringLiteral("KOD")).trimmed().toInt();
        e.FileName = dir.filePath(name);
        e.Title = ini.readString(section, QStringLiteral("FOCIM")).trimmed();
        out.append(e);
    }
    return out;
}

QList<int> StatementYears(mvdata::CompanyDatabase &db)
{
    QList<int> years;
    QSqlQuery q(db.connection());
    if (q.exec(QStringLiteral("SELECT DISTINCT EV FROM main.SzlaTukor ORDER BY EV")))
        while (q.next()) years << q.value(0).toInt();
    if (years.isEmpty()) years << QDate::currentDate().year();
    return years;
}

int DefaultStatementYear(const QList<int> &Years, int Current)
{
    if (Years.isEmpty()) return Current;
    if (Years.contains(Current)) return Current;
    int best = Years.first();
    for (int y : Years)
        if (y < Current) best = y;
    return best;
}

reports::TFilterCheck CheckStatementParameters(const TStatementParameters &p)
{
    if (p.EV < 1980 || p.EV > 2199) return {mv::MessageCatalogue::text(1502), QStringLiteral("EvszamEdit")};
    if (p.DEVIZANEM.trimmed().isEmpty()) return {mv::MessageCatalogue::text(7012), QStringLiteral("DevizanemEdit")};
    return {};
}

QStringList StatementLanguageNames(uint8_t Languages)
{
    QStringList out;
    if (Languages & NyelvMagyar) out << QStringLiteral("Magyar");
    if (Languages & NyelvAngol) out << QStringLiteral("Angol");
    if (Languages & NyelvNemet) out << QStringLiteral("Német");
    return out;
}

int StatementLanguageNumber(const QString &Name)
{
    if (Name == u"Angol") return 2;
    if (Name == u"Német") return 3;
    return 1;
}

QString StatementRowDefinitionText(const TBevallasDefinicioSor &Row)
{
    if (Row.TIPUS == SorTipusBeviteli) return QStringLiteral("INPUT");
    if (!Row.FELTETEL.trimmed().isEmpty())
        return QStringLiteral("HA ") + Row.FELTETEL.trimmed() + QStringLiteral(" AKKOR ") + Row.DEFINICIO;
    return Row.DEFINICIO;
}

}  // namespace periodend
