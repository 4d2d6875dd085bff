// The common behaviour of the register forms, driven by keys on the cost-bearer register: the
// new-record loop (a duplicate reopens the dialog as typed, AutoUjTetel offers empty dialogs
// until one is cancelled), edit and the row another user holds, delete with its question and
// its refusal while a posting line uses the code, rights, the F12 walk, the view mode that
// locks the dialog, and the picker's answers on OK and on cancel.
#include "data/dgear.h"
#include "masterdata/ktsgviselo.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "registerfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

using Step = std::function<void(TKtsgViseloDlg *)>;

// Types into both fields and stores.
Step typeAndStore(const QString &code, const QString &text)
{
    return [code, text](TKtsgViseloDlg *dlg) {
        QVERIFY(activate(dlg));
        QVERIFY(activate(dlg));
        if (!code.isNull()) {
            dlg->KtsgViseloView->setFocus();
            dlg->KtsgViseloView->selectAll();
            typeText(dlg->KtsgViseloView, code);
            QTest::keyClick(dlg->KtsgViseloView, Qt::Key_Return);   // on to the text
        }
        QVERIFY(dlg->focusWidget() == dlg->SzovegView);
        dlg->SzovegView->selectAll();
        typeText(dlg->SzovegView, text);
        QTest::keyClick(dlg->SzovegView, Qt::Key_PageDown);
    };
}

} // namespace

class TestRegisterForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup() { m_world.reset(); }

    void newRecordStoresAndNotes();
    void duplicateReopensAsTypedAndLoopGoesOn();
    void editStoresAndLeasedRowIsRefused();
    void deleteAsksAndRefusesWhatIsUsed_data();
    void deleteAsksAndRefusesWhatIsUsed();
    void deleteDecidesFromTheShownRow_data();
    void deleteDecidesFromTheShownRow();
    void rightsGuardEveryChange();
    void searchWalksFromHitToHit();
    void viewModeLocksTheDialog();
    void pickerAnswers_data();
    void pickerAnswers();
    void pickAndEditFindTheShownRow_data();
    void pickAndEditFindTheShownRow();
    void yearFilterClampsAndFilters();

private:
    bool addBearer(const QString &code, const QString &text)
    {
        mvdata::Table t(&m_world->db(), QStringLiteral("Koltsegviselok"));
        if (!t.open() || !t.append()) return false;
        t.setValue(QStringLiteral("KTSGVISELO"), code);
        t.setValue(QStringLiteral("SZOVEG"), text);
        return t.post() && m_world->gear.DB_KtsgV.refresh();
    }
    QString textOf(const QString &code)
    {
        return m_world->db().scalar(QStringLiteral("SELECT SZOVEG FROM main.Koltsegviselok WHERE KTSGVISELO=?"), {code}).toString();
    }
    int bearers() { return m_world->count(QStringLiteral("Koltsegviselok")); }
    // The bearers as "code|text" lines in code order.
    QStringList bearerRows()
    {
        QStringList rows;
        QSqlQuery q(m_world->db().connection());
        if (!q.exec(QStringLiteral("SELECT KTSGVISELO, SZOVEG FROM main.Koltsegviselok ORDER BY KTSGVISELO"))) return {QStringLiteral("?")};
        while (q.next()) rows << q.value(0).toString().trimmed() + u'|' + q.value(1).toString().trimmed();
        return rows;
    }
    // What another desk does to the bearer KX meanwhile: deletes it ("delete"), deletes it and
    // stores KY as the highest row ("remake"), deletes it and stores it anew under its code with
    // another text ("remakeSameKey"), or changes its text ("change"); neither record stored
    // takes the freed row id.
    void otherDeskMeanwhile(mvdata::CompanyDatabase &other, const QString &meanwhile)
    {
        const qint64 shownId = other.scalar(QStringLiteral("SELECT rowid FROM main.Koltsegviselok WHERE KTSGVISELO='KX'")).toLongLong();
        QVERIFY(shownId > 0);
        if (meanwhile == u"change") {
            QVERIFY(other.exec(QStringLiteral("UPDATE main.Koltsegviselok SET SZOVEG='Másik' WHERE KTSGVISELO='KX'")));
            return;
        }
        QVERIFY(other.exec(QStringLiteral("DELETE FROM main.Koltsegviselok WHERE KTSGVISELO='KX'")));
        if (meanwhile == u"delete") return;
        const QString code = meanwhile == u"remake" ? QStringLiteral("KY") : QStringLiteral("KX");
        QVERIFY(other.exec(QStringLiteral("INSERT INTO main.Koltsegviselok (KTSGVISELO, SZOVEG) VALUES (?, 'Új')"), {code}));
        // The table's highest row, never on the freed row id.
        QVERIFY(other.scalar(QStringLiteral("SELECT rowid FROM main.Koltsegviselok WHERE KTSGVISELO=?"), {code}).toLongLong() > shownId);
    }
    // Shows the maintenance list, ready for keys.
    std::unique_ptr<TKtsgViseloFM> showList(bool maintenance = true)
    {
        auto list = std::make_unique<TKtsgViseloFM>(maintenance);
        list->show();
        if (!QTest::qWaitForWindowActive(list.get())) qWarning("list not active");
        return list;
    }

    std::unique_ptr<RegisterWorld> m_world;
};

