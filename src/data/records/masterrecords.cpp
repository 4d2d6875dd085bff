/*
 * Ties record structs to the tables of the company's master data, one small class per table. The
 * constructor hands the data set and the table name to the shared base TRecordClass, ClearRecord
 * builds the record that stands for a new or absent row, and fields() passes the members of rec
 * one by one to a visitor. Because the visitor is a template parameter, a single field list serves
 * whatever operation the base runs over the columns. The order of the calls in fields() therefore
 * carries meaning, and a column added to a table needs its call at the matching place. The
 * instantiations at the end come last because they need the fields() bodies above them.
 */
#include "data/records/masterrecords.h"

#include "data/cegadatok.h"
#include "platform/dates.h"

#include <QDate>

// Each class: its cleared record, and its fields in column order (see schemarecord.h).

// ---- TPartner -------------------------------------------------------------------------------

TPartner::TPartner(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("PartnerTorzs")) {}

// A partner lookup that finds nothing also yields these defaults, so a filled country, currency or
// payment term does not show that a partner exists; an empty PARTNER does.
void TPartner::ClearRecord(TPartnerRecord &rec)
{
    // The whole record is replaced first, so nothing of the previous row survives; the defaults
    // have to follow, or this assignment would wipe them.
    rec = TPartnerRecord();
    rec.ORSZAGKOD = QStringLiteral("HU");
    rec.DEVIZANEM = QStringLiteral("HUF");
    // The payment term is read from the company data at each call, so a changed setting reaches
    // the next cleared record. The cast to one byte keeps only terms from 0 to 255 unchanged.
    rec.FIZETESIDO = uint8_t(CompanyData().FizetesiIdo);
}

// Swapping two members of the same type here still compiles but pairs each with the other's
// column, for example the registered-office and site addresses.
template <class V> void TPartner::fields(V &v)
{
    v(rec.PARTNER); v(rec.TELEPHELY); v(rec.NEV); v(rec.HOSSZUNEV); v(rec.ORSZAGKOD);
    v(rec.SZEKIRSZ); v(rec.SZEKVAROS); v(rec.SZEKCIM); v(rec.TELEPIRSZ); v(rec.TELEPVAROS);
    v(rec.TELEPCIM); v(rec.ADOSZAM); v(rec.ADOAZON); v(rec.EUADOSZAM); v(rec.OSTERMELOI);
    v(rec.BANKSZLA); v(rec.FIZETESMOD); v(rec.FIZETESIDO); v(rec.DEVIZANEM); v(rec.JELLEG);
    v(rec.TELEFON1); v(rec.TELEFON2); v(rec.EMAIL); v(rec.WEB); v(rec.UGYVEZETO); v(rec.KAPCSOLAT);
}

// ---- TOrszagok ------------------------------------------------------------------------------

TOrszagok::TOrszagok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("Orszagok")) {}

void TOrszagok::ClearRecord(TOrszagRecord &rec) { rec = TOrszagRecord(); }

template <class V> void TOrszagok::fields(V &v) { v(rec.ORSZAGKOD); v(rec.ORSZAG); }

// ---- TIranyitoSzamok ------------------------------------------------------------------------

TIranyitoSzamok::TIranyitoSzamok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("Helysegek")) {}

void TIranyitoSzamok::ClearRecord(TIranyitoSzamRecord &rec) { rec = TIranyitoSzamRecord(); }

template <class V> void TIranyitoSzamok::fields(V &v) { v(rec.IRSZ); v(rec.HELYSEG); }

// ---- TDevizak -------------------------------------------------------------------------------

TDevizak::TDevizak(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("Devizak")) {}

// The result looks like a usable rate: four rates of 1 for a quantity of 1, on the empty date.
// GetRateValidOn leaves this record behind when it returns false, so a caller has to test the
// result and not the rates.
void TDevizak::ClearRecord(TDevizaRecord &rec)
{
    rec = TDevizaRecord();
    rec.VETELI = rec.ELADASI = rec.MNB = rec.ERTEKELESI = Money::fromInt(1);
    rec.MENNYISEG = 1;
    rec.DATUM = mv::nullDate();
}

