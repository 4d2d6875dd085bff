// Late interest: the periods of an item split at base-rate changes and payments, the lateness
// rule, the rate list kept in date order and stored in one go, the base rates an existing
// company receives from the template, and the form that edits the rates.
#include "masterdata/lateinterest.h"
#include "masterdata/lateinterestlogic.h"

#include "companyfixture.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "showactive.h"

#include <QTest>
#include <QTreeWidget>

using namespace lateinterest;

namespace {

QDate d(const char *text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

// "2003-07-01=11.5;2004-01-15=12.5"
QVector<std::pair<QDate, Money>> pairs(const QString &text)
{
    QVector<std::pair<QDate, Money>> out;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(u'=');
        out.append({QDate::fromString(kv[0], Qt::ISODate), m(kv[1].toLatin1().constData())});
    }
    return out;
}

// One line per period: "from-to|days|rate|base|interest[|H]".
QString describe(const QVector<TInterestLine> &lines)
{
    QStringList out;
    for (const TInterestLine &l : lines)
        out << QStringLiteral("%1-%2|%3|%4|%5|%6%7")
                   .arg(DottedDate(l.from), DottedDate(l.to))
                   .arg(l.days)
                   .arg(RateText(l.rate), l.base.toPlainString(0), l.interest.toPlainString(4),
                        l.outstanding ? QStringLiteral("|H") : QString());
    return out.join(u'\n');
}

} // namespace

class TestLateInterest : public QObject {
    Q_OBJECT

private slots:
    // Every figure below is amount x days x rate / 36 500 worked out by hand.
    void periods_data()
    {
        QTest::addColumn<QString>("rates");
        QTest::addColumn<QString>("payments");   // date=amount paid
        QTest::addColumn<QDate>("settled");
        QTest::addColumn<bool>("outstanding");
        QTest::addColumn<QString>("expected");
        const QDate paidOn = d("2004-01-20");
        QTest::newRow("one rate, paid in full")
            << "2003-07-01=11.5" << "2004-01-20=100000" << paidOn << false
            << "2004.01.10.-2004.01.19.|10|11,5%|100000|315.0685";
        QTest::newRow("split at a rate change")
            << "2003-07-01=11.5;2004-01-15=12.5" << "2004-01-20=100000" << paidOn << false
            << "2004.01.10.-2004.01.14.|5|11,5%|100000|157.5342\n2004.01.15.-2004.01.19.|5|12,5%|100000|171.2329";
        QTest::newRow("partial payment halves the rest")
            << "2003-07-01=11.5" << "2004-01-15=50000;2004-01-20=50000" << paidOn << false
            << "2004.01.10.-2004.01.14.|5|11,5%|100000|157.5342\n2004.01.15.-2004.01.19.|5|11,5%|50000|78.7671";
        QTest::newRow("no rate before the due date")
            << "2004-01-15=12.5" << "2004-01-20=100000" << paidOn << false
            << "2004.01.10.-2004.01.14.|5|0%|100000|0.0000\n2004.01.15.-2004.01.19.|5|12,5%|100000|171.2329";
        // A change the day after the due date makes a one-day period instead of being missed.
        QTest::newRow("change on the next day")
            << "2003-07-01=11.5;2004-01-11=12.5" << "2004-01-20=100000" << paidOn << false
            << "2004.01.10.-2004.01.10.|1|11,5%|100000|31.5068\n2004.01.11.-2004.01.19.|9|12,5%|100000|308.2192";
        // A change after the settlement does not stretch the last period past it.
        QTest::newRow("change after the settlement")
            << "2003-07-01=11.5;2004-03-01=12.5" << "2004-01-20=100000" << paidOn << false
            << "2004.01.10.-2004.01.19.|10|11,5%|100000|315.0685";
        QTest::newRow("open item up to the letter date")
            << "2003-07-01=11.5" << "" << QDate() << true
            << "2004.01.10.-2004.01.31.|22|11,5%|100000|693.1507|H";
        QTest::newRow("open item, part paid")
            << "2003-07-01=11.5" << "2004-01-21=40000" << QDate() << true
            << "2004.01.10.-2004.01.20.|11|11,5%|100000|346.5753\n2004.01.21.-2004.01.31.|11|11,5%|60000|207.9452|H";
        QTest::newRow("open item without outstanding has no periods")
            << "2003-07-01=11.5" << "" << QDate() << false << "";
    }
    void periods()
    {
        QFETCH(QString, rates); QFETCH(QString, payments); QFETCH(QDate, settled);
        QFETCH(bool, outstanding); QFETCH(QString, expected);
        TBaseRateList list;
        for (const auto &[date, rate] : pairs(rates)) list.Add(date, rate);
        TLateItem item;
        item.voucher = QStringLiteral("V-1");
        item.due = d("2004-01-10");
        item.settled = settled;
        item.amount = Money::fromInt(100000);
        for (const auto &[date, paid] : pairs(payments)) item.settlements.append({date, paid, -paid});
        TLateInterestSettings s;
        s.includeOutstanding = outstanding;
        s.letterDate = d("2004-02-01");
        Money total;
        const QVector<TInterestLine> lines = ComputeItemInterest(item, list, s, &total);
        QCOMPARE(describe(lines), expected);
        Money sum;
        for (const TInterestLine &l : lines) sum += l.interest;
        QCOMPARE(total, sum);
        if (!lines.isEmpty()) {
            QCOMPARE(lines.first().voucher, QStringLiteral("V-1"));
            QCOMPARE(lines.last().voucher, lines.size() > 1 ? QString() : QStringLiteral("V-1"));
        }
    }

