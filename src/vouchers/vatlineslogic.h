#pragma once
// What the VAT-lines panel of every entry dialog decides, without widgets: the net, VAT and
// gross computations of a line when one of its amounts is left, the forint conversion of
// currency lines, the checks of return rows and rates against the year rules in force on the
// VAT date, the invoice-number check, line moves, types applied to lines, and the totals the
// dialogs' store checks compare with the postings.
//
// The panel (TAFAKep) owns the widgets and calls this class; the buffer belongs to the host
// dialog, which the panel reaches through TAFAKepHost.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"
#include "platform/money.h"
#include "shell/devizarecord.h"
#include "vouchers/amountlogic.h"

#include <QDate>
#include <QList>
#include <QString>

class TEvAdatok;

// What the VAT panel asks of the dialog that hosts it.
class TAFAKepHost {
public:
    virtual ~TAFAKepHost() = default;
    virtual int VoucherYear() const = 0;
    // The date that decides the EU VAT rules and the rates in force.
    virtual QDate VatDate() const = 0;
    // The trimmed original-voucher number of the header.
    virtual QString InvoiceNumber() const = 0;
    virtual TDevizaRecord CurrencyRecord() const = 0;
    virtual TNaploRecord JournalRecord() const = 0;
    // The cash-desk dialog: its lines may name another invoice than the header.
    virtual bool IsCashDesk() const { return false; }
    virtual void FocusNextPanel() {}
    virtual void FocusPreviousPanel() {}
};

namespace vouchers {

// The three amounts of a VAT line as the panel shows them (forint or currency view).
struct VatAmounts {
    Money gross, net, vat;
    bool operator==(const VatAmounts &) const = default;
};

// Rates 99 and -1 mark lines whose amounts are taken as typed.
bool IsVatComputedRate(Money ratePercent);
// The present value when it lies within 1.00 of the computed one (both ends included), else
// the computed value.
Money KeepWithinTolerance(Money present, Money computed);

// The amount fields of a line, as bits: which of them the user typed.
enum VatAmountField : unsigned { GrossTyped = 1, NetTyped = 2, VatTyped = 4 };

// The amounts after the gross, net or VAT field of a line was left. In the forint view every
// computed amount is whole forints. A field the user typed (`typed`, VatAmountField bits) keeps
// its value within the tolerance of the computed one; a field nobody typed takes the computed
// value (a VAT under one unit of a currency is worked, not kept at 0).
VatAmounts GrossLeft(VatAmounts amounts, Money ratePercent, bool currencyView, unsigned typed);
VatAmounts NetLeft(VatAmounts amounts, Money ratePercent, bool currencyView, unsigned typed);
VatAmounts VatLeft(VatAmounts amounts, Money ratePercent, bool currencyView, unsigned typed);

// The code a typed VAT type becomes under the EU rules: the year's default purchase and sales
// types of before the accession become the EU ones (201 -> 601, 101 -> 501 in 2004); any other
// code, and every code outside the EU rules, stays.
int EuReplacedVatType(const TEvAdatok &rules, int year, bool euRegime, int typed);
// Whether the type chosen on leaving a type field brings its rate and return rows: when it is
// not the typed code, or on a new voucher.
inline bool ForcesVatType(int typed, int chosen, int editable) { return chosen != typed || editable == 2; }

// A return-row code of one character gets a leading "0" ("5" becomes "05").
QString PadRowCode(const QString &code);

// One rate warning (message 2024) of a line: the main-row code whose rate class disagrees.
struct VatRateMismatch {
    QString code;
    QChar rateClass;   // 'L', 'M' or 'S'
    QString detail;    // the message's detail
};

// The year's return-row lists a line's codes are looked up in.
struct VatRowLists {
    QString mainRows, highRows, middleRows, lowRows, payableRows, deductibleRows;
    QString partialDeductionRow;
    // A code "belongs" to a list when it occurs in the list's text.
    static bool Belongs(const QString &code, const QString &list);
    // Whether one line carries both the payable and the deductible row (a one-line reverse
    // charge or EU acquisition): it states its amounts once for both sides.
    bool CarriesBothSides(const TBizonylatAFARecord &l) const;
};
// An amount of a self-assessed set: `once` from lines that carry both sides, `twice` from lines
// of one side, whose amounts stand once on each side and count half (whole units toward zero
// when `wholeUnits`, else ten-thousandths).
Money SelfAssessedAmount(Money once, Money twice, bool wholeUnits);
// The lists of the year (the EU set when the date falls under the EU rules).
VatRowLists LoadVatRowLists(TEvAdatok &rules, int year, const QDate &vatDate);

// The totals that the store checks compare with the postings, always in forints.
struct VatCheckTotals {
    Money gross, net, vat;
    // 1: a self-assessed set that states each amount twice (halved, VAT 0).
    int flag = 0;
};

class TAFAKepLogic {
public:
    // The buffer is the host's (padded to three lines here); `editable` is the host's mode
    // (0 read-only, 1 edit, 2 new); `inheritVat` the journal's AFA_OROKOL.
    TAFAKepLogic(TAFAKepBuffer *buffer, TAFAKepHost *host, int editable, bool inheritVat);

