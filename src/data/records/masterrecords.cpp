#include "data/records/masterrecords.h"

#include "data/cegadatok.h"
#include "platform/dates.h"

#include <QDate>

// Each class: its cleared record, and its fields in column order (see schemarecord.h).

#define MV_RECORD_READ_WRITE(Class)                                                  \
    bool Class::Read() { return readFields(*this); }                                 \
    bool Class::Write(bool inPlace) { return writeFields(*this, inPlace); }

// ---- TPartner -------------------------------------------------------------------------------

TPartner::TPartner(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("PartnerTorzs"))
{
    Clear();
}

void TPartner::ClearRecord(TPartnerRecord &rec)
{
    rec = TPartnerRecord();
    rec.ORSZAGKOD = QStringLiteral("HU");
    rec.DEVIZANEM = QStringLiteral("HUF");
    rec.FIZETESIDO = uint8_t(CompanyData().FizetesiIdo);
}

template <class V> void TPartner::fields(V &v)
{
    v(rec.PARTNER); v(rec.TELEPHELY); v(rec.NEV); v(rec.HOSSZUNEV); v(rec.ORSZAGKOD);
    v(rec.SZEKIRSZ); v(rec.SZEKVAROS); v(rec.SZEKCIM); v(rec.TELEPIRSZ); v(rec.TELEPVAROS);
    v(rec.TELEPCIM); v(rec.ADOSZAM); v(rec.ADOAZON); v(rec.EUADOSZAM); v(rec.OSTERMELOI);
    v(rec.BANKSZLA); v(rec.FIZETESMOD); v(rec.FIZETESIDO); v(rec.DEVIZANEM); v(rec.JELLEG);
    v(rec.TELEFON1); v(rec.TELEFON2); v(rec.EMAIL); v(rec.WEB); v(rec.UGYVEZETO); v(rec.KAPCSOLAT);
}
MV_RECORD_READ_WRITE(TPartner)

// ---- TOrszagok ------------------------------------------------------------------------------

TOrszagok::TOrszagok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Orszagok"))
{
    Clear();
}

void TOrszagok::ClearRecord(TOrszagRecord &rec) { rec = TOrszagRecord(); }

template <class V> void TOrszagok::fields(V &v) { v(rec.ORSZAGKOD); v(rec.ORSZAG); }
MV_RECORD_READ_WRITE(TOrszagok)

// ---- TIranyitoSzamok ------------------------------------------------------------------------

TIranyitoSzamok::TIranyitoSzamok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Helysegek"))
{
    Clear();
}

void TIranyitoSzamok::ClearRecord(TIranyitoSzamRecord &rec) { rec = TIranyitoSzamRecord(); }

template <class V> void TIranyitoSzamok::fields(V &v) { v(rec.IRSZ); v(rec.HELYSEG); }
MV_RECORD_READ_WRITE(TIranyitoSzamok)

// ---- TDevizak -------------------------------------------------------------------------------

TDevizak::TDevizak(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Devizak"))
{
    Clear();
}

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
MV_RECORD_READ_WRITE(TDevizak)

// ---- TNaplok --------------------------------------------------------------------------------

TNaplok::TNaplok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Naplok"))
{
    Clear();
}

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
        v(t.T); v(t.K); v(t.TEX);
    }
    v(rec.AFAOSSZES);
}
MV_RECORD_READ_WRITE(TNaplok)

// ---- TSzamlaTukrok --------------------------------------------------------------------------

TSzamlaTukrok::TSzamlaTukrok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("SzlaTukor"))
{
    Clear();
}

void TSzamlaTukrok::ClearRecord(TSzamlaTukorRecord &rec)
{
    rec = TSzamlaTukorRecord();
    rec.EV = int16_t(QDate::currentDate().year());
}

