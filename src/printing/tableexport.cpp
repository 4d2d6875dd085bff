/*
 * Pulls rows one at a time through callbacks, turns them into CSV, XML or HTML text and saves the
 * result as a file. Execute clears the state of the last run and lets Body collect all lines and
 * encode them in memory; the file is opened only once that has worked. Body reports failure
 * through its ok flag and m_error, and Execute turns both into one message. ExportDataSet drives
 * the same path from a dataset by lending the exporter its own callbacks for the length of one
 * call.
 */
#include "printing/tableexport.h"

#include "data/storage/dataset.h"
#include "platform/interaction.h"
#include "platform/money.h"
#include "platform/savefile.h"
#include "printing/xmlrecordfile.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "platform/userfile.h"

#include <QLocale>

namespace {

// Line breaks inside long XML and HTML rows keep every line near this length.
constexpr int LineLength = 128;

QString csvField(const QString &text, const QString &separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so a value such as 5" pipe becomes
    // "5"" pipe".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A column title as an XML name: characters a name cannot hold become "_", and a name that
// does not begin with a letter or "_" gets one in front ("Partner neve" -> "Partner_neve").
QString xmlName(const QString &title)
{
    QString name = title.trimmed();
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    // The empty test comes first because name[0] needs a character; an empty title ends as "_" and
    // "2024" as "_2024".
    if (name.isEmpty() || (!name[0].isLetter() && name[0] != QLatin1Char('_'))) name.prepend(QLatin1Char('_'));
    return name;
}

} // namespace

QString TTableExport::ValueText(const QVariant &value)
{
    // Tested before the type is looked at, so a null number or date gives an empty text and not 0
    // or a formatted empty date.
    if (!value.isValid() || value.isNull()) return QString();
    QLocale locale;
    // Without this, large numbers would carry the locale's thousands separators.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (value.metaType() == QMetaType::fromType<Money>()) {
        // Zeros are cut from the end while more than two decimals remain: 12.5000 becomes 12.50,
        // and 12.3456 stays whole. The locale's decimal point goes in last, because the loop looks
        // for ".".
        QString s = value.value<Money>().toPlainString(4);
        while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 3) s.chop(1);
        return s.replace(QLatin1Char('.'), locale.decimalPoint());
    }
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("IGEN") : QStringLiteral("NEM");
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3 with the locale's
    // decimal point.
    case QMetaType::Double: case QMetaType::Float: return locale.toString(value.toDouble(), 'g', 15);
    case QMetaType::QDate: return DateToDottedText(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return DateToDottedText(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    default: return value.toString();
    }
}

QString TTableExport::TargetFileName() const
{
    QString name = ExportFile.trimmed();
    if (!name.contains(QLatin1Char('.'))) {
        switch (ExportType) {
        case texCSV: name += QStringLiteral(".CSV"); break;
        case texXML: name += QStringLiteral(".XML"); break;
        case texHTML: name += QStringLiteral(".HTM"); break;
        }
    }
    return name;
}

