// The import run over an exchange folder: the source of a menu item and its exchange file from
// the settings, a clean run moving the file into the archive folder, a run with refused
// records keeping it (the others imported, the log right), the unattended cash-desk run
// ending without asking for a missing rate, and the dialog showing and keeping its log.
#include "importfixture.h"
#include "modaldialog.h"
#include "reports/selectionframe.h"
#include "service/importdialog.h"
#include "service/importrun.h"
#include "shell/settings.h"

#include <QDir>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

using namespace service;

namespace {

ExchangeFields cashRecord(const QString &number, const QString &journal = QStringLiteral("P"),
                          const QString &currency = QStringLiteral("HUF"))
{
    return {{"BIZSZAM", number}, {"NAPLOJEL", journal}, {"VALUTA", currency}, {"DATUM", "03.04.2025"},
            {"BEVET", "IGEN"},   {"OSSZEG1", "1270"}};
}

QStringList messagesOf(const QVector<TImportLogLine> &lines)
{
    QStringList out;
    for (const TImportLogLine &l : lines) out << l.message;
    return out;
}

} // namespace

class TestImportRun : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ImportFixture> f;
    QString m_folder;

    QString exchangePath() const { return m_folder + QStringLiteral("Feladas.xml"); }
    QVector<TImportLogLine> savedLog()
    {
        QVector<TImportLogLine> lines;
        LoadImportLog(ImportLogFileName(f->gear.CompanyPath()), lines);
        return lines;
    }

