#pragma once
// What still uses a master-data key: the test behind every register's delete guard.
//
// Each function looks for the first stored row that refers to the key and returns a short
// Hungarian description of it (what it is and its key: a voucher's year, journal and number,
// a partner's code, a journal, a template...), or an empty text when nothing uses the key and
// it may be deleted. The description begins in lower case so that a message can take it in
// ("bizonylat: 2026 / VS / 17", "partner: P001 (2. telephely)", "napló: 2026 / VS",
// "alszámla: 3811", "gazdasági esemény: 55", "átvezetési sablon: T9", "cégadatok"; a use in
// another company ends in its folder: "partner: P001 (Dat002)"). The queries bind every
// value and follow the tables' indexes where the referring column has one (the voucher
// headers' currency and payment method and the posting lines' currency and cost bearer have
// none: each posting line stored would pay for one, so those tests read the table until the
// first use).
//
// The tables of a company are searched in the company open in the data module of the
// application context (`DGear()`). The countries, postal codes and payment methods are common
// to every company, so their tests also read the company folders "DatNNN" of every other
// company under the data root (read-only); a use found there names its folder. Without an
// open company the company tables hold nothing to find. A look-up that fails (a database that
// cannot be read) answers with a description of the failure, so the delete is refused.
#include <QString>

namespace usage {

// Whether a use text tells of a look-up that failed (not of a row that uses the key).
bool IsLookupFailure(const QString &use);

// VAT lines of the vouchers and the journals' default VAT type of the year.
QString VatTypeUse(int year, int code);
// Voucher headers and posting lines, partners and journals.
QString CurrencyUse(const QString &code);
// Posting lines of the year, the accounts below it in the chart of the year, the journals'
// accounts of the year, and the accounts of the economic-event and transfer templates.
QString AccountUse(int year, const QString &account);
// The events below it in the code hierarchy (their code begins with this one).
QString EconomicEventUse(const QString &code);
// Partners' seat and site addresses and the company data's addresses; with an empty place
// any use of the code counts, otherwise only the code with that place.
QString PostalCodeUse(const QString &code, const QString &place);
// Voucher headers and partners.
QString PaymentMethodUse(int code);
// Partners.
QString PartnerTypeUse(int code);
// Partners of every company.
QString CountryUse(const QString &code);
// Posting lines and the lines of the economic-event templates.
QString CostBearerUse(const QString &code);

} // namespace usage
