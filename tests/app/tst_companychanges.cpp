// Every engine call that writes a company's data asks, before it reads or writes anything, the
// one question of the change it makes: a company opened read-only is refused with 9013 naming
// the folder and why, a user whose level does not reach the change with 9905 and the level's
// detail. Each refusal is said once and leaves every file of the data root as it was. A source
// check keeps new writers from forgetting the question.
#include "modaldialog.h"
#include "app/companylist.h"
#include "app/launchers.h"
#include "companyfixture.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/storage/leases.h"
#include "data/templates.h"
#include "data/writeoperation.h"
#include "periodend/euconvert.h"
#include "periodend/euconvertform.h"
#include "periodend/exchangedifference.h"
#include "periodend/periodlock.h"
#include "periodend/retailvatdialog.h"
#include "periodend/retailvatrun.h"
#include "periodend/transferdefs.h"
#include "periodend/transferrun.h"
#include "periodend/vatapportionmentdialog.h"
#include "periodend/vatapportionmentrun.h"
#include "periodend/vatreturns.h"
#include "periodend/yearend.h"
#include "reports/listparameters.h"
#include "reports/vatlistrun.h"
#include "service/datadeletion.h"
#include "service/importlog.h"
#include "service/nativeimport.h"
#include "service/replacement.h"
#include "service/servicedialog.h"
#include "service/servicerepair.h"
#include "service/yearopening.h"
#include "shell/messagecatalogue.h"
#include "shell/rights.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// The details of 9905 by level, as the users' Part words them.
const QString NeedsLimited = QStringLiteral("( Legalább \"Korlátozott jog\" szükséges! )");
const QString NeedsFull = QStringLiteral("( Legalább \"Teljes elérési jog\" szükséges! )");
const QString NeedsAudit = QStringLiteral("( \"Teljes +ellenőrzés jog\" szükséges! )");

// A small exchange file of the program's own layout with a company record: a run that went on
// would rewrite CegAdatok.cfg with the file's company data.
const QByteArray NativeFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ADATCSERE>\r\n"
                              "<CEGADATOK>\r\n<CEGADAT>\r\n  NEV=\"Idegen Kft\"\r\n</CEGADAT>\r\n</CEGADATOK>\r\n"
                              "</ADATCSERE>\r\n";


// A refusal handed back instead of shown (message 0: none).
struct HandedBack {
    int message = 0;
    QString text;
};

