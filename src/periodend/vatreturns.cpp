#include "periodend/vatreturns.h"
#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include "periodend/exchangedifference.h"
#include "periodend/vatsettlementlogic.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/reportsql.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "shell/messages.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "shell/programfiles.h"

#include <algorithm>
#include <functional>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace periodend {

using reports::TVatListRow;

namespace {

// Each line of a VAT list as "2025/V/V0002 <its dates, rate, amounts, type and rows>", for
// telling which vouchers differ between two readings.
QStringList vatListLines(const QList<TVatListRow> &rows)
{
    QStringList out;
    for (const TVatListRow &r : rows) {
        QStringList fields{QStringLiteral("%1/%2/%3").arg(r.EV).arg(r.NAPLOJEL.trimmed(), r.BIZONYSZAM.trimmed()),
                           mv::dateToDbText(r.TELJESKELT), mv::dateToDbText(r.AFADATUM),
                           QString::number(r.AFA_SZAZ.units()), QString::number(r.NETTO.units()),
                           QString::number(r.AFAOSSZEG.units()), QString::number(r.BRUTTO.units()),
                           QString::number(r.AFATIPUS)};
        for (const QString &row : r.AFABEVSOR) fields << row.trimmed();
        out << fields.join(u' ');
    }
    return out;
}

const QStringList &copyColumns()
{
    static const QStringList columns{"EV", "NAPLOJEL", "BIZONYSZAM", "SZAMLASZAM", "TELJESKELT", "AFADATUM",
                                     "AFA_SZAZ", "NETTO", "AFAOSSZEG", "BRUTTO", "AFABEVSOR1", "AFABEVSOR2",
                                     "AFABEVSOR3", "AFABEVSOR4", "MEGJEGYZ1", "MEGJEGYZ2", "NEV"};
    return columns;
}

// A text field of the copy: tabs, line ends and backslashes kept apart from the separators.
QString escaped(QString s)
{
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\t', QStringLiteral("\\t"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\r', QStringLiteral("\\r"));
    return s;
}

QString unescaped(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar c = s[++i];
        out += c == u't' ? QChar(u'\t') : c == u'n' ? QChar(u'\n') : c == u'r' ? QChar(u'\r') : c;
    }
    return out;
}

QString dateField(const QDate &d) { return mv::dateToDbText(d); }

QString registerTable() { return reports::Table("KeszAFAListak"); }

const char *kindCondition(int kind)
{
    switch (kind) {
    case 2: return "TRIM(AZONOSITO)='0460'";
    case 3: return "TRIM(AZONOSITO)='0461'";
    default: return "TRIM(AZONOSITO) IN ('', '0465')";
    }
}

} // namespace

QString FinishedVatListFileName(const QDate &from, const QDate &to)
{
    return from.toString(QStringLiteral("yyMMdd")) + u'-' + to.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt");
}

QString FinishedVatListFolder()
{
    TDGear *gear = DGear();
    return gear ? gear->CompanyPath() + progfiles::VatStatementsFolder : QString();
}

QString FinishedVatListPath(const QString &fileName)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(u':'))
        return QString();
    const QString folder = FinishedVatListFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

namespace {

// The bytes of a copy: its heading line and one line per VAT line.
QByteArray vatListBytes(const QList<TVatListRow> &rows)
{
    QByteArray out = copyColumns().join(u'\t').toUtf8() + '\n';
    for (const TVatListRow &r : rows) {
        QStringList v{QString::number(r.EV), escaped(r.NAPLOJEL), escaped(r.BIZONYSZAM), escaped(r.SZAMLASZAM),
                      dateField(r.TELJESKELT), dateField(r.AFADATUM), QString::number(r.AFA_SZAZ.units()),
                      QString::number(r.NETTO.units()), QString::number(r.AFAOSSZEG.units()),
                      QString::number(r.BRUTTO.units())};
        for (const QString &row : r.AFABEVSOR) v << escaped(row);
        v << escaped(r.MEGJEGYZ1) << escaped(r.MEGJEGYZ2) << escaped(r.NEV);
        out += v.join(u'\t').toUtf8() + '\n';
    }
    return out;
}

QList<TVatListRow> unpaidRows(const QList<reports::TUnpaidInvoice> &invoices)
{
    QList<TVatListRow> rows;
    for (const reports::TUnpaidInvoice &u : invoices) {
        TVatListRow r;
        r.EV = u.EV;
        r.NAPLOJEL = u.NAPLOJEL;
        r.BIZONYSZAM = u.BIZONYSZAM;
        r.SZAMLASZAM = u.SZAMLASZAM;
        r.TELJESKELT = u.TELJESKELT;
        r.AFADATUM = u.AFADATUM;
        r.AFA_SZAZ = Money::fromInt(u.AFA_SZAZ);
        r.NETTO = Money::fromInt(u.NETTO);
        r.AFAOSSZEG = Money::fromInt(u.AFAOSSZEG);
        r.BRUTTO = Money::fromInt(u.BRUTTO);
        rows << r;
    }
    return rows;
}

QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool saveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    if (QString why; !mv::makeFolderPath(QFileInfo(path).absolutePath(), &why)) {
        if (error) *error = why;
        return false;
    }
    mv::SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    f.write(bytes);
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

// Whether a copy may be written at `path` once its register row stands: its folder is (or can
// be made) a real folder beneath the root, and nothing but a plain file stands at its name.
bool copyPlaceFree(const QString &path, QString *error)
{
    QString why;
    if (path.isEmpty() || !mv::makeFolderPath(QFileInfo(path).absolutePath(), &why)
        || !mv::replaceableEntry(path, true, &why)) {
        if (error) *error = QStringLiteral("Az ÁFA lista másolata nem írható: %1").arg(why.isEmpty() ? path : why);
        return false;
    }
    return true;
}

} // namespace

QString VatListDigest(const QList<TVatListRow> &rows) { return digestOf(vatListBytes(rows)); }

QString UnpaidInvoicesDigest(const QList<reports::TUnpaidInvoice> &invoices) { return VatListDigest(unpaidRows(invoices)); }

bool SaveVatListRows(const QString &path, const QList<TVatListRow> &rows, QString *error)
{
    return saveBytes(path, vatListBytes(rows), error);
}

