// Data backup and restore of companies: a backup taken while another user has the company open
// and writes to it, the restore round trip, a restore made to fail at each step (the old folder
// stays byte for byte), a two-company restore refused whole for a fault of its second company
// (every folder stays byte for byte), multi-company restores by tax number, and the automatic
// backup script.
#include "archiveentries.h"
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "data/storage/database.h"
#include "maintenance/databackup.h"
#include "maintenance/routines.h"
#include "plantedentries.h"
#include "platform/savefile.h"
#include "platform/userfile.h"
#include "shell/filejournal.h"
#include "shell/progress.h"
#include "worknameracer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <sqlite3.h>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString TaxA = QStringLiteral("12345678112");
const QString TaxB = QStringLiteral("87654321213");

bool setCompany(const QString &folder, const QString &name, const QString &tax)
{
    TCegAdatok data(folder);
    if (!data.Load()) return false;
    data.Rec.Nev = name;
    data.Rec.AdoSzam = tax;
    return data.Save(TDataChange::CompanyData);
}

QStringList partnerNames(const QString &databaseFile)
{
    mvdata::CompanyDatabase db;
    QStringList names;
    if (!db.openOrCreate(databaseFile)) return {QStringLiteral("<not open>")};
    auto st = db.ownStatement(QStringLiteral("SELECT NEV FROM PartnerTorzs ORDER BY NEV"));
    while (st && st->step() == 1) names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st->handle(), 0)));
    st.reset();
    db.close();
    return names;
}

// Every entry under a folder, hidden ones and folders included, with the hash of each file's
// bytes ("dir" for a folder); the shared-memory index of an open database is left out.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral("-shm"))) continue;
        out.insert(path.mid(folder.size()), it.fileInfo().isDir() ? QByteArray("dir")
                                                                  : QCryptographicHash::hash(readTestFile(path), QCryptographicHash::Sha256));
    }
    return out;
}

// Overwrites `count` bytes of a file at `offset` with `byte`.
bool spoil(const QString &path, qint64 offset, qint64 count, char byte)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(QByteArray(count, byte)) == count;
}

// Every row of every company table, in stored order, as text: two databases with equal dumps
// hold the same books.
QStringList rowDump(const QString &databaseFile)
{
    QStringList out;
    mvdata::CompanyDatabase db;
    if (!db.openOrCreate(databaseFile)) return {QStringLiteral("<not open>")};
    {
        QSqlQuery q(db.connection());
        for (const schema::Table *t : schema::tablesAt(schema::Location::Company)) {
            if (!q.exec(QStringLiteral("SELECT * FROM main.%1 ORDER BY rowid").arg(t->name))) {
                out << t->name + QStringLiteral(": missing");
                continue;
            }
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
                out << t->name + u':' + values.join(u'|');
            }
        }
    }
    db.close();
    return out;
}

// Where the test runs as the superuser, for whom a folder's mode refuses nothing, the work in
// this scope runs as the unprivileged "nobody", over folders handed to that user: a read-only
// folder then bites as it does for anyone else. The real ids change too (what a process may do
// with a file is also asked by the real ids); the saved ones stay the superuser's, and take the
// test back at the end of the scope. As any other user, nothing changes.
class UnprivilegedScope {
public:
    explicit UnprivilegedScope(const QStringList &folders)
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        bool handed = true;
        for (const QString &folder : folders) {
            handed = hand(folder) && handed;
            QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) handed = hand(it.next()) && handed;
        }
        // The group first: once the user is dropped, the group can only go back to the saved one.
        m_switched = handed && ::setresgid(Nobody, Nobody, 0) == 0;
        if (m_switched && ::setresuid(Nobody, Nobody, 0) != 0) {
            ::setresgid(0, 0, 0);
            m_switched = false;
        }
        m_ok = m_switched;
    }
    ~UnprivilegedScope()
    {
        if (!m_switched) return;
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0) qFatal("the superuser's ids could not be taken back");
    }
    UnprivilegedScope(const UnprivilegedScope &) = delete;
    UnprivilegedScope &operator=(const UnprivilegedScope &) = delete;
    bool ok() const { return m_ok; }

private:
    static constexpr uid_t Nobody = 65534;
    static bool hand(const QString &path) { return ::lchown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0; }
    bool m_ok = false;
    bool m_switched = false;
};

QStringList leftovers(const QString &root)
{
    return QDir(root).entryList({QStringLiteral(".Dat*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

mode_t modeBits(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The step hook of the restore's swap: once the swap is through (no work or set-aside folder
// left), the company folder is swapped for a link to another user's folder, as someone else who
// can write the data root could do just before the restore gives the folder its mode back.
QString g_swapRoot, g_swapTheirs;
bool g_swapArmed = false;
void swapCompanyForALink()
{
    if (!g_swapArmed || !leftovers(g_swapRoot).isEmpty()) return;
    g_swapArmed = false;
    const QString company = g_swapRoot + QStringLiteral("Dat001");
    if (QDir().rename(company, company + QStringLiteral("-valodi"))) QFile::link(g_swapTheirs, company);
}

// The commit hook of the restore's copy of the files the backup lacks: once the first of them
// is written into the restored folder (the old folder listed by then), the old folder's
// "Sajat" is swapped for a link to another user's folder that holds a file of the same name.
QString g_copySwapFolder, g_copySwapTheirs;
void swapSajatForALink(const QString &target, const QString &)
{
    if (g_copySwapFolder.isEmpty() || !target.endsWith(QStringLiteral("/Elozo/regi.txt"))) return;
    const QString sajat = g_copySwapFolder + QStringLiteral("/Sajat");
    g_copySwapFolder.clear();
    if (QDir().rename(sajat, sajat + QStringLiteral("-valodi"))) QFile::link(g_copySwapTheirs, sajat);
}

} // namespace

class TestDataBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_machine;
    TProgramIdentity m_id;

    QString root() const { return m_f->root.path(); }
    QString archive() const { return root() + QStringLiteral("Mentes/alfa.mxs"); }

    TCegInfo company(int number, const QString &name, const QString &tax) const
    {
        TCegInfo c;
        c.Nev = name;
        c.AdoSzam = tax;
        c.CegSorszam = number;
        return c;
    }

    // Backs up company 1 alone; its partner "Alfa partner" is stored.
    void backUpCompanyOne()
    {
        QVERIFY(m_f->open());
        QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa partner"}}));
        m_f->gear.CloseCompany();
        TDataBackup b(m_id);
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA)};
        QCOMPARE(b.BackupData(archive()), 0);
    }

    // Company 3, "Beta Bt.", beside company 1.
    void makeCompanyThree()
    {
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat003/")));
        QVERIFY(setCompany(root() + QStringLiteral("Dat003"), QStringLiteral("Beta Bt."), TaxB));
    }

    // Backs up companies 1 and 3 into one archive, company 3 as its second company with the
    // tax number `taxOfThree`.
    void backUpOneAndThree(TDataBackup &b, const QString &taxOfThree = TaxB)
    {
        b.SingleCompany = false;
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA), company(3, QStringLiteral("Beta Bt."), taxOfThree)};
        QCOMPARE(b.BackupData(archive()), 0);
    }

    // Companies 1, 2 ("Gamma Zrt.") and 3 backed up into one archive, each file of `notes`
    // (under the root) written first holding its own path.
    void backUpThreeCompaniesWith(TDataBackup &b, const QStringList &notes)
    {
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat002/")));
        QVERIFY(setCompany(root() + QStringLiteral("Dat002"), QStringLiteral("Gamma Zrt."), QStringLiteral("11223344213")));
        makeCompanyThree();
        for (const QString &n : notes) QVERIFY(writeTestFile(root() + n, n.toUtf8()));
        b.SingleCompany = false;
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA), company(2, QStringLiteral("Gamma Zrt."), QStringLiteral("11223344213")),
                        company(3, QStringLiteral("Beta Bt."), TaxB)};
        QCOMPARE(b.BackupData(archive()), 0);
    }

