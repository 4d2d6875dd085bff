#include "shell/settings.h"

#include "platform/inifile.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "shell/programfiles.h"

namespace {

const QString Alap = QStringLiteral("Alap");
const QString Import = QStringLiteral("Import");
const QString Export = QStringLiteral("Export");
const QString Security = QStringLiteral("Security");
const QString Program = QStringLiteral("Program");
const QString Extra = QStringLiteral("Extra");
const QString VerzioKey = QStringLiteral("Verzio");
const QString UtolsoCegKey = QStringLiteral("UtolsoCeg");

struct Key {
    const QString &section;
    QString name;
    int capacity = 0;       // short texts: cut to this many characters on loading
    bool loaded = true;     // false: written only, never read
};

// The printer keys; the machine file holds them too when HelyiNyomtato is set.
template <class Data, class F>
void forEachPrinterKey(Data &d, F &&f)
{
    f(Key{Alap, QStringLiteral("Printer")}, d.Printer);
    f(Key{Alap, QStringLiteral("LeftMargin")}, d.LeftMargin);
    f(Key{Alap, QStringLiteral("RightMargin")}, d.RightMargin);
    f(Key{Alap, QStringLiteral("TopMargin")}, d.TopMargin);
    f(Key{Alap, QStringLiteral("BottomMargin")}, d.BottomMargin);
    f(Key{Alap, QStringLiteral("AltalanosNyomtatas")}, d.AltalanosNyomtatas);
    f(Key{Alap, QStringLiteral("Karakteres")}, d.Karakteres);
    f(Key{Alap, QStringLiteral("Kodtabla"), settingslimits::Kodtabla}, d.Kodtabla);
}

// Every key of "MirovanConfig.cfg" with its field, in the order a new file lists them.
// `Data` is TSetupData or const TSetupData.
template <class Data, class F>
void forEachSettingsKey(Data &d, F &&f)
{
    using namespace settingslimits;
    f(Key{Alap, QStringLiteral("Utolso")}, d.Utolso);
    forEachPrinterKey(d, f);
    f(Key{Alap, QStringLiteral("AutoUjTetel")}, d.AutoUjTetel);
    f(Key{Alap, QStringLiteral("DuplaTizedes")}, d.DuplaTizedes);
    f(Key{Alap, QStringLiteral("SorszamHossz")}, d.SorszamHossz);
    f(Key{Import, QStringLiteral("PenztarDir")}, d.PenztarDir);
    f(Key{Import, QStringLiteral("EszkozDir")}, d.EszkozDir);
    f(Key{Import, QStringLiteral("TrennickDir")}, d.TrennickDir);
    f(Key{Import, QStringLiteral("ImportDir")}, d.ImportDir);
    f(Key{Import, QStringLiteral("AutoPartner")}, d.AutoPartner);
    f(Key{Import, QStringLiteral("PartnerLevel")}, d.PartnerLevel);
    f(Key{Import, QStringLiteral("AutoSorszam")}, d.AutoSorszam);
    f(Key{Export, QStringLiteral("MaxSorok")}, d.MaxSorok);
    f(Key{Export, QStringLiteral("Buffer")}, d.Buffer);
    f(Key{Export, QStringLiteral("CSVElvalaszto"), CSVElvalaszto}, d.CSVElvalaszto);
    f(Key{Export, QStringLiteral("XTipus")}, d.XTipus);
    f(Key{Export, QStringLiteral("Nagybetus")}, d.Nagybetus);
    f(Key{Export, QStringLiteral("XMLGlobal"), XMLName}, d.XMLGlobal);
    f(Key{Export, QStringLiteral("XMLRecord"), XMLName}, d.XMLRecord);
    f(Key{Security, QStringLiteral("Authenticate")}, d.Authenticate);
    f(Key{Program, QStringLiteral("VersionNumber"), VersionNumber, false}, d.VersionNumber);
    f(Key{Extra, QStringLiteral("Datumozo")}, d.Datumozo);
    f(Key{Extra, QStringLiteral("ListaDatum")}, d.ListaDatum);
    f(Key{Extra, QStringLiteral("AutoSave")}, d.AutoSave);
    f(Key{Extra, QStringLiteral("AutoDays")}, d.AutoDays);
    f(Key{Extra, QStringLiteral("ElsoMentes"), BackupFolder}, d.ElsoMentes);
    f(Key{Extra, QStringLiteral("MasodMentes"), BackupFolder}, d.MasodMentes);
    f(Key{Extra, QStringLiteral("MentesTipus")}, d.MentesTipus);
    f(Key{Extra, QStringLiteral("WinMax")}, d.WinMax);
    f(Key{Extra, QStringLiteral("ChildMax")}, d.ChildMax);
    for (int i = 0; i < int(d.QM.size()); ++i)
        f(Key{Extra, QStringLiteral("QM%1").arg(i + 1)}, d.QM[i]);
    f(Key{Extra, QStringLiteral("HelyiNyomtato")}, d.HelyiNyomtato);
}

QString baselineKey(const QString &section, const QString &key) { return section + u'/' + key; }

// Reading a field, with its current value as the default.
void readField(const IniFile &ini, const Key &k, int &v) { v = ini.readInteger(k.section, k.name, v); }
void readField(const IniFile &ini, const Key &k, bool &v) { v = ini.readBool(k.section, k.name, v); }
void readField(const IniFile &ini, const Key &k, QString &v)
{
    v = ini.readString(k.section, k.name, v);
    if (k.capacity > 0) v.truncate(k.capacity);
}
void readField(const IniFile &ini, const Key &k, QDate &v)
{
    const QString text = ini.readString(k.section, k.name);
    v = text.isEmpty() ? QDate::currentDate() : TextToDate(text, false);
}

// The text a field is written as.
QString fieldText(int v) { return QString::number(v); }
QString fieldText(bool v) { return BoolToText(v); }
QString fieldText(const QString &v) { return v; }
QString fieldText(const QDate &v) { return IniFile::formatDate(v); }

void writeField(IniFile &ini, const Key &k, int v) { ini.writeInteger(k.section, k.name, v); }
void writeField(IniFile &ini, const Key &k, bool v) { ini.writeBool(k.section, k.name, v); }
void writeField(IniFile &ini, const Key &k, const QString &v) { ini.writeString(k.section, k.name, v); }
void writeField(IniFile &ini, const Key &k, const QDate &v) { ini.writeDate(k.section, k.name, v); }

// Writes into `ini` every key whose text differs from `baseline` (or is missing there) and
// notes the written texts in `written`.
struct ChangeWriter {
    IniFile &ini;
    const QHash<QString, QString> &baseline;
    QHash<QString, QString> &written;
    template <class T>
    void operator()(const Key &k, const T &value) { put(k, k.name, value); }
    template <class T>
    void put(const Key &k, const QString &name, const T &value)
    {
        const QString id = baselineKey(k.section, name);
        const QString text = fieldText(value);
        const auto it = baseline.constFind(id);
        if (it != baseline.constEnd() && *it == text) return;
        writeField(ini, Key{k.section, name, k.capacity}, value);
        written.insert(id, text);
    }
};

// Merges the written keys into the file on disk; on success they become the new baseline.
bool saveChanges(IniFile &ini, QHash<QString, QString> &baseline, const QHash<QString, QString> &written)
{
    if (written.isEmpty()) return true;
    if (!ini.saveChangedKeys()) return false;
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        baseline.insert(it.key(), it.value());
    return true;
}

} // namespace

