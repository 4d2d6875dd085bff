// Every way into a change of vouchers asks the same rights, whatever opens it: the menu's voucher
// entry, the cash-desk program's macros on the real local socket (a voucher shown for change, the
// exchange file taken over), the EU listing's voucher rows and the service check's voucher list.
// Below the level the change needs: 9905 with the level's requirement, no dialog, and the books,
// the exchange file and the import log exactly as before. And an item that needs a company,
// chosen with none open, says so.
#include "app/keldormain.h"
#include "quietwindow.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "periodend/eulistingeditor.h"
#include "service/importlog.h"
#include "service/servicevoucherlist.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "shell/ui/ddemessageview.h"
#include "cashvoucher.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "vouchers/bizonylatcdlg.h"
#include "vouchers/entrydialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {

// One cash-desk receipt of 1,270 Ft for 2025 in the cash-desk program's exchange format.
QByteArray exchangeFileOfOneReceipt()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADATCSERE>\r\n  <PENZTARBIZONYLAT>\r\n"
           "    BIZSZAM=\"PT-1\"\r\n    NAPLOJEL=\"P\"\r\n    VALUTA=\"HUF\"\r\n    DATUM=\"03.04.2025\"\r\n"
           "    BEVET=\"IGEN\"\r\n    OSSZEG1=\"1270\"\r\n  </PENZTARBIZONYLAT>\r\n</ADATCSERE>\r\n";
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The voucher P-0001 of 2004 opened for change from a list's row: an EU listing's voucher list
// or the service check's voucher list. True when it was changed.
bool openFromList(const QString &way, QWidget *parent)
{
    if (way == u"EU listing row") {
        periodend::TEuVoucherRow row;
        row.EV = 2004;
        row.NAPLOJEL = QStringLiteral("P");
        row.BIZONYLATSZAM = QStringLiteral("P-0001");
        periodend::TBevallasBizonylatokForm list({&row}, parent);
        return list.OpenVoucher();
    }
    TServiceVoucherList list(service::TVoucherList{QStringLiteral("Ellenőrzés"), 40, {QStringLiteral("2004\tP\tP-0001\thiba")}}, parent);
    return list.EditListedVoucher();
}

// Closes every modal dialog that shows up, counting them: a refused way in must open none, and
// a wrongly opened one must not hang the test.
struct ModalSweeper {
    int closed = 0;
    QTimer timer;
    ModalSweeper()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++closed;
                d->reject();
            }
        });
        timer.start();
    }
};

} // namespace

class TestRightsWays : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void everyWayAsksTheSameRights_data();
    void everyWayAsksTheSameRights();
    void menuItemWithoutCompanySaysSo_data();
    void menuItemWithoutCompanySaysSo();
};

void TestRightsWays::everyWayAsksTheSameRights_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("level");
    // Each of these ways records or changes vouchers: limited rights (level 1) at least.
    const char *ways[] = {"menu new voucher", "macro SHOW", "macro BIZONYLAT", "macro STORNO", "EU listing row",
                          "service voucher list"};
    for (const char *way : ways)
        for (int level = 0; level <= 3; ++level) QTest::addRow("%s, level %d", way, level) << QString::fromLatin1(way) << level;
}