// Builds the whole file in memory: lines first, then their bytes. On failure it sets m_error,
// clears *ok and returns no bytes.
QByteArray TTableExport::Body(bool *ok)
{
    QStringList lines;
    auto up = [this](const QString &t) { return UpperCaseOnly ? t.toUpper() : t; };
    // Upper-casing must come before escaping; the other way round it would also change the letters
    // of the entities, making "&amp;" into "&AMP;".
    auto markup = [this](const QString &t) { return XMLEscape(UpperCaseOnly ? t.toUpper() : t); };
    auto texts = [](const QVariantList &values) {
        QStringList out;
        for (const QVariant &v : values) out << ValueText(v);
        return out;
    };

    // Must run before the titles are read, since this handler may be what fills FieldNames.
    if (OnExportStart) OnExportStart();
    const QStringList names = texts(FieldNames);
    // HTML cells of one row, long rows broken into lines; `restart` begins a continued line.
    auto htmlRow = [&](const QStringList &cells, const QString &restart) {
        QString text = QStringLiteral("<TR>");
        for (int i = 0; i < cells.size(); ++i) {
            text += QStringLiteral("<TD>") + markup(cells[i]) + QStringLiteral("</TD>");
            // A break falls only between two cells, so no value is split across lines.
            if (i > 0 && text.size() > LineLength) {
                lines << text;
                text = restart;
            }
        }
        lines << text + QStringLiteral("</TR>");
    };

    if (ExportType == texXML) {
        lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" ?>").arg(mv::codecName(Encoding));
        // The name passes through the same conversion here, in the root's start tag and in its end
        // tag; the three have to agree for the XML to be well formed.
        lines << QStringLiteral("<!DOCTYPE %1>").arg(xmlName(up(XMLGlobalSection)));
        lines << QLatin1Char('<') + xmlName(up(XMLGlobalSection)) + QLatin1Char('>');
    } else if (ExportType == texHTML) {
        // The encoding is put into a copy, so HTMLDocHeader keeps its "%1" for the next export.
        lines << up(QString(HTMLDocHeader).replace(QLatin1String("%1"), mv::codecName(Encoding)));
        lines << QStringLiteral("<TABLE BORDER=1>");
    }

    // Zero means that a title row is due: at the start, and again after each full block. CSV sets
    // it to 1 after the titles, so with BlockRows at 10 the tenth data row takes it to 11 and
    // closes the block.
    int counter = 0;
    for (;;) {
        if (counter == 0 && ExportType == texCSV) {
            QStringList fields;
            for (const QString &n : names) fields << csvField(up(n), CSVSeparator);
            lines << fields.join(CSVSeparator);
            counter = 1;
        } else if (counter == 0 && ExportType == texHTML) {
            htmlRow(names, QString());
        }
        QVariantList row;
        bool isLast = false;
        QString error;
        // Asked after the titles are written, so a table without rows still gets them. The three
        // variables are new on each pass, so nothing is carried over from the row before.
        if (!OnGetRow(row, isLast, &error)) {
            m_error = error.isEmpty() ? QStringLiteral("A táblázat sora nem olvasható.") : error;
            *ok = false;
            return {};
        }
        if (!row.isEmpty()) {
            const QStringList values = texts(row);
            if (ExportType == texCSV) {
                QStringList fields;
                for (const QString &v : values) fields << csvField(up(v), CSVSeparator);
                lines << fields.join(CSVSeparator);
            } else if (ExportType == texHTML) {
                htmlRow(values, QStringLiteral(" "));
            } else {
                lines << QLatin1Char('<') + xmlName(up(XMLRecordSection)) + QLatin1Char(' ');
                QString text;
                // An attribute needs both a name and a value, so the shorter list decides: three
                // titles and two values give two attributes.
                const int pairs = qMin(names.size(), values.size());
                for (int i = 0; i < pairs; ++i) {
                    text += xmlName(up(names[i])) + QStringLiteral("=\"") + markup(values[i]) + QStringLiteral("\" ");
                    // The record's start tag is still open here, and XML allows a line break
                    // between attributes.
                    if (i > 0 && text.size() > LineLength) {
                        lines << text;
                        text = QStringLiteral(" ");
                    }
                }
                lines << text + QLatin1Char('>');
                lines << QStringLiteral("</") + xmlName(up(XMLRecordSection)) + QLatin1Char('>');
            }
            ++counter;
            if (ExportType != texXML && BlockRows > 0 && counter > BlockRows) {
                lines << QString();
                counter = 0;
            }
        }
        // Tested after the row is written, because the flag arrives together with the last row.
        // Leaving here also keeps a full last block from being followed by a title row without
        // data.
        if (isLast) break;
    }

    if (ExportType == texXML) {
        lines << QStringLiteral("</") + xmlName(up(XMLGlobalSection)) + QLatin1Char('>');
    } else if (ExportType == texHTML) {
        lines << QStringLiteral("</TABLE>") << up(HTMLDocFooter);
    }
    // The lines encoded a slice at a time, the stop asked between two: every character is
    // encoded by itself, so slices cut at line ends give the bytes the whole text would.
    constexpr qsizetype SliceLines = 1024;
    QByteArray bytes;
    for (qsizetype from = 0; from < lines.size(); from += SliceLines) {
        if (Cancelled && Cancelled()) {
            m_error = StoppedText();
            *ok = false;
            return {};
        }
        // The closing line break joins one slice to the next and ends the last line of the file.
        // For 2500 lines the slices hold 1024, 1024 and 452.
        const QString slice = QStringList(lines.mid(from, SliceLines)).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // Markup formats carry every character (references for what the code page lacks).
        int replaced = 0;
        bytes += ExportType == texCSV ? mv::encodeText(slice, Encoding, nullptr, &replaced) : XMLEncode(slice, Encoding);
        m_replaced += replaced;
    }
    *ok = true;
    return bytes;
}

QString TTableExport::StoppedText() { return QStringLiteral("Az exportálás megszakítva."); }

