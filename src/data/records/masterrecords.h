#pragma once
// Record classes of the master tables: one class per table, each holding one record and
// copying it from and to the current row of a dataset (a table cursor, a second cursor on the
// same table, or a query whose columns carry the table's names).
//
// Every class: ClearRecord (the record's initial state, usable without an instance), Clear,
// Read (current row into the record; false on a closed or empty dataset) and Write(inPlace)
// (append unless inPlace; inPlace overwrites the row put into edit state by BeginEdit).
// Strings are cut to the column's width on reading and on writing.
#include "shell/devizarecord.h"
#include "data/records/schemarecord.h"
#include "platform/money.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// ---- Partners (PartnerTorzs): located by PARTNER;TELEPHELY -------------------------------
struct TPartnerRecord {
    QString PARTNER;        // 15
    uint8_t TELEPHELY = 0;  // site number
    QString NEV;            // 30
    QString HOSSZUNEV;      // 120
    QString ORSZAGKOD;      // 3
    QString SZEKIRSZ;       // 7
    QString SZEKVAROS;      // 30
    QString SZEKCIM;        // 40
    QString TELEPIRSZ;      // 7
    QString TELEPVAROS;     // 30
    QString TELEPCIM;       // 40
    QString ADOSZAM;        // 11
    QString ADOAZON;        // 10
    QString EUADOSZAM;      // 17
    QString OSTERMELOI;     // 20
    QString BANKSZLA;       // 24
    uint8_t FIZETESMOD = 0;
    uint8_t FIZETESIDO = 0; // days
    QString DEVIZANEM;      // 3
    uint8_t JELLEG = 0;
    QString TELEFON1;       // 20
    QString TELEFON2;       // 20
    QString EMAIL;          // 35
    QString WEB;            // 40
    QString UGYVEZETO;      // 30
    QString KAPCSOLAT;      // 30
};