QString SiblingFolder(const QString &root, const QString &folder)
{
    const QString r = root.trimmed();
    if (r.size() <= 1) return r;
    for (qsizetype i = r.size() - 2; i >= 0; --i) {
        if (r[i] == u'/' || r[i] == u'\\') {
            QString result = r.left(i + 1) + folder;
            while (result.contains(QStringLiteral("//"))) result.replace(QStringLiteral("//"), QStringLiteral("/"));
            while (result.contains(QStringLiteral("\\\\"))) result.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            return result;
        }
    }
    return r;
}

void SetDefaultSettings(TSetupData &data, const QString &dataRoot)
{
    data = TSetupData();
    data.PenztarDir = dataRoot + progfiles::CashDeskExchangeFolder;
    data.EszkozDir = SiblingFolder(dataRoot, progfiles::FixedAssetProgramFolder);
    data.TrennickDir = SiblingFolder(dataRoot, progfiles::InvoicingProgramFolder);
    data.ImportDir = dataRoot;
    data.ListaDatum = QDate::currentDate();
    data.ElsoMentes = dataRoot + progfiles::BackupFolder;
    data.MasodMentes = dataRoot + progfiles::BackupFolder;
}

QString SettingsFilePath() { return DataRootPath() + progfiles::SettingsFile; }

QString MachineSettingsFilePath() { return MachineConfigFolder() + progfiles::MachineSettingsFile; }

