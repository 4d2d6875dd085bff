// The statement formula evaluator over a small set of account totals: parsing, left-to-right
// evaluation with brackets and signs, exact rounding, division by zero, row references
// (input rows, missing rows, long chains), and the definitions refused before anything is
// computed (unmatched brackets, circles between rows).
#include "periodend/statementformula.h"

#include <QHash>
#include <QtTest>

using namespace periodend;

namespace {

Money amount(const char *text)
{
    Money m;
    if (!Money::parse(QString::fromLatin1(text), &m)) qFatal("bad amount %s", text);
    return m;
}

// Postings by account; an operand covers every account beginning with it.
class FakeBalances : public TStatementBalances {
public:
    FakeBalances()
    {
        add("111", "50", "0");          // E1 = 50
        add("211", "30", "0");          // E2 = 30
        add("311", "300", "100");       // E3 = E311 = 200
        add("411", "100", "300");       // E4 = 200 in a statement (credit side), T4 100, K4 300
        add("511", "7", "0");           // E5 = 7
        add("611", "0.0001", "0");      // one ten-thousandth
        add("621", "0.5", "0");
        add("631", "0.0003", "0");
        add("711", "10", "10");         // E7 = 0: a divisor of nothing
        add("811", "1234567.89", "0");
        add("821", "100000000", "0");   // E82 = 100 000 000: its square lies beyond the money range
        add("911", "0", "1000");        // E9 = 1000 in a statement
    }
    void add(const char *account, const char *debit, const char *credit)
    {
        m_accounts.insert(QString::fromLatin1(account), {amount(debit), amount(credit)});
    }
    bool AccountTotals(const QString &Account, Money &Debit, Money &Credit) const override
    {
        Debit = Credit = Money();
        bool known = false;
        for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
            if (!it.key().startsWith(Account)) continue;
            known = true;
            Debit += it.value().first;
            Credit += it.value().second;
        }
        return known;
    }

private:
    QHash<QString, QPair<Money, Money>> m_accounts;
};

QString describe(const TBevallasDefinicioOsszetevok &list)
{
    static const char ops[] = "+-*/";
    static const char kinds[] = "ETK$#";
    QStringList parts;
    for (const TBevallasDefinicioOsszetevo &c : list) {
        if (c.Muvelet == MuveletNyito) parts << QString(QChar::fromLatin1(ops[c.ZarojelMuvelet])) + u'(';
        else if (c.Muvelet == MuveletZaro) parts << QStringLiteral(")");
        else parts << QString(QChar::fromLatin1(ops[c.Muvelet])) + QChar::fromLatin1(kinds[c.Fajta]) + c.Operandus;
    }
    return parts.join(u' ');
}

// A computed (or input, with "=amount") row "code:formula", with "?condition" after the
// formula for a conditional row.
TBevallasDefinicio definition(const QStringList &rows)
{
    TBevallasDefinicio def;
    for (const QString &rowText : rows) {
        TBevallasDefinicioSor row;
        const int colon = rowText.indexOf(u':');
        row.KOD = rowText.left(colon).toInt();
        QString rest = rowText.mid(colon + 1);
        if (rest.startsWith(u'=')) {
            row.TIPUS = SorTipusBeviteli;
            row.Beirt = amount(rest.mid(1).toLatin1().constData());
        } else if (rest.startsWith(u'!')) {
            row.TIPUS = 2;
        } else {
            const int mark = rest.indexOf(u'?');
            row.DEFINICIO = mark < 0 ? rest : rest.left(mark);
            if (mark >= 0) row.FELTETEL = rest.mid(mark + 1);
        }
        def.Sorok.push_back(row);
    }
    return def;
}

}  // namespace

class TestStatementFormula : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void evaluate_data();
    void evaluate();
    void accountClassSign();
    void statementRows();
    void longChainFollowed();
    void hostileChainAndCircle_data();
    void hostileChainAndCircle();
    void deepBrackets();
    void conditions_data();
    void conditions();
    void refused_data();
    void refused();
    void syntaxChecks_data();
    void syntaxChecks();
};