bool LoadVatListRows(const QString &path, QList<TVatListRow> &rows, QString *error, const QString &digest)
{
    rows.clear();
    QByteArray bytes;
    // Beneath the root, no link followed: only the program's own file in the company's folder.
    if (!mv::readFileBeneathRoot(path, &bytes, error)) return false;
    // A copy kept with its register row must be the very bytes written then: a file cut short,
    // edited or put there since is not the list the return was filed with.
    if (!digest.isEmpty() && digestOf(bytes) != digest) {
        if (error)
            *error = QStringLiteral("A mentett állomány nem az, amellyel a bevallás készült (csonka, módosított vagy "
                                    "kicserélt): %1")
                         .arg(QFileInfo(path).fileName());
        return false;
    }
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    auto damaged = [&] {
        rows.clear();
        if (error) *error = QStringLiteral("A mentett ÁFA lista sérült: %1").arg(QFileInfo(path).fileName());
        return false;
    };
    if (lines.isEmpty() || lines.first() != copyColumns().join(u'\t')) return damaged();
    const qsizetype n = copyColumns().size();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList v = lines[i].split(u'\t');
        if (v.size() != n) return damaged();
        bool ok = true;
        auto number = [&](const QString &s) {
            bool good = false;
            const qint64 x = s.toLongLong(&good);
            ok = ok && good;
            return x;
        };
        TVatListRow r;
        r.EV = int(number(v[0]));
        r.NAPLOJEL = unescaped(v[1]);
        r.BIZONYSZAM = unescaped(v[2]);
        r.SZAMLASZAM = unescaped(v[3]);
        r.TELJESKELT = mv::dateFromDbText(v[4]);
        r.AFADATUM = mv::dateFromDbText(v[5]);
        r.AFA_SZAZ = Money::fromUnits(number(v[6]));
        r.NETTO = Money::fromUnits(number(v[7]));
        r.AFAOSSZEG = Money::fromUnits(number(v[8]));
        r.BRUTTO = Money::fromUnits(number(v[9]));
        for (int k = 0; k < 4; ++k) r.AFABEVSOR[size_t(k)] = unescaped(v[10 + k]);
        r.MEGJEGYZ1 = unescaped(v[14]);
        r.MEGJEGYZ2 = unescaped(v[15]);
        r.NEV = unescaped(v[16]);
        if (!ok) return damaged();
        rows.append(r);
    }
    return true;
}

QString FiledUnpaidFileName(const QString &copyName)
{
    const QString name = copyName.trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral("-kif.txt");
}

bool SaveUnpaidInvoices(const QString &path, const QList<reports::TUnpaidInvoice> &invoices, QString *error)
{
    return SaveVatListRows(path, unpaidRows(invoices), error);
}

bool LoadUnpaidInvoices(const QString &path, QList<reports::TUnpaidInvoice> &invoices, QString *error, const QString &digest)
{
    invoices.clear();
    QList<TVatListRow> rows;
    if (!LoadVatListRows(path, rows, error, digest)) return false;
    for (const TVatListRow &r : std::as_const(rows)) {
        // Whole forints each, as they were listed.
        for (const Money &m : {r.AFA_SZAZ, r.NETTO, r.AFAOSSZEG, r.BRUTTO})
            if (m.units() % Money::Scale != 0) {
                invoices.clear();
                if (error) *error = QStringLiteral("A mentett ÁFA lista sérült: %1").arg(QFileInfo(path).fileName());
                return false;
            }
        invoices << reports::TUnpaidInvoice{r.EV, r.NAPLOJEL, r.BIZONYSZAM, r.SZAMLASZAM, r.TELJESKELT, r.AFADATUM,
                                            r.AFA_SZAZ.units() / Money::Scale, r.NETTO.units() / Money::Scale,
                                            r.AFAOSSZEG.units() / Money::Scale, r.BRUTTO.units() / Money::Scale};
    }
    return true;
}

TKeszAFAListaRecord FinishedVatListRecord(const TAFAListaParameter &p, qint64 carriedForward, qint64 carriedOver)
{
    TKeszAFAListaRecord r;
    TKeszAFAListak::ClearRecord(r);
    r.ISZAKTIP = uint8_t(p.ISZAKTIP);
    r.ISZAK_TOL = p.ISZAK_TOL;
    r.ISZAK_IG = p.ISZAK_IG;
    r.SZGYUJT = p.SZGYUJT;
    r.SZGY_TOL = p.SZGY_TOL.isValid() ? p.SZGY_TOL : mv::nullDate();
    r.SZGY_IG = p.SZGY_IG.isValid() ? p.SZGY_IG : mv::nullDate();
    r.BEV = uint8_t(p.BEV);
    r.BEVTIP = uint8_t(p.BEVTIP);
    r.SORREND = uint8_t(p.SORREND);
    r.PARTNNEV = p.PARTNNEV;
    r.MEGJEGYZ = p.MEGJEGYZ;
    r.BENYUJTDAT = p.BENYUJTDAT.isValid() ? p.BENYUJTDAT : mv::nullDate();
    r.GEPDAT = QDate::currentDate();
    r.FELHASZN = CurrentUserName().left(20);
    r.FILENEV = FinishedVatListFileName(p.ISZAK_TOL, p.ISZAK_IG);
    r.ATVKOV = int32_t(carriedForward);
    r.BEVOSSZ = int32_t(carriedOver);
    r.AZONOSITO = QStringLiteral("0465");
    return r;
}

bool TakeFiledSettlement(reports::TVatListRun &run, const TKeszAFAListaRecord &row, QString *error, QString *notice)
{
    if (notice) notice->clear();
    if (row.ELSZAMOL) {
        // Every figure as filed: a deduction of 0 is a deduction of 0. A deduction above the
        // claim kept as carried in was filed against the claim it stated (a row written while
        // a carried 0 was read as no claim): it is reprinted as filed.
        run.FiledCarriedOver = row.BEVOSSZ;
        run.FiledRefund = row.VISSZAIG;
        run.FiledCarriedIn = std::max(row.ATVBE, row.BEVOSSZ);
    } else if (row.BEVOSSZ != 0) {
        run.FiledCarriedOver = row.BEVOSSZ;
    } else {
        // The older register wrote 0 here whatever was deducted.
        run.FiledDeductionUnknown = true;
    }
    run.FiledCarriedForward = row.ATVKOV;
    run.FiledUnpaid.reset();
    if (row.SZGYUJT && !row.KIFTAROL) {
        // Filed before the register kept the unpaid supplier invoices: which were listed then is
        // not known, and today's would put another figure on the return as filed. None are
        // listed, and the user is told so.
        run.FiledUnpaid = QList<reports::TUnpaidInvoice>();
        if (notice)
            *notice = QStringLiteral("A(z) %1 - %2 időszak bevallása azelőtt készült, hogy a program megőrizte volna a "
                                     "benyújtáskor gyűjtött kifizetetlen szállítói számlákat. Az akkori számlák nem "
                                     "ismertek, ezért az újranyomtatás nem listázza őket, és a kifizetetlen szállítói "
                                     "számlák sora 0. A levonás, a visszaigényelt adó és a következő időszakra átvitt "
                                     "követelés a bevallás nyilvántartott, benyújtott adatai szerint szerepel.")
                          .arg(row.ISZAK_TOL.toString(QStringLiteral("yyyy.MM.dd.")),
                               row.ISZAK_IG.toString(QStringLiteral("yyyy.MM.dd.")));
    } else if (row.KIFTAROL && row.SZGYUJT) {
        const QString path = FinishedVatListPath(FiledUnpaidFileName(row.FILENEV));
        QList<reports::TUnpaidInvoice> kept;
        QString why;
        if (path.isEmpty() || !LoadUnpaidInvoices(path, kept, &why, row.KIFKIV)) {
            if (error)
                *error = why.isEmpty() ? QStringLiteral("Hiányzik a mentett állomány! [%1]").arg(FiledUnpaidFileName(row.FILENEV))
                                       : why;
            return false;
        }
        qint64 vat = 0;
        for (const reports::TUnpaidInvoice &u : std::as_const(kept)) vat += u.AFAOSSZEG;
        // The list must be the one the row's total was settled with.
        if (UnpaidThousands(vat) != row.KIFIZETLEN) {
            if (error) *error = QStringLiteral("A mentett ÁFA lista sérült: %1").arg(FiledUnpaidFileName(row.FILENEV));
            return false;
        }
        run.FiledUnpaid = kept;
    }
    return true;
}

