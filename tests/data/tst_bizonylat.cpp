// The voucher object and its line buffers: buffer edits, the line rules of the Set operations,
// store and load with the blank lines, the unique key, a change and a delete as whole
// transactions with their notes, another user's lease, and the line tables left undisturbed.
#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "data/writeoperation.h"
#include "data/storage/sqlitefiles.h"
#include "shell/settings.h"
#include "filedreturn.h"
#include "generalvoucher.h"
#include "voucherfixture.h"
#include "plainuserprocess.h"
#include "plantedentries.h"
#include "testfiles.h"
#include "platform/inifile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fills a voucher of the general journal of 2004 and its lines.
void fill(TBizonylat &v, const QString &number, const QList<TBizonylatTetelRecord> &postings,
          const QList<TBizonylatAFARecord> &vats = {}, int status = 0)
{
    v.Clear();
    TBizonylatFejRecord h = generalVoucherHeader(number);
    h.STATUSZ = int16_t(status);
    // The counts as an entry dialog puts them into the header (the store note reports them).
    h.SOROK_KONT = int16_t(postings.size());
    h.SOROK_AFA = int16_t(vats.size());
    v.SetHeader(h);
    TKontirBuffer items;
    for (const auto &l : postings) items.Add(l);
    v.SetPostingLines(items);
    TAFAKepBuffer vat;
    for (const auto &l : vats) vat.Add(l);
    v.SetVatLines(vat);
}

bool positionOn(mvdata::Table &t, const QString &number)
{
    return t.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, QStringLiteral("VE"), number});
}

// A voucher of journal `journal` of 2004 with its voucher and fulfilment dates.
void fillDated(TBizonylat &v, const QString &journal, const QString &number, const QDate &voucherDate,
               const QDate &fulfilment)
{
    fill(v, number, {postingLine("311", "911", 100)});
    TBizonylatFejRecord h = v.header();
    h.NAPLOJEL = journal;
    h.BIZONYKELT = voucherDate;
    h.TELJESKELT = h.AFADATUM = fulfilment;
    v.SetHeader(h);
}

void closeMonths(int year, const QList<int> &months)
{
    TIdoszakZarasok locks(QStringLiteral("Dat001/"));
    locks.Load(year);
    for (int m : months) locks.SetMonth(m, true);
    QVERIFY(locks.Save(TDataChange::LockVouchers));
}

} // namespace

class TestBizonylat : public QObject {
    Q_OBJECT
private slots:
    void bufferInsertGetPut()
    {
        TKontirBuffer b;
        b.Add(postingLine("1", "2", 1));
        b.Add(postingLine("3", "4", 2));
        b.Insert(postingLine("5", "6", 3), 5);   // beyond the end: appended
        QCOMPARE(b.Get(2).TARTOZIK, QStringLiteral("5"));
        b.Insert(postingLine("7", "8", 4), 0);   // first, the others keep their order
        QCOMPARE(b.Count(), 4);
        QStringList order;
        for (int i = 0; i < b.Count(); ++i) order << b.Get(i).TARTOZIK;
        QCOMPARE(order, (QStringList{"7", "1", "3", "5"}));
        // Beyond the end: the cleared line, not an error; Put there changes nothing.
        const TBizonylatTetelRecord outside = b.Get(4);
        QCOMPARE(outside.DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(outside.ARFOLYAM, Money::fromInt(1));
        QVERIFY(outside.IRANY);
        QVERIFY(outside.TARTOZIK.isEmpty());
        b.Put(4, postingLine("9", "9", 9));
        b.Put(-1, postingLine("9", "9", 9));
        QCOMPARE(b.Count(), 4);
        b.Put(1, postingLine("X", "Y", 5));
        QCOMPARE(b.Get(1).TARTOZIK, QStringLiteral("X"));
        TAFAKepBuffer v;
        QCOMPARE(v.Get(0).AFADATUM, QDate(1980, 1, 1));
    }

    void postingLineRules_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("currency2");
        QTest::addColumn<qint64>("forint");
        QTest::addColumn<qint64>("foreign");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<qint64>("foreignAfter");
        QTest::addColumn<qint64>("foreign2After");
        QTest::newRow("HUF equalised") << "HUF" << "EUR" << 1000LL << 7LL << true << 1000LL << 0LL;
        QTest::newRow("EUR kept") << "EUR" << "EUR" << 1000LL << 4LL << true << 4LL << 0LL;
        QTest::newRow("second currency HUF") << "EUR" << "HUF" << 1000LL << 4LL << true << 4LL << 1000LL;
        QTest::newRow("lower-case huf is a currency") << "huf" << "EUR" << 1000LL << 7LL << true << 7LL << 0LL;
        QTest::newRow("both zero dropped") << "HUF" << "HUF" << 0LL << 0LL << false << 0LL << 0LL;
        QTest::newRow("currency amount only") << "EUR" << "EUR" << 0LL << 3LL << true << 3LL << 0LL;
    }
    void postingLineRules()
    {
        QFETCH(QString, currency); QFETCH(QString, currency2); QFETCH(qint64, forint); QFETCH(qint64, foreign);
        QFETCH(bool, kept); QFETCH(qint64, foreignAfter); QFETCH(qint64, foreign2After);
        TBizonylat v(nullptr, nullptr, nullptr);
        TKontirBuffer in;
        auto line = postingLine("311", "911", forint, currency, foreign);
        line.DEVIZANEM2 = currency2;
        in.Add(line);
        v.SetPostingLines(in);
        QCOMPARE(v.postingLines().Count(), kept ? 1 : 0);
        if (kept) {
            QCOMPARE(v.postingLines().Get(0).DEVIZAOSSZ, Money::fromInt(foreignAfter));
            QCOMPARE(v.postingLines().Get(0).DEVIZAOSZ2, Money::fromInt(foreign2After));
        }
        QCOMPARE(in.Get(0).DEVIZAOSSZ, Money::fromInt(foreign));   // the buffer given stays as it was
    }

