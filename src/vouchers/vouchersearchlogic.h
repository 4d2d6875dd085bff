#pragma once
// Finding vouchers, without widgets: the criterion of the maintenance browser's search dialog
// as a bound condition, the posting lines that refer to an original voucher (how an invoice
// was settled), and the original-voucher quick search that the posting panels open with F2,
// with each voucher's open amount, its list types and narrowings.
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "platform/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace vouchers {

// A partner chosen in a search field as the field shows it: "name (code T:site)".
QString PartnerChoiceText(const TPartnerRecord &partner);

// ---- search criterion of the maintenance browser -------------------------------------------

// The criterion counts by the field entered last.
enum class VoucherSearchKind { Partner = 0, Voucher = 1, InvoiceNumber = 2, CostBearer = 3, DebitAccount = 4,
                               CreditAccount = 5, Amount = 6, Date = 7 };
enum class AmountBasis { Net, Gross, Open, Settled };
enum class DateBasis { VoucherDate, Fulfilment, Deadline, VatDate };

struct TVoucherSearchCriteria {
    VoucherSearchKind kind = VoucherSearchKind::Partner;
    QString partner;
    int site = 0;
    int year = 0;
    QString journal, number, invoiceNumber, costBearer, account;
    Money amount;
    AmountBasis amountBasis = AmountBasis::Net;
    QDate date;
    DateBasis dateBasis = DateBasis::VoucherDate;

    // What the dialog does on PgDn: the journal code trimmed and upper-cased, the number,
    // original number and cost bearer trimmed.
    void Normalize();
};

// A condition on the voucher headers (alias FEJ) with its bound values; the open and settled
// amounts too (what settled a voucher summed by its linked lines in the condition itself).
struct TSqlCondition {
    QString where;
    QVariantList binds;
};
TSqlCondition VoucherSearchCondition(const TVoucherSearchCriteria &criteria);

struct VoucherKey {
    int year = 0;
    QString journal, number;
    bool operator==(const VoucherKey &) const = default;
};
// The vouchers of the open company that meet the criterion, in key order.
QList<VoucherKey> FindVouchers(const TVoucherSearchCriteria &criteria);

// The voucher of the year and journal whose own document number (SZAMLASZAM) is `document`,
// the first in key order; false when none.
bool FindVoucherByDocument(int year, const QString &journal, const QString &document, VoucherKey &key);

// ---- related vouchers ----------------------------------------------------------------------

// One posting line that refers to an original voucher, with its own voucher's header fields.
struct RelatedLine {
    VoucherKey voucher;
    QDate voucherDate;
    bool storno = false;
    QDate lockDate;
    QString partner;
    int site = 0;
    QString debit, credit, text, costBearer, currency, linePartner;
    int lineSite = 0;
    Money forint, foreign;
};
// Every posting line referring to the voucher (year, journal trimmed and upper-cased, number
// trimmed), ordered by its voucher's date, debit account and forint amount.
QList<RelatedLine> RelatedVoucherLines(int year, const QString &journal, const QString &number);

// ---- original-voucher quick search ---------------------------------------------------------

struct OriginalVoucherRow {
    TBizonylatFejRecord header;   // EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, dates, partner, FIZETENDO
    int journalKind = 0;
    QString partnerName, partnerAddress;
    Money open;                   // open amount (invoices and itemised openings only)
};

// List types: 0 every voucher, 1 customer invoices to settle, 2 supplier invoices to settle,
// 3 by partner, 4 by original number. Narrowings: 0 none, 1 partner, 2 voucher date,
// 3 fulfilment date.
class TOriginalVoucherSearch {
public:
    TOriginalVoucherSearch() = default;

    int ListType() const { return m_listType; }
    int Narrowing() const { return m_narrowing; }
    // The labels the form shows for them.
    static QString ListTypeLabel(int listType);
    static QString NarrowingLabel(int narrowing);

    // Every non-reversed voucher whose journal is not a bank journal, in the list type's
    // order, with its open amount, kept by the list type's row filter and the narrowing.
    bool Build();
    const QList<OriginalVoucherRow> &Rows() const { return m_rows; }

    // A new list type and narrowing (the order dialog): the list is built again and the
    // narrowing value taken from the voucher at `current` (-1 none). Returns the row of that
    // voucher in the new list, -1 when it is no longer there.
    int Rearrange(int listType, int narrowing, int current);
    // Drops the narrowing (entering a key field); the row of the voucher at `current`.
    int DropNarrowing(int current);
    // Narrows to one partner; the partner's first row, or -1 (message 2023, list unchanged)
    // when the list has none of its vouchers.
    int NarrowToPartner(const QString &partner, int site);

    // The first row at or after the year whose journal code and number begin with the typed
    // texts (case-insensitive); -1 when none.
    int LocateKey(int year, const QString &journal, const QString &number) const;
    // The first row whose original number begins with the text (case-insensitive); -1 none.
    int LocateInvoiceNumber(const QString &prefix) const;
    // The row of exactly that key; -1 none.
    int Find(int year, const QString &journal, const QString &number) const;

    // The choice: the chosen voucher's header row read again into `header`; when it was
    // deleted meanwhile, message 9005, `header` cleared and false.
    static bool TakeChosen(const OriginalVoucherRow &row, TBizonylatFejRecord &header);

private:
    bool passes(const OriginalVoucherRow &row) const;
    QString orderBy() const;

    int m_listType = 0;
    int m_narrowing = 0;
    QString m_partner;
    int m_site = 0;
    QDate m_date;
    QList<OriginalVoucherRow> m_all;    // every listed voucher in order, before the row filter
    QList<OriginalVoucherRow> m_rows;
};

} // namespace vouchers
