// The VAT-code conversion: the maps forward and back as tables, the proposed date, a run
// forward and back restoring the VAT lines of the vouchers before the EU rules byte for byte and
// leaving those under them (a second forward run changing nothing, back asked first), a
// voucher another user edits left alone and named, and the form driven by its keys.
#include "periodend/euconvert.h"
#include "periodend/euconvertform.h"
#include "periodend/textresultwindow.h"

#include "controls/dateedit.h"
#include "formpicture.h"
#include "shell/progress.h"
#include "reportfixture.h"
#include "vouchers/voucheroperationslogic.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

using namespace periodend;

namespace {

struct VatCodes {
    int type;
    QStringList rows;
    qint64 rate;
    qint64 net = 100;   // the line's net amount; its VAT is 27 % of it
};

// A voucher of the general journal with VAT lines of the given codes, performed on `date`.
void storeWithVat(VoucherFixture &f, const QString &number, const QDate &date, const QList<VatCodes> &codes)
{
    ListVoucher in{QStringLiteral("VE"), number, date, {postingLine(QStringLiteral("384"), QStringLiteral("911"), 100)}};
    for (const VatCodes &c : codes) {
        TBizonylatAFARecord l = vatLine(c.net * 127 / 100, c.net, c.net * 27 / 100, c.type);
        for (int i = 0; i < 4; ++i) l.AFABEVSOR[size_t(i)] = c.rows.value(i);
        l.AFA_SZAZ = Money::fromInt(c.rate);
        in.vats << l;
    }
    QVERIFY(storeVoucher(f, in));
}

// "type rows..." of every VAT line of the voucher, and whether it is marked converted.
QStringList codesOf(VoucherFixture &f, const QString &number)
{
    QStringList out;
    std::unique_ptr<mvdata::SqlStatement> st = f.db().ownStatement(QStringLiteral(
        "SELECT AFATIPUS, AFABEVSOR1, AFABEVSOR2, AFABEVSOR3, AFABEVSOR4 FROM main.BizonylatAFAK WHERE BIZONYSZAM=? ORDER BY TETELSORSZ"));
    st->bindAll({number});
    while (st->step() == 1)
        out << QStringLiteral("%1 %2").arg(st->columnInt(0)).arg(QStringList{st->column(1).toString(), st->column(2).toString(),
                                                                              st->column(3).toString(), st->column(4).toString()}
                                                                     .join(u',').trimmed());
    const int status = f.db().scalar(QStringLiteral("SELECT STATUSZ FROM main.BizonylatFej WHERE BIZONYSZAM=?"), {number}).toInt();
    out << ((status & ConvertedVoucherFlag) ? QStringLiteral("converted") : QStringLiteral("old"));
    return out;
}

// Every column of every row of a voucher's lines in a table (its VAT lines, or the conversion's
// record of them), as stored.
QStringList rowsOf(VoucherFixture &f, const char *table, const QString &number)
{
    QStringList out;
    std::unique_ptr<mvdata::SqlStatement> st = f.db().ownStatement(
        QStringLiteral("SELECT * FROM main.%1 WHERE BIZONYSZAM=? ORDER BY TETELSORSZ").arg(QLatin1String(table)));
    st->bindAll({number});
    while (st->step() == 1) {
        QStringList values;
        // The record's columns: the row identity (a line stored anew has a new one) is none.
        for (int i = 0; i < st->columnCount(); ++i)
            if (QString::fromUtf8(sqlite3_column_name(st->handle(), i)).toUpper() != u"MVROWID") values << st->column(i).toString();
        out << values.join(u'|');
    }
    return out;
}
QStringList vatRowsOf(VoucherFixture &f, const QString &number) { return rowsOf(f, "BizonylatAFAK", number); }
QStringList recordOf(VoucherFixture &f, const QString &number) { return rowsOf(f, "EUKonvSorok", number); }

// How the voucher maintenance changes a voucher's VAT lines between the conversions.
// MarkLost: stored as it was, then the mark cleared as an older version's edit left it.
enum class VatEdit { None, DeleteFirst, InsertFirst, MarkLost };

bool marked(VoucherFixture &f, const QString &number)
{
    return f.db().scalar(QStringLiteral("SELECT STATUSZ FROM main.BizonylatFej WHERE BIZONYSZAM=?"), {number}).toInt()
           & ConvertedVoucherFlag;
}

const QDate EuStart(2004, 5, 1);

} // namespace

