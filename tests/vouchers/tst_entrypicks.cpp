// The voucher entry's pickers by keys while another desk, a program of its own on the same
// company, changes what the list shows: F2 in the invoice's partner code field opens the partner
// list on its first row, the user goes down to KX, and the other desk deletes KX, deletes it and
// stores KY after its delete, or renames it before the user's Enter. The field takes KX as
// shown or nothing, never KA (where the list started) or KY, and the user is told naming KX.
// The same for the account field of the invoice's posting line and the journal field of a new
// voucher's first question.
#include "companyfixture.h"
#include "controls/maskededit.h"
#include "data/ledger.h"
#include "generalvoucher.h"
#include "showactive.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/entrydialogs.h"
#include "vouchers/kontirkep.h"
#include "voucherfixture.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QDate Day(2004, 6, 10);

// The other desk: the second user's program on the company, told one statement at a time.
class OtherDesk {
public:
    bool start(VoucherFixture &f)
    {
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/data_leaseholder"),
                        {f.root.path(), QStringLiteral("Dat001/")});
        return m_process.waitForStarted() && answer() == u"OPEN";
    }
    bool run(const QString &sql)
    {
        m_process.write(QStringLiteral("sql %1\n").arg(sql).toUtf8());
        return answer() == u"DONE";
    }
    ~OtherDesk()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(60000)) m_process.kill();
    }

private:
    QString answer()
    {
        // A busy machine's deadline: one statement or a company opened takes far less.
        for (QDeadlineTimer deadline(60000); !m_process.canReadLine() && !deadline.hasExpired();)
            m_process.waitForReadyRead(1000);
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    QProcess m_process;
};

QAbstractItemView *gridOf(QWidget *w) { return w ? w->findChild<QAbstractItemView *>(QStringLiteral("Grid")) : nullptr; }

QString shownText(QAbstractItemView *grid, int column)
{
    const QModelIndex at = grid->currentIndex();
    return at.isValid() ? at.sibling(at.row(), column).data().toString().trimmed() : QString();
}

// The user at a picker `open` raises (a key in a field): down to the row whose column shows
// `wanted`, the other desk's turn (`meanwhile`), Enter; a list still open after Enter (nothing
// handed over) is left with Esc. False when the row was not there or the other desk failed.
bool pickByKeys(const std::function<void()> &open, int column, const QString &wanted, const std::function<bool()> &meanwhile)
{
    bool stood = false, otherDid = false, acted = false, entered = false;
    QTimer hand;
    hand.setInterval(10);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        QAbstractItemView *grid = gridOf(modal);
        if (!grid || grid->model()->rowCount() == 0) return;
        // Keys reach a window the user sees in front: its form keys work in the active one.
        if (!modal->isActiveWindow()) {
            modal->activateWindow();
            return;
        }
        if (entered) {
            QTest::keyClick(grid, Qt::Key_Escape);
            return;
        }
        if (acted) return;   // Enter is on its way
        acted = true;
        for (int i = 0; i < 80 && shownText(grid, column) != wanted; ++i) QTest::keyClick(grid, Qt::Key_Down);
        stood = shownText(grid, column) == wanted;
        otherDid = meanwhile();
        // Pressed from an event of its own: the seam answers what it raises, and this timer,
        // which does not run again while one of its own calls waits, then leaves the list.
        QTimer::singleShot(0, grid, [grid, &entered] {
            entered = true;
            QTest::keyClick(grid, Qt::Key_Return);
        });
    });
    hand.start();
    open();
    hand.stop();
    return stood && otherDid;
}

// The record the other desk acts on while the list stands on it: its table, its key (a
// condition), the change it stores, and the other record it stores after the delete.
struct OtherRecord {
    QString table, key, change, remade, remadeKey;
};

// The other desk's turn: nothing, the change stored, the record deleted, or deleted and the
// other record stored as the highest row, never on the freed row id, which the test checks.
bool otherDeskActs(VoucherFixture &f, OtherDesk &other, const OtherRecord &r, const QString &meanwhile)
{
    const qint64 rowId = f.db().scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(r.table, r.key)).toLongLong();
    if (meanwhile == u"changed") return other.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(r.table, r.change, r.key));
    if (meanwhile == u"nothing") return true;
    if (!other.run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(r.table, r.key))) return false;
    if (meanwhile != u"remade") return true;
    return other.run(QStringLiteral("INSERT INTO %1 %2").arg(r.table, r.remade))
           && f.db().scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(r.table, r.remadeKey)).toLongLong() > rowId;
}

