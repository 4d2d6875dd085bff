#include "reports/analyticsbody.h"

#include "reports/columntexts.h"
#include "reports/listkinds.h"
#include "printing/memtable.h"
#include "shell/conversions.h"

#include <optional>
#include <utility>

namespace reports {

namespace {

TTolvarMemoryFieldData *field(TTolvarMemoryDataTable &t, const char *name)
{
    return t.FieldDataByName(QString::fromLatin1(name));
}

bool shown(TTolvarMemoryDataTable &t)
{
    TTolvarMemoryFieldData *f = field(t, "MEGJELENITHETO");
    return !f || f->GetAsBoolean();
}

// The currency of the table's shown rows when they have one (and, where the table keeps it,
// each row's own settlements agree with it); nothing when they differ.
std::optional<QString> oneCurrency(TTolvarMemoryDataTable &t)
{
    TTolvarMemoryFieldData *currency = field(t, "DEVIZANEM");
    TTolvarMemoryFieldData *uniform = field(t, "DEVEGYSEGES");
    if (!currency) return std::nullopt;
    const int keep = t.RecNo();
    std::optional<QString> out;
    bool same = true;
    for (int row = 0; row < t.RowCount() && same; ++row) {
        t.SetRecNo(row);
        if (!shown(t)) continue;
        if (uniform && !uniform->GetAsBoolean()) same = false;
        const QString c = currency->GetAsString().trimmed();
        if (!out) out = c;
        else if (*out != c) same = false;
    }
    t.SetRecNo(keep);
    if (!same) return std::nullopt;
    return out ? out : std::optional<QString>(QString());
}

QString withCode(const QString &code) { return code.isEmpty() ? QString() : u' ' + code; }

Money total(TTolvarMemoryDataTable &t, const char *name)
{
    TTolvarMemoryFieldData *f = field(t, name);
    return f ? f->GetCurrencyTotal() : Money();
}

TListaOszlop column(const char *field, const char *caption, int width, quint8 align, bool visible = true)
{
    TListaOszlop c;
    c.FieldName = QString::fromLatin1(field);
    c.Caption = QString::fromUtf8(caption);
    c.Width = width;
    c.Align = align;
    c.FieldNo = visible ? 1 : 0;
    return c;
}

} // namespace

TAnalyticsBody::TAnalyticsBody(TListaData &data, TListPrinter &printer, TListBodyPrinter &pages)
    : m_data(data), m_printer(printer), m_pages(pages)
{
    if (data.VSZAnalitika.TIPUS == 2)
        m_sums = {"S_SUMHUFT", "S_SUMHUFK", "S_SUMHUFE", "S_SUMDEVT", "S_SUMDEVK", "S_SUMDEVE"};
    else
        m_sums = {"S_HUFT", "S_HUFK", "S_HUFE", "S_DEVT", "S_DEVK", "S_DEVE"};
}

void TAnalyticsBody::put(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        if (!l.isEmpty()) out << l;
    m_printer.ResolveLines(out, {});
}

void TAnalyticsBody::rule(int width)
{
    const int end = m_data.PageLayout == 4 ? 2949 : 2079;
    QStringList lines;
    if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+5");
    lines << QStringLiteral("line=20;#YPOS#;%1;#YPOS#;%2").arg(end).arg(width);
    if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+5");
    put(lines);
}

QString TAnalyticsBody::columnText(const QString &column, const QString &text) const
{
    return ColumnText(m_data.ListFormat, m_data.ListFormat.ColumnIndex(column), text);
}

QString TAnalyticsBody::signedText(Money value, const QString &positive, const QString &negative,
                                   const QString &currency) const
{
    return value.isNegative() ? columnText(negative, FormatAmount(withCode(currency), true, value.abs()))
                              : columnText(positive, FormatAmount(withCode(currency), true, value));
}

void TAnalyticsBody::partnerHeading(TTolvarMemoryDataTable &p)
{
    const QString code = field(p, "PARTNERKOD")->GetAsString();
    QStringList lines;
    if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+5");
    lines << QStringLiteral("setfont=Times New Roman;10;Bold");
    if (code.isEmpty()) {
        lines << QStringLiteral("text=40;#YPOS#;Left;Partner nélküli tételek");
    } else {
        const QString site = field(p, "TELEPHELY")->GetAsString();
        const QString name = field(p, "PARTNERNEV")->GetAsString();
        if (m_data.ListKind == KindSubcontractorAnalytics) {
            lines << QStringLiteral("text=40;#YPOS#;Left;") + code
                  << QStringLiteral("text=300;#YPOS#;Left;") + field(p, "ADOSZAM")->GetAsString()
                  << QStringLiteral("text=600;#YPOS#;Left; /TH: ") + site
                  << QStringLiteral("text=740;#YPOS#;Left;") + name;
        } else {
            lines << QStringLiteral("text=40;#YPOS#;Left;") + code << QStringLiteral("text=400;#YPOS#;Left; /TH: ") + site
                  << QStringLiteral("text=540;#YPOS#;Left;") + name;
        }
        QString address;
        const QString zip = field(p, "SZEKIRSZ")->GetAsString().trimmed();
        const QString town = field(p, "SZEKVAROS")->GetAsString().trimmed();
        if (!zip.isEmpty()) address += zip + QStringLiteral(". ");
        if (!town.isEmpty()) address += town + QStringLiteral(", ");
        address += field(p, "SZEKCIM")->GetAsString().trimmed();
        if (!address.isEmpty()) lines << QStringLiteral("text=1120;#YPOS#;Left;") + address;
    }
    lines << QStringLiteral("#YPOS#=+40");
    put(lines);
}

void TAnalyticsBody::Print()
{
    m_printer.Query = nullptr;
    m_printer.UseQuery = false;
    const TVSZAnalitikaParameter &p = m_data.VSZAnalitika;
    if (m_data.ListKind == KindPartnerAnalytics && p.MORATORIUMOS && Collect) {
        for (int pass = 1; pass <= 3 && !cancelled(); ++pass) {
            std::unique_ptr<TTolvarMemoryDataTable> partners = Collect(pass);
            if (!partners) continue;
            m_pages.BreakPageBelow(2650, 1780, true);
            const int limits[3] = {p.MORATORIUM1, p.MORATORIUM2, p.MORATORIUM3};
            const int centre = (m_data.PageLayout == 4 ? 2949 : 2079) / 2 + 10;
            put({QStringLiteral("#YPOS#=+30"), QStringLiteral("setfont=Times New Roman;10;Bold"),
                 QStringLiteral("text=%1;#YPOS#;Center;%2 napon túli esedékességű, kiegyenlítetlen bizonylatok. "
                                "Viszonyítási dátum: %3")
                     .arg(centre)
                     .arg(limits[pass - 1])
                     .arg(FormatDateWithSeparator(u'.', QStringLiteral("yyyy/ mm/ dd"), p.MORATORIUMDATUM)),
                 QStringLiteral("#YPOS#=+70")});
            m_pages.BreakPageBelow(2710, 1840, true);
            customerSupplierPass(*partners, pass);
            m_printer.MemoryTable = nullptr;
        }
    } else if (Table) {
        if (m_data.ListKind == KindSubcontractorAnalytics) subcontractorPass(*Table);
        else customerSupplierPass(*Table, 0);
    }
    m_printer.MemoryTable = nullptr;
    m_pages.NewPage(true);
}

// ---- Kind 14 ----------------------------------------------------------------------------------

void TAnalyticsBody::customerSupplierPass(TTolvarMemoryDataTable &partners, int pass)
{
    const int mode = m_data.VSZAnalitika.TIPUS;
    bool anyPrinted = false;
    for (int row = 0; row < partners.RowCount() && !cancelled(); ++row) {
        partners.SetRecNo(row);
        // Only the partners shown, and in an overdue section those with vouchers of its group.
        if (!shown(partners)) continue;
        if (pass > 0 && !(field(partners, "MORATORIUMCSOPORT")->GetAsInteger() & (1 << (pass - 1)))) continue;
        if (anyPrinted) m_pages.BreakPageBelow(2720, 1860, true);
        anyPrinted = true;
        m_pages.State.recordStartPage = m_pages.State.page;
        if (mode == 3) {
            m_printer.MemoryTable = &partners;
            m_printer.PrintDetail();
        } else {
            customerSupplierPartner(partners);
        }
        ++m_pages.State.recordsOnPage;
    }
    if (cancelled()) return;

    // The list total.
    m_pages.BreakPageBelow(2620, 1760, true);
    rule(3);
    const std::optional<QString> currency = oneCurrency(partners);
    QStringList lines{QStringLiteral("setfont=Times New Roman;10;Normal"), QStringLiteral("text=40;#YPOS#;Left;Összesen:"),
                      QStringLiteral("setfont=Times New Roman;10;Bold")};
    const char *amounts[6] = {"HUFT", "HUFK", "HUFE", "DEVT", "DEVK", "DEVE"};
    for (int i = 0; i < 6; ++i) {
        if (i >= 3 && !currency) continue;
        lines << columnText(m_sums[i], FormatAmount(i >= 3 ? withCode(*currency) : QString(), true, total(partners, amounts[i])));
    }
    if (mode == 1) {
        lines << QStringLiteral("#YPOS#=+40") << QStringLiteral("setfont=Times New Roman;10;Normal")
              << QStringLiteral("text=40;#YPOS#;Left;Egyenleg:") << QStringLiteral("setfont=Times New Roman;10;Bold")
              << signedText(total(partners, "HUFT") - total(partners, "HUFK"), m_sums[0], m_sums[1], QString())
              << signedText(total(partners, "DEVT") - total(partners, "DEVK"), m_sums[3], m_sums[4], currency.value_or(QString()));
    }
    // The part of the total without a partner.
    for (int row = 0; row < partners.RowCount(); ++row) {
        partners.SetRecNo(row);
        if (!field(partners, "PARTNERKOD")->GetAsString().isEmpty() || !shown(partners)) continue;
        if (pass > 0 && !(field(partners, "MORATORIUMCSOPORT")->GetAsInteger() & (1 << (pass - 1)))) continue;
        TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
        if (!vouchers) break;
        const std::optional<QString> own = oneCurrency(*vouchers);
        lines << QStringLiteral("#YPOS#=+40") << QStringLiteral("setfont=Times New Roman;10;Normal")
              << QStringLiteral("text=40;#YPOS#;Left;Ebből partner nélküli bizonylatok:");
        const char *sums[6] = {"SUMHUFT", "SUMHUFK", "SUMHUFE", "SUMDEVT", "SUMDEVK", "SUMDEVE"};
        for (int i = 0; i < 6; ++i) {
            if (i >= 3 && !own) continue;
            lines << columnText(m_sums[i], FormatAmount(i >= 3 ? withCode(*own) : QString(), true, total(*vouchers, sums[i])));
        }
        break;
    }
    lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 50 : 40);
    m_printer.MemoryTable = nullptr;
    put(lines);
}

