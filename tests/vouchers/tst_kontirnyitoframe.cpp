// The four-block posting panel of the opening general and closing vouchers without its
// dialog, driven by keys through a small host: a block typed into its line (a foreign line
// converted at its own rate), the account fields' key filter and name line, scrolling with
// Down past the fourth block, the line check's focus on the faulty field of a line scrolled
// into view, clone and clear, PgUp/PgDn handed to the host, view mode.
#include "../masterdata/registerfixture.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "voucherfixture.h"
#include "vouchers/kontirnyitoframe.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace vouchers;

namespace {

struct Host : TKontirFrameDialogHost {
    TNaploRecord journal;
    int previousPanel = 0, stores = 0;
    int VoucherYear() const override { return 2004; }
    TNaploRecord JournalRecord() const override { return journal; }
    TDevizaRecord CurrencyRecord() const override { return TDevizaRecord(); }
    QDate VoucherDate() const override { return QDate(2004, 1, 1); }
    void FocusPreviousPanel() override { ++previousPanel; }
    void StoreVoucher() override { ++stores; }
};

QWidget *focused() { return QApplication::focusWidget(); }

// A window holding the panel over a buffer of the opening journal "NY".
struct Panel {
    Host host;
    TKontirBuffer buffer;
    QWidget window;
    TFrame_Kontir_NyitoV *frame = nullptr;

    explicit Panel(int mode, const QList<TBizonylatTetelRecord> &lines = {})
    {
        ReadJournalRecord(2004, QStringLiteral("NY"), host.journal);
        for (const TBizonylatTetelRecord &l : lines) buffer.Add(l);
        frame = new TFrame_Kontir_NyitoV(&host, &buffer, mode, &window);
        (new QVBoxLayout(&window))->addWidget(frame);
        frame->Initialize();
    }
    bool show()
    {
        if (!showActive(window)) return false;
        frame->EnterFrame();
        return focused() == frame->block(1).Osszeg;
    }
    const TFrame_Kontir_NyitoV::Block &block(int n) const { return frame->block(n); }
};

void enterTo(QWidget *target)
{
    for (int i = 0; i < 12 && focused() != target; ++i) press(focused(), Qt::Key_Return);
    QCOMPARE(focused(), target);
}

TBizonylatTetelRecord used(const QString &debit, const QString &credit, qint64 forint, const QString &text = QString())
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.DEVIZAOSSZ = l.DEVIZAOSZ2 = l.FORINTOSSZ;
    l.SZOVEG = text;
    return l;
}

} // namespace

class TestKontirNyitoFrame : public QObject {
    Q_OBJECT
private slots:
    // Block 1 typed by keys: letters in the debit swallowed, the name line of a known and an
    // unknown account, the partner, Enter from the site to block 2; the line holds what was
    // typed with the voucher's year and journal and "HUF" in step.
    void blockTypedIntoLine()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        Panel p(2);
        QCOMPARE(p.buffer.Count(), 4);
        QVERIFY(p.show());
        typeText(p.block(1).Osszeg, QStringLiteral("1500"));
        enterTo(p.block(1).Tartozik);
        typeText(p.block(1).Tartozik, QStringLiteral("a3x84"));
        QCOMPARE(p.block(1).Tartozik->text(), QStringLiteral("384"));
        QVERIFY(p.frame->SzamlaNevView->text().startsWith(QStringLiteral("384  ")));
        press(focused(), Qt::Key_Return);
        typeText(p.block(1).Kovetel, QStringLiteral("9999"));
        QCOMPARE(p.frame->SzamlaNevView->text(), QStringLiteral("*  9999  *  <-  Ismeretlen számlaszám!"));
        press(focused(), Qt::Key_Backspace);
        press(focused(), Qt::Key_Backspace);
        press(focused(), Qt::Key_Backspace);
        press(focused(), Qt::Key_Backspace);
        typeText(p.block(1).Kovetel, QStringLiteral("491"));
        enterTo(p.block(1).Szoveg);
        typeText(p.block(1).Szoveg, QStringLiteral("Nyitó bank"));
        enterTo(p.block(1).PartnerTelep);
        press(focused(), Qt::Key_Return);
        QCOMPARE(focused(), p.block(2).Osszeg);
        const TBizonylatTetelRecord l = p.buffer.Get(0);
        QCOMPARE(l.FORINTOSSZ, Money::fromInt(1500));
        QCOMPARE(l.DEVIZAOSSZ, Money::fromInt(1500));
        QCOMPARE(l.DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(l.TARTOZIK, QStringLiteral("384"));
        QCOMPARE(l.KOVETEL, QStringLiteral("491"));
        QCOMPARE(l.SZOVEG, QStringLiteral("Nyitó bank"));
        QCOMPARE(int(l.EV), 2004);
        QCOMPARE(l.NAPLOJEL, QStringLiteral("NY"));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
    }