class TestEuConvert : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_f = std::make_unique<VoucherFixture>();
        QVERIFY(m_f->opened);
        // The company files monthly without a community number: its EU rules start on
        // 2004-05-01. A: two lines that map both ways, before the EU rules; B: before the
        // conversion date; C: under the EU rules, a line already in the new numbering.
        storeWithVat(*m_f, QStringLiteral("A"), QDate(2004, 3, 15),
                     {{101, {"02", "06", "16", ""}, 12}, {113, {"29", "80", "", ""}, 7}});
        storeWithVat(*m_f, QStringLiteral("B"), QDate(2004, 2, 1), {{101, {"02", "", "", ""}, 25}});
        storeWithVat(*m_f, QStringLiteral("C"), QDate(2004, 6, 1), {{524, {"24", "", "", ""}, 25}});
    }
    void cleanup() { m_f.reset(); }

    void rowsForward_data();
    void rowsForward();
    void typesForward();
    void backMaps_data();
    void backMaps();
    void proposedDate_data();
    void proposedDate();
    void forwardAndBack();
    void forwardAndBackByteForByte();
    void markedWithoutRecordGoesBackByTheMaps();
    void formBackAsksFirst();
    void formRunStoppedByEsc();
    void voucherInEditLeftAlone();
    void editedBetweenForwardAndBack_data();
    void editedBetweenForwardAndBack();
    void recordGoesWithTheVoucher();
    void formByKeys();

private:
    std::unique_ptr<VoucherFixture> m_f;
};

void TestEuConvert::rowsForward_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("converted");
    QTest::newRow("6 at 12 %") << "6" << qint64(12) << "24";
    QTest::newRow("6 at 15 %") << "6" << qint64(15) << "25";
    QTest::newRow("6 at 20 %") << "6" << qint64(20) << "99";
    QTest::newRow("29 at 7 %") << "29" << qint64(7) << "47";
    QTest::newRow("80 kept") << "80" << qint64(0) << "80";
    QTest::newRow("8 is a whole code of its own") << "8" << qint64(0) << "26";
    QTest::newRow("55 out of range") << "55" << qint64(0) << "99";
    QTest::newRow("not a number") << "x1" << qint64(0) << "99";
    QTest::newRow("empty") << "" << qint64(0) << "";
}

void TestEuConvert::rowsForward()
{
    QFETCH(QString, row);
    QFETCH(qint64, rate);
    QTEST(ConvertVatReturnRow(row, Money::fromInt(rate)), "converted");
}

void TestEuConvert::typesForward()
{
    QCOMPARE(ConvertVatType(115), 624);
    QCOMPARE(ConvertVatType(130), 530);
    QCOMPARE(ConvertVatType(111), 512);
    QCOMPARE(ConvertVatType(250), 0);
}

void TestEuConvert::backMaps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<bool>("euNumber");
    QTest::addColumn<int>("oldType");
    QTest::newRow("623 with a community number") << 623 << qint64(25) << true << 113;
    QTest::newRow("623 without") << 623 << qint64(25) << false << 112;
    QTest::newRow("524 at 25 %") << 524 << qint64(25) << false << 116;
    QTest::newRow("524 at 20 %") << 524 << qint64(20) << false << 117;
    QTest::newRow("511 by the table") << 511 << qint64(0) << false << 121;
    QTest::newRow("525 not in the table") << 525 << qint64(0) << false << 0;
    QTest::newRow("605 minus 400") << 605 << qint64(0) << false << 205;
    QTest::newRow("700 none") << 700 << qint64(0) << false << 0;
}

