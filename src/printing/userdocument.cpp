#include "printing/userdocument.h"
#include "platform/userfile.h"

#include "printing/pagescript.h"
#include "shell/messagecatalogue.h"
#include "platform/inifile.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/programfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

const QString SecHeader = QStringLiteral("Fejlec");
const QString SecComment = QStringLiteral("Megjegyzes");
const QString SecLines = QStringLiteral("Dokumentum");

const QString WordCollect = QStringLiteral("#GYUJTOHALMOZAS");
const QString WordBalance = QStringLiteral("#EGYENLEG");
const QString WordCalc = QStringLiteral("#SZAMOL");
const QString WordReplace = QStringLiteral("#CSERE");
const QString WordNewPage = QStringLiteral("#UJLAP");
const QString WordTitle = QStringLiteral("#CIM");
const QString WordPrint = QStringLiteral("#PRINT");

QString formOf(const QString &word)
{
    if (word == WordCollect)
        return QStringLiteral(" [alsó dátum ; felső dátum <; típus> ] )");
    if (word == WordBalance)
        return QStringLiteral(" [ főkönyvi számlaszám <;T,K vagy E ; hónap> ] )");
    if (word == WordCalc)
        return QStringLiteral(" [ matematikai kifejezés ] )");
    return QStringLiteral(" [ mit ; mire ] )");
}

void report(QList<TESzProblem> *problems, int lineNo, const QString &word)
{
    if (!problems)
        return;
    problems->append({8401, QStringLiteral("( %1. sor, helyes forma: ").arg(lineNo) + word + formOf(word)});
}

// A calculation whose result lies outside the money range: nothing is put in its place.
void reportOutOfRange(QList<TESzProblem> *problems, int lineNo)
{
    if (problems)
        problems->append({8401, QStringLiteral("( %1. sor: a számítás eredménye kívül esik a ±922 337 203 685 477,5807 tartományon )")
                                    .arg(lineNo)});
}

// Cuts the directive `word` out of `line` (from the word to the next "]", or to the end of
// the line) and returns its text; an empty text when the line holds no such directive. *at
// gets the position where it stood.
QString cutDirective(QString &line, const QString &word, int *at)
{
    const int start = int(line.indexOf(word, 0, Qt::CaseInsensitive));
    if (start < 0)
        return QString();
    const int close = int(line.indexOf(u']', start));
    const int end = close < 0 ? int(line.size()) : close + 1;
    const QString text = line.mid(start, end - start);
    line.remove(start, end - start);
    *at = start;
    return text;
}

// The text between "[" and "]" of a directive (to its end when there is no "]"); false when
// there is no "[".
bool innerText(const QString &directive, QString *inner)
{
    const int open = int(directive.indexOf(u'['));
    if (open < 0)
        return false;
    const int close = int(directive.indexOf(u']', open));
    *inner = directive.mid(open + 1, close < 0 ? -1 : close - open - 1);
    return true;
}

// The text after `at` + `skip` characters without the line's last character.
QString restWithoutLast(const QString &line, int at, int skip)
{
    QString rest = line.mid(at + skip);
    if (!rest.isEmpty())
        rest.chop(1);
    return rest.trimmed();
}

// A directive cut out of its line: where it stood, whether it had a "[", what was inside.
struct TCutDirective {
    bool found = false;
    bool bracketed = false;
    int at = 0;
    QString inner;
};

TCutDirective takeDirective(QString &line, const QString &word)
{
    TCutDirective cut;
    const QString directive = cutDirective(line, word, &cut.at);
    cut.found = !directive.isEmpty();
    if (cut.found)
        cut.bracketed = innerText(directive, &cut.inner);
    return cut;
}

bool isSign(QChar c) { return c == u'+' || c == u'-'; }

// Appends `c` to `out`, folding a sign that follows a sign: "++" and "--" read "+", "+-" and
// "-+" read "-". A run of signs thus stands as one, whatever its length.
void appendFolded(QString &out, QChar c)
{
    if (isSign(c) && !out.isEmpty() && isSign(out.back())) {
        out.back() = out.back() == c ? QChar(u'+') : QChar(u'-');
        return;
    }
    out.append(c);
}

QString foldSigns(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        appendFolded(out, c);
    return out;
}