void TAnalyticsBody::customerSupplierPartner(TTolvarMemoryDataTable &partners)
{
    const int mode = m_data.VSZAnalitika.TIPUS;
    const bool supplier = m_data.VSZAnalitika.SZAMLAJELLEG == 2;
    m_pages.BreakPageBelow(2640, 1780, true);
    partnerHeading(partners);
    TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
    if (!vouchers) return;
    for (int v = 0; v < vouchers->RowCount() && !cancelled(); ++v) {
        vouchers->SetRecNo(v);
        if (!shown(*vouchers)) continue;
        m_printer.MemoryTable = vouchers;
        if (mode != 1) {
            m_printer.PrintDetail();
            m_pages.BreakPageBelow(2680, 1820, true);
            continue;
        }
        m_pages.BreakPageBelow(2600, 1740, true);
        m_printer.PrintDetail();
        m_pages.BreakPageBelow(2680, 1820, true);
        if (TTolvarMemoryDataTable *settlements = vouchers->DetailTableByName(QStringLiteral("KIEGYENLITESEK"))) {
            m_printer.MemoryTable = settlements;
            for (int s = 0; s < settlements->RowCount(); ++s) {
                settlements->SetRecNo(s);
                m_printer.PrintDetail();
                m_pages.BreakPageBelow(2680, 1820, true);
            }
        }
        m_printer.MemoryTable = vouchers;
        // The invoice's totals and balance; its currency when its settlements share it.
        const QString currency = field(*vouchers, "DEVEGYSEGES")->GetAsBoolean()
                                     ? field(*vouchers, "DEVIZANEM")->GetAsString().trimmed() : QString();
        const bool withForeign = field(*vouchers, "DEVEGYSEGES")->GetAsBoolean();
        auto amount = [&](const char *name) { return field(*vouchers, name)->GetAsCurrency(); };
        QStringList lines;
        if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+2");
        for (int i : {0, 1, 3, 4}) lines << ColumnRule(m_data.ListFormat, m_sums[i]);
        if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+2");
        lines << QStringLiteral("setfont=Times New Roman;10;Normal") << QStringLiteral("text=40;#YPOS#;Left;Számla összesen:")
              << columnText(m_sums[0], FormatAmount(QString(), true, amount("SUMHUFT")))
              << columnText(m_sums[1], FormatAmount(QString(), true, amount("SUMHUFK")));
        if (withForeign)
            lines << columnText(m_sums[3], FormatAmount(withCode(currency), true, amount("SUMDEVT")))
                  << columnText(m_sums[4], FormatAmount(withCode(currency), true, amount("SUMDEVK")));
        lines << QStringLiteral("#YPOS#=+40") << QStringLiteral("text=40;#YPOS#;Left;Számla egyenlege:");
        // A supplier's balance is owed by us: the credit side when it is zero or above.
        const QString &up = supplier ? m_sums[1] : m_sums[0];
        const QString &down = supplier ? m_sums[0] : m_sums[1];
        const QString &devUp = supplier ? m_sums[4] : m_sums[3];
        const QString &devDown = supplier ? m_sums[3] : m_sums[4];
        lines << signedText(amount("SUMHUFE"), up, down, QString());
        if (withForeign) lines << signedText(amount("SUMDEVE"), devUp, devDown, currency);
        lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 60 : 40);
        put(lines);
    }

    // The partner's total.
    m_pages.BreakPageBelow(2600, 1740, true);
    rule();
    const std::optional<QString> currency = oneCurrency(*vouchers);
    QStringList lines{QStringLiteral("setfont=Times New Roman;10;Normal"), QStringLiteral("text=40;#YPOS#;Left;Partner összesen:")};
    const char *sums[6] = {"SUMHUFT", "SUMHUFK", "SUMHUFE", "SUMDEVT", "SUMDEVK", "SUMDEVE"};
    for (int i = 0; i < 6; ++i) {
        if (i >= 3 && !currency) continue;
        lines << columnText(m_sums[i], FormatAmount(i >= 3 ? withCode(*currency) : QString(), true, total(*vouchers, sums[i])));
    }
    if (mode == 1) {
        lines << QStringLiteral("#YPOS#=+40") << QStringLiteral("text=40;#YPOS#;Left;Partner egyenleg:")
              << signedText(total(*vouchers, "SUMHUFT") - total(*vouchers, "SUMHUFK"), m_sums[0], m_sums[1], QString())
              << signedText(total(*vouchers, "SUMDEVT") - total(*vouchers, "SUMDEVK"), m_sums[3], m_sums[4],
                            currency.value_or(QString()));
    }
    lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 60 : 80);
    m_printer.MemoryTable = nullptr;
    put(lines);
}

