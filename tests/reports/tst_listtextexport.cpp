// The text files (CSV, XML, HTML) of the lists whose records have lines: the economic events,
// the vouchers and the bank statements. Every record gives one row per line, its own values
// followed by the line's; a record without lines gives one row with the line cells empty; the
// bank list without its item lines gives one row per statement. Each file is read back and
// compared with a model of that rule over the fixture's records (records of three, one and no
// lines), written through ExportList and through the result grid's F11, with and without the
// company's foreign trade (which alone brings the lines' currency amount).
#include "reports/listexport.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/resultgrid.h"
#include "printing/memtable.h"
#include "data/cegadatok.h"
#include "shell/settings.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "reportfixture.h"
#include "showactive.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QtTest>

#include <limits>
#include <utility>
#include <optional>

using namespace reports;

namespace {

// The fields of each kind's rows, in order, as the export lists them: the record's, then the
// line's (the lines' currency amount DEVIZAOSSZ only with foreign trade).
const QStringList EventFields{"GKOD", "SZOVEG"};
const QStringList EventLineFields{"TARTOZIK", "KOVETEL", "TETELSZOVEG", "KTSGVISELO"};
const QStringList VoucherFields{"EV", "NAPLOJEL", "NAPLONEV", "BIZONYSZAM", "SZAMLASZAM", "BIZONYKELT", "TELJESKELT", "DEVIZANEM", "STORNO"};
const QStringList VoucherLineFields{"KAPCSEV", "KAPCSNAPLO", "KAPCSBIZSZ", "TARTOZIK", "KOVETEL", "FORINTOSSZ", "DEVIZAOSSZ",
                                    "SZOVEG", "KTSGVISELO", "PARTNER", "PARTNERNEV", "TELEPHELY"};
const QStringList BankFields{"EV", "NAPLOJEL", "NAPLONEV", "BIZONYSZAM", "SZAMLASZAM", "BIZONYKELT", "EGYEN_NYIT", "EGYEN_ZAR", "DEVIZANEM"};
const QStringList BankLineFields{"KAPCSEV", "KAPCSNAPLO", "KAPCSBIZSZ", "TARTOZIK", "KOVETEL", "FORINTOSSZ", "DEVIZAOSSZ", "IRANY",
                                 "SZOVEG", "KTSGVISELO", "PARTNER", "PARTNERNEV", "TELEPHELY", "FUGGOTETEL"};

// One line of a record: its accounts, its text and its forint amount (events: none).
struct Line {
    QString debit, credit, text;
    qint64 forint = 0;
};

// A record of the fixture: its number (the event's code), its lines.
struct Record {
    QString number;
    QList<Line> lines;
};

// The lines of a record of `count` lines, told apart by their accounts, texts and amounts.
QList<Line> linesOf(const QString &number, int count)
{
    static const char *debits[] = {"521", "384", "311"};
    static const char *credits[] = {"454", "3811", "911"};
    QList<Line> out;
    for (int i = 0; i < count; ++i)
        out << Line{QLatin1String(debits[i]), QLatin1String(credits[i]), number + QStringLiteral("-T%1").arg(i + 1),
                    (i + 1) * 100 + number.right(1).toInt()};
    return out;
}

// The records of a kind stored into the company; an error text when they could not be.
QString storeRecords(VoucherFixture &f, int kind, const QList<Record> &records)
{
    for (const Record &r : records) {
        if (kind == KindEconomicEvents) {
            if (!addRow(f.db(), QStringLiteral("GKodFejek"), {{"GKOD", r.number}, {"SZOVEG", QStringLiteral("Esemény ") + r.number}}))
                return r.number;
            for (int i = 0; i < r.lines.size(); ++i)
                if (!addRow(f.db(), QStringLiteral("GKodSorok"),
                            {{"GKOD", r.number}, {"TETELSORSZ", i + 1}, {"TARTOZIK", r.lines[i].debit},
                             {"KOVETEL", r.lines[i].credit}, {"SZOVEG", r.lines[i].text}}))
                    return r.number;
            continue;
        }
        ListVoucher v;
        v.journal = kind == KindBankVouchers ? QStringLiteral("B") : QStringLiteral("VE");
        v.number = r.number;
        v.date = QDate(2025, 3, 10);
        v.opening = 1000;
        v.closing = 1000;
        for (const Line &l : r.lines) {
            TBizonylatTetelRecord p = postingLine(l.debit, l.credit, l.forint);
            p.SZOVEG = l.text;
            v.lines << p;
        }
        if (!storeVoucher(f, v)) return r.number;
        // A voucher is stored with a blank line when it has none; a record without lines is
        // one whose line rows are gone.
        if (r.lines.isEmpty()
            && !f.db().exec(QStringLiteral("DELETE FROM main.BizonylatTetelek WHERE BIZONYSZAM='%1'").arg(r.number)))
            return r.number + QStringLiteral(" lines");
    }
    return {};
}

// A file's rows as field maps: CSV and HTML by the header's positions (which name `fields`),
// XML by its attributes. `header` gets the CSV or HTML titles.
QList<QMap<QString, QString>> readRows(const QString &file, int format, const QStringList &fields, QStringList *header)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(in.readAll());
    QList<QStringList> table;
    if (format == ekCSV) {
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) table << line.split(u';');
    } else if (format == ekHTML) {
        static const QRegularExpression row(QStringLiteral("<TR>(.*?)</TR>"), QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cell(QStringLiteral("<TD>(.*?)</TD>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto r = row.globalMatch(text); r.hasNext();) {
            QStringList cells;
            for (auto c = cell.globalMatch(r.next().captured(1)); c.hasNext();) cells << c.next().captured(1);
            table << cells;
        }
    } else {
        QList<QMap<QString, QString>> out;
        static const QRegularExpression record(QStringLiteral("<RECORD (.*?)>\\s*</RECORD>"),
                                               QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression attribute(QStringLiteral("([A-Z_0-9]+)=\"([^\"]*)\""));
        for (auto r = record.globalMatch(text); r.hasNext();) {
            QMap<QString, QString> values;
            for (auto a = attribute.globalMatch(r.next().captured(1)); a.hasNext();) {
                const auto m = a.next();
                values.insert(m.captured(1), m.captured(2));
            }
            out << values;
        }
        return out;
    }
    QList<QMap<QString, QString>> out;
    if (table.isEmpty()) return out;
    *header = table.takeFirst();
    for (const QStringList &cells : std::as_const(table)) {
        QMap<QString, QString> values;
        for (int i = 0; i < fields.size(); ++i) values.insert(fields[i], cells.value(i, QStringLiteral("<nincs>")));
        if (cells.size() != fields.size()) values.insert(QStringLiteral("#cells"), QString::number(cells.size()));
        out << values;
    }
    return out;
}

// A CSV file as its reader takes it: records end at CR LF outside quotes, fields at the
// separator outside quotes, a doubled quote inside quotes is one quote.
QList<QStringList> parseCsv(const QString &text, QChar separator)
{
    QList<QStringList> out;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            field.clear();
            out << record;
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty()) out << (record << field);
    return out;
}

// The titles of a text export of one row and that row's values: CSV by its quoting, HTML by
// its cells, XML by an XML reader (the attribute names; a name twice in a record is not
// well-formed XML and fails here).
void readTitlesAndRow(const QByteArray &bytes, int format, QStringList &header, QStringList &values)
{
    if (format == ekXML) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"RECORD") continue;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                header << a.name().toString();
                values << a.value().toString();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    } else if (format == ekCSV) {
        const QList<QStringList> table = parseCsv(QString::fromUtf8(bytes), u';');
        QCOMPARE(table.size(), 2);
        header = table[0];
        values = table[1];
    } else {
        static const QRegularExpression row(QStringLiteral("<TR>(.*?)</TR>"), QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cell(QStringLiteral("<TD>(.*?)</TD>"), QRegularExpression::DotMatchesEverythingOption);
        QList<QStringList> table;
        for (auto r = row.globalMatch(QString::fromUtf8(bytes)); r.hasNext();) {
            QStringList cells;
            for (auto c = cell.globalMatch(r.next().captured(1)); c.hasNext();) cells << c.next().captured(1);
            table << cells;
        }
        QCOMPARE(table.size(), 2);
        header = table[0];
        values = table[1];
    }
}

