// A list export stopped at any moment (Esc in the progress window) writes nothing under the
// chosen name: no file where there was none, an older file of that name byte for byte as it
// was, no temporary file left beside it, and the stop said as a stop. Every format is stopped
// at stop points drawn at random (a fixed seed) among the questions the export asks, many
// rounds each; a stop point past the last question lets the export finish whole. And each phase
// of an export (gathering the rows, writing them, putting the file together after the last row)
// asks the stop: one stopped in that phase, found by what the phase does, leaves nothing.
#include "reports/listexport.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/resultgridlogic.h"
#include "printing/memtable.h"
#include "printing/tableexport.h"
#include "printing/xlsxexport.h"
#include "shell/progress.h"
#include "modaldialog.h"
#include "reportfixture.h"
#include "workbookstop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <optional>

using namespace reports;


namespace {

const QByteArray OldBytes = "egy korábbi export, érintetlen\r\n";

// Twelve vouchers of two lines over two accounts: enough rows that a stop can fall between
// any two of them.
bool storeVouchers(VoucherFixture &f)
{
    if (!f.opened) return false;
    for (int i = 1; i <= 12; ++i)
        if (!storeVoucher(f, {"VE", QStringLiteral("VE%1").arg(i), QDate(2025, 1 + i % 12, 1 + i),
                              {postingLine("521", "454", 1000 + i), postingLine("454", "384", 2000 + i)}}))
            return false;
    return true;
}

// A stop that answers true from its `at`-th question on (the program's stop stays stopped);
// `asked` counts the questions.
struct StopAt {
    int at = 0;
    int asked = 0;
    std::function<bool()> question()
    {
        return [this] { return ++asked >= at; };
    }
};

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What an export wrote, to compare two exports of the same rows: the bytes of a text file; of a
// workbook, every part but its properties, which carry the moment it was written (two runs
// either side of a second's turn differ there).
QByteArray contentOf(const QString &file)
{
    if (!file.endsWith(QStringLiteral(".xlsx"))) return bytesOf(file);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("-x"), QStringLiteral("docProps/core.xml")});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) return QByteArray("<not a whole workbook>");
    return unzip.readAllStandardOutput();
}

// The grid's rows: 200 rows of a text, a date and an amount.
TGridRows gridRows()
{
    TGridRows rows;
    rows.fields = {QStringLiteral("BIZONYSZAM"), QStringLiteral("BIZONYKELT"), QStringLiteral("FORINTOSSZ")};
    for (int i = 0; i < 200; ++i)
        rows.rows.append({QStringLiteral("VE%1").arg(i), QDate(2025, 1, 1).addDays(i), QVariant::fromValue(Money::fromInt(i * 10))});
    return rows;
}

QList<TGridColumn> gridColumns()
{
    return {{QStringLiteral("BIZONYSZAM"), QStringLiteral("Bizonylatszám")},
            {QStringLiteral("BIZONYKELT"), QStringLiteral("Kelte")},
            {QStringLiteral("FORINTOSSZ"), QStringLiteral("Összeg")}};
}

} // namespace

class TestExportStop : public QObject {
    Q_OBJECT
private slots:
    void stoppedAnywhere_data();
    void stoppedAnywhere();
    void dialogSaysStopped();
    void stoppedInEachPhase_data();
    void stoppedInEachPhase();
};

void TestExportStop::stoppedAnywhere_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("kind");
    // The grid's rows (the result grid's export of its text types), the journal's collected
    // table (text and workbook) and the ledger card's workbook written as its query reads.
    for (const auto &[source, kind] : std::initializer_list<std::pair<const char *, int>>{
             {"grid", ekCSV}, {"grid", ekXML}, {"grid", ekHTML}, {"journal", ekCSV}, {"journal", ekXML},
             {"journal", ekHTML}, {"journal", ekExcel}, {"card", ekExcel}})
        QTest::addRow("%s-%d", source, kind) << QString::fromLatin1(source) << kind;
}

