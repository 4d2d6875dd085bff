#include "service/importrun.h"
#include "platform/folderhandle.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/storage/query.h"
#include "data/writeoperation.h"
#include "service/cashdeskimport.h"
#include "service/invoiceimport.h"
#include "service/rateimport.h"
#include "masterdata/afatipuslogic.h"
#include "service/xmlwrapper.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/settings.h"

#include "shell/progress.h"
#include "shell/rights.h"
#include "platform/folderhandle.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

namespace service {

TImportSource ImportSourceOfMenu(int menuKind)
{
    switch (menuKind) {
    case 1: return TImportSource::CashDesk;
    case 2: return TImportSource::FixedAssets;
    case 3: return TImportSource::Invoicing;
    default: return TImportSource::AnyXml;
    }
}

QStringList ExchangeFileTags()
{
    return {CashVoucherTag, AssetTag, RateRecordTag, InvoiceTag};
}

QString ImportFolder(TImportSource source, const TSetupData &settings)
{
    switch (source) {
    case TImportSource::CashDesk: return settings.PenztarDir;
    case TImportSource::FixedAssets: return settings.EszkozDir;
    case TImportSource::Invoicing: return settings.TrennickDir;
    default: return settings.ImportDir.isEmpty() ? DataRootPath() : settings.ImportDir;
    }
}

int MissingFolderMessage(TImportSource source)
{
    switch (source) {
    case TImportSource::CashDesk: return 3001;
    case TImportSource::FixedAssets: return 3002;
    case TImportSource::Invoicing: return 3003;
    default: return 0;
    }
}

QString ExchangeFilePath(TImportSource source, const TSetupData &settings)
{
    QString folder = ImportFolder(source, settings);
    folder.replace(u'\\', u'/');
    return QDir::cleanPath(folder + u'/' + ExchangeFileName);
}

// ---- the grouped write -------------------------------------------------------------------------

namespace {
// How the log tells a write of the books that failed: a disk or share that failed it, or a
// refused change, as the program's message (naming the company folder, or the level), anything
// else in the database's own words.
QString writeErrorText(const TWriteResult &write)
{
    // A refused change (the level, a read-only opening) is told as the user is told it.
    const bool told = write.failure == TWriteFailure::Io || write.failure == TWriteFailure::Rights
                      || write.failure == TWriteFailure::NoLocks;
    return told ? WriteFailureMessage(write).text() : write.error.text;
}
QString writeErrorText(const mvdata::DataError &error)
{
    TWriteResult write;
    write.fail(error);
    return writeErrorText(write);
}
} // namespace

QString NumberRefusalText(const TWriteResult &reason, const QString &journal)
{
    if (reason.failure == TWriteFailure::Locked || reason.failure == TWriteFailure::None
        || reason.failure == TWriteFailure::NoNumber)
        return QStringLiteral("A napló következő sorszáma nem kérhető le, a naplót más használja! (") + journal + u')';
    return WriteFailureMessage(reason).text() + QStringLiteral(" (") + journal + u')';
}

TImportBatch::TImportBatch(mvdata::CompanyDatabase &db, int groupSize) : m_db(db), m_groupSize(qMax(1, groupSize)) {}

TImportBatch::~TImportBatch()
{
    commit();
}

bool TImportBatch::begin()
{
    if (m_op) return true;
    m_op = std::make_unique<TWriteOperation>(m_db, TDataChange::ImportFile);
    m_held.start();
    if (m_op->isActive()) return true;
    m_error = writeErrorText(m_op->failure());
    m_op.reset();
    return false;
}

bool TImportBatch::recordStored(const QString &voucherKey)
{
    ++m_pending;
    if (!voucherKey.isEmpty()) m_pendingKeys << voucherKey;
    return (m_pending < m_groupSize && !m_held.hasExpired(MaxHoldMs)) || commit();
}

void TImportBatch::rollback(const QString &why)
{
    if (!m_op) return;
    m_error = why;
    m_op->rollback();
    m_op.reset();
    m_lost += m_pending;
    m_pending = 0;
    m_pendingKeys.clear();
}

bool TImportBatch::commit()
{
    if (!m_op) return true;
    const bool ok = m_op->commit();
    m_op.reset();
    if (ok) {
        m_committed += m_pending;
        m_keys += m_pendingKeys;
    } else {
        m_error = writeErrorText(m_db.lastError());
        m_lost += m_pending;
    }
    m_pending = 0;
    m_pendingKeys.clear();
    return ok;
}

// ---- rates -----------------------------------------------------------------------------------

bool ObtainExchangeRate(const QString &currency, const QDate &date, int rateKind, TDevizaRecord &rate,
                        const TImportOptions &options, TImportBatch &batch)
{
    // First without asking: the rate is usually stored.
    TExchangeRatePrompt prompt = SetExchangeRatePrompt({});
    const bool found = RequireExchangeRate(currency, rate, rateKind, date);
    SetExchangeRatePrompt(prompt);
    if (found || options.unattended || !prompt) return found;
    // Never ask while the database is held for the group.
    batch.commit();
    return RequireExchangeRate(currency, rate, rateKind, date);
}

TImportFiledPeriods::TImportFiledPeriods(const TImportOptions &options)
    : m_consent(options.unattended ? TFiledPeriodConsent::Mode::Unattended : TFiledPeriodConsent::Mode::Ask)
{
}

bool TImportFiledPeriods::Admit(TBizonylat &voucher, const TBizonylatFejRecord &header, TImportBatch &batch)
{
    if (m_surveying) {
        // A filed return is reached through a voucher's performance or VAT date alone, so one
        // header of each pair of them answers for all: the survey holds what the calendar
        // bounds, not every voucher of the file.
        if (!m_reachedDates.contains({header.TELJESKELT.toJulianDay(), header.AFADATUM.toJulianDay()})) {
            m_reachedDates.insert({header.TELJESKELT.toJulianDay(), header.AFADATUM.toJulianDay()});
            m_reached << header;
        }
        return false;
    }
    voucher.SetFiledPeriodConsent(&m_consent);
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return true;
    // Never ask while the database is held for the group (a run without a survey asks here).
    if (m_consent.WouldAsk(*db, {header})) batch.commit();
    return m_consent.Confirm(*db, {header});
}

void TImportFiledPeriods::BeginSurvey()
{
    m_reached.clear();
    m_reachedDates.clear();
    m_surveying = m_consent.WhoWatches() == TFiledPeriodConsent::Mode::Ask;
}

void TImportFiledPeriods::EndSurvey()
{
    if (!m_surveying) return;
    m_surveying = false;
    if (mvdata::CompanyDatabase *db = OpenCompanyDatabase(); db && !m_reached.isEmpty()) m_consent.Confirm(*db, m_reached);
    m_reached.clear();
    m_reachedDates.clear();
    m_consent.AskNoMore();
}

Money RateOfMode(const TDevizaRecord &rate, int rateMode)
{
    switch (rateMode) {
    case 1: return rate.MNB;
    case 2: return rate.ERTEKELESI;
    default: return rate.ELADASI;
    }
}

Money ForintOfForeign(Money amount, Money rate, int unit)
{
    return RoundToForint(amount.mulDiv(rate.units(), Money::Scale * qMax(1, unit)));
}

// ---- vouchers and partners ----------------------------------------------------------------------

bool CurrencyKnown(const QString &currency)
{
    if (currency.isEmpty() || currency == QLatin1String("HUF")) return true;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    return db
           && db->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE DEVIZANEM=? LIMIT 1").arg(CompanyTableSql(QStringLiteral("Devizak"))),
                         {currency})
                  .isValid();
}