void TestEuConvert::backMaps()
{
    QFETCH(int, type);
    QFETCH(qint64, rate);
    QFETCH(bool, euNumber);
    QTEST(ConvertVatTypeBack(type, Money::fromInt(rate), euNumber), "oldType");
    QCOMPARE(ConvertVatReturnRowBack(QStringLiteral("38"), Money()), QStringLiteral("20"));
    QCOMPARE(ConvertVatReturnRowBack(QStringLiteral("38"), Money::fromInt(5)), QStringLiteral("19"));
    QCOMPARE(ConvertVatReturnRowBack(QStringLiteral("75"), Money()), QStringLiteral("99"));
}

void TestEuConvert::proposedDate_data()
{
    QTest::addColumn<QString>("euNumber");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QDate>("date");
    QTest::newRow("community number") << "HU12345678" << 2 << QDate(2004, 5, 1);
    QTest::newRow("monthly") << "" << 0 << QDate(2004, 5, 1);
    QTest::newRow("quarterly") << "" << 1 << QDate(2004, 4, 1);
    QTest::newRow("yearly") << "" << 2 << QDate(2004, 1, 1);
    QTest::newRow("accelerated") << "" << 3 << QDate(2004, 5, 1);
    QTest::newRow("unknown frequency") << "" << 7 << QDate();
}

void TestEuConvert::proposedDate()
{
    QFETCH(QString, euNumber);
    QFETCH(int, frequency);
    QTEST(ProposedConversionDate(euNumber, frequency), "date");
}

// Forward from 2004-03-01: A's lines converted and marked, B (February) left, C (under the EU
// rules, marked by its store) left. A second run changes nothing. Back up to a date years later
// restores A (before the EU rules) and leaves C alone: under the EU rules its codes are new by
// definition.
void TestEuConvert::forwardAndBack()
{
    const QStringList a = codesOf(*m_f, "A"), b = codesOf(*m_f, "B");
    QCOMPARE(codesOf(*m_f, "C"), (QStringList{"524 24,,,", "converted"}));
    TEuConvertRun run = ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart);
    QVERIFY2(run.Written, qPrintable(run.Error));
    QCOMPARE(run.Count, 2);
    QCOMPARE(codesOf(*m_f, "A"), (QStringList{"501 03,24,35,", "623 47,80,,", "converted"}));
    QCOMPARE(codesOf(*m_f, "B"), b);
    QCOMPARE(codesOf(*m_f, "C"), (QStringList{"524 24,,,", "converted"}));
    QCOMPARE(run.Lines.last(), QStringLiteral("Összesen: 2 rekord átkonvertálva..."));
    QVERIFY(run.Lines.contains(QStringLiteral("2025  VE  A - átkonvertálva...")));

    run = ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart);
    QCOMPARE(run.Count, 0);
    QCOMPARE(codesOf(*m_f, "A")[0], QStringLiteral("501 03,24,35,"));
    QCOMPARE(ConvertedVoucherList(m_f->db()),
             (QStringList{"2025  VE  A - konvertált...", "2025  VE  C - konvertált...", "", "Összesen: 2 konvertált bizonylat..."}));

    // Back with a community number (type 623 came from 113, which the record restores as it
    // was, where the maps would give 113 too): one voucher to change.
    QCOMPARE(CountVouchersToConvertBack(m_f->db(), QDate(2026, 12, 15), EuStart), 1);
    run = ConvertVatLines(m_f->db(), true, QDate(2026, 12, 15), true, EuStart);
    QVERIFY(run.Written);
    QCOMPARE(run.Count, 2);
    QCOMPARE(codesOf(*m_f, "A"), a);
    QCOMPARE(codesOf(*m_f, "B"), b);
    QCOMPARE(codesOf(*m_f, "C"), (QStringList{"524 24,,,", "converted"}));
    QCOMPARE(CountVouchersToConvertBack(m_f->db(), QDate(2026, 12, 15), EuStart), 0);
    QCOMPARE(m_f->count(QStringLiteral("EUKonvSorok")), 0);
}

