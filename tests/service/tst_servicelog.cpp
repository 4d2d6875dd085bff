// The service log, the printed pages of a result window and the environment figures.
#include "service/serviceenvironment.h"
#include "service/servicelog.h"
#include "service/servicetextprint.h"
#include "shell/appcontext.h"
#include "platform/userfile.h"
#include "plantedentries.h"
#include "testdataroot.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace service;

// Checks how TLogger builds and refuses lines, when SetupServiceLog lets a user's checks be
// logged, how SimpleTextPages splits a result into pages, and how memory figures are read. The
// logger tests each make their own data root and logger, set the file name and options, switch
// Active on, and then judge by the return value of Log() and the file on disk. SetupServiceLog
// does that setting up itself in the rights test.
class TestServiceLog : public QObject {
    Q_OBJECT
private:
    // A file that cannot be opened gives an empty string, so a comparison with expected text fails
    // without a separate existence check.
    static QString contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void stampsAndLength_data()
    {
        // The date and time numbers are cast to TLogTimeStamp: 0 leaves the stamp out, 1 puts it
        // before the text, 2 after it. A maxLength of 0 leaves the text as it is, while 5 pads
        // "ab" with three blanks and cuts "abcdefg" to "abcde"; the prefix is not counted in it.
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << 0 << 0 << 0 << "ab" << "{C:1} ab";
        QTest::newRow("date before") << 1 << 0 << 0 << "ab" << "{C:1} [20040315] ab";
        QTest::newRow("time before, date after") << 2 << 1 << 0 << "ab" << "{C:1} [0905] ab [20040315]";
        QTest::newRow("padded") << 0 << 0 << 5 << "ab" << "{C:1} ab   ";
        QTest::newRow("cut") << 0 << 0 << 5 << "abcdefg" << "{C:1} abcde";
    }
    void stampsAndLength()
    {
        QFETCH(int, date);
        QFETCH(int, time);
        QFETCH(int, maxLength);
        QFETCH(QString, text);
        QFETCH(QString, line);
        TestDataRoot root;
        TLogger log;
        log.SetFileName(root.filePath(QStringLiteral("Szerviz.log")));
        log.SetPrefix(QStringLiteral("{C:9}"));
        log.SetPrefix(QStringLiteral("{C:1}"));   // the second prefix replaces the first
        log.StampDate = TLogTimeStamp(date);
        log.StampTime = TLogTimeStamp(time);
        log.MaxLength = maxLength;
        // A fixed clock makes the stamps predictable: 15 March 2004, 9:05 becomes 20040315 and
        // 0905, with the leading zeros kept.
        log.Clock = [] { return QDateTime(QDate(2004, 3, 15), QTime(9, 5)); };
        log.Active = true;
        QVERIFY(log.Log(text));
        // The second line shows that the first was closed with a line break; without one, the
        // first piece of the split would also hold the second line and the comparison would fail.
        QVERIFY(log.Log(QStringLiteral("x")));
        QCOMPARE(contents(log.FileName()).split(u'\n').first(), line);
    }

    void inactiveWritesNothingAndErrorsAreReported()
    {
        TestDataRoot root;
        TLogger log;
        log.SetFileName(root.filePath(QStringLiteral("Szerviz.log")));
        // Active has not been switched on yet, so Log() returns false and does not even create the
        // file.
        QVERIFY(!log.Log(QStringLiteral("x")));
        QVERIFY(!QFile::exists(log.FileName()));
        int errors = 0;
        log.OnLogError = [&] { ++errors; };
        // The folder "nincs" does not exist and the logger does not create it, so the write fails
        // and the callback must be called exactly once.
        log.SetFileName(root.filePath(QStringLiteral("nincs/Szerviz.log")));
        log.Active = true;
        QVERIFY(!log.Log(QStringLiteral("x")));
        QCOMPARE(errors, 1);
    }

