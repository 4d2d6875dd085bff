#pragma once
// The parameter records of the list kinds and the report engine's own state: the filter
// dialogs write a record when the user confirms, the query builders, the header variables and
// the body printer only read it. Widget-free.
//
// Conventions: an account number of -1, a month of -1 and a numeric code of -1 are "not
// given"; a date equal to or before the empty date (1980-01-01), or invalid, is "not given".
#include "platform/dates.h"
#include "platform/money.h"
#include "printing/listformat.h"

#include <QDate>
#include <QString>

// Kind 1, chart of accounts.
struct TSzamlatukorParameter {
    int EV = 0;
    int SZAMLASZAM1 = -1, SZAMLASZAM2 = -1;
    bool SZAMLAOSZTALYONKENTUJLAP = false;
    bool MEGNEVEZES1 = true, MEGNEVEZES2 = false, MEGNEVEZES3 = false;
};

// Kind 2, economic events.
struct TEsemenyParameter {
    QString GKOD1, GKOD2;   // code range
    QString SZOVEG;         // text prefix
};

// Kind 3, cost bearers.
struct TKoltsegviseloParameter {
    QString KOLTSEGVISELO;  // code or pattern
    QString SZOVEG;         // text prefix
};

// Kind 4, partners.
struct TPartnerParameter {
    QString PARTNERKOD;     // code prefix or pattern
    QString NEV;            // name prefix or pattern
    int JELLEG = -1;
    QString JELLEGSZOVEG;
    int FIZIDO = -1;
    int FIZMOD = -1;
    QString FIZMODSZOVEG;
    bool TOBBTH = false;    // only partners with several sites
    int SORREND = 0;        // 0 by name, 1 by partner code
};

// Kind 5, currencies and their rates.
struct TDevizaParameter {
    QString DEVIZANEM;      // code or pattern
    QDate DATUM1, DATUM2;   // rate date range
};

// The voucher-filter head shared by the records of kinds 6, 7, 10 and 11.
struct TBizonylatSzuroFej {
    int EV = 0;
    QDate BDATUM1, BDATUM2;            // voucher date range
    int SZAMLASZAM1 = -1, SZAMLASZAM2 = -1;
    QString NAPLOJEL;                  // 3, code or pattern with "*"
    QString NAPLONEV;                  // 48, printed only
    QString BIZSZAM1, BIZSZAM2;        // 30, voucher number range
    QString EBIZSZAM1, EBIZSZAM2;      // 30, external voucher number range
};

// Kind 6, accounting vouchers.
struct TBizonylatListaParameter : TBizonylatSzuroFej {
    bool FEKVOA4 = false;
    int SORREND = 0;        // 0 voucher date, 1 voucher number, 2 external voucher number
};

// Kind 7, bank vouchers.
struct TBankListaParameter : TBizonylatSzuroFej {
    bool EGYENLEGELTERES = false;
    bool UJLAP = false;
    bool TETELSOROK = false;
    bool FUGGOK = false;
    bool FEKVOA4 = false;
    int SORREND = 0;        // 0 date, 1 voucher number
};

// Kinds 10 and 11, cash list and cash report.
struct TPenztarListaParameter : TBizonylatSzuroFej {
    bool NEGATIVEGYENLEG = false;
    bool SZOVEGSOROK = false;
    bool TETELEGYENLEG = false;
    int IRANY = 3;          // bits: 1 receipts, 2 payments
    int PENZNEM = 3;        // bits: 1 forint, 2 foreign currency
    bool FEKVOA4 = false;
    int SORREND = 0;        // 0 date + direction, 1 date + external number, 2 date + number,
                            // 3 voucher number, 4 recording order
    bool MELLEKLETOSSZEGZES = false;
};

