#include "reports/vatlistbody.h"

#include "reports/reportsql.h"
#include "controls/calculator.h"
#include "shell/conversions.h"

namespace reports {

namespace {

const QString Left = QStringLiteral("Left");
const QString Right = QStringLiteral("Right");
const QString Center = QStringLiteral("Center");
const QString Rule = QStringLiteral("Line=20;#YPOS#;2079;#YPOS#;1");

QString dateText(const QDate &d)
{
    return mv::isNullDate(d) ? QString() : FormatDateWithSeparator(u'.', QStringLiteral("yyyy/ mm/ dd"), d);
}

bool startsWith(const QString &text, char c) { return text.startsWith(QLatin1Char(c)); }

} // namespace

QString VatReturnNumberingNote()
{
    return QStringLiteral("A sorkódok a program saját számozása (2004 óta egységes), nem a nyomtatvány sorszámai: "
                          "a sor megnevezése szerint vigye át.");
}

TVatListBody::TVatListBody(const TAFAListaParameter &p, const TVatReturnDefinition &def, TVatListPages pages,
                           TVatListState &state)
    : m_p(p), m_def(def), m_pages(std::move(pages)), m_state(state)
{
}

// ---- Lines of the band ---------------------------------------------------------------------

void TVatListBody::add(const QString &line)
{
    // A move from a row printed past the foot of the page starts a new page, the move going on
    // it. Where the row prints is read from the page with what is collected printed first: in
    // character mode every row takes a line of its own.
    const bool move = line.startsWith(QStringLiteral("#YPOS#"));
    if (move && m_pages.Position) {
        flush();
        if (m_pages.Position() > PageFoot) {
            if (m_pages.NewPage) m_pages.NewPage();
            m_pageEmpty = true;
        }
    }
    if (!move) m_pageEmpty = false;
    m_band << line;
}

void TVatListBody::move(int dy)
{
    add(QStringLiteral("#YPOS#=+%1").arg(dy));
}

void TVatListBody::flush()
{
    if (m_pages.PrintBand && !m_band.isEmpty()) m_pages.PrintBand(m_band);
    m_band.clear();
}

void TVatListBody::startSectionPage()
{
    // A page the line part has just opened and left empty takes the section; no blank page.
    const bool empty = m_pageEmpty;
    flush();
    if (!empty && m_pages.NewPage) m_pages.NewPage();
    m_pageEmpty = true;
}

void TVatListBody::text(int x, const QString &align, const QString &value)
{
    add(QStringLiteral("text=%1;#YPOS#;%2;%3").arg(x).arg(align, value));
}

void TVatListBody::amounts(qint64 net, qint64 vat, qint64 gross)
{
    text(1460, Right, AmountText(net));
    text(1650, Right, AmountText(vat));
    text(1840, Right, AmountText(gross));
}

void TVatListBody::bold(bool on)
{
    add(on ? QStringLiteral("setfont=Times New Roman;10;Bold") : QStringLiteral("setfont=Times New Roman;10;Normal"));
}

void TVatListBody::columnHeadings()
{
    headingTexts({1220, 1440, 1610, 1780});
    text(1830, Left, QStringLiteral("Áfa sorok"));
    add(QStringLiteral("#YPOS#=+40"));
    add(Rule);
    add(QStringLiteral("#YPOS#=+15"));
}

void TVatListBody::headingTexts(const std::array<int, 4> &amountColumns)
{
    text(40, Left, QStringLiteral("Év"));
    text(165, Center, QStringLiteral("Napló"));
    text(220, Left, QStringLiteral("Biz.szám"));
    text(460, Left, QStringLiteral("E.Biz.szám"));
    text(710, Left, QStringLiteral("Telj. kelte"));
    text(940, Left, QStringLiteral("Áfa dátum"));
    text(amountColumns[0], Center, QStringLiteral("ÁFA%"));
    text(amountColumns[1], Right, QStringLiteral("Alap"));
    text(amountColumns[2], Right, QStringLiteral("ÁFA"));
    text(amountColumns[3], Right, QStringLiteral("Bruttó"));
}

template <class Line> void TVatListBody::lineFields(const Line &l)
{
    bold(false);
    text(40, Left, QString::number(l.EV));
    text(165, Center, l.NAPLOJEL);
    text(220, Left, l.BIZONYSZAM);
    text(460, Left, l.SZAMLASZAM);
    text(710, Left, dateText(l.TELJESKELT));
    text(940, Left, dateText(l.AFADATUM));
    text(1200, Center, QString::number(l.AFA_SZAZ) + u'%');
    amounts(l.NETTO, l.AFAOSSZEG, l.BRUTTO);
}

// ---- The pass -------------------------------------------------------------------------------

void TVatListBody::collect(const TVatListRow &row)
{
    TAFAListaTetel t;
    const Money rate = row.AFA_SZAZ;
    const qint64 percent = rate.units() % Money::Scale == 0 ? rate.units() / Money::Scale : -1;
    QString deductible;
    if (!ClassifyVatLine(row.AFABEVSOR, percent, m_def.Keys, t.MainRow, t.SecondList, t.Breakdown, &deductible)
        || m_def.RowText(t.MainRow) == QLatin1String("!none!")) {
        TVatUnplacedLine u;
        u.EV = row.EV;
        u.NAPLOJEL = row.NAPLOJEL;
        u.BIZONYSZAM = row.BIZONYSZAM;
        u.AFATIPUS = row.AFATIPUS;
        u.AFA_SZAZ = WholeForints(rate);
        u.NETTO = WholeForints(row.NETTO);
        u.AFAOSSZEG = WholeForints(row.AFAOSSZEG);
        u.Rows = row.AFABEVSOR;
        Unplaced.append(u);
        return;
    }
    t.EV = row.EV;
    t.NAPLOJEL = row.NAPLOJEL;
    t.BIZONYSZAM = row.BIZONYSZAM;
    t.SZAMLASZAM = row.SZAMLASZAM;
    t.NEV = row.NEV;
    t.MEGJEGYZ1 = row.MEGJEGYZ1;
    t.MEGJEGYZ2 = row.MEGJEGYZ2;
    t.TELJESKELT = row.TELJESKELT;
    t.AFADATUM = row.AFADATUM;
    t.AFA_SZAZ = WholeForints(rate);
    t.NETTO = WholeForints(row.NETTO);
    t.AFAOSSZEG = WholeForints(row.AFAOSSZEG);
    t.BRUTTO = WholeForints(row.BRUTTO);
    Main.append(t);
    // Self-assessed tax is payable and deductible at once: the line is listed a second time
    // under its deductible row (its breakdown stays with the payable one).
    if (!deductible.isEmpty() && m_def.RowText(deductible) != QLatin1String("!none!")) {
        TAFAListaTetel in = t;
        in.MainRow = deductible;
        in.Breakdown = {};
        Main.append(in);
    }
    for (const QString &r : row.AFABEVSOR)
        if (!r.isEmpty() && startsWith(m_def.SectionText(r), 'F')) {
            Corrections.append(t);
            break;
        }
}

bool TVatListBody::stopped()
{
    if (!m_stopped && Cancelled && Cancelled()) m_stopped = true;
    return m_stopped;
}

bool TVatListBody::Pass(const QList<TVatListRow> &rows, bool countOnly)
{
    Main.clear();
    Corrections.clear();
    Unplaced.clear();
    Groups.clear();
    RowTotals.clear();
    CorrectionNet = CorrectionVat = 0;
    PayableForints = 0;
    m_band.clear();
    m_pageEmpty = false;
    m_stopped = false;
    if (!m_def.HasListRows()) return true;
    for (const TVatListRow &row : rows) {
        if (stopped()) return false;
        collect(row);
    }
    SortVatLines(Main, m_p.SORREND);
    SortVatLines(Corrections, m_p.SORREND);
    qsizetype pos = 0;
    while (pos < Main.size() && !m_stopped) printGroup(pos);
    printCorrections();
    if (m_stopped) return false;
    printTotalsPage();
    if (countOnly) {
        printReturnSummary(true);
        if (m_p.SZGYUJT) printUnpaidInvoices(true);
    } else {
        TVatCarryOverInput in;
        in.LastCarried = m_state.LastCarried;
        in.PayableThousands = m_state.VatPayableAmount;
        in.UnpaidVatForints = m_state.UnpaidVat;
        in.UnpaidCollected = m_p.SZGYUJT;
        in.Aossz = m_state.AosszAmount;
        in.Dohalap = m_state.DohalapAmount;
        in.Tadomert = m_state.TadomertAmount;
        ComputeVatCarryOver(m_state.Settlement, in);
        if (m_state.FiledRefund) m_state.Settlement[6] = *m_state.FiledRefund;
        if (m_state.FiledCarriedForward && m_state.FiledDeductionUnknown) {
            SettleOlderRegisterRow(m_state.Settlement, m_state.CarriedIn, *m_state.FiledCarriedForward);
        } else if (m_state.FiledCarriedForward) {
            auto &a = m_state.Settlement;
            a[7] = *m_state.FiledCarriedForward;
            // A register row written before the refund was kept: its settlement split the claim
            // into the refund and what was carried forward, so the refund is the difference.
            if (!m_state.FiledRefund) a[6] = a[2] < 0 ? std::max<qint64>(-a[2] - a[7], 0) : 0;
        }
        m_state.SettlementAccepted = Settle ? Settle(m_state.Settlement) : true;
        if (m_state.SettlementAccepted) {
            printReturnSummary(false);
            if (m_p.SZGYUJT) printUnpaidInvoices(false);
        }
    }
    flush();
    return true;
}

// ---- Sections ---------------------------------------------------------------------------------

void TVatListBody::printGroup(qsizetype &pos)
{
    const QString section = m_def.SectionText(Main[pos].MainRow);
    qsizetype current = -1;
    if (!startsWith(section, 'F')) {
        Groups.append(TVegOsszesenSor{section, 0, 0, {}});
        current = Groups.size() - 1;
    }
    bold(true);
    text(40, Left, section);
    move(GraphicMode ? 60 : 40);
    while (pos < Main.size() && !m_stopped && m_def.SectionText(Main[pos].MainRow) == section)
        printRowLines(pos, Main[pos].MainRow, current >= 0 ? &Groups[current] : nullptr);
}

void TVatListBody::printRowLines(qsizetype &pos, const QString &row, TVegOsszesenSor *section)
{
    QList<TBreakdownTotal> local;
    bold(true);
    text(40, Left, m_def.RowText(row));
    move(GraphicMode ? 60 : 40);
    columnHeadings();
    qint64 net = 0, vat = 0, gross = 0, deductibleNet = 0, deductibleVat = 0;
    while (pos < Main.size() && Main[pos].MainRow == row && !stopped()) {
        const TAFAListaTetel &l = Main[pos];
        lineFields(l);
        bool partly = false;
        for (int i = 0; i < 3 && !l.Breakdown[size_t(i)].isEmpty(); ++i) {
            const QString &code = l.Breakdown[size_t(i)];
            text(1850 + 50 * i, Left, code);
            const QString codeSection = m_def.SectionText(code);
            if (startsWith(codeSection, 'F')) partly = true;
            if (section) {
                AddBreakdownTotal(local, code, l.NETTO, l.AFAOSSZEG, l.BRUTTO);
                AddBreakdownTotal(section->Breakdown, code, l.NETTO, l.AFAOSSZEG, l.BRUTTO);
                // A row that is its own breakdown (the advances) gets its amounts once, below.
                if (code != row) AddRowTotal(RowTotals, codeSection, code, l.NETTO, l.AFAOSSZEG);
            }
        }
        move(40);
        if (m_p.PARTNNEV && !l.NEV.isEmpty()) {
            text(60, Left, QStringLiteral("Partner: "));
            text(300, Left, l.NEV);
            move(40);
        }
        if (m_p.MEGJEGYZ && (!l.MEGJEGYZ1.isEmpty() || !l.MEGJEGYZ2.isEmpty())) {
            text(60, Left, QStringLiteral("Megjegyzesek: "));
            for (const QString &note : {l.MEGJEGYZ1, l.MEGJEGYZ2})
                if (!note.isEmpty()) {
                    text(300, Left, note);
                    move(40);
                }
        }
        net += l.NETTO;
        vat += l.AFAOSSZEG;
        gross += l.BRUTTO;
        // A partly deductible line counts 70 % towards the deductible totals.
        deductibleNet += partly ? l.NETTO - ThirtyPercent(l.NETTO) : l.NETTO;
        deductibleVat += partly ? l.AFAOSSZEG - ThirtyPercent(l.AFAOSSZEG) : l.AFAOSSZEG;
        if (section && !l.SecondList) {
            section->Net += l.NETTO;
            section->Vat += l.AFAOSSZEG;
        }
        ++pos;
    }
    add(Rule);
    if (GraphicMode) move(15);
    text(60, Left, QStringLiteral("Összesen:"));
    amounts(net, vat, gross);
    move(40);
    AddRowTotal(RowTotals, m_def.SectionText(row), row, deductibleNet, deductibleVat);
    if (section) {
        text(60, Left, QStringLiteral("Ebből:"));
        move(40);
        for (const TBreakdownTotal &e : std::as_const(local)) {
            if (startsWith(m_def.SectionText(e.Row), 'F')) continue;
            text(80, Left, m_def.RowText(e.Row));
            amounts(e.Net, e.Vat, e.Gross);
            move(40);
        }
    }
    move(40);
}

void TVatListBody::printCorrections()
{
    if (Corrections.isEmpty() || m_stopped) return;
    CorrectionNet = CorrectionVat = 0;
    bold(true);
    text(40, Left, m_def.SectionText(Corrections.first().Breakdown[0]));
    move(GraphicMode ? 60 : 40);
    qsizetype pos = 0;
    while (pos < Corrections.size() && !m_stopped) {
        const QString row = Corrections[pos].Breakdown[0];
        bold(true);
        text(40, Left, m_def.RowText(row));
        move(GraphicMode ? 60 : 40);
        columnHeadings();
        qint64 net = 0, vat = 0, gross = 0;
        while (pos < Corrections.size() && Corrections[pos].Breakdown[0] == row && !stopped()) {
            const TAFAListaTetel &l = Corrections[pos];
            lineFields(l);
            text(1850, Left, l.MainRow);
            move(40);
            net += l.NETTO;
            vat += l.AFAOSSZEG;
            gross += l.BRUTTO;
            CorrectionNet += l.NETTO;
            CorrectionVat += l.AFAOSSZEG;
            ++pos;
        }
        add(Rule);
        if (GraphicMode) move(15);
        text(60, Left, QStringLiteral("Összesen:"));
        amounts(net, vat, gross);
        move(40);
        text(60, Left, QStringLiteral("Korrekció:"));
        amounts(-ThirtyPercent(net), -ThirtyPercent(vat), -ThirtyPercent(gross));
        move(40);
        move(40);
    }
    // The deductible VAT is corrected by 30 % of the lines of the F section.
    CorrectionNet = -ThirtyPercent(CorrectionNet);
    CorrectionVat = -ThirtyPercent(CorrectionVat);
}

void TVatListBody::printTotalsPage()
{
    startSectionPage();
    bold(true);
    text(1270, Right, QStringLiteral("Alap"));
    text(1460, Right, QStringLiteral("ÁFA"));
    text(1650, Right, QStringLiteral("Alap"));
    text(1840, Right, QStringLiteral("ÁFA"));
    text(2070, Right, QStringLiteral("ÁFA kerekítés"));
    move(40);
    add(Rule);
    if (GraphicMode) move(15);
    bold(false);
    auto five = [this](qint64 net, qint64 vat) {
        text(1270, Right, AmountText(net));
        text(1460, Right, AmountText(vat));
        text(1650, Right, AmountText(RoundToThousands(net)));
        text(1840, Right, AmountText(RoundToThousands(vat)));
        text(2070, Right, AmountText(VatRoundingDifference(vat)));
    };
    const TVegOsszesenSor *output = nullptr, *input = nullptr;
    for (const TVegOsszesenSor &g : std::as_const(Groups)) {
        const bool isInput = startsWith(g.Text, 'B');
        if (startsWith(g.Text, 'A')) output = &g;
        else if (isInput) input = &g;
        else continue;
        bold(true);
        text(40, Left, g.Text);
        five(g.Net, g.Vat);
        move(40);
        if (isInput) {
            text(60, Left, QStringLiteral("Levonható ÁFA korrekció:"));
            five(CorrectionNet, CorrectionVat);
            move(40);
            text(60, Left, QStringLiteral("Beszerzést terhelő, levonható ÁFA egyenleg:"));
            text(1270, Right, AmountText(g.Net + CorrectionNet));
            text(1460, Right, AmountText(g.Vat + CorrectionVat));
            text(1650, Right, AmountText(RoundToThousands(g.Net + CorrectionNet)));
            text(1840, Right, AmountText(RoundToThousands(g.Vat + CorrectionVat)));
            move(40);
        }
        bold(false);
        text(60, Left, QStringLiteral("Ebből:"));
        move(40);
        for (const TBreakdownTotal &e : g.Breakdown) {
            text(80, Left, m_def.RowText(e.Row));
            five(e.Net, e.Vat);
            move(40);
        }
    }
    move(40);
    bold(true);
    text(40, Left, QStringLiteral("Tárgyidőszakban elszámolandó adó:"));
    PayableForints = VatPayable(output, input, CorrectionVat, false);
    text(1460, Right, AmountText(PayableForints));
    text(1840, Right, AmountText(RoundToThousands(PayableForints)));
    m_state.VatPayableAmount = VatPayable(output, input, CorrectionVat, true);
    move(160);
    text(40, Left, QStringLiteral("Könyvelt sorok összesen:"));
    move(60);
    bold(false);
    for (const TAFASor &r : std::as_const(RowTotals)) {
        text(40, Left, m_def.RowText(r.Row));
        text(1270, Right, AmountText(r.Net));
        text(1460, Right, AmountText(r.Vat));
        move(40);
    }
}

void TVatListBody::printReturnSummary(bool countOnly)
{
    if (!countOnly && m_pages.SetTitle) m_pages.SetTitle(QStringLiteral("Áfa-bevallás"));
    const TAFASorokRec &keys = m_def.Keys;
    startSectionPage();
    // The rows are numbered by the program's own scheme, not by the current form's rows: the
    // user carries each figure over by the row's meaning.
    bold(false);
    text(40, Left, VatReturnNumberingNote());
    move(40);
    bold(true);
    text(1650, Right, QStringLiteral("Alap"));
    text(1840, Right, QStringLiteral("ÁFA"));
    move(40);
    add(Rule);
    if (GraphicMode) move(15);

    // Every row of the return gets a total; the section headings are passed over. The
    // settlement rows take the confirmed settlement amounts in turn: a return with six of them
    // has rows for the amount carried over, the difference, the tax to pay, the unpaid
    // invoices, the refund and the claim carried forward; one with three has rows for the tax
    // to pay, the refund and the claim carried forward only.
    static const int sixRows[] = {0, 2, 3, 4, 6, 7};
    static const int threeRows[] = {3, 6, 7};
    const bool three = keys.E.split(u' ', Qt::SkipEmptyParts).size() == 3;
    const int *settlementOrder = three ? threeRows : sixRows;
    const int settlementRows = three ? 3 : 6;
    int settlementRow = 0;
    for (qsizetype i = 1; i < m_def.Nodes.size(); ++i) {
        const TVatReturnNode &n = m_def.Nodes[i];
        if (startsWith(n.Text, 'F')) break;
        if (n.Section.isEmpty()) continue;
        const QString code = n.Text.left(2);
        AddRowTotal(RowTotals, n.Section, code, 0, 0);
        if (InRowSet(keys.E, code)) {
            for (TAFASor &r : RowTotals)
                if (r.Row == code) {
                    r.Vat = !countOnly && settlementRow < settlementRows ? m_state.Settlement[size_t(settlementOrder[settlementRow])] : 0;
                    break;
                }
            ++settlementRow;
        }
    }
    OrderVatReturnRows(RowTotals, m_def, keys);
    SumVatReturnRows(RowTotals, keys);
    BalanceVatReturnRounding(RowTotals, keys);
    // The claim carried over from the previous return, as the settlement took it (the computed
    // one or the deduction typed in the dialog), is the tax of the carried-claim row: it is
    // what explains a tax to pay lower than the tax of the period. Already in thousands.
    const QString carriedRow = keys.ATVKOVTETEL.split(u' ', Qt::SkipEmptyParts).value(0);
    if (!countOnly && !carriedRow.isEmpty())
        for (TAFASor &r : RowTotals)
            if (r.Row == carriedRow) r.Vat = m_state.Settlement[0];

    QString previous;
    for (TAFASor &r : RowTotals) {
        if (startsWith(r.Section, 'F')) continue;
        if (r.Section != previous) {
            bold(true);
            text(40, Left, r.Section);
            move(40);
            bold(false);
            previous = r.Section;
        }
        if (InRowSet(keys.DOHALAP, r.Row)) m_state.DohalapAmount = r.Net;
        text(40, Left, m_def.RowText(r.Row));
        const bool subtotal = InRowSet(keys.O, r.Row);
        const bool settlement = InRowSet(keys.E, r.Row);
        if (!subtotal && !settlement) {
            if (InRowSet(keys.DOHAFANELK, r.Row)) r.Net = MulDivHalfEven(m_state.DohalapAmount, 80, 100).value_or(0);
            text(1650, Right, AmountText(r.Net));
            text(1840, Right, AmountText(r.Vat));
        } else if (!subtotal) {
            text(1840, Right, AmountText(r.Vat));
        } else {
            if (InRowSet(keys.AOSSZ, r.Row)) m_state.AosszAmount = r.Net;
            else if (InRowSet(keys.TADOMERT, r.Row)) m_state.TadomertAmount = r.Net;
            text(1650, Right, AmountText(r.Net));
            text(1840, Right, AmountText(r.Vat));
        }
        move(40);
    }
    if (!countOnly) m_state.ReturnRows = RowTotals;
}

void TVatListBody::printUnpaidInvoices(bool countOnly)
{
    if (!countOnly && m_pages.SetTitle) m_pages.SetTitle(QStringLiteral("Kifizetetlen Szállítói Számlák"));
    startSectionPage();
    bold(true);
    headingTexts({1200, 1460, 1650, 1840});
    add(QStringLiteral("#YPOS#=+40"));
    add(Rule);
    if (GraphicMode) add(QStringLiteral("#YPOS#=+15"));
    for (const TUnpaidInvoice &u : std::as_const(m_state.Unpaid)) {
        lineFields(u);
        move(40);
    }
    add(Rule);
    if (GraphicMode) move(15);
    text(60, Left, QStringLiteral("Összesen:"));
    amounts(m_state.UnpaidNet, m_state.UnpaidVat, m_state.UnpaidGross);
    move(40);
}

} // namespace reports