TAFAListaParameter ParametersOfFinishedList(const TKeszAFAListaRecord &row)
{
    TAFAListaParameter p;
    p.ISZAKTIP = row.ISZAKTIP;
    p.ISZAK_TOL = row.ISZAK_TOL;
    p.ISZAK_IG = row.ISZAK_IG;
    p.EV = row.ISZAK_TOL.year();
    p.SZGYUJT = row.SZGYUJT;
    p.SZGY_TOL = row.SZGY_TOL;
    p.SZGY_IG = row.SZGY_IG;
    p.BEV = row.BEV;
    p.BEVTIP = row.BEVTIP;
    p.SORREND = row.SORREND;
    p.PARTNNEV = row.PARTNNEV;
    p.MEGJEGYZ = row.MEGJEGYZ;
    p.BENYUJTDAT = row.BENYUJTDAT;
    p.EU2004 = row.ISZAK_TOL >= QDate(2004, 5, 1);
    return p;
}

std::optional<TKeszAFAListaRecord> FinalVatListOfPeriod(mvdata::CompanyDatabase &db, const QDate &from,
                                                        const QDate &to)
{
    mvdata::Query q(&db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE ISZAK_TOL=? AND ISZAK_IG=? AND BEVTIP=1 AND %2 ORDER BY rowid LIMIT 1")
                 .arg(registerTable(), QLatin1String(kindCondition(1))),
             {mv::dateToDbText(from), mv::dateToDbText(to)});
    if (!q.open() || !q.hasCurrentRow() || q.eof()) return std::nullopt;
    TKeszAFAListak record(&q);
    if (!record.Read()) return std::nullopt;
    return record.rec;
}

QString VatReturnChainQuestion(mvdata::CompanyDatabase &db, const TAFAListaParameter &p)
{
    const QString format = QStringLiteral("yyyy.MM.dd.");
    QStringList said;
    mvdata::Query before(&db);
    before.setSql(QStringLiteral("SELECT ISZAK_TOL, ISZAK_IG, BEVTIP FROM %1 WHERE ISZAK_IG<? AND %2 ORDER BY ISZAK_IG DESC LIMIT 1")
                      .arg(registerTable(), QLatin1String(kindCondition(1))),
                  {mv::dateToDbText(p.ISZAK_TOL)});
    if (before.open() && before.hasCurrentRow() && !before.eof()) {
        const QDate lastTo = mv::dateFromDbText(before.value(1).toString());
        if (lastTo.addDays(1) < p.ISZAK_TOL)
            said << QStringLiteral("Az utolsó nyilvántartott bevallás időszaka %1 - %2, a(z) %3 - %4 időszakra nincs "
                                   "bevallás: ez a bevallás annak a bevallásnak a követelését veszi át. Ha a kimaradt "
                                   "időszak bevallása később készül el, az ugyanezt a követelést venné át újra.")
                        .arg(mv::dateFromDbText(before.value(0).toString()).toString(format), lastTo.toString(format),
                             lastTo.addDays(1).toString(format), p.ISZAK_TOL.addDays(-1).toString(format));
        // An informative list is no filed return, yet its carried claim is the one taken.
        if (before.value(2).toInt() != 1)
            said << QStringLiteral("Az előző időszak (%1 - %2) listája tájékoztató, nem végleges bevallás: ez a bevallás "
                                   "mégis annak a követelését veszi át.")
                        .arg(mv::dateFromDbText(before.value(0).toString()).toString(format), lastTo.toString(format));
    }
    mvdata::Query later(&db);
    later.setSql(QStringLiteral("SELECT * FROM %1 WHERE ISZAK_TOL>? AND BEVTIP=1 AND %2 ORDER BY ISZAK_TOL, ISZAK_IG")
                     .arg(registerTable(), QLatin1String(kindCondition(1))),
                 {mv::dateToDbText(p.ISZAK_IG)});
    QStringList periods;
    if (later.open()) {
        TKeszAFAListak record(&later);
        for (later.first(); later.hasCurrentRow() && !later.eof(); later.next())
            if (record.Read())
                periods << QStringLiteral("%1 - %2 %3").arg(record.rec.ISZAK_TOL.toString(format),
                                                            record.rec.ISZAK_IG.toString(format), FinalVatListText(record.rec));
    }
    if (!periods.isEmpty())
        said << QStringLiteral("Későbbi időszakra már készült végleges bevallás (%1): az a követelést az akkor nyilvántartott "
                               "bevallásokból vette át, az ebből a bevallásból átvitt követelést nem.")
                    .arg(periods.join(QStringLiteral(", ")));
    if (said.isEmpty()) return QString();
    return said.join(u'\n') + QStringLiteral("\n\nFolytatja a bevallás készítését?");
}

QString FinalVatListText(const TKeszAFAListaRecord &row)
{
    return QStringLiteral("(%1 %2 lista, benyújtva: %3)")
        .arg(ReturnKindText(row.BEV), ReturnTypeText(row.BEVTIP).toLower(),
             row.BENYUJTDAT.toString(QStringLiteral("yyyy.MM.dd.")));
}

bool SameFinishedVatList(const TKeszAFAListaRecord &a, const TKeszAFAListaRecord &b) { return a == b; }