// Forward then back over vouchers before, on and after the EU rules' start, of lines forward
// changes and lines it does not: every voucher before the EU rules comes back with its VAT lines
// byte for byte as they were, every one from the start on stays as forward left it, and the
// counts shown are the lines changed.
//   D 2004-04-22: 501 / 02, already in the new numbering: forward changes nothing and leaves it
//     unmarked (the maps back would make it 101 / "99").
//   E 2004-04-26: 101 / 02 (forward: 501 / 03) and 501 / 03 (left): back restores the first
//     alone (the maps back would make both 101 / 02).
//   F 2004-03-20: row 6 at 20 % (forward: "99"): back gives "06" again, which no map can.
//   G 2004-05-01 and H 2004-08-10: under the EU rules, marked by their store but still entered
//     in the old numbering: forward converts 101 / 02 by its old type (501 / 03), back leaves
//     them (under the EU rules).
// Forward from 2004-01-01 changes A's 2 lines, B's, E's first, F's, G's and H's: 7; back the 5
// before the EU rules.
void TestEuConvert::forwardAndBackByteForByte()
{
    storeWithVat(*m_f, QStringLiteral("D"), QDate(2004, 4, 22), {{501, {"02", "", "", ""}, 25}});
    storeWithVat(*m_f, QStringLiteral("E"), QDate(2004, 4, 26), {{101, {"02", "", "", ""}, 25}, {501, {"03", "", "", ""}, 25}});
    storeWithVat(*m_f, QStringLiteral("F"), QDate(2004, 3, 20), {{101, {"06", "", "", ""}, 20}});
    storeWithVat(*m_f, QStringLiteral("G"), QDate(2004, 5, 1), {{101, {"02", "", "", ""}, 25}});
    storeWithVat(*m_f, QStringLiteral("H"), QDate(2004, 8, 10), {{101, {"02", "", "", ""}, 25}});
    const QStringList preEu{"A", "B", "D", "E", "F"}, euEra{"C", "G", "H"};
    QHash<QString, QStringList> before;
    for (const QString &n : preEu + euEra) before[n] = vatRowsOf(*m_f, n);
    for (const QString &n : euEra) QVERIFY(marked(*m_f, n));

    TEuConvertRun run = ConvertVatLines(m_f->db(), false, QDate(2004, 1, 1), false, EuStart);
    QVERIFY2(run.Written, qPrintable(run.Error));
    QCOMPARE(run.Count, 7);
    QCOMPARE(run.Lines.last(), QStringLiteral("Összesen: 7 rekord átkonvertálva..."));
    QCOMPARE(codesOf(*m_f, "D"), (QStringList{"501 02,,,", "old"}));
    QCOMPARE(codesOf(*m_f, "G"), (QStringList{"501 03,,,", "converted"}));
    QCOMPARE(codesOf(*m_f, "H"), (QStringList{"501 03,,,", "converted"}));
    QCOMPARE(codesOf(*m_f, "E"), (QStringList{"501 03,,,", "501 03,,,", "converted"}));
    QCOMPARE(codesOf(*m_f, "F"), (QStringList{"501 99,,,", "converted"}));
    QHash<QString, QStringList> forward;
    for (const QString &n : euEra) forward[n] = vatRowsOf(*m_f, n);
    QCOMPARE(forward["C"], before["C"]);

    QCOMPARE(CountVouchersToConvertBack(m_f->db(), QDate(2026, 12, 15), EuStart), 4);
    run = ConvertVatLines(m_f->db(), true, QDate(2026, 12, 15), false, EuStart);
    QVERIFY2(run.Written, qPrintable(run.Error));
    QCOMPARE(run.Count, 5);
    QCOMPARE(run.Lines.last(), QStringLiteral("Összesen: 5 rekord visszakonvertálva..."));
    for (const QString &n : preEu) {
        QCOMPARE(vatRowsOf(*m_f, n), before[n]);
        QVERIFY(!marked(*m_f, n));
    }
    for (const QString &n : euEra) {
        QCOMPARE(vatRowsOf(*m_f, n), forward[n]);
        QVERIFY(marked(*m_f, n));
    }
}