// The text with comments and the insides of string and character literals blanked (line
// breaks kept), so braces and names in them count for nothing.
QString codeOnly(const QString &text)
{
    QString out = text;
    const qsizetype n = out.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n') out[k] = u' ';
    };
    for (qsizetype i = 0; i < n;) {
        if (out[i] == u'/' && i + 1 < n && out[i + 1] == u'/') {
            qsizetype j = out.indexOf(u'\n', i);
            if (j < 0) j = n;
            blank(i, j);
            i = j;
        } else if (out[i] == u'/' && i + 1 < n && out[i + 1] == u'*') {
            qsizetype j = out.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            blank(i, j);
            i = j;
        } else if (out[i] == u'R' && i + 1 < n && out[i + 1] == u'"') {
            const qsizetype open = out.indexOf(u'(', i + 2);
            const QString end = u')' + out.mid(i + 2, open - i - 2) + u'"';
            qsizetype j = open < 0 ? -1 : out.indexOf(end, open);
            j = j < 0 ? n : j + end.size();
            blank(i + 2, j - 1);
            i = j;
        } else if (out[i] == u'"' || out[i] == u'\'') {
            const QChar quote = out[i];
            qsizetype j = i + 1;
            while (j < n && out[j] != quote) j += out[j] == u'\\' ? 2 : 1;
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Whether the brace at `brace` follows a parameter list: a ")" before it, past blanks and the
// qualifiers a member function may carry.
bool followsParameterList(const QString &code, qsizetype brace)
{
    static const QStringList qualifiers{QStringLiteral("const"), QStringLiteral("override"), QStringLiteral("noexcept"),
                                        QStringLiteral("final"), QStringLiteral("mutable")};
    qsizetype j = brace - 1;
    for (;;) {
        while (j >= 0 && code[j].isSpace()) --j;
        qsizetype w = j;
        while (w >= 0 && (code[w].isLetterOrNumber() || code[w] == u'_')) --w;
        if (w < j && qualifiers.contains(code.mid(w + 1, j - w))) {
            j = w;
            continue;
        }
        return j >= 0 && code[j] == u')';
    }
}

// A function defined in a source file: its name, the line its body opens on, its parameter
// list and its body.
struct SourceFunction {
    QString name;
    int line = 0;
    QString parameters;
    QString body;
};

// The functions of a source file, each whole with the lambdas and blocks inside it: a body is a
// brace that follows a parameter list (and its qualifiers or a constructor's initialisers)
// outside any other body.
QList<SourceFunction> sourceFunctions(const QString &text)
{
    const QString code = codeOnly(text);
    QList<SourceFunction> out;
    int depth = 0, bodyDepth = -1;
    qsizetype bodyStart = -1;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] == u'{') {
            if (bodyStart < 0 && followsParameterList(code, i)) {
                bodyStart = i;
                bodyDepth = depth;
            }
            ++depth;
        } else if (code[i] == u'}') {
            --depth;
            if (bodyStart >= 0 && depth == bodyDepth) {
                // The parameter list: back from the last ")" before the body to its "(".
                const QString before = code.left(bodyStart);
                qsizetype close = before.lastIndexOf(u')'), open = close;
                for (int level = 0; open >= 0; --open) {
                    if (before[open] == u')') ++level;
                    else if (before[open] == u'(' && --level == 0) break;
                }
                static const QRegularExpression name(QStringLiteral(R"(([\w:~]+)\s*$)"));
                SourceFunction f;
                f.name = open > 0 ? name.match(before.left(open)).captured(1) : QString();
                f.line = int(text.left(bodyStart).count(u'\n')) + 1;
                f.parameters = open >= 0 ? code.mid(open, close - open + 1) : QString();
                f.body = code.mid(bodyStart, i - bodyStart + 1);
                out << f;
                bodyStart = -1;
            }
        }
    }
    return out;
}

} // namespace