QStringList FinishedVatListChanges(const TKeszAFAListaRecord &seen, const TKeszAFAListaRecord &now)
{
    const QString format = QStringLiteral("yyyy.MM.dd.");
    auto date = [&](const QDate &d) { return mv::isNullDate(d) || !d.isValid() ? QStringLiteral("üres") : d.toString(format); };
    auto flag = [](bool b) { return b ? QStringLiteral("igen") : QStringLiteral("nem"); };
    auto thousands = [](qint64 v) { return QStringLiteral("%1 ezer Ft").arg(v); };
    auto quoted = [](const QString &t) { return QStringLiteral("„%1”").arg(t.trimmed()); };
    struct Column {
        const char *label;
        std::function<QString(const TKeszAFAListaRecord &)> text;
        bool digest = false;   // said changed without its value (a checksum tells the user nothing)
    };
    const Column columns[] = {
        {"dátum típusa", [](const auto &r) { return PeriodKindText(r.ISZAKTIP); }},
        {"időszak kezdete", [&](const auto &r) { return date(r.ISZAK_TOL); }},
        {"időszak vége", [&](const auto &r) { return date(r.ISZAK_IG); }},
        {"kifizetetlen szállítói számlák gyűjtése", [&](const auto &r) { return flag(r.SZGYUJT); }},
        {"gyűjtés kezdete", [&](const auto &r) { return date(r.SZGY_TOL); }},
        {"gyűjtés vége", [&](const auto &r) { return date(r.SZGY_IG); }},
        {"bevallás", [](const auto &r) { return ReturnKindText(r.BEV); }},
        {"bevallás típusa", [](const auto &r) { return ReturnTypeText(r.BEVTIP); }},
        {"sorrend", [](const auto &r) { return QString::number(r.SORREND); }},
        {"partnernév", [&](const auto &r) { return flag(r.PARTNNEV); }},
        {"megjegyzés", [&](const auto &r) { return flag(r.MEGJEGYZ); }},
        {"benyújtás dátuma", [&](const auto &r) { return date(r.BENYUJTDAT); }},
        {"rendszerdátum", [&](const auto &r) { return date(r.GEPDAT); }},
        {"felhasználó", [&](const auto &r) { return quoted(r.FELHASZN); }},
        {"fájl neve", [&](const auto &r) { return quoted(r.FILENEV); }},
        {"előző időszakról beszámított csökkentő tétel", [&](const auto &r) { return thousands(r.BEVOSSZ); }},
        {"előző bevallásból áthozott követelés", [&](const auto &r) { return thousands(r.ATVBE); }},
        {"visszaigényelt adó", [&](const auto &r) { return thousands(r.VISSZAIG); }},
        {"következő időszakra átvitt követelés", [&](const auto &r) { return thousands(r.ATVKOV); }},
        {"kifizetetlen szállítói számlák áfája", [&](const auto &r) { return thousands(r.KIFIZETLEN); }},
        {"az elszámolás megőrzése", [&](const auto &r) { return flag(r.ELSZAMOL); }},
        {"a kifizetetlen szállítói számlák megőrzése", [&](const auto &r) { return flag(r.KIFTAROL); }},
        {"nyomtatvány", [&](const auto &r) { return quoted(r.AZONOSITO); }},
        {"az ÁFA lista mentett másolata", [](const auto &r) { return r.MASKIV; }, true},
        {"a kifizetetlen szállítói számlák mentett listája", [](const auto &r) { return r.KIFKIV; }, true},
        {"az áthozott követelés forrása", [](const auto &r) { return ClaimSourceText(r.ATVFORRAS); }},
        {"az áthozott követelés bevallásának kezdete", [&](const auto &r) { return date(r.ATVTOL); }},
        {"az áthozott követelés bevallásának vége", [&](const auto &r) { return date(r.ATVIG); }},
    };
    QStringList out;
    for (const Column &c : columns) {
        const QString before = c.text(seen), after = c.text(now);
        if (before == after) continue;
        out << (c.digest ? QStringLiteral("%1 más").arg(QString::fromUtf8(c.label))
                         : QStringLiteral("%1: %2 helyett most %3").arg(QString::fromUtf8(c.label), before, after));
    }
    // A column this list does not name still counts: the row is not the one seen.
    if (out.isEmpty() && !SameFinishedVatList(seen, now)) out << QStringLiteral("a nyilvántartás sora más");
    return out;
}

QString ChangedFinishedVatListText(const TKeszAFAListaRecord &seen, const std::optional<TKeszAFAListaRecord> &now,
                                   const QString &outcome)
{
    const QString format = QStringLiteral("yyyy.MM.dd.");
    const QString period = QStringLiteral("%1 - %2").arg(seen.ISZAK_TOL.toString(format), seen.ISZAK_IG.toString(format));
    if (!now)
        return QStringLiteral("(A(z) %1 időszak ÁFA-kimutatását a kérdés óta egy másik munkahelyen feloldották; %2.)")
            .arg(period, outcome);
    return QStringLiteral("(A(z) %1 időszak ÁFA-kimutatását a kérdés óta egy másik munkahelyen megváltoztatták: %2; %3.)")
        .arg(period, FinishedVatListChanges(seen, *now).join(QStringLiteral("; ")), outcome);
}

