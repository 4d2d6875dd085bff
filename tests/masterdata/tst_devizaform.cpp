// The currency list driven by keys: one line per currency opened on the position code, F3 new
// currency (a taken code reopens the rate dialog), F4 a new rate of the current currency, F8
// refused while a partner settles in the currency, F12 search, and the picker's answers.
#include "controls/devizadlg.h"
#include "controls/variantgrid.h"
#include "masterdata/devizaform.h"
#include "registerfixture.h"
#include "shell/appcontext.h"
#include "shell/settings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestDevizaForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_world = std::make_unique<RegisterWorld>();
        QVERIFY(m_world->opened);
        QVERIFY(m_world->db().exec(QStringLiteral("DELETE FROM Devizak")));
        // The template's foreign-currency journals settle in EUR; these tests begin with
        // currencies that no stored data uses.
        QVERIFY(m_world->db().exec(QStringLiteral("UPDATE Naplok SET DEVIZANEM='HUF'")));
        for (const auto &[code, name, date] : {std::tuple{"EUR", "Euró", "2024-01-02"}, std::tuple{"EUR", "Euró", "2024-03-01"},
                                               std::tuple{"HUF", "Forint", "1980-01-01"}, std::tuple{"USD", "Dollár", "2024-01-05"}})
            QVERIFY(addRow(m_world->db(), QStringLiteral("Devizak"),
                           {{QStringLiteral("DEVIZANEM"), QString::fromUtf8(code)}, {QStringLiteral("DEVIZANEV"), QString::fromUtf8(name)},
                            {QStringLiteral("DATUM"), QDate::fromString(QString::fromLatin1(date), Qt::ISODate)}}));
    }
    void cleanup() { m_world.reset(); }

    void linesAndStartLine()
    {
        auto list = showList(QStringLiteral("huf"));
        QCOMPARE(list->lineCount(), 3);
        QCOMPARE(list->currentCode(), QStringLiteral("HUF"));
        QCOMPARE(list->BTN_New->text(), QStringLiteral("Új deviza [F3]"));
        QCOMPARE(list->BTN_NewRate->text(), QStringLiteral("Új árfolyam  [F4]"));
    }

    void newCurrencyAndTakenCode()
    {
        auto list = showList(QStringLiteral("HUF"));
        auto chain = answerChain<TDevizaDlg>({
            typeCurrency(QStringLiteral("USD"), QStringLiteral("Másik dollár")),
            [](TDevizaDlg *dlg) {
                QCOMPARE(dlg->DevizaNemView->text(), QStringLiteral("USD"));   // reopened as typed
                typeCurrency(QStringLiteral("CHF"), QStringLiteral("Svájci frank"))(dlg);
            },
        });
        press(list->DevizaGrid, Qt::Key_F3);
        QCOMPARE(m_world->seam.messageNumbers(), QList<int>{1308});
        QCOMPARE(list->lineCount(), 4);
        QCOMPARE(m_world->count(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM='CHF' AND DEVIZANEV='Svájci frank'")), 1);
    }

    void newRateOfTheCurrentCurrency()
    {
        auto list = showList(QStringLiteral("EUR"));
        auto answer = answerModal<TDevizaDlg>([](TDevizaDlg *dlg) {
            QCOMPARE(dlg->Mode(), int(dmRateOnly));
            QCOMPARE(dlg->DevizaNemView->text(), QStringLiteral("EUR"));
            QVERIFY(dlg->DevizaNevView->isReadOnly());
            dlg->BTN_Store->click();
        });
        press(list->DevizaGrid, Qt::Key_F4);
        QVERIFY(answer.seen());
        QCOMPARE(m_world->count(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM='EUR'")), 3);
    }

    void deleteRefusedWhileUsed()
    {
        QVERIFY(addRow(m_world->db(), QStringLiteral("PartnerTorzs"),
                       {{QStringLiteral("PARTNER"), QStringLiteral("KULF")}, {QStringLiteral("NEV"), QStringLiteral("Külföldi")},
                        {QStringLiteral("DEVIZANEM"), QStringLiteral("USD")}}));
        auto list = showList(QStringLiteral("USD"));
        m_world->seam.messageAnswers.enqueue(mv::mrYes);
        press(list->DevizaGrid, Qt::Key_F8);
        QCOMPARE(m_world->seam.messageNumbers().first(), 1309);
        QVERIFY2(m_world->seam.messages.last().text.contains(QStringLiteral("KULF")), qPrintable(m_world->seam.messages.last().text));
        QCOMPARE(m_world->count(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM='USD'")), 1);
        // An unused currency goes with all its rates.
        list->FillGrid();
        press(list->DevizaGrid, Qt::Key_Up);
        press(list->DevizaGrid, Qt::Key_Up);
        QCOMPARE(list->currentCode(), QStringLiteral("EUR"));
        m_world->seam.messageAnswers.enqueue(mv::mrYes);
        press(list->DevizaGrid, Qt::Key_F8);
        QCOMPARE(m_world->count(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM='EUR'")), 0);
        QCOMPARE(list->lineCount(), 2);
    }

    // The code is the list's first column under its title "Deviza" (not a row header), so
    // F12 from the list's start searches the codes.
    void codeColumnTitledAndSearched()
    {
        auto list = showList(QStringLiteral("EUR"));
        QCOMPARE(list->DevizaGrid->FixedCols(), 0);
        QCOMPARE(list->DevizaGrid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Deviza"));
        QCOMPARE(list->DevizaGrid->model()->index(0, 0).data().toString(), QStringLiteral("EUR"));
        m_world->seam.inputAnswers.enqueue(QStringLiteral("us"));
        press(list->DevizaGrid, Qt::Key_F12);
        QCOMPARE(list->currentCode(), QStringLiteral("USD"));
        if (const QString dir = qEnvironmentVariable("MV_SHOT_DIR"); !dir.isEmpty())
            list->grab().save(dir + QStringLiteral("/currency-list.png"));
    }

    // The rates of a currency show as the rate dialog shows them: thousands separated and a
    // decimal comma, four decimals with the four-decimal setting.
    void ratesShownWithADecimalComma()
    {
        SetupData().DuplaTizedes = true;
        QVERIFY(m_world->db().exec(QStringLiteral("UPDATE Devizak SET ELADASI=? WHERE DEVIZANEM='EUR'"), {qint64(12345000)}));
        TDevizaDetailFM detail(QStringLiteral("EUR"));
        QVERIFY(showActive(detail));
        QVERIFY(detail.rowCount() > 0);
        // 12,345,000 ten-thousandths = 1234.5000
        const QString shown = detail.cellText(0, 1);
        SetupData().DuplaTizedes = false;
        QCOMPARE(shown, QStringLiteral("1.234,5000"));
    }

    void searchWalksTheLines()
    {
        auto list = showList(QStringLiteral("EUR"));
        m_world->seam.inputAnswers.enqueue(QStringLiteral("dol"));
        press(list->DevizaGrid, Qt::Key_Right);   // the name column
        press(list->DevizaGrid, Qt::Key_F12);
        QCOMPARE(m_world->seam.inputs.last().caption, QStringLiteral("Deviza keresése"));
        QCOMPARE(list->currentCode(), QStringLiteral("USD"));
    }

    void pickerFromAField()
    {
        QLineEdit field;
        field.setText(QStringLiteral("eur"));
        auto choose = answerModal<TDevizaFM>([](TDevizaFM *list) {
            QVERIFY(settle(list));
            QCOMPARE(list->currentCode(), QStringLiteral("EUR"));
            QTest::keyClick(list->DevizaGrid, Qt::Key_Down);
            QTest::keyClick(list->DevizaGrid, Qt::Key_Return);
        });
        field.setText(SelectCurrency(field.text(), &field));
        QCOMPARE(field.text(), QStringLiteral("HUF"));
        auto cancel = answerModal<TDevizaFM>([](TDevizaFM *list) { QTest::keyClick(list->DevizaGrid, Qt::Key_Escape); });
        QCOMPARE(SelectCurrency(QStringLiteral(" gbp"), &field), QStringLiteral("GBP"));
    }

private:
    std::unique_ptr<TDevizaFM> showList(const QString &code)
    {
        auto list = std::make_unique<TDevizaFM>(true, code);
        list->show();
        if (!QTest::qWaitForWindowActive(list.get())) qWarning("list not active");
        return list;
    }
    static std::function<void(TDevizaDlg *)> typeCurrency(const QString &code, const QString &name)
    {
        return [code, name](TDevizaDlg *dlg) {
            QVERIFY(settle(dlg));
            dlg->DevizaNemView->setText(code);
            dlg->DevizaNevView->setText(name);
            dlg->BTN_Store->click();
        };
    }

    std::unique_ptr<RegisterWorld> m_world;
};

QTEST_MAIN(TestDevizaForm)
#include "tst_devizaform.moc"
