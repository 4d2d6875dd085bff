/*
 * Turns folders, database rows and saved parameter files into plain values for the statement
 * dialog, and writes edited values back to such files. The folder and year functions find which
 * definition files and years can be offered, and the check rules on the parameters. Saved groups
 * come as write and read pairs that must agree on key names; reading changes the caller's object
 * in place, with what it already holds partly serving as defaults. Nothing here opens a window:
 * failures come back as a return value or a list of texts.
 */
#include "periodend/statementdialoglogic.h"

#include "data/storage/database.h"
#include "platform/inifile.h"
#include "printing/reportparams.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/programfiles.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>

namespace periodend {

QString StatementFormFolder()
{
    // Joined without a separator, so the root path has to end in one.
    return DataRootPath() + QStringLiteral("Listak");
}

QVector<TStatementFormEntry> StatementFormsOfYear(const QString &Folder, int Year, QStringList *Refused)
{
    QVector<TStatementFormEntry> out;
    const QDir dir(Folder);
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : files) {
        IniFile ini;
        if (!ini.load(dir.filePath(name))) {
            // An unreadable file does not stop the listing; its error goes to the caller's list,
            // if one was given, and the loop moves on.
            if (Refused)
                *Refused << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(dir.filePath(name)), ini.errorString());
            continue;
        }
        const QString section = QStringLiteral("ALAPADATOK");
        // A text file without this section is no statement form and is passed over without an
        // entry in Refused.
        if (ini.keys(section).isEmpty()) continue;
        // toInt gives 0 for text that is not a number, so a malformed year matches no real one.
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
    // A failed query leaves the list empty and so ends in the same current-year fallback as a
    // table without rows.
    if (q.exec(QStringLiteral("SELECT DISTINCT EV FROM main.SzlaTukor ORDER BY EV")))
        while (q.next()) years << q.value(0).toInt();
    if (years.isEmpty()) years << QDate::currentDate().year();
    return years;
}

int DefaultStatementYear(const QList<int> &Years, int Current)
{
    if (Years.isEmpty()) return Current;
    if (Years.contains(Current)) return Current;
    // The loop keeps the last year below Current, which is the latest one only because the list is
    // ascending. With 2019, 2021, 2024 and Current 2023 it gives 2021; with 2024, 2025 nothing is
    // smaller and the first, 2024, stays.
    int best = Years.first();
    for (int y : Years)
        if (y < Current) best = y;
    return best;
}

