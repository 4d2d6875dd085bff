// The shipped statement forms of 2025-2027 against the Accounting Act's schedules: every row of
// the balance sheet and of the profit and loss (full and simplified) in the law's order with its
// caption, what it sums or which accounts it reads; and, walking the chart of accounts, every
// account counted exactly once in the balance sheet's totals.
#include "periodend/statementdefinition.h"
#include "periodend/statementformula.h"
#include "statementfixture.h"
#include "data/storage/query.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace periodend;

namespace {

// The row list of a form file as "label | caption | formula". The label is the row's place in
// the law: "A.I.1" in the balance sheet, "01", "IV" or "X/1" in the profit and loss, the
// caption itself for a heading or grand total, the label above with " ebből" for an "of which"
// line. A sum of rows is "=" and the labels it adds or takes off.
QStringList rowList(const TBevallasDefinicio &def, bool balanceSheet)
{
    static const QRegularExpression letter(QStringLiteral("^([A-G])\\. ")), roman(QStringLiteral("^([IVX]+)\\. ")),
        number(QStringLiteral("^(\\d+)\\. ")), sub(QStringLiteral("^(X/1)\\. ")),
        reference(QStringLiteral("([+-]?)\\$(\\d+)"));
    QHash<int, QString> labels;
    QString currentLetter, currentRoman, previous;
    for (const TBevallasDefinicioSor &row : def.Sorok) {
        const QString caption = row.FELIRAT1;
        QString label;
        if (caption.startsWith(QStringLiteral("ebből: "))) {
            label = previous + QStringLiteral(" ebből");
        } else if (const auto m = letter.match(caption); m.hasMatch()) {
            label = currentLetter = m.captured(1);
            currentRoman.clear();
        } else if (const auto m = sub.match(caption); m.hasMatch()) {
            label = m.captured(1);
        } else if (const auto m = roman.match(caption); m.hasMatch()) {
            currentRoman = m.captured(1);
            label = balanceSheet ? currentLetter + u'.' + currentRoman : currentRoman;
        } else if (const auto m = number.match(caption); m.hasMatch()) {
            label = !balanceSheet ? m.captured(1)
                    : currentRoman.isEmpty() ? currentLetter + u'.' + m.captured(1)
                                             : currentLetter + u'.' + currentRoman + u'.' + m.captured(1);
        } else {
            label = caption;
        }
        labels.insert(row.KOD, label);
        if (!caption.startsWith(QStringLiteral("ebből: "))) previous = label;
    }
    QStringList out;
    for (const TBevallasDefinicioSor &row : def.Sorok) {
        QString formula = row.DEFINICIO.trimmed();
        if (row.TIPUS == SorTipusBeviteli) {
            formula = QStringLiteral("input");
        } else if (formula.contains(u'$')) {
            QString sum = QStringLiteral("=");
            for (auto it = reference.globalMatch(formula); it.hasNext();) {
                const auto m = it.next();
                const QString sign = m.captured(1).isEmpty() ? QStringLiteral("+") : m.captured(1);
                sum += (sum.size() == 1 && sign == u"+" ? QString() : sign) + labels.value(m.captured(2).toInt(), QStringLiteral("?"));
            }
            formula = sum;
        }
        out << QStringLiteral("%1 | %2 | %3").arg(labels.value(row.KOD), row.FELIRAT1, formula).trimmed();
    }
    return out;
}

QStringList expectedRows(const QString &name)
{
    QFile f(QStringLiteral(MV_FIXTURES_DIR "/forms/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("missing ") + name};
    QStringList out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#')) out << line.trimmed();
    return out;
}

// Account totals with one account holding 1 on one side: an operand counts it when the
// account begins with the operand; an operand is known when an account of the chart begins
// with it.
class OneAccount : public TStatementBalances {
public:
    OneAccount(const QStringList &chart, const QString &account, bool credit)
        : m_chart(chart), m_account(account), m_credit(credit)
    {
    }
    bool AccountTotals(const QString &Account, Money &Debit, Money &Credit) const override
    {
        const QString operand = Account.trimmed();
        Debit = Credit = Money();
        if (m_account.startsWith(operand)) (m_credit ? Credit : Debit) = Money::fromInt(1);
        for (const QString &a : m_chart)
            if (a.startsWith(operand)) return true;
        return false;
    }

private:
    const QStringList &m_chart;
    QString m_account;
    bool m_credit;
};

Money valueOf(const TBevallasDefinicio &def, const QString &caption)
{
    for (const TBevallasDefinicioSor &row : def.Sorok)
        if (row.FELIRAT1 == caption) return row.Szamitott;
    return Money::fromInt(-999);
}

}  // namespace

class TestStatementForms : public QObject {
    Q_OBJECT
private slots:
    void lawRowList_data();
    void lawRowList();
    void everyAccountCountedOnce_data();
    void everyAccountCountedOnce();
};

void TestStatementForms::lawRowList_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("title");
    for (const char *year : {"2025", "2026", "2027"}) {
        const QString y = QString::fromLatin1(year);
        QTest::addRow("balance sheet %s", year) << "Merleg_Eves_" + y + ".txt" << "balance_full.rows"
                                                << "Éves beszámoló mérlege (\"A\" változat) " + y;
        QTest::addRow("simplified balance sheet %s", year) << "Merleg_Egyszerusitett_" + y + ".txt"
                                                           << "balance_simplified.rows"
                                                           << "Egyszerűsített éves beszámoló mérlege " + y;
        QTest::addRow("profit and loss %s", year)
            << "Eredmeny_Eves_" + y + ".txt" << "profitloss_full.rows"
            << "Éves beszámoló eredménykimutatása (összköltség eljárással) " + y;
        QTest::addRow("simplified profit and loss %s", year)
            << "Eredmeny_Egyszerusitett_" + y + ".txt" << "profitloss_simplified.rows"
            << "Egyszerűsített éves beszámoló eredménykimutatása (összköltség eljárással) " + y;
    }
}

void TestStatementForms::lawRowList()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QFETCH(QString, title);
    VoucherFixture f;
    QVERIFY(f.opened);
    const TBevallasDefinicio def = form(f, file);
    QCOMPARE(def.FOCIM, title);
    const QStringList got = rowList(def, file.startsWith(QStringLiteral("Merleg")));
    const QStringList want = expectedRows(expected);
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i)
        QCOMPARE(got.value(i), want.value(i));
}

