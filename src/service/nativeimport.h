// Import of the program's own exchange layout: journals, economic-event templates, vouchers
// with their posting and VAT lines, partners, cost bearers, the company data and the chart of
// accounts, read from one XML exchange file (the predecessor program and the sibling programs
// write it too, which is how a company's first year is opened).
//
// The file is read and every record parsed before anything is written; the records are then
// stored in one transaction, each record in a savepoint of its own, so a refused record (logged
// with its reason) never costs another. Every voucher goes through the voucher object and is
// marked as an automatic opening voucher (AUTOMATA 9).
//
// With the take-over flag the economic-event templates and the chart of accounts are replaced
// by the file's ones in the same transaction, record by record: a refused template, template
// line or account (no code, no name, repeated) is logged and left out while the others are
// taken over. Only a damaged file leaves the company's templates and chart as they were.
//
// A damaged file: one that cannot be read through (a line no exchange file holds, or no sure
// reading of its code page: a file that reads two ways is asked about first) is refused whole
// before anything is read into the books. One that ends early (its outermost element or a
// block not closed) or holds a record that is not whole (the file ends inside it, or a field of
// it is cut inside its value) has each such record refused with a line naming its kind and key;
// it replaces no templates and chart, changes no company data, and is never complete, so it is
// not archived. A file that ends early says so in the log with the line every import uses, also
// when the cut falls exactly between two records and no record is refused. A file whose company
// record is cut before its tax number is refused whole: whose file it is cannot be told. A file
// without any record (empty, a byte-order mark or the XML declaration alone) says so.
//
// A voucher that posts to an account missing from its year's chart, carries a VAT type missing
// from its year's types or a currency the company does not keep is refused whole. The chart is
// the one the company has after the run: the file's accounts are stored ahead of the vouchers
// (in a take-over in place of the company's), so a voucher may post to an account the file
// brings, and none stands on an account the take-over removed. A take-over over a file that
// ends early keeps the company's chart, and stores a voucher only when each account it posts to
// is in the file's chart as far as it was read too: a cut file stores no voucher that the whole
// file would refuse.
#pragma once
#include "service/importlog.h"
#include "service/xmlwrapper.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace service {

// AUTOMATA of the vouchers this import stores: the automatic opening vouchers.
inline constexpr uint8_t NativeImportAutomata = 9;

// The record kinds in the order the file is read.
enum class TNativeKind { Journal, Template, Voucher, Partner, CostBearer, CompanyData, Account };
inline constexpr int NativeKindCount = 7;

struct TNativeImportOptions {
    // Replace the templates and the chart of accounts instead of adding to them.
    bool takeOver = false;
    // Asked between records while the file is read and while it is stored (it may be asked at
    // every record; it looks at the wait window itself at its own pace): true stops the run,
    // which then stores nothing of the file and leaves it where it is.
    std::function<bool()> stop = {};
};

struct TNativeImportRun {
    bool read = false;              // the file was read and passed the company check
    bool taxNumberRefused = false;  // the file belongs to another company (nothing stored)
    bool failed = false;            // the database refused the run's write (nothing stored)
    bool replaced = false;          // the take-over replaced the templates and the chart
    bool cut = false;               // the file ends early or holds a record that is not whole
    bool empty = false;             // the file holds no record of any kind (its log line says it stays)
    bool readOnly = false;          // refused up front: the company is open read-only (nothing read or written)
    bool stopped = false;           // stopped by the user before its end (nothing stored)
    int refused = 0;                // records refused, each with its log line
    TXMLWrapper::FileStamp file;    // the file as the run read it through (ArchiveExchangeFile)
    std::array<int, NativeKindCount> found{};
    std::array<int, NativeKindCount> stored{};

    int foundOf(TNativeKind kind) const { return found[size_t(kind)]; }
    int storedOf(TNativeKind kind) const { return stored[size_t(kind)]; }
    // The file held a record of some kind.
    bool anyFound() const { return std::any_of(found.begin(), found.end(), [](int n) { return n > 0; }); }
    // Read, with records, all stored: the exchange file has done its job.
    bool complete() const { return read && !failed && !stopped && !cut && refused == 0 && anyFound(); }
};

// The company tax number the file names (the first ADOSZ field of its company records, digits
// only, at most 11). True when it names none or the open company's own. False with
// *unverifiable set when it names none but a company record is cut (the file ends inside it or
// its tax number is cut inside its value): whose file it is cannot be told.
// So too when the tax number holds a letter or more digits than a tax number has: *unreadable
// then says so, naming the field, its value and the line of the record.
// `reading` is the reading the user chose for a file that reads two ways. `stop` (may be empty)
// is asked at every line read: once it said stop the answer is true and tells nothing (the
// caller asks its stop again).
bool CheckCompanyTaxNumber(const QString &path, QString *fileTaxNumber = nullptr, bool *unverifiable = nullptr,
                           const TXMLWrapper::ReadingChoice &reading = {},
                           QString *unreadable = nullptr, const std::function<bool()> &stop = {});

// Imports the exchange file into the open company. Needs the limited rights (level 1); a file
// of another company is refused as a whole with message 3011. The log receives every refusal
// and, for each record kind found in the file, the count line and the path line. Questions
// (overwriting the company data) are asked before the write begins.
TNativeImportRun ImportNativeXmlFile(const QString &path, TImportLog &log, const TNativeImportOptions &options = {});

} // namespace service
