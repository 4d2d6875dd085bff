// The import run over an exchange folder: the source of a menu item and its exchange file from
// the settings, a clean run moving the file into the archive folder, a run with refused
// records keeping it (the others imported, the log right), the unattended cash-desk run
// ending without asking for a missing rate, and the dialog showing and keeping its log; the
// form started from the menu keeping the focus after its messages.
#include "importfixture.h"
#include "platform/userfile.h"
#include "modaldialog.h"
#include "reports/selectionframe.h"
#include "service/importdialog.h"
#include "service/importrun.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/ui/guiinteraction.h"
#include "shell/ui/progresswindows.h"
#include "shell/ui/usermessagebox.h"
#include "showactive.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace service;

namespace {

ExchangeFields cashRecord(const QString &number, const QString &journal = QStringLiteral("P"),
                          const QString &currency = QStringLiteral("HUF"))
{
    return {{"BIZSZAM", number}, {"NAPLOJEL", journal}, {"VALUTA", currency}, {"DATUM", "03.04.2025"},
            {"BEVET", "IGEN"},   {"OSSZEG1", "1270"}};
}

QByteArray rateRecord(const QString &currency, const QString &day)
{
    return exchangeRecord("ARFOLYAM", {{"PENZNEM", currency}, {"DATUM", day}, {"MENNY", "1"}, {"FT", "400"}, {"FT_V", "390"}});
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
        m_folder = f->useCashDeskFolder();
        QVERIFY(QFileInfo(m_folder).isDir());
        SetupData().TrennickDir = m_folder;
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

    // Another user of the data root puts a link to a folder of theirs in place of the archive
    // folder: the exchange file is not moved through it (it stays where it was), nothing
    // reaches their folder, and the log names the archive folder and what stands there.
    void archiveFolderThatIsALinkIsRefused()
    {
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-1")))));
        QTemporaryDir theirs;
        const QString archive = m_folder + QStringLiteral("Archiv");
        QVERIFY(QFile::link(theirs.path(), archive));
        const TUnattendedImportSummary s = RunCashDeskImportUnattended();
        QVERIFY(s.ran);
        QCOMPARE(s.run.stored, 1);
        QVERIFY(s.archivedTo.isEmpty());
        QVERIFY(QFileInfo::exists(exchangePath()));
        QCOMPARE(QDir(theirs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        const QString said = messagesOf(s.lines).last();
        QVERIFY2(said.endsWith(mv::notAFolderText(archive, mv::EntryKind::Link)), qPrintable(said));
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

    // The cash-desk program's unattended run writes into the log while a dialog is open: the
    // dialog's later write adds its own lines after them instead of writing back the copy it
    // loaded, also when its F3 is cancelled.
    void dialogKeepsLinesAnUnattendedRunWrote()
    {
        SetupData().ImportDir = m_folder;
        TImportDlg dialog(TImportSource::AnyXml, false);
        QCOMPARE(dialog.ResultsGrid->rowCount(), 0);
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-1")))));
        QVERIFY(RunCashDeskImportUnattended().ran);
        const QStringList unattended{"1 importálható bizonylatból 1 bizonylat importálása volt sikeres!",
                                     "( " + QDir::toNativeSeparators(exchangePath()) + " )"};
        QCOMPARE(messagesOf(savedLog()), unattended);

        f->seam.fileAnswers << QString();   // F3: no exchange file, the choice cancelled
        dialog.AC_ImportExecute();
        QCOMPARE(messagesOf(savedLog()), unattended);
        QCOMPARE(dialog.ResultsGrid->rowCount(), 2);

        // A run of the dialog adds its lines after them.
        QVERIFY(writeFile(exchangePath(), exchangeFile(rateRecord("EUR", "2025.03.04"))));
        dialog.AC_ImportExecute();
        const QStringList saved = messagesOf(savedLog());
        QCOMPARE(saved.mid(0, 2), unattended);
        QCOMPARE(saved.mid(2), (QStringList{"1 importálható bizonylatból 0 bizonylat importálása volt sikeres!",
                                             "( " + QDir::toNativeSeparators(exchangePath()) + " )"}));
    }

    // A run of any exchange file takes its rates over; every record of the four passes counts
    // as found, and a rate is no stored voucher.
    void rateRunCountsEveryRecordStoresNoVoucher_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<int>("ratesStored");
        QByteArray rates;
        for (int day = 3; day <= 7; ++day) rates += rateRecord("EUR", QStringLiteral("2025.03.0%1").arg(day));
        QTest::newRow("five rates") << rates << "5 importálható bizonylatból 0 bizonylat importálása volt sikeres!" << 5;
        // 2 cash records + 1 asset + 5 rates + 1 invoice = 9 found; the rate of a day already
        // taken (the 2nd EUR on 2025.03.03) is refused: 4 rates stored.
        QTest::newRow("every tag") << exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-1"))
                                          + exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-2"))
                                          + exchangeRecord("ESZKOZ", {{"KOD", "1"}})
                                          + rates.left(rates.size() - rateRecord("EUR", "2025.03.07").size())
                                          + rateRecord("EUR", "2025.03.03")
                                          + exchangeRecord("SZAMLA", {{"SZAMLASZAM", "SZ-1"}})
                                   << "9 importálható bizonylatból 0 bizonylat importálása volt sikeres!" << 4;
    }
    void rateRunCountsEveryRecordStoresNoVoucher()
    {
        QFETCH(QByteArray, records);
        QFETCH(QString, countLine);
        QFETCH(int, ratesStored);
        SetupData().ImportDir = m_folder;
        QVERIFY(writeFile(exchangePath(), exchangeFile(records)));
        const int before = f->db().scalar(QStringLiteral("SELECT count(*) FROM main.Devizak")).toInt();
        TImportDlg dialog(TImportSource::AnyXml, false);
        dialog.AC_ImportExecute();
        QCOMPARE(dialog.lastRun().rates, ratesStored);
        QCOMPARE(f->db().scalar(QStringLiteral("SELECT count(*) FROM main.Devizak")).toInt(), before + ratesStored);
        QVERIFY2(messagesOf(dialog.log().lines).contains(countLine), qPrintable(messagesOf(dialog.log().lines).join(u'\n')));
        QCOMPARE(f->headers().size(), 0);
        QVERIFY(QFileInfo::exists(exchangePath()));
    }

    // Esc in the progress window between two records stops the run: what was stored stays, the
    // file stays in the exchange folder.
    void escStopsTheRunBetweenRecords()
    {
        QVERIFY(addRow(f->db(), QStringLiteral("Naplok"), {{"EV", 2025}, {"NAPLOJEL", "PD"}, {"KEPTIPUS", 3}, {"DEVIZANEM", "EUR"}}));
        // The second record needs a rate: while the user is asked for it, Esc is pressed.
        SetExchangeRatePrompt([](TDevizaRecord &, int) {
            if (TProgressForm *form = ProgressForm()) form->keyPressed(Qt::Key_Escape);
            return false;
        });
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-1"))
                                                       + exchangeRecord("PENZTARBIZONYLAT", cashRecord("PD-1", "PD", "EUR"))
                                                       + exchangeRecord("PENZTARBIZONYLAT", cashRecord("PT-3")))));
        TImportDlg dialog(TImportSource::CashDesk, false);
        dialog.Start();
        SetExchangeRatePrompt({});
        QVERIFY(dialog.lastRun().cancelled);
        QCOMPARE(dialog.lastRun().found, 2);
        QCOMPARE(dialog.lastRun().stored, 1);
        QCOMPARE(f->headers().size(), 1);
        QCOMPARE(f->headers().first().SZAMLASZAM, QStringLiteral("PT-1"));
        QVERIFY(dialog.archivedTo().isEmpty());
        QVERIFY(QFileInfo::exists(exchangePath()));
        QVERIFY(!ProgressForm() || !ProgressForm()->isVisible());
        const QString all = messagesOf(savedLog()).join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("megszakította")), qPrintable(all));
        // The count line says that it counts only what was read before the stop: PT-1 stored,
        // PD-1 (whose rate was being asked for) refused, PT-3 never read.
        QVERIFY2(messagesOf(savedLog())
                     .contains(QStringLiteral("A megszakításig beolvasott 2 importálható bizonylatból 1 bizonylat importálása volt sikeres!")),
                 qPrintable(all));
    }

    // The native import of a long file (here 400 vouchers) stands behind the wait window, which
    // stops it on Esc: nothing of the file is stored (the run is one write, rolled back whole),
    // the file stays, and the log says the user stopped it. The same file run again to its end
    // stores all 400 and leaves the exchange folder, so the stop made the difference.
    void escStopsTheNativeRunStoringNothing()
    {
        SetupData().ImportDir = m_folder;
        QByteArray vouchers;
        for (int i = 1; i <= 400; ++i) {
            vouchers += "<BIZONYLAT>\r\n  EV=\"2025\"\r\n  NAPLOJEL=\"VE\"\r\n  BIZONYSZAM=\"NY-" + QByteArray::number(i)
                        + "\"\r\n  BIZONYKELT=\"2025.01.01\"\r\n";
            for (const char *debit : {"3111", "911"})
                vouchers += QByteArray("<TETEL>\r\n  EV=\"2025\"\r\n  NAPLOJEL=\"VE\"\r\n  TARTOZIK=\"") + debit
                            + "\"\r\n  KOVETEL=\"491\"\r\n  FORINTOSSZEG=\"" + QByteArray::number(100 + i) + "\"\r\n</TETEL>\r\n";
            vouchers += "</BIZONYLAT>\r\n";
        }
        QVERIFY(writeFile(exchangePath(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ADATCSERE>\r\n<BIZONYLATOK>\r\n"
                                              + vouchers + "</BIZONYLATOK>\r\n</ADATCSERE>\r\n"));
        auto imported = [&] {
            return f->db().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE NAPLOJEL='VE' AND BIZONYSZAM LIKE 'NY-%'"))
                .toInt();
        };
        mv::ProgressWindowFactory windows;
        mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&windows);
        const auto restore = qScopeGuard([previous] { mv::setProgressViewFactory(previous); });
        // Esc once the wait window has the keyboard, into the widget that has it.
        bool escPressed = false;
        QString keysLine;
        QTimer press;
        press.setInterval(5);
        QObject::connect(&press, &QTimer::timeout, [&] {
            QWidget *focus = QApplication::focusWidget();
            if (escPressed || !focus || focus->window()->objectName() != QLatin1String("WaitWindow")) return;
            if (auto *keys = focus->window()->findChild<QLabel *>(QStringLiteral("WaitKeys"))) keysLine = keys->text();
            escPressed = true;
            QTest::keyClick(focus, Qt::Key_Escape);
        });
        {
            TImportDlg dialog(TImportSource::AnyXml, false);
            press.start();
            dialog.AC_NativeImportExecute();
            press.stop();
            QVERIFY(escPressed);
            QCOMPARE(keysLine, QStringLiteral("Megszakítás: Esc"));
            QCOMPARE(imported(), 0);
            QVERIFY(QFileInfo::exists(exchangePath()));
            QVERIFY(!IsWaitWindowOpen());
            const QString all = messagesOf(savedLog()).join(u'\n');
            QVERIFY2(all.contains(QStringLiteral("megszakította")) && all.contains(QStringLiteral("semmi sem került tárolásra")),
                     qPrintable(all));
        }
        TImportDlg again(TImportSource::AnyXml, false);
        again.AC_NativeImportExecute();
        QCOMPARE(imported(), 400);
        QVERIFY(!QFileInfo::exists(exchangePath()));
    }

    // A file whose reading stops at a line no exchange file holds is damaged: nothing of it is
    // stored, not even the records before the damage, the file stays, and the count line says
    // that nothing came over.
    void damagedFileStoresNothing_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("damagedRecord");
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QString>("reason");
        const QByteArray longLine = "    SZOVEG1=\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"\r\n";
        QTest::newRow("cash desk, over-long line in record 2") << int(TImportSource::CashDesk) << 2 << longLine << "túl hosszú";
        QTest::newRow("cash desk, zero byte in record 5")
            << int(TImportSource::CashDesk) << 5 << QByteArray("    SZOVEG1=\"a\0b\"\r\n", 16) << "0 értékű bájt";
        QTest::newRow("invoices, over-long line in record 2") << int(TImportSource::Invoicing) << 2 << longLine << "túl hosszú";
    }
    void damagedFileStoresNothing()
    {
        QFETCH(int, source);
        QFETCH(int, damagedRecord);
        QFETCH(QByteArray, damage);
        QFETCH(QString, reason);
        QByteArray records;
        for (int i = 1; i <= 5; ++i) {
            QByteArray r = exchangeRecord("PENZTARBIZONYLAT", cashRecord(QStringLiteral("PT-%1").arg(i)));
            if (i == damagedRecord) r.insert(r.indexOf("  </"), damage);
            records += r;
        }
        const QByteArray bytes = exchangeFile(records);
        QVERIFY(writeFile(exchangePath(), bytes));
        const int before = f->headers().size();
        TImportLog log;
        const TImportRun run = ImportExchangeFile(TImportSource(source), exchangePath(), log, {});
        AddRunCountLines(log, run, exchangePath());
        QVERIFY(!run.read);
        QVERIFY(!run.clean());
        QCOMPARE(run.stored, 0);
        QCOMPARE(f->headers().size(), before);
        QFile kept(exchangePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QCOMPARE(log.lines.size(), 3);
        QVERIFY2(log.lines[0].message.contains(reason), qPrintable(log.lines[0].message));
        QCOMPARE(log.lines[1].message, QStringLiteral("Az adatcsere-állomány nem olvasható be, belőle egyetlen bizonylat sem került átvételre!"));
    }

    // An empty file (no byte, a byte-order mark or the XML declaration alone) is said to hold no
    // record instead of counting "0 of 0"; nothing is stored and the file stays as it was. A file
    // whose outermost element holds no record is counted as before.
    void emptyFileSaysItHoldsNoRecord_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("countLine");
        const QString none = QStringLiteral("Az adatcsere-állomány üres, egyetlen tételt sem tartalmaz; az állomány a helyén marad.");
        const QList<std::pair<const char *, TImportSource>> sources{{"cash desk", TImportSource::CashDesk},
                                                                   {"invoices", TImportSource::Invoicing},
                                                                   {"rates", TImportSource::AnyXml},
                                                                   {"fixed assets", TImportSource::FixedAssets}};
        const QList<std::pair<const char *, QByteArray>> empties{
            {"no byte", QByteArray()},
            {"byte-order mark", QByteArray("\xEF\xBB\xBF")},
            {"declaration", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")}};
        for (const auto &[name, source] : sources)
            for (const auto &[what, contents] : empties) QTest::addRow("%s, %s", name, what) << int(source) << contents << none;
        QTest::newRow("cash desk, no record inside the outermost element")
            << int(TImportSource::CashDesk) << exchangeFile(QByteArray())
            << "0 importálható bizonylatból 0 bizonylat importálása volt sikeres!";
    }
    void emptyFileSaysItHoldsNoRecord()
    {
        QFETCH(int, source);
        QFETCH(QByteArray, contents);
        QFETCH(QString, countLine);
        QVERIFY(writeFile(exchangePath(), contents));
        const int before = f->headers().size();
        TImportLog log;
        const TImportRun run = ImportExchangeFile(TImportSource(source), exchangePath(), log, {});
        AddRunCountLines(log, run, exchangePath());
        QVERIFY(run.read);
        QVERIFY(!run.clean());
        QCOMPARE(run.found, 0);
        const QStringList expected{countLine, "( " + QDir::toNativeSeparators(exchangePath()) + " )"};
        QCOMPARE(messagesOf(log.lines), expected);
        // The cash-desk program's unattended run says the same, and no more.
        if (TImportSource(source) == TImportSource::CashDesk) {
            const TUnattendedImportSummary unattended = RunCashDeskImportUnattended();
            QVERIFY(unattended.ran);
            QVERIFY(unattended.archivedTo.isEmpty());
            if (countLine.startsWith(QStringLiteral("Az adatcsere-állomány üres"))) QCOMPARE(messagesOf(unattended.lines), expected);
        }
        QCOMPARE(f->headers().size(), before);
        QFile kept(exchangePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), contents);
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

    // The form a menu item opens shows the messages of its run over itself, and the focus comes
    // back to it after each: Esc then closes it. (A form whose run began before it was modal
    // was left behind the main window after a message, out of reach of the keyboard.)
    void formKeepsTheFocusAfterItsMessages()
    {
        // The cash desk's exchange folder is missing (message 3001); no file is chosen then.
        SetupData().PenztarDir = f->root.filePath(QStringLiteral("Nincs/"));
        // The program's own message boxes; no file is chosen.
        struct NoFileChosen : mv::Interaction {
            mv::GuiInteraction gui;
            mv::Interaction *previous = mv::setInteraction(this);
            ~NoFileChosen() override { mv::setInteraction(previous); }
            int open = 0;   // message boxes on the screen
            int showMessage(const mv::MessageRequest &r) override
            {
                ++open;
                const int answer = gui.showMessage(r);
                --open;
                return answer;
            }
            bool inputText(const mv::InputRequest &r, QString *value) override { return gui.inputText(r, value); }
            QString chooseFile(const mv::FileRequest &) override { return {}; }
            int choosePrinter(const QStringList &printers, int current) override { return gui.choosePrinter(printers, current); }
            bool openDocument(const QString &) override { return false; }
        } windows;
        QWidget main;
        main.setWindowTitle(QStringLiteral("Mirovan"));
        QVERIFY(showActive(main));
        auto box = answerModal<TUserMessageBox>([](TUserMessageBox *b) { QTest::keyClick(b, Qt::Key_Return); });
        bool focused = false, closedByEsc = false;
        ModalAnswer form(
            [&](QWidget *w) {
                auto *d = dynamic_cast<TImportDlg *>(w);
                if (!d || !box.seen() || windows.open > 0) return false;   // the run and its message come first
                // The window system hands the activation over in its own time.
                for (QDeadlineTimer settled(ActivationDeadlineMs); QApplication::activeWindow() != d && !settled.hasExpired();)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QWidget *focus = QApplication::focusWidget();
                focused = QApplication::activeWindow() == d && focus && d->isAncestorOf(focus);
                if (focus) QTest::keyClick(focus, Qt::Key_Escape);
                closedByEsc = !d->isVisible();
                return true;
            },
            10000, std::source_location::current());
        RunVoucherImport(1, &main);
        QVERIFY(box.seen());
        QVERIFY(focused);
        QVERIFY(closedByEsc);
    }
};

QTEST_MAIN(TestImportRun)
#include "tst_importrun.moc"
