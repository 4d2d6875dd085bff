#include "periodend/submissionfile.h"

#include "data/cegadatok.h"
#include "platform/codepage.h"
#include "platform/inifile.h"
#include "platform/savefile.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/programfiles.h"
#include "platform/userfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace periodend {

namespace {

QString ymd(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(); }

QString missingSection(const QString &section)
{
    return QStringLiteral("A feladás mezőtáblájában (%1) nincs \"%2\" szakasz, az átadó állomány nem készült el.")
        .arg(progfiles::SubmissionMappingFile, section);
}

// The form identifier of a section; a map that lacks it makes no file (never an empty
// "$ny_azon=").
bool formIdOf(const IniFile &map, const QString &section, QString &id, QString *error)
{
    id = map.readString(section, QStringLiteral("NyAzon")).trimmed();
    if (!id.isEmpty()) return true;
    if (error)
        *error = QStringLiteral("A feladás mezőtáblájában (%1) a(z) \"%2\" szakasz nem adja meg a nyomtatvány "
                                "azonosítóját (NyAzon), az átadó állomány nem készült el.")
                     .arg(progfiles::SubmissionMappingFile, section);
    return false;
}

// The five header lines before the field lines.
QStringList withHeader(const QString &formLine, const QString &info, const QString &formId, const QStringList &fields)
{
    QStringList out;
    out << QStringLiteral("$ny_azon=") + formId
        << QStringLiteral("$sorok_száma=") + QString::number(fields.size() + 5)
        << QStringLiteral("$d_lapok_száma=1") << formLine << info;
    out += fields;
    return out;
}

// The company keys both forms share.
void companyFields(TSubmissionFields &f, const IniFile &map, const QString &section, const TCegAdatRecord &c,
                   const TAFAListaParameter &p)
{
    auto code = [&](const char *key) { return map.readString(section, QString::fromLatin1(key)); };
    f.Set(code("Nev"), c.Nev);
    f.Set(code("IrSzam"), c.Irsz);
    f.Set(code("Varos"), c.Varos);
    f.Set(code("Cim"), c.Cim);
    f.Set(code("UgyTel"), c.UgyintTelefon);
    f.Set(code("UgyNev"), c.Ugyintezo);
    f.Set(code("KezdoDat"), ymd(p.ISZAK_TOL));
    f.Set(code("VegDat"), ymd(p.ISZAK_IG));
}

TSubmissionResult write(const QStringList &lines, const QString &folder, const QString &fileName)
{
    TSubmissionResult r;
    QString text;
    for (const QString &l : lines) text += l + QStringLiteral("\r\n");
    const QString path = QDir(folder).filePath(fileName);
    mv::SaveFile file(path);
    const QByteArray bytes = mv::encodeText(text, mv::TextCodec::Windows1250);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        r.Error = QStringLiteral("Az átadó állomány (%1) nem írható: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return r;
    }
    r.Written = true;
    r.FileName = path;
    return r;
}

// The checks every writer makes before it builds its lines: a folder that exists, a field map.
bool prepare(const TAFAListaParameter &p, const TCegAdatRecord &c, const QString &mapPath, IniFile &map,
             QString &folder, TSubmissionResult &r)
{
    folder = p.ATADASUTVONAL.trimmed();
    while (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/'))) folder.chop(1);
    if (folder.isEmpty()) {
        r.Error = QStringLiteral("Nincs megadva az átadó állomány mappája.");
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        r.Error = QStringLiteral("Az átadó állomány mappája (%1) nem létezik.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (c.AdoSzam.trimmed().isEmpty()) {
        r.Error = mv::MessageCatalogue::text(8003) + QStringLiteral(" Az átadó állomány nem készült el.");
        return false;
    }
    const QString path = mapPath.isEmpty() ? SubmissionMapPath() : mapPath;
    if (!QFileInfo(path).isFile() || !map.load(path)) {
        r.Error = QStringLiteral("Hiányzik a feladás mezőtáblája (%1), az átadó állomány nem készült el.")
                      .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace

void TSubmissionFields::Set(const QString &code, const QString &value)
{
    if (code.isEmpty() || value.isEmpty()) return;
    const qsizetype at = m_codes.indexOf(code);
    if (at >= 0) {
        m_values[at] = value;
        return;
    }
    m_codes << code;
    m_values << value;
}

QStringList TSubmissionFields::Lines() const
{
    QStringList out;
    for (qsizetype i = 0; i < m_codes.size(); ++i) out << m_codes[i] + u'=' + m_values[i];
    return out;
}

QString SubmissionMapPath()
{
    return DataRootPath() + progfiles::CommonTablesFolder + progfiles::SubmissionMappingFile;
}

QString SubmissionFileName(const QString &formId, const QString &taxNumber)
{
    return formId + u'_' + taxNumber.trimmed() + QStringLiteral(".imp");
}

QString CommunityTaxDigits(const QString &euTaxNumber)
{
    QString rest = euTaxNumber.trimmed().mid(2);
    rest.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z]")));
    return rest.left(8);
}

bool VatReturnSubmissionLines(const QVector<TVatReturnRow> &rows, const TAFAListaParameter &p,
                              const TCegAdatRecord &c, const IniFile &map, QStringList &lines, QString *error)
{
    const QString section = p.EU2004 ? QStringLiteral("2004EU") : QString::number(p.EV);
    if (!map.sectionExists(section)) {
        if (error) *error = missingSection(section);
        return false;
    }
    QString formId;
    if (!formIdOf(map, section, formId, error)) return false;
    auto code = [&](const QString &key) { return map.readString(section, key); };
    TSubmissionFields f;
    const int month = p.ISZAK_TOL.month();
    switch (c.AFAGyakorisag) {
    case 0:
        f.Set(code(QStringLiteral("Havi")), QStringLiteral("X"));
        f.Set(code(QStringLiteral("Honap")), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
        break;
    case 1:
        f.Set(code(QStringLiteral("NegyedEves")), QStringLiteral("X"));
        f.Set(code(QStringLiteral("NegyedEv")), QString::number((month - 1) / 3 + 1));
        break;
    case 2: f.Set(code(QStringLiteral("Eves")), QStringLiteral("X")); break;
    default: break;
    }
    f.Set(code(QStringLiteral("AdoSzam")), c.AdoSzam);
    companyFields(f, map, section, c, p);
    // The bank name and account sit before the submission date on the form.
    const QString account = c.BankSzla[0];
    f.Set(code(QStringLiteral("BankSzamla1")), account.left(8));
    f.Set(code(QStringLiteral("BankSzamla2")), account.mid(8, 16));
    f.Set(code(QStringLiteral("BankNev")), c.Bank[0]);
    f.Set(code(QStringLiteral("BenyujtDat")), ymd(p.BENYUJTDAT));
    const int mapped = map.readInteger(section, QStringLiteral("Sorok"));
    for (int n = 1; n <= rows.size() && n <= mapped; ++n) {
        const TVatReturnRow &row = rows[n - 1];
        if (row.Code.startsWith(u'E') || row.Code.startsWith(u'F')) continue;
        const QString b = code(QStringLiteral("B%1").arg(n)), d = code(QStringLiteral("D%1").arg(n));
        if (b != QLatin1String("0") && row.Amount1 != 0) f.Set(b, QString::number(row.Amount1));
        if (d != QLatin1String("0") && row.Amount2 != 0) f.Set(d, QString::number(row.Amount2));
    }
    lines = withHeader(QStringLiteral("$d_lap1=04,1"), QStringLiteral("$info=ÁFA Feladás  -  Vantorp Kft."), formId,
                       f.Lines());
    return true;
}

bool EuListingSubmissionLines(const QVector<TEuReturnRow> &rows, int which, const TEuRowSet &set,
                              const TAFAListaParameter &p, const TCegAdatRecord &c, const IniFile &map,
                              QStringList &lines, QString *error)
{
    const QString section = EuFormId(which);
    if (!map.sectionExists(section)) {
        if (error) *error = missingSection(section);
        return false;
    }
    const QStringList noNumber = PartnersWithoutEuTaxNumber(rows);
    if (!noNumber.isEmpty()) {
        if (error)
            *error = QStringLiteral("Az alábbi partnereknek nincs közösségi adószáma, az átadó állomány nem készült el: %1")
                         .arg(noNumber.join(QStringLiteral(", ")));
        return false;
    }
    QString formId;
    if (!formIdOf(map, section, formId, error)) return false;
    auto code = [&](const QString &key) { return map.readString(section, key); };
    TSubmissionFields f;
    f.Set(code(QStringLiteral("KozAdoSzam")), CommunityTaxDigits(c.EUAdoSzam));
    companyFields(f, map, section, c, p);
    f.Set(code(QStringLiteral("BenyujtDat")), ymd(p.BENYUJTDAT));
    int page = 1, line = 0;
    for (const TEuReturnRow &r : rows) {
        if ((line + 1) % 25 == 0) {
            ++page;
            line = 0;
        }
        ++line;
        auto field = [&](const char *letter) {
            const QString c = code(QString::fromLatin1(letter) + QString::number(line));
            return c.isEmpty() ? c : c + QStringLiteral("[%1]").arg(page);
        };
        const QString number = r.EUADOSZAM.trimmed();
        f.Set(field("A"), number.left(2));
        f.Set(field("B"), number.mid(2, 15));
        f.Set(field("C"), QString::number(r.EZEROSSZEG.wholePart()));
        if (IsEuIntermediaryRow(set, r.AFASOR)) f.Set(field("D"), QStringLiteral("X"));
    }
    lines = withHeader(QStringLiteral("$d_lap1=01,%1").arg(page), QStringLiteral("$info=0460/0461 Feladás  -  Vantorp Kft."),
                       formId, f.Lines());
    return true;
}

bool SubmissionAsked(const TAFAListaParameter &p) { return p.ATADAS || !p.ATADASUTVONAL.trimmed().isEmpty(); }

bool PrepareVatReturnSubmission(const QVector<TVatReturnRow> &rows, const TAFAListaParameter &p,
                                const TCegAdatRecord &c, TSubmissionDraft &draft, QString *error,
                                const QString &mapPath)
{
    TSubmissionResult r;
    IniFile map;
    draft = {};
    if (!prepare(p, c, mapPath, map, draft.Folder, r)
        || !VatReturnSubmissionLines(rows, p, c, map, draft.Lines, &r.Error)) {
        if (error) *error = r.Error;
        draft = {};
        return false;
    }
    draft.FileName = SubmissionFileName(QStringLiteral("0465"), c.AdoSzam);
    return true;
}

TSubmissionResult WriteSubmissionDraft(const TSubmissionDraft &draft)
{
    return write(draft.Lines, draft.Folder, draft.FileName);
}

TSubmissionResult WriteVatReturnSubmission(const QVector<TVatReturnRow> &rows, const TAFAListaParameter &p,
                                           const TCegAdatRecord &c, const QString &mapPath)
{
    TSubmissionDraft draft;
    TSubmissionResult r;
    if (!PrepareVatReturnSubmission(rows, p, c, draft, &r.Error, mapPath)) return r;
    return WriteSubmissionDraft(draft);
}

TSubmissionResult WriteEuListingSubmission(const QVector<TEuReturnRow> &rows, int which, const TEuRowSet &set,
                                           const TAFAListaParameter &p, const TCegAdatRecord &c,
                                           const QString &mapPath)
{
    TSubmissionResult r;
    IniFile map;
    QString folder;
    if (!prepare(p, c, mapPath, map, folder, r)) return r;
    QStringList lines;
    if (!EuListingSubmissionLines(rows, which, set, p, c, map, lines, &r.Error)) return r;
    return write(lines, folder, SubmissionFileName(EuFormId(which), c.AdoSzam));
}

} // namespace periodend
