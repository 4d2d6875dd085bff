/*
 * Turns a list's filter parameters into "#NAME#=value" header values and "#NAME#=1" or "#NAME#=0"
 * section switches. FillHeaderVariables writes the company data and the made-on date first, then
 * branches on the list kind, and the branches append to the same THeaderVariables through a small
 * writer. An optional filter usually gets its value and its switch together, so a header block can
 * depend on whether the filter was given. FillFilterVariables serves the ledger card, the journal
 * and the cost-bearer analytics, and can also be called by itself with a parameter record and page
 * layout of the caller's choice.
 */
#include "reports/headervariables.h"

#include "reports/listkinds.h"
#include "shell/conversions.h"

namespace reports {

namespace {

// Writes into the THeaderVariables it refers to, so entries keep the order of the calls and a name
// written twice stands there twice. h("SZURO_EV", "2024.") appends "#SZURO_EV#=2024." and
// s("SZURES") appends "#SZURES#=1". h writes empty values too; leaving out a filter that was not
// given is up to the caller.
struct Out {
    THeaderVariables &v;
    void h(const QString &name, const QString &value) { v.HeaderValues << u'#' + name + QStringLiteral("#=") + value; }
    void s(const QString &name, bool on = true) { v.SectionSwitches << u'#' + name + (on ? QStringLiteral("#=1") : QStringLiteral("#=0")); }
    // "#SZURO_<name>#=text" with its switch "#SZURES_<name>#=1" for each text that is given.
    template <size_t N> void filters(const std::pair<const char *, QString> (&texts)[N])
    {
        for (const auto &[name, text] : texts)
            if (!text.isEmpty()) {
                h(QStringLiteral("SZURO_") + QLatin1String(name), text);
                s(QStringLiteral("SZURES_") + QLatin1String(name));
            }
    }
    // Layout 4 gives FEKVOLISTA and every other value ALLOLISTA, always as a switch that is on.
    // PageLayout is read at the moment of the call, so a kind that changes the layout must do it
    // before.
    void orientation() { s(v.PageLayout == 4 ? QStringLiteral("FEKVOLISTA") : QStringLiteral("ALLOLISTA")); }
};

const QString Dash = QStringLiteral(" - ");
const QChar DQ = u'"';

// "from - to" with each end only when given; empty when neither is.
QString range(const QString &from, const QString &to)
{
    // The separator stays when only one end is given: an empty start with "100" gives " - 100",
    // and "100" with an empty end gives "100 - ". Callers therefore need only test the result for
    // emptiness to know whether the filter was used.
    if (from.isEmpty() && to.isEmpty()) return QString();
    return from + Dash + to;
}
QString dateRange(const QDate &from, const QDate &to)
{
    // Each end is tested with DateGiven before it is formatted, so a missing date becomes an empty
    // end and not a formatted blank date.
    return range(DateGiven(from) ? ListDateText(from) : QString(), DateGiven(to) ? ListDateText(to) : QString());
}
QString numberRange(int from, int to, int notGiven = -1)
{
    // notGiven is the value that stands for an empty field. With the default -1 a 0 is a real
    // bound, so 0 and 500 give "0 - 500" while -1 and 500 give " - 500".
    return range(from != notGiven ? QString::number(from) : QString(), to != notGiven ? QString::number(to) : QString());
}

// The chosen options joined by ", "; with `capitalOnly` only the first character keeps its case.
QString optionsText(const QStringList &chosen, bool capitalOnly)
{
    QString text = chosen.join(QStringLiteral(", "));
    // Options written as sentences of their own become one sentence: "Tételenkénti egyenleggel"
    // and "Szövegsorokkal" give "Tételenkénti egyenleggel, szövegsorokkal". The lowering covers
    // everything after the first character, so an option with an abbreviation in capitals would
    // lose them.
    if (capitalOnly && !text.isEmpty()) text = text.left(1) + text.mid(1).toLower();
    return text;
}

QString listText(const THeaderContext &c, int line)
{
    const QString code = QStringLiteral("##%1##").arg(line, 4, 10, QChar(u'0'));
    return c.ListText ? c.ListText(code) : code;
}

void madeDate(Out &o, const TListaData &d, const THeaderContext &c)
{
    // The text "-" is a request for no date: the switch goes out as 0 and the value is emptied.
    // Any other text is printed as it stands and overrides the Datumozo setting.
    if (d.MadeDateText == u"-") {
        o.s("VANKESZULT", false);
        o.h("KESZULTDATUM", QString());
    } else if (!d.MadeDateText.isEmpty()) {
        o.s("VANKESZULT");
        o.h("KESZULTDATUM", d.MadeDateText);
    } else {
        // Datumozo 1 turns only the switch off, the value is still written. With 2 the date is
        // ListaDatum without a time; any other setting gives the current date and time from the
        // context.
        o.s("VANKESZULT", c.Datumozo != 1);
        o.h("KESZULTDATUM", c.Datumozo == 2
                                ? ListDateText(c.ListaDatum)
                                : FormatDateTimeWithSeparators(u'.', u':', QStringLiteral("yyyy/ mm/ dd"),
                                                               QStringLiteral("hh:nn:ss"), c.Now));
    }
}

void chartOfAccounts(Out &o, const TSzamlatukorParameter &p)
{
    // SZURES opens the filter block as a whole and the numbered switches open its rows, so a new
    // filter has to be added to this condition as well as to the block. A new page for each
    // account class has a row but no value.
    if (p.SZAMLASZAM1 >= 0 || p.SZAMLASZAM2 >= 0 || p.SZAMLAOSZTALYONKENTUJLAP) {
        o.s("SZURES");
        const QString r = numberRange(p.SZAMLASZAM1, p.SZAMLASZAM2);
        if (!r.isEmpty()) {
            o.h("SZURO_SZAMLAK", r);
            o.s("SZURES1");
        }
        if (p.SZAMLAOSZTALYONKENTUJLAP) o.s("SZURES2");
    }
    // Counts the name options in use. One name leaves both switches at 0, two turn on SZURES3, and
    // three turn on SZURES3 and SZURES4.
    const int names = int(p.MEGNEVEZES1) + int(p.MEGNEVEZES2) + int(p.MEGNEVEZES3);
    o.s("SZURES3", names >= 2);
    o.s("SZURES4", names == 3);
    o.h("EVSZAM", QString::number(p.EV) + u'.');
}

void partners(Out &o, const TPartnerParameter &p)
{
    // JELLEG, FIZIDO and FIZMOD use negative numbers for "not given", so 0 is a real choice and
    // must pass the test. The outer condition has to name every filter handled below, or that
    // filter would be dropped when used alone.
    if (!p.PARTNERKOD.isEmpty() || !p.NEV.isEmpty() || p.JELLEG >= 0 || p.FIZIDO >= 0 || p.FIZMOD >= 0 || p.TOBBTH) {
        o.s("SZURES");
        if (!p.PARTNERKOD.isEmpty()) { o.h("SZURO_PARTNER", p.PARTNERKOD); o.s("SZURES1"); }
        if (!p.NEV.isEmpty()) { o.h("SZURO_NEV", p.NEV); o.s("SZURES2"); }
        if (p.JELLEG >= 0) { o.h("SZURO_JELLEG", p.JELLEGSZOVEG); o.s("SZURES3"); }
        if (p.FIZIDO >= 0) { o.h("SZURO_FIZIDO", QString::number(p.FIZIDO)); o.s("SZURES4"); }
        if (p.FIZMOD >= 0) { o.h("SZURO_FIZMOD", p.FIZMODSZOVEG); o.s("SZURES5"); }
        if (p.TOBBTH) o.s("SZURES6");
    }
    o.orientation();
}

void cash(Out &o, int kind, const TPenztarListaParameter &p)
{
    o.h("SZURO_EV", QString::number(p.EV) + u'.');
    // Switched on without a test, as the year is written for every cash list.
    o.s("SZURES");
    const QString dates = dateRange(p.BDATUM1, p.BDATUM2);
    if (!dates.isEmpty()) { o.h("SZURO_DATUM", dates); o.s("SZURES_DATUM"); }
    o.orientation();
    if (!p.NAPLOJEL.isEmpty()) { o.h("SZURO_NAPLO", p.NAPLOJEL + QStringLiteral("   -   ") + p.NAPLONEV); o.s("SZURES_NAPLO"); }
    if (p.SZAMLASZAM1 != -1) { o.h("SZURO_FOKSZAMLASZ", QString::number(p.SZAMLASZAM1)); o.s("SZURES_FOKSZAMLASZ"); }
    // The two voucher number ranges are reported for the cash list only; values left in them do
    // not show up on the cash report.
    if (kind == KindCashList) {
        const QString numbers = range(p.BIZSZAM1, p.BIZSZAM2);
        if (!numbers.isEmpty()) { o.h("SZURO_BIZSZAM", numbers); o.s("SZURES_BIZSZAM"); }
        const QString external = range(p.EBIZSZAM1, p.EBIZSZAM2);
        if (!external.isEmpty()) { o.h("SZURO_EBIZSZAM", external); o.s("SZURES_EBIZSZAM"); }
    }
    if (p.TETELEGYENLEG || p.SZOVEGSOROK) o.s("KETSOROS");
    // The cash report's attachment totals are an option of their own: they enter the options
    // block alone too, so the report chosen with them says so.
    const bool attachments = kind == KindCashReport && p.MELLEKLETOSSZEGZES;
    // The negative-balance option counts for the cash list only and the attachment totals for the
    // cash report only. An option left set in the record for the other kind must neither open this
    // block nor appear in its text, hence the tests on kind here and again below.
    if ((kind == KindCashList && p.NEGATIVEGYENLEG) || p.TETELEGYENLEG || p.SZOVEGSOROK || attachments) {
        QStringList chosen;
        if (p.TETELEGYENLEG) { chosen << QStringLiteral("Tételenkénti egyenleggel"); o.s("SZURES_TETELEGYENLEG"); }
        if (p.SZOVEGSOROK) { chosen << QStringLiteral("Szövegsorokkal"); o.s("SZURES_SZOVEGSOROKKAL"); }
        if (kind == KindCashList && p.NEGATIVEGYENLEG) chosen << QStringLiteral("Csak ahol a pénztáregyenleg negatívba megy");
        if (kind == KindCashReport) {
            if (p.MELLEKLETOSSZEGZES) chosen << QStringLiteral("Bizonylatok összegzésével");
            // Written for the cash report alone, and only once another option or the totals
            // themselves have opened the block.
            o.s("OSSZESITES", p.MELLEKLETOSSZEGZES);
        }
        o.s("SZURES_EGYEBEK");
        o.h("SZURO_EGYEBEK", optionsText(chosen, true));
    } else {
        o.s("SZURES_EGYEBEK", false);
    }
    // IRANY is a bit mask: 1 gives "Bevétel", 2 gives "Kiadás" and 3 gives "Bevétel, kiadás", the
    // second word losing its capital after the first. With neither bit the value is written empty.
    QString direction = (p.IRANY & 1) ? QStringLiteral("Bevétel") : QString();
    if (p.IRANY & 2) direction += (p.IRANY & 1) ? QStringLiteral(", kiadás") : QStringLiteral("Kiadás");
    o.h("SZURO_IRANY", direction);
    // Built like the direction: 1 gives "Forint", 2 "Valuta" and 3 "Forint, valuta".
    QString money = (p.PENZNEM & 1) ? QStringLiteral("Forint") : QString();
    if (p.PENZNEM & 2) money += (p.PENZNEM & 1) ? QStringLiteral(", valuta") : QStringLiteral("Valuta");
    o.h("SZURO_PENZNEM", money);
}

void voucherRegister(Out &o, const TEgyeztetBizonylatParameter &p)
{
    // A year of 0 or below writes no SZURO_EV entry at all, unlike the cash lists, which write it
    // untested.
    if (p.EV > 0) o.h("SZURO_EV", QString::number(p.EV) + u'.');
    o.s("SZURES");
    const std::pair<const char *, QString> dates[] = {{"TDATUM", dateRange(p.TDATUM1, p.TDATUM2)},
                                                      {"RDATUM", dateRange(p.RDATUM1, p.RDATUM2)},
                                                      {"MDATUM", dateRange(p.MDATUM1, p.MDATUM2)}};
    // An interval with at least one end given yields a pair such as SZURO_TDATUM and
    // SZURES_TDATUM; an empty one writes nothing, not even a switch at 0.
    o.filters(dates);
    if (!p.NAPLOJEL.isEmpty()) { o.h("SZURO_NAPLO", p.NAPLOJEL + QStringLiteral("   -   ") + p.NAPLONEV); o.s("SZURES_NAPLO"); }
    const QString numbers = range(p.BIZSZAM1, p.BIZSZAM2);
    if (!numbers.isEmpty()) { o.h("SZURO_BIZSZAM", numbers); o.s("SZURES_BIZSZAM"); }
    o.s("SZURES_BIZJELLEG");
    o.h("SZURO_BIZJELLEG", p.KEZIBIZONYLAT && p.AUTOBIZONYLAT ? QStringLiteral("Kézi és automatikus bizonylatok")
                           : p.KEZIBIZONYLAT                 ? QStringLiteral("Kézi bizonylatok")
                                                             : QStringLiteral("Automatikus bizonylatok"));
    o.orientation();
}

void trialBalance(Out &o, const TFokonyviKivonatParameter &p, const THeaderContext &c)
{
    o.s("SZURES");
    o.h("SZURO_DEVIZA", p.DEVIZANEM + Dash + p.DEVIZANEV);
    o.h("SZURO_HONAP", QString::number(p.HONAP1) + Dash + QString::number(p.HONAP2));
    o.h("SZURO_MOD", listText(c, p.KIVONATMOD == 1 ? 17 : p.KIVONATMOD == 2 ? 18 : p.KIVONATMOD == 3 ? 32 : 16));
    if (!p.NAPLOJEL.isEmpty()) { o.h("SZURO_NAPLO", p.NAPLOJEL + Dash + p.NAPLONEV); o.s("SZURES_NAPLO"); }
    // The cost bearer has to be tested before it is joined to its name. Dash alone would make the
    // text non-empty, and filters would then report a cost bearer nobody chose.
    o.filters({{"KTSGVISELO", p.KOLTSEGVISELO.isEmpty() ? QString() : p.KOLTSEGVISELO + Dash + p.KOLTSEGVISELOSZOVEG},
               {"TELJESITES", dateRange(p.TDATUM1, p.TDATUM2)},
               {"KELTE", dateRange(p.BDATUM1, p.BDATUM2)}});
    const QString accounts = range(p.SZAMLASZAM1, p.SZAMLASZAM2);
    if (!accounts.isEmpty()) { o.h("SZURO_SZAMLAK", accounts); o.s("SZURES_SZAMLAK"); }
    // The options go out in up to three blocks with a switch each, and a block without a chosen
    // option writes nothing. This first one is joined into a single sentence, while the second
    // passes false to optionsText and keeps the capitals of its texts.
    if (p.NYITOT || p.ZAROT || p.CSAKFORGALOM || p.CSAKSZAMLAOSZTALYOK) {
        QStringList chosen;
        if (p.NYITOT) chosen << listText(c, 9);
        if (p.ZAROT) chosen << listText(c, 10);
        if (p.CSAKFORGALOM) chosen << listText(c, 11);
        if (p.CSAKSZAMLAOSZTALYOK) chosen << listText(c, 12);
        o.s("SZURES_CB1");
        o.h("SZURO_CB1", optionsText(chosen, true));
    }
    if (p.ESZKOZFORRAS || p.MERLEGEREDMENY) {
        QStringList chosen;
        if (p.ESZKOZFORRAS) chosen << listText(c, 13);
        if (p.MERLEGEREDMENY) chosen << listText(c, 14);
        o.s("SZURES_CB2");
        o.h("SZURO_CB2", optionsText(chosen, false));
    }
    if (p.SZAMLAOSZTALYONKENTUJLAP) { o.s("SZURES_CB3"); o.h("SZURO_CB3", listText(c, 15)); }
    // This list takes its orientation from its own parameter and replaces the layout copied from
    // the list data. It has to come before orientation(), which would otherwise report the old
    // layout.
    o.v.PageLayout = p.FEKVOA4 ? 4 : 1;
    o.orientation();
}

void analytics(Out &o, int kind, const TVSZAnalitikaParameter &p, const THeaderContext &c)
{
    o.s("SZURES");
    o.h("SZURO_EV", QString::number(p.EV) + u'.');
    o.h("SZURO_HONAP", QString::number(p.HONAP1) + Dash + QString::number(p.HONAP2));
    // The subcontractor list has a fixed title. The partner list is titled by the kind of its
    // account: 1 for customers, 2 for suppliers, anything else for both.
    if (kind == KindSubcontractorAnalytics) o.h("FOCIM", QStringLiteral("Alvállalkozó analitika"));
    else
        o.h("FOCIM", c.AnalyticsAccountKind == 1 ? QStringLiteral("Vevő analitika")
                     : c.AnalyticsAccountKind == 2 ? QStringLiteral("Szállító analitika")
                                                   : QStringLiteral("Vevő/szállító analitika"));
    o.h("SZURO_SZAMLAK", QString::number(p.SZAMLASZAM_A) + Dash + c.AnalyticsAccountName);
    o.s("SZURES_SZAMLAK");
    // A TIPUS outside 1 to 3 writes no SZURO_TIPUS entry.
    if (p.TIPUS == 1) o.h("SZURO_TIPUS", QStringLiteral("Tételes"));
    else if (p.TIPUS == 2) o.h("SZURO_TIPUS", QStringLiteral("Bizonylat összegsoros"));
    else if (p.TIPUS == 3) o.h("SZURO_TIPUS", QStringLiteral("Partnerenkénti összesítés"));
    if (p.CSAKKIEGYENLITETLEN) {
        o.s("SZURES_EGYEB");
        o.h("SZURO_EGYEB", QStringLiteral("Csak a nyitott bizonylatok"));
    } else {
        o.s("SZURES_EGYEB", false);
    }
    const std::pair<const char *, QString> dates[] = {{"TDATUM", dateRange(p.TDATUM1, p.TDATUM2)},
                                                      {"EDATUM", dateRange(p.EDATUM1, p.EDATUM2)},
                                                      {"KIEDATUM", dateRange(p.KiEDATUM1, p.KiEDATUM2)},
                                                      {"KDATUM", dateRange(p.KDATUM1, p.KDATUM2)}};
    o.filters(dates);
    // Here the name decides: a code without a name writes nothing. A name typed by hand has no
    // code and stands alone, while a picked one gets its code and site, as in "ABC(P01 / 2)".
    if (!p.PARTNERNEV.isEmpty()) {
        QString partner = p.PARTNERNEV;
        if (!p.PARTNERKOD.isEmpty()) partner += u'(' + p.PARTNERKOD + QStringLiteral(" / ") + QString::number(p.PARTNERTH) + u')';
        o.h("SZURO_PARTNER", partner);
        o.s("SZURES_PARTNER");
    }
    o.orientation();
}

void statement(Out &o, const TStatementParameters &p, const THeaderContext &c)
{
    // The statement fixes its layout at 1 whatever the list data says, and writes neither of the
    // two orientation switches.
    o.v.PageLayout = 1;
    // The currency replaces "%s" in the heading text. The replacement works in place, so it is
    // done on a QString of its own; the year pattern below is copied for the same reason, the one
    // in the context being const.
    o.h("HEADER_OSSZEG", QString(listText(c, 10)).replace(QStringLiteral("%s"), p.DEVIZANEM));
    o.h("HEADER_OSSZEGEZER", QString(listText(c, 11)).replace(QStringLiteral("%s"), p.DEVIZANEM));
    o.s("PARAMETEREK", p.SZUROADATOK);
    // The title is cut to its first 200 characters.
    o.h("FOCIM", c.StatementTitle.left(200));
    o.h("EVSZAM", QString(c.YearPattern).replace(QStringLiteral("%d"), QString::number(p.EV)));
    o.h("SZURO_DEVIZA", p.DEVIZANEM + Dash + p.DEVIZANEV);
    o.h("SZURO_HONAP", QString::number(p.HONAP1) + Dash + QString::number(p.HONAP2));
    o.filters({{"KTSGVISELO", p.KOLTSEGVISELO.isEmpty() ? QString() : p.KOLTSEGVISELO + Dash + p.KOLTSEGVISELOSZOVEG},
               {"TELJESITES", dateRange(p.TDATUM1, p.TDATUM2)},
               {"KELTE", dateRange(p.BDATUM1, p.BDATUM2)}});
    // The cost bearer and date filters above bring their own switches; this block covers only the
    // three yes/no options, joined into one sentence from the list's texts 5 to 7.
    if (p.NYITOT || p.ZAROT || p.RESZLETES) {
        QStringList chosen;
        if (p.NYITOT) chosen << listText(c, 5);
        if (p.ZAROT) chosen << listText(c, 6);
        if (p.RESZLETES) chosen << listText(c, 7);
        o.s("SZURES_EGYEBEK");
        o.h("SZURO_EGYEBEK", optionsText(chosen, true));
    }
}

void vatTypes(Out &o, int kind, const TAFATipusParameter &p)
{
    // For VAT types 0 means "not given", so it is passed in place of the default -1. Types 3 and 0
    // give "3 - ", and two zeros write no filter.
    const QString types = numberRange(p.TIPUS1, p.TIPUS2, 0);
    if (!types.isEmpty()) { o.h("SZURO_TIPUSOK", types); o.s("SZURES_TIPUSOK"); }
    // Both switches are written for either kind, one as 1 and the other as 0.
    o.s("_AFATIPUSOK", kind == KindVatTypes);
    o.s("_AFASOROK", kind == KindVatRows);
    o.h("EVSZAM", QString::number(p.EV));
    // In 2004 exactly one of the pair is on, depending on AFA2004; in any other year both are
    // written as 0, whatever AFA2004 holds.
    o.s("SZURES_AFA2004TIP0", p.EV == 2004 && p.AFA2004 == 0);
    o.s("SZURES_AFA2004TIP1", p.EV == 2004 && p.AFA2004 != 0);
}

void euReturn(Out &o, int kind, const TAFAListaParameter &p)
{
    // The main title is built from the kind's registered title, while the second title and the
    // goods caption below are fixed texts chosen by sales or purchases.
    o.h("FOCIM", ListKindInfo(kind).Title + QStringLiteral(" analitika"));
    if (kind == KindEuSales) {
        o.h("FOCIM2", QStringLiteral("0460 bevallás - közösségi termékértékesítések részletezése"));
        o.h("TERMEKIZESZOVEG", QStringLiteral("Termékértékesítés ÁFA nélkül"));
    } else {
        o.h("FOCIM2", QStringLiteral("0461 bevallás - közösségi termékbeszerzések részletezése"));
        o.h("TERMEKIZESZOVEG", QStringLiteral("Termékbeszerzés ÁFA nélkül"));
    }
    o.s("SZURES");
    o.h("SZURO_EV", QString::number(p.EV));
    // ISZAKTIP changes only the caption in front of the period; the dates come from the same two
    // fields either way.
    o.h("SZUROSZOVEG_DATUM", p.ISZAKTIP != 0 ? QStringLiteral("ÁFA dátum:") : QStringLiteral("Teljesítés:"));
    // Both ends are formatted without the DateGiven test that dateRange makes, so the separator
    // and two ends are always written.
    o.h("SZURO_DATUM", ListDateText(p.ISZAK_TOL) + Dash + ListDateText(p.ISZAK_IG));
    o.s("MEGJEGYZESSEL", p.MEGJEGYZ);
}

} // namespace

QString ListDateText(const QDate &date)
{
    // The filter dates and ListaDatum all pass through this pattern. madeDate repeats it for the
    // current time, so a change here has to be made there too if the dates are to look alike.
    return FormatDateWithSeparator(u'.', QStringLiteral("yyyy/ mm/ dd"), date);
}

void FillFilterVariables(int kind, const TNaploListaParameter &p, int pageLayout, THeaderVariables &v)
{
    // Set before anything else because orientation() at the end reads it. FillHeaderVariables
    // passes the layout v already holds, so for that caller nothing changes.
    v.PageLayout = pageLayout;
    Out o{v};
    o.s("SZURES");
    o.h("SZURO_EV", QString::number(p.EV) + u'.');
    o.h("SZURO_HONAP", QString::number(p.HONAP1) + Dash + QString::number(p.HONAP2));
    // Only the ledger card states which account number it goes by, and it does so for both
    // settings, so the entry is never missing there.
    if (kind == KindLedgerCard)
        o.h("SZURO_JELLEG", p.KARTONSZAMLASZAMTIPUS != 0 ? QStringLiteral("Bizonylat kontírszáma szerint")
                                                         : QStringLiteral("Számlatükör számlaszáma szerint"));
    if (kind == KindCostBearerAnalytics) {
        // Positions 1 and 4 read "munkaszám 1 - 4. karakterei". Indexes 1 and 2 bound the
        // characters for the subtotals, 3 and 4 those for the grand total, which is mentioned only
        // with OSSZESENKELL.
        QString text = QStringLiteral("Részösszeg a munkaszám %1 - %2. karakterei alapján").arg(p.MUNKASZAMINDEX1).arg(p.MUNKASZAMINDEX2);
        if (p.OSSZESENKELL)
            text += QStringLiteral(", főösszeg a munkaszám %1 - %2. karakterei alapján").arg(p.MUNKASZAMINDEX3).arg(p.MUNKASZAMINDEX4);
        o.h("SZURO_OSSZEGZES", text);
    }
    if (!p.NAPLOJEL.isEmpty()) { o.h("SZURO_NAPLO", p.NAPLOJEL + Dash + p.NAPLONEV); o.s("SZURES_NAPLO"); }
    const QString numbers = range(p.BIZSZAM1, p.BIZSZAM2);
    if (!numbers.isEmpty()) { o.h("SZURO_BIZSZAM", numbers); o.s("SZURES_BIZSZAM"); }
    const std::pair<const char *, QString> dates[] = {{"TDATUM", dateRange(p.TDATUM1, p.TDATUM2)},
                                                      {"RDATUM", dateRange(p.RDATUM1, p.RDATUM2)},
                                                      {"KDATUM", dateRange(p.KDATUM1, p.KDATUM2)}};
    o.filters(dates);
    const QString accounts = numberRange(p.SZAMLASZAM1, p.SZAMLASZAM2);
    if (!accounts.isEmpty()) { o.h("SZURO_SZAMLAK", accounts); o.s("SZURES_SZAMLAK"); }
    // A name or a code is enough here, and the parentheses are written in both cases: a name
    // without a code gives "ABC( / 0)" when the site is 0.
    if (!p.PARTNERNEV.isEmpty() || !p.PARTNERKOD.isEmpty()) {
        o.h("SZURO_PARTNER", p.PARTNERNEV + u'(' + p.PARTNERKOD + QStringLiteral(" / ") + QString::number(p.PARTNERTH) + u')');
        o.s("SZURES_PARTNER");
    }
    const QString bearers = range(p.MUNKASZAM1, p.MUNKASZAM2);
    if (!bearers.isEmpty()) { o.h("SZURO_KTSGVIS", bearers); o.s("SZURES_KTSGVIS"); }
    o.orientation();
}

THeaderVariables FillHeaderVariables(const TListaData &d, const THeaderContext &c)
{
    THeaderVariables v;
    // Copied before the kinds are handled, as most branches only read it through orientation();
    // the trial balance and the statement replace it with their own.
    v.PageLayout = d.PageLayout;
    Out o{v};
    o.h("CEGNEV", d.CompanyName);
    o.h("ADOSZAM", d.CompanyTaxNumber);
    o.h("EUADOSZAM", d.CompanyEuTaxNumber);
    o.h("LEVELCIM", d.CompanyAddress);
    // Only the statement gets the trade register number and the KODDAL switch.
    if (d.ListKind == KindStatement) {
        o.h("CJSZAM", c.TradeRegisterNumber);
        o.s("KODDAL", d.StatementParameters.KODDAL);
    }
    madeDate(o, d, c);
    // The two printing modes are sent as a complementary pair, so a header can test either name.
    o.s("SZOVEGESNYOMTATAS", !c.GraphicMode);
    o.s("GRAFIKUSNYOMTATAS", c.GraphicMode);

    switch (d.ListKind) {
    case KindChartOfAccounts: chartOfAccounts(o, d.Szamlatukor); break;
    case KindEconomicEvents: {
        const TEsemenyParameter &p = d.Esemeny;
        // Leaving the case early writes no SZURES at all, so an unfiltered list has no filter
        // switch rather than one set to 0. The cost bearer and currency cases below do the same.
        if (p.GKOD1.isEmpty() && p.GKOD2.isEmpty() && p.SZOVEG.isEmpty()) break;
        o.s("SZURES");
        const QString codes = range(p.GKOD1, p.GKOD2);
        if (!codes.isEmpty()) { o.h("SZURO_ESEMENYKOD", codes); o.s("SZURES1"); }
        // The searched text is put in quotation marks, which sets it apart from the code range
        // above.
        if (!p.SZOVEG.isEmpty()) { o.h("SZURO_SZOVEG", DQ + p.SZOVEG + DQ); o.s("SZURES2"); }
        break;
    }
    case KindCostBearers: {
        const TKoltsegviseloParameter &p = d.Koltsegviselo;
        if (p.KOLTSEGVISELO.isEmpty() && p.SZOVEG.isEmpty()) break;
        o.s("SZURES");
        if (!p.KOLTSEGVISELO.isEmpty()) { o.s("SZURES1"); o.h("SZURO_NEV", DQ + p.KOLTSEGVISELO + DQ); }
        if (!p.SZOVEG.isEmpty()) { o.s("SZURES2"); o.h("SZURO_SZOVEG", DQ + p.SZOVEG + DQ); }
        break;
    }
    case KindPartners: partners(o, d.Partner); break;
    case KindCurrencies: {
        const TDevizaParameter &p = d.Deviza;
        // Either date alone is enough to open the filter block; dateRange then leaves the missing
        // end empty.
        if (p.DEVIZANEM.isEmpty() && !DateGiven(p.DATUM1) && !DateGiven(p.DATUM2)) break;
        o.s("SZURES");
        if (!p.DEVIZANEM.isEmpty()) { o.h("SZURO_DEVIZA", p.DEVIZANEM); o.s("SZURES1"); }
        const QString dates = dateRange(p.DATUM1, p.DATUM2);
        if (!dates.isEmpty()) { o.h("SZURO_DATUM", dates); o.s("SZURES2"); }
        break;
    }
    case KindVouchers:
    case KindBankVouchers:
        // The choice is sent as one of two names, each with the value 1, and the other name is not
        // written.
        o.s(c.KulkerValtozat ? QStringLiteral("DEVIZAS") : QStringLiteral("NEMDEVIZAS"));
        o.orientation();
        if (d.ListKind == KindBankVouchers)
            o.s(d.BankLista.TETELSOROK ? QStringLiteral("TETELSOROK") : QStringLiteral("-TETELSOROK"));
        break;
    case KindLedgerCard:
    case KindJournal:
    case KindCostBearerAnalytics:
        // naploParameter picks the parameter record by list kind, so the three kinds share one
        // routine and differ only in its tests on kind.
        FillFilterVariables(d.ListKind, d.naploParameter(d.ListKind), v.PageLayout, v);
        break;
    case KindCashList:
    case KindCashReport: cash(o, d.ListKind, d.Penztar); break;
    case KindVoucherRegister: voucherRegister(o, d.EgyeztetBizonylat); break;
    case KindTrialBalance: trialBalance(o, d.FokonyviKivonat, c); break;
    case KindPartnerAnalytics:
    case KindSubcontractorAnalytics: analytics(o, d.ListKind, d.VSZAnalitika, c); break;
    case KindVatList: {
        const TAFAListaParameter &p = d.AFALista;
        o.h("CIM", QStringLiteral("Áfa-analitika"));
        o.h("TOLIG", ListDateText(p.ISZAK_TOL) + Dash + ListDateText(p.ISZAK_IG));
        // Two independent settings make up the subtitle, BEVTIP the first half and BEV the second:
        // 0 and 0 give "Tájékoztató kimutatás - normál".
        o.h("ALCIM", (p.BEVTIP != 0 ? QStringLiteral("Végleges (áfa zárás) - ") : QStringLiteral("Tájékoztató kimutatás - "))
                         + (p.BEV != 0 ? QStringLiteral("önrevízió") : QStringLiteral("normál")));
        break;
    }
    case KindStatement: statement(o, d.StatementParameters, c); break;
    case KindVatTypes:
    case KindVatRows: vatTypes(o, d.ListKind, d.AFATipus); break;
    case KindEuSales:
    case KindEuPurchases: euReturn(o, d.ListKind, d.AFALista); break;
    // A kind without a case of its own still returns the company data, the made-on date and the
    // printing mode written above.
    default: break;
    }
    return v;
}

} // namespace reports
