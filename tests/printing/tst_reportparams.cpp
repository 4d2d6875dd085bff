// Saved report parameters: groups saved and loaded through the owner's events, the default
// mark, duplicate names, refused names, the popup menu's entries, and links refused.
#include "printing/reportparams.h"

#include "plantedentries.h"
#include "testfiles.h"

#include "platform/userfile.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestReportParams : public QObject {
    Q_OBJECT
private slots:
    void saveAndLoadThroughEvents();
    void defaultMark();
    void duplicateNamesGetSuffix();
    void refusedNames_data();
    void refusedNames();
    void ampersandOnlyInAnOlderFile();
    void menuEntries();
    void readWithoutGroupKeepsInitialValue();
    void linksRefused_data();
    void linksRefused();
    void twoDesksWriteOnlyOverWhatWasSeen_data();
    void twoDesksWriteOnlyOverWhatWasSeen();
    void newGroupNamedMeanwhile();

private:
    QString freshFile(const QString &name) { return m_dir.filePath(QStringLiteral("Parameterek/") + name); }
    QTemporaryDir m_dir;
};

void TestReportParams::saveAndLoadThroughEvents()
{
    const QString file = freshFile(QStringLiteral("ParamPartner.ini"));
    QString year = QStringLiteral("2024"), month;
    {
        TParametersGroupMenu p(file);
        p.OnBeforeSave = [&] { p.WriteValue(QStringLiteral("EV"), year); };
        QCOMPARE(p.SaveAsNew(QStringLiteral("  Havi  "), false), QStringLiteral("Havi"));
        QVERIFY(p.Saved);
        QCOMPARE(p.Groups(), QStringList{QStringLiteral("Havi")});
    }
    QVERIFY(QFile::exists(file));
    TParametersGroupMenu p(file);
    quint8 opDuringLoad = 0;
    p.OnAfterLoad = [&] {
        opDuringLoad = p.Operation;
        p.ReadValue(QStringLiteral("EV"), QStringLiteral("-1"), year);
        p.ReadValue(QStringLiteral("HONAP"), QStringLiteral("-1"), month);
    };
    year.clear();
    QVERIFY(p.RunGroupAction(QStringLiteral("&Havi"), TParametersGroupMenu::ActionLoad, false));
    QCOMPARE(opDuringLoad, quint8(TParametersGroupMenu::OpLoad));
    QCOMPARE(p.Operation, quint8(TParametersGroupMenu::OpNone));
    QCOMPARE(year, QStringLiteral("2024"));
    QCOMPARE(month, QStringLiteral("-1"));

    int deletes = 0;
    p.OnDelete = [&] { ++deletes; QCOMPARE(p.CurrentGroup(), QStringLiteral("Havi")); };
    QVERIFY(p.RunGroupAction(QStringLiteral("Havi"), TParametersGroupMenu::ActionDelete, false));
    QCOMPARE(deletes, 1);
    QVERIFY(p.Groups().isEmpty());
}

void TestReportParams::defaultMark()
{
    TParametersGroupMenu p(freshFile(QStringLiteral("ParamDefault.ini")));
    p.OnBeforeSave = [&] { p.WriteValue(QStringLiteral("K"), QStringLiteral("v")); };
    p.SaveAsNew(QStringLiteral("A"), true);
    p.SaveAsNew(QStringLiteral("B"), false);
    QCOMPARE(p.DefaultGroupName(), QStringLiteral("A"));
    QVERIFY(!p.Groups().contains(TParametersINIClass::ReservedSection));
    QCOMPARE(p.MenuEntries().first().IsDefault, true);

    // Loading with the box ticked makes a group the default, without it removes its mark.
    p.RunGroupAction(QStringLiteral("B"), TParametersGroupMenu::ActionLoad, true);
    QCOMPARE(p.DefaultGroupName(), QStringLiteral("B"));
    p.RunGroupAction(QStringLiteral("b"), TParametersGroupMenu::ActionLoad, false);
    QCOMPARE(p.DefaultGroupName(), QString());
    QVERIFY(!p.LoadDefaultGroup());

    p.RunGroupAction(QStringLiteral("A"), TParametersGroupMenu::ActionModify, true);
    QVERIFY(p.LoadDefaultGroup());
    QCOMPARE(p.CurrentGroup(), QStringLiteral("A"));
    p.DeleteGroup(QStringLiteral("A"));
    QVERIFY(!readTestFile(p.FileName()).contains("DefaultGroupName"));
}