TVatListFinish FinishVatList(const TAFAListaParameter &p, const reports::TVatListRun &run,
                             mvdata::CompanyDatabase &db, QString *error, bool replaceFinal,
                             const std::optional<TKeszAFAListaRecord> &replacing,
                             std::optional<TKeszAFAListaRecord> *standing)
{
    // Copied first: the caller may hand the row it was told last as both.
    const std::optional<TKeszAFAListaRecord> expected = replacing;
    if (standing) standing->reset();
    if (!run.State.SettlementAccepted) return TVatListFinish::NotConfirmed;
    // The settlement's amounts are judged here as the dialog judges them, whoever handed them
    // (the dialog, a script, a reprint): a negative deduction or refund, or a deduction above
    // the claim carried in, registers nothing.
    TVatSettlement settlement;
    settlement.Amounts = run.State.Settlement;
    settlement.CarriedIn = run.State.CarriedIn;
    const qint64 unpaid = p.SZGYUJT ? UnpaidThousands(run.State.UnpaidVat) : 0;
    settlement.UnpaidSupplierInvoices = unpaid;
    if (const TVatSettlementRefusal refused = settlement.FilingRefusal(); !refused.ok()) {
        if (error) *error = refused.Message;
        return TVatListFinish::Failed;
    }
    // Registering writes the company's register (and a final list closes its vouchers): asked
    // before anything is read. An informative list the user may not register is only printed.
    if (const TChangeRefusal refusal = CompanyChangeRefusal(db, TDataChange::FinishVatReturn); refusal.refused()) {
        if (p.BEVTIP != 1) return TVatListFinish::PrintedOnly;
        ShowMessageNo(refusal.message, refusal.detail);
        return TVatListFinish::NotAllowed;
    }
    const QString path = FinishedVatListPath(FinishedVatListFileName(p.ISZAK_TOL, p.ISZAK_IG));
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("Nincs megnyitott cég.");
        return TVatListFinish::Failed;
    }
    if (p.BEVTIP == 1 && !p.NAPLOJEL.trimmed().isEmpty()) {
        if (error) *error = mv::MessageCatalogue::text(7043);
        return TVatListFinish::Failed;
    }
    const QString unpaidPath = p.SZGYUJT ? FinishedVatListPath(FiledUnpaidFileName(QFileInfo(path).fileName())) : QString();
    auto fail = [&](reports::TVatClosingResult result, const QString &locked) {
        if (result == reports::TVatClosingResult::Locked) {
            if (error) *error = QStringLiteral("(Bizonylat: %1)").arg(locked);
            return TVatListFinish::VoucherInEdit;
        }
        if (error) *error = db.lastError().text;
        return TVatListFinish::Failed;
    };
    TWriteOperation op(db, TDataChange::FinishVatReturn);
    if (!op.isActive()) {
        // Refused since the question above (the level, a read-only opening): said as such.
        if (error) *error = WriteFailureMessage(op.failure()).text();
        return TVatListFinish::Failed;
    }
    // A period's final list stands until it is released or knowingly replaced: an informative
    // list never takes its row or its copy (they share the copy's name). Read under the write
    // lock: another desk may have finished or replaced the period's final list since the
    // question, and then its row and closings stand and this desk is asked again.
    const std::optional<TKeszAFAListaRecord> final = FinalVatListOfPeriod(db, p.ISZAK_TOL, p.ISZAK_IG);
    if (final && p.BEVTIP != 1) return TVatListFinish::PrintedOnly;
    if (final && (!replaceFinal || (expected && !SameFinishedVatList(*final, *expected)))) {
        if (standing) *standing = *final;
        // The list asked about was replaced meanwhile: every column the answer rested on is
        // compared, and what changed is said with the question asked again.
        if (error)
            *error = expected && replaceFinal ? ChangedFinishedVatListText(*expected, *final, QStringLiteral("nem változott semmi"))
                                              : QString();
        return TVatListFinish::FinalExists;
    }
    // The copies are written once the register row stands: whatever stands in their place (a
    // link, a pipe, a folder) or in the folder's refuses the list before anything is written.
    if (!copyPlaceFree(path, error) || (p.SZGYUJT && !copyPlaceFree(unpaidPath, error))) return TVatListFinish::Failed;
    // A final list closes the vouchers it shows with the figures it shows: its lines are read
    // again under the write lock, and a voucher of the period changed, deleted or added on
    // another desk since the run stops the finish before anything is closed or registered.
    // The claim carried in is the one the settlement was made against: another desk may have
    // filed, replaced or released the return before this one since the run.
    // The return it came from as well: one released since, while an older one carries the same
    // figure, is a changed chain too.
    if (!run.UseSavedRows) {
        const std::optional<reports::TCarriedClaim> carriedNow = reports::LastCarriedClaim(db, p.ISZAK_TOL);
        const std::optional<qint64> amountNow = carriedNow ? std::optional(carriedNow->Amount) : std::nullopt;
        const bool sameReturn = !run.State.CarriedFrom || !carriedNow
                                || (carriedNow->From == run.State.CarriedFrom->From && carriedNow->To == run.State.CarriedFrom->To);
        if (amountNow != run.State.CarriedIn || !sameReturn) {
            const QString format = QStringLiteral("yyyy.MM.dd.");
            auto shown = [&](const std::optional<qint64> &v, const std::optional<reports::TCarriedClaim> &from) {
                if (!v) return QStringLiteral("nincs korábbi bevallás");
                if (!from) return QStringLiteral("%1 ezer Ft").arg(*v);
                return QStringLiteral("%1 ezer Ft a(z) %2 - %3 időszak bevallásából")
                    .arg(*v)
                    .arg(from->From.toString(format), from->To.toString(format));
            };
            if (error)
                *error = QStringLiteral("Az előző bevallásból áthozott követelés a lista készítése óta egy másik munkahelyen "
                                        "megváltozott (%1 helyett most %2). Semmi sem került rögzítésre; készítse el újra a "
                                        "listát.")
                             .arg(shown(run.State.CarriedIn, run.State.CarriedFrom), shown(amountNow, carriedNow));
            return TVatListFinish::Failed;
        }
    }
    if (p.BEVTIP == 1 && !run.UseSavedRows) {
        TListaData data;
        data.ListKind = reports::KindVatList;
        data.AFALista = p;
        reports::TListQueryResult again;
        QList<TVatListRow> now;
        const bool read = reports::RunListQuery(data, db, again) && again.ListaQ && reports::ReadVatListRows(*again.ListaQ, now);
        const QStringList changed = read ? ChangedLineKeys(vatListLines(run.Rows), vatListLines(now)) : QStringList();
        if (!read || !changed.isEmpty()) {
            if (error)
                *error = read ? QStringLiteral("Az ÁFA-lista bizonylatai a lista készítése óta egy másik munkahelyen megváltoztak "
                                               "(%1). Semmi sem került lezárásra; készítse el újra a listát.")
                                    .arg(changed.join(QStringLiteral(", ")))
                              : QStringLiteral("Az ÁFA-lista bizonylatai nem olvashatók újra (%1); semmi sem került lezárásra.")
                                    .arg(again.error);
            return TVatListFinish::Failed;
        }
    }
    if (p.BEVTIP == 1) {
        QString locked;
        // The vouchers the replaced list closed carry the new submission date, so the register
        // row and its vouchers keep agreeing.
        if (final) {
            const reports::TVatClosingResult r = reports::RestampVatClosing(
                db, final->ISZAKTIP, final->ISZAK_TOL, final->ISZAK_IG, final->BENYUJTDAT, p.BENYUJTDAT, &locked);
            if (r != reports::TVatClosingResult::Closed) return fail(r, locked);
        }
        const reports::TVatClosingResult r =
            reports::CloseVatVouchers(db, reports::ListedVouchers(run.Rows), p.BENYUJTDAT, &locked);
        if (r != reports::TVatClosingResult::Closed) return fail(r, locked);
    }
    // The row of the same period is written over; the EU listings' rows are not touched.
    mvdata::Table table(&db, QStringLiteral("KeszAFAListak"));
    bool ok = table.open();
    mvdata::Query same(&db);
    same.setSql(QStringLiteral("SELECT ISZAK_TOL, ISZAK_IG, FILENEV, AZONOSITO FROM %1 WHERE ISZAK_TOL=? AND ISZAK_IG=? "
                               "AND %2 ORDER BY rowid LIMIT 1")
                    .arg(registerTable(), QLatin1String(kindCondition(1))),
                {mv::dateToDbText(p.ISZAK_TOL), mv::dateToDbText(p.ISZAK_IG)});
    ok = ok && same.open();
    TKeszAFAListak record(&table);
    record.rec = FinishedVatListRecord(p, run.State.Settlement[7], run.State.Settlement[0]);
    record.rec.VISSZAIG = int32_t(run.State.Settlement[6]);
    record.rec.ATVBE = int32_t(settlement.ClaimIn());
    record.rec.ELSZAMOL = true;
    record.rec.KIFIZETLEN = int32_t(unpaid);
    record.rec.KIFTAROL = true;
    record.rec.MASKIV = VatListDigest(run.Rows);
    record.rec.KIFKIV = p.SZGYUJT ? UnpaidInvoicesDigest(run.State.Unpaid) : QString();
    record.rec.ATVFORRAS = settlement.CarriedIn ? ClaimFromEarlierReturn : ClaimTypedAsFirstReturn;
    if (settlement.CarriedIn && run.State.CarriedFrom) {
        record.rec.ATVTOL = run.State.CarriedFrom->From;
        record.rec.ATVIG = run.State.CarriedFrom->To;
    }
    if (ok && same.hasCurrentRow() && !same.eof())
        ok = table.locate(QStringLiteral("ISZAK_TOL;ISZAK_IG;FILENEV;AZONOSITO"),
                          {same.value(0), same.value(1), same.value(2), same.value(3)})
             && table.edit() && record.Write(true);
    else if (ok)
        ok = record.Write(false);
    if (!ok || !op.commit()) {
        if (error) *error = table.lastError().text.isEmpty() ? db.lastError().text : table.lastError().text;
        return TVatListFinish::Failed;
    }
    // The copy only once the closing stands: a failed closing never leaves a copy behind. The
    // unpaid supplier invoices the settlement took go beside it, so a reprint lists them as
    // filed.
    QString why;
    if (p.SZGYUJT && !SaveUnpaidInvoices(unpaidPath, run.State.Unpaid, &why)) {
        if (error) *error = QStringLiteral("Az ÁFA lista másolata nem írható: %1").arg(why);
        return TVatListFinish::Failed;
    }
    if (!SaveVatListRows(path, run.Rows, &why)) {
        if (error) *error = QStringLiteral("Az ÁFA lista másolata nem írható: %1").arg(why);
        return TVatListFinish::Failed;
    }
    return TVatListFinish::Registered;
}

