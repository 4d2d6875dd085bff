#include "data/cegadatok.h"
#include "data/writeoperation.h"
#include "platform/userfile.h"
#include "platform/inifile.h"
#include "shell/appcontext.h"
#include "shell/inirecord.h"
#include "shell/messages.h"
#include "shell/programfiles.h"

#include <QDir>
#include <QSet>
#include <QFileInfo>

namespace {

const QString AlapAdat = QStringLiteral("AlapAdat");
const QString BejegyzesSection = QStringLiteral("Bejegyzes");
const QString Szamok = QStringLiteral("Szamok");
const QString Mukodes = QStringLiteral("Mukodes");
const QString Karbantartas = QStringLiteral("Karbantartas");
const QString Zarlat = QStringLiteral("ZARLAT");
const QString AdatVerzioKey = QStringLiteral("AdatVerzio");
const QString AdatBuildKey = QStringLiteral("AdatBuild");

QString withSeparator(QString folder)
{
    folder.replace(u'\\', u'/');
    folder += u'/';
    while (folder.contains(QStringLiteral("//"))) folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    return folder;
}

} // namespace

template <class V> void TCegAdatRecord::fields(V &v)
{
    v(IniKey{AlapAdat, QStringLiteral("Nev"), 30}, Nev);
    v(IniKey{AlapAdat, QStringLiteral("NevHosszu"), 120}, NevHosszu);
    v(IniKey{AlapAdat, QStringLiteral("Irsz"), 7}, Irsz);
    v(IniKey{AlapAdat, QStringLiteral("Varos"), 30}, Varos);
    v(IniKey{AlapAdat, QStringLiteral("Cim"), 40}, Cim);
    v(IniKey{AlapAdat, QStringLiteral("Telefon1"), 20}, Telefon1);
    v(IniKey{AlapAdat, QStringLiteral("Telefon2"), 20}, Telefon2);
    v(IniKey{AlapAdat, QStringLiteral("EMail"), 35}, EMail);
    v(IniKey{AlapAdat, QStringLiteral("PostaNev"), 30}, PostaNev);
    v(IniKey{AlapAdat, QStringLiteral("PostaIrsz"), 7}, PostaIrsz);
    v(IniKey{AlapAdat, QStringLiteral("PostaVaros"), 30}, PostaVaros);
    v(IniKey{AlapAdat, QStringLiteral("PostaCim"), 40}, PostaCim);
    v(IniKey{BejegyzesSection, QStringLiteral("Alakulas")}, Alakulas);
    v(IniKey{BejegyzesSection, QStringLiteral("Bejegyzes")}, Bejegyzes);
    v(IniKey{BejegyzesSection, QStringLiteral("Megszunes")}, Megszunes);
    v(IniKey{BejegyzesSection, QStringLiteral("CegJegyzekSzam"), 12}, CegJegyzekSzam);
    for (size_t i = 0; i < TEAOR.size(); ++i) v(IniKey{BejegyzesSection, QStringLiteral("TEAOR%1").arg(i + 1), 8}, TEAOR[i]);
    v(IniKey{BejegyzesSection, QStringLiteral("Kamara"), 30}, Kamara);
    v(IniKey{BejegyzesSection, QStringLiteral("KamaraSzam"), 10}, KamaraSzam);
    v(IniKey{BejegyzesSection, QStringLiteral("EVAKezdet")}, EVAKezdet);
    v(IniKey{BejegyzesSection, QStringLiteral("EVAVege")}, EVAVege);
    v(IniKey{BejegyzesSection, QStringLiteral("Ugyvezeto"), 50}, Ugyvezeto);
    v(IniKey{BejegyzesSection, QStringLiteral("Ugyintezo"), 50}, Ugyintezo);
    v(IniKey{BejegyzesSection, QStringLiteral("UgyvezTelefon"), 20}, UgyvezTelefon);
    v(IniKey{BejegyzesSection, QStringLiteral("UgyintTelefon"), 20}, UgyintTelefon);
    v(IniKey{Szamok, QStringLiteral("AdoSzam"), 11}, AdoSzam);
    v(IniKey{Szamok, QStringLiteral("EUAdoSzam"), 17}, EUAdoSzam);
    for (size_t i = 0; i < Bank.size(); ++i) {
        v(IniKey{Szamok, QStringLiteral("Bank%1").arg(i + 1), 30}, Bank[i]);
        v(IniKey{Szamok, QStringLiteral("BankSzla%1").arg(i + 1), 24}, BankSzla[i]);
    }
    v(IniKey{Szamok, QStringLiteral("KSHSzam"), 20}, KSHSzam);
    v(IniKey{Szamok, QStringLiteral("TBTorzs"), 10}, TBTorzs);
    v(IniKey{Szamok, QStringLiteral("OnkormSzla"), 10}, OnkormSzla);
    v(IniKey{Mukodes, QStringLiteral("PartnerAutomata")}, PartnerAutomata);
    v(IniKey{Mukodes, QStringLiteral("PartnerJel"), 7}, PartnerJel);
    v(IniKey{Mukodes, QStringLiteral("FizikaiTorles")}, FizikaiTorles);
    v(IniKey{Mukodes, QStringLiteral("KulkerValtozat")}, KulkerValtozat);
    v(IniKey{Mukodes, QStringLiteral("FizetesiIdo")}, FizetesiIdo);
    v(IniKey{Karbantartas, AdatVerzioKey, 10}, AdatVerzio);
    v(IniKey{Mukodes, QStringLiteral("AFAGyakorisag")}, AFAGyakorisag);
    v(IniKey{Karbantartas, AdatBuildKey}, AdatBuild);
}

