#include "service/invoiceimport.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/writeoperation.h"
#include "service/cashdeskimport.h"
#include "service/importfields.h"
#include "service/xmlwrapper.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "shell/settings.h"
#include "vouchers/voucheroperationslogic.h"

#include <memory>

namespace service {

void SumPayableFromPostings(const TKontirBuffer &buffer, int year, Money &payable, Money &net, Money &vat,
                            TMemSzamlaTukor *chart)
{
    payable = net = vat = Money();
    if (buffer.Count() == 0) return;
    std::unique_ptr<TMemSzamlaTukor> own;
    if (chart) {
        chart->EnsureYear(year);
    } else {
        own = std::make_unique<TMemSzamlaTukor>(year, false);
        chart = own.get();
    }
    auto kindOf = [&](const QString &account) {
        TSzamlaTukorRecord rec;
        chart->FindAccount(account, 0, rec);
        return int(rec.KONTJELLEG);
    };
    for (const TBizonylatTetelRecord &line : buffer.lines()) {
        // The amount in the voucher's currency; a forint line counts its forints.
        const bool forint = line.DEVIZANEM.isEmpty() || line.DEVIZANEM == QLatin1String("HUF");
        const Money a = forint && line.DEVIZAOSSZ.isZero() ? line.FORINTOSSZ : line.DEVIZAOSSZ;
        switch (kindOf(line.TARTOZIK)) {
        case 1: payable += a; break;
        case 2: payable -= a; break;
        case 5: vat -= a; break;
        case 6: vat += a; break;
        default: net += a;
        }
        switch (kindOf(line.KOVETEL)) {
        case 1: payable -= a; break;
        case 2: payable += a; break;
        case 5: vat += a; break;
        case 6: vat -= a; break;
        default: net -= a;
        }
    }
}

namespace {

void fillHeader(TBizonylatFejRecord &h, const QString &name, const QString &value, TNumberFields &numbers)
{
    const QString v = value.trimmed();
    if (name == QLatin1String("SZAMLASZAM")) h.SZAMLASZAM = numbers.key(name, v, 25);
    else if (name == QLatin1String("KELTE")) h.BIZONYKELT = TextToDate(value);
    else if (name == QLatin1String("TELJESITES")) h.TELJESKELT = TextToDate(value);
    else if (name == QLatin1String("FIZETESHAT")) h.FIZETHATAR = TextToDate(value);
    else if (name == QLatin1String("FIZMOD")) h.FIZETESMOD = uint8_t(numbers.integer(name, value, 0, 255));
    else if (name == QLatin1String("DEVIZA")) {
        h.DEVIZANEM = numbers.key(name, v, 3).toUpper();
        if (h.DEVIZANEM.isEmpty() || h.DEVIZANEM == QLatin1String("FT")) h.DEVIZANEM = QStringLiteral("HUF");
    } else if (name == QLatin1String("NETTO")) h.AFANETTO = numbers.amount(name, value);
    else if (name == QLatin1String("AFA")) h.AFAOSSZEG = numbers.amount(name, value);
    else if (name == QLatin1String("BRUTTO")) h.AFABRUTTO = numbers.amount(name, value);
    else if (name == QLatin1String("KNAPLO")) h.NAPLOJEL = numbers.key(name, v, 3);
    else if (name == QLatin1String("STORNO")) h.STORNO = v.toUpper() == QLatin1String("IGEN");
    else if (name == QLatin1String("JOVAIRT")) {
        if (!v.isEmpty()) h.MEGJEGYZ[1] = (QStringLiteral("Jóváírt számla : ") + v).left(140);
    } else if (name == QLatin1String("SZOVEG")) h.MEGJEGYZ[0] = v.left(140);
    else if (name == QLatin1String("SZOVEG2")) h.MEGJEGYZ[0] = (h.MEGJEGYZ[0] + QStringLiteral("  ") + v).trimmed().left(140);
}

void fillPartner(TPartnerRecord &p, const QString &name, const QString &value, TNumberFields &numbers)
{
    const QString v = value.trimmed();
    if (name == QLatin1String("KOD")) p.PARTNER = numbers.key(name, v, 15);
    else if (name == QLatin1String("NEV")) p.NEV = v.left(30);
    else if (name == QLatin1String("HOSSZUNEV")) p.HOSSZUNEV = v.left(120);
    else if (name == QLatin1String("ORSZAG")) {
        const QString c = v.toUpper();
        p.ORSZAGKOD = c == QLatin1String("H") || c == QLatin1String("HUN") || c == QLatin1String("HU") ? QStringLiteral("HU") : c.left(3);
    } else if (name == QLatin1String("IRSZ")) p.SZEKIRSZ = v.left(7);
    else if (name == QLatin1String("VAROS")) p.SZEKVAROS = v.left(30);
    else if (name == QLatin1String("CIM")) p.SZEKCIM = v.left(40);
    // Account and tax numbers keep their digits whatever separates them, as the partner form
    // keeps them: a blank left in would push the last digits past the field's width. One with
    // a letter or too many digits refuses the invoice.
    else if (name == QLatin1String("BANK")) p.BANKSZLA = numbers.digits(name, value, 24);
    else if (name == QLatin1String("ADOSZAM")) p.ADOSZAM = numbers.digits(name, value, 11);
    else if (name == QLatin1String("KOZOSSEGIADOSZAM")) {
        p.EUADOSZAM = v.left(17);
        if (v.size() > 17) numbers.code(name, value, 17);
    }
    else if (name == QLatin1String("KAPCSOLATTARTO")) p.KAPCSOLAT = v.left(30);
    else if (name == QLatin1String("KAPCSOLATTEL")) p.TELEFON2 = v.left(20);
    else if (name == QLatin1String("JELLEG")) p.JELLEG = uint8_t(numbers.integer(name, value, 0, 255));
}

void fillItem(TBizonylatTetelRecord &l, const QString &name, const QString &value, TNumberFields &numbers)
{
    const QString v = value.trimmed();
    if (name == QLatin1String("HUF")) l.FORINTOSSZ = numbers.amount(name, value);
    else if (name == QLatin1String("DEV")) l.DEVIZAOSSZ = l.DEVIZAOSZ2 = numbers.amount(name, value);
    else if (name == QLatin1String("ARFOLYAM")) l.ARFOLYAM = numbers.amount(name, value);
    else if (name == QLatin1String("SZOVEG")) l.SZOVEG = v.left(50);
    else if (name == QLatin1String("TARTOZIK")) l.TARTOZIK = numbers.key(name, v, 8);
    else if (name == QLatin1String("KOVETEL")) l.KOVETEL = numbers.key(name, v, 8);
    else if (name == QLatin1String("KOLTSEGVIS")) l.KTSGVISELO = numbers.key(name, v, 20);
}

void fillVat(TBizonylatAFARecord &l, const QString &name, const QString &value, TNumberFields &numbers)
{
    if (name == QLatin1String("HUFALAP")) l.NETTO = numbers.amount(name, value);
    else if (name == QLatin1String("HUFAFAERTEK")) l.AFAOSSZEG = numbers.amount(name, value);
    else if (name == QLatin1String("DEVALAP")) l.DEVNETTO = numbers.amount(name, value);
    else if (name == QLatin1String("DEVAFAERTEK")) l.DEVAFAOSSZ = numbers.amount(name, value);
    else if (name == QLatin1String("AFAKULCS")) l.AFA_SZAZ = numbers.amount(name, value);
}

// Each block of the tag is closed in the lines cut out of the record.
bool blocksClosed(const QStringList &block, const QString &tag)
{
    const QString open = u'<' + tag, close = QStringLiteral("</") + tag;
    int balance = 0;
    for (const QString &line : block) {
        const QString upper = line.toUpper();
        if (upper.contains(close)) --balance;
        else if (upper.contains(open)) ++balance;
    }
    return balance <= 0;
}

// The records of the blocks of one tag, each filled by `fill` from a cleared record.
template <class Rec, class Clear, class Fill>
QVector<Rec> readBlocks(TXMLWrapper &reader, const QStringList &block, const QString &tag, Clear clear, Fill fill,
                        TNumberFields &numbers)
{
    QVector<Rec> out;
    if (block.isEmpty() || !reader.LoadLines(block, tag)) return out;
    Rec rec;
    reader.OnProcessStart = [&] { clear(rec); };
    reader.OnFieldProcess = [&](const QString &name, const QString &value) { fill(rec, name, value, numbers); };
    reader.OnProcessEnd = [&] { out.append(rec); };
    for (int i = 0; i < reader.RecordCount(); ++i) reader.ProcessRecord(i);
    reader.Clear();
    // The handlers hold this call's locals.
    reader.OnProcessStart = reader.OnProcessEnd = [] {};
    reader.OnFieldProcess = {};
    return out;
}

class InvoiceRun {
public:
    InvoiceRun(TDGear &gear, TImportLog &log, const TImportOptions &options)
        : m_gear(gear), m_log(log), m_options(options), m_batch(gear.database(), options.groupSize),
          m_voucher(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel), m_filed(options)
    {
        m_voucher.SetQuiet(true);
        m_reader.StripTags = true;
    }