// Each title once, and each expected value under its title.
void checkTitledValues(const QStringList &header, const QStringList &values, const QList<std::pair<QString, QString>> &expected)
{
    QCOMPARE(values.size(), header.size());
    for (int i = 0; i < header.size(); ++i)
        QVERIFY2(header.indexOf(header[i]) == i, qPrintable(QStringLiteral("\"%1\" twice: %2").arg(header[i], header.join(u'|'))));
    for (const auto &[title, value] : expected) {
        const int at = int(header.indexOf(title));
        QVERIFY2(at >= 0, qPrintable(title + QStringLiteral(" missing: ") + header.join(u'|')));
        QCOMPARE(values[at].trimmed(), value);
    }
}

QString amountText(qint64 forint)
{
    return QStringLiteral("%1.00").arg(forint);
}

} // namespace

class TestListTextExport : public QObject {
    Q_OBJECT
private slots:
    void linesAsRows_data();
    void linesAsRows();
    void stoppedAnywhereLeavesNoFile_data();
    void stoppedAnywhereLeavesNoFile();
    void awkwardValuesReadBack_data();
    void awkwardValuesReadBack();
    void nestedLevelUnderItsOwnHeaders_data();
    void nestedLevelUnderItsOwnHeaders();
    void linkedVoucherUnderItsOwnHeaders_data();
    void linkedVoucherUnderItsOwnHeaders();
};