TMissingReference MissingVoucherReference(int year, const QString &currency, const QVector<TBizonylatTetelRecord> &postings,
                                          const QVector<TBizonylatAFARecord> &vats, TMemSzamlaTukor &chart)
{
    chart.EnsureYear(year);
    for (const TBizonylatTetelRecord &l : postings) {
        for (const QString &account : {l.TARTOZIK, l.KOVETEL}) {
            if (account.isEmpty()) continue;
            TSzamlaTukorRecord found;
            chart.FindAccount(account, year, found);
            if (found.SZAMLASZAM.isEmpty()) return {TMissingReference::Account, account};
            if (chart.HasSubAccounts(found.SZAMLASZAM, year)) return {TMissingReference::NodeAccount, found.SZAMLASZAM.trimmed()};
        }
    }
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    for (const TBizonylatAFARecord &l : vats)
        if (!db || !afatipus::VatTypeExists(*db, year, l.AFATIPUS)) return {TMissingReference::VatType, QString::number(l.AFATIPUS)};
    if (!CurrencyKnown(currency)) return {TMissingReference::Currency, currency};
    for (const TBizonylatTetelRecord &l : postings)
        for (const QString &c : {l.DEVIZANEM, l.DEVIZANEM2})
            if (!CurrencyKnown(c)) return {TMissingReference::Currency, c};
    return {};
}