bool isLeftOperandChar(QChar c) { return c.isDigit() || c == u',' || c == u'.'; }

QString formatAmount(Money value) { return FormatAmount(QString(), true, value); }

// n / d rounded half away from zero, as the money type rounds.
__int128 roundedQuotient(__int128 n, __int128 d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0)
        r = -r;
    if (2 * r >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

// x op y as the money type computes it (products and quotients kept to four decimals, a
// division by zero giving 0), worked out wide so that nothing wraps; false when the result
// lies outside the money range.
bool operate(QChar op, Money x, Money y, Money *result)
{
    const __int128 a = x.units(), b = y.units();
    __int128 r = 0;
    if (op == u'*')
        r = roundedQuotient(a * b, Money::Scale);
    else if (op == u'/')
        r = b == 0 ? 0 : roundedQuotient(a * Money::Scale, b);
    else
        r = op == u'+' ? a + b : a - b;
    if (r > Money::MaxUnits || r < -Money::MaxUnits)
        return false;
    *result = Money::fromUnits(static_cast<int64_t>(r));
    return true;
}

// One pass of Calculate over the operators of `ops`, from the left: each operator with an
// operand on both sides is replaced, with its operands, by its result, and the scan goes on
// with the result as the next left operand. The text left of the result never changes again
// (an operator there lacked an operand, and still does), so the pass reads its input once.
// False when a result lies outside the money range.
bool calculatePass(QString &s, const QString &ops)
{
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar op = s.at(i);
        if (!ops.contains(op)) {
            out.append(op);
            ++i;
            continue;
        }
        qsizetype left = out.size();
        while (left > 0 && isLeftOperandChar(out.at(left - 1)))
            --left;
        // A "-" before the left operand is its sign when nothing stands before it but an
        // operator: "-5+3" is -2, not -(5+3).
        if (left > 0 && left < out.size() && out.at(left - 1) == u'-'
            && (left == 1 || !isLeftOperandChar(out.at(left - 2))))
            --left;
        qsizetype right = i + 1;
        // The right operand may carry its own sign, but only in front.
        if (right < n && s.at(right) == u'-')
            ++right;
        while (right < n && isLeftOperandChar(s.at(right)))
            ++right;
        const QStringView a = QStringView(out).mid(left);
        const QStringView b = QStringView(s).mid(i + 1, right - i - 1);
        if (a.isEmpty() || b.isEmpty() || b == QLatin1String("-")) {
            out.append(op);  // a sign without two operands is no operation
            ++i;
            continue;
        }
        // An operand beyond the money range is out of range as a result beyond it is, never 0.
        Money x, y, r;
        if (!TextToCurrencyInRange(a.toString(), &x) || !TextToCurrencyInRange(b.toString(), &y)
            || !operate(op, x, y, &r))
            return false;
        // FormatAmount groups thousands with "."; the operand readers take the last "," as
        // the decimal point, so the result reads back exactly as shown.
        out.truncate(left);
        for (QChar c : formatAmount(r))
            appendFolded(out, c);
        i = right;
    }
    s = out;
    return true;
}

} // namespace

void TESzDokumentum::Clear()
{
    Name.clear();
    Version = QStringLiteral("0.0.0.0");
    Modified = QDate(1980, 1, 1);
    Comments.clear();
    Lines.clear();
    Accumulator.Clear();
}

bool TESzDokumentum::LoadFromFile(const QString &FileName, QString *error, QByteArray *bytes)
{
    Clear();
    auto fail = [&](const QString &why) {
        Clear();
        if (error)
            *error = why;
        return false;
    };
    QByteArray data;
    mv::UserFileOptions options;
    options.maxSize = MaxFileSize;
    const mv::UserFileResult read = mv::readUserFile(FileName, &data, options);
    if (!read.ok)
        return fail(read.found == mv::EntryKind::Missing ? QStringLiteral("A megadott állomány nem található!") : read.error);
    // A document file is text: NUL bytes mean a damaged or foreign file.
    if (data.contains('\0'))
        return fail(QStringLiteral("Az állomány nem ESz dokumentum."));
    IniFile ini;
    ini.loadFromData(data);
    if (!ini.sectionExists(SecHeader))
        return fail(QStringLiteral("Az állomány nem ESz dokumentum."));

    Name = ini.readString(SecHeader, QStringLiteral("Megnevezes"));
    Version = ini.readString(SecHeader, QStringLiteral("Verzio"), QStringLiteral("0.0.0.0"));
    Modified = ini.readDate(SecHeader, QStringLiteral("Modositva"), QDate(1980, 1, 1));
    ReadOnly = ini.readBool(SecHeader, QStringLiteral("Olvasasra"));
    if (bytes)
        *bytes = data;
    auto readList = [&](const QString &section, int max, QStringList &out) {
        // A numbered section ends at its first missing key; every text a key holds is a line.
        for (int i = 0; i < max; ++i) {
            const QString key = QStringLiteral("Sor%1").arg(i);
            if (!ini.valueExists(section, key))
                break;
            out.append(ini.readString(section, key));
        }
    };
    readList(SecComment, ESzMaxComments, Comments);
    readList(SecLines, ESzMaxLines, Lines);
    return true;
}

