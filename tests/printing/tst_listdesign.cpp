// The list designer's decisions: reading a column definition, showing, hiding and moving
// columns, editing one, the width label, and layouts saved and loaded by column number.
#include "printing/listdesign.h"
#include "printing/reportparams.h"

#include "platform/inifile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QStringList kDefinition{
    QStringLiteral(R"(FIELDNO="3" FIELD="Naplo.BIZONYSZAM" CAPTION="Bizonylatszám" WIDTH="28" ALIGN="0" LINE="1" VISIBLE="1")"),
    QStringLiteral(R"(FIELDNO="7" FIELD="SZOVEG" CAPTION="A ""szöveg""" WIDTH="x" ALIGN="2" LINE="1" VISIBLE="1")"),
    QStringLiteral(R"(FIELDNO="8" FIELD="PARTNER" CAPTION="""Partner""" WIDTH="40" VISIBLE="0")"),
    QStringLiteral(R"(FIELDNO="9" FIELD="OSSZEG" CAPTION="Összeg" WIDTH="30" ALIGN="1" LINE="2" VISIBLE="1")"),
    QStringLiteral(R"(LAPHELYZET="1")"),
};

// The two layouts the writer below saves by turns under one group: every visible column 11 mm
// wide in the definition's order, or the partner shown too and every column 22 mm wide.
void setLayout(TListDesign &d, bool second)
{
    d.LoadDefinition(kDefinition);
    if (second) d.ShowField(QStringLiteral("PARTNER"));
    for (const char *field : {"BIZONYSZAM", "SZOVEG", "PARTNER", "OSSZEG"})
        d.SetFieldWidth(QString::fromLatin1(field), second ? 22 : 11);
}

// The writer of layoutSavedWholeWhileAnotherProgramReads, run as a process of its own: the two
// layouts saved by turns into `file`, `rounds` times.
int writeLayouts(const QString &file, int rounds)
{
    TListDesign d;
    TParametersGroupMenu params(file);
    params.OnBeforeSave = [&] { d.WriteFormat(params); };
    for (int i = 0; i < rounds; ++i) {
        setLayout(d, i % 2 == 1);
        if (!params.RunGroupAction(QStringLiteral("Közös"), TParametersGroupMenu::ActionModify, false) || !params.LastWriteOk())
            return 2;
    }
    return 0;
}

QStringList captions(const TListaFormatum &f)
{
    QStringList out;
    for (const TListaOszlop &c : f.Columns) out << c.Caption;
    return out;
}
} // namespace

class TestListDesign : public QObject {
    Q_OBJECT
private slots:
    void definitionIsRead();
    void showHideMoveAndModify();
    void widthLabel_data();
    void widthLabel();
    void layoutRoundTripByFieldNumber();
    void savedLayoutHeldToTheLimits_data();
    void savedLayoutHeldToTheLimits();
    void layoutSavedWholeWhileAnotherProgramReads();

private:
    QTemporaryDir m_dir;
};

void TestListDesign::definitionIsRead()
{
    TListaFormatum format;
    TListDesign d;
    d.SetListFormat(&format);
    d.LoadDefinition(kDefinition);
    QCOMPARE(d.Definition().size(), 4);
    QCOMPARE(format.Orientation, 1);
    QCOMPARE(format.ColumnGap, 30);
    QCOMPARE(captions(format), (QStringList{"Bizonylatszám", "A \"szöveg\"", "Összeg"}));
    QCOMPARE(format.Columns[0].TableName, QStringLiteral("Naplo"));
    QCOMPARE(format.Columns[0].FieldName, QStringLiteral("BIZONYSZAM"));
    QCOMPARE(format.Columns[1].Width, 30);   // unreadable width
    QCOMPARE(d.HiddenFields(), QList<int>{2});
    QCOMPARE(d.FieldNoByName(QStringLiteral("partner")), 8);
    QCOMPARE(d.FieldNoByName(QStringLiteral("NINCS")), -1);
    QCOMPARE(d.FieldWidth(QStringLiteral("PARTNER")), 0);  // hidden
}

void TestListDesign::showHideMoveAndModify()
{
    TListDesign d;
    d.LoadDefinition(kDefinition);
    QVERIFY(d.ShowField(QStringLiteral("partner")));
    QCOMPARE(d.VisibleFieldIndex(QStringLiteral("PARTNER")), 3);
    QVERIFY(!d.ShowField(QStringLiteral("PARTNER")));
    QCOMPARE(d.MoveUp(3), 2);
    QCOMPARE(d.MoveUp(0), 0);
    QCOMPARE(d.MoveDown(3), 3);
    d.SwapFieldPosition(QStringLiteral("OSSZEG"), 0);
    QCOMPARE(captions(d.ListFormat()), (QStringList{"Összeg", "A \"szöveg\"", "\"Partner\"", "Bizonylatszám"}));
    d.SwapFieldPosition(QStringLiteral("OSSZEG"), 9);  // outside: nothing
    QCOMPARE(d.VisibleFieldIndex(QStringLiteral("OSSZEG")), 0);

    d.ModifyField(2, QStringLiteral("   "), 300, 0, TListaOszlop::AlignRight);
    const TListaOszlop &c = d.ListFormat().Columns[2];
    QCOMPARE(c.Caption, QStringLiteral("\"Partner\""));
    QCOMPARE(c.Width, 200);
    QCOMPARE(c.Line, 1);
    QCOMPARE(c.Align, quint8(TListaOszlop::AlignRight));

    QVERIFY(d.HideField(QStringLiteral("OSSZEG")));
    QCOMPARE(d.HiddenFields(), QList<int>{3});
    QCOMPARE(d.RemoveField(2), 1);            // the last was taken: the one before is selected
    QCOMPARE(d.AddField(0), 0);
    QCOMPARE(d.AddField(0), -1);
    QCOMPARE(d.ListFormat().Columns.size(), 4);
}

void TestListDesign::widthLabel_data()
{
    QTest::addColumn<QStringList>("columns");  // width:line
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("label");
    QTest::newRow("two rows") << QStringList{"40:1", "30:1", "80:2"} << 0 << "80mm. / 210mm.";
    QTest::newRow("first row widest") << QStringList{"40:1", "30:1", "60:2"} << 1 << "73mm. / 297mm.";
    QTest::newRow("line outside 1..9") << QStringList{"40:10", "20:1"} << 0 << "20mm. / 210mm.";
}

void TestListDesign::widthLabel()
{
    QFETCH(QStringList, columns);
    QFETCH(int, orientation);
    QFETCH(QString, label);
    TListDesign d;
    QStringList def;
    for (const QString &c : columns)
        def << QStringLiteral(R"(FIELDNO="1" FIELD="F" CAPTION="C" WIDTH="%1" ALIGN="0" LINE="%2" VISIBLE="1")")
                   .arg(c.section(u':', 0, 0), c.section(u':', 1, 1));
    d.LoadDefinition(def);
    d.SetOrientation(orientation);
    QCOMPARE(d.WidthLabel(), label);
}

void TestListDesign::layoutRoundTripByFieldNumber()
{
    const QString file = m_dir.filePath(QStringLiteral("FormNaplo.ini"));
    TListDesign d;
    d.LoadDefinition(kDefinition);
    TParametersGroupMenu params(file);
    params.OnBeforeSave = [&] { d.WriteFormat(params); };
    params.OnAfterLoad = [&] { d.ReadFormat(params); };

    d.ShowField(QStringLiteral("PARTNER"));
    params.SaveAsNew(QStringLiteral("Teljes"), false);
    params.SaveAsNew(QStringLiteral("Partnerrel"), false);
    d.HideField(QStringLiteral("PARTNER"));
    d.MoveDown(0);   // SZOVEG, BIZONYSZAM, OSSZEG
    params.RunGroupAction(QStringLiteral("Teljes"), TParametersGroupMenu::ActionModify, false);
    const IniFile ini(file);
    const QString group = QStringLiteral("Teljes");
    QCOMPARE(ini.readString(group, QStringLiteral("SORSZAM7")), QStringLiteral("0"));
    QCOMPARE(ini.readString(group, QStringLiteral("SORSZAM3")), QStringLiteral("1"));
    QCOMPARE(ini.readString(group, QStringLiteral("SORSZAM9")), QStringLiteral("2"));
    QVERIFY(!ini.valueExists(group, QStringLiteral("LINE8")));   // hidden since the previous save

    // Loaded into a definition that has gained a visible column: that column is hidden.
    QStringList grown = kDefinition;
    grown << QStringLiteral(R"(FIELDNO="10" FIELD="UJ" CAPTION="Új" VISIBLE="1")");
    TListDesign other;
    other.LoadDefinition(grown);
    TParametersGroupMenu reader(file);
    reader.OnAfterLoad = [&] { other.ReadFormat(reader); };
    QVERIFY(reader.RunGroupAction(QStringLiteral("Teljes"), TParametersGroupMenu::ActionLoad, false));
    QCOMPARE(captions(other.ListFormat()), (QStringList{"A \"szöveg\"", "Bizonylatszám", "Összeg"}));
    QCOMPARE(other.HiddenFields(), (QList<int>{2, 4}));
    QCOMPARE(other.ListFormat().Orientation, 1);
    QVERIFY(reader.RunGroupAction(QStringLiteral("Partnerrel"), TParametersGroupMenu::ActionLoad, false));
    QCOMPARE(other.ListFormat().Columns.last().Caption, QStringLiteral("\"Partner\""));
}

// A saved layout is read with the limits the designer's own edits keep (rows 1-5, widths
// 5-200 mm): a hostile file cannot make millions of template rows nor overflow a width.
void TestListDesign::savedLayoutHeldToTheLimits_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("expectedLine");
    QTest::addColumn<int>("expectedWidth");
    QTest::newRow("huge") << "10000000" << "2147483647" << 5 << 200;
    QTest::newRow("below") << "-3" << "1" << 1 << 5;
    QTest::newRow("past int") << "99999999999" << "-2147483648" << 1 << 5;   // unreadable line: the definition's 1
    QTest::newRow("inside") << "4" << "150" << 4 << 150;
}

void TestListDesign::savedLayoutHeldToTheLimits()
{
    QFETCH(QString, line);
    QFETCH(QString, width);
    QFETCH(int, expectedLine);
    QFETCH(int, expectedWidth);
    const QString file = m_dir.filePath(QStringLiteral("FormHostile%1.ini").arg(QTest::currentDataTag()));
    IniFile ini;
    const QString group = QStringLiteral("Kézi");
    ini.writeString(group, QStringLiteral("LINE3"), line);
    ini.writeString(group, QStringLiteral("WIDTH3"), width);
    QVERIFY(ini.saveAs(file));
    TListDesign d;
    d.LoadDefinition(kDefinition);
    TParametersGroupMenu reader(file);
    reader.OnAfterLoad = [&] { d.ReadFormat(reader); };
    QVERIFY(reader.RunGroupAction(group, TParametersGroupMenu::ActionLoad, false));
    QCOMPARE(d.ListFormat().Columns.size(), 1);
    QCOMPARE(d.ListFormat().Columns[0].Line, expectedLine);
    QCOMPARE(d.ListFormat().Columns[0].Width, expectedWidth);
}

// Another program saves a layout while this one loads it, hundreds of times: each load finds
// one of the two layouts whole. Cleared first and then written key by key (each key a write of
// the file of its own), a load found the group empty or half written in some of the rounds.
void TestListDesign::layoutSavedWholeWhileAnotherProgramReads()
{
    const QString file = m_dir.filePath(QStringLiteral("FormKozos.ini"));
    {
        TListDesign first;
        setLayout(first, false);
        TParametersGroupMenu params(file);
        params.OnBeforeSave = [&] { first.WriteFormat(params); };
        QVERIFY(!params.SaveAsNew(QStringLiteral("Közös"), false).isEmpty());
    }
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MV_LAYOUT_WRITER"), file);
    writer.setProcessEnvironment(env);
    writer.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(writer.waitForStarted());
    // Each layout as its columns and widths: the first without the partner, 11 mm, the second
    // with it, 22 mm.
    const QString whole[] = {QStringLiteral("3:11 7:11 9:11 /1"), QStringLiteral("3:22 7:22 9:22 8:22 /1")};
    int loads = 0, mixed = 0;
    QString firstMix;
    while (writer.state() != QProcess::NotRunning || loads == 0) {
        TListDesign d;
        d.LoadDefinition(kDefinition);
        TParametersGroupMenu reader(file);
        reader.OnAfterLoad = [&] { d.ReadFormat(reader); };
        QVERIFY(reader.RunGroupAction(QStringLiteral("Közös"), TParametersGroupMenu::ActionLoad, false));
        QStringList seen;
        for (const TListaOszlop &c : d.ListFormat().Columns) seen << QStringLiteral("%1:%2").arg(c.FieldNo).arg(c.Width);
        const QString got = seen.join(u' ') + QStringLiteral(" /") + QString::number(d.ListFormat().Orientation);
        if (got != whole[0] && got != whole[1]) {
            if (firstMix.isEmpty()) firstMix = got;
            ++mixed;
        }
        ++loads;
        writer.waitForFinished(0);
    }
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    QVERIFY2(loads >= 20, qPrintable(QString::number(loads)));
    QVERIFY2(mixed == 0, qPrintable(QStringLiteral("%1 of %2 loads mixed, first: %3").arg(mixed).arg(loads).arg(firstMix)));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("MV_LAYOUT_WRITER"))
        return writeLayouts(qEnvironmentVariable("MV_LAYOUT_WRITER"), 300);
    QCoreApplication app(argc, argv);
    TestListDesign test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_listdesign.moc"