// A voucher marked without a record of its lines (converted before the record was kept) goes
// back by the maps, for its lines in the new numbering: 501 / 03 becomes 101 / 02, a 101 / 02
// line, old already, stays.
void TestEuConvert::markedWithoutRecordGoesBackByTheMaps()
{
    storeWithVat(*m_f, QStringLiteral("K"), QDate(2004, 4, 10), {{501, {"03", "", "", ""}, 25}, {101, {"02", "", "", ""}, 25}});
    QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatFej SET STATUSZ=? WHERE BIZONYSZAM='K'"),
                           {int(int16_t(uint16_t(ConvertedVoucherFlag)))}));
    const TEuConvertRun run = ConvertVatLines(m_f->db(), true, QDate(2026, 12, 15), false, EuStart);
    QVERIFY(run.Written);
    QCOMPARE(run.Count, 1);
    QCOMPARE(codesOf(*m_f, "K"), (QStringList{"101 02,,,", "101 02,,,", "old"}));
}

// F3 with its default date (today) asks first, naming how many vouchers it will change; "No"
// changes nothing, "Yes" converts A back and leaves C, which is under the EU rules.
void TestEuConvert::formBackAsksFirst()
{
    QVERIFY(ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart).Written);
    const QStringList a = codesOf(*m_f, "A"), c = codesOf(*m_f, "C");
    TCegAdatRecord company;
    TCegAdatok::ClearRecord(company);
    TEUConvertForm form;
    form.SetCompanyData(company);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ToDate->setFocus();
    QTest::keyClick(form.ToDate, Qt::Key_F3);
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{8111});
    QVERIFY(m_f->seam.messages[0].text.endsWith(QStringLiteral("\nÉrintett bizonylatok száma: 1")));
    QCOMPARE(codesOf(*m_f, "A"), a);

    m_f->seam.clear();
    m_f->seam.messageAnswers << 6;
    QTest::keyClick(form.ToDate, Qt::Key_F3);
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{8111});
    QCOMPARE(codesOf(*m_f, "A").last(), QStringLiteral("old"));
    QCOMPARE(codesOf(*m_f, "C"), c);
}

// Esc in the progress window stops the run: it is one write, rolled back whole, so no
// voucher is left half converted, and the report says nothing changed.
void TestEuConvert::formRunStoppedByEsc()
{
    const QStringList a = codesOf(*m_f, "A"), c = codesOf(*m_f, "C");
    TCegAdatRecord company;
    TCegAdatok::ClearRecord(company);
    TEUConvertForm form;
    form.SetCompanyData(company);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FromDate->SetAsDate(QDate(2004, 3, 1));
    form.FromDate->setFocus();
    QTimer::singleShot(0, [] {
        if (TProgressForm *f = ProgressForm()) f->keyPressed(Qt::Key_Escape);
    });
    QTest::keyClick(form.FromDate, Qt::Key_F2);
    auto *window = form.findChild<TTextResultWindow *>();
    QVERIFY(window);
    QCOMPARE(window->lines().last(), QStringLiteral("A konvertálás megszakítva: egyetlen bizonylat sem változott."));
    QCOMPARE(codesOf(*m_f, "A"), a);
    QCOMPARE(codesOf(*m_f, "C"), c);
}

// Another user has A in edit: A keeps its codes and is named, C is converted all the same.
void TestEuConvert::voucherInEditLeftAlone()
{
    OtherUser other(m_f->root);
    auto held = other.edit(QStringLiteral("BizonylatFej"), QStringLiteral("BIZONYSZAM"), {QStringLiteral("A")});
    QVERIFY(held);
    const QStringList a = codesOf(*m_f, "A");
    const TEuConvertRun run = ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart);
    QVERIFY(run.Written);
    QCOMPARE(run.HeldByOthers, QStringList{"2025|VE|A"});
    QCOMPARE(codesOf(*m_f, "A"), a);
    QCOMPARE(codesOf(*m_f, "C").last(), QStringLiteral("converted"));
}