    void vatLineRules()
    {
        TBizonylat v(nullptr, nullptr, nullptr);
        fill(v, QStringLiteral("1"), {}, {vatLine(125, 100, 25), vatLine(0, 0, 0), vatLine(115, 100, 15)});
        QCOMPARE(v.vatLines().Count(), 2);
        QCOMPARE(v.header().AFABRUTTO, Money::fromInt(240));
        QCOMPARE(v.header().AFAOSSZEG, Money::fromInt(40));
        QCOMPARE(v.vatLines().Get(1).AFADATUM, QDate(2004, 3, 10));
        // Self-assessed: the lines stay, the totals are zero.
        fill(v, QStringLiteral("1"), {}, {vatLine(125, 100, 25), vatLine(0, 0, 0), vatLine(115, 100, 15)},
             voucherstatus::SelfAssessed);
        QCOMPARE(v.vatLines().Count(), 2);
        QCOMPARE(v.header().AFABRUTTO, Money());
        TBizonylatFejRecord h = v.header();
        h.AFANETTO = Money::fromInt(5);
        v.SetHeader(h);
        QCOMPARE(v.header().AFANETTO, Money());
    }

    void storeAndLoadWithBlankLines()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        fill(v, QStringLiteral("2004/0000001"), {postingLine("311", "911", 1000), postingLine("5", "384", 400)});
        QVERIFY(v.Save());
        // The stored header counts what the voucher held; the blank VAT row is numbered 1.
        const QString key = QStringLiteral("EV=2004 AND NAPLOJEL='VE' AND BIZONYSZAM='2004/0000001'");
        QCOMPARE(f.db().scalar("SELECT SOROK_AFA || '/' || SOROK_KONT || '/' || LASTUSER FROM main.BizonylatFej WHERE " + key)
                     .toString(),
                 QStringLiteral("0/2/TESZT"));
        QCOMPARE(f.db().scalar("SELECT ROGZITES FROM main.BizonylatFej WHERE " + key).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(f.db().scalar("SELECT group_concat(TETELSORSZ || ':' || BRUTTO) FROM main.BizonylatAFAK WHERE " + key).toString(),
                 QStringLiteral("1:0"));
        QCOMPARE(f.db().scalar("SELECT group_concat(TETELSORSZ) FROM main.BizonylatTetelek WHERE " + key).toString(),
                 QStringLiteral("1,2"));
        QCOMPARE(f.notesStartingWith("BIZ"), QStringList{"BIZ ADD {2004|VE|2004/0000001}  T:2 Á:0 <TESZT>"});
        // The header table stands on the stored voucher; loading it back reads the blank line.
        TBizonylat loaded(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        QVERIFY(loaded.Load(true));
        QCOMPARE(loaded.header().BIZONYSZAM, QStringLiteral("2004/0000001"));
        QCOMPARE(loaded.vatLines().Count(), 1);
        QCOMPARE(loaded.header().SOROK_AFA, int16_t(1));
        QCOMPARE(loaded.postingLines().Get(1).FORINTOSSZ, Money::fromInt(400));
        TNaploRecord journal;
        loaded.GetJournal(journal);
        QCOMPARE(journal.KEPTIPUS, uint8_t(4));
        TDevizaRecord rate;
        loaded.GetCurrency(rate);
        QCOMPARE(rate.DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(rate.DATUM, QDate(2004, 3, 10));
    }

    void journalRecordDecidesTheStoredKey()
    {
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        fill(v, QStringLiteral("X1"), {postingLine("311", "911", 10)});
        QVERIFY(v.Save());   // no journal record: the header's key is stored
        TNaploRecord journal;
        TNaplok::ClearRecord(journal);
        journal.EV = 2003;
        journal.NAPLOJEL = QStringLiteral("V");
        v.SetJournal(journal);
        QVERIFY(v.Save());
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='X1'"), 2);
        QCOMPARE(f.count("BizonylatTetelek", "EV=2003 AND NAPLOJEL='V' AND BIZONYSZAM='X1'"), 1);
    }

    void storedKeyIsRefused()
    {
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        fill(v, QStringLiteral("2004/0000002"), {postingLine("311", "911", 1000)}, {vatLine(125, 100, 25)});
        QVERIFY(v.Save());
        const int lines = f.count("BizonylatTetelek");
        QVERIFY(!v.Save());   // saving again without deleting: refused, nothing half stored
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2025});
        QCOMPARE(v.LastWriteFailure(), TWriteFailure::KeyTaken);
        QCOMPARE(f.count("BizonylatTetelek"), lines);
        QCOMPARE(f.count("BizonylatAFAK", "BIZONYSZAM='2004/0000002'"), 1);
        QCOMPARE(f.notesStartingWith("BIZ ADD").size(), 1);
    }