void TestStatementFormula::parse_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QString>("components");

    QTest::newRow("accounts and a row") << "E311+T182-K911+$1" << false << "+E311 +T182 -K911 +$1";
    QTest::newRow("subtracted group") << "-(E4+E5)" << false << "-( +E4 +E5 )";
    QTest::newRow("lower case, blanks") << " e311 + t 182 " << false << "+E311 +T182";
    QTest::newRow("constant dropped") << "E311*2" << false << "+E311";
    QTest::newRow("constant kept") << "E311*2" << true << "+E311 *#2";
    QTest::newRow("leading operator") << "*E311" << false << "*E311";
    QTest::newRow("letter without account") << "E+T5" << false << "+T5";
    QTest::newRow("nested groups") << "E1-(E2*(E3+E4))" << false << "+E1 -( +E2 *( +E3 +E4 ) )";
    QTest::newRow("operand cut to 10") << "$123456789012" << false << "+$1234567890";
}

void TestStatementFormula::parse()
{
    QFETCH(QString, formula);
    QFETCH(bool, numbers);
    QFETCH(QString, components);
    TBevallasDefinicioOsszetevok list;
    ParseFormula(formula, list, numbers);
    QCOMPARE(describe(list), components);
}

void TestStatementFormula::evaluate_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("divisionByZero");
    QTest::addColumn<bool>("overflow");

    QTest::newRow("balance, credit class") << "E4" << "200" << false << false;
    QTest::newRow("debit total") << "T4" << "100" << false << false;
    QTest::newRow("credit total") << "K4" << "300" << false << false;
    QTest::newRow("balance, debit class") << "E3" << "200" << false << false;
    QTest::newRow("constant dropped") << "E311*2" << "200" << false << false;
    QTest::newRow("leading times is 0") << "*E311" << "0" << false << false;
    QTest::newRow("minus left to right") << "E1-E2-E3" << "-180" << false << false;
    QTest::newRow("no precedence") << "E1+E2*E5" << "560" << false << false;
    QTest::newRow("bracketed sum times") << "(E1+E2)*E5" << "560" << false << false;
    QTest::newRow("times a group") << "E5*(E1+E2)" << "560" << false << false;
    QTest::newRow("subtracted group") << "E1-(E2+E3)" << "-180" << false << false;
    QTest::newRow("nested groups") << "E1-(E2-(E3-E5))" << "213" << false << false;
    QTest::newRow("group first") << "-(E4+E5)" << "-207" << false << false;
    QTest::newRow("sign of a single term") << "-E1" << "-50" << false << false;
    QTest::newRow("division rounded") << "E1/E5" << "7.1429" << false << false;
    QTest::newRow("half rounds to even, down") << "E611*E621" << "0" << false << false;
    QTest::newRow("half rounds to even, up") << "E631*E621" << "0.0002" << false << false;
    // A division by zero is left out: the running value before it stands (E1 = 50), so a sum
    // divided by an empty account keeps the sum; what follows goes on from it (50 + E2 30 = 80).
    QTest::newRow("division by zero") << "E1/E7" << "50" << true << false;
    QTest::newRow("division by zero, then on") << "E1/E7+E2" << "80" << true << false;
    QTest::newRow("division by an empty group") << "E1/(E2-E2)" << "50" << true << false;
    QTest::newRow("sum divided by nothing keeps the sum") << "E1+E2+E5/E7" << "87" << true << false;
    // 100 000 000 x 100 000 000 = 10^16, beyond 922 337 203 685 477.5807: held at the range's end.
    QTest::newRow("product beyond the range") << "E82*E82" << "922337203685477.5807" << false << true;
    QTest::newRow("product below the range") << "-E82*E82" << "-922337203685477.5807" << false << true;
    QTest::newRow("empty formula") << "" << "0" << false << false;
}

void TestStatementFormula::evaluate()
{
    QFETCH(QString, formula);
    QFETCH(QString, value);
    QFETCH(bool, divisionByZero);
    QFETCH(bool, overflow);
    FakeBalances balances;
    TBevallasDefinicioOsszetevok list;
    ParseFormula(formula, list, false);
    QStringList unknown;
    EvaluateFormulaOperands(list, balances, true, &unknown);
    QVERIFY(unknown.isEmpty());
    bool dz = false, over = false;
    QCOMPARE(EvaluateFormula(list, &dz, &over).toPlainString(4), amount(value.toLatin1().constData()).toPlainString(4));
    QCOMPARE(dz, divisionByZero);
    QCOMPARE(over, overflow);
}