void TestReportParams::duplicateNamesGetSuffix()
{
    TParametersGroupMenu p(freshFile(QStringLiteral("ParamDup.ini")));
    p.OnBeforeSave = [&] { p.WriteValue(QStringLiteral("K"), QStringLiteral("v")); };
    QCOMPARE(p.SaveAsNew(QStringLiteral("Havi"), false), QStringLiteral("Havi"));
    QCOMPARE(p.SaveAsNew(QStringLiteral("havi"), false), QStringLiteral("havi (1)"));
    QCOMPARE(p.SaveAsNew(QStringLiteral("Havi"), false), QStringLiteral("Havi (2)"));
    QCOMPARE(p.Groups().size(), 3);
}

void TestReportParams::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "   ";
    QTest::newRow("reserved") << "belsoparameter";
    QTest::newRow("closing bracket") << "Havi]\n[BelsoParameter";
    QTest::newRow("equals") << "a=b";
    QTest::newRow("line break") << "Havi\nX=1";
    QTest::newRow("opening bracket") << "[Havi";
}

void TestReportParams::refusedNames()
{
    QFETCH(QString, name);
    const QString file = freshFile(QStringLiteral("ParamRefused%1.ini").arg(QString::fromLatin1(QTest::currentDataTag()).remove(u' ')));
    TParametersGroupMenu p(file);
    p.OnBeforeSave = [&] { p.WriteValue(QStringLiteral("K"), QStringLiteral("v")); };
    p.SaveAsNew(QStringLiteral("Jó"), true);
    const QByteArray before = readTestFile(file);
    QCOMPARE(p.SaveAsNew(name, true), QString());
    QVERIFY(!p.SaveGroup(name, true));
    QVERIFY(!p.RunGroupAction(name, TParametersGroupMenu::ActionModify, true));
    QCOMPARE(readTestFile(file), before);
    QCOMPARE(p.DefaultGroupName(), QStringLiteral("Jó"));
}

// A new group's name may not hold "&" (its menu item is read without it), but a group of an
// older file that has one is still its default and loads at the dialog's opening.
void TestReportParams::ampersandOnlyInAnOlderFile()
{
    const QString file = freshFile(QStringLiteral("ParamAmpersand.ini"));
    QVERIFY(writeTestFile(file, "[Kft & Bt]\r\nEV=2023\r\n[BelsoParameter]\r\nDefaultGroupName=Kft & Bt\r\n"));
    TParametersGroupMenu p(file);
    QString year;
    p.OnAfterLoad = [&] { p.ReadValue(QStringLiteral("EV"), QString(), year); };
    QVERIFY(p.LoadDefaultGroup());
    QCOMPARE(year, QStringLiteral("2023"));
    p.OnBeforeSave = [&] { p.WriteValue(QStringLiteral("EV"), QStringLiteral("2025")); };
    const QByteArray before = readTestFile(file);
    QCOMPARE(p.SaveAsNew(QStringLiteral("Új & régi"), false), QString());
    QCOMPARE(readTestFile(file), before);
}