    // The disk (or the share under the company) fails the write half way: the voucher is not
    // stored at all, the message says a file could not be written and names the company's
    // folder, and the same voucher stores once the disk takes it again. Whatever happened
    // before on the same thread is not the failure's reason: SQLite seeding its random numbers
    // from the system's random source since the opening, or another file refused in a call of
    // its own (a pipe opened as a database).
    void diskFailureNamesTheFolderAndLeavesNothing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing before") << QString();
        QTest::newRow("random source read since the opening") << QStringLiteral("random");
        QTest::newRow("another file refused before") << QStringLiteral("refused");
    }
    void diskFailureNamesTheFolderAndLeavesNothing()
    {
        QFETCH(QString, before);
        VoucherFixture f;
        QTemporaryDir elsewhere;
        if (before == u"random") {
            // Seeded again at the next use, from the layer's default file system.
            sqlite3_randomness(0, nullptr);
            char bytes[16];
            sqlite3_randomness(sizeof bytes, bytes);
        } else if (before == u"refused") {
            const QString pipe = elsewhere.filePath(QStringLiteral("pipe.db"));
            QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
            sqlite3 *h = nullptr;
            QVERIFY(mvdata::openSqliteFile(pipe, &h, SQLITE_OPEN_READONLY) != SQLITE_OK);
            sqlite3_close(h);
        }
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        QList<TBizonylatTetelRecord> lines;
        for (int i = 0; i < 400; ++i) {
            auto line = postingLine("311", "911", 10);
            line.SZOVEG = QStringLiteral("Tétel %1 ").arg(i).leftJustified(40, u'x');
            lines << line;
        }
        fill(v, QStringLiteral("2004/0000009"), lines);
        // A full disk: the file may not grow by a single page.
        const qint64 pages = f.db().scalar("PRAGMA main.page_count").toLongLong();
        QVERIFY(f.db().exec(QStringLiteral("PRAGMA main.max_page_count=%1").arg(pages)));
        QVERIFY(!v.Save());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9007});
        const QString folder = QDir::toNativeSeparators(QFileInfo(f.db().companyPath()).absolutePath());
        QVERIFY2(f.seam.messages.constLast().text.contains(folder), qPrintable(f.seam.messages.constLast().text));
        QCOMPARE(v.LastWriteFailure(), TWriteFailure::Io);
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='2004/0000009'"), 0);
        QCOMPARE(f.count("BizonylatTetelek", "BIZONYSZAM='2004/0000009'"), 0);
        QVERIFY(f.db().exec(QStringLiteral("PRAGMA main.max_page_count=%1").arg(pages * 100)));
        QVERIFY(v.Save());
        QCOMPARE(f.count("BizonylatTetelek", "BIZONYSZAM='2004/0000009'"), 400);
    }

    // The company folder is moved or removed under the open company: the connection still
    // holds the old file, where a stored voucher would be lost. The store is refused (9007
    // naming the company's folder), the moved files stay as they were, and neither the store
    // nor the settings writes that follow make a new folder in the company's place.
    void movedCompanyFolderRefusesTheStore_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("renamed") << false;
        QTest::newRow("removed") << true;
    }
    void movedCompanyFolderRefusesTheStore()
    {
        QFETCH(bool, removed);
        VoucherFixture f;
        QVERIFY(f.opened);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        fill(v, QStringLiteral("2004/0000011"), {postingLine("311", "911", 1000)}, {vatLine(125, 100, 25)});
        const QString folder = f.root.filePath(QStringLiteral("Dat001"));
        const QString moved = f.root.filePath(QStringLiteral("Dat001_athelyezve"));
        if (removed) QVERIFY(QDir(folder).removeRecursively());
        else QVERIFY(QDir().rename(folder, moved));
        // Every file of the moved folder but the shared-memory index of the log, which readers
        // touch and which holds no data.
        const auto contents = [&] {
            QMap<QString, QByteArray> out;
            for (const QFileInfo &fi : QDir(moved).entryInfoList(QDir::Files))
                if (!fi.fileName().endsWith(QStringLiteral("-shm"))) {
                    QFile file(fi.absoluteFilePath());
                    out.insert(fi.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
                }
            return out;
        };
        const auto before = contents();

        QVERIFY(!v.Save());
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9007});
        QCOMPARE(v.LastWriteFailure(), TWriteFailure::Io);
        const QString text = f.seam.messages.constLast().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(folder)), qPrintable(text));
        QCOMPARE(contents(), before);
        // The settings writes of the open company (the last voucher, the month locks).
        QVERIFY(!SaveLastVoucher(LastVoucherKey{2004, QStringLiteral("VE"), QStringLiteral("2004/0000011")}));
        TIdoszakZarasok locks(QStringLiteral("Dat001/"));
        locks.Rec.Year = 2004;
        locks.Rec.Closed[0] = true;
        QVERIFY(!locks.Save(TDataChange::LockVouchers));
        QVERIFY(!QFileInfo::exists(folder));
        if (!removed) QCOMPARE(contents(), before);
    }

    void changeThatFailsLeavesTheOldVoucherWhole()
    {
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        fill(v, QStringLiteral("2004/0000003"), {postingLine("311", "911", 1000), postingLine("466", "454", 250)},
             {vatLine(1250, 1000, 250)});
        QVERIFY(v.Save());
        QVERIFY(positionOn(f.gear.DB_BizFej, QStringLiteral("2004/0000003")));
        TBizonylat edited(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        QVERIFY(edited.Load(true));
        QVERIFY(edited.BeginEdit());
        // The database refuses the third posting line of the new version.
        QVERIFY(f.db().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.BizonylatTetelek "
                            "WHEN NEW.SZOVEG='HIBA' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        TKontirBuffer lines;
        edited.GetPostingLines(lines);
        auto bad = postingLine("311", "912", 70);
        bad.SZOVEG = QStringLiteral("HIBA");
        lines.Add(bad);
        edited.SetPostingLines(lines);
        QVERIFY(!edited.SaveReplacing(2004, QStringLiteral("VE"), QStringLiteral("2004/0000003")));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9005});
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='2004/0000003'"), 1);
        QCOMPARE(f.db().scalar("SELECT sum(FORINTOSSZ) FROM main.BizonylatTetelek WHERE BIZONYSZAM='2004/0000003'").toLongLong(),
                 12500000LL);
        QCOMPARE(f.count("BizonylatAFAK", "BIZONYSZAM='2004/0000003'"), 1);
        QVERIFY(f.notesStartingWith("BIZ DEL").isEmpty());
        // The edit lease is still held: another user cannot take the voucher meanwhile.
        QCOMPARE(f.gear.DB_BizFej.state(), mvdata::DataSetState::Edit);
        OtherUser other(f.root);
        QVERIFY(!other.edit("BizonylatFej", "EV;NAPLOJEL;BIZONYSZAM", {2004, "VE", "2004/0000003"}));

        QVERIFY(f.db().exec("DROP TRIGGER temp.refuse"));
        QVERIFY(edited.SaveReplacing(2004, QStringLiteral("VE"), QStringLiteral("2004/0000003")));
        QCOMPARE(f.count("BizonylatTetelek", "BIZONYSZAM='2004/0000003'"), 3);
        // The note reports the counts of the voucher's own header (as loaded: two lines).
        QCOMPARE(f.notesStartingWith("BIZ").mid(1),
                 (QStringList{"BIZ DEL {2004|VE|2004/0000003} <TESZT>", "BIZ ADD {2004|VE|2004/0000003}  T:2 Á:1 <TESZT>"}));
        QVERIFY(other.edit("BizonylatFej", "EV;NAPLOJEL;BIZONYSZAM", {2004, "VE", "2004/0000003"}));
    }

    // A user's delete of the voucher as it was read when he was asked, while between the question
    // and the Yes the voucher is left alone, changed on this desk's own connection (no other
    // connection writes), changed on another connection, deleted, or deleted and stored anew
    // (another voucher stored first takes its freed rows), or the question was asked inside a
    // write that was then rolled back. Only the voucher left alone goes; in every other case
    // nothing changes and 9005 tells what happened. By hand: D1 books 1 000 on 521; changed,
    // 2 500 stand; stored anew, 700 beside D2's 300 make 1 000.
    void deleteAsReadAfterWhatHappenedMeanwhile_data()
    {
        QTest::addColumn<int>("meanwhile");
        QTest::addColumn<QString>("told");   // what 9005 says happened; empty: deleted
        QTest::addColumn<qint64>("left");    // forints on 521 afterwards
        const QString changed = QStringLiteral("módosították"), gone = QStringLiteral("törölték;"),
                      remade = QStringLiteral("törölték, majd újra felvették");
        QTest::newRow("nothing") << 0 << QString() << qint64(0);
        QTest::newRow("a line changed on this connection") << 1 << changed << qint64(2500);
        QTest::newRow("a line changed on another connection") << 2 << changed << qint64(2500);
        QTest::newRow("deleted on this connection") << 3 << gone << qint64(0);
        QTest::newRow("deleted and stored anew on this connection") << 4 << remade << qint64(1000);
        QTest::newRow("asked inside a write that was rolled back") << 5 << gone << qint64(0);
    }

    void deleteAsReadAfterWhatHappenedMeanwhile()
    {
        QFETCH(int, meanwhile);
        QFETCH(QString, told);
        QFETCH(qint64, left);
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        TBizonylat w(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        // The other desk's connection open (and its leases started) before the question.
        OtherUser other(f.root);
        const QString d1 = QStringLiteral("D1");
        QList<mvdata::RowState> seen;
        if (meanwhile == 5) {
            mvdata::Transaction write(f.db());
            QVERIFY(write.isActive());
            fill(v, d1, {postingLine("521", "384", 1000)});
            QVERIFY(v.Save());
            seen = v.StoredState(2004, QStringLiteral("VE"), d1);
            write.rollback();
        } else {
            fill(v, d1, {postingLine("521", "384", 1000)});
            QVERIFY(v.Save());
            seen = v.StoredState(2004, QStringLiteral("VE"), d1);
        }
        QCOMPARE(seen.size(), 3);   // the header, the blank VAT row, the posting line
        const QString reprice = QStringLiteral("UPDATE main.BizonylatTetelek SET FORINTOSSZ=25000000 WHERE BIZONYSZAM='D1'");
        if (meanwhile == 1) QVERIFY(f.db().exec(reprice));
        if (meanwhile == 2) QVERIFY(other.db.exec(reprice));
        if (meanwhile == 3 || meanwhile == 4) QVERIFY(w.Delete(2004, QStringLiteral("VE"), d1));
        if (meanwhile == 4) {
            fill(w, QStringLiteral("D2"), {postingLine("521", "384", 300)});
            QVERIFY(w.Save());
            fill(w, d1, {postingLine("521", "384", 700)});
            QVERIFY(w.Save());
        }
        f.seam.messages.clear();
        const bool deleted = v.Delete(2004, QStringLiteral("VE"), d1, seen);
        QCOMPARE(deleted, told.isEmpty());
        if (told.isEmpty()) {
            QVERIFY(f.seam.messages.isEmpty());
        } else {
            QCOMPARE(f.seam.messageNumbers(), QList<int>{9005});
            const QString text = f.seam.messages.constLast().text;
            QVERIFY2(text.contains(QStringLiteral("Bizonylat: 2004|VE|D1")) && text.contains(QStringLiteral("a kérdés óta"))
                         && text.contains(told),
                     qPrintable(text));
            QCOMPARE(v.LastWriteFailure(), TWriteFailure::Changed);
        }
        QCOMPARE(f.db().scalar("SELECT COALESCE(SUM(FORINTOSSZ), 0) FROM main.BizonylatTetelek WHERE TARTOZIK='521'").toLongLong(),
                 left * 10000);
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='D1'"), meanwhile == 1 || meanwhile == 2 || meanwhile == 4 ? 1 : 0);
    }

    void anotherUsersLeaseRefusesChangeAndDelete()
    {
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        fill(v, QStringLiteral("2004/0000004"), {postingLine("311", "911", 1000)});
        QVERIFY(v.Save());
        OtherUser other(f.root);
        auto held = other.edit("BizonylatFej", "EV;NAPLOJEL;BIZONYSZAM", {2004, "VE", "2004/0000004"});
        QVERIFY(held);
        QVERIFY(positionOn(f.gear.DB_BizFej, QStringLiteral("2004/0000004")));
        QVERIFY(!v.BeginEdit());
        fill(v, QStringLiteral("2004/0000004"), {postingLine("311", "911", 5)});
        QVERIFY(!v.SaveReplacing(2004, QStringLiteral("VE"), QStringLiteral("2004/0000004")));
        QVERIFY(!v.Delete(2004, QStringLiteral("VE"), QStringLiteral("2004/0000004")));
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9001, 9001}));
        QCOMPARE(f.db().scalar("SELECT FORINTOSSZ FROM main.BizonylatTetelek WHERE BIZONYSZAM='2004/0000004'").toLongLong(),
                 10000000LL);
        held->cancel();
        QVERIFY(v.Delete(2004, QStringLiteral("VE"), QStringLiteral("2004/0000004")));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='2004/0000004'") + f.count("BizonylatAFAK", "BIZONYSZAM='2004/0000004'")
                     + f.count("BizonylatTetelek", "BIZONYSZAM='2004/0000004'"),
                 0);
        QCOMPARE(f.notesStartingWith("BIZ DEL"), QStringList{"BIZ DEL {2004|VE|2004/0000004} <TESZT>"});
    }

    // Which write a closed March refuses: the date tested follows the journal kind, a change
    // is refused for its old date as well as its new one, and only the override writes.
    void closedMonthRefusesTheWrite_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QDate>("storedDate");   // invalid: nothing stored before
        QTest::addColumn<QDate>("voucherDate");
        QTest::addColumn<QDate>("fulfilment");
        QTest::addColumn<QString>("operation");   // save, number (numbered from the journal), change, delete
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("detail");
        const QDate march(2004, 3, 10), april(2004, 4, 2);
        QTest::newRow("new general voucher in March") << "VE" << QDate() << march << april << "save" << true << "( 3. hónap )";
        QTest::newRow("general voucher tests its voucher date") << "VE" << QDate() << april << march << "save" << false << "";
        QTest::newRow("invoice tests its fulfilment date") << "V" << QDate() << april << march << "save" << true << "( 3. hónap )";
        QTest::newRow("numbered voucher in March") << "VE" << QDate() << march << april << "number" << true << "( 3. hónap )";
        QTest::newRow("numbered invoice fulfilled in March") << "V" << QDate() << april << march << "number" << true
                                                             << "( 3. hónap )";
        QTest::newRow("invoice fulfilled in April") << "SZ" << QDate() << march << april << "save" << false << "";
        QTest::newRow("itemised opening tests fulfilment") << "NYV" << QDate() << april << march << "save" << true << "( 3. hónap )";
        QTest::newRow("change into March") << "VE" << april << march << march << "change" << true << "( 3. hónap )";
        QTest::newRow("change out of March") << "VE" << march << april << april << "change" << true << "( 3. hónap )";
        QTest::newRow("change within April") << "VE" << april << april << april << "change" << false << "";
        QTest::newRow("delete in March") << "VE" << march << march << march << "delete" << true << "( 3. hónap )";
        QTest::newRow("delete in April") << "VE" << april << april << april << "delete" << false << "";
    }
    void closedMonthRefusesTheWrite()
    {
        QFETCH(QString, journal); QFETCH(QDate, storedDate); QFETCH(QDate, voucherDate); QFETCH(QDate, fulfilment);
        QFETCH(QString, operation); QFETCH(bool, refused); QFETCH(QString, detail);
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        if (storedDate.isValid()) {
            fillDated(v, journal, QStringLiteral("K1"), storedDate, storedDate);
            QVERIFY(v.Save());
        }
        closeMonths(2004, {3});
        fillDated(v, journal, QStringLiteral("K1"), voucherDate, fulfilment);
        TKontirBuffer lines;
        lines.Add(postingLine("311", "911", 777));
        v.SetPostingLines(lines);
        const int notesBefore = f.notesStartingWith("BIZ").size();
        auto run = [&](TPeriodLocks locks) {
            if (operation == u"save") return v.Save(locks);
            if (operation == u"number") return SaveWithNextNumber(v);
            if (operation == u"change") return v.SaveReplacing(2004, journal, QStringLiteral("K1"), locks);
            return v.Delete(2004, journal, QStringLiteral("K1"), locks);
        };
        const QString sumSql = QStringLiteral("SELECT coalesce(sum(FORINTOSSZ), 0) FROM main.BizonylatTetelek WHERE BIZONYSZAM='K1'");
        const qint64 before = f.db().scalar(sumSql).toLongLong();
        const int headersBefore = f.count("BizonylatFej");
        QCOMPARE(run(TPeriodLocks::Honour), !refused);
        if (!refused) return;
        QCOMPARE(f.seam.messageNumbers(), QList<int>{3151});
        QVERIFY(f.seam.messages.constLast().text.endsWith(QStringLiteral("\n") + detail));
        QCOMPARE(v.LastWriteFailure(), TWriteFailure::PeriodClosed);
        QCOMPARE(f.db().scalar(sumSql).toLongLong(), before);
        QCOMPARE(f.count("BizonylatFej"), headersBefore);
        QCOMPARE(f.notesStartingWith("BIZ").size(), notesBefore);
        if (operation == u"number") return;   // numbering has no override
        // A service function that must correct the closed period says so.
        QVERIFY(run(TPeriodLocks::Override));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{3151});
    }

    // A month whose lock cannot be read is never written into: with a pipe, folder, link or
    // device in place of the company's data file, or a file past the size it is read to, every
    // store, change and delete of a voucher dated in it is refused, nothing written, and the
    // refusal (9007) names the file. The link leads to a file whose months are all open: read
    // through, it would let the store in.
    void unreadableMonthLocksRefuseTheWrite_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("found");
        for (const QString &kind : plantedKinds())
            QTest::addRow("%s, save", qPrintable(kind)) << kind << "save" << "";
        QTest::newRow("link to open months, save") << "openlink" << "save" << "hivatkozás";
        QTest::newRow("file past its bound, save") << "huge" << "save" << "túl nagy";
        for (const char *op : {"number", "change", "delete"})
            QTest::addRow("fifo, %s", op) << "fifo" << op << "csővezeték (FIFO)";
    }
    void unreadableMonthLocksRefuseTheWrite()
    {
        QFETCH(QString, planted); QFETCH(QString, operation); QFETCH(QString, found);
        VoucherFixture f;
        const QDate march(2004, 3, 10);
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        if (operation == u"change" || operation == u"delete") {
            fillDated(v, QStringLiteral("VE"), QStringLiteral("K1"), march, march);
            QVERIFY(v.Save());
        }
        const QString file = TIdoszakZarasok(QStringLiteral("Dat001/")).filePath();
        QVERIFY(QFile::remove(file));
        QTemporaryDir elsewhere;
        if (planted == u"openlink") {
            const QString open = elsewhere.filePath(QStringLiteral("open.cfg"));
            QVERIFY(writeTestFile(open, "[ZARLAT]\n2004=............\n"));
            QVERIFY(QFile::link(open, file));
        } else if (planted == u"huge") {
            QFile big(file);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(IniFile::MaxFileSize + 1));
        } else {
            QVERIFY_PLANTED(file, planted);
        }
        fillDated(v, QStringLiteral("VE"), QStringLiteral("K1"), march, march);
        TKontirBuffer lines;
        lines.Add(postingLine("311", "911", 777));
        v.SetPostingLines(lines);
        const QString sumSql = QStringLiteral("SELECT coalesce(sum(FORINTOSSZ), 0) FROM main.BizonylatTetelek WHERE BIZONYSZAM='K1'");
        const qint64 before = f.db().scalar(sumSql).toLongLong();
        const int headersBefore = f.count("BizonylatFej");
        f.seam.messages.clear();
        bool stored = false;
        if (operation == u"save") stored = v.Save();
        else if (operation == u"number") stored = SaveWithNextNumber(v);
        else if (operation == u"change") stored = v.SaveReplacing(2004, QStringLiteral("VE"), QStringLiteral("K1"));
        else stored = v.Delete(2004, QStringLiteral("VE"), QStringLiteral("K1"));
        QVERIFY(!stored);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9007});
        const QString text = f.seam.messages.constLast().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text));
        if (!found.isEmpty()) QVERIFY2(text.contains(found), qPrintable(text));
        QCOMPARE(v.LastWriteFailure(), TWriteFailure::PeriodClosed);
        QCOMPARE(f.db().scalar(sumSql).toLongLong(), before);
        QCOMPARE(f.count("BizonylatFej"), headersBefore);
    }

    // A month locks' file that stands but may not be read by this user (another user's of mode
    // 000): its months are refused, naming the file and why, never read as open. As the
    // superuser the check runs in a process of a plain user (nobody), the file being daemon's.
    void monthLocksThisUserMayNotReadRefuse()
    {
        VoucherFixture f;
        closeMonths(2004, {1});
        const QString file = TIdoszakZarasok(QStringLiteral("Dat001/")).filePath();
        const QByteArray native = QFile::encodeName(file);
        QCOMPARE(::chmod(native.constData(), 0), 0);
        const bool root = ::geteuid() == 0;
        if (root) {
            QCOMPARE(::chown(native.constData(), 1, 1), 0);
            // The plain user must reach the company folder to meet the file.
            for (QString dir = QFileInfo(file).absolutePath(); dir.startsWith(QDir::tempPath() + u'/');
                 dir = QFileInfo(dir).absolutePath())
                QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
        }
        auto refusal = [] {
            const TMonthLockRefusal r = MonthLockRefusal(QStringLiteral("Dat001/"), QDate(2004, 3, 10));
            return (QString::number(r.message) + u' ' + r.detail).toUtf8();
        };
        QString failed;
        const QString said = QString::fromUtf8(root ? runAsPlainUser(65534, refusal, &failed) : refusal());
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(said.startsWith(QStringLiteral("9007 (")) && said.contains(QDir::toNativeSeparators(file))
                     && said.contains(QStringLiteral("nincs hozzá jogosultság")),
                 qPrintable(said));
    }

    // Every store of a voucher whose VAT date falls under the EU rules sets its EU-rules bit,
    // whatever its composer gave (the exchange-difference, year-end and other generated
    // vouchers compose a cleared header); a voucher before them keeps the bit it was given (the
    // EU conversion marks such vouchers). The fixture company files monthly without a community
    // tax number: its EU rules start on 2004-05-01.
    void storeSetsTheEuRulesBit_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QDate>("vatDate");
        QTest::addColumn<int>("given");
        QTest::addColumn<bool>("marked");
        const QDate before(2004, 4, 30), first(2004, 5, 1), later(2004, 11, 3);
        for (const char *op : {"save", "enclosing", "change", "number"}) {
            const QString o = QString::fromLatin1(op);
            QTest::addRow("%s before the EU rules", op) << o << before << 0 << false;
            QTest::addRow("%s before the EU rules, marked by its composer", op) << o << before << int(voucherstatus::EuVatRules) << true;
            QTest::addRow("%s on the first day", op) << o << first << 0 << true;
            QTest::addRow("%s later, other bits kept", op) << o << later << int(voucherstatus::SelfAssessed) << true;
        }
    }
    void storeSetsTheEuRulesBit()
    {
        QFETCH(QString, operation); QFETCH(QDate, vatDate); QFETCH(int, given); QFETCH(bool, marked);
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        if (operation == u"change") {
            fill(v, QStringLiteral("E1"), {postingLine("311", "911", 100)});
            QVERIFY(v.Save());
        }
        fill(v, QStringLiteral("E1"), {postingLine("311", "911", 100)}, {}, given);
        TBizonylatFejRecord h = v.header();
        h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = vatDate;
        v.SetHeader(h);
        bool stored = false;
        if (operation == u"save") {
            stored = v.Save();
        } else if (operation == u"enclosing") {
            TWriteOperation op(f.db(), TDataChange::NewVoucher);
            stored = op.isActive() && v.SaveInEnclosingWrite() && op.commit();
        } else if (operation == u"change") {
            stored = v.SaveReplacing(2004, QStringLiteral("VE"), QStringLiteral("E1"));
        } else {
            stored = SaveWithNextNumber(v);
        }
        QVERIFY(stored);
        const int status = f.db().scalar(QStringLiteral("SELECT STATUSZ FROM main.BizonylatFej")).toInt();
        QCOMPARE(bool(status & voucherstatus::EuVatRules), marked);
        QCOMPARE(status & voucherstatus::SelfAssessed, given & voucherstatus::SelfAssessed);
        QCOMPARE(bool(v.header().STATUSZ & voucherstatus::EuVatRules), marked);
    }

    // An import's write reads the filed returns once for its vouchers, yet a return the write
    // filed itself counts from the next voucher on, and one rolled back to a savepoint counts no
    // more. The vouchers lie in 2004 Q1; the return is the final one of Q1.
    void filedReturnsAsTheWriteLeftThem_data()
    {
        QTest::addColumn<bool>("rolledBack");
        QTest::addColumn<bool>("secondStored");
        QTest::newRow("filed inside the write") << false << false;
        QTest::newRow("filed, then rolled back to a savepoint") << true << true;
    }
    void filedReturnsAsTheWriteLeftThem()
    {
        QFETCH(bool, rolledBack);
        QFETCH(bool, secondStored);
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        v.SetQuiet(true);
        TWriteOperation op(f.db(), TDataChange::ImportFile);
        QVERIFY(op.isActive());
        fillDated(v, QStringLiteral("VE"), QStringLiteral("F1"), QDate(2004, 2, 10), QDate(2004, 2, 10));
        QVERIFY(v.SaveInEnclosingWrite());
        {
            mvdata::Transaction inner(f.db());
            QVERIFY(inner.isActive());
            QVERIFY(FileFinalVatReturn(f.db(), QDate(2004, 1, 1), QDate(2004, 3, 31), QDate(2004, 4, 20)));
            if (!rolledBack) QVERIFY(inner.commit());
        }
        fillDated(v, QStringLiteral("VE"), QStringLiteral("F2"), QDate(2004, 3, 5), QDate(2004, 3, 5));
        QCOMPARE(v.SaveInEnclosingWrite(), secondStored);
        if (!secondStored) QCOMPARE(v.LastWriteFailure(), TWriteFailure::FiledPeriod);
        QVERIFY(op.commit());
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej")).toInt(), secondStored ? 2 : 1);
    }

    void lockedVoucherIsNeitherChangedNorDeleted()
    {
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        fill(v, QStringLiteral("L1"), {postingLine("311", "911", 1000)});
        TBizonylatFejRecord h = v.header();
        h.LEZARAS = QDate(2004, 5, 31);
        v.SetHeader(h);
        QVERIFY(v.Save());
        fill(v, QStringLiteral("L1"), {postingLine("311", "911", 5)});
        QVERIFY(!v.SaveReplacing(2004, QStringLiteral("VE"), QStringLiteral("L1")));
        QVERIFY(!v.Delete(2004, QStringLiteral("VE"), QStringLiteral("L1")));
        // The delete is refused in its own words, not a reversal's.
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{2014, 2034}));
        QVERIFY(f.seam.messages.constFirst().text.endsWith(QStringLiteral("\n(Lezárva : 2004.05.31. )")));
        QCOMPARE(f.db().scalar("SELECT FORINTOSSZ FROM main.BizonylatTetelek WHERE BIZONYSZAM='L1'").toLongLong(), 10000000LL);
        // Quiet callers (imports) read the refusal instead of a message.
        v.SetQuiet(true);
        QVERIFY(!v.Delete(2004, QStringLiteral("VE"), QStringLiteral("L1")));
        QCOMPARE(v.LastWriteFailure(), TWriteFailure::VoucherLocked);
        QCOMPARE(f.seam.messageNumbers().size(), 2);
        // Deleting the automatic vouchers stops at a locked one with the delete refusal.
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET AUTOMATA=3 WHERE BIZONYSZAM='L1'")));
        QVERIFY(!DeleteAutomaticVouchers(TDataChange::DeleteOpening, 3));
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{2014, 2034, 2034}));
        QVERIFY(f.seam.messages.constLast().text.endsWith(QStringLiteral("\n(Lezárva : 2004.05.31. )")));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='L1'"), 1);
        QVERIFY(v.Delete(2004, QStringLiteral("VE"), QStringLiteral("L1"), TPeriodLocks::Override));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='L1'"), 0);
    }

    // A currency voucher dated before the first rate of its currency has no rate; from the
    // first rate's date on it loads that rate.
    void loadBeforeTheFirstRateHasNoRate()
    {
        VoucherFixture f;
        QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, VETELI, ELADASI, MNB, ERTEKELESI, MENNYISEG, DATUM) "
                            "VALUES ('EUR', 'Euró', 2500000, 2520000, 2510000, 2510000, 1, '2004-03-15')"));
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        for (const QString &number : {QStringLiteral("D1"), QStringLiteral("D2")}) {
            fill(v, number, {postingLine("311", "911", 1000, "EUR", 4)});
            TBizonylatFejRecord h = v.header();
            h.DEVIZANEM = QStringLiteral("EUR");
            if (number == u"D2") h.BIZONYKELT = QDate(2004, 3, 15);
            v.SetHeader(h);
            QVERIFY(v.Save());
        }
        TBizonylat loaded(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        TDevizaRecord rate;
        QVERIFY(positionOn(f.gear.DB_BizFej, QStringLiteral("D1")));
        QVERIFY(loaded.Load(true));
        QVERIFY(!loaded.HasRate());
        loaded.GetCurrency(rate);
        QCOMPARE(rate.DEVIZANEM, QStringLiteral("EUR"));
        QCOMPARE(rate.DATUM, QDate(2004, 3, 10));
        QCOMPARE(rate.MNB, Money());
        QCOMPARE(rate.VETELI, Money());
        QVERIFY(positionOn(f.gear.DB_BizFej, QStringLiteral("D2")));
        QVERIFY(loaded.Load(true));
        QVERIFY(loaded.HasRate());
        loaded.GetCurrency(rate);
        QCOMPARE(rate.MNB, Money::fromInt(251));
    }

    void loadLeavesLineTablesAlone()
    {
        VoucherFixture f;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        fill(v, QStringLiteral("A"), {postingLine("311", "911", 1), postingLine("311", "911", 2)});
        QVERIFY(v.Save());
        fill(v, QStringLiteral("B"), {postingLine("381", "911", 3)});
        QVERIFY(v.Save());
        // A list shows the lines of account 311, standing on the second.
        mvdata::Table &items = f.gear.DB_BizTetel;
        items.setFilter(mvdata::Filter::eq("TARTOZIK", "311"));
        items.setFiltered(true);
        items.next();
        const auto mark = items.bookmark();
        QVERIFY(positionOn(f.gear.DB_BizFej, QStringLiteral("B")));
        TBizonylat loaded(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        QVERIFY(loaded.Load(false));
        QCOMPARE(loaded.postingLines().Count(), 1);
        QVERIFY(items.isFiltered());
        QCOMPARE(items.bookmark(), mark);
        QCOMPARE(items.recordCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBizonylat)
#include "tst_bizonylat.moc"