    void lateness_data()
    {
        QTest::addColumn<QDate>("settled");
        QTest::addColumn<bool>("outstanding");
        QTest::addColumn<bool>("late");
        QTest::newRow("settled 3 days late, minimum 5") << d("2004-01-13") << false << false;
        QTest::newRow("settled 5 days late, minimum 5") << d("2004-01-15") << false << false;
        QTest::newRow("settled 6 days late") << d("2004-01-16") << false << true;
        QTest::newRow("open, without outstanding") << QDate() << false << false;
        QTest::newRow("open, outstanding, letter a month on") << QDate() << true << true;
    }
    void lateness()
    {
        QFETCH(QDate, settled); QFETCH(bool, outstanding); QFETCH(bool, late);
        TLateItem item;
        item.due = d("2004-01-10");
        item.settled = settled;
        item.amount = Money::fromInt(1000);
        TLateInterestSettings s;
        s.minDaysLate = 5;
        s.includeOutstanding = outstanding;
        s.letterDate = d("2004-02-10");
        QCOMPARE(ItemIsLate(item, s), late);
    }

    // Half a ten-thousandth goes to the even neighbour.
    void interestRoundsHalfToEven()
    {
        QCOMPARE(PeriodInterest(Money::fromUnits(365), 1, Money::fromInt(50)), Money::fromUnits(0));     // 0.5
        QCOMPARE(PeriodInterest(Money::fromUnits(1095), 1, Money::fromInt(50)), Money::fromUnits(2));    // 1.5
        QCOMPARE(PeriodInterest(Money::fromUnits(-1095), 1, Money::fromInt(50)), Money::fromUnits(-2));
    }

    // The rate as a Hungarian letter writes it: the decimal comma, as many decimals as the rate
    // has (the table keeps four), none for a whole rate.
    void rateWrittenWithItsDecimals_data()
    {
        QTest::addColumn<qint64>("units");   // ten-thousandths of a per cent
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0%";
        QTest::newRow("whole") << qint64(100000) << "10%";
        QTest::newRow("hundred") << qint64(1000000) << "100%";
        QTest::newRow("one decimal") << qint64(65000) << "6,5%";
        QTest::newRow("under one") << qint64(5000) << "0,5%";
        QTest::newRow("two decimals") << qint64(112500) << "11,25%";
        QTest::newRow("four decimals") << qint64(61234) << "6,1234%";
        QTest::newRow("a zero inside") << qint64(100500) << "10,05%";
    }
    void rateWrittenWithItsDecimals()
    {
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QCOMPARE(RateText(Money::fromUnits(units)), text);
    }