bool VoucherKeyStored(int year, const QString &journal, const QString &number)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    return db
           && db->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? LIMIT 1")
                             .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
                         {year, journal, number})
                  .isValid();
}

QString VoucherOfDocument(int year, const QString &journal, const QString &document)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return QString();
    // No ORDER BY: sorting by number would make SQLite walk the journal's whole key index
    // instead of the document-number index, so every record of a run would cost a scan of the
    // journal. The few vouchers of one document are compared here.
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT BIZONYSZAM FROM %1 WHERE EV=? AND NAPLOJEL=? AND SZAMLASZAM=?")
                 .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
             {year, journal, document});
    QString first;
    if (!q.open()) return first;
    for (bool more = q.hasCurrentRow(); more && !q.eof(); more = q.next()) {
        const QString number = q.value(0).toString();
        if (first.isEmpty() || number < first) first = number;
    }
    return first;
}

QString VoucherWriteFailureText(const TBizonylat &voucher)
{
    const QString refusal = voucher.LastRefusalText();
    if (!refusal.isEmpty()) return refusal;
    const TWriteResult &write = voucher.LastWriteResult();
    if (write.failure != TWriteFailure::Database && write.failure != TWriteFailure::NoTables)
        return WriteFailureMessage(write).text();
    QString reason = write.error.text;
    if (reason.isEmpty())
        if (const mvdata::CompanyDatabase *db = OpenCompanyDatabase()) reason = db->lastError().text;
    return QStringLiteral("A bizonylat nem tárolható!") + (reason.isEmpty() ? QString() : u' ' + reason);
}

bool AppendImportedPartner(const TPartnerRecord &partner, QString *error)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen() || !gear->DB_Partnerek.isActive()) {
        if (error) *error = QStringLiteral("A partnertörzs nem érhető el.");
        return false;
    }
    TPartner storage(&gear->DB_Partnerek);
    storage.rec = partner;
    if (storage.Write(false)) return true;
    if (error) *error = gear->DB_Partnerek.errorText();
    gear->DB_Partnerek.cancel();
    return false;
}

int ReadMatchingPartner(const TPartnerRecord &candidate, TPartnerRecord &partner, QString &why)
{
    if (!FindMatchingPartner(candidate)) return 0;
    TPartner matched(&DGear()->DB_Partnerek);
    if (!matched.Read()) {
        why = QStringLiteral("A szerkeszteni kívánt rekord nem elérhető! (kapcsolódó partner-rekord)");
        return -1;
    }
    partner = matched.rec;
    return 1;
}

TRecordOutcome RunRecordWrite(TImportBatch &batch, const std::function<bool(QString &why)> &work, QString &why)
{
    TDGear *gear = DGear();
    if (!gear || !batch.begin()) {
        why = QStringLiteral("A tétel nem tárolható: ") + batch.lastError();
        return TRecordOutcome::Failed;
    }
    const TWriteResult write = RunWrite(gear->database(), TDataChange::ImportFile, nullptr,
                                        {&gear->DB_BizFej, &gear->DB_BizAFA, &gear->DB_BizTetel, &gear->DB_Partnerek},
                                        [&](TWriteOperation &, TWriteResult &) { return work(why); });
    if (write.ok()) return TRecordOutcome::Stored;
    if (why.isEmpty()) why = QStringLiteral("A tétel nem tárolható! ") + writeErrorText(write);
    const bool failed = write.failure == TWriteFailure::Database || write.failure == TWriteFailure::Busy
                        || write.failure == TWriteFailure::Io || write.failure == TWriteFailure::NoLocks;
    return failed && write.error.isError() ? TRecordOutcome::Failed : TRecordOutcome::Refused;
}