template <class V> void TSzamlaTukrok::fields(V &v)
{
    v(rec.EV); v(rec.SZAMLASZAM); v(rec.SZAMLANEV); v(rec.SZLANEV_2); v(rec.SZLANEV_3);
    v(rec.KTSGV_KELL); v(rec.PARTN_KELL); v(rec.KONTJELLEG); v(rec.CSOMOPONT);
}
MV_RECORD_READ_WRITE(TSzamlaTukrok)

// ---- TSzamlaGyujtok -------------------------------------------------------------------------

TSzamlaGyujtok::TSzamlaGyujtok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("SzlaGyujto"))
{
    Clear();
}

void TSzamlaGyujtok::ClearRecord(TSzamlaGyujtoRecord &rec) { rec = TSzamlaGyujtoRecord(); }

template <class V> void TSzamlaGyujtok::fields(V &v)
{
    v(rec.EV); v(rec.SZAMLASZAM); v(rec.TARTOZIK); v(rec.KOVETEL);
}
MV_RECORD_READ_WRITE(TSzamlaGyujtok)

// ---- TFizetesModok --------------------------------------------------------------------------

TFizetesModok::TFizetesModok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("FizetesModok"))
{
    Clear();
}

void TFizetesModok::ClearRecord(TFizetesModRecord &rec) { rec = TFizetesModRecord(); }

template <class V> void TFizetesModok::fields(V &v) { v(rec.FIZETESMOD); v(rec.SZOVEG); v(rec.BELSO); }
MV_RECORD_READ_WRITE(TFizetesModok)

// ---- TPartnerJellegek -----------------------------------------------------------------------

TPartnerJellegek::TPartnerJellegek(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("PartnerJelleg"))
{
    Clear();
}

void TPartnerJellegek::ClearRecord(TPartnerJellegRecord &rec) { rec = TPartnerJellegRecord(); }

template <class V> void TPartnerJellegek::fields(V &v) { v(rec.JELLEG); v(rec.SZOVEG); v(rec.BELSO); }
MV_RECORD_READ_WRITE(TPartnerJellegek)

// ---- TAFATipusok ----------------------------------------------------------------------------

TAFATipusok::TAFATipusok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("AFATipusok"))
{
    Clear();
}

void TAFATipusok::ClearRecord(TAFATipusRecord &rec)
{
    rec = TAFATipusRecord();
    rec.EV = 1980;
}

template <class V> void TAFATipusok::fields(V &v)
{
    v(rec.EV); v(rec.AFATIPUS); v(rec.SZOVEG); v(rec.BEVSOR); v(rec.AFASZAZ);
}
MV_RECORD_READ_WRITE(TAFATipusok)

// ---- TMegjegyzesek --------------------------------------------------------------------------

