#include "service/nativeimport.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "platform/userfile.h"
#include "service/importfields.h"
#include "service/importrun.h"
#include "service/xmlwrapper.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "vouchers/voucheroperationslogic.h"

#include <QSet>
#include <QVector>

#include <algorithm>
#include <functional>
#include <optional>

namespace service {

namespace {

// ---- the file's layout ---------------------------------------------------------------------

struct TKindLayout {
    const char *outer;
    const char *inner;
    const char *countWord;
    const char *noun;   // the record named in a refusal
};

constexpr TKindLayout Layouts[NativeKindCount] = {
    {"NAPLOK", "NAPLO", "naplóból ", "a napló"},
    {"GAZDASAGIESEMENYEK", "GAZDESEMENY", "gazdasági eseményből ", "a gazdasági esemény"},
    {"BIZONYLATOK", "BIZONYLAT", "bizonylatból ", "a bizonylat"},
    {"PARTNEREK", "PARTNER", "partnerek ", "a partner"},
    {"KOLTSEGVISELOK", "KOLTSEGVISELO", "költségviselőből ", "a költségviselő"},
    {"CEGADATOK", "CEGADAT", "cégadatból ", "a cégadat"},
    {"SZAMLATUKOR", "FOKSZAMLA", "főkönyvi számlából ", "a főkönyvi számla"},
};

const TKindLayout &layoutOf(TNativeKind kind) { return Layouts[int(kind)]; }

const QString TemplateLineTag = QStringLiteral("GSOROK");
const QString PostingLineTag = QStringLiteral("TETEL");
const QString VatLineTag = QStringLiteral("AFASOR");

// ---- field conversions -----------------------------------------------------------------------

// A free text (a name, an address, a remark) cut to its field; keys and codes go through
// TNumberFields::key, which refuses one longer than its field.
QString trimmed(const QString &value, int width) { return value.trimmed().left(width); }
bool isIgen(const QString &value) { return value.trimmed().toUpper() == u"IGEN"; }
bool isBe(const QString &value) { return value.trimmed().toUpper() == u"BE"; }
QDate dateOf(const QString &value) { return TextToDate(value); }
// A currency code: "FT" or nothing is the forint.
QString currencyOf(TNumberFields &n, const QString &name, const QString &value)
{
    const QString code = n.key(name, value.trimmed(), 3).toUpper();
    return code.isEmpty() || code == u"FT" ? QStringLiteral("HUF") : code;
}
// The numbers of a record: a value holding a letter, or too large for its field, is noted in
// the record's state and refuses the record (TNumberFields).
uint8_t byteOf(TNumberFields &n, const QString &name, const QString &value) { return uint8_t(n.integer(name, value, 0, 255)); }
int16_t shortOf(TNumberFields &n, const QString &name, const QString &value) { return int16_t(n.integer(name, value, INT16_MIN, INT16_MAX)); }
int16_t yearOf(TNumberFields &n, const QString &name, const QString &value) { return int16_t(n.integer(name, value, 0, 9999)); }
int intOf(TNumberFields &n, const QString &name, const QString &value) { return int(n.integer(name, value, -99999999, 99999999)); }
// A tax, account or registry number as the forms keep it: its digits, whatever separates them
// (dashes, blanks); a letter or a digit more than the field holds refuses the record.
QString numberDigits(TNumberFields &n, const QString &name, const QString &value, int width) { return n.digits(name, value, width); }

// Every field of one record's token lines.
void eachField(const QStringList &lines, const std::function<void(const QString &, const QString &)> &field)
{
    TXMLWrapper reader;
    reader.StripTags = false;
    reader.SetRecordLines(lines);
    reader.OnFieldProcess = field;
    reader.ProcessRecord(0);
}

// Whether a record read from the file may be stored: one the file ends in (its closing tag or
// a sub-block's missing) or holding a field cut inside its value is refused whole, never
// stored with what it happened to hold.
struct TRecordState {
    bool cut = false;
    QString unclosedField;
    // A number field that could be kept only by changing it (the first of the record's).
    TNumberFields numbers;
    qint64 line = 0;   // the line of the file the record begins on (0: not known)
    bool whole() const { return !cut && unclosedField.isEmpty() && !numbers.fault(); }
};

// The records of a tag among lines already read (each record's token lines). Only the last can
// lack its closing tag; it then sets *cut. With `starts`, the index in `lines` each record's
// opening line has.
QVector<QStringList> recordsOf(const QStringList &lines, const QString &tag, bool *cut, QVector<qsizetype> *starts = nullptr,
                               const std::function<bool()> &stop = {})
{
    QVector<QStringList> out;
    TXMLWrapper reader;
    reader.StripTags = false;
    reader.Stop = stop;
    if (!reader.LoadLines(lines, tag)) return out;
    if (reader.LastRecordUnclosed()) *cut = true;
    for (int i = 0; i < reader.RecordCount(); ++i) {
        QStringList record;
        reader.GetRecordLines(record, i);
        out.append(record);
        if (starts) starts->append(reader.RecordLine(i) - 1);
    }
    return out;
}

// ---- parsed records --------------------------------------------------------------------------

struct TJournalIn {
    TNaploRecord rec;
    bool kindGiven = false;
    TRecordState state;
};

struct TTemplateIn {
    TGKodFejRecord head;
    QVector<TGKodSorRecord> lines;
    TRecordState state;
};

struct TVoucherIn {
    TBizonylatFejRecord head;
    QVector<TBizonylatTetelRecord> postings;
    QVector<TBizonylatAFARecord> vats;
    TRecordState state;
};

// A record of a kind without sub-blocks.
template <class Rec>
struct TRecordIn {
    Rec rec;
    TRecordState state;
};

struct TParsedFile {
    // The reading the user chose for a file that reads two ways (asked before the parse).
    TXMLWrapper::ReadingChoice reading;
    std::array<int, NativeKindCount> outerBlocks{};
    // The file ends early (its outermost element or a block is not closed) or holds a record
    // that is not whole: nothing of it replaces the templates and the chart or the company data.
    bool cut = false;
    QStringList unclosedBlocks;   // the outer tags of the blocks the file leaves open
    QVector<TJournalIn> journals;
    QVector<TTemplateIn> templates;
    QVector<TVoucherIn> vouchers;
    QVector<TRecordIn<TPartnerRecord>> partners;
    QVector<TRecordIn<TKoltsegViseloRecord>> costBearers;
    QVector<TRecordIn<TCegAdatRecord>> companies;
    QVector<TRecordIn<TSzamlaTukorRecord>> accounts;
    // The run's stop (may be empty), asked before each record is read; once it said stop, the
    // parse ends and `stopped` stays set.
    std::function<bool()> stop;
    bool stopped = false;
    bool stopAsked()
    {
        if (!stopped && stop) stopped = stop();
        return stopped;
    }
};

void fillJournal(TJournalIn &in, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    TNaploRecord &r = in.rec;
    if (name == u"EV") r.EV = yearOf(n, name, value);
    else if (name == u"NAPLOJEL") r.NAPLOJEL = n.key(name, value, 3);
    else if (name == u"KEPTIPUS") {
        const int kind = intOf(n, name, value);
        in.kindGiven = kind >= 0 && kind < 255;
        r.KEPTIPUS = in.kindGiven ? uint8_t(kind) : 0;
    } else if (name == u"NAPLONEV") r.NAPLONEV = trimmed(value, 45);
    else if (name == u"SORSZ_AUTO") r.SORSZ_AUTO = isIgen(value);
    else if (name == u"SORSZ_JEL") r.SORSZ_JEL = trimmed(value, 6);
    else if (name == u"SORSZAM") r.SORSZAM = intOf(n, name, value);
    else if (name == u"DEVIZANEM") r.DEVIZANEM = currencyOf(n, name, value);
    else if (name == u"DEVIZAMOD") r.DEVIZAMOD = intOf(n, name, value);
    else if (name == u"AFA_ALAPSZAZ") r.AFA_ALAPSZ = n.amount(name, value);
    else if (name == u"AFA_TIPUS") r.AFA_TIPUS = shortOf(n, name, value);
    else if (name == u"AFA_OROKOL") r.AFA_OROKOL = isIgen(value);
    else if (name == u"PARTNERKELL") r.PART_KELL = isIgen(value);
    else if (name == u"AFAOSSZESIT") r.AFAOSSZES = isIgen(value);
    else {
        // The posting templates: "AFA_" the VAT line, "x1_".."x5_" the templates 1-5.
        int slot = -1;
        if (name.startsWith(u"AFA_")) slot = 0;
        else if (name.size() > 2 && name.at(1) >= u'1' && name.at(1) <= u'5' && name.at(2) == u'_')
            slot = name.at(1).unicode() - u'0';
        if (slot < 0) return;
        const QString part = name.mid(slot == 0 ? 4 : 3);
        TNaploSablon &t = r.SABLON[size_t(slot)];
        if (part == u"TARTOZIK") t.T = n.key(name, value.trimmed(), 8);
        else if (part == u"KOVETEL") t.K = n.key(name, value.trimmed(), 8);
        else if (part == u"SZOVEG") t.TEX = trimmed(value, 50);
    }
}

void fillTemplateHead(TGKodFejRecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    if (name == u"GKOD") r.GKOD = n.key(name, value.trimmed(), 8);
    else if (name == u"SZOVEG") r.SZOVEG = trimmed(value, 50);
    else if (name == u"EREDETI") r.EREDETI = isIgen(value);
    else if (name == u"CSOMOPONT") r.CSOMOPONT = isIgen(value);
}

void fillTemplateLine(TGKodSorRecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    if (name == u"TARTOZIK") r.TARTOZIK = n.key(name, value.trimmed().remove(u'*'), 8);
    else if (name == u"KOVETEL") r.KOVETEL = n.key(name, value.trimmed().remove(u'*'), 8);
    else if (name == u"SZOVEG") r.SZOVEG = trimmed(value, 50);
    else if (name == u"KTSGVISELO") r.KTSGVISELO = n.key(name, value.trimmed(), 20);
}

void fillVoucherHead(TBizonylatFejRecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    if (name == u"EV") r.EV = yearOf(n, name, value);
    else if (name == u"NAPLOJEL") r.NAPLOJEL = n.key(name, value.trimmed(), 3);
    else if (name == u"BIZONYSZAM") r.BIZONYSZAM = n.key(name, value.trimmed(), 15);
    else if (name == u"SZAMLASZAM") r.SZAMLASZAM = n.key(name, value.trimmed(), 25);
    else if (name == u"BIZONYKELT") r.BIZONYKELT = dateOf(value);
    else if (name == u"TELJESKELT") r.TELJESKELT = dateOf(value);
    else if (name == u"AFADATUM") r.AFADATUM = dateOf(value);
    else if (name == u"FIZETHATAR") r.FIZETHATAR = dateOf(value);
    else if (name == u"FIZETESMOD") r.FIZETESMOD = byteOf(n, name, value);
    else if (name == u"PARTNER") r.PARTNER = n.key(name, value.trimmed(), 15);
    else if (name == u"PARTNERTELEP") r.PART_TELEP = byteOf(n, name, value);
    else if (name == u"DEVIZANEM") r.DEVIZANEM = currencyOf(n, name, value);
    else if (name == u"MEGJEGYZES1") r.MEGJEGYZ[0] = trimmed(value, 140);
    else if (name == u"MEGJEGYZES2") r.MEGJEGYZ[1] = trimmed(value, 140);
    else if (name == u"EGYEN_NYITO") r.EGYEN_NYIT = n.amount(name, value);
    else if (name == u"EGYEN_ZARO") r.EGYEN_ZAR = n.amount(name, value);
    else if (name == u"FIZETENDO") r.FIZETENDO = n.amount(name, value);
    else if (name == u"AFABRUTTO") r.AFABRUTTO = n.amount(name, value);
    else if (name == u"AFANETTO") r.AFANETTO = n.amount(name, value);
    else if (name == u"AFAOSSZEG") r.AFAOSSZEG = n.amount(name, value);
    else if (name == u"LEZARAS") r.LEZARAS = dateOf(value);
    else if (name == u"IRANY") r.IRANY = isBe(value);
    else if (name == u"STORNO") r.STORNO = isIgen(value);
    // The status is a set of bits: written signed or unsigned, its 16 bits are kept.
    else if (name == u"STATUSZ") r.STATUSZ = int16_t(uint16_t(n.integer(name, value, INT16_MIN, UINT16_MAX)));
    else if (name == u"LASTUSER") r.LASTUSER = trimmed(value, 15);
    else if (name == u"ROGZITES") r.ROGZITES = dateOf(value);
    else if (name == u"LASTDATUM") r.LASTDATUM = dateOf(value);
}

void fillPostingLine(TBizonylatTetelRecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    if (name == u"EV") r.EV = yearOf(n, name, value);
    else if (name == u"NAPLOJEL") r.NAPLOJEL = n.key(name, value.trimmed(), 3);
    else if (name == u"BIZONYSZAM") r.BIZONYSZAM = n.key(name, value.trimmed(), 15);
    else if (name == u"KAPCS_EV") r.KAPCSEV = yearOf(n, name, value);
    else if (name == u"KAPCS_NAPLO") r.KAPCSNAPLO = n.key(name, value.trimmed(), 3);
    else if (name == u"KAPCS_BIZSZ") r.KAPCSBIZSZ = n.key(name, value.trimmed(), 15);
    else if (name == u"TARTOZIK") r.TARTOZIK = n.key(name, value.trimmed(), 8);
    else if (name == u"KOVETEL") r.KOVETEL = n.key(name, value.trimmed(), 8);
    else if (name == u"FORINTOSSZEG") r.FORINTOSSZ = n.amount(name, value);
    else if (name == u"DEVIZAOSSZEG") r.DEVIZAOSSZ = n.amount(name, value);
    else if (name == u"DEVIZANEM") r.DEVIZANEM = currencyOf(n, name, value);
    else if (name == u"DEVIZAOSSZEG2") r.DEVIZAOSZ2 = n.amount(name, value);
    else if (name == u"DEVIZANEM2") r.DEVIZANEM2 = currencyOf(n, name, value);
    else if (name == u"ARFOLYAM") r.ARFOLYAM = n.amount(name, value);
    else if (name == u"SZOVEG") r.SZOVEG = trimmed(value, 50);
    else if (name == u"KTSGVISELO") r.KTSGVISELO = n.key(name, value.trimmed(), 20);
    else if (name == u"IRANY") r.IRANY = isBe(value);
    else if (name == u"PARTNER") r.PARTNER = n.key(name, value.trimmed(), 15);
    else if (name == u"PARTNERTELEP") r.TELEPHELY = byteOf(n, name, value);
    else if (name == u"FUGGO") r.FUGGOTETEL = byteOf(n, name, value);
}

void fillVatLine(TBizonylatAFARecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    if (name == u"EV") r.EV = yearOf(n, name, value);
    else if (name == u"NAPLOJEL") r.NAPLOJEL = n.key(name, value.trimmed(), 3);
    else if (name == u"BIZONYSZAM") r.BIZONYSZAM = n.key(name, value.trimmed(), 15);
    else if (name == u"SZAMLASZAM") r.SZAMLASZAM = n.key(name, value.trimmed(), 25);
    else if (name == u"TELJESKELT") r.TELJESKELT = dateOf(value);
    else if (name == u"AFATIPUS") r.AFATIPUS = shortOf(n, name, value);
    else if (name == u"AFASOROK") r.AFABEVSOR[0] = n.key(name, value.trimmed(), 2);
    else if (name == u"AFA_SZAZALEK") r.AFA_SZAZ = n.amount(name, value);
    else if (name == u"BRUTTO") r.BRUTTO = n.amount(name, value);
    else if (name == u"NETTO") r.NETTO = n.amount(name, value);
    else if (name == u"AFAOSSZEG") r.AFAOSSZEG = n.amount(name, value);
    else if (name == u"DEVBRUTTO") r.DEVBRUTTO = n.amount(name, value);
    else if (name == u"DEVNETTO") r.DEVNETTO = n.amount(name, value);
    else if (name == u"DEVAFAOSSZEG") r.DEVAFAOSSZ = n.amount(name, value);
}

void fillNativePartner(TPartnerRecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    if (name == u"PARTNER") r.PARTNER = n.key(name, value.trimmed(), 15);
    else if (name == u"TELEPHELY") r.TELEPHELY = byteOf(n, name, value);
    else if (name == u"NEV") r.NEV = trimmed(value, 30);
    else if (name == u"HOSSZUNEV") r.HOSSZUNEV = trimmed(value, 120);
    else if (name == u"ORSZAGKOD") {
        const QString code = value.trimmed().toUpper().left(3);
        r.ORSZAGKOD = code.isEmpty() || code == u"HUN" || code == u"H" ? QStringLiteral("HU") : code;
    } else if (name == u"SZEKIRSZ") r.SZEKIRSZ = trimmed(value, 7);
    else if (name == u"SZEKVAROS") r.SZEKVAROS = trimmed(value, 30);
    else if (name == u"SZEKCIM") r.SZEKCIM = trimmed(value, 40);
    else if (name == u"TELEPIRSZ") r.TELEPIRSZ = trimmed(value, 7);
    else if (name == u"TELEPVAROS") r.TELEPVAROS = trimmed(value, 30);
    else if (name == u"TELEPCIM") r.TELEPCIM = trimmed(value, 40);
    else if (name == u"ADOSZAM") r.ADOSZAM = numberDigits(n, name, value, 11);
    else if (name == u"EUADOSZAM") r.EUADOSZAM = n.code(name, value, 17);
    else if (name == u"BANKSZLA") r.BANKSZLA = numberDigits(n, name, value, 24);
    else if (name == u"FIZETESMOD") r.FIZETESMOD = byteOf(n, name, value);
    else if (name == u"FIZETESIDO") r.FIZETESIDO = byteOf(n, name, value);
    else if (name == u"JELLEG") r.JELLEG = byteOf(n, name, value);
    else if (name == u"DEVIZANEM") r.DEVIZANEM = currencyOf(n, name, value);
    else if (name == u"TELEFON1") r.TELEFON1 = trimmed(value, 20);
    else if (name == u"TELEFON2") r.TELEFON2 = trimmed(value, 20);
    else if (name == u"EMAIL") r.EMAIL = trimmed(value, 35);
    else if (name == u"WEB") r.WEB = trimmed(value, 40);
    else if (name == u"UGYVEZETO") r.UGYVEZETO = trimmed(value, 30);
    else if (name == u"KAPCSOLAT") r.KAPCSOLAT = trimmed(value, 30);
}

void fillCostBearer(TKoltsegViseloRecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    if (name == u"KTSGVISELO") r.KTSGVISELO = n.key(name, value.trimmed(), 20);
    else if (name == u"SZOVEG") r.SZOVEG = trimmed(value, 50);
}

void fillCompany(TCegAdatRecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    static const QHash<QString, std::pair<QString TCegAdatRecord::*, int>> texts = {
        {QStringLiteral("CEGNEV"), {&TCegAdatRecord::Nev, 30}},
        {QStringLiteral("CEGHOSSZUNEV"), {&TCegAdatRecord::NevHosszu, 120}},
        {QStringLiteral("CEGIRSZ"), {&TCegAdatRecord::Irsz, 7}},
        {QStringLiteral("CEGVAROS"), {&TCegAdatRecord::Varos, 30}},
        {QStringLiteral("CEGCIM"), {&TCegAdatRecord::Cim, 40}},
        {QStringLiteral("POSTANEV"), {&TCegAdatRecord::PostaNev, 30}},
        {QStringLiteral("POSTAIRSZ"), {&TCegAdatRecord::PostaIrsz, 7}},
        {QStringLiteral("POSTAVAROS"), {&TCegAdatRecord::PostaVaros, 30}},
        {QStringLiteral("POSTACIM"), {&TCegAdatRecord::PostaCim, 40}},
        {QStringLiteral("CEGJEGYZEKSZAM"), {&TCegAdatRecord::CegJegyzekSzam, 12}},
        {QStringLiteral("KAMARANEV"), {&TCegAdatRecord::Kamara, 30}},
        {QStringLiteral("KAMARASZAM"), {&TCegAdatRecord::KamaraSzam, 10}},
        {QStringLiteral("TELEFON1"), {&TCegAdatRecord::Telefon1, 20}},
        {QStringLiteral("TELEFON2"), {&TCegAdatRecord::Telefon2, 20}},
        {QStringLiteral("EMAIL"), {&TCegAdatRecord::EMail, 35}},
        {QStringLiteral("UGYVEZETO"), {&TCegAdatRecord::Ugyvezeto, 50}},
        {QStringLiteral("UGYVEZETO_TEL"), {&TCegAdatRecord::UgyvezTelefon, 20}},
        {QStringLiteral("UGYINTEZO"), {&TCegAdatRecord::Ugyintezo, 50}},
        {QStringLiteral("UGYINTEZO_TEL"), {&TCegAdatRecord::UgyintTelefon, 20}},
        {QStringLiteral("PARTNERJEL"), {&TCegAdatRecord::PartnerJel, 7}},
    };
    static const QHash<QString, QDate TCegAdatRecord::*> dates = {
        {QStringLiteral("ALAKULAS"), &TCegAdatRecord::Alakulas},
        {QStringLiteral("BEJEGYZES"), &TCegAdatRecord::Bejegyzes},
        {QStringLiteral("MEGSZUNES"), &TCegAdatRecord::Megszunes},
        {QStringLiteral("EVAKEZDET"), &TCegAdatRecord::EVAKezdet},
        {QStringLiteral("EVAVEGE"), &TCegAdatRecord::EVAVege},
    };
    // The tax, account and registry numbers are kept as digits, as the company window keeps
    // them (the partners' are too): "12345678-2-42" or "123-456-789" cut to the field's width
    // would lose their last digits.
    if (name == u"ADOSZAM") r.AdoSzam = numberDigits(n, name, value, 11);
    else if (name == u"EUADOSZAM") r.EUAdoSzam = n.code(name, value, 17);
    else if (name == u"KSHSZAM") r.KSHSzam = numberDigits(n, name, value, 20);
    else if (name == u"TBTORZSSZAM") r.TBTorzs = numberDigits(n, name, value, 10);
    else if (name == u"ONKORM_SZAMLA") r.OnkormSzla = numberDigits(n, name, value, 10);
    else if (const auto t = texts.constFind(name); t != texts.constEnd()) {
        r.*(t->first) = trimmed(value, t->second);
    } else if (const auto d = dates.constFind(name); d != dates.constEnd()) {
        r.*(*d) = dateOf(value);
    } else if (name.size() >= 6 && name.startsWith(u"TEAOR") && name.at(5) >= u'1' && name.at(5) <= u'5') {
        r.TEAOR[size_t(name.at(5).unicode() - u'1')] = trimmed(value, 8);
    } else if (name.size() >= 9 && name.startsWith(u"BANK") && name.at(4) >= u'1' && name.at(4) <= u'3') {
        const size_t bank = size_t(name.at(4).unicode() - u'1');
        if (name.mid(5) == u"_NEV") r.Bank[bank] = trimmed(value, 30);
        // The account is kept as its digits, as the company data keeps it: a 3 x 8 account
        // written with its dashes or blanks would lose its last digits to the field's width.
        else if (name.mid(5) == u"_SZAMLA") r.BankSzla[bank] = numberDigits(n, name, value, 24);
    } else if (name == u"PARTNER_AUTO") r.PartnerAutomata = isIgen(value);
    else if (name == u"FIZIKAISTORNO") r.FizikaiTorles = isIgen(value);
    else if (name == u"KULKERVALTOZAT") r.KulkerValtozat = isIgen(value);
    else if (name == u"FIZETESIIDO") r.FizetesiIdo = intOf(n, name, value);
    else if (name == u"AFAGYAKORISAG") r.AFAGyakorisag = intOf(n, name, value);
}

void fillAccount(TSzamlaTukorRecord &r, const QString &name, const QString &value, [[maybe_unused]] TNumberFields &n)
{
    if (name == u"EV") r.EV = yearOf(n, name, value);
    else if (name == u"SZAMLASZAM") r.SZAMLASZAM = n.key(name, value.trimmed(), 8);
    else if (name == u"SZAMLANEV") r.SZAMLANEV = trimmed(value, 60);
    else if (name == u"KTSGV_KELL") r.KTSGV_KELL = isIgen(value);
    else if (name == u"PARTNER_KELL") r.PARTN_KELL = isIgen(value);
    else if (name == u"KONTIRJELLEG") r.KONTJELLEG = byteOf(n, name, value);
}

// One record kind of the file: each inner record of its outer blocks handed to `record` with
// its state (cut when it lacks its closing tag; `record` marks a cut sub-block). False (with the
// reader's reason) when the file cannot be read.
bool readKind(const QString &path, TNativeKind kind, TParsedFile &file, QString &error,
              const std::function<void(QStringList &, TRecordState &)> &record)
{
    if (file.stopAsked()) return false;
    const TKindLayout &layout = layoutOf(kind);
    TXMLWrapper blocks;
    blocks.StripTags = false;
    blocks.ChosenReading = file.reading;
    blocks.Stop = [&file] { return file.stopAsked(); };
    if (!blocks.LoadFile(path, QString::fromLatin1(layout.outer))) {
        error = blocks.LastError();
        return false;
    }
    file.outerBlocks[size_t(kind)] = blocks.RecordCount();
    if (blocks.LastRecordUnclosed()) {
        file.cut = true;
        file.unclosedBlocks << QString::fromLatin1(layout.outer);
    }
    for (int b = 0; b < blocks.RecordCount(); ++b) {
        QStringList lines;
        blocks.GetRecordLines(lines, b);
        // The file's line of each of the block's lines, so that a refused record names where it begins.
        const QVector<qint64> fileLines = blocks.TokenLines(b);
        bool lastCut = false;
        QVector<qsizetype> starts;
        QVector<QStringList> inner = recordsOf(lines, QString::fromLatin1(layout.inner), &lastCut, &starts, blocks.Stop);
        if (file.stopAsked()) return false;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            TRecordState state;
            state.cut = lastCut && i == inner.size() - 1;
            state.unclosedField = TXMLWrapper::UnclosedFieldOf(inner[i]);
            state.line = fileLines.value(starts.value(i, -1));
            if (file.stopAsked()) return false;
            record(inner[i], state);
            // A record the file ends in, or one cut inside a value, is damage; a number field that
            // could be kept only by changing it refuses its record as any refused record is.
            if (state.cut || !state.unclosedField.isEmpty()) file.cut = true;
        }
    }
    return true;
}

bool parseFile(const QString &path, TParsedFile &file, QString &error)
{
    return readKind(path, TNativeKind::Journal, file, error,
                    [&](QStringList &lines, TRecordState &state) {
                        TJournalIn in;
                        TNaplok::ClearRecord(in.rec);
                        eachField(lines, [&](const QString &n, const QString &v) { fillJournal(in, n, v, state.numbers); });
                        in.state = state;
                        file.journals.append(in);
                    })
           && readKind(path, TNativeKind::Template, file, error,
                       [&](QStringList &lines, TRecordState &state) {
                           TTemplateIn in;
                           QStringList lineBlocks;
                           CutXMLBlock(&lines, &lineBlocks, TemplateLineTag);
                           eachField(lines, [&](const QString &n, const QString &v) { fillTemplateHead(in.head, n, v, state.numbers); });
                           for (const QStringList &l : recordsOf(lineBlocks, TemplateLineTag, &state.cut)) {
                               TGKodSorRecord line;
                               TGKodSorok::ClearRecord(line);
                               eachField(l, [&](const QString &n, const QString &v) { fillTemplateLine(line, n, v, state.numbers); });
                               in.lines.append(line);
                           }
                           in.state = state;
                           file.templates.append(in);
                       })
           && readKind(path, TNativeKind::Voucher, file, error,
                       [&](QStringList &lines, TRecordState &state) {
                           TVoucherIn in;
                           TBizonylatFejek::ClearRecord(in.head);
                           QStringList postings, vats;
                           CutXMLBlock(&lines, &postings, PostingLineTag);
                           CutXMLBlock(&lines, &vats, VatLineTag);
                           eachField(lines, [&](const QString &n, const QString &v) { fillVoucherHead(in.head, n, v, state.numbers); });
                           for (const QStringList &l : recordsOf(postings, PostingLineTag, &state.cut)) {
                               TBizonylatTetelRecord line;
                               TBizonylatTetelek::ClearRecord(line);
                               eachField(l, [&](const QString &n, const QString &v) { fillPostingLine(line, n, v, state.numbers); });
                               in.postings.append(line);
                           }
                           for (const QStringList &l : recordsOf(vats, VatLineTag, &state.cut)) {
                               TBizonylatAFARecord line;
                               TBizonylatAFAk::ClearRecord(line);
                               eachField(l, [&](const QString &n, const QString &v) { fillVatLine(line, n, v, state.numbers); });
                               in.vats.append(line);
                           }
                           in.state = state;
                           file.vouchers.append(in);
                       })
           && readKind(path, TNativeKind::Partner, file, error,
                       [&](QStringList &lines, TRecordState &state) {
                           TRecordIn<TPartnerRecord> in;
                           TPartner::ClearRecord(in.rec);
                           eachField(lines, [&](const QString &n, const QString &v) { fillNativePartner(in.rec, n, v, state.numbers); });
                           in.state = state;
                           file.partners.append(in);
                       })
           && readKind(path, TNativeKind::CostBearer, file, error,
                       [&](QStringList &lines, TRecordState &state) {
                           TRecordIn<TKoltsegViseloRecord> in;
                           TKoltsegViselok::ClearRecord(in.rec);
                           eachField(lines, [&](const QString &n, const QString &v) { fillCostBearer(in.rec, n, v, state.numbers); });
                           in.state = state;
                           file.costBearers.append(in);
                       })
           && readKind(path, TNativeKind::CompanyData, file, error,
                       [&](QStringList &lines, TRecordState &state) {
                           TRecordIn<TCegAdatRecord> in{CompanyData(), {}};
                           eachField(lines, [&](const QString &n, const QString &v) { fillCompany(in.rec, n, v, state.numbers); });
                           in.state = state;
                           file.companies.append(in);
                       })
           && readKind(path, TNativeKind::Account, file, error, [&](QStringList &lines, TRecordState &state) {
                  TRecordIn<TSzamlaTukorRecord> in;
                  TSzamlaTukrok::ClearRecord(in.rec);
                  eachField(lines, [&](const QString &n, const QString &v) { fillAccount(in.rec, n, v, state.numbers); });
                  in.state = state;
                  file.accounts.append(in);
              });
}

// ---- checks that need no database ---------------------------------------------------------------

QString templateRefusal(const TTemplateIn &t)
{
    if (t.head.GKOD.isEmpty()) return QStringLiteral("A gazdasági esemény azonosítója üres!");
    return QString();
}

bool templateLineEmpty(const TGKodSorRecord &l)
{
    return l.TARTOZIK.isEmpty() && l.KOVETEL.isEmpty() && l.SZOVEG.isEmpty() && l.KTSGVISELO.isEmpty();
}
const QString EmptyTemplateLine = QStringLiteral("A gazdasági esemény egy tételsora üres, így nem került mentésre!");

QString accountRefusal(const TSzamlaTukorRecord &a)
{
    if (a.SZAMLASZAM.isEmpty()) return QStringLiteral("A gyűjtő főkönyvi számlaszáma nincs megadva!");
    if (a.SZAMLANEV.isEmpty()) return QStringLiteral("A főkönyvi számla neve nincs megadva!");
    return QString();
}
QString accountKey(const TSzamlaTukorRecord &a) { return QString::number(a.EV) + u'|' + a.SZAMLASZAM; }

QString companyRefusal(const TCegAdatRecord &c)
{
    if (c.Nev.isEmpty()) return QStringLiteral("A cégadat nem tartalmazta a cég nevét!");
    if (c.AdoSzam.isEmpty()) return QStringLiteral("A cég adószáma nincs megadva!");
    return QString();
}

// The refusal of a record that is not whole, naming its kind and key (what of the key was read).
QString damagedRecordText(TNativeKind kind, const TRecordState &state, const QString &key)
{
    const QString noun = QString::fromUtf8(layoutOf(kind).noun);
    const QString named = key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key);
    // A number that could be kept only by changing it: the record named by its line and key.
    if (!state.cut && state.unclosedField.isEmpty())
        return FieldFaultText(state.numbers.fault(), noun.mid(2) + named, state.line);
    if (state.cut) return QStringLiteral("Az állomány csonka: %1 rekordja hiányos, nem került tárolásra!%2").arg(noun, named);
    return QStringLiteral("Az állomány sérült: %1 %2 mezőjének értéke nincs lezárva, a rekord nem került tárolásra!%3")
        .arg(noun, state.unclosedField, named);
}

