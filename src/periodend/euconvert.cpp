#include "periodend/euconvert.h"

#include "data/bizonylat.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/writeoperation.h"
#include "shell/progress.h"

#include <QHash>
#include <QVector>

#include <array>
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

int CountVouchersToConvertBack(CompanyDatabase &db, const QDate &date, const QDate &euRulesStart)
{
    // The flag is bit 15 of a signed 16-bit word: a converted voucher's STATUSZ reads negative
    // (or, written unsigned, at least 0x8000).
    return db.scalar(QStringLiteral("SELECT count(DISTINCT BF.rowid) ") + selectionSql(true)
                         + QStringLiteral(" AND (BF.STATUSZ < 0 OR (BF.STATUSZ & 32768) <> 0)"),
                     selectionBinds(true, date, euRulesStart))
        .toInt();
}

namespace {

// The codes of a VAT line: its type and its four return rows.
struct VatCodes {
    int type = 0;
    std::array<QString, 4> rows;
    bool operator==(const VatCodes &o) const { return type == o.type && rows == o.rows; }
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
    struct Line {
        qint64 rowId;
        int number;   // TETELSORSZ
        VatCodes codes;
        Money rate;
    };
    struct Voucher {
        qint64 headerRow = 0;
        int year = 0;
        QString journal, number;
        int status = 0;
        QVector<Line> lines;
    };
    db.beforeWrite();
    TWriteOperation op(db);
    if (!op.isActive()) return fail(run, db.lastError());
    // The lines in voucher order, each voucher with its status as it stood when the run began.
    QVector<Voucher> vouchers;
    {
        const QString sql = QStringLiteral(
            "SELECT BA.rowid, BF.rowid, BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, BF.STATUSZ, BA.AFATIPUS, "
            "BA.AFABEVSOR1, BA.AFABEVSOR2, BA.AFABEVSOR3, BA.AFABEVSOR4, BA.AFA_SZAZ, BA.TETELSORSZ ")
                                + selectionSql(back) + QStringLiteral(" ORDER BY BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, BA.TETELSORSZ");
        std::unique_ptr<mvdata::SqlStatement> st = db.ownStatement(sql);
        if (!st) return fail(run, db.lastError());
        st->bindAll(selectionBinds(back, date, euRulesStart));
        int rc;
        while ((rc = st->step()) == 1) {
            const int status = int(st->columnInt(5));
            if (((status & ConvertedVoucherFlag) != 0) != back) continue;
            const qint64 headerRow = st->columnInt(1);
            if (vouchers.isEmpty() || vouchers.last().headerRow != headerRow) {
                Voucher v;
                v.headerRow = headerRow;
                v.year = int(st->columnInt(2));
                v.journal = st->column(3).toString();
                v.number = st->column(4).toString();
                v.status = status;
                vouchers << v;
            }
            Line l{st->columnInt(0), int(st->columnInt(12)), {int(st->columnInt(6)), {}}, Money::fromUnits(st->columnInt(11))};
            for (int i = 0; i < 4; ++i) l.codes.rows[size_t(i)] = storedCode(st->column(7 + i).toString());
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
    const QString rememberLine = QStringLiteral("INSERT INTO %1 (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFATIPUS, AFABEVSOR1, "
                                                "AFABEVSOR2, AFABEVSOR3, AFABEVSOR4, UJAFATIPUS, UJBEVSOR1, UJBEVSOR2, UJBEVSOR3, "
                                                "UJBEVSOR4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(record);
    const QString recordedLines = QStringLiteral("SELECT TETELSORSZ, AFATIPUS, AFABEVSOR1, AFABEVSOR2, AFABEVSOR3, AFABEVSOR4, "
                                                 "UJAFATIPUS, UJBEVSOR1, UJBEVSOR2, UJBEVSOR3, UJBEVSOR4 FROM %1 "
                                                 "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?").arg(record);
    const QString done = back ? QStringLiteral(" - visszakonvertálva...") : QStringLiteral(" - átkonvertálva...");
    auto writeCodes = [&](const Line &l, const VatCodes &c) {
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
        for (const Line &l : v.lines) held = held || (leases && leases->heldByOther(lineName, l.rowId));
        if (held) {
            run.HeldByOthers << VoucherKeyText(v.year, v.journal, v.number);
            run.Lines << shown + QStringLiteral(" - más felhasználó módosítja, kimaradt...");
            continue;
        }
        const QVariantList key{v.year, v.journal, v.number};
        if (!back) {
            // Only the lines in the old numbering change (a type of 500 or more is new already),
            // and only a voucher with a changed line is marked; each changed line is recorded
            // with its codes before and after, for the way back.
            QVector<QPair<const Line *, VatCodes>> changes;
            for (const Line &l : v.lines) {
                if (l.codes.type >= 500) continue;
                const VatCodes to = converted(l.codes, l.rate, false, hasEuTaxNumber);
                if (!(to == l.codes)) changes.append({&l, to});
            }
            if (changes.isEmpty()) continue;
            if (!db.exec(forgetVoucher, key)) return fail(run, db.lastError());
            for (const auto &[l, to] : changes) {
                QVariantList remembered = key;
                remembered << l->number << l->codes.type;
                for (const QString &r : l->codes.rows) remembered << r;
                remembered << to.type;
                for (const QString &r : to.rows) remembered << r;
                if (!writeCodes(*l, to) || !db.exec(rememberLine, remembered)) return fail(run, db.lastError());
                run.Lines << shown + done;
                ++run.Count;
            }
        } else {
            // The lines the conversion recorded take back their codes as they were, as long as
            // they still hold what it wrote; the voucher's other lines were never converted.
            QHash<int, QPair<VatCodes, VatCodes>> recorded;   // line number -> (before, written)
            {
                std::unique_ptr<mvdata::SqlStatement> st = db.ownStatement(recordedLines);
                if (!st) return fail(run, db.lastError());
                st->bindAll(key);
                int rc;
                while ((rc = st->step()) == 1) {
                    VatCodes before{int(st->columnInt(1)), {}}, written{int(st->columnInt(6)), {}};
                    for (int i = 0; i < 4; ++i) {
                        before.rows[size_t(i)] = storedCode(st->column(2 + i).toString());
                        written.rows[size_t(i)] = storedCode(st->column(7 + i).toString());
                    }
                    recorded.insert(int(st->columnInt(0)), {before, written});
                }
                if (rc < 0) return fail(run, db.errorOf(*st));
            }
            for (const Line &l : v.lines) {
                VatCodes to;
                if (!recorded.isEmpty()) {
                    const auto it = recorded.constFind(l.number);
                    if (it == recorded.constEnd()) continue;
                    if (!(it->second == l.codes)) {
                        run.Lines << shown + QStringLiteral(" - a sor a konvertálás óta módosult, változatlan maradt...");
                        continue;
                    }
                    to = it->first;
                } else {
                    // Marked without a record (converted before the record was kept): the maps
                    // back, for the lines in the new numbering; a type below 500 is old already.
                    if (l.codes.type > 0 && l.codes.type < 500) continue;
                    to = converted(l.codes, l.rate, true, hasEuTaxNumber);
                }
                if (to == l.codes) continue;
                if (!writeCodes(l, to)) return fail(run, db.lastError());
                run.Lines << shown + done;
                ++run.Count;
            }
            if (!recorded.isEmpty() && !db.exec(forgetVoucher, key)) return fail(run, db.lastError());
        }
        const int status = back ? (v.status & ~ConvertedVoucherFlag) : (v.status | ConvertedVoucherFlag);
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
