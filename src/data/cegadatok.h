#pragma once
// The company's master record and its monthly period locks, both kept in the company
// folder's "CegAdatok.cfg".
#include "data/writeoperation.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QString>

#include <array>

// The program's own data version: a company whose recorded version is greater was written
// by a newer program.
QString ProgramDataVersion();   // "v1.9.6."
int ProgramBuild();             // the build number of this program

struct TCegAdatRecord {
    QString Nev;               // [AlapAdat] 30
    QString NevHosszu;         // 120
    QString Irsz;              // 7
    QString Varos;             // 30
    QString Cim;               // 40
    QString PostaNev;          // 30
    QString PostaIrsz;         // 7
    QString PostaVaros;        // 30
    QString PostaCim;          // 40
    QDate Alakulas;            // [Bejegyzes]
    QDate Bejegyzes;
    QDate Megszunes;
    QDate EVAKezdet;
    QDate EVAVege;
    QString CegJegyzekSzam;    // 12
    std::array<QString, 5> TEAOR;  // 5 x 8 (keys TEAOR1..TEAOR5)
    QString AdoSzam;           // [Szamok] 11
    QString EUAdoSzam;         // 17
    std::array<QString, 3> Bank;      // 3 x 30 (Bank1..Bank3)
    std::array<QString, 3> BankSzla;  // 3 x 24 (BankSzla1..BankSzla3)
    QString KSHSzam;           // 20
    QString TBTorzs;           // 10
    QString OnkormSzla;        // 10
    QString Kamara;            // [Bejegyzes] 30
    QString KamaraSzam;        // 10
    QString Telefon1;          // [AlapAdat] 20
    QString Telefon2;          // 20
    QString EMail;             // 35
    QString Ugyvezeto;         // [Bejegyzes] 50
    QString UgyvezTelefon;     // 20
    QString Ugyintezo;         // 50
    QString UgyintTelefon;     // 20
    bool PartnerAutomata = true;   // [Mukodes]
    QString PartnerJel;        // 7
    bool FizikaiTorles = false;
    bool KulkerValtozat = false;
    int FizetesiIdo = 8;
    QString AdatVerzio;        // [Karbantartas] 10
    int AFAGyakorisag = 0;     // [Mukodes] 0 monthly, 1 quarterly, 2 yearly, 3 accelerated
    int AdatBuild = 0;         // [Karbantartas]

    // Every key of CegAdatok.cfg with its field (v(IniKey, field)), in the order a new file
    // lists them.
    template <class V> void fields(V &v);
};

class TCegAdatok {
public:
    // folder: the company folder's full path (a trailing separator is added).
    explicit TCegAdatok(const QString &folder = QString());
    virtual ~TCegAdatok();

    static void ClearRecord(TCegAdatRecord &rec);
    virtual void Clear();
    // Reads the folder's CegAdatok.cfg (a missing file reads as empty: the cleared record
    // with the program's data version). Short reads only Nev and AdoSzam. False when an
    // existing file cannot be read.
    virtual bool Load(bool Short = false);
    // Writes every field (only the keys that changed since loading reach the file, so a
    // change another user saved meanwhile stays). The change the save makes is its argument
    // and the save asks it itself, before it reads the file: the open company's read-only
    // state and the user's level (CompanyChangeRefusal, data/writeoperation.h); a refusal
    // writes nothing and is handed back in Refusal(), not shown (the caller tells it where it
    // tells a failed save). False also when the file cannot be written or lies in the folder
    // of a company opened read-only (SaveError says why, naming the file: a link in its place
    // is never written through).
    // A record loaded whole is compared with the file under its lock: when a key this save
    // changes holds another text than was read (another desk saved it meanwhile), nothing is
    // written and ChangedMeanwhile() names those keys ("[Section] Key"; SaveError says it).
    virtual bool Save(TDataChange change);
    // The program's own record in the file, the data version mirrored from the database at an
    // opening: no user's change, so only a company opened read-only keeps it from the file.
    bool SaveDataVersion();
    QString SaveError() const { return m_saveError; }
    QStringList ChangedMeanwhile() const { return m_changedMeanwhile; }
    const TChangeRefusal &Refusal() const { return m_refusal; }

    QString folder() const { return m_folder; }
    QString filePath() const;

    TCegAdatRecord Rec;

private:
    QString m_folder;
    // The texts of the keys as read from the file or last saved (Save writes what differs);
    // empty until the whole record was loaded.
    QHash<QString, QString> m_loaded;
    QString m_saveError;
    QStringList m_changedMeanwhile;
    TChangeRefusal m_refusal;

    bool save();
};

// Whether the company data file of `folder` (full path) holds a master record: a plain file
// that reads, with its [AlapAdat] section and the company's name in it (a tax number the file
// lacks reads empty). False with the reason in Hungarian naming the file; the record read goes
// into *record when given.
bool CheckCompanyDataFile(const QString &folder, QString *why, TCegAdatRecord *record = nullptr);

// The open company's master record (a cleared record when no company is open).
TCegAdatRecord &CompanyData();

struct TIdoszakZarasRecord {
    int Year = 9999;                 // 9999: no year loaded
    std::array<bool, 12> Closed{};   // months 1..12 at 0..11; true = closed
};

class TIdoszakZarasok {
public:
    // folder: the company folder relative to the data root ("Dat001/").
    explicit TIdoszakZarasok(const QString &folder);
    virtual ~TIdoszakZarasok();

    static void ClearRecord(TIdoszakZarasRecord &rec);
    virtual void Clear();
    virtual bool Load(int Year);
    // Writes the loaded year's locks under the file's lock into the file as it is on disk
    // now, so two users locking months at the same time keep each other's change (other
    // years and every other key stay as the file has them). Nothing is written when no
    // year is loaded. The change the save makes is its argument and the save asks it itself
    // first, as TCegAdatok::Save does (a refusal writes nothing and is handed back in
    // Refusal(), not shown). False also when the file cannot be written or lies in the folder
    // of a company opened read-only.
    virtual bool Save(TDataChange change);
    const TChangeRefusal &Refusal() const { return m_refusal; }
    // Why the last Load (false when the file could not be read; its months then read as open)
    // or Save failed, naming the file; empty after a success.
    QString ErrorText() const { return m_error; }

    // Closes or opens one month (1..12) of the loaded year.
    void SetMonth(int month, bool closed);
    bool IsClosed(int month) const;

    QString folder() const { return m_folder; }
    QString filePath() const;

    TIdoszakZarasRecord Rec;

private:
    QString m_folder;
    TIdoszakZarasRecord m_loaded;   // the months as read (Save merges only this object's changes)
    TChangeRefusal m_refusal;
    QString m_error;
};