// A key's parts that were read, joined.
QString keyOf(const QStringList &parts, const QString &separator)
{
    QStringList read;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty()) read << p.trimmed();
    return read.join(separator);
}

// ---- storing ---------------------------------------------------------------------------------

class TNativeStore {
public:
    TNativeStore(mvdata::CompanyDatabase &db, TDGear &gear, const QString &path, TImportLog &log, TNativeImportRun &run)
        : m_db(db), m_gear(gear), m_path(path), m_log(&log), m_run(run),
          m_journals(&db, QStringLiteral("Naplok")), m_templateHeads(&db, QStringLiteral("GKodFejek")),
          m_templateLines(&db, QStringLiteral("GKodSorok")), m_partners(&db, QStringLiteral("PartnerTorzs")),
          m_costBearers(&db, QStringLiteral("Koltsegviselok")), m_accounts(&db, QStringLiteral("SzlaTukor"))
    {
    }

    bool openTables(QString &error)
    {
        for (mvdata::Table *t : {&m_journals, &m_templateHeads, &m_templateLines, &m_partners, &m_costBearers, &m_accounts}) {
            if (!t->open()) {
                error = t->errorText();
                return false;
            }
        }
        return true;
    }

    // The company data chosen to replace the open company's, saved once the books are written.
    std::optional<TCegAdatRecord> companyRecord;
    // The run's answer about the filed VAT returns its vouchers fall in, asked before the write:
    // a voucher of a return not accepted is refused, the return named in the log.
    TFiledPeriodConsent filedConsent;

