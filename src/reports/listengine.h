#pragma once
// What the report engine decides while it prepares and queries a list, without widgets: the
// company texts of the headers, the window caption, the query run of a kind with its auxiliary
// result sets, the bank-list check and the opening balance of the cash lists.
#include "reports/listqueries.h"

#include "platform/money.h"

#include <functional>
#include <memory>

struct TCegAdatRecord;
namespace mvdata { class CompanyDatabase; class Query; }

namespace reports {

// The company's one-line mailing address: the postal address when it has a postal name and
// street, otherwise the seat; the parts that are blank are left out.
QString CompanyAddress(const TCegAdatRecord &company);

// A list of `kind` begins: the kind, the company texts, portrait pages and no search text.
void PrepareListData(TListaData &data, int kind, const TCegAdatRecord &company);

// "  [ <title> ]  -  <company>": the caption of the engine's window for a kind.
QString ListCaption(int kind, const QString &companyName);

// The grid column a kind's list opens on (empty: the first).
QString InitialGridColumn(const TListaData &data);

// The result sets of one query run.
struct TListQueryResult {
    TListQueries sql;
    std::unique_ptr<mvdata::Query> ListaQ, Lista2Q, Lista3Q, Lista4Q;
    QString error;   // the database's text when the run failed
    bool stopped = false;   // the reading was stopped by the run's stop question
};

// Builds the kind's queries and sets the page layout the builder chose. False with `error`
// when the kind has no query.
bool BuildKindQueries(TListaData &data, TListQueries &sql, QString &error);

// Builds the kind's queries and opens the main result set and each auxiliary one the kind
// has; sets the page layout the builder chose. False with `error` when a query fails (the
// result sets are then closed). `stop` is asked at every row read (a large year's rows take
// seconds to read): true ends the reading, and the call returns false with `stopped` set, no
// error and no result set.
bool RunListQuery(TListaData &data, mvdata::CompanyDatabase &db, TListQueryResult &out,
                  const std::function<bool()> &stop = {});

// Whether a bank-voucher list has anything to print: always, unless only the statements whose
// closing balance differs from the computed one are asked for; then whether there is one.
// `statements` are the bank list's main rows, `items` its lines (kind 7's Lista2).
bool BankListHasContent(const TBankListaParameter &p, mvdata::Query &statements, mvdata::Query &items);

// The opening balance of a cash list part: the opening journals' balance on the cash account
// plus the cash movements before the period, in forints or, for the foreign-currency part, in
// the currency; and the currency of the part (the first voucher's, else the cash journal's).
// A line adds when its debit account is a cash account (`isCash`) and takes off when its
// credit account is; other lines move no cash.
struct TCashOpening {
    Money opening;
    QString currency;
};
TCashOpening ComputeCashOpening(const TPenztarListaParameter &p, const TListQueries &sql, mvdata::CompanyDatabase &db,
                                const QString &firstVoucherCurrency, bool foreignPart,
                                const std::function<bool(const QString &)> &isCash);

} // namespace reports
