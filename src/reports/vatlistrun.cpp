/*
 * Takes the VAT lines of a period to a paginated list by running one list body twice over the same
 * rows. Run first gathers everything the body needs: the rows, the template and header values, the
 * rows of the return, the claim carried in and the unpaid invoices. It then connects the body to
 * the printer through callbacks and makes a counting pass, whose last page number becomes the page
 * total of the printing pass. Both passes start from the same header values and an empty document,
 * and a stop or refusal in either one leaves the document empty.
 */
#include "reports/vatlistrun.h"

#include "reports/listkinds.h"
#include "data/storage/query.h"
#include "shell/appcontext.h"
#include "shell/progress.h"

#include <QDir>

namespace reports {

TVatListRun::TVatListRun(TListaData &data, mvdata::CompanyDatabase &db) : m_data(data), m_db(db)
{
    FillCommonListLanguages(Common);
    Printer.CommonLanguages = &Common;
}

void TVatListRun::ApplySetup(const TSetupData &setup) { ApplyListSetup(Printer, Header, KindVatList, setup); }

TListRunOutcome TVatListRun::Run()
{
    ErrorText.clear();
    Pages = 0;
    m_stop.Reset();
    State = TVatListState();
    Unplaced.clear();
    Printer.Document.Clear();
    m_data.ListKind = KindVatList;
    const TAFAListaParameter &p = m_data.AFALista;

    TListProgressScope progress(ShowProgressWindow);
    m_stop.BeginPhase(0);

    TListQueryResult result;
    if (!UseSavedRows) {
        // A false return covers both a user stop and a failed query, and result.stopped tells them
        // apart; ErrorText is filled just for the failure.
        if (!RunListQuery(m_data, m_db, result, [this] { return m_stop(); })) {
            if (result.stopped) return TListRunOutcome::Cancelled;
            ErrorText = result.error;
            return TListRunOutcome::Failed;
        }
        // The bar moves once per line read.
        m_stop.BeginPhase(result.ListaQ->recordCount());
        if (!ReadVatListRows(*result.ListaQ, Rows, [this] { return m_stop(); })) return TListRunOutcome::Cancelled;
    }

    const TListKindInfo &info = ListKindInfo(KindVatList);
    const QString folder = ListFolder.isEmpty() ? DataRootPath() + QStringLiteral("Listak") : ListFolder;
    if (!Printer.LoadTemplateFromFile(QDir(folder).filePath(info.Template))) {
        ErrorText = QStringLiteral("A lista mintája (%1) nem olvasható: %2").arg(info.Template, Printer.ErrorText);
        return TListRunOutcome::Failed;
    }
    m_data.PageLayout = 1;
    Printer.Document.PageLayout = plA4;
    Printer.Document.SetDocumentName(info.ShortTitle);
    // A time set by the caller beforehand is kept; the clock is read only when none was given.
    if (!Header.Now.isValid()) Header.Now = QDateTime::currentDateTime();
    const THeaderVariables header = FillHeaderVariables(m_data, Header);
    Printer.HeaderValues = header.HeaderValues;
    Printer.SectionSwitches = header.SectionSwitches;

    TListBodyPrinter pages(m_data, Printer, result, Common);
    // With no lines the run ends on a single page numbered 1 of 1, before the claim, the unpaid
    // invoices or the settlement are touched.
    if (Rows.isEmpty()) {
        pages.State.total = 1;
        pages.StartPage(false);
        EndNoRowsPage(Printer);
        Pages = 1;
        return TListRunOutcome::NoRows;
    }

    // A run over years after the accession always reads the EU rows of the return.
    Definition = LoadVatReturnDefinition(p.EV, p.EU2004 || p.EV > 2004);
    // No earlier return leaves the claim carried in unknown (a typed deduction states it); an
    // earlier one that carried 0 carried 0.
    State.CarriedFrom = FiledCarriedIn || FiledCarriedOver ? std::nullopt : LastCarriedClaim(m_db, p.ISZAK_TOL);
    const std::optional<qint64> earlier = State.CarriedFrom ? std::optional(State.CarriedFrom->Amount) : std::nullopt;
    // LastCarried falls back to 0 when no claim is known, while CarriedIn stays empty, so the two
    // cases can still be told apart. With no earlier return they are 0 and empty; with an earlier
    // one that carried 0, both are 0. A filed 120 taken over gives 120 in both, unless
    // FiledCarriedIn states another CarriedIn.
    State.LastCarried = FiledCarriedOver ? *FiledCarriedOver : earlier.value_or(0);
    State.CarriedIn = FiledCarriedIn ? FiledCarriedIn : FiledCarriedOver ? std::optional(State.LastCarried) : earlier;
    State.FiledCarriedForward = FiledCarriedForward;
    State.FiledRefund = FiledRefund;
    State.FiledDeductionUnknown = FiledDeductionUnknown;
    if (p.SZGYUJT && FiledUnpaid) {
        State.Unpaid = *FiledUnpaid;
    } else if (p.SZGYUJT) {
        QString error;
        if (!CollectUnpaidSupplierInvoices(p, m_db, State.Unpaid, &error)) {
            ErrorText = error;
            return TListRunOutcome::Failed;
        }
    }
    // The sums start from zero because State was replaced at the start of the run.
    for (const TUnpaidInvoice &u : std::as_const(State.Unpaid)) {
        State.UnpaidNet += u.NETTO;
        State.UnpaidVat += u.AFAOSSZEG;
        State.UnpaidGross += u.BRUTTO;
    }

    // SetTitle overwrites the title entry in the printer's header values, so this copy lets each
    // pass begin with the original title instead of the last one set by the pass before.
    const QStringList headerValues = Printer.HeaderValues;
    TVatListPages sink;
    sink.PrintBand = [this](const QStringList &band) {
        Printer.DetailBand = band;
        Printer.DetailValues.clear();
        Printer.PrintDetail();
    };
    // This callback refers to the local page printer, while Body is a member and outlives Run.
    // After Run returns, Body may be read for its figures, but no further Pass may be started on
    // it.
    sink.NewPage = [&pages] { pages.NewPage(false); };
    sink.Position = [this] { return Printer.PagePosition(); };
    sink.SetTitle = [this](const QString &title) {
        for (QString &v : Printer.HeaderValues)
            if (v.startsWith(QStringLiteral("#CIM#="))) v = QStringLiteral("#CIM#=") + title;
    };
    Body = std::make_unique<TVatListBody>(p, Definition, sink, State);
    Body->GraphicMode = Printer.GraphicMode;
    Body->Cancelled = [this] { return m_stop(); };
    Body->Settle = [this](TVatSettlementAmounts &amounts) { return Settle ? Settle(amounts, State) : true; };

    // The page counter and the counting flag must be set before StartPage, because the first page
    // is opened there and not by the body. EndPage closes the last page even when the body was
    // stopped.
    auto pass = [&](bool countOnly) {
        Printer.Document.Clear();
        Printer.HeaderValues = headerValues;
        pages.State.page = 1;
        pages.State.countOnly = countOnly;
        pages.StartPage(false);
        const bool done = Body->Pass(Rows, countOnly);
        Printer.EndPage();
        return done;
    };
    // The printing is a phase of its own: each pass asks once for each line it takes and once
    // for each line it prints.
    m_stop.BeginPhase(4 * qint64(Rows.size()));
    // The phase length is two passes times two questions per line, so 250 lines give 1000 steps.
    if (!pass(true)) {
        Printer.Document.Clear();
        return TListRunOutcome::Cancelled;
    }
    // The total has to be stored between the passes, since the second pass sets the page counter
    // back to 1.
    pages.State.total = pages.State.page;
    Unplaced = Body->Unplaced;
    if (!Unplaced.isEmpty()) {
        const QString warning = VatUnplacedWarning(Unplaced);
        if (!WarnUnplaced || !WarnUnplaced(warning)) {
            Printer.Document.Clear();
            ErrorText = warning;
            return TListRunOutcome::Cancelled;
        }
    }
    // An Esc of the last moments stops the run too.
    if (!pass(false) || m_stop.AskNow()) {
        Printer.Document.Clear();
        return TListRunOutcome::Cancelled;
    }
    Pages = Printer.Document.PageCount();
    return TListRunOutcome::Printed;
}

} // namespace reports