bool TESzDokumentum::SaveToFile(const QString &FileName, QString *error)
{
    // A fresh file rather than a rewrite of the old one: keys of a longer earlier version must
    // not survive. IniFile writes atomically, so the old file stays until the new one is whole.
    IniFile ini;
    Modified = QDate::currentDate();
    ini.writeString(SecHeader, QStringLiteral("Megnevezes"), Name);
    ini.writeString(SecHeader, QStringLiteral("Verzio"), Version);
    ini.writeDate(SecHeader, QStringLiteral("Modositva"), Modified);
    ini.writeBool(SecHeader, QStringLiteral("Olvasasra"), ReadOnly);
    for (int i = 0; i < Comments.size(); ++i)
        ini.writeString(SecComment, QStringLiteral("Sor%1").arg(i), Comments.at(i));
    for (int i = 0; i < Lines.size(); ++i)
        ini.writeString(SecLines, QStringLiteral("Sor%1").arg(i), Lines.at(i));
    if (!ini.saveAs(FileName)) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

// ---- Evaluation ------------------------------------------------------------------------

void TESzDokumentum::accumulate(QString &line, int lineNo, QList<TESzProblem> *problems)
{
    const TCutDirective cut = takeDirective(line, WordCollect);
    if (!cut.found)
        return;
    const QString &inner = cut.inner;
    const int semi = int(inner.indexOf(u';'));
    const QString from = semi < 0 ? QString() : inner.left(semi).trimmed();
    const QString rest = semi < 0 ? QString() : inner.mid(semi + 1);
    const int semi2 = int(rest.indexOf(u';'));
    const QString to = (semi2 < 0 ? rest : rest.left(semi2)).trimmed();
    const QString kind = semi2 < 0 ? QString() : rest.mid(semi2 + 1).toUpper();
    if (!cut.bracketed || from.isEmpty() || to.isEmpty()) {
        report(problems, lineNo, WordCollect);
        return;
    }
    const QDate dateFrom = TextToDate(from);
    const QDate dateTo = TextToDate(to);
    int dateKind = 1;  // performance date
    if (kind.contains(QLatin1String("AFANAP")))
        dateKind = 2;
    else if (kind.contains(QLatin1String("DATUM")))
        dateKind = 0;
    Accumulator.VoucherDateFrom = dateFrom;
    Accumulator.VoucherDateTo = dateTo;
    Accumulator.Year = dateFrom.year();
    // The totals serve this run only; the company's shared work table is left alone.
    Accumulator.StoreToTable = false;
    bool cancelled = false;
    Accumulator.Collect(dateKind, cancelled);
}

void TESzDokumentum::balance(QString &line, int lineNo, QList<TESzProblem> *problems) const
{
    const TCutDirective cut = takeDirective(line, WordBalance);
    if (!cut.found)
        return;
    const QStringList parts = cut.inner.split(u';');
    const QString account = parts.value(0).trimmed().left(30);
    if (!cut.bracketed || account.isEmpty()) {
        report(problems, lineNo, WordBalance);
        return;
    }
    const QString sidePart = parts.value(1).trimmed();
    const QChar side = sidePart.isEmpty() ? QChar() : sidePart.at(0).toUpper();
    int slot = TextToInteger(parts.mid(2).join(u';'));
    if (slot < 0 || slot > 15)
        slot = 15;
    TSzamlaGyujtoRecord rec;
    Accumulator.GetAccount(account, rec);
    Money value;
    if (side == u'T')
        value = rec.TARTOZIK[slot];
    else if (side == u'K')
        value = rec.KOVETEL[slot];
    else
        value = rec.KOVETEL[slot] - rec.TARTOZIK[slot];
    line.insert(cut.at, formatAmount(value));
}

void TESzDokumentum::calculateDirective(QString &line, int lineNo, QList<TESzProblem> *problems) const
{
    const TCutDirective cut = takeDirective(line, WordCalc);
    if (!cut.found)
        return;
    if (!cut.bracketed) {
        report(problems, lineNo, WordCalc);
        return;
    }
    bool inRange = true;
    const QString value = Calculate(cut.inner.trimmed(), &inRange);
    if (!inRange) {
        reportOutOfRange(problems, lineNo);
        return;
    }
    line.insert(cut.at, value);
}

QStringList TESzDokumentum::Evaluate(QList<TESzProblem> *problems)
{
    QStringList lines = Lines;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        accumulate(line, i, problems);
        balance(line, i, problems);
        calculateDirective(line, i, problems);
        lines[i] = line;
    }
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        int at = 0;
        const QString directive = cutDirective(line, WordReplace, &at);
        if (directive.isEmpty())
            continue;
        lines[i] = line;
        const int open = int(directive.indexOf(u'['));
        const int semi = int(directive.indexOf(u';'));
        if (open < 0 || semi < 0 || open > semi) {
            report(problems, i, WordReplace);
            continue;
        }
        const QString what = directive.mid(open + 1, semi - open - 1).trimmed();
        QString with = directive.mid(semi + 1).trimmed();
        if (with.endsWith(u']'))
            with.chop(1);
        bool inRange = true;
        const QString value = EvaluateExpression(with, &inRange);
        if (!inRange) {
            reportOutOfRange(problems, i);
            continue;
        }
        if (what.isEmpty())
            continue;
        // The lengths the replacement would give, before anything is built: a directive that
        // would make a line or the whole document longer than their bounds stops the
        // replacements here, so directives that feed each other cannot grow the text without end.
        qsizetype total = 0;
        for (int j = 0; j < lines.size(); ++j) {
            const qsizetype length = ReplacedLength(lines.at(j), what, value.size(), ESzMaxLineLength);
            if (length > ESzMaxLineLength) {
                if (problems)
                    problems->append({8401, QStringLiteral("( %1. sor: a csere után a(z) %2. sor hosszabb lenne %3 karakternél )")
                                                .arg(i).arg(j).arg(ESzMaxLineLength)});
                return lines;
            }
            total += length;
        }
        if (total > ESzMaxTextLength) {
            if (problems)
                problems->append({8401, QStringLiteral("( %1. sor: a csere után a dokumentum hosszabb lenne %2 karakternél )")
                                            .arg(i).arg(ESzMaxTextLength)});
            return lines;
        }
        for (QString &l : lines)
            l.replace(what, value);
    }
    return lines;
}

