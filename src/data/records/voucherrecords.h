#pragma once
// Record classes of the voucher tables (header, posting lines, VAT lines, all keyed by the
// voucher key EV, NAPLOJEL, BIZONYSZAM) and of the register of performed transfers.
// The voucher key is unique in BizonylatFej: appending a header whose key is taken fails
// (Write returns false with a Constraint error) and stores nothing.
#include "data/records/schemarecord.h"
#include "platform/money.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// Flag bits of the header's STATUSZ.
namespace voucherstatus {
constexpr int EuVatRules = 0x8000;       // the VAT date falls under the EU VAT rules
constexpr int SelfAssessed = 0x4000;     // VAT both payable and deductible
constexpr int SelfAssessedSupplier = 0x2000;  // with 0x4000: a supplier account is posted
}

// ---- Voucher header (BizonylatFej) -----------------------------------------------------------
struct TBizonylatFejRecord {
    int16_t EV = 0;
    QString NAPLOJEL;        // 3
    QString BIZONYSZAM;      // 15
    QString SZAMLASZAM;      // 25, the partner's document number
    QDate BIZONYKELT;        // voucher date
    QDate TELJESKELT;        // performance date
    QDate AFADATUM;          // VAT date
    QDate FIZETHATAR;        // payment deadline
    uint8_t FIZETESMOD = 0;
    QString PARTNER;         // 15
    uint8_t PART_TELEP = 0;  // the partner's site
    QString DEVIZANEM;       // 3
    std::array<QString, 2> MEGJEGYZ;  // MEGJEGYZ1, MEGJEGYZ2: 140 each
    Money EGYEN_NYIT;        // statement opening balance
    Money EGYEN_ZAR;         // statement closing balance
    Money FIZETENDO;         // amount payable
    Money AFABRUTTO;
    Money AFANETTO;
    Money AFAOSSZEG;
    QDate LEZARAS;           // period lock that closed the voucher; empty date = not locked
    QDate AFAZARAS;          // VAT closing that closed the voucher; empty date = not closed
    bool IRANY = false;      // true "Be" (incoming), false "Ki" (outgoing)
    bool STORNO = false;     // logically reversed
    uint8_t AUTOMATA = 0;    // 0 recorded by hand, else the process that made it
    int16_t STATUSZ = 0;     // voucherstatus bits
    QString LASTUSER;        // 15
    QDate ROGZITES;          // first recorded
    QDate LASTDATUM;         // last changed
    int16_t SOROK_KONT = 0;  // posting lines
    int16_t SOROK_AFA = 0;   // VAT lines

    bool operator==(const TBizonylatFejRecord &) const = default;
};