// Converted forward from 2004-03-01, then opened and stored again in the voucher maintenance
// (its store numbers the VAT lines afresh), forward once more and back. Rates in %.
//   M 2004-03-25: 101 / 02,06,16 at 12 (forward: 501 / 03,24,35), a line of no type 0 / 02 at 0
//     (forward: 0 / 03), and 524 / 24 at 25, new already and left: two lines changed.
//   E 2004-04-26: 101 / 02 at 25 (forward: 501 / 03) and 501 / 03 at 25, left.
// Each row's edit, what the second forward run changes, and M's or E's codes after going back:
//   stored as it was: the mark stays; forward finds nothing (0 / 03 is not taken for an old
//     code a second time); back gives every line its codes as they were, byte for byte;
//   stored without the mark (as an older version's edit did): the same, forward marks it again;
//   first line deleted: the other lines move up a number; back turns 0 / 03 to 0 / 02 and
//     leaves 524 / 24 (the number of 0 / 03 was 2, now that of 524 / 24); the converted line
//     deleted is named, and M keeps its mark and the record of what was not turned back (the
//     deleted line's and 524 / 24's), so a later forward still knows M for a converted one;
//   an old line 101 / 02 at 25 (net 200) entered first: forward converts it alone (501 / 03);
//     back gives all three converted lines their old codes;
//   E's converted first line deleted: the line left (501 / 03, untouched) holds what the
//     conversion wrote on the deleted one, so which of the two it is cannot be told: forward
//     and back both leave E, its record and its mark as they are, and name it.
void TestEuConvert::editedBetweenForwardAndBack_data()
{
    QTest::addColumn<QString>("voucher");
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("forwardAgain");
    QTest::addColumn<QStringList>("back");   // codes after going back; empty: refused
    QTest::addColumn<int>("recordLeft");     // rows of the record left after going back
    QTest::newRow("stored as it was") << "M" << int(VatEdit::None) << 0
                                      << QStringList{"101 02,06,16,", "0 02,,,", "524 24,,,", "old"} << 0;
    QTest::newRow("stored without the mark") << "M" << int(VatEdit::MarkLost) << 0
                                             << QStringList{"101 02,06,16,", "0 02,,,", "524 24,,,", "old"} << 0;
    QTest::newRow("first line deleted") << "M" << int(VatEdit::DeleteFirst) << 0
                                        << QStringList{"0 02,,,", "524 24,,,", "converted"} << 2;
    QTest::newRow("old line entered first") << "M" << int(VatEdit::InsertFirst) << 1
                                            << QStringList{"101 02,,,", "101 02,06,16,", "0 02,,,", "524 24,,,", "old"} << 0;
    QTest::newRow("converted line deleted beside its twin") << "E" << int(VatEdit::DeleteFirst) << 0 << QStringList{} << 0;
}

