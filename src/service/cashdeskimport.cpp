/*
 * Turns each record read from a cash-desk file into a voucher of the open company, or refuses it
 * with a line in the import log. ImportCashDeskFile has the reader clear and fill one reused
 * record field by field, then hands it to a CashDeskRun. Its import method does the checks that
 * change nothing first, then finds the partner, takes the number and saves in one record write. In
 * an automatically numbered journal, a storno record whose document is already stored goes to
 * reverse instead. Both paths share one working voucher and one batch, so the voucher must be
 * cleared before each use.
 */
#include "service/cashdeskimport.h"

#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/writeoperation.h"
#include "periodend/euconvert.h"
#include "service/xmlwrapper.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/settings.h"
#include "vouchers/voucheroperationslogic.h"

#include <climits>

namespace service {

// Assigning a fresh record also drops the fault of the previous one. FillCashDeskField keeps a
// fault once set, so without this step one bad record would refuse those after it.
void ClearCashDeskRecord(TPenztarBizonylatRec &rec)
{
    rec = TPenztarBizonylatRec();
    rec.DATUM = QDate(1980, 1, 1);
}

namespace {

// Letter case does not matter; other text, the empty value included, counts as no.
bool isYes(const QString &value) { return value.toUpper() == QLatin1String("IGEN"); }

// The line number 0-2 of a name such as OSSZEG2 (the digit at `at`), -1 when it is none.
int lineIndex(const QString &name, int at)
{
    // The size test comes before the indexing: plain OSSZEG has 6 characters, so position 6 does
    // not exist and gives -1, while OSSZEG2 has '2' there and gives index 1.
    if (name.size() <= at) return -1;
    const QChar c = name[at];
    return c >= u'1' && c <= u'3' ? c.unicode() - u'1' : -1;
}

} // namespace

// A name matching no branch leaves the record as it was. Descriptive texts are cut to their width
// without a fault, while keys and figures go through the checker. The checker is created anew in
// each call, so its fault concerns this field alone and has to be carried over into the record.
void FillCashDeskField(TPenztarBizonylatRec &rec, const QString &name, const QString &value)
{
    // Codes and amounts are numbers: one holding a letter, or too large for its field, is noted
    // and refuses the record rather than being stored as another figure; so is a number or code
    // the voucher is found by that is longer than its field.
    TNumberFields numbers;
    // The whole number read here is bounded to 0..INT_MAX, so the cast to int cannot change it.
    if (name == QLatin1String("KOD")) rec.KOD = int(numbers.integer(name, value, 0, INT_MAX));
    else if (name == QLatin1String("BIZSZAM")) rec.BIZSZAM = numbers.key(name, value, 15);
    else if (name == QLatin1String("NAPLOJEL")) rec.NAPLOJEL = numbers.key(name, value, 3);
    else if (name == QLatin1String("VALUTA")) rec.VALUTA = numbers.key(name, value, 3);
    else if (name == QLatin1String("DATUM")) rec.DATUM = TextToDate(value, true);
    else if (name == QLatin1String("NEV")) rec.NEV = value.left(30);
    else if (name == QLatin1String("NEVKOD")) rec.NEVKOD = numbers.key(name, value, 15);
    else if (name == QLatin1String("THKOD")) rec.THKOD = int(numbers.integer(name, value, 0, INT_MAX));
    // Amounts exactly, by the rules of a typed amount: a double would lose the last digits of a
    // large one, and "1.000,50" would read as nothing.
    else if (name == QLatin1String("OSSZEG")) rec.OSSZEG = numbers.amount(name, value);
    else if (name == QLatin1String("BEVET")) rec.BEVET = isYes(value);
    else if (name.startsWith(QLatin1String("OSSZEG")) && lineIndex(name, 6) >= 0) rec.OSSZEGn[lineIndex(name, 6)] = numbers.amount(name, value);
    else if (name.startsWith(QLatin1String("SZOVEG")) && lineIndex(name, 6) >= 0) rec.SZOVEGn[lineIndex(name, 6)] = value.left(40);
    else if (name.startsWith(QLatin1String("SZAMLASZ")) && lineIndex(name, 8) >= 0) rec.SZAMLASZn[lineIndex(name, 8)] = numbers.key(name, value, 25);
    else if (name.startsWith(QLatin1String("JOGCIM")) && lineIndex(name, 6) >= 0) rec.JOGCIMn[lineIndex(name, 6)] = value.left(20);
    else if (name == QLatin1String("UTALVANYOZ")) rec.UTALVANYOZ = value.left(30);
    else if (name == QLatin1String("PENZTAROS")) rec.PENZTAROS = value.left(30);
    else if (name == QLatin1String("STORNO")) rec.STORNO = isYes(value);
    else if (name == QLatin1String("KEZI")) rec.KEZI = isYes(value);
    // The first fault stays, so the refusal names the first bad field even when later ones are bad
    // too.
    if (numbers.fault() && !rec.fault) rec.fault = numbers.fault();
}

void JournalVatCodes(const TNaploRecord &journal, const QDate &vatDate, Money rate, int16_t &type,
                     std::array<QString, 4> &rows)
{
    // Without company data there are no rules to ask, and the journal's own codes are used
    // unconverted.
    const TEvAdatok *rules = appContext().evAdatok;
    const bool convert = rules && rules->IsEuVatRegime(vatDate) && journal.AFA_TIPUS < 500;
    // Type and rows are converted together or not at all, so a line never mixes the two
    // numberings. A journal type of 500 or more passes through unchanged whatever the date.
    type = convert ? int16_t(periodend::ConvertVatType(journal.AFA_TIPUS)) : journal.AFA_TIPUS;
    for (int i = 0; i < 4; ++i) rows[i] = convert ? periodend::ConvertVatReturnRow(journal.AFA_SOR[i], rate) : journal.AFA_SOR[i];
}

namespace {

// Gross over 100 + rate percent, in whole forints: the net part of a gross amount.
Money netOfGross(Money gross, Money ratePercent)
{
    // Both factors carry the same Money scale, which cancels out in the division. A gross of 1270
    // at 27 percent gives 1270 * 100 / 127 = 1000. At a rate of -100 or lower the divisor would be
    // zero or negative, so the gross is returned as the net.
    const int64_t den = Money::fromInt(100).units() + ratePercent.units();
    if (den <= 0) return gross;
    return RoundToForint(gross.mulDiv(Money::fromInt(100).units(), den));
}

// The outer trim removes the two-blank separator when either side is empty, so a missing middle
// text leaves no wider gap: "a", "" and "c" become "a  c".
QString joinTexts(const QString &a, const QString &b) { return (a.trimmed() + QStringLiteral("  ") + b.trimmed()).trimmed(); }

// State of one file's import. It keeps references to the gear, log and options, so these must
// outlive it. Records are handled one after another, since they share the working voucher.
class CashDeskRun {
public:
    CashDeskRun(TDGear &gear, TImportLog &log, const TImportOptions &options)
        : m_gear(gear), m_log(log), m_options(options), m_batch(gear.database(), options.groupSize),
          m_voucher(&gear.DB_BizFej, &gear.DB_BizAFA, &gear.DB_BizTetel), m_filed(options)
    {
        // The text of a failed save reaches the user through the import log: import and reverse
        // ask for it after the save returns false.
        m_voucher.SetQuiet(true);
    }

