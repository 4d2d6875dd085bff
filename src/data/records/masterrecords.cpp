#include "data/records/masterrecords.h"

#include "data/cegadatok.h"
#include "platform/dates.h"

#include <QDate>

namespace {
const Money RateOne = Money::fromInt(1);
}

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

bool TPartner::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.PARTNER = str(c++);
    rec.TELEPHELY = uint8_t(getInt(c++));
    rec.NEV = str(c++);
    rec.HOSSZUNEV = str(c++);
    rec.ORSZAGKOD = str(c++);
    rec.SZEKIRSZ = str(c++);
    rec.SZEKVAROS = str(c++);
    rec.SZEKCIM = str(c++);
    rec.TELEPIRSZ = str(c++);
    rec.TELEPVAROS = str(c++);
    rec.TELEPCIM = str(c++);
    rec.ADOSZAM = str(c++);
    rec.ADOAZON = str(c++);
    rec.EUADOSZAM = str(c++);
    rec.OSTERMELOI = str(c++);
    rec.BANKSZLA = str(c++);
    rec.FIZETESMOD = uint8_t(getInt(c++));
    rec.FIZETESIDO = uint8_t(getInt(c++));
    rec.DEVIZANEM = str(c++);
    rec.JELLEG = uint8_t(getInt(c++));
    rec.TELEFON1 = str(c++);
    rec.TELEFON2 = str(c++);
    rec.EMAIL = str(c++);
    rec.WEB = str(c++);
    rec.UGYVEZETO = str(c++);
    rec.KAPCSOLAT = str(c++);
    return true;
}

bool TPartner::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    int c = 0;
    setS(c++, rec.PARTNER);
    setInt(c++, rec.TELEPHELY);
    setS(c++, rec.NEV);
    setS(c++, rec.HOSSZUNEV);
    setS(c++, rec.ORSZAGKOD);
    setS(c++, rec.SZEKIRSZ);
    setS(c++, rec.SZEKVAROS);
    setS(c++, rec.SZEKCIM);
    setS(c++, rec.TELEPIRSZ);
    setS(c++, rec.TELEPVAROS);
    setS(c++, rec.TELEPCIM);
    setS(c++, rec.ADOSZAM);
    setS(c++, rec.ADOAZON);
    setS(c++, rec.EUADOSZAM);
    setS(c++, rec.OSTERMELOI);
    setS(c++, rec.BANKSZLA);
    setInt(c++, rec.FIZETESMOD);
    setInt(c++, rec.FIZETESIDO);
    setS(c++, rec.DEVIZANEM);
    setInt(c++, rec.JELLEG);
    setS(c++, rec.TELEFON1);
    setS(c++, rec.TELEFON2);
    setS(c++, rec.EMAIL);
    setS(c++, rec.WEB);
    setS(c++, rec.UGYVEZETO);
    setS(c++, rec.KAPCSOLAT);
    return endWrite();
}

// ---- TOrszagok ------------------------------------------------------------------------------

TOrszagok::TOrszagok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Orszagok"))
{
    Clear();
}

void TOrszagok::ClearRecord(TOrszagRecord &rec) { rec = TOrszagRecord(); }

bool TOrszagok::Read()
{
    if (!beginRead())
        return false;
    rec.ORSZAGKOD = str(0);
    rec.ORSZAG = str(1);
    return true;
}

bool TOrszagok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.ORSZAGKOD);
    setS(1, rec.ORSZAG);
    return endWrite();
}

// ---- TIranyitoSzamok ------------------------------------------------------------------------

TIranyitoSzamok::TIranyitoSzamok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Helysegek"))
{
    Clear();
}

void TIranyitoSzamok::ClearRecord(TIranyitoSzamRecord &rec) { rec = TIranyitoSzamRecord(); }

bool TIranyitoSzamok::Read()
{
    if (!beginRead())
        return false;
    rec.IRSZ = str(0);
    rec.HELYSEG = str(1);
    return true;
}

