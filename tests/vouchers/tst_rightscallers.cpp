// Finds the code that writes vouchers without passing a rights check. Every source file that
// stores, replaces, reverses or deletes a voucher through the voucher object is named here with
// the way its rights are asked: in the file itself (the rights table's CheckChangeRights, or the
// one question every change of a company asks: RefuseCompanyChange and its kin), or in
// the only files allowed to call its entry functions. A new writer, or an entry called from
// anywhere else, fails with the file's name: a way into a change that skips the rights.
// The registers ask the same table in their store and delete calls: a level asked by number
// (CheckUserRights(n)) anywhere but in the files listed below with their reason fails too.
// The filed-period question: the voucher object asks it in every write, so a file that writes the
// voucher tables by its own SQL must ask it itself (or be listed with why it needs none), and a
// file whose voucher object writes quietly (nobody is asked) must hand it a consent asked first.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString sourceRoot() { return QDir::cleanPath(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../src")) + u'/'; }

QString readSource(const QString &relative)
{
    QFile f(sourceRoot() + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every source file under src/, relative to it.
QStringList sourceFiles()
{
    QStringList out;
    QDirIterator it(sourceRoot(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(sourceRoot().size());
    out.sort();
    return out;
}

// Comments out: a call named in a comment is no call.
QString withoutComments(QString text)
{
    static const QRegularExpression comments(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    return text.remove(comments);
}

// A write of the voucher object, or the numbered store that wraps one.
bool writesVouchers(const QString &text)
{
    static const QRegularExpression write(QStringLiteral(
        R"(\b(SaveReplacing|ToggleStorno|SaveInEnclosingWrite|SaveWithNextNumber)\s*\(|\b\w*[vV]oucher\s*\.\s*(Save|Delete)\s*\(|\bv\s*\.\s*(Save|Delete)\s*\()"));
    return write.match(withoutComments(text)).hasMatch();
}

bool asksRights(const QString &text)
{
    static const QRegularExpression check(QStringLiteral(
        R"(\b(CheckChangeRights|CheckUserRights|RefuseCompanyChange|CompanyChangeRefusal|RefuseRegisterChange|RegisterChangeRefusal)\s*\()"));
    return check.match(withoutComments(text)).hasMatch();
}

struct Writer {
    QString file;
    QStringList entries;   // the functions through which its writes are reached
    QStringList callers;   // the only files that may call them (each asks the rights)
    bool openToAll = false;   // a period-end run every user may start: no level asked
};

// The voucher object itself and the numbered store are the writes, not ways in.
const QStringList kWriteItself{QStringLiteral("data/bizonylat.cpp"), QStringLiteral("data/bizonylat.h"), QStringLiteral("data/ledger.h")};

QList<Writer> knownWriters()
{
    return {
        // The five voucher operations ask the table themselves.
        {QStringLiteral("vouchers/voucheroperationslogic.cpp"), {}, {}},
        {QStringLiteral("service/nativeimport.cpp"), {}, {}},
        // The exchange-file imports are reached through the import run, which asks the table.
        {QStringLiteral("service/cashdeskimport.cpp"), {QStringLiteral("ImportCashDeskFile")}, {QStringLiteral("service/importrun.cpp")}},
        {QStringLiteral("service/invoiceimport.cpp"), {QStringLiteral("ImportInvoiceFile")}, {QStringLiteral("service/importrun.cpp")}},
        // The numbered store's own file deletes the vouchers of a year opening (level 3).
        {QStringLiteral("data/ledger.cpp"), {QStringLiteral("DeleteAutomaticVouchers")}, {QStringLiteral("service/yearopening.cpp")}},
        {QStringLiteral("periodend/exchangedifference.cpp"), {QStringLiteral("PostExchangeDifferences")},
         {QStringLiteral("periodend/exchangedifferencedialog.cpp")}},
        {QStringLiteral("periodend/yearend.cpp"), {QStringLiteral("CloseResultAccounts"), QStringLiteral("CloseBalanceAccounts")},
         {QStringLiteral("periodend/yearendwizard.cpp")}, true},
        {QStringLiteral("periodend/transferrun.cpp"), {QStringLiteral("PerformTransfer")}, {QStringLiteral("periodend/transferrundialog.cpp")}, true},
        {QStringLiteral("periodend/vatapportionmentposting.cpp"), {QStringLiteral("ReplaceMonthVouchers")},
         {QStringLiteral("periodend/retailvatrun.cpp"), QStringLiteral("periodend/vatapportionmentrun.cpp")}, true},
    };
}

// The files that still ask a level by number, and why: each guards a change that is no row of
// the rights table yet. A register's store or delete is never among them.
struct DirectAsk {
    QString file;
    QString reason;
};
const QList<DirectAsk> kDirectAsks{
    {QStringLiteral("app/environmentsetupdlg.cpp"), QStringLiteral("the settings page asks the level its authentication option names")},
    {QStringLiteral("app/launchers.cpp"), QStringLiteral("the maintenance utility started (full rights)")},
};

// The engine files of the registers: each asks the rights table before it stores or deletes.
const QStringList kRegisterEngines{
    QStringLiteral("masterdata/registerlogic.cpp"), QStringLiteral("masterdata/devizalogic.cpp"),
    QStringLiteral("masterdata/partnerlogic.cpp"),  QStringLiteral("masterdata/gazdesemenylogic.cpp"),
    QStringLiteral("masterdata/szamlatukorlogic.cpp"), QStringLiteral("masterdata/eszdocument.cpp"),
};

bool asksLevelByNumber(const QString &text)
{
    static const QRegularExpression direct(QStringLiteral(R"(\bCheckUserRights\s*\()"));
    return direct.match(withoutComments(text)).hasMatch();
}

// Mentions a voucher table and holds a writing statement: a way to change vouchers past the
// voucher object, unless what it writes is shown to be something else (listed below).
bool mayWriteVoucherTablesBySql(const QString &text)
{
    static const QRegularExpression table(QStringLiteral(R"(\b(BizonylatFej|BizonylatTetelek|BizonylatAFAK)\b)"));
    static const QRegularExpression write(QStringLiteral(R"(\b(UPDATE|DELETE\s+FROM|INSERT\s+INTO)\b|\bdeleteWhere\s*\()"));
    const QString code = withoutComments(text);
    return table.match(code).hasMatch() && write.match(code).hasMatch();
}

bool asksFiledPeriod(const QString &text)
{
    // An import run's answers (TImportFiledPeriods) hold its consent.
    static const QRegularExpression asks(QStringLiteral(R"(\bTFiledPeriodConsent\b|\bTImportFiledPeriods\b|\bConfirmFiledPeriods\s*\()"));
    return asks.match(withoutComments(text)).hasMatch();
}

// The files that hold a voucher table's name beside a writing statement and change no voucher
// of a filed period past the question, each with why.
const QList<DirectAsk> kNoFiledQuestion{
    {QStringLiteral("data/ledger.cpp"), QStringLiteral("numbering and lookups; the VAT closing released with its return; its voucher deletes ask")},
    {QStringLiteral("data/dgear.cpp"), QStringLiteral("a new company filled from the template")},
    {QStringLiteral("data/repairs.cpp"), QStringLiteral("the data-version steps of an opening, before any return of the company is read")},
    {QStringLiteral("data/balances.cpp"), QStringLiteral("writes only its own work table")},
    {QStringLiteral("data/upgrade.cpp"), QStringLiteral("the data-version upgrade of the whole company")},
    {QStringLiteral("vouchers/browserlogic.cpp"), QStringLiteral("writes only its own order table")},
    {QStringLiteral("service/datadeletion.cpp"), QStringLiteral("the data deletion empties the books with their returns")},
    {QStringLiteral("periodend/vatreturns.cpp"), QStringLiteral("releases a filed return: its register row and closing stamps")},
    {QStringLiteral("periodend/periodlock.cpp"), QStringLiteral("sets lock dates, no figure")},
    {QStringLiteral("reports/vatlistlogic.cpp"), QStringLiteral("stamps the closing date of the return being filed")},
};

} // namespace

class TestRightsCallers : public QObject {
    Q_OBJECT
private slots:
    void everyVoucherWriterIsKnown()
    {
        const QStringList files = sourceFiles();
        QVERIFY2(files.contains(QStringLiteral("vouchers/voucheroperationslogic.cpp")), qPrintable(sourceRoot()));
        QStringList known = kWriteItself;
        for (const Writer &w : knownWriters()) known << w.file;
        QStringList unknown;
        for (const QString &file : files)
            if (!known.contains(file) && writesVouchers(readSource(file))) unknown << file;
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("writes vouchers without a known rights check: ") + unknown.join(u", ")));
    }

    void writersAskTheRightsOrAreReachedOnlyThroughACheck()
    {
        const QStringList files = sourceFiles();
        for (const Writer &w : knownWriters()) {
            const QString text = readSource(w.file);
            QVERIFY2(!text.isEmpty(), qPrintable(w.file));
            QVERIFY2(writesVouchers(text), qPrintable(w.file + QStringLiteral(" no longer writes vouchers: drop it here")));
            if (w.entries.isEmpty()) {
                QVERIFY2(asksRights(text), qPrintable(w.file));
                continue;
            }
            for (const QString &caller : w.callers)
                if (!w.openToAll) QVERIFY2(asksRights(readSource(caller)), qPrintable(caller + QStringLiteral(" asks no rights")));
            for (const QString &entry : w.entries) {
                const QRegularExpression call(QStringLiteral(R"(\b%1\s*\()").arg(entry));
                for (const QString &file : files) {
                    if (file == w.file || file == QString(w.file).replace(QStringLiteral(".cpp"), QStringLiteral(".h"))
                        || w.callers.contains(file))
                        continue;
                    QVERIFY2(!call.match(withoutComments(readSource(file))).hasMatch(),
                             qPrintable(file + QStringLiteral(" calls ") + entry + QStringLiteral(" past its rights check")));
                }
            }
        }
    }

    // A level asked by number outside the table: only in the listed files, and every listed
    // file still asks one (a stale entry would hide the next one made there).
    void levelsAskedByNumberOnlyWhereListed()
    {
        QStringList listed;
        for (const DirectAsk &a : kDirectAsks) {
            QVERIFY2(!a.reason.isEmpty(), qPrintable(a.file));
            QVERIFY2(!a.file.startsWith(QStringLiteral("masterdata/")), qPrintable(a.file + QStringLiteral(": a register asks the table")));
            QVERIFY2(asksLevelByNumber(readSource(a.file)),
                     qPrintable(a.file + QStringLiteral(" no longer asks a level by number: drop it here")));
            listed << a.file;
        }
        const QStringList itself{QStringLiteral("shell/rights.cpp"), QStringLiteral("shell/rights.h")};
        QStringList unlisted;
        for (const QString &file : sourceFiles())
            if (!itself.contains(file) && !listed.contains(file) && asksLevelByNumber(readSource(file))) unlisted << file;
        QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("asks a rights level by number, not through the table: ")
                                                + unlisted.join(u", ")));
    }

    // A file that writes the voucher tables by its own SQL asks the filed-period question, or is
    // listed with why it needs none; a listed file that no longer writes so is dropped.
    void voucherTableWritersAskTheFiledPeriod()
    {
        QStringList exempt;
        for (const DirectAsk &a : kNoFiledQuestion) {
            QVERIFY2(mayWriteVoucherTablesBySql(readSource(a.file)),
                     qPrintable(a.file + QStringLiteral(" no longer writes beside a voucher table: drop it here")));
            exempt << a.file;
        }
        QStringList unasked;
        for (const QString &file : sourceFiles()) {
            if (!file.endsWith(QStringLiteral(".cpp")) || exempt.contains(file)) continue;
            const QString text = readSource(file);
            if (mayWriteVoucherTablesBySql(text) && !asksFiledPeriod(text)) unasked << file;
        }
        QVERIFY2(unasked.isEmpty(), qPrintable(QStringLiteral("writes voucher tables without the filed-period question: ")
                                               + unasked.join(u", ")));
    }

    // A quiet voucher asks nobody: its writer hands it a consent asked beforehand (or asks the
    // voucher to ask before it goes quiet), else its writes into a filed period fail unexplained.
    void quietVoucherWritersCarryAConsent()
    {
        static const QRegularExpression quiet(QStringLiteral(R"(\bSetQuiet\s*\(\s*true\s*\))"));
        QStringList bare;
        for (const QString &file : sourceFiles()) {
            if (kWriteItself.contains(file) || !file.endsWith(QStringLiteral(".cpp"))) continue;
            const QString text = withoutComments(readSource(file));
            if (writesVouchers(text) && quiet.match(text).hasMatch() && !asksFiledPeriod(text)) bare << file;
        }
        QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("quiet voucher writes without a filed-period consent: ") + bare.join(u", ")));
    }

    void registerEnginesAskTheTable()
    {
        static const QRegularExpression asks(QStringLiteral(R"(\b(CheckRegisterRights|RegisterRightsRefusal|RefuseRegisterChange|RegisterChangeRefusal)\s*\()"));
        for (const QString &file : kRegisterEngines)
            QVERIFY2(asks.match(withoutComments(readSource(file))).hasMatch(),
                     qPrintable(file + QStringLiteral(" stores a register's rows without asking the rights table")));
    }
};

QTEST_APPLESS_MAIN(TestRightsCallers)
#include "tst_rightscallers.moc"