template <class V> void TDevizak::fields(V &v)
{
    v(rec.DEVIZANEM); v(rec.DEVIZANEV); v(rec.VETELI); v(rec.ELADASI); v(rec.MNB);
    v(rec.ERTEKELESI); v(rec.MENNYISEG); v(rec.DATUM);
}

// ---- TNaplok --------------------------------------------------------------------------------

TNaplok::TNaplok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("Naplok")) {}

// These defaults are also present in the record of an absent journal, so only the empty NAPLOJEL
// tells the two apart.
void TNaplok::ClearRecord(TNaploRecord &rec)
{
    rec = TNaploRecord();
    rec.DEVIZAMOD = 2;
    rec.AFA_OROKOL = true;
    rec.DEVIZANEM = QStringLiteral("HUF");
    rec.AFAOSSZES = true;
}

template <class V> void TNaplok::fields(V &v)
{
    v(rec.EV); v(rec.NAPLOJEL); v(rec.NAPLONEV); v(rec.KEPTIPUS); v(rec.SORSZ_AUTO);
    v(rec.SORSZ_JEL); v(rec.SORSZAM); v(rec.DEVIZAMOD); v(rec.AFA_ALAPSZ); v(rec.AFA_OROKOL);
    v(rec.AFA_TIPUS); v(rec.AFA_SOR); v(rec.DEVIZANEM); v(rec.PART_KELL);
    // K_AFA_T, K_AFA_K, K_AFA_TEX, then TETEL1_T .. TETEL5_TEX.
    for (TNaploSablon &t : rec.SABLON) {
        // Each pass supplies three neighbouring columns. Element 0 holds the K_AFA group and
        // element n the TETELn group, so element 2 fills TETEL2_T, TETEL2_K and TETEL2_TEX. The
        // size of SABLON thus decides how many columns are visited.
        v(t.T); v(t.K); v(t.TEX);
    }
    // Must stay after the loop, since its column follows the last template group.
    v(rec.AFAOSSZES);
}

// ---- TSzamlaTukrok --------------------------------------------------------------------------

TSzamlaTukrok::TSzamlaTukrok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("SzlaTukor")) {}

void TSzamlaTukrok::ClearRecord(TSzamlaTukorRecord &rec)
{
    rec = TSzamlaTukorRecord();
    // The year comes from the computer's clock, not from the year being worked on. Code that fills
    // a cleared record for an account of another year has to set EV itself.
    rec.EV = int16_t(QDate::currentDate().year());
}

// CSOMOPONT is visited like any entered field although RefreshAccountNodeFlags derives it from the
// sub-accounts.
template <class V> void TSzamlaTukrok::fields(V &v)
{
    v(rec.EV); v(rec.SZAMLASZAM); v(rec.SZAMLANEV); v(rec.SZLANEV_2); v(rec.SZLANEV_3);
    v(rec.KTSGV_KELL); v(rec.PARTN_KELL); v(rec.KONTJELLEG); v(rec.CSOMOPONT);
}

// ---- TSzamlaGyujtok -------------------------------------------------------------------------

TSzamlaGyujtok::TSzamlaGyujtok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("SzlaGyujto")) {}

// Unlike the chart of accounts, no year is filled in here; EV keeps the record type's own initial
// value until the caller sets it.
void TSzamlaGyujtok::ClearRecord(TSzamlaGyujtoRecord &rec) { rec = TSzamlaGyujtoRecord(); }

template <class V> void TSzamlaGyujtok::fields(V &v)
{
    v(rec.EV); v(rec.SZAMLASZAM); v(rec.TARTOZIK); v(rec.KOVETEL);
}

// ---- TFizetesModok --------------------------------------------------------------------------

TFizetesModok::TFizetesModok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("FizetesModok")) {}

void TFizetesModok::ClearRecord(TFizetesModRecord &rec) { rec = TFizetesModRecord(); }

template <class V> void TFizetesModok::fields(V &v) { v(rec.FIZETESMOD); v(rec.SZOVEG); v(rec.BELSO); }

// ---- TPartnerJellegek -----------------------------------------------------------------------