// ---- Kind 19 ----------------------------------------------------------------------------------

void TAnalyticsBody::subcontractorPass(TTolvarMemoryDataTable &partners)
{
    static const char *forint[4] = {"NETTO", "BRUTTO", "KIEGYENLITETT", "EGYENLEG"};
    static const char *foreign[4] = {"DEVNETTO", "DEVBRUTTO", "DEVKIEGYENLITETT", "DEVEGYENLEG"};
    auto totals = [&](TTolvarMemoryDataTable &t, QStringList &lines) {
        const std::optional<QString> currency = oneCurrency(t);
        for (int i = 0; i < 4; ++i) {
            lines << columnText(QStringLiteral("S_") + QString::fromLatin1(forint[i]),
                                FormatAmount(QString(), true, total(t, forint[i])));
            if (currency)
                lines << columnText(QStringLiteral("S_") + QString::fromLatin1(foreign[i]),
                                    FormatAmount(withCode(*currency), true, total(t, foreign[i])));
        }
    };
    for (int row = 0; row < partners.RowCount() && !cancelled(); ++row) {
        partners.SetRecNo(row);
        if (row > 0) m_pages.BreakPageBelow(2720, 1860, true);
        m_pages.State.recordStartPage = m_pages.State.page;
        m_pages.BreakPageBelow(2640, 1780, true);
        partnerHeading(partners);
        TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
        if (!vouchers) continue;
        m_printer.MemoryTable = vouchers;
        for (int v = 0; v < vouchers->RowCount(); ++v) {
            vouchers->SetRecNo(v);
            m_pages.BreakPageBelow(2600, 1740, true);
            m_printer.PrintDetail();
            m_pages.BreakPageBelow(2680, 1820, true);
        }
        m_pages.BreakPageBelow(2600, 1740, true);
        rule();
        QStringList lines{QStringLiteral("setfont=Times New Roman;10;Normal"),
                          QStringLiteral("text=40;#YPOS#;Left;Partner összesen:")};
        totals(*vouchers, lines);
        lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 60 : 80);
        m_printer.MemoryTable = nullptr;
        put(lines);
        ++m_pages.State.recordsOnPage;
    }
    if (cancelled()) return;
    m_pages.BreakPageBelow(2620, 1760, true);
    rule(3);
    QStringList lines{QStringLiteral("setfont=Times New Roman;10;Normal"), QStringLiteral("text=40;#YPOS#;Left;Összesen:"),
                      QStringLiteral("setfont=Times New Roman;10;Bold")};
    // The list's currency: one only when every partner's vouchers share it.
    std::optional<QString> currency;
    bool same = true;
    for (int row = 0; row < partners.RowCount() && same; ++row) {
        partners.SetRecNo(row);
        TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
        const std::optional<QString> c = vouchers ? oneCurrency(*vouchers) : std::nullopt;
        if (!c) same = false;
        else if (!currency) currency = c;
        else if (*currency != *c) same = false;
    }
    for (int i = 0; i < 4; ++i) {
        lines << columnText(QStringLiteral("S_") + QString::fromLatin1(forint[i]),
                            FormatAmount(QString(), true, total(partners, forint[i])));
        if (same && currency)
            lines << columnText(QStringLiteral("S_") + QString::fromLatin1(foreign[i]),
                                FormatAmount(withCode(*currency), true, total(partners, foreign[i])));
    }
    lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 50 : 40);
    put(lines);
}

