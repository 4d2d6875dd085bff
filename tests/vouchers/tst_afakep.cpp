// The VAT-lines panel driven by keys through a small host: the computations run when an amount
// field is left, the rate warnings follow the VAT date, currency lines get their forint amounts
// at the voucher's rate (a typed forint amount stays), a typed type brings its rate and return
// rows, the line keys, and the read-only panel.
#include "controls/maskededit.h"
#include "shell/conversions.h"
#include "showactive.h"
#include "vatpanelhost.h"
#include "voucherfixture.h"
#include "vouchers/afakep.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

using namespace vatpanelhost;

void typeInto(QWidget *field, const QString &text, Qt::Key leaveWith = Qt::Key_Return)
{
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    if (auto *e = qobject_cast<QLineEdit *>(field)) e->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, leaveWith);
}

// A euro voucher at the valuation rate 250 (mode 2) with `count` lines at 25 %.
void euroLines(Host &host, int count)
{
    host.rate.DEVIZANEM = QStringLiteral("EUR");
    host.rate.ERTEKELESI = m("250");
    host.journal.DEVIZAMOD = 2;
    for (int i = 0; i < count; ++i) host.buffer.Add(line("25", QStringLiteral("05")));
    host.build(count);
}

} // namespace

class TestAfaKep : public QObject {
    Q_OBJECT
private slots:
    // Leaving each amount field computes the other two from the line's rate, in whole forints.
    void amountFieldLeft_data()
    {
        QTest::addColumn<int>("field");   // 0 gross, 1 net, 2 VAT
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("1270 gross at 27 %") << 0 << "1270" << "27" << QStringList{"1270", "1000", "270"};
        QTest::newRow("1000 net at 27 %") << 1 << "1000" << "27" << QStringList{"1270", "1000", "270"};
        QTest::newRow("270 VAT at 27 %") << 2 << "270" << "27" << QStringList{"1270", "1000", "270"};
        QTest::newRow("gross at 18 % rounds the net") << 0 << "1000" << "18" << QStringList{"1000", "847", "153"};
        QTest::newRow("rate 99 keeps what was typed") << 0 << "1270" << "99" << QStringList{"1270", "0", "0"};
    }
    void amountFieldLeft()
    {
        QFETCH(int, field); QFETCH(QString, typed); QFETCH(QString, rate); QFETCH(QStringList, expected);
        VoucherFixture f;
        Host host;
        host.buffer.Add(line(rate.toLatin1().constData(), QStringLiteral("05")));
        host.build(2);
        QVERIFY(showActive(host));
        TMaskedEdit *fields[] = {host.panel->BruttoOssz[0], host.panel->NettoOssz[0], host.panel->AFAOssz[0]};
        typeInto(fields[field], typed);
        const TBizonylatAFARecord l = host.buffer.Get(0);
        QCOMPARE(l.BRUTTO, m(expected[0].toLatin1()));
        QCOMPARE(l.NETTO, m(expected[1].toLatin1()));
        QCOMPARE(l.AFAOSSZEG, m(expected[2].toLatin1()));
        QCOMPARE(host.panel->NettoOssz[0]->GetAsCurrency(), m(expected[1].toLatin1()));
        QCOMPARE(host.panel->BruttoOsszes->text().trimmed(), FormatAmount(QString(), true, m(expected[0].toLatin1())));
    }

    // A line entered by its net or its VAT and left with PgDn (the store of a supplier invoice
    // typed by net amount) refers to the header's invoice number, as one entered by its gross.
    void lineLeftByAnyAmountTakesTheHeadersNumber_data()
    {
        QTest::addColumn<int>("field");   // 0 gross, 1 net, 2 VAT
        QTest::newRow("gross") << 0;
        QTest::newRow("net") << 1;
        QTest::newRow("VAT") << 2;
    }
    void lineLeftByAnyAmountTakesTheHeadersNumber()
    {
        QFETCH(int, field);
        VoucherFixture f;
        Host host;
        host.number = QStringLiteral("E-2006/118");
        host.buffer.Add(line("27", QStringLiteral("05")));
        host.build(2);
        QVERIFY(showActive(host));
        TMaskedEdit *fields[] = {host.panel->BruttoOssz[0], host.panel->NettoOssz[0], host.panel->AFAOssz[0]};
        typeInto(fields[field], QStringLiteral("1000"), Qt::Key_PageDown);
        QCOMPARE(host.nextPanel, 1);
        QCOMPARE(host.buffer.Get(0).SZAMLASZAM, QStringLiteral("E-2006/118"));
        QVERIFY(!host.buffer.Get(0).BRUTTO.isZero());
        QVERIFY(f.seam.messageNumbers().isEmpty());
    }