    // Every kind in file order; false when the database failed the run or the stop said stop
    // (`stopped`), and the caller rolls back.
    bool store(const TParsedFile &file, bool takeOver, const QVector<bool> &companyChosen);

    // The run's stop (may be empty), asked before each record is stored.
    std::function<bool()> stop;
    bool stopped = false;

    // Logs the count lines of a kind found in the file.
    void countLines(TNativeKind kind)
    {
        const int found = m_run.found[size_t(kind)];
        if (found == 0) return;
        m_log->AddLogLine(QStringLiteral("%1 importálható %2%3 importálása volt sikeres!")
                              .arg(found)
                              .arg(QString::fromUtf8(layoutOf(kind).countWord))
                              .arg(m_run.stored[size_t(kind)]));
        m_log->AddLogLine(QStringLiteral("( %1 )").arg(m_path));
    }

private:
    void refuse(const QString &message, const QString &key = QString())
    {
        ++m_run.refused;
        m_log->AddLogLine(message, key);
    }
    bool exists(const QString &table, const QString &where, const QVariantList &binds)
    {
        bool ok = false;
        const QVariant v = m_db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(CompanyTableSql(table), where),
                                       binds, &ok);
        if (!ok) m_dbFailed = true;
        return v.isValid();
    }
    // One record's rows in a savepoint of their own; a refusal of the database is logged.
    bool write(std::initializer_list<mvdata::Table *> tables, const std::function<bool(TWriteResult &)> &work)
    {
        const TWriteResult w = RunWrite(m_db, TDataChange::ImportFile, nullptr, tables, [&](TWriteOperation &, TWriteResult &r) { return work(r); });
        if (w.ok()) return true;
        refuse(QStringLiteral("A rekord nem tárolható: %1").arg(w.error.text));
        return false;
    }
    template <class Storage, class Rec>
    bool append(mvdata::Table &table, const Rec &rec)
    {
        Storage row(&table);
        row.rec = rec;
        return row.Write(false);
    }
    template <class Storage, class Rec>
    bool appendOne(mvdata::Table &table, const Rec &rec)
    {
        return write({&table}, [&](TWriteResult &r) {
            if (append<Storage>(table, rec)) return true;
            r.fail(table.lastError(), true);
            return false;
        });
    }
    void bump(TNativeKind kind) { ++m_run.stored[size_t(kind)]; }

    // False (the record refused with its line) when the record is not whole.
    bool whole(TNativeKind kind, const TRecordState &state, const QString &key)
    {
        if (state.whole()) return true;
        refuse(damagedRecordText(kind, state, key));
        return false;
    }

    void storeJournal(const TJournalIn &in);
    void storeTemplate(const TTemplateIn &in);
    void storeVoucher(const TVoucherIn &in, TBizonylat &voucher, TMemSzamlaTukor &chart);
    void storePartner(TPartnerRecord rec);
    void storeCostBearer(const TKoltsegViseloRecord &rec);
    void storeAccount(const TSzamlaTukorRecord &rec);
    // A stored opening voucher of the same contents as this numberless one: its number.
    QString alreadyImported(const TBizonylat &voucher);

    mvdata::CompanyDatabase &m_db;
    TDGear &m_gear;
    QString m_path;
    // Where the lines go: the run's log, or while the chart is stored ahead of the vouchers the
    // chart's own lines, added to the log at the chart's place in the file order.
    TImportLog *m_log;
    TNativeImportRun &m_run;
    mvdata::Table m_journals, m_templateHeads, m_templateLines, m_partners, m_costBearers, m_accounts;
    bool m_dbFailed = false;
    // A take-over over a file that ends early keeps the company's chart, while the whole file
    // would have replaced it with its own: a voucher is then stored only when every account it
    // posts to is in both, so the cut file stores no voucher that the whole file would refuse.
    // The file's accounts (year and number) read whole and fit to be stored.
    bool m_fileChartAlso = false;
    QSet<std::pair<int, QString>> m_fileChart;
};