bool TTableExport::Execute()
{
    m_error.clear();
    m_replaced = 0;
    if (!OnGetRow) return false;
    // Fixed before Body calls OnExportStart, so a handler that changes ExportFile there does not
    // redirect the export already running.
    const QString fileName = TargetFileName();
    bool ok = false;
    const QByteArray bytes = Body(&ok);
    if (ok) {
        // Written a piece at a time, the stop asked before each: a stopped export leaves the
        // file unwritten.
        constexpr qsizetype Piece = qsizetype(4) << 20;
        mv::SaveFile file(fileName);
        bool written = file.open(QIODevice::WriteOnly);
        // A failed open or a short write leaves written false and ends the loop; the error is
        // reported below. Ten MiB go out as pieces of 4, 4 and 2 MiB.
        for (qsizetype at = 0; written && ok && at < bytes.size(); at += Piece) {
            if (Cancelled && Cancelled()) {
                m_error = StoppedText();
                ok = false;
                break;
            }
            const qsizetype n = qMin(Piece, bytes.size() - at);
            written = file.write(bytes.constData() + at, n) == n;
        }
        // The last question before commit, which is the step that puts the new file in place.
        if (ok && Cancelled && Cancelled()) {
            m_error = StoppedText();
            ok = false;
        }
        // When a write has failed, the test short-circuits and commit is not tried.
        if (ok && (!written || !file.commit())) {
            m_error = QStringLiteral("Fájl írási hiba: %1 (%2)").arg(fileName, file.errorString());
            ok = false;
        }
        if (!ok) file.cancelWriting();
    }
    if (!ok) {
        // A stop by the user takes this way too, so OnExportError also receives StoppedText.
        const QString message = QStringLiteral("Az exportálás nem sikerült, a fájl nem készült el.\n") + m_error;
        if (OnExportError) {
            OnExportError(message);
        } else {
            mv::MessageRequest request;
            request.text = message;
            request.icon = mv::MsgIcon::Error;
            mv::interaction().showMessage(request);
        }
        return false;
    }
    // Reached only after a successful commit; work that has to follow a failed export as well
    // cannot rely on this handler.
    if (OnExportEnd) OnExportEnd();
    // The file is written, but not with every character the table holds.
    if (m_replaced > 0) {
        if (OnExportNotice) OnExportNotice(m_replaced);
        else ShowMessageNo(7023, QString::number(m_replaced));
    }
    return true;
}

bool ExportDataSet(TTableExport &exporter, mvdata::DataSet &dataSet, const QStringList &fields,
                   const std::function<QVariant(const QString &, const QVariant &)> &convert, const QStringList &titles)
{
    const QStringList names = fields.isEmpty() ? dataSet.fieldNames() : fields;
    QVector<int> columns;
    // An unknown field gives a negative index, which is reported when the first row is read and
    // not here.
    for (const QString &n : names) columns << dataSet.fieldIndex(n);
    const mvdata::Bookmark kept = dataSet.bookmark();

    // The handlers set below capture locals of this function by reference, so the owner's handlers
    // must be back in place before it returns. They are not called during this export.
    auto previousStart = exporter.OnExportStart;
    auto previousRow = exporter.OnGetRow;
    exporter.OnExportStart = [&] {
        exporter.FieldNames.clear();
        for (int i = 0; i < names.size(); ++i) {
            // value() gives an empty text past the end of the list, so titles may be shorter than
            // names.
            const QString title = titles.value(i);
            exporter.FieldNames << (title.isEmpty() ? names[i] : title);
        }
        dataSet.first();
    };
    exporter.OnGetRow = [&](QVariantList &row, bool &isLast, QString *error) {
        row.clear();
        if (!dataSet.hasCurrentRow() || dataSet.eof()) {
            isLast = true;   // no rows: the file holds the titles only
            return true;
        }
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i] < 0) {
                *error = QStringLiteral("Ismeretlen mező: %1").arg(names[i]);
                return false;
            }
            const QVariant v = dataSet.value(columns[i]);
            row << (convert ? convert(names[i], v) : v);
        }
        // The dataset moves on before the row is handed over, which shows whether that row was the
        // last. A false answer at the end of the data is normal; anywhere else it is a read error
        // and fails the export.
        if (!dataSet.next() && !dataSet.eof()) {
            *error = dataSet.errorText();
            return false;
        }
        isLast = dataSet.eof();
        return true;
    };
    const bool ok = exporter.Execute();
    exporter.OnExportStart = previousStart;
    exporter.OnGetRow = previousRow;
    // Back on the row it stood on; one gone meanwhile leaves it on the first.
    if (!kept.isNull() && !dataSet.gotoBookmark(kept)) dataSet.first();
    return ok;
}