void TestListTextExport::linesAsRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("lineCounts");   // the lines of each record, in the list's order
    QTest::addColumn<bool>("itemLines");          // the bank list with its item lines
    for (const int kind : {int(KindEconomicEvents), int(KindVouchers), int(KindBankVouchers)}) {
        // Two records of three and one line: four rows.
        QTest::addRow("%d: three and one", kind) << kind << QList<int>{3, 1} << true;
        QTest::addRow("%d: none, one, three", kind) << kind << QList<int>{0, 1, 3} << true;
    }
    // The bank list without its item lines: one row per statement, the item cells empty.
    QTest::newRow("7: without item lines") << int(KindBankVouchers) << QList<int>{3, 1} << false;
}

void TestListTextExport::linesAsRows()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, lineCounts);
    QFETCH(bool, itemLines);
    VoucherFixture f;
    QVERIFY(f.opened);
    SetupData().CSVElvalaszto = QStringLiteral(";");
    SetupData().Nagybetus = false;
    SetupData().XMLGlobal = QStringLiteral("EXPORT");
    SetupData().XMLRecord = QStringLiteral("RECORD");

    const QString prefix = kind == KindEconomicEvents ? QStringLiteral("ZZ") : kind == KindVouchers ? QStringLiteral("VX")
                                                                                                    : QStringLiteral("BX");
    QList<Record> records;
    for (int i = 0; i < lineCounts.size(); ++i) {
        const QString number = prefix + QString::number(i + 1);
        records << Record{number, linesOf(number, lineCounts[i])};
    }
    const QString stored = storeRecords(f, kind, records);
    QVERIFY2(stored.isEmpty(), qPrintable(stored));

    TListaData data;
    data.ListKind = kind;
    data.CompanyName = QStringLiteral("Próba Kft.");
    if (kind == KindEconomicEvents) data.Esemeny.GKOD1 = QStringLiteral("ZZ");
    if (kind == KindVouchers) data.BizonylatLista.EV = 2025;
    if (kind == KindBankVouchers) {
        data.BankLista.EV = 2025;
        data.BankLista.TETELSOROK = itemLines;
    }
    const QStringList master = kind == KindEconomicEvents ? EventFields : kind == KindVouchers ? VoucherFields : BankFields;
    const QStringList allLines = kind == KindEconomicEvents ? EventLineFields : kind == KindVouchers ? VoucherLineFields
                                                                                                    : BankLineFields;
    const QString numberField = kind == KindEconomicEvents ? QStringLiteral("GKOD") : QStringLiteral("BIZONYSZAM");
    const QString textField = kind == KindEconomicEvents ? QStringLiteral("TETELSZOVEG") : QStringLiteral("SZOVEG");

    QTemporaryDir dir;
    for (const bool foreignTrade : {false, true}) {
        CompanyData().KulkerValtozat = foreignTrade;
        QStringList lineFields = allLines;
        if (!foreignTrade) lineFields.removeAll(QStringLiteral("DEVIZAOSSZ"));
        const QStringList fields = master + lineFields;

        // The model: each record once per line with that line, once without lines when it has
        // none (or when the list shows no lines).
        struct Expected {
            QString number;
            std::optional<Line> line;
        };
        QList<Expected> expected;
        for (const Record &r : records) {
            const bool shown = kind != KindBankVouchers || itemLines;
            if (!shown || r.lines.isEmpty()) expected << Expected{r.number, std::nullopt};
            else
                for (const Line &l : r.lines) expected << Expected{r.number, l};
        }

        for (const int format : {int(ekCSV), int(ekXML), int(ekHTML)}) {
            for (const bool grid : {false, true}) {
                const QString what = QStringLiteral("%1 %2 %3").arg(format == ekCSV ? "CSV" : format == ekXML ? "XML" : "HTML",
                                                                      grid ? "F11" : "ExportList",
                                                                      foreignTrade ? "with foreign trade" : "forint only");
                const QString file = dir.filePath(QStringLiteral("lista%1%2%3.txt").arg(format).arg(grid).arg(foreignTrade));
                QString error;
                if (grid) {
                    TListQueryResult result;
                    QVERIFY(RunListQuery(data, f.db(), result));
                    TListaFM form(data, ReadGridRows(*result.ListaQ));
                    result = TListQueryResult();
                    QVERIFY(showActive(form));
                    f.seam.fileAnswers << file;
                    ModalAnswer choose = answerModal<TExportFM>([format](TExportFM *d) {
                        QVERIFY(activate(d));
                        (format == ekXML ? d->XMLRB : format == ekHTML ? d->HTMLRB : d->CSVRB)->setChecked(true);
                        QTest::keyClick(d, Qt::Key_PageDown);
                    });
                    QTest::keyClick(form.ListaGrid, Qt::Key_F11);
                } else {
                    TExportOptions o;
                    o.Kind = format;
                    QVERIFY2(ExportList(data, f.db(), o, file, &error), qPrintable(error));
                }
                QStringList header;
                const QList<QMap<QString, QString>> rows = readRows(file, format, fields, &header);
                QVERIFY2(rows.size() == expected.size(),
                         qPrintable(what + QStringLiteral(": %1 rows, %2 expected").arg(rows.size()).arg(expected.size())));
                if (format != ekXML) {
                    QCOMPARE(header.size(), fields.size());
                    // Hand-known titles: the line's accounts, its forint and currency amount, and
                    // the bank statement's currency.
                    const QMap<QString, QString> titles{{"TARTOZIK", "Tartozik"}, {"KOVETEL", "Követel"}, {"FORINTOSSZ", "Forintösszeg"},
                                                        {"DEVIZAOSSZ", "Devizaösszeg"}, {"DEVIZANEM", "Devizanem"}};
                    for (auto t = titles.constBegin(); t != titles.constEnd(); ++t)
                        if (fields.contains(t.key()))
                            QCOMPARE(header.value(fields.lastIndexOf(t.key())), t.value());
                }
                for (int i = 0; i < rows.size(); ++i) {
                    const QMap<QString, QString> &row = rows[i];
                    const Expected &e = expected[i];
                    const QString where = what + QStringLiteral(", row %1").arg(i + 1);
                    QVERIFY2(!row.contains(QStringLiteral("#cells")), qPrintable(where + QStringLiteral(": cells ") + row.value("#cells")));
                    QVERIFY2(row.keys().size() >= fields.size(), qPrintable(where + QStringLiteral(": fields ") + row.keys().join(u',')));
                    // The record's values on every one of its rows.
                    QCOMPARE(row.value(numberField).trimmed(), e.number);
                    if (kind == KindEconomicEvents) QCOMPARE(row.value(QStringLiteral("SZOVEG")), QStringLiteral("Esemény ") + e.number);
                    if (kind != KindEconomicEvents) QCOMPARE(row.value(QStringLiteral("DEVIZANEM")), QStringLiteral("HUF"));
                    if (kind == KindBankVouchers) QCOMPARE(row.value(QStringLiteral("EGYEN_NYIT")), amountText(1000));
                    // The line's values, or every line cell empty.
                    if (!e.line) {
                        for (const QString &l : lineFields)
                            QVERIFY2(row.value(l).isEmpty(), qPrintable(where + u' ' + l + QStringLiteral(": ") + row.value(l)));
                        continue;
                    }
                    QCOMPARE(row.value(QStringLiteral("TARTOZIK")).trimmed(), e.line->debit);
                    QCOMPARE(row.value(QStringLiteral("KOVETEL")).trimmed(), e.line->credit);
                    QCOMPARE(row.value(textField), e.line->text);
                    if (kind != KindEconomicEvents) {
                        QCOMPARE(row.value(QStringLiteral("FORINTOSSZ")), amountText(e.line->forint));
                        // A forint line's currency amount is its forint amount.
                        if (foreignTrade) QCOMPARE(row.value(QStringLiteral("DEVIZAOSSZ")), amountText(e.line->forint));
                        QCOMPARE(row.value(QStringLiteral("KAPCSEV")).isEmpty() || row.value(QStringLiteral("KAPCSEV")) == u"0", true);
                    }
                }
            }
        }
    }
}