bool TIranyitoSzamok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.IRSZ);
    setS(1, rec.HELYSEG);
    return endWrite();
}

// ---- TDevizak -------------------------------------------------------------------------------

TDevizak::TDevizak(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Devizak"))
{
    Clear();
}

void TDevizak::ClearRecord(TDevizaRecord &rec)
{
    rec = TDevizaRecord();
    rec.VETELI = rec.ELADASI = rec.MNB = rec.ERTEKELESI = RateOne;
    rec.MENNYISEG = 1;
    rec.DATUM = mv::nullDate();
}

bool TDevizak::Read()
{
    if (!beginRead())
        return false;
    rec.DEVIZANEM = str(0);
    rec.DEVIZANEV = str(1);
    rec.VETELI = getMoney(2);
    rec.ELADASI = getMoney(3);
    rec.MNB = getMoney(4);
    rec.ERTEKELESI = getMoney(5);
    rec.MENNYISEG = int16_t(getInt(6));
    rec.DATUM = date(7);
    return true;
}

bool TDevizak::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.DEVIZANEM);
    setS(1, rec.DEVIZANEV);
    setMoney(2, rec.VETELI);
    setMoney(3, rec.ELADASI);
    setMoney(4, rec.MNB);
    setMoney(5, rec.ERTEKELESI);
    setInt(6, rec.MENNYISEG);
    setDate(7, rec.DATUM);
    return endWrite();
}

// ---- TNaplok --------------------------------------------------------------------------------
// Column order: EV NAPLOJEL NAPLONEV KEPTIPUS SORSZ_AUTO SORSZ_JEL SORSZAM DEVIZAMOD AFA_ALAPSZ
// AFA_OROKOL AFA_TIPUS AFA_SOR1..4 DEVIZANEM PART_KELL K_AFA_T/K/TEX TETEL1..5_T/K/TEX AFAOSSZES.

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

bool TNaplok::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.EV = int16_t(getInt(c++));
    rec.NAPLOJEL = str(c++);
    rec.NAPLONEV = str(c++);
    rec.KEPTIPUS = uint8_t(getInt(c++));
    rec.SORSZ_AUTO = getBool(c++);
    rec.SORSZ_JEL = str(c++);
    rec.SORSZAM = int32_t(getInt(c++));
    rec.DEVIZAMOD = int32_t(getInt(c++));
    rec.AFA_ALAPSZ = getMoney(c++);
    rec.AFA_OROKOL = getBool(c++);
    rec.AFA_TIPUS = int16_t(getInt(c++));
    for (QString &s : rec.AFA_SOR)
        s = str(c++);
    rec.DEVIZANEM = str(c++);
    rec.PART_KELL = getBool(c++);
    for (TNaploSablon &t : rec.SABLON) {
        t.T = str(c++);
        t.K = str(c++);
        t.TEX = str(c++);
    }
    rec.AFAOSSZES = getBool(c++);
    return true;
}

bool TNaplok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    int c = 0;
    setInt(c++, rec.EV);
    setS(c++, rec.NAPLOJEL);
    setS(c++, rec.NAPLONEV);
    setInt(c++, rec.KEPTIPUS);
    setBool(c++, rec.SORSZ_AUTO);
    setS(c++, rec.SORSZ_JEL);
    setInt(c++, rec.SORSZAM);
    setInt(c++, rec.DEVIZAMOD);
    setMoney(c++, rec.AFA_ALAPSZ);
    setBool(c++, rec.AFA_OROKOL);
    setInt(c++, rec.AFA_TIPUS);
    for (const QString &s : rec.AFA_SOR)
        setS(c++, s);
    setS(c++, rec.DEVIZANEM);
    setBool(c++, rec.PART_KELL);
    for (const TNaploSablon &t : rec.SABLON) {
        setS(c++, t.T);
        setS(c++, t.K);
        setS(c++, t.TEX);
    }
    setBool(c++, rec.AFAOSSZES);
    return endWrite();
}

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

