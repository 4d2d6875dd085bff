#include "shell/messagecatalogue.h"

#include <QStringView>

#include <algorithm>
#include <iterator>

namespace mv {
namespace {

struct Entry {
    int number;
    QStringView text;
};

// Ascending by number; a lookup is a binary search.
constexpr Entry kEntries[] = {
    {1001, u"Az országkód nincs megadva!"},
    {1002, u"Az országnév nincs megadva!"},
    {1003, u"A megadott országkód már létezik!"},
    {1004, u"Biztosan törölni kívánja a kijelölt országot?"},
    {1005, u"A kijelölt országhoz kapcsolódik partner, így nem törölhető!"},
    {1101, u"Az irányítószám nincs megadva!"},
    {1102, u"A helység neve nincs megadva!"},
    {1103, u"Ilyen irányítószám már van az adatbázisban!"},
    {1104, u"A kijelölt helységet valóban törölni kívánja?"},
    {1201, u"A megadott év-naplójel párosítás már létezik!"},
    {1202, u"A kijelölt naplót valóban törölni kívánja?"},
    {1203, u"A kiválasztott számlaszámhoz csomóponti számla tartozik!"},
    {1204, u"A naplójel nem maradhat üresen!"},
    {1205, u"A napló megnevezése nem maradhat üresen!"},
    {1206, u"A sorszámjel nem maradhat üres, ha automatikus sorszámozást kíván használni!"},
    {1207, u"A sorszám nem lehet 0, ha automatikus sorszámozást kíván használni!"},
    {1208, u"A kijelölt naplóra van hivatkozó bizonylat!"},
    {1209, u"A megadott következő sorszámnál van nagyobb sorszámú bizonylat!"},
    {1301, u"A deviza jele nem maradhat üresen!"},
    {1302, u"A deviza megnevezése nem maradhat üresen!"},
    {1303, u"A deviza váltási egysége nem lehet 0!"},
    {1304, u"A vételi árfolyam nem lehet 0!"},
    {1305, u"Az eladási árfolyam nem lehet 0!"},
    {1306, u"Az értékelési árfolyam nem lehet 0!"},
    {1307, u"Az MNB árfolyam nem lehet 0!"},
    {1308, u"A megadott deviza már létezik!"},
    {1309, u"A kijelölt devizát valóban törölni kívánja?"},
    {1310, u"Valóban törli a kijelölt deviza utolsó árfolyamát?"},
    {1311, u"A megadott érvényességi dátummal már rögzített árfolyamot!"},
    {1312, u"A devizát törölte a nyilvántartásból!"},
    {1313, u"A devizanem igényelt árfolyamát feltehetőleg nem adta meg helyesen! Folytatja?"},
    {1401, u"A megadott partnerazonosító már létezik!"},
    {1402, u"A partner kódja nem lehet üres!"},
    {1403, u"A partner neve nem lehet üres!"},
    {1404, u"A kijelölt partnert valóban törölni kívánja?"},
    {1405, u"A kijelölt partnerre bizonylat hivatkozik, ezért nem törölhető!"},
    {1406, u"A megadott elszámolási deviza nem szerepel az adatbázisban! Kívánja rögzíteni?"},
    {1501, u"A megadott főkönyvi számla már létezik!"},
    {1502, u"A megadott évnek [1980 és 2199] közé kell esnie!"},
    {1503, u"A főkönyvi számlaszám nem maradhat üresen!"},
    {1504, u"A főkönyvi számla neve nem maradhat üresen!"},
    {1505, u"A megadott számlaszám nem illeszkedik a számlatükörbe!"},
    {1507, u"A kijelölt számlát valóban törölni kívánja?"},
    {1508, u"Csomóponti (alábontott) főkönyvi számlát nem törölhet!"},
    {1509, u"Ezzel a művelettel a fent kijelölt évi számlatükörből készíthet új számlatükröt! Folytatja?"},
    {1510, u"Már van a megadott évre számlatükör! A régit törölnie kell az új generálása előtt!"},
    {1511, u"A számlatükör másolása befejeződött!"},
    {1512, u"A számlatükör csomóponti ellenőrzése befejeződött!"},
    {1601, u"A fizetési mód megnevezése nem maradhat üresen!"},
    {1602, u"A megadott fizetési mód kódszám már létezik!"},
    {1603, u"A kijelölt fizetési módot valóban törölni kívánja?"},
    {1604, u"A kijelölt fizetési mód nem módosítható és nem törölhető!"},
    {1701, u"A partnerjelleg kódja nem lehet 0!"},
    {1702, u"A partnerjelleg szövege nem maradhat üresen!"},
    {1703, u"A megadott partnerjelleg már létezik!"},
    {1704, u"A megadott jelleget nem módosíthatja és nem törölheti!"},
    {1705, u"A kijelölt jelleget valóban törölni kívánja?"},
    {1801, u"Az ÁFA típus kódja nem maradhat 0!"},
    {1802, u"A megnevezés nem maradhat üresen!"},
    {1803, u"A megadott ÁFA típuskód már létezik a megadott évben!"},
    {1804, u"A kijelölt ÁFA típust valóban törölni kívánja?"},
    {1831, u"A bizonylatszám előtag nem maradhat üresen!"},
    {1832, u"Az ÁFA-arányosítás nem talált kiértékelhető adatokat! Ellenőrizze a számlaszámokat!"},
    {1851, u"A bolti átlag ÁFA arányisításához meg kell adnia a főkönyvi számlaszámot!"},
    {1852, u"A bolti átlag ÁFA számítás nem talált kiértékelhető eredményt! Ellenőrizze a számlaszámokat!"},
    {1861, u"Az árfolyamnyereség-számítás és könyvelés sikeresen lezajlott!"},
    {1862, u"A megadott időszakra nem volt könyvelendő árfolyamnyereség tétel!"},
    {1863, u"A megadott évben még nem volt automatikus árfolyam-különbözet bizonylat!"},
    {1864, u"A megadott időszakra már készült árfolyam-különbözet bizonylat. Kívánja a még nem könyvelt különbözeteket lekönyvelni?"},
    {1901, u"A megjegyzés (szöveg) nem maradhat üresen!"},
    {1902, u"A kijelölt megjegyzést valóban törölni kívánja?"},
    {2001, u"A bizonylatnak vagy tételsorainak megjelenítése nem lehetséges!"},
    {2002, u"A hivatkozott bizonylaton túlfizetés keletkezik!"},
    {2003, u"A bizonylatszám túl rövid, vagy üres (legalább 3 karakter)!"},
    {2004, u"A bizonylat keltét meg kell adnia!"},
    {2005, u"A partner nem maradhat üresen!"},
    {2006, u"A megadott partner nem létezik!"},
    {2007, u"A kontírozás sorok között lennie kell legalább egy tételnek!"},
    {2008, u"Következő sorszámot csak nem automatikus sorszámozású napló alá tartozó bizonylathoz kérhet!"},
    {2011, u"A hivatkozott eredeti bizonylatra ebben a naplóban már volt hivatkozás!"},
    {2012, u"Valóban meg kívánja változtatni a bizonylat állapotát?"},
    {2013, u"Valóban eltávolítja a kijelölt bizonylatot?\n(A művelet végleges, visszavonhatatlan!)"},
    {2014, u"Lezárt bizonylatot nem módosíthat! (Oldja fel, majd próbálja újra!)"},
    {2015, u"Lezárt bizonylatot nem stornózhat! (Oldja fel, majd próbálja újra!)"},
    {2016, u"Az ÁFA bevallás sorok között csak egyetlen fősort adjon meg!"},
    {2017, u"A bizonylatok lezárása megtörtént a megadott időszakban!"},
    {2018, u"A bizonylatok lezárása részben megtörtént. Más felhasználó módosítást végez a bizonylatokon!"},
    {2019, u"A bizonylatok feloldása megtörtént a megadott dátumtól!"},
    {2020, u"A bizonylatok feloldása részben megtörtént. Más felhasználó módosítást végez a bizonylatokon!"},
    {2021, u"A bizonylat sorszáma (automatikus sorszámozás miatt) : "},
    {2022, u"Valóban elveti az esetleges módosításokat?"},
    {2023, u"A keresés nem járt eredménnyel! Ellenőrizze a keresendő adatot!"},
    {2024, u"Az ÁFA sorhoz tartozó százalék és a megadott ÁFA% nem egyezik!"},
    {2025, u"A megadott bizonylatszám már foglalt, ellenőrizze, adjon meg újat!"},
    {2026, u"Eltérő devizás tételek könyveléséhez a külkereskedelmi változatot endegélyeznie kell a cégadatoknál!"},
    {2027, u"A bizonylatra már hivatkozik másik bizonylat (kiegyenlítés vagy részkiegyenlítés)!"},
    {2028, u"A megadott partnerhez kapcsolódó eddig könyvelt összeg "},
    {2029, u"Nincs a bizonylatnak egyetlen értelmezhető tételsora sem, így nem rögzíthető (minden összeg 0)!"},
    {2030, u"Nincs a bizonylatnak egyetlen értelmezhető tételsora sem! Folytatja?"},
    {2031, u"A partner nem maradhat üresen!"},
    {2032, u"A hivatkozott ÁFA sorok között közösségi adóazonosítóval rendelkező partnerre van szükség (nincs megadva a partneradatok között)! Folytatja?"},
    {2033, u"A bizonylathoz megadott ÁFA dátum nem megfelelő!"},
    {2034, u"Lezárt bizonylatot nem törölhet! (Oldja fel, majd próbálja újra!)"},
    {2041, u"Az összeg nem maradhat nulla!"},
    {2042, u"A bizonylatfejben megadott eredeti bizonylatszám eltér a tételnél megadott eredeti bizonylatszámtól!"},
    {2043, u"Az ÁFA sorok bruttó összege és a könyvelt tételek egyenlege nem egyezik! Folytatja?"},
    {2044, u"Az ÁFA sorok nettó összege és a könyvelt tételek egyenlege nem egyezik! Folytatja?"},
    {2045, u"Az ÁFA sorok ÁFA összege és a könyvelt tételek egyenlege nem egyezik! Folytatja?"},
    {2046, u"A napló megköveteli a partnerazonosító megadását!"},
    {2047, u"A megadott számla által hivatkozott és a tételsorban megadott partner nem azonos!"},
    {2048, u"Az ÁFA sorok között van olyan, melynek ÁFA-típusa nem felel meg a bizonylat irányának. Kívánja javítani?"},
    {2049, u"A bizonylat típusához nem illeszkedő jellegű főkönyvi számlaszámra könyvelt! Folytatja?"},
    {2081, u"Közös bizonylaton szerepeltet vevő / szállító és ÁFA nyitást! Folytatja?"},
    {2082, u"A szállítót az ÁFA sorok kitöltése nélkül fogja megnyitni! Folytatja?"},
    {2101, u"A bizonylat automatikus sorszáma nem képezhető!"},
    {2201, u"Az eredeti összeg nem maradhat 0!"},
    {2202, u"A napló szerinti devizaösszeg nem maradhat 0!"},
    {2203, u"A könyvelési tétel főkönyvi számlaszámainak jellege hibás!\nFolytatja?"},
    {2204, u"A megadott nyitó és záró egyenleghez képest a könyvelt összegek nem megfelelőek!\nFolytatja?"},
    {2701, u"A kijelölt gazdasági eseményt valóban törölni kívánja?"},
    {2702, u"A gazdasági esemény kódja nem maradhat üresen!"},
    {2703, u"A gazdasági esemény neve nem maradhat üresen!"},
    {2704, u"Már létezik ez a gazdasági esemény!"},
    {2705, u"A megadott gazdasági esemény kódja nem megfelelő!"},
    {2801, u"A megadott költségviselő már létezik!"},
    {2802, u"A kijelölt költségviselőt valóban törölni kívánja?"},
    {2803, u"A költségviselő nem törölhető, bizonylat hivatkozik rá!"},
    {2901, u"A kijelölt átvezetést valóban törölni kívánja?"},
    {2902, u"Az átvezetés kódja nem maradhat üresen!"},
    {2903, u"Az átvezetés neve nem maradhat üresen!"},
    {2904, u"Már létezik ez az átvezetés!"},
    {2905, u"A megadott átvezetés kódja nem megfelelő!"},
    {2906, u"Az átvezetések felsorolása nem fogadható el:\n"},
    {2907, u"Nem vegyes naplót választott ki. Kívánja mégis megkezdeni az átvezetést?"},
    {2908, u"A megadott szűrési időszakhoz már készített egy átvezetést ezzel az átvezetési kóddal. Kívánja mégis elindítani az átvezetést?"},
    {3001, u"A pénztár program adatcsere-könyvtárát beállíthatja a \"Beállítások->Környezet\" menüpontban!"},
    {3002, u"A tárgyieszköz program adatcsere-könyvtárát beállíthatja a \"Beállítások->Környezet\" menüpontban!"},
    {3003, u"A számlázó program adatcsere-könyvtárát beállíthatja a \"Beállítások->Környezet\" menüpontban!"},
    {3011, u"Az importálandó cég és a megnyitott cég adószáma nem egyezik, nem importálhatja ezt az állományt!"},
    {3101, u"A megadott dátumokban az évnek meg kell egyezni!"},
    {3151, u"Erre az időszakra nem rögzíthet bizonylatot, mert le van zárva!"},
    {3152, u"A megadott időszakok lezárása illetve feloldása megtörtént!"},
    {3153, u"Az év zárását közben egy másik záró bizonylat már elvégezte, ezért a zárás nem került könyvelésre!"},
    {6001, u"A tartozik számla nem maradhat üresen!"},
    {6002, u"A követel számla nem maradhat üresen!"},
    {6003, u"Vagy a tartozik, vagy a követel számlát meg kell adnia!"},
    {6004, u"A költségviselőt kötelező megadnia!"},
    {6005, u"A tartozik és követel oldalak egyenlege eltérő!"},
    {6006, u"A kijelölt tételsort valóban törölni kívánja?"},
    {6007, u"A megadott főkönyvi számla nem szerepel a számlatükörben!"},
    {6008, u"A megadott főkönyvi számla csomóponti számla!"},
    {6009, u"Nyomtató hiba!"},
    {6010, u"Válasszon levélsablont!"},
    {6011, u"A kiválasztott mezők nem férnek el a lapon!"},
    {6901, u"Az exportálás közben hiba történt!"},
    {7001, u"A lista készítése közben hiba történt!"},
    {7002, u"Az exportálás befejeződött."},
    {7003, u"Csak Vegyes, vagy Nyitó naplót választhat ki!"},
    {7004, u"Csak Bank naplót választhat ki!"},
    {7005, u"Csak pénztár naplót választhat ki!"},
    {7006, u"Kötelező megadnia naplót vagy főkönyvi számlaszámot!"},
    {7007, u"Csak pénztár jellegű számlaszámot választhat!"},
    {7008, u"Nincs megjeleníthető adat!"},
    {7009, u"A kiválasztott főkönyvi számlaszám nem vevő vagy szállító jellegű!"},
    {7010, u"Helytelen munkaszám-pozíciót adott meg!"},
    {7011, u"Nincs a feltételeknek megfelelő definíciós állomány!"},
    {7012, u"Nem adta meg a devizanemet!"},
    {7013, u"Nem adta meg a paramétert!"},
    {7014, u"A definíciós állomány betöltése során hiba történt!"},
    {7015, u"A beírt képlet hibás!"},
    {7016, u"Nincs nyomtató telepítve!"},
    {7017, u"Az export után megjelenjen az Excel?"},
    {7018, u"Nincs Excel telepítve, ezért az export nem lehetséges."},
    {7019, u"Partner rendezettségre nem kérhet excel-exportot."},
    {7020, u"A kiválasztott főkönyvi számlaszám nem alvállalkozói jellegű!"},
    {7021, u"A megadott főkönyvi szám nem létezik a megadott év szerinti számlatükörben."},
    {7022, u"A megadott főkönyvi szám nem alvállalkozói jellegű. Mégis szeretné elkészíteni a listát?"},
    {7023, u"Az állomány kódlapján nem szereplő karaktereket az export kérdőjellel helyettesítette. A helyettesített karakterek száma:"},
    {7031, u"A lista mintájában olyan változó áll, amelyet semmi sem tölt ki:"},
    {7041, u"Az időszak évének áfa-bevallási sorai között nincs a kimutatáshoz tartozó sor, a kimutatás nem készíthető el!"},
    {7042, u"Erre az időszakra már van végleges áfa lista. Lecseréli az újjal? A régi lista bizonylatai az új benyújtási dátummal maradnak lezárva."},
    {7043, u"Végleges áfa lista csak a cég összes naplójára készíthető, a napló mezőt hagyja üresen!"},
    {8001, u"A cégadatok betöltése nem lehetséges!"},
    {8002, u"A cég neve nem maradhat üresen!"},
    {8003, u"A cég adószámát meg kell adnia!"},
    {8004, u"A partner előtag nem maradhat üresen!"},
    {8005, u"A postacím rovatokba kívánja a címadatokat átmásolni?"},
    {8006, u"A jelenlegi cégadatokat felül kívánja írni az újjal?"},
    {8101, u"Az új cég megnyitása közben hiba merült fel!"},
    {8102, u"Nem jelölt ki céget, amire váltani szeretne!"},
    {8103, u"Az új cég könyvtárai elkészültek! Ne felejtse el beállítani a cégadatokat!"},
    {8104, u"Nincs megnyitott cég, ezért ez a menüpont most nem használható! Nyisson meg egy céget (Technika | Cégváltás), majd próbálja újra!"},
    {8110, u"A cégadatok mentése megtörtént!"},
    {8111, u"A visszakonvertálás az uniós szabályok előtti ÁFA-dátumú, konvertált bizonylatok ÁFA sorait a régi számozásra írja vissza. Folytatja?"},
    {8201, u"Valóban törölni kívánja a gépi nyitás bizonylatait?"},
    {8202, u"Az összes automatikus nyitó bizonylat törlésre került!"},
    {8401, u"Az ESz dokumentum nem értelmezhető!"},
    {9001, u"A módosítani kívánt rekordot más használja!"},
    {9002, u"A szerkeszteni kívánt rekord nem elérhető!"},
    {9003, u"A kért lekérdezés nem tartalmazan értékelhető adatokat!"},
    {9004, u"Az adatbázist nem lehet kizárólagos módba kapcsolni, mert más módosítást hajt végre! Próbálja kicsit később újra a műveletet!"},
    {9005, u"A keresett adat nem áll rendelkezésre, feltehetőleg időközben törölték, vagy valaki módosítja azt!"},
    {9006, u"A megadott állomány nem található!"},
    {9007, u"A hivatkozott állomány írása/olvasása hibába ütközött!"},
    {9008, u"Kívánja menteni a jelenlegi állapotot?"},
    {9009, u"Nyomtatási hiba történt! Ellenőrizze a nyomtatót és annak beállításait!"},
    {9010, u"Ismeretlen belső hiba történt, mely a program további működésére is kihathat! Indítsa újra a programot!"},
    {9011, u"Az adatbázisba most más felhasználók írnak, ezért a mentés nem történt meg! A beírt adatok megmaradtak: próbálja kicsit később újra!"},
    {9012, u"A cég adatait most egy másik munkaállomás olyan naplózási módban használja, amely ebben a könyvtárban nem osztható meg, ezért a cég nem nyitható meg! Próbálja újra, amikor a többi felhasználó kilépett a cégből!"},
    {9013, u"A cég csak olvasásra nyílt meg (az okát a zárójel mutatja): adatot most nem lehet módosítani! Ha a cég könyvtárában nem működik a zárolás, amit mások a megnyitás óta tárolnak, az sem látszik: ellenőrizze a hálózati meghajtó csatolását (a zárolásokat a kiszolgálónak kell kezelnie)!"},
    {9014, u"A cég könyvtárában a zárolás csak ezen a gépen érvényes, ezért a cég kizárólagos módban nyílt meg: amíg itt nyitva van, más munkaállomás nem dolgozhat vele! Ellenőrizze a hálózati meghajtó csatolását!"},
    {9016, u"A cég könyvtárában nem működik a zárolás, ezért a cég csak olvasásra nyitható meg, de az adatai most zárolás nélkül nem olvashatók ki ellentmondásmentesen: a cég nem nyílt meg, az állományain semmi nem változott! Próbálja újra később, és ellenőrizze a hálózati meghajtó csatolását (a zárolásokat a kiszolgálónak kell kezelnie)!"},
    {9017, u"A bizonylatot ebben a programban egy másik ablak már módosítja: ott fejezze be, vagy zárja be azt!"},
    {9101, u"A megadott dátum hibás!"},
    {9102, u"A keresett deviza nem található a nyilvántartásban!"},
    {9701, u"Hiányzik egy programfájl, vagy nem indítható, ezért a kiválasztott funkció nem használható."},
    {9702, u"Az adatok törlése, visszaállítása sikeresen lezajlott!"},
    {9703, u"A hívott háttérfunkció (programindítás) sikertelenül zárult!"},
    {9704, u"Kívánja a paraméterekkel megadott kontírszámcserét elvégezni?"},
    {9705, u"Kívánja a paraméterekkel megadott ÁFA típus cserét elvégezni?"},
    {9801, u"Az adatbázis újraindexelése sikeresen lezajlott!"},
    {9802, u"Az adatbázis újraszervezése nem sikerült! Feltehetőleg adatsérülés lépett fel!"},
    {9901, u"A felhasználói nevét meg kell adnia (min. 3 karakter)!"},
    {9902, u"A jelszót meg kell adnia (min. 5 karakter)!"},
    {9903, u"A megadott felhasználó már létezik!"},
    {9904, u"A jelszónak a két rovatban meg kell egyeznie!"},
    {9905, u"Csak az erre jogosult felhasználó végezheti ezt a műveletet!"},
    {9906, u"A kijelölt felhasználó nem törölhető!"},
    {9907, u"A kijelölt felhasználót valóban törölni kívánja?"},
    {9908, u"A felhasználók nyilvántartása nem olvasható, vagy sérült, ezért most senki nem léphet be! A program az állományon nem változtatott: állítsa vissza mentésből, vagy hárítsa el az alább leírt hibát!"},
    {9971, u"Az ÁFA-típusok adatbázisa nem bővíthető automatikusan! Olvassa el a programverzióhoz kapcsolódó változásokat!"},
    {9991, u"A cég adatai nem érhetők el! Ellenőrizze, hogy más felhasználó végez-e karbantartást az állományon!"},
    {9992, u"A cég adatkönyvtárai hiányosak! Ellenőrizze a programkönyvtárak tartalmát a Súgó \"Haladóknak\" című pontjai alapján!"},
    {9993, u"A kijelölt adatok törlése, azok alaphelyzetbe állítása visszafordíthatatlan folyamat! Valóban folytatja?"},
    {9994, u"A program verziója régebbi, mint a megnyitott adatbázis verziója! Feltétlenül frissítse a programot!"},
    {9995, u"A megnyitott adatok frissítésre kerültek."},
};

static_assert(std::is_sorted(std::begin(kEntries), std::end(kEntries),
                             [](const Entry &a, const Entry &b) { return a.number < b.number; }));

constexpr int kYesNoQuestion[] = {
    1004, 1104, 1202, 1309, 1310, 1313, 1404, 1406, 1507, 1509, 1603, 1705, 1804, 1864, 1902,
    2012, 2013, 2022, 2030, 2031, 2032, 2043, 2044, 2045, 2048, 2049, 2701, 2802, 2901,
    2907, 2908, 6006, 7017, 7022, 7042, 8005, 8006, 8111, 8201, 9008, 9704, 9705, 9907, 9993};

constexpr int kOkInformation[] = {
    1511, 1512, 1861, 1863, 2011, 2019, 2021, 2024, 2028, 2042, 3152, 7002, 7008, 7009,
    7011, 7016, 7018, 7019, 7020, 7021, 7023, 8103, 8110, 8202, 9001, 9013, 9014, 9702, 9801, 9995};

constexpr int kYesNoError[] = {2081, 2082, 2203, 2204};

template <std::size_t N>
bool inList(const int (&list)[N], int number)
{
    return std::find(std::begin(list), std::end(list), number) != std::end(list);
}

const Entry *find(int number)
{
    const auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), number,
                                     [](const Entry &e, int n) { return e.number < n; });
    return (it != std::end(kEntries) && it->number == number) ? it : nullptr;
}

} // namespace

