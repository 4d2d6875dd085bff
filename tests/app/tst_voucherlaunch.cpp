// The main window's voucher launchers: "Könyvelés" in the menu asks for the year and journal,
// and a sibling program's show macro opens the voucher it names by document number for a
// change, then brings the caller's window forward; an unknown document opens nothing.
#include "app/keldormain.h"
#include "quietwindow.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "shell/settings.h"
#include "shell/ui/ddemessageview.h"
#include "cashvoucher.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "vouchers/bizonylatcdlg.h"
#include "vouchers/entrydialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtTest>

class TestVoucherLaunch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void menuAsksForTheJournal()
    {
        CompanyFixture f;
        TKeldorMain w(quietWindow());
        w.show();
        QVERIFY(w.runStartup());
        SetupData().AutoUjTetel = true;
        QAction *entry = w.menuItem(QStringLiteral("KLS_Konyveles"));
        QVERIFY(entry && entry->isEnabled());
        auto prompt = rejectModal<TPreBizonylatDlg>();
        entry->trigger();
        QVERIFY(prompt.seen());
        QCOMPARE(DGear()->database().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej")).toInt(), 0);
    }

    void showMacroOpensTheVoucherOfItsDocument()
    {
        CompanyFixture f;
        const TKeldorMain::Options options = cashDeskWindow(f);
        TKeldorMain w(options);
        w.show();
        QVERIFY(w.runStartup());
        QVERIFY(storeCashVoucher(*DGear()));
        QLocalSocket client;
        client.connectToServer(options.macroServerName);
        QVERIFY(client.waitForConnected(5000));
        const auto raised = [&w] {
            return w.macroLogView() && w.macroLogView()->lines().contains(QStringLiteral("Ablak előtérbe hozása: 1a"));
        };

        // An unknown document opens nothing and raises nothing (the one raise below is the
        // second macro's).
        client.write("OSTERLIN SHOW BIZONYLAT EV=\"2004\" NAPLOJEL=\"P\" BIZSZAM=\"DOC-9\" WINDOWHANDLE=\"1A\"\n");

        int mode = -1;
        QString number;
        auto edit = answerModal<TBizonylat_C_Dlg>([&](TBizonylat_C_Dlg *dlg) {
            mode = dlg->Mode();
            number = dlg->BizonylatSzamView->text();
        });
        client.write("osterlin show bizonylat ev=\"2004\" naplojel=\"p\" bizszam=\"doc-1\" windowhandle=\"1A\"\n");
        QTRY_VERIFY(edit.seen());
        QCOMPARE(mode, 1);
        QCOMPARE(number, QStringLiteral("P-0001"));
        QTRY_VERIFY(raised());
        QCOMPARE(w.macroLogView()->lines().filter(QStringLiteral("előtérbe")).size(), 1);
        QVERIFY(w.macroLogView()->lines().join(u'\n').contains(QStringLiteral("DOC-9")));
    }
};

QTEST_MAIN(TestVoucherLaunch)
#include "tst_voucherlaunch.moc"
