// A company opened read-only because its folder's locks fail: every change refuses at once
// with the opening's own message (9013 naming the folder), before it reads or writes anything,
// and the company's folder and the common tables stay byte for byte as they were. What is only
// remembered for the user (the last list) is skipped without a word.
#include "modaldialog.h"
#include "app/launchers.h"
#include "companyfixture.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/storage/leases.h"
#include "data/writeoperation.h"
#include "masterdata/registerlogic.h"
#include "periodend/transferrun.h"
#include "periodend/yearend.h"
#include "printing/previewform.h"
#include "printing/rtfeditor.h"
#include "printing/savedlists.h"
#include "service/cashdeskimport.h"
#include "service/checks.h"
#include "service/datadeletion.h"
#include "service/importdialog.h"
#include "service/invoiceimport.h"
#include "service/nativeimport.h"
#include "service/replacement.h"
#include "service/servicedialog.h"
#include "service/servicerepair.h"
#include "service/yearopening.h"
#include "shell/programfiles.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

namespace {

// A small exchange file of the program's own layout with a company record and a voucher: a
// run that went on would rewrite CegAdatok.cfg with the file's company data.
const QByteArray NativeFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ADATCSERE>\r\n"
                              "<CEGADATOK>\r\n<CEGADAT>\r\n  NEV=\"Idegen Kft\"\r\n</CEGADAT>\r\n</CEGADATOK>\r\n"
                              "</ADATCSERE>\r\n";


} // namespace

// Runs the program's changing operations against a company that could only be opened read-only.
// Before each test init fills a company while it is still writable, closes it, makes its locks
// fail and opens it again. A test then takes a snapshot with folders(), starts the operations, and
// compares the messages recorded by the fixture's seam and a second snapshot with what is
// expected. One test differs: it searches the program's source text for read-only checks made
// outside the agreed places. The lock failure and the environment variable act on the whole
// process, so cleanup has to take both back.
class TestReadOnlyOpening : public QObject {
    Q_OBJECT
private:
    // Made anew for each test and each data row, so no messages or file changes carry over from
    // one action to the next.
    std::unique_ptr<CompanyFixture> m_env;
    // Looked up while the company is writable; the repair action needs the number of a row that
    // really exists.
    qint64 m_costBearerRow = 0;