TVatListFinish FinishVatListWithSubmission(const TAFAListaParameter &p, const reports::TVatListRun &run,
                                           mvdata::CompanyDatabase &db, const TCegAdatRecord &company,
                                           bool replaceFinal, QString *error, TSubmissionResult *written,
                                           const QString &mapPath,
                                           const std::optional<TKeszAFAListaRecord> &replacing,
                                           std::optional<TKeszAFAListaRecord> *standing)
{
    if (written) *written = {};
    if (!run.State.SettlementAccepted) return TVatListFinish::NotConfirmed;
    TSubmissionDraft draft;
    const bool submit = SubmissionAsked(p);
    if (submit && !PrepareVatReturnSubmission(SubmissionRows(run.State.ReturnRows), p, company, draft, error, mapPath))
        return TVatListFinish::SubmissionRefused;
    const TVatListFinish finish = FinishVatList(p, run, db, error, replaceFinal, replacing, standing);
    if (finish == TVatListFinish::Registered && submit) {
        const TSubmissionResult r = WriteSubmissionDraft(draft);
        if (written) *written = r;
    }
    return finish;
}

QVector<TVatReturnRow> SubmissionRows(const QList<reports::TAFASor> &rows)
{
    // The file numbers the rows by their position in the order of their codes, whatever order
    // the summary prints its sections in.
    QList<reports::TAFASor> byCode = rows;
    std::stable_sort(byCode.begin(), byCode.end(), [](const reports::TAFASor &a, const reports::TAFASor &b) {
        return a.Row.toUtf8() < b.Row.toUtf8();
    });
    QVector<TVatReturnRow> out;
    for (const reports::TAFASor &r : byCode) out.append({r.Row, r.Net, r.Vat});
    return out;
}

QList<TKeszAFAListaRecord> FinishedVatLists(mvdata::CompanyDatabase &db, int kind)
{
    QList<TKeszAFAListaRecord> out;
    mvdata::Query q(&db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY ISZAK_TOL, ISZAK_IG, rowid")
                 .arg(registerTable(), QLatin1String(kindCondition(kind))));
    if (!q.open()) return out;
    TKeszAFAListak record(&q);
    for (q.first(); q.hasCurrentRow() && !q.eof(); q.next())
        if (record.Read()) out.append(record.rec);
    return out;
}

QString PeriodKindText(int value)
{
    return value == 0 ? QStringLiteral("Teljesítés dátum") : value == 1 ? QStringLiteral("Áfa dátum") : QString::number(value);
}

QString ReturnKindText(int value)
{
    return value == 0 ? QStringLiteral("Normál") : value == 1 ? QStringLiteral("Önrevíziós") : QString::number(value);
}

QString ReturnTypeText(int value)
{
    return value == 0 ? QStringLiteral("Tájékoztató") : value == 1 ? QStringLiteral("Végleges") : QString::number(value);
}

QString ClaimSourceText(int value)
{
    switch (value) {
    case ClaimFromEarlierReturn: return QStringLiteral("előző bevallásból");
    case ClaimTypedAsFirstReturn: return QStringLiteral("első bevallásként megadva");
    case 0: return QStringLiteral("nincs nyilvántartva");
    default: return QString::number(value);
    }
}

namespace {

// The other final lists that hold (by their period and date kind) a voucher the release of
// `row` would re-open: closed on its submission date and dated in its period.
QList<TKeszAFAListaRecord> finalListsSharingVouchers(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &row)
{
    QList<TKeszAFAListaRecord> out;
    if (row.BEVTIP != 1 || mv::isNullDate(row.BENYUJTDAT)) return out;
    auto dateColumn = [](int kind) { return kind == 1 ? QLatin1String("AFADATUM") : QLatin1String("TELJESKELT"); };
    for (const TKeszAFAListaRecord &other : FinishedVatLists(db, 1)) {
        if (other.BEVTIP != 1 || other.FILENEV.trimmed() == row.FILENEV.trimmed()) continue;
        if (other.ISZAK_TOL > row.ISZAK_IG || other.ISZAK_IG < row.ISZAK_TOL) continue;
        const QString sql = QStringLiteral(
            "SELECT count(*) FROM %1 AS B WHERE B.AFAZARAS=? "
            "AND EXISTS (SELECT 1 FROM %2 AS BA WHERE BA.EV=B.EV AND BA.NAPLOJEL=B.NAPLOJEL AND BA.BIZONYSZAM=B.BIZONYSZAM "
            "AND BA.%3>=? AND BA.%3<=?) "
            "AND EXISTS (SELECT 1 FROM %2 AS BA WHERE BA.EV=B.EV AND BA.NAPLOJEL=B.NAPLOJEL AND BA.BIZONYSZAM=B.BIZONYSZAM "
            "AND BA.%4>=? AND BA.%4<=?)")
                                .arg(reports::Table("BizonylatFej"), reports::Table("BizonylatAFAK"), dateColumn(row.ISZAKTIP),
                                     dateColumn(other.ISZAKTIP));
        const qint64 shared = db.scalar(sql, {mv::dateToDbText(row.BENYUJTDAT), mv::dateToDbText(row.ISZAK_TOL),
                                              mv::dateToDbText(row.ISZAK_IG), mv::dateToDbText(other.ISZAK_TOL),
                                              mv::dateToDbText(other.ISZAK_IG)})
                                  .toLongLong();
        if (shared > 0) out << other;
    }
    return out;
}

} // namespace

std::optional<TKeszAFAListaRecord> CoveringFinalVatList(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &row)
{
    // A list submitted the same day closed the shared vouchers with its own date too: they stay
    // closed under it (the release leaves them), so only a list of another day covers the row.
    for (const TKeszAFAListaRecord &other : finalListsSharingVouchers(db, row))
        if (other.BENYUJTDAT != row.BENYUJTDAT) return other;
    return std::nullopt;
}

QString CoveredReleaseText(const TKeszAFAListaRecord &row, const TKeszAFAListaRecord &covering)
{
    const QString format = QStringLiteral("yyyy.MM.dd.");
    return QStringLiteral("A(z) %1 - %2 időszak ÁFA-kimutatásának zárása nem oldható fel: bizonylatait a(z) %3 - %4 időszak "
                          "végleges ÁFA-kimutatása is tartalmazza %5. Előbb azt kell feloldani!")
        .arg(row.ISZAK_TOL.toString(format), row.ISZAK_IG.toString(format), covering.ISZAK_TOL.toString(format),
             covering.ISZAK_IG.toString(format), FinalVatListText(covering));
}