    // The middle rate went from 15 % to 20 % on 2006-09-01: 20 % on return row 04 is warned of
    // before that day only; the line keeps the rate typed.
    void rateWarningByVatDate_data()
    {
        QTest::addColumn<QDate>("vatDate");
        QTest::addColumn<QString>("typedRate");
        QTest::addColumn<bool>("warned");
        QTest::newRow("20 % before the change") << QDate(2006, 8, 31) << "20" << true;
        QTest::newRow("20 % after the change") << QDate(2006, 9, 1) << "20" << false;
        QTest::newRow("15 % before the change") << QDate(2006, 8, 31) << "15" << false;
    }
    void rateWarningByVatDate()
    {
        QFETCH(QDate, vatDate); QFETCH(QString, typedRate); QFETCH(bool, warned);
        VoucherFixture f;
        Host host;
        host.date = vatDate;
        host.buffer.Add(line("0", QStringLiteral("04")));
        host.build(1);
        QVERIFY(showActive(host));
        typeInto(host.panel->AFASzaz[0], typedRate);
        QCOMPARE(f.seam.messageNumbers(), warned ? QList<int>{2024} : QList<int>{});
        if (warned) QVERIFY(f.seam.messages.first().text.contains(QStringLiteral("04. bevallási sorhoz nem 20,00% tartozik!")));
        QCOMPARE(host.buffer.Get(0).AFA_SZAZ, m(typedRate.toLatin1()));
        QVERIFY(host.panel->BruttoOssz[0]->hasFocus());
    }

    // Currency lines: PgDn gives each line its forint amounts at the voucher's rate; a forint
    // amount typed by the user stays when the currency amount changes, the others follow it.
    void currencyLinesConvertAtTheVoucherRate()
    {
        VoucherFixture f;
        Host host;
        euroLines(host, 2);
        QVERIFY(showActive(host));
        host.panel->SetCurrencyView(true);
        typeInto(host.panel->BruttoOssz[0], QStringLiteral("100"));
        typeInto(host.panel->BruttoOssz[1], QStringLiteral("10"), Qt::Key_PageDown);
        QCOMPARE(host.nextPanel, 1);
        QCOMPARE(host.buffer.Get(0).DEVNETTO, m("80"));
        QCOMPARE(host.buffer.Get(0).BRUTTO, m("25000"));
        QCOMPARE(host.buffer.Get(0).NETTO, m("20000"));
        QCOMPARE(host.buffer.Get(0).AFAOSSZEG, m("5000"));
        QCOMPARE(host.buffer.Get(1).BRUTTO, m("2500"));

        host.panel->SetCurrencyView(false);
        typeInto(host.panel->BruttoOssz[1], QStringLiteral("2600"));
        host.panel->SetCurrencyView(true);
        typeInto(host.panel->BruttoOssz[0], QStringLiteral("200"));
        typeInto(host.panel->BruttoOssz[1], QStringLiteral("20"), Qt::Key_PageDown);
        QCOMPARE(host.buffer.Get(0).BRUTTO, m("50000"));
        QCOMPARE(host.buffer.Get(1).BRUTTO, m("2600"));
    }

    // A currency line typed and left by the mouse (no PgDn out of the panel) gets its forints
    // when the voucher is collected for its store: EUR 10 at 25 %, rate 250: 2,500 / 2,000 /
    // 500 Ft, never stored with no forints.
    void currencyLineLeftByMouseConvertedAtCollection()
    {
        VoucherFixture f;
        Host host;
        euroLines(host, 1);
        QVERIFY(showActive(host));
        host.panel->SetCurrencyView(true);
        typeInto(host.panel->BruttoOssz[0], QStringLiteral("10"), Qt::Key_Tab);
        // The mouse takes the focus to the host's posting field: no key leaves the panel.
        host.panel->AFATipus[0]->clearFocus();
        QCOMPARE(host.buffer.Get(0).BRUTTO, Money());
        host.panel->CollectRows();
        QCOMPARE(host.buffer.Get(0).DEVBRUTTO, m("10"));
        QCOMPARE(host.buffer.Get(0).BRUTTO, m("2500"));
        QCOMPARE(host.buffer.Get(0).NETTO, m("2000"));
        QCOMPARE(host.buffer.Get(0).AFAOSSZEG, m("500"));
    }

