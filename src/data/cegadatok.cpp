#include "data/cegadatok.h"
#include "platform/inifile.h"
#include "shell/appcontext.h"
#include "shell/programfiles.h"

#include <QDir>
#include <QLockFile>

namespace {

const QString AlapAdat = QStringLiteral("AlapAdat");
const QString Bejegyzes = QStringLiteral("Bejegyzes");
const QString Szamok = QStringLiteral("Szamok");
const QString Mukodes = QStringLiteral("Mukodes");
const QString Karbantartas = QStringLiteral("Karbantartas");
const QString Zarlat = QStringLiteral("ZARLAT");

QString withSeparator(QString folder)
{
    folder.replace(u'\\', u'/');
    folder += u'/';
    while (folder.contains(QStringLiteral("//"))) folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    return folder;
}

// The record's fields with their section, key and width, in the order the file is written.
struct FieldMap {
    enum Kind { Str, Date, Bool, Int } kind;
    const QString *section;
    QString key;
    int width;
    QString TCegAdatRecord::*str = nullptr;
    QDate TCegAdatRecord::*date = nullptr;
    bool TCegAdatRecord::*flag = nullptr;
    int TCegAdatRecord::*num = nullptr;
    int arrayIndex = -1;     // TEAOR / Bank / BankSzla
    int array = 0;           // 1 TEAOR, 2 Bank, 3 BankSzla
};

QString *strRef(TCegAdatRecord &r, const FieldMap &f)
{
    if (f.array == 1) return &r.TEAOR[size_t(f.arrayIndex)];
    if (f.array == 2) return &r.Bank[size_t(f.arrayIndex)];
    if (f.array == 3) return &r.BankSzla[size_t(f.arrayIndex)];
    return &(r.*(f.str));
}

FieldMap S(const QString *sec, const char *key, int width, QString TCegAdatRecord::*m)
{
    FieldMap f{FieldMap::Str, sec, QString::fromLatin1(key), width};
    f.str = m;
    return f;
}
FieldMap D(const QString *sec, const char *key, QDate TCegAdatRecord::*m)
{
    FieldMap f{FieldMap::Date, sec, QString::fromLatin1(key), 0};
    f.date = m;
    return f;
}
FieldMap B(const QString *sec, const char *key, bool TCegAdatRecord::*m)
{
    FieldMap f{FieldMap::Bool, sec, QString::fromLatin1(key), 0};
    f.flag = m;
    return f;
}
FieldMap I(const QString *sec, const char *key, int TCegAdatRecord::*m)
{
    FieldMap f{FieldMap::Int, sec, QString::fromLatin1(key), 0};
    f.num = m;
    return f;
}
FieldMap A(const QString *sec, const QString &key, int width, int array, int index)
{
    FieldMap f{FieldMap::Str, sec, key, width};
    f.array = array;
    f.arrayIndex = index;
    return f;
}

// Write order of the file (sections AlapAdat, Bejegyzes, Szamok, Mukodes, Karbantartas,
// Mukodes, Karbantartas).
const QList<FieldMap> &writeOrder()
{
    static const QList<FieldMap> m = [] {
        using R = TCegAdatRecord;
        QList<FieldMap> l;
        l << S(&AlapAdat, "Nev", 30, &R::Nev) << S(&AlapAdat, "NevHosszu", 120, &R::NevHosszu)
          << S(&AlapAdat, "Irsz", 7, &R::Irsz) << S(&AlapAdat, "Varos", 30, &R::Varos)
          << S(&AlapAdat, "Cim", 40, &R::Cim) << S(&AlapAdat, "Telefon1", 20, &R::Telefon1)
          << S(&AlapAdat, "Telefon2", 20, &R::Telefon2) << S(&AlapAdat, "EMail", 35, &R::EMail)
          << S(&AlapAdat, "PostaNev", 30, &R::PostaNev) << S(&AlapAdat, "PostaIrsz", 7, &R::PostaIrsz)
          << S(&AlapAdat, "PostaVaros", 30, &R::PostaVaros) << S(&AlapAdat, "PostaCim", 40, &R::PostaCim);
        l << D(&Bejegyzes, "Alakulas", &R::Alakulas) << D(&Bejegyzes, "Bejegyzes", &R::Bejegyzes)
          << D(&Bejegyzes, "Megszunes", &R::Megszunes) << S(&Bejegyzes, "CegJegyzekSzam", 12, &R::CegJegyzekSzam);
        for (int i = 0; i < 5; ++i) l << A(&Bejegyzes, QStringLiteral("TEAOR%1").arg(i + 1), 8, 1, i);
        l << S(&Bejegyzes, "Kamara", 30, &R::Kamara) << S(&Bejegyzes, "KamaraSzam", 10, &R::KamaraSzam)
          << D(&Bejegyzes, "EVAKezdet", &R::EVAKezdet) << D(&Bejegyzes, "EVAVege", &R::EVAVege)
          << S(&Bejegyzes, "Ugyvezeto", 50, &R::Ugyvezeto) << S(&Bejegyzes, "Ugyintezo", 50, &R::Ugyintezo)
          << S(&Bejegyzes, "UgyvezTelefon", 20, &R::UgyvezTelefon)
          << S(&Bejegyzes, "UgyintTelefon", 20, &R::UgyintTelefon);
        l << S(&Szamok, "AdoSzam", 11, &R::AdoSzam) << S(&Szamok, "EUAdoSzam", 17, &R::EUAdoSzam);
        for (int i = 0; i < 3; ++i)
            l << A(&Szamok, QStringLiteral("Bank%1").arg(i + 1), 30, 2, i)
              << A(&Szamok, QStringLiteral("BankSzla%1").arg(i + 1), 24, 3, i);
        l << S(&Szamok, "KSHSzam", 20, &R::KSHSzam) << S(&Szamok, "TBTorzs", 10, &R::TBTorzs)
          << S(&Szamok, "OnkormSzla", 10, &R::OnkormSzla);
        l << B(&Mukodes, "PartnerAutomata", &R::PartnerAutomata) << S(&Mukodes, "PartnerJel", 7, &R::PartnerJel)
          << B(&Mukodes, "FizikaiTorles", &R::FizikaiTorles) << B(&Mukodes, "KulkerValtozat", &R::KulkerValtozat)
          << I(&Mukodes, "FizetesiIdo", &R::FizetesiIdo);
        l << S(&Karbantartas, "AdatVerzio", 10, &R::AdatVerzio);
        l << I(&Mukodes, "AFAGyakorisag", &R::AFAGyakorisag);
        l << I(&Karbantartas, "AdatBuild", &R::AdatBuild);
        return l;
    }();
    return m;
}

bool sameValue(const TCegAdatRecord &a, const TCegAdatRecord &b, const FieldMap &f)
{
    switch (f.kind) {
    case FieldMap::Str: return *strRef(const_cast<TCegAdatRecord &>(a), f) == *strRef(const_cast<TCegAdatRecord &>(b), f);
    case FieldMap::Date: return a.*(f.date) == b.*(f.date);
    case FieldMap::Bool: return a.*(f.flag) == b.*(f.flag);
    case FieldMap::Int: return a.*(f.num) == b.*(f.num);
    }
    return false;
}

} // namespace