void TestRegisterForms::init()
{
    m_world = std::make_unique<RegisterWorld>();
    QVERIFY(m_world->opened);
}

void TestRegisterForms::newRecordStoresAndNotes()
{
    auto list = showList();
    QCOMPARE(list->BTN_New->text(), QStringLiteral("Új ktsg.viselő  [F3]"));
    QCOMPARE(list->BTN_Edit->text(), QStringLiteral("Módosítás  [F4]"));
    auto answer = answerModal<TKtsgViseloDlg>([](TKtsgViseloDlg *dlg) {
        QVERIFY(activate(dlg));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("  [  Költségviselő adatai  ]  "));
        QVERIFY(dlg->focusWidget() == dlg->KtsgViseloView);   // mode 2 starts on the code
        typeAndStore(QStringLiteral("  K-1 "), QStringLiteral("Műhely & \"raktár\"; <b>"))(dlg);
    });
    press(list->Grid, Qt::Key_F3);
    QVERIFY(answer.seen());
    QCOMPARE(bearers(), 1);
    QCOMPARE(textOf(QStringLiteral("K-1")), QStringLiteral("Műhely & \"raktár\"; <b>"));   // trimmed code
    QCOMPARE(m_world->notes(QStringLiteral("KTSGV")), QStringList{QStringLiteral("KTSGV NEW {K-1} <TESZT>")});
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("K-1"));
    QCOMPARE(list->focusWidget(), list->Grid);
}

void TestRegisterForms::duplicateReopensAsTypedAndLoopGoesOn()
{
    QVERIFY(addBearer(QStringLiteral("K1"), QStringLiteral("Első")));
    SetupData().AutoUjTetel = true;
    auto list = showList();
    auto chain = answerChain<TKtsgViseloDlg>({
        typeAndStore(QStringLiteral("K1"), QStringLiteral("Másik")),
        [](TKtsgViseloDlg *dlg) {
            QVERIFY(activate(dlg));
            // Reopened on what was typed.
            QCOMPARE(dlg->KtsgViseloView->text(), QStringLiteral("K1"));
            QCOMPARE(dlg->SzovegView->text(), QStringLiteral("Másik"));
            typeAndStore(QStringLiteral("K2"), QStringLiteral("Második"))(dlg);
        },
        [](TKtsgViseloDlg *dlg) {
            QVERIFY(activate(dlg));
            // AutoUjTetel: an empty dialog at once; Esc ends the loop.
            QVERIFY(dlg->KtsgViseloView->text().isEmpty());
            QVERIFY(dlg->SzovegView->text().isEmpty());
            QTest::keyClick(dlg->KtsgViseloView, Qt::Key_Escape);
        },
    });
    press(list->Grid, Qt::Key_F3);
    QCOMPARE(m_world->seam.messageNumbers(), QList<int>{2801});
    QCOMPARE(bearers(), 2);
    QCOMPARE(textOf(QStringLiteral("K1")), QStringLiteral("Első"));
    QCOMPARE(textOf(QStringLiteral("K2")), QStringLiteral("Második"));
    QCOMPARE(m_world->notes(QStringLiteral("KTSGV")), QStringList{QStringLiteral("KTSGV NEW {K2} <TESZT>")});
    QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("K2"));
}