bool TSzamlaTukrok::Read()
{
    if (!beginRead())
        return false;
    rec.EV = int16_t(getInt(0));
    rec.SZAMLASZAM = str(1);
    rec.SZAMLANEV = str(2);
    rec.SZLANEV_2 = str(3);
    rec.SZLANEV_3 = str(4);
    rec.KTSGV_KELL = getBool(5);
    rec.PARTN_KELL = getBool(6);
    rec.KONTJELLEG = uint8_t(getInt(7));
    rec.CSOMOPONT = getBool(8);
    return true;
}

bool TSzamlaTukrok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setInt(0, rec.EV);
    setS(1, rec.SZAMLASZAM);
    setS(2, rec.SZAMLANEV);
    setS(3, rec.SZLANEV_2);
    setS(4, rec.SZLANEV_3);
    setBool(5, rec.KTSGV_KELL);
    setBool(6, rec.PARTN_KELL);
    setInt(7, rec.KONTJELLEG);
    setBool(8, rec.CSOMOPONT);
    return endWrite();
}

// ---- TSzamlaGyujtok -------------------------------------------------------------------------

TSzamlaGyujtok::TSzamlaGyujtok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("SzlaGyujto"))
{
    Clear();
}

void TSzamlaGyujtok::ClearRecord(TSzamlaGyujtoRecord &rec) { rec = TSzamlaGyujtoRecord(); }

bool TSzamlaGyujtok::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.EV = int16_t(getInt(c++));
    rec.SZAMLASZAM = str(c++);
    for (Money &m : rec.TARTOZIK)
        m = getMoney(c++);
    for (Money &m : rec.KOVETEL)
        m = getMoney(c++);
    return true;
}

bool TSzamlaGyujtok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    int c = 0;
    setInt(c++, rec.EV);
    setS(c++, rec.SZAMLASZAM);
    for (const Money &m : rec.TARTOZIK)
        setMoney(c++, m);
    for (const Money &m : rec.KOVETEL)
        setMoney(c++, m);
    return endWrite();
}

// ---- TFizetesModok --------------------------------------------------------------------------

TFizetesModok::TFizetesModok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("FizetesModok"))
{
    Clear();
}

void TFizetesModok::ClearRecord(TFizetesModRecord &rec) { rec = TFizetesModRecord(); }

bool TFizetesModok::Read()
{
    if (!beginRead())
        return false;
    rec.FIZETESMOD = uint8_t(getInt(0));
    rec.SZOVEG = str(1);
    rec.BELSO = getBool(2);
    return true;
}

bool TFizetesModok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setInt(0, rec.FIZETESMOD);
    setS(1, rec.SZOVEG);
    setBool(2, rec.BELSO);
    return endWrite();
}

// ---- TPartnerJellegek -----------------------------------------------------------------------

TPartnerJellegek::TPartnerJellegek(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("PartnerJelleg"))
{
    Clear();
}

void TPartnerJellegek::ClearRecord(TPartnerJellegRecord &rec) { rec = TPartnerJellegRecord(); }

bool TPartnerJellegek::Read()
{
    if (!beginRead())
        return false;
    rec.JELLEG = int16_t(getInt(0));
    rec.SZOVEG = str(1);
    rec.BELSO = getBool(2);
    return true;
}

bool TPartnerJellegek::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setInt(0, rec.JELLEG);
    setS(1, rec.SZOVEG);
    setBool(2, rec.BELSO);
    return endWrite();
}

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

bool TAFATipusok::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.EV = int16_t(getInt(c++));
    rec.AFATIPUS = int16_t(getInt(c++));
    rec.SZOVEG = str(c++);
    for (QString &s : rec.BEVSOR)
        s = str(c++);
    rec.AFASZAZ = getMoney(c++);
    return true;
}

