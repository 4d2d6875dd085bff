#pragma once
// The references inside a template company, each checked against the year it belongs to, so
// that no shipped journal, account template or VAT type points at something its year lacks.
#include <QStringList>

namespace mvdata { class CompanyDatabase; }

// One line per dangling reference of the company database (with the common tables attached):
//   - a journal's default VAT type that is no VAT type of the journal's year;
//   - an account of a journal's posting templates missing from that year's chart, and an
//     account of the economic events and transfer templates (which have no year) missing
//     from the chart of any year;
//   - a node account (one with sub-accounts) in a posting slot: a journal's posting templates
//     (node in the journal's year), the economic events' lines and the transfer templates'
//     target, transfer, gain and loss accounts (node in any year); a transfer's source (MIT)
//     may be a prefix and is not checked;
//   - a currency of a journal or partner that is no currency of the company;
//   - a payment method or partner kind of a partner that does not exist;
//   - a VAT-return row of a VAT type or journal that is no row of its year's return (the row
//     file Dat000K/AFABevallasok.txt under the data root; the EU rows for the types of the EU
//     rules and for the years after 2004).
// Empty when every reference holds.
QStringList DanglingTemplateReferences(mvdata::CompanyDatabase &db);