void TestRegisterForms::editStoresAndLeasedRowIsRefused()
{
    QVERIFY(addBearer(QStringLiteral("A"), QStringLiteral("Régi A")));
    QVERIFY(addBearer(QStringLiteral("B"), QStringLiteral("Régi B")));
    auto list = showList();
    press(list->Grid, Qt::Key_Down);
    QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("B"));
    {
        auto answer = answerModal<TKtsgViseloDlg>([](TKtsgViseloDlg *dlg) {
            QVERIFY(activate(dlg));
            QVERIFY(dlg->KtsgViseloView->isReadOnly());   // the key stays
            typeAndStore(QString(), QStringLiteral("Új B"))(dlg);
        });
        press(list->Grid, Qt::Key_F4);
    }
    QCOMPARE(textOf(QStringLiteral("B")), QStringLiteral("Új B"));
    QCOMPARE(textOf(QStringLiteral("A")), QStringLiteral("Régi A"));
    QCOMPARE(m_world->notes(QStringLiteral("KTSGV")), QStringList{QStringLiteral("KTSGV EDIT {B} <TESZT>")});
    QCOMPARE(list->cellText(list->currentRow(), 1), QStringLiteral("Új B"));

    // Another user has the row in edit: 9001 naming the row and no dialog; the delete says
    // the same.
    OtherUser other(m_world->root);
    auto held = other.edit(QStringLiteral("Koltsegviselok"), QStringLiteral("KTSGVISELO"), {QStringLiteral("B")});
    QVERIFY(held);
    press(list->Grid, Qt::Key_F4);
    QCOMPARE(m_world->seam.messageNumbers(), QList<int>{9001});
    QVERIFY2(m_world->seam.messages.last().text.contains(QStringLiteral("(B)")), qPrintable(m_world->seam.messages.last().text));
    m_world->seam.clear();
    m_world->seam.messageAnswers.enqueue(6);   // yes to the delete question
    press(list->Grid, Qt::Key_F8);
    QCOMPARE(m_world->seam.messageNumbers().value(1), 9001);
    QVERIFY2(m_world->seam.messages.last().text.contains(QStringLiteral("(B)")), qPrintable(m_world->seam.messages.last().text));
    QCOMPARE(textOf(QStringLiteral("B")), QStringLiteral("Új B"));
    QCOMPARE(m_world->notes(QStringLiteral("KTSGV")).size(), 1);
    held->cancel();
}

// The list shows a row; another user's program then deletes it and stores another record that
// takes its row id, changes it, or deletes it. F8 asks nothing and deletes nothing: the row is
// named as the list showed it with what was done to it since the list was read, a row gone
// (also when its row id holds another record now) with 9002, a changed one with 9005; the other
// user's record stands.
void TestRegisterForms::deleteDecidesFromTheShownRow_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("deleted, another stored") << "remake" << 9002 << "KV | Gépkocsi - a lista olvasása óta egy másik munkahelyen törölték"
                                                    << QStringList{"KW|Új"};
    QTest::newRow("changed") << "change" << 9005 << "KV | Gépkocsi - a lista olvasása óta egy másik munkahelyen módosították"
                             << QStringList{"KV|Teherautó"};
    QTest::newRow("deleted") << "delete" << 9002 << "KV | Gépkocsi - a lista olvasása óta egy másik munkahelyen törölték"
                             << QStringList{};
}

