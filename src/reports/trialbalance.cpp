/*
 * Works out the rules and figures of the trial balance as free functions that keep no state
 * between calls. The parameter record becomes the accumulator's filters, CollectTrialBalance runs
 * the accumulator with them, and the turnover and total functions then read the numbered slots of
 * the collected account records, slot 15 being the whole period. The month functions work apart
 * from that: they change a TTrialBalanceMonths in place so that its month fields, journal boxes
 * and dates agree. Collecting has to come before the account figures are read.
 */
#include "reports/trialbalance.h"

#include "data/balances.h"
#include "printing/listlanguages.h"
#include "shell/conversions.h"


namespace reports {

namespace {

// The 33 lines of the trial balance's texts; an empty English or German entry repeats the
// Hungarian one.
struct TextLine {
    const char *hu, *en, *de;
};
// The order is a contract: texts are asked for by position, so a line inserted in the middle would
// shift the headings after it. Token 19 of the body printer reads index 18, "Forgalom".
const TextLine TrialBalanceTexts[] = {
    {"Főkönyvi kivonat", "Trial balance", "Oberuchfüren auszug"},
    {"Devizanem:", "Currency:", "Devizanem:"},
    {"Kivonat módja:", "Statement's type:", "Kivonat módja:"},
    {"Napló:", "Journal:", "Napló:"},
    {"Költségviselő:", "", ""},
    {"Teljesítés:", "Performance:", "Teljesítés:"},
    {"Bizonylat kelte:", "", ""},
    {"Számlák:", "Accounts:", "Konto:"},
    {"Nyitóval", "", ""},
    {"Záróval", "", ""},
    {"Csak ahol forgalom van", "", ""},
    {"Csak számlaosztályokat", "", ""},
    {"Eszköz és forrás számlák összesítése", "", ""},
    {"Mérleg és eredmény számlák összesítése", "", ""},
    {"Számlaosztályonként új lapra", "", ""},
    {"Összesítés", "Summarize", "Összesítés"},
    {"Havi bontás", "Monthly detail", "Havi bontás"},
    {"Havi göngyölítés", "Monthly rolling", "Havi göngyölítés"},
    {"Forgalom", "Turnover", "Forgalom"},
    {"Egyenleg", "Balance", "Saldo"},
    {"Számlaszám", "Account's number", "Számlaszám"},
    {"Megnevezés", "Designation", "Name"},
    {"Tartozik", "Assets", "Tartozik"},
    {"Követel", "Liabilites", "Követel"},
    {"Eszköz összesítés", "Total assets", "Eszköz összesítés"},
    {"Forrás összesítés", "Total liabilities", "Forrás összesítés"},
    {"Mérleg számlák", "1-4 total", "Mérleg számlák"},
    {"Eredmény számlák", "5-9 total", "Eredmény számlák"},
    {"Összesen (1-4=5-9)", "Remainder (1-4=5-9)", "Összesen (1-4=5-9)"},
    {"Hiba! Nem egyezik a tartozik-követel forgalom!", "Warning! Nem egyezik a tartozik-követel forgalom!",
     "Hiba! Nem egyezik a tartozik-követel forgalom!"},
    {"Hónap", "Month", "Monat"},
    {"Számlánként havi összesítés", "", ""},
    {"Hónapok:", "", ""},
};

// Going to the next month's first day and one back covers leap years and December: February 2024
// gives 1 March less a day, the 29th.
QDate lastDayOf(int year, int month) { return QDate(year, month, 1).addMonths(1).addDays(-1); }

QString monthText(int month) { return QString::number(month); }

} // namespace

QString TrialBalanceText(int language, int line)
{
    if (line < 0 || line >= int(std::size(TrialBalanceTexts))) return QString();
    const TextLine &t = TrialBalanceTexts[line];
    const char *text = language == 1 ? t.en : language == 2 ? t.de : t.hu;
    return QString::fromUtf8(*text ? text : t.hu);
}

void FillTrialBalanceLanguages(TListLanguages &languages)
{
    while (languages.LanguageCount() > 0) languages.DeleteLanguage(0);
    // The names stand in the order of TrialBalanceText's language numbers, as the loop index
    // serves for both.
    static const char *names[] = {"Magyar", "Angol", "Német"};
    for (int l = 0; l < 3; ++l) {
        TListLanguages::Language *lang = languages.LanguageAt(languages.AddLanguage(QString::fromUtf8(names[l])));
        for (int i = 0; i < int(std::size(TrialBalanceTexts)); ++i) lang->Texts << TrialBalanceText(l, i);
    }
    languages.CurrentLanguageIndex = 0;
}

QDate DefaultVoucherDateStart() { return QDate(1990, 1, 1); }
QDate DefaultVoucherDateEnd(int year) { return QDate(year + 1, 12, 31); }

QString AccumulatorCurrency(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    return c == u"HUF" || c == u"FT" ? QString() : c;
}

void ResetTrialBalanceParameters(TFokonyviKivonatParameter &p, int year)
{
    const int months[2] = {p.HONAP1, p.HONAP2};
    p = TFokonyviKivonatParameter();
    p.HONAP1 = months[0];
    p.HONAP2 = months[1];
    p.EV = year;
    p.TDATUM1 = QDate(year, 1, 1);
    p.TDATUM2 = QDate(year, 12, 31);
    p.BDATUM1 = DefaultVoucherDateStart();
    p.BDATUM2 = DefaultVoucherDateEnd(year);
    p.DEVIZANEM = QStringLiteral("HUF");
    p.NYITOT = p.ZAROT = p.CSAKFORGALOM = p.MERLEGEREDMENY = true;
}

int ClampTrialBalanceMonth(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0) return 0;
    return n > 13 ? 13 : n;
}

