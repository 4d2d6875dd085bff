/*
 * Fills the settings record in layers (defaults, shared file, machine file) and saves back just
 * the values that changed. One templated list of keys and fields is walked by different visitors:
 * a reader, a baseline collector and a change writer. The baselines live in the application
 * context, so LoadSettings has to run before SaveSettings for the comparison to mean anything. The
 * last-voucher functions use the same visitors on a file in the open company's folder, but without
 * a baseline.
 */
#include "shell/settings.h"

#include "platform/inifile.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/inirecord.h"
#include "shell/messages.h"
#include "shell/messagecatalogue.h"
#include "shell/programfiles.h"
#include "shell/users.h"

#include <QDir>

namespace {

const QString Alap = QStringLiteral("Alap");
const QString Import = QStringLiteral("Import");
const QString Export = QStringLiteral("Export");
const QString Security = QStringLiteral("Security");
const QString Program = QStringLiteral("Program");
const QString Extra = QStringLiteral("Extra");
const QString VerzioKey = QStringLiteral("Verzio");
// The machine file keeps Utolso under this name, while the shared file calls it "Utolso".
const QString UtolsoCegKey = QStringLiteral("UtolsoCeg");

// "A(z) <file>: <why>", unless `why` names the file already.
QString fileError(const QString &path, const QString &why)
{
    const QString shown = QDir::toNativeSeparators(path);
    return why.contains(shown) ? why : QStringLiteral("A(z) %1: %2").arg(shown, why);
}

} // namespace

// Kept apart from fields() because these keys are walked a second time, against the machine file,
// when HelyiNyomtato is set.
template <class V> void TSetupData::printerFields(V &v)
{
    v(IniKey{Alap, QStringLiteral("Printer")}, Printer);
    v(IniKey{Alap, QStringLiteral("LeftMargin")}, LeftMargin);
    v(IniKey{Alap, QStringLiteral("RightMargin")}, RightMargin);
    v(IniKey{Alap, QStringLiteral("TopMargin")}, TopMargin);
    v(IniKey{Alap, QStringLiteral("BottomMargin")}, BottomMargin);
    v(IniKey{Alap, QStringLiteral("AltalanosNyomtatas")}, AltalanosNyomtatas);
    v(IniKey{Alap, QStringLiteral("Karakteres")}, Karakteres);
    v(IniKey{Alap, QStringLiteral("Kodtabla"), settingslimits::Kodtabla}, Kodtabla);
}

// The visitor decides what happens to each pair, so a key added here is loaded, compared and saved
// without further code. A key left out is neither read nor written by the walks.
template <class V> void TSetupData::fields(V &v)
{
    using namespace settingslimits;
    v(IniKey{Alap, QStringLiteral("Utolso")}, Utolso);
    printerFields(v);
    v(IniKey{Alap, QStringLiteral("AutoUjTetel")}, AutoUjTetel);
    v(IniKey{Alap, QStringLiteral("DuplaTizedes")}, DuplaTizedes);
    v(IniKey{Alap, QStringLiteral("SorszamHossz")}, SorszamHossz);
    v(IniKey{Import, QStringLiteral("PenztarDir")}, PenztarDir);
    v(IniKey{Import, QStringLiteral("EszkozDir")}, EszkozDir);
    v(IniKey{Import, QStringLiteral("TrennickDir")}, TrennickDir);
    v(IniKey{Import, QStringLiteral("ImportDir")}, ImportDir);
    v(IniKey{Import, QStringLiteral("AutoPartner")}, AutoPartner);
    v(IniKey{Import, QStringLiteral("PartnerLevel")}, PartnerLevel);
    v(IniKey{Import, QStringLiteral("AutoSorszam")}, AutoSorszam);
    v(IniKey{Export, QStringLiteral("MaxSorok")}, MaxSorok);
    v(IniKey{Export, QStringLiteral("Buffer")}, Buffer);
    v(IniKey{Export, QStringLiteral("CSVElvalaszto"), settingslimits::CSVElvalaszto}, CSVElvalaszto);
    v(IniKey{Export, QStringLiteral("XTipus")}, XTipus);
    v(IniKey{Export, QStringLiteral("Nagybetus")}, Nagybetus);
    v(IniKey{Export, QStringLiteral("XMLGlobal"), XMLName}, XMLGlobal);
    v(IniKey{Export, QStringLiteral("XMLRecord"), XMLName}, XMLRecord);
    v(IniKey{Security, QStringLiteral("Authenticate")}, Authenticate);
    v(IniKey{.section = Program, .name = QStringLiteral("VersionNumber"), .width = settingslimits::VersionNumber,
             .loaded = false},
      VersionNumber);
    v(IniKey{Extra, QStringLiteral("Datumozo")}, Datumozo);
    v(IniKey{.section = Extra, .name = QStringLiteral("ListaDatum"), .typedDate = true}, ListaDatum);
    v(IniKey{Extra, QStringLiteral("AutoSave")}, AutoSave);
    v(IniKey{Extra, QStringLiteral("AutoDays")}, AutoDays);
    v(IniKey{Extra, QStringLiteral("ElsoMentes"), BackupFolder}, ElsoMentes);
    v(IniKey{Extra, QStringLiteral("MasodMentes"), BackupFolder}, MasodMentes);
    v(IniKey{Extra, QStringLiteral("MentesTipus")}, MentesTipus);
    v(IniKey{Extra, QStringLiteral("WinMax")}, WinMax);
    v(IniKey{Extra, QStringLiteral("ChildMax")}, ChildMax);
    // Key names count from 1 and the array from 0: QM[0] is stored as "QM1", QM[9] as "QM10".
    for (int i = 0; i < int(QM.size()); ++i)
        v(IniKey{Extra, QStringLiteral("QM%1").arg(i + 1)}, QM[size_t(i)]);
    v(IniKey{Extra, QStringLiteral("HelyiNyomtato")}, HelyiNyomtato);
}