// Kinds 8, 9 and 16: ledger card, journal list, cost-bearer analytics.
struct TNaploListaParameter {
    int EV = 0;
    QString NAPLOJEL, NAPLONEV;
    QString BIZSZAM1, BIZSZAM2;
    QDate TDATUM1, TDATUM2;            // performance date
    QDate RDATUM1, RDATUM2;            // recording date
    QDate KDATUM1, KDATUM2;            // voucher date
    int PARTNERTH = 0;
    QString PARTNERKOD, PARTNERNEV;
    QString MUNKASZAM1, MUNKASZAM2;    // cost-bearer range
    int SZAMLASZAM1 = -1, SZAMLASZAM2 = -1;
    int KARTONSZAMLASZAMTIPUS = 0;     // ledger card: 0 chart account, 1 the posting's accounts
    bool CSAKOSSZESENT = false;
    int MUNKASZAMINDEX1 = 1, MUNKASZAMINDEX2 = 20, MUNKASZAMINDEX3 = 1, MUNKASZAMINDEX4 = 20;
    bool URESEKETIS = false;
    bool CSAKOSSZESENEK = false;
    bool OSSZESENKELL = false;
    int RENDEZETTSEG = 0;   // 0 number, 1 external number, 2 partner, 3 recording, 4 performance, 5 voucher date
    bool NYITONAPLO = false, ZARONAPLO = false;
    int HONAP1 = -1, HONAP2 = 13;
    bool UJLAP = false;
};

// Kind 12, voucher register for reconciliation.
struct TEgyeztetBizonylatParameter {
    int EV = 0;             // 0: every year
    QString NAPLOJEL, NAPLONEV;
    QString BIZSZAM1, BIZSZAM2;
    QDate TDATUM1, TDATUM2, RDATUM1, RDATUM2, MDATUM1, MDATUM2;
    bool KEZIBIZONYLAT = true, AUTOBIZONYLAT = true;
    int STORNOK = 2;        // 0 without, 1 only, 2 both
    int FUGGOK = 2;
    bool OSSZESITES = false;
    int SORREND = 6;        // 1 recording, 2 modification, 3 performance, 4 voucher date,
                            // 5 recording order, 6 voucher number, 7 external number
};

// Kind 13, trial balance.
struct TFokonyviKivonatParameter {
    int EV = 0;
    QString DEVIZANEM, DEVIZANEV;
    QString NAPLOJEL, NAPLONEV;
    QString KOLTSEGVISELO, KOLTSEGVISELOSZOVEG;
    QDate TDATUM1, TDATUM2, BDATUM1, BDATUM2;
    QString SZAMLASZAM1, SZAMLASZAM2;  // account range as text
    bool NYITOT = false, ZAROT = false;
    bool CSAKFORGALOM = false, CSAKSZAMLAOSZTALYOK = false, SZAMLAOSZTALYONKENTUJLAP = false;
    bool ESZKOZFORRAS = false, MERLEGEREDMENY = false;
    bool FEKVOA4 = false;
    int KIVONATMOD = 0;     // 0 summary, 1 monthly, 2 monthly cumulated, 3 monthly per account
    int SZAMLATUKORMEGNEVEZES = 0;   // which account name: 0, 1, 2
    int FEJLECNYELV = 0;    // 0 Hungarian, 1 English, 2 German
    int HONAP1 = 0, HONAP2 = 13;
};

// Kinds 14 and 19, customer/supplier and subcontractor analytics.
struct TVSZAnalitikaParameter {
    int EV = 0;
    int SZAMLASZAM_A = -1;  // account of the analytic items
    int SZAMLASZAM_B = -1;  // account of the cash vouchers
    int PARTNERTH = 0;
    QString PARTNERKOD, PARTNERNEV;
    QDate TDATUM1, TDATUM2, EDATUM1, EDATUM2, KiEDATUM1, KiEDATUM2, KDATUM1, KDATUM2;
    bool CSAKKIEGYENLITETLEN = false;
    int MORATORIUM1 = 90, MORATORIUM2 = 180, MORATORIUM3 = 365;
    Money OSSZEG1, OSSZEG2, OSSZEG3, OSSZEG4;   // 0 = open
    bool MORATORIUMOS = false;
    QDate MORATORIUMDATUM;
    int TIPUS = 1;          // 1 itemised, 2 voucher balance, 3 partner balance
    int RENDEZETTSEG = 0;   // 0 number, 1 external number, 2 recording, 3 performance, 4 deadline, 5 voucher date
    bool NYITONAPLO = false, ZARONAPLO = false;
    int HONAP1 = -1, HONAP2 = 13;
    int FIZETESMOD = -1;
    int SZAMLAJELLEG = 0;   // the analysed account's kind, written by the collection (2 supplier)
};