void ApplyMonthRule(TTrialBalanceMonths &m, bool leftFrom)
{
    QString &left = leftFrom ? m.from : m.to;
    left = monthText(ClampTrialBalanceMonth(left));
    // The field just left already holds a number, so an empty one here is the other field and
    // counts as the open end, 0 or 13.
    const int from = m.from.trimmed().isEmpty() ? 0 : ClampTrialBalanceMonth(m.from);
    const int to = m.to.trimmed().isEmpty() ? 13 : ClampTrialBalanceMonth(m.to);
    int f = from, t = to;
    // From 5 typed over a to-month of 3 gives 5 to 5; to 3 typed under a from-month of 5 gives 3
    // to 3.
    if (t < f) {
        if (leftFrom) {
            t = f;
            m.to = monthText(f);
        } else {
            f = t;
            m.from = monthText(t);
        }
    }
    // 0 to 0 ticks the opening box alone, 13 to 13 the closing one alone, 1 to 12 neither.
    m.opening = f == 0 || t == 0;
    m.closing = f == 13 || t == 13;
    // Both years are read before the dates are overwritten; an end date that is missing takes the
    // start's year.
    const int startYear = m.start.isValid() ? m.start.year() : QDate::currentDate().year();
    const int endYear = m.end.isValid() ? m.end.year() : startYear;
    m.start = f == 0 ? QDate(startYear, 1, 1) : f == 13 ? QDate(startYear, 12, 31) : QDate(startYear, f, 1);
    m.end = t == 0 ? QDate(endYear, 1, 1) : t == 13 ? QDate(endYear, 12, 31) : lastDayOf(endYear, t);
}

void MonthsFromDates(TTrialBalanceMonths &m)
{
    // Reads the month field before it is rewritten: from "0" with the start moved to March clears
    // the opening box, so a later return to January shows 1, not 0.
    auto follow = [&m](QString &field, int month) {
        if (field == u"0" && month != 1) m.opening = false;
        if (field == u"13" && month != 12) m.closing = false;
    };
    const int m1 = m.start.month(), m2 = m.end.month();
    follow(m.from, m1);
    m.from = m1 == 1 && m.opening ? QStringLiteral("0") : m1 == 12 && m.closing ? QStringLiteral("13") : monthText(m1);
    follow(m.to, m2);
    m.to = m2 == 12 && m.closing ? QStringLiteral("13") : monthText(m2);
}

void ToggleJournalBox(TTrialBalanceMonths &m, bool openingBox, bool ticked)
{
    if (openingBox) {
        m.opening = ticked;
        m.from = ticked ? QStringLiteral("0") : monthText(m.start.month());
    } else {
        m.closing = ticked;
        m.to = ticked ? QStringLiteral("13") : monthText(m.end.month());
    }
    // The rule sets both boxes again from the months, so the month had to be written before it
    // runs.
    ApplyMonthRule(m, openingBox);
}

void SetupTrialBalanceAccumulator(TGyujtoHalmozo &acc, const TFokonyviKivonatParameter &p)
{
    acc.Year = p.EV;
    acc.AccountFrom = p.SZAMLASZAM1.trimmed();
    acc.AccountTo = p.SZAMLASZAM2.trimmed().isEmpty() ? QStringLiteral("99999999") : p.SZAMLASZAM2.trimmed();
    if (DateGiven(p.TDATUM1) || DateGiven(p.TDATUM2)) {
        QDate from = DateGiven(p.TDATUM1) ? p.TDATUM1 : mv::nullDate();
        // Rolling rows add up the slots from January on, so a start of 1 May 2024 is moved back to
        // 1 January; otherwise the months before May would be missing from the sums.
        if (p.KIVONATMOD == 2 && DateGiven(p.TDATUM1)) from = QDate(p.TDATUM1.year(), 1, 1);
        acc.SetPeriod(from, DateGiven(p.TDATUM2) ? p.TDATUM2 : mv::openEndDate());
    }
    acc.VoucherDateFrom = DateGiven(p.BDATUM1) ? p.BDATUM1 : mv::nullDate();
    acc.VoucherDateTo = DateGiven(p.BDATUM2) ? p.BDATUM2 : mv::openEndDate();
    acc.CostBearerPattern = p.KOLTSEGVISELO.trimmed().isEmpty() ? QStringLiteral("*") : p.KOLTSEGVISELO.left(20);
    acc.SetCurrency(AccumulatorCurrency(p.DEVIZANEM));
    acc.Journal = p.NAPLOJEL.trimmed().left(3);
    acc.IncludeOpening = p.NYITOT;
    acc.IncludeClosing = p.ZAROT;
}