void TestReportParams::menuEntries()
{
    TParametersGroupMenu p(freshFile(QStringLiteral("FormMenu.ini")), QStringLiteral("Formátum mentése..."));
    p.OnBeforeSave = [&] { p.WriteValue(QStringLiteral("K"), QStringLiteral("v")); };
    for (int i = 1; i <= 20; ++i) p.SaveAsNew(QStringLiteral("G%1").arg(i), false);
    QCOMPARE(p.MenuEntries().size(), 20);
    QCOMPARE(p.MenuEntries().last().Tag, 20);
    p.DeleteGroup(QStringLiteral("G7"));
    const auto entries = p.MenuEntries();
    QCOMPARE(entries.size(), 21);
    QVERIFY(entries[19].IsSeparator);
    QCOMPARE(entries.last().Caption, QStringLiteral("Formátum mentése..."));
    QCOMPARE(entries.last().Tag, -1);
    p.HiddenGroup = QStringLiteral("g1");
    QCOMPARE(p.MenuEntries().size(), 20);
}

void TestReportParams::readWithoutGroupKeepsInitialValue()
{
    TParametersINIClass p(freshFile(QStringLiteral("ParamNone.ini")));
    QString v = QStringLiteral("initial");
    p.ReadValue(QStringLiteral("EV"), QStringLiteral("default"), v);
    QCOMPARE(v, QStringLiteral("initial"));
    p.WriteValue(QStringLiteral("EV"), QStringLiteral("x"));
    QVERIFY(p.Groups().isEmpty());
}

void TestReportParams::linksRefused_data()
{
    QTest::addColumn<bool>("folderLink");
    QTest::addColumn<bool>("swapped");   // planted while the dialog is open, after a first save
    for (const bool swapped : {false, true}) {
        const char *when = swapped ? "swapped in with the dialog open" : "there at the open";
        QTest::addRow("the group file a link, %s", when) << false << swapped;
        QTest::addRow("the folder a link, %s", when) << true << swapped;
    }
}

namespace {
QString g_root;
QString testRoot() { return g_root; }
} // namespace

// A link in the parameters folder, or the folder itself a link, leading outside: its groups are
// not read, a save is refused naming the link, and nothing is written where it leads (a
// column layout, a list filter and the statement dialog all keep their groups so). Planted
// while the dialog is open, the next save finds it all the same.
void TestReportParams::linksRefused()
{
    QFETCH(bool, folderLink);
    QFETCH(bool, swapped);
    QTemporaryDir root, outside;
    g_root = root.path();
    mv::setDataRootProvider(&testRoot);
    const auto noRoot = qScopeGuard([] { mv::setDataRootProvider(nullptr); });
    const QString target = outside.filePath(QStringLiteral("ParamPartner.ini"));
    QFile planted(target);
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write("[Idegen]\nEV=1999\n");
    planted.close();
    const QString folder = root.filePath(QStringLiteral("Parameterek"));
    const QString file = folder + QStringLiteral("/ParamPartner.ini");
    const auto plant = [&] {
        if (folderLink) return (!QFileInfo::exists(folder) || QDir().rename(folder, folder + QStringLiteral(".el")))
                               && QFile::link(outside.path(), folder);
        QFile::remove(file);
        return QDir().mkpath(folder) && QFile::link(target, file);
    };
    if (!swapped) QVERIFY(plant());
    TParametersGroupMenu p(file);
    QVERIFY(p.Groups().isEmpty());
    p.OnBeforeSave = [&] { p.WriteValue(QStringLiteral("EV"), QStringLiteral("2025")); };
    if (swapped) {
        p.SaveAsNew(QStringLiteral("Elso"), true);
        QVERIFY2(p.LastWriteOk(), qPrintable(p.LastWriteError()));
        QVERIFY(plant());
    }
    const QMap<QString, QByteArray> before = plantedTree(outside.path());
    p.SaveAsNew(QStringLiteral("Havi"), true);
    QVERIFY(!p.LastWriteOk());
    const QString link = QDir::toNativeSeparators(folderLink ? folder : file);
    QVERIFY2(p.LastWriteError().contains(link) && p.LastWriteError().contains(QStringLiteral("hivatkozás")),
             qPrintable(p.LastWriteError()));
    // Nothing new outside (no folder made through the link either), the planted file as it was.
    QCOMPARE(plantedTree(outside.path()), before);
    // The other ways to write the file are refused as well.
    QVERIFY(!p.RunGroupAction(QStringLiteral("Idegen"), TParametersGroupMenu::ActionDelete, false) || !p.LastWriteOk());
    QCOMPARE(plantedTree(outside.path()), before);
}