    QString path(const QString &rel) const { return m_env->root.filePath(rel); }
    // The messages show the folder with the platform's own separators, so the text looked for in
    // them must be written the same way.
    QString companyFolder() const { return QDir::toNativeSeparators(path(QStringLiteral("Dat001"))); }
    // What a read-only opening must leave alone: every file and folder of the company's folder
    // and of the common tables, each with the hash of its bytes.
    QMap<QString, QByteArray> folders() const
    {
        // The key starts with the folder's name, as in Dat001/Jegyzetek/jegyzet.rtf, so equal
        // names in the two folders do not overwrite each other. Comparing two such maps shows
        // changed, added and removed entries alike.
        QMap<QString, QByteArray> m;
        for (const QString &f : {QStringLiteral("Dat001"), QStringLiteral("Dat000K")}) {
            const auto tree = fileTree(path(f));
            for (auto it = tree.constBegin(); it != tree.constEnd(); ++it)
                m.insert(f + u'/' + it.key(), QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex());
        }
        return m;
    }

private slots:
    // The order matters: rows and files are written first, then the company is closed, and only
    // then do its locks fail. With the failure in place earlier, the opening would be read-only
    // and the rows could not be added.
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        // Used on a share before (the rollback journal), with a cost bearer, a journal that
        // numbers by its counter, and a note.
        qputenv("MIROVAN_ROLLBACK_JOURNAL", "1");
        // This first opening is an ordinary writable one, since no lock failure has been set yet.
        QVERIFY(m_env->open());
        mvdata::CompanyDatabase &db = m_env->gear.database();
        QVERIFY(addRow(db, QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "KV1"}, {"SZOVEG", "Központ"}}));
        // The journal RO exists and has a counter at 7, so a refused number later on cannot be put
        // down to a missing journal.
        QVERIFY(addRow(db, QStringLiteral("Naplok"),
                       {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"NAPLONEV", "Vegyes"}, {"SORSZ_AUTO", 1}, {"SORSZAM", 7}}));
        m_costBearerRow = db.scalar(QStringLiteral("SELECT rowid FROM main.Koltsegviselok WHERE KTSGVISELO='KV1'")).toLongLong();
        QVERIFY(writeTestFile(path(QStringLiteral("Dat001/Jegyzetek/jegyzet.rtf")), "{\\rtf1 Eredeti jegyzet}"));
        // The file lies outside the two compared folders and is there for the import actions, so
        // their refusal cannot come from a missing file.
        QVERIFY(writeTestFile(path(QStringLiteral("Import/atvetel.xml")), NativeFile));
        // Closing first makes the next opening take its locks from the beginning, under the
        // failure set below.
        m_env->gear.CloseCompany();
        // Now the share's locks fail: the company opens read-only.
        const QString root = QFileInfo(m_env->root.path()).absoluteFilePath();
        // Lock paths below this data folder fail with ENOLCK, the system's error for no locks
        // being available. Other paths get 0, which means no failure. The comparison is by the
        // start of the path, hence the absolute root above.
        mvdata::LockFile::setFailureSeam([root](const QString &lockPath) { return lockPath.startsWith(root) ? ENOLCK : 0; });
        // The opening still succeeds: failed locks cost the right to write, not the right to read.
        QVERIFY(m_env->open());
        QVERIFY(m_env->gear.isReadOnly());
        // The opening itself gives the message once. It is cleared afterwards, so that each test
        // counts only what its own action says.
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9013});
        m_env->seam.messages.clear();
    }
    void cleanup()
    {
        // The fixture goes first, while the lock failure still holds, so the company is closed
        // under the same conditions it was opened in. The failure and the variable are then
        // removed for the next init.
        m_env.reset();
        mvdata::LockFile::setFailureSeam({});
        qunsetenv("MIROVAN_ROLLBACK_JOURNAL");
    }

    // The action text selects a branch of the test below, and told says whether the user must get
    // a message.
    void refusesAtOnceAndWritesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("told");   // 9013 shown (otherwise nothing is said)
        QTest::newRow("company data dialog") << "companyData" << true;
        QTest::newRow("year-opening import") << "nativeImport" << true;
        QTest::newRow("year-opening deletion") << "openingDeletion" << true;
        // The one silent row: closing a preview would only store the last list, which the user did
        // not ask for.
        QTest::newRow("list preview closed") << "previewClose" << false;
        QTest::newRow("list saved from the preview") << "listSave" << true;
        QTest::newRow("company note saved") << "noteSave" << true;
        QTest::newRow("import dialog run") << "importDialog" << true;
        QTest::newRow("import log cleared") << "importLogClear" << true;
        QTest::newRow("cash-desk import") << "cashDeskImport" << true;
        QTest::newRow("invoice import") << "invoiceImport" << true;
        QTest::newRow("data deletion") << "dataDeletion" << true;
        QTest::newRow("transfer") << "transfer" << true;
        QTest::newRow("register edit") << "registerEdit" << true;
        QTest::newRow("register new") << "registerNew" << true;
        QTest::newRow("register delete") << "registerDelete" << true;
        QTest::newRow("duplicate partners' removal") << "duplicatePartners" << true;
        QTest::newRow("service") << "service" << true;
        QTest::newRow("service checks") << "serviceChecks" << true;
        QTest::newRow("service repair") << "repair" << true;
        QTest::newRow("account replacement") << "accountReplacement" << true;
        QTest::newRow("vat type replacement") << "vatTypeReplacement" << true;
    }
    // One branch carries out the action with valid input, so that being read-only is the only
    // reason left to refuse. The checks after the branches are the same for all rows: no dialog,
    // the expected message and unchanged folders.
    void refusesAtOnceAndWritesNothing()
    {
        QFETCH(QString, action);
        QFETCH(bool, told);
        TDGear &gear = m_env->gear;
        const QString company = gear.CompanyPath();
        const auto before = folders();
        bool reachedTheWork = false;   // a dialog or file choice the refusal should have spared
        {
            // Catches modal dialogs for as long as this block lasts, so its list has to be read
            // before the block ends.
            ModalCatcher modals;
            if (action == u"companyData") {
                // The call hands nothing back that could be tested, so the common checks at the
                // end judge it alone.
                EditCompanyData(nullptr);
            } else if (action == u"nativeImport") {
                service::TImportLog log;
                const auto run = service::ImportNativeXmlFile(path(QStringLiteral("Import/atvetel.xml")), log, {});
                // The two flags together say that the run stopped for the right reason and did so
                // before reading the file.
                QVERIFY(run.readOnly && !run.read);
            } else if (action == u"openingDeletion") {
                service::DeleteOpeningVouchers();
            } else if (action == u"previewClose" || action == u"listSave") {
                TDocumentPages pages;
                pages.AddPage(QStringList{QStringLiteral("Első oldal")});
                TPreviewForm preview;
                // With this set, closing the preview would store the document as the last list,
                // which is the write that must be skipped.
                preview.KeepLastList = true;
                QVERIFY(preview.PrepareDocument(&pages, company + progfiles::SavedListsFolder + QStringLiteral("LMProba.ini")));
                // An empty result means that nothing was saved. The preview is closed in this case
                // too, and since exactly one message is expected in the end, the closing must add
                // none.
                if (action == u"listSave") QVERIFY(preview.SavedLists()->SaveAs(QStringLiteral("Mentett")).isEmpty());
                preview.reject();   // closes the preview as Esc does
            } else if (action == u"noteSave") {
                TEditorForm editor;
                // Opening a note is reading and must still work. The text is then changed, so that
                // Save really has something to write.
                QVERIFY(editor.OpenFile(company + QStringLiteral("Jegyzetek/jegyzet.rtf"), true, false));
                editor.Editor->insertPlainText(QStringLiteral("Új sor"));
                QVERIFY(!editor.Save());
            } else if (action == u"importDialog" || action == u"importLogClear") {
                service::TImportDlg dialog(service::TImportSource::CashDesk, false);
                if (action == u"importDialog") dialog.AC_ImportExecute();
                else dialog.AC_LogClearExecute();
                // A recorded file choice means that the dialog asked the user for a file before it
                // refused.
                reachedTheWork = !m_env->seam.files.isEmpty();
            } else if (action == u"cashDeskImport" || action == u"invoiceImport") {
                service::TImportLog log;
                const QString file = path(QStringLiteral("Import/atvetel.xml"));
                const auto run = action == u"cashDeskImport" ? service::ImportCashDeskFile(file, log, {})
                                                              : service::ImportInvoiceFile(file, log, {});
                // The log has to stay empty as well: a refused run leaves no lines that look like
                // the result of an import.
                QVERIFY(run.readOnly && !run.read && log.lines.isEmpty());
            } else if (action == u"dataDeletion") {
                service::TDeletionRequest request;
                request.mode = service::TDeletionMode::Full;
                const auto result = service::RunDataDeletion(gear, request);
                // No backup may be listed either, because making one would already be work done
                // before the refusal.
                QVERIFY(!result.done && result.backups.isEmpty());
            } else if (action == u"transfer") {
                periodend::TTransferParams transfer;
                // Only the code is filled in. The message expected below shows that the read-only
                // check answers before the other parameters are looked at.
                transfer.Code = QStringLiteral("ATV");
                QCOMPARE(periodend::PerformTransfer(transfer).Outcome, periodend::TTransferOutcome::Refused);
            } else if (action == u"registerEdit" || action == u"registerNew") {
                // The table is placed on the existing record KV1, so that an edit has a valid row
                // and cannot fail for want of one.
                QVERIFY(gear.DB_KtsgV.isActive() && gear.DB_KtsgV.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("KV1")}));
                TKoltsegViselok record(&gear.DB_KtsgV);
                reg::TStoreRun run;
                run.table = &gear.DB_KtsgV;
                run.record = &record;
                // Stands in for the record's dialog. Being called at all is the failure, as the
                // user would fill in a form that cannot be stored; the false it returns means
                // cancel.
                run.dialog = [&](int) { reachedTheWork = true; return false; };
                if (action == u"registerEdit") QVERIFY(!reg::RunEdit(run));
                else QCOMPARE(reg::RunNew(run), 0);
            } else if (action == u"registerDelete") {
                QVERIFY(gear.DB_KtsgV.isActive() && gear.DB_KtsgV.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("KV1")}));
                TKoltsegViselok record(&gear.DB_KtsgV);
                reg::TStoreRun run;
                run.table = &gear.DB_KtsgV;
                run.record = &record;
                run.dialog = [](int) { return false; };
                reg::TDeleteRun del;
                del.confirmMessage = 2802;
                // The state is taken from the row as it stands now, so a record changed in the
                // meantime cannot be the reason for the refusal.
                del.seen = gear.DB_KtsgV.rowState();
                QVERIFY(!reg::RunDelete(run, del));
            } else if (action == u"duplicatePartners") {
                QVERIFY(!RemoveDuplicatePartners());
            } else if (action == u"service" || action == u"serviceChecks") {
                OpenServiceModule(action == u"serviceChecks", nullptr, 5000);
                // The company must still be open, and still read-only, after the refused service
                // run.
                QVERIFY(gear.isOpen() && gear.isReadOnly());
            } else if (action == u"repair") {
                service::TRepairWriter writer(gear);
                QString failure;
                service::TRowChange change;
                change.table = QStringLiteral("Koltsegviselok");
                // The change names a real row and column, so only the read-only state can stop it.
                change.rowId = m_costBearerRow;
                change.columns = {QStringLiteral("SZOVEG")};
                change.values = {QStringLiteral("Javított")};
                QVERIFY(!writer.apply({change}, QStringLiteral("Javítás"), &failure));
                // The writer also returns the reason as text, and this must name the company's
                // folder as the message does.
                QVERIFY2(failure.contains(companyFolder()), qPrintable(failure));
            } else if (action == u"accountReplacement" || action == u"vatTypeReplacement") {
                service::TLinesReport report;
                // Both replacements share this one-row grid for the year 2026. The report must
                // stay empty, since a line in it would speak of a replacement that did not happen.
                const service::TReplaceGrid grid{{QStringLiteral("EV")}, {{2026}}};
                QVERIFY(action == u"accountReplacement"
                            ? !service::ReplaceAccounts(gear, grid, QStringLiteral("311"), QStringLiteral("312"), 0, report)
                            : !service::ReplaceVatTypes(gear, grid, 1, 2, report));
                QVERIFY(report.lines.isEmpty());
            } else {
                // Without this a misspelt action would do nothing, and a row that expects no
                // message would pass.
                QFAIL("unknown action");
            }
            QVERIFY2(modals.shown.isEmpty(), qPrintable(modals.shown.join(u',')));
        }
        QVERIFY(!reachedTheWork);
        // The whole list is compared, so a second 9013 or any other message, such as a question
        // asked first, fails as well.
        QCOMPARE(m_env->seam.messageNumbers(), told ? QList<int>{9013} : QList<int>{});
        if (told) {
            const QString text = m_env->seam.messages.first().text;
            // The text must name both the folder and the system's error, so the user can tell
            // which place has the trouble and what it is.
            QVERIFY2(text.contains(companyFolder()) && text.contains(QStringLiteral("ENOLCK")), qPrintable(text));
        }
        QCOMPARE(folders(), before);
    }

    // The read-only state of the open company is asked in one place: the refusal every change
    // makes first. Only the storage layer (which refuses the write itself) and the opening
    // (which sets the state) read it apart; a new check elsewhere would say something else.
    void everyCheckGoesThroughTheOneRefusal()
    {
        const QString src = QStringLiteral(MV_SOURCE_DIR);
        // Compared with the start of the relative path: the first entry covers a whole folder, the
        // others single files.
        const QStringList allowed{QStringLiteral("data/storage/"), QStringLiteral("data/dgear.cpp"),
                                  QStringLiteral("data/dgear.h"), QStringLiteral("data/writeoperation.cpp")};
        // Matches the call only after one of the listed names, so gear.isReadOnly() and
        // database().isReadOnly() are found, while the same method on a text field, as in
        // edit->isReadOnly(), is not.
        const QRegularExpression check(
            QStringLiteral(R"((\b(db|m_db|gear|Gear|m_gear)|database\(\)|DGear\(\))\s*(\.|->)\s*isReadOnly\s*\()"));
        QStringList found;
        QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            const QString rel = QDir(src).relativeFilePath(file);
            ++files;
            if (std::any_of(allowed.begin(), allowed.end(), [&](const QString &a) { return rel.startsWith(a); })) continue;
            const QStringList lines = QString::fromUtf8(readTestFile(file)).split(u'\n');
            // Lines are counted from 0 here, so 1 is added to give the number an editor shows.
            for (int i = 0; i < lines.size(); ++i)
                if (check.match(lines[i]).hasMatch()) found << QStringLiteral("%1:%2: %3").arg(rel).arg(i + 1).arg(lines[i].trimmed());
        }
        // A wrong source folder would give no files and therefore no finds, and the test would
        // pass without having looked at anything.
        QVERIFY2(files > 100, "the sources were not found");
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // Refusals an engine call hands back to its caller instead of showing: the automatic number
    // of a journal and the year-end closing say read-only (9013 with the folder), not that the
    // journal is missing or used by someone else, nor that the chart's node flags are stale.
    void refusalsHandedBackSayReadOnly()
    {
        const auto before = folders();
        QString number;
        TWriteResult numbering;
        // The journal exists, so the empty number must come from the refusal. The reason is handed
        // back in numbering, and WriteFailureMessage turns it into the message number and the
        // folder.
        TakeJournalSerialNumber(2026, QStringLiteral("RO"), true, number, &numbering);
        QVERIFY(number.isEmpty());
        QCOMPARE(WriteFailureMessage(numbering).number, 9013);
        QVERIFY(WriteFailureMessage(numbering).detail.contains(companyFolder()));

        // A complete set of parameters for closing 2026, with the last day of the year as both
        // voucher date and end of the period, so that the checks made before the closing find
        // nothing to object to.
        periodend::TYearEndParams p;
        p.Year = 2026;
        p.Journal = QStringLiteral("RO");
        p.BaseNumber = QStringLiteral("ZAR");
        p.VoucherDate = p.PerformanceTo = QDate(2026, 12, 31);
        p.PerformanceFrom = QDate(2026, 1, 1);
        const periodend::TClosingRun run = periodend::CloseResultAccounts(p);
        // Being without problems and yet not done places the stop at the write itself, and
        // run.Write must then hold the reason.
        QVERIFY2(run.Problems.isEmpty(), qPrintable(run.Problems.join(u'\n')));
        QVERIFY(!run.Done);
        QCOMPARE(WriteFailureMessage(run.Write).number, 9013);
        QVERIFY(WriteFailureMessage(run.Write).detail.contains(companyFolder()));

        // Showing the message is left to the caller here, so nothing may have been shown; in the
        // actions above exactly one message was expected.
        QVERIFY(m_env->seam.messageNumbers().isEmpty());
        QCOMPARE(folders(), before);
    }
};

// Supplies the main function with an application object, which the dialogs and previews opened by
// the tests need.
QTEST_MAIN(TestReadOnlyOpening)
#include "tst_readonlyopening.moc"