void TestEuConvert::editedBetweenForwardAndBack()
{
    QFETCH(QString, voucher);
    QFETCH(int, edit);
    QFETCH(int, forwardAgain);
    QFETCH(QStringList, back);
    QFETCH(int, recordLeft);
    storeWithVat(*m_f, QStringLiteral("M"), QDate(2004, 3, 25),
                 {{101, {"02", "06", "16", ""}, 12}, {0, {"02", "", "", ""}, 0, 200}, {524, {"24", "", "", ""}, 25}});
    storeWithVat(*m_f, QStringLiteral("E"), QDate(2004, 4, 26), {{101, {"02", "", "", ""}, 25}, {501, {"03", "", "", ""}, 25}});
    const QStringList before = vatRowsOf(*m_f, voucher);
    QVERIFY(ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart).Written);
    QVERIFY(marked(*m_f, voucher));

    // The voucher maintenance's change of the voucher, through its store.
    m_f->gear.DB_BizFej.refresh();
    QVERIFY(m_f->gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2025, QStringLiteral("VE"), voucher}));
    TVoucherOperations maintenance([edit](TBizonylat &v, int, int) {
        TAFAKepBuffer lines, edited;
        v.GetVatLines(lines);
        if (VatEdit(edit) == VatEdit::InsertFirst) {
            TBizonylatAFARecord old = vatLine(254, 200, 54, 101);
            old.AFABEVSOR[0] = QStringLiteral("02");
            old.AFA_SZAZ = Money::fromInt(25);
            edited.Add(old);
        }
        for (int i = VatEdit(edit) == VatEdit::DeleteFirst ? 1 : 0; i < lines.Count(); ++i) edited.Add(lines.Get(i));
        v.SetVatLines(edited);
        return true;
    });
    QVERIFY(maintenance.EditVoucher(m_f->gear.DB_BizFej));
    QVERIFY(marked(*m_f, voucher));
    if (VatEdit(edit) == VatEdit::MarkLost)
        QVERIFY(m_f->db().exec(QStringLiteral("UPDATE main.BizonylatFej SET STATUSZ=0 WHERE BIZONYSZAM=?"), {voucher}));
    const QStringList edited = vatRowsOf(*m_f, voucher), record = recordOf(*m_f, voucher);
    const QString refusal = QStringLiteral("2025  VE  %1 - ÁFA sorai a konvertálás óta úgy módosultak, hogy nem dönthető el, "
                                           "melyiket konvertálta a program: a bizonylat változatlan maradt...").arg(voucher);

    TEuConvertRun run = ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart);
    QVERIFY2(run.Written, qPrintable(run.Error));
    QCOMPARE(run.Count, forwardAgain);
    QVERIFY(marked(*m_f, voucher));
    if (back.isEmpty()) {
        QCOMPARE(run.Refused, QStringList{"2025|VE|" + voucher});
        QVERIFY(run.Lines.contains(refusal));
        QCOMPARE(vatRowsOf(*m_f, voucher), edited);
        QCOMPARE(recordOf(*m_f, voucher), record);
    }

    run = ConvertVatLines(m_f->db(), true, QDate(2026, 12, 15), false, EuStart);
    QVERIFY2(run.Written, qPrintable(run.Error));
    if (back.isEmpty()) {
        // Refused: the voucher, its mark and its record exactly as the edit left them.
        QCOMPARE(run.Refused, QStringList{"2025|VE|" + voucher});
        QVERIFY(run.Lines.contains(refusal));
        QCOMPARE(vatRowsOf(*m_f, voucher), edited);
        QCOMPARE(recordOf(*m_f, voucher), record);
        QVERIFY(marked(*m_f, voucher));
        TTextResultWindow window(QStringLiteral("Visszakonvertált bizonylatok..."));
        window.addLines(run.Lines);
        window.show();
        saveFormPicture(&window, QStringLiteral("euconvert-refused.png"));
        return;
    }
    QVERIFY(run.Refused.isEmpty());
    QCOMPARE(codesOf(*m_f, voucher), back);
    QCOMPARE(recordOf(*m_f, voucher).size(), recordLeft);
    if (recordLeft > 0) {
        // Still a converted voucher: forward once more converts the line turned back (0 / 02 to
        // 0 / 03) and leaves the rest.
        run = ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart);
        QVERIFY2(run.Written, qPrintable(run.Error));
        QCOMPARE(run.Lines.count(QStringLiteral("2025  VE  M - átkonvertálva...")), 1);
        QCOMPARE(codesOf(*m_f, voucher), (QStringList{"0 03,,,", "524 24,,,", "converted"}));
    }
    if (VatEdit(edit) == VatEdit::None || VatEdit(edit) == VatEdit::MarkLost) QCOMPARE(vatRowsOf(*m_f, voucher), before);
}