bool MessageCatalogue::contains(int number) { return find(number) != nullptr; }

QString MessageCatalogue::text(int number)
{
    if (const Entry *e = find(number)) return e->text.toString();
    return QStringLiteral("Hibás hívási referencia! (") + QString::number(number) + u')';
}

MessageBoxSet MessageCatalogue::boxSet(int number)
{
    if (inList(kYesNoQuestion, number)) return MessageBoxSet::YesNoQuestion;
    if (inList(kOkInformation, number)) return MessageBoxSet::OkInformation;
    if (inList(kYesNoError, number)) return MessageBoxSet::YesNoError;
    return MessageBoxSet::OkError;
}

QList<int> MessageCatalogue::numbers()
{
    QList<int> out;
    out.reserve(int(std::size(kEntries)));
    for (const Entry &e : kEntries) out.append(e.number);
    return out;
}

QString MessageCatalogue::yesText(MessageBoxSet set)
{
    switch (set) {
    case MessageBoxSet::YesNoQuestion:
    case MessageBoxSet::YesNoError: return QStringLiteral("&Igen");
    case MessageBoxSet::OkInformation: return QStringLiteral("OK");
    case MessageBoxSet::OkError: break;
    }
    return {};
}

QString MessageCatalogue::cancelText(MessageBoxSet set)
{
    switch (set) {
    case MessageBoxSet::YesNoQuestion:
    case MessageBoxSet::YesNoError: return QStringLiteral("&Nem");
    case MessageBoxSet::OkError: return QStringLiteral("OK");
    case MessageBoxSet::OkInformation: break;
    }
    return {};
}