QString ProgramDataVersion() { return QStringLiteral("v1.9.6."); }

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

bool TCegAdatok::Load(bool Short)
{
    IniFile ini;
    if (!ini.load(filePath())) return false;
    TCegAdatRecord &r = Rec;
    for (const FieldMap &f : writeOrder()) {
        const bool shortField = (f.key == u"Nev" && *f.section == AlapAdat) || f.key == u"AdoSzam";
        if (Short && !shortField) continue;
        if (f.key == u"AdatVerzio" || f.key == u"AdatBuild") continue;
        switch (f.kind) {
        case FieldMap::Str: {
            QString *s = strRef(r, f);
            *s = ini.readString(*f.section, f.key, *s).left(f.width);
            break;
        }
        case FieldMap::Date: {
            QDate d = ini.readDate(*f.section, f.key, r.*(f.date));
            if (d.isValid()) r.*(f.date) = d;
            break;
        }
        case FieldMap::Bool: r.*(f.flag) = ini.readBool(*f.section, f.key, r.*(f.flag)); break;
        case FieldMap::Int: r.*(f.num) = ini.readInteger(*f.section, f.key, r.*(f.num)); break;
        }
    }
    if (!Short) {
        // A folder that never recorded a version counts as current.
        r.AdatVerzio = ini.valueExists(Karbantartas, QStringLiteral("AdatVerzio"))
                           ? ini.readString(Karbantartas, QStringLiteral("AdatVerzio")).left(10)
                           : ProgramDataVersion();
        r.AdatBuild = ini.valueExists(Karbantartas, QStringLiteral("AdatBuild"))
                          ? ini.readInteger(Karbantartas, QStringLiteral("AdatBuild"), 0)
                          : 0;
        m_loaded = r;
        m_haveLoaded = true;
    }
    return true;
}

bool TCegAdatok::Save()
{
    IniFile ini;
    if (!ini.load(filePath())) return false;
    for (const FieldMap &f : writeOrder()) {
        // Keys this object did not change keep what the file has now (another user's save).
        if (m_haveLoaded && ini.valueExists(*f.section, f.key) && sameValue(Rec, m_loaded, f)) continue;
        switch (f.kind) {
        case FieldMap::Str: ini.writeString(*f.section, f.key, strRef(Rec, f)->left(f.width)); break;
        case FieldMap::Date: ini.writeDate(*f.section, f.key, Rec.*(f.date)); break;
        case FieldMap::Bool: ini.writeBool(*f.section, f.key, Rec.*(f.flag)); break;
        case FieldMap::Int: ini.writeInteger(*f.section, f.key, Rec.*(f.num)); break;
        }
    }
    if (!ini.saveChangedKeys()) return false;
    m_loaded = Rec;
    m_haveLoaded = true;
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
    IniFile ini;
    ini.load(filePath());
    const QString value = ini.readString(Zarlat, QString::number(Year));
    for (int i = 0; i < 12; ++i)
        Rec.Closed[size_t(i)] = i < value.size() && (value[i] == u'X' || value[i] == u'x');
    m_loaded = Rec;
    return true;
}

bool TIdoszakZarasok::Save()
{
    if (Rec.Year == 9999) return true;
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Month locks are merged month by month: the months this object changed since it loaded
    // them, over what the file holds now. The lock keeps two savers from interleaving.
    QLockFile lock(path + QStringLiteral(".zarlat.lock"));
    if (!lock.tryLock(10000)) return false;
    IniFile ini;
    if (!ini.load(path)) return false;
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
    if (!ini.saveChangedKeys()) return false;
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