QString ProgramDataVersion() { return QStringLiteral("v2.0.0."); }

int ProgramBuild()
{
    const QStringList parts = QStringLiteral(MV_VERSION_TEXT).split(u'.');
    return parts.size() >= 4 ? parts[3].toInt() : 0;
}

// ---------------------------------------------------------------------------------------

TCegAdatok::TCegAdatok(const QString &folder) : m_folder(withSeparator(folder)) { TCegAdatok::Clear(); }

TCegAdatok::~TCegAdatok() = default;

QString TCegAdatok::filePath() const { return m_folder + progfiles::CompanyDataFile; }

void TCegAdatok::ClearRecord(TCegAdatRecord &rec)
{
    rec = TCegAdatRecord();
    rec.Alakulas = rec.Bejegyzes = rec.EVAKezdet = rec.EVAVege = QDate(1980, 1, 1);
    rec.Megszunes = QDate(2199, 12, 31);
    rec.PartnerAutomata = true;
    rec.PartnerJel = QStringLiteral("PARTNER");
    rec.FizikaiTorles = false;
    rec.KulkerValtozat = false;
    rec.FizetesiIdo = 8;
    rec.AdatVerzio = ProgramDataVersion();
    rec.AFAGyakorisag = 0;
    rec.AdatBuild = 0;
}

void TCegAdatok::Clear() { ClearRecord(Rec); }

namespace {

// The whole record as Load reads it from `ini`: a folder that never recorded a version counts
// as current.
void readCompanyRecord(const IniFile &ini, TCegAdatRecord &r)
{
    const IniFieldReader reader(ini);
    r.fields(reader);
    if (!ini.valueExists(Karbantartas, AdatVerzioKey)) r.AdatVerzio = ProgramDataVersion();
    if (!ini.valueExists(Karbantartas, AdatBuildKey)) r.AdatBuild = 0;
}

// The keys of `record` whose text differs from the one `seen` holds for them (baseline names).
QSet<QString> keysDifferingFrom(TCegAdatRecord &record, const QHash<QString, QString> &seen)
{
    QSet<QString> out;
    auto compare = [&](const IniKey &key, const auto &field) {
        const QString name = IniBaselineName(key.section, key.name);
        const auto it = seen.constFind(name);
        if (key.loaded && it != seen.constEnd() && *it != IniFieldText(key, field)) out.insert(name);
    };
    record.fields(compare);
    return out;
}

// Of the keys `mine`, those whose text in `ini` is no longer the one `seen` holds for them
// ("[Section] Key", in the record's order).
QStringList keysChangedSince(const IniFile &ini, const QHash<QString, QString> &seen, const QSet<QString> &mine)
{
    TCegAdatRecord now;
    TCegAdatok::ClearRecord(now);
    readCompanyRecord(ini, now);
    const QSet<QString> changed = keysDifferingFrom(now, seen);
    QStringList out;
    auto name = [&](const IniKey &key, const auto &) {
        const QString n = IniBaselineName(key.section, key.name);
        if (mine.contains(n) && changed.contains(n)) out << QStringLiteral("[%1] %2").arg(key.section, key.name);
    };
    now.fields(name);
    return out;
}

} // namespace

