// The import log: one line per event of an import run (a refused record with its reason, the
// count line of a run), kept per company in "ImportLog.pdb" as fixed 298-byte records: the key
// (a length byte and 20 characters), the date (the same) and the message (a length byte and
// 255 characters), in the Windows Central European code page.
#pragma once
#include "data/writeoperation.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace service {

struct TImportLogLine {
    QString key;       // the record concerned (voucher number, currency code, ...) or the time
    QString date;      // the record's date or the day of the run
    QString message;
    bool operator==(const TImportLogLine &) const = default;
};

// The lines of one dialog's log, oldest first.
class TImportLog {
public:
    // An empty key becomes the time of `now` (hh:mm:ss), an empty date its day (2005.03.07.).
    void AddLogLine(const QString &message, const QString &key = QString(), const QString &date = QString(),
                    const QDateTime &now = QDateTime::currentDateTime());
    // Leaves the one empty line a cleared log is saved with.
    void ClearLog();

    QVector<TImportLogLine> lines;
};

inline constexpr int ImportLogRecordSize = 298;

// The log file of a company folder.
QString ImportLogFileName(const QString &companyPath);

// One line as its fixed records and one record back: the key and the date cut to their
// fields' width; a message longer than its field goes on in further records of the same key
// and date, broken between characters and marked ("…" ends the record it breaks off in and
// begins the next), which LoadImportLog joins back. A character the code page lacks is spelled
// by its code ("U+03A9"), never cut apart.
QList<QByteArray> EncodeImportLogRecords(const TImportLogLine &line);
TImportLogLine DecodeImportLogRecord(const QByteArray &record);

// Every line of the file, a message that went on in further records joined back (a missing
// file gives no line and succeeds). False, with *error
// naming the file, when it cannot be read.
bool LoadImportLog(const QString &fileName, QVector<TImportLogLine> &lines, QString *error = nullptr);
// A line with no key, date or message: what a cleared log is saved with.
bool IsEmptyLogLine(const TImportLogLine &line);
// Adds the lines after the records the file holds now, in one step (a failure leaves the old
// file whole), so lines another run wrote since the caller loaded the file stay. The empty line
// of a cleared log is dropped. `merged` receives the file's lines as they now are (without
// empty lines); with no line to add the file is only read. The write is a part of `change`, as
// SaveImportLog's.
bool AppendImportLog(const QString &fileName, TDataChange change, const QVector<TImportLogLine> &lines,
                     QVector<TImportLogLine> *merged = nullptr, QString *error = nullptr);
// Replaces the file with one record per line in one step: a failure leaves the old file whole.
// The save is a part of `change` and asks it first (CompanyChangeRefusal: the open company's
// read-only state, then the user's level): refused, nothing is written, *error stays empty and
// the refusal goes into *refusal when given (not shown: the caller tells it).
bool SaveImportLog(const QString &fileName, TDataChange change, const QVector<TImportLogLine> &lines,
                   QString *error = nullptr, TChangeRefusal *refusal = nullptr);

} // namespace service