// Kind 14 in late-interest mode.
struct TKesKamatParameter {
    Money MINKAMAT;
    int MINKESES = 0;
    QDate KELTDATUM;
    bool KINTLEVOSEGIS = false;
};

// Kinds 15, 22 and 23: VAT list and the EU returns.
struct TAFAListaParameter {
    int EV = 0;
    bool EU2004 = true;
    int ISZAKTIP = 0;       // 0 by performance date, 1 by VAT date (kinds 22, 23: other = no date)
    QDate ISZAK_TOL, ISZAK_IG;
    QDate BENYUJTDAT;
    bool SZGYUJT = false;
    QDate SZGY_TOL, SZGY_IG;
    int BEV = 0;
    int BEVTIP = 0;
    int SORREND = 0;        // 0 voucher number, 1 VAT date, 2 performance date
    QString ATADASUTVONAL;
    bool PARTNNEV = false, MEGJEGYZ = false;
    QString NAPLOJEL, NAPLONEV;
    bool ATADAS = false;    // the submission file was asked for (its folder may still be missing)
};

// Kinds 20 and 21, VAT types and the return rows they use.
struct TAFATipusParameter {
    int EV = 0;
    int TIPUS1 = 0, TIPUS2 = 0;   // 0 = open
    int AFA2004 = 1;        // 0 the types before May 2004 (100-299), 1 those after (500-699)
};

// Kind 17, statement: the parameters its dialog hands over.
struct TStatementParameters {
    int EV = 0;
    QString DEVIZANEM, DEVIZANEV;
    QString KOLTSEGVISELO, KOLTSEGVISELOSZOVEG;
    QDate TDATUM1, TDATUM2, BDATUM1, BDATUM2;
    int NYELV = 1;          // 1 Hungarian, 2 English, 3 German
    bool NYITOT = false, ZAROT = false, RESZLETES = false, SZUROADATOK = false;
    int HONAP1 = 0, HONAP2 = 13;
    bool KODDAL = false;
};

// The report engine's state for one list: kind, mode, the company texts of the headers, the
// records of every kind and the column layout.
struct TListaData {
    int ListKind = 0;
    int ListMode = 0;       // kind 14: 0 analytics, 1 letters, 2+ late interest
    QString CompanyName, CompanyTaxNumber, CompanyEuTaxNumber, CompanyAddress;
    QString MadeDateText;
    QString SearchText;
    int PageLayout = 1;     // 1 A4 portrait, 4 A4 landscape
    bool VoucherPrint = false;
    bool StatementRun = false;
    bool HideDebitTotals = false, HideCreditTotals = false;

    TSzamlatukorParameter Szamlatukor;
    TEsemenyParameter Esemeny;
    TKoltsegviseloParameter Koltsegviselo;
    TPartnerParameter Partner;
    TDevizaParameter Deviza;
    TBizonylatListaParameter BizonylatLista;
    TBankListaParameter BankLista;
    TNaploListaParameter Karton;             // kind 8
    TNaploListaParameter Naplo;              // kind 9
    TNaploListaParameter KtsgvAnalitika;     // kind 16
    TPenztarListaParameter Penztar;          // kinds 10 and 11
    TEgyeztetBizonylatParameter EgyeztetBizonylat;
    TFokonyviKivonatParameter FokonyviKivonat;
    TVSZAnalitikaParameter VSZAnalitika;     // kinds 14 and 19
    TKesKamatParameter KesKamat;
    TAFAListaParameter AFALista;             // kinds 15, 22 and 23
    TAFATipusParameter AFATipus;             // kinds 20 and 21
    TStatementParameters StatementParameters;
    QString StatementTitle;                  // kind 17: the statement's title in its language

    TListaFormatum ListFormat;

    // The journal-list record of kind 8, 9 or 16 (kind 9's for any other kind).
    TNaploListaParameter &naploParameter(int kind)
    {
        return kind == 8 ? Karton : kind == 16 ? KtsgvAnalitika : Naplo;
    }
    const TNaploListaParameter &naploParameter(int kind) const
    {
        return kind == 8 ? Karton : kind == 16 ? KtsgvAnalitika : Naplo;
    }
};

// A date bound of a record is given when it is a real date after the empty date.
inline bool DateGiven(const QDate &d) { return d.isValid() && d > mv::nullDate(); }