bool TCegAdatok::Load(bool Short)
{
    IniFile ini;
    if (!ini.load(filePath())) {
        // Something else in the file's place (a pipe, a folder, a device): said, not passed over,
        // so a company never opens nameless without a word.
        ShowMessageNo(9007, QStringLiteral("(%1)").arg(ini.errorString()));
        return false;
    }
    TCegAdatRecord &r = Rec;
    if (Short) {
        const IniFieldReader reader(ini);
        auto nameAndTaxNumber = [&reader](const IniKey &k, auto &field) {
            if ((k.section == AlapAdat && k.name == u"Nev") || k.name == u"AdoSzam") reader(k, field);
        };
        r.fields(nameAndTaxNumber);
        return true;
    }
    readCompanyRecord(ini, r);
    m_loaded.clear();
    IniBaselineCollector baseline(m_loaded);
    r.fields(baseline);
    return true;
}

bool TCegAdatok::Save(TDataChange change)
{
    m_refusal = CompanyChangeRefusal(change);
    if (m_refusal.refused()) {
        m_saveError = m_refusal.text();
        return false;
    }
    return save();
}

bool TCegAdatok::SaveDataVersion()
{
    m_refusal = TChangeRefusal();
    return save();
}

bool TCegAdatok::save()
{
    // A company opened read-only keeps its file as it is, whoever asks.
    if (InReadOnlyCompanyFolder(filePath())) return false;
    IniFile ini;
    m_saveError.clear();
    m_changedMeanwhile.clear();
    if (!ini.load(filePath())) {
        m_saveError = ini.errorString();
        return false;
    }
    // Keys this object did not change keep what the file has now; a key the file lacks is
    // written in any case.
    IniChangeWriter writer(ini, m_loaded, true);
    Rec.fields(writer);
    // A record read whole was changed from what was read: under the file's lock, a key this
    // save changes that another desk saved since refuses the save, nothing written, the keys
    // named (another desk's change of other keys stays, as above).
    IniFile::DiskCheck stillAsRead;
    if (!m_loaded.isEmpty())
        stillAsRead = [this, mine = keysDifferingFrom(Rec, m_loaded)](const IniFile &onDisk) {
            m_changedMeanwhile = keysChangedSince(onDisk, m_loaded, mine);
            return m_changedMeanwhile.isEmpty();
        };
    if (writer.save(stillAsRead)) return true;
    m_saveError = m_changedMeanwhile.isEmpty()
                      ? ini.errorString()
                      : QStringLiteral("A cég adatai (%1) a beolvasásuk óta egy másik munkahelyen megváltoztak: %2; "
                                       "nem került mentésre semmi.")
                            .arg(progfiles::CompanyDataFile, m_changedMeanwhile.join(QStringLiteral(", ")));
    return false;
}

bool CheckCompanyDataFile(const QString &folder, QString *why, TCegAdatRecord *record)
{
    TCegAdatok data(folder);
    const QString file = progfiles::CompanyDataFile;
    IniFile ini;
    if (!QFileInfo(data.filePath()).isFile() || !ini.load(data.filePath())) {
        *why = QStringLiteral("a cég adatai nem olvashatók (%1)").arg(file);
        return false;
    }
    // The company's name is what every list shows of it; the other sections may come later
    // (the program writes a key the file lacks at its first save).
    if (!ini.sectionExists(AlapAdat)) {
        *why = QStringLiteral("a cég adataiból (%1) hiányzik a(z) [%2] szakasz").arg(file, AlapAdat);
        return false;
    }
    if (!ini.valueExists(AlapAdat, QStringLiteral("Nev"))) {
        *why = QStringLiteral("a cég adataiból (%1) hiányzik a(z) [%2] Nev kulcs").arg(file, AlapAdat);
        return false;
    }
    if (record) {
        if (!data.Load()) {
            *why = QStringLiteral("a cég adatai nem olvashatók (%1)").arg(file);
            return false;
        }
        *record = data.Rec;
    }
    return true;
}