reports::TFilterCheck CheckStatementParameters(const TStatementParameters &p)
{
    // The year is tested first, so when both values are wrong only the year's message is returned.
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

// Goes by name because a position in the offered list is not the language number: a form with
// Hungarian and German has "Német" at position 1, yet its number is 3.
int StatementLanguageNumber(const QString &Name)
{
    if (Name == u"Angol") return 2;
    if (Name == u"Német") return 3;
    return 1;
}

QString StatementParameterFile(int FormCode)
{
    return reports::ParameterFileName(QStringLiteral("Nyomtatvany") + QString::number(FormCode));
}

QString StatementDefinitionFile(int FormCode)
{
    return DataRootPath() + progfiles::ReportParametersFolder + QStringLiteral("DefNyomtatvany")
        + QString::number(FormCode) + QStringLiteral(".ini");
}

void WriteStatementParameterGroup(TParametersINIClass &Ini, const TStatementParameterGroup &Group)
{
    const TStatementParameters &p = Group.Parameters;
    const reports::TSavedGroupWriter w(Ini);
    w.number("EV", p.EV);
    w.text("DEVIZANEM", p.DEVIZANEM);
    w.text("DEVIZANEV", p.DEVIZANEV);
    w.text("KOLTSEGVISELO", p.KOLTSEGVISELO);
    w.text("KOLTSEGVISELOSZOVEG", p.KOLTSEGVISELOSZOVEG);
    w.date("TDATUM1", p.TDATUM1);
    w.date("TDATUM2", p.TDATUM2);
    w.date("BDATUM1", p.BDATUM1);
    w.date("BDATUM2", p.BDATUM2);
    w.number("NYELV", Group.LanguagePosition);
    w.on("NYITOT", p.NYITOT);
    w.on("ZAROT", p.ZAROT);
    w.on("RESZLETES", p.RESZLETES);
    w.on("SZUROADATOK", p.SZUROADATOK);
    w.text("HONAP1", Group.Month1);
    w.text("HONAP2", Group.Month2);
}

bool ReadStatementParameterGroup(const TParametersINIClass &Ini, TStatementParameterGroup &Group)
{
    TStatementParameters &p = Group.Parameters;
    auto text = [&](const char *key, const QString &def) { return Ini.ReadValue(QLatin1String(key), def, def); };
    // A key that must hold a number: false when it does not, which ends the reading.
    auto number = [&](const char *key, const char *def, qint64 &value) {
        bool ok = false;
        // On failure the value becomes 0, which is harmless as each caller returns before using
        // it.
        value = text(key, QLatin1String(def)).trimmed().toLongLong(&ok);
        return ok;
    };
    auto date = [&](const char *key, QDate &d) {
        qint64 n = 0;
        if (!number(key, "0", n)) return false;
        d = reports::fromDayNumber(QString::number(n));
        return true;
    };
    auto on = [&](const char *key, const char *def, bool &b) {
        qint64 n = 0;
        if (!number(key, def, n)) return false;
        b = n != 0;
        return true;
    };
    qint64 year = 0;
    // The temporary byte array lives until the whole call has ended, so the pointer to its text
    // stays valid inside the lambda.
    if (!number("EV", QByteArray::number(p.EV).constData(), year)) return false;
    // Bounded while still 64-bit, so the narrowing to int cannot wrap. The accepted range is
    // narrower and left to CheckStatementParameters: 12000 becomes 9999 here and fails there.
    p.EV = int(qBound(qint64(0), year, qint64(9999)));
    p.DEVIZANEM = text("DEVIZANEM", QString()).left(3);
    p.DEVIZANEV = text("DEVIZANEV", QString()).left(20);
    p.KOLTSEGVISELO = text("KOLTSEGVISELO", QString()).left(20);
    p.KOLTSEGVISELOSZOVEG = text("KOLTSEGVISELOSZOVEG", QString()).left(50);
    // The || chain stops at the first bad date: if TDATUM2 is not a number, TDATUM1 is already
    // replaced while both BDATUM values and everything after them stay as they were.
    if (!date("TDATUM1", p.TDATUM1) || !date("TDATUM2", p.TDATUM2) || !date("BDATUM1", p.BDATUM1)
        || !date("BDATUM2", p.BDATUM2))
        return false;
    qint64 language = 0;
    if (!number("NYELV", "0", language)) return false;
    // -1 is a combo box's index for no selection. The upper bound is not tied to the number of
    // languages the form offers.
    Group.LanguagePosition = int(qBound(qint64(-1), language, qint64(99)));
    if (!on("NYITOT", "1", p.NYITOT) || !on("ZAROT", "1", p.ZAROT) || !on("RESZLETES", "0", p.RESZLETES)
        || !on("SZUROADATOK", "0", p.SZUROADATOK))
        return false;
    Group.Month1 = text("HONAP1", QStringLiteral("0")).trimmed();
    Group.Month2 = text("HONAP2", QStringLiteral("13")).trimmed();
    return true;
}

namespace {

// The row code is part of the key, so row 12 stores its type under "SOR12_TIPUS" and a group still
// fits after rows are reordered. Rows sharing a code would share their keys.
QString rowKey(const TBevallasDefinicioSor &Row, const char *key)
{
    return QStringLiteral("SOR") + QString::number(Row.KOD) + u'_' + QLatin1String(key);
}

}  // namespace

void WriteStatementDefinitionGroup(TParametersINIClass &Ini, const TBevallasDefinicio &Definition)
{
    // Of these four header values only KOD is compared when the group is read back; the year and
    // version do not decide whether it is accepted.
    Ini.WriteValue(QStringLiteral("KOD"), QString::number(Definition.KOD));
    Ini.WriteValue(QStringLiteral("AZONOSITO"), Definition.AZONOSITO);
    Ini.WriteValue(QStringLiteral("EV"), QString::number(Definition.EV));
    Ini.WriteValue(QStringLiteral("VERZIOSZAM"), QString::number(Definition.VERZIO));
    for (const TBevallasDefinicioSor &r : Definition.Sorok) {
        Ini.WriteValue(rowKey(r, "KOD"), QString::number(r.KOD));
        Ini.WriteValue(rowKey(r, "FELIRAT2"), r.FELIRAT2);
        Ini.WriteValue(rowKey(r, "FELIRAT3"), r.FELIRAT3);
        Ini.WriteValue(rowKey(r, "DEFINICIO"), r.DEFINICIO);
        Ini.WriteValue(rowKey(r, "FELTETEL"), r.FELTETEL);
        Ini.WriteValue(rowKey(r, "TIPUS"), QString::number(r.TIPUS));
    }
}

bool ReadStatementDefinitionGroup(const TParametersINIClass &Ini, TBevallasDefinicio &Definition)
{
    bool ok = false;
    const int code = Ini.ReadValue(QStringLiteral("KOD"), QStringLiteral("0"), QStringLiteral("0")).trimmed().toInt(&ok);
    // Tested before any row is touched, which is what keeps the definition unchanged on refusal. A
    // group without KOD reads as 0 and is refused unless the form's own code is 0.
    if (!ok || code != Definition.KOD) return false;
    for (TBevallasDefinicioSor &r : Definition.Sorok) {
        auto text = [&](const char *key, const QString &current, int length) {
            // The row's present value serves as the default, so a key missing from the group falls
            // back to it.
            return Ini.ReadValue(rowKey(r, key), current, current).left(length);
        };
        r.FELIRAT2 = text("FELIRAT2", r.FELIRAT2, 200);
        r.FELIRAT3 = text("FELIRAT3", r.FELIRAT3, 200);
        r.DEFINICIO = text("DEFINICIO", r.DEFINICIO, 255);
        r.FELTETEL = text("FELTETEL", r.FELTETEL, 255);
        bool number = false;
        const int type = text("TIPUS", QString::number(r.TIPUS), 10).trimmed().toInt(&number);
        // Only the low byte is kept, so a stored 258 becomes 2.
        if (number) r.TIPUS = type & 0xFF;
    }
    return true;
}

QString StatementRowDefinitionText(const TBevallasDefinicioSor &Row)
{
    // Comes first, so an input row shows neither its formula nor its condition even when it has
    // them.
    if (Row.TIPUS == SorTipusBeviteli) return QStringLiteral("INPUT");
    // A condition of blanks counts as none, as in ParseCondition. Condition "E1>0" with formula
    // "E1-E2" gives "HA E1>0 AKKOR E1-E2".
    if (!Row.FELTETEL.trimmed().isEmpty())
        return QStringLiteral("HA ") + Row.FELTETEL.trimmed() + QStringLiteral(" AKKOR ") + Row.DEFINICIO;
    return Row.DEFINICIO;
}

}  // namespace periodend