MsgIcon MessageCatalogue::icon(MessageBoxSet set)
{
    switch (set) {
    case MessageBoxSet::YesNoQuestion: return MsgIcon::Question;
    case MessageBoxSet::OkInformation: return MsgIcon::Information;
    case MessageBoxSet::YesNoError:
    case MessageBoxSet::OkError: break;
    }
    return MsgIcon::Error;
}

MessageRequest MessageCatalogue::request(int number, const QString &detail)
{
    const MessageBoxSet set = boxSet(number);
    MessageRequest r;
    r.number = number;
    r.caption = MessageCaption();
    r.text = text(number);
    // A detail of blanks only is dropped; any other detail goes on a line of its own as given.
    if (!detail.trimmed().isEmpty()) r.text += u'\n' + detail;
    r.icon = icon(set);
    switch (set) {
    case MessageBoxSet::YesNoQuestion:
    case MessageBoxSet::YesNoError:
        r.buttons = BtnYes | BtnNo;
        r.defaultResult = mrNo;
        break;
    case MessageBoxSet::OkInformation:
    case MessageBoxSet::OkError:
        r.buttons = BtnOk;
        r.defaultResult = mrOk;
        break;
    }
    return r;
}

int MessageCatalogue::resultOf(MessageBoxSet set, int answer)
{
    switch (set) {
    case MessageBoxSet::YesNoQuestion:
    case MessageBoxSet::YesNoError: return answer == mrYes ? mrYes : mrCancel;
    case MessageBoxSet::OkInformation: return (answer == mrOk || answer == mrYes) ? mrYes : mrCancel;
    case MessageBoxSet::OkError: break;
    }
    return mrCancel;
}

QString ProgramVersionText()
{
    const QStringList parts = QStringLiteral(MV_VERSION_TEXT).split(u'.');
    return u'v' + parts.mid(0, 3).join(u'.') + u'.';
}

QString MessageCaption()
{
    return QStringLiteral("Mirovan - Kettős könyvvitel ") + ProgramVersionText();
}

} // namespace mv
