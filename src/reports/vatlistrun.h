#pragma once
// The print run of the VAT list, without widgets: the VAT lines of the period (from the query,
// or from the saved copy of a finished list), the unpaid supplier invoices and the amount
// carried over, the counting pass and the printing pass, which asks for the settlement. The
// run never changes data: closing the vouchers and registering the finished list are the
// caller's, once the settlement is confirmed.
#include "reports/headervariables.h"
#include "reports/listrun.h"
#include "reports/vatlistbody.h"

namespace reports {

class TVatListRun {
public:
    TVatListRun(TListaData &data, mvdata::CompanyDatabase &db);
    TVatListRun(const TVatListRun &) = delete;
    TVatListRun &operator=(const TVatListRun &) = delete;

    // The folder of the templates ("Listak" of the data root when empty).
    QString ListFolder;
    THeaderContext Header;
    bool ShowProgressWindow = true;
    // Asked at every line; true stops the run. Without it the progress window's Esc decides.
    std::function<bool()> Cancelled;
    // The settlement of the printing pass; true when confirmed. Without it the computed
    // amounts are taken as confirmed.
    std::function<bool(TVatSettlementAmounts &amounts, const TVatListState &state)> Settle;
    // Asked once, after the counting pass and before anything is printed or settled, with the
    // warning that names the VAT lines the return cannot place (VatUnplacedWarning); true goes
    // on. Without it, or answered false, the run stops there (Cancelled, the warning in
    // ErrorText): nothing is printed, finished or filed from a list whose warning was not seen.
    std::function<bool(const QString &warning)> WarnUnplaced;
    // A reprint: the lines of a finished list's saved copy instead of the query.
    bool UseSavedRows = false;
    QList<TVatListRow> Rows;
    // A reprint of a filed return starts from the filed amounts: the claim it took over from the
    // return before (in place of the register's latest earlier one) and the claim it carried
    // forward (thousands each); a register row that keeps the whole settlement also gives the
    // refund claimed and the claim carried in.
    std::optional<qint64> FiledCarriedOver, FiledCarriedForward, FiledRefund, FiledCarriedIn;
    // A register row written before the register kept the deduction (see TVatListState).
    bool FiledDeductionUnknown = false;
    // The unpaid supplier invoices the filed return listed, in place of today's.
    std::optional<QList<TUnpaidInvoice>> FiledUnpaid;

    // The printer settings of the program (before Run), as every list takes them (ApplyListSetup).
    void ApplySetup(const TSetupData &setup);
    TListRunOutcome Run();

    TListPrinter Printer;
    TListLanguages Common;
    QString ErrorText;
    int Pages = 0;
    TVatListState State;
    // The lines of the period the return cannot place (see WarnUnplaced).
    QList<TVatUnplacedLine> Unplaced;
    TVatReturnDefinition Definition;
    // The figures of the last pass (lines, sections, row totals).
    std::unique_ptr<TVatListBody> Body;

private:
    TListaData &m_data;
    mvdata::CompanyDatabase &m_db;
    TListRunStop m_stop{Cancelled, ShowProgressWindow};
};

} // namespace reports