// The record of converted lines belongs to its voucher: a voucher stored under a new number
// takes it along (back restores it there), a deleted voucher's record goes with it, so a new
// voucher stored under the freed key is never taken for a converted one.
void TestEuConvert::recordGoesWithTheVoucher()
{
    storeWithVat(*m_f, QStringLiteral("E"), QDate(2004, 4, 26), {{101, {"02", "", "", ""}, 25}});
    storeWithVat(*m_f, QStringLiteral("D"), QDate(2004, 4, 27), {{101, {"02", "", "", ""}, 25}});
    const QStringList before = codesOf(*m_f, QStringLiteral("E"));
    QVERIFY(ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart).Written);
    QVERIFY(!recordOf(*m_f, QStringLiteral("E")).isEmpty());
    QVERIFY(!recordOf(*m_f, QStringLiteral("D")).isEmpty());

    m_f->gear.DB_BizFej.refresh();
    QVERIFY(m_f->gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2025, QStringLiteral("VE"), QStringLiteral("E")}));
    TBizonylat v(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
    QVERIFY(v.Load(false));
    TBizonylatFejRecord head;
    v.GetHeader(head);
    head.BIZONYSZAM = QStringLiteral("E9");
    v.SetHeader(head);
    QVERIFY(v.SaveReplacing(2025, QStringLiteral("VE"), QStringLiteral("E")));
    QVERIFY(recordOf(*m_f, QStringLiteral("E")).isEmpty());
    QVERIFY(!recordOf(*m_f, QStringLiteral("E9")).isEmpty());

    TBizonylat gone(&m_f->gear.DB_BizFej, &m_f->gear.DB_BizAFA, &m_f->gear.DB_BizTetel);
    QVERIFY(gone.Delete(2025, QStringLiteral("VE"), QStringLiteral("D")));
    QVERIFY(recordOf(*m_f, QStringLiteral("D")).isEmpty());
    // A new voucher under the freed key, entered in the old numbering: forward converts it as
    // any other, and back then restores its own codes.
    storeWithVat(*m_f, QStringLiteral("D"), QDate(2004, 4, 27), {{101, {"02", "", "", ""}, 25}});
    QVERIFY(ConvertVatLines(m_f->db(), false, QDate(2004, 3, 1), false, EuStart).Written);

    const TEuConvertRun back = ConvertVatLines(m_f->db(), true, QDate(2026, 12, 15), false, EuStart);
    QVERIFY2(back.Written, qPrintable(back.Error));
    QVERIFY(back.Refused.isEmpty());
    QCOMPARE(codesOf(*m_f, QStringLiteral("E9")), before);
    QCOMPARE(codesOf(*m_f, QStringLiteral("D")), before);
    QCOMPARE(m_f->count(QStringLiteral("EUKonvSorok")), 0);
}

// A quarterly company without a community number: 2004-04-01 proposed; saving a number
// proposes 2004-05-01 (8110); F2 converts from the typed date into a report window.
void TestEuConvert::formByKeys()
{
    TCegAdatRecord company;
    TCegAdatok::ClearRecord(company);
    company.AFAGyakorisag = 1;
    TEUConvertForm form;
    form.SetCompanyData(company);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.FromDate->AsDate(), QDate(2004, 4, 1));
    QVERIFY(form.Frequency[1]->isChecked());

    form.EuTaxNumber->setFocus();
    form.EuTaxNumber->selectAll();   // as entering the field by the keys leaves it
    QTest::keyClicks(form.EuTaxNumber, QStringLiteral("hu12345678"));
    QTest::keyClick(form.EuTaxNumber, Qt::Key_PageDown);
    QCOMPARE(m_f->seam.messageNumbers(), QList<int>{8110});
    QCOMPARE(form.FromDate->AsDate(), QDate(2004, 5, 1));
    TCegAdatok saved(m_f->gear.CompanyPath());
    QVERIFY(saved.Load(false));
    QCOMPARE(saved.Rec.EUAdoSzam, QStringLiteral("HU12345678"));
    QCOMPARE(saved.Rec.AFAGyakorisag, 1);

    form.FromDate->SetAsDate(QDate(2004, 3, 1));
    form.FromDate->setFocus();
    QTest::keyClick(form.FromDate, Qt::Key_F2);
    QCOMPARE(codesOf(*m_f, "A").last(), QStringLiteral("converted"));
    auto *window = form.findChild<TTextResultWindow *>();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Átkonvertált bizonylatok..."));
    QCOMPARE(window->lines().last(), QStringLiteral("Összesen: 2 rekord átkonvertálva..."));
    saveFormPicture(&form, QStringLiteral("euconvert.png"));
    saveFormPicture(window, QStringLiteral("euconvert-report.png"));
}

QTEST_MAIN(TestEuConvert)
#include "tst_euconvert.moc"