void PrepareTrialBalanceTexts(const TFokonyviKivonatParameter &p, TListLanguages &languages)
{
    FillTrialBalanceLanguages(languages);
    languages.CurrentLanguageIndex = p.FEJLECNYELV >= 0 && p.FEJLECNYELV <= 2 ? p.FEJLECNYELV : 0;
}

bool CollectTrialBalance(const TFokonyviKivonatParameter &p, TGyujtoHalmozo &acc, bool &cancelled)
{
    acc.Clear();
    SetupTrialBalanceAccumulator(acc, p);
    acc.StoreToTable = false;
    cancelled = false;
    return acc.Collect(1, cancelled);   // by performance date
}

double TrialBalanceAmountWidth(Money amount, const TTextRoom &measure)
{
    return measure.Width(FormatAmount(QString(), true, amount), 9, true);
}

double TrialBalanceNameRoom(double widestDebit)
{
    constexpr double NameX = 300, DebitRight = 1280, Gap = 20;
    // A widest debit of 250 leaves 1280 - 250 - 20 - 300 = 710; one of 960 or more leaves no room,
    // never a negative one.
    return std::max(0.0, DebitRight - widestDebit - Gap - NameX);
}

QString ShortenedAccountName(const QString &name, bool bold, double room, const TTextRoom &measure)
{
    if (measure.Width(name, 8, bold) <= room) return name;
    const QString dots = QStringLiteral("...");
    // The kept part grows while it still fits with the dots: a binary search over its length.
    qsizetype fits = 0, tooLong = name.size();
    // `fits` characters with the dots fit (or none were tried), `tooLong` do not. With 10
    // characters and room for 6 the pair goes 0/10, 5/10, 5/7, 6/7. When not even one fits, the
    // dots come back alone, whatever the room.
    while (tooLong - fits > 1) {
        const qsizetype mid = (fits + tooLong) / 2;
        if (measure.Width(name.left(mid) + dots, 8, bold) <= room) fits = mid;
        else tooLong = mid;
    }
    return name.left(fits) + dots;
}

TTurnover AccountTurnover(const TSzamlaGyujtoRecord &rec, int slot)
{
    if (slot < 0 || slot > 15) return {};
    return {rec.TARTOZIK[size_t(slot)], rec.KOVETEL[size_t(slot)]};
}

TTurnover TrialBalanceRowTurnover(const TFokonyviKivonatParameter &p, const TSzamlaGyujtoRecord &rec, int month)
{
    if (p.KIVONATMOD == 1) return AccountTurnover(rec, month);
    if (p.KIVONATMOD != 2) return AccountTurnover(rec, 15);
    TTurnover t;
    // March adds slots 0 to 3; the cap at 12 keeps higher slots out of the sum.
    for (int m = 0; m <= std::min(month, 12); ++m) t += AccountTurnover(rec, m);
    return t;
}

void TTrialBalanceTotals::add(const QString &classAccount, const TTurnover &t)
{
    // Longer accounts are passed over, so a caller may hand in any account: "3" counts, "311" does
    // not.
    if (classAccount.size() != 1) return;
    switch (classAccount.at(0).unicode()) {
    case '1': case '2': case '3': assets += t; balanceSheet += t; break;
    case '4': liabilities += t; balanceSheet += t; break;
    case '5': case '8': case '9': profitLoss += t; break;
    default: break;
    }
}

bool TrialBalanceAccountListed(const TFokonyviKivonatParameter &p, const TSzamlaGyujtoRecord &rec)
{
    // Debit and credit are tested apart, so an account with 100 on both sides is listed though its
    // balance is zero. Slot 15 decides on monthly pages too: an account stays listed in a month
    // without turnover.
    return !p.CSAKFORGALOM || !rec.TARTOZIK[15].isZero() || !rec.KOVETEL[15].isZero();
}

bool TrialBalanceAccountInRange(const TFokonyviKivonatParameter &p, const QString &account)
{
    const QString from = p.SZAMLASZAM1.trimmed(), to = p.SZAMLASZAM2.trimmed();
    if (!from.isEmpty() && account < from) return false;
    // As text "411" comes after "4", so a range of 3 to 4 takes "3", "311" and "4" but not "411".
    if (!to.isEmpty() && account > to) return false;
    return true;
}

bool TrialBalanceWholeChart(const TFokonyviKivonatParameter &p)
{
    const QString from = p.SZAMLASZAM1.trimmed(), to = p.SZAMLASZAM2.trimmed();
    return (from.isEmpty() || from <= QStringLiteral("1")) && (to.isEmpty() || to >= QStringLiteral("99999999"));
}

} // namespace reports
