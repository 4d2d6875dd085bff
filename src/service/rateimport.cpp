/*
 * Takes exchange rates from an XML file into the Devizak table of the open company.
 * ImportExchangeRateFile first reads the whole file, with FillRateField turning the fields of a
 * record into a TDevizaRecord, and keeps the undamaged records in memory. Only then does it open
 * the table and pass them one by one to ImportExchangeRate within a single enclosing write.
 * Refusals gather in a log of their own, because which of them reach the caller's log depends on
 * how that write ends.
 */
#include "service/rateimport.h"

#include "data/companyquery.h"
#include "data/records/masterrecords.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "service/importfields.h"
#include "service/xmlwrapper.h"
#include "shell/conversions.h"

#include <QVector>

namespace service {

// Field names not listed here are ignored. A caller that passes `numbers` can ask it for faults
// after the last field and must clear it before the next record; without it the faults are lost
// with the local object.
void FillRateField(TDevizaRecord &rec, const QString &name, const QString &value, TNumberFields *numbers)
{
    TNumberFields own;
    TNumberFields &n = numbers ? *numbers : own;
    if (name == QLatin1String("PENZNEM")) {
        rec.DEVIZANEM = n.key(name, value.trimmed(), 3).toUpper();
        // Compared after upper-casing, so " ft " is also stored as HUF.
        if (rec.DEVIZANEM == QLatin1String("FT")) rec.DEVIZANEM = QStringLiteral("HUF");
    } else if (name == QLatin1String("DATUM")) {
        rec.DATUM = TextToDate(value);
    } else if (name == QLatin1String("MENNY")) {
        rec.MENNYISEG = int(n.integer(name, value, 0, 99999999));
    } else if (name == QLatin1String("FT")) {
        rec.ELADASI = n.amount(name, value);
    } else if (name == QLatin1String("FT_V")) {
        rec.VETELI = n.amount(name, value);
    }
}

// Refused means the record breaks a rule (date too early, or day already taken), Failed that the
// database gave an error. Either way one line goes to the log and the caller can go on with the
// next record.
TRateOutcome ImportExchangeRate(mvdata::CompanyDatabase &db, mvdata::Table &table, const TDevizaRecord &rec,
                                TImportLog &log)
{
    const QString key = rec.DEVIZANEM;
    const QString date = DateToDottedText(rec.DATUM);
    if (rec.DATUM.year() < 1980) {
        log.AddLogLine(QStringLiteral("A tételben megjelölt dátum nem lehet 1980.01.01. előtti!"), key, date);
        return TRateOutcome::Refused;
    }
    // Tells a failed query from one that found no row, as both can leave `taken` without a value.
    bool ok = false;
    const QVariant taken = db.scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE DEVIZANEM=? AND DATUM=? LIMIT 1").arg(CompanyTableSql(QStringLiteral("Devizak"))),
        {rec.DEVIZANEM, rec.DATUM}, &ok);
    if (!ok) {
        log.AddLogLine(QStringLiteral("Az árfolyamtétel nem tárolható: %1").arg(db.lastError().text), key, date);
        return TRateOutcome::Failed;
    }
    if (taken.isValid()) {
        log.AddLogLine(QStringLiteral("A tételben megjelölt devizanemhez az adott napra már van árfolyamtétel rögzítve!"),
                       key, date);
        return TRateOutcome::Refused;
    }
    // For a currency that already has rows, the earliest one serves as the pattern: only the two
    // rates and the date come from the file, and the other columns, MENNYISEG among them, from
    // that row. The file's quantity therefore counts only for a currency without a row.
    TDevizaRecord row = rec;
    mvdata::Query first(&db);
    first.setSql(QStringLiteral("SELECT * FROM %1 WHERE DEVIZANEM=? ORDER BY DATUM LIMIT 1")
                     .arg(CompanyTableSql(QStringLiteral("Devizak"))),
                 {rec.DEVIZANEM});
    TDevizak firstRow(&first);
    if (first.open() && first.hasCurrentRow() && firstRow.Read()) {
        row = firstRow.rec;
        row.VETELI = rec.VETELI;
        row.ELADASI = rec.ELADASI;
        row.DATUM = rec.DATUM;
    }
    // The record's own savepoint: a refused row leaves the rows stored before it.
    const TWriteResult write = RunWrite(db, TDataChange::ImportFile, nullptr, {&table}, [&](TWriteOperation &, TWriteResult &result) {
        TDevizak storage(&table);
        storage.rec = row;
        if (storage.Write(false)) return true;
        result.fail(table.lastError(), true);
        return false;
    });
    if (!write.ok()) {
        log.AddLogLine(QStringLiteral("Az árfolyamtétel nem tárolható: %1").arg(write.error.text), key, date);
        return TRateOutcome::Failed;
    }
    return TRateOutcome::Stored;
}