bool TAFATipusok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    int c = 0;
    setInt(c++, rec.EV);
    setInt(c++, rec.AFATIPUS);
    setS(c++, rec.SZOVEG);
    for (const QString &s : rec.BEVSOR)
        setS(c++, s);
    setMoney(c++, rec.AFASZAZ);
    return endWrite();
}

// ---- TMegjegyzesek --------------------------------------------------------------------------

TMegjegyzesek::TMegjegyzesek(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Megjegyzesek"))
{
    Clear();
}

void TMegjegyzesek::ClearRecord(TMegjegyzesRecord &rec) { rec = TMegjegyzesRecord(); }

bool TMegjegyzesek::Read()
{
    if (!beginRead())
        return false;
    rec.MEGJEGYZ[0] = str(0);
    rec.MEGJEGYZ[1] = str(1);
    return true;
}

bool TMegjegyzesek::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.MEGJEGYZ[0]);
    setS(1, rec.MEGJEGYZ[1]);
    return endWrite();
}

// ---- TGKodFejek / TGKodSorok ----------------------------------------------------------------

TGKodFejek::TGKodFejek(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("GKodFejek"))
{
    Clear();
}

void TGKodFejek::ClearRecord(TGKodFejRecord &rec) { rec = TGKodFejRecord(); }

bool TGKodFejek::Read()
{
    if (!beginRead())
        return false;
    rec.GKOD = str(0);
    rec.SZOVEG = str(1);
    rec.EREDETI = getBool(2);
    rec.CSOMOPONT = getBool(3);
    return true;
}

bool TGKodFejek::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.GKOD);
    setS(1, rec.SZOVEG);
    setBool(2, rec.EREDETI);
    setBool(3, rec.CSOMOPONT);
    return endWrite();
}

// The record keeps the cost bearer after the line number; the table stores it last.
TGKodSorok::TGKodSorok(mvdata::DataSet *dataSet)
    : TSchemaRecord(dataSet, QStringLiteral("GKodSorok"),
                    {QStringLiteral("GKOD"), QStringLiteral("TETELSORSZ"), QStringLiteral("KTSGVISELO"),
                     QStringLiteral("TARTOZIK"), QStringLiteral("KOVETEL"), QStringLiteral("SZOVEG")})
{
    Clear();
}

void TGKodSorok::ClearRecord(TGKodSorRecord &rec) { rec = TGKodSorRecord(); }

bool TGKodSorok::Read()
{
    if (!beginRead())
        return false;
    rec.GKOD = str(0);
    rec.TETELSORSZ = int16_t(getInt(1));
    rec.KTSGVISELO = str(2);
    rec.TARTOZIK = str(3);
    rec.KOVETEL = str(4);
    rec.SZOVEG = str(5);
    return true;
}

bool TGKodSorok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.GKOD);
    setInt(1, rec.TETELSORSZ);
    setS(2, rec.KTSGVISELO);
    setS(3, rec.TARTOZIK);
    setS(4, rec.KOVETEL);
    setS(5, rec.SZOVEG);
    return endWrite();
}

// ---- TKoltsegViselok ------------------------------------------------------------------------

TKoltsegViselok::TKoltsegViselok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("Koltsegviselok"))
{
    Clear();
}

void TKoltsegViselok::ClearRecord(TKoltsegViseloRecord &rec) { rec = TKoltsegViseloRecord(); }

bool TKoltsegViselok::Read()
{
    if (!beginRead())
        return false;
    rec.KTSGVISELO = str(0);
    rec.SZOVEG = str(1);
    return true;
}

bool TKoltsegViselok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.KTSGVISELO);
    setS(1, rec.SZOVEG);
    return endWrite();
}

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