void TestStatementFormula::accountClassSign()
{
    FakeBalances balances;
    TBevallasDefinicioOsszetevok list;
    ParseFormula(QStringLiteral("E4+E9+E3+E99"), list, false);
    QStringList unknown;
    EvaluateFormulaOperands(list, balances, false, &unknown);
    QCOMPARE(list[0].Ertek, Money::fromInt(-200));
    QCOMPARE(list[1].Ertek, Money::fromInt(-1000));
    EvaluateFormulaOperands(list, balances, true, &unknown);
    QCOMPARE(list[0].Ertek, Money::fromInt(200));
    QCOMPARE(list[1].Ertek, Money::fromInt(1000));
    QCOMPARE(list[2].Ertek, Money::fromInt(200));
    QCOMPARE(list[3].Ertek, Money());
    QCOMPARE(unknown, QStringList{QStringLiteral("99")});
}

void TestStatementFormula::statementRows()
{
    FakeBalances balances;
    TBevallasDefinicio def = definition({
        QStringLiteral("1:=1000"),         // input row
        QStringLiteral("2:$1+E1"),
        QStringLiteral("3:$2*E5-$2"),
        QStringLiteral("5:!"),             // neither computed nor input
        QStringLiteral("6:$5+E2"),
        QStringLiteral("7:$99+E1"),        // no row 99
        QStringLiteral("8:E1/E7"),
        QStringLiteral("9:E88+E811"),      // no account 88
        QStringLiteral("10:E82*E82"),      // beyond the money range
        QStringLiteral("11:E82*E82/E82"),  // a step beyond it, the end then divided
    });
    def.Sorok[3].DEFINICIO = QStringLiteral("E1");   // never computed
    def.Sorok[3].Szamitott = Money::fromInt(5);      // a value left from elsewhere
    TStatementProblems problems;
    QVERIFY(ComputeStatement(def, balances, &problems));

    auto row = [&](int code) -> const TBevallasDefinicioSor & {
        return def.Sorok[FindDefinitionRow(def.Sorok, code)];
    };
    auto value = [&](int code) { return row(code).Szamitott; };
    QCOMPARE(value(1), Money::fromInt(1000));
    QCOMPARE(value(2), Money::fromInt(1050));
    QCOMPARE(value(3), Money::fromInt(6300));
    QCOMPARE(value(5), Money());
    QCOMPARE(value(6), Money::fromInt(30));
    QCOMPARE(value(7), Money::fromInt(50));
    QCOMPARE(value(8), Money::fromInt(50));   // E1 with the division by E7 = 0 left out
    QCOMPARE(value(9), amount("1234567.89"));
    QCOMPARE(value(10), amount("922337203685477.5807"));
    QCOMPARE(row(8).NullavalOsztas, true);
    QCOMPARE(row(2).NullavalOsztas, false);
    QCOMPARE(row(7).Ezres, amount("0.05"));
    QCOMPARE(row(9).Ezres, amount("1234.5679"));

    // Warnings only, each naming its row.
    QHash<int, int> kinds;
    for (const TStatementProblem &p : problems) {
        QVERIFY(!p.refuses());
        kinds.insert(p.kind, p.RowCode);
        QVERIFY2(p.Message.contains(QStringLiteral("%1.").arg(p.RowCode)), qPrintable(p.Message));
    }
    QCOMPARE(problems.size(), 5);
    // Row 10 shows the range's end; row 11 shows the end divided by 100 000 000 (about
    // 9 223 372), which its warning must not call the range's end.
    QStringList overflows;
    for (const TStatementProblem &p : problems)
        if (p.kind == TStatementProblem::Overflow) overflows << p.Message;
    QCOMPARE(overflows.size(), 2);
    QVERIFY2(overflows[0].contains(QStringLiteral("10.")) && overflows[0].contains(QStringLiteral("a tartomány szélét mutatja")),
             qPrintable(overflows[0]));
    QVERIFY2(overflows[1].contains(QStringLiteral("11.")) && !overflows[1].contains(QStringLiteral("szélét mutatja"))
                 && overflows[1].contains(QStringLiteral("nem a képlet valódi eredménye")),
             qPrintable(overflows[1]));
    QVERIFY(value(11) < amount("9223373") && value(11) > amount("9223372"));
    QCOMPARE(kinds.value(TStatementProblem::UnknownRow), 7);
    QCOMPARE(kinds.value(TStatementProblem::DivisionByZero), 8);
    QCOMPARE(kinds.value(TStatementProblem::UnknownAccount), 9);

    // A second run starts from nothing: entered amounts do not survive a reset.
    ResetDefinitionRows(def.Sorok);
    QVERIFY(ComputeStatement(def, balances));
    QCOMPARE(value(2), Money::fromInt(50));
    QCOMPARE(row(8).NullavalOsztas, true);
}