    // A VAT type's text shorter than its column is shown whole; a longer one ends in an
    // ellipsis within the column, never cut off mid-word as if it were the whole name, and
    // the label's tip holds it whole.
    void typeTextWithinItsColumn_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::newRow("short") << 601 << QStringLiteral("Belföldi beszerzés 25 %") << true;
        QTest::newRow("longer than the column") << 512 << QStringLiteral("Termékexport, devizás értékesítés") << false;
    }
    void typeTextWithinItsColumn()
    {
        QFETCH(int, type); QFETCH(QString, text); QFETCH(bool, whole);
        VoucherFixture f;
        QVERIFY(f.opened);
        Host host;
        host.year = 2004;
        host.date = QDate(2004, 6, 1);
        host.buffer.Add(line("0", QStringLiteral("02"), type));
        host.build(2);
        QVERIFY(showActive(host));
        QLabel *label = host.panel->TipusSzoveg[0];
        const QString shown = label->text();
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->width(), qPrintable(shown));
        if (whole) {
            QCOMPARE(shown, text);
            QCOMPARE(label->toolTip(), QString());
        } else {
            QVERIFY2(shown.endsWith(QChar(0x2026)) && text.startsWith(shown.chopped(1)) && shown.size() > 1, qPrintable(shown));
            QCOMPARE(label->toolTip(), text);
        }
    }

    // A number too long for an amount field, pasted, is refused by a message that names the
    // field by its column, not by the VAT type's text that stands first on the line; the field
    // keeps its amount.
    void refusedPasteNamesTheField_data()
    {
        QTest::addColumn<int>("field");   // 0 gross, 1 net, 2 VAT
        QTest::addColumn<QString>("caption");
        QTest::newRow("gross") << 0 << "Bruttó";
        QTest::newRow("net") << 1 << "Nettó";
        QTest::newRow("VAT") << 2 << "ÁFA összeg";
    }
    void refusedPasteNamesTheField()
    {
        QFETCH(int, field); QFETCH(QString, caption);
        VoucherFixture f;
        QVERIFY(f.opened);
        Host host;
        host.year = 2004;
        host.date = QDate(2004, 6, 1);
        host.buffer.Add(line("25", QStringLiteral("20"), 601));
        host.build(2);
        QVERIFY(showActive(host));
        QCOMPARE(host.panel->TipusSzoveg[0]->text(), QStringLiteral("Belföldi beszerzés 25 %"));
        TMaskedEdit *fields[] = {host.panel->BruttoOssz[0], host.panel->NettoOssz[0], host.panel->AFAOssz[0]};
        typeInto(fields[field], QStringLiteral("100"), Qt::Key_Up);
        const QString before = fields[field]->text();
        fields[field]->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("1234567890123456"));
        f.seam.clear();
        QTest::keyClick(fields[field], Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(fields[field]->text(), before);
        QCOMPARE(f.seam.messages.size(), 1);
        QVERIFY2(f.seam.messages[0].text.startsWith(caption + QStringLiteral(": ")), qPrintable(f.seam.messages[0].text));
    }

    // A typed pre-accession type becomes the EU one under the EU rules and brings its rate and
    // return row on a new voucher.
    void typedTypeBringsRateAndRows()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        Host host;
        host.year = 2004;
        host.date = QDate(2004, 6, 1);
        host.build(2);
        QVERIFY(showActive(host));
        typeInto(host.panel->AFATipus[0], QStringLiteral("201"));
        const TBizonylatAFARecord l = host.buffer.Get(0);
        QCOMPARE(l.AFATIPUS, int16_t(601));
        QCOMPARE(l.AFA_SZAZ, m("25"));
        QCOMPARE(l.AFABEVSOR[0], QStringLiteral("20"));
        QCOMPARE(host.panel->TipusSzoveg[0]->text(), QStringLiteral("Belföldi beszerzés 25 %"));
        QVERIFY(host.panel->AFASzaz[0]->hasFocus());   // Enter in a type field goes to the rate
    }

    // Enter in an invoice-number field goes to the next line; Down in the last type field adds
    // a line below a used last line (with the journal's AFA_OROKOL a copy without amounts);
    // F2 in a number field takes the header's; Ctrl+Delete empties the line.
    void lineKeys()
    {
        VoucherFixture f;
        Host host;
        host.year = 2004;
        host.date = QDate(2004, 6, 1);
        host.number = QStringLiteral("SZ-7");
        host.buffer.Add(line("27", QStringLiteral("05"), 501));
        host.build(2, true);
        QVERIFY(showActive(host));
        TAFAKep *p = host.panel;
        typeInto(p->BruttoOssz[0], QStringLiteral("1270"));
        QCOMPARE(host.buffer.Get(0).SZAMLASZAM, QStringLiteral("SZ-7"));   // the header's number taken
        p->ESzlaSzam[0]->setFocus();
        QTest::keyClick(p->ESzlaSzam[0], Qt::Key_Return);
        QVERIFY(p->AFATipus[1]->hasFocus());
        QTest::keyClick(p->AFATipus[1], Qt::Key_Down);
        QVERIFY(p->AFATipus[2]->hasFocus());
        QTest::keyClick(p->AFATipus[2], Qt::Key_Down);   // the last line is empty: no new line
        QCOMPARE(host.buffer.Count(), 3);
        QCOMPARE(p->Logic().TopIndex(), 0);

        typeInto(p->NettoOssz[2], QStringLiteral("100"));
        p->ESzlaSzam[2]->setFocus();
        p->ESzlaSzam[2]->clear();
        QTest::keyClick(p->ESzlaSzam[2], Qt::Key_F2);
        QCOMPARE(p->ESzlaSzam[2]->text(), QStringLiteral("SZ-7"));
        p->AFATipus[2]->setFocus();
        QTest::keyClick(p->AFATipus[2], Qt::Key_Down);
        QCOMPARE(host.buffer.Count(), 4);
        QCOMPARE(p->Logic().TopIndex(), 1);
        QVERIFY(p->AFATipus[2]->hasFocus());
        QCOMPARE(host.buffer.Get(3).SZAMLASZAM, QStringLiteral("SZ-7"));   // inherited from the line above
        QCOMPARE(p->ESzlaSzam[2]->text(), QStringLiteral("SZ-7"));
        QCOMPARE(host.buffer.Get(3).BRUTTO, Money());

        p->AFATipus[0]->setFocus();   // line 1 (the first line scrolled away)
        QTest::keyClick(p->AFATipus[0], Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(host.buffer.Get(1).BRUTTO, Money());
        QCOMPARE(host.buffer.Get(0).BRUTTO, m("1270"));
        QCOMPARE(p->BruttoOsszes->text().trimmed(), FormatAmount(QString(), true, m("1370")));
    }

    // A locked panel shows its indicator, takes no typing and passes entry on to the next panel.
    void readOnlyPanel()
    {
        VoucherFixture f;
        Host host;
        TBizonylatAFARecord l = line("27", QStringLiteral("05"));
        l.BRUTTO = m("1270");
        host.buffer.Add(l);
        host.build(0);
        QVERIFY(showActive(host));
        QVERIFY(host.panel->LockedIndicator->isVisible());
        QVERIFY(host.panel->BruttoOssz[0]->isReadOnly());
        host.panel->EnterFrame();
        QCOMPARE(host.nextPanel, 1);
        host.panel->BruttoOssz[0]->setFocus();
        QTest::keyClicks(host.panel->BruttoOssz[0], QStringLiteral("5"));
        QTest::keyClick(host.panel->BruttoOssz[0], Qt::Key_Return);
        QCOMPARE(host.buffer.Get(0).BRUTTO, m("1270"));
        QCOMPARE(host.buffer.Get(0).NETTO, Money());
    }
};

QTEST_MAIN(TestAfaKep)
#include "tst_afakep.moc"
