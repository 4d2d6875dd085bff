// The voucher operations with a scripted entry dialog: a new voucher numbered by its journal,
// a typed number taken and a closed month both reopening the dialog with what was entered, a
// change replacing the old voucher (and a failed one leaving it whole), storno back and forth,
// a delete that tells the plug-ins once, a store refused where the folder's locks fail, and a
// disk that fails the write told the same way on every path, with the company's folder.
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "data/storage/leases.h"
#include "data/storage/table.h"
#include "shell/settings.h"
#include "filedreturn.h"
#include "fulldisk.h"
#include "voucherfixture.h"
#include "vouchers/voucheroperationslogic.h"

#include "shell/progress.h"

#include <QProcess>
#include <optional>
#include <QtTest>

#include <cerrno>

namespace {

// What the scripted dialog enters: number, date and one balanced pair of lines.
struct Entry {
    QString number;
    QDate date = QDate(2004, 4, 15);
    qint64 amount = 1000;
};

void enter(TBizonylat &v, const Entry &e)
{
    TBizonylatFejRecord h;
    v.GetHeader(h);
    if (!e.number.isEmpty()) h.BIZONYSZAM = e.number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = e.date;
    v.SetHeader(h);
    TKontirBuffer lines;
    lines.Add(postingLine("311", "911", e.amount));
    v.SetPostingLines(lines);
}

// The general journal "VE" of 2004, numbered by hand or automatically.
TNaploRecord generalJournal(VoucherFixture &f, bool automatic)
{
    f.db().exec(QStringLiteral("UPDATE main.Naplok SET SORSZ_AUTO=%1 WHERE NAPLOJEL='VE'").arg(automatic ? 1 : 0));
    TNaploRecord j;
    ReadJournalRecord(2004, QStringLiteral("VE"), j);
    return j;
}

void closeMonth(int year, int month)
{
    TIdoszakZarasok locks(QStringLiteral("Dat001/"));
    locks.Load(year);
    locks.SetMonth(month, true);
    QVERIFY(locks.Save(TDataChange::LockVouchers));
}

// A voucher of the journal stored as entered.
bool storeEntered(VoucherFixture &f, const TNaploRecord &journal, const QString &number)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    v.SetJournal(journal);
    enter(v, {number});
    return v.Save();
}

bool positionOn(VoucherFixture &f, const QString &number)
{
    return f.gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, QStringLiteral("VE"), number});
}

qint64 storedSum(VoucherFixture &f, const QString &number)
{
    return f.db()
        .scalar(QStringLiteral("SELECT coalesce(sum(FORINTOSSZ),0) FROM main.BizonylatTetelek WHERE BIZONYSZAM=?"), {number})
        .toLongLong();
}

// Counts the please-wait windows opened (their state stays headless).
struct WaitWindows : mv::ProgressViewFactory {
    int opened = 0;
    struct View : mv::ProgressView {
        void refresh() override {}
    };
    std::unique_ptr<mv::ProgressView> createProgressView(TProgressForm &) override { return std::make_unique<View>(); }
    std::unique_ptr<mv::ProgressView> createWaitView() override
    {
        ++opened;
        return std::make_unique<View>();
    }
};

// The second user's program storing a voucher in a write it holds open for `ms`.
bool startOtherWriter(QProcess &other, VoucherFixture &f, int ms)
{
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/data_leaseholder"),
                {f.root.path(), QStringLiteral("Dat001/")});
    if (!other.waitForStarted()) return false;
    auto answer = [&other] {
        while (!other.canReadLine())
            if (!other.waitForReadyRead(20000)) return QString();
        return QString::fromLocal8Bit(other.readLine()).trimmed();
    };
    if (answer() != u"OPEN") return false;
    other.write(QStringLiteral("voucher HUF %1\n").arg(ms).toLocal8Bit());
    return answer() == u"WRITING";
}

} // namespace

class TestOperations : public QObject {
    Q_OBJECT
private slots:
    // The failing disk stands in front of every company opened from here on.
    void initTestCase() { FullDisk::install(); }