void TestStatementFormula::longChainFollowed()
{
    // Twenty rows, each the one before plus E1: a long chain is followed to its end, not cut.
    QStringList rows{QStringLiteral("1:E1")};
    for (int code = 2; code <= 20; ++code) rows << QStringLiteral("%1:$%2+E1").arg(code).arg(code - 1);
    TBevallasDefinicio def = definition(rows);
    FakeBalances balances;
    QVERIFY(ComputeStatement(def, balances));
    QCOMPARE(def.Sorok.back().Szamitott, Money::fromInt(1000));
}

// A definition file of 20 000 rows, each referring to the next (the last: E1 = 50), as a hostile
// file could hold it: it loads and computes (every row 50) without a deep call stack, and with
// the last row referring back to the first it is refused, the one circle naming every row.
void TestStatementFormula::hostileChainAndCircle_data()
{
    QTest::addColumn<bool>("circle");
    QTest::newRow("chain") << false;
    QTest::newRow("circle") << true;
}

void TestStatementFormula::hostileChainAndCircle()
{
    QFETCH(bool, circle);
    const int n = 20000;
    QByteArray file = "[ALAPADATOK]\nKOD=9\nNYELVEK=MAGYAR\n";
    for (int code = 1; code <= n; ++code) {
        const QByteArray formula = code < n ? "$" + QByteArray::number(code + 1) : circle ? QByteArray("$1") : QByteArray("E1");
        file += "[SOR" + QByteArray::number(code) + "]\nNYKOD=9\nKOD=" + QByteArray::number(code) + "\nDEFINICIO=" + formula
                + "\nTIPUS=0\n";
    }
    TBevallasDefinicio def;
    TDefinitionFileError error;
    QVERIFY2(LoadDefinitionData(file, def, &error), qPrintable(error.Message));
    QCOMPARE(int(def.Sorok.size()), n);
    FakeBalances balances;
    TStatementProblems problems;
    QCOMPARE(ComputeStatement(def, balances, &problems), !circle);
    if (circle) {
        QCOMPARE(problems.size(), 1);
        QCOMPARE(int(problems.first().kind), int(TStatementProblem::Cycle));
        QCOMPARE(problems.first().CycleCodes.size(), n);
        QCOMPARE(problems.first().CycleCodes.first(), 1);
        QCOMPARE(problems.first().CycleCodes.last(), n);
    } else {
        QVERIFY(problems.isEmpty());
        QCOMPARE(def.Sorok.front().Szamitott, Money::fromInt(50));
        QCOMPARE(def.Sorok[size_t(n / 2)].Szamitott, Money::fromInt(50));
    }
}

// Brackets nested 100 000 deep around E1, and as many left open: worked out without recursion.
void TestStatementFormula::deepBrackets()
{
    const int depth = 100000;
    TBevallasDefinicio def = definition({QString(depth, u'(') + QStringLiteral("E1") + QString(depth, u')') + QStringLiteral("+E2")});
    FakeBalances balances;
    QVERIFY(ComputeStatement(def, balances));
    QCOMPARE(def.Sorok.front().Szamitott, Money::fromInt(80));   // 50 + 30
    TBevallasDefinicioOsszetevok open;
    ParseFormula(QStringLiteral("E2-") + QString(depth, u'(') + QStringLiteral("E1"), open, false);
    EvaluateFormulaOperands(open, balances, true);
    QCOMPARE(EvaluateFormula(open), Money::fromInt(-20));           // 30 - 50, the groups run to the end
}

void TestStatementFormula::conditions_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("holds");

    QTest::newRow("greater, holds") << QStringList{"2:E1?E1>40"} << 2 << qint64(50) << true;
    QTest::newRow("greater, fails: the row counts 0") << QStringList{"2:E1?E1>50"} << 2 << qint64(0) << false;
    QTest::newRow("equal") << QStringList{"2:E1?E1=50"} << 2 << qint64(50) << true;
    QTest::newRow("credit-side account") << QStringList{"2:E1?E9<1000"} << 2 << qint64(0) << false;
    QTest::newRow("input row below zero") << QStringList{"1:=-5", "2:E1?$1<0"} << 2 << qint64(50) << true;
    QTest::newRow("constants on both sides") << QStringList{"2:E2?E1*2>E3/2"} << 2 << qint64(0) << false;
    QTest::newRow("a reference to a failed row reads 0")
        << QStringList{"1:E1?E1<0", "2:$1+E2"} << 2 << qint64(30) << true;
    QTest::newRow("the failed row itself") << QStringList{"1:E1?E1<0", "2:$1+E2"} << 1 << qint64(0) << false;
}