// What the field shows after the pick and what the user was told: the record chosen with its
// name, or nothing, the message naming the chosen code and none of the others (the row the list
// started on, the record stored after the delete).
void judgePick(VoucherFixture &f, const QString &code, const QString &name, const QString &field, int told,
               const QString &chosenName, const QString &chosen, const QStringList &others)
{
    QCOMPARE(code, field);
    if (!told) {
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QCOMPARE(name, chosenName);
        return;
    }
    QCOMPARE(f.seam.messageNumbers(), QList<int>{told});
    const QString text = f.seam.messages.last().text;
    QVERIFY2(text.contains(chosen), qPrintable(text));
    for (const QString &other : others) QVERIFY2(!text.contains(other), qPrintable(text));
    QVERIFY(name.isEmpty());
}

// A new invoice of journal V dated Day in its entry dialog.
struct NewInvoice {
    explicit NewInvoice(VoucherFixture &f) : voucher(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel)
    {
        TNaploRecord journal;
        ReadJournalRecord(2004, QStringLiteral("V"), journal);
        voucher.SetJournal(journal);
        voucher.SetHeader(newVoucherHeader(2004, journal.NAPLOJEL, Day));
        dlg = std::make_unique<TBizonylat_A_Dlg>(voucher, journal.KEPTIPUS, 2, nullptr);
    }
    // Shown in front with its number typed, the focus still in the number field.
    bool numberTyped()
    {
        if (!showActive(*dlg) || !QTest::qWaitFor([this] { return dlg->SzamlaSzamView->hasFocus(); })) return false;
        QTest::keyClicks(dlg->SzamlaSzamView, QStringLiteral("SZLA-9"));
        return true;
    }
    TBizonylat voucher;
    std::unique_ptr<TBizonylat_A_Dlg> dlg;
};

} // namespace