void TNativeStore::storeJournal(const TJournalIn &in)
{
    TNaploRecord rec = in.rec;
    if (!whole(TNativeKind::Journal, in.state, keyOf({rec.EV ? QStringLiteral("%1 év").arg(rec.EV) : QString(), rec.NAPLOJEL}, QStringLiteral(", "))))
        return;
    if (!in.kindGiven) return refuse(QStringLiteral("A napló típusa hiányzik, nem menthető!"));
    if (rec.NAPLOJEL.trimmed().isEmpty()) return refuse(QStringLiteral("A naplójel nincs megadva, nem menthető!"));
    if (exists(QStringLiteral("Naplok"), QStringLiteral("EV=? AND NAPLOJEL=?"), {rec.EV, rec.NAPLOJEL}))
        return refuse(QStringLiteral("A napló már szerepel az adatbázisban! (%1 év, %2)").arg(rec.EV).arg(rec.NAPLOJEL));
    if (rec.SORSZ_AUTO && rec.SORSZAM == 0) rec.SORSZAM = 1;
    if (appendOne<TNaplok>(m_journals, rec)) bump(TNativeKind::Journal);
}

void TNativeStore::storeTemplate(const TTemplateIn &in)
{
    if (!whole(TNativeKind::Template, in.state, in.head.GKOD)) return;
    if (const QString refusal = templateRefusal(in); !refusal.isEmpty()) return refuse(refusal);
    if (exists(QStringLiteral("GKodFejek"), QStringLiteral("GKOD=?"), {in.head.GKOD}))
        return refuse(QStringLiteral("A gazdasági esemény azonosítója már szerepel az adatbázisban! (%1)").arg(in.head.GKOD));
    // The lines numbered in file order, so the template keeps them in that order.
    QVector<TGKodSorRecord> lines;
    for (TGKodSorRecord line : in.lines) {
        if (templateLineEmpty(line)) {
            refuse(EmptyTemplateLine);
            continue;
        }
        line.GKOD = in.head.GKOD;
        line.TETELSORSZ = int16_t(lines.size() + 1);
        lines.append(line);
    }
    const bool stored = write({&m_templateHeads, &m_templateLines}, [&](TWriteResult &r) {
        if (!append<TGKodFejek>(m_templateHeads, in.head)) {
            r.fail(m_templateHeads.lastError(), true);
            return false;
        }
        for (const TGKodSorRecord &line : lines) {
            if (!append<TGKodSorok>(m_templateLines, line)) {
                r.fail(m_templateLines.lastError());
                return false;
            }
        }
        return true;
    });
    if (stored) bump(TNativeKind::Template);
}