    void rateListKeepsOneEntryPerDateInOrder()
    {
        TBaseRateList list;
        list.Add(d("2004-05-04"), m("11.5"));
        list.Add(d("2003-11-28"), m("12.5"));
        QCOMPARE(list.Add(d("2004-05-04"), m("11.25")), 1);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Entries()[1].rate, m("11.25"));
        QCOMPARE(list.Replace(0, d("2199-12-31"), m("1")), 1);
        QCOMPARE(list.Entries()[0].date, d("2004-05-04"));
        QCOMPARE(list.RateOn(d("2004-05-03")), Money());
        QCOMPARE(list.RateOn(d("2199-12-31")), m("1"));
    }

    // The shipped table reaches past 2004; storing replaces the table whole, and dates up to
    // the open end survive the round trip.
    void rateTableStoresAndLoads()
    {
        CompanyFixture fx;
        QVERIFY2(fx.ready(), qPrintable(fx.error));
        QVERIFY(fx.open());
        TBaseRateList list;
        QVERIFY(list.Load(fx.gear.database()));
        QVERIFY(list.Count() > 100);
        QCOMPARE(list.RateOn(d("2024-10-01")), m("6.5"));
        QCOMPARE(list.RateOn(d("2004-01-15")), m("12.5"));

        TBaseRateList mine;
        mine.Add(d("2199-12-31"), m("3.25"));
        mine.Add(d("2000-01-20"), m("13"));
        QVERIFY(mine.Store(fx.gear.database()));
        TBaseRateList back;
        QVERIFY(back.Load(fx.gear.database()));
        QCOMPARE(back.Count(), 2);
        QCOMPARE(back.Entries()[1].date, d("2199-12-31"));
        QCOMPARE(back.Entries()[1].rate, m("3.25"));
    }

    // Two desks read the base rates; desk B stores a change, then desk A stores its own. A's
    // list goes only over the rates it read: B's rates are never lost. By hand: the table is
    // cut to 2000-01-20 13 % and 2003-11-28 12,5 %; B adds 2004-05-04 11,5 % (or deletes the
    // 2000 rate); A deletes the 2003 rate (or changes nothing).
    void baseRatesStoredOverWhatWasRead_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("aChanges");
        QTest::addColumn<QString>("expected");   // the table after both
        QTest::newRow("nothing on the other desk") << QString() << true << QStringLiteral("2000-01-20 130000");
        QTest::newRow("a rate added on the other desk") << QStringLiteral("add") << true
                                                        << QStringLiteral("2000-01-20 130000, 2003-11-28 125000, 2004-05-04 115000");
        QTest::newRow("a rate deleted on the other desk") << QStringLiteral("delete") << true << QStringLiteral("2003-11-28 125000");
        QTest::newRow("a rate added there, nothing changed here") << QStringLiteral("add") << false
                                                                  << QStringLiteral("2000-01-20 130000, 2003-11-28 125000, 2004-05-04 115000");
    }
    void baseRatesStoredOverWhatWasRead()
    {
        QFETCH(QString, other);
        QFETCH(bool, aChanges);
        QFETCH(QString, expected);
        CompanyFixture fx;
        QVERIFY2(fx.ready(), qPrintable(fx.error));
        QVERIFY(fx.open());
        mvdata::CompanyDatabase &db = fx.gear.database();
        QVERIFY(db.exec(QStringLiteral("DELETE FROM main.AlapKamatok")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO main.AlapKamatok (IDOPONT, ALAPKAMAT) VALUES ('2000-01-20', 130000), "
                                       "('2003-11-28', 125000)")));
        TBaseRateList a, b;
        QVERIFY(a.Load(db));
        QVERIFY(b.Load(db));
        if (other == u"add") b.Add(d("2004-05-04"), m("11.5"));
        if (other == u"delete") b.Remove(0);
        if (!other.isEmpty()) QVERIFY(b.Store(db));
        if (aChanges) a.Remove(1);
        QString error;
        bool changed = true;
        const bool stored = a.Store(db, &error, &changed);
        QCOMPARE(stored, other.isEmpty() || !aChanges);
        QCOMPARE(changed, !stored);
        if (!stored)
            QCOMPARE(error, QStringLiteral("Alapkamatok: a betöltés óta egy másik munkahelyen módosították; nem változott semmi."));
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(IDOPONT || ' ' || ALAPKAMAT, ', ') FROM "
                                          "(SELECT * FROM main.AlapKamatok ORDER BY IDOPONT)")).toString(),
                 expected);
    }

    // A company of the previous data version receives the rates it lacks; a rate the user
    // changed stays his.
    void existingCompanyReceivesMissingRates()
    {
        CompanyFixture fx;
        QVERIFY2(fx.ready(), qPrintable(fx.error));
        QVERIFY(fx.open());
        mvdata::CompanyDatabase &db = fx.gear.database();
        QVERIFY(db.exec(QStringLiteral("DELETE FROM main.AlapKamatok WHERE IDOPONT>'2004-12-31'")));
        QVERIFY(db.exec(QStringLiteral("UPDATE main.AlapKamatok SET ALAPKAMAT=990000 WHERE IDOPONT='2004-12-21'")));
        QVERIFY(db.exec(QStringLiteral("UPDATE main.MvInfo SET VALUE='v1.9.7.' WHERE KEY='AdatVerzio'")));
        fx.gear.CloseCompany();

        QVERIFY(fx.open());
        TBaseRateList list;
        QVERIFY(list.Load(fx.gear.database()));
        QCOMPARE(list.RateOn(d("2005-01-17")), m("99"));
        QCOMPARE(list.RateOn(d("2024-10-01")), m("6.5"));
        QCOMPARE(fx.gear.database().scalar(QStringLiteral("SELECT VALUE FROM main.MvInfo WHERE KEY='AdatVerzio'")).toString(),
                 ProgramDataVersion());
    }

    // The form lists the company's rates; F2 adds the rate of the date edit (the same date
    // again replaces it), F8 removes the selected one, PgDn writes the list back and closes.
    void formEditsAndStoresRates()
    {
        CompanyFixture fx;
        QVERIFY2(fx.ready(), qPrintable(fx.error));
        QVERIFY(fx.open());
        TKesKamatForm form(fx.gear.database());
        QVERIFY(showActive(form));
        const int shipped = form.LViewKamatok->topLevelItemCount();
        QVERIFY(shipped > 100);
        QCOMPARE(form.LViewKamatok->topLevelItem(0)->text(0), QStringLiteral("2000. 01. 20."));

        form.EditKamatDatum->SetAsDate(d("2199-12-31"));
        form.EditKamat->SetAsCurrency(m("3.5"));
        QTest::keyClick(&form, Qt::Key_F2);
        QCOMPARE(form.LViewKamatok->topLevelItemCount(), shipped + 1);
        form.EditKamat->SetAsCurrency(m("4"));
        QTest::keyClick(&form, Qt::Key_F2);
        QCOMPARE(form.LViewKamatok->topLevelItemCount(), shipped + 1);
        QTreeWidgetItem *last = form.LViewKamatok->topLevelItem(shipped);
        QCOMPARE(last->text(0) + u'|' + last->text(1), QStringLiteral("2199. 12. 31.|4,00"));
        QCOMPARE(form.LViewKamatok->currentItem(), last);

        form.LViewKamatok->setCurrentItem(form.LViewKamatok->topLevelItem(0));
        QTest::keyClick(&form, Qt::Key_F8);
        QCOMPARE(form.LViewKamatok->topLevelItemCount(), shipped);
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.result(), int(QDialog::Accepted));

        TBaseRateList stored;
        QVERIFY(stored.Load(fx.gear.database()));
        QCOMPARE(stored.Count(), shipped);
        QCOMPARE(stored.Entries().first().date, d("2000-03-01"));
        QCOMPARE(stored.RateOn(d("2199-12-31")), m("4"));
        QVERIFY2(fx.seam.messages.isEmpty(), qPrintable(fx.seam.messages.value(0).text));
    }

    // An impossible rate date is refused with the form's error text and title, and F2 adds
    // nothing.
    void impossibleRateDateNamed()
    {
        CompanyFixture fx;
        QVERIFY2(fx.ready(), qPrintable(fx.error));
        QVERIFY(fx.open());
        TKesKamatForm form(fx.gear.database());
        QVERIFY(showActive(form));
        const int shipped = form.LViewKamatok->topLevelItemCount();
        form.EditKamatDatum->setFocus(Qt::TabFocusReason);
        form.EditKamatDatum->setCursorPosition(0);
        QTest::keyClicks(form.EditKamatDatum, QStringLiteral("20050230"));
        QTest::keyClick(&form, Qt::Key_F2);
        QCOMPARE(form.LViewKamatok->topLevelItemCount(), shipped);
        QCOMPARE(fx.seam.messages.size(), 1);
        QCOMPARE(fx.seam.messages[0].caption, QStringLiteral("Hibaüzenet"));
        QCOMPARE(fx.seam.messages[0].text, QStringLiteral("Hibás dátumot adott meg!"));
    }

    // With no rate at all, PgDn keeps the form open and writes nothing.
    void formWithoutRatesStaysOpen()
    {
        CompanyFixture fx;
        QVERIFY2(fx.ready(), qPrintable(fx.error));
        QVERIFY(fx.open());
        QVERIFY(fx.gear.database().exec(QStringLiteral("DELETE FROM main.AlapKamatok")));
        TKesKamatForm form(fx.gear.database());
        QVERIFY(showActive(form));
        QTest::keyClick(&form, Qt::Key_PageDown);
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestLateInterest)
#include "tst_lateinterest.moc"