class TestEntryPicks : public QObject {
    Q_OBJECT
private slots:
    // What the other desk does while the list stands on the row, what the field then holds
    // (`chosen`: the record stood on), and the message.
    static void kindsOfMeanwhile(const QString &chosen)
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("field");   // the code field after the pick
        QTest::addColumn<int>("told");        // the message, 0 for none
        QTest::newRow("nothing") << "nothing" << chosen << 0;
        QTest::newRow("deleted") << "deleted" << "" << 9002;
        QTest::newRow("deleted and another stored") << "remade" << "" << 9002;
        QTest::newRow("changed") << "changed" << "" << 9005;
    }

    void partnerPickedAsShown_data() { kindsOfMeanwhile(QStringLiteral("KX")); }
    void partnerPickedAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, field);
        QFETCH(int, told);
        VoucherFixture f;
        QVERIFY(f.opened);
        const QString table = QStringLiteral("main.PartnerTorzs");
        QVERIFY(f.db().exec(QStringLiteral("DELETE FROM %1").arg(table)));
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "KA"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "KX"}, {"TELEPHELY", 0}, {"NEV", "Xeta Bt."}}));
        OtherDesk other;
        QVERIFY(other.start(f));

        NewInvoice invoice(f);
        TBizonylat_A_Dlg &dlg = *invoice.dlg;
        QVERIFY(invoice.numberTyped());
        for (int i = 0; i < 9; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dlg.PartnerKodView->hasFocus());
        QVERIFY(dlg.PartnerKodView->text().isEmpty());

        f.seam.clear();
        const OtherRecord kx{table, QStringLiteral("PARTNER='KX'"), QStringLiteral("NEV='Masik Bt.'"),
                             QStringLiteral("(PARTNER, TELEPHELY, NEV) VALUES ('KY', 0, 'Uj Bt.')"), QStringLiteral("PARTNER='KY'")};
        QVERIFY(pickByKeys([&] { QTest::keyClick(dlg.PartnerKodView, Qt::Key_F2); }, 0, QStringLiteral("KX"),
                           [&] { return otherDeskActs(f, other, kx, meanwhile); }));
        judgePick(f, dlg.PartnerKodView->text().trimmed(), dlg.PartnerNevView->text().trimmed(), field, told,
                  QStringLiteral("Xeta Bt."), QStringLiteral("KX"), {QStringLiteral("KY"), QStringLiteral("KA")});
        dlg.reject();
    }

    // The same in a posting line's debit account field of the invoice (the credit field opens
    // the same picker): F2 opens the year's chart on account 1, the user goes down to 9999; the
    // other desk deletes it, stores 9998 after its delete, or renames it.
    void accountPickedAsShown_data() { kindsOfMeanwhile(QStringLiteral("9999")); }
    void accountPickedAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, field);
        QFETCH(int, told);
        VoucherFixture f;
        QVERIFY(f.opened);
        const QString table = QStringLiteral("main.SzlaTukor");
        QVERIFY(f.db().exec(QStringLiteral("DELETE FROM %1 WHERE EV=2004").arg(table)));
        QVERIFY(addRow(f.db(), QStringLiteral("SzlaTukor"), {{"EV", 2004}, {"SZAMLASZAM", "1"}, {"SZAMLANEV", "Alfa számla"}}));
        QVERIFY(addRow(f.db(), QStringLiteral("SzlaTukor"), {{"EV", 2004}, {"SZAMLASZAM", "9999"}, {"SZAMLANEV", "Xeta számla"}}));
        OtherDesk other;
        QVERIFY(other.start(f));

        NewInvoice invoice(f);
        TBizonylat_A_Dlg &dlg = *invoice.dlg;
        QVERIFY(invoice.numberTyped());
        // To the VAT lines, to the postings' first amount, and on to the line's account.
        QTest::keyClick(dlg.SzamlaSzamView, Qt::Key_PageDown);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QVERIFY(dlg.KontirFrame->Rows[0].Osszeg->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QLineEdit *account = dlg.KontirFrame->Rows[0].Tartozik;
        QVERIFY(account->hasFocus());
        QVERIFY(account->text().isEmpty());

        f.seam.clear();
        const OtherRecord a9999{table, QStringLiteral("EV=2004 AND SZAMLASZAM='9999'"), QStringLiteral("SZAMLANEV='Masik számla'"),
                                QStringLiteral("(EV, SZAMLASZAM, SZAMLANEV) VALUES (2004, '9998', 'Uj számla')"),
                                QStringLiteral("EV=2004 AND SZAMLASZAM='9998'")};
        QVERIFY(pickByKeys([&] { QTest::keyClick(account, Qt::Key_F2); }, 0, QStringLiteral("9999"),
                           [&] { return otherDeskActs(f, other, a9999, meanwhile); }));
        // The panel's status line names the account in the field.
        judgePick(f, account->text().trimmed(), dlg.KontirFrame->SzamlaNevView->text().trimmed(), field, told,
                  QStringLiteral("9999  Xeta számla"), QStringLiteral("9999"), {QStringLiteral("9998")});
        dlg.reject();
    }

    // The same in the journal field of the new voucher's first question (year 2004): F2 opens
    // the year's journals, the user goes down to ZX; the other desk deletes it, stores ZY after its
    // delete, or renames it.
    void journalPickedAsShown_data() { kindsOfMeanwhile(QStringLiteral("ZX")); }
    void journalPickedAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, field);
        QFETCH(int, told);
        VoucherFixture f;
        QVERIFY(f.opened);
        const QString table = QStringLiteral("main.Naplok");
        QVERIFY(addRow(f.db(), QStringLiteral("Naplok"), {{"EV", 2004}, {"NAPLOJEL", "ZX"}, {"NAPLONEV", "Xeta napló"}}));
        OtherDesk other;
        QVERIFY(other.start(f));

        TNaploRecord journal;
        TNaplok::ClearRecord(journal);
        journal.EV = 2004;
        TPreBizonylatDlg dlg(journal);
        QVERIFY(showActive(dlg));
        QTRY_VERIFY(dlg.NaploJelView->hasFocus());
        QVERIFY(dlg.NaploJelView->text().trimmed().isEmpty());
        f.seam.clear();
        const OtherRecord zx{table, QStringLiteral("EV=2004 AND NAPLOJEL='ZX'"), QStringLiteral("NAPLONEV='Masik napló'"),
                             QStringLiteral("(EV, NAPLOJEL, NAPLONEV) VALUES (2004, 'ZY', 'Uj napló')"),
                             QStringLiteral("EV=2004 AND NAPLOJEL='ZY'")};
        QVERIFY(pickByKeys([&] { QTest::keyClick(dlg.NaploJelView, Qt::Key_F2); }, 1, QStringLiteral("ZX"),
                           [&] { return otherDeskActs(f, other, zx, meanwhile); }));
        judgePick(f, dlg.NaploJelView->text().trimmed(), dlg.NaploNevView->text().trimmed(), field, told,
                  QStringLiteral("Xeta napló"), QStringLiteral("ZX"), {QStringLiteral("ZY")});
        dlg.reject();
    }
};

QTEST_MAIN(TestEntryPicks)
#include "tst_entrypicks.moc"