    void newVoucherTakesTheJournalsNumber()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        const TNaploRecord journal = generalJournal(f, true);
        int dialogs = 0;
        TVoucherOperations ops(
            [&](TBizonylat &v, int kind, int mode) {
                ++dialogs;
                [&] { QCOMPARE(kind, 4); QCOMPARE(mode, entrymode::New); }();
                enter(v, {QStringLiteral("TYPED-1")});
                return true;
            },
            [&](TNaploRecord &j) { j = journal; return true; });
        QVERIFY(ops.RecordNewVouchers());
        QCOMPARE(dialogs, 1);
        const QString number = ops.LastStoredNumber();
        QVERIFY(number != u"TYPED-1");
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM=?", {number}), 1);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2021});
        QVERIFY(f.seam.messages.constLast().text.endsWith(QStringLiteral("2004 | VE | ") + number));
        QCOMPARE(LoadLastVoucher(), (LastVoucherKey{2004, QStringLiteral("VE"), number}));
        QCOMPARE(TVoucherOperations::LastEntryJournal(), QStringLiteral("VE"));
    }

    void cancelledPromptOpensNoDialog()
    {
        VoucherFixture f;
        int dialogs = 0;
        TVoucherOperations ops([&](TBizonylat &, int, int) { return ++dialogs, true; }, [](TNaploRecord &) { return false; });
        QVERIFY(!ops.RecordNewVouchers());
        QCOMPARE(dialogs, 0);
    }

    // A refused store opens the dialog again on the same voucher with everything entered; the
    // user then corrects it or gives up.
    void refusedStoreReopensTheDialog_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("typed number taken") << "taken" << QList<int>{2025};
        QTest::newRow("date in a closed month") << "closed" << QList<int>{3151};
    }
    void refusedStoreReopensTheDialog()
    {
        QFETCH(QString, refusal); QFETCH(QList<int>, messages);
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        closeMonth(2004, 3);

        QStringList seenNumbers;
        int pass = 0;
        TVoucherOperations ops(
            [&](TBizonylat &v, int, int) {
                TBizonylatFejRecord h;
                v.GetHeader(h);
                seenNumbers << h.BIZONYSZAM;
                ++pass;
                if (pass == 1) {
                    enter(v, refusal == u"taken" ? Entry{QStringLiteral("VE-0001")} : Entry{QStringLiteral("VE-0002"), QDate(2004, 3, 31)});
                    return true;
                }
                return false;   // the user gives up
            },
            [&](TNaploRecord &j) { j = journal; return true; });
        QVERIFY(!ops.RecordNewVouchers());
        QCOMPARE(pass, 2);
        // The second pass shows what the first one entered.
        QCOMPARE(seenNumbers.value(1), refusal == u"taken" ? QStringLiteral("VE-0001") : QStringLiteral("VE-0002"));
        QCOMPARE(f.seam.messageNumbers(), messages);
        if (refusal == u"closed") QVERIFY(f.seam.messages.constLast().text.endsWith(QStringLiteral("( 3. hónap )")));
        QCOMPARE(f.count("BizonylatFej"), 1);
        QCOMPARE(f.notesStartingWith("BIZ ADD").size(), 1);
    }

    void changeReplacesTheOldVoucher()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        for (const QString &n : {QStringLiteral("VE-0001"), QStringLiteral("VE-0002")}) QVERIFY(storeEntered(f, journal, n));
        QVERIFY(positionOn(f, QStringLiteral("VE-0002")));
        int pass = 0;
        TVoucherOperations ops([&](TBizonylat &v, int, int mode) {
            [&] { QCOMPARE(mode, entrymode::Edit); }();
            // First the number of the other voucher, then a new one.
            enter(v, {++pass == 1 ? QStringLiteral("VE-0001") : QStringLiteral("VE-0003"), QDate(2004, 4, 20), 2500});
            return true;
        });
        QVERIFY(ops.EditVoucher(f.gear.DB_BizFej));
        QCOMPARE(pass, 2);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{2025});
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), 10000000LL);
        QCOMPARE(storedSum(f, QStringLiteral("VE-0003")), 25000000LL);
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='VE-0002'"), 0);
        const QStringList notes = f.notesStartingWith("BIZ").mid(2);
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes[0], QStringLiteral("BIZ DEL {2004|VE|VE-0002} <TESZT>"));
        QVERIFY(notes[1].startsWith(QStringLiteral("BIZ ADD {2004|VE|VE-0003}")));
    }

    void failedChangeLeavesTheOldVoucher()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        // The database refuses the new version's posting line.
        QVERIFY(f.db().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.BizonylatTetelek "
                            "WHEN NEW.FORINTOSSZ=99990000 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        int dialogs = 0;
        TVoucherOperations ops([&](TBizonylat &edited, int, int) {
            ++dialogs;
            enter(edited, {QString(), QDate(2004, 4, 20), 9999});
            return true;
        });
        QVERIFY(!ops.EditVoucher(f.gear.DB_BizFej));
        QCOMPARE(dialogs, 1);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9005});
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), 10000000LL);
        QVERIFY(f.notesStartingWith("BIZ DEL").isEmpty());
        // The voucher is free again for another user.
        OtherUser other(f.root);
        QVERIFY(other.edit("BizonylatFej", "EV;NAPLOJEL;BIZONYSZAM", {2004, "VE", "VE-0001"}));
    }

    void lockedOrForeignVoucherIsNotEdited_data()
    {
        QTest::addColumn<int>("rightsLevel");
        QTest::addColumn<QString>("lastUser");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("message");
        QTest::newRow("level 1, another user's voucher") << 1 << "MASIK" << false << 9905;
        QTest::newRow("level 0, own voucher") << 0 << "TESZT" << false << 9905;
        QTest::newRow("level 1, own voucher") << 1 << "TESZT" << false << 0;
        QTest::newRow("level 2, another user's voucher") << 2 << "MASIK" << false << 0;
        QTest::newRow("locked voucher") << 3 << "TESZT" << true << 2014;
    }
    void lockedOrForeignVoucherIsNotEdited()
    {
        QFETCH(int, rightsLevel); QFETCH(QString, lastUser); QFETCH(bool, locked); QFETCH(int, message);
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET LASTUSER=?, LEZARAS=?"), {lastUser, locked ? "2004-05-01" : "1980-01-01"});
        f.gear.DB_BizFej.refresh();
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        UserRightsLevel() = rightsLevel;
        int dialogs = 0;
        TVoucherOperations ops([&](TBizonylat &, int, int) { return ++dialogs, false; });
        QVERIFY(!ops.EditVoucher(f.gear.DB_BizFej));
        QCOMPARE(dialogs, message == 0 ? 1 : 0);
        QCOMPARE(f.seam.messageNumbers(), message == 0 ? QList<int>{} : QList<int>{message});
    }

    // Full rights when the edit began, limited (1) by the time it is stored: the voucher another
    // user changed last is refused in the write itself (9905 naming him), the books as they were.
    void levelLoweredDuringTheEditKeepsAnotherUsersVoucher()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET LASTUSER='MASIK'"));
        f.gear.DB_BizFej.refresh();
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        const qint64 before = storedSum(f, QStringLiteral("VE-0001"));
        UserRightsLevel() = 2;
        TVoucherOperations ops([](TBizonylat &v, int, int) {
            TBizonylatFejRecord h = v.header();
            h.MEGJEGYZ[0] = QStringLiteral("átírva");
            v.SetHeader(h);
            UserRightsLevel() = 1;
            return true;
        });
        const bool stored = ops.EditVoucher(f.gear.DB_BizFej);
        UserRightsLevel() = 3;
        QVERIFY(!stored);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9905});
        QVERIFY2(f.seam.messages[0].text.contains(QStringLiteral("A bizonylatot utoljára módosította : MASIK.")),
                 qPrintable(f.seam.messages[0].text));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT LASTUSER || '/' || coalesce(MEGJEGYZ1, '') FROM main.BizonylatFej")).toString(),
                 QStringLiteral("MASIK/"));
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), before);
    }

    // Each operation asks the level its change needs, whoever calls it: listing only (0) views,
    // limited rights (1) record and change, full rights (2) reverse and delete. A refusal is
    // 9905 with the level's requirement, before any dialog, and the books stay as they were.
    void operationsAskTheirRights_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("allowed");
        const QList<std::pair<const char *, int>> needs{{"view", 0}, {"new", 1}, {"edit", 1}, {"storno", 2}, {"delete", 2}};
        for (const auto &[operation, needed] : needs)
            for (int level = 0; level <= 3; ++level)
                QTest::addRow("%s at level %d", operation, level) << QString::fromLatin1(operation) << level << (level >= needed);
    }
    void operationsAskTheirRights()
    {
        QFETCH(QString, operation); QFETCH(int, level); QFETCH(bool, allowed);
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        UserRightsLevel() = level;
        const auto books = [&f] {
            return f.db().scalar(QStringLiteral("SELECT group_concat(BIZONYSZAM||'/'||STORNO||'/'||LASTUSER, ';') FROM main.BizonylatFej"))
                       .toString()
                   + u'#' + QString::number(storedSum(f, QStringLiteral("VE-0001")));
        };
        const QString before = books();
        int dialogs = 0;
        TVoucherOperations ops(
            [&](TBizonylat &v, int, int mode) {
                ++dialogs;
                if (mode == entrymode::New) enter(v, {QStringLiteral("VE-0002")});
                return false;   // left with Esc: nothing stored
            },
            [&](TNaploRecord &chosen) {
                ++dialogs;
                chosen = journal;
                return true;
            });
        bool done = false;
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        if (operation == u"view") ops.ViewVoucher(f.gear.DB_BizFej);
        else if (operation == u"new") done = ops.RecordNewVouchers();
        else if (operation == u"edit") done = ops.EditVoucher(f.gear.DB_BizFej);
        else done = ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, operation == u"storno");
        const bool changes = operation == u"storno" || operation == u"delete";
        if (!allowed) {
            QCOMPARE(f.seam.messageNumbers(), QList<int>{9905});
            const QString needed = level == 0 && operation != u"storno" && operation != u"delete"
                                       ? QStringLiteral("( Legalább \"Korlátozott jog\" szükséges! )")
                                       : QStringLiteral("( Legalább \"Teljes elérési jog\" szükséges! )");
            QVERIFY2(f.seam.messages.first().text.endsWith(needed), qPrintable(f.seam.messages.first().text));
            QCOMPARE(dialogs, 0);
            QVERIFY(!done);
            QCOMPARE(books(), before);
            return;
        }
        QVERIFY(f.seam.messageNumbers().isEmpty());
        // The dialogs were left with Esc; only storno and delete change the books by themselves.
        QCOMPARE(dialogs, changes ? 0 : operation == u"new" ? 2 : 1);
        QCOMPARE(done, changes);
        QCOMPARE(books() != before, changes);
    }

    // A voucher open for change in one dialog is not opened again by another way in (a show
    // macro, a list) of the same program: the second would take the program's own lease and,
    // cancelled, release it under the first. Nor is it reversed or deleted meanwhile. The outer
    // change keeps its lease against another user and stores.
    void voucherOpenForChangeIsNotOpenedTwice()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        int innerDialogs = 0;
        bool otherUserGotIt = true;
        TVoucherOperations inner([&](TBizonylat &, int, int) { return ++innerDialogs, false; });
        TVoucherOperations outer([&](TBizonylat &v, int, int) {
            // A second cursor on the same voucher, as a list or the macro socket opens it.
            mvdata::Table second(&f.db(), QStringLiteral("BizonylatFej"));
            if (!second.open() || !second.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, QStringLiteral("VE"), QStringLiteral("VE-0001")}))
                return false;
            const bool secondEdit = inner.EditVoucher(second);
            const bool secondStorno = inner.StornoOrDeleteVoucher(second, true);
            const bool secondDelete = inner.StornoOrDeleteVoucher(second, false);
            if (secondEdit || secondStorno || secondDelete) return false;
            OtherUser other(f.root);
            otherUserGotIt = other.edit("BizonylatFej", "EV;NAPLOJEL;BIZONYSZAM", {2004, "VE", "VE-0001"}) != nullptr;
            enter(v, {QString(), QDate(2004, 4, 15), 2500});
            return true;
        });
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        QVERIFY(outer.EditVoucher(f.gear.DB_BizFej));
        QCOMPARE(innerDialogs, 0);
        QVERIFY(!otherUserGotIt);
        const QString named = QStringLiteral("( 2004|VE|VE-0001 )");
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9017, 9017, 9017}));
        for (const mv::MessageRequest &m : f.seam.messages) QVERIFY(m.text.endsWith(named));
        // Stored as changed in the outer dialog: one line of 2,500 Ft = 25,000,000 ten-thousandths.
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), 25000000LL);
        {
            OtherUser other(f.root);
            QVERIFY(other.edit("BizonylatFej", "EV;NAPLOJEL;BIZONYSZAM", {2004, "VE", "VE-0001"}));
        }
        // The outer dialog closed, the voucher opens for change again.
        f.seam.clear();
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        QVERIFY(!inner.EditVoucher(f.gear.DB_BizFej));
        QCOMPARE(innerDialogs, 1);
        QVERIFY(f.seam.messageNumbers().isEmpty());
    }

    void stornoTogglesAndDeleteTellsOnce()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        QVERIFY(ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, true));
        QCOMPARE(f.db().scalar("SELECT STORNO FROM main.BizonylatFej").toInt(), 1);
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        QVERIFY(ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, true));
        QCOMPARE(f.db().scalar("SELECT STORNO FROM main.BizonylatFej").toInt(), 0);
        QCOMPARE(f.notesStartingWith("BIZ STORNO").size(), 2);
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), 10000000LL);

        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        QVERIFY(ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, false));
        QCOMPARE(f.count("BizonylatFej") + f.count("BizonylatTetelek") + f.count("BizonylatAFAK"), 0);
        QCOMPARE(f.notesStartingWith("BIZ DEL"), QStringList{"BIZ DEL {2004|VE|VE-0001} <TESZT>"});
        QVERIFY(f.seam.messageNumbers().isEmpty());
    }

    // The voucher as the user was asked about it (VoucherState when asked), then another desk:
    // a reversal or a delete confirmed after it changed a line, deleted the voucher, or deleted it
    // and stored it anew under its key (on rows of their own: VE-0002 stands after it) reverses or
    // deletes nothing; 9005 names the voucher and says which of the three happened.
    void reverseAndDeleteAsAsked_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("told");   // empty: done
        for (const char *action : {"storno", "delete"}) {
            QTest::addRow("%s, nothing", action) << action << "" << "";
            QTest::addRow("%s, a line changed", action) << action << "change" << "módosították; nem változott semmi.)";
            QTest::addRow("%s, deleted", action) << action << "delete" << "törölték; nem változott semmi.)";
            QTest::addRow("%s, deleted and stored anew", action) << action << "remake" << "törölték, majd újra felvették; nem változott semmi.)";
        }
    }
    void reverseAndDeleteAsAsked()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0002")));
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        const QList<mvdata::RowState> seen = TVoucherOperations::VoucherState(f.gear.DB_BizFej);
        QVERIFY(seen.size() >= 3);   // the header and its two posting lines
        TDGear second;
        QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
        mvdata::CompanyDatabase &other = second.database();
        const QString key = QStringLiteral("BIZONYSZAM='VE-0001'");
        if (meanwhile == u"change")
            QVERIFY(other.exec(QStringLiteral("UPDATE main.BizonylatTetelek SET SZOVEG='más' WHERE %1 AND rowid=(SELECT min(rowid) FROM main.BizonylatTetelek WHERE %1)").arg(key)));
        if (meanwhile == u"delete")
            for (const char *table : {"BizonylatTetelek", "BizonylatAFAK", "BizonylatFej"})
                QVERIFY(other.exec(QStringLiteral("DELETE FROM main.%1 WHERE %2").arg(QLatin1String(table), key)));
        // The same voucher, every value alike, stored anew after its delete: its rows follow VE-0002's.
        if (meanwhile == u"remake")
            for (const char *table : {"BizonylatTetelek", "BizonylatAFAK", "BizonylatFej"}) {
                const QString name = QLatin1String(table);
                QVERIFY(other.exec(QStringLiteral("CREATE TEMP TABLE Kept AS SELECT * FROM main.%1 WHERE %2").arg(name, key)));
                QVERIFY(other.exec(QStringLiteral("DELETE FROM main.%1 WHERE %2").arg(name, key)));
                // The record's columns: the rows take row ids of their own.
                const QString cols = other.columnsOf(QStringLiteral("main"), name).join(u',');
                QVERIFY(other.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM temp.Kept").arg(name, cols)));
                QVERIFY(other.exec(QStringLiteral("DROP TABLE temp.Kept")));
            }
        const bool done = ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, action == u"storno", false, seen);
        QCOMPARE(done, told.isEmpty());
        if (told.isEmpty()) {
            QVERIFY(f.seam.messageNumbers().isEmpty());
        } else {
            QCOMPARE(f.seam.messageNumbers(), QList<int>{9005});
            const QString text = f.seam.messages.last().text;
            QVERIFY2(text.contains(QStringLiteral("(Bizonylat: 2004|VE|VE-0001 - a kérdés óta egy másik munkahelyen ") + told), qPrintable(text));
        }
        // As the other desk left it, or reversed / deleted when nothing happened between.
        const int headers = f.count("BizonylatFej", key);
        const int reversed = f.count("BizonylatFej", key + QStringLiteral(" AND STORNO=1"));
        QCOMPARE(headers, meanwhile == u"delete" || (told.isEmpty() && action == u"delete") ? 0 : 1);
        QCOMPARE(reversed, told.isEmpty() && action == u"storno" ? 1 : 0);
        QCOMPARE(f.count("BizonylatFej", QStringLiteral("BIZONYSZAM='VE-0002' AND STORNO=0")), 1);
    }

    // Ctrl+F8 on a voucher another desk holds open with F4 (its lease): neither the delete nor
    // the reversal is made; 9001 names the voucher; the books as they were.
    void heldVoucherIsNeitherDeletedNorReversed_data()
    {
        QTest::addColumn<bool>("storno");
        QTest::newRow("delete") << false;
        QTest::newRow("storno") << true;
    }
    void heldVoucherIsNeitherDeletedNorReversed()
    {
        QFETCH(bool, storno);
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));
        OtherUser other(f.root);
        auto held = other.edit(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM"), {QStringLiteral("VE-0001")});
        QVERIFY(held);
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        QVERIFY(!ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, storno));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9001});
        QVERIFY2(f.seam.messages[0].text.contains(QStringLiteral("2004|VE|VE-0001")), qPrintable(f.seam.messages[0].text));
        QCOMPARE(f.db().scalar("SELECT STORNO FROM main.BizonylatFej").toInt(), 0);
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), 10000000LL);
        QVERIFY(f.notesStartingWith("BIZ DEL").isEmpty() && f.notesStartingWith("BIZ STORNO").isEmpty());
    }

    // The locks are the write's own: a storno of a voucher in a closed month or with a lock
    // date is refused like a delete, and nothing of it is written.
    void stornoRefusedByTheLocks_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<int>("message");
        QTest::newRow("closed month") << "month" << 3151;
        QTest::newRow("lock date") << "date" << 2015;
    }
    void stornoRefusedByTheLocks()
    {
        QFETCH(QString, lock); QFETCH(int, message);
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0001")));   // dated 15 April 2004
        if (lock == u"month") closeMonth(2004, 4);
        else QVERIFY(f.db().exec(QStringLiteral("UPDATE main.BizonylatFej SET LEZARAS='2004-05-02'")));
        f.gear.DB_BizFej.refresh();
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        QVERIFY(!ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, true));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        QCOMPARE(f.db().scalar("SELECT STORNO FROM main.BizonylatFej").toInt(), 0);
        QVERIFY(f.notesStartingWith("BIZ STORNO").isEmpty());
    }

    // A new voucher, a reversal or a deletion in a quarter whose final VAT return is filed (the
    // second quarter of 2004, submitted on 20 July) is asked about first, the return named, No
    // the default: No leaves the books as they were, Yes goes on. A voucher of July is not
    // asked about.
    void filedPeriodAsksFirst_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("done");
        const QDate april(2004, 4, 15), july(2004, 7, 2);
        for (const char *action : {"new", "storno", "delete"}) {
            QTest::addRow("%s, filed quarter, No", action) << action << april << int(mv::mrNo) << true << false;
            QTest::addRow("%s, filed quarter, Yes", action) << action << april << int(mv::mrYes) << true << true;
            QTest::addRow("%s, after the quarter", action) << action << july << int(mv::mrNo) << false << true;
        }
    }
    void filedPeriodAsksFirst()
    {
        QFETCH(QString, action);
        QFETCH(QDate, date);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, done);
        VoucherFixture f;
        CompanyData().FizikaiTorles = true;
        const auto fileTheQuarter = [&f] { return FileFinalVatReturn(f.db(), QDate(2004, 4, 1), QDate(2004, 6, 30), QDate(2004, 7, 20)); };
        const TNaploRecord journal = generalJournal(f, false);
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        f.seam.messageAnswers.enqueue(answer);
        bool result = false;
        if (action == u"new") {
            TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
            v.SetJournal(journal);
            enter(v, {QStringLiteral("VE-0009"), date});
            QVERIFY(fileTheQuarter());
            result = ops.StoreNewVoucher(v);
            QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='VE-0009'"), done ? 1 : 0);
        } else {
            TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
            v.SetJournal(journal);
            enter(v, {QStringLiteral("VE-0001"), date});
            QVERIFY(v.Save());
            QVERIFY(fileTheQuarter());
            f.gear.DB_BizFej.refresh();
            QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
            result = ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, action == u"storno");
            if (action == u"storno")
                QCOMPARE(f.db().scalar("SELECT STORNO FROM main.BizonylatFej WHERE BIZONYSZAM='VE-0001'").toInt() != 0, done);
            else
                QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='VE-0001'"), done ? 0 : 1);
        }
        QCOMPARE(result, done);
        QCOMPARE(f.seam.messages.size(), qsizetype(asked ? 1 : 0));
        if (asked)
            QVERIFY(f.seam.messages[0].text.contains(QStringLiteral("2004.04.01. - 2004.06.30., benyújtva: 2004.07.20.")));
    }

    // A change of a stored voucher's date is asked about when either date, the one it leaves or
    // the one it takes, lies in a filed return's period, its first and last days included; a
    // return filed for a month covers that month only. Two returns met by one change are named in
    // one question. No keeps the voucher as it was; Yes stores the change once.
    void filedPeriodByBothDatesOfAChange_data()
    {
        QTest::addColumn<QStringList>("returns");   // "from..to" of each filed return
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<int>("named");             // returns named by the question; 0: not asked
        QTest::addColumn<bool>("yes");
        const QStringList quarter{QStringLiteral("2004-04-01..2004-06-30")}, may{QStringLiteral("2004-05-01..2004-05-31")};
        const QDate july(2004, 7, 10);
        QTest::newRow("into the quarter, No") << quarter << july << QDate(2004, 5, 3) << 1 << false;
        QTest::newRow("into the quarter, Yes") << quarter << july << QDate(2004, 5, 3) << 1 << true;
        QTest::newRow("out of the quarter, No") << quarter << QDate(2004, 5, 3) << july << 1 << false;
        QTest::newRow("outside it, both dates") << quarter << july << QDate(2004, 8, 3) << 0 << false;
        QTest::newRow("its first day") << quarter << july << QDate(2004, 4, 1) << 1 << false;
        QTest::newRow("its last day") << quarter << july << QDate(2004, 6, 30) << 1 << false;
        QTest::newRow("the day before it") << quarter << july << QDate(2004, 3, 31) << 0 << false;
        QTest::newRow("the day after it") << quarter << july << QDate(2004, 7, 1) << 0 << false;
        QTest::newRow("month return, its first day") << may << july << QDate(2004, 5, 1) << 1 << false;
        QTest::newRow("month return, its last day") << may << july << QDate(2004, 5, 31) << 1 << false;
        QTest::newRow("month return, the month before") << may << july << QDate(2004, 4, 30) << 0 << false;
        QTest::newRow("month return, the month after") << may << july << QDate(2004, 6, 1) << 0 << false;
        QTest::newRow("from one filed quarter into another, No")
            << QStringList{QStringLiteral("2004-01-01..2004-03-31"), quarter.first()} << QDate(2004, 2, 10) << QDate(2004, 5, 3) << 2
            << false;
        QTest::newRow("from one filed quarter into another, Yes")
            << QStringList{QStringLiteral("2004-01-01..2004-03-31"), quarter.first()} << QDate(2004, 2, 10) << QDate(2004, 5, 3) << 2
            << true;
    }
    void filedPeriodByBothDatesOfAChange()
    {
        QFETCH(QStringList, returns);
        QFETCH(QDate, before);
        QFETCH(QDate, after);
        QFETCH(int, named);
        QFETCH(bool, yes);
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        {
            TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
            v.SetJournal(journal);
            enter(v, {QStringLiteral("VE-0001"), before});
            QVERIFY(v.Save());
        }
        QStringList names;
        for (const QString &r : returns) {
            const QDate from = QDate::fromString(r.section(QStringLiteral(".."), 0, 0), Qt::ISODate);
            const QDate to = QDate::fromString(r.section(QStringLiteral(".."), 1), Qt::ISODate);
            QVERIFY(FileFinalVatReturn(f.db(), from, to, QDate(2004, 7, 20)));
            names << QStringLiteral("%1 - %2, benyújtva: 2004.07.20.").arg(from.toString(QStringLiteral("yyyy.MM.dd.")),
                                                                            to.toString(QStringLiteral("yyyy.MM.dd.")));
        }
        const auto books = [&f] {
            return f.db().scalar(QStringLiteral("SELECT group_concat(BIZONYSZAM||'/'||TELJESKELT||'/'||STORNO, ';') FROM main.BizonylatFej"))
                       .toString()
                   + u'#' + QString::number(storedSum(f, QStringLiteral("VE-0001")));
        };
        const QString kept = books();
        f.seam.clear();
        if (yes) f.seam.messageAnswers << mv::mrYes;
        TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
        v.SetJournal(journal);
        enter(v, {QStringLiteral("VE-0001"), after, 2500});
        const bool stored = v.SaveReplacing(2004, QStringLiteral("VE"), QStringLiteral("VE-0001"));
        const QList<mv::MessageRequest> asked = FiledPeriodQuestions(f.seam);
        QCOMPARE(asked.size(), qsizetype(named ? 1 : 0));
        if (named) {
            QCOMPARE(asked[0].defaultResult, int(mv::mrNo));
            for (const QString &n : names) QVERIFY2(asked[0].text.contains(n), qPrintable(asked[0].text));
        }
        QCOMPARE(stored, !named || yes);
        if (named && !yes) {
            // No: the question alone (the user's own answer needs no word), the voucher as it was.
            QCOMPARE(f.seam.messages.size(), qsizetype(1));
            QCOMPARE(books(), kept);
            return;
        }
        // Stored once: one voucher, its new date, 2 500 Ft (25 000 000 ten-thousandths).
        QCOMPARE(f.count("BizonylatFej"), 1);
        QCOMPARE(f.count("BizonylatFej", "TELJESKELT=?", {mv::dateToDbText(after)}), 1);
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), qint64(25000000));
        QCOMPARE(f.seam.messages.size(), qsizetype(named ? 1 : 0));
    }

    // A change refused anyway (a company opened read-only, a user without the right) meets a
    // filed quarter: the refusal alone is said, the filed-return question never.
    void refusalComesBeforeTheFiledQuestion_data()
    {
        QTest::addColumn<QString>("who");
        QTest::newRow("read-only company, the voucher's own write") << QStringLiteral("read-only voucher");
        QTest::newRow("read-only company, the operation") << QStringLiteral("read-only operation");
        QTest::newRow("level 1, the operation") << QStringLiteral("level 1");
    }
    void refusalComesBeforeTheFiledQuestion()
    {
        QFETCH(QString, who);
        VoucherFixture f;
        QVERIFY(storeEntered(f, generalJournal(f, false), QStringLiteral("VE-0001")));   // 15 April 2004
        QVERIFY(FileFinalVatReturn(f.db(), QDate(2004, 4, 1), QDate(2004, 6, 30), QDate(2004, 7, 20)));
        f.gear.DB_BizFej.refresh();
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        const int level = UserRightsLevel();
        if (who == u"level 1") UserRightsLevel() = 1;
        else f.db().setReadOnly(true, QStringLiteral("csak olvasásra"));
        f.seam.clear();
        f.seam.messageAnswers << mv::mrYes << mv::mrYes;   // a question asked would be answered Yes
        bool done = false;
        if (who == u"read-only voucher") {
            TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
            done = v.ToggleStorno(false);   // the voucher is live, as the user sees it
        } else {
            TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
            done = ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, true);
        }
        UserRightsLevel() = level;
        f.db().setReadOnly(false);
        QVERIFY(!done);
        QVERIFY(FiledPeriodQuestions(f.seam).isEmpty());
        QCOMPARE(f.seam.messages.size(), qsizetype(1));
        if (who == u"level 1") QCOMPARE(f.seam.messageNumbers(), QList<int>{9905});
        QCOMPARE(f.db().scalar("SELECT STORNO FROM main.BizonylatFej WHERE BIZONYSZAM='VE-0001'").toInt(), 0);
    }

    // The store of every journal kind's entry dialog (each journal of the template numbers its
    // vouchers itself) and a change by F4, into the filed second quarter of 2004: asked once with
    // the return named, No the default; No leaves the company's folder byte for byte as it was
    // (no number taken either), Yes stores.
    void filedPeriodAskedByEveryEntry_data()
    {
        QTest::addColumn<QString>("journal");   // empty: F4 on a stored voucher
        QTest::addColumn<bool>("yes");
        for (const char *journal : {"V", "SZ", "B", "P", "VE", "NY", "NYV", "Z", "K", ""}) {
            const QString name = *journal ? QStringLiteral("new in %1").arg(QLatin1String(journal)) : QStringLiteral("F4 change");
            QTest::addRow("%s, No", qPrintable(name)) << QString::fromLatin1(journal) << false;
            QTest::addRow("%s, Yes", qPrintable(name)) << QString::fromLatin1(journal) << true;
        }
    }
    void filedPeriodAskedByEveryEntry()
    {
        QFETCH(QString, journal);
        QFETCH(bool, yes);
        VoucherFixture f;
        if (journal.isEmpty()) {
            QVERIFY(storeEntered(f, generalJournal(f, false), QStringLiteral("VE-0001")));   // 15 April 2004, 1 000
            f.gear.DB_BizFej.refresh();
            QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        }
        QVERIFY(FileFinalVatReturn(f.db(), QDate(2004, 4, 1), QDate(2004, 6, 30), QDate(2004, 7, 20)));
        const QString folder = QFileInfo(f.db().companyPath()).absolutePath();
        const auto files = CompanyFolderHashes(folder);
        const int vouchers = f.count("BizonylatFej");
        TNaploRecord chosen;
        if (!journal.isEmpty()) ReadJournalRecord(2004, journal, chosen);
        int dialogs = 0;
        TVoucherOperations ops(
            [&](TBizonylat &v, int, int) {
                // The dialog is left after the first store, whatever became of it.
                if (++dialogs > 1) return false;
                enter(v, {QStringLiteral("T-1"), QDate(2004, 5, 3), 2500});
                return true;
            },
            [&](TNaploRecord &j) {
                j = chosen;
                return true;
            });
        f.seam.clear();
        if (yes) f.seam.messageAnswers << mv::mrYes;
        const bool stored = journal.isEmpty() ? ops.EditVoucher(f.gear.DB_BizFej) : ops.RecordNewVouchers();
        QCOMPARE(stored, yes);
        const QList<mv::MessageRequest> asked = FiledPeriodQuestions(f.seam);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].text.contains(QStringLiteral("2004.04.01. - 2004.06.30., benyújtva: 2004.07.20.")), qPrintable(asked[0].text));
        QCOMPARE(asked[0].defaultResult, int(mv::mrNo));
        if (yes) {
            // A new voucher more, or the change's 2 500 Ft (25 000 000 ten-thousandths) in place
            // of the 1 000 under its new number.
            QCOMPARE(f.count("BizonylatFej"), journal.isEmpty() ? vouchers : vouchers + 1);
            if (journal.isEmpty()) QCOMPARE(storedSum(f, QStringLiteral("T-1")), qint64(25000000));
            return;
        }
        QCOMPARE(f.seam.messages.size(), qsizetype(1));
        if (!journal.isEmpty()) {
            QCOMPARE(CompanyFolderHashes(folder), files);
            return;
        }
        // F4 holds the voucher's lease while its dialog is open (a row of the session tables,
        // written and removed again), so the database's log moved; the voucher did not.
        QCOMPARE(f.count("BizonylatFej"), vouchers);
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), qint64(10000000));   // 1 000 Ft
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='T-1'"), 0);
    }

    // Another user's write holding the company longer than a second: the store waits its
    // turn with the please-wait window and then goes through.
    void storeWaitsForAnotherUsersWrite()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        WaitWindows windows;
        mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&windows);
        QProcess other;
        QVERIFY(startOtherWriter(other, f, 1300));
        const bool stored = storeEntered(f, journal, QStringLiteral("VE-0001"));
        mv::setProgressViewFactory(previous);
        QVERIFY(stored);
        QCOMPARE(windows.opened, 1);
        QVERIFY(!IsWaitWindowOpen());
        QVERIFY(f.seam.messageNumbers().isEmpty());
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM IN ('VE-0001', 'MASIK-1')"), 2);
        other.write("quit\n");
        QVERIFY(other.waitForFinished());
    }

    // When the other write outlasts the wait, the store says so in the program's own message
    // (9011) and the dialog opens again with what was entered; nothing is lost.
    void busyDatabaseKeepsTheVoucherInTheDialog()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, true);
        const int wait = mvdata::CompanyDatabase::writeWaitMs();
        mvdata::CompanyDatabase::setWriteWaitMs(200);
        QProcess other;
        QVERIFY(startOtherWriter(other, f, 700));
        QStringList seen;
        TVoucherOperations ops(
            [&](TBizonylat &v, int, int) {
                seen << QString::number(v.postingLines().Count());
                if (seen.size() > 1) return false;   // the user leaves after reading the message
                enter(v, {});
                return true;
            },
            [&](TNaploRecord &j) { j = journal; return true; });
        const bool stored = ops.RecordNewVouchers();
        mvdata::CompanyDatabase::setWriteWaitMs(wait);
        QVERIFY(!stored);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9011});
        QCOMPARE(seen, (QStringList{"0", "1"}));   // the second pass shows the line entered
        other.write("quit\n");
        QVERIFY(other.waitForFinished());
        QCOMPARE(f.count("BizonylatFej", "NAPLOJEL='VE' AND BIZONYSZAM<>'MASIK-1'"), 0);
    }

    // A company opened read-only because its folder's locks fail: a numbered store says so,
    // naming the folder (9013), not that no number could be formed (2101); nothing is stored.
    void storeWhereLocksFailSaysWhy()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, true);
        const int before = f.count("BizonylatFej");
        // Used on a share before (the rollback journal), now its locks fail.
        f.gear.CloseCompany();
        qputenv("MIROVAN_ROLLBACK_JOURNAL", "1");
        const bool shared = f.gear.OpenCompany(QStringLiteral("Dat001/"));
        f.gear.CloseCompany();
        const QString root = QFileInfo(f.root.path()).absoluteFilePath();
        mvdata::LockFile::setFailureSeam([root](const QString &lockPath) { return lockPath.startsWith(root) ? ENOLCK : 0; });
        const bool opened = f.gear.OpenCompany(QStringLiteral("Dat001/"));
        int dialogs = 0;
        TVoucherOperations ops(
            [&](TBizonylat &v, int, int) {
                if (++dialogs > 1) return false;   // the user leaves after reading the message
                enter(v, {});
                return true;
            },
            [&](TNaploRecord &j) { j = journal; return true; });
        const bool stored = opened && ops.RecordNewVouchers();
        mvdata::LockFile::setFailureSeam({});
        qunsetenv("MIROVAN_ROLLBACK_JOURNAL");
        QVERIFY(shared && opened);
        QVERIFY(!stored);
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9013, 9013}));
        const QString text = f.seam.messages.constLast().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(f.root.filePath(QStringLiteral("Dat001")))), qPrintable(text));
        QCOMPARE(f.count("BizonylatFej"), before);
    }

    // The transfer that produced a voucher follows it in the same write: its storno mark on a
    // storno, the record itself on a delete; a transfer record another user has in edit
    // refuses the delete and the voucher stays whole.
    // Another desk holds the voucher in edit: the change is refused with 9001 naming it.
    void editOfAHeldVoucherNamesIt()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        QVERIFY(storeEntered(f, journal, QStringLiteral("VE-0003")));
        OtherUser other(f.root);
        auto held = other.edit("BizonylatFej", "BIZONYSZAM", {"VE-0003"});
        QVERIFY(held);
        bool opened = false;
        TVoucherOperations ops([&](TBizonylat &, int, int) { opened = true; return false; });
        QVERIFY(positionOn(f, QStringLiteral("VE-0003")));
        QVERIFY(!ops.EditVoucher(f.gear.DB_BizFej));
        QVERIFY(!opened);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9001});
        QVERIFY2(f.seam.messages.first().text.contains(QStringLiteral("VE-0003")), qPrintable(f.seam.messages.first().text));
    }

    void transferFollowsTheVoucher()
    {
        VoucherFixture f;
        const TNaploRecord journal = generalJournal(f, false);
        for (const QString &n : {QStringLiteral("VE-0001"), QStringLiteral("VE-0002")}) {
            QVERIFY(storeEntered(f, journal, n));
            QVERIFY(f.db().exec(QStringLiteral("INSERT INTO main.Atvezetesek (KOD, AKOD, EV, NAPLOJEL, BIZONYSZAM, STORNO) "
                                               "VALUES (?, 'T1', 2004, 'VE', ?, 0)"),
                                {n.right(1).toInt(), n}));
        }
        QVERIFY(f.gear.DB_Atvezetesek.open());
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
        QVERIFY(ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, true));
        QCOMPARE(f.count("Atvezetesek", "BIZONYSZAM='VE-0001' AND STORNO=1"), 1);
        QCOMPARE(f.count("Atvezetesek", "BIZONYSZAM='VE-0002' AND STORNO=0"), 1);

        OtherUser other(f.root);
        auto held = other.edit("Atvezetesek", "BIZONYSZAM", {"VE-0002"});
        QVERIFY(held);
        QVERIFY(positionOn(f, QStringLiteral("VE-0002")));
        QVERIFY(!ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, false));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9001});
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='VE-0002'"), 1);
        QCOMPARE(f.count("Atvezetesek", "BIZONYSZAM='VE-0002'"), 1);
        held.reset();

        QVERIFY(positionOn(f, QStringLiteral("VE-0002")));
        QVERIFY(ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, false));
        QCOMPARE(f.count("BizonylatFej", "BIZONYSZAM='VE-0002'"), 0);
        QCOMPARE(f.count("Atvezetesek", "BIZONYSZAM='VE-0002'"), 0);
        QCOMPARE(f.count("Atvezetesek"), 1);
    }

    // A disk (or share) that takes no more bytes fails the write on every path that stores a
    // voucher: the user is told by 9007 with the company's folder, whatever the path, nothing of
    // the write stays, and a new or changed voucher opens again in its dialog with what was
    // entered.
    void failedDiskIsToldOnEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("automatic");   // the journal numbers by its counter
        QTest::addColumn<bool>("inDialog");    // the disk fills while the dialog is open
        QTest::newRow("new, numbered by the journal") << "new" << true << false;
        QTest::newRow("new, numbered by hand") << "new" << false << false;
        QTest::newRow("numbered after the highest") << "numbered" << false << false;
        QTest::newRow("changed") << "changed" << false << true;
        QTest::newRow("change not begun (its lease)") << "changed" << false << false;
        QTest::newRow("deleted") << "deleted" << false << false;
        QTest::newRow("storno") << "storno" << false << false;
    }
    void failedDiskIsToldOnEveryPath()
    {
        QFETCH(QString, path); QFETCH(bool, automatic); QFETCH(bool, inDialog);
        VoucherFixture f;
        QVERIFY(f.opened);
        const TNaploRecord journal = generalJournal(f, automatic);
        QVERIFY(storeEntered(f, generalJournal(f, false), QStringLiteral("VE-0001")));
        generalJournal(f, automatic);
        const qint64 counter = f.db().scalar("SELECT SORSZAM FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='VE'").toLongLong();
        f.seam.clear();
        auto notes = [&f] { return f.notesStartingWith("BIZ").size(); };
        const qsizetype notesBefore = notes();

        int dialogs = 0;
        QList<qsizetype> linesSeen;
        std::optional<FullDisk> full;
        TVoucherOperations ops(
            [&](TBizonylat &v, int, int) {
                linesSeen << v.postingLines().Count();
                if (++dialogs > 1) {
                    full.reset();   // room again: the change given up gives its lease back
                    return false;   // the user reads the message and leaves
                }
                if (inDialog) full.emplace();
                enter(v, {path == u"new" && !automatic ? QStringLiteral("VE-0002") : QString(), QDate(2004, 4, 20), 2500});
                return true;
            },
            [&](TNaploRecord &j) { j = journal; return true; });
        bool done = true;
        {
            if (!inDialog) full.emplace();
            if (path == u"new") {
                done = ops.RecordNewVouchers();
            } else if (path == u"numbered") {
                TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
                v.SetJournal(journal);
                enter(v, {});
                done = SaveWithNextNumber(v);
            } else {
                QVERIFY(positionOn(f, QStringLiteral("VE-0001")));
                if (path == u"changed") done = ops.EditVoucher(f.gear.DB_BizFej);
                else done = ops.StornoOrDeleteVoucher(f.gear.DB_BizFej, path == u"storno");
            }
            full.reset();
        }
        QVERIFY(!done);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{9007});
        const QString folder = QDir::toNativeSeparators(QFileInfo(f.db().companyPath()).absolutePath());
        QVERIFY2(f.seam.messages.constLast().text.contains(folder), qPrintable(f.seam.messages.constLast().text));
        // The dialog opened again on what was entered (one posting line); nothing else ran.
        if (path == u"new" || inDialog) QCOMPARE(linesSeen, (QList<qsizetype>{path == u"new" ? 0 : 1, 1}));
        else QCOMPARE(dialogs, 0);

        // The books are as they were: the one voucher, whole and unchanged, the counter unmoved.
        QCOMPARE(f.count("BizonylatFej"), 1);
        QCOMPARE(storedSum(f, QStringLiteral("VE-0001")), 10000000LL);
        QCOMPARE(f.db().scalar("SELECT STORNO FROM main.BizonylatFej").toInt(), 0);
        QCOMPARE(f.db().scalar("SELECT SORSZAM FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='VE'").toLongLong(), counter);
        QCOMPARE(notes(), notesBefore);
        // The voucher is free for another user again.
        OtherUser other(f.root);
        QVERIFY(other.edit("BizonylatFej", "EV;NAPLOJEL;BIZONYSZAM", {2004, "VE", "VE-0001"}));
    }
};

QTEST_GUILESS_MAIN(TestOperations)
#include "tst_operations.moc"