    TAFAKepBuffer &Buffer() { return *m_buffer; }
    int Editable() const { return m_editable; }
    bool CurrencyView() const { return m_currencyView; }
    int TopIndex() const { return m_topIndex; }
    int CurrentRow() const { return m_currentRow; }
    void SetCurrentRow(int row) { m_currentRow = qBound(1, row, 3); }
    int CurrentLine() const { return m_topIndex + m_currentRow - 1; }

    // The amounts of a line in the current view, and their store back (the other view's
    // amounts stay).
    VatAmounts Amounts(int line) const;
    void SetAmounts(int line, const VatAmounts &amounts);
    // The user typed an amount into a forint field of the line: it is his from now on.
    void MarkForintTyped(int line) { m_forint.MarkTyped(line); }
    // The user typed into these amount fields (VatAmountField bits) of the line in the current
    // view: their values are kept within the tolerance when another field is left; a field
    // the computation sets again is no longer typed.
    void MarkAmountsTyped(int line, unsigned fields);

    // The exit handlers of the three amount fields on the current line: the amounts after the
    // computation (nothing changes in a read-only panel or at rates 99 and -1).
    void GrossFieldLeft(int line);
    void NetFieldLeft(int line);
    void VatFieldLeft(int line);

    // Gross 0 and currency gross not 0, or a currency gross changed since its forint amount was
    // made and the forint amount not typed: the forint amounts from the voucher's rate. The
    // gross is converted; the net is worked from it at the line's rate, or, on a line that
    // carries its rate (99, -1), converted as the gross is; the VAT is gross less net.
    // False when the rate record cannot convert (no rate, unit 0): the line is left alone.
    bool ConvertLineToForint(int line);
    void ConvertAllToForint();
    // The lines' forint amounts stand for their currency amounts as the buffer holds them now
    // (the voucher's currency changed under them): nothing is converted again.
    void KeepForints();
    void SetCurrencyView(bool value);

    // Moves the current row (+1 / -1, 0 refreshes); appends a line below a used last line.
    void MoveRow(int delta);
    bool IsLineEmpty(int line) const;
    // Insert (cleared or, with clone, a copy without amounts) before the current line; nothing
    // on an empty line. Ctrl+Delete clears the current line's content.
    bool InsertRow(bool clone);
    void DeleteRow();

    // The type on the current line: code and text always; rate and return rows when forced or
    // when the line has neither.
    void ApplyVatType(int line, const TAFATipusRecord &type, bool force);
    // Every line whose three amounts are 0 takes the type's code, rate and return rows.
    void ApplyVatTypeToEmptyLines(const TAFATipusRecord &type);

    // Leaving a rate field (rate not 99): rows without return rows get rate 0; then the rate
    // warnings of the line's first main-row code against the rates in force on the VAT date.
    QList<VatRateMismatch> RateFieldLeft(int line, TEvAdatok &rules);
    // More than one main-row code on a line (message 2016 when one is chosen with F2).
    bool HasSeveralMainRows(int line, TEvAdatok &rules) const;

    // The invoice-number check after a gross or invoice-number field was left: an empty number
    // on a line with amounts takes the header's; a differing one warns (2042) except in the
    // cash desk. Returns the message shown (0 none).
    int CheckOriginalNumber(int line);

    // Sums of all lines in the current view.
    VatAmounts Totals() const;
    VatCheckTotals GetCheckTotals(TEvAdatok &rules) const;

private:
    TBizonylatAFARecord line(int index) const { return m_buffer->Get(index); }
    void put(int index, const TBizonylatAFARecord &rec) { m_buffer->Put(index, rec); }
    VatRowLists lists(TEvAdatok &rules) const;
    void clearedLine(TBizonylatAFARecord &rec) const;

    TAFAKepBuffer *m_buffer;
    TAFAKepHost *m_host;
    int m_editable;
    bool m_inheritVat;
    bool m_currencyView = false;
    int m_topIndex = 0;
    int m_currentRow = 1;
    TForintFollower m_forint;
    // Which amount fields of each line the user typed (VatAmountField bits), for the forint and
    // the currency view; kept in step with the buffer's lines as m_forint is.
    struct TypedFields {
        unsigned forint = 0, currency = 0;
    };
    QVector<TypedFields> m_typed;
    unsigned &typedIn(int index);
    void amountLeft(int index, VatAmounts (*left)(VatAmounts, Money, bool, unsigned));
};

} // namespace vouchers
