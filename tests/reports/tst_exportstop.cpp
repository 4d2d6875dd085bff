// A list export stopped at any moment (Esc in the progress window) writes nothing under the
// chosen name: no file where there was none, an older file of that name byte for byte as it
// was, no temporary file left beside it, and the stop said as a stop. Every format is stopped
// at stop points drawn at random (a fixed seed) among the questions the export asks, many
// rounds each; a stop point past the last question lets the export finish whole.
#include "reports/listexport.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/resultgridlogic.h"
#include "shell/progress.h"
#include "modaldialog.h"
#include "reportfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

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
        if (at > questions) {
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

QTEST_MAIN(TestExportStop)
#include "tst_exportstop.moc"