class TestCompanyChanges : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_env;
    qint64 m_costBearerRow = 0;

    QString path(const QString &rel) const { return m_env->root.filePath(rel); }
    QString companyFolder() const { return QDir::toNativeSeparators(path(QStringLiteral("Dat001"))); }
    // Every file and folder of the data root with the hash of its bytes.
    QMap<QString, QByteArray> dataRoot() const { return fileTreeHashes(m_env->root.path()); }

    // What the user was told: each box shown and the refusal handed back (number 0: a plain
    // text, or a run that was not refused at all).
    struct Said {
        int number = 0;
        QString text;
    };
    QList<Said> said(const HandedBack &back) const
    {
        QList<Said> told;
        for (const auto &m : m_env->seam.messages) told.append({m.number, m.text});
        if (back.message) told.append({back.message, mv::MessageCatalogue::text(back.message) + u' ' + back.text});
        else if (!back.text.isEmpty()) told.append({0, back.text});
        return told;
    }

    // Runs one engine call that changes the company. What it handed back instead of showing is
    // returned; a dialog it opened is closed and named in `modals`.
    HandedBack run(const QString &action, QStringList &modals)
    {
        TDGear &gear = m_env->gear;
        mvdata::CompanyDatabase &db = gear.database();
        HandedBack back;
        ModalCatcher catcher;
        if (action == u"lockVouchers") {
            periodend::TVoucherLockRange range;
            range.From = QDate(2026, 1, 1);
            range.To = QDate(2026, 12, 31);
            range.LockDate = QDate(2026, 12, 31);
            const auto out = periodend::LockVouchers(db, range);
            if (!out.Refused || out.Written) back.text = QStringLiteral("not refused");
        } else if (action == u"unlockVouchers") {
            const auto out = periodend::UnlockVouchers(db, QDate(2026, 1, 1), periodend::TLockDateKind::VoucherDate);
            if (!out.Refused || out.Written) back.text = QStringLiteral("not refused");
        } else if (action == u"monthLocks") {
            std::array<bool, 12> closed{};
            closed.fill(true);
            const auto out = periodend::ApplyMonthLocks(db, gear.DataFolder(), 2026, closed, QDate(2026, 12, 31));
            if (!out.Refused || out.Written) back.text = QStringLiteral("not refused");
        } else if (action == u"euCompanyData") {
            periodend::TEUConvertForm form;
            form.EuTaxNumber->setText(QStringLiteral("HU12345678"));
            if (form.SaveCompanyData()) back.text = QStringLiteral("saved");
        } else if (action == u"euConversion") {
            const auto out = periodend::ConvertVatLines(db, false, QDate(2026, 1, 1), false, QDate(2004, 5, 1));
            if (!out.NotAllowed) back.text = QStringLiteral("not refused");
        } else if (action == u"finishVatList") {
            TListaData data;
            data.AFALista.ISZAK_TOL = QDate(2026, 1, 1);
            data.AFALista.ISZAK_IG = QDate(2026, 3, 31);
            data.AFALista.BEVTIP = 1;
            data.AFALista.BENYUJTDAT = QDate(2026, 4, 20);
            reports::TVatListRun vatRun(data, db);
            vatRun.State.SettlementAccepted = true;
            QString error;
            if (periodend::FinishVatList(data.AFALista, vatRun, db, &error, true) != periodend::TVatListFinish::NotAllowed)
                back.text = QStringLiteral("not refused: ") + error;
        } else if (action == u"releaseVatList") {
            TKeszAFAListaRecord row;
            row.ISZAK_TOL = QDate(2026, 1, 1);
            row.ISZAK_IG = QDate(2026, 3, 31);
            row.BEVTIP = 1;
            row.BENYUJTDAT = QDate(2026, 4, 20);
            row.FILENEV = QStringLiteral("260101-260331.dbf");
            QString error;
            if (periodend::ReleaseFinishedVatList(db, row, &error) != periodend::TVatListRelease::NotAllowed)
                back.text = QStringLiteral("not refused: ") + error;
        } else if (action == u"transfer") {
            periodend::TTransferParams transfer;
            transfer.Code = QStringLiteral("ATV");
            if (periodend::PerformTransfer(transfer).Outcome != periodend::TTransferOutcome::Refused)
                back.text = QStringLiteral("not refused");
        } else if (action == u"exchangeDifferences") {
            periodend::TExchangeRequest request;
            request.From = QDate(2026, 1, 1);
            request.To = QDate(2026, 12, 31);
            if (periodend::PostExchangeDifferences(request).Outcome != periodend::TExchangeOutcome::Refused)
                back.text = QStringLiteral("not refused");
        } else if (action == u"yearEnd") {
            periodend::TYearEndParams p;
            p.Year = 2026;
            p.Journal = QStringLiteral("RO");
            p.BaseNumber = QStringLiteral("ZAR");
            p.VoucherDate = p.PerformanceTo = QDate(2026, 12, 31);
            p.PerformanceFrom = QDate(2026, 1, 1);
            const periodend::TClosingRun closing = periodend::CloseResultAccounts(p);
            if (closing.Done) back.text = QStringLiteral("closed");
            else if (closing.RefusalMessage) back = {closing.RefusalMessage, closing.Detail};
            else if (!closing.Write.ok()) back = {WriteFailureMessage(closing.Write).number, WriteFailureMessage(closing.Write).detail};
        } else if (action == u"apportionment" || action == u"retailVat") {
            // A request whose journal is missing: were its fields looked at first, the run would
            // say 1204 rather than the question's refusal.
            const QDate from(2026, 1, 1), to(2026, 3, 31);
            periodend::TSpecialVatRunOutcome out;
            if (action == u"apportionment") {
                periodend::TApportionRequest request{from, to, {}};
                request.Settings.Journal.clear();
                out = periodend::RunApportionment(request);
            } else {
                periodend::TRetailVatRequest request{from, to, {}};
                request.Settings.Journal.clear();
                out = periodend::RunRetailVat(request);
            }
            if (out.Posted) back.text = QStringLiteral("posted");
            else back = {out.Message, out.Detail};
        } else if (action == u"apportionmentForm" || action == u"retailVatForm") {
            // PgDn of the forms, with the journal emptied: the settings file is not written.
            if (action == u"apportionmentForm") {
                periodend::TAFAAranyositoDlg form;
                form.NaploJelView->clear();
                if (form.Compute()) back.text = QStringLiteral("computed");
            } else {
                periodend::TBoltiAranyositasFM form;
                form.NaploJelView->clear();
                if (form.Compute()) back.text = QStringLiteral("computed");
            }
        } else if (action == u"transferDefinition" || action == u"transferDefinitionDelete") {
            TAKodBuffer buffer(&gear.DB_AKodFej, &gear.DB_AKodSor);
            TAKodFejRecord head;
            head.KOD = QStringLiteral("ATV");
            buffer.SetHeader(head);
            const bool stored = action == u"transferDefinition" ? periodend::StoreTransferDefinition(buffer, QStringLiteral("NEW"))
                                                                : periodend::DeleteTransferDefinition(buffer, QStringLiteral("ATV"));
            if (stored) back.text = QStringLiteral("stored");
        } else if (action == u"dataDeletion") {
            service::TDeletionRequest request;
            request.mode = service::TDeletionMode::Full;
            const auto result = service::RunDataDeletion(gear, request);
            if (result.done || !result.backups.isEmpty()) back.text = QStringLiteral("deleted");
        } else if (action == u"openingDeletion") {
            if (service::DeleteOpeningVouchers().confirmed) back.text = QStringLiteral("asked");
        } else if (action == u"yearOpeningImport") {
            service::TImportLog log;
            const auto imported = service::ImportNativeXmlFile(path(QStringLiteral("Import/atvetel.xml")), log, {});
            if (imported.read) back.text = QStringLiteral("read");
        } else if (action == u"service") {
            OpenServiceModule(false, nullptr, 5000);
        } else if (action == u"repair") {
            service::TRepairWriter writer(gear);
            QString failure;
            if (writer.apply({costBearerRepair()}, QStringLiteral("Javítás"), &failure)) back.text = QStringLiteral("repaired");
        } else if (action == u"accountReplacement") {
            service::TLinesReport report;
            const service::TReplaceGrid grid{{QStringLiteral("EV")}, {{2026}}};
            if (service::ReplaceAccounts(gear, grid, QStringLiteral("311"), QStringLiteral("312"), 0, report) || !report.lines.isEmpty())
                back.text = QStringLiteral("replaced");
        } else if (action == u"duplicatePartners") {
            if (RemoveDuplicatePartners()) back.text = QStringLiteral("removed");
        } else if (action == u"clearVatClosing") {
            if (ClearVatClosingDate(false, QDate(2026, 12, 31))) back.text = QStringLiteral("cleared");
        } else if (action == u"newCompany") {
            if (companies::CreateCompany(m_env->root.path(), 2, 0, {}) != 0) back.text = QStringLiteral("created");
        } else {
            back.text = QStringLiteral("unknown action");
        }
        modals = catcher.shown;
        return back;
    }

    // A repair of the fixture's cost bearer: its name rewritten.
    service::TRowChange costBearerRepair() const
    {
        service::TRowChange change;
        change.table = QStringLiteral("Koltsegviselok");
        change.rowId = m_costBearerRow;
        change.columns = {QStringLiteral("SZOVEG")};
        change.values = {QStringLiteral("Javított")};
        return change;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        // The rollback journal: no shared-memory index beside the database that a mere read
        // would touch, so the files' bytes tell every write.
        qputenv("MIROVAN_ROLLBACK_JOURNAL", "1");
        QVERIFY(m_env->open());
        mvdata::CompanyDatabase &db = m_env->gear.database();
        QVERIFY(addRow(db, QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "KV1"}, {"SZOVEG", "Központ"}}));
        QVERIFY(addRow(db, QStringLiteral("Naplok"),
                       {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"NAPLONEV", "Vegyes"}, {"SORSZ_AUTO", 1}, {"SORSZAM", 7}}));
        // A voucher of March, unlocked: every lock run would change it.
        QVERIFY(addRow(db, QStringLiteral("BizonylatFej"),
                       {{"EV", 2026}, {"NAPLOJEL", "RO"}, {"BIZONYSZAM", "1"}, {"BIZONYKELT", "2026-03-10"},
                        {"TELJESKELT", "2026-03-10"}, {"AFADATUM", "2026-03-10"}, {"LEZARAS", "1980-01-01"}}));
        m_costBearerRow = db.scalar(QStringLiteral("SELECT rowid FROM main.Koltsegviselok WHERE KTSGVISELO='KV1'")).toLongLong();
        QVERIFY(writeTestFile(path(QStringLiteral("Import/atvetel.xml")), NativeFile));
        m_env->seam.messages.clear();
    }
    void cleanup()
    {
        m_env.reset();
        mvdata::LockFile::setFailureSeam({});
        qunsetenv("MIROVAN_ROLLBACK_JOURNAL");
    }

    void refusedBelowItsLevel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("needed");
        QTest::addColumn<int>("level");
        const QList<std::pair<const char *, int>> rows{
            {"lockVouchers", 2}, {"unlockVouchers", 2}, {"monthLocks", 2},
            {"euCompanyData", 2}, {"euConversion", 2},
            {"finishVatList", 1}, {"releaseVatList", 2},
            {"transfer", 1}, {"exchangeDifferences", 1}, {"yearEnd", 1},
            {"apportionment", 1}, {"retailVat", 1}, {"apportionmentForm", 1}, {"retailVatForm", 1},
            {"transferDefinition", 1}, {"transferDefinitionDelete", 2},
            {"dataDeletion", 2}, {"openingDeletion", 3}, {"yearOpeningImport", 1},
            {"service", 2}, {"repair", 2}, {"accountReplacement", 2},
            // Duplicate partners deleted as the register's delete; VAT closings cleared as a release.
            {"duplicatePartners", 2}, {"clearVatClosing", 2},
            {"newCompany", 1},
        };
        for (const auto &[action, needed] : rows)
            for (int level = 0; level < needed; ++level)
                QTest::newRow(qPrintable(QStringLiteral("%1 at level %2").arg(QLatin1String(action)).arg(level)))
                    << QString::fromLatin1(action) << needed << level;
    }
    // Below the level its change needs, each writer says 9905 with the level's detail once
    // (shown, or handed back to the window that shows it) and changes nothing in the data root.
    void refusedBelowItsLevel()
    {
        QFETCH(QString, action);
        QFETCH(int, needed);
        QFETCH(int, level);
        const auto before = dataRoot();
        UserRightsLevel() = level;
        QStringList modals;
        const HandedBack back = run(action, modals);
        UserRightsLevel() = 3;
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join(u',')));
        const QString detail = needed == 1 ? NeedsLimited : needed == 2 ? NeedsFull : NeedsAudit;
        const QString refusal = mv::MessageCatalogue::text(9905);
        const QList<Said> told = said(back);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().number, 9905);
        QVERIFY2(told.first().text.contains(refusal) && told.first().text.contains(detail), qPrintable(told.first().text));
        QCOMPARE(dataRoot(), before);
    }

    // At the level a change needs, the question lets it through (the rows above are refused by
    // the level, not by something else).
    void allowedAtItsLevel()
    {
        for (const auto change : {TDataChange::LockVouchers, TDataChange::CompanyData, TDataChange::ServiceRun,
                                  TDataChange::ReleaseVatReturn, TDataChange::DeleteData})
            for (int level : {2, 3}) {
                UserRightsLevel() = level;
                QVERIFY(!CompanyChangeRefusal(change).refused());
            }
        for (const auto change : {TDataChange::PostingRun, TDataChange::FinishVatReturn, TDataChange::OpenYear})
            for (int level : {1, 2, 3}) {
                UserRightsLevel() = level;
                QVERIFY(!CompanyChangeRefusal(change).refused());
            }
        UserRightsLevel() = 2;
        QVERIFY(CompanyChangeRefusal(TDataChange::DeleteOpening).refused());
        UserRightsLevel() = 3;
        QVERIFY(m_env->seam.messages.isEmpty());
    }

    void refusedReadOnly_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *action : {"lockVouchers", "unlockVouchers", "monthLocks", "euCompanyData", "euConversion",
                                   "finishVatList", "releaseVatList", "transfer", "exchangeDifferences", "yearEnd",
                                   "apportionment", "retailVat", "apportionmentForm", "retailVatForm",
                                   "transferDefinition", "transferDefinitionDelete", "dataDeletion", "openingDeletion",
                                   "yearOpeningImport", "service", "repair", "accountReplacement", "duplicatePartners",
                                   "clearVatClosing"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    // On a company opened read-only (its folder's locks fail), each writer says 9013 once with
    // the folder and why, before it reads or writes anything: nothing made, written or removed.
    void refusedReadOnly()
    {
        QFETCH(QString, action);
        m_env->gear.CloseCompany();
        const QString root = QFileInfo(m_env->root.path()).absoluteFilePath();
        mvdata::LockFile::setFailureSeam([root](const QString &lockPath) { return lockPath.startsWith(root) ? ENOLCK : 0; });
        QVERIFY(m_env->open());
        QVERIFY(m_env->gear.isReadOnly());
        m_env->seam.messages.clear();
        const auto before = dataRoot();
        QStringList modals;
        const HandedBack back = run(action, modals);
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join(u',')));
        const QList<Said> told = said(back);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().number, 9013);
        QVERIFY2(told.first().text.contains(companyFolder()) && told.first().text.contains(QStringLiteral("ENOLCK")),
                 qPrintable(told.first().text));
        QCOMPARE(dataRoot(), before);
    }

    // A company whose structure is newer than the program opens read-only: a change says 9013
    // with the folder and that reason in Hungarian, never a database's English words.
    void newerStructureSaysWhy()
    {
        mvdata::CompanyDatabase &db = m_env->gear.database();
        QVERIFY(db.exec(QStringLiteral("PRAGMA main.user_version=%1").arg(upgrade::latestSchemaVersion(schema::Location::Company) + 1)));
        m_env->gear.CloseCompany();
        QVERIFY(m_env->open());
        QVERIFY(m_env->gear.isReadOnly());
        m_env->seam.messages.clear();
        const auto before = dataRoot();
        service::TRepairWriter writer(m_env->gear);
        QString failure;
        QVERIFY(!writer.apply({costBearerRepair()}, QStringLiteral("Javítás"), &failure));
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9013});
        const QString text = m_env->seam.messages.first().text;
        QVERIFY2(text.contains(companyFolder()) && text.contains(QStringLiteral("szerkezete újabb")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("read-only")), qPrintable(text));
        // A write the storage layer itself refuses says the same.
        QVERIFY(!db.exec(QStringLiteral("UPDATE main.Koltsegviselok SET SZOVEG='x'")));
        TWriteResult refused;
        refused.fail(db.lastError());
        QCOMPARE(WriteFailureMessage(refused).number, 9013);
        QVERIFY(WriteFailureMessage(refused).detail.contains(companyFolder()));
        QCOMPARE(dataRoot(), before);
    }

    // The source check, function by function: a function that opens a write of a company's
    // data (a write operation, a transaction) or saves the month locks or another record
    // without naming its change asks the one question of its change in its own body, or is a
    // part of the storage layer every such question stands in front of, or is one of the
    // helpers listed below, each reached only from functions of its file that ask (or from
    // the listed callers elsewhere). The company data file's save takes its change as its
    // argument and asks it itself. A new writer that forgets its question fails here with its
    // file, line and function.
    void everyWriterAsksItsChange()
    {
        const QString src = QStringLiteral(MV_SOURCE_DIR);
        // Files whose writes are reached only through a call that asked (each with its reason).
        const QStringList layers{
            QStringLiteral("data/storage/"),            // the storage layer itself
            QStringLiteral("data/writeoperation."),     // the write operation and the question
            QStringLiteral("data/dgear.cpp"),           // the opening: structure upgrade, leases
            QStringLiteral("data/upgrade.cpp"),         // the structure upgrade of an opening
            QStringLiteral("data/balances.cpp"),        // balances rebuilt inside a voucher's write
            QStringLiteral("data/bizonylat.cpp"),       // a voucher's store, called by the runs
            QStringLiteral("data/records/"),            // the record objects of the registers
            QStringLiteral("data/templates.cpp"),       // template buffers, stored by their registers
            QStringLiteral("data/cegadatok."),          // the company data file; its Save asks its change
            QStringLiteral("data/ledger.cpp"),          // voucher writes: the voucher rights of the entry
            QStringLiteral("reports/vatlistlogic.cpp"), // the VAT closing's stamps, inside a finished return's write
            QStringLiteral("app/companylist.cpp"),      // company creation: a new folder, asks NewCompany
            QStringLiteral("maintenance/"),             // the maintenance utility: its own program and lock
            QStringLiteral("partnerlib/"),              // the library's own reads
        };
        // Functions that open a write for a caller that asked: file, function, why.
        struct Helper {
            QString file, function, reason;
        };
        const QList<Helper> helpers{
            {QStringLiteral("service/importrun.cpp"), QStringLiteral("RunRecordWrite"),
             QStringLiteral("one record of an exchange-file import, inside the import run that asked ImportFile")},
            {QStringLiteral("service/rateimport.cpp"), QStringLiteral("ImportExchangeRate"),
             QStringLiteral("one rate of the rate file, inside the import run that asked ImportFile")},
            // "*": every function of the file, reached only through its entry, which asks.
            {QStringLiteral("service/nativeimport.cpp"), QStringLiteral("*"),
             QStringLiteral("the records of the native import, stored by the one run of the file, which asked ImportFile")},
            {QStringLiteral("periodend/vatapportionmentposting.cpp"), QStringLiteral("ReplaceMonthVouchers"),
             QStringLiteral("the month vouchers of the apportionment and retail runs, which asked PostingRun")},
            {QStringLiteral("periodend/periodlock.cpp"), QStringLiteral("changeLocks"),
             QStringLiteral("the lock dates of the lock runs of its file, which asked LockVouchers")},
            {QStringLiteral("masterdata/gazdesemenylogic.cpp"), QStringLiteral("runWrite"),
             QStringLiteral("the events' store and delete of its file, which asked the register's change")},
            {QStringLiteral("masterdata/devizalogic.cpp"), QStringLiteral("run"),
             QStringLiteral("the currencies' store and delete of its file, which asked the register's change")},
            {QStringLiteral("masterdata/devizalogic.cpp"), QStringLiteral("appendRow"),
             QStringLiteral("a new currency or rate row, for the stores of its file that asked the register's change")},
            {QStringLiteral("masterdata/registerlogic.cpp"), QStringLiteral("WriteRecord"),
             QStringLiteral("a register row's store, called by the register's store that asked its change")},
            {QStringLiteral("masterdata/partnerlogic.cpp"), QStringLiteral("runStore"),
             QStringLiteral("the partners' store of its file, which asked the register's change")},
        };
        // A write of the books, or a save of the company data file or of the month locks.
        const QRegularExpression opens(QStringLiteral(
            R"(\bTWriteOperation\s+\w+\s*\(|\bRunWrite\s*\(|\bmvdata::Transaction\s+\w+|\bTransaction\s+\w+\s*\()"));
        const QRegularExpression companyFiles(QStringLiteral(R"(\b(TIdoszakZarasok|TCegAdatok)\b)"));
        const QRegularExpression saves(QStringLiteral(R"((\.|->)Save\s*\(\s*\))"));
        const QRegularExpression asks(QStringLiteral(
            R"(\b(RefuseCompanyChange|CompanyChangeRefusal|RefuseRegisterChange|RegisterChangeRefusal|CheckChangeRights)\s*\()"));
        QStringList found;
        QSet<QString> helpersSeen;
        int files = 0;
        QDirIterator it(src, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString rel = QDir(src).relativeFilePath(file);
            ++files;
            if (std::any_of(layers.begin(), layers.end(), [&](const QString &l) { return rel.startsWith(l); })) continue;
            const QString text = QString::fromUtf8(readTestFile(file));
            const bool savesCompanyFiles = companyFiles.match(text).hasMatch();
            const QList<SourceFunction> functions = sourceFunctions(text);
            const auto isHelper = [&](const QString &name) {
                return std::any_of(helpers.begin(), helpers.end(), [&](const Helper &h) {
                    return h.file == rel && (h.function == name || h.function == u"*");
                });
            };
            const bool wholeFile = isHelper(QStringLiteral("*"));
            // A function asks when its body asks, or calls a function of its file whose body
            // asks (a file's own small question, such as a refusal handed back as an outcome).
            QStringList askers;
            for (const SourceFunction &f : functions)
                if (asks.match(f.body).hasMatch()) askers << QRegularExpression::escape(f.name.mid(f.name.lastIndexOf(u':') + 1));
            const QRegularExpression callsAsker(askers.isEmpty() ? QStringLiteral("(?!)")
                                                                 : QStringLiteral(R"(\b(%1)\s*\()").arg(askers.join(u'|')));
            const auto asksItself = [&](const SourceFunction &f) {
                return asks.match(f.body).hasMatch() || callsAsker.match(f.body).hasMatch();
            };
            for (const SourceFunction &f : functions) {
                const bool writes = opens.match(f.body).hasMatch() || (savesCompanyFiles && saves.match(f.body).hasMatch());
                if (!writes || asksItself(f)) continue;
                if (!isHelper(f.name)) {
                    found << QStringLiteral("%1:%2: %3 writes without asking its change").arg(rel).arg(f.line).arg(f.name);
                    continue;
                }
                helpersSeen.insert(rel + u'|' + (wholeFile ? QStringLiteral("*") : f.name));
                if (wholeFile) continue;
                // The helper's callers in its own file ask, or are helpers themselves.
                const QString bare = f.name.mid(f.name.lastIndexOf(u':') + 1);
                const QRegularExpression call(QStringLiteral(R"(\b%1\s*\()").arg(bare));
                for (const SourceFunction &caller : functions) {
                    if (caller.name == f.name || !call.match(caller.body).hasMatch() || asksItself(caller)) continue;
                    if (isHelper(caller.name)) {
                        helpersSeen.insert(rel + u'|' + caller.name);
                        continue;
                    }
                    found << QStringLiteral("%1:%2: %3 reaches %4 without asking its change").arg(rel).arg(caller.line).arg(caller.name, f.name);
                }
            }
            // A file listed whole has its entry that asks.
            if (wholeFile && askers.isEmpty()) found << rel + QStringLiteral(": no function of it asks the change its writes make");
        }
        QVERIFY2(files > 100, "the sources were not found");
        // A helper that no longer writes is dropped from the list, so it hides no new one.
        for (const Helper &h : helpers) {
            QVERIFY2(!h.reason.isEmpty(), qPrintable(h.function));
            if (!helpersSeen.contains(h.file + u'|' + h.function))
                found << h.file + QStringLiteral(": ") + h.function + QStringLiteral(" opens no write without asking: drop it");
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // The splitter the check above judges by: functions found whole, with their names, and
    // braces in comments and texts counting for nothing.
    void sourceFunctionsAreFoundWhole()
    {
        const QString text = QStringLiteral(
            "namespace {\n"
            "int helper(int a) { return a; }   // { a brace in a comment\n"
            "}\n"
            "bool TThing::Save(TDataChange change) const\n"
            "{\n"
            "    const char *s = \"}{\";\n"
            "    auto f = [&](int x) { return x > 0; };\n"
            "    return f(1);\n"
            "}\n"
            "struct S { void inner() { TWriteOperation op(db); } };\n");
        const QList<SourceFunction> functions = sourceFunctions(text);
        QStringList names;
        for (const SourceFunction &f : functions) names << QStringLiteral("%1@%2").arg(f.name).arg(f.line);
        QCOMPARE(names, QStringList({QStringLiteral("helper@2"), QStringLiteral("TThing::Save@5"), QStringLiteral("inner@10")}));
        QVERIFY(functions[1].body.contains(QStringLiteral("return f(1);")));
        QVERIFY(functions[1].parameters.contains(QStringLiteral("TDataChange change")));
        QVERIFY(functions[2].body.contains(QStringLiteral("TWriteOperation op(db);")));
    }

    // Every writer of the period-end and service runs asks its change by kind, never a bare
    // level number: the one table decides.
    void noBareLevelsInTheRuns()
    {
        const QString src = QStringLiteral(MV_SOURCE_DIR);
        const QRegularExpression bare(QStringLiteral(R"(\bCheckUserRights\s*\(\s*\d)"));
        QStringList found;
        for (const QString folder : {QStringLiteral("periodend"), QStringLiteral("service")}) {
            QDirIterator it(src + u'/' + folder, {QStringLiteral("*.cpp")}, QDir::Files);
            while (it.hasNext()) {
                const QString file = it.next();
                const QStringList lines = QString::fromUtf8(readTestFile(file)).split(u'\n');
                for (int i = 0; i < lines.size(); ++i)
                    if (bare.match(lines[i]).hasMatch())
                        found << QStringLiteral("%1:%2: %3").arg(QDir(src).relativeFilePath(file)).arg(i + 1).arg(lines[i].trimmed());
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_MAIN(TestCompanyChanges)
#include "tst_companychanges.moc"
