#pragma once
// The journals' rules, without widgets: the store checks of the journal dialog, the test of
// the next automatic voucher number against the vouchers already stored, what a journal kind
// keeps of the record, and how the journal picker finds its row.
#include "data/records/masterrecords.h"
#include "masterdata/registerlogic.h"

#include <QString>

namespace mvdata { class CompanyDatabase; class Table; }

namespace naplo {

// Which dialog field a failed check points at.
enum class JournalField { Code, Name, Prefix, Number };

// The store checks of the dialog, in their order: a code (1204), a name (1205), and with
// automatic numbering a prefix (1206) and a next number above 0 (1207); the field is a
// JournalField.
reg::TFieldCheck CheckJournalRecord(const TNaploRecord &rec);

// Whether the journal (year, code) is stored.
bool JournalExists(mvdata::CompanyDatabase &db, int year, const QString &code);
// Whether a voucher of the journal is stored (a journal with vouchers is not deleted: 1208).
bool JournalHasVouchers(mvdata::CompanyDatabase &db, int year, const QString &code);

// The numbering test: passes without automatic numbering; otherwise the journal's voucher with
// the highest number (as text) is taken, the prefix's length cut from its number, and the rest
// read as an integer must lie below the next number SORSZAM. A journal without vouchers passes.
bool NumberingTestPasses(mvdata::CompanyDatabase &db, const TNaploRecord &rec);

// ---- journal kinds and the dialog's pages ----------------------------------------------------

// The dialog's kind pages, in their order.
enum KindPage { PageCustomerSupplier = 0, PageBank, PageCash, PageGeneral, PageOpening, PageClosing, PageCount };

// The page that shows a kind (a kind outside 0..8 shows as a general journal) and whether the
// page's first radio button is the kind's (customer, general, general opening).
KindPage PageOfKind(int kind);
bool FirstChoiceOfKind(int kind);
// The kind a page stands for with its radio choice (firstChoice: the page's first button).
int KindOfPage(KindPage page, bool firstChoice);
// The page names ("Vevő / Szállító napló", ...).
QString PageCaption(KindPage page);

// Which template lines a kind edits: 0 and 1 all five lines and the VAT line, 2 lines 1 and 2,
// 3 all five and the VAT line, 4..8 none (the stored templates stay as they were).
bool KindEditsTemplates(int kind);
// The journal's currency by its kind: the bank page's currency for a bank journal, the cash
// page's for a cash-desk journal, "HUF" for every other kind.
QString CurrencyOfKind(int kind, const QString &bankCurrency, const QString &cashCurrency);

// ---- the journal picker ------------------------------------------------------------------------

// Positions the journal table (ordered by year and code) for the picker: on (year, code); when
// absent on the first journal of the year; when absent on the first journal with that code of
// any year; when absent on the table's last row. Nothing moves when year is 0 or code empty.
// True when the cursor stands on a row afterwards.
bool PositionJournal(mvdata::Table &journals, int year, const QString &code);

} // namespace naplo