QString SiblingFolder(const QString &root, const QString &folder)
{
    const QString r = root.trimmed();
    if (r.size() <= 1) return r;
    // The search starts at the second-last character, so a closing separator is not taken for the
    // parent's. In "/opt/prog/Mirovan/" it starts at the "n", stops at the slash after "prog" and
    // keeps "/opt/prog/". The same root without its last slash gives the same result.
    for (qsizetype i = r.size() - 2; i >= 0; --i) {
        if (r[i] == u'/' || r[i] == u'\\') {
            QString result = r.left(i + 1) + folder;
            while (result.contains(QStringLiteral("//"))) result.replace(QStringLiteral("//"), QStringLiteral("/"));
            while (result.contains(QStringLiteral("\\\\"))) result.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            return result;
        }
    }
    // No separator was found before the last character, as in "Mirovan/"; `folder` is not appended
    // then.
    return r;
}

void SetDefaultSettings(TSetupData &data, const QString &dataRoot)
{
    // Resetting the whole record first keeps values of an earlier load from surviving where the
    // files lack a key. The lines below set just the defaults that depend on the data root or on
    // today's date.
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

// The order matters: defaults, shared file, corrections, machine file, and last the shared
// baseline, which must see the final values. A file that fails to load adds an error but does not
// stop the rest.
bool LoadSettings(QString *error)
{
    AppContext &ctx = appContext();
    TSetupData &d = *ctx.setupData;
    SetDefaultSettings(d, DataRootPath());
    QStringList errors;

    IniFile ini;
    const bool settingsRead = ini.load(SettingsFilePath());
    if (!settingsRead) errors << fileError(SettingsFilePath(), ini.errorString());
    IniFieldReader reader(ini);
    d.fields(reader);
    // Whether a login is required cannot be told: it is required wherever users exist (or
    // their store cannot be read). The baseline below takes this value, so it is not written back.
    if (!settingsRead && UserStore().state() != UserStore::State::Missing) d.Authenticate = true;
    d.VersionNumber.clear();
    // Corrections come before the baseline is taken, so a corrected value does not count as a
    // change by itself.
    if (d.SorszamHossz < 3) d.SorszamHossz = 3;
    // Out of range means back to the default, not to the nearest limit: both 0 and 120 become 30.
    if (d.AutoDays < 1 || d.AutoDays > 99) d.AutoDays = 30;

    // The machine file overrides what belongs to this machine. A key it lacks keeps the value
    // read above, except AltalanosNyomtatas, which is off unless the machine file sets it.
    // Its baseline holds only the keys it has, so a missing one counts as changed.
    IniFile machine;
    if (!machine.load(MachineSettingsFilePath())) errors << fileError(MachineSettingsFilePath(), machine.errorString());
    IniFieldReader machineReader(machine);
    ctx.machineSettingsBaseline.clear();
    IniBaselineCollector machineBaseline(ctx.machineSettingsBaseline);
    // A visitor like the reader classes, so printerFields() can take it. The field is read before
    // the baseline records it; the other way round, the baseline would hold the shared file's
    // value.
    auto readMachineKey = [&](const IniKey &k, auto &field) {
        if (!machine.valueExists(k.section, k.name)) return;
        machineReader(k, field);
        machineBaseline(k, field);
    };
    // HelyiNyomtato itself comes from the shared file, so that file decides whether the machine's
    // printer keys are looked at.
    if (d.HelyiNyomtato) {
        d.AltalanosNyomtatas = false;
        d.printerFields(readMachineKey);
    }
    // Read whatever HelyiNyomtato says. The shared file's Utolso remains as the fallback when the
    // machine file has no such key.
    readMachineKey(IniKey{Alap, UtolsoCegKey}, d.Utolso);
    // Read outside the field lists, so neither a baseline nor a save ever meets it.
    d.HalozatiAdatok = machine.readBool(Alap, QStringLiteral("HalozatiAdatok"), false);

    // Taken after the machine values are laid over the shared ones, so that they are not pushed
    // into the shared file. With Utolso 3 in the shared file and 5 in the machine file the
    // baseline holds 5, and a save with 5 leaves the shared 3 alone.
    ctx.settingsBaseline.clear();
    IniBaselineCollector baseline(ctx.settingsBaseline);
    d.fields(baseline);
    // The baseline takes the file's own text, so the next save writes the version if the running
    // program's differs.
    ctx.settingsBaseline.insert(IniBaselineName(Alap, VerzioKey), ini.readString(Alap, VerzioKey));
    if (error) *error = errors.join(u'\n');
    return errors.isEmpty();
}

// The two files are saved independently: a failure on the first is noted and the second is still
// tried.
bool SaveSettings(QString *error)
{
    AppContext &ctx = appContext();
    TSetupData &d = *ctx.setupData;
    bool ok = true;
    QStringList errors;

    {
        IniFile ini;
        ini.setFileName(SettingsFilePath());
        IniChangeWriter writer(ini, ctx.settingsBaseline);
        d.fields(writer);
        writer(IniKey{Alap, VerzioKey}, mv::ProgramVersionText());
        if (!writer.save()) {
            ok = false;
            errors << fileError(SettingsFilePath(), ini.errorString());
        }
    }
    {
        // The machine file always holds this machine's last company, and its printer settings
        // when they are machine-local.
        IniFile machine;
        machine.setFileName(MachineSettingsFilePath());
        IniChangeWriter writer(machine, ctx.machineSettingsBaseline);
        // With HelyiNyomtato off, printer keys already in the machine file are not offered to the
        // writer.
        if (d.HelyiNyomtato) d.printerFields(writer);
        writer(IniKey{Alap, UtolsoCegKey}, d.Utolso);
        if (!writer.save()) {
            ok = false;
            errors << fileError(MachineSettingsFilePath(), machine.errorString());
        }
    }
    if (error) *error = errors.join(u'\n');
    return ok;
}

bool SaveSettingsOrSay()
{
    QString error;
    if (SaveSettings(&error)) return true;
    ShowMessageNo(9007, QStringLiteral("A beállítások mentése nem sikerült: a módosítások csak a program futása alatt "
                                       "érvényesek.\n") + error);
    return false;
}

bool SaveSettingsAtExit()
{
    // A suppressed save counts as success, so the caller does not take it for a failure.
    if (appContext().suppressSaveSettings) return true;
    return SaveSettingsOrSay();
}

// ---- Last voucher of each user ----------------------------------------------------------

namespace {
const QString UkEv = QStringLiteral("UK_Ev");
const QString UkNaplo = QStringLiteral("UK_Naplo");
const QString UkBizSzam = QStringLiteral("UK_BizSzam");

// The keys of one user's last voucher; the section is the user's name.
template <class V> void lastVoucherFields(LastVoucherKey &key, const QString &user, V &v)
{
    v(IniKey{user, UkEv}, key.Ev);
    v(IniKey{user, UkNaplo, 3}, key.Naplo);
    v(IniKey{user, UkBizSzam, 15}, key.BizSzam);
}
} // namespace

QString UserConfigFilePath()
{
    // An empty path is the sign for "no company open"; both voucher functions test for it before
    // touching a file.
    if (CompanyDataFolder().isEmpty()) return QString();
    return DataRootPath() + CompanyDataFolder() + progfiles::UserConfigFile;
}

LastVoucherKey LoadLastVoucher()
{
    LastVoucherKey key;
    const QString path = UserConfigFilePath();
    if (path.isEmpty()) return key;
    const IniFile ini(path);
    // The error is shown but does not end the call; the fields are still walked and the key is
    // returned.
    if (!ini.errorString().isEmpty()) ShowMessageNo(9007, QStringLiteral("(%1)").arg(ini.errorString()));
    const IniFieldReader reader(ini);
    lastVoucherFields(key, CurrentUserName(), reader);
    return key;
}

bool SaveLastVoucher(const LastVoucherKey &key)
{
    const QString path = UserConfigFilePath();
    if (path.isEmpty()) return false;
    // Only this user's three keys are merged into the file, so users of other machines
    // saving at the same time keep theirs. With no baseline, all three are written.
    IniFile ini;
    ini.setFileName(path);
    QHash<QString, QString> noBaseline;
    IniChangeWriter writer(ini, noBaseline);
    // The field list takes a changeable key because it also serves reading, hence the copy of the
    // const argument.
    LastVoucherKey written = key;
    lastVoucherFields(written, CurrentUserName(), writer);
    return writer.save();
}