// A stop at any question the export asks (reading the lines, gathering the rows, writing):
// the export says it was stopped and leaves no file; a stop never reached leaves the whole
// file. Through ExportList and through the grid's export of the same rows.
void TestListTextExport::stoppedAnywhereLeavesNoFile_data()
{
    QTest::addColumn<bool>("grid");
    QTest::newRow("ExportList") << false;
    QTest::newRow("grid") << true;
}

void TestListTextExport::stoppedAnywhereLeavesNoFile()
{
    QFETCH(bool, grid);
    VoucherFixture f;
    QVERIFY(f.opened);
    const QString stored = storeRecords(f, KindVouchers, {{"VX1", linesOf("VX1", 3)}, {"VX2", linesOf("VX2", 1)}});
    QVERIFY2(stored.isEmpty(), qPrintable(stored));
    TListaData data;
    data.ListKind = KindVouchers;
    data.BizonylatLista.EV = 2025;
    TListQueryResult result;
    QVERIFY(RunListQuery(data, f.db(), result));
    const TGridRows rows = ReadGridRows(*result.ListaQ);
    result = TListQueryResult();
    TExportOptions o;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.csv"));
    int asked = 0, at = 0;
    const auto question = [&] { return ++asked >= at; };
    auto exportOnce = [&](QString *error) {
        asked = 0;
        return grid ? ExportGridList(data, rows, GridColumnsFor(KindVouchers, rows.fields), f.db(), o, file, error, question)
                    : ExportList(data, f.db(), o, file, error, question);
    };
    at = std::numeric_limits<int>::max();
    QString error;
    QVERIFY2(exportOnce(&error), qPrintable(error));
    const int questions = asked;
    QFile whole(file);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    QCOMPARE(bytes.count("\r\n"), 5);   // the titles and four rows
    QVERIFY(QFile::remove(file));
    for (at = 1; at <= questions + 1; ++at) {
        error.clear();
        const bool ok = exportOnce(&error);
        const QString where = QStringLiteral("stop at question %1 of %2").arg(at).arg(questions);
        if (at > questions) {
            QVERIFY2(ok, qPrintable(where + u' ' + error));
            QFile again(file);
            QVERIFY(again.open(QIODevice::ReadOnly));
            QCOMPARE(again.readAll(), bytes);
        } else {
            QVERIFY2(!ok, qPrintable(where));
            QCOMPARE(error, ExportStoppedText());
            QVERIFY2(!QFile::exists(file), qPrintable(where));
        }
        QVERIFY2(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() <= 1, qPrintable(where));
        QFile::remove(file);
    }
}

