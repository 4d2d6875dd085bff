#pragma once
// The printed EU listing, without widgets: its own page template (the analytic part by partner
// with the vouchers under each row, then the return part numbered row by row) filled from the
// listing tables, in a counting pass for the page total and a printing pass. The progress
// window is shown while the passes run; Esc there stops the print and leaves no pages.
#include "periodend/eulisting.h"
#include "reports/headervariables.h"
#include "reports/listrun.h"

#include "printing/listlanguages.h"
#include "printing/listprinter.h"

#include <functional>

namespace periodend {

// The listing's template lines.
const QStringList &EuListingTemplate();

// The list-engine state of a listing (kind 22 or 23) from the saved listing's header, for the
// header values of a reprint.
TListaData EuListingData(int which, const TEuListingHeader &header);

// The saved listing's header fields that stand in the list-engine state too, each handed over as
// `pair(headerField, dataField)`: one list for both directions (saving and reprinting).
template <class Header, class Data, class Pair>
void EuListingHeaderFields(Header &h, Data &d, Pair pair)
{
    pair(h.CompanyName, d.CompanyName);
    pair(h.TaxNumber, d.CompanyTaxNumber);
    pair(h.EuTaxNumber, d.CompanyEuTaxNumber);
    pair(h.MailingAddress, d.CompanyAddress);
    pair(h.Year, d.AFALista.EV);
    pair(h.DateKind, d.AFALista.ISZAKTIP);
    pair(h.From, d.AFALista.ISZAK_TOL);
    pair(h.To, d.AFALista.ISZAK_IG);
    pair(h.ReturnType, d.AFALista.BEVTIP);
    pair(h.Order, d.AFALista.SORREND);
    pair(h.Remarks, d.AFALista.MEGJEGYZ);
}

class TEuListingPrint {
public:
    TEuListingPrint(const TEuListing &listing, TListPrinter &printer, const TListLanguages &common);

    // One pass; the number of pages it made.
    int PrintBody(bool countOnly);
    // The counting and the printing pass with the header of `data`; the pages of the document
    // (0 when cancelled).
    int Run(const TListaData &data, const reports::THeaderContext &context);

    // Asked at every row; true stops the pass. Without it the progress window's Esc decides.
    std::function<bool()> Cancelled;
    // Whether Run shows the progress window (tests of the passes leave it off).
    bool ShowProgressWindow = true;

private:
    void startPage();
    void newPage();
    void breakBelow(int limit = 2700);
    void setPart(bool analytic);

    const TEuListing &m_listing;
    TListPrinter &m_printer;
    const TListLanguages &m_common;
    int m_page = 1;
    int m_total = 0;
    // Asked at every row and voucher of both passes; looks at the progress window only every
    // short while, so Esc is heard at once however long the listing.
    reports::TListRunStop m_stop{Cancelled, ShowProgressWindow};
};

} // namespace periodend
