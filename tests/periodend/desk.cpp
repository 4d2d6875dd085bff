// A desk of its own for the two-desk tests: a second program on the same company, run by the
// user "MASIK" with full rights. It follows commands read line by line from stdin and answers
// each on stdout. A period-end run is done in two steps, as a user at a desk does it: its
// question (what the run decides from is read, the user asked) and its store, so a test can
// bring two desks past their question before either stores.
//   confirm <code> <year> <month from> <month to> [yes]
//              a transfer's questions (2908 answered No, or Yes with "yes"): "CONFIRMED" or
//              "DECLINED"
//   perform    the confirmed transfer: "STORED <number>" or "NOTSTORED"
//   vat ask <from> <to> <submitted>
//              the final VAT list of the period (dates yyyy-MM-dd): the final list standing is
//              read (and its replacement answered Yes), the list run: "ASKED <submission day of
//              the final list standing, or ->"
//   vat store  "REGISTERED", "FINALEXISTS <submission day of the list standing now>" (asked
//              again) or "FAILED <outcome> <why>"
//   vat again  answered Yes when asked again: the finish over the list standing now, as above
//   eu ask <from> <to>
//              the sales listing of the period built and its register row read: "ASKED <file of
//              the listing standing, or ->"
//   eu store   "SAVED" or "REFUSED <why>"
//   exchange <from> <to>
//              realised exchange differences, journal VE, gain 976, loss 876; whenever message
//              1864 is asked the desk says "ASKED 1864" and waits for "answer <button>"; then
//              "STORED <number>", "NOTHING", "DECLINED" or "REFUSED"
//   yearend ask <base number>
//              the result closing of 2025 into journal Z: "ASKED" or "REFUSED <why>"
//   yearend store
//              "CLOSED <numbers>", "NOTHING", "REFUSED <message> <detail>" or "FAILED <why>"
//   months ask <year>
//              the month locks of the year read as a user sees them: "ASKED <flags>" (X closed,
//              . open, January first)
//   months store <flags>
//              "LOCKED <vouchers changed>", "CHANGED <months changed since>" or "FAILED <why>"
//   apportion ask <from> <to> / retail ask <from> <to>
//              the VAT apportionment (911 taxable, 912 exempt, 4661 cost VAT, 4662 investment
//              VAT, 8691 expense, 1291 stock) or the retail average VAT of the period, journal
//              VE, read and computed: "ASKED" or "REFUSED <message> <detail>"
//   apportion store / retail store
//              "POSTED", "CHANGED <vouchers changed since the reading>" or
//              "REFUSED <message> <detail>"
//   release ask <from> <to>
//              the register row of the VAT list period read as the register shows it: "ASKED
//              <its submission day, or ->"
//   release store
//              that row released: "RELEASED", "CHANGED <why>", "COVERED <why>" or
//              "FAILED <outcome> <why>"
//   storno ask <year> <journal> <number>
//              the voucher's reversal mark as the browser shows it: "ASKED <0|1>"
//   storno store
//              the mark toggled from the one seen: "DONE <0|1>" or "REFUSED <message> <detail>"
//   company ask
//              the company data read as its dialog reads them: "ASKED <name>"
//   company store <name>
//              saved with the new name: "SAVED", "CHANGED <keys>" or "FAILED <why>"
//   definition ask <code>
//              the transfer definition of the code as its editor shows it: "ASKED <its text, or ->"
//   definition store <text>
//              stored with that text (a new one: one line 52 to 582 through 389): "STORED" or
//              "REFUSED <message> <its text>"
//   definition delete
//              deleted: "DELETED" or "REFUSED <message> <its text>"
//   delete <year> <journal> <number>
//              a voucher deleted: "DELETED" or "NOTDELETED"
//   reprice <year> <journal> <number> <forints>
//              every posting line of a voucher booked at a new forint amount: "REPRICED" or
//              "NOTREPRICED"
//              (both answer Yes when the voucher's period has a filed final VAT return)
//   remove <register> <column>=<text> ...
//              a delete as the register's list makes it: the list (partner or site, account,
//              journal, vattype, rate, event, bearer, country, note, payment; the rate list of the currency the first text names)
//              opened, the row whose columns (0-based) show those texts made current, F8's run;
//              currency <code> the currency list opened on the code; voucher <year> <journal>
//              <number> the browser's delete of the voucher (physical deletes on). Its question
//              is held ("ASKED <number>", then "answer <button>"); then "TOLD <number> <text>"
//              with the last message after the question, or "TOLD -" when none
//   stand <pick|edit|view> <register> <column>=<text> ...
//              the register's list (as remove opens it; partners and accounts as their pickers
//              for pick) opened and the row whose columns show those texts made current, the list
//              kept open: "STANDING" or "NOTFOUND"; stand pick currency <code>: the currency
//              picker opened on the code
//   act        on the standing list, Enter (pick), F4 (edit) or F10 (view): "PICKED <texts>" or
//              "OPENED <texts>" with what the table then stands on, shown as the list shows those
//              columns (a dialog opened is closed unstored), else "TOLD <number> <text>" with the
//              last message, or "NOTHING"
//   dedupe     the removal of duplicate partners; its question (9993) is held ("ASKED 9993", then
//              "answer <button>"); then "TOLD <number> <text> | <number> <text> ..." with every
//              message after the question (a plain message box numbered 0), or "TOLD -"
//   messages   the numbers of the messages shown so far: "MESSAGES <n> <n> ..."
//   texts      their texts, one line: "TEXTS <text> | <text> ..."
//   forget     the messages shown so far forgotten: "FORGOTTEN"
//   quit
// Arguments: <data root> <company folder>. Prints "OPEN" or "FAILED" first.
#include "../support/commandloop.h"
#include "../support/interposedinteraction.h"
#include "../support/secondsession.h"
#include "costtransfer.h"
#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "periodend/eulistingrun.h"
#include "periodend/exchangedifference.h"
#include "periodend/periodlock.h"
#include "periodend/retailvatrun.h"
#include "periodend/transferdefs.h"
#include "periodend/transferrun.h"
#include "periodend/vatapportionmentrun.h"
#include "periodend/vatreturns.h"
#include "periodend/yearend.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/vatlistrun.h"
#include "shell/appcontext.h"
#include "masterdata/afatipus.h"
#include "masterdata/devizaform.h"
#include "masterdata/fizetesmod.h"
#include "masterdata/gazdesemenyform.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/megjegyzes.h"
#include "masterdata/naplo.h"
#include "masterdata/orszag.h"
#include "masterdata/partnerform.h"
#include "masterdata/szamlatukor.h"
#include "vouchers/browserlogic.h"
#include "vouchers/voucheroperationslogic.h"