void TestRegisterForms::deleteDecidesFromTheShownRow()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, message);
    QFETCH(QString, told);
    QFETCH(QStringList, left);
    QVERIFY(addBearer(QStringLiteral("KV"), QStringLiteral("Gépkocsi")));
    auto list = showList();
    TDGear second;
    QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
    mvdata::CompanyDatabase &other = second.database();
    const qint64 shownId = m_world->db().scalar(QStringLiteral("SELECT rowid FROM main.Koltsegviselok")).toLongLong();
    if (meanwhile != u"change") QVERIFY(other.exec(QStringLiteral("DELETE FROM main.Koltsegviselok WHERE KTSGVISELO='KV'")));
    if (meanwhile == u"remake") {
        QVERIFY(other.exec(QStringLiteral("INSERT INTO main.Koltsegviselok (KTSGVISELO, SZOVEG) VALUES ('KW', 'Új')")));
        QVERIFY(other.scalar(QStringLiteral("SELECT rowid FROM main.Koltsegviselok WHERE KTSGVISELO='KW'")).toLongLong() > shownId);
    }
    if (meanwhile == u"change")
        QVERIFY(other.exec(QStringLiteral("UPDATE main.Koltsegviselok SET SZOVEG='Teherautó' WHERE KTSGVISELO='KV'")));
    m_world->seam.messageAnswers << 6;   // yes, were the question asked
    press(list->Grid, Qt::Key_F8);
    QCOMPARE(m_world->seam.messageNumbers(), QList<int>{message});
    QVERIFY2(m_world->seam.messages.last().text.contains(told), qPrintable(m_world->seam.messages.last().text));
    QStringList rows;
    QSqlQuery q(m_world->db().connection());
    QVERIFY(q.exec(QStringLiteral("SELECT KTSGVISELO, SZOVEG FROM main.Koltsegviselok ORDER BY KTSGVISELO")));
    while (q.next()) rows << q.value(0).toString().trimmed() + u'|' + q.value(1).toString().trimmed();
    QCOMPARE(rows, left);
    QVERIFY(m_world->notes(QStringLiteral("KTSGV")).isEmpty());
}

void TestRegisterForms::deleteAsksAndRefusesWhatIsUsed_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("unused, yes") << false << 6 << QList<int>{2802} << true;
    QTest::newRow("unused, no") << false << 7 << QList<int>{2802} << false;
    QTest::newRow("used by a posting line") << true << 6 << QList<int>{2802, 2803} << false;
}

void TestRegisterForms::deleteAsksAndRefusesWhatIsUsed()
{
    QFETCH(bool, used);
    QFETCH(int, answer);
    QFETCH(QList<int>, messages);
    QFETCH(bool, deleted);
    QVERIFY(addBearer(QStringLiteral("KV"), QStringLiteral("Gépkocsi")));
    if (used)
        QVERIFY(addRow(m_world->db(), QStringLiteral("BizonylatTetelek"),
                       {{"EV", 2024}, {"NAPLOJEL", "V"}, {"BIZONYSZAM", "1"}, {"KTSGVISELO", "KV"}}));
    auto list = showList();
    m_world->seam.messageAnswers << answer;
    press(list->Grid, Qt::Key_F8);
    QCOMPARE(m_world->seam.messageNumbers(), messages);
    QCOMPARE(bearers(), deleted ? 0 : 1);
    QCOMPARE(m_world->notes(QStringLiteral("KTSGV")), deleted ? QStringList{QStringLiteral("KTSGV DEL {KV} <TESZT>")} : QStringList());
    if (used) QVERIFY(m_world->seam.messages.last().text.contains(QStringLiteral("2024")));
    QCOMPARE(list->rowCount(), deleted ? 0 : 1);
}

