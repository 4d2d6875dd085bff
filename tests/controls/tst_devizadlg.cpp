#include "controls/dateedit.h"
#include "controls/devizadlg.h"
#include "controls/maskededit.h"
#include "controls/variantedit.h"
#include "platform/interaction.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/settings.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "modaldialog.h"

#include "showactive.h"

namespace {
Money money(const char *text)
{
    Money m;
    if (!Money::parse(QString::fromLatin1(text), &m)) qFatal("bad money literal %s", text);
    return m;
}

TDevizaRecord euro()
{
    TDevizaRecord r;
    r.DEVIZANEM = QStringLiteral("EUR");
    r.DEVIZANEV = QStringLiteral("Euró");
    r.MENNYISEG = 1;
    r.VETELI = money("385.5");
    r.ELADASI = money("392.75");
    r.MNB = money("389.1234");
    r.ERTEKELESI = money("389.1234");
    r.DATUM = QDate(2004, 5, 6);
    return r;
}

} // namespace

class TestDevizaDlg : public QObject {
    Q_OBJECT
private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rateKind");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("question");
        QTest::newRow("good") << "" << int(rkNone) << 0 << int(TDevizaField::None) << false;
        QTest::newRow("blank code") << "code" << int(rkNone) << 1301 << int(TDevizaField::Code) << false;
        QTest::newRow("blank name") << "name" << int(rkNone) << 1302 << int(TDevizaField::Name) << false;
        QTest::newRow("no quantity") << "quantity" << int(rkNone) << 1303 << int(TDevizaField::Quantity) << false;
        QTest::newRow("all rates 0") << "rates" << int(rkNone) << 1304 << int(TDevizaField::Buying) << false;
        QTest::newRow("valuation before MNB") << "mnb valuation" << int(rkNone) << 1306 << int(TDevizaField::Valuation) << false;
        QTest::newRow("MNB") << "mnb" << int(rkNone) << 1307 << int(TDevizaField::Middle) << false;
        QTest::newRow("selling left at 1") << "selling1" << int(rkBuySell) << 1313 << int(TDevizaField::Buying) << true;
        QTest::newRow("selling 1 not needed") << "selling1" << int(rkMiddle) << 0 << int(TDevizaField::None) << false;
        QTest::newRow("MNB left at 1") << "mnb1" << int(rkMiddle) << 1313 << int(TDevizaField::Middle) << true;
        QTest::newRow("valuation left at 1") << "valuation1" << int(rkValuation) << 1313 << int(TDevizaField::Valuation) << true;
        QTest::newRow("no kind, no warning") << "mnb1" << int(rkNone) << 0 << int(TDevizaField::None) << false;
    }
    void checks()
    {
        QFETCH(QString, change);
        QFETCH(int, rateKind);
        QFETCH(int, message);
        QFETCH(int, field);
        QFETCH(bool, question);
        TDevizaRecord r = euro();
        if (change.contains(u"code")) r.DEVIZANEM = QStringLiteral("  ");
        if (change.contains(u"name")) r.DEVIZANEV.clear();
        if (change.contains(u"quantity")) r.MENNYISEG = 0;
        if (change.contains(u"rates")) r.VETELI = r.ELADASI = r.MNB = r.ERTEKELESI = Money();
        if (change.contains(u"mnb") && !change.contains(u"mnb1")) r.MNB = Money();
        if (change.contains(u"valuation") && !change.contains(u"valuation1")) r.ERTEKELESI = Money();
        if (change.contains(u"selling1")) r.ELADASI = money("1");
        if (change.contains(u"mnb1")) r.MNB = money("1");
        if (change.contains(u"valuation1")) r.ERTEKELESI = money("1");
        const TDevizaCheck c = CheckDevizaRecord(r, rateKind);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.field), field);
        QCOMPARE(c.question, question);
    }

    // ---- the dialog ----

    void newRecordByKeys()
    {
        AppContextScope scope;
        SetupData().DuplaTizedes = true;
        mv::ScriptedInteraction seam;
        TDevizaRecord r;
        TDevizaDlg dlg(r, dmNew, rkNone);
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.DevizaNemView->hasFocus());
        QCOMPARE(dlg.VeteliArfView->Mask(), QStringLiteral("999.999.999,9999"));
        QTest::keyClicks(dlg.DevizaNemView, QStringLiteral("chfx"));
        QCOMPARE(dlg.DevizaNemView->text(), QStringLiteral("CHF"));
        QTest::keyClick(dlg.DevizaNemView, Qt::Key_Return);
        QVERIFY(dlg.DevizaNevView->hasFocus());
        QTest::keyClicks(dlg.DevizaNevView, QStringLiteral("Svajci frank"));
        QTest::keyClick(dlg.DevizaNevView, Qt::Key_Down);
        QVERIFY(dlg.MennyisegView->hasFocus());
        QTest::keyClicks(dlg.MennyisegView, QStringLiteral("-100"));
        QTest::keyClick(dlg.MennyisegView, Qt::Key_Return);
        for (TMaskedEdit *e : {dlg.VeteliArfView, dlg.EladasiArfView, dlg.MNBArfView, dlg.ErtekelesiArfView}) {
            QVERIFY(e->hasFocus());
            QTest::keyClicks(e, QStringLiteral("250,5"));
            QTest::keyClick(e, Qt::Key_Return);
        }
        QVERIFY(dlg.DatumView->hasFocus());
        QTest::keyClick(dlg.DatumView, Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(dlg.DatumView->AsDate(), QDate::currentDate());
        QVERIFY(dlg.DatumView->hasFocus());
        QTest::keyClick(dlg.DatumView, Qt::Key_Up);
        QVERIFY(dlg.ErtekelesiArfView->hasFocus());
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(seam.messages.size(), 0);
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));
        QCOMPARE(r.DEVIZANEM, QStringLiteral("CHF"));
        QCOMPARE(r.DEVIZANEV, QStringLiteral("Svajci frank"));
        QCOMPARE(r.MENNYISEG, 100);
        QCOMPARE(r.MNB, money("250.5"));
        QCOMPARE(r.DATUM, QDate::currentDate());
    }

    void firstFailingCheckKeepsTheDialogOpen()
    {
        AppContextScope scope;
        mv::ScriptedInteraction seam;
        TDevizaRecord r = euro();
        r.VETELI = r.ELADASI = r.MNB = r.ERTEKELESI = Money();
        TDevizaDlg dlg(r, dmEdit, rkNone);
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.DevizaNemView->isReadOnly());
        QVERIFY(dlg.DevizaNevView->hasFocus());
        QCOMPARE(dlg.VeteliArfView->Mask(), QStringLiteral("999.999.999.999,99"));
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(seam.messageNumbers(), QList<int>{1304});
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.ModalResult(), 0);
        QVERIFY(dlg.VeteliArfView->hasFocus());
    }

    void rateOnlyWarnsAboutADefaultRate()
    {
        AppContextScope scope;
        mv::ScriptedInteraction seam;
        TDevizaRecord r = euro();
        r.MNB = money("1");
        TDevizaDlg dlg(r, dmRateOnly, rkMiddle);
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.MNBArfView->hasFocus());
        QVERIFY(dlg.DevizaNevView->isReadOnly());
        QVERIFY(dlg.MennyisegView->isReadOnly());
        seam.messageAnswers.enqueue(mv::mrNo);
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(seam.messageNumbers(), QList<int>{1313});
        QVERIFY(seam.messages[0].text.contains(QStringLiteral("(Közép (MNB) árfolyam)")));
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.MNBArfView->hasFocus());
        seam.messageAnswers.enqueue(mv::mrYes);
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));
    }

    // The rate prompt opened in the middle of typing a voucher: the digits, Enter and PgDn typed
    // ahead for the next date go nowhere (the rates keep 1,00 and the dialog stays open); keys
    // typed once the guard is over fill the rate as usual. The latest stored rate stands beside
    // the fields for information, the fields keep 1,00.
    void ratePromptDropsKeysTypedAhead()
    {
        AppContextScope scope;
        SetupData().DuplaTizedes = false;
        mv::ScriptedInteraction seam;
        TDevizaRecord r = euro();
        r.VETELI = r.ELADASI = r.MNB = r.ERTEKELESI = money("1");
        r.DATUM = QDate(2026, 6, 12);
        const TDevizaRecord latest = euro();
        TDevizaDlg dlg(r, dmRateOnly, rkBuySell);
        dlg.ShowLatestRate(&latest);
        dlg.GuardTypeAhead(60000);
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.VeteliArfView->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("202611"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("121"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QVERIFY(dlg.isVisible());
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(dlg.VeteliArfView->GetAsCurrency(), money("1"));
        QCOMPARE(dlg.EladasiArfView->GetAsCurrency(), money("1"));
        // 385.5, 392.75, 389.1234 shown with two decimals (DuplaTizedes off), the fraction cut.
        QCOMPARE(dlg.LatestRateCaption->text(), QStringLiteral("Utolsó rögzített árfolyam (2004.05.06.) :"));
        QCOMPARE(dlg.LatestVeteliView->text(), QStringLiteral("385,50"));
        QCOMPARE(dlg.LatestEladasiView->text(), QStringLiteral("392,75"));
        QCOMPARE(dlg.LatestMNBView->text(), QStringLiteral("389,12"));

        dlg.EndTypeAhead();   // the guard's time is up
        QVERIFY(dlg.VeteliArfView->hasFocus());
        QTest::keyClicks(dlg.VeteliArfView, QStringLiteral("390"));
        QTest::keyClick(dlg.VeteliArfView, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("395"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(dlg.ModalResult(), int(mv::mrOk));
        QCOMPARE(r.VETELI, money("390"));
        QCOMPARE(r.ELADASI, money("395"));
    }

    // A currency with no stored rate says so beside the fields.
    void ratePromptWithoutAStoredRate()
    {
        AppContextScope scope;
        TDevizaRecord r = euro();
        TDevizaDlg dlg(r, dmRateOnly, rkMiddle);
        dlg.ShowLatestRate(nullptr);
        QCOMPARE(dlg.LatestRateCaption->text(), QStringLiteral("Nincs korábban rögzített árfolyam."));
        QVERIFY(!dlg.LatestMNBView->isVisibleTo(&dlg));
    }

    void viewModeClosesWithoutChecks()
    {
        AppContextScope scope;
        mv::ScriptedInteraction seam;
        TDevizaRecord r;                       // would fail every check
        r.DEVIZANEM.clear();
        const TDevizaRecord before = r;
        TDevizaDlg dlg(r, dmView, rkNone);
        QVERIFY(showActive(dlg));
        QVERIFY(dlg.BTN_Exit->hasFocus());
        QVERIFY(!dlg.RateGroup->isEnabled());
        QVERIFY(dlg.ViewIndicator->isVisible());
        dlg.BTN_Store->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(dlg.BTN_Exit->hasFocus());     // the exit button takes the focus back
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(seam.messages.size(), 0);
        QCOMPARE(dlg.ModalResult(), int(mv::mrCancel));
        QCOMPARE(r, before);
    }

    void invalidDateStopsTheStore()
    {
        AppContextScope scope;
        mv::ScriptedInteraction seam;
        TDevizaRecord r = euro();
        TDevizaDlg dlg(r, dmEdit, rkNone);
        QVERIFY(showActive(dlg));
        dlg.DatumView->setFocus(Qt::TabFocusReason);
        dlg.DatumView->setCursorPosition(5);
        QTest::keyClicks(dlg.DatumView, QStringLiteral("0230"));
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].text, QStringLiteral("Hibás dátumot adott meg!"));
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.DatumView->hasFocus());
        QCOMPARE(r.DATUM, QDate(2004, 5, 6));
    }

    void launcher()
    {
        AppContextScope scope;
        SetupData().DuplaTizedes = true;       // rates with four decimals come back unchanged
        TDevizaRecord r = euro();
        {
            const ModalAnswer answer = answerModal<TDevizaDlg>([](TDevizaDlg *dlg) { dlg->BTN_Exit->click(); });
            QCOMPARE(RunDevizaDlg(r, dmEdit, rkNone), int(mv::mrCancel));
        }
        const ModalAnswer answer = answerModal<TDevizaDlg>([](TDevizaDlg *dlg) { dlg->BTN_Store->click(); });
        QCOMPARE(RunDevizaDlg(r, dmEdit, rkNone), int(mv::mrOk));
        QCOMPARE(r, euro());
    }
};

QTEST_MAIN(TestDevizaDlg)
#include "tst_devizadlg.moc"