// A euro voucher whose lines' texts hold the separator, quotes, a line break, markup
// characters and Hungarian letters, beside a forint voucher: each file read back as its reader
// reads it (CSV by its quoting, XML by an XML reader, HTML by its cells) gives every text as
// stored, and each line's currency amount in euro beside its forint amount. Exported twice
// into one name, the file is whole once (the second replaces the first).
void TestListTextExport::awkwardValuesReadBack_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("CSV") << int(ekCSV);
    QTest::newRow("XML") << int(ekXML);
    QTest::newRow("HTML") << int(ekHTML);
}

void TestListTextExport::awkwardValuesReadBack()
{
    QFETCH(int, format);
    VoucherFixture f;
    QVERIFY(f.opened);
    CompanyData().KulkerValtozat = true;
    const QString awkward1 = QStringLiteral("Árvíztűrő; \"tükörfúrógép\"\nmásodik sor");
    const QString awkward2 = QStringLiteral("<b>&amp; 'ő' \"Ű\";;</b>");
    ListVoucher eur;
    eur.journal = QStringLiteral("VE");
    eur.number = QStringLiteral("EU1");
    eur.date = QDate(2025, 3, 10);
    // 250 EUR at 390 = 97 500 Ft; 12,5 EUR at 390 = 4 875 Ft.
    TBizonylatTetelRecord a = postingLine(QStringLiteral("311"), QStringLiteral("911"), 97500, QStringLiteral("EUR"), 250);
    a.SZOVEG = awkward1;
    TBizonylatTetelRecord b = postingLine(QStringLiteral("311"), QStringLiteral("467"), 4875, QStringLiteral("EUR"), 0);
    b.DEVIZAOSSZ = Money::fromUnits(125000);   // 12,5 EUR
    b.SZOVEG = awkward2;
    eur.lines << a << b;
    QVERIFY(storeVoucher(f, eur));
    QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET DEVIZANEM='EUR' WHERE BIZONYSZAM='EU1'")));
    ListVoucher huf;
    huf.journal = QStringLiteral("VE");
    huf.number = QStringLiteral("FT1");
    huf.date = QDate(2025, 3, 11);
    huf.lines << postingLine(QStringLiteral("521"), QStringLiteral("454"), 1000);
    QVERIFY(storeVoucher(f, huf));

    TListaData data;
    data.ListKind = KindVouchers;
    data.BizonylatLista.EV = 2025;
    TExportOptions o;
    o.Kind = format;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.txt"));
    QString error;
    QByteArray first;
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY2(ExportList(data, f.db(), o, file, &error), qPrintable(error));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        if (pass == 0) first = in.readAll();
        else QCOMPARE(in.readAll(), first);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Each row as field -> value.
    const QStringList fields = VoucherFields + VoucherLineFields;
    QList<QMap<QString, QString>> rows;
    const QString text = QString::fromUtf8(first);
    if (format == ekCSV) {
        const QList<QStringList> table = parseCsv(text, u';');
        QVERIFY(!table.isEmpty());
        for (int r = 1; r < table.size(); ++r) {
            QCOMPARE(table[r].size(), fields.size());
            QMap<QString, QString> row;
            for (int i = 0; i < fields.size(); ++i) row.insert(fields[i], table[r][i]);
            rows << row;
        }
    } else if (format == ekXML) {
        QXmlStreamReader xml(first);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"RECORD") continue;
            QMap<QString, QString> row;
            for (const QXmlStreamAttribute &attr : xml.attributes()) row.insert(attr.name().toString(), attr.value().toString());
            rows << row;
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    } else {
        static const QRegularExpression row(QStringLiteral("<TR>(.*?)</TR>"), QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cell(QStringLiteral("<TD>(.*?)</TD>"), QRegularExpression::DotMatchesEverythingOption);
        bool header = true;
        for (auto r = row.globalMatch(text); r.hasNext();) {
            QStringList cells;
            for (auto c = cell.globalMatch(r.next().captured(1)); c.hasNext();) {
                QTextDocument d;
                d.setHtml(QStringLiteral("<pre>%1</pre>").arg(c.next().captured(1)));
                cells << d.toPlainText();
            }
            if (std::exchange(header, false)) continue;
            QCOMPARE(cells.size(), fields.size());
            QMap<QString, QString> values;
            for (int i = 0; i < fields.size(); ++i) values.insert(fields[i], cells[i]);
            rows << values;
        }
    }
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value("BIZONYSZAM").trimmed(), QStringLiteral("EU1"));
    QCOMPARE(rows[1].value("BIZONYSZAM").trimmed(), QStringLiteral("EU1"));
    QCOMPARE(rows[2].value("BIZONYSZAM").trimmed(), QStringLiteral("FT1"));
    QCOMPARE(rows[0].value("DEVIZANEM"), QStringLiteral("EUR"));
    QCOMPARE(rows[2].value("DEVIZANEM"), QStringLiteral("HUF"));
    QCOMPARE(rows[0].value("SZOVEG"), awkward1);
    QCOMPARE(rows[1].value("SZOVEG"), awkward2);
    QCOMPARE(rows[0].value("FORINTOSSZ"), QStringLiteral("97500.00"));
    QCOMPARE(rows[0].value("DEVIZAOSSZ"), QStringLiteral("250.00"));
    QCOMPARE(rows[1].value("FORINTOSSZ"), QStringLiteral("4875.00"));
    QCOMPARE(rows[1].value("DEVIZAOSSZ"), QStringLiteral("12.50"));
    QCOMPARE(rows[2].value("FORINTOSSZ"), QStringLiteral("1000.00"));
}