QString TNativeStore::alreadyImported(const TBizonylat &voucher)
{
    const TBizonylatFejRecord &h = voucher.header();
    mvdata::Query q(&m_db);
    q.setSql(QStringLiteral("SELECT BIZONYSZAM FROM %1 WHERE EV=? AND NAPLOJEL=? AND AUTOMATA=? AND BIZONYKELT=? "
                            "AND SZAMLASZAM=? AND PARTNER=? AND PART_TELEP=? AND MEGJEGYZ1=? AND MEGJEGYZ2=? "
                            "AND SOROK_KONT=? AND SOROK_AFA=?")
                 .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
             {h.EV, h.NAPLOJEL, int(NativeImportAutomata), h.BIZONYKELT, h.SZAMLASZAM, h.PARTNER, int(h.PART_TELEP),
              h.MEGJEGYZ[0], h.MEGJEGYZ[1], voucher.postingLines().Count(), voucher.vatLines().Count()});
    if (!q.open()) {
        m_dbFailed = true;
        return QString();
    }
    QStringList candidates;
    for (bool more = q.hasCurrentRow(); more && !q.eof(); more = q.next()) candidates << q.value(0).toString();
    // Sorted here: an ORDER BY would lead SQLite to walk the journal's key index.
    candidates.sort();
    const auto samePosting = [](const TBizonylatTetelRecord &a, const TBizonylatTetelRecord &b) {
        return a.TARTOZIK == b.TARTOZIK && a.KOVETEL == b.KOVETEL && a.FORINTOSSZ == b.FORINTOSSZ
               && a.DEVIZAOSSZ == b.DEVIZAOSSZ && a.DEVIZANEM == b.DEVIZANEM && a.SZOVEG == b.SZOVEG
               && a.PARTNER == b.PARTNER && a.TELEPHELY == b.TELEPHELY && a.KTSGVISELO == b.KTSGVISELO;
    };
    const auto sameVat = [](const TBizonylatAFARecord &a, const TBizonylatAFARecord &b) {
        return a.AFATIPUS == b.AFATIPUS && a.BRUTTO == b.BRUTTO && a.NETTO == b.NETTO && a.AFAOSSZEG == b.AFAOSSZEG
               && a.DEVBRUTTO == b.DEVBRUTTO && a.SZAMLASZAM == b.SZAMLASZAM;
    };
    for (const QString &number : std::as_const(candidates)) {
        TKontirBuffer postings;
        TAFAKepBuffer vats;
        if (!postings.Load(m_db, h.EV, h.NAPLOJEL, number) || !vats.Load(m_db, h.EV, h.NAPLOJEL, number)) continue;
        const auto &mine = voucher.postingLines().lines();
        const auto &mineVat = voucher.vatLines().lines();
        // An empty buffer is stored as one cleared line that the header does not count: only the
        // counted lines are compared (the counts matched in the query).
        if (postings.Count() < mine.size() || vats.Count() < mineVat.size()) continue;
        if (std::equal(mine.begin(), mine.end(), postings.lines().begin(), samePosting)
            && std::equal(mineVat.begin(), mineVat.end(), vats.lines().begin(), sameVat))
            return number;
    }
    return QString();
}

// The header's dates as the voucher is stored: an empty VAT, performance or payment date is the
// voucher's date.
TBizonylatFejRecord nativeVoucherDates(TBizonylatFejRecord head)
{
    const QDate empty(1980, 1, 1);
    if (head.AFADATUM == empty) head.AFADATUM = head.BIZONYKELT;
    if (head.TELJESKELT == empty) head.TELJESKELT = head.BIZONYKELT;
    if (head.FIZETHATAR == empty) head.FIZETHATAR = head.BIZONYKELT;
    return head;
}