void LoadSettings()
{
    AppContext &ctx = appContext();
    TSetupData &d = *ctx.setupData;
    SetDefaultSettings(d, DataRootPath());

    const IniFile ini(SettingsFilePath());
    forEachSettingsKey(d, [&ini](const Key &k, auto &field) {
        if (k.loaded) readField(ini, k, field);
    });
    d.VersionNumber.clear();
    if (d.SorszamHossz < 3) d.SorszamHossz = 3;
    if (d.AutoDays < 1 || d.AutoDays > 99) d.AutoDays = 30;

    // The machine file overrides what belongs to this machine. A key it lacks keeps the value
    // read above, except AltalanosNyomtatas, which is off unless the machine file sets it.
    const IniFile machine(MachineSettingsFilePath());
    ctx.machineSettingsBaseline.clear();
    auto readMachineKey = [&](const Key &k, auto &field) {
        if (!machine.valueExists(k.section, k.name)) return;
        readField(machine, k, field);
        ctx.machineSettingsBaseline.insert(baselineKey(k.section, k.name), fieldText(field));
    };
    if (d.HelyiNyomtato) {
        d.AltalanosNyomtatas = false;
        forEachPrinterKey(d, readMachineKey);
    }
    readMachineKey(Key{Alap, UtolsoCegKey}, d.Utolso);

    ctx.settingsBaseline.clear();
    forEachSettingsKey(std::as_const(d), [&ctx](const Key &k, const auto &field) {
        ctx.settingsBaseline.insert(baselineKey(k.section, k.name), fieldText(field));
    });
    ctx.settingsBaseline.insert(baselineKey(Alap, VerzioKey), ini.readString(Alap, VerzioKey));
}

bool SaveSettings()
{
    AppContext &ctx = appContext();
    const TSetupData &d = *ctx.setupData;
    bool ok = true;

    {
        IniFile ini;
        ini.setFileName(SettingsFilePath());
        QHash<QString, QString> written;
        ChangeWriter writer{ini, ctx.settingsBaseline, written};
        forEachSettingsKey(d, writer);
        writer.put(Key{Alap, VerzioKey}, VerzioKey, mv::ProgramVersionText());
        ok = saveChanges(ini, ctx.settingsBaseline, written) && ok;
    }
    {
        // The machine file always holds this machine's last company, and its printer settings
        // when they are machine-local; a key it lacks counts as changed.
        IniFile machine;
        machine.setFileName(MachineSettingsFilePath());
        QHash<QString, QString> written;
        ChangeWriter writer{machine, ctx.machineSettingsBaseline, written};
        if (d.HelyiNyomtato) forEachPrinterKey(d, writer);
        writer.put(Key{Alap, UtolsoCegKey}, UtolsoCegKey, d.Utolso);
        ok = saveChanges(machine, ctx.machineSettingsBaseline, written) && ok;
    }
    return ok;
}

bool SaveSettingsAtExit()
{
    if (appContext().suppressSaveSettings) return true;
    return SaveSettings();
}

// ---- Last voucher of each user ----------------------------------------------------------

namespace {
const QString UkEv = QStringLiteral("UK_Ev");
const QString UkNaplo = QStringLiteral("UK_Naplo");
const QString UkBizSzam = QStringLiteral("UK_BizSzam");
}

QString UserConfigFilePath()
{
    if (CompanyDataFolder().isEmpty()) return QString();
    return DataRootPath() + CompanyDataFolder() + progfiles::UserConfigFile;
}

LastVoucherKey LoadLastVoucher()
{
    LastVoucherKey key;
    const QString path = UserConfigFilePath();
    if (path.isEmpty()) return key;
    const IniFile ini(path);
    const QString &user = CurrentUserName();
    key.Ev = ini.readInteger(user, UkEv, 0);
    key.Naplo = ini.readString(user, UkNaplo).left(3);
    key.BizSzam = ini.readString(user, UkBizSzam).left(15);
    return key;
}

bool SaveLastVoucher(const LastVoucherKey &key)
{
    const QString path = UserConfigFilePath();
    if (path.isEmpty()) return false;
    // Only this user's three keys are merged into the file, so users of other machines
    // saving at the same time keep theirs.
    IniFile ini;
    ini.setFileName(path);
    const QString &user = CurrentUserName();
    ini.writeInteger(user, UkEv, key.Ev);
    ini.writeString(user, UkNaplo, key.Naplo.left(3));
    ini.writeString(user, UkBizSzam, key.BizSzam.left(15));
    return ini.saveChangedKeys();
}