// A line of a voucher (and of a bank statement) names the voucher it settles: its year, journal
// and number stand beside the record's own. Each file's header names every column once, and
// read back by header name the record's key and the linked key are each where their title
// says: the own voucher 2025 / VE (B) / VX1, the linked one 2024 / SZ / SZ-0042, every part
// different, so a value under the wrong title shows.
void TestListTextExport::linkedVoucherUnderItsOwnHeaders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("format");
    for (const int kind : {int(KindVouchers), int(KindBankVouchers)})
        for (const int format : {int(ekCSV), int(ekXML), int(ekHTML)})
            QTest::addRow("%d %s", kind, format == ekCSV ? "CSV" : format == ekXML ? "XML" : "HTML") << kind << format;
}

void TestListTextExport::linkedVoucherUnderItsOwnHeaders()
{
    QFETCH(int, kind);
    QFETCH(int, format);
    VoucherFixture f;
    QVERIFY(f.opened);
    CompanyData().KulkerValtozat = true;
    ListVoucher v;
    v.journal = kind == KindBankVouchers ? QStringLiteral("B") : QStringLiteral("VE");
    v.number = QStringLiteral("VX1");
    v.date = QDate(2025, 3, 10);
    TBizonylatTetelRecord line = postingLine(QStringLiteral("384"), QStringLiteral("311"), 1500);
    line.KAPCSEV = 2024;
    line.KAPCSNAPLO = QStringLiteral("SZ");
    line.KAPCSBIZSZ = QStringLiteral("SZ-0042");
    v.lines << line;
    QVERIFY(storeVoucher(f, v));

    TListaData data;
    data.ListKind = kind;
    data.BizonylatLista.EV = 2025;
    data.BankLista.EV = 2025;
    data.BankLista.TETELSOROK = true;
    TExportOptions o;
    o.Kind = format;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.txt"));
    QString error;
    QVERIFY2(ExportList(data, f.db(), o, file, &error), qPrintable(error));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    // The titles, and the one row's value under each.
    QStringList header, values;
    readTitlesAndRow(bytes, format, header, values);

    // By title: the own key under the record's titles, the linked key under the line's (the
    // voucher browser's titles for them).
    const bool xml = format == ekXML;
    const QList<std::pair<QString, QString>> expected{
        {xml ? "EV" : "Év", "2025"},
        {xml ? "NAPLOJEL" : "Naplójel", v.journal},
        {xml ? "BIZONYSZAM" : "Bizonylatszám", "VX1"},
        {xml ? "KAPCSEV" : "K. év", "2024"},
        {xml ? "KAPCSNAPLO" : "K. napló", "SZ"},
        {xml ? "KAPCSBIZSZ" : "Kapcs. bizonylat", "SZ-0042"},
    };
    checkTitledValues(header, values, expected);
}

