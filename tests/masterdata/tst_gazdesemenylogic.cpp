// The economic-event register's deciding logic: the dialog's checks, the lines made of the
// grid's rows, the code typed into the list, and the template stores and delete.
#include "companyfixture.h"
#include "data/templates.h"
#include "masterdata/gazdesemenylogic.h"

#include <QtTest>

#include <memory>

using namespace events;

class TestGazdEsemenyLogic : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CompanyFixture> m_fx;
    std::unique_ptr<TGKodBuffer> m_buffer;

    void fill(const QString &code, const QString &name, const QVector<QStringList> &rows, bool original = false)
    {
        TGKodFejRecord h;
        TGKodFejek::ClearRecord(h);
        h.GKOD = code;
        h.SZOVEG = name;
        h.EREDETI = original;
        FillBuffer(*m_buffer, h, LinesOfRows(rows));
    }
    int count(const QString &sql) { return m_fx->gear.database().scalar(sql).toInt(); }

private slots:
    void init()
    {
        m_fx = std::make_unique<CompanyFixture>();
        QVERIFY2(m_fx->ready(), qPrintable(m_fx->error));
        QVERIFY(m_fx->open());
        QVERIFY(m_fx->gear.database().exec(QStringLiteral("DELETE FROM GKodFejek")));
        QVERIFY(m_fx->gear.database().exec(QStringLiteral("DELETE FROM GKodSorok")));
        m_buffer = std::make_unique<TGKodBuffer>(&m_fx->gear.DB_GKodFej, &m_fx->gear.DB_GKodSor);
    }
    void cleanup()
    {
        m_buffer.reset();
        m_fx.reset();
    }

    void checks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("complete") << "12" << "Anyagbeszerzés" << 0 << int(CodeField);
        QTest::newRow("no code") << " " << "Anyagbeszerzés" << 2702 << int(CodeField);
        QTest::newRow("no name") << "12" << "" << 2703 << int(NameField);
    }
    void checks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, message);
        QFETCH(int, field);
        TGKodFejRecord h;
        h.GKOD = code;
        h.SZOVEG = name;
        const TEventCheck c = CheckEventHeader(h);
        QCOMPARE(c.message, message);
        if (message) QCOMPARE(int(c.field), field);
    }

    void linesOfRows()
    {
        const QVector<TGKodPosting> lines = LinesOfRows({
            {" 5211 ", "466", "  Áru & <szállítás>; \"díj\" ", "K1"},
            {"", "", "", "CSAK-KTSG"},               // only a cost bearer: dropped
            {"", "", "", ""},                         // the empty last row
            {"123456789", "", QString(60, u'x'), QString(25, u'y')},
        });
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].Debit, QStringLiteral("5211"));
        QCOMPARE(lines[0].Text, QStringLiteral("Áru & <szállítás>; \"díj\""));
        QCOMPARE(lines[1].Debit, QStringLiteral("12345678"));
        QCOMPARE(lines[1].Text.size(), 50);
        QCOMPARE(lines[1].CostBearer.size(), 20);
    }

    // Typing "12" jumps to "1", then "12"; a digit that makes no code is dropped.
    void typedCode()
    {
        const QStringList codes{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("2")};
        auto exists = [&](const QString &c) { return codes.contains(c); };
        QString buffer = TypeFindKey(QString(), u'1', exists);
        QCOMPARE(buffer, QStringLiteral("1"));
        buffer = TypeFindKey(buffer, u'2', exists);
        QCOMPARE(buffer, QStringLiteral("12"));
        buffer = TypeFindKey(buffer, u'3', exists);
        QCOMPARE(buffer, QStringLiteral("12"));
        buffer = TypeFindKey(buffer, u'\b', exists);
        QCOMPARE(buffer, QStringLiteral("1"));
        QCOMPARE(TypeFindKey(QStringLiteral("123456"), u'7', [](const QString &) { return true; }),
                 QStringLiteral("123456"));
    }

    void newEditAndTakenCode()
    {
        fill(QStringLiteral("12"), QStringLiteral("Beszerzés"), {{"5211", "466", "Anyag", "K1"}, {"466", "384", "", ""}}, true);
        QVERIFY(StoreNewEvent(*m_buffer).ok());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM GKodSorok WHERE GKOD='12'")), 2);
        // The same code again: 2704, the stored template unchanged.
        fill(QStringLiteral("12"), QStringLiteral("Más"), {{"1", "2", "x", ""}});
        QCOMPARE(StoreNewEvent(*m_buffer, QStringLiteral("KLON")).message, 2704);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM GKodSorok WHERE GKOD='12'")), 2);
        QCOMPARE(count(QStringLiteral("SELECT EREDETI FROM GKodFejek WHERE GKOD='12'")), 1);
        // An edit replaces the lines and clears the original flag.
        fill(QStringLiteral("12"), QStringLiteral("Beszerzés"), {{"5211", "466", "Anyag", "K1"}}, true);
        QVERIFY(StoreEditedEvent(*m_buffer).ok());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM GKodSorok WHERE GKOD='12'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT EREDETI FROM GKodFejek WHERE GKOD='12'")), 0);
    }

    void deleteRefusedWhileEventsBelowIt()
    {
        fill(QStringLiteral("1"), QStringLiteral("Csoport"), {});
        QVERIFY(StoreNewEvent(*m_buffer).ok());
        fill(QStringLiteral("12"), QStringLiteral("Alatta"), {{"1", "2", "x", ""}});
        QVERIFY(StoreNewEvent(*m_buffer).ok());
        const TEventResult refused = DeleteEvent(*m_buffer, QStringLiteral("1"), EventState(QStringLiteral("1")));
        QVERIFY(!refused.ok());
        QVERIFY2(refused.text.contains(QStringLiteral("12")), qPrintable(refused.text));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM GKodFejek")), 2);
        QVERIFY(DeleteEvent(*m_buffer, QStringLiteral("12"), EventState(QStringLiteral("12"))).ok());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM GKodFejek WHERE GKOD='12'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM GKodSorok WHERE GKOD='12'")), 0);
        QVERIFY(DeleteEvent(*m_buffer, QStringLiteral("1"), EventState(QStringLiteral("1"))).ok());
    }
};

QTEST_GUILESS_MAIN(TestGazdEsemenyLogic)
#include "tst_gazdesemenylogic.moc"
