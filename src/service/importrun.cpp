#include "service/importrun.h"

#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/writeoperation.h"
#include "service/cashdeskimport.h"
#include "service/invoiceimport.h"
#include "service/rateimport.h"
#include "service/xmlwrapper.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "shell/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

TImportBatch::TImportBatch(mvdata::CompanyDatabase &db, int groupSize) : m_db(db), m_groupSize(qMax(1, groupSize)) {}

TImportBatch::~TImportBatch()
{
    commit();
}

bool TImportBatch::begin()
{
    if (m_op) return true;
    m_op = std::make_unique<TWriteOperation>(m_db);
    if (m_op->isActive()) return true;
    m_error = m_db.lastError().text;
    m_op.reset();
    return false;
}

bool TImportBatch::recordStored(const QString &voucherKey)
{
    ++m_pending;
    if (!voucherKey.isEmpty()) m_pendingKeys << voucherKey;
    return m_pending < m_groupSize || commit();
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
        m_error = m_db.lastError().text;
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
    return db->scalar(QStringLiteral("SELECT BIZONYSZAM FROM %1 WHERE EV=? AND NAPLOJEL=? AND SZAMLASZAM=? "
                                     "ORDER BY BIZONYSZAM LIMIT 1")
                          .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
                      {year, journal, document})
        .toString();
}

QString VoucherWriteFailureText(const TBizonylat &voucher)
{
    if (voucher.LastRefusalMessage() != 0) {
        QString text = mv::MessageCatalogue::text(voucher.LastRefusalMessage());
        if (!voucher.LastRefusalDetail().trimmed().isEmpty()) text += u' ' + voucher.LastRefusalDetail().trimmed();
        return text;
    }
    switch (voucher.LastWriteFailure()) {
    case TWriteFailure::KeyTaken: return mv::MessageCatalogue::text(2025);
    case TWriteFailure::Locked: return mv::MessageCatalogue::text(9001);
    case TWriteFailure::PeriodClosed: return mv::MessageCatalogue::text(3151);
    case TWriteFailure::VoucherLocked: return mv::MessageCatalogue::text(2014);
    default: break;
    }
    const mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    const QString reason = db ? db->lastError().text : QString();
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
    const TWriteResult write = RunWrite(gear->database(), nullptr,
                                        {&gear->DB_BizFej, &gear->DB_BizAFA, &gear->DB_BizTetel, &gear->DB_Partnerek},
                                        [&](TWriteOperation &, TWriteResult &) { return work(why); });
    if (write.ok()) return TRecordOutcome::Stored;
    if (why.isEmpty()) why = QStringLiteral("A tétel nem tárolható! ") + write.error.text;
    const bool failed = write.failure == TWriteFailure::Database || write.failure == TWriteFailure::Busy;
    return failed && write.error.isError() ? TRecordOutcome::Failed : TRecordOutcome::Refused;
}

TImportRun ImportRecordsOfFile(const QString &path, TImportLog &log, TImportBatch &batch,
                               const std::function<TRecordOutcome(TXMLWrapper &reader, int index, bool cutShort)> &importRecord)
{
    TImportRun run;
    TXMLWrapper reader;
    for (const QString &tag : ExchangeFileTags()) {
        // Invoice records carry sub-blocks: their tags stay in the record's lines.
        reader.StripTags = tag != InvoiceTag;
        if (!reader.LoadFile(path, tag)) {
            if (!run.read) log.AddLogLine(reader.LastError());
            else run.failed = true;
            break;
        }
        run.read = true;
        const bool cutShort = reader.RecordCount() > 0 && LastRecordUnclosed(path, tag);
        for (int i = 0; i < reader.RecordCount(); ++i) {
            ++run.found;
            const TRecordOutcome outcome = importRecord(reader, i, cutShort && i == reader.RecordCount() - 1);
            if (outcome == TRecordOutcome::Refused) ++run.refused;
            else if (outcome == TRecordOutcome::Failed) run.failed = true;
        }
        reader.Clear();
    }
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

bool LastRecordUnclosed(const QString &path, const QString &tag)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray open = "<" + tag.trimmed().toUpper().toLatin1();
    const QByteArray close = "</" + tag.trimmed().toUpper().toLatin1();
    bool inside = false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine(1 << 20).toUpper();
        if (!inside) inside = line.contains(open) && !line.contains(close);
        else if (line.contains(close)) inside = false;
    }
    return inside;
}