void TestReportParams::twoDesksWriteOnlyOverWhatWasSeen_data()
{
    QTest::addColumn<QString>("action");      // what desk A does after its question
    QTest::addColumn<bool>("loaded");         // desk A loaded the group into its dialog first
    QTest::addColumn<QString>("meanwhile");   // what desk B did since
    QTest::addColumn<QString>("told");        // what desk A is told: empty when it was done
    const QString changed = QStringLiteral("módosították"), gone = QStringLiteral("törölték");
    const QString remade = QStringLiteral("törölték, majd újra felvették");
    for (const QString action : {QStringLiteral("delete"), QStringLiteral("modify")})
        for (const bool loaded : {false, true}) {
            const auto row = [&](const char *meanwhile, const QString &told) {
                QTest::addRow("%s%s, %s", qPrintable(action), loaded ? " after loading" : "", meanwhile)
                    << action << loaded << QString::fromLatin1(meanwhile) << told;
            };
            row("nothing", QString());
            row("changed", changed);
            // The same values saved again: another save all the same, which desk A never saw.
            row("saved again unchanged", changed);
            row("deleted", gone);
            // Deleted and saved again under its name with the very values desk A saw: another
            // group (its identity differs), never the one asked about.
            row("deleted and made anew", remade);
        }
}

// Two desks on one parameters file (two objects, each with its own reading of the file, as
// two programs have): desk A asks about group "Havi" (its menu shows it, or it loaded it into
// its dialog), desk B then changes, saves again, deletes, or deletes and makes it anew under
// its name; then desk A's delete or save over it. Only a group standing as desk A saw it is
// deleted or overwritten; otherwise the file stays byte for byte as desk B left it and desk A
// is told 9005's detail naming the group and what happened. "Havi negyedéves" (sharing the
// name's start) is never touched.
void TestReportParams::twoDesksWriteOnlyOverWhatWasSeen()
{
    QFETCH(QString, action);
    QFETCH(bool, loaded);
    QFETCH(QString, meanwhile);
    QFETCH(QString, told);
    const QString file = freshFile(QStringLiteral("ParamDesks%1.ini").arg(QTest::currentDataTag()).remove(u' ').remove(u','));
    QString yearB = QStringLiteral("2024");
    TParametersGroupMenu b(file);
    b.OnBeforeSave = [&] { b.WriteValue(QStringLiteral("EV"), yearB); };
    QCOMPARE(b.SaveAsNew(QStringLiteral("Havi"), false), QStringLiteral("Havi"));
    yearB = QStringLiteral("2025");
    QCOMPARE(b.SaveAsNew(QStringLiteral("Havi negyedéves"), false), QStringLiteral("Havi negyedéves"));

    QString yearA;
    TParametersGroupMenu a(file);
    a.OnBeforeSave = [&] { a.WriteValue(QStringLiteral("EV"), yearA); };
    a.OnAfterLoad = [&] { a.ReadValue(QStringLiteral("EV"), QString(), yearA); };
    if (loaded) {
        QVERIFY(a.RunGroupAction(QStringLiteral("Havi"), TParametersGroupMenu::ActionLoad, false));
        QCOMPARE(yearA, QStringLiteral("2024"));
    }
    const TParameterGroupState seen = a.SeenState(QStringLiteral("Havi"));
    QVERIFY(seen.exists);

    if (meanwhile == u"changed" || meanwhile == u"saved again unchanged") {
        yearB = meanwhile == u"changed" ? QStringLiteral("2026") : QStringLiteral("2024");
        QVERIFY(b.RunGroupAction(QStringLiteral("Havi"), TParametersGroupMenu::ActionModify, false));
    }
    if (meanwhile.startsWith(u"deleted")) QVERIFY(b.RunGroupAction(QStringLiteral("Havi"), TParametersGroupMenu::ActionDelete, false));
    if (meanwhile == u"deleted and made anew") {
        yearB = QStringLiteral("2024");
        QCOMPARE(b.SaveAsNew(QStringLiteral("Havi"), false), QStringLiteral("Havi"));
    }
    QVERIFY(b.LastWriteOk());
    const QByteArray left = readTestFile(file);

    yearA = QStringLiteral("2030");
    const bool done = a.RunGroupAction(QStringLiteral("Havi"), action == u"delete" ? TParametersGroupMenu::ActionDelete
                                                                                  : TParametersGroupMenu::ActionModify,
                                       false, &seen);
    IniFile now(file);
    QCOMPARE(now.readString(QStringLiteral("Havi negyedéves"), QStringLiteral("EV")), QStringLiteral("2025"));
    if (told.isEmpty()) {
        QVERIFY(done);
        QVERIFY(a.ChangedMeanwhile().isEmpty());
        if (action == u"delete") QVERIFY(!now.sectionExists(QStringLiteral("Havi")));
        else QCOMPARE(now.readString(QStringLiteral("Havi"), QStringLiteral("EV")), QStringLiteral("2030"));
        return;
    }
    QVERIFY(!done);
    QCOMPARE(readTestFile(file), left);
    QCOMPARE(a.ChangedMeanwhile(),
             QStringLiteral("(Paraméterek: Havi - a kérdés óta egy másik munkahelyen %1; nem változott semmi.)").arg(told));
    QVERIFY(!a.LastWriteOk());
    // Desk A's menu shows the groups as they are now.
    QCOMPARE(a.Groups().contains(QStringLiteral("Havi")), meanwhile != u"deleted");
}

