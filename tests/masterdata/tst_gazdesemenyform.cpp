// The economic-event forms driven by keys: F3 new template with its lines typed into the grid
// (a taken code reopens the dialog), F4 edit clearing the original flag, F5 clone, F8 refused
// while events below the code use it, the line grid's keys, an account typed into the grid,
// typing a code into the list, and the picker's answers.
#include "controls/variantgrid.h"
#include "masterdata/gazdesemenyform.h"
#include "registerfixture.h"
#include "shell/appcontext.h"
#include "shell/settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using Step = std::function<void(TGazdEsemenyDlg *)>;

class TestGazdEsemenyForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_world = std::make_unique<RegisterWorld>();
        QVERIFY(m_world->opened);
        QVERIFY(m_world->db().exec(QStringLiteral("DELETE FROM GKodFejek")));
        QVERIFY(m_world->db().exec(QStringLiteral("DELETE FROM GKodSorok")));
        QVERIFY(addEvent(QStringLiteral("1"), QStringLiteral("Beszerzések"), true));
        QVERIFY(addEvent(QStringLiteral("12"), QStringLiteral("Anyagbeszerzés"), true));
        QVERIFY(addRow(m_world->db(), QStringLiteral("GKodSorok"),
                       {{QStringLiteral("GKOD"), QStringLiteral("12")}, {QStringLiteral("TETELSORSZ"), 1},
                        {QStringLiteral("TARTOZIK"), QStringLiteral("211")}, {QStringLiteral("KOVETEL"), QStringLiteral("454")},
                        {QStringLiteral("SZOVEG"), QStringLiteral("Anyag")}}));
        QVERIFY(m_world->gear.DB_GKodFej.refresh());
    }
    void cleanup() { m_world.reset(); }

    void newTemplateWithLinesAndTakenCode()
    {
        auto list = showList();
        auto chain = answerChain<TGazdEsemenyDlg>({
            fill(QStringLiteral("12"), QStringLiteral("Másik")),
            [](TGazdEsemenyDlg *dlg) {
                QVERIFY(settle(dlg));
                QCOMPARE(dlg->EsemenyKodView->text(), QStringLiteral("12"));   // reopened as typed
                dlg->EsemenyKodView->setText(QStringLiteral("13"));
                QTest::keyClick(dlg->EsemenyKodView, Qt::Key_PageDown);
            },
        });
        press(list->Grid, Qt::Key_F3);
        QCOMPARE(m_world->seam.messageNumbers(), QList<int>{2704});
        QCOMPARE(m_world->count(QStringLiteral("GKodFejek"), QStringLiteral("GKOD='13' AND SZOVEG='Másik'")), 1);
        // The name went into the empty first line; the line holding only a cost bearer is gone.
        QCOMPARE(m_world->count(QStringLiteral("GKodSorok"), QStringLiteral("GKOD='13'")), 2);
        QCOMPARE(m_world->count(QStringLiteral("GKodSorok"), QStringLiteral("GKOD='13' AND TETELSORSZ=1 AND SZOVEG='Másik'")), 1);
        QCOMPARE(m_world->count(QStringLiteral("GKodSorok"), QStringLiteral("GKOD='13' AND TETELSORSZ=2 AND KTSGVISELO='K1'")), 1);
        QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("13"));
    }

    void editClearsOriginalFlag()
    {
        auto list = showList(QStringLiteral("12"));
        auto answer = answerModal<TGazdEsemenyDlg>([](TGazdEsemenyDlg *dlg) {
            QVERIFY(settle(dlg));
            QVERIFY(dlg->EsemenyKodView->isReadOnly());
            QVERIFY(dlg->EredetiView->isVisible());
            QCOMPARE(dlg->GazdEsemenySorGrid->GetCell(0, 1).toString(), QStringLiteral("211"));
            QCOMPARE(dlg->GazdEsemenySorGrid->RowCount(), 3);   // title, the line, the empty last row
            QTest::keyClick(dlg->EsemenyNevView, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F4);
        QVERIFY(answer.seen());
        QCOMPARE(m_world->count(QStringLiteral("GKodFejek"), QStringLiteral("GKOD='12' AND EREDETI=0")), 1);
        QCOMPARE(m_world->count(QStringLiteral("GKodSorok"), QStringLiteral("GKOD='12'")), 1);
    }

    void cloneKeepsLines()
    {
        auto list = showList(QStringLiteral("12"));
        auto answer = answerModal<TGazdEsemenyDlg>([](TGazdEsemenyDlg *dlg) {
            QVERIFY(settle(dlg));
            QVERIFY(dlg->EsemenyKodView->text().isEmpty());
            QVERIFY(!dlg->EredetiView->isVisible());
            dlg->EsemenyKodView->setText(QStringLiteral("14"));
            QTest::keyClick(dlg->EsemenyKodView, Qt::Key_PageDown);
        });
        press(list->Grid, Qt::Key_F5);
        QVERIFY(answer.seen());
        QCOMPARE(m_world->count(QStringLiteral("GKodSorok"), QStringLiteral("GKOD='14' AND TARTOZIK='211'")), 1);
        QCOMPARE(m_world->count(QStringLiteral("GKodFejek"), QStringLiteral("GKOD='14' AND EREDETI=0")), 1);
    }

    void deleteRefusedWhileEventsBelowIt()
    {
        auto list = showList(QStringLiteral("1"));
        m_world->seam.messageAnswers.enqueue(mv::mrYes);
        press(list->Grid, Qt::Key_F8);
        QCOMPARE(m_world->seam.messageNumbers().first(), 2701);
        QVERIFY(m_world->seam.messages.last().text.contains(QStringLiteral("12")));
        QCOMPARE(m_world->count(QStringLiteral("GKodFejek")), 2);
        press(list->Grid, Qt::Key_Down);
        m_world->seam.messageAnswers.enqueue(mv::mrYes);
        press(list->Grid, Qt::Key_F8);
        QCOMPARE(m_world->count(QStringLiteral("GKodFejek")), 1);
        QCOMPARE(m_world->count(QStringLiteral("GKodSorok")), 0);
    }

    void typingACode()
    {
        auto list = showList();
        typeText(list->Grid, QStringLiteral("1"));
        QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("1"));
        typeText(list->Grid, QStringLiteral("2"));
        QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("12"));
        typeText(list->Grid, QStringLiteral("3"));   // no event 123: dropped
        QCOMPARE(list->fastFindText(), QStringLiteral("12"));
    }

    void lineGridKeys()
    {
        TGKodBuffer buffer(&m_world->gear.DB_GKodFej, &m_world->gear.DB_GKodSor);
        TGazdEsemenyDlg dlg(buffer, 2);
        dlg.show();
        QVERIFY(activate(&dlg));
        TVariantGrid *g = dlg.GazdEsemenySorGrid;
        g->setFocus();
        g->SetCurrentCell(0, 1);
        QTest::keyClick(g, Qt::Key_Down);   // an empty last line gets no line below it
        QCOMPARE(g->RowCount(), 2);
        g->SetCell(0, 1, QStringLiteral("211"));
        g->SetCell(3, 1, QStringLiteral("K1"));
        QTest::keyClick(g, Qt::Key_Down);   // the cost bearer is copied, the text is not
        QCOMPARE(g->RowCount(), 3);
        QCOMPARE(g->GetCell(3, 2).toString(), QStringLiteral("K1"));
        QTest::keyClick(g, Qt::Key_Insert, Qt::ShiftModifier);   // a copy above the current line
        QCOMPARE(g->RowCount(), 4);
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(g->RowCount(), 2);
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);   // the only line is emptied
        QCOMPARE(g->RowCount(), 2);
        QVERIFY(g->GetCell(0, 1).toString().isEmpty());
    }

    // Every column is a line's cell: the debit column takes the cursor and a typed account.
    void debitColumnTakesTypedAccount()
    {
        TGKodBuffer buffer(&m_world->gear.DB_GKodFej, &m_world->gear.DB_GKodSor);
        TGazdEsemenyDlg dlg(buffer, 2);
        QVERIFY(showActive(dlg));
        TVariantGrid *g = dlg.GazdEsemenySorGrid;
        g->setFocus();
        g->SetCurrentCell(0, 1);
        QCOMPARE(g->Col(), 0);
        QTest::keyClicks(g, QStringLiteral("2"));   // the first key opens the cell's editor
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("11"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the grid commits the cell after the key
        QCOMPARE(g->GetCell(0, 1).toString(), QStringLiteral("211"));
        QCOMPARE(dlg.lines().lines().value(0).value(0), QStringLiteral("211"));
    }

    void pickerAnswers()
    {
        QLineEdit field;
        QString code = QStringLiteral("1");
        auto choose = answerModal<TGazdEsemenyFM>([](TGazdEsemenyFM *list) {
            QVERIFY(settle(list));
            QCOMPARE(list->cellText(list->currentRow(), 0), QStringLiteral("1"));
            QTest::keyClick(list->Grid, Qt::Key_Down);
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        QVERIFY(SelectEconomicEvent(code, &field));
        QCOMPARE(code, QStringLiteral("12"));
        auto cancel = answerModal<TGazdEsemenyFM>([](TGazdEsemenyFM *list) { QTest::keyClick(list->Grid, Qt::Key_Escape); });
        QVERIFY(!SelectEconomicEvent(code, &field));
        QVERIFY(code.isEmpty());
    }

private:
    bool addEvent(const QString &code, const QString &name, bool original)
    {
        return addRow(m_world->db(), QStringLiteral("GKodFejek"),
                      {{QStringLiteral("GKOD"), code}, {QStringLiteral("SZOVEG"), name}, {QStringLiteral("EREDETI"), original}});
    }
    std::unique_ptr<TGazdEsemenyFM> showList(const QString &code = QString())
    {
        auto list = std::make_unique<TGazdEsemenyFM>(true, code);
        list->show();
        if (!QTest::qWaitForWindowActive(list.get())) qWarning("list not active");
        return list;
    }
    // Code and name typed; a first line with an empty text and a line holding only a cost bearer.
    static Step fill(const QString &code, const QString &name)
    {
        return [code, name](TGazdEsemenyDlg *dlg) {
            QVERIFY(settle(dlg));
            dlg->EsemenyKodView->setText(code);
            dlg->GazdEsemenySorGrid->SetRow(1, QVariantList{QStringLiteral("5211"), QStringLiteral("466"), QString(), QString()});
            dlg->GazdEsemenySorGrid->AddRow(QVariantList{QStringLiteral("466"), QString(), QString(), QStringLiteral("K1")});
            dlg->GazdEsemenySorGrid->AddRow(QVariantList{QString(), QString(), QString(), QStringLiteral("CSAK")});
            dlg->EsemenyNevView->setFocus();
            dlg->EsemenyNevView->setText(name);
            dlg->GazdEsemenySorGrid->setFocus();   // leaving the name fills the empty first text
            QTest::keyClick(dlg->EsemenyNevView, Qt::Key_PageDown);
        };
    }

    std::unique_ptr<RegisterWorld> m_world;
};

QTEST_MAIN(TestGazdEsemenyForm)
#include "tst_gazdesemenyform.moc"