// ---- Default layouts --------------------------------------------------------------------------

namespace {

// Every column a list type offers: the ones shown at first, then the currency columns that
// the currency layout puts in place of the forint ones.
QList<TListaOszlop> analyticsColumns(int kind, int type)
{
    const quint8 L = TListaOszlop::AlignLeft, R = TListaOszlop::AlignRight;
    if (kind == KindSubcontractorAnalytics)
        return {column("EV", "Év", 7, L, false), column("NAPLOJEL", "Napló", 9, L, false),
                column("BIZONYSZAM", "Bizonylatszám", 20, L), column("SZAMLASZAM", "Eredeti biz.sz.", 22, L),
                column("S_TELJESKELT", "Teljesítés", 16, L), column("S_NETTO", "Nettó összeg (Ft.)", 31, R),
                column("S_BRUTTO", "Teljes összeg (Ft.)", 31, R), column("S_KIEGYENLITETT", "Kiegyenlített (Ft.)", 31, R),
                column("S_EGYENLEG", "Egyenleg (Ft.)", 31, R), column("S_DEVNETTO", "Nettó dev.össz.", 31, R, false),
                column("S_DEVBRUTTO", "Teljes dev.össz.", 31, R, false),
                column("S_DEVKIEGYENLITETT", "Kiegyenlített dev.össz.", 31, R, false),
                column("S_DEVEGYENLEG", "Egyenleg dev.össz.", 31, R, false)};
    if (type == 1)
        return {column("EV", "Év", 7, L), column("NAPLOJEL", "Napló", 9, L), column("BIZONYSZAM", "Bizonylatszám", 20, L),
                column("SZAMLASZAM", "Eredeti biz.sz.", 22, L), column("S_TELJESKELT", "Teljesítés", 16, L),
                column("S_FIZETHATAR", "Fiz.határidő", 16, L), column("S_KIEGYDATUM", "Kiegyenlítés", 16, L),
                column("S_HUFT", "Tartozik összeg (Ft.)", 34, R), column("S_HUFK", "Követel összeg (Ft.)", 34, R),
                column("S_DEVT", "Tartozik dev.össz.", 34, R, false), column("S_DEVK", "Követel dev.össz.", 34, R, false)};
    if (type == 3)
        return {column("PARTNERNEV", "Név", 45, L), column("PARTNERKOD", "Partnerkód", 30, L), column("TELEPHELY", "TH", 7, L),
                column("S_HUFT", "Tartozik összeg (Ft.)", 34, R), column("S_HUFK", "Követel összeg (Ft.)", 34, R),
                column("S_HUFE", "Egyenleg összeg (Ft.)", 34, R), column("S_DEVT", "Tartozik dev.össz.", 34, R, false),
                column("S_DEVK", "Követel dev.össz.", 34, R, false), column("S_DEVE", "Egyenleg.dev.össz.", 34, R, false)};
    return {column("EV", "Év", 7, L), column("NAPLOJEL", "Napló", 9, L), column("BIZONYSZAM", "Bizonylatszám", 25, L),
            column("S_TELJESKELT", "Teljesítés", 16, L), column("S_FIZETHATAR", "Fiz.hat.idő", 16, L),
            column("S_SUMHUFT", "Tartozik összeg (Ft.)", 34, R), column("S_SUMHUFK", "Követel összeg (Ft.)", 34, R),
            column("S_SUMHUFE", "Egyenleg összeg (Ft.)", 34, R), column("S_SUMDEVT", "Tartozik dev.össz.", 34, R, false),
            column("S_SUMDEVK", "Követel dev.össz.", 34, R, false), column("S_SUMDEVE", "Egyenleg.dev.össz.", 34, R, false)};
}

// The forint / currency column pairs a list type exchanges, in their order.
QList<std::pair<const char *, const char *>> currencyPairs(int kind, int type)
{
    if (kind == KindSubcontractorAnalytics)
        return {{"S_BRUTTO", "S_DEVBRUTTO"}, {"S_NETTO", "S_DEVNETTO"}, {"S_KIEGYENLITETT", "S_DEVKIEGYENLITETT"},
                {"S_EGYENLEG", "S_DEVEGYENLEG"}};
    if (type == 1) return {{"S_HUFT", "S_DEVT"}, {"S_HUFK", "S_DEVK"}};
    if (type == 3) return {{"S_HUFT", "S_DEVT"}, {"S_HUFK", "S_DEVK"}, {"S_HUFE", "S_DEVE"}};
    return {{"S_SUMHUFT", "S_SUMDEVT"}, {"S_SUMHUFK", "S_SUMDEVK"}, {"S_SUMHUFE", "S_SUMDEVE"}};
}

} // namespace

