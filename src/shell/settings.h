#pragma once
// The program settings record, its files and each user's last voucher.
//
// "MirovanConfig.cfg" in the data root holds the settings shared by every machine that runs
// the program from that folder; "MirovanGepConfig.cfg" in the per-user config folder holds what
// belongs to this machine (the last opened company, and the printer settings when
// HelyiNyomtato is set). Several programs may run at once on one data root, so saving writes
// only the keys whose value changed since they were loaded; whatever another program saved
// meanwhile stays, and keys this program does not know are never touched.
#include <QDate>
#include <QString>

#include <array>

class TSetupData {
public:
    // Section Alap
    int Utolso = 1;                    // last opened company: folder "Dat" + three digits
    int Printer = 0;                   // 1-based position in the printer list, 0 = default printer
    int LeftMargin = 15;               // page margins in millimetres
    int RightMargin = 7;
    int TopMargin = 15;
    int BottomMargin = 15;
    bool AltalanosNyomtatas = false;   // graphic printing through the printer driver
    bool Karakteres = false;           // character-mode (matrix) printing
    QString Kodtabla = QStringLiteral("852");  // matrix code page, at most 10 characters
    // Section Import (folder defaults depend on the data root; see SetDefaultSettings)
    QString PenztarDir;                // cash-desk program's exchange folder
    QString EszkozDir;                 // fixed-asset program's exchange folder
    QString TrennickDir;               // invoicing program's exchange folder
    QString ImportDir;                 // folder of the last XML import
    bool AutoPartner = true;
    int PartnerLevel = 0;
    bool AutoSorszam = true;
    // Section Export
    int MaxSorok = 0;                  // rows per block of the table export
    bool Buffer = true;
    QString CSVElvalaszto = QStringLiteral(";");     // at most 5 characters
    int XTipus = 1;                    // 1 XML, 2 HTML, 3 spreadsheet, other CSV
    bool Nagybetus = false;            // upper-case the export
    QString XMLGlobal = QStringLiteral("Export");    // root element, at most 40 characters
    QString XMLRecord = QStringLiteral("Rekord");    // record element, at most 40 characters
    // Section Alap (continued)
    bool AutoUjTetel = true;           // after a store, entry starts again with a new one
    bool DuplaTizedes = false;         // amounts with 4 decimals instead of 2
    int SorszamHossz = 4;              // length of automatic voucher numbers, at least 3
    // Section Security
    bool Authenticate = false;         // ask for user name and password
    // Section Program
    QString VersionNumber;             // never read; set by the main window, written back
    // Section Extra
    int Datumozo = 0;                  // date line of lists: 0 today, 1 none, other ListaDatum
    QDate ListaDatum;                  // fixed date of lists (today when not set)
    int AutoSave = 2;                  // backup settings of the maintenance program
    int AutoDays = 30;                 // 1-99
    QString ElsoMentes;                // first backup folder
    QString MasodMentes;               // second backup folder
    int MentesTipus = 1;               // backup type
    bool WinMax = true;                // the main window starts maximised
    bool ChildMax = false;             // child windows open maximised
    std::array<QString, 10> QM;        // captions of the quick menu's links 1-10 (index 0 = link 1)
    bool HelyiNyomtato = false;        // printer settings are kept in the machine file
    // Machine file only ([Alap] HalozatiAdatok=1, set by hand): this machine reaches the data
    // root over a network the program does not recognise, so every database runs with the
    // rollback journal. Never written back.
    bool HalozatiAdatok = false;

    // Every key of "MirovanConfig.cfg" with its field (v(IniKey, field)), in the order a new
    // file lists them; the printer keys, which the machine file holds too when HelyiNyomtato
    // is set.
    template <class V> void fields(V &v);
    template <class V> void printerFields(V &v);
};

// Capacities of the short texts; longer values are cut on loading.
namespace settingslimits {
inline constexpr int Kodtabla = 10;
inline constexpr int CSVElvalaszto = 5;
inline constexpr int XMLName = 40;
inline constexpr int VersionNumber = 20;
inline constexpr int BackupFolder = 255;
}

// The parent folder of root followed by folder ("/opt/prog/Mirovan/" + "Valcroft/" gives
// "/opt/prog/Valcroft/"); root alone (trimmed) when it has no parent.
QString SiblingFolder(const QString &root, const QString &folder);

// Sets every field of `data` to its default for the data root `dataRoot` (ending in "/").
void SetDefaultSettings(TSetupData &data, const QString &dataRoot);

// The files of the current context.
QString SettingsFilePath();          // DataRootPath() + "MirovanConfig.cfg"
QString MachineSettingsFilePath();   // the per-user config folder + "MirovanGepConfig.cfg"

// Reads SetupData() of the current context: defaults, then "MirovanConfig.cfg", then the
// machine file. Missing files give the defaults. Remembers the values read, so that a later
// SaveSettings writes only what changed. False, with `error` naming each file and why, when a
// file exists but cannot be read (a folder or pipe in its place, too large, unreadable): its
// keys keep their defaults, except that a settings file that cannot be read requires the login
// wherever the user store exists (its value is not written back).
bool LoadSettings(QString *error = nullptr);
// Writes the settings that changed since they were loaded (or last saved) into
// "MirovanConfig.cfg" and the machine file. False when a file could not be written, with
// `error` naming each file and why.
bool SaveSettings(QString *error = nullptr);
// SaveSettings; a failure is said to the user (9007 with the files and why).
bool SaveSettingsOrSay();
// The program-end save, a failure said: skipped when the context's suppressSaveSettings is set.
bool SaveSettingsAtExit();

// A user's last voucher in the open company.
struct LastVoucherKey {
    int Ev = 0;            // year
    QString Naplo;         // journal code, at most 3 characters
    QString BizSzam;       // voucher number, at most 15 characters
    bool operator==(const LastVoucherKey &) const = default;
};

// "UserConfig.ini" in the open company's folder.
QString UserConfigFilePath();
// The current user's last voucher; year 0 and empty texts when none is kept or no company
// is open.
LastVoucherKey LoadLastVoucher();
// Keeps the current user's last voucher; false when no company is open or the file cannot
// be written.
bool SaveLastVoucher(const LastVoucherKey &key);