void TNativeStore::storeVoucher(const TVoucherIn &in, TBizonylat &voucher, TMemSzamlaTukor &chart)
{
    TBizonylatFejRecord head = in.head;
    if (!whole(TNativeKind::Voucher, in.state,
               keyOf({head.EV ? QString::number(head.EV) : QString(), head.NAPLOJEL, head.BIZONYSZAM}, QStringLiteral("_"))))
        return;
    head.AUTOMATA = NativeImportAutomata;
    if (head.NAPLOJEL.isEmpty()) return refuse(QStringLiteral("A bizonylat nem tartalmaz azonosító adatokat!"));
    const auto keyText = [](int year, const QString &journal, const QString &number) {
        return QStringLiteral("%1_%2_%3").arg(year).arg(journal, number);
    };
    if (exists(QStringLiteral("BizonylatFej"), QStringLiteral("EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"),
               {head.EV, head.NAPLOJEL, head.BIZONYSZAM}))
        return refuse(QStringLiteral("A bizonylat már szerepel az állományban! (%1)")
                          .arg(keyText(head.EV, head.NAPLOJEL, head.BIZONYSZAM)));
    head = nativeVoucherDates(head);

    // The lines of this header; a line without a number belongs to it whatever number it gets.
    TKontirBuffer postings;
    TAFAKepBuffer vats;
    QStringList lineRefusals;
    const QString key = keyText(head.EV, head.NAPLOJEL, head.BIZONYSZAM);
    for (TBizonylatTetelRecord line : in.postings) {
        if (line.BIZONYSZAM.isEmpty()) line.BIZONYSZAM = head.BIZONYSZAM;
        if (line.DEVIZAOSZ2.isZero() && !line.DEVIZAOSSZ.isZero()) {
            line.DEVIZANEM2 = line.DEVIZANEM;
            line.DEVIZAOSZ2 = line.DEVIZAOSSZ;
        }
        if (line.DEVIZANEM == u"HUF") {
            line.DEVIZANEM2 = QStringLiteral("HUF");
            line.DEVIZAOSSZ = line.DEVIZAOSZ2 = line.FORINTOSSZ;
        }
        if (line.EV != head.EV || line.NAPLOJEL != head.NAPLOJEL || line.BIZONYSZAM != head.BIZONYSZAM)
            lineRefusals << QStringLiteral("A bizonylattétel nem kapcsolható a bizonylatfejhez!");
        else if (line.TARTOZIK.isEmpty() && line.KOVETEL.isEmpty())
            lineRefusals << QStringLiteral("A bizonylattétel nem tartalmaz kontírozást! (%1)").arg(key);
        else postings.Add(line);
    }
    for (TBizonylatAFARecord line : in.vats) {
        if (line.BIZONYSZAM.isEmpty()) line.BIZONYSZAM = head.BIZONYSZAM;
        if (line.EV != head.EV || line.NAPLOJEL != head.NAPLOJEL || line.BIZONYSZAM != head.BIZONYSZAM)
            lineRefusals << QStringLiteral("A bizonylat ÁFA sora nem kapcsolható a bizonylatfejhez!");
        else if (line.BRUTTO.isZero() && line.NETTO.isZero() && line.AFAOSSZEG.isZero())
            lineRefusals << QStringLiteral("A bizonylat ÁFA sora nem tartalmaz összeget!");
        else vats.Add(line);
    }

    // An account, VAT type or currency the books lack refuses the voucher whole: its postings
    // would otherwise enter the opening balances.
    if (const TMissingReference missing = MissingVoucherReference(head.EV, head.DEVIZANEM, postings.lines(), vats.lines(), chart)) {
        const QString what = missing.kind == TMissingReference::NodeAccount ? mv::MessageCatalogue::text(6008)
                             : missing.kind == TMissingReference::Account   ? QStringLiteral("A bizonylatban szereplő főkönyvi szám nem található!")
                             : missing.kind == TMissingReference::VatType   ? QStringLiteral("A bizonylatban szereplő ÁFA-típus nem található!")
                                                                            : QStringLiteral("A bizonylatban szereplő devizanem nem található!");
        return refuse(QStringLiteral("%1 (%2 | %3)").arg(what, key, missing.key));
    }
    if (m_fileChartAlso) {
        for (const TBizonylatTetelRecord &line : postings.lines())
            for (const QString &account : {line.TARTOZIK, line.KOVETEL})
                if (!account.isEmpty() && !m_fileChart.contains({int(head.EV), account}))
                    return refuse(QStringLiteral("Az állomány csonka, a számlatükre nem vehető át: a bizonylatban szereplő főkönyvi "
                                                 "szám nem szerepel az állomány beolvasott számlatükrében, a bizonylat nem került "
                                                 "tárolásra! (%1 | %2)")
                                      .arg(key, account));
    }

    TNaploRecord journal;
    const bool journalFound = ReadFirstRow<TNaplok>(QStringLiteral("Naplok"), QStringLiteral("EV=? AND NAPLOJEL=?"),
                                                    {head.EV, head.NAPLOJEL}, journal);
    const auto compose = [&] {
        voucher.Clear();
        voucher.SetHeader(head);
        voucher.SetJournal(journal);
        voucher.SetPostingLines(postings);
        voucher.SetVatLines(vats);
        // The payable amount follows the posting lines, never the file's figure.
        TBizonylatFejRecord composed;
        voucher.GetHeader(composed);
        Money payable, net, vat;
        ComputePostingTotals(payable, net, vat, &postings, head.EV, true, &chart, false, QString(), 0);
        composed.FIZETENDO = payable;
        SetEuPeriodFlag(composed);
        voucher.SetHeader(composed);
    };

    if (head.BIZONYSZAM.isEmpty() && journalFound) {
        // The same numberless voucher of an earlier run of this file: stored already.
        compose();
        if (const QString number = alreadyImported(voucher); !number.isEmpty())
            return refuse(QStringLiteral("A bizonylat már szerepel az állományban! (%1)").arg(keyText(head.EV, head.NAPLOJEL, number)));
    }
    if (head.BIZONYSZAM.isEmpty()) {
        QString number;
        TWriteResult numbering;
        if (journalFound) TakeJournalSerialNumber(head.EV, head.NAPLOJEL, true, number, &numbering);
        if (number.isEmpty() && (!journalFound || numbering.failure == TWriteFailure::NoNumber))
            return refuse(QStringLiteral("A bizonylatszám automatikusan nem generálható! (%1 év, %2 napló)")
                              .arg(head.EV)
                              .arg(head.NAPLOJEL));
        if (number.isEmpty())
            return refuse(NumberRefusalText(numbering, QStringLiteral("%1 év, %2 napló").arg(head.EV).arg(head.NAPLOJEL)));
        head.BIZONYSZAM = number;
        TKontirBuffer numbered;
        for (TBizonylatTetelRecord line : postings.lines()) {
            line.BIZONYSZAM = number;
            numbered.Add(line);
        }
        postings = numbered;
        TAFAKepBuffer numberedVats;
        for (TBizonylatAFARecord line : vats.lines()) {
            line.BIZONYSZAM = number;
            numberedVats.Add(line);
        }
        vats = numberedVats;
    }
    for (const QString &refusal : std::as_const(lineRefusals)) refuse(refusal);
    if (!journalFound)
        return refuse(QStringLiteral("A bizonylat nem létező naplóra hivatkozik! (%1 év, %2 napló)").arg(head.EV).arg(head.NAPLOJEL));
    compose();
    if (voucher.Save()) return bump(TNativeKind::Voucher);
    const QString stored = keyText(head.EV, head.NAPLOJEL, head.BIZONYSZAM);
    switch (voucher.LastWriteFailure()) {
    case TWriteFailure::KeyTaken:
        return refuse(QStringLiteral("A bizonylat már szerepel az állományban! (%1)").arg(stored));
    case TWriteFailure::PeriodClosed:
    case TWriteFailure::VoucherLocked:
    case TWriteFailure::FiledPeriod:
        return refuse(QStringLiteral("%1 (%2)").arg(voucher.LastRefusalText(), stored));
    default:
        return refuse(QStringLiteral("A bizonylat nem tárolható! (%1)").arg(stored));
    }
}

void TNativeStore::storePartner(TPartnerRecord rec)
{
    if (rec.PARTNER.isEmpty()) {
        if (!CompanyData().PartnerAutomata)
            return refuse(QStringLiteral("A partner azonosítója hiányzik és a cég nem automatikus partnerkódot használ!"));
        // A partner of an earlier run of the file got its code then: the same name and tax
        // number at site 0 is that partner, not a new one.
        if (!rec.NEV.isEmpty()) {
            bool ok = false;
            const QVariant code = m_db.scalar(
                QStringLiteral("SELECT PARTNER FROM %1 WHERE NEV=? AND ADOSZAM=? AND TELEPHELY=0 LIMIT 1")
                    .arg(CompanyTableSql(QStringLiteral("PartnerTorzs"))),
                {rec.NEV, rec.ADOSZAM}, &ok);
            if (!ok) m_dbFailed = true;
            if (code.isValid())
                return refuse(QStringLiteral("A partner már szerepel az adatbázisban! (Azonosító :%1  Teleph.:0)")
                                  .arg(code.toString()));
        }
        GetNextPartnerCode(rec.PARTNER);
        rec.TELEPHELY = 0;
    }
    if (rec.NEV.isEmpty())
        return refuse(QStringLiteral("A partner neve hiányzik, ezért nem menthető az adatbázisba! (Partner azonosító :%1)")
                          .arg(rec.PARTNER));
    if (exists(QStringLiteral("PartnerTorzs"), QStringLiteral("PARTNER=? AND TELEPHELY=?"), {rec.PARTNER, int(rec.TELEPHELY)}))
        return refuse(QStringLiteral("A partner már szerepel az adatbázisban! (Azonosító :%1  Teleph.:%2)")
                          .arg(rec.PARTNER)
                          .arg(rec.TELEPHELY));
    rec.FIZETESIDO = qMin<uint8_t>(rec.FIZETESIDO, 99);
    if (appendOne<TPartner>(m_partners, rec)) bump(TNativeKind::Partner);
}