TCegAdatRecord &CompanyData()
{
    if (TCegAdatok *c = appContext().companyData) return c->Rec;
    static TCegAdatRecord none;
    TCegAdatok::ClearRecord(none);
    return none;
}

// ---------------------------------------------------------------------------------------

TIdoszakZarasok::TIdoszakZarasok(const QString &folder) : m_folder(withSeparator(folder))
{
    TIdoszakZarasok::Clear();
}

TIdoszakZarasok::~TIdoszakZarasok() = default;

QString TIdoszakZarasok::filePath() const { return DataRootPath() + m_folder + progfiles::CompanyDataFile; }

void TIdoszakZarasok::ClearRecord(TIdoszakZarasRecord &rec)
{
    rec.Year = 9999;
    rec.Closed.fill(false);
}

void TIdoszakZarasok::Clear()
{
    ClearRecord(Rec);
    m_loaded = Rec;
}

bool TIdoszakZarasok::Load(int Year)
{
    Rec.Year = Year;
    // A link in the file's place is not read through: the months it led to are nobody's here.
    IniFile ini;
    ini.setLinksRefused(true);
    m_error.clear();
    const bool read = ini.load(filePath());
    if (!read) m_error = ini.errorString();
    const QString value = ini.readString(Zarlat, QString::number(Year));
    for (int i = 0; i < 12; ++i)
        Rec.Closed[size_t(i)] = i < value.size() && (value[i] == u'X' || value[i] == u'x');
    m_loaded = Rec;
    return read;
}

bool TIdoszakZarasok::Save(TDataChange change)
{
    m_error.clear();
    m_refusal = CompanyChangeRefusal(change);
    if (m_refusal.refused()) {
        m_error = m_refusal.text();
        return false;
    }
    const QString path = filePath();
    if (InReadOnlyCompanyFolder(path)) {   // as TCegAdatok::Save
        m_error = QStringLiteral("A(z) %1 egy csak olvasásra megnyitott cég mappájában van, nem írható.")
                      .arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (Rec.Year == 9999) return true;
    // The company folder is never made here: one moved or removed meanwhile is not brought
    // back holding only the month locks.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        m_error = QStringLiteral("A(z) %1 mappája nem található, a hónapzárások nem írhatók.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Month locks are merged month by month: the months this object changed since it loaded
    // them, over what the file holds now. The lock keeps two savers from interleaving.
    const QString lockPath = path + QStringLiteral(".zarlat.lock");
    mv::UserLock lock(lockPath);
    if (!mv::tryLockUserFile(lock, lockPath, path, 10000, &m_error)) return false;
    IniFile ini;
    ini.setLinksRefused(true);
    if (!ini.load(path)) {
        m_error = ini.errorString();
        return false;
    }
    const QString key = QString::number(Rec.Year);
    const QString onDisk = ini.readString(Zarlat, key);
    const bool sameYear = m_loaded.Year == Rec.Year;
    QString text;
    for (int i = 0; i < 12; ++i) {
        bool closed = Rec.Closed[size_t(i)];
        if (sameYear && closed == m_loaded.Closed[size_t(i)])
            closed = i < onDisk.size() && (onDisk[i] == u'X' || onDisk[i] == u'x');
        Rec.Closed[size_t(i)] = closed;
        text += closed ? u'X' : u'.';
    }
    ini.writeString(Zarlat, key, text);
    if (!ini.saveChangedKeys()) {
        m_error = ini.errorString();
        return false;
    }
    m_loaded = Rec;
    return true;
}

void TIdoszakZarasok::SetMonth(int month, bool closed)
{
    if (month >= 1 && month <= 12) Rec.Closed[size_t(month - 1)] = closed;
}

bool TIdoszakZarasok::IsClosed(int month) const
{
    return month >= 1 && month <= 12 && Rec.Closed[size_t(month - 1)];
}