    // Something put at the log's name or for a folder on its way from the data root, before the
    // first line or between two lines: the line is refused, naming the entry and what stands
    // there; another user's file and folder reached by a link are not written to, nothing is
    // made in their folder, and the planted entry stays.
    void logNeverWrittenThroughAPlant_data()
    {
        // "at" chooses what is replaced, "planted" with what, and "found" is the kind the refusal
        // must name. The betweenLines rows repeat the link cases after a successful line, so a
        // check made only at the first line would not be enough.
        QTest::addColumn<QString>("at");        // "log" or "folder"
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("betweenLines");
        QTest::addColumn<int>("found");
        const int link = int(mv::EntryKind::Link);
        QTest::newRow("link at the log") << "log" << "link" << false << link;
        QTest::newRow("link swapped in for the log") << "log" << "link" << true << link;
        QTest::newRow("pipe at the log") << "log" << "fifo" << false << int(mv::EntryKind::Fifo);
        QTest::newRow("folder at the log") << "log" << "folder" << false << int(mv::EntryKind::Folder);
        QTest::newRow("link for the company folder") << "folder" << "link" << false << link;
        QTest::newRow("link swapped in for the company folder") << "folder" << "link" << true << link;
    }
    void logNeverWrittenThroughAPlant()
    {
        QFETCH(QString, at);
        QFETCH(QString, planted);
        QFETCH(bool, betweenLines);
        QFETCH(int, found);
        TestDataRoot root;
        AppContextScope scope(root.path());
        QTemporaryDir theirs;
        // The other user's file has the same name as the log. With the company folder replaced by
        // a link, Dat001/Szerviz.log would lead to exactly this file, and a line written through
        // the link would show in its contents.
        const QString theirFile = theirs.filePath(QStringLiteral("Szerviz.log"));
        {
            // The inner block closes the file, so its contents are on disk before anything
            // compares them.
            QFile f(theirFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("their own\n");
        }
        const QString folder = root.filePath(QStringLiteral("Dat001"));
        QVERIFY(QDir().mkpath(folder));
        const QString logPath = folder + QStringLiteral("/Szerviz.log");
        // The real company folder is moved aside, not deleted, because it may already hold the log
        // of the first line; the move frees its name for the link.
        const auto plant = [&] {
            if (at == u"folder")
                return QDir().rename(folder, folder + QStringLiteral("-sajat")) && QFile::link(theirs.path(), folder);
            // The log of an earlier line has to go first, since QFile::link does not replace an
            // existing file. The result is ignored because in the other rows there is nothing to
            // remove.
            QFile::remove(logPath);
            if (planted == u"link") return QFile::link(theirFile, logPath);
            return plantEntry(logPath, planted);
        };
        TLogger log;
        log.SetFileName(logPath);
        log.Active = true;
        int errors = 0;
        log.OnLogError = [&] { ++errors; };
        // The first line must succeed, which proves that the logger was working before the swap
        // and that the refusal below is due to the plant.
        if (betweenLines) QVERIFY(log.Log(QStringLiteral("első")));
        QVERIFY(plant());
        QVERIFY(!log.Log(QStringLiteral("második")));
        QCOMPARE(errors, 1);
        // The refusal names the entry that was replaced: the cleaned folder path when the folder
        // was swapped, the path of the log otherwise.
        const QString named = at == u"folder" ? mv::notAFolderText(QDir::cleanPath(folder), mv::EntryKind(found))
                                              : mv::notAFileText(logPath, mv::EntryKind(found));
        QCOMPARE(log.LastError(), named);
        QCOMPARE(contents(theirFile), QStringLiteral("their own\n"));
        // Hidden and System are needed because QDir leaves out hidden files, pipes and broken
        // links by default, and a stray work file could be one of these.
        QCOMPARE(QDir(theirs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Szerviz.log")});
        // The planted entry must still be there with its kind unchanged, so the logger may neither
        // remove it nor replace it with a file of its own.
        QCOMPARE(plantedKind(at == u"folder" ? folder : logPath), planted);
    }

    // A list-only user's checks write nothing into the company folder; every other level logs.
    void serviceLogOnlyForWhoMayChange_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("list only") << 0 << false;
        QTest::newRow("limited") << 1 << true;
        QTest::newRow("full") << 2 << true;
    }
    void serviceLogOnlyForWhoMayChange()
    {
        QFETCH(int, level);
        QFETCH(bool, written);
        TestDataRoot root;
        // The level is put back before Log() is called, so the expected result depends on
        // SetupServiceLog deciding at setup time. Restoring it before the checks matters too: a
        // failed QCOMPARE returns at once and would leave the changed level to later tests.
        const int before = UserRightsLevel();
        UserRightsLevel() = level;
        TLogger log;
        SetupServiceLog(log, root.path(), 1);
        UserRightsLevel() = before;
        QCOMPARE(log.Log(QStringLiteral("Ellenőrzés lefutott")), written);
        QCOMPARE(QFile::exists(root.filePath(QStringLiteral("Szerviz.log"))), written);
    }

    void textPages()
    {
        TSimpleTextPageInfo info{QStringLiteral("Eredmény"), QStringLiteral("Teszt Kft."), QStringLiteral("12345678201"), 0, {}, QDate(2030, 6, 15)};
        QStringList lines;
        // A page takes 57 lines, so of the 58 here "sor 0" to "sor 56" fill the first page and
        // "sor 57" opens the second, as the entry after the page's first one.
        for (int i = 0; i < 58; ++i) lines << QStringLiteral("sor %1").arg(i);
        const QList<QStringList> pages = SimpleTextPages(lines, info);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[1][1], QStringLiteral("Text=  40;400;Normal;sor 57"));
        QVERIFY(pages[1].contains(QStringLiteral("text=1800; 150;Left;2. oldal")));
        // The eleven digits of the tax number are printed in groups of eight, one and two.
        QVERIFY(pages[0].contains(QStringLiteral("text=250;270;Left;12345678-2-01")));
        QVERIFY(pages[0].contains(QStringLiteral("text=2058;2830;Right;2030.06.15.")));
        // Blank lines only: nothing to print.
        QVERIFY(SimpleTextPages(QStringList(57, QStringLiteral("  ")), info).isEmpty());
        info.datumozo = 1;
        QVERIFY(!SimpleTextPages({QStringLiteral("x")}, info).first().contains(QStringLiteral("text=1600;2830;Left;Készült:")));
    }

    void memoryFigures()
    {
        TSystemInfo info;
        // The free figure is taken from MemAvailable and not from MemFree: the input has 100 kB
        // for the latter, while 8000000 is expected below.
        ParseMemInfo(QStringLiteral("MemTotal:       16318480 kB\nMemFree:          100 kB\nMemAvailable:    8000000 kB\n"
                                    "SwapTotal:       2097148 kB\nSwapFree:        2000000 kB\n"), info);
        QCOMPARE(KbText(info.physTotalKb), QStringLiteral("16318480 Kb"));
        QCOMPARE(info.physFreeKb, 8000000);
        QCOMPARE(info.swapFreeKb, 2000000);
        // A negative figure is shown as an empty text, not as "-1 Kb".
        QVERIFY(KbText(-1).isEmpty());
    }
};

QTEST_MAIN(TestServiceLog)
#include "tst_servicelog.moc"