void TestRightsWays::everyWayAsksTheSameRights()
{
    QFETCH(QString, way);
    QFETCH(int, level);
    const bool allowed = level >= 1;
    CompanyFixture f;
    const TKeldorMain::Options options = cashDeskWindow(f);
    TKeldorMain w(options);
    w.show();
    QVERIFY(w.runStartup());
    CurrentUserName() = QStringLiteral("TESZT");
    QVERIFY(storeCashVoucher(*DGear(), QStringLiteral("TESZT")));
    const QString exchangeFolder = f.root.filePath(QStringLiteral("Csere/"));
    QVERIFY(QDir().mkpath(exchangeFolder));
    SetupData().PenztarDir = exchangeFolder;
    const QString exchangePath = exchangeFolder + QStringLiteral("Feladas.xml");
    const bool imports = way == u"macro BIZONYLAT" || way == u"macro STORNO";
    if (imports) {
        QFile file(exchangePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(exchangeFileOfOneReceipt());
    }
    const QString logPath = service::ImportLogFileName(DGear()->CompanyPath());
    const QByteArray logBefore = fileBytes(logPath);
    const QByteArray exchangeBefore = fileBytes(exchangePath);
    const auto books = [] {
        return DGear()->database()
                   .scalar(QStringLiteral("SELECT group_concat(EV||'|'||NAPLOJEL||'|'||BIZONYSZAM||'|'||STORNO||'|'||LASTUSER, ';')"
                                          " FROM (SELECT * FROM main.BizonylatFej ORDER BY EV, NAPLOJEL, BIZONYSZAM)"))
                   .toString()
               + u'#' + DGear()->database().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatTetelek")).toString();
    };
    const QString before = books();
    UserRightsLevel() = level;

    QLocalSocket client;
    const auto send = [&](const QByteArray &macro) {
        if (client.state() != QLocalSocket::ConnectedState) {
            client.connectToServer(options.macroServerName);
            QVERIFY(client.waitForConnected(5000));
        }
        client.write(macro + '\n');
        client.flush();
    };
    const QByteArray importMacro = way == u"macro STORNO" ? "OSTERLIN STORNO" : "OSTERLIN BIZONYLAT";

    if (allowed) {
        if (way == u"menu new voucher") {
            auto prompt = rejectModal<TPreBizonylatDlg>();
            w.menuItem(QStringLiteral("KLS_Konyveles"))->trigger();
            QVERIFY(prompt.seen());
        } else if (imports) {
            send(importMacro);
            // The receipt came over as the journal's next voucher and the file went to the archive.
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(exchangePath), 10000);
            QTRY_VERIFY(books().contains(QStringLiteral("2025|P|")));
        } else {
            int mode = -1;
            auto edit = answerModal<TBizonylat_C_Dlg>([&](TBizonylat_C_Dlg *dlg) { mode = dlg->Mode(); });
            if (way == u"macro SHOW") {
                send("OSTERLIN SHOW BIZONYLAT EV=\"2004\" NAPLOJEL=\"P\" BIZSZAM=\"DOC-1\"");
                QTRY_VERIFY(edit.seen());
            } else {
                openFromList(way, &w);
            }
            QVERIFY(edit.seen());
            QCOMPARE(mode, 1);
            QCOMPARE(books(), before);   // left with Esc
        }
        QVERIFY(!f.seam.messageNumbers().contains(9905));
        return;
    }

    ModalSweeper sweeper;
    if (way == u"menu new voucher") {
        w.menuItem(QStringLiteral("KLS_Konyveles"))->trigger();
    } else if (imports) {
        send(importMacro);
        QTRY_VERIFY(!f.seam.messages.isEmpty());
    } else if (way == u"macro SHOW") {
        send("OSTERLIN SHOW BIZONYLAT EV=\"2004\" NAPLOJEL=\"P\" BIZSZAM=\"DOC-1\"");
        QTRY_VERIFY(!f.seam.messages.isEmpty() || sweeper.closed > 0);
    } else {
        QVERIFY(!openFromList(way, &w));
    }
    QCoreApplication::processEvents();
    QCOMPARE(sweeper.closed, 0);
    QVERIFY(!f.seam.messages.isEmpty());
    for (const mv::MessageRequest &m : f.seam.messages) {
        QCOMPARE(m.number, 9905);
        QVERIFY2(m.text.endsWith(QStringLiteral("( Legalább \"Korlátozott jog\" szükséges! )")), qPrintable(m.text));
    }
    QCOMPARE(books(), before);
    QCOMPARE(fileBytes(exchangePath), exchangeBefore);
    QCOMPARE(fileBytes(logPath), logBefore);
}

// With no company open (its folder gone, a failed switch), an item that works on the company's
// data says so by number, naming the item, instead of doing nothing.
void TestRightsWays::menuItemWithoutCompanySaysSo_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::newRow("voucher entry") << "KLS_Konyveles" << "Könyvelés";
    QTest::newRow("partner register") << "KLS_Partnerek" << "Partnerek";
    QTest::newRow("service") << "KLS_Szerviz" << "Szerviz";
}

void TestRightsWays::menuItemWithoutCompanySaysSo()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    CompanyFixture f;
    TKeldorMain w(quietWindow());
    w.show();
    QVERIFY(w.runStartup());
    DGear()->CloseCompany();
    ModalSweeper sweeper;
    QAction *action = w.menuItem(item);
    QVERIFY(action && action->isEnabled());
    action->trigger();
    QCOMPARE(sweeper.closed, 0);
    QCOMPARE(f.seam.messageNumbers(), QList<int>{8104});
    QVERIFY2(f.seam.messages.first().text.endsWith(u'(' + caption + u')'), qPrintable(f.seam.messages.first().text));
}

QTEST_MAIN(TestRightsWays)
#include "tst_rightsways.moc"