namespace {

// The register row of `seen`'s copy as it stands now, with its row number; none when the row
// is gone.
std::optional<std::pair<qint64, TKeszAFAListaRecord>> standingRegisterRow(mvdata::CompanyDatabase &db,
                                                                          const TKeszAFAListaRecord &seen)
{
    mvdata::Query q(&db);
    q.setSql(QStringLiteral("SELECT rowid AS MV_ROWNO, * FROM %1 WHERE FILENEV=? AND %2 ORDER BY rowid")
                 .arg(registerTable(), QLatin1String(kindCondition(1))),
             {seen.FILENEV});
    if (!q.open()) return std::nullopt;
    std::optional<std::pair<qint64, TKeszAFAListaRecord>> first;
    TKeszAFAListak record(&q);
    for (q.first(); q.hasCurrentRow() && !q.eof(); q.next()) {
        if (!record.Read()) continue;
        std::pair<qint64, TKeszAFAListaRecord> row{q.value(QStringLiteral("MV_ROWNO")).toLongLong(), record.rec};
        if (SameFinishedVatList(row.second, seen)) return row;
        if (!first) first = row;
    }
    return first;
}

} // namespace

TVatListRelease ReleaseFinishedVatList(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &row, QString *error)
{
    if (RefuseCompanyChange(db, TDataChange::ReleaseVatReturn)) return TVatListRelease::NotAllowed;
    // A voucher another final list holds is not re-opened under it: that list stays final.
    if (const std::optional<TKeszAFAListaRecord> covering = CoveringFinalVatList(db, row)) {
        if (error) *error = CoveredReleaseText(row, *covering);
        return TVatListRelease::Covered;
    }
    // The copy is set aside inside the write and removed once the row's deletion committed, so
    // a copy another desk writes for the period afterwards is never the one removed.
    const QString path = FinishedVatListPath(row.FILENEV);
    const QString aside = path.isEmpty() ? QString() : path + QStringLiteral(".feloldott");
    bool setAside = false;
    // The unpaid supplier invoices kept beside it go with it.
    const QString unpaid = row.FILENEV.trimmed().isEmpty() ? QString() : FinishedVatListPath(FiledUnpaidFileName(row.FILENEV));
    const QString unpaidAside = unpaid.isEmpty() ? QString() : unpaid + QStringLiteral(".feloldott");
    bool unpaidSetAside = false;
    // The vouchers the row closed and the row itself go in one transaction, refused whole while
    // a voucher is in edit; the copy only once its row is gone. An informative row closed
    // nothing, so it re-opens nothing.
    {
        TWriteOperation op(db, TDataChange::ReleaseVatReturn);
        if (!op.isActive()) {
            if (error) *error = WriteFailureMessage(op.failure()).text();
            return TVatListRelease::Failed;
        }
        // Read again under the write lock: the row the user was asked about must stand as it was
        // seen (another desk may have released or replaced it), and no final list finished
        // meanwhile may hold its vouchers.
        const auto standing = standingRegisterRow(db, row);
        if (!standing || !SameFinishedVatList(standing->second, row)) {
            if (error)
                *error = ChangedFinishedVatListText(row, standing ? std::optional(standing->second) : std::nullopt,
                                                    QStringLiteral("nem változott semmi"));
            return TVatListRelease::Changed;
        }
        if (const std::optional<TKeszAFAListaRecord> covering = CoveringFinalVatList(db, row)) {
            if (error) *error = CoveredReleaseText(row, *covering);
            return TVatListRelease::Covered;
        }
        if (row.BEVTIP == 1 && !mv::isNullDate(row.BENYUJTDAT)) {
            QString locked;
            // The vouchers a final list of the same day also holds stay closed under that list.
            QList<reports::TVatPeriod> kept;
            for (const TKeszAFAListaRecord &other : finalListsSharingVouchers(db, row))
                kept.append({other.ISZAKTIP, other.ISZAK_TOL, other.ISZAK_IG});
            switch (reports::RestampVatClosing(db, row.ISZAKTIP, row.ISZAK_TOL, row.ISZAK_IG, row.BENYUJTDAT,
                                               mv::nullDate(), &locked, kept)) {
            case reports::TVatClosingResult::Closed: break;
            case reports::TVatClosingResult::Locked:
                if (error) *error = QStringLiteral("(Bizonylat: %1)").arg(locked);
                return TVatListRelease::VoucherInEdit;
            case reports::TVatClosingResult::Failed:
                if (error) *error = db.lastError().text;
                return TVatListRelease::Failed;
            }
        }
        if (!db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(registerTable()), {standing->first})) {
            if (error) *error = db.lastError().text;
            return TVatListRelease::Failed;
        }
        // Through the folder's handle: the entry at the copy's name is moved as itself, and
        // nothing standing at the set-aside name is replaced.
        if (!aside.isEmpty() && mv::entryKind(path) != mv::EntryKind::Missing) {
            QString why;
            if (!mv::removePath(aside, &why) || !mv::renamePath(path, aside, &why, false)) {
                if (error) *error = QStringLiteral("A mentett állomány nem törölhető: %1 (%2)").arg(row.FILENEV, why);
                return TVatListRelease::Failed;
            }
            setAside = true;
        }
        if (!unpaidAside.isEmpty() && mv::entryKind(unpaid) != mv::EntryKind::Missing) {
            QString why;
            if (!mv::removePath(unpaidAside, &why) || !mv::renamePath(unpaid, unpaidAside, &why, false)) {
                if (setAside) mv::renamePath(aside, path, nullptr, false);
                if (error)
                    *error = QStringLiteral("A mentett állomány nem törölhető: %1 (%2)").arg(FiledUnpaidFileName(row.FILENEV), why);
                return TVatListRelease::Failed;
            }
            unpaidSetAside = true;
        }
        if (!op.commit()) {
            if (setAside) mv::renamePath(aside, path, nullptr, false);
            if (unpaidSetAside) mv::renamePath(unpaidAside, unpaid, nullptr, false);
            if (error) *error = db.lastError().text;
            return TVatListRelease::Failed;
        }
    }
    if (TDGear *gear = DGear(); gear && gear->isOpen() && gear->DB_KeszAFAListak.isActive())
        gear->DB_KeszAFAListak.refresh();
    if (QString why; unpaidSetAside && !mv::removePath(unpaidAside, &why)) {
        if (error) *error = QStringLiteral("A mentett állomány nem törölhető: %1 (%2)").arg(FiledUnpaidFileName(row.FILENEV), why);
        return TVatListRelease::Failed;
    }
    if (QString why; setAside && !mv::removePath(aside, &why)) {
        if (error) *error = QStringLiteral("A mentett állomány nem törölhető: %1 (%2)").arg(row.FILENEV, why);
        return TVatListRelease::Failed;
    }
    return TVatListRelease::Released;
}