bool ReadThroughExchangeFile(TXMLWrapper &reader, const QString &path, TImportLog &log, bool unattended)
{
    reader.ChosenReading = {};
    if (reader.CheckFile(path)) return true;
    // Each answer is for the file it was asked about: the sibling program may write the file anew
    // while the question stands, and then the new file is decided (and asked about) on its own.
    for (;;) {
        // Stopped by its reader's Stop: the caller says so.
        if (reader.Stopped()) return false;
        if (unattended || !reader.ReadsTwoWays()) {
            log.AddLogLine(reader.LastError());
            return false;
        }
        const TXMLWrapper::TwoWayLine shown = reader.TwoWays();
        const TXMLWrapper::FileStamp asked = reader.ReadStamp();
        const int answer = AskYesNoCancel(
            QStringLiteral("Az adatcsere-állomány kétféle kódolással is olvasható, és nem dönthető el biztosan, melyikkel "
                           "készült. Az első sor, amelyet a kettő másként olvas (a %1. sor):\n\n"
                           "UTF-8 kódolással:\n%2\n\nWindows-1250 kódolással:\n%3\n\n"
                           "Igen: UTF-8 kódolással, Nem: Windows-1250 kódolással olvassa be; Mégse: az állomány nem kerül "
                           "átvételre.")
                .arg(shown.line)
                .arg(shown.utf8, shown.windows1250),
            AskDefaultCancel, QStringLiteral("Az adatcsere-állomány kódolása"));
        if (answer != 6 && answer != 7) {
            log.AddLogLine(reader.LastError() + QStringLiteral(" A felhasználó nem választott kódolást, az állomány nem került átvételre."));
            return false;
        }
        const bool utf8 = answer == 6;
        reader.ChosenReading = {utf8 ? TXMLWrapper::TextReading::Utf8 : TXMLWrapper::TextReading::Windows1250, asked};
        const bool read = reader.CheckFile(path);
        if (read && reader.ReadStamp() == asked) {
            log.AddLogLine(QStringLiteral("Az adatcsere-állomány a felhasználó választása szerint %1 kódolással került beolvasásra "
                                          "(a kétféleképpen olvasható első sora a %2. sor).")
                               .arg(utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1250"))
                               .arg(shown.line));
            return true;
        }
        if (read) {
            // Written anew into a file with one sure reading: read so, the answer unused.
            log.AddLogLine(QStringLiteral("Az adatcsere-állomány a kódolásáról feltett kérdés óta megváltozott; az új állomány "
                                          "egyféleképpen olvasható, így %1 kódolással került beolvasásra, a választás nélkül.")
                               .arg(reader.FileReading() == TXMLWrapper::TextReading::Windows1250 ? QStringLiteral("Windows-1250")
                                                                                                    : QStringLiteral("UTF-8")));
            return true;
        }
        if (!reader.ChoiceOutdated()) {
            if (!reader.Stopped()) log.AddLogLine(reader.LastError());
            return false;
        }
        // Written anew into a file that reads two ways again: asked about afresh.
        log.AddLogLine(reader.LastError());
        reader.ChosenReading = {};
        if (reader.CheckFile(path)) return true;
    }
}

namespace {

bool g_runActive = false;

// Reads the exchange file through before a run: false (the reason logged, `run` unread) when it
// is damaged or has no sure reading; a file that ends early is marked cut in `run` and logged
// once. The reading a user chose is left in `reading` for the run's passes.
bool checkExchangeFile(const QString &path, TImportLog &log, TImportRun &run, bool unattended,
                       TXMLWrapper::ReadingChoice &reading)
{
    TXMLWrapper reader;
    if (!ReadThroughExchangeFile(reader, path, log, unattended)) return false;
    reading = reader.ChosenReading;
    run.read = true;
    run.file = reader.ReadStamp();
    run.empty = reader.FileHoldsNoElement();
    if (reader.FileEndMissing()) {
        run.cut = true;
        log.AddLogLine(FileEndMissingLine());
    }
    return true;
}

// A larger page cache for the company file while a run stores its records, given back at its
// end. Each voucher adds an entry to every index of the voucher tables, most of them at places
// spread over the whole index (dates, partners, amounts): once the indexes outgrow the usual
// cache, each group's writes spill and read their pages again, and the rate per record falls as
// the books grow. The cache is a fixed amount, whatever the size of the file.
class TRunPageCache {
public:
    TRunPageCache()
    {
        m_db = OpenCompanyDatabase();
        if (!m_db) return;
        bool ok = false;
        const QVariant was = m_db->scalar(QStringLiteral("PRAGMA main.cache_size"), {}, &ok);
        if (!ok || was.toLongLong() <= -Kibibytes) {
            m_db = nullptr;
            return;
        }
        m_was = was.toLongLong();
        if (!m_db->exec(QStringLiteral("PRAGMA main.cache_size=%1").arg(-Kibibytes))) m_db = nullptr;
    }
    ~TRunPageCache()
    {
        if (m_db && m_db->isOpen()) m_db->exec(QStringLiteral("PRAGMA main.cache_size=%1").arg(m_was));
    }
    TRunPageCache(const TRunPageCache &) = delete;
    TRunPageCache &operator=(const TRunPageCache &) = delete;

private:
    static constexpr qint64 Kibibytes = 16384;
    mvdata::CompanyDatabase *m_db = nullptr;
    qint64 m_was = 0;
};

// Marks a run as going on for as long as it lives.
class TActiveRun {
public:
    TActiveRun() : m_was(g_runActive) { g_runActive = true; }
    ~TActiveRun() { g_runActive = m_was; }
    TActiveRun(const TActiveRun &) = delete;
    TActiveRun &operator=(const TActiveRun &) = delete;

private:
    bool m_was;
};

// The progress window of a run: the label names the pass, the bar follows the bytes read in
// it (a pass over an invoicing file's other tags is quick, its invoice pass the long one, so
// one bar over all four would stand still in its last quarter); Esc is polled between records. Pending events run at most every 100 ms: often enough to keep the screen
// painted and Esc heard, seldom enough to cost the run nothing.
class TRunProgress {
public:
    TRunProgress(bool shown, qint64 fileSize, int passes) : m_shown(shown), m_size(qMax<qint64>(1, fileSize)), m_passes(passes)
    {
        if (!m_shown) return;
        ShowProgress(QStringLiteral("Az adatok átvétele folyamatban..."), QStringLiteral("Bizonylatok átvétele"),
                     {.showBar = true, .recreate = true});
        if (TProgressForm *form = ProgressForm()) form->ProgressBar.setMaximum(Steps);
        m_clock.start();
    }
    ~TRunProgress()
    {
        if (m_shown) CloseProgress();
    }
    TRunProgress(const TRunProgress &) = delete;
    TRunProgress &operator=(const TRunProgress &) = delete;

    // False when Esc asks the run to stop.
    bool step(int pass, qint64 position)
    {
        if (!m_shown) return true;
        if (m_clock.elapsed() >= 100) {
            m_clock.restart();
            if (TProgressForm *form = ProgressForm()) {
                if (pass != m_shownPass) {
                    m_shownPass = pass;
                    form->ProgressLabel.setText(QStringLiteral("Az adatok átvétele folyamatban...\n%1. menet / %2").arg(pass + 1).arg(m_passes));
                }
                form->ProgressBar.setPosition(int(qMin(position, m_size) * Steps / m_size));
            }
            ProgressCancelled();   // lets the pending events run: the screen repaints, Esc is heard
        }
        return !ProgressCancelFlag();
    }

private:
    static constexpr int Steps = 1000;
    bool m_shown;
    qint64 m_size;
    int m_passes;
    int m_shownPass = -1;
    QElapsedTimer m_clock;
};

} // namespace

bool ImportRunActive() { return g_runActive; }

TImportRun ImportRecordsOfFile(const QString &path, TImportLog &log, TImportBatch &batch, const TImportOptions &options,
                               const std::function<TRecordOutcome(TXMLWrapper &reader, int index, const QString &damage)> &importRecord,
                               TImportFiledPeriods *filed)
{
    TActiveRun active;
    TImportRun run;
    if (RefuseReadOnlyCompany(options.unattended)) {
        run.readOnly = true;
        return run;
    }
    TXMLWrapper reader;
    // A damaged file, or one without a sure reading, is refused before its first record is
    // stored: once records are stored in groups (and a group is committed before a rate is
    // asked for) they could not be taken back.
    if (!checkExchangeFile(path, log, run, options.unattended, reader.ChosenReading)) return run;
    const TRunPageCache cache;
    const QStringList tags = ExchangeFileTags();
    // The filed VAT returns the file's vouchers reach: one question before the first is stored.
    if (filed && !options.unattended) {
        filed->BeginSurvey();
        for (const QString &tag : tags) {
            reader.StripTags = tag != InvoiceTag;
            reader.ForEachRecord(path, tag, [&](bool closed) {
                importRecord(reader, 0, RecordDamage(reader, 0, closed));
                return true;
            });
        }
        filed->EndSurvey();
    }
    TRunProgress progress(options.showProgress, QFileInfo(path).size(), int(tags.size()));
    for (int pass = 0; pass < tags.size() && !run.cancelled; ++pass) {
        const QString &tag = tags[pass];
        // Invoice records carry sub-blocks: their tags stay in the record's lines.
        reader.StripTags = tag != InvoiceTag;
        // Each record is imported as soon as it is read; only the last record can lack its
        // closing tag (it ran to the end of a file cut short).
        const bool ok = reader.ForEachRecord(path, tag, [&](bool closed) {
            if (!progress.step(pass, reader.FilePosition())) {
                run.cancelled = true;
                return false;
            }
            ++run.found;
            const QString damage = RecordDamage(reader, 0, closed);
            if (!damage.isEmpty()) run.cut = true;
            const TRecordOutcome outcome = importRecord(reader, 0, damage);
            if (outcome == TRecordOutcome::Refused) ++run.refused;
            else if (outcome == TRecordOutcome::Failed) run.failed = true;
            return true;
        });
        if (!ok) {
            // The file changed (or its disk failed) after it was read through: what is not
            // committed yet is taken back, and the log says why.
            log.AddLogLine(reader.LastError());
            batch.rollback(QStringLiteral("az adatcsere-állomány nem olvasható végig, ezért a még nem véglegesített tételei "
                                          "visszavonásra kerültek."));
            run.failed = true;
            run.broken = true;
            break;
        }
    }
    if (run.cancelled)
        log.AddLogLine(QStringLiteral("Az átvételt a felhasználó megszakította; az addig átvett tételek megmaradtak, "
                                      "az adatcsere-állomány a helyén maradt."));
    if (!batch.commit() || batch.lostRecords() > 0) {
        run.failed = true;
        log.AddLogLine(QStringLiteral("%1 tétel tárolása nem sikerült: %2").arg(batch.lostRecords()).arg(batch.lastError()));
    }
    run.stored = batch.committed();
    run.importedVouchers = batch.committedKeys();
    return run;
}

QString NextImportedPartnerCode()
{
    QString &prefix = CompanyData().PartnerJel;
    const QString kept = prefix;
    if (prefix.isEmpty()) prefix = QStringLiteral("PARTNER");
    QString code;
    GetNextPartnerCode(code);
    prefix = kept;
    return code;
}

// ---- the file --------------------------------------------------------------------------------

QString FileEndMissingLine()
{
    return QStringLiteral("Az adatcsere-állomány csonka, a vége hiányzik: csak a lezárt tételei vehetők át, az állomány a helyén marad.");
}

QString NoRecordLine()
{
    return QStringLiteral("Az adatcsere-állomány üres, egyetlen tételt sem tartalmaz; az állomány a helyén marad.");
}

void AddRunCountLines(TImportLog &log, const TImportRun &run, const QString &path)
{
    if (!run.read)
        log.AddLogLine(QStringLiteral("Az adatcsere-állomány nem olvasható be, belőle egyetlen bizonylat sem került átvételre!"));
    else if (run.holdsNoRecord())
        log.AddLogLine(NoRecordLine());
    else if (run.broken)
        log.AddLogLine(QStringLiteral("Az adatcsere-állomány olvasása megszakadt: a beolvasott %1 bizonylatból %2 bizonylat "
                                      "importálása volt sikeres, a többi nem került átvételre!")
                           .arg(run.found)
                           .arg(run.stored));
    else if (run.cancelled)
        log.AddLogLine(QStringLiteral("A megszakításig beolvasott %1 importálható bizonylatból %2 bizonylat importálása volt sikeres!")
                           .arg(run.found)
                           .arg(run.stored));
    else
        log.AddLogLine(QStringLiteral("%1 importálható bizonylatból %2 bizonylat importálása volt sikeres!").arg(run.found).arg(run.stored));
    log.AddLogLine(QStringLiteral("( ") + QDir::toNativeSeparators(path) + QStringLiteral(" )"));
}

namespace {

// Counts the records of one pass; false (the reason logged) when the file cannot be read.
bool countPass(const QString &path, const QString &tag, TImportLog &log, int &found, const TXMLWrapper::ReadingChoice &reading)
{
    TXMLWrapper reader;
    reader.ChosenReading = reading;
    const bool ok = reader.ForEachRecord(path, tag, [&](bool) {
        ++found;
        return true;
    });
    if (!ok) log.AddLogLine(reader.LastError());
    return ok;
}

// The fixed-asset program's records are counted: nothing of this program takes them over yet.
TImportRun countRecords(const QString &path, TImportLog &log, const TImportOptions &options)
{
    TImportRun run;
    TXMLWrapper::ReadingChoice reading;
    if (!checkExchangeFile(path, log, run, options.unattended, reading)) return run;
    for (const QString &tag : ExchangeFileTags())
        if (!countPass(path, tag, log, run.found, reading)) {
            run.read = false;
            return run;
        }
    run.refused = run.found;
    if (run.found > 0)
        log.AddLogLine(QStringLiteral("A tárgyieszköz-nyilvántartás tételei nem vehetők át, az állomány megmarad."));
    return run;
}

// Any XML and native XML files: their exchange rates. Every record of the four passes counts
// as found; a stored rate is no stored voucher, so the count line's stored figure stays 0.
TImportRun importRates(const QString &path, TImportLog &log, const TImportOptions &options)
{
    TImportRun run;
    if (TChangeRefusal refusal; RefuseCompanyChange(TDataChange::ImportFile, false, &refusal)) {
        run.readOnly = refusal.readOnly();
        return run;
    }
    TXMLWrapper::ReadingChoice reading;
    if (!checkExchangeFile(path, log, run, options.unattended, reading)) return run;
    int rateRecords = 0;
    for (const QString &tag : ExchangeFileTags()) {
        if (tag != RateRecordTag) {
            if (countPass(path, tag, log, run.found, reading)) continue;
            run.read = false;
            return run;
        }
        const TRateImportRun rates = ImportExchangeRateFile(path, log, reading);
        if (!rates.read) {
            run.read = false;
            return run;
        }
        run.found += rates.found;
        run.rates = rates.stored;
        rateRecords = rates.found;
    }
    run.refused = rateRecords - run.rates;
    return run;
}

} // namespace

TImportRun ImportExchangeFile(TImportSource source, const QString &path, TImportLog &log, const TImportOptions &options)
{
    if (!CheckChangeRights(TDataChange::ImportFile)) return {};
    switch (source) {
    case TImportSource::CashDesk: return ImportCashDeskFile(path, log, options);
    case TImportSource::Invoicing: return ImportInvoiceFile(path, log, options);
    case TImportSource::FixedAssets: return countRecords(path, log, options);
    default: return importRates(path, log, options);
    }
}

QString ArchiveExchangeFile(const QString &path, QString *error, const TXMLWrapper::FileStamp *read)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + u'/' + ArchiveFolderName;
    QString why;
    const auto refused = [&](const QString &text) {
        if (error) *error = QStringLiteral("Az adatcsere-állomány nem helyezhető át: ") + text;
        return QString();
    };
    // Only a plain file leaves the exchange folder: a link, a pipe, a device or a folder put in
    // the file's place since it was read is refused by name and stays where it stands, and
    // nothing is made for it. The entry is held, so that what is moved is what was looked at.
    mv::FolderHandle exchange;
    if (!exchange.open(info.absolutePath(), false, &why)) return refused(why);
    const int held = exchange.holdEntry(info.fileName());
    struct stat st;
    const bool plain = held >= 0 && ::fstat(held, &st) == 0 && S_ISREG(st.st_mode);
    if (!plain) {
        const mv::EntryKind kind = held < 0 ? mv::EntryKind::Missing : mv::entryKindOfMode(st.st_mode);
        if (held >= 0) ::close(held);
        return refused(kind == mv::EntryKind::Missing ? QStringLiteral("A(z) %1 nem található.").arg(QDir::toNativeSeparators(path))
                                                      : mv::notAFileText(path, kind));
    }
    const auto release = qScopeGuard([held] { ::close(held); });
    if (read && read->valid() && TXMLWrapper::StampOf(held) != *read)
        return refused(QStringLiteral("a(z) %1 az átvétel óta megváltozott (a küldő program újat írt a helyére), így olyan "
                                      "tételeket is tartalmazhat, amelyeket ez az átvétel nem olvasott be; a helyén marad, "
                                      "a következő átvétel beolvassa.")
                           .arg(QDir::toNativeSeparators(path)));
    // Made and entered with no link followed: a link another user put in place of the archive
    // folder (or of a folder on its way) is refused, and the file is not moved through it.
    if (!mv::makeFolderPath(folder, &why)) {
        if (error) *error = QStringLiteral("Az archív könyvtár nem hozható létre: ") + why;
        return QString();
    }
    const QString stem = info.completeBaseName() + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString target = folder + u'/' + stem + suffix;
    for (int n = 2; mv::entryKind(target) != mv::EntryKind::Missing; ++n)
        target = folder + u'/' + stem + QStringLiteral("_%1").arg(n) + suffix;
    // A rename within the folder tree is one step: the file is either here or there; anything
    // that took the free name meanwhile refuses it.
    if (!mv::renamePath(path, target, &why, false)) return refused(why);
    // Something swapped in for the file between the look and the rename goes back where it stood.
    mv::FolderHandle archive;
    if (!archive.open(folder, false, &why) || !archive.stillNamed(QFileInfo(target).fileName(), held)) {
        mv::renamePath(target, path, nullptr, false);
        return refused(QStringLiteral("A(z) %1 helyén már nem az átvett állomány áll.").arg(QDir::toNativeSeparators(path)));
    }
    return target;
}