bool TKeszAFAListak::Read()
{
    if (!beginRead())
        return false;
    int c = 0;
    rec.ISZAKTIP = uint8_t(getInt(c++));
    rec.ISZAK_TOL = date(c++);
    rec.ISZAK_IG = date(c++);
    rec.SZGYUJT = getBool(c++);
    rec.SZGY_TOL = date(c++);
    rec.SZGY_IG = date(c++);
    rec.BEV = uint8_t(getInt(c++));
    rec.BEVTIP = uint8_t(getInt(c++));
    rec.SORREND = uint8_t(getInt(c++));
    rec.PARTNNEV = getBool(c++);
    rec.MEGJEGYZ = getBool(c++);
    rec.BENYUJTDAT = date(c++);
    rec.GEPDAT = date(c++);
    rec.FELHASZN = str(c++);
    rec.FILENEV = str(c++);
    rec.ATVKOV = int32_t(getInt(c++));
    rec.BEVOSSZ = int32_t(getInt(c++));
    rec.AZONOSITO = str(c++);
    return true;
}

bool TKeszAFAListak::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    int c = 0;
    setInt(c++, rec.ISZAKTIP);
    setDate(c++, rec.ISZAK_TOL);
    setDate(c++, rec.ISZAK_IG);
    setBool(c++, rec.SZGYUJT);
    setDate(c++, rec.SZGY_TOL);
    setDate(c++, rec.SZGY_IG);
    setInt(c++, rec.BEV);
    setInt(c++, rec.BEVTIP);
    setInt(c++, rec.SORREND);
    setBool(c++, rec.PARTNNEV);
    setBool(c++, rec.MEGJEGYZ);
    setDate(c++, rec.BENYUJTDAT);
    setDate(c++, rec.GEPDAT);
    setS(c++, rec.FELHASZN);
    setS(c++, rec.FILENEV);
    setInt(c++, rec.ATVKOV);
    setInt(c++, rec.BEVOSSZ);
    setS(c++, rec.AZONOSITO);
    return endWrite();
}

// ---- TAKodFejek / TAKodSorok ----------------------------------------------------------------

TAKodFejek::TAKodFejek(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("AKodFejek"))
{
    Clear();
}

void TAKodFejek::ClearRecord(TAKodFejRecord &rec) { rec = TAKodFejRecord(); }

bool TAKodFejek::Read()
{
    if (!beginRead())
        return false;
    rec.KOD = str(0);
    rec.SZOVEG = str(1);
    return true;
}

bool TAKodFejek::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.KOD);
    setS(1, rec.SZOVEG);
    return endWrite();
}

TAKodSorok::TAKodSorok(mvdata::DataSet *dataSet) : TSchemaRecord(dataSet, QStringLiteral("AKodSorok"))
{
    Clear();
}

void TAKodSorok::ClearRecord(TAKodSorRecord &rec) { rec = TAKodSorRecord(); }

bool TAKodSorok::Read()
{
    if (!beginRead())
        return false;
    rec.KOD = str(0);
    rec.MIT = str(1);
    rec.MIRE = str(2);
    rec.ATVSZAMLA = str(3);
    rec.SZOVEG = str(4);
    rec.KEREKITES = getBool(5);
    rec.NYERESEG = str(6);
    rec.VESZTESEG = str(7);
    return true;
}

bool TAKodSorok::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setS(0, rec.KOD);
    setS(1, rec.MIT);
    setS(2, rec.MIRE);
    setS(3, rec.ATVSZAMLA);
    setS(4, rec.SZOVEG);
    setBool(5, rec.KEREKITES);
    setS(6, rec.NYERESEG);
    setS(7, rec.VESZTESEG);
    return endWrite();
}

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

bool TAlapKamatokStorage::Read()
{
    if (!beginRead())
        return false;
    rec.IDOPONT = date(0);
    rec.ALAPKAMAT = getMoney(1);
    return true;
}

bool TAlapKamatokStorage::Write(bool inPlace)
{
    if (!beginWrite(inPlace))
        return false;
    setDate(0, rec.IDOPONT);
    setMoney(1, rec.ALAPKAMAT);
    return endWrite();
}