void AddRunCountLines(TImportLog &log, int found, int stored, const QString &path)
{
    log.AddLogLine(QStringLiteral("%1 importálható bizonylatból %2 bizonylat importálása volt sikeres!").arg(found).arg(stored));
    log.AddLogLine(QStringLiteral("( ") + QDir::toNativeSeparators(path) + QStringLiteral(" )"));
}

namespace {

// The fixed-asset program's records are counted: nothing of this program takes them over yet.
TImportRun countRecords(const QString &path, TImportLog &log)
{
    TImportRun run;
    TXMLWrapper reader;
    for (const QString &tag : ExchangeFileTags()) {
        if (!reader.LoadFile(path, tag)) {
            log.AddLogLine(reader.LastError());
            return run;
        }
        run.read = true;
        run.found += reader.RecordCount();
    }
    run.refused = run.found;
    if (run.found > 0)
        log.AddLogLine(QStringLiteral("A tárgyieszköz-nyilvántartás tételei nem vehetők át, az állomány megmarad."));
    return run;
}

// Any XML and native XML files: their exchange rates.
TImportRun importRates(const QString &path, TImportLog &log)
{
    TImportRun run;
    const TRateImportRun rates = ImportExchangeRateFile(path, log);
    run.read = rates.read;
    run.found = rates.found;
    run.stored = rates.stored;
    run.refused = rates.found - rates.stored;
    return run;
}

} // namespace

TImportRun ImportExchangeFile(TImportSource source, const QString &path, TImportLog &log, const TImportOptions &options)
{
    switch (source) {
    case TImportSource::CashDesk: return ImportCashDeskFile(path, log, options);
    case TImportSource::Invoicing: return ImportInvoiceFile(path, log, options);
    case TImportSource::FixedAssets: return countRecords(path, log);
    default: return importRates(path, log);
    }
}

QString ArchiveExchangeFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + u'/' + ArchiveFolderName;
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Az archív könyvtár nem hozható létre: ") + folder;
        return QString();
    }
    const QString stem = info.completeBaseName() + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString target = folder + u'/' + stem + suffix;
    for (int n = 2; QFileInfo::exists(target); ++n) target = folder + u'/' + stem + QStringLiteral("_%1").arg(n) + suffix;
    // A rename within the folder tree is one step: the file is either here or there.
    if (!QFile::rename(path, target)) {
        if (error) *error = QStringLiteral("Az adatcsere-állomány nem helyezhető át: ") + path;
        return QString();
    }
    return target;
}

TUnattendedImportSummary RunCashDeskImportUnattended()
{
    TUnattendedImportSummary summary;
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return summary;
    summary.path = ExchangeFilePath(TImportSource::CashDesk, SetupData());
    if (!QFileInfo::exists(summary.path)) return summary;
    summary.ran = true;

    TImportLog log;
    TImportOptions options;
    options.unattended = true;
    summary.run = ImportCashDeskFile(summary.path, log, options);
    AddRunCountLines(log, summary.run.found, summary.run.stored, summary.path);
    if (summary.run.clean()) {
        QString why;
        summary.archivedTo = ArchiveExchangeFile(summary.path, &why);
        if (summary.archivedTo.isEmpty()) log.AddLogLine(why);
    } else {
        log.AddLogLine(QStringLiteral("Az adatcsere-állomány a helyén maradt, mert nem minden tétele került át."));
    }
    summary.lines = log.lines;

    // The run's lines join the company's log.
    const QString logFile = ImportLogFileName(gear->CompanyPath());
    QVector<TImportLogLine> all;
    LoadImportLog(logFile, all);
    while (!all.isEmpty() && all.last().message.trimmed().isEmpty() && all.last().key.trimmed().isEmpty()) all.removeLast();
    all += log.lines;
    SaveImportLog(logFile, all);
    return summary;
}

} // namespace service