void TestRegisterForms::rightsGuardEveryChange()
{
    QVERIFY(addBearer(QStringLiteral("KV"), QStringLiteral("Gépkocsi")));
    UserRightsLevel() = 1;
    {
        auto list = showList();
        press(list->Grid, Qt::Key_F8);       // delete needs level 2
        QCOMPARE(m_world->seam.messageNumbers(), QList<int>{9905});
    }
    UserRightsLevel() = 0;
    m_world->seam.clear();
    auto list = showList();
    press(list->Grid, Qt::Key_F3);
    press(list->Grid, Qt::Key_F4);
    QCOMPARE(m_world->seam.messageNumbers(), (QList<int>{9905, 9905}));
    // Without the maintenance flag (a picker's list) nothing is deleted at all.
    UserRightsLevel() = 3;
    m_world->seam.clear();
    auto picker = showList(false);
    QVERIFY(!picker->BTN_Delete->isEnabled());
    press(picker->Grid, Qt::Key_F8);
    QVERIFY(m_world->seam.messages.isEmpty());
    QCOMPARE(bearers(), 1);
}

void TestRegisterForms::searchWalksFromHitToHit()
{
    const QStringList texts{QStringLiteral("Almafa"), QStringLiteral("Körte"), QStringLiteral("vadalma"),
                            QStringLiteral("Szilva"), QStringLiteral("Őszibarack")};
    for (int i = 0; i < texts.size(); ++i) QVERIFY(addBearer(QStringLiteral("K%1").arg(i), texts[i]));
    auto list = showList();
    press(list->Grid, Qt::Key_Right);   // the text column
    auto &seam = m_world->seam;
    seam.inputAnswers << QStringLiteral("alma") << QStringLiteral("ALMA") << QStringLiteral("alma")
                      << QStringLiteral("ősz") << QStringLiteral("nincs ilyen") << std::nullopt;
    // Rows: Almafa, Körte, vadalma, Szilva, Őszibarack.
    const auto search = [&] {
        press(list->Grid, Qt::Key_F12);
        return list->currentRow();
    };
    QCOMPARE(search(), 2);     // from the row after the current one
    QCOMPARE(search(), 4);     // no further hit: the last row, no second wrap
    QCOMPARE(search(), 0);     // from the last row it starts again at the top
    QCOMPARE(search(), 4);     // upper case of accented letters
    QCOMPARE(search(), 4);     // nothing found: the last row, no message
    QCOMPARE(search(), 4);     // cancelled
    QVERIFY(seam.messages.isEmpty());
    QCOMPARE(seam.inputs.first().caption, QStringLiteral("Költségviselő keresése"));
    QCOMPARE(seam.inputs.first().prompt, QStringLiteral("Adja meg a keresett szövegrészt : "));
    QCOMPARE(seam.inputs[1].value, QStringLiteral("ALMA"));   // the last text offered again
}

void TestRegisterForms::viewModeLocksTheDialog()
{
    TKoltsegViseloRecord rec{QStringLiteral("KV"), QStringLiteral("Gépkocsi")};
    TKtsgViseloDlg dlg(rec, 0);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY(dlg.ViewIndicator->isVisible());
    QVERIFY(dlg.focusWidget() == dlg.BTN_Exit);
    QTest::keyClick(&dlg, Qt::Key_Tab);
    QVERIFY(dlg.focusWidget() == dlg.BTN_Exit);
    QTest::keyClick(dlg.BTN_Exit, Qt::Key_F2);   // no picker in view mode
    QTest::keyClick(dlg.BTN_Exit, Qt::Key_PageDown);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(rec.SZOVEG, QStringLiteral("Gépkocsi"));

    // An empty code is refused with its message and the focus goes to it.
    TKoltsegViseloRecord empty{};
    TKtsgViseloDlg edit(empty, 2);
    edit.show();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    QVERIFY(!edit.ViewIndicator->isVisible());
    QTest::keyClick(edit.KtsgViseloView, Qt::Key_Return);
    typeText(edit.SzovegView, QStringLiteral("szöveg"));
    QTest::keyClick(edit.SzovegView, Qt::Key_PageDown);
    QCOMPARE(m_world->seam.messageNumbers(), QList<int>{6004});
    QVERIFY(edit.isVisible());
    QVERIFY(edit.focusWidget() == edit.KtsgViseloView);
}