void TNativeStore::storeCostBearer(const TKoltsegViseloRecord &rec)
{
    if (rec.KTSGVISELO.isEmpty()) return refuse(QStringLiteral("A költségviselő azonosítója hiányzik!"));
    const QString key = QStringLiteral("(%1)").arg(rec.KTSGVISELO);
    if (rec.SZOVEG.isEmpty()) return refuse(QStringLiteral("A költségviselő szövege (megnevezése) hiányzik!"), key);
    if (exists(QStringLiteral("Koltsegviselok"), QStringLiteral("KTSGVISELO=?"), {rec.KTSGVISELO}))
        return refuse(QStringLiteral("A költségviselő már szerepel az adatbázisban!"), key);
    if (appendOne<TKoltsegViselok>(m_costBearers, rec)) bump(TNativeKind::CostBearer);
}

void TNativeStore::storeAccount(const TSzamlaTukorRecord &in)
{
    const QString refusal = accountRefusal(in);
    if (in.SZAMLASZAM.isEmpty()) return refuse(refusal);
    if (!refusal.isEmpty()) return refuse(refusal, accountKey(in));
    if (exists(QStringLiteral("SzlaTukor"), QStringLiteral("EV=? AND SZAMLASZAM=?"), {in.EV, in.SZAMLASZAM}))
        return refuse(QStringLiteral("A főkönyvi számla már szerepel az adatbázisban!"), accountKey(in));
    TSzamlaTukorRecord rec = in;
    rec.CSOMOPONT = false;
    if (appendOne<TSzamlaTukrok>(m_accounts, rec)) bump(TNativeKind::Account);
}

bool TNativeStore::store(const TParsedFile &file, bool takeOver, const QVector<bool> &companyChosen)
{
    const auto count = [&](TNativeKind kind, qsizetype n) { m_run.found[size_t(kind)] = int(n); };
    count(TNativeKind::Journal, file.journals.size());
    count(TNativeKind::Template, file.templates.size());
    count(TNativeKind::Voucher, file.vouchers.size());
    count(TNativeKind::Partner, file.partners.size());
    count(TNativeKind::CostBearer, file.costBearers.size());
    count(TNativeKind::CompanyData, file.companies.size());
    count(TNativeKind::Account, file.accounts.size());

    const auto stopAsked = [this] {
        if (!stopped && stop) stopped = stop();
        return stopped;
    };
    for (const TJournalIn &in : file.journals) {
        if (stopAsked()) return false;
        storeJournal(in);
    }
    countLines(TNativeKind::Journal);

    // The take-over: the file's templates and chart replace the company's, both or neither; the
    // file's records are then stored one by one below, a refused one logged and left out. A file
    // that ends early or holds a damaged record replaces nothing: the records it lacks would be
    // gone from the company.
    const bool replaceTemplates = takeOver && file.outerBlocks[size_t(TNativeKind::Template)] > 0;
    const bool replaceAccounts = takeOver && file.outerBlocks[size_t(TNativeKind::Account)] > 0;
    const bool refuseTakeOver = (replaceTemplates || replaceAccounts) && file.cut;
    TImportLog &log = *m_log;
    if (refuseTakeOver) {
        m_log->AddLogLine(QStringLiteral("Az állomány csonka vagy sérült, ezért a gazdasági események és a számlatükör nem került "
                                         "cserére, a meglévők megmaradtak!"));
    } else if (replaceTemplates || replaceAccounts) {
        const auto clear = [&](const char *table) {
            return m_db.exec(QStringLiteral("DELETE FROM %1").arg(CompanyTableSql(QString::fromLatin1(table))));
        };
        if ((replaceTemplates && (!clear("GKodSorok") || !clear("GKodFejek"))) || (replaceAccounts && !clear("SzlaTukor")))
            return false;
        m_run.replaced = true;
    }

    // A take-over refused stores none of the file's templates; one not whole is refused all the same.
    for (const TTemplateIn &in : file.templates) {
        if (stopAsked()) return false;
        if (!refuseTakeOver || !replaceTemplates) storeTemplate(in);
        else whole(TNativeKind::Template, in.state, in.head.GKOD);
    }
    countLines(TNativeKind::Template);

    // The chart comes before the vouchers: each voucher is checked against the chart the company
    // will have after the run (in a take-over the file's own, the company's having gone above),
    // so a voucher may post to an account that the file brings. Its lines keep their place
    // after the company data. A take-over refused stores none of the file's accounts; one not
    // whole is refused all the same.
    TImportLog accountLines;
    m_log = &accountLines;
    for (const auto &in : file.accounts) {
        if (stopAsked()) return false;
        if (whole(TNativeKind::Account, in.state,
                  keyOf({in.rec.EV ? QString::number(in.rec.EV) : QString(), in.rec.SZAMLASZAM}, QStringLiteral("|")))
            && (!refuseTakeOver || !replaceAccounts))
            storeAccount(in.rec);
    }
    countLines(TNativeKind::Account);
    m_log = &log;

    m_fileChartAlso = takeOver && file.cut;
    if (m_fileChartAlso)
        for (const auto &in : file.accounts)
            if (in.state.whole() && accountRefusal(in.rec).isEmpty()) m_fileChart.insert({int(in.rec.EV), in.rec.SZAMLASZAM});
    {
        // The chart of accounts read once for the payable amounts of the vouchers.
        TBizonylat voucher(&m_gear.DB_BizFej, &m_gear.DB_BizAFA, &m_gear.DB_BizTetel);
        voucher.SetQuiet(true);
        voucher.SetFiledPeriodConsent(&filedConsent);
        std::optional<TMemSzamlaTukor> chart;
        for (const TVoucherIn &in : file.vouchers) {
            if (stopAsked()) return false;
            if (!chart) chart.emplace(in.head.EV, false);
            storeVoucher(in, voucher, *chart);
        }
    }
    countLines(TNativeKind::Voucher);

    for (const auto &in : file.partners) {
        if (stopAsked()) return false;
        if (whole(TNativeKind::Partner, in.state, keyOf({in.rec.PARTNER, in.rec.NEV}, QStringLiteral(" "))))
            storePartner(in.rec);
    }
    countLines(TNativeKind::Partner);

    for (const auto &in : file.costBearers) {
        if (stopAsked()) return false;
        if (whole(TNativeKind::CostBearer, in.state, in.rec.KTSGVISELO)) storeCostBearer(in.rec);
    }
    countLines(TNativeKind::CostBearer);

    for (qsizetype i = 0; i < file.companies.size(); ++i) {
        const TCegAdatRecord &rec = file.companies[i].rec;
        if (!whole(TNativeKind::CompanyData, file.companies[i].state, rec.Nev)) continue;
        if (const QString refusal = companyRefusal(rec); !refusal.isEmpty()) {
            refuse(refusal, rec.Nev.isEmpty() ? QString() : QStringLiteral("(%1...)").arg(rec.Nev.left(8)));
            continue;
        }
        if (!companyChosen.value(i)) continue;
        companyRecord = rec;
        bump(TNativeKind::CompanyData);
    }
    // The company data of a damaged file would be taken from a file that is not what its
    // program wrote: it is not offered.
    if (file.cut && !file.companies.isEmpty())
        m_log->AddLogLine(QStringLiteral("Az állomány csonka vagy sérült, ezért a cégadatok nem változtak!"));
    countLines(TNativeKind::CompanyData);

    log.lines += accountLines.lines;
    return !m_dbFailed;
}

} // namespace