void TestStatementFormula::conditions()
{
    QFETCH(QStringList, rows);
    QFETCH(int, code);
    QFETCH(qint64, value);
    QFETCH(bool, holds);
    TBevallasDefinicio def = definition(rows);
    FakeBalances balances;
    QVERIFY(ComputeStatement(def, balances));
    const TBevallasDefinicioSor &row = def.Sorok[FindDefinitionRow(def.Sorok, code)];
    QCOMPARE(row.Szamitott, Money::fromInt(value));
    QCOMPARE(row.Feltetel, holds);
}

void TestStatementFormula::refused_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("named");

    QTest::newRow("bracket left open") << QStringList{"1:E1", "3:(E1+E2"}
                                       << int(TStatementProblem::UnmatchedBracket) << QList<int>{3};
    QTest::newRow("bracket closed twice") << QStringList{"1:E1", "4:(E1)+E2)"}
                                          << int(TStatementProblem::UnmatchedBracket) << QList<int>{4};
    QTest::newRow("row refers to itself") << QStringList{"1:E1", "7:E311+$7"}
                                          << int(TStatementProblem::Cycle) << QList<int>{7};
    QTest::newRow("two rows in a circle") << QStringList{"1:E1", "7:$8", "8:$7+E1"}
                                          << int(TStatementProblem::Cycle) << QList<int>{7, 8};
    QTest::newRow("condition with two comparisons") << QStringList{"1:E1", "3:E1?E1<E2<E3"}
                                                    << int(TStatementProblem::InvalidCondition) << QList<int>{3};
    QTest::newRow("circle through a condition") << QStringList{"1:E1?$2>0", "2:$1"}
                                                << int(TStatementProblem::Cycle) << QList<int>{1, 2};
    QTest::newRow("circle entered from outside")
        << QStringList{"1:$2", "2:$3", "3:E1-$2", "4:=5"} << int(TStatementProblem::Cycle) << QList<int>{2, 3};
}

void TestStatementFormula::refused()
{
    QFETCH(QStringList, rows);
    QFETCH(int, kind);
    QFETCH(QList<int>, named);
    TBevallasDefinicio def = definition(rows);
    FakeBalances balances;
    TStatementProblems problems;
    QVERIFY(!ComputeStatement(def, balances, &problems));
    QCOMPARE(problems.size(), 1);
    const TStatementProblem &p = problems.first();
    QCOMPARE(int(p.kind), kind);
    QVERIFY(p.refuses());
    QCOMPARE(p.RowCode, named.first());
    if (kind == TStatementProblem::Cycle) QCOMPARE(p.CycleCodes, named);
    for (int code : named) QVERIFY2(p.Message.contains(QStringLiteral("%1.").arg(code)), qPrintable(p.Message));
    // Nothing computed.
    for (const TBevallasDefinicioSor &row : def.Sorok) QCOMPARE(row.Szamitott, Money());
}

void TestStatementFormula::syntaxChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("formula");
    QTest::addColumn<bool>("condition");

    QTest::newRow("empty") << "" << true << true;
    QTest::newRow("plain formula") << "E311+(T182-K911)" << true << false;
    QTest::newRow("unmatched bracket") << "E311+(T182" << false << false;
    QTest::newRow("closing first") << ")E1(" << false << false;
    QTest::newRow("condition") << "E311+T182 > -K911" << false << true;
    QTest::newRow("equals") << "E1=E2" << false << true;
    QTest::newRow("two signs") << "E1<=E2" << false << false;
    QTest::newRow("not equal") << "E1<>E2" << false << false;
}

void TestStatementFormula::syntaxChecks()
{
    QFETCH(QString, text);
    QFETCH(bool, formula);
    QFETCH(bool, condition);
    QCOMPARE(IsValidFormula(text), formula);
    QCOMPARE(IsValidCondition(text), condition);
}

QTEST_GUILESS_MAIN(TestStatementFormula)
#include "tst_statementformula.moc"