void TestRegisterForms::pickerAnswers_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("startRow");
    QTest::newRow("known, chosen below") << "B" << true << "C" << "B";
    QTest::newRow("unknown, cancelled") << "BB" << false << "" << "C";
    QTest::newRow("known, cancelled") << "B" << false << "B" << "B";
    QTest::newRow("too long, cut") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ" << false << "" << "B";
}

void TestRegisterForms::pickerAnswers()
{
    QFETCH(QString, given);
    QFETCH(bool, choose);
    QFETCH(QString, expected);
    QFETCH(QString, startRow);
    for (const char *code : {"A", "B", "C"}) QVERIFY(addBearer(QLatin1String(code), QStringLiteral("Szöveg")));
    auto answer = answerModal<TKtsgViseloFM>([&](TKtsgViseloFM *list) {
        QVERIFY(activate(list));
        QVERIFY(!list->maintenance());
        QCOMPARE(list->cellText(list->currentRow(), 0), startRow);
        if (choose) {
            press(list->Grid, Qt::Key_Down);
            press(list->Grid, Qt::Key_Return);
        } else {
            press(list->Grid, Qt::Key_Escape);
        }
    });
    QCOMPARE(SelectCostBearer(given), expected);
    if (choose) QCOMPARE(m_world->gear.DB_KtsgV.value(QStringLiteral("KTSGVISELO")).toString(), expected);
}

// The picker stands on KX (opened on KA) and the maintenance list on KX; another desk then
// deletes KX, deletes it and stores KY on its freed row id, stores KX anew there, or changes
// it. Enter hands over nothing (the picker stays open, the list read again) and F4 opens no
// dialog and writes nothing: the user is told, naming KX as the list showed it (9002 for a row
// gone, its row id perhaps another record's now; 9005 for a row changed, also when it was made
// anew under its code on the same row id: nothing tells that apart from a change). Esc then
// leaves the code the picker was given; the other desk's record stands as it stored it.
void TestRegisterForms::pickAndEditFindTheShownRow_data()
{
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("left");
    const QString gone = QStringLiteral("(Költségviselők karbantartása: KX | Választott - a lista olvasása óta egy másik munkahelyen törölték");
    const QString changed = QStringLiteral("(Költségviselők karbantartása: KX | Választott - a lista olvasása óta egy másik munkahelyen módosították");
    const QString remade = QStringLiteral("(Költségviselők karbantartása: KX | Választott - a lista olvasása óta egy másik munkahelyen törölték, majd újra felvették");
    for (const bool pick : {true, false}) {
        const char *action = pick ? "pick" : "F4";
        QTest::addRow("%s, deleted", action) << pick << "delete" << 9002 << gone << QStringList{"KA|Kezdő"};
        QTest::addRow("%s, another stored", action) << pick << "remake" << 9002 << gone << QStringList{"KA|Kezdő", "KY|Új"};
        QTest::addRow("%s, made anew under its key", action) << pick << "remakeSameKey" << 9002 << remade << QStringList{"KA|Kezdő", "KX|Új"};
        QTest::addRow("%s, changed", action) << pick << "change" << 9005 << changed << QStringList{"KA|Kezdő", "KX|Másik"};
    }
}