QString TESzDokumentum::Calculate(const QString &Expression, bool *InRange)
{
    if (InRange)
        *InRange = true;
    QString s = foldSigns(Expression.trimmed());
    if (s.isEmpty())
        return QStringLiteral("0");
    if (!calculatePass(s, QStringLiteral("*/")) || !calculatePass(s, QStringLiteral("+-"))) {
        if (InRange)
            *InRange = false;
        return QString();
    }
    return s.trimmed();
}

QString TESzDokumentum::EvaluateExpression(const QString &Expression, bool *InRange)
{
    if (InRange)
        *InRange = true;
    QString s;
    for (int i = 0; i < Expression.size(); ++i) {
        const QChar c = Expression.at(i);
        if (c.isDigit() || QStringLiteral("()*+,-/").contains(c) || (c == u';' && s.isEmpty()))
            s.append(c);
    }
    // Each bracketed group is worked out from the inside out and its value stands in its
    // place, in one pass: an open group's text is collected on a stack and a ")" replaces the
    // innermost open group by its value. A "(" that stands where more ")" than "(" came before
    // it is no group and stays as it is; a ")" that closes nothing goes, and so does the "("
    // of a group that is never closed.
    std::vector<QString> open;  // the texts of the open groups, the innermost last
    QString top;                // the text outside every group
    qsizetype balance = 0;      // "(" read less ")" read
    const auto current = [&]() -> QString & { return open.empty() ? top : open.back(); };
    for (const QChar c : std::as_const(s)) {
        if (c == u'(') {
            if (balance++ >= 0)
                open.emplace_back();
            else
                top.append(c);
            continue;
        }
        if (c != u')') {
            current().append(c);
            continue;
        }
        --balance;
        if (open.empty())
            continue;
        bool inRange = true;
        const QString value = Calculate(open.back(), &inRange);
        if (!inRange) {
            if (InRange)
                *InRange = false;
            return QString();
        }
        open.pop_back();
        current().append(value);
    }
    for (const QString &unclosed : open)
        top.append(unclosed);
    return Calculate(top, InRange);
}