TMegjegyzesek::TMegjegyzesek(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Megjegyzesek"))
{
    Clear();
}

void TMegjegyzesek::ClearRecord(TMegjegyzesRecord &rec) { rec = TMegjegyzesRecord(); }

template <class V> void TMegjegyzesek::fields(V &v) { v(rec.MEGJEGYZ); }
MV_RECORD_READ_WRITE(TMegjegyzesek)

// ---- TGKodFejek / TGKodSorok ----------------------------------------------------------------

TGKodFejek::TGKodFejek(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("GKodFejek"))
{
    Clear();
}

void TGKodFejek::ClearRecord(TGKodFejRecord &rec) { rec = TGKodFejRecord(); }

template <class V> void TGKodFejek::fields(V &v)
{
    v(rec.GKOD); v(rec.SZOVEG); v(rec.EREDETI); v(rec.CSOMOPONT);
}
MV_RECORD_READ_WRITE(TGKodFejek)

// The record keeps the cost bearer after the line number; the table stores it last.
TGKodSorok::TGKodSorok(mvdata::DataSet *dataSet)
    : TSchemaRecord(dataSet, QStringLiteral("GKodSorok"),
                    {QStringLiteral("GKOD"), QStringLiteral("TETELSORSZ"), QStringLiteral("KTSGVISELO"),
                     QStringLiteral("TARTOZIK"), QStringLiteral("KOVETEL"), QStringLiteral("SZOVEG")})
{
    Clear();
}

void TGKodSorok::ClearRecord(TGKodSorRecord &rec) { rec = TGKodSorRecord(); }

template <class V> void TGKodSorok::fields(V &v)
{
    v(rec.GKOD); v(rec.TETELSORSZ); v(rec.KTSGVISELO); v(rec.TARTOZIK); v(rec.KOVETEL); v(rec.SZOVEG);
}
MV_RECORD_READ_WRITE(TGKodSorok)

// ---- TKoltsegViselok ------------------------------------------------------------------------

TKoltsegViselok::TKoltsegViselok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Koltsegviselok"))
{
    Clear();
}

void TKoltsegViselok::ClearRecord(TKoltsegViseloRecord &rec) { rec = TKoltsegViseloRecord(); }

template <class V> void TKoltsegViselok::fields(V &v) { v(rec.KTSGVISELO); v(rec.SZOVEG); }
MV_RECORD_READ_WRITE(TKoltsegViselok)

// ---- TKeszAFAListak -------------------------------------------------------------------------

TKeszAFAListak::TKeszAFAListak(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("KeszAFAListak"))
{
    Clear();
}

void TKeszAFAListak::ClearRecord(TKeszAFAListaRecord &rec)
{
    rec = TKeszAFAListaRecord();
    rec.ISZAK_TOL = rec.ISZAK_IG = rec.SZGY_TOL = rec.SZGY_IG = mv::nullDate();
    rec.BENYUJTDAT = rec.GEPDAT = mv::nullDate();
}

template <class V> void TKeszAFAListak::fields(V &v)
{
    v(rec.ISZAKTIP); v(rec.ISZAK_TOL); v(rec.ISZAK_IG); v(rec.SZGYUJT); v(rec.SZGY_TOL);
    v(rec.SZGY_IG); v(rec.BEV); v(rec.BEVTIP); v(rec.SORREND); v(rec.PARTNNEV); v(rec.MEGJEGYZ);
    v(rec.BENYUJTDAT); v(rec.GEPDAT); v(rec.FELHASZN); v(rec.FILENEV); v(rec.ATVKOV);
    v(rec.BEVOSSZ); v(rec.AZONOSITO);
}
MV_RECORD_READ_WRITE(TKeszAFAListak)

// ---- TAKodFejek / TAKodSorok ----------------------------------------------------------------

TAKodFejek::TAKodFejek(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("AKodFejek"))
{
    Clear();
}

void TAKodFejek::ClearRecord(TAKodFejRecord &rec) { rec = TAKodFejRecord(); }

template <class V> void TAKodFejek::fields(V &v) { v(rec.KOD); v(rec.SZOVEG); }
MV_RECORD_READ_WRITE(TAKodFejek)

TAKodSorok::TAKodSorok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("AKodSorok"))
{
    Clear();
}

void TAKodSorok::ClearRecord(TAKodSorRecord &rec) { rec = TAKodSorRecord(); }

template <class V> void TAKodSorok::fields(V &v)
{
    v(rec.KOD); v(rec.MIT); v(rec.MIRE); v(rec.ATVSZAMLA); v(rec.SZOVEG); v(rec.KEREKITES);
    v(rec.NYERESEG); v(rec.VESZTESEG);
}
MV_RECORD_READ_WRITE(TAKodSorok)

// ---- TAlapKamatokStorage --------------------------------------------------------------------

TAlapKamatokStorage::TAlapKamatokStorage(mvdata::DataSet *dataSet)
    : TSchemaRecord(dataSet, QStringLiteral("AlapKamatok"))
{
    Clear();
}

void TAlapKamatokStorage::ClearRecord(TAlapKamatRecord &rec)
{
    rec = TAlapKamatRecord();
    rec.IDOPONT = mv::nullDate();
}

template <class V> void TAlapKamatokStorage::fields(V &v) { v(rec.IDOPONT); v(rec.ALAPKAMAT); }
MV_RECORD_READ_WRITE(TAlapKamatokStorage)