// A collected list whose nested level holds a field of the outer level's name (a journal's
// code, and the code of the journal each line was posted in): each file titles them apart and
// reads each value back under its own title.
void TestListTextExport::nestedLevelUnderItsOwnHeaders_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("CSV") << int(ekCSV);
    QTest::newRow("XML") << int(ekXML);
    QTest::newRow("HTML") << int(ekHTML);
}

void TestListTextExport::nestedLevelUnderItsOwnHeaders()
{
    QFETCH(int, format);
    TTolvarMemoryDataTable journals;
    journals.AddField(QStringLiteral("NAPLOJEL"), QStringLiteral("Naplójel"), MemoryFieldType::String);
    journals.AddField(QStringLiteral("NAPLODATA"), QString(), MemoryFieldType::Table);
    journals.Prepare();
    journals.Append();
    journals.FieldDataByName(QStringLiteral("NAPLOJEL"))->SetAsString(QStringLiteral("VE"));
    TTolvarMemoryDataTable *lines = journals.DetailTableByName(QStringLiteral("NAPLODATA"));
    QVERIFY(lines);
    lines->AddField(QStringLiteral("NAPLOJEL"), QStringLiteral("Naplójel"), MemoryFieldType::String);
    lines->AddField(QStringLiteral("BIZONYSZAM"), QStringLiteral("Bizonylatszám"), MemoryFieldType::String);
    lines->Prepare();
    lines->Append();
    lines->FieldDataByName(QStringLiteral("NAPLOJEL"))->SetAsString(QStringLiteral("SZ"));
    lines->FieldDataByName(QStringLiteral("BIZONYSZAM"))->SetAsString(QStringLiteral("SZ-0042"));

    TExportOptions o;
    o.Kind = format;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.txt"));
    QString error;
    QVERIFY2(ExportResultTable(journals, o, file, &error), qPrintable(error));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QStringList header, values;
    readTitlesAndRow(in.readAll(), format, header, values);
    const bool xml = format == ekXML;
    checkTitledValues(header, values,
                      {{xml ? "NAPLOJEL" : "Naplójel", "VE"},
                       {xml ? "NAPLOJEL_TETEL" : "Naplójel (tétel)", "SZ"},
                       {xml ? "BIZONYSZAM" : "Bizonylatszám", "SZ-0042"}});
}

QTEST_MAIN(TestListTextExport)
#include "tst_listtextexport.moc"