    TRecordOutcome import(const TPenztarBizonylatRec &r);
    TRecordOutcome refuse(const TPenztarBizonylatRec &r, const QString &message)
    {
        // The survey before the run says nothing: the record is refused again when imported.
        if (!m_filed.Surveying()) m_log.AddLogLine(message, r.BIZSZAM, DateToDottedText(r.DATUM));
        return TRecordOutcome::Refused;
    }
    TImportBatch &batch() { return m_batch; }
    TImportFiledPeriods &filed() { return m_filed; }

private:
    TRecordOutcome reverse(const TPenztarBizonylatRec &r, int year, const QString &journal, const QString &number);
    // The voucher's partner: found by code, matched by name or created (inside the record's write).
    bool partnerOf(const TPenztarBizonylatRec &r, TPartnerRecord &partner, QString &why);

    TDGear &m_gear;
    TImportLog &m_log;
    const TImportOptions &m_options;
    TImportBatch m_batch;
    // Reused for each record: import builds a new voucher in it, reverse loads a stored one into
    // it.
    TBizonylat m_voucher;
    TImportFiledPeriods m_filed;   // the run's answers about filed VAT returns
};

// Returns false only when matching or creating a partner fails, with the reason left to those
// calls in why. A code that is not found is no failure by itself: with AutoPartner off or no name
// given the result is still true, and the record goes on with what the read left in partner.
bool CashDeskRun::partnerOf(const TPenztarBizonylatRec &r, TPartnerRecord &partner, QString &why)
{
    ReadPartnerRecord(r.NEVKOD, r.THKOD, partner);
    // The code read back must equal the one asked for. The test for an empty code is needed
    // because an empty code would also equal that of a blank partner record.
    const bool known = !r.NEVKOD.isEmpty() && partner.PARTNER == r.NEVKOD;
    if (known || !SetupData().AutoPartner || r.NEV.isEmpty()) return true;
    TPartnerRecord created;
    TPartner::ClearRecord(created);
    created.NEV = r.NEV.left(30);
    created.DEVIZANEM = r.VALUTA.trimmed().toUpper();
    if (created.DEVIZANEM == QLatin1String("FT") || created.DEVIZANEM.isEmpty()) created.DEVIZANEM = QStringLiteral("HUF");
    created.JELLEG = 2;
    const int matched = ReadMatchingPartner(created, partner, why);
    // Three outcomes: positive means partner now holds the match, negative refuses the record, and
    // zero means no match, the one case in which a new code is taken and a partner appended.
    if (matched != 0) return matched > 0;
    created.PARTNER = NextImportedPartnerCode();
    if (!AppendImportedPartner(created, &why)) return false;
    partner = created;
    return true;
}

// The order of the steps matters: journal, currency and duplicates are checked first, then the
// filed period and the rate, and only then does the write start. A refusal in the earlier steps
// therefore leaves no number taken and no partner created.
TRecordOutcome CashDeskRun::import(const TPenztarBizonylatRec &r)
{
    // The year selects the journal and becomes part of the voucher's key. A record without a DATUM
    // field still has the 1980 date from ClearCashDeskRecord, so its journal is looked up in 1980.
    const int year = r.DATUM.year();
    TNaploRecord journal;
    ReadJournalRecord(year, r.NAPLOJEL.trimmed().toUpper(), journal);
    if (journal.NAPLOJEL.isEmpty())
        return refuse(r, QStringLiteral("A tételben megjelölt napló nem található! (") + r.NAPLOJEL + u')');
    if (journal.KEPTIPUS != 3)
        return refuse(r, QStringLiteral("A tételben megjelölt napló nem pénztárnapló! (") + r.NAPLOJEL + u')');

    // An empty code and FT both stand for HUF, and an empty journal currency does too. Without
    // this a forint record would be refused by a forint journal over spelling alone.
    QString currency = r.VALUTA.trimmed().toUpper();
    if (currency.isEmpty() || currency == QLatin1String("FT")) currency = QStringLiteral("HUF");
    const QString journalCurrency = journal.DEVIZANEM.isEmpty() ? QStringLiteral("HUF") : journal.DEVIZANEM;
    if (journalCurrency != currency)
        return refuse(r, QStringLiteral("A tételben megjelölt napló devizaneme nem megfelelő! (%1 napló %2 <-> %3)")
                             .arg(journal.NAPLOJEL, journalCurrency, currency));
    // Duplicates first: a record already taken over takes no number and creates no partner.
    const bool autoNumber = journal.SORSZ_AUTO && SetupData().AutoSorszam;
    const QString document = r.BIZSZAM;
    // Without automatic numbering the cash desk's number becomes the voucher number, so it must be
    // present and its key still free.
    if (!autoNumber) {
        if (document.trimmed().isEmpty())
            return refuse(r, QStringLiteral("A tételnek nincs bizonylatszáma! (") + journal.NAPLOJEL + u')');
        if (VoucherKeyStored(year, journal.NAPLOJEL, document))
            return refuse(r, QStringLiteral("A tételben megjelölt bizonylat már létezik! (") + document + u')');
    }
    // The number can be empty here only under automatic numbering; such a record has nothing to be
    // recognised by and skips the duplicate search.
    if (!document.isEmpty()) {
        const QString stored = VoucherOfDocument(year, journal.NAPLOJEL, document);
        if (!stored.isEmpty()) {
            // A storno record whose document is not found falls through and is stored as a new
            // voucher with the STORNO flag set.
            if (r.STORNO) return reverse(r, year, journal.NAPLOJEL, stored);
            return refuse(r, QStringLiteral("A tételben megjelölt bizonylat már szerepel ebben a naplóban! (") + document + u')');
        }
    }

    // Holds what is known before the write. The voucher number, the partner and the EU period flag
    // are added to a copy inside the write.
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(year);
    h.NAPLOJEL = journal.NAPLOJEL;
    // Keeps the cash desk's own number on the voucher even when the journal gives it another one.
    h.SZAMLASZAM = document.left(25);
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = r.DATUM;
    h.FIZETESMOD = 0;
    h.DEVIZANEM = currency;
    // Three texts of up to 40 characters and two separators make at most 124, so the cut at 140
    // loses nothing.
    h.MEGJEGYZ[0] = joinTexts(joinTexts(r.SZOVEGn[0], r.SZOVEGn[1]), r.SZOVEGn[2]).left(140);
    QString authorised = r.UTALVANYOZ.isEmpty() ? QString() : QStringLiteral("Utalványozó: ") + r.UTALVANYOZ;
    // The trim removes the four leading blanks when only the cashier is given.
    if (!r.PENZTAROS.isEmpty()) authorised = (authorised + QStringLiteral("    Pénztáros: ") + r.PENZTAROS).trimmed();
    h.MEGJEGYZ[1] = authorised.left(140);
    h.AUTOMATA = 1;
    h.IRANY = r.BEVET;
    h.STORNO = r.STORNO;
    if (!m_filed.Admit(m_voucher, h, m_batch)) return refuse(r, m_filed.Declined());
    // A foreign amount is never converted at a made-up rate: without the day's rate the record
    // waits. The rate is asked last, only for a record that is stored once it is given.
    TDevizaRecord rate;
    if (!ObtainExchangeRate(currency, r.DATUM, -1, rate, m_options, m_batch))
        return refuse(r, QStringLiteral("A tétel devizanemének (%1) nincs árfolyama %2 napra, a tétel nem vehető át!")
                             .arg(currency, DateToDottedText(r.DATUM)));
    const Money used = currency == QLatin1String("HUF") ? Money::fromInt(1)
                       : journal.DEVIZAMOD == 0           ? (r.BEVET ? rate.ELADASI : rate.VETELI)
                       : journal.DEVIZAMOD == 1           ? rate.MNB
                                                          : rate.ERTEKELESI;
    // The day's rate record may exist while the figure chosen by DEVIZAMOD is empty. A zero or
    // negative rate gives no usable forint value, so this counts as having no rate.
    if (used <= Money())
        return refuse(r, QStringLiteral("A tétel devizanemének (%1) nincs árfolyama %2 napra, a tétel nem vehető át!")
                             .arg(currency, DateToDottedText(r.DATUM)));
    h.ROGZITES = h.LASTDATUM = QDate::currentDate();
    h.LASTUSER = CurrentUserName().left(15);

    const Money R = journal.AFA_ALAPSZ;
    int16_t type = 0;
    std::array<QString, 4> rows;
    // The codes depend only on the journal and the date, so one call serves all the lines of the
    // record.
    JournalVatCodes(journal, h.AFADATUM, R, type, rows);
    TAFAKepBuffer vat;
    for (int n = 0; n < 3; ++n) {
        // Unused lines are skipped. A record with three zero amounts goes on to the save with no
        // VAT lines.
        if (r.OSSZEGn[n].isZero()) continue;
        TBizonylatAFARecord l;
        TBizonylatAFAk::ClearRecord(l);
        l.EV = h.EV;
        l.NAPLOJEL = h.NAPLOJEL;
        l.TELJESKELT = h.TELJESKELT;
        l.SZAMLASZAM = r.SZAMLASZn[n].left(25);
        l.AFA_SZAZ = R;
        l.AFATIPUS = type;
        l.AFABEVSOR = rows;
        if (currency == QLatin1String("HUF")) {
            l.BRUTTO = r.OSSZEGn[n];
            // The VAT is the remainder after the rounded net, so net and VAT always add up to the
            // gross: 12700 at 27 percent gives 10000 and 2700. In a forint journal the currency
            // columns repeat the same figures.
            l.NETTO = netOfGross(l.BRUTTO, R);
            l.AFAOSSZEG = l.BRUTTO - l.NETTO;
            l.DEVBRUTTO = l.BRUTTO;
            l.DEVNETTO = l.NETTO;
            l.DEVAFAOSSZ = l.AFAOSSZEG;
        } else {
            l.DEVBRUTTO = r.OSSZEGn[n];
            l.DEVNETTO = netOfGross(l.DEVBRUTTO, R);
            l.DEVAFAOSSZ = l.DEVBRUTTO - l.DEVNETTO;
            // Only the gross is converted; the forint net and VAT are split from it again. A
            // converted gross of 50800 at 27 percent gives 40000 and 10800, with no rounding
            // difference left between the three.
            l.BRUTTO = ForintOfForeign(l.DEVBRUTTO, used, rate.MENNYISEG);
            l.NETTO = netOfGross(l.BRUTTO, R);
            l.AFAOSSZEG = l.BRUTTO - l.NETTO;
        }
        vat.Add(l);
    }

    QString why;
    QString number;
    // Partner, number and voucher belong to the same record write, and returning false reports
    // that the record was not stored. The variables why and number are declared outside because
    // the log line and the batch entry need them afterwards.
    const TRecordOutcome outcome = RunRecordWrite(m_batch, [&](QString &) {
        TPartnerRecord partner;
        // The partner comes before the number, so a partner that is refused does not use up a
        // serial number.
        if (!partnerOf(r, partner, why)) return false;
        number = document;
        if (autoNumber) {
            TWriteResult numbering;
            TakeJournalSerialNumber(journal.EV, journal.NAPLOJEL, true, number, &numbering);
            // An empty number is the sign that none was given; the write result then supplies the
            // reason.
            if (number.isEmpty()) {
                why = NumberRefusalText(numbering, journal.NAPLOJEL);
                return false;
            }
        }
        TBizonylatFejRecord header = h;
        header.BIZONYSZAM = number.left(15);
        header.PARTNER = partner.PARTNER;
        header.PART_TELEP = partner.TELEPHELY;
        SetEuPeriodFlag(header);
        TAFAKepBuffer lines;
        // The lines were built before the number was known, so each copy receives it here. It is
        // taken from the header, already cut to 15 characters, so that lines and header share the
        // same key.
        for (TBizonylatAFARecord l : vat.lines()) {
            l.BIZONYSZAM = header.BIZONYSZAM;
            lines.Add(l);
        }
        // Clearing comes first: import sets no posting lines, so those loaded by an earlier
        // reversal could otherwise end up in this voucher.
        m_voucher.Clear();
        m_voucher.SetJournal(journal);
        m_voucher.SetHeader(header);
        m_voucher.SetPartner(partner);
        m_voucher.SetVatLines(lines);
        if (m_voucher.SaveInEnclosingWrite()) return true;
        why = VoucherWriteFailureText(m_voucher);
        return false;
    }, why);
    // Logged directly rather than through refuse, which would turn every outcome into Refused and
    // hide a failed write.
    if (outcome != TRecordOutcome::Stored) {
        m_log.AddLogLine(why, r.BIZSZAM, DateToDottedText(r.DATUM));
        return outcome;
    }
    // The key has the form year|journal|number. Journal and number are filled in by a single arg
    // call, so a percent sign in the journal code is not taken for a placeholder.
    m_batch.recordStored(QStringLiteral("%1|%2|%3").arg(year).arg(journal.NAPLOJEL, number));
    return TRecordOutcome::Stored;
}

// Marks a stored voucher as reversed in place. The number passed in is the voucher's own, found
// through the cash-desk number, and the messages show the latter because that is what the user
// sees in the file.
TRecordOutcome CashDeskRun::reverse(const TPenztarBizonylatRec &r, int year, const QString &journal, const QString &number)
{
    const QString detail = QStringLiteral("(Pénztár bizonylat: ") + r.BIZSZAM + u')';
    mvdata::Table &headers = m_gear.DB_BizFej;
    m_voucher.Clear();
    TBizonylatFejek stored(&headers);
    // The order of the tests matters: locate positions the header table, which stored and
    // m_voucher share, before either of them reads from it.
    if (!headers.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {year, journal, number}) || !stored.Read()
        || !m_voucher.Load(false))
        return refuse(r, QStringLiteral("A szerkeszteni kívánt rekord nem elérhető! ") + detail);
    // A voucher without lines keeps a blank row in each line table, which loads as a line: the
    // reversal keeps only the lines the stored header counts, so its counts stay as they were.
    if (m_voucher.postingLines().Count() > stored.rec.SOROK_KONT) {
        TKontirBuffer kept;
        // Keeps the first SOROK_KONT lines; the test above guarantees that these indexes exist.
        // With a count of 0 and one blank row loaded, the kept buffer is empty.
        for (int i = 0; i < stored.rec.SOROK_KONT; ++i) kept.Add(m_voucher.postingLines().lines().at(i));
        m_voucher.SetPostingLines(kept);
    }
    if (m_voucher.vatLines().Count() > stored.rec.SOROK_AFA) {
        TAFAKepBuffer kept;
        for (int i = 0; i < stored.rec.SOROK_AFA; ++i) kept.Add(m_voucher.vatLines().lines().at(i));
        m_voucher.SetVatLines(kept);
    }
    // This is a copy: the changes below take effect only through SetHeader, which must come before
    // the save.
    TBizonylatFejRecord h = m_voucher.header();
    // A reversal taken over before is not taken again.
    if (h.STORNO)
        return refuse(r, QStringLiteral("A tételben megjelölt bizonylat már szerepel ebben a naplóban! (") + r.BIZSZAM + u')');
    h.STORNO = true;
    h.LASTDATUM = QDate::currentDate();
    h.LASTUSER = CurrentUserName().left(15);
    SetEuPeriodFlag(h);
    m_voucher.SetHeader(h);
    if (!m_filed.Admit(m_voucher, h, m_batch)) return refuse(r, m_filed.Declined());
    // The write is opened only after the filed-period question, so a declined record has begun
    // nothing. Not being able to open it is reported as Failed, not as a refusal of the record.
    if (!m_batch.begin()) {
        m_log.AddLogLine(QStringLiteral("A bizonylat nem tárolható: ") + m_batch.lastError(), r.BIZSZAM, DateToDottedText(r.DATUM));
        return TRecordOutcome::Failed;
    }
    // One write: the voucher with the same number, lines and partner, now reversed.
    if (!m_voucher.SaveReplacing(year, journal, number)) {
        QString why = VoucherWriteFailureText(m_voucher);
        // A lock concerns the stored voucher, so the cash-desk number is added to show which
        // record of the file ran into it.
        if (m_voucher.LastWriteFailure() == TWriteFailure::Locked) why += u' ' + detail;
        return refuse(r, why);
    }
    // Listed under the stored voucher's number, since the reversal creates no new one.
    m_batch.recordStored(QStringLiteral("%1|%2|%3").arg(year).arg(journal, number));
    return TRecordOutcome::Stored;
}

} // namespace