class TPartner : public TRecordClass<TPartner, TPartnerRecord> {
public:
    explicit TPartner(mvdata::DataSet *dataSet);
    // ORSZAGKOD "HU", DEVIZANEM "HUF", FIZETESIDO the open company's payment term.
    static void ClearRecord(TPartnerRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TPartner, TPartnerRecord>;

// ---- Countries (common Orszagok): key ORSZAGKOD -------------------------------------------
struct TOrszagRecord {
    QString ORSZAGKOD;  // 3
    QString ORSZAG;     // 30
};

class TOrszagok : public TRecordClass<TOrszagok, TOrszagRecord> {
public:
    explicit TOrszagok(mvdata::DataSet *dataSet);
    static void ClearRecord(TOrszagRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TOrszagok, TOrszagRecord>;

// ---- Postal codes (common Helysegek): key IRSZ (not unique) --------------------------------
struct TIranyitoSzamRecord {
    QString IRSZ;     // 7
    QString HELYSEG;  // 30
};

class TIranyitoSzamok : public TRecordClass<TIranyitoSzamok, TIranyitoSzamRecord> {
public:
    explicit TIranyitoSzamok(mvdata::DataSet *dataSet);
    static void ClearRecord(TIranyitoSzamRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TIranyitoSzamok, TIranyitoSzamRecord>;

// ---- Currencies and rates (Devizak): one row per currency and rate date -------------------
// A currency rate row: the same record the exchange-rate dialog edits (shell/devizarecord.h).

class TDevizak : public TRecordClass<TDevizak, TDevizaRecord> {
public:
    explicit TDevizak(mvdata::DataSet *dataSet);
    // The four rates 1.0000, MENNYISEG 1, DATUM the empty date.
    static void ClearRecord(TDevizaRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TDevizak, TDevizaRecord>;

// ---- Journals (Naplok): key EV;NAPLOJEL ----------------------------------------------------
// One posting template of a journal: debit account, credit account, text.
struct TNaploSablon {
    QString T;    // 8
    QString K;    // 8
    QString TEX;  // 50
};

struct TNaploRecord {
    int16_t EV = 0;
    QString NAPLOJEL;            // 3
    QString NAPLONEV;            // 45
    uint8_t KEPTIPUS = 0;        // journal kind 0-8
    bool SORSZ_AUTO = false;     // automatic voucher numbers
    QString SORSZ_JEL;           // 6, letters in front of automatic numbers
    int32_t SORSZAM = 0;         // next automatic number
    int32_t DEVIZAMOD = 0;       // 0 buying/selling, 1 central-bank, 2 valuation rate
    Money AFA_ALAPSZ;            // default VAT percentage
    bool AFA_OROKOL = false;     // the VAT percentage is carried from line to line
    int16_t AFA_TIPUS = 0;       // default VAT type
    std::array<QString, 4> AFA_SOR;  // AFA_SOR1..AFA_SOR4, 2 each
    QString DEVIZANEM;           // 3
    bool PART_KELL = false;      // a partner is required
    // The six posting templates: [0] the VAT line (K_AFA_T, K_AFA_K, K_AFA_TEX), [1]..[5] the
    // templates TETEL1..TETEL5.
    std::array<TNaploSablon, 6> SABLON;
    bool AFAOSSZES = false;      // VAT posted in one summed line
};

class TNaplok : public TRecordClass<TNaplok, TNaploRecord> {
public:
    explicit TNaplok(mvdata::DataSet *dataSet);
    // DEVIZAMOD 2, AFA_OROKOL, AFAOSSZES, DEVIZANEM "HUF".
    static void ClearRecord(TNaploRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TNaplok, TNaploRecord>;

// ---- Chart of accounts (SzlaTukor): key EV;SZAMLASZAM --------------------------------------
struct TSzamlaTukorRecord {
    int16_t EV = 0;
    QString SZAMLASZAM;        // 8
    QString SZAMLANEV;         // 60
    QString SZLANEV_2;         // 50, second list language
    QString SZLANEV_3;         // 50, third list language
    bool KTSGV_KELL = false;   // a cost bearer is required on postings
    bool PARTN_KELL = false;   // a partner is required on postings
    uint8_t KONTJELLEG = 0;    // account kind 0-8
    bool CSOMOPONT = false;    // node: groups sub-accounts
};

class TSzamlaTukrok : public TRecordClass<TSzamlaTukrok, TSzamlaTukorRecord> {
public:
    explicit TSzamlaTukrok(mvdata::DataSet *dataSet);
    // EV today's year.
    static void ClearRecord(TSzamlaTukorRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TSzamlaTukrok, TSzamlaTukorRecord>;

// ---- Accumulated totals per account (the SzlaGyujto work table): key EV;SZAMLASZAM ----------
struct TSzamlaGyujtoRecord {
    int16_t EV = 0;
    QString SZAMLASZAM;                // 8
    std::array<Money, 16> TARTOZIK;    // debit totals by slot (1-12 the months, 15 the total)
    std::array<Money, 16> KOVETEL;     // credit totals by slot
};

class TSzamlaGyujtok : public TRecordClass<TSzamlaGyujtok, TSzamlaGyujtoRecord> {
public:
    explicit TSzamlaGyujtok(mvdata::DataSet *dataSet);
    static void ClearRecord(TSzamlaGyujtoRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TSzamlaGyujtok, TSzamlaGyujtoRecord>;

// ---- Payment methods (common FizetesModok): key FIZETESMOD --------------------------------
struct TFizetesModRecord {
    uint8_t FIZETESMOD = 0;
    QString SZOVEG;       // 35
    bool BELSO = false;   // shipped with the program: neither edited nor deleted
};

class TFizetesModok : public TRecordClass<TFizetesModok, TFizetesModRecord> {
public:
    explicit TFizetesModok(mvdata::DataSet *dataSet);
    static void ClearRecord(TFizetesModRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TFizetesModok, TFizetesModRecord>;

// ---- Partner kinds (PartnerJelleg): key JELLEG -----------------------------------------------
struct TPartnerJellegRecord {
    int16_t JELLEG = 0;
    QString SZOVEG;       // 25
    bool BELSO = false;   // shipped with the program: neither edited nor deleted
};

class TPartnerJellegek : public TRecordClass<TPartnerJellegek, TPartnerJellegRecord> {
public:
    explicit TPartnerJellegek(mvdata::DataSet *dataSet);
    static void ClearRecord(TPartnerJellegRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TPartnerJellegek, TPartnerJellegRecord>;

// ---- VAT types per year (AFATipusok): key EV;AFATIPUS --------------------------------------
struct TAFATipusRecord {
    int16_t EV = 0;
    int16_t AFATIPUS = 0;
    QString SZOVEG;                  // 40
    std::array<QString, 4> BEVSOR;   // BEVSOR1..BEVSOR4, 2 each: VAT-return rows
    Money AFASZAZ;                   // VAT percentage
};

class TAFATipusok : public TRecordClass<TAFATipusok, TAFATipusRecord> {
public:
    explicit TAFATipusok(mvdata::DataSet *dataSet);
    // EV 1980.
    static void ClearRecord(TAFATipusRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TAFATipusok, TAFATipusRecord>;

// ---- Note texts (Megjegyzesek): located by MEGJEGYZ1;MEGJEGYZ2 ------------------------------
struct TMegjegyzesRecord {
    std::array<QString, 2> MEGJEGYZ;  // MEGJEGYZ1, MEGJEGYZ2: 140 each
};

class TMegjegyzesek : public TRecordClass<TMegjegyzesek, TMegjegyzesRecord> {
public:
    explicit TMegjegyzesek(mvdata::DataSet *dataSet);
    static void ClearRecord(TMegjegyzesRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TMegjegyzesek, TMegjegyzesRecord>;

// ---- Economic-event templates (GKodFejek / GKodSorok): key GKOD ------------------------------
struct TGKodFejRecord {
    QString GKOD;            // 8
    QString SZOVEG;          // 50
    bool EREDETI = false;    // came with the program's templates
    bool CSOMOPONT = false;  // a heading that groups templates
};

class TGKodFejek : public TRecordClass<TGKodFejek, TGKodFejRecord> {
public:
    explicit TGKodFejek(mvdata::DataSet *dataSet);
    static void ClearRecord(TGKodFejRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TGKodFejek, TGKodFejRecord>;

struct TGKodSorRecord {
    QString GKOD;            // 8
    int16_t TETELSORSZ = 0;  // line number
    QString KTSGVISELO;      // 20
    QString TARTOZIK;        // 8
    QString KOVETEL;         // 8
    QString SZOVEG;          // 50
};

class TGKodSorok : public TRecordClass<TGKodSorok, TGKodSorRecord> {
public:
    explicit TGKodSorok(mvdata::DataSet *dataSet);
    static void ClearRecord(TGKodSorRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TGKodSorok, TGKodSorRecord>;

// ---- Cost bearers (Koltsegviselok): key KTSGVISELO -----------------------------------------
struct TKoltsegViseloRecord {
    QString KTSGVISELO;  // 20
    QString SZOVEG;      // 50
};

class TKoltsegViselok : public TRecordClass<TKoltsegViselok, TKoltsegViseloRecord> {
public:
    explicit TKoltsegViselok(mvdata::DataSet *dataSet);
    static void ClearRecord(TKoltsegViseloRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TKoltsegViselok, TKoltsegViseloRecord>;

// ---- Register of prepared VAT lists and returns (KeszAFAListak) ----------------------------
struct TKeszAFAListaRecord {
    uint8_t ISZAKTIP = 0;     // kind of the period
    QDate ISZAK_TOL;
    QDate ISZAK_IG;
    bool SZGYUJT = false;     // a second (collection) period applies
    QDate SZGY_TOL;
    QDate SZGY_IG;
    uint8_t BEV = 0;          // return kind
    uint8_t BEVTIP = 0;       // return type
    uint8_t SORREND = 0;      // order of the list
    bool PARTNNEV = false;    // partner names listed
    bool MEGJEGYZ = false;    // notes listed
    QDate BENYUJTDAT;         // submission date
    QDate GEPDAT;             // date the list was made
    QString FELHASZN;         // 20
    QString FILENEV;          // 254
    int32_t ATVKOV = 0;       // amount carried over
    int32_t BEVOSSZ = 0;      // total of the return
    QString AZONOSITO;        // 10
    int32_t VISSZAIG = 0;     // refund claimed, thousands
    int32_t ATVBE = 0;        // claim carried in from the previous return, thousands
    bool ELSZAMOL = false;    // the row keeps the whole settlement as filed (deduction, refund,
                              // carried in and forward); rows written before hold false
    int32_t KIFIZETLEN = 0;   // VAT of the unpaid supplier invoices as filed, thousands
    bool KIFTAROL = false;    // the row keeps its unpaid supplier invoices as filed (the total
                              // above, the list in a file beside the copy); rows written before
                              // hold false
    QString MASKIV;           // 64, the SHA-256 of the copy's bytes as written (hexadecimal);
                              // empty on rows written before the register kept it
    QString KIFKIV;           // 64, the same of the kept unpaid supplier invoices' list
    uint8_t ATVFORRAS = 0;    // where the claim carried in came from: ClaimFromEarlierReturn,
                              // ClaimTypedAsFirstReturn, or 0 on rows written before the
                              // register kept it
    QDate ATVTOL, ATVIG;      // the period of the return the claim carried in came from; the
                              // empty date when none did, and on rows written before the
                              // register kept it
    // Every column alike: a row is still the one a question was asked about only while all
    // its columns stand as they were seen.
    bool operator==(const TKeszAFAListaRecord &) const = default;
};

// The values of TKeszAFAListaRecord::ATVFORRAS.
constexpr uint8_t ClaimFromEarlierReturn = 1;
constexpr uint8_t ClaimTypedAsFirstReturn = 2;

class TKeszAFAListak : public TRecordClass<TKeszAFAListak, TKeszAFAListaRecord> {
public:
    explicit TKeszAFAListak(mvdata::DataSet *dataSet);
    // Every date the empty date.
    static void ClearRecord(TKeszAFAListaRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TKeszAFAListak, TKeszAFAListaRecord>;

// ---- Transfer templates (AKodFejek / AKodSorok): key KOD -------------------------------------
struct TAKodFejRecord {
    QString KOD;     // 6
    QString SZOVEG;  // 50
};

class TAKodFejek : public TRecordClass<TAKodFejek, TAKodFejRecord> {
public:
    explicit TAKodFejek(mvdata::DataSet *dataSet);
    static void ClearRecord(TAKodFejRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TAKodFejek, TAKodFejRecord>;

struct TAKodSorRecord {
    QString KOD;             // 6
    QString MIT;             // 8, account (or prefix) whose balance is transferred
    QString MIRE;            // 8, account it goes to
    QString ATVSZAMLA;       // 8, transfer account
    QString SZOVEG;          // 50
    bool KEREKITES = false;  // rounding applies
    QString NYERESEG;        // 8, account of a gain
    QString VESZTESEG;       // 8, account of a loss
};

class TAKodSorok : public TRecordClass<TAKodSorok, TAKodSorRecord> {
public:
    explicit TAKodSorok(mvdata::DataSet *dataSet);
    static void ClearRecord(TAKodSorRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TAKodSorok, TAKodSorRecord>;

// ---- Central-bank base rates (AlapKamatok) ---------------------------------------------------
struct TAlapKamatRecord {
    QDate IDOPONT;    // valid from
    Money ALAPKAMAT;  // percent
};

class TAlapKamatokStorage : public TRecordClass<TAlapKamatokStorage, TAlapKamatRecord> {
public:
    explicit TAlapKamatokStorage(mvdata::DataSet *dataSet);
    static void ClearRecord(TAlapKamatRecord &rec);

private:
    // The record fields in column order (the reader and writer of TSchemaRecord walk them).
    friend class TSchemaRecord;
    template <class V> void fields(V &v);
};
extern template class TRecordClass<TAlapKamatokStorage, TAlapKamatRecord>;
