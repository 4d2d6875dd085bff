#include "reports/listrun.h"

#include "reports/listkinds.h"
#include "reports/analytics.h"
#include "reports/analyticsbody.h"
#include "reports/ledgercollection.h"
#include "reports/resultcollector.h"
#include "reports/cashlists.h"
#include "reports/trialbalance.h"
#include "data/balances.h"
#include "data/evadatok.h"
#include "data/storage/query.h"
#include "printing/matrixprinter.h"
#include "shell/appcontext.h"
#include "shell/progress.h"
#include "shell/settings.h"

#include <QDir>
#include <QThreadPool>

#include <limits>

namespace reports {

namespace {

TListaOszlop column(const char *field, const char *caption, int width, quint8 align = TListaOszlop::AlignLeft)
{
    TListaOszlop c;
    c.FieldName = QString::fromLatin1(field);
    c.Caption = QString::fromUtf8(caption);
    c.Width = width;
    c.Align = align;
    return c;
}

} // namespace

QString NoRowsText()
{
    return QStringLiteral("Nincs megjeleníthető adat: a megadott szűrési feltételeknek egyetlen tétel sem felel meg.");
}

void EndNoRowsPage(TListPrinter &printer)
{
    printer.YPos += 60;
    printer.PageLines << QStringLiteral("setfont=Times New Roman;10;Bold")
                      << QStringLiteral("text=40;%1;Left;%2").arg(printer.YPos).arg(NoRowsText());
    printer.EndPage();
}

TListaFormatum DefaultListFormat(int kind)
{
    TListaFormatum f;
    const quint8 right = TListaOszlop::AlignRight;
    switch (kind) {
    case KindPartners:
        f.Columns = {column("PARTNER", "Partnerkód", 20), column("TELEPHELY", "TH", 8, right),
                     column("NEV", "Név", 55), column("SZEKIRSZ", "Ir.szám", 13),
                     column("SZEKVAROS", "Város", 30), column("SZEKCIM", "Cím", 40),
                     column("ADOSZAM", "Adószám", 25)};
        f.Orientation = 1;
        break;
    case KindVoucherRegister:
        f.Columns = {column("NAPLOJEL", "Napló", 11), column("BIZONYSZAM", "Bizonylatszám", 24),
                     column("BIZONYKELT", "Kelte", 22), column("TELJESKELT", "Teljesítés", 22),
                     column("NEV", "Partner", 50), column("S_AFANETTO", "Nettó", 26, right),
                     column("S_AFAOSSZEG", "ÁFA", 24, right), column("S_AFABRUTTO", "Bruttó", 26, right),
                     column("STORNOSZOVEG", "Stornó", 12), column("AUTOMATA2", "Aut.", 6)};
        f.Orientation = 1;
        break;
    case KindLedgerCard: case KindJournal: case KindCostBearerAnalytics:
        f = LedgerDefaultFormat(kind);
        break;
    default:
        break;
    }
    return f;
}

TListRun::TListRun(TListaData &data, mvdata::CompanyDatabase &db) : m_data(data), m_db(db)
{
    FillCommonListLanguages(Common);
    Printer.CommonLanguages = &Common;
}

void ApplyListSetup(TListPrinter &printer, THeaderContext &header, int listKind, const TSetupData &setup)
{
    printer.SetMatrixScriptLevel(0);
    printer.SetGraphicMode(!setup.Karakteres);
    printer.Document.DeviceContextPrinting = setup.AltalanosNyomtatas;
    if (setup.Karakteres) {
        unsigned &rules = printer.Document.MatrixRules;
        if (listKind == KindTrialBalance) rules &= ~unsigned(mrDENC);
        if (listKind == KindPartnerAnalytics || listKind == KindSubcontractorAnalytics)
            rules = (rules & ~unsigned(mrFS14DH | mrSL)) | mrNoDoubleWidth | mrNoDoubleHeight;
    }
    printer.SetPrinter(setup.Printer, setup.LeftMargin, setup.TopMargin, setup.RightMargin, setup.BottomMargin);
    printer.Document.MatrixCodePage = MatrixCodePageOfSetting(setup.Kodtabla);
    // The setting's "other" choices all mean the fixed list date (today while none is set).
    header.Datumozo = setup.Datumozo == 0 || setup.Datumozo == 1 ? setup.Datumozo : 2;
    header.ListaDatum = setup.ListaDatum.isValid() ? setup.ListaDatum : QDate::currentDate();
    header.GraphicMode = !setup.Karakteres;
}

void TListRun::ApplySetup(const TSetupData &setup) { ApplyListSetup(Printer, Header, m_data.ListKind, setup); }

TListProgressScope::TListProgressScope(bool show) : m_shown(show)
{
    if (!m_shown) return;
    ProgressCancelFlag() = false;
    ShowProgress(QStringLiteral("Lista készítése folyamatban.\n\rSzíves türelmét kérjük."), QStringLiteral("Folyamat"),
                 ProgressOptions{.showBar = true});
}

TListProgressScope::~TListProgressScope()
{
    if (m_shown) CloseProgress();
}

void TListRunStop::Reset()
{
    m_stopped = false;
    m_steps = m_done = 0;
    m_sinceLook.invalidate();
}

void TListRunStop::BeginPhase(qint64 steps)
{
    m_steps = std::max<qint64>(steps, 0);
    m_done = 0;
    if (!m_progressShown) return;
    if (TProgressForm *p = ProgressForm()) {
        p->ProgressBar.setMaximum(m_steps > 0 ? int(std::min<qint64>(m_steps, std::numeric_limits<int>::max())) : 100);
        p->ProgressBar.setPosition(0);
    }
}

bool TListRunStop::operator()()
{
    ++m_done;
    if (m_stopped) return true;
    if (m_ask) m_stopped = m_ask();
    if (!m_progressShown || (m_sinceLook.isValid() && m_sinceLook.elapsed() < LookEveryMs)) return m_stopped;
    return look();
}

bool TListRunStop::AskNow()
{
    if (m_stopped) return true;
    if (m_ask) m_stopped = m_ask();
    return m_progressShown ? look() : m_stopped;
}

bool TListRunStop::look()
{
    m_sinceLook.start();
    if (TProgressForm *p = ProgressForm()) {
        TProgressBarState &bar = p->ProgressBar;
        // A phase of unknown length moves the bar on at every look and starts it again before
        // it is full, as the please-wait window's bar does: it shows the run works, never that
        // it is done.
        if (m_steps > 0) bar.setPosition(int(std::min<qint64>(m_done, bar.maximum())));
        else bar.setPosition((bar.position() + 5) % bar.maximum());
    }
    // The run's own question decides when it has one; the window's events run only without it.
    if (!m_ask && !m_stopped) m_stopped = ProgressCancelled();
    return m_stopped;
}

qint64 TListRun::printingSteps(const TTolvarMemoryDataTable *rows) const
{
    // The ledger lists print once, the others count their pages in a first pass.
    const qint64 passes = IsLedgerListKind(m_data.ListKind) ? 1 : 2;
    if (rows) return passes * rows->RowCountWithin();
    qint64 records = Result.ListaQ ? Result.ListaQ->recordCount() : 0;
    if (Result.Lista2Q) records += Result.Lista2Q->recordCount();
    return passes * records;
}

void TListRun::printNoRowsPage()
{
    Printer.Document.Clear();
    TListBodyPrinter page(m_data, Printer, Result, Common);
    page.State.page = 1;
    page.State.total = 1;
    Printer.Query = nullptr;
    Printer.MemoryTable = nullptr;
    page.StartPage(false);
    EndNoRowsPage(Printer);
    Pages = 1;
}

TListRunOutcome TListRun::Run()
{
    ErrorMessageNo = 0;
    try {
        return run();
    } catch (const ListPrinterError &e) {
        Printer.Document.Clear();
        Pages = 0;
        ErrorMessageNo = 7001;
        ErrorText = e.text();
        return TListRunOutcome::Failed;
    }
}

QString UnfilledVariablesText(const TListRun &run)
{
    const QStringList &names = run.Printer.UnresolvedVariables;
    if (names.isEmpty()) return QString();
    // A few names say what to look for in the template; hundreds would only fill the screen.
    constexpr int shown = 10;
    QString text = u'#' + names.mid(0, shown).join(QStringLiteral("#, #")) + u'#';
    if (names.size() > shown) text += QStringLiteral(" (és további %1)").arg(names.size() - shown);
    return text;
}

TListRunOutcome TListRun::run()
{
    ErrorText.clear();
    Pages = 0;
    m_stop.Reset();
    Printer.Document.Clear();
    const int kind = m_data.ListKind;
    const TListKindInfo &info = ListKindInfo(kind);
    if (info.Template.isEmpty() || (!HasListQuery(kind) && !CollectedTable)) {
        ErrorText = QStringLiteral("Ez a lista itt nem készíthető el.");
        return TListRunOutcome::Failed;
    }

    TListProgressScope progress(ShowProgressWindow);
    // The queries and the collection: how long they take is not known beforehand.
    m_stop.BeginPhase(0);

    // The ledger lists read their rows forward while they collect; the others open their
    // result sets here.
    if (IsLedgerListKind(kind)) Result.sql = BuildListQueries(m_data);
    else if (!CollectedTable && !Result.ListaQ && !RunListQuery(m_data, m_db, Result, [this] { return m_stop(); })) {
        if (Result.stopped) return TListRunOutcome::Cancelled;
        ErrorText = Result.error;
        return TListRunOutcome::Failed;
    }

    // The list-format kinds take their page from the column layout, the others keep the one
    // their query chose.
    TListaFormatum *format = nullptr;
    if (HasColumnDesigner(kind)) {
        if (m_data.ListFormat.Columns.isEmpty())
            m_data.ListFormat = kind == KindPartnerAnalytics || kind == KindSubcontractorAnalytics
                                    ? AnalyticsDefaultFormat(kind, m_data.VSZAnalitika.TIPUS)
                                    : DefaultListFormat(kind);
        format = &m_data.ListFormat;
        m_data.PageLayout = format->Orientation == 1 ? plA4L : plA4;
    }
    const QString folder = ListFolder.isEmpty() ? DataRootPath() + QStringLiteral("Listak") : ListFolder;
    const QString path = QDir(folder).filePath(info.Template);
    if (!Printer.LoadTemplateFromFile(path, format)) {
        ErrorText = QStringLiteral("A lista mintája (%1) nem olvasható: %2").arg(info.Template, Printer.ErrorText);
        return TListRunOutcome::Failed;
    }
    if (!format) Printer.Document.PageLayout = m_data.PageLayout == 4 ? plA4L : plA4;
    Printer.Document.SetDocumentName(info.ShortTitle);

    // The trial balance's own texts, in the heading language chosen for it.
    TListLanguages kindTexts;
    struct KindTextsScope {
        TListRun &run;
        bool headerTexts = false;
        ~KindTextsScope()
        {
            run.Printer.Languages = nullptr;
            if (headerTexts) run.Header.ListText = nullptr;
        }
    } kindTextsScope{*this};
    if (kind == KindTrialBalance) {
        PrepareTrialBalanceTexts(m_data.FokonyviKivonat, kindTexts);
        Printer.Languages = &kindTexts;
        if (!Header.ListText) {
            Header.ListText = [&kindTexts](const QString &code) { return kindTexts.Translate(code); };
            kindTextsScope.headerTexts = true;
        }
    }
    // Both analytics name the analysed account (number and name) in their header.
    if (kind == KindPartnerAnalytics || kind == KindSubcontractorAnalytics)
        FillAnalyticsHeader(Header, m_data.VSZAnalitika, m_db);
    if (!Header.Now.isValid()) Header.Now = QDateTime::currentDateTime();
    const THeaderVariables header = FillHeaderVariables(m_data, Header);
    Printer.HeaderValues = header.HeaderValues;
    Printer.SectionSwitches = header.SectionSwitches;

    std::unique_ptr<TTolvarMemoryDataTable> table;
    // Freeing a long list's collected table (millions of values) takes most of a second: it is
    // freed on a pool thread, so neither a stopped run nor the preview of a finished one waits.
    struct FreeTableAside {
        std::unique_ptr<TTolvarMemoryDataTable> &table;
        TListPrinter &printer;
        ~FreeTableAside()
        {
            if (!table) return;
            if (printer.MemoryTable == table.get()) printer.MemoryTable = nullptr;
            QThreadPool::globalInstance()->start([collected = table.release()] { delete collected; });
        }
    } freeTableAside{table, Printer};
    if (kind == KindVoucherRegister) table = CollectVoucherList(m_data, Result, m_db, [this] { return m_stop(); });
    // The analytics in aging mode collects again for each overdue group while it prints.
    else if (kind == KindPartnerAnalytics && !m_data.VSZAnalitika.MORATORIUMOS)
        table = CollectCustomerSupplierAnalytics(m_data, Result, m_db, 0, [this] { return m_stop(); });
    else if (kind == KindSubcontractorAnalytics)
        table = CollectSubcontractorAnalytics(m_data, Result, m_db, [this] { return m_stop(); });
    else if (kind == KindCashList) table = CollectCashList(m_data, Result, m_db, [this] { return m_stop(); });
    else if (kind == KindCashReport) table = CollectCashReport(m_data, Result, m_db, [this] { return m_stop(); });
    if (IsLedgerListKind(kind)) {
        table = CollectLedgerList(m_data, Result.sql.Main, m_db, [this] { return m_stop(); }, &ErrorText);
        if (!table && !m_stop.Stopped()) return TListRunOutcome::Failed;
    }
    if (m_stop.Stopped()) return TListRunOutcome::Cancelled;
    TTolvarMemoryDataTable *rows = table ? table.get() : CollectedTable;

    // The data check: a list that would print nothing prints its header and says so.
    bool hasRows = true;
    if (rows) hasRows = (kind == KindPartnerAnalytics ? rows->DisplayableCount : rows->RowCount()) > 0;
    else if (kind == KindBankVouchers && Result.Lista2Q)
        hasRows = BankListHasContent(m_data.BankLista, *Result.ListaQ, *Result.Lista2Q);
    else hasRows = Result.ListaQ->recordCount() > 0;
    if (!hasRows) {
        printNoRowsPage();
        return TListRunOutcome::NoRows;
    }

    // The trial balance reads the posting lines once into the account totals (its bar moves
    // through the reading).
    TGyujtoHalmozo accounts;
    if (kind == KindTrialBalance) {
        bool stopped = false;
        if (!CollectTrialBalance(m_data.FokonyviKivonat, accounts, stopped) || stopped) {
            if (stopped || m_stop.AskNow()) return TListRunOutcome::Cancelled;
            ErrorText = QStringLiteral("A könyvelési tételek nem olvashatók.");
            return TListRunOutcome::Failed;
        }
    }
    // The printing is a phase of its own: the bar fills again while the pages are made.
    m_stop.BeginPhase(printingSteps(rows));

    TEvAdatok rules;
    TListBodyPrinter body(m_data, Printer, Result, Common);
    body.Accumulator = &accounts;
    body.Cancelled = [this] { return m_stop(); };
    body.MemoryTable = rows;
    if (kind == KindPartnerAnalytics)
        body.CollectAnalytics = [this](int pass) {
            return CollectCustomerSupplierAnalytics(m_data, Result, m_db, pass, [this] { return m_stop(); });
        };
    if (VatRowText) {
        body.VatRowText = VatRowText;
    } else if (kind == KindVatRows) {
        TAFASorokRec rows;
        rules.LoadVatRows(m_data.AFATipus.EV, m_data.AFATipus.AFA2004 != 0, rows);
        body.VatRowText = [&rules](int, const QString &row) {
            QString text;
            rules.GetVatRowText(0, row, text);
            return text;
        };
    }
    if (IsLedgerListKind(kind)) {
        // The ledger lists break their pages on the line positions alone, never on the page
        // total nor by stepping back a record, so they are printed once: the page texts carry
        // a stand-in for the total, replaced when the last page is known.
        const int standIn = std::numeric_limits<int>::min();
        body.State = TPageState();
        body.State.total = standIn;
        Printer.BeginDeferred(QString::number(standIn));
        Pages = body.PrintListBody(false, true);
        Printer.ReplaceDeferred(QString::number(Pages));
    } else {
        Pages = body.Run();
    }
    // An Esc of the last moments stops the run too: the pages are not handed over.
    if (m_stop.AskNow()) {
        Printer.Document.Clear();
        Pages = 0;
        return TListRunOutcome::Cancelled;
    }
    if (Pages == 0) {
        printNoRowsPage();
        return TListRunOutcome::NoRows;
    }
    return TListRunOutcome::Printed;
}

TPrintOutcome WriteListPdf(const TListRun &run, const QString &fileName, QString *error)
{
    if (run.Printer.Document.PageCount() == 0) return TPrintOutcome::NothingToPrint;
    return WriteDocumentPdf(run.Printer.Document, fileName, error);
}

} // namespace reports