TPartnerJellegek::TPartnerJellegek(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("PartnerJelleg")) {}

void TPartnerJellegek::ClearRecord(TPartnerJellegRecord &rec) { rec = TPartnerJellegRecord(); }

template <class V> void TPartnerJellegek::fields(V &v) { v(rec.JELLEG); v(rec.SZOVEG); v(rec.BELSO); }

// ---- TAFATipusok ----------------------------------------------------------------------------

TAFATipusok::TAFATipusok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("AFATipusok")) {}

void TAFATipusok::ClearRecord(TAFATipusRecord &rec)
{
    rec = TAFATipusRecord();
    // A cleared record has a non-zero year, so testing EV for 0 does not recognise one.
    rec.EV = 1980;
}

template <class V> void TAFATipusok::fields(V &v)
{
    v(rec.EV); v(rec.AFATIPUS); v(rec.SZOVEG); v(rec.BEVSOR); v(rec.AFASZAZ);
}

// ---- TMegjegyzesek --------------------------------------------------------------------------

TMegjegyzesek::TMegjegyzesek(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("Megjegyzesek")) {}

void TMegjegyzesek::ClearRecord(TMegjegyzesRecord &rec) { rec = TMegjegyzesRecord(); }

template <class V> void TMegjegyzesek::fields(V &v) { v(rec.MEGJEGYZ); }

// ---- TGKodFejek / TGKodSorok ----------------------------------------------------------------

TGKodFejek::TGKodFejek(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("GKodFejek")) {}

void TGKodFejek::ClearRecord(TGKodFejRecord &rec) { rec = TGKodFejRecord(); }

template <class V> void TGKodFejek::fields(V &v)
{
    v(rec.GKOD); v(rec.SZOVEG); v(rec.EREDETI); v(rec.CSOMOPONT);
}

// The record keeps the cost bearer after the line number; the table stores it last.
TGKodSorok::TGKodSorok(mvdata::DataSet *dataSet)
    : TRecordClass(dataSet, QStringLiteral("GKodSorok"),
                    {QStringLiteral("GKOD"), QStringLiteral("TETELSORSZ"), QStringLiteral("KTSGVISELO"),
                     QStringLiteral("TARTOZIK"), QStringLiteral("KOVETEL"), QStringLiteral("SZOVEG")})
{
}

void TGKodSorok::ClearRecord(TGKodSorRecord &rec) { rec = TGKodSorRecord(); }

// The six calls pair by position with the six column names given to the constructor, not with the
// table's own order. A new field has to go into both lists at the same place.
template <class V> void TGKodSorok::fields(V &v)
{
    v(rec.GKOD); v(rec.TETELSORSZ); v(rec.KTSGVISELO); v(rec.TARTOZIK); v(rec.KOVETEL); v(rec.SZOVEG);
}

// ---- TKoltsegViselok ------------------------------------------------------------------------

TKoltsegViselok::TKoltsegViselok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("Koltsegviselok")) {}

void TKoltsegViselok::ClearRecord(TKoltsegViseloRecord &rec) { rec = TKoltsegViseloRecord(); }

template <class V> void TKoltsegViselok::fields(V &v) { v(rec.KTSGVISELO); v(rec.SZOVEG); }

// ---- TKeszAFAListak -------------------------------------------------------------------------

TKeszAFAListak::TKeszAFAListak(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("KeszAFAListak")) {}

void TKeszAFAListak::ClearRecord(TKeszAFAListaRecord &rec)
{
    rec = TKeszAFAListaRecord();
    // The eight date members are all set to the program's empty date in these two statements; a
    // date added to the record needs the same.
    rec.ISZAK_TOL = rec.ISZAK_IG = rec.SZGY_TOL = rec.SZGY_IG = mv::nullDate();
    rec.BENYUJTDAT = rec.GEPDAT = rec.ATVTOL = rec.ATVIG = mv::nullDate();
}