void TestExportStop::stoppedAnywhere()
{
    QFETCH(QString, source);
    QFETCH(int, kind);
    VoucherFixture f;
    QVERIFY(storeVouchers(f));
    TListaData data = listOf(source == u"card" ? KindLedgerCard : KindJournal);
    const TGridRows rows = gridRows();
    TExportOptions o;
    o.Kind = kind;
    QTemporaryDir dir;
    const QString file = dir.filePath(kind == ekExcel ? QStringLiteral("lista.xlsx") : QStringLiteral("lista.txt"));
    auto exportOnce = [&](const std::function<bool()> &cancelled, QString *error) {
        return source == u"grid" ? ExportGridRows(rows, gridColumns(), TGridContext(), o, file, error, cancelled)
                                 : ExportList(data, f.db(), o, file, error, cancelled);
    };

    // Unstopped: how many questions the export asks, and its whole file.
    StopAt never{std::numeric_limits<int>::max()};
    QString error;
    QVERIFY2(exportOnce(never.question(), &error), qPrintable(error));
    const int questions = never.asked;
    QVERIFY2(questions >= 2, qPrintable(QString::number(questions)));
    const QByteArray whole = contentOf(file);
    QVERIFY(!whole.isEmpty());
    QVERIFY(QFile::remove(file));

    QRandomGenerator random(63);
    for (int round = 0; round < 40; ++round) {
        // Every question once in a while, the first and the last among them; beyond the last,
        // no stop.
        const int at = round == 0 ? 1 : round == 1 ? questions : round == 2 ? questions + 1 : 1 + int(random.bounded(questions));
        const bool older = round % 2 == 1;
        if (older) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(OldBytes) == OldBytes.size());
        }
        StopAt stop{at};
        error.clear();
        const bool ok = exportOnce(stop.question(), &error);
        const QString where = QStringLiteral("round %1, stop at question %2 of %3").arg(round).arg(at).arg(questions);
        // A stop the run never reached (it may ask a question less than the first run when the
        // workbook's writing waited less) lets it finish whole.
        if (stop.asked < at) {
            QVERIFY2(ok, qPrintable(where + u' ' + error));
            QCOMPARE(contentOf(file), whole);
        } else {
            QVERIFY2(!ok, qPrintable(where));
            QCOMPARE(error, ExportStoppedText());
            if (older) QCOMPARE(bytesOf(file), OldBytes);
            else QVERIFY2(!QFile::exists(file), qPrintable(where));
        }
        // Nothing beside it: no temporary file of the stopped export.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QVERIFY2(left.size() <= 1, qPrintable(where + u' ' + left.join(u' ')));
        QFile::remove(file);
    }
}

// Esc in the progress window of the export dialog's run: the stop is told as a stop ("nothing
// written"), not as the end or as a failure, and the older file stays.
void TestExportStop::dialogSaysStopped()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    TListaData data = listOf(KindJournal);
    const TGridRows rows = gridRows();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.xml"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(OldBytes) == OldBytes.size());
    }
    f.seam.fileAnswers << file;
    ModalAnswer answer = answerModal<TExportFM>([](TExportFM *dlg) {
        dlg->XMLRB->setChecked(true);
        QTest::keyClick(dlg, Qt::Key_PageDown);
    });
    const bool ok = RunListExport(data, nullptr, nullptr,
                                  [&](const TExportOptions &options, const QString &target, QString *error,
                                      const std::function<bool()> &cancelled) {
                                      // Esc pressed as the writing begins: its first question sees it.
                                      if (TProgressForm *window = ProgressForm()) window->keyPressed(Qt::Key_Escape);
                                      return ExportGridRows(rows, gridColumns(), TGridContext(), options, target, error, cancelled);
                                  });
    QVERIFY(answer.seen());
    QVERIFY(!ok);
    QCOMPARE(bytesOf(file), OldBytes);
    QCOMPARE(f.seam.messages.size(), 1);
    QCOMPARE(f.seam.messages[0].text, ExportStoppedText());
}

