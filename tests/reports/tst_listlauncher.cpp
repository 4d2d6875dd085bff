// A list kind run from the program: its pages shown in the print preview with the preview's
// saved-list index of the kind, and a run that cannot be made said so instead of a preview.
#include "reports/listlauncher.h"
#include "reports/listkinds.h"
#include "printing/previewform.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "reportfixture.h"

#include <QDir>
#include <QtTest>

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
};

QTEST_MAIN(TestListLauncher)
#include "tst_listlauncher.moc"