QString FiledChainNotice(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &row)
{
    const QString format = QStringLiteral("yyyy.MM.dd.");
    const QString period = QStringLiteral("%1 - %2").arg(row.ISZAK_TOL.toString(format), row.ISZAK_IG.toString(format));
    // The return before it: the row whose carried claim a return of this period takes in.
    mvdata::Query q(&db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE ISZAK_IG<? AND %2 ORDER BY ISZAK_IG DESC LIMIT 1")
                 .arg(registerTable(), QLatin1String(kindCondition(1))),
             {mv::dateToDbText(row.ISZAK_TOL)});
    std::optional<TKeszAFAListaRecord> before;
    if (!q.open())
        return QStringLiteral("A(z) %1 időszak bevallása előtti bevallások nem olvashatók (%2), ezért nem ellenőrizhető, hogy "
                              "az áthozott követelés azóta változott-e.")
            .arg(period, q.lastError().text);
    if (q.hasCurrentRow() && !q.eof()) {
        TKeszAFAListak record(&q);
        if (record.Read()) before = record.rec;
    }
    const QString beforeText =
        before ? QStringLiteral("az előző nyilvántartott bevallás, a(z) %1 - %2 időszaké %3, most %4 ezer Ft követelést visz át")
                     .arg(before->ISZAK_TOL.toString(format), before->ISZAK_IG.toString(format), FinalVatListText(*before))
                     .arg(before->ATVKOV)
               : QStringLiteral("a nyilvántartásban most nincs előző bevallás, amely követelést vinne át");
    const QString asFiled = QStringLiteral(" A bevallások láncolata a benyújtás óta megváltozott; az újranyomtatás a "
                                           "bevallás benyújtott adatait mutatja.");
    if (row.ELSZAMOL) {
        // The claim it took in is kept with it (never below the deduction filed), and where it
        // came from: one taken from an earlier return must still be what the return before it
        // carries; one typed by a first return stands while no return before it carries
        // another. Rows written before the source was kept tell it only by a claim above the
        // deduction (without an earlier return the deduction typed was the claim).
        // A row that kept the period of the return its claim came from holds the return before
        // it to that period as well: a return released while an older one carries the same
        // figure changed the chain.
        const qint64 claimIn = std::max(row.ATVBE, row.BEVOSSZ);
        const bool fromEarlier = row.ATVFORRAS == ClaimFromEarlierReturn
                                 || (row.ATVFORRAS != ClaimTypedAsFirstReturn && row.ATVBE > row.BEVOSSZ);
        const bool sourceKept = fromEarlier && !mv::isNullDate(row.ATVIG);
        const bool sameSource =
            !sourceKept || (before && before->ISZAK_TOL == row.ATVTOL && before->ISZAK_IG == row.ATVIG);
        if (before ? before->ATVKOV == claimIn && sameSource : !fromEarlier) return QString();
        // Said as it was filed: a claim typed by a first return was never carried from one, and
        // an older row that does not show its source is named by its figure alone.
        const QString claimText =
            sourceKept ? QStringLiteral("a(z) %2 - %3 időszak bevallásából áthozott %1 ezer Ft követeléssel")
                             .arg(claimIn)
                             .arg(row.ATVTOL.toString(format), row.ATVIG.toString(format))
            : fromEarlier ? QStringLiteral("%1 ezer Ft előző bevallásból áthozott követeléssel").arg(claimIn)
            : row.ATVFORRAS == ClaimTypedAsFirstReturn
                ? QStringLiteral("első bevallásként megadott %1 ezer Ft követeléssel").arg(claimIn)
                : QStringLiteral("%1 ezer Ft követeléssel").arg(claimIn);
        return QStringLiteral("A(z) %1 időszak bevallása %2 készült; %3.").arg(period, claimText, beforeText) + asFiled;
    }
    if (row.BEVOSSZ != 0) {
        // A row of the older register kept its deduction but not the claim it came from: a
        // deduction above what the return before carries now rests on a claim that changed.
        if (before && before->ATVKOV >= row.BEVOSSZ) return QString();
        return QStringLiteral("A(z) %1 időszak bevallása %2 ezer Ft levonással készült; %3.")
                   .arg(period)
                   .arg(row.BEVOSSZ)
                   .arg(beforeText)
               + asFiled;
    }
    // The older register kept no deduction: it is worked out from what the return before carries
    // now, which says nothing of what it carried then when that one was registered afterwards.
    if (!before || before->GEPDAT <= row.GEPDAT) return QString();
    return QStringLiteral("A(z) %1 időszak bevallásának sora nem őrizte meg a levonást, ezért az újranyomtatás azt az előző "
                          "bevallás most átvitt követeléséből számítja; %2, de az a bevallás e bevallás után (%3) került "
                          "nyilvántartásba, így a levonás eltérhet a benyújtottól.")
        .arg(period, beforeText, before->GEPDAT.toString(format));
}

TFiledReprint PrepareFiledReprint(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &seen, reports::TVatListRun &run,
                                  QString *error, QStringList *notices)
{
    if (notices) notices->clear();
    // The row must stand as the user picked it: another desk may have released it or filed the
    // return again with other figures or other kept files since the register was read.
    auto changed = [&] {
        const auto standing = standingRegisterRow(db, seen);
        if (standing && SameFinishedVatList(standing->second, seen)) return false;
        if (error)
            *error = ChangedFinishedVatListText(seen, standing ? std::optional(standing->second) : std::nullopt,
                                                QStringLiteral("nem készült újranyomtatás"));
        return true;
    };
    if (changed()) return TFiledReprint::Changed;
    QString why;
    const QString path = FinishedVatListPath(seen.FILENEV);
    if (path.isEmpty() || !LoadVatListRows(path, run.Rows, &why, seen.MASKIV)) {
        // Filed again between the two readings: the copy is the new return's.
        if (changed()) return TFiledReprint::Changed;
        if (error) {
            // Nothing at the copy's place is said as missing, naming the folder when that is gone.
            const bool inFolder = mv::entryKind(QDir::cleanPath(FinishedVatListFolder())) == mv::EntryKind::Folder;
            *error = path.isEmpty() || mv::entryKind(path) == mv::EntryKind::Missing
                         ? QStringLiteral("Hiányzik a mentett állomány! [%1]")
                               .arg(inFolder ? seen.FILENEV.trimmed() : progfiles::VatStatementsFolder + seen.FILENEV.trimmed())
                         : why;
        }
        return TFiledReprint::Failed;
    }
    run.UseSavedRows = true;
    QString notice;
    if (!TakeFiledSettlement(run, seen, &why, &notice)) {
        if (changed()) return TFiledReprint::Changed;
        if (error) *error = why;
        return TFiledReprint::Failed;
    }
    if (notices) {
        if (!notice.isEmpty()) *notices << notice;
        if (const QString chain = FiledChainNotice(db, seen); !chain.isEmpty()) *notices << chain;
    }
    return TFiledReprint::Ready;
}

} // namespace periodend