TRateImportRun ImportExchangeRateFile(const QString &path, TImportLog &log, const TXMLWrapper::ReadingChoice &reading)
{
    TRateImportRun run;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) {
        log.AddLogLine(QStringLiteral("Nincs megnyitott cég, az árfolyamok nem vehetők át."));
        return run;
    }
    // Asked (and told) by the import run that calls it; here it only keeps the rates out.
    if (TChangeRefusal refused; RefuseCompanyChange(*db, TDataChange::ImportFile, true, &refused)) {
        log.AddLogLine(refused.text());
        return run;
    }
    TXMLWrapper reader;
    reader.ChosenReading = reading;
    QVector<TDevizaRecord> records;
    TImportLog refusals;
    // Each damaged record adds one line to `refusals` before any storing starts, so this is also
    // the number of leading lines to keep if the write fails: with 2 damaged and 3 later refusals,
    // 5 lines are cut back to 2.
    int damaged = 0;
    TDevizaRecord rec;
    TNumberFields numbers;
    // `rec` and `numbers` are shared by all records; without this reset a field missing from one
    // record would keep the value of the previous one.
    reader.OnProcessStart = [&] {
        TDevizak::ClearRecord(rec);
        numbers.clear();
    };
    reader.OnFieldProcess = [&](const QString &name, const QString &value) { FillRateField(rec, name, value, &numbers); };
    // A record the file ends in (or with a field cut inside its value) is refused: its missing
    // rates would stand as 1.0000 and value the day's vouchers at one forint.
    if (!reader.ForEachRecord(path, RateRecordTag, [&](bool closed) {
            // Runs the two callbacks above, so `rec` and `numbers` describe this record only from
            // here on.
            reader.ProcessRecord(0);
            // A rate holding a letter, or a currency code longer than a code, would value the
            // day's vouchers at another figure: refused as a damaged record is.
            QString damage = RecordDamage(reader, 0, closed);
            if (damage.isEmpty() && numbers.fault())
                damage = FieldFaultText(numbers.fault(), QStringLiteral("árfolyamtétel"), reader.RecordLine(0));
            if (damage.isEmpty()) records.append(rec);
            else {
                ++damaged;
                refusals.AddLogLine(numbers.fault() ? damage : damage + QStringLiteral(" Az árfolyamtétel nem került tárolásra."), rec.DEVIZANEM,
                                    rec.DATUM.year() > 1980 ? DateToDottedText(rec.DATUM) : QString());
            }
            return true;
        })) {
        log.AddLogLine(reader.LastError());
        return run;
    }
    run.read = true;
    // Damaged records count as found: 5 good and 2 damaged give 7.
    run.found = int(records.size()) + damaged;
    if (records.isEmpty()) {
        log.lines += refusals.lines;
        return run;
    }

    mvdata::Table table(db, QStringLiteral("Devizak"));
    if (!table.open()) {
        log.AddLogLine(QStringLiteral("Az árfolyamtétel nem tárolható: %1").arg(table.errorText()));
        return run;
    }
    int stored = 0;
    // Returns true even when single records were refused, so they do not undo the stored ones.
    const TWriteResult write = RunWrite(*db, TDataChange::ImportFile, nullptr, {&table}, [&](TWriteOperation &, TWriteResult &) {
        for (const TDevizaRecord &r : records)
            if (ImportExchangeRate(*db, table, r, refusals) == TRateOutcome::Stored) ++stored;
        return true;
    });
    if (!write.ok()) {
        // Nothing of the run stayed: say so instead of the single refusals.
        refusals.lines.resize(damaged);
        log.lines += refusals.lines;
        log.AddLogLine(QStringLiteral("Az árfolyamtételek tárolása nem sikerült: %1").arg(write.error.text));
        return run;
    }
    log.lines += refusals.lines;
    // Set only after the enclosing write succeeded, since a failed one keeps none of the rows
    // counted.
    run.stored = stored;
    return run;
}

} // namespace service
