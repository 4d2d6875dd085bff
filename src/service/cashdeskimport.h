// The cash-desk program's vouchers (receipts and payments) taken over from its exchange file:
// each record becomes a voucher of a cash-desk journal with its partner (found or created),
// currency and up to three VAT lines, stored without posting lines and listed for editing
// afterwards. A storno record marks the voucher it refers to as reversed.
#pragma once
#include "platform/money.h"
#include "service/importfields.h"
#include "service/importrun.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

struct TNaploRecord;

namespace service {

// One record of the cash-desk exchange file.
struct TPenztarBizonylatRec {
    int KOD = 0;
    QString BIZSZAM;       // 15, the cash-desk voucher number
    QString NAPLOJEL;      // 3
    QString VALUTA;        // 3
    QDate DATUM;
    QString NEV;           // 30
    QString NEVKOD;        // 15, the partner code
    int THKOD = 0;         // the partner's site
    Money OSSZEG;
    bool BEVET = false;    // receipt (else payment)
    QString UTALVANYOZ;    // 30, who authorised
    QString PENZTAROS;     // 30, cashier
    bool STORNO = false;
    bool KEZI = false;
    std::array<Money, 3> OSSZEGn;
    std::array<QString, 3> SZOVEGn;     // 40
    std::array<QString, 3> SZAMLASZn;   // 25
    std::array<QString, 3> JOGCIMn;     // 20
    // The first number field that could be kept only by changing it: the record is refused.
    TFieldFault fault;
};

// Zeros, the date 1980-01-01.
void ClearCashDeskRecord(TPenztarBizonylatRec &rec);
// One field of the exchange file (name upper-cased, value as written) into the record.
void FillCashDeskField(TPenztarBizonylatRec &rec, const QString &name, const QString &value);


// The VAT type and return rows a journal gives its VAT lines on a VAT date: the journal's own,
// converted to the numbering after the EU accession when the date falls under the EU rules and the journal's type is one of the years
// before (below 500); the rows by the VAT rate in percent.
void JournalVatCodes(const TNaploRecord &journal, const QDate &vatDate, Money rate, int16_t &type,
                     std::array<QString, 4> &rows);

// Every record of a cash-desk exchange file (records of all four tags, in tag order) into the
// open company.
TImportRun ImportCashDeskFile(const QString &path, TImportLog &log, const TImportOptions &options);

} // namespace service
