// The currency register's deciding logic: the list's lines and start line, new currencies and
// rates with their refusals, an edit that renames every row of a currency, and the deletes
// that a used currency refuses.
#include "companyfixture.h"
#include "data/records/masterrecords.h"
#include "data/storage/table.h"
#include "masterdata/devizalogic.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using namespace currencies;

class TestDevizaLogic : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CompanyFixture> m_fx;

    static TDevizaRecord rate(const QString &code, const QString &name, const QDate &date, int buying = 1)
    {
        TDevizaRecord r;
        TDevizak::ClearRecord(r);
        r.DEVIZANEM = code;
        r.DEVIZANEV = name;
        r.DATUM = date;
        r.VETELI = Money::fromInt(buying);
        return r;
    }
    int rows(const QString &where = QStringLiteral("1=1"))
    {
        return m_fx->gear.database().scalar(QStringLiteral("SELECT count(*) FROM Devizak WHERE ") + where).toInt();
    }
    // A cursor standing on the currency's row of that date.
    std::unique_ptr<mvdata::Table> cursorOn(const QString &code, const QDate &date)
    {
        auto t = std::make_unique<mvdata::Table>(&m_fx->gear.database(), QStringLiteral("Devizak"));
        if (!t->setIndexName(QStringLiteral("DEVIZANEM")) || !t->open()
            || !t->locate(QStringLiteral("DEVIZANEM;DATUM"), {code, date}))
            return nullptr;
        return t;
    }

    // The same cursor with the row read into `before` and in edit state.
    std::unique_ptr<mvdata::Table> editing(const QString &code, const QDate &date, TDevizaRecord &before)
    {
        auto t = cursorOn(code, date);
        if (!t) return nullptr;
        TDevizak row(t.get());
        if (!row.Read() || !row.BeginEdit()) return nullptr;
        before = row.rec;
        return t;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<CompanyFixture>();
        QVERIFY2(m_fx->ready(), qPrintable(m_fx->error));
        QVERIFY(m_fx->open());
        QVERIFY(m_fx->gear.database().exec(QStringLiteral("DELETE FROM Devizak")));
        // The template's foreign-currency journals settle in EUR; these tests begin with
        // currencies that no stored data uses.
        QVERIFY(m_fx->gear.database().exec(QStringLiteral("UPDATE Naplok SET DEVIZANEM='HUF'")));
        QVERIFY(StoreNewCurrency(rate("EUR", "Euró", QDate(2024, 1, 2))).ok());
        QVERIFY(StoreNewRate(rate("EUR", "Euró", QDate(2024, 3, 1))).ok());
        QVERIFY(StoreNewRate(rate("EUR", "Euró", QDate(2024, 2, 1))).ok());
        QVERIFY(StoreNewCurrency(rate("USD", "Amerikai dollár", QDate(2024, 1, 5))).ok());
    }
    void cleanup() { m_fx.reset(); }

    void oneLinePerCurrencyWithItsNewestDate()
    {
        const QVector<TCurrencyLine> lines = CurrencyLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].code, QStringLiteral("EUR"));
        QCOMPARE(lines[0].date, QDate(2024, 3, 1));
        QCOMPARE(lines[1].code, QStringLiteral("USD"));
        QCOMPARE(lines[1].name, QStringLiteral("Amerikai dollár"));
    }

    void startLine_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("line");
        const QStringList four{"CHF", "EUR", "HUF", "USD"};
        QTest::newRow("HUF") << four << " huf" << 2;
        QTest::newRow("no code") << four << "" << 0;
        QTest::newRow("unknown: last line") << four << "XYZ" << 3;
        QTest::newRow("first line found last") << four << "C" << 0;
        QTest::newRow("part of a code") << four << "U" << 1;
        QTest::newRow("single line") << QStringList{"EUR"} << "HUF" << 0;
        QTest::newRow("empty list") << QStringList{} << "HUF" << -1;
    }
    void startLine()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, position);
        QFETCH(int, line);
        QVector<TCurrencyLine> lines;
        for (const QString &c : codes) lines.append({c, c, QDate(2024, 1, 1), {}});
        QCOMPARE(PositionLine(lines, position), line);
    }

    void refusals()
    {
        const TCurrencyResult again = StoreNewCurrency(rate("EUR", "Más", QDate(2025, 1, 1)));
        QCOMPARE(again.message, 1308);
        const TCurrencyResult sameDay = StoreNewRate(rate("EUR", "Euró", QDate(2024, 2, 1), 400));
        QCOMPARE(sameDay.message, 1311);
        QCOMPARE(sameDay.detail, QStringLiteral("(2024.02.01.)"));
        QCOMPARE(rows(), 4);
    }

    void newRateProposal()
    {
        TDevizaRecord r;
        QVERIFY(ProposeNewRate(QStringLiteral("EUR"), r));
        QCOMPARE(r.DEVIZANEV, QStringLiteral("Euró"));
        QCOMPARE(r.VETELI, Money::fromInt(1));
        QCOMPARE(r.MNB, Money::fromInt(1));
        QCOMPARE(r.DATUM, QDate::currentDate());
        QVERIFY(StoreNewRate(r).ok());
        QCOMPARE(StoreNewRate(r).message, 1311);   // twice on one day
        QVERIFY(!ProposeNewRate(QStringLiteral("GBP"), r));
    }

    void renameReachesEveryRow()
    {
        TDevizaRecord before;
        auto t = editing(QStringLiteral("EUR"), QDate(2024, 2, 1), before);
        QVERIFY(t);
        TDevizaRecord after = before;
        after.DEVIZANEV = QStringLiteral("Közös európai");
        after.MENNYISEG = 100;
        after.VETELI = Money::fromInt(390);
        QVERIFY(StoreEditedRate(*t, before, after).ok());
        QCOMPARE(rows(QStringLiteral("DEVIZANEM='EUR' AND DEVIZANEV='Közös európai' AND MENNYISEG=100")), 3);
        QCOMPARE(rows(QStringLiteral("DEVIZANEM='EUR' AND VETELI=3900000")), 1);
        QCOMPARE(rows(QStringLiteral("DEVIZANEM='USD' AND DEVIZANEV='Amerikai dollár'")), 1);
    }

    void dateMovedOntoAnotherRow()
    {
        TDevizaRecord before;
        auto t = editing(QStringLiteral("EUR"), QDate(2024, 2, 1), before);
        QVERIFY(t);
        TDevizaRecord after = before;
        after.DATUM = QDate(2024, 3, 1);
        after.DEVIZANEV = QStringLiteral("Átnevezve");
        QCOMPARE(StoreEditedRate(*t, before, after).message, 1311);
        QCOMPARE(rows(QStringLiteral("DEVIZANEV='Átnevezve'")), 0);
        QCOMPARE(rows(QStringLiteral("DATUM='2024-02-01'")), 1);
    }

    void deleteRefusedWhileUsed()
    {
        QVERIFY(addRow(m_fx->gear.database(), QStringLiteral("PartnerTorzs"),
                       {{QStringLiteral("PARTNER"), QStringLiteral("P1")}, {QStringLiteral("NEV"), QStringLiteral("Külföldi")},
                        {QStringLiteral("DEVIZANEM"), QStringLiteral("EUR")}}));
        const TCurrencyResult r = DeleteCurrency(QStringLiteral("EUR"), CurrencyState(QStringLiteral("EUR")));
        QVERIFY(!r.ok());
        QVERIFY2(r.text.contains(QStringLiteral("P1")), qPrintable(r.text));
        QCOMPARE(rows(QStringLiteral("DEVIZANEM='EUR'")), 3);
        // A rate row that is not the currency's last goes; the last one is refused.
        for (const QDate &d : {QDate(2024, 1, 2), QDate(2024, 3, 1)}) {
            auto t = cursorOn(QStringLiteral("EUR"), d);
            QVERIFY(t);
            bool gone = true;
            QVERIFY(DeleteRate(*t, t->rowState(), &gone).ok());
            QVERIFY(!gone);
        }
        auto t = cursorOn(QStringLiteral("EUR"), QDate(2024, 2, 1));
        QVERIFY(t);
        QVERIFY(!DeleteRate(*t, t->rowState()).ok());
        QCOMPARE(rows(QStringLiteral("DEVIZANEM='EUR'")), 1);
    }

    // A second user's program stores a voucher in EUR while this user deletes EUR: the use
    // test runs under the write lock, after the other store committed, so the delete is
    // refused and no voucher is left pointing at a deleted currency.
    void deleteRacingAVoucherStore()
    {
        QProcess other;
        other.start(leaseHolderPath(), {m_fx->root.path(), QStringLiteral("Dat001/")});
        QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        other.write("voucher EUR 400\n");
        QCOMPARE(nextAnswer(other), QStringLiteral("WRITING"));
        const TCurrencyResult r = DeleteCurrency(QStringLiteral("EUR"), CurrencyState(QStringLiteral("EUR")));
        QCOMPARE(nextAnswer(other), QStringLiteral("STORED"));
        QVERIFY(!r.ok());
        QVERIFY2(r.text.contains(QStringLiteral("MASIK-1")), qPrintable(r.text));
        QCOMPARE(rows(QStringLiteral("DEVIZANEM='EUR'")), 3);
        other.write("quit\n");
        QVERIFY(other.waitForFinished());
    }

    void lineAsListed_data()
    {
        QTest::addColumn<QString>("meanwhile");   // what another desk did to EUR's rows after the list read them
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("told");
        QTest::newRow("nothing") << "" << 0 << "";
        QTest::newRow("a newer rate stored") << "INSERT INTO Devizak (DEVIZANEM, DEVIZANEV, DATUM) VALUES ('EUR', 'Euró', '2024-04-02')"
                                             << 9005 << "módosították";
        QTest::newRow("renamed") << "UPDATE Devizak SET DEVIZANEV='Euro' WHERE DEVIZANEM='EUR'" << 9005 << "módosították";
        QTest::newRow("deleted") << "DELETE FROM Devizak WHERE DEVIZANEM='EUR'" << 9002 << "törölték;";
        // Every row stored anew as it was (the newest the table's highest row again).
        QTest::newRow("deleted and made anew as it was")
            << "CREATE TEMP TABLE was AS SELECT * FROM Devizak WHERE DEVIZANEM='EUR' ORDER BY DATUM; "
               "DELETE FROM Devizak WHERE DEVIZANEM='EUR'; INSERT INTO Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, DATUM, VETELI, ELADASI, "
               "ERTEKELESI, MNB) SELECT DEVIZANEM, DEVIZANEV, MENNYISEG, DATUM, VETELI, ELADASI, ERTEKELESI, MNB FROM temp.was"
            << 9002 << "törölték, majd újra felvették";
        // The currency stands (its older rates): its line shows the same.
        QTest::newRow("its newest rate deleted and made anew")
            << "DELETE FROM Devizak WHERE DEVIZANEM='EUR' AND DATUM='2024-03-01'; "
               "INSERT INTO Devizak (DEVIZANEM, DEVIZANEV, DATUM) VALUES ('EUR', 'Euró', '2024-03-01')"
            << 0 << "";
    }
    // A pick of a currency line hands it over only while the currency stands as listed; one
    // deleted and made anew under its code is told so, however its rows read now.
    void lineAsListed()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, message);
        QFETCH(QString, told);
        const TCurrencyLine shown = CurrencyLines().first();
        QCOMPARE(shown.code, QStringLiteral("EUR"));
        for (const QString &sql : meanwhile.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            QVERIFY2(m_fx->gear.database().exec(sql), qPrintable(sql));
        const TCurrencyResult stands = LineStandsAsListed(shown);
        QCOMPARE(stands.message, message);
        if (message) QVERIFY2(stands.detail.contains(QStringLiteral("Deviza: EUR")) && stands.detail.contains(told), qPrintable(stands.detail));
    }

    void deleteUnused()
    {
        QVERIFY(DeleteCurrency(QStringLiteral("EUR"), CurrencyState(QStringLiteral("EUR"))).ok());
        QCOMPARE(rows(QStringLiteral("DEVIZANEM='EUR'")), 0);
        auto t = cursorOn(QStringLiteral("USD"), QDate(2024, 1, 5));
        QVERIFY(t);
        bool gone = false;
        QVERIFY(DeleteRate(*t, t->rowState(), &gone).ok());
        QVERIFY(gone);
        QCOMPARE(rows(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDevizaLogic)
#include "tst_devizalogic.moc"
