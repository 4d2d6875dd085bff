#pragma once
// Writes a table row by row into a CSV, XML or HTML text file. It owns no data: the owner gives
// the column titles when the export starts and every row on request.
//
// The file is written atomically: a failed export leaves no partial file (an older file of that
// name stays as it was) and says so; a table without rows gives a valid file with only the
// titles. CSV values holding the separator, a quote or a line break are quoted; XML and HTML
// values are escaped, XML names made of the column titles are valid names, and the file
// declares the encoding its bytes use.
#include "platform/codepage.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace mvdata { class DataSet; }

enum TTableExportType { texCSV, texXML, texHTML };

class TTableExport {
public:
    int BlockRows = 0;                 // rows per block; 0 = one block
    TTableExportType ExportType = texCSV;
    QString ExportFile = QStringLiteral("Export");
    bool Buffering = true;             // kept for the settings; the file is always written whole
    bool UpperCaseOnly = false;
    QString CSVSeparator = QStringLiteral(";");
    QString XMLGlobalSection = QStringLiteral("EXPORT");
    QString XMLRecordSection = QStringLiteral("RECORD");
    QString HTMLDocHeader = QStringLiteral(
        "<!DOCTYPE HTML><HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=%1\">"
        "<TITLE>Exported Table</TITLE></HEAD><BODY>");   // %1: the encoding of the file
    QString HTMLDocFooter = QStringLiteral("</BODY></HTML>");
    // The code page of the file's bytes (the one spreadsheets and peers of the program read).
    mv::TextCodec Encoding = mv::TextCodec::Windows1250;

    // Column titles (and the attribute names of the XML rows); OnExportStart usually sets them.
    QVariantList FieldNames;

    std::function<void()> OnExportStart;
    // Supplies the next row. Sets isLast with the last row; a table without rows answers with an
    // empty row and isLast. Returns false, with *error set, when the row cannot be read: the
    // export then fails.
    std::function<bool(QVariantList &rowFields, bool &isLast, QString *error)> OnGetRow;
    std::function<void()> OnExportEnd;
    // The user's stop, asked while the file is put together after the last row (a large file
    // takes seconds to encode): true ends the export without a file and with StoppedText.
    std::function<bool()> Cancelled;
    static QString StoppedText();
    // Told why an export failed. Without a handler the export shows the message itself through
    // the interaction seam.
    std::function<void(const QString &message)> OnExportError;

    // Runs the export; true when the file is complete. Without an OnGetRow handler nothing
    // happens and the result is false.
    bool Execute();
    // The file name Execute writes: ExportFile trimmed, with ".CSV", ".XML" or ".HTM" added when
    // it has no dot.
    QString TargetFileName() const;
    QString ErrorText() const { return m_error; }
    // The characters of the last CSV file that its code page lacks and that were written as
    // "?"; after such an export the user is told how many (message 7023), through
    // OnExportNotice when the owner handles it.
    int ReplacedCharacters() const { return m_replaced; }
    std::function<void(int replaced)> OnExportNotice;

    // The text a value stands as in every format: texts unchanged, numbers and money with the
    // locale's decimal point, dates as "2024.03.05.", Booleans "IGEN"/"NEM", null as empty.
    static QString ValueText(const QVariant &value);

private:
    QByteArray Body(bool *ok);
    QString m_error;
    int m_replaced = 0;
};

// Exports a dataset's rows from its first one: the columns are `fields` (all of the dataset's
// fields when empty), titled `titles` (the field names where a title is missing), a row those
// fields' values, each passed through `convert` when given (stored money columns, for one,
// hold ten-thousandths). The dataset's position is kept and restored afterwards, also when the
// export fails. Returns what Execute returns.
bool ExportDataSet(TTableExport &exporter, mvdata::DataSet &dataSet, const QStringList &fields = {},
                   const std::function<QVariant(const QString &field, const QVariant &value)> &convert = {},
                   const QStringList &titles = {});