#include <QApplication>
#include <QSet>
#include <QTimer>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace periodend;

namespace {

// The desk's user at a question the test holds: the question is told ("ASKED <number>") and
// the desk waits for the test's "answer <button>" before it goes on. Other messages get the
// scripted default answer; all are recorded.
class HeldQuestions final : public InterposedInteraction {
public:
    HeldQuestions(mv::ScriptedInteraction &inner, QTextStream &out) : InterposedInteraction(inner), m_inner(inner), m_out(out) {}
    QSet<int> held;

    int showMessage(const mv::MessageRequest &request) override
    {
        if (!held.contains(request.number)) return InterposedInteraction::showMessage(request);
        m_inner.messages << request;
        m_out << "ASKED " << request.number << '\n' << Qt::flush;
        char line[128];
        while (std::fgets(line, sizeof line, stdin)) {
            const QStringList cmd = QString::fromLocal8Bit(line).trimmed().split(u' ', Qt::SkipEmptyParts);
            if (cmd.size() == 2 && cmd[0] == u"answer") return cmd[1].toInt();
            m_out << "UNKNOWN\n" << Qt::flush;
        }
        return mv::mrCancel;   // the test went away: nothing is confirmed
    }

private:
    mv::ScriptedInteraction &m_inner;   // where a held question is recorded
    QTextStream &m_out;
};

QDate day(const QString &text) { return QDate::fromString(text, Qt::ISODate); }
QString dayText(const QDate &d) { return d.toString(Qt::ISODate); }
QString oneLine(QString text) { return text.replace(u'\n', u' ').replace(u'\r', u' '); }

// The VAT list of a period between its question and its store.
struct VatDesk {
    TListaData data;
    std::unique_ptr<reports::TVatListRun> run;
    std::optional<TKeszAFAListaRecord> asked;   // the final list standing at the question
};

// The sales listing of a period between its question and its store.
struct EuDesk {
    TListaData data;
    TEuListing listing;
    TEuReturnMark asked;
};

TYearEndParams closingParams(const QString &base)
{
    TYearEndParams p;
    p.Year = 2025;
    p.PerformanceFrom = QDate(2025, 1, 1);
    p.PerformanceTo = QDate(2025, 12, 31);
    p.Journal = QStringLiteral("Z");
    p.BaseNumber = base;
    p.VoucherDate = QDate(2025, 12, 31);
    return p;
}

// What a special VAT run's write came to.
QString specialOutcome(const TSpecialVatRunOutcome &run)
{
    if (run.Posted) return QStringLiteral("POSTED");
    if (!run.Changed.isEmpty()) return QStringLiteral("CHANGED ") + run.Changed.join(u',');
    return QStringLiteral("REFUSED %1 %2").arg(run.Message).arg(oneLine(run.Detail));
}

// A special VAT run read and computed, its write left in `store`; the answer to the question
// step.
template <class Run>
QString holdSpecialRun(std::shared_ptr<Run> run, void (*write)(Run &), std::function<QString()> &store)
{
    store = {};
    if (!run->ReadyToStore) return specialOutcome(*run);
    store = [run, write] {
        write(*run);
        return specialOutcome(*run);
    };
    return QStringLiteral("ASKED");
}
QString holdSpecialRun(const TApportionRequest &request, std::function<QString()> &store)
{
    return holdSpecialRun(std::make_shared<TApportionRunResult>(PrepareApportionment(request)), &StoreApportionment, store);
}
QString holdSpecialRun(const TRetailVatRequest &request, std::function<QString()> &store)
{
    return holdSpecialRun(std::make_shared<TRetailVatRunResult>(PrepareRetailVat(request)), &StoreRetailVat, store);
}

TApportionRequest apportionRequest(const QDate &from, const QDate &to)
{
    TApportionRequest r;
    r.From = from;
    r.To = to;
    TApportionSettings &s = r.Settings;
    s.TaxableAccounts = QStringLiteral("911");
    s.ExemptAccounts = QStringLiteral("912");
    s.CostVatAccount = QStringLiteral("4661");
    s.InvestmentVatAccount = QStringLiteral("4662");
    s.ExpenseAccount = QStringLiteral("8691");
    s.StockAccount = QStringLiteral("1291");
    s.Journal = QStringLiteral("VE");
    s.Prefix = QStringLiteral("AFAAR_");
    return r;
}

TRetailVatRequest retailRequest(const QDate &from, const QDate &to)
{
    TRetailVatRequest r;
    r.From = from;
    r.To = to;
    r.Settings.Journal = QStringLiteral("VE");
    r.Settings.Coefficient = Money::fromInt(1);
    return r;
}

QString finishText(TVatListFinish f, const std::optional<TKeszAFAListaRecord> &standing, const QString &error)
{
    if (f == TVatListFinish::Registered) return QStringLiteral("REGISTERED");
    if (f == TVatListFinish::FinalExists && standing)
        return QStringLiteral("FINALEXISTS ") + dayText(standing->BENYUJTDAT);
    return QStringLiteral("FAILED %1 %2").arg(int(f)).arg(oneLine(error));
}

// The list of a register the delete rows name, opened for maintenance on the company's 2025.
std::unique_ptr<TRegisterListForm> registerList(const QString &name, const QString &firstText)
{
    if (name == u"partner" || name == u"site") return std::make_unique<TPartnerFM>(nullptr, nullptr, 0, true, true);
    if (name == u"account") return std::make_unique<TSzamlaTukorFM>(2025, true);
    if (name == u"journal") return std::make_unique<TNaplokFM>(true, 2025);
    if (name == u"vattype") return std::make_unique<TAFATipusFM>(true, false, 2025);
    if (name == u"rate") return std::make_unique<TDevizaDetailFM>(firstText);
    if (name == u"event") return std::make_unique<TGazdEsemenyFM>(true, QString());
    if (name == u"bearer") return std::make_unique<TKtsgViseloFM>(true);
    if (name == u"country") return std::make_unique<TOrszagKodFM>(true);
    if (name == u"note") return std::make_unique<TMegjegyzesekFM>(true);
    if (name == u"payment") return std::make_unique<TFizetesModFM>(true);
    return {};
}

// The "<column>=<text>" matchers of a row.
using Matchers = QList<std::pair<int, QString>>;
Matchers matchersOf(const QStringList &texts)
{
    Matchers wanted;
    for (const QString &m : texts) wanted.append({m.section(u'=', 0, 0).toInt(), m.section(u'=', 1)});
    return wanted;
}

// Makes the row of the list whose columns show the texts current; false when none does.
bool standOnShownRow(TRegisterListForm &list, const Matchers &wanted)
{
    list.show();
    for (int row = 0; row < list.rowCount(); ++row) {
        if (!std::all_of(wanted.begin(), wanted.end(), [&](const auto &w) { return list.cellText(row, w.first).trimmed() == w.second; }))
            continue;
        list.selectRow(row);
        return true;
    }
    return false;
}

// F8 on the row of a register's list whose columns show the texts ("<column>=<text>"); false
// when the list or the row is not there.
bool removeShownRow(const QString &name, const QStringList &matchers)
{
    const Matchers wanted = matchersOf(matchers);
    const std::unique_ptr<TRegisterListForm> list = registerList(name, wanted.value(0).second);
    if (!list || !standOnShownRow(*list, wanted)) return false;
    list->DeleteRecord();
    return true;
}

// A list standing on a row for a pick, an edit or a view asked later; the currency picker is a
// list of its own (a line a currency, picked by its code).
struct StandingList {
    std::unique_ptr<TRegisterListForm> list;
    QString action;
    Matchers wanted;
    std::unique_ptr<TDevizaFM> currencies;
};

// What the table of the list stands on, shown as the list shows the matched columns.
QString tableShows(TRegisterListForm &list, const Matchers &wanted)
{
    QStringList texts;
    for (const auto &w : wanted) {
        const reg::TColumn &column = list.model()->columns().value(w.first);
        const QVariant v = list.table().value(column.field);
        texts << (column.format ? column.format(v) : v.toString()).trimmed();
    }
    return texts.join(u' ');
}

// Enter, F4 or F10 on the standing list; a dialog the action opens is closed unstored once the
// table's row is noted.
QString actOn(StandingList &standing, mv::ScriptedInteraction &seam)
{
    seam.clear();
    if (standing.currencies) {
        standing.currencies->Select();
        if (standing.currencies->result() == QDialog::Accepted) return QStringLiteral("PICKED ") + standing.currencies->currentCode();
        if (seam.messages.isEmpty()) return QStringLiteral("NOTHING");
        return QStringLiteral("TOLD %1 %2").arg(seam.messages.last().number).arg(oneLine(seam.messages.last().text));
    }
    TRegisterListForm &list = *standing.list;
    if (standing.action == u"pick") {
        list.Select();
        if (list.result() == QDialog::Accepted) return QStringLiteral("PICKED ") + tableShows(list, standing.wanted);
    } else {
        QString opened;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (!dialog || dialog == &list || !opened.isNull()) return;
            opened = tableShows(list, standing.wanted);
            dialog->reject();
        });
        watch.start();
        if (standing.action == u"edit") list.EditRecord();
        else list.ViewRecord();
        watch.stop();
        if (!opened.isNull()) return QStringLiteral("OPENED ") + opened;
    }
    if (seam.messages.isEmpty()) return QStringLiteral("NOTHING");
    return QStringLiteral("TOLD %1 %2").arg(seam.messages.last().number).arg(oneLine(seam.messages.last().text));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 3) return 2;
    mv::ScriptedInteraction seam;
    HeldQuestions questions(seam, out);
    SecondSession session(argv[1]);
    UserRightsLevel() = 2;   // may close periods and lock months
    if (!session.open(argv[2], out)) return 1;
    mvdata::CompanyDatabase &db = session.gear.database();
    TTransferParams transfer;
    VatDesk vat;
    EuDesk eu;
    TYearEndParams closing;
    std::optional<std::array<bool, 12>> shownMonths;
    int monthsYear = 0;
    std::function<QString()> special;   // a special VAT run's write, after its question
    std::optional<TKeszAFAListaRecord> releasing;   // the register row a release was asked on
    struct { int year = 0; QString journal, number; bool storno = false; } reversal;
    std::unique_ptr<TCegAdatok> company;
    StandingList standing;   // a list standing on a row for "act"
    struct { QString code; QStringList seen; } definition;   // the transfer definition asked on
    const auto locateVoucher = [&](int year, const QString &journal, const QString &number) {
        session.gear.DB_BizFej.refresh();
        return session.gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {year, journal, number});
    };

    runCommandLoop(out, seam, [&](const QStringList &cmd) {
        const QString what = cmd[0];
        const QString step = cmd.size() > 1 ? cmd[1] : QString();
        if (what == u"confirm" && (cmd.size() == 5 || cmd.size() == 6)) {
            transfer = TTransferParams();
            transfer.Code = cmd[1];
            transfer.FilterYear = cmd[2].toInt();
            transfer.MonthFrom = cmd[3].toInt();
            transfer.MonthTo = cmd[4].toInt();
            transfer.PerformanceFrom = TransferMonthStart(transfer.FilterYear, transfer.MonthFrom);
            transfer.PerformanceTo = TransferMonthEnd(transfer.FilterYear, transfer.MonthTo);
            transfer.VoucherDate = transfer.PerformanceTo;
            transfer.Journal = QStringLiteral("VE");
            transfer.Print = false;
            TNaploRecord journal;
            ReadJournalRecord(transfer.VoucherDate.year(), transfer.Journal, journal);
            seam.messageAnswers.enqueue(cmd.size() == 6 && cmd[5] == u"yes" ? mv::mrYes : mv::mrNo);
            const bool go = ConfirmTransfer(transfer, journal);
            seam.messageAnswers.clear();
            out << (go ? "CONFIRMED\n" : "DECLINED\n") << Qt::flush;
        } else if (what == u"perform") {
            seam.messageAnswers.enqueue(mv::mrNo);
            const TTransferResult r = PerformTransfer(transfer);
            seam.messageAnswers.clear();
            if (r.Outcome == TTransferOutcome::Stored) out << "STORED " << r.Number << '\n' << Qt::flush;
            else out << "NOTSTORED\n" << Qt::flush;
        } else if (what == u"vat" && step == u"ask" && cmd.size() == 5) {
            vat = VatDesk();
            vat.data.ListKind = reports::KindVatList;
            TAFAListaParameter &p = vat.data.AFALista;
            p.EV = day(cmd[2]).year();
            p.EU2004 = true;
            p.ISZAKTIP = 0;
            p.ISZAK_TOL = p.SZGY_TOL = day(cmd[2]);
            p.ISZAK_IG = p.SZGY_IG = day(cmd[3]);
            p.BEVTIP = 1;
            p.BENYUJTDAT = day(cmd[4]);
            // A final list standing is asked about (7042) and answered Yes: it is to be replaced.
            vat.asked = FinalVatListOfPeriod(db, p.ISZAK_TOL, p.ISZAK_IG);
            vat.run = std::make_unique<reports::TVatListRun>(vat.data, db);
            vat.run->ShowProgressWindow = false;
            vat.run->WarnUnplaced = [](const QString &) { return true; };
            if (vat.run->Run() != reports::TListRunOutcome::Printed) {
                out << "FAILED " << oneLine(vat.run->ErrorText) << '\n' << Qt::flush;
                vat.run.reset();
            } else {
                out << "ASKED " << (vat.asked ? dayText(vat.asked->BENYUJTDAT) : QStringLiteral("-")) << '\n' << Qt::flush;
            }
        } else if (what == u"vat" && (step == u"store" || step == u"again") && vat.run) {
            QString error;
            std::optional<TKeszAFAListaRecord> standing;
            const TVatListFinish f = FinishVatList(vat.data.AFALista, *vat.run, db, &error, vat.asked.has_value(), vat.asked,
                                                   &standing);
            // Asked again, the user is asked about the list standing now.
            if (f == TVatListFinish::FinalExists) vat.asked = standing;
            out << finishText(f, standing, error) << '\n' << Qt::flush;
        } else if (what == u"eu" && step == u"ask" && cmd.size() == 4) {
            eu = EuDesk();
            eu.data.ListKind = reports::KindEuSales;
            eu.data.CompanyName = QStringLiteral("Próba Kft.");
            TAFAListaParameter &p = eu.data.AFALista;
            p.EV = day(cmd[2]).year();
            p.EU2004 = true;
            p.ISZAK_TOL = p.SZGY_TOL = day(cmd[2]);
            p.ISZAK_IG = p.SZGY_IG = day(cmd[3]);
            reports::TListQueryResult result;
            const bool built = reports::RunListQuery(eu.data, db, result) && result.Lista2Q
                               && BuildEuListing(EuSales, EuRowSet(EuSales, p.EV), *result.ListaQ, *result.Lista2Q, eu.listing);
            result = {};
            eu.asked = EuReturnOfPeriod(db, EuSales, p.ISZAK_TOL, p.ISZAK_IG);
            if (!built) out << "FAILED\n" << Qt::flush;
            else out << "ASKED " << (eu.asked.row ? eu.asked.row->FILENEV : QStringLiteral("-")) << '\n' << Qt::flush;
        } else if (what == u"eu" && step == u"store") {
            bool registered = false;
            QString error;
            if (SaveEuReturn(db, eu.data, eu.listing, reports::THeaderContext(), eu.asked, &registered, &error) && registered)
                out << "SAVED\n" << Qt::flush;
            else
                out << "REFUSED " << oneLine(error) << '\n' << Qt::flush;
        } else if (what == u"exchange" && cmd.size() == 3) {
            TExchangeRequest r;
            r.Settings = {QStringLiteral("VE"), QStringLiteral("976"), QStringLiteral("876"), QString()};
            r.From = day(cmd[1]);
            r.To = day(cmd[2]);
            r.VoucherDate = r.To;
            r.Number = AutomaticNumberText();
            questions.held = {1864};
            const TExchangeResult result = PostExchangeDifferences(r);
            questions.held.clear();
            switch (result.Outcome) {
            case TExchangeOutcome::Stored: out << "STORED " << result.Number << '\n'; break;
            case TExchangeOutcome::Nothing: out << "NOTHING\n"; break;
            case TExchangeOutcome::Declined: out << "DECLINED\n"; break;
            case TExchangeOutcome::Refused: out << "REFUSED\n"; break;
            }
            out.flush();
        } else if (what == u"yearend" && step == u"ask" && cmd.size() == 3) {
            closing = closingParams(cmd[2]);
            const TYearEndCheck check = CheckClosingParameters(closing, 3);
            if (check.ok()) out << "ASKED\n" << Qt::flush;
            else out << "REFUSED " << oneLine(check.Message) << '\n' << Qt::flush;
        } else if (what == u"yearend" && step == u"store") {
            const TClosingRun run = CloseResultAccounts(closing);
            if (run.Done) out << "CLOSED " << run.Stored.join(u',') << '\n';
            else if (run.RefusalMessage) out << "REFUSED " << run.RefusalMessage << ' ' << oneLine(run.Detail) << '\n';
            else if (!run.Problems.isEmpty()) out << "FAILED " << oneLine(run.Problems.join(u';')) << '\n';
            else if (!run.Write.ok()) out << "FAILED " << oneLine(run.Write.error.text) << '\n';
            else out << "NOTHING\n";
            out.flush();
        } else if (what == u"months" && step == u"ask" && cmd.size() == 3) {
            monthsYear = cmd[2].toInt();
            TIdoszakZarasok locks(session.gear.DataFolder());
            locks.Load(monthsYear);
            std::array<bool, 12> flags{};
            QString text;
            for (int m = 1; m <= 12; ++m) {
                flags[size_t(m - 1)] = locks.IsClosed(m);
                text += locks.IsClosed(m) ? u'X' : u'.';
            }
            shownMonths = flags;
            out << "ASKED " << text << '\n' << Qt::flush;
        } else if (what == u"months" && step == u"store" && cmd.size() == 3 && cmd[2].size() == 12) {
            std::array<bool, 12> closed{};
            for (int m = 0; m < 12; ++m) closed[size_t(m)] = cmd[2][m] == u'X';
            const TLockOutcome o = ApplyMonthLocks(db, session.gear.DataFolder(), monthsYear, closed, QDate(2025, 12, 31),
                                                   shownMonths);
            if (o.Written) {
                out << "LOCKED " << o.Changed << '\n';
            } else if (!o.ChangedMonths.isEmpty()) {
                QStringList months;
                for (int m : o.ChangedMonths) months << QString::number(m);
                out << "CHANGED " << months.join(u',') << '\n';
            } else {
                out << "FAILED " << oneLine(o.Error) << '\n';
            }
            out.flush();
        } else if ((what == u"apportion" || what == u"retail") && step == u"ask" && cmd.size() == 4) {
            const QString answer = what == u"apportion" ? holdSpecialRun(apportionRequest(day(cmd[2]), day(cmd[3])), special)
                                                        : holdSpecialRun(retailRequest(day(cmd[2]), day(cmd[3])), special);
            out << answer << '\n' << Qt::flush;
        } else if ((what == u"apportion" || what == u"retail") && step == u"store" && special) {
            out << std::exchange(special, {})() << '\n' << Qt::flush;
        } else if (what == u"release" && step == u"ask" && cmd.size() == 4) {
            releasing.reset();
            for (const TKeszAFAListaRecord &row : FinishedVatLists(db, 1))
                if (row.ISZAK_TOL == day(cmd[2]) && row.ISZAK_IG == day(cmd[3])) releasing = row;
            out << "ASKED " << (releasing ? dayText(releasing->BENYUJTDAT) : QStringLiteral("-")) << '\n' << Qt::flush;
        } else if (what == u"release" && step == u"store" && releasing) {
            QString error;
            const TVatListRelease r = ReleaseFinishedVatList(db, *releasing, &error);
            switch (r) {
            case TVatListRelease::Released: out << "RELEASED\n"; break;
            case TVatListRelease::Changed: out << "CHANGED " << oneLine(error) << '\n'; break;
            case TVatListRelease::Covered: out << "COVERED " << oneLine(error) << '\n'; break;
            default: out << "FAILED " << int(r) << ' ' << oneLine(error) << '\n'; break;
            }
            out.flush();
        } else if (what == u"storno" && step == u"ask" && cmd.size() == 5) {
            reversal = {cmd[2].toInt(), cmd[3], cmd[4], false};
            const bool found = locateVoucher(reversal.year, reversal.journal, reversal.number);
            reversal.storno = found && session.gear.DB_BizFej.value(QStringLiteral("STORNO")).toBool();
            out << (found ? QStringLiteral("ASKED %1\n").arg(int(reversal.storno)) : QStringLiteral("FAILED\n")) << Qt::flush;
        } else if (what == u"storno" && step == u"store") {
            TBizonylat v(&session.gear.DB_BizFej, &session.gear.DB_BizAFA, &session.gear.DB_BizTetel);
            // As the browser reverses: a transfer's register row follows its voucher.
            if (session.gear.DB_Atvezetesek.isActive()) v.SetTransferTable(&session.gear.DB_Atvezetesek);
            if (locateVoucher(reversal.year, reversal.journal, reversal.number) && v.ToggleStorno(reversal.storno))
                out << "DONE " << int(v.header().STORNO) << '\n';
            else
                out << "REFUSED " << v.LastRefusalMessage() << ' ' << oneLine(v.LastRefusalDetail()) << '\n';
            out.flush();
        } else if (what == u"company" && step == u"ask") {
            company = std::make_unique<TCegAdatok>(session.gear.CompanyPath());
            out << (company->Load() ? QStringLiteral("ASKED ") + company->Rec.Nev : QStringLiteral("FAILED")) << '\n' << Qt::flush;
        } else if (what == u"company" && step == u"store" && cmd.size() == 3 && company) {
            company->Rec.Nev = cmd[2];
            if (company->Save(TDataChange::CompanyData)) out << "SAVED\n";
            else if (!company->ChangedMeanwhile().isEmpty()) out << "CHANGED " << company->ChangedMeanwhile().join(u',') << '\n';
            else out << "FAILED " << oneLine(company->SaveError()) << '\n';
            out.flush();
        } else if (what == u"definition" && step == u"ask" && cmd.size() == 3) {
            TAKodBuffer buffer(&session.gear.DB_AKodFej, &session.gear.DB_AKodSor);
            session.gear.DB_AKodFej.refresh();
            const bool found = session.gear.DB_AKodFej.locate(QStringLiteral("KOD"), {cmd[2]}) && buffer.LoadCurrent();
            definition = {cmd[2], found ? TransferDefinitionState(buffer) : QStringList()};
            out << "ASKED " << (definition.seen.isEmpty() ? QStringLiteral("-") : definition.seen.first()) << '\n' << Qt::flush;
        } else if (what == u"definition" && (step == u"store" || step == u"delete")) {
            TAKodBuffer buffer(&session.gear.DB_AKodFej, &session.gear.DB_AKodSor);
            SetCostTransfer(buffer, definition.code, cmd.mid(2).join(u' '));
            seam.clear();
            const bool done = step == u"delete" ? DeleteTransferDefinition(buffer, definition.code, definition.seen)
                              : definition.seen.isEmpty() ? StoreTransferDefinition(buffer, QStringLiteral("NEW"))
                                                          : StoreTransferDefinition(buffer, QStringLiteral("EDIT"), definition.seen);
            if (done) out << (step == u"delete" ? "DELETED\n" : "STORED\n");
            else if (seam.messages.isEmpty()) out << "REFUSED\n";
            else out << "REFUSED " << seam.messages.last().number << ' ' << oneLine(seam.messages.last().text) << '\n';
            out.flush();
        } else if (what == u"delete" && cmd.size() == 4) {
            TBizonylat v(&session.gear.DB_BizFej, &session.gear.DB_BizAFA, &session.gear.DB_BizTetel);
            seam.messageAnswers.enqueue(mv::mrYes);
            const bool deleted = v.Delete(cmd[1].toInt(), cmd[2], cmd[3]);
            seam.messageAnswers.clear();
            out << (deleted ? "DELETED\n" : "NOTDELETED\n") << Qt::flush;
        } else if (what == u"reprice" && cmd.size() == 5) {
            TBizonylat v(&session.gear.DB_BizFej, &session.gear.DB_BizAFA, &session.gear.DB_BizTetel);
            Money forints;
            bool ok = Money::parse(cmd[4], &forints)
                      && session.gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {cmd[1].toInt(), cmd[2], cmd[3]})
                      && v.Load(false);
            if (ok) {
                TKontirBuffer lines;
                for (TBizonylatTetelRecord l : v.postingLines().lines()) {
                    l.FORINTOSSZ = forints;
                    lines.Add(l);
                }
                v.SetPostingLines(lines);
                seam.messageAnswers.enqueue(mv::mrYes);
                ok = v.SaveReplacing(cmd[1].toInt(), cmd[2], cmd[3]);
                seam.messageAnswers.clear();
            }
            out << (ok ? "REPRICED\n" : "NOTREPRICED\n") << Qt::flush;
        } else if (what == u"remove" && cmd.size() >= 3) {
            seam.clear();
            // Every delete question of the registers and of the browser is held.
            const QSet<int> deleteQuestions{1404, 1507, 1202, 1804, 1309, 2701, 2802, 2013, 1004, 1902, 1603};
            questions.held = deleteQuestions;
            bool found = false;
            if (step == u"currency") {
                TDevizaFM list(true, cmd[2]);
                list.show();
                found = list.currentCode() == cmd[2];
                if (found) list.DeleteCurrency();
            } else if (step == u"voucher" && cmd.size() == 5) {
                session.gear.LoadCompanyData();
                vouchers::BrowserRow row;
                found = locateVoucher(cmd[2].toInt(), cmd[3], cmd[4]);
                TBizonylatFejek header(&session.gear.DB_BizFej);
                if (found && header.Read()) {
                    row.header = header.rec;
                    TVoucherOperations ops{TEntryDialogRunner{}};
                    vouchers::BrowserDelete(ops, session.gear.DB_BizFej, row);
                }
            } else {
                found = removeShownRow(step, cmd.mid(2));
            }
            questions.held.clear();
            const bool told = !seam.messages.isEmpty() && !deleteQuestions.contains(seam.messages.last().number);
            if (!found) out << "NOTFOUND\n";
            else if (!told) out << "TOLD -\n";
            else out << "TOLD " << seam.messages.last().number << ' ' << oneLine(seam.messages.last().text) << '\n';
            out.flush();
        } else if (what == u"stand" && cmd.size() >= 4) {
            const QString reg = cmd[2];
            standing = {nullptr, step, matchersOf(cmd.mid(3)), nullptr};
            const QString first = standing.wanted.value(0).second;
            bool found = false;
            if (step == u"pick" && reg == u"currency") {
                standing.currencies = std::make_unique<TDevizaFM>(false, cmd[3]);
                standing.currencies->show();
                found = standing.currencies->currentCode() == cmd[3];
            } else {
                if (step == u"pick" && (reg == u"partner" || reg == u"site"))
                    standing.list = std::make_unique<TPartnerFM>(nullptr, nullptr, 0, false, false);
                else if (step == u"pick" && reg == u"account")
                    standing.list = std::make_unique<TSzamlaTukorFM>(2025, false);
                else if (step == u"pick" && reg == u"payment")
                    standing.list = std::make_unique<TFizetesModFM>(false);
                else
                    standing.list = registerList(reg, first);
                found = standing.list && standOnShownRow(*standing.list, standing.wanted);
            }
            out << (found ? "STANDING\n" : "NOTFOUND\n") << Qt::flush;
        } else if (what == u"act" && (standing.list || standing.currencies)) {
            out << actOn(standing, seam) << '\n' << Qt::flush;
            standing = {};
        } else if (what == u"dedupe") {
            seam.clear();
            questions.held = {9993};
            RemoveDuplicatePartners();
            questions.held.clear();
            QStringList told;
            bool asked = false;
            for (const mv::MessageRequest &m : std::as_const(seam.messages)) {
                if (asked) told << QStringLiteral("%1 %2").arg(m.number).arg(oneLine(m.text));
                asked = asked || m.number == 9993;
            }
            out << "TOLD " << (told.isEmpty() ? QStringLiteral("-") : told.join(QStringLiteral(" | "))) << '\n' << Qt::flush;
        } else if (what == u"texts") {
            QStringList texts;
            for (const mv::MessageRequest &m : seam.messages) texts << oneLine(m.text);
            out << "TEXTS " << texts.join(QStringLiteral(" | ")) << '\n' << Qt::flush;
        } else if (what == u"forget") {
            seam.clear();
            out << "FORGOTTEN\n" << Qt::flush;
        } else {
            return false;
        }
        return true;
    });
    return 0;
}