private slots:
    void init()
    {
        f = std::make_unique<ImportFixture>();
        QVERIFY(f->opened);
        m_folder = f->root.filePath(QStringLiteral("Csere/"));
        QVERIFY(QDir().mkpath(m_folder));
        SetupData().PenztarDir = m_folder;
        SetupData().TrennickDir = m_folder;
        UserRightsLevel() = 2;
    }
    void cleanup() { f.reset(); }

    void sourceAndExchangeFile_data()
    {
        QTest::addColumn<int>("menuKind");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("cash desk") << 1 << 0 << "/adat/Feladas/" << "/adat/Feladas/Feladas.xml";
        QTest::newRow("fixed assets, backslashes") << 2 << 1 << "C:\\Eszkoz\\\\" << "C:/Eszkoz/Feladas.xml";
        QTest::newRow("invoicing, no separator") << 3 << 2 << "/adat/Trennick" << "/adat/Trennick/Feladas.xml";
        QTest::newRow("any XML") << 4 << 4 << "/adat/import/" << "/adat/import/Feladas.xml";
        QTest::newRow("unknown kind is any XML") << 0 << 4 << "/adat/import/" << "/adat/import/Feladas.xml";
    }
    void sourceAndExchangeFile()
    {
        QFETCH(int, menuKind); QFETCH(int, source); QFETCH(QString, folder); QFETCH(QString, path);
        const TImportSource s = ImportSourceOfMenu(menuKind);
        QCOMPARE(int(s), source);
        TSetupData settings;
        settings.PenztarDir = settings.EszkozDir = settings.TrennickDir = settings.ImportDir = folder;
        QCOMPARE(ExchangeFilePath(s, settings), path);
    }

    void cleanUnattendedRunArchivesTheFile()
    {
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-1"))
                                                       + exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-2")))));
        const TUnattendedImportSummary s = RunCashDeskImportUnattended();
        QVERIFY(s.ran);
        QCOMPARE(s.run.stored, 2);
        QCOMPARE(s.run.importedVouchers, (QStringList{"2025|P|P0001", "2025|P|P0002"}));
        QVERIFY(!QFileInfo::exists(exchangePath()));
        QVERIFY(s.archivedTo.startsWith(m_folder + QStringLiteral("Archiv/Feladas_")));
        QVERIFY(QFileInfo::exists(s.archivedTo));
        QCOMPARE(messagesOf(savedLog()), (QStringList{"2 importálható bizonylatból 2 bizonylat importálása volt sikeres!",
                                                      "( " + QDir::toNativeSeparators(exchangePath()) + " )"}));
        // Nothing waits in the folder the next time.
        QVERIFY(!RunCashDeskImportUnattended().ran);
    }

    void refusedRecordsKeepTheFileAndNeverAsk()
    {
        int asked = 0;
        SetExchangeRatePrompt([&](TDevizaRecord &, int) { ++asked; return true; });
        QVERIFY(addRow(f->db(), QStringLiteral("Naplok"), {{"EV", 2025}, {"NAPLOJEL", "PD"}, {"KEPTIPUS", 3}, {"DEVIZANEM", "EUR"}}));
        const QByteArray bytes = exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-1"))
                                              + exchangeRecord("PENZTARBIZONYLAT", cashRecord("PD-1", "PD", "EUR"))
                                              + exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-3", "B")));
        QVERIFY(writeFile(exchangePath(), bytes));
        const TUnattendedImportSummary s = RunCashDeskImportUnattended();
        SetExchangeRatePrompt({});
        QCOMPARE(asked, 0);
        QVERIFY(f->seam.messages.isEmpty());
        QCOMPARE(s.run.found, 3);
        QCOMPARE(s.run.stored, 1);
        QCOMPARE(s.run.refused, 2);
        QVERIFY(s.archivedTo.isEmpty());
        QFile kept(exchangePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        const QVector<TImportLogLine> log = savedLog();
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[0].key, QStringLiteral("PD-1"));
        QVERIFY(log[0].message.contains(QStringLiteral("nincs árfolyama")));
        QCOMPARE(log[1], (TImportLogLine{"PT-3", "2025.03.04.", "A tételben megjelölt napló nem pénztárnapló! (B)"}));
        QCOMPARE(log[2].message, QStringLiteral("3 importálható bizonylatból 1 bizonylat importálása volt sikeres!"));
        QVERIFY(log[4].message.contains(QStringLiteral("a helyén maradt")));
        QCOMPARE(f->headers().size(), 1);
    }

    void dialogRunsItsSourceAndKeepsTheLog()
    {
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-1"))
                                                       + exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-2")))));
        {
            TImportDlg dialog(TImportSource::CashDesk, false);
            // Two vouchers taken over: they are offered for editing.
            ModalAnswer list = answerModal<reports::TTetelSelectFM>([](reports::TTetelSelectFM *l) {
                QCOMPARE(l->TetelekListBox->count(), 2);
                QCOMPARE(l->TetelekListBox->item(1)->text(), QStringLiteral("2025|P|P0002"));
                l->reject();
            });
            dialog.Start();
            QCOMPARE(dialog.lastRun().stored, 2);
            QVERIFY(!dialog.archivedTo().isEmpty());
            QCOMPARE(dialog.source(), TImportSource::AnyXml);
            QCOMPARE(dialog.ResultsGrid->rowCount(), 2);
            QCOMPARE(dialog.ResultsGrid->item(0, 2)->text(),
                     QStringLiteral("2 importálható bizonylatból 2 bizonylat importálása volt sikeres!"));
        }
        // The log is there the next time, and F8 clears it.
        TImportDlg again(TImportSource::AnyXml, false);
        QCOMPARE(again.ResultsGrid->rowCount(), 2);
        again.AC_LogClearExecute();
        QCOMPARE(again.ResultsGrid->rowCount(), 0);
        TImportDlg cleared(TImportSource::AnyXml, false);
        QCOMPARE(cleared.ResultsGrid->rowCount(), 0);
    }

    void missingFileChosenOrCancelled()
    {
        // No file in the exchange folder: the user is asked; a cancelled choice runs nothing.
        f->seam.fileAnswers << QString();
        TImportDlg dialog(TImportSource::Invoicing, false);
        dialog.Start();
        QCOMPARE(f->seam.files.size(), 1);
        QVERIFY(dialog.lastPath().isEmpty());
        QCOMPARE(dialog.ResultsGrid->rowCount(), 0);
        // The native run (F4) looks for its exchange file in the same way.
        dialog.AC_NativeImportExecute();
        QCOMPARE(f->seam.files.size(), 2);
        QCOMPARE(dialog.ResultsGrid->rowCount(), 0);
    }
};

QTEST_MAIN(TestImportRun)
#include "tst_importrun.moc"
