// A list kind run from the program: its pages shown in the print preview with the preview's
// saved-list index of the kind, and a run that cannot be made said so instead of a preview.
#include "reports/listlauncher.h"
#include "reports/listkinds.h"
#include "printing/previewform.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "reportfixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace reports;

class TestListLauncher : public QObject {
    Q_OBJECT

private slots:
    void previewShowsThePages()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K1"}, {"SZOVEG", "Első munka"}}));
        QString label;
        QString page;
        ModalAnswer answer = answerModal<TPreviewForm>([&](TPreviewForm *preview) {
            label = preview->PageLabel();
            page = preview->PagePreview().Picture().dump().join(u'\n');
            preview->reject();
        });
        RunList(KindCostBearers, nullptr);
        QVERIFY(answer.seen());
        QVERIFY2(label.contains(u'1'), qPrintable(label));
        for (const char *text : {"\"Költségviselők\"", "\"1/1. lap\"", "\"Első munka\"", "\"Költségviselők száma összesen:\""})
            QVERIFY2(page.contains(QString::fromUtf8(text)), qPrintable(page));
        QVERIFY(f.seam.messages.isEmpty());
    }

    // The templates missing from the program folder: the reason, and no preview.
    void missingTemplateIsTold()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(QDir(f.root.filePath(QStringLiteral("Listak"))).removeRecursively());
        RunList(KindCostBearers, nullptr);
        QCOMPARE(f.seam.messages.size(), 1);
        QVERIFY2(f.seam.messages[0].text.contains(QStringLiteral("Koltsegviselok.txt")), qPrintable(f.seam.messages[0].text));
    }

    // The window the list was asked from takes no input while the run goes on, and takes it
    // again afterwards.
    void ownerDisabledDuringItsRun()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K1"}}));
        QWidget owner;
        owner.show();
        bool enabledDuringRun = true;
        bool looked = false;
        QTimer::singleShot(0, [&] {
            looked = true;
            enabledDuringRun = owner.isEnabled();
        });
        ModalAnswer answer = answerModal<TPreviewForm>([](TPreviewForm *preview) { preview->reject(); });
        RunList(KindCostBearers, &owner);
        QVERIFY(answer.seen());
        QVERIFY(looked);
        QVERIFY(!enabledDuringRun);
        QVERIFY(owner.isEnabled());
    }

    // A template fault is told with the catalogue's messages: a position number that cannot be
    // read as 7001 (no preview), a variable that nothing fills as 7031 once, however often it
    // stands in the pages.
    void templateFaultsTold_data()
    {
        QTest::addColumn<QStringList>("detail");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("previewed");
        QTest::newRow("position") << QStringList{"text=40;#YPOS#;Left;#KTSGVISELO#", "#YPOS#=+négy"} << 7001
                                  << "Hibás pozíció a sablonban: #YPOS#=+négy" << false;
        QTest::newRow("variable") << QStringList{"text=40;#YPOS#;Left;#KTSGVISELO# #NINCSILYEN#", "#YPOS#=+40"} << 7031
                                  << "#NINCSILYEN#" << true;
    }
    void templateFaultsTold()
    {
        QFETCH(QStringList, detail);
        QFETCH(int, message);
        QFETCH(QString, text);
        QFETCH(bool, previewed);
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K1"}}));
        QVERIFY(addRow(f.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K2"}}));
        QFile file(f.root.filePath(QStringLiteral("Listak/Koltsegviselok.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((QStringList{"#DETAILBAND#"} + detail + QStringList{"#/DETAILBAND#"}).join(u'\n').toUtf8());
        file.close();
        std::optional<ModalAnswer> answer;
        if (previewed) answer.emplace(answerModal<TPreviewForm>([](TPreviewForm *preview) { preview->reject(); }));
        RunList(KindCostBearers, nullptr);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        QVERIFY2(f.seam.messages[0].text.endsWith(text), qPrintable(f.seam.messages[0].text));
        if (answer) QVERIFY(answer->seen());
    }
};

QTEST_MAIN(TestListLauncher)
#include "tst_listlauncher.moc"