TListaFormatum AnalyticsDefaultFormat(int kind, int type)
{
    TListaFormatum f;
    f.Orientation = 0;
    for (const TListaOszlop &c : analyticsColumns(kind, type))
        if (c.FieldNo != 0) f.Columns << c;
    for (TListaOszlop &c : f.Columns) c.FieldNo = 0;
    return f;
}

bool SwapCurrencyColumns(TListaFormatum &f, int kind, int type, bool toCurrency)
{
    const QList<TListaOszlop> offered = analyticsColumns(kind, type);
    for (const auto &[forint, currency] : currencyPairs(kind, type)) {
        const QString from = QString::fromLatin1(toCurrency ? forint : currency);
        const QString to = QString::fromLatin1(toCurrency ? currency : forint);
        const int at = f.ColumnIndex(from);
        if (at < 0) return false;
        TListaOszlop shown;
        if (const int already = f.ColumnIndex(to); already >= 0) {
            shown = f.Columns[already];
        } else {
            for (const TListaOszlop &c : offered)
                if (c.FieldName == to) shown = c;
            shown.FieldNo = 0;
        }
        // The column shown takes the place, width and row of the one it replaces.
        shown.Width = f.Columns[at].Width;
        shown.Line = f.Columns[at].Line;
        f.Columns[at] = shown;
        for (int i = f.Columns.size() - 1; i >= 0; --i)
            if (i != at && f.Columns[i].FieldName == to) f.Columns.removeAt(i);
    }
    return true;
}

bool IsCurrencyLayout(const TListaFormatum &f)
{
    bool currency = false;
    for (const TListaOszlop &c : f.Columns) {
        if (c.FieldName.contains(QStringLiteral("DEV"))) currency = true;
        else if (c.FieldName.contains(QStringLiteral("HUF"))) return false;
    }
    return currency;
}

} // namespace reports