void TestStatementForms::everyAccountCountedOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("balance sheet") << "Merleg_Eves_2025.txt";
    QTest::newRow("simplified balance sheet") << "Merleg_Egyszerusitett_2025.txt";
}

// Each account of the chart that has no sub-account, holding 1 alone: an asset account (classes
// 1-3, on the debit side) adds 1 to the assets and nothing to the equity and liabilities; every
// other account (on the credit side: class 4, and classes 5-9 through the result) adds 1 to
// the equity and liabilities and nothing to the assets. The opening and closing balance
// accounts (491, 492) are empty once a year is booked and stand nowhere.
void TestStatementForms::everyAccountCountedOnce()
{
    QFETCH(QString, file);
    VoucherFixture f;
    QVERIFY(f.opened);
    TBevallasDefinicio def = form(f, file);
    QVERIFY(!def.Sorok.empty());
    QStringList chart;
    mvdata::Query q(&f.db());
    q.setSql(QStringLiteral("SELECT SZAMLASZAM FROM main.SzlaTukor WHERE EV=2025 ORDER BY SZAMLASZAM"), {});
    QVERIFY(q.open());
    for (bool ok = q.first(); ok && !q.eof(); ok = q.next()) chart << q.value(QStringLiteral("SZAMLASZAM")).toString().trimmed();
    QVERIFY(chart.size() > 100);
    int leaves = 0;
    for (const QString &account : std::as_const(chart)) {
        const bool parent = std::any_of(chart.cbegin(), chart.cend(),
                                        [&](const QString &a) { return a != account && a.startsWith(account); });
        if (parent || account.startsWith(QStringLiteral("491")) || account.startsWith(QStringLiteral("492"))) continue;
        ++leaves;
        const bool asset = account[0] >= u'1' && account[0] <= u'3';
        const OneAccount balances(chart, account, !asset);
        TStatementProblems problems;
        QVERIFY2(ComputeStatement(def, balances, &problems), qPrintable(account));
        const Money assets = valueOf(def, QStringLiteral("ESZKÖZÖK ÖSSZESEN"));
        const Money sources = valueOf(def, QStringLiteral("FORRÁSOK ÖSSZESEN"));
        QVERIFY2(assets == Money::fromInt(asset ? 1 : 0) && sources == Money::fromInt(asset ? 0 : 1),
                 qPrintable(QStringLiteral("%1: assets %2, equity and liabilities %3")
                                .arg(account, assets.toPlainString(0), sources.toPlainString(0))));
    }
    QVERIFY(leaves > 100);
}

QTEST_GUILESS_MAIN(TestStatementForms)
#include "tst_statementforms.moc"
