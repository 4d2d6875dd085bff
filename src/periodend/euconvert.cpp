#include "periodend/euconvert.h"

#include "data/bizonylat.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "shell/progress.h"

#include <QVector>

#include <array>
#include <functional>
#include <memory>

using mvdata::CompanyDatabase;

namespace periodend {

namespace {

QString tableSql(const char *name) { return CompanyDatabase::qualifiedName(*schema::table(QLatin1String(name))); }

// Row codes that kept their number, compared as whole codes.
bool keptRow(const QString &code)
{
    static const QStringList kept = {QStringLiteral("80"), QStringLiteral("81"), QStringLiteral("82"), QStringLiteral("83"),
                                     QStringLiteral("84"), QStringLiteral("89"), QStringLiteral("90")};
    return kept.contains(code);
}

// The old VAT types 111-124 and their new codes.
constexpr std::array<int, 14> TypeTable = {512, 623, 623, 624, 624, 524, 524, 530, 528, 529, 511, 532, 533, 534};

// The row code as a number of first..last, 0 when it is none.
int rowNumber(const QString &code, int last)
{
    bool ok = false;
    const int n = code.toInt(&ok);
    return ok && n >= 1 && n <= last ? n : 0;
}

} // namespace

int ConvertVatType(int type)
{
    if (type >= 111 && type <= 124) return TypeTable[size_t(type - 111)];
    if (type >= 101 && type <= 233) return type + 400;
    return 0;
}

QString ConvertVatReturnRow(const QString &row, Money rate)
{
    const QString code = row.trimmed();
    if (code.isEmpty()) return QString();
    if (keptRow(code)) return code;
    const int old = rowNumber(code, 54);
    if (!old) return QStringLiteral("99");
    if (old == 6) return rate == Money::fromInt(12) ? QStringLiteral("24") : rate == Money::fromInt(15) ? QStringLiteral("25") : QStringLiteral("99");
    if (old == 29) return rate == Money::fromInt(7) ? QStringLiteral("47") : rate == Money::fromInt(12) ? QStringLiteral("48") : QStringLiteral("99");
    static const char *const map[54] = {"01", "03", "04", "05", "06", "",   "07", "26", "08", "09", "10", "27", "99", "99",
                                        "99", "35", "36", "37", "38", "38", "39", "40", "41", "42", "43", "44", "45", "46",
                                        "",   "49", "50", "51", "99", "57", "53", "55", "54", "53", "54", "56", "99", "99",
                                        "99", "99", "99", "99", "64", "65", "66", "99", "69", "99", "70", "99"};
    return QString::fromLatin1(map[old - 1]);
}

int ConvertVatTypeBack(int type, Money rate, bool hasEuTaxNumber)
{
    if ((type >= 501 && type <= 510) || (type >= 601 && type <= 622) || (type >= 625 && type <= 633)) return type - 400;
    if (type == 524) return rate == Money::fromInt(25) ? 116 : 117;
    if (type == 623) return hasEuTaxNumber ? 113 : 112;
    if (type == 624) return hasEuTaxNumber ? 115 : 114;
    if (type >= 511 && type <= 534)
        for (size_t i = 0; i < TypeTable.size(); ++i)
            if (TypeTable[i] == type) return 111 + int(i);
    return 0;
}

QString ConvertVatReturnRowBack(const QString &row, Money rate)
{
    const QString code = row.trimmed();
    if (code.isEmpty()) return QString();
    if (keptRow(code)) return code;
    const int row74 = rowNumber(code, 74);
    if (!row74) return QStringLiteral("99");
    if (row74 == 38) return rate.isZero() ? QStringLiteral("20") : QStringLiteral("19");
    static const char *const map[74] = {
        "01", "99", "02", "03", "04", "05", "07", "09", "10", "11", "99", "99", "99", "99", "99", "99", "99", "99", "99",
        "99", "99", "99", "99", "06", "06", "08", "12", "99", "99", "99", "99", "99", "99", "99", "16", "17", "18", "",
        "21", "22", "23", "24", "25", "26", "27", "28", "29", "29", "30", "31", "32", "99", "99", "99", "36", "40", "34",
        "99", "99", "99", "99", "99", "99", "47", "48", "49", "99", "99", "51", "53", "99", "99", "99", "99"};
    return QString::fromLatin1(map[row74 - 1]);
}

QDate ProposedConversionDate(const QString &euTaxNumber, int vatFrequency)
{
    if (!euTaxNumber.trimmed().isEmpty()) return QDate(2004, 5, 1);
    switch (vatFrequency) {
    case 0: case 3: return QDate(2004, 5, 1);
    case 1: return QDate(2004, 4, 1);
    case 2: return QDate(2004, 1, 1);
    default: return QDate();
    }
}

QDate EuRulesStart(const QString &euTaxNumber, int vatFrequency)
{
    const QDate d = ProposedConversionDate(euTaxNumber, vatFrequency);
    return d.isValid() ? d : QDate(2004, 5, 1);
}

namespace {

// The VAT lines a run looks at, in voucher order: forward those performed from `date` on, back
// those performed up to `date` whose voucher's VAT date lies before the EU rules.
QString selectionSql(bool back)
{
    return QStringLiteral("FROM %1 BA JOIN %2 BF ON BA.EV=BF.EV AND BA.NAPLOJEL=BF.NAPLOJEL AND BA.BIZONYSZAM=BF.BIZONYSZAM "
                          "WHERE BA.TELJESKELT %3 ?%4")
        .arg(tableSql("BizonylatAFAK"), tableSql("BizonylatFej"), back ? QStringLiteral("<=") : QStringLiteral(">="),
             back ? QStringLiteral(" AND BF.AFADATUM < ?") : QString());
}

QVariantList selectionBinds(bool back, const QDate &date, const QDate &euRulesStart)
{
    QVariantList binds{mvdata::dateToSql(date)};
    if (back) binds << mvdata::dateToSql(euRulesStart);
    return binds;
}

} // namespace

namespace {

// A voucher the conversion looks at: marked converted, or with a record of its converted lines
// (an edit may have stored it again since).
QString convertedOrRecordedSql()
{
    return QStringLiteral("(BF.STATUSZ < 0 OR (BF.STATUSZ & 32768) <> 0 OR EXISTS (SELECT 1 FROM %1 R WHERE R.EV=BF.EV "
                          "AND R.NAPLOJEL=BF.NAPLOJEL AND R.BIZONYSZAM=BF.BIZONYSZAM))")
        .arg(tableSql("EUKonvSorok"));
}

} // namespace

int CountVouchersToConvertBack(CompanyDatabase &db, const QDate &date, const QDate &euRulesStart)
{
    // The flag is bit 15 of a signed 16-bit word: a converted voucher's STATUSZ reads negative
    // (or, written unsigned, at least 0x8000).
    return db.scalar(QStringLiteral("SELECT count(DISTINCT BF.rowid) ") + selectionSql(true) + QStringLiteral(" AND ")
                         + convertedOrRecordedSql(),
                     selectionBinds(true, date, euRulesStart))
        .toInt();
}

namespace {

// The codes of a VAT line: its type and its four return rows.
struct VatCodes {
    int type = 0;
    std::array<QString, 4> rows;
    bool operator==(const VatCodes &o) const { return type == o.type && rows == o.rows; }
    QString text() const { return QString::number(type) + u' ' + QStringList(rows.begin(), rows.end()).join(u','); }
};

// An empty code is stored as an empty text, never as NULL.
QString storedCode(const QString &code) { return code.isNull() ? QStringLiteral("") : code; }

VatCodes converted(const VatCodes &c, Money rate, bool back, bool hasEuTaxNumber)
{
    VatCodes out;
    out.type = back ? ConvertVatTypeBack(c.type, rate, hasEuTaxNumber) : ConvertVatType(c.type);
    for (size_t i = 0; i < 4; ++i)
        out.rows[i] = storedCode((back ? ConvertVatReturnRowBack(c.rows[i], rate) : ConvertVatReturnRow(c.rows[i], rate)).left(2));
    return out;
}

// A VAT line of a voucher as it stands: its codes, its rate, and the rest of what it holds.
struct ConvLine {
    qint64 rowId = 0;
    int number = 0;   // TETELSORSZ
    VatCodes codes;
    Money rate;
    QString content;  // invoice number and amounts: what tells two lines with equal codes apart
};

// A line of the record a forward run kept: its number then, the codes it had and the codes it
// was left with (the same for a line the run did not change).
struct RecordedLine {
    int number = 0;
    VatCodes before, written;
    bool changed() const { return !(before == written); }
};

// Finds the recorded lines among the voucher's lines as they stand now. A store numbers the
// lines afresh, so the numbers do not tell; the codes do, in the order the lines keep: a line
// can be a recorded one when it holds the codes the run left, and for a changed line the rate
// still gives those codes from the old ones. Of the ways to pair the record with the lines in
// order, those pairing the most lines count; when they all give the voucher the same lines back
// (the candidates equal in all they hold), `lineOf` is one of them (-1 for a recorded line not
// found: deleted or changed since). False when they differ: which line was converted cannot be
// told, and an untouched line must never be turned.
bool matchRecord(const QVector<RecordedLine> &record, const QVector<ConvLine> &lines, QVector<int> &lineOf)
{
    const int k = int(record.size()), n = int(lines.size());
    auto candidate = [&](int j, int i) {
        const RecordedLine &r = record[j];
        return lines[i].codes == r.written && (!r.changed() || converted(r.before, lines[i].rate, false, false) == r.written);
    };
    // best[j][i]: the most pairs the record from j on can make with the lines from i on.
    QVector<QVector<int>> best(k + 1, QVector<int>(n + 1, 0));
    for (int j = k - 1; j >= 0; --j)
        for (int i = n - 1; i >= 0; --i)
            best[j][i] = qMax(qMax(best[j + 1][i], best[j][i + 1]), candidate(j, i) ? 1 + best[j + 1][i + 1] : 0);

    // Every pairing of the most pairs, each once: a recorded line is either not found or paired
    // with one of the lines after the previous pair. The search stops at the second distinct
    // result, or when there are too many pairings to weigh (then it counts as undecidable).
    QVector<int> current(k, -1);
    QString first;
    bool decided = true;
    int visits = 0;
    std::function<void(int, int, int)> walk = [&](int j, int i, int left) {
        if (!decided) return;
        if (++visits > 100000) {
            decided = false;
            return;
        }
        if (j == k) {
            QStringList result;
            for (int l = 0; l < n; ++l) result << lines[l].content + u'|' + lines[l].codes.text();
            for (int r = 0; r < k; ++r)
                if (current[r] >= 0) result[current[r]] = lines[current[r]].content + u'|' + record[r].before.text();
            const QString text = result.join(u'\n');
            if (first.isNull()) {
                first = text;
                lineOf = current;
            } else if (text != first) {
                decided = false;
            }
            return;
        }
        if (best[j + 1][i] >= left) {
            current[j] = -1;
            walk(j + 1, i, left);
        }
        for (int at = i; at < n && decided; ++at) {
            if (!candidate(j, at) || 1 + best[j + 1][at + 1] < left) continue;
            current[j] = at;
            walk(j + 1, at + 1, left - 1);
            current[j] = -1;
        }
    };
    walk(0, 0, best[0][0]);
    return decided;
}

} // namespace

namespace {
// A run the database refused: nothing of it stays, and the user is told why (a failed disk with
// the company's folder).
TEuConvertRun fail(TEuConvertRun &run, const mvdata::DataError &why)
{
    run.Write.fail(why);
    run.Error = why.text;
    return run;
}
} // namespace

TEuConvertRun ConvertVatLines(CompanyDatabase &db, bool back, const QDate &date, bool hasEuTaxNumber, const QDate &euRulesStart)
{
    TEuConvertRun run;
    if (RefuseCompanyChange(db, TDataChange::ConvertVatLines)) {
        run.NotAllowed = true;
        return run;
    }
    struct Voucher {
        qint64 headerRow = 0;
        int year = 0;
        QString journal, number;
        int status = 0;
        bool recorded = false;
        TBizonylatFejRecord dates;   // its key with its performance and VAT dates
        QVector<ConvLine> lines;
    };
    // The filed VAT returns the selected vouchers fall in: one question before the write; a
    // voucher of a return not accepted is left as it is and named.
    TFiledPeriodConsent filed;
    {
        QList<TBizonylatFejRecord> heads;
        std::unique_ptr<mvdata::SqlStatement> st = db.ownStatement(
            QStringLiteral("SELECT DISTINCT BF.EV, BF.NAPLOJEL, BF.BIZONYSZAM, BF.TELJESKELT, BF.AFADATUM ") + selectionSql(back));
        if (!st) return fail(run, db.lastError());
        st->bindAll(selectionBinds(back, date, euRulesStart));
        while (st->step() == 1) {
            TBizonylatFejRecord h;
            h.EV = int16_t(st->columnInt(0));
            h.NAPLOJEL = st->column(1).toString();
            h.BIZONYSZAM = st->column(2).toString();
            h.TELJESKELT = mv::dateFromDbText(st->column(3).toString());
            h.AFADATUM = mv::dateFromDbText(st->column(4).toString());
            heads << h;
        }
        filed.Confirm(db, heads);
    }
    db.beforeWrite();
    TWriteOperation op(db, TDataChange::ConvertVatLines);
    if (!op.isActive()) {
        // Refused since the question (the level lowered, the company reopened read-only while
        // the filed returns were asked about): told as the write's refusal.
        run.Write = op.failure();
        run.Error = WriteFailureMessage(run.Write).text();
        return run;
    }
    // The lines in voucher order, each voucher with its status as it stood when the run began.
    // Forward looks at every voucher: one not marked, one with a record (an edit may have stored
    // it again, and lines added since may be in the old numbering), and one marked without a
    // record, whose lines of an old VAT type it converts (the store marks a voucher whose VAT
    // date falls under the EU rules, also one still entered in the old numbering). Back looks at
    // the marked ones and those with a record.
    QVector<Voucher> vouchers;
    {
        const QString sql = QStringLiteral(
            "SELECT BA.rowid, BF.rowid, BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, BF.STATUSZ, BA.AFATIPUS, "
            "BA.AFABEVSOR1, BA.AFABEVSOR2, BA.AFABEVSOR3, BA.AFABEVSOR4, BA.AFA_SZAZ, BA.TETELSORSZ, "
            "EXISTS (SELECT 1 FROM %1 R WHERE R.EV=BF.EV AND R.NAPLOJEL=BF.NAPLOJEL AND R.BIZONYSZAM=BF.BIZONYSZAM), "
            "BA.SZAMLASZAM, BA.BRUTTO, BA.NETTO, BA.AFAOSSZEG, BA.DEVBRUTTO, BA.DEVNETTO, BA.DEVAFAOSSZ, "
            "BF.TELJESKELT, BF.AFADATUM ")
                                  .arg(tableSql("EUKonvSorok"))
                                + selectionSql(back) + QStringLiteral(" ORDER BY BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, BA.TETELSORSZ");
        std::unique_ptr<mvdata::SqlStatement> st = db.ownStatement(sql);
        if (!st) return fail(run, db.lastError());
        st->bindAll(selectionBinds(back, date, euRulesStart));
        int rc;
        while ((rc = st->step()) == 1) {
            const int status = int(st->columnInt(5));
            const bool recorded = st->columnInt(13) != 0;
            if (back && !recorded && (status & ConvertedVoucherFlag) == 0) continue;
            const qint64 headerRow = st->columnInt(1);
            if (vouchers.isEmpty() || vouchers.last().headerRow != headerRow) {
                Voucher v;
                v.headerRow = headerRow;
                v.year = int(st->columnInt(2));
                v.journal = st->column(3).toString();
                v.number = st->column(4).toString();
                v.status = status;
                v.recorded = recorded;
                v.dates.EV = int16_t(v.year);
                v.dates.NAPLOJEL = v.journal;
                v.dates.BIZONYSZAM = v.number;
                v.dates.TELJESKELT = mv::dateFromDbText(st->column(21).toString());
                v.dates.AFADATUM = mv::dateFromDbText(st->column(22).toString());
                vouchers << v;
            }
            ConvLine l{st->columnInt(0), int(st->columnInt(12)), {int(st->columnInt(6)), {}}, Money::fromUnits(st->columnInt(11)), {}};
            for (int i = 0; i < 4; ++i) l.codes.rows[size_t(i)] = storedCode(st->column(7 + i).toString());
            QStringList content{st->column(14).toString(), QString::number(st->columnInt(11))};
            for (int i = 15; i <= 20; ++i) content << QString::number(st->columnInt(i));
            l.content = content.join(u'|');
            vouchers.last().lines << l;
        }
        if (rc < 0) return fail(run, db.errorOf(*st));
    }

    run.Lines << QStringLiteral("Bizonylatok vizsgálata...") << QString();
    mvdata::LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    const QString headerName = schema::table(QStringLiteral("BizonylatFej"))->name;
    const QString lineName = schema::table(QStringLiteral("BizonylatAFAK"))->name;
    const QString record = tableSql("EUKonvSorok");
    const QString updateLine = QStringLiteral("UPDATE %1 SET AFATIPUS=?, AFABEVSOR1=?, AFABEVSOR2=?, AFABEVSOR3=?, AFABEVSOR4=? WHERE rowid=?")
                                   .arg(tableSql("BizonylatAFAK"));
    const QString updateHeader = QStringLiteral("UPDATE %1 SET STATUSZ=? WHERE rowid=?").arg(tableSql("BizonylatFej"));
    const QString forgetVoucher = QStringLiteral("DELETE FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?").arg(record);
    const QString forgetLine = QStringLiteral("DELETE FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND TETELSORSZ=?").arg(record);
    const QString rememberLine = QStringLiteral("INSERT INTO %1 (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFATIPUS, AFABEVSOR1, "
                                                "AFABEVSOR2, AFABEVSOR3, AFABEVSOR4, UJAFATIPUS, UJBEVSOR1, UJBEVSOR2, UJBEVSOR3, "
                                                "UJBEVSOR4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(record);
    const QString recordedLines = QStringLiteral("SELECT TETELSORSZ, AFATIPUS, AFABEVSOR1, AFABEVSOR2, AFABEVSOR3, AFABEVSOR4, "
                                                 "UJAFATIPUS, UJBEVSOR1, UJBEVSOR2, UJBEVSOR3, UJBEVSOR4 FROM %1 "
                                                 "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? ORDER BY TETELSORSZ").arg(record);
    const QString done = back ? QStringLiteral(" - visszakonvertálva...") : QStringLiteral(" - átkonvertálva...");
    auto writeCodes = [&](const ConvLine &l, const VatCodes &c) {
        QVariantList binds{c.type};
        for (const QString &r : c.rows) binds << r;
        binds << l.rowId;
        return db.exec(updateLine, binds);
    };
    // The run is one write: Esc in the progress window rolls it back whole, so a stopped run
    // leaves every voucher as it was. Between vouchers the window repaints.
    if (TProgressForm *form = ProgressForm()) {
        form->ProgressBar.setMaximum(qMax(1, int(vouchers.size())));
        form->ProgressBar.setPosition(0);
    }
    for (const Voucher &v : vouchers) {
        if (ProgressForm() && ProgressCancelled()) {
            op.rollback();
            run.Cancelled = true;
            run.Lines << QString() << QStringLiteral("A konvertálás megszakítva: egyetlen bizonylat sem változott.");
            return run;
        }
        if (TProgressForm *form = ProgressForm()) form->ProgressBar.stepBy();
        const QString shown = QStringLiteral("%1  %2  %3").arg(v.year).arg(v.journal, v.number);
        bool held = leases && leases->heldByOther(headerName, v.headerRow);
        for (const ConvLine &l : v.lines) held = held || (leases && leases->heldByOther(lineName, l.rowId));
        if (held) {
            run.HeldByOthers << VoucherKeyText(v.year, v.journal, v.number);
            run.Lines << shown + QStringLiteral(" - más felhasználó módosítja, kimaradt...");
            continue;
        }
        // The register read again under the write: a return not accepted keeps its vouchers.
        if (const QString why = filed.RefusalFor(db, v.dates); !why.isEmpty()) {
            run.Refused << VoucherKeyText(v.year, v.journal, v.number);
            run.Lines << shown + QStringLiteral(" - ") + why;
            continue;
        }
        const QVariantList key{v.year, v.journal, v.number};
        bool keepMark = false;

        // The record of the lines an earlier run converted, found among the lines as they are.
        QVector<RecordedLine> recorded;
        QVector<int> lineOf;
        if (v.recorded) {
            std::unique_ptr<mvdata::SqlStatement> st = db.ownStatement(recordedLines);
            if (!st) return fail(run, db.lastError());
            st->bindAll(key);
            int rc;
            while ((rc = st->step()) == 1) {
                RecordedLine r{int(st->columnInt(0)), {int(st->columnInt(1)), {}}, {int(st->columnInt(6)), {}}};
                for (int i = 0; i < 4; ++i) {
                    r.before.rows[size_t(i)] = storedCode(st->column(2 + i).toString());
                    r.written.rows[size_t(i)] = storedCode(st->column(7 + i).toString());
                }
                recorded << r;
            }
            if (rc < 0) return fail(run, db.errorOf(*st));
            if (!matchRecord(recorded, v.lines, lineOf)) {
                // Nothing of the voucher or its record changes; the user puts it right by hand.
                run.Refused << VoucherKeyText(v.year, v.journal, v.number);
                run.Lines << shown + QStringLiteral(" - ÁFA sorai a konvertálás óta úgy módosultak, hogy nem dönthető el, "
                                                    "melyiket konvertálta a program: a bizonylat változatlan maradt...");
                continue;
            }
        }
        QVector<int> recordOf(v.lines.size(), -1);   // line -> its recorded line
        for (int r = 0; r < lineOf.size(); ++r)
            if (lineOf[r] >= 0) recordOf[lineOf[r]] = r;

        if (!back) {
            // The lines in the old numbering change: a type of 500 or more is new already, and so
            // is a line the record knows as one the conversion left. Every line of a changed
            // voucher is recorded with its codes before and after, under its number now, for the
            // way back; a voucher without a change is marked only when its record says it was
            // converted (an edit stored it again without its mark).
            // A voucher marked without a record tells its lines in the old numbering by their
            // old VAT type alone (a line of no type may hold new row codes already).
            const bool markedOnly = !v.recorded && (v.status & ConvertedVoucherFlag);
            QVector<VatCodes> to(v.lines.size());
            int changes = 0;
            for (int i = 0; i < v.lines.size(); ++i) {
                const ConvLine &l = v.lines[i];
                to[i] = l.codes;
                if (recordOf[i] >= 0 || l.codes.type >= 500 || (markedOnly && ConvertVatType(l.codes.type) == 0)) continue;
                to[i] = converted(l.codes, l.rate, false, hasEuTaxNumber);
                if (!(to[i] == l.codes)) ++changes;
            }
            if (changes == 0 && (!v.recorded || (v.status & ConvertedVoucherFlag))) continue;
            if (!db.exec(forgetVoucher, key)) return fail(run, db.lastError());
            for (int i = 0; i < v.lines.size(); ++i) {
                const ConvLine &l = v.lines[i];
                const VatCodes before = recordOf[i] >= 0 ? recorded[recordOf[i]].before : l.codes;
                QVariantList remembered = key;
                remembered << l.number << before.type;
                for (const QString &r : before.rows) remembered << r;
                remembered << to[i].type;
                for (const QString &r : to[i].rows) remembered << r;
                if (!db.exec(rememberLine, remembered)) return fail(run, db.lastError());
                if (to[i] == l.codes) continue;
                if (!writeCodes(l, to[i])) return fail(run, db.lastError());
                run.Lines << shown + done;
                ++run.Count;
            }
        } else if (v.recorded) {
            // The recorded lines found take back their codes as they were; the voucher's other
            // lines were never converted (or were entered since) and stay as they are. A
            // converted line changed or deleted since is named and left: the voucher keeps its
            // mark and the record of what was not turned back, so it stays a converted one.
            QVector<int> turned;
            for (int r = 0; r < recorded.size(); ++r) {
                if (!recorded[r].changed()) continue;
                if (lineOf[r] < 0) {
                    keepMark = true;
                    run.Lines << shown + QStringLiteral(" - egy átkonvertált ÁFA sora a konvertálás óta módosult vagy törlődött, "
                                                        "az változatlan maradt...");
                    continue;
                }
                if (!writeCodes(v.lines[lineOf[r]], recorded[r].before)) return fail(run, db.lastError());
                turned << recorded[r].number;
                run.Lines << shown + done;
                ++run.Count;
            }
            if (!keepMark) {
                if (!db.exec(forgetVoucher, key)) return fail(run, db.lastError());
            } else {
                for (int number : turned)
                    if (!db.exec(forgetLine, key + QVariantList{number})) return fail(run, db.lastError());
            }
        } else {
            // Marked without a record (converted before the record was kept): the maps back, for
            // the lines in the new numbering; a type below 500 is old already.
            for (const ConvLine &l : v.lines) {
                if (l.codes.type > 0 && l.codes.type < 500) continue;
                const VatCodes to = converted(l.codes, l.rate, true, hasEuTaxNumber);
                if (to == l.codes) continue;
                if (!writeCodes(l, to)) return fail(run, db.lastError());
                run.Lines << shown + done;
                ++run.Count;
            }
        }
        const int status = back && !keepMark ? (v.status & ~ConvertedVoucherFlag) : (v.status | ConvertedVoucherFlag);
        if (!db.exec(updateHeader, {int(int16_t(uint16_t(status))), v.headerRow})) return fail(run, db.lastError());
    }
    if (!op.commit()) return fail(run, db.lastError());
    run.Written = true;
    run.Lines << QString()
              << QStringLiteral("Összesen: %1 rekord %2").arg(run.Count).arg(back ? QStringLiteral("visszakonvertálva...") : QStringLiteral("átkonvertálva..."));
    return run;
}

QStringList ConvertedVoucherList(CompanyDatabase &db)
{
    QStringList out;
    std::unique_ptr<mvdata::SqlStatement> st = db.ownStatement(
        QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM, STATUSZ FROM %1 ORDER BY EV, NAPLOJEL, BIZONYSZAM").arg(tableSql("BizonylatFej")));
    int count = 0;
    while (st && st->step() == 1) {
        if ((st->columnInt(3) & ConvertedVoucherFlag) == 0) continue;
        out << QStringLiteral("%1  %2  %3 - konvertált...").arg(st->columnInt(0)).arg(st->column(1).toString(), st->column(2).toString());
        ++count;
    }
    out << QString() << QStringLiteral("Összesen: %1 konvertált bizonylat...").arg(count);
    return out;
}

} // namespace periodend