TUnattendedImportSummary RunCashDeskImportUnattended()
{
    TUnattendedImportSummary summary;
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen() || ImportRunActive()) return summary;
    summary.path = ExchangeFilePath(TImportSource::CashDesk, SetupData());
    // Anything standing at the file's name is taken up, so that a link, a pipe or a folder there
    // is refused by name in the log rather than passed over in silence.
    if (mv::entryKind(summary.path) == mv::EntryKind::Missing) return summary;
    // Asked only when there is something to take over, before anything is read or logged: a
    // company open read-only (9013) or a user below the level (9905) takes nothing over, keeps
    // no log, and is told once.
    summary.refused = RefuseCompanyChange(TDataChange::ImportFile);
    if (summary.refused) return summary;
    summary.ran = true;

    TImportLog log;
    TImportOptions options;
    options.unattended = true;
    summary.run = ImportCashDeskFile(summary.path, log, options);
    AddRunCountLines(log, summary.run, summary.path);
    if (summary.run.clean()) {
        QString why;
        summary.archivedTo = ArchiveExchangeFile(summary.path, &why, &summary.run.file);
        if (summary.archivedTo.isEmpty()) log.AddLogLine(why);
    } else if (!summary.run.holdsNoRecord()) {
        // (An empty file's line said already that it stays.)
        log.AddLogLine(QStringLiteral("Az adatcsere-állomány a helyén maradt, mert nem minden tétele került át."));
    }
    summary.lines = log.lines;

    // The run's lines join the company's log after what it holds now.
    AppendImportLog(ImportLogFileName(gear->CompanyPath()), TDataChange::ImportFile, log.lines);
    return summary;
}

} // namespace service