// A new group's name is made free against the file as it is; a group of that name another desk
// saves between that and the write refuses the save, and the other desk's group stays.
void TestReportParams::newGroupNamedMeanwhile()
{
    const QString file = freshFile(QStringLiteral("ParamNewMeanwhile.ini"));
    TParametersGroupMenu a(file), b(file);
    b.OnBeforeSave = [&] { b.WriteValue(QStringLiteral("EV"), QStringLiteral("2024")); };
    // Saved by desk B after desk A's menu was read: desk A's new "Havi" becomes "Havi (1)".
    QCOMPARE(b.SaveAsNew(QStringLiteral("Havi"), false), QStringLiteral("Havi"));
    a.OnBeforeSave = [&] { a.WriteValue(QStringLiteral("EV"), QStringLiteral("2030")); };
    QCOMPARE(a.SaveAsNew(QStringLiteral("Havi"), false), QStringLiteral("Havi (1)"));
    // Desk B saves "Éves" while desk A's save of the same name is under way.
    a.OnBeforeSave = [&] {
        QCOMPARE(b.SaveAsNew(QStringLiteral("Éves"), false), QStringLiteral("Éves"));
        a.WriteValue(QStringLiteral("EV"), QStringLiteral("2031"));
    };
    QCOMPARE(a.SaveAsNew(QStringLiteral("Éves"), false), QString());
    QCOMPARE(a.ChangedMeanwhile(),
             QStringLiteral("(Paraméterek: Éves - a kérdés óta egy másik munkahelyen ilyen néven mentettek egyet; nem változott semmi.)"));
    IniFile now(file);
    QCOMPARE(now.readString(QStringLiteral("Éves"), QStringLiteral("EV")), QStringLiteral("2024"));
    QCOMPARE(now.readString(QStringLiteral("Havi (1)"), QStringLiteral("EV")), QStringLiteral("2030"));
    QCOMPARE(now.readString(QStringLiteral("Havi"), QStringLiteral("EV")), QStringLiteral("2024"));
}

QTEST_GUILESS_MAIN(TestReportParams)
#include "tst_reportparams.moc"