class TBizonylatFejek : public TRecordClass<TBizonylatFejek, TBizonylatFejRecord> {
public:
    explicit TBizonylatFejek(mvdata::DataSet *dataSet);
    // DEVIZANEM "HUF", every date the empty date.
    static void ClearRecord(TBizonylatFejRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TBizonylatFejek, TBizonylatFejRecord>;

// ---- Posting line (BizonylatTetelek) ---------------------------------------------------------
struct TBizonylatTetelRecord {
    int16_t EV = 0;
    QString NAPLOJEL;        // 3
    QString BIZONYSZAM;      // 15
    int16_t TETELSORSZ = 0;  // line number within the voucher
    int16_t KAPCSEV = 0;     // the voucher this line settles or refers to
    QString KAPCSNAPLO;      // 3
    QString KAPCSBIZSZ;      // 15
    QString TARTOZIK;        // 8, debit account
    QString KOVETEL;         // 8, credit account
    Money FORINTOSSZ;
    Money DEVIZAOSSZ;
    QString DEVIZANEM;       // 3
    Money DEVIZAOSZ2;
    QString DEVIZANEM2;      // 3, the currency the line counts in against its linked voucher
    Money ARFOLYAM;          // exchange rate used
    QString SZOVEG;          // 50
    QString KTSGVISELO;      // 20
    QString PARTNER;         // 15
    uint8_t TELEPHELY = 0;
    uint8_t FUGGOTETEL = 0;  // pending item: 0 none, 1 "Függő (F)", 2 "Függő (A)"
    bool IRANY = false;      // sign: true "+", false "-"

    bool operator==(const TBizonylatTetelRecord &) const = default;
};

class TBizonylatTetelek : public TRecordClass<TBizonylatTetelek, TBizonylatTetelRecord> {
public:
    explicit TBizonylatTetelek(mvdata::DataSet *dataSet);
    // DEVIZANEM and DEVIZANEM2 "HUF", ARFOLYAM 1.0000, IRANY true.
    static void ClearRecord(TBizonylatTetelRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TBizonylatTetelek, TBizonylatTetelRecord>;

// ---- VAT line (BizonylatAFAK) ----------------------------------------------------------------
struct TBizonylatAFARecord {
    int16_t EV = 0;
    QString NAPLOJEL;        // 3
    QString BIZONYSZAM;      // 15
    QString SZAMLASZAM;      // 25
    int16_t TETELSORSZ = 0;
    QDate TELJESKELT;
    QDate AFADATUM;
    int16_t AFATIPUS = 0;
    std::array<QString, 4> AFABEVSOR;  // AFABEVSOR1..4, 2 each: VAT-return rows
    Money AFA_SZAZ;          // rate in percent
    Money BRUTTO;
    Money NETTO;
    Money AFAOSSZEG;
    Money DEVBRUTTO;
    Money DEVNETTO;
    Money DEVAFAOSSZ;
};

class TBizonylatAFAk : public TRecordClass<TBizonylatAFAk, TBizonylatAFARecord> {
public:
    explicit TBizonylatAFAk(mvdata::DataSet *dataSet);
    // TELJESKELT and AFADATUM the empty date.
    static void ClearRecord(TBizonylatAFARecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TBizonylatAFAk, TBizonylatAFARecord>;

// ---- Performed transfers (Atvezetesek) -------------------------------------------------------
// One transfer run and the voucher it produced. The record clears to all zeros, dates
// included (the zero day 1899-12-30), and writes never set the modified flag.
struct TAtvezetesRecord {
    int32_t KOD = 0;         // serial number, assigned on append
    QDate DATUM;             // when the transfer was performed
    QString USERNAME;
    QString AKOD;            // transfer template code
    QString ASZOVEG;         // the template's text
    int32_t EV = 0;          // key of the produced voucher
    QString NAPLOJEL;
    QString BIZONYSZAM;
    QDate KELTDATUM;         // date of the produced voucher
    int32_t SZUROEV = 0;     // year of the filtered period
    int32_t HONAP1 = 0;      // first month of the filtered period
    int32_t HONAP2 = 0;      // last month of the filtered period
    QDate TDATUM1;           // first day of the filtered period
    QDate TDATUM2;           // last day of the filtered period
    bool NYOMTATAS = false;  // the run was printed
    bool STORNO = false;     // the produced voucher was reversed
};

class TAtvezetesek : public TRecordClass<TAtvezetesek, TAtvezetesRecord> {
public:
    explicit TAtvezetesek(mvdata::DataSet *dataSet);
    static void ClearRecord(TAtvezetesRecord &rec);
    bool Read() override;
    // inPlace: puts the current row into edit state itself. Otherwise appends the row with
    // KOD = the highest stored KOD + 1 (1 in an empty table), taken inside the transaction that
    // stores the row, and keeps the new KOD in the record.
    bool Write(bool inPlace) override;

    // Marks the run that produced the voucher as reversed (or not); only when exactly one run
    // names the voucher. The dataset's filter is off and cleared afterwards.
    bool SetStornoByVoucher(int year, const QString &journal, const QString &number, bool storno);
    // Deletes the run that produced the voucher; only when exactly one run names it.
    bool DeleteByVoucher(int year, const QString &journal, const QString &number);
    // Whether a run of this template in this year covers any day of the period (both ends
    // included), so a new run would transfer part of it again.
    bool ExistsForPeriod(const QString &code, int year, const QDate &dateFrom, const QDate &dateTo);

private:
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
    // Filters on the voucher key; true when exactly one row passes (it is then current).
    bool filterOneVoucher(int year, const QString &journal, const QString &number);
};
extern template class TRecordClass<TAtvezetesek, TAtvezetesRecord>;
