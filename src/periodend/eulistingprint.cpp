#include "periodend/eulistingprint.h"

#include "reports/bodyprinter.h"
#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "shell/conversions.h"
#include "periodend/eulistingeditorlogic.h"

namespace periodend {

namespace {

// Positions in tenths of a millimetre on A4; the page breaks below 2700.
const char *const TemplateLines[] = {
    "; EU listing: the analytic part by partner and voucher, then the return part",
    "%PAGEFEEDMONITORING%=0",
    "#ANALITIKA#",
    "#YPOS#=200",
    "#/ANALITIKA#",
    "#BEVALLAS#",
    "#YPOS#=240",
    "#/BEVALLAS#",
    "setfont=Arial;10;Normal",
    "text=2058;#YPOS#;Right;#LAPSZAM#",
    "text=40;#YPOS#;Left;Cégnév:",
    "text=440;#YPOS#;Left;#CEGNEV#",
    "#YPOS#=+40",
    "text=40;#YPOS#;Left;Közösségi adószám:",
    "text=440;#YPOS#;Left;#EUADOSZAM#",
    "setfont=Times New Roman;10;Normal",
    "#VANKESZULT#",
    "text=1600;2830;Left;Készült:",
    "text=2058;2830;Right;#KESZULTDATUM#",
    "#/VANKESZULT#",
    // Analytic part.
    "#ANALITIKA#",
    "setfont=Times New Roman;14;Bold",
    "text=1050;80;Center;#FOCIM#",
    "#YPOS#=320",
    "#SZURES#",
    "setfont=Times New Roman;10;Underline",
    "text=40;#YPOS#;Left;Szűrőadatok",
    "setfont=Times New Roman;10;Normal",
    "#YPOS#=+40",
    "text=40;#YPOS#;Left;Év:",
    "text=340;#YPOS#;Left;#SZURO_EV#",
    "#YPOS#=+40",
    "text=40;#YPOS#;Left;#SZUROSZOVEG_DATUM#",
    "text=340;#YPOS#;Left;#SZURO_DATUM#",
    "#YPOS#=+40",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "#/SZURES#",
    "#YPOS#=+40",
    "setfont=Times New Roman;10;Bold",
    "text=40;#YPOS#;Left;Év",
    "text=180;#YPOS#;Left;Napló",
    "text=360;#YPOS#;Left;Bizonylatszám",
    "text=700;#YPOS#;Left;E.bizonylatszám",
    "text=1140;#YPOS#;Left;Teljesítés",
    "text=1400;#YPOS#;Left;ÁFA dátum",
    "text=2000;#YPOS#;Right;Összeg",
    "#YPOS#=+40",
    "line=20;#YPOS#;2079;#YPOS#;3",
    "setfont=Times New Roman;10;Normal",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "#YPOS#=-40",
    "#DETAILBAND#",
    "#YPOS#=+40",
    "setfont=Times New Roman;10;Bold",
    "text=40;#YPOS#;Left;#DETAIL_EUADOSZAM#",
    "text=400;#YPOS#;Left;#DETAIL_NEV#",
    "text=800;#YPOS#;Left;#DETAIL_CIM#",
    "text=1600;#YPOS#;Left;#DETAIL_EGYEB#",
    "#YPOS#=+40",
    "#/DETAILBAND#",
    "#SUBDETAILBAND#",
    "setfont=Times New Roman;10;Normal",
    "text=40;#YPOS#;Left;#SUBDETAIL_EV#",
    "text=180;#YPOS#;Left;#SUBDETAIL_NAPLO#",
    "text=360;#YPOS#;Left;#SUBDETAIL_BIZONYSZAM#",
    "text=700;#YPOS#;Left;#SUBDETAIL_EBIZSZAM#",
    "text=1140;#YPOS#;Left;#SUBDETAIL_TELJESITES#",
    "text=1400;#YPOS#;Left;#SUBDETAIL_AFADATUM#",
    "text=2000;#YPOS#;Right;#SUBDETAIL_OSSZEG#",
    "#MEGJEGYZESSEL#",
    "#YPOS#=+40",
    "text=40;#YPOS#;Left;#SUBDETAIL_MEGJEGYZES#",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "#/MEGJEGYZESSEL#",
    "#YPOS#=+40",
    "#/SUBDETAILBAND#",
    "#SUMMARYBAND#",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "line=20;#YPOS#;2079;#YPOS#;3",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "setfont=Times New Roman;10;Bold",
    "text=40;#YPOS#;Left;Összesen:",
    "text=2000;#YPOS#;Right;#SUMMARY_OSSZESEN#",
    "#YPOS#=+40",
    "text=2000;#YPOS#;Right;#SUMMARY_EZEROSSZESEN#",
    "#YPOS#=+40",
    "#/SUMMARYBAND#",
    "#/ANALITIKA#",
    // Return part.
    "#BEVALLAS#",
    "setfont=Arial;10;Normal",
    "text=40;320;Left;Levelezési cím:",
    "text=440;320;Left;#LEVELCIM#",
    "setfont=Times New Roman;14;Bold",
    "text=1050;80;Center;#FOCIM2#",
    "setfont=Times New Roman;12;Bold",
    "#GRAFIKUSNYOMTATAS#",
    "text=1050;140;Center;(#SZURO_DATUM#)",
    "#/GRAFIKUSNYOMTATAS#",
    "#SZOVEGESNYOMTATAS#",
    "text=1050;160;Center;(#SZURO_DATUM#)",
    "#/SZOVEGESNYOMTATAS#",
    "#YPOS#=420",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "setfont=Times New Roman;10;Bold",
    "text=300;#YPOS#;Right;Országkód",
    "text=340;#YPOS#;Left;Vevő közösségi adószáma",
    "text=1500;#YPOS#;Right;#TERMEKIZESZOVEG#",
    "#YPOS#=-40",
    "text=1670;#YPOS#;Center;Közbenső",
    "#YPOS#=+40",
    "text=1670;#YPOS#;Center;vevő",
    "#YPOS#=+40",
    "line=20;#YPOS#;2079;#YPOS#;3",
    "#DETAILBAND#",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "setfont=Courier New;11;Normal",
    "text=120;#YPOS#;Right;#DETAIL_SORSZAM#",
    "text=300;#YPOS#;Right;#DETAIL_ORSZAGKOD#",
    "text=340;#YPOS#;Left;#DETAIL_EUADOSZAM#",
    "text=1500;#YPOS#;Right;#DETAIL_EZEROSSZEG#",
    "text=1670;#YPOS#;Center;#DETAIL_KOZBENSOVEVO#",
    "#YPOS#=+40",
    "#/DETAILBAND#",
    "#SUMMARYBAND#",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "line=20;#YPOS#;2079;#YPOS#;3",
    "#GRAFIKUSNYOMTATAS#",
    "#YPOS#=+10",
    "#/GRAFIKUSNYOMTATAS#",
    "setfont=Courier New;11;Bold",
    "text=40;#YPOS#;Left;Összesen:",
    "text=1500;#YPOS#;Right;#SUMMARY_OSSZESEN#",
    "#YPOS#=+40",
    "#/SUMMARYBAND#",
    "#/BEVALLAS#",
};

QString value(const char *name, const QString &text) { return QLatin1Char('#') + QLatin1String(name) + QStringLiteral("#=") + text; }

QString address(const TEuReturnRow &r)
{
    QString out;
    if (!r.IRSZAM.trimmed().isEmpty()) out = r.IRSZAM.trimmed() + QStringLiteral(". ");
    out += r.VAROS.trimmed();
    if (!r.VAROS.trimmed().isEmpty() && !r.CIM.trimmed().isEmpty()) out += QStringLiteral(", ");
    return out + r.CIM.trimmed();
}

} // namespace

const QStringList &EuListingTemplate()
{
    static const QStringList lines = [] {
        QStringList l;
        for (const char *line : TemplateLines) l << QString::fromUtf8(line);
        return l;
    }();
    return lines;
}

TListaData EuListingData(int which, const TEuListingHeader &h)
{
    TListaData d;
    d.ListKind = which == EuPurchases ? reports::KindEuPurchases : reports::KindEuSales;
    d.MadeDateText = h.ListDateText;
    EuListingHeaderFields(h, d, [](const auto &header, auto &data) { data = header; });
    return d;
}

TEuListingPrint::TEuListingPrint(const TEuListing &listing, TListPrinter &printer, const TListLanguages &common)
    : m_listing(listing), m_printer(printer), m_common(common)
{
}

void TEuListingPrint::startPage()
{
    QStringList &values = m_printer.HeaderValues;
    for (int i = int(values.size()) - 1; i >= 0; --i)
        if (values[i].startsWith(QStringLiteral("#LAPSZAM#="))) values.removeAt(i);
    QString number = m_common.Translate(TListLanguages::Token(1));
    number.replace(number.indexOf(QStringLiteral("%d")), 2, QString::number(m_page));
    number.replace(number.indexOf(QStringLiteral("%d")), 2, QString::number(m_total));
    values << QStringLiteral("#LAPSZAM#=") + number;
    m_printer.PrintHeader();
}

void TEuListingPrint::newPage()
{
    m_printer.EndPage();
    ++m_page;
    startPage();
}

void TEuListingPrint::breakBelow(int limit)
{
    if (m_printer.PagePosition() > limit) newPage();
}

void TEuListingPrint::setPart(bool analytic)
{
    QStringList &s = m_printer.SectionSwitches;
    s.removeAll(QStringLiteral("#ANALITIKA#=1"));
    s.removeAll(QStringLiteral("#BEVALLAS#=1"));
    s << (analytic ? QStringLiteral("#ANALITIKA#=1") : QStringLiteral("#BEVALLAS#=1"));
}

int TEuListingPrint::PrintBody(bool countOnly)
{
    Q_UNUSED(countOnly);
    m_printer.Document.Clear();
    m_page = 1;
    auto stop = [this] { return m_stop(); };

    // Analytic part: each listing row with the vouchers behind it.
    setPart(true);
    startPage();
    for (const TEuReturnRow &r : m_listing.Rows) {
        if (stop()) return 0;
        breakBelow();
        QString other = QStringLiteral("ÁFA sor: ") + r.AFASOR;
        if (IsEuIntermediaryRow(m_listing.RowSet, r.AFASOR)) other += QStringLiteral("  közbenső vevő");
        m_printer.DetailValues = {value("DETAIL_EUADOSZAM", r.EUADOSZAM), value("DETAIL_NEV", r.NEV),
                                  value("DETAIL_CIM", address(r)), value("DETAIL_EGYEB", other)};
        m_printer.PrintDetail();
        for (const TEuVoucherRow *v : m_listing.VouchersOf(r)) {
            m_printer.DetailValues = {
                value("SUBDETAIL_EV", QString::number(v->EV)), value("SUBDETAIL_NAPLO", v->NAPLOJEL),
                value("SUBDETAIL_BIZONYSZAM", v->BIZONYLATSZAM), value("SUBDETAIL_EBIZSZAM", v->EBIZONYLATSZAM),
                value("SUBDETAIL_TELJESITES", reports::ListDateText(v->TELJESITES)),
                value("SUBDETAIL_AFADATUM", reports::ListDateText(v->AFADATUM)),
                value("SUBDETAIL_OSSZEG", FormatAmount(QString(), true, v->OSSZEG)),
                value("SUBDETAIL_MEGJEGYZES", v->MEGJEGYZES)};
            if (stop()) return 0;
            m_printer.PrintSubDetail();
            breakBelow();
        }
    }
    breakBelow();
    m_printer.DetailValues = {value("SUMMARY_OSSZESEN", FormatAmount(QString(), true, EuTotalAmount(m_listing.Rows))),
                              value("SUMMARY_EZEROSSZESEN", EuThousandsText(EuTotalThousands(m_listing.Rows)))};
    m_printer.PrintSummary();
    m_printer.EndPage();
    ++m_page;

    // Return part: one numbered line per listing row.
    setPart(false);
    startPage();
    const int width = m_listing.Partners.size() >= 100 ? 3 : 2;
    int number = 1;
    for (const TEuReturnRow &r : m_listing.Rows) {
        if (stop()) return 0;
        breakBelow();
        const QString euNumber = r.EUADOSZAM.trimmed();
        m_printer.DetailValues = {
            value("DETAIL_SORSZAM", QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'))),
            value("DETAIL_ORSZAGKOD", euNumber.left(2)), value("DETAIL_EUADOSZAM", euNumber.mid(2)),
            value("DETAIL_EZEROSSZEG", EuThousandsText(r.EZEROSSZEG)),
            value("DETAIL_KOZBENSOVEVO", IsEuIntermediaryRow(m_listing.RowSet, r.AFASOR) ? QStringLiteral("X") : QString())};
        m_printer.PrintDetail();
        ++number;
    }
    breakBelow();
    m_printer.DetailValues = {value("SUMMARY_OSSZESEN", EuThousandsText(EuTotalThousands(m_listing.Rows)))};
    m_printer.PrintSummary();
    m_printer.EndPage();
    ++m_page;
    return m_page - 1;
}

int TEuListingPrint::Run(const TListaData &data, const reports::THeaderContext &context)
{
    m_printer.LoadTemplate(EuListingTemplate());
    m_printer.Document.PageLayout = plA4;
    m_printer.Document.SetDocumentName(reports::ListKindInfo(data.ListKind).ShortTitle);
    reports::THeaderContext c = context;
    if (!c.Now.isValid()) c.Now = QDateTime::currentDateTime();
    const reports::THeaderVariables header = reports::FillHeaderVariables(data, c);
    m_printer.HeaderValues = header.HeaderValues;
    m_printer.SectionSwitches = header.SectionSwitches;
    m_printer.SetGraphicMode(c.GraphicMode);
    reports::TListProgressScope progress(ShowProgressWindow);
    m_stop.Reset();
    // The bar runs from empty through both passes: each asks once a row of either part and once
    // a voucher of the analytic part.
    qint64 vouchers = 0;
    for (const TEuReturnRow &r : m_listing.Rows) vouchers += m_listing.VouchersOf(r).size();
    m_stop.BeginPhase(2 * (2 * qint64(m_listing.Rows.size()) + vouchers));
    m_total = 0;
    m_total = PrintBody(true);
    const int pages = m_stop.Stopped() ? 0 : PrintBody(false);
    // The last word before the pages are handed over: an Esc of the run's last moments counts.
    if (m_stop.AskNow()) {
        m_printer.Document.Clear();
        return 0;
    }
    return pages;
}

} // namespace periodend