void TestRegisterForms::pickAndEditFindTheShownRow()
{
    QFETCH(bool, pick);
    QFETCH(QString, meanwhile);
    QFETCH(int, message);
    QFETCH(QString, told);
    QFETCH(QStringList, left);
    QVERIFY(addBearer(QStringLiteral("KA"), QStringLiteral("Kezdő")));
    QVERIFY(addBearer(QStringLiteral("KX"), QStringLiteral("Választott")));
    TDGear second;
    QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
    auto &seam = m_world->seam;
    if (pick) {
        bool stayed = false;
        auto answer = answerModal<TKtsgViseloFM>([&](TKtsgViseloFM *list) {
            QVERIFY(activate(list));
            QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("KA"));
            press(list->Grid, Qt::Key_Down);
            QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("KX"));
            otherDeskMeanwhile(second.database(), meanwhile);
            press(list->Grid, Qt::Key_Return);
            stayed = list->isVisible() && list->result() == 0;
            press(list->Grid, Qt::Key_Escape);
        });
        QCOMPARE(SelectCostBearer(QStringLiteral("KA")), QStringLiteral("KA"));
        QVERIFY(answer.seen());
        QVERIFY(stayed);
    } else {
        auto list = showList();
        press(list->Grid, Qt::Key_Down);
        QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("KX"));
        otherDeskMeanwhile(second.database(), meanwhile);
        // A dialog opened on whatever the row id holds is typed over and stored, as a user would.
        bool opened = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<TKtsgViseloDlg *>(QApplication::activeModalWidget());
            if (!dlg || opened) return;
            opened = true;
            typeAndStore(QString(), QStringLiteral("Felülírva"))(dlg);
        });
        watch.start();
        press(list->Grid, Qt::Key_F4);
        watch.stop();
        QVERIFY(!opened);
        QVERIFY(m_world->notes(QStringLiteral("KTSGV")).isEmpty());
    }
    QCOMPARE(seam.messageNumbers(), QList<int>{message});
    QVERIFY2(seam.messages.last().text.contains(told), qPrintable(seam.messages.last().text));
    QCOMPARE(bearerRows(), left);
}

void TestRegisterForms::yearFilterClampsAndFilters()
{
    // A per-year register (journals) on the bare list form: the year edit shows one year,
    // clamps what is typed to 1980..2199 and reads the rows of that year.
    auto &db = m_world->db();
    mvdata::Table journals(&db, QStringLiteral("Naplok"));
    QVERIFY(journals.open());
    QVERIFY(journals.deleteWhere({}) >= 0);
    for (const auto &[year, code] : {std::pair{1980, "A"}, {2024, "B"}, {2024, "C"}, {2199, "D"}})
        QVERIFY(addRow(db, QStringLiteral("Naplok"), {{"EV", year}, {"NAPLOJEL", code}}));
    QVERIFY(m_world->gear.DB_Naplok.refresh());
    TRegisterListForm list(m_world->gear.DB_Naplok, true);
    list.setColumns({{QStringLiteral("EV"), QStringLiteral("Év"), 4}, {QStringLiteral("NAPLOJEL"), QStringLiteral("Napló"), 3}});
    list.enableYearFilter(2024, QStringLiteral("naplók"));
    list.show();
    QVERIFY(activate(&list));
    QCOMPARE(list.rowCount(), 2);
    const auto typeYear = [&](const QString &year) {
        list.EvFilterView->setFocus();
        list.EvFilterView->selectAll();
        QTest::keyClicks(list.EvFilterView, year);
        QTest::keyClick(list.EvFilterView, Qt::Key_Return);   // applies the year, not a choice
        return list.EvFilterView->text();
    };
    QCOMPARE(typeYear(QStringLiteral("1970")), QStringLiteral("1980"));
    QCOMPARE(list.year(), 1980);
    QCOMPARE(list.cellText(0, 1), QStringLiteral("A"));
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(typeYear(QStringLiteral("9999")), QStringLiteral("2199"));
    QCOMPARE(list.cellText(0, 1), QStringLiteral("D"));
    QVERIFY(list.isVisible());
    QCOMPARE(list.result(), 0);
}

QTEST_MAIN(TestRegisterForms)
#include "tst_registerforms.moc"