bool CheckCompanyTaxNumber(const QString &path, QString *fileTaxNumber, bool *unverifiable, const TXMLWrapper::ReadingChoice &reading,
                           QString *unreadable, const std::function<bool()> &stop)
{
    if (fileTaxNumber) fileTaxNumber->clear();
    if (unverifiable) *unverifiable = false;
    if (unreadable) unreadable->clear();
    TXMLWrapper reader;
    reader.StripTags = false;
    reader.ChosenReading = reading;
    reader.Stop = stop;
    if (!reader.LoadFile(path, QStringLiteral("CEG"))) return true;
    QString number;
    TNumberFields n;
    reader.OnFieldProcess = [&](const QString &name, const QString &value) {
        if (number.isEmpty() && !n.fault() && name == u"ADOSZ") number = numberDigits(n, name, value, 11);
    };
    // A company record the file ends in, or whose tax number is cut inside its value, may have
    // held the tax number: without one read whole the file's company cannot be told.
    bool damaged = false;
    for (int i = 0; i < reader.RecordCount() && number.isEmpty(); ++i) {
        reader.ProcessRecord(i);
        if ((i == reader.RecordCount() - 1 && reader.LastRecordUnclosed()) || !reader.UnclosedField(i).isEmpty()) damaged = true;
        // A tax number with a letter or a digit too many is no tax number to compare: whose file
        // it is cannot be told.
        if (n.fault()) {
            if (unverifiable) *unverifiable = true;
            if (unreadable) *unreadable = FieldFaultText(n.fault(), QStringLiteral("cégadat"), reader.RecordLine(i));
            return false;
        }
    }
    if (number.isEmpty()) {
        if (damaged && unverifiable) *unverifiable = true;
        return !damaged;
    }
    if (fileTaxNumber) *fileTaxNumber = number;
    return number == CompanyData().AdoSzam;
}

TNativeImportRun ImportNativeXmlFile(const QString &path, TImportLog &log, const TNativeImportOptions &options)
{
    TNativeImportRun run;
    TDGear *gear = DGear();
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    // Neither its records nor its company data (CegAdatok.cfg) go into a company open read-only,
    // nor are they taken over by a user whose level does not reach an import.
    if (TChangeRefusal refusal; db ? RefuseCompanyChange(*db, TDataChange::ImportFile, false, &refusal)
                                   : RefuseCompanyChange(TDataChange::ImportFile, false, &refusal)) {
        run.readOnly = refusal.readOnly();
        return run;
    }
    if (!gear || !db) {
        log.AddLogLine(QStringLiteral("Nincs megnyitott cég, az állomány nem vehető át."));
        return run;
    }
    // Stopped by the user: nothing of the file is stored (a stop while storing rolls the run
    // back whole), the file stays for another run, and the log says so.
    const auto stoppedRun = [&] {
        const bool cut = run.cut;
        run = TNativeImportRun();
        run.stopped = true;
        run.cut = cut;
        log.AddLogLine(QStringLiteral("Az átvételt a felhasználó megszakította; az állományból semmi sem került tárolásra, "
                                      "az adatcsere-állomány a helyén maradt."));
        return run;
    };
    // A damaged file is refused before anything of it is read into the books.
    // A file that reads two ways is asked about here, once: the passes read it as chosen.
    TXMLWrapper check;
    check.Stop = options.stop;
    {
        if (!ReadThroughExchangeFile(check, path, log, false)) {
            if (check.Stopped()) return stoppedRun();
            // A link, a pipe or a folder in the file's place is no damaged file: the line before
            // said what stands there.
            log.AddLogLine(check.ReadsTwoWays()
                               ? QStringLiteral("Az állomány kódolása nem dönthető el biztosan, belőle semmi sem került átvételre!")
                           : mv::entryKind(path) != mv::EntryKind::File
                               ? QStringLiteral("Az állomány helyén nem fájl áll, belőle semmi sem került átvételre!")
                               : QStringLiteral("Az állomány sérült, belőle semmi sem került átvételre!"));
            return run;
        }
        // A file cut exactly between two records holds only whole records; that it ends early
        // is told by its outermost element never closing, and said as every import says it.
        run.cut = check.FileEndMissing();
        run.file = check.ReadStamp();
        if (run.cut) log.AddLogLine(FileEndMissingLine());
    }
    QString taxNumber;
    bool unverifiable = false;
    QString unreadable;
    if (!CheckCompanyTaxNumber(path, &taxNumber, &unverifiable, check.ChosenReading, &unreadable, options.stop) && unverifiable) {
        if (!unreadable.isEmpty()) {
            log.AddLogLine(unreadable);
            log.AddLogLine(QStringLiteral("A cég adószáma nem olvasható biztosan, így nem ellenőrizhető, hogy a megnyitott cég "
                                          "állománya-e; belőle semmi sem került átvételre!"));
            return run;
        }
        run.cut = true;
        log.AddLogLine(QStringLiteral("Az állomány csonka: a cégadatai nem olvashatók végig, így nem ellenőrizhető, hogy a "
                                      "megnyitott cég állománya-e; belőle semmi sem került átvételre!"));
        return run;
    }
    if (!taxNumber.isEmpty() && taxNumber != CompanyData().AdoSzam) {
        run.taxNumberRefused = true;
        const QString detail = QStringLiteral("(Adószám az XML-ben : %1-%2-%3)")
                                   .arg(taxNumber.left(8), taxNumber.mid(8, 1), taxNumber.mid(9, 2));
        ShowMessageNo(3011, detail);
        log.AddLogLine(mv::MessageCatalogue::text(3011) + u' ' + detail);
        return run;
    }

    if (options.stop && options.stop()) return stoppedRun();

    // The whole file is read before anything is written.
    TParsedFile file;
    file.reading = check.ChosenReading;
    file.stop = options.stop;
    QString error;
    if (!parseFile(path, file, error)) {
        if (file.stopped) return stoppedRun();
        log.AddLogLine(error);
        log.AddLogLine(QStringLiteral("Az állomány sérült, belőle semmi sem került átvételre!"));
        return run;
    }
    run.read = true;
    // A block left open in a file whose end is there is damage, not an early end: said so, as
    // the reason the file stays where it is.
    if (!run.cut)
        for (const QString &tag : std::as_const(file.unclosedBlocks))
            log.AddLogLine(QStringLiteral("Az állomány sérült: a <%1> blokk záró címkéje hiányzik, ezért az állomány a helyén "
                                          "marad. (%2)").arg(tag, path));
    file.cut = file.cut || run.cut;
    run.cut = file.cut;

    // Overwriting the company data is asked before the write begins: no question is ever
    // open while the books are held. A damaged file's company data is not offered.
    QVector<bool> companyChosen;
    for (const auto &in : std::as_const(file.companies))
        companyChosen.append(!file.cut && in.state.whole() && companyRefusal(in.rec).isEmpty()
                             && ShowMessageNo(8006, QStringLiteral("(Új :%1)").arg(in.rec.Nev)) == 6);

    TImportLog lines;
    TNativeStore store(*db, *gear, path, lines, run);
    store.stop = options.stop;
    if (!store.openTables(error)) {
        run.failed = true;
        log.AddLogLine(QStringLiteral("Az állomány nem vehető át: %1").arg(error));
        return run;
    }
    // The filed VAT returns the file's vouchers fall in (by the dates they are stored with): one
    // question before the write.
    {
        QList<TBizonylatFejRecord> heads;
        for (const TVoucherIn &in : std::as_const(file.vouchers)) heads.append(nativeVoucherDates(in.head));
        store.filedConsent.Confirm(*db, heads);
    }
    bool ok = false;
    int flagsHeld = 0;
    QString failure;
    {
        TWriteOperation op(*db, TDataChange::ImportFile);
        // Refused since the question (the level lowered, the company reopened read-only while
        // the run asked about the company data): the log names the level or the folder.
        if (!op.isActive()) failure = WriteFailureMessage(op.failure()).text();
        ok = op.isActive() && store.store(file, options.takeOver, companyChosen);
        // The node flags of the chart the run leaves are set in the run's own transaction: a
        // run ended right after its commit never leaves the file's accounts without them.
        if (ok && run.storedOf(TNativeKind::Account) > 0) ok = RefreshAccountNodeFlags(0, &flagsHeld);
        ok = ok && op.commit();
        if (!ok) op.rollback();
    }
    if (!ok && store.stopped) return stoppedRun();
    if (!ok) {
        // Nothing of the run stayed: say so instead of the single lines.
        const bool cut = run.cut;
        run = TNativeImportRun();
        run.read = true;
        run.failed = true;
        run.cut = cut;
        log.AddLogLine(QStringLiteral("Az állomány átvétele nem sikerült, semmi sem került tárolásra: %1")
                           .arg(failure.isEmpty() ? db->lastError().text : failure));
        return run;
    }
    log.lines += lines.lines;
    // A file without any record would otherwise end without a line.
    if (!run.anyFound()) {
        run.empty = true;
        log.AddLogLine(NoRecordLine());
        log.AddLogLine(QStringLiteral("( %1 )").arg(path));
    }
    // The company data lives in the company folder's file; a failed save is not the books',
    // but the log says it (another desk's change of the same keys since the opening, a refusal).
    if (TCegAdatok *company = appContext().companyData; company && store.companyRecord) {
        company->Rec = *store.companyRecord;
        if (!company->Save(TDataChange::ImportFile))
            log.AddLogLine(QStringLiteral("A cég adatai nem kerültek mentésre: %1").arg(company->SaveError()));
    }
    if (run.storedOf(TNativeKind::Account) > 0) {
        for (int i = 0; i < flagsHeld; ++i) ShowMessageNo(9001, QStringLiteral("(Számlatükör)"));
        ShowMessageNo(1512);
    }
    return run;
}

} // namespace service
