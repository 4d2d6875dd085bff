// XML record files of the size of a large EU listing (50000 records): written by TXMLArray and
// read back whole by TSmallXML, each beside the same records written and read with Qt's bare
// XML stream writer and reader, and the ratios. Figures: `name value unit`.
#include "platform/money.h"
#include "printing/xmlreader.h"
#include "printing/xmlrecordfile.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

// A smoke run writes and reads 1,000 records (the figures keep their names).
const int Records = benchSize(50000, 1000);

// One decimal is kept, so a ratio of 1.26 is printed as 1.3.
void print(const char *name, double value, const char *unit) { std::printf("%s %.1f %s\n", name, value, unit); }

// The ampersand and the quotes must be escaped in an attribute, and the accented letters take more
// than one byte in UTF-8, so the text is not the easiest case for either writer. Both loops call
// this with the same index and so write the same names.
QString partnerName(int i) { return QStringLiteral("Tűzőgép & Fia \"%1\" Kft.").arg(i); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xml"));
    const QString bare = dir.filePath(QStringLiteral("bare.xml"));

    QElapsedTimer t;
    // The first figure covers describing the record kind and filling the array as well as saving
    // it, because the clock starts before the array exists.
    t.start();
    TXMLArray a;
    a.MaxRecordCount = Records;
    a.GlobalSection = QStringLiteral("Bevallas");
    a.AddRecordKind(QStringLiteral("PARTNER"));
    auto &defs = a.RecordKind(0)->FieldDefs;
    defs.Add(QStringLiteral("NEV"), xftString);
    defs.Add(QStringLiteral("ADOSZAM"), xftString);
    defs.Add(QStringLiteral("DATUM"), xftDate);
    defs.Add(QStringLiteral("OSSZEG"), xftFloat);
    a.ResetData();
    a.SetMetadataFlags(false, false, true, false);
    for (int i = 0; i < Records; ++i) {
        a.AppendRecord(0);
        // The field numbers 0 to 3 follow the order of the defs.Add calls above; adding a field in
        // between shifts the numbers after it.
        a.SetFieldValue(0, partnerName(i));
        a.SetFieldValue(1, QStringLiteral("HU%1").arg(10000000 + i));
        // The remainder keeps the day between 1 and 28: record 27 gets 28 March and record 28
        // starts again at 1 March, so the date is valid for any count.
        a.SetFieldValue(2, QDate(2024, 3, 1 + i % 28));
        a.SetFieldValue(3, QVariant::fromValue(Money::fromUnits(1234567 + i)));
    }
    if (a.SaveToFile(ours, xsfDocType) != 0) {
        std::fprintf(stderr, "the record file could not be written\n");
        return 1;
    }
    const double writeOurs = t.nsecsElapsed() / 1e6;

    t.restart();
    {
        QSaveFile f(bare);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QXmlStreamWriter w(&f);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("Bevallas"));
        for (int i = 0; i < Records; ++i) {
            w.writeStartElement(QStringLiteral("PARTNER"));
            w.writeAttribute(QStringLiteral("NEV"), partnerName(i));
            w.writeAttribute(QStringLiteral("ADOSZAM"), QStringLiteral("HU%1").arg(10000000 + i));
            w.writeAttribute(QStringLiteral("DATUM"), QDate(2024, 3, 1 + i % 28).toString(QStringLiteral("MM/dd/yyyy")));
            w.writeAttribute(QStringLiteral("OSSZEG"), Money::fromUnits(1234567 + i).toPlainString(4));
            w.writeEndElement();
        }
        // Also closes the Bevallas element, which the loop leaves open.
        w.writeEndDocument();
        // QSaveFile writes to a temporary file and puts it under the final name only here; without
        // the commit the bare reader would find no file. The commit is inside the measured time.
        if (!f.commit()) return 1;
    }
    const double writeBare = t.nsecsElapsed() / 1e6;

    t.restart();
    TSmallXML r;
    if (r.LoadFromFile(ours) != 0) {
        std::fprintf(stderr, "the record file could not be read: %s\n", qPrintable(r.ErrorText()));
        return 1;
    }
    Money sumOurs;
    r.SetCurrentTag(0);
    // The search with false starts the walk and the ones with true carry it on from the element
    // last found; a negative index ends it.
    for (int i = r.FindElement(QStringLiteral("PARTNER"), false); i >= 0; i = r.FindElement(QStringLiteral("PARTNER"), true))
        sumOurs += XMLStrToCurrency(r.AttributeValue(QStringLiteral("OSSZEG")));
    const double readOurs = t.nsecsElapsed() / 1e6;

    t.restart();
    Money sumBare;
    {
        QFile f(bare);
        if (!f.open(QIODevice::ReadOnly)) return 1;
        QXmlStreamReader x(&f);
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("PARTNER")) {
                Money m;
                Money::parse(x.attributes().value(QLatin1String("OSSZEG")).toString(), &m);
                sumBare += m;
            }
        }
    }
    const double readBare = t.nsecsElapsed() / 1e6;
    // Compared after both clocks are read, so the check costs neither side time. For two records
    // each sum would be 1234567 + 1234568 = 2469135 units; a reader that skips a record or
    // misreads an amount shows up here and no figures are printed.
    if (sumOurs != sumBare) {
        std::fprintf(stderr, "the two readers summed different amounts\n");
        return 1;
    }

    print("xml_write_50000_records", writeOurs, "ms");
    print("xml_write_50000_records_bare", writeBare, "ms");
    // Above 1 the record classes are slower than bare Qt: 300 ms against 200 ms gives 1.5.
    print("xml_write_ratio_ours_to_bare", writeOurs / writeBare, "x");
    print("xml_read_50000_records", readOurs, "ms");
    print("xml_read_50000_records_bare", readBare, "ms");
    print("xml_read_ratio_ours_to_bare", readOurs / readBare, "x");
    return 0;
}