// ---- Layout ------------------------------------------------------------------------------

TDocumentPages TESzDokumentum::LayOut(const QStringList &EvaluatedLines) const
{
    TDocumentPages pages;
    pages.SetDocumentName(Name);
    QString title = Name;
    QStringList page;
    bool started = false;
    int y = 500;
    const QDateTime now = QDateTime::currentDateTime();
    auto closePage = [&]() {
        page << QStringLiteral("SetFont=Variable;16;Bold")
             << QStringLiteral("Text= 1050; 200; Center;") + title
             << QStringLiteral("SetFont=Fixed;14;Bold")
             << QStringLiteral("Text= 2000; 250; Right;%1. oldal").arg(pages.PageCount() + 1)
             << QStringLiteral("SetFont=Default;10;Normal")
             << QStringLiteral("Line=0; 2700; 2100; 2700; 0.5")
             << QStringLiteral("Text=20; 2750; Left;") + DateToDottedText(now.date()) + QStringLiteral(" @ ")
                    + now.time().toString(QStringLiteral("HH:mm:ss"))
             << QStringLiteral("Text=1050; 2750; Center; ") + progfiles::ProgramTitle + u' ' + mv::ProgramVersionText();
        pages.AddPage(page);
        page.clear();
    };
    for (QString line : EvaluatedLines) {
        if (line.trimmed().isEmpty())
            continue;
        const bool newPage = line.contains(WordNewPage, Qt::CaseInsensitive);
        if (newPage || !started) {
            if (started)
                closePage();
            started = true;
            line.remove(WordNewPage, Qt::CaseInsensitive);
            y = 500;
            page << QStringLiteral("SetFont=Default;10;Normal");
        }
        const int titleAt = int(line.indexOf(WordTitle, 0, Qt::CaseInsensitive));
        const int printAt = int(line.indexOf(WordPrint, 0, Qt::CaseInsensitive));
        if (titleAt >= 0) {
            title = restWithoutLast(line, titleAt, int(WordTitle.size()));
        } else if (printAt >= 0) {
            page << restWithoutLast(line, printAt, int(WordPrint.size()));
        } else if (!line.trimmed().isEmpty() && !line.startsWith(u';')) {
            // A line that would reach the footer's rule goes to a new page, so no line is lost
            // under the footer.
            if (y > ESzLastLineY) {
                closePage();
                y = 500;
                page << QStringLiteral("SetFont=Default;10;Normal");
            }
            page << QStringLiteral("Text= 0; %1; Left;").arg(y) + line;
            y += 40;
        }
    }
    if (started)
        closePage();
    return pages;
}

// ---- Files ---------------------------------------------------------------------------

QString UserDocumentFolder()
{
    return DataRootPath() + QStringLiteral("ESzDokumentumok/");
}

QString UserDocumentPath(const QString &Folder, const QString &FileName)
{
    const QString name = FileName.trimmed();
    if (name.isEmpty() || name.contains(QChar(0)))
        return QString();
    const QString folder = QDir::cleanPath(QDir(Folder).absolutePath());
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(QString(name).replace(u'\\', u'/')));
    if (!path.startsWith(folder + u'/'))
        return QString();
    // A link inside the folder must not lead out of it either.
    const QFileInfo info(path);
    if (info.exists()) {
        const QString real = info.canonicalFilePath();
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty() || !real.startsWith(realFolder + u'/'))
            return QString();
    }
    return path;
}