private slots:
    void init()
    {
        m_f = std::make_unique<CompanyFixture>();
        QVERIFY2(m_f->ready(), qPrintable(m_f->error));
        m_machine = std::make_unique<QTemporaryDir>();
        m_id = TProgramIdentity();
        m_id.DataRoot = root();
        m_id.InstalledVersion = QStringLiteral("1.9.6.122");
        m_id.MachineFolder = m_machine->path() + u'/';
        QVERIFY(setCompany(root() + QStringLiteral("Dat001"), QStringLiteral("Alfa Kft."), TaxA));
        QVERIFY(writeTestFile(root() + QStringLiteral("MirovanConfig.cfg"), "[Alap]\nUtolso=1\n"));
        QVERIFY(writeTestFile(root() + QStringLiteral("MirovanBindery.cfg"), "[USERS]\nADMIN=3:pbkdf2-sha256:1:00:11\n"));
        QVERIFY(writeTestFile(root() + QStringLiteral("Dat001/Jegyzetek/jegyzet.txt"), "note"));
        ProgressCancelFlag() = false;
    }

    void cleanup()
    {
        m_f.reset();
        m_machine.reset();
    }

    void backupWhileAnotherUserWritesAndRestoreRoundTrip()
    {
        // This session stores a partner and keeps the company open; so does a second program:
        // the partner sits in the database's log, which a copy of the file alone would miss.
        QVERIFY(m_f->open());
        QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa partner"}}));
        QProcess other;
        other.start(leaseHolderPath(), {root(), QStringLiteral("Dat001/")});
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));

        TDataBackup b(m_id);
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA)};
        QCOMPARE(b.BackupData(archive()), 0);
        other.write("quit\n");
        QVERIFY(other.waitForFinished(20000));

        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QCOMPARE(QFileInfo(archive()).permissions() & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
        QCOMPARE(QFileInfo(root() + QStringLiteral("Mentes/alfa.mxi")).permissions() & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);

        const QStringList files = archiveFileEntries(archive(), 6);
        QVERIFY(files.contains(QStringLiteral("Mirovan.db")));
        QVERIFY(files.contains(QStringLiteral("CegAdatok.cfg")));
        QVERIFY(files.contains(QStringLiteral("Jegyzetek\\jegyzet.txt")));
        for (const QString &name : files) QVERIFY2(!IsSessionFile(name), qPrintable(name));
        // The user store with its password hashes never goes into a backup.
        QCOMPARE(archiveFileEntries(archive(), 4), QStringList({QStringLiteral("CegekListaja.ini"), QStringLiteral("MirovanConfig.cfg")}));

        TMediaStream ms;
        QString error;
        QVERIFY(OpenArchiveForReading(ms, archive(), &error));
        QCOMPARE(ReadValue(ms, QStringLiteral("MENTESTIPUS"), 1), QStringLiteral("DATA"));
        QCOMPARE(ReadValue(ms, QStringLiteral("EGYCEGES"), 1), QStringLiteral("1"));
        QCOMPARE(ReadValue(ms, QStringLiteral("PROGRAMVER"), 2), QStringLiteral("1.9.6.122"));
        QCOMPARE(ReadValue(ms, QStringLiteral("CEGSORSZAM1"), 4), QStringLiteral("1"));
        QCOMPARE(ReadValue(ms, QStringLiteral("ADOSZAM1"), 4), TaxA);
        QTemporaryDir out;
        QVERIFY(ms.ExtractAll(out.path(), 6));
        QCOMPARE(partnerNames(out.path() + QStringLiteral("/Mirovan.db")), QStringList({QStringLiteral("Alfa partner")}));
        ms.Close();

        // The company changes after the backup; the restore brings the saved state back and
        // keeps a file the backup does not hold.
        QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "P2"}, {"TELEPHELY", 0}, {"NEV", "Beta partner"}}));
        m_f->gear.CloseCompany();
        QVERIFY(writeTestFile(root() + QStringLiteral("Dat001/Jegyzetek/later.txt"), "later"));

        QVERIFY(b.ReadBackupInfo(archive()));
        QVERIFY(b.Info.SingleCompany);
        QCOMPARE(b.Info.ListTexts, QStringList({QStringLiteral("[001] Alfa Kft. (Adószám: 12345678112)")}));
        QCOMPARE(b.RestoreData(archive()), 0);
        QVERIFY(m_f->seam.messages.isEmpty());
        QVERIFY(leftovers(root()).isEmpty());
        // Until the success is told the journal says the swap is done; then nothing of it stays.
        const QString journal = root() + QStringLiteral(".adatcsere.journal");
        QVERIFY(readTestFile(journal).contains("\nSTATE done\n"));
        b.FinishRestore();
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(readTestFile(root() + QStringLiteral("Dat001/Jegyzetek/later.txt")), QByteArray("later"));
        QVERIFY(m_f->open());
        QCOMPARE(partnerNames(root() + QStringLiteral("Dat001/Mirovan.db")), QStringList({QStringLiteral("Alfa partner")}));
    }

    void failedRestoreLeavesTheCompanyAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("result");
        QTest::newRow("truncated archive") << QStringLiteral("truncate") << -1;
        QTest::newRow("hostile entry name") << QStringLiteral("hostile") << -1;
        QTest::newRow("database not a database") << QStringLiteral("garbage") << -1;
        QTest::newRow("table missing") << QStringLiteral("drop") << -1;
        QTest::newRow("cancelled during extraction") << QStringLiteral("cancel-extracting") << -2;
        QTest::newRow("cancelled after extraction") << QStringLiteral("cancel-extracted") << -2;
        QTest::newRow("cancelled before the swap") << QStringLiteral("cancel-verified") << -2;
        QTest::newRow("tax number question declined") << QStringLiteral("tax") << -2;
        QTest::newRow("company open by another user") << QStringLiteral("in-use") << -1;
        QTest::newRow("swap fails half way") << QStringLiteral("swap") << -1;
    }

    void failedRestoreLeavesTheCompanyAsItWas()
    {
        QFETCH(QString, fault);
        QFETCH(int, result);
        backUpCompanyOne();
        TDataBackup b(m_id);
        QVERIFY(b.ReadBackupInfo(archive()));
        m_f->seam.messages.clear();

        // The company as it is now, different from the backup.
        QVERIFY(m_f->open());
        QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "P2"}, {"TELEPHELY", 0}, {"NEV", "Beta partner"}}));
        m_f->gear.CloseCompany();
        QProcess other;
        if (fault == u"truncate") {
            QFile f(archive());
            QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(f.size() / 2));
        } else if (fault == u"hostile") {
            TMediaStream ms;
            ms.setFileName(archive());
            ms.Open();
            QVERIFY(ms.AddBuffer("x", 0, QStringLiteral("..\\..\\Dat002\\x.txt"), 6, QString()));
            ms.Close();
        } else if (fault == u"tax") {
            QVERIFY(setCompany(root() + QStringLiteral("Dat001"), QStringLiteral("Alfa Kft."), TaxB));
        } else if (fault == u"in-use") {
            other.start(leaseHolderPath(), {root(), QStringLiteral("Dat001/")});
            QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        }
        b.OnRestoreStep = [&](const QString &step, const QString &folder) {
            if (fault == u"garbage" && step == u"extracted")
                writeTestFile(folder + QStringLiteral("Mirovan.db"), QByteArray(4096, 'g'));
            if (fault == u"drop" && step == u"extracted") {
                mvdata::CompanyDatabase db;
                if (db.openOrCreate(folder + QStringLiteral("Mirovan.db"))) db.exec(QStringLiteral("DROP TABLE BizonylatFej"));
                db.close();
            }
            // Esc in the progress window.
            if (fault == QStringLiteral("cancel-") + step) {
                if (TProgressForm *progress = ProgressForm()) progress->keyPressed(Qt::Key_Escape);
                else ProgressCancelFlag() = true;
            }
            // The restored folder vanishes just before it would take the company's place.
            if (fault == u"swap" && step == u"verified") QDir().rename(folder, QDir::cleanPath(folder) + QStringLiteral("-gone"));
        };
        QStringList steps;
        const auto oldStep = b.OnRestoreStep;
        b.OnRestoreStep = [&](const QString &step, const QString &folder) {
            steps << step;
            oldStep(step, folder);
        };
        // Esc pressed as soon as the restore looks at its window: the first look is within the
        // extraction of the company's database, so the extraction itself stops.
        QTimer escAtOnce;
        escAtOnce.setSingleShot(true);
        QObject::connect(&escAtOnce, &QTimer::timeout, [] {
            if (TProgressForm *progress = ProgressForm()) progress->keyPressed(Qt::Key_Escape);
        });
        if (fault == u"cancel-extracting") escAtOnce.start(0);
        const QMap<QString, QByteArray> before = tree(root() + QStringLiteral("Dat001"));
        QVERIFY(!before.isEmpty());

        QCOMPARE(b.RestoreData(archive()), result);
        if (fault == u"cancel-extracting") QVERIFY2(!steps.contains(QStringLiteral("extracted")), qPrintable(steps.join(u',')));

        QCOMPARE(tree(root() + QStringLiteral("Dat001")), before);
        if (fault == u"in-use") {
            other.write("quit\n");
            QVERIFY(other.waitForFinished(20000));
        }
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("Dat002")));
        if (fault != u"swap") QCOMPARE(leftovers(root()), QStringList());
        // A failure is told; a decline or a cancel is the user's own choice.
        if (result == -1) {
            QVERIFY(!m_f->seam.messages.isEmpty());
            QVERIFY(m_f->seam.messages.last().text.startsWith(QStringLiteral("A visszatöltés során hiba történt (")));
        }
        QCOMPARE(partnerNames(root() + QStringLiteral("Dat001/Mirovan.db")),
                 QStringList({QStringLiteral("Alfa partner"), QStringLiteral("Beta partner")}));
    }

    // A backup of two companies whose second one is damaged or unusable is refused as a whole:
    // the first company is not swapped in either, and a second try does the same.
    void multiCompanyRestoreIsRefusedWholeForOneBadCompany_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("named");   // what the refusal names besides the company
        QTest::newRow("database missing") << QStringLiteral("no-database") << QStringLiteral("Mirovan.db");
        QTest::newRow("database not a database") << QStringLiteral("garbage") << QStringLiteral("Mirovan.db");
        QTest::newRow("database page damaged") << QStringLiteral("page") << QStringLiteral("Mirovan.db");
        QTest::newRow("table missing") << QStringLiteral("drop") << QStringLiteral("BizonylatFej");
        QTest::newRow("company data missing") << QStringLiteral("no-data") << QStringLiteral("CegAdatok.cfg");
        QTest::newRow("database entry's bytes damaged") << QStringLiteral("entry") << QStringLiteral("Mirovan.db");
        QTest::newRow("its folder open by another user") << QStringLiteral("in-use") << QString();
        // Whole and readable, every table there, yet not a company the program opens for work.
        QTest::newRow("a table with the wrong columns") << QStringLiteral("sql:ALTER TABLE BizonylatTetelek DROP COLUMN ARFOLYAM")
                                                        << QStringLiteral("BizonylatTetelek tábla ARFOLYAM");
        QTest::newRow("older structure under the newest number") << QStringLiteral("older") << QStringLiteral("PartnerTorzs tábla ADOAZON");
        QTest::newRow("newer structure") << QStringLiteral("sql:PRAGMA user_version = 99") << QStringLiteral("szerkezet: 99");
        QTest::newRow("newer data version")
            << QStringLiteral("sql:UPDATE MvInfo SET VALUE = 'v9.0.0.' WHERE KEY = 'AdatVerzio'") << QStringLiteral("adatverzió: v9.0.0.");
        // The company data file garbled six ways.
        QTest::newRow("company data empty") << QStringLiteral("cfg:") << QStringLiteral("[AlapAdat]");
        QTest::newRow("company data not text") << QStringLiteral("cfg:\x00\x81\xfe\xff\x00\x00[\x01") << QStringLiteral("[AlapAdat]");
        QTest::newRow("company data cut short") << QStringLiteral("cfg:[AlapAdat]\nNev=Beta Bt.\nIrsz=10") << QStringLiteral("AdoSzam értéke ()");
        QTest::newRow("company data without its name section")
            << QStringLiteral("cfg:[Bejegyzes]\n[Szamok]\nAdoSzam=87654321213\n[Mukodes]\n") << QStringLiteral("[AlapAdat]");
        QTest::newRow("company data without the tax number")
            << QStringLiteral("cfg:[AlapAdat]\nNev=Beta Bt.\n[Bejegyzes]\n[Szamok]\nEUAdoSzam=\n[Mukodes]\n") << QStringLiteral("AdoSzam értéke ()");
        QTest::newRow("company data of another tax number")
            << QStringLiteral("cfg:[AlapAdat]\nNev=Beta Bt.\n[Bejegyzes]\n[Szamok]\nAdoSzam=12345678112\n[Mukodes]\n")
            << QStringLiteral("12345678112");
    }

    void multiCompanyRestoreIsRefusedWholeForOneBadCompany()
    {
        QFETCH(QString, fault);
        QFETCH(QString, named);
        makeCompanyThree();
        const QString second = root() + QStringLiteral("Dat003/");
        if (fault == u"no-database") QVERIFY(QFile::remove(second + QStringLiteral("Mirovan.db")));
        if (fault == u"no-data") QVERIFY(QFile::remove(second + QStringLiteral("CegAdatok.cfg")));
        if (fault == u"garbage") QVERIFY(writeTestFile(second + QStringLiteral("Mirovan.db"), QByteArray(8192, 'g')));
        if (fault.startsWith(u"cfg:")) {
            // The row's text as bytes (the escapes in it are bytes of their own).
            const QByteArray bytes = fault.mid(4).toLatin1();
            QVERIFY(writeTestFile(second + QStringLiteral("CegAdatok.cfg"), bytes));
        }
        if (fault.startsWith(u"sql:")) {
            mvdata::CompanyDatabase db;
            QVERIFY(db.openOrCreate(second + QStringLiteral("Mirovan.db")));
            QVERIFY(db.exec(fault.mid(4)));
            db.close();
        }
        if (fault == u"older") {
            // The first structure (no tax-identifier columns in the partner table), numbered as
            // the newest, so no upgrade would add what it lacks.
            QVERIFY(QFile::remove(second + QStringLiteral("Mirovan.db")));
            QVERIFY(upgrade::createDatabase(second + QStringLiteral("Mirovan.db"), schema::Location::Company, 2));
            mvdata::CompanyDatabase db;
            QVERIFY(db.openOrCreate(second + QStringLiteral("Mirovan.db")));
            QVERIFY(db.exec(QStringLiteral("PRAGMA user_version = %1").arg(upgrade::latestSchemaVersion(schema::Location::Company))));
            db.close();
        }
        if (fault == u"drop" || fault == u"page") {
            mvdata::CompanyDatabase db;
            QVERIFY(db.openOrCreate(second + QStringLiteral("Mirovan.db")));
            qint64 page = 0, pageSize = 0;
            if (fault == u"drop") {
                QVERIFY(db.exec(QStringLiteral("DROP TABLE BizonylatFej")));
            } else {
                page = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'PartnerTorzs'")).toLongLong();
                pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
            }
            db.close();
            // The partner table's root page scribbled over: the file opens, its check fails.
            if (fault == u"page") QVERIFY(page > 1 && spoil(second + QStringLiteral("Mirovan.db"), (page - 1) * pageSize, pageSize, '\x5a'));
        }
        TDataBackup b(m_id);
        backUpOneAndThree(b);
        if (fault == u"entry") {
            TMediaStream ms;
            QString error;
            QVERIFY(OpenArchiveForReading(ms, archive(), &error));
            TStreamIndexEntry database;
            for (TStreamIndexEntry e; !ms.EndOfIndex() && ms.ReadEntry(true, e);)
                if (e.Group == 7 && e.Name == u"Mirovan.db") database = e;
            ms.Close();
            QVERIFY(database.StoredSize > 64);
            QVERIFY(spoil(archive(), database.DataOffset + database.StoredSize / 2, 32, '\xff'));
        }

        // Company 1 changes after the backup, so a restore of it would show; company 2 comes
        // back into a folder of its own (Dat002) unless it is the one in use.
        QVERIFY(m_f->open());
        QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "P2"}, {"TELEPHELY", 0}, {"NEV", "Beta partner"}}));
        m_f->gear.CloseCompany();
        QProcess other;
        if (fault == u"in-use") {
            other.start(leaseHolderPath(), {root(), QStringLiteral("Dat003/")});
            QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        } else {
            QVERIFY(QDir(second).removeRecursively());
        }
        QVERIFY(b.ReadBackupInfo(archive()));
        QCOMPARE(b.RestoreList.size(), 2);
        const QMap<QString, QByteArray> before = tree(root());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            m_f->seam.messages.clear();
            QCOMPARE(b.RestoreData(archive()), -1);
            QCOMPARE(tree(root()), before);
            QVERIFY(b.CreatedCompanies.isEmpty());
            QCOMPARE(m_f->seam.messages.size(), 1);
            const QString text = m_f->seam.messages[0].text;
            QVERIFY2(text.startsWith(QStringLiteral("A visszatöltés során hiba történt (")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Beta Bt.")) && text.contains(named), qPrintable(text));
        }
        if (fault == u"in-use") {
            other.write("quit\n");
            QVERIFY(other.waitForFinished(20000));
        }
    }

    // A backup made by an older program (an older structure under its own number): the opening
    // upgrades it, so the restore takes it, and the program then opens the company.
    void olderStructureTheOpeningUpgradesIsRestored()
    {
        QVERIFY(QFile::remove(root() + QStringLiteral("Dat001/Mirovan.db")));
        QVERIFY(upgrade::createDatabase(root() + QStringLiteral("Dat001/Mirovan.db"), schema::Location::Company, 4));
        TDataBackup b(m_id);
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA)};
        QCOMPARE(b.BackupData(archive()), 0);
        const QStringList backedUp = rowDump(root() + QStringLiteral("Dat001/Mirovan.db"));
        QVERIFY(writeTestFile(root() + QStringLiteral("Dat001/Jegyzetek/jegyzet.txt"), "changed"));
        QVERIFY(b.ReadBackupInfo(archive()));
        QCOMPARE(b.RestoreData(archive()), 0);
        QVERIFY2(m_f->seam.messages.isEmpty(), qPrintable(m_f->seam.messages.value(0).text));
        QCOMPARE(rowDump(root() + QStringLiteral("Dat001/Mirovan.db")), backedUp);
        QCOMPARE(readTestFile(root() + QStringLiteral("Dat001/Jegyzetek/jegyzet.txt")), QByteArray("note"));
        QVERIFY(m_f->open());
    }

    // Every company passed its checks, but the second one's folder cannot be swapped in: the
    // first one, swapped in already, is put back too.
    void aFailedSwapOfALaterCompanyPutsTheEarlierBack()
    {
        makeCompanyThree();
        TDataBackup b(m_id);
        backUpOneAndThree(b);
        QVERIFY(writeTestFile(root() + QStringLiteral("Dat001/Jegyzetek/jegyzet.txt"), "changed"));
        QVERIFY(writeTestFile(root() + QStringLiteral("Dat003/Jegyzetek/jegyzet.txt"), "changed too"));
        QVERIFY(b.ReadBackupInfo(archive()));
        QString gone;
        b.OnRestoreStep = [&](const QString &step, const QString &folder) {
            // The second company's restored folder vanishes before the swaps begin.
            if (step == u"verified" && folder.contains(QStringLiteral(".Dat003."))) {
                gone = QDir::cleanPath(folder) + QStringLiteral("-gone");
                QDir().rename(folder, gone);
            }
        };
        const QMap<QString, QByteArray> before = tree(root());
        QCOMPARE(b.RestoreData(archive()), -1);
        QVERIFY(!gone.isEmpty());
        QVERIFY(QDir(gone).removeRecursively());
        QCOMPARE(tree(root()), before);
        QVERIFY(m_f->seam.messages.last().text.contains(QStringLiteral("Dat003")));
    }

    // A company folder nobody may write (nor its notes folder): a refused restore and a
    // successful one leave no hidden folder behind, once and on a retry, as a user who is not
    // the administrator meets it (the administrator's test restores as "nobody": for the
    // administrator the modes stop nothing), and the restored folder keeps the company folder's
    // mode.
    void readOnlyCompanyFolderLeavesNothingHidden_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("restored") << false;
    }

    void readOnlyCompanyFolderLeavesNothingHidden()
    {
        QFETCH(bool, refused);
        backUpCompanyOne();
        const QString folder = root() + QStringLiteral("Dat001");
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(folder + QStringLiteral("/Jegyzetek"), readOnly));
        QVERIFY(QFile::setPermissions(folder, readOnly));
        TDataBackup b(m_id);
        QVERIFY(b.ReadBackupInfo(archive()));
        if (refused)
            b.OnRestoreStep = [](const QString &step, const QString &) {
                if (step != u"verified") return;
                if (TProgressForm *progress = ProgressForm()) progress->keyPressed(Qt::Key_Escape);
                else ProgressCancelFlag() = true;
            };
        // A superuser's restore would move and remove read-only folders freely.
        const UnprivilegedScope user({root(), m_id.MachineFolder});
        QVERIFY(user.ok());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QCOMPARE(b.RestoreData(archive()), refused ? -2 : 0);
            QCOMPARE(leftovers(root()), QStringList());
            QCOMPARE(QFileInfo(folder).permissions()
                         & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     readOnly);
            ProgressCancelFlag() = false;
        }
        QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
        QFile::setPermissions(folder + QStringLiteral("/Jegyzetek"), readOnly | QFileDevice::WriteOwner);
    }

    void singleCompanyRestoreNeedsALastCompany()
    {
        backUpCompanyOne();
        QVERIFY(writeTestFile(root() + QStringLiteral("MirovanConfig.cfg"), "[Alap]\nUtolso=0\n"));
        TDataBackup b(m_id);
        QVERIFY(b.ReadBackupInfo(archive()));
        const QMap<QString, QByteArray> before = tree(root() + QStringLiteral("Dat001"));
        QCOMPARE(b.RestoreData(archive()), -1);
        QCOMPARE(m_f->seam.messages.size(), 1);
        QVERIFY(m_f->seam.messages[0].text.contains(QStringLiteral("nincs kijelölt cég")));
        QCOMPARE(tree(root() + QStringLiteral("Dat001")), before);
    }

    void refusesArchivesOfAnotherKindOrProgram_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("warning");
        QTest::newRow("program backup") << QStringLiteral("MENTESTIPUS") << QStringLiteral("PROGRAM")
                                        << QStringLiteral("nem adatmentés állomány");
        QTest::newRow("other program") << QStringLiteral("PROGRAMAZONOSITO") << QStringLiteral("Brenvil")
                                       << QStringLiteral("másik programhoz tartozik");
        QTest::newRow("older format") << QStringLiteral("MENTESVER") << QString() << QStringLiteral("korábbi programmal");
    }

    void refusesArchivesOfAnotherKindOrProgram()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, warning);
        // A descriptor written by hand with one value changed or left out.
        TMediaStream ms;
        ms.setFileName(archive());
        QDir().mkpath(root() + QStringLiteral("Mentes"));
        ms.Open();
        const QList<QPair<QString, QPair<QString, int>>> values = {
            {QStringLiteral("MENTESVER"), {QStringLiteral("1.2"), 1}},   {QStringLiteral("EGYCEGES"), {QStringLiteral("1"), 1}},
            {QStringLiteral("MENTESTIPUS"), {QStringLiteral("DATA"), 1}}, {QStringLiteral("PROGRAMAZONOSITO"), {QStringLiteral("Mirovan"), 2}},
            {QStringLiteral("CEGEKSZAMA"), {QStringLiteral("1"), 4}}};
        for (const auto &[name, v] : values) {
            if (name == key && value.isEmpty()) continue;
            QVERIFY(AddValueEntry(ms, name == key ? value : v.first, name, QStringLiteral("VALUE"), v.second));
        }
        ms.Close();
        TDataBackup b(m_id);
        QVERIFY(!b.ReadBackupInfo(archive()));
        QCOMPARE(m_f->seam.messages.size(), 1);
        QVERIFY2(m_f->seam.messages[0].text.contains(warning), qPrintable(m_f->seam.messages[0].text));
    }

    void multiCompanyRestoreFindsCompaniesByTaxNumber()
    {
        makeCompanyThree();
        TDataBackup b(m_id);
        backUpOneAndThree(b);
        QVERIFY(archiveFileEntries(archive(), 7).contains(QStringLiteral("Mirovan.db")));
        {
            TMediaStream ms;
            QString error;
            QVERIFY(OpenArchiveForReading(ms, archive(), &error));
            QCOMPARE(ReadValue(ms, QStringLiteral("EGYCEGES"), 1), QStringLiteral("2"));
            QCOMPARE(ReadValue(ms, QStringLiteral("CEGSORSZAM2"), 4), QStringLiteral("3"));
            TStreamIndexEntry marker;
            ms.SeekEntry(6, 0);
            QVERIFY(ms.ReadEntry(true, marker));
            QCOMPARE(marker.Kind, mxs::KindSection);
            QCOMPARE(marker.Name, QStringLiteral("CegesAdatok_2"));
            QCOMPARE(marker.Group, 7);
        }

        // Company 3 is gone: it comes back under the first free number, 2; company 1 is found
        // by its tax number and restored in place.
        QVERIFY(QDir(root() + QStringLiteral("Dat003")).removeRecursively());
        QVERIFY(writeTestFile(root() + QStringLiteral("Dat001/Jegyzetek/jegyzet.txt"), "changed"));
        QVERIFY(b.ReadBackupInfo(archive()));
        QVERIFY(!b.Info.SingleCompany);
        QCOMPARE(b.RestoreList.size(), 2);
        QCOMPARE(b.RestoreData(archive()), 0);
        QCOMPARE(b.CreatedCompanies.size(), 1);
        QCOMPARE(b.CreatedCompanies[0].CegSorszam, 2);
        QCOMPARE(readTestFile(root() + QStringLiteral("Dat001/Jegyzetek/jegyzet.txt")), QByteArray("note"));
        TCegAdatok restored(root() + QStringLiteral("Dat002"));
        QVERIFY(restored.Load());
        QCOMPARE(restored.Rec.AdoSzam, TaxB);
        QVERIFY(leftovers(root()).isEmpty());
    }

    // Two companies of one backup with the same tax number, neither installed: each comes back
    // into a folder of its own (1 and 2, the first free numbers), neither over the other.
    void newCompaniesOfOneRestoreGetNumbersOfTheirOwn()
    {
        makeCompanyThree();
        QVERIFY(setCompany(root() + QStringLiteral("Dat003"), QStringLiteral("Beta Bt."), TaxA));
        TDataBackup b(m_id);
        backUpOneAndThree(b, TaxA);
        QVERIFY(QDir(root() + QStringLiteral("Dat001")).removeRecursively());
        QVERIFY(QDir(root() + QStringLiteral("Dat003")).removeRecursively());
        QVERIFY(b.ReadBackupInfo(archive()));
        QCOMPARE(b.RestoreData(archive()), 0);
        QCOMPARE(b.CreatedCompanies.size(), 2);
        QCOMPARE(b.CreatedCompanies[0].CegSorszam, 1);
        QCOMPARE(b.CreatedCompanies[1].CegSorszam, 2);
        for (const auto &[folder, name] : {std::pair{QStringLiteral("Dat001"), QStringLiteral("Alfa Kft.")},
                                           std::pair{QStringLiteral("Dat002"), QStringLiteral("Beta Bt.")}}) {
            TCegAdatok restored(root() + folder);
            QVERIFY(restored.Load());
            QCOMPARE(restored.Rec.Nev, name);
        }
        QVERIFY(leftovers(root()).isEmpty());
    }

    // Two year folders of one firm (one tax number), two companies without one yet, and a
    // tax number that a third folder holds too: each company of the backup comes back into
    // its own folder (by its number when that folder holds the same company, else a new one),
    // its books equal row by row to the backup's, and no other folder changes.
    void companiesATaxNumberDoesNotTellGoToFoldersOfTheirOwn_data()
    {
        QTest::addColumn<QString>("taxTwo");     // of the backup's companies (Dat002, Dat003)
        QTest::addColumn<QString>("taxThree");
        QTest::addColumn<QString>("taxOne");     // of Dat001, which is not in the backup
        QTest::addColumn<bool>("threeRenamed");  // Dat003 holds another company after the backup
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("one tax number") << TaxA << TaxA << TaxB << false
                                        << QStringList{QStringLiteral("Dat002"), QStringLiteral("Dat003")};
        QTest::newRow("no tax number") << QString() << QString() << QString() << false
                                       << QStringList{QStringLiteral("Dat002"), QStringLiteral("Dat003")};
        QTest::newRow("tax number in two installed folders") << TaxB << TaxA << TaxA << false
                                                             << QStringList{QStringLiteral("Dat002"), QStringLiteral("Dat003")};
        QTest::newRow("own folder holds another company") << TaxA << TaxA << TaxB << true
                                                          << QStringList{QStringLiteral("Dat002"), QStringLiteral("Dat004")};
    }

    void companiesATaxNumberDoesNotTellGoToFoldersOfTheirOwn()
    {
        QFETCH(QString, taxTwo);
        QFETCH(QString, taxThree);
        QFETCH(QString, taxOne);
        QFETCH(bool, threeRenamed);
        QFETCH(QStringList, targets);
        QVERIFY(setCompany(root() + QStringLiteral("Dat001"), QStringLiteral("Harmadik Bt."), taxOne));
        const QStringList names = {QStringLiteral("Próba Kft. 2024"), QStringLiteral("Próba Kft. 2025")};
        const QStringList folders = {QStringLiteral("Dat002"), QStringLiteral("Dat003")};
        const QStringList taxes = {taxTwo, taxThree};
        QStringList backedUp[2];
        TDataBackup b(m_id);
        b.SingleCompany = false;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(CreateCompanyFromTemplate(folders[i] + u'/'));
            QVERIFY(setCompany(root() + folders[i], names[i], taxes[i]));
            QVERIFY(m_f->open(folders[i] + u'/'));
            QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", names[i]}}));
            m_f->gear.CloseCompany();
            backedUp[i] = rowDump(root() + folders[i] + QStringLiteral("/Mirovan.db"));
            b.BackupList << company(i + 2, names[i], taxes[i]);
        }
        QCOMPARE(b.BackupData(archive()), 0);
        // Both companies go on after the backup.
        for (const QString &folder : folders) {
            QVERIFY(m_f->open(folder + u'/'));
            QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", "P2"}, {"TELEPHELY", 0}, {"NEV", "Később"}}));
            m_f->gear.CloseCompany();
        }
        if (threeRenamed) QVERIFY(setCompany(root() + QStringLiteral("Dat003"), QStringLiteral("Más Kft."), taxThree));
        QMap<QString, QMap<QString, QByteArray>> untouched;
        for (const QString &f : {QStringLiteral("Dat001"), QStringLiteral("Dat002"), QStringLiteral("Dat003")})
            if (!targets.contains(f)) untouched.insert(f, tree(root() + f));

        QVERIFY(b.ReadBackupInfo(archive()));
        QCOMPARE(b.RestoreData(archive()), 0);
        QVERIFY(m_f->seam.messages.isEmpty());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(rowDump(root() + targets[i] + QStringLiteral("/Mirovan.db")), backedUp[i]);
            TCegAdatok data(root() + targets[i]);
            QVERIFY(data.Load());
            QCOMPARE(data.Rec.Nev, names[i]);
        }
        for (auto it = untouched.cbegin(); it != untouched.cend(); ++it) QCOMPARE(tree(root() + it.key()), it.value());
        QCOMPARE(b.CreatedCompanies.size(), threeRenamed ? 1 : 0);
        if (threeRenamed) QCOMPARE(b.CreatedCompanies[0].CegSorszam, 4);
        QVERIFY(!QFileInfo::exists(root() + (threeRenamed ? QStringLiteral("Dat005") : QStringLiteral("Dat004"))));
        QVERIFY(leftovers(root()).isEmpty());
    }

    // The folder a company goes back into (by its tax number, or the last used company of a
    // one-company backup) holds another company of the firm after the backup: another name, or
    // books of another latest year. Both are shown and asked, No by default; No keeps the
    // installed company as it is and restores the backup's beside it, in the first free folder.
    // The same name and year go back in place without a question.
    void restoreAsksBeforeItReplacesAnotherCompany_data()
    {
        QTest::addColumn<bool>("single");       // a one-company backup into the last used company
        QTest::addColumn<QString>("change");    // what the installed company became after the backup
        QTest::addColumn<int>("answer");        // 0: the box's default
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("target");    // where the backup's books end up
        QTest::newRow("same name and year") << false << "" << 0 << false << "Dat002";
        QTest::newRow("other name, default") << false << "name" << 0 << true << "Dat003";
        QTest::newRow("other name, no") << false << "name" << 7 << true << "Dat003";
        QTest::newRow("other name, yes") << false << "name" << 6 << true << "Dat002";
        QTest::newRow("other year, default") << false << "year" << 0 << true << "Dat003";
        QTest::newRow("other year, yes") << false << "year" << 6 << true << "Dat002";
        QTest::newRow("one company, same") << true << "" << 0 << false << "Dat002";
        QTest::newRow("one company, other name, default") << true << "name" << 0 << true << "Dat003";
        QTest::newRow("one company, other year, no") << true << "year" << 7 << true << "Dat003";
    }

    void restoreAsksBeforeItReplacesAnotherCompany()
    {
        QFETCH(bool, single);
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, target);
        // Dat002 holds "Próba Kft. 2025" under its own tax number; a one-company backup goes
        // back into it as the last used company.
        QVERIFY(writeTestFile(root() + QStringLiteral("MirovanConfig.cfg"), "[Alap]\nUtolso=2\n"));
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat002/")));
        QVERIFY(setCompany(root() + QStringLiteral("Dat002"), QStringLiteral("Próba Kft. 2025"), TaxB));
        QVERIFY(m_f->open(QStringLiteral("Dat002/")));
        QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Mentett"}}));
        m_f->gear.CloseCompany();
        const QStringList backedUp = rowDump(root() + QStringLiteral("Dat002/Mirovan.db"));
        TDataBackup b(m_id);
        if (single) {
            b.BackupList = {company(2, QStringLiteral("Próba Kft. 2025"), TaxB)};
        } else {
            b.SingleCompany = false;
            b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA), company(2, QStringLiteral("Próba Kft. 2025"), TaxB)};
        }
        QCOMPARE(b.BackupData(archive()), 0);

        // After the backup the folder holds other books: another name, or its journals moved
        // on to the next year.
        QVERIFY(m_f->open(QStringLiteral("Dat002/")));
        QVERIFY(addRow(m_f->gear.database(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P2"}, {"TELEPHELY", 0}, {"NEV", "Később"}}));
        if (change == u"year")
            QVERIFY(m_f->gear.database().exec(QStringLiteral("UPDATE Naplok SET EV=EV+1 WHERE EV=(SELECT MAX(EV) FROM Naplok)")));
        m_f->gear.CloseCompany();
        if (change == u"name") QVERIFY(setCompany(root() + QStringLiteral("Dat002"), QStringLiteral("Próba Kft. 2024"), TaxB));
        const QMap<QString, QByteArray> installed = tree(root() + QStringLiteral("Dat002"));
        if (answer) m_f->seam.messageAnswers << answer;

        QVERIFY(b.ReadBackupInfo(archive()));
        QCOMPARE(b.RestoreData(archive()), 0);
        QCOMPARE(m_f->seam.messages.size(), asked ? 1 : 0);
        if (asked) {
            const QString text = m_f->seam.messages[0].text;
            // Both companies shown: the installed one as it is now, the backup's.
            QVERIFY2(text.contains(QStringLiteral("Dat002")) && text.contains(QStringLiteral("Próba Kft. 2025")), qPrintable(text));
            if (change == u"name") QVERIFY2(text.contains(QStringLiteral("Próba Kft. 2024")), qPrintable(text));
        }
        QCOMPARE(rowDump(root() + target + QStringLiteral("/Mirovan.db")), backedUp);
        if (target != u"Dat002") {
            QCOMPARE(tree(root() + QStringLiteral("Dat002")), installed);
            QCOMPARE(b.CreatedCompanies.size(), 1);
            QCOMPARE(b.CreatedCompanies[0].CegSorszam, 3);
        } else {
            QVERIFY(!QFileInfo::exists(root() + QStringLiteral("Dat003")));
        }
        QVERIFY(leftovers(root()).isEmpty());
    }

    void restoreOfANewCompanyRefusesWhenNoNumberIsFree()
    {
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat002/")));
        QVERIFY(setCompany(root() + QStringLiteral("Dat002"), QStringLiteral("Beta Bt."), TaxB));
        TDataBackup b(m_id);
        b.SingleCompany = false;
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA), company(2, QStringLiteral("Beta Bt."), TaxB)};
        QCOMPARE(b.BackupData(archive()), 0);
        // No installed company has the second one's tax number, and every number is taken.
        QVERIFY(setCompany(root() + QStringLiteral("Dat002"), QStringLiteral("Beta Bt."), QStringLiteral("11111111111")));
        for (int i = 3; i <= 999; ++i) QVERIFY(QDir().mkdir(root() + CompanyFolderName(i)));
        QCOMPARE(FirstFreeCompanyNumber(root()), -1);
        QVERIFY(b.ReadBackupInfo(archive()));
        b.RestoreList = {b.RestoreList[1]};
        QCOMPARE(b.RestoreData(archive()), -1);
        QVERIFY(b.CreatedCompanies.isEmpty());
        QVERIFY(m_f->seam.messages.last().text.contains(QStringLiteral("Nincs szabad cégsorszám")));
        QVERIFY(QDir(root() + QStringLiteral("Dat999")).isEmpty());
        QVERIFY(leftovers(root()).isEmpty());
    }

    void failedBackupKeepsThePreviousArchive()
    {
        backUpCompanyOne();
        const QByteArray previous = readTestFile(archive());
        TDataBackup b(m_id);
        b.BackupList = {company(5, QStringLiteral("Nincs"), QString())};
        QCOMPARE(b.BackupData(archive()), -1);
        QVERIFY(b.LastError().contains(QStringLiteral("Dat005")));
        QCOMPARE(readTestFile(archive()), previous);
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("Mentes/alfa.oldmxs")));
        QCOMPARE(QDir(root() + QStringLiteral("Mentes")).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // A second good backup keeps the first one as ".oldmxs"/".oldmxi".
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA)};
        QCOMPARE(b.BackupData(archive()), 0);
        QCOMPARE(readTestFile(root() + QStringLiteral("Mentes/alfa.oldmxs")), previous);
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("Mentes/alfa.oldmxi")));
    }

    // A three-company backup whose index lost records: cut at each record boundary of the last
    // company (its database, company data, notes, saved lists, finished VAT lists), the data file
    // holds bytes no record accounts for, or was cut at the same boundary. Reading it for a restore and the restore itself refuse
    // it, naming the archive and why, and the data root keeps every byte.
    void archiveWhoseIndexLostRecordsIsRefused()
    {
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat002/")));
        QVERIFY(setCompany(root() + QStringLiteral("Dat002"), QStringLiteral("Gamma Zrt."), QStringLiteral("11223344213")));
        makeCompanyThree();
        const QString three = root() + QStringLiteral("Dat003/");
        QVERIFY(writeTestFile(three + QStringLiteral("Jegyzetek/jegyzet.txt"), "note"));
        QVERIFY(writeTestFile(three + QStringLiteral("ListaMentesek/lista.xml"), "<lista/>"));
        QVERIFY(writeTestFile(three + QStringLiteral("AFAListak/2025_01.afa"), "afa"));
        TDataBackup b(m_id);
        b.SingleCompany = false;
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA), company(2, QStringLiteral("Gamma Zrt."), QStringLiteral("11223344213")),
                        company(3, QStringLiteral("Beta Bt."), TaxB)};
        QCOMPARE(b.BackupData(archive()), 0);

        // The last company's records (group 8), and the list of its files after them, close the
        // index.
        QList<int> lastCompany;
        QList<qint64> dataOffsets;
        int records = 0;
        {
            TMediaStream ms;
            QString error;
            QVERIFY(OpenArchiveForReading(ms, archive(), &error));
            for (TStreamIndexEntry e; !ms.EndOfIndex() && ms.ReadEntry(true, e); ++records) {
                if ((e.Group == 8 && e.Kind != mxs::KindSection) || !lastCompany.isEmpty()) lastCompany << records;
                dataOffsets << e.DataOffset;
            }
        }
        QVERIFY(lastCompany.size() >= 6);
        QCOMPARE(lastCompany.last(), records - 1);
        // The whole archive is read as a backup of three companies.
        QVERIFY(b.ReadBackupInfo(archive()));
        QCOMPARE(b.RestoreList.size(), 3);

        const QString indexFile = root() + QStringLiteral("Mentes/alfa.mxi");
        const QByteArray index = readTestFile(indexFile), data = readTestFile(archive());
        QCOMPARE(index.size(), 34 + 199 * records);
        const QString named = QDir::toNativeSeparators(archive());
        // Cut the index alone, and both files at the same record's end: the data file then
        // ends where the last record kept ends, as a whole archive of fewer entries would; the
        // count the header keeps tells it from one.
        for (const bool bothCut : {false, true})
        for (int kept : lastCompany) {
            // The index holds the records before `kept` only.
            QVERIFY(writeTestFile(indexFile, index.left(34 + 199 * kept)));
            QVERIFY(writeTestFile(archive(), bothCut ? data.left(dataOffsets[kept]) : data));
            const QString why = bothCut ? QStringLiteral("Csonka mentés") : QStringLiteral("Hiányos index");
            const QMap<QString, QByteArray> before = tree(root());
            m_f->seam.messages.clear();
            TDataBackup reader(m_id);
            QVERIFY(!reader.ReadBackupInfo(archive()));
            QCOMPARE(m_f->seam.messages.size(), 1);
            QString text = m_f->seam.messages[0].text;
            QVERIFY2(text.startsWith(QStringLiteral("A mentésfájl analizálása során hiba történt (")) && text.contains(named)
                         && text.contains(why),
                     qPrintable(text));
            // A restore started with the list read from the whole archive refuses it too.
            m_f->seam.messages.clear();
            QCOMPARE(b.RestoreData(archive()), -1);
            QVERIFY2(b.LastError().contains(named) && b.LastError().contains(why),
                     qPrintable(b.LastError()));
            QVERIFY(b.CreatedCompanies.isEmpty());
            QCOMPARE(tree(root()), before);
        }
    }

    // One byte of one field of an index record changed, for a record of every kind in every
    // group of a three-company backup (each section, the first value of each group and a company
    // name, the settings files, the first and a note file of each company) and every field: the
    // kind (to each other kind and to one unknown), the group (the next one and one no backup
    // has), the name (its first and its last letter), the tag, the data offset, the stored and
    // the plain size. Each damaged archive is refused, the root as it was, or restores exactly
    // what the intact archive restores; never "finished" with an entry left unread. Before each
    // restore the companies' notes, saved lists and VAT lists are taken away, so an entry the
    // restore passed over shows as a file missing.
    // (A letter changed inside a file's name, its extension kept, restores the file under the
    // other name: nothing in the index tells the two names apart, so that field is changed at
    // its last letter, which the tag holds.)
    void everyIndexFieldDamaged()
    {
        const QStringList notes = {QStringLiteral("Dat001/Jegyzetek/jegyzet.txt"), QStringLiteral("Dat002/AFAListak/2025_01.afa"),
                                   QStringLiteral("Dat003/Jegyzetek/jegyzet ékezet.txt"),
                                   QStringLiteral("Dat003/ListaMentesek/lista.xml")};
        TDataBackup b(m_id);
        backUpThreeCompaniesWith(b, notes);
        if (QTest::currentTestFailed()) return;
        const QString indexFile = root() + QStringLiteral("Mentes/alfa.mxi");
        const QByteArray index = readTestFile(indexFile), data = readTestFile(archive());
        // The root as the intact archive restores it, and with the notes taken away (the
        // archive's own folder left out: it is what each case changes).
        auto rootTree = [&] {
            QMap<QString, QByteArray> t = tree(root());
            t.removeIf([](const auto &it) { return it.key().startsWith(QStringLiteral("Mentes")); });
            return t;
        };
        QVERIFY(b.ReadBackupInfo(archive()));
        QCOMPARE(b.RestoreData(archive()), 0);
        b.FinishRestore();
        const QMap<QString, QByteArray> restored = rootTree();
        for (const QString &n : notes) QVERIFY2(restored.contains(n), qPrintable(n));
        auto takeNotesAway = [&] {
            for (const QString &n : notes) QFile::remove(root() + n);
        };
        takeNotesAway();
        const QMap<QString, QByteArray> without = rootTree();

        // The records: one of each kind in each group, as described above.
        struct Record { int at; TStreamIndexEntry entry; };
        QList<Record> records;
        {
            QSet<QString> taken;
            TMediaStream ms;
            QString error;
            QVERIFY(OpenArchiveForReading(ms, archive(), &error));
            int at = 0;
            for (TStreamIndexEntry e; !ms.EndOfIndex() && ms.ReadEntry(true, e); ++at) {
                const QString cls = QStringLiteral("%1/%2").arg(e.Kind).arg(e.Group);
                const bool note = e.Name.contains(QStringLiteral("jegyzet")) || e.Name.contains(QStringLiteral("2025_01"));
                if (e.Kind == mxs::KindSection || e.Name == u"CEGNEV3" || note || (e.Group == 4 && e.Kind == mxs::KindZlib)
                    || !taken.contains(cls)) {
                    taken.insert(cls);
                    records.append({at, e});
                }
            }
        }
        QVERIFY(records.size() >= 20);

        struct Damage { QString field; int offset; std::function<char(char)> change; };
        const auto kindTo = [](char to) { return [to](char) { return to; }; };
        int cases = 0, refusedCases = 0;
        for (const Record &r : records) {
            QList<Damage> damages;
            for (const char kind : {char(mxs::KindSection), char(mxs::KindValue), char(mxs::KindZlib), char(0x7F)})
                if (kind != char(r.entry.Kind)) damages.append({QStringLiteral("kind %1").arg(int(kind)), 0, kindTo(kind)});
            damages.append({QStringLiteral("group + 1"), 163, [](char c) { return char(c + 1); }});
            damages.append({QStringLiteral("group 99"), 163, kindTo(99)});
            // The texts are a length byte and the letters (Windows-1250: one byte a letter).
            damages.append({QStringLiteral("name's first letter"), 13, [](char c) { return char(c + 1); }});
            damages.append({QStringLiteral("name's last letter"), 12 + int(r.entry.Name.size()),
                            [](char c) { return char(c ^ 0x01); }});
            damages.append({QStringLiteral("tag's length"), 1, [](char c) { return char(c + 1); }});
            damages.append({QStringLiteral("stored size"), 167, [](char c) { return char(c + 1); }});
            damages.append({QStringLiteral("data offset"), 171, [](char c) { return char(c + 1); }});
            damages.append({QStringLiteral("plain size"), 175, [](char c) { return char(c + 1); }});
            for (const Damage &d : damages) {
                const QString where = QStringLiteral("record %1 (%2, group %3), %4")
                                          .arg(r.at).arg(r.entry.Name).arg(r.entry.Group).arg(d.field);
                QByteArray spoiled = index;
                const qsizetype at = 34 + 199 * qsizetype(r.at) + d.offset;
                spoiled[at] = d.change(spoiled[at]);
                if (spoiled == index) continue;   // an empty tag or name left as it was
                QVERIFY(writeTestFile(indexFile, spoiled));
                QVERIFY(writeTestFile(archive(), data));
                takeNotesAway();
                ++cases;
                m_f->seam.messages.clear();
                TDataBackup reader(m_id);
                const bool read = reader.ReadBackupInfo(archive());
                const int result = read ? reader.RestoreData(archive()) : -1;
                if (result == 0) {
                    reader.FinishRestore();
                    QVERIFY2(rootTree() == restored, qPrintable(where + QStringLiteral(": restored other than the intact archive")));
                    continue;
                }
                ++refusedCases;
                QVERIFY2(rootTree() == without, qPrintable(where + QStringLiteral(": the root changed")));
                // Said (the layout's refusals name the archive and the record; a value the
                // backup's kind or program is read from, changed, says that as before).
                QVERIFY2(!reader.LastError().isEmpty(), qPrintable(where));
                QCOMPARE(m_f->seam.messages.size(), 1);
            }
        }
        qInfo("%d damaged archives, %d refused", cases, refusedCases);
        QVERIFY(refusedCases > 0);
    }

    // A file record moved by one group, into the company before or after its own, in an
    // archive whose list mark reads other than "1", that lost its mark but kept its lists, or
    // that lists nothing as the backups before the lists did (written here with the same entries
    // less the mark and the lists): refused naming the archive and the record, the root as it
    // was. An older backup left whole restores every file into its own company. (A file moved
    // across the seam of two companies, the last of one becoming the first of the next, keeps
    // the order of the groups: without lists that is not told.) A value written twice under
    // one name is refused the same way.
    void aFileMovedToAnotherCompanyIsRefused_data()
    {
        QTest::addColumn<QStringList>("dropped");   // values left out of the copy
        QTest::addColumn<QByteArray>("mark");       // the list mark's value; empty: as written
        QTest::addColumn<QString>("moved");         // the file whose group changes; empty: none
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("said");          // empty: restored whole
        QTest::addColumn<QString>("renamed");       // a value written under another value's name
        const QStringList noLists = {QStringLiteral("FAJLJEGYZEK"), QStringLiteral("FAJLOK1"), QStringLiteral("FAJLOK2"),
                                     QStringLiteral("FAJLOK3")};
        const QString note3 = QStringLiteral("Jegyzetek\\jegyzet ékezet.txt");
        const QString vat2 = QStringLiteral("AFAListak\\2025_01.afa");
        const QString after = QStringLiteral("csoport fájljai után áll");
        QTest::newRow("mark 0, company 3's note into company 2") << QStringList{} << QByteArray("0") << note3 << -1
                                                                 << QStringLiteral("FAJLJEGYZEK érték (1. csoport) érvénytelen") << QString();
        QTest::newRow("mark 0, nothing moved") << QStringList{} << QByteArray("0") << QString() << 0
                                               << QStringLiteral("FAJLJEGYZEK érték (1. csoport) érvénytelen") << QString();
        QTest::newRow("mark lost, lists kept") << QStringList{QStringLiteral("FAJLJEGYZEK")} << QByteArray() << note3 << -1
                                               << QStringLiteral("Hiányzik a(z) FAJLJEGYZEK érték") << QString();
        QTest::newRow("no lists, whole") << noLists << QByteArray() << QString() << 0 << QString() << QString();
        QTest::newRow("no lists, company 3's note into company 2") << noLists << QByteArray() << note3 << -1 << after << QString();
        QTest::newRow("no lists, company 2's VAT list into company 1") << noLists << QByteArray() << vat2 << -1 << after << QString();
        QTest::newRow("no lists, company 2's VAT list into company 3") << noLists << QByteArray() << vat2 << +1 << after << QString();
        // The third company's name record named as the second's: the first of the two would be
        // read for both.
        QTest::newRow("CEGNEV3 named CEGNEV2") << QStringList{} << QByteArray() << QString() << 0
                                               << QStringLiteral("(CEGNEV2, 4. csoport) másodszor szerepel")
                                               << QStringLiteral("CEGNEV3");
    }

    void aFileMovedToAnotherCompanyIsRefused()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QByteArray, mark);
        QFETCH(QString, moved);
        QFETCH(int, by);
        QFETCH(QString, said);
        QFETCH(QString, renamed);
        // Each note holds its own path: one restored into another company shows.
        const QStringList notes = {QStringLiteral("Dat001/Jegyzetek/jegyzet.txt"), QStringLiteral("Dat002/AFAListak/2025_01.afa"),
                                   QStringLiteral("Dat002/Jegyzetek/zaro.txt"),
                                   QStringLiteral("Dat003/Jegyzetek/jegyzet ékezet.txt"),
                                   QStringLiteral("Dat003/ListaMentesek/lista.xml")};
        TDataBackup b(m_id);
        backUpThreeCompaniesWith(b, notes);
        if (QTest::currentTestFailed()) return;
        QVERIFY(b.ReadBackupInfo(archive()));

        // The copy: every entry as it is, less the values dropped, the mark's value and the
        // moved file's group changed.
        const QString copy = root() + QStringLiteral("Mentes/beta.mxs");
        int movedFound = 0;
        {
            TMediaStream in, out;
            QString error;
            QVERIFY(OpenArchiveForReading(in, archive(), &error));
            out.setFileName(copy);
            out.Open();
            QVERIFY(out.Active());
            while (!in.EndOfIndex()) {
                TStreamIndexEntry e;
                QVERIFY(in.ReadEntry(false, e));
                if (e.Kind == mxs::KindSection) {
                    in.SeekEntry(1, 1);
                    QVERIFY(out.AddBuffer({}, e.Kind, e.Name, e.Group, e.Tag));
                } else if (e.Kind == mxs::KindValue) {
                    QByteArray value;
                    QVERIFY(in.ReadEntryData(value, 0, -1));
                    if (dropped.contains(e.Name)) continue;
                    if (e.Name == u"FAJLJEGYZEK" && !mark.isEmpty()) value = mark;
                    if (!renamed.isEmpty() && e.Name == renamed) e.Name = renamed.chopped(1) + QChar(renamed.back().unicode() - 1);
                    QVERIFY(out.AddBuffer(value, e.Kind, e.Name, e.Group, e.Tag));
                } else {
                    QBuffer plain;
                    QVERIFY(plain.open(QIODevice::ReadWrite));
                    QVERIFY(in.CopyEntryData(&plain, 0, -1));
                    if (e.Name == moved) {
                        e.Group += by;
                        ++movedFound;
                    }
                    QVERIFY(out.AddStream(&plain, e.Kind, e.Name, e.Group, e.Tag));
                }
            }
            out.Close();
            QCOMPARE(out.ErrorCode(), 0);
        }
        QCOMPARE(movedFound, moved.isEmpty() ? 0 : 1);

        for (const QString &n : notes) QVERIFY(QFile::remove(root() + n));
        auto rootTree = [&] {
            QMap<QString, QByteArray> t = tree(root());
            t.removeIf([](const auto &it) { return it.key().startsWith(QStringLiteral("Mentes")); });
            return t;
        };
        const QMap<QString, QByteArray> before = rootTree();
        m_f->seam.messages.clear();
        TDataBackup reader(m_id);
        if (said.isEmpty()) {
            QVERIFY2(reader.ReadBackupInfo(copy), qPrintable(reader.LastError()));
            QCOMPARE(reader.RestoreData(copy), 0);
            reader.FinishRestore();
            for (const QString &n : notes) QCOMPARE(readTestFile(root() + n), n.toUtf8());
            return;
        }
        const QString named = QDir::toNativeSeparators(copy);
        QVERIFY(!reader.ReadBackupInfo(copy));
        QVERIFY2(reader.LastError().contains(named) && reader.LastError().contains(said), qPrintable(reader.LastError()));
        // A file moved back is the record out of order; one moved on, the file after it.
        if (by < 0 && !said.contains(u"FAJLJEGYZEK"))
            QVERIFY2(reader.LastError().contains(moved), qPrintable(reader.LastError()));
        // A restore started with the list the intact archive gave refuses it as well.
        QCOMPARE(b.RestoreData(copy), -1);
        QVERIFY2(b.LastError().contains(named) && b.LastError().contains(said), qPrintable(b.LastError()));
        QVERIFY(b.CreatedCompanies.isEmpty());
        QCOMPARE(rootTree(), before);
    }

    void archiveWhoseDataFileIsCutOrPaddedIsRefused_data()
    {
        QTest::addColumn<int>("change");   // bytes taken off the data file's end (<0) or added (>0)
        QTest::newRow("cut by one byte") << -1;
        QTest::newRow("cut by 4 KiB") << -4096;
        QTest::newRow("padded by one byte") << 1;
        QTest::newRow("padded by 4 KiB") << 4096;
    }

    // The index whole, the data file cut or padded (a copy that ran out of room, bytes appended
    // by another program): refused by the archive's name before anything is read into the root.
    void archiveWhoseDataFileIsCutOrPaddedIsRefused()
    {
        QFETCH(int, change);
        makeCompanyThree();
        TDataBackup b(m_id);
        backUpOneAndThree(b);
        QVERIFY(b.ReadBackupInfo(archive()));
        QCOMPARE(b.RestoreList.size(), 2);
        const QByteArray data = readTestFile(archive());
        QVERIFY(data.size() > 4096);
        QVERIFY(writeTestFile(archive(), change < 0 ? data.left(data.size() + change) : data + QByteArray(change, '\0')));
        const QMap<QString, QByteArray> before = tree(root());
        m_f->seam.messages.clear();
        TDataBackup reader(m_id);
        QVERIFY(!reader.ReadBackupInfo(archive()));
        QCOMPARE(m_f->seam.messages.size(), 1);
        QVERIFY2(m_f->seam.messages[0].text.contains(QDir::toNativeSeparators(archive())), qPrintable(m_f->seam.messages[0].text));
        m_f->seam.messages.clear();
        QCOMPARE(b.RestoreData(archive()), -1);
        QVERIFY2(b.LastError().contains(QDir::toNativeSeparators(archive())), qPrintable(b.LastError()));
        QVERIFY(b.CreatedCompanies.isEmpty());
        QCOMPARE(tree(root()), before);
    }

    // The backup folder is a link to another user's folder, which holds an archive of the same
    // name and an older one: the backup is refused naming the folder as a link, and the other
    // user's folder keeps every byte (nothing written there, renamed or removed).
    // Another user of the data root swaps the restored company folder for a link to a folder of
    // theirs the moment the swap is done: the company folder's mode, given back to the restored
    // folder, is not carried through the link to the other folder (0700 stays 0700).
    void restoredFolderModeNotGivenThroughALink()
    {
        backUpCompanyOne();
        QTemporaryDir theirs;
        QVERIFY(QFile::setPermissions(theirs.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QFileDevice::Permissions before = QFileInfo(theirs.path()).permissions();
        static QString company, journal, target;
        company = root() + QStringLiteral("Dat001");
        journal = root() + QStringLiteral(".adatcsere.journal");
        target = theirs.path();
        TFileSwitch::StepHook = [] {
            if (QFileInfo(company).isSymLink() || !readTestFile(journal).contains("\nSTATE done\n")) return;
            QDir().rename(company, company + QStringLiteral("-moved"));
            QFile::link(target, company);
        };
        TDataBackup b(m_id);
        QVERIFY(b.ReadBackupInfo(archive()));
        b.RestoreData(archive());
        TFileSwitch::StepHook = nullptr;
        b.FinishRestore();
        QVERIFY(QFileInfo(company).isSymLink());
        QCOMPARE(QFileInfo(theirs.path()).permissions(), before);
        QFile::remove(company);
        QVERIFY(QDir().rename(company + QStringLiteral("-moved"), company));
    }

    void backupFolderThatIsALinkIsRefused()
    {
        QTemporaryDir theirs;
        QVERIFY(writeTestFile(theirs.filePath(QStringLiteral("alfa.mxs")), "their archive"));
        QVERIFY(writeTestFile(theirs.filePath(QStringLiteral("alfa.oldmxs")), "their older archive"));
        const QMap<QString, QByteArray> before = plantedTree(theirs.path());
        QVERIFY(QFile::link(theirs.path(), root() + QStringLiteral("Mentes")));
        TDataBackup b(m_id);
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA)};
        QCOMPARE(b.BackupData(archive()), -1);
        QCOMPARE(b.LastError(), mv::notAFolderText(QDir::cleanPath(root() + QStringLiteral("Mentes")), mv::EntryKind::Link));
        QCOMPARE(plantedTree(theirs.path()), before);
    }

    // A company folder that is a link to another user's folder: the backup is refused naming
    // the folder as a link, no archive is made, and nothing of the other folder is read into one.
    void companyFolderThatIsALinkIsNotBackedUp()
    {
        makeCompanyThree();
        QTemporaryDir theirs;
        QVERIFY(writeTestFile(theirs.filePath(QStringLiteral("titok.txt")), "their secret"));
        const QMap<QString, QByteArray> before = plantedTree(theirs.path());
        const QString three = root() + QStringLiteral("Dat003");
        QVERIFY(QDir().rename(three, three + QStringLiteral("-valodi")));
        QVERIFY(QFile::link(theirs.path(), three));
        TDataBackup b(m_id);
        b.SingleCompany = false;
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA), company(3, QStringLiteral("Beta Bt."), TaxB)};
        QCOMPARE(b.BackupData(archive()), -1);
        QCOMPARE(b.LastError(), mv::notAFolderText(three, mv::EntryKind::Link));
        QVERIFY(!QFileInfo::exists(archive()));
        QCOMPARE(plantedTree(theirs.path()), before);
    }

    // Something put at the archive's names before the backup, or swapped in for a work file
    // while the backup writes: the backup is refused naming the file and what stands there;
    // nothing is written through a link (the other user's file keeps its bytes), no archive is
    // taken in, and what was put there stays.
    void somethingAtTheArchivesNamesIsRefused_data()
    {
        QTest::addColumn<bool>("whileWriting");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<int>("found");
        const int link = int(mv::EntryKind::Link), fifo = int(mv::EntryKind::Fifo), folder = int(mv::EntryKind::Folder);
        QTest::newRow("link at the archive") << false << "alfa.mxs" << "link" << link;
        QTest::newRow("pipe at the index") << false << "alfa.mxi" << "fifo" << fifo;
        QTest::newRow("link at the older archive") << false << "alfa.oldmxs" << "link" << link;
        QTest::newRow("link swapped in for the work file") << true << ".alfa.part.mxs" << "link" << link;
        QTest::newRow("pipe swapped in for the work index") << true << ".alfa.part.mxi" << "fifo" << fifo;
        QTest::newRow("folder swapped in for the work file") << true << ".alfa.part.mxs" << "folder" << folder;
    }
    void somethingAtTheArchivesNamesIsRefused()
    {
        QFETCH(bool, whileWriting);
        QFETCH(QString, name);
        QFETCH(QString, planted);
        QFETCH(int, found);
        QTemporaryDir theirs;
        const QString theirFile = theirs.filePath(QStringLiteral("theirs.txt"));
        QVERIFY(writeTestFile(theirFile, "their own"));
        const QString folder = QDir::cleanPath(root() + QStringLiteral("Mentes"));
        const QString at = folder + u'/' + name;
        auto plant = [&] {
            if (planted == QLatin1String("link")) return QFile::link(theirFile, at);
            return plantEntry(at, planted);
        };
        QVERIFY(QDir().mkpath(folder));
        if (!whileWriting) QVERIFY(plant());
        bool plantedWhileWriting = false;
        QString error;
        const int result = WriteBackupFile(archive(), [&](TMediaStream &ms) {
            if (whileWriting) plantedWhileWriting = QFile::remove(at) && plant();
            return ms.AddBuffer(QByteArray(100000, 'x'), mxs::KindValue, QStringLiteral("ADAT"), 1, QString());
        }, &error);
        QCOMPARE(plantedWhileWriting, whileWriting);
        QCOMPARE(result, -1);
        QCOMPARE(error, mv::notAFileText(at, mv::EntryKind(found)));
        QCOMPARE(plantedTree(theirs.path()), (QMap<QString, QByteArray>{{QStringLiteral("theirs.txt"), "their own"}}));
        QCOMPARE(plantedKind(at), planted);
        // Nothing but what was planted is left in the folder: no archive, no work file.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // Another user of a backup folder open to all renames a file or a link of his over the
    // backup's work names, aiming round after round at each step of the backup (the work file
    // just made, the previous archive set aside, the new archive half named): no backup says it
    // succeeded unless both names hold the archive it wrote; a refused one names the work name
    // and keeps the previous archive; the other user's files and the file his links lead to
    // keep every byte.
    void aBackupNeverTakesAnotherUsersFileAsItsArchive()
    {
        TDataBackup b(m_id);
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA)};
        const QString wrong = raceArchiveWrites(
            archive(), 240,
            [&](QString *error) {
                const int result = b.BackupData(archive());
                *error = b.LastError();
                return result;
            },
            [&](const QString &path) { return TDataBackup(m_id).ReadBackupInfo(path); });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Something put at a name the restore works on, at the moment it works there: a folder
    // or a file of the restored company that the copy of the files the backup does not hold
    // writes, or the company folder itself just before its mode is given back. Nothing of the
    // other user's folder is written, moved or given another mode; a refusal names the entry
    // and what stands there, and the company stays as it was.
    void plantsAtTheRestoresWorkNamesAreRefused_data()
    {
        QTest::addColumn<QString>("at");      // relative to the restored folder; "company": the swap
        QTest::addColumn<QString>("planted");
        QTest::newRow("link at a folder the copy makes") << "Sajat" << "link";
        QTest::newRow("pipe at a file the copy writes") << "Sajat/uj.txt" << "fifo";
        QTest::newRow("link at a file the copy writes") << "Sajat/uj.txt" << "link";
        QTest::newRow("link for the company folder before its mode") << "company" << "link";
    }
    void plantsAtTheRestoresWorkNamesAreRefused()
    {
        QFETCH(QString, at);
        QFETCH(QString, planted);
        backUpCompanyOne();
        // Kept by the restore, as the backup does not hold it: copied into the restored folder.
        QVERIFY(writeTestFile(root() + QStringLiteral("Dat001/Sajat/uj.txt"), "kept"));
        QVERIFY(QFile::setPermissions(root() + QStringLiteral("Dat001"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
        QTemporaryDir theirs;
        QVERIFY(writeTestFile(theirs.filePath(QStringLiteral("uj.txt")), "their own"));
        QVERIFY(QFile::setPermissions(theirs.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QMap<QString, QByteArray> theirsBefore = plantedTree(theirs.path());
        const QMap<QString, QByteArray> companyBefore = tree(root() + QStringLiteral("Dat001"));

        TDataBackup b(m_id);
        QVERIFY(b.ReadBackupInfo(archive()));
        QString plantedAt;
        b.OnRestoreStep = [&](const QString &step, const QString &folder) {
            if (step != u"extracted") return;
            if (at == u"company") {
                g_swapRoot = root();
                g_swapTheirs = theirs.path();
                g_swapArmed = true;
                return;
            }
            plantedAt = QDir::cleanPath(folder + at);
            if (at.contains(u'/')) QDir().mkpath(QFileInfo(plantedAt).absolutePath());
            if (planted == u"link") QFile::link(at.contains(u'/') ? theirs.filePath(QStringLiteral("uj.txt")) : theirs.path(), plantedAt);
            else plantEntry(plantedAt, planted);
        };
        TFileSwitch::StepHook = &swapCompanyForALink;
        const auto unhook = qScopeGuard([] {
            TFileSwitch::StepHook = nullptr;
            g_swapArmed = false;
        });
        const int result = b.RestoreData(archive());
        b.FinishRestore();

        if (at == u"company") {
            // The restore itself went through; the folder's mode went nowhere.
            QCOMPARE(result, 0);
            QCOMPARE(plantedKind(root() + QStringLiteral("Dat001")), QStringLiteral("link"));
            QCOMPARE(modeBits(theirs.path()), mode_t(0700));
        } else {
            QCOMPARE(result, -1);
            const mv::EntryKind kind = planted == u"fifo" ? mv::EntryKind::Fifo : mv::EntryKind::Link;
            const QString named = at.contains(u'/') ? mv::notAFileText(plantedAt, kind) : mv::notAFolderText(plantedAt, kind);
            QVERIFY2(b.LastError().contains(named), qPrintable(b.LastError() + QStringLiteral(" / ") + named));
            QCOMPARE(tree(root() + QStringLiteral("Dat001")), companyBefore);
            QCOMPARE(leftovers(root()), QStringList());
        }
        QCOMPARE(plantedTree(theirs.path()), theirsBefore);
        QCOMPARE(modeBits(theirs.path()), mode_t(0700));
    }

    // The files of the old company folder that the backup lacks are listed and read through the
    // folder handles: a folder found as a link there is passed over (its files are not the
    // company's), and one swapped for a link after the listing is refused by name when the copy
    // reaches it. Either way nothing of the other user's folder is read into the company.
    void restoreCopiesNothingThroughALink_data()
    {
        QTest::addColumn<bool>("swapped");   // swapped after the listing, or a link from the start
        QTest::newRow("folder a link when listed") << false;
        QTest::newRow("folder swapped for a link before its copy") << true;
    }
    void restoreCopiesNothingThroughALink()
    {
        QFETCH(bool, swapped);
        backUpCompanyOne();
        const QString company = root() + QStringLiteral("Dat001");
        // Not in the backup: kept by the restore. "Elozo" is copied before "Sajat".
        QVERIFY(writeTestFile(company + QStringLiteral("/Elozo/regi.txt"), "old"));
        QVERIFY(writeTestFile(company + QStringLiteral("/Sajat/uj.txt"), "kept"));
        QTemporaryDir theirs;
        QVERIFY(writeTestFile(theirs.filePath(QStringLiteral("uj.txt")), "their own"));
        QVERIFY(writeTestFile(theirs.filePath(QStringLiteral("masik.txt")), "theirs too"));
        const QMap<QString, QByteArray> theirsBefore = plantedTree(theirs.path());
        if (!swapped) {
            QVERIFY(QDir().rename(company + QStringLiteral("/Sajat"), company + QStringLiteral("/Sajat-valodi")));
            QVERIFY(QFile::link(theirs.path(), company + QStringLiteral("/Sajat")));
        }

        TDataBackup b(m_id);
        QVERIFY(b.ReadBackupInfo(archive()));
        g_copySwapFolder = swapped ? company : QString();
        g_copySwapTheirs = theirs.path();
        mv::SaveFile::setCommitHook(&swapSajatForALink);
        const auto unhook = qScopeGuard([] {
            mv::SaveFile::setCommitHook(nullptr);
            g_copySwapFolder.clear();
        });
        const int result = b.RestoreData(archive());
        b.FinishRestore();

        QCOMPARE(plantedTree(theirs.path()), theirsBefore);
        if (swapped) {
            QVERIFY(g_copySwapFolder.isEmpty());   // the swap happened
            QCOMPARE(result, -1);
            const QString named = mv::notAFolderText(company + QStringLiteral("/Sajat"), mv::EntryKind::Link);
            QVERIFY2(b.LastError().contains(named), qPrintable(b.LastError() + QStringLiteral(" / ") + named));
            QCOMPARE(leftovers(root()), QStringList());
        } else {
            QCOMPARE(result, 0);
            QCOMPARE(readTestFile(company + QStringLiteral("/Elozo/regi.txt")), QByteArray("old"));
        }
        // No file of theirs came into the company, under any name.
        for (const QByteArray &bytes : tree(company))
            QVERIFY(bytes != QCryptographicHash::hash("their own", QCryptographicHash::Sha256)
                    && bytes != QCryptographicHash::hash("theirs too", QCryptographicHash::Sha256));
    }

    // A backup shows its progress window and lets events run entry after entry, so the
    // program stays painted while it compresses.
    void backupShowsProgressAndStaysPainted()
    {
        for (int i = 0; i < 5; ++i)
            QVERIFY(writeTestFile(root() + QStringLiteral("Dat001/Jegyzetek/j%1.txt").arg(i), QByteArray(100, 'j')));
        int ranWithWindow = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (TProgressForm *f = ProgressForm())
                if (f->ProgressLabel.text().startsWith(QStringLiteral("Az adatok mentése folyamatban van."))) ++ranWithWindow;
        });
        tick.start(0);
        TDataBackup b(m_id);
        b.BackupList = {company(1, QStringLiteral("Alfa Kft."), TaxA)};
        QCOMPARE(b.BackupData(archive()), 0);
        // Showing the window lets events run once; each of the six notes' entries once more.
        QVERIFY2(ranWithWindow > 6, qPrintable(QString::number(ranWithWindow)));
        QVERIFY(!ProgressForm());
    }

    void automaticBackupScript_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("file");      // pattern of the archive made in the target folder
        QTest::addColumn<QString>("message");
        QTest::newRow("named after the company") << QByteArray("[AUTOMATAMENTES]\nCEGSORSZAM=1\nUTVONAL=%1\\\nOKMESSAGE=1\n") << 0
                                                 << QStringLiteral("^AlfaKftAdoszam12345678112_\\d{8}_\\d{4}\\.mxs$")
                                                 << QStringLiteral("A mentés befejeződött.");
        QTest::newRow("file name without its folder") << QByteArray("[AUTOMATAMENTES]\nCEGSORSZAM=1\nUTVONAL=%1\nFILENEV=..\\..\\kint.mxs\n")
                                                      << 0 << QStringLiteral("^kint\\.mxs$") << QString();
        QTest::newRow("no company number") << QByteArray("[AUTOMATAMENTES]\nUTVONAL=%1\n") << -1 << QString()
                                           << QStringLiteral("A mentés scriptfájl helytelen adatokat tartalmaz");
        QTest::newRow("company missing") << QByteArray("[AUTOMATAMENTES]\nCEGSORSZAM=7\nUTVONAL=%1\n") << -1 << QString() << QString();
    }

    void automaticBackupScript()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, result);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir target;
        const QString scriptPath = root() + QStringLiteral("backup.ini");
        QVERIFY(writeTestFile(scriptPath, QString::fromUtf8(script).arg(target.path()).toUtf8()));
        m_id.BackupNameStamp = 2;
        QCOMPARE(RunAutomaticBackup(m_id, scriptPath), result);
        const QStringList made = QDir(target.path()).entryList({QStringLiteral("*.mxs")}, QDir::Files);
        if (file.isEmpty()) {
            QVERIFY(made.isEmpty());
        } else {
            QCOMPARE(made.size(), 1);
            QVERIFY2(QRegularExpression(file).match(made[0]).hasMatch(), qPrintable(made[0]));
        }
        if (message.isEmpty()) QVERIFY(m_f->seam.messages.isEmpty());
        else QVERIFY(m_f->seam.messages.size() == 1 && m_f->seam.messages[0].text.startsWith(message));
        QVERIFY(!QFileInfo::exists(QFileInfo(target.path()).absolutePath() + QStringLiteral("/kint.mxs")));
    }
};

QTEST_GUILESS_MAIN(TestDataBackup)
#include "tst_databackup.moc"