    // `line`: the line of the file the record begins on (0 when not known).
    TRecordOutcome import(const QStringList &recordLines, const QString &damage, qint64 line = 0);
    TImportBatch &batch() { return m_batch; }
    TImportFiledPeriods &filed() { return m_filed; }

private:
    TRecordOutcome refuse(const QString &message)
    {
        // The survey before the run says nothing: the record is refused again when imported.
        if (!m_filed.Surveying()) m_log.AddLogLine(message);
        return TRecordOutcome::Refused;
    }
    bool partnerOf(TPartnerRecord imported, TPartnerRecord &partner, QString &why);

    TDGear &m_gear;
    TImportLog &m_log;
    const TImportOptions &m_options;
    TImportBatch m_batch;
    TBizonylat m_voucher;
    TImportFiledPeriods m_filed;   // the run's answers about filed VAT returns
    TXMLWrapper m_reader;
    std::unique_ptr<TMemSzamlaTukor> m_chart;
    int m_ordinal = 0;   // the invoice records handed over so far
};

bool InvoiceRun::partnerOf(TPartnerRecord imported, TPartnerRecord &partner, QString &why)
{
    const int matched = ReadMatchingPartner(imported, partner, why);
    if (matched != 0) return matched > 0;
    if (!SetupData().AutoPartner) {
        why = QStringLiteral("Az importált számla partnere nem szerepel a partnertörzsben, és az automatikus partnerfelvétel ki van kapcsolva! (")
              + imported.NEV + u')';
        return false;
    }
    if (!imported.PARTNER.isEmpty()) {
        ReadPartnerRecord(imported.PARTNER, imported.TELEPHELY, partner);
        if (partner.PARTNER == imported.PARTNER) return true;
    } else {
        GetNextPartnerCode(imported.PARTNER);
        imported.TELEPHELY = 0;
    }
    if (!AppendImportedPartner(imported, &why)) return false;
    partner = imported;
    return true;
}

TRecordOutcome InvoiceRun::import(const QStringList &recordLines, const QString &damage, qint64 line)
{
    QStringList rest = recordLines, vatBlock, itemBlock, partnerBlock;
    CutXMLBlock(&rest, &vatBlock, QStringLiteral("AFA"));
    CutXMLBlock(&rest, &itemBlock, QStringLiteral("SZTETEL"));
    CutXMLBlock(&rest, &partnerBlock, QStringLiteral("PARTNER"));
    // The survey counts no record: the places are those of the import.
    if (!m_filed.Surveying()) ++m_ordinal;
    // A record without a number is named by its place among the file's invoice records.
    const QString place = QStringLiteral(" (%1. számla)").arg(m_ordinal);
    // A record the file ends in says so, whatever else it lacks: the cut is why it lacks it.
    if (rest.isEmpty())
        return refuse((damage.isEmpty() ? QStringLiteral("Hiányzik az importált számla számlafej blokkja!") : damage) + place);

    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    m_reader.SetRecordLines(rest);
    m_reader.OnProcessStart = [] {};
    TNumberFields numbers;
    m_reader.OnFieldProcess = [&](const QString &name, const QString &value) { fillHeader(h, name, value, numbers); };
    m_reader.OnProcessEnd = [] {};
    m_reader.ProcessRecord(0);
    m_reader.Clear();
    // Every part of the invoice is read before anything is looked up: a number field that
    // could be kept only by changing it refuses the invoice before its journal number is taken,
    // its partner made or its rate asked.
    TPartnerRecord imported;
    TPartner::ClearRecord(imported);
    if (!partnerBlock.isEmpty()) {
        m_reader.SetRecordLines(partnerBlock);
        m_reader.OnFieldProcess = [&](const QString &name, const QString &value) { fillPartner(imported, name, value, numbers); };
        m_reader.ProcessRecord(0);
        m_reader.Clear();
    }
    QVector<TBizonylatTetelRecord> items = readBlocks<TBizonylatTetelRecord>(
        m_reader, itemBlock, QStringLiteral("SZTETEL"), [](TBizonylatTetelRecord &l) { TBizonylatTetelek::ClearRecord(l); }, fillItem, numbers);
    QVector<TBizonylatAFARecord> vatLines = readBlocks<TBizonylatAFARecord>(
        m_reader, vatBlock, QStringLiteral("AFA"), [](TBizonylatAFARecord &l) { TBizonylatAFAk::ClearRecord(l); }, fillVat, numbers);
    const QDate empty(1980, 1, 1);
    // A damaged record is named by its number where that was read whole, by its place otherwise.
    if (!damage.isEmpty()) return refuse(damage + (h.SZAMLASZAM.isEmpty() ? place : QStringLiteral(" (") + h.SZAMLASZAM + u')'));
    if (numbers.fault())
        return refuse(FieldFaultText(numbers.fault(), h.SZAMLASZAM.isEmpty() ? QStringLiteral("számla") : QStringLiteral("számla (%1)").arg(h.SZAMLASZAM), line)
                      + (line > 0 || !h.SZAMLASZAM.isEmpty() ? QString() : place));
    if (h.SZAMLASZAM.isEmpty()) return refuse(QStringLiteral("Az importált számlának nincs azonosítója!") + place);
    if (!blocksClosed(vatBlock, QStringLiteral("AFA")) || !blocksClosed(itemBlock, QStringLiteral("SZTETEL"))
        || !blocksClosed(partnerBlock, QStringLiteral("PARTNER")))
        return refuse(QStringLiteral("Az importált számla csonka, egyes blokkjai hiányoznak! (") + h.SZAMLASZAM + u')');
    if (h.NAPLOJEL.isEmpty())
        return refuse(QStringLiteral("Az importált számlában nem határozott meg könyvelési naplót! (") + h.SZAMLASZAM + u')');
    if (!h.BIZONYKELT.isValid() || h.BIZONYKELT == empty)
        return refuse(QStringLiteral("Az importált számlában nem adott meg dátumot! (") + h.SZAMLASZAM + u')');

    h.EV = int16_t(h.BIZONYKELT.year());
    h.AFADATUM = h.TELJESKELT;
    h.AUTOMATA = 3;
    TNaploRecord journal;
    ReadJournalRecord(h.EV, h.NAPLOJEL, journal);
    // Without its journal the invoice would have neither its numbering nor its VAT postings.
    if (journal.NAPLOJEL.isEmpty())
        return refuse(QStringLiteral("Az importált számlában szereplő napló nem található! (%1 | %2  Szla.:%3)")
                          .arg(h.EV)
                          .arg(h.NAPLOJEL, h.SZAMLASZAM));

    // Duplicates first: an invoice taken over before takes no number and creates no partner.
    if (!VoucherOfDocument(h.EV, journal.NAPLOJEL, h.SZAMLASZAM).isEmpty())
        return refuse(QStringLiteral("A számlát már importálta ebbe a naplóba! (%1 | %2  Szla.:%3)").arg(h.EV).arg(journal.NAPLOJEL, h.SZAMLASZAM));
    if (!journal.SORSZ_AUTO && VoucherKeyStored(h.EV, journal.NAPLOJEL, h.SZAMLASZAM.left(15)))
        return refuse(QStringLiteral("A számlát már importálta ebbe a naplóba! (%1 | %2  Szla.:%3)").arg(h.EV).arg(journal.NAPLOJEL, h.SZAMLASZAM));

    if (imported.NEV.isEmpty())
        return refuse(QStringLiteral("A számlához kapcsolódó partner nem tartalmazza annak nevét! (Szla.:") + h.SZAMLASZAM + u')');

    // The journal's VAT postings: customer and supplier journals only, one for the whole VAT
    // or one a VAT line.
    const bool invoiceJournal = journal.KEPTIPUS == 0 || journal.KEPTIPUS == 1;
    const TNaploSablon vatPosting = invoiceJournal ? journal.SABLON[0] : TNaploSablon{};
    const bool postsVat = (!vatPosting.T.isEmpty() || !vatPosting.K.isEmpty()) && (journal.AFAOSSZES || !vatLines.isEmpty());

    // Postings to accounts the year's chart lacks, or in a currency the company does not keep,
    // would stand in the books unreadable: such an invoice waits until the chart or the
    // currency is there. A posting to a node account is refused as voucher entry refuses it,
    // the journal's VAT posting as well as the file's items.
    if (!m_chart) m_chart = std::make_unique<TMemSzamlaTukor>(h.EV, false);
    QVector<TBizonylatTetelRecord> posted = items;
    if (postsVat) {
        TBizonylatTetelRecord l;
        TBizonylatTetelek::ClearRecord(l);
        l.TARTOZIK = vatPosting.T;
        l.KOVETEL = vatPosting.K;
        posted.append(l);
    }
    // The VAT lines take the journal's type, so only the postings and the currency are the file's.
    if (const TMissingReference missing = MissingVoucherReference(h.EV, h.DEVIZANEM, posted, {}, *m_chart)) {
        if (missing.kind == TMissingReference::Account)
            return refuse(QStringLiteral("Az importált számlában szereplő főkönyvi szám nem található! (%1 | %2  Szla.:%3)")
                              .arg(h.EV).arg(missing.key, h.SZAMLASZAM));
        if (missing.kind == TMissingReference::NodeAccount)
            return refuse(QStringLiteral("%1 (%2 | %3  Szla.:%4)")
                              .arg(mv::MessageCatalogue::text(6008)).arg(h.EV).arg(missing.key, h.SZAMLASZAM));
        return refuse(QStringLiteral("Az importált számla devizaneme nem található! (%1  Szla.:%2)").arg(missing.key, h.SZAMLASZAM));
    }

    if (!m_filed.Admit(m_voucher, h, m_batch))
        return refuse(m_filed.Declined() + QStringLiteral(" (Szla.:") + h.SZAMLASZAM + u')');
    // Foreign amounts without forints need the day's rate; without it the invoice waits. The
    // rate is asked last, only for an invoice that is stored once it is given.
    bool needsRate = false;
    for (const TBizonylatTetelRecord &l : items) needsRate = needsRate || (l.FORINTOSSZ.isZero() && !l.DEVIZAOSSZ.isZero());
    for (const TBizonylatAFARecord &l : vatLines) needsRate = needsRate || (l.NETTO.isZero() && !l.DEVNETTO.isZero());
    Money rate;
    int unit = 1;
    if (needsRate) {
        TDevizaRecord r;
        if (!ObtainExchangeRate(h.DEVIZANEM, h.AFADATUM, journal.DEVIZAMOD, r, m_options, m_batch)
            || RateOfMode(r, journal.DEVIZAMOD) <= Money())
            return refuse(QStringLiteral("Az importált számla devizanemének (%1) nincs árfolyama %2 napra! (%3)")
                              .arg(h.DEVIZANEM, DateToDottedText(h.AFADATUM), h.SZAMLASZAM));
        rate = RateOfMode(r, journal.DEVIZAMOD);
        unit = r.MENNYISEG;
    }

    QString why;
    const TRecordOutcome outcome = RunRecordWrite(m_batch, [&](QString &) {
        TPartnerRecord partner;
        if (!partnerOf(imported, partner, why)) {
            why += QStringLiteral(" (Szla.:") + h.SZAMLASZAM + u')';
            return false;
        }
        h.PARTNER = partner.PARTNER;
        h.PART_TELEP = partner.TELEPHELY;
        TWriteResult numbering;
        if (journal.SORSZ_AUTO) {
            TakeJournalSerialNumber(h.EV, journal.NAPLOJEL, true, h.BIZONYSZAM, &numbering);
        } else {
            h.BIZONYSZAM = h.SZAMLASZAM.left(15);
        }
        if (h.BIZONYSZAM.isEmpty()) {
            why = NumberRefusalText(numbering, QStringLiteral("%1  Szla.:%2").arg(journal.NAPLOJEL, h.SZAMLASZAM));
            return false;
        }

        TKontirBuffer postings;
        for (TBizonylatTetelRecord l : items) {
            l.EV = h.EV;
            l.NAPLOJEL = journal.NAPLOJEL;
            l.BIZONYSZAM = h.BIZONYSZAM;
            l.DEVIZANEM = l.DEVIZANEM2 = h.DEVIZANEM;
            l.PARTNER = h.PARTNER;
            l.TELEPHELY = h.PART_TELEP;
            if (l.FORINTOSSZ.isZero() && !l.DEVIZAOSSZ.isZero()) l.FORINTOSSZ = ForintOfForeign(l.DEVIZAOSSZ, rate, unit);
            postings.Add(l);
        }
        int16_t type = 0;
        std::array<QString, 4> rows;
        TAFAKepBuffer vat;
        for (TBizonylatAFARecord l : vatLines) {
            l.EV = h.EV;
            l.NAPLOJEL = journal.NAPLOJEL;
            l.BIZONYSZAM = h.BIZONYSZAM;
            l.AFADATUM = h.AFADATUM;
            l.SZAMLASZAM = h.SZAMLASZAM;
            JournalVatCodes(journal, h.AFADATUM, l.AFA_SZAZ, type, rows);
            l.AFATIPUS = type;
            l.AFABEVSOR = rows;
            if (l.NETTO.isZero() && !l.DEVNETTO.isZero()) {
                l.NETTO = ForintOfForeign(l.DEVNETTO, rate, unit);
                l.AFAOSSZEG = ForintOfForeign(l.DEVAFAOSSZ, rate, unit);
            }
            l.BRUTTO = l.NETTO + l.AFAOSSZEG;
            l.DEVBRUTTO = l.DEVNETTO + l.DEVAFAOSSZ;
            vat.Add(l);
        }

        TBizonylatFejRecord header = h;
        SetEuPeriodFlag(header);
        m_voucher.Clear();
        m_voucher.SetJournal(journal);
        m_voucher.SetHeader(header);
        m_voucher.SetPartner(partner);
        m_voucher.SetVatLines(vat);

        if (postsVat) {
            auto addVatPosting = [&](Money s, Money d) {
                TBizonylatTetelRecord l;
                TBizonylatTetelek::ClearRecord(l);
                l.EV = h.EV;
                l.NAPLOJEL = journal.NAPLOJEL;
                l.BIZONYSZAM = h.BIZONYSZAM;
                const bool negative = s.isNegative();
                l.TARTOZIK = negative ? vatPosting.K : vatPosting.T;
                l.KOVETEL = negative ? vatPosting.T : vatPosting.K;
                l.SZOVEG = vatPosting.TEX.left(50);
                l.FORINTOSSZ = s.abs();
                l.DEVIZAOSSZ = l.DEVIZAOSZ2 = d.abs();
                l.DEVIZANEM = l.DEVIZANEM2 = h.DEVIZANEM;
                l.PARTNER = h.PARTNER;
                l.TELEPHELY = h.PART_TELEP;
                postings.Add(l);
            };
            if (journal.AFAOSSZES) {
                Money s, d;
                for (const TBizonylatAFARecord &l : m_voucher.vatLines().lines()) {
                    s += l.AFAOSSZEG;
                    d += l.DEVAFAOSSZ;
                }
                addVatPosting(s, d);
            } else {
                for (const TBizonylatAFARecord &l : m_voucher.vatLines().lines()) addVatPosting(l.AFAOSSZEG, l.DEVAFAOSSZ);
            }
        }
        m_voucher.SetPostingLines(postings);
        header = m_voucher.header();
        Money net, vatSum;
        SumPayableFromPostings(m_voucher.postingLines(), h.EV, header.FIZETENDO, net, vatSum, m_chart.get());
        SetEuPeriodFlag(header);
        m_voucher.SetHeader(header);
        if (m_voucher.SaveInEnclosingWrite()) return true;
        why = VoucherWriteFailureText(m_voucher) + QStringLiteral(" (Szla.:") + h.SZAMLASZAM + u')';
        return false;
    }, why);
    if (outcome != TRecordOutcome::Stored) {
        // The database's own refusals name no invoice.
        if (!why.contains(QStringLiteral("Szla.:"))) why += QStringLiteral(" (Szla.:") + h.SZAMLASZAM + u')';
        m_log.AddLogLine(why);
        return outcome;
    }
    m_batch.recordStored();
    return TRecordOutcome::Stored;
}

} // namespace

TImportRun ImportInvoiceFile(const QString &path, TImportLog &log, const TImportOptions &options)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) {
        log.AddLogLine(QStringLiteral("Nincs megnyitott cég, a számlák nem vehetők át."));
        return TImportRun();
    }
    InvoiceRun importer(*gear, log, options);
    QStringList lines;
    // Every record of the file goes to the invoice import: records of other tags lack the
    // invoice's fields and are refused with their own line.
    return ImportRecordsOfFile(path, log, importer.batch(), options, [&](TXMLWrapper &reader, int index, const QString &damage) {
        reader.GetRecordLines(lines, index);
        return importer.import(lines, damage, reader.RecordLine(index));
    }, &importer.filed());
}

} // namespace service
