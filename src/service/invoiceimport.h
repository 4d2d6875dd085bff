// The invoicing program's invoices taken over from its exchange file: each "SZAMLA" record,
// with its VAT ("AFA"), posting ("SZTETEL") and partner ("PARTNER") blocks, becomes one complete
// voucher of the journal it names: header, partner (matched or created), posting lines from the
// items, VAT lines, the journal's VAT posting lines and the payable amount.
#pragma once
#include "platform/money.h"
#include "service/importrun.h"

#include <QStringList>

class TKontirBuffer;
class TMemSzamlaTukor;

namespace service {

// Payable, net and VAT totals of posting lines by their accounts' kinds, each line counted with
// its amount in the voucher's currency: a customer account (1) adds its debit to the payable,
// a supplier account (2) its credit; a VAT-payable account (5) adds its credit to the VAT, a
// VAT-deductible one (6) its debit; every other account (an unknown one too) goes to the net.
// `chart` (may be null) is switched to the year.
void SumPayableFromPostings(const TKontirBuffer &buffer, int year, Money &payable, Money &net, Money &vat,
                            TMemSzamlaTukor *chart = nullptr);

// Every "SZAMLA" record of the invoicing program's exchange file into the open company.
TImportRun ImportInvoiceFile(const QString &path, TImportLog &log, const TImportOptions &options);

} // namespace service