TImportRun ImportCashDeskFile(const QString &path, TImportLog &log, const TImportOptions &options)
{
    TDGear *gear = DGear();
    // Without an open company nothing is read from the file, and the caller gets an empty run
    // result.
    if (!gear || !gear->isOpen()) {
        log.AddLogLine(QStringLiteral("Nincs megnyitott cég, a bizonylatok nem vehetők át."));
        return TImportRun();
    }
    CashDeskRun importer(*gear, log, options);
    // One record serves the whole file. The handlers below hold a reference to it, so it has to
    // stay alive until the import returns.
    TPenztarBizonylatRec rec;
    return ImportRecordsOfFile(path, log, importer.batch(), options, [&](TXMLWrapper &reader, int index, const QString &damage) {
        reader.OnProcessStart = [&] { ClearCashDeskRecord(rec); };
        reader.OnFieldProcess = [&](const QString &name, const QString &value) { FillCashDeskField(rec, name, value); };
        reader.OnProcessEnd = {};
        // Runs the handlers set above, so afterwards rec holds the complete record.
        reader.ProcessRecord(index);
        // Damage is judged only after reading, so that the log line can show whatever number and
        // date the record did yield.
        if (!damage.isEmpty()) return importer.refuse(rec, damage);
        // A number that could be kept only by changing it refuses the record before anything
        // of it is looked up, asked or written.
        if (rec.fault) return importer.refuse(rec, FieldFaultText(rec.fault, QStringLiteral("tétel"), reader.RecordLine(index)));
        return importer.import(rec);
    }, &importer.filed());
}

} // namespace service