void TestExportStop::stoppedInEachPhase_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("kind");
    for (int kind : {ekCSV, ekXML, ekHTML}) {
        QTest::addRow("gathering the rows %d", kind) << QStringLiteral("gathering") << kind;
        QTest::addRow("after the last row %d", kind) << QStringLiteral("finishing") << kind;
    }
    QTest::newRow("workbook rows") << QStringLiteral("rows") << int(ekExcel);
    QTest::newRow("workbook written out") << QStringLiteral("finishing") << int(ekExcel);
}

void TestExportStop::stoppedInEachPhase()
{
    QFETCH(QString, phase);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString file = dir.filePath(kind == ekExcel ? QStringLiteral("lista.xlsx") : QStringLiteral("lista.txt"));
    constexpr int Rows = 300;
    bool ok = true;
    bool stopped = false;
    if (phase == u"gathering") {
        // A collected table of 300 rows: it is walked row by row while the rows are gathered
        // (its cursor on each in turn), and stands on its last row afterwards.
        TTolvarMemoryDataTable table;
        table.AddField(QStringLiteral("SZOVEG"), QStringLiteral("Szöveg"), MemoryFieldType::String);
        table.AddField(QStringLiteral("OSSZEG"), QStringLiteral("Összeg"), MemoryFieldType::Currency);
        table.Prepare();
        for (int i = 0; i < Rows; ++i) {
            table.Append();
            table.FieldData(0)->SetAsString(QStringLiteral("sor %1").arg(i));
            table.FieldData(1)->SetAsCurrency(Money::fromInt(i));
        }
        TExportOptions o;
        o.Kind = kind;
        QString error;
        // Stop while the cursor is halfway through the table: only a question put while the rows
        // are gathered sees it there.
        ok = ExportResultTable(table, o, file, &error, [&] { return stopped = table.RecNo() == Rows / 2; });
        QVERIFY2(stopped, "no question while the rows were gathered");
        QCOMPARE(error, ExportStoppedText());
    } else if (kind != ekExcel) {
        // The exporter given its 300 rows; stop once the last one is given.
        TTableExport exporter;
        exporter.ExportFile = file;
        exporter.ExportType = kind == ekXML ? texXML : kind == ekHTML ? texHTML : texCSV;
        exporter.FieldNames = {QStringLiteral("Szöveg")};
        int given = 0;
        exporter.OnGetRow = [&](QVariantList &row, bool &isLast, QString *) {
            row = {QStringLiteral("sor %1").arg(given)};
            isLast = ++given == Rows;
            return true;
        };
        exporter.OnExportError = [](const QString &) {};
        exporter.Cancelled = [&] { return stopped = given == Rows; };
        ok = exporter.Execute();
        QVERIFY2(stopped, "no question after the last row");
        QCOMPARE(exporter.ErrorText(), TTableExport::StoppedText());
    } else {
        // A workbook of 300 rows: stopped at its 100th row, or held as the library begins to write
        // the file and stopped there.
        std::optional<StopAsTheFileIsPutTogether> finishing;
        if (phase == u"finishing") finishing.emplace();
        int row = 0;
        {
            TXlsxWorkbook book(file);
            QVERIFY(book.IsOpen());
            book.SetCancelled([&] {
                if (phase == u"rows") return stopped = row == 100;
                return stopped = finishing->asked();
            });
            QVERIFY(book.AddSheet(QStringLiteral("Lista")));
            for (row = 0; row < Rows; ++row) book.SetText(row, 0, QStringLiteral("sor %1").arg(row));
            ok = book.Save();
            if (finishing) finishing->letGo();
            QVERIFY(book.Stopped());
        }
        QVERIFY2(stopped, qPrintable(QStringLiteral("no question in the phase: %1").arg(phase)));
        if (phase == u"rows") {
            // Nothing was ever written under any name: nothing is there even now.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        }
        TXlsxWorkbook::WaitForAbandoned();
    }
    QVERIFY(!ok);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

QTEST_MAIN(TestExportStop)
#include "tst_exportstop.moc"