// ATVTOL and ATVIG close the list, apart from the other two from-to date pairs, because the calls
// follow the columns and not the meaning.
template <class V> void TKeszAFAListak::fields(V &v)
{
    v(rec.ISZAKTIP); v(rec.ISZAK_TOL); v(rec.ISZAK_IG); v(rec.SZGYUJT); v(rec.SZGY_TOL);
    v(rec.SZGY_IG); v(rec.BEV); v(rec.BEVTIP); v(rec.SORREND); v(rec.PARTNNEV); v(rec.MEGJEGYZ);
    v(rec.BENYUJTDAT); v(rec.GEPDAT); v(rec.FELHASZN); v(rec.FILENEV); v(rec.ATVKOV);
    v(rec.BEVOSSZ); v(rec.AZONOSITO); v(rec.VISSZAIG); v(rec.ATVBE); v(rec.ELSZAMOL);
    v(rec.KIFIZETLEN); v(rec.KIFTAROL); v(rec.MASKIV); v(rec.KIFKIV); v(rec.ATVFORRAS);
    v(rec.ATVTOL); v(rec.ATVIG);
}

// ---- TAKodFejek / TAKodSorok ----------------------------------------------------------------

TAKodFejek::TAKodFejek(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("AKodFejek")) {}

void TAKodFejek::ClearRecord(TAKodFejRecord &rec) { rec = TAKodFejRecord(); }

template <class V> void TAKodFejek::fields(V &v) { v(rec.KOD); v(rec.SZOVEG); }

TAKodSorok::TAKodSorok(mvdata::DataSet *dataSet) : TRecordClass(dataSet, QStringLiteral("AKodSorok")) {}

void TAKodSorok::ClearRecord(TAKodSorRecord &rec) { rec = TAKodSorRecord(); }

template <class V> void TAKodSorok::fields(V &v)
{
    v(rec.KOD); v(rec.MIT); v(rec.MIRE); v(rec.ATVSZAMLA); v(rec.SZOVEG); v(rec.KEREKITES);
    v(rec.NYERESEG); v(rec.VESZTESEG);
}

// ---- TAlapKamatokStorage --------------------------------------------------------------------

TAlapKamatokStorage::TAlapKamatokStorage(mvdata::DataSet *dataSet)
    : TRecordClass(dataSet, QStringLiteral("AlapKamatok")) {}

void TAlapKamatokStorage::ClearRecord(TAlapKamatRecord &rec)
{
    rec = TAlapKamatRecord();
    // The only member given a value beyond the record's own initial ones; the rate itself stays as
    // TAlapKamatRecord initialises it.
    rec.IDOPONT = mv::nullDate();
}

template <class V> void TAlapKamatokStorage::fields(V &v) { v(rec.IDOPONT); v(rec.ALAPKAMAT); }

// Each record class's shared body, made here where its fields() is defined.
template class TRecordClass<TPartner, TPartnerRecord>;
// A new record class needs its own line in this list, naming the class and its record type as a
// pair. Without it the base's members for that class are not generated here, where fields() is
// visible, and the omission typically shows only when linking.
template class TRecordClass<TOrszagok, TOrszagRecord>;
template class TRecordClass<TIranyitoSzamok, TIranyitoSzamRecord>;
template class TRecordClass<TDevizak, TDevizaRecord>;
template class TRecordClass<TNaplok, TNaploRecord>;
template class TRecordClass<TSzamlaTukrok, TSzamlaTukorRecord>;
template class TRecordClass<TSzamlaGyujtok, TSzamlaGyujtoRecord>;
template class TRecordClass<TFizetesModok, TFizetesModRecord>;
template class TRecordClass<TPartnerJellegek, TPartnerJellegRecord>;
template class TRecordClass<TAFATipusok, TAFATipusRecord>;
template class TRecordClass<TMegjegyzesek, TMegjegyzesRecord>;
template class TRecordClass<TGKodFejek, TGKodFejRecord>;
template class TRecordClass<TGKodSorok, TGKodSorRecord>;
template class TRecordClass<TKoltsegViselok, TKoltsegViseloRecord>;
template class TRecordClass<TKeszAFAListak, TKeszAFAListaRecord>;
template class TRecordClass<TAKodFejek, TAKodFejRecord>;
template class TRecordClass<TAKodSorok, TAKodSorRecord>;
template class TRecordClass<TAlapKamatokStorage, TAlapKamatRecord>;