    // With the foreign-trade variant a line typed in the currency view with its own rate gets
    // its forint amount from that rate.
    void foreignLineAtItsOwnRate()
    {
        VoucherFixture f;
        CompanyData().KulkerValtozat = true;
        QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                            "VALUES ('EUR', 'Euro', 1, 2500000, 2500000, 2500000, 2500000, '2004-01-01')"));
        TBizonylatTetelRecord eur = postingLine("384", "491", 0, QStringLiteral("EUR"));
        Panel p(2, {eur});
        QVERIFY(p.show());
        QVERIFY(p.block(1).Deviza->isVisible());
        p.frame->SetCurrencyView(true);
        typeText(p.block(1).Osszeg, QStringLiteral("200"));
        enterTo(p.block(1).Arfolyam);
        typeText(p.block(1).Arfolyam, QStringLiteral("385,5"));
        press(focused(), Qt::Key_Down);
        const TBizonylatTetelRecord l = p.buffer.Get(0);
        QCOMPARE(l.DEVIZAOSSZ, Money::fromInt(200));
        QCOMPARE(l.ARFOLYAM, Money::fromUnits(3855000));
        QCOMPARE(l.FORINTOSSZ, Money::fromInt(77100));
        QCOMPARE(l.DEVIZANEM2, QStringLiteral("EUR"));
    }

    // Down on the fourth block appends nothing below an empty last line, one line below a used
    // one; Up from an amount scrolls back.
    void scrollingAppendsBelowUsedLineOnly()
    {
        VoucherFixture f;
        Panel p(2, {used("384", "491", 10), used("311", "491", 20), used("491", "454", 30)});
        QVERIFY(p.show());
        for (int i = 0; i < 3; ++i) press(focused(), Qt::Key_Down);
        QCOMPARE(focused(), p.block(4).Osszeg);
        press(focused(), Qt::Key_Down);
        QCOMPARE(p.buffer.Count(), 4);
        QCOMPARE(p.frame->Logic().TopIndex(), 0);
        typeText(p.block(4).Osszeg, QStringLiteral("40"));
        press(focused(), Qt::Key_Down);
        QCOMPARE(p.buffer.Count(), 5);
        QCOMPARE(p.frame->Logic().TopIndex(), 1);
        QCOMPARE(p.block(3).Osszeg->GetAsCurrency(), Money::fromInt(40));
        QCOMPARE(focused(), p.block(4).Osszeg);
        for (int i = 0; i < 4; ++i) press(focused(), Qt::Key_Up);
        QCOMPARE(p.frame->Logic().TopIndex(), 0);
        QCOMPARE(p.block(1).Osszeg->GetAsCurrency(), Money::fromInt(10));
    }

    // The line check scrolls the faulty line into view and puts the focus on its field.
    void lineCheckFocusesFaultyField_data()
    {
        QTest::addColumn<QString>("debit");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no account") << "" << 6003 << "Tartozik";
        QTest::newRow("unknown account") << "9999" << 6007 << "Tartozik";
    }
    void lineCheckFocusesFaultyField()
    {
        QFETCH(QString, debit); QFETCH(int, message); QFETCH(QString, field);
        VoucherFixture f;
        QList<TBizonylatTetelRecord> lines;
        for (int i = 0; i < 5; ++i) lines << used("384", "491", 10 + i);
        lines << used(debit, QString(), 100);
        Panel p(1, lines);
        QVERIFY(p.show());
        QVERIFY(p.frame->CheckLines(false));
        QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
        const int top = p.frame->Logic().TopIndex();
        QVERIFY(top <= 5 && 5 < top + 3);
        const int n = 5 - top + 1;
        QCOMPARE(focused()->objectName(), field + QString::number(n) + QStringLiteral("View"));
        QCOMPARE(p.block(n).Osszeg->GetAsCurrency(), Money::fromInt(100));
    }

    // Ctrl+Ins clones the current line without amounts, Ins on an empty line
    // inserts nothing, Ctrl+Del clears the line and keeps the count; PgUp and PgDn go to the host.
    void cloneClearAndPanelKeys()
    {
        VoucherFixture f;
        Panel p(1, {used("384", "491", 5000, QStringLiteral("Bank"))});
        QVERIFY(p.show());
        QTest::keyClick(focused(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(p.buffer.Count(), 5);
        // The clone goes before the current line, which moves down one with the focus on its text.
        const TBizonylatTetelRecord clone = p.buffer.Get(0);
        QCOMPARE(clone.TARTOZIK, QStringLiteral("384"));
        QCOMPARE(clone.SZOVEG, QStringLiteral("Bank"));
        QVERIFY(clone.FORINTOSSZ.isZero());
        QCOMPARE(p.buffer.Get(1).FORINTOSSZ, Money::fromInt(5000));
        QCOMPARE(focused(), p.block(2).Szoveg);
        p.block(3).Osszeg->setFocus();
        press(focused(), Qt::Key_Insert);   // an empty line
        QCOMPARE(p.buffer.Count(), 5);
        p.block(1).Osszeg->setFocus();
        QTest::keyClick(focused(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(p.buffer.Count(), 5);
        QVERIFY(p.buffer.Get(0).TARTOZIK.isEmpty());
        QCOMPARE(p.buffer.Get(1).TARTOZIK, QStringLiteral("384"));
        QVERIFY(p.block(1).Tartozik->text().isEmpty());
        press(focused(), Qt::Key_PageUp);
        press(focused(), Qt::Key_PageDown);
        QCOMPARE(p.host.previousPanel, 1);
        QCOMPARE(p.host.stores, 1);
    }

    // In view mode the fields are read-only, Ins and Ctrl+Del change nothing.
    void viewModeChangesNothing()
    {
        VoucherFixture f;
        Panel p(0, {used("384", "491", 5000)});
        QVERIFY(p.show());
        QVERIFY(p.block(1).Tartozik->isReadOnly());
        QCOMPARE(p.block(1).Osszeg->GetAsCurrency(), Money::fromInt(5000));
        press(focused(), Qt::Key_Insert);
        QTest::keyClick(focused(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(p.buffer.Count(), 4);
        QCOMPARE(p.buffer.Get(0).TARTOZIK, QStringLiteral("384"));
    }
};

QTEST_MAIN(TestKontirNyitoFrame)
#include "tst_kontirnyitoframe.moc"
